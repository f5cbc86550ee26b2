// The line tool settings dialog driven offscreen: the shadow page on records with and
// without a shadow, the line colour's pop-up and gradient editor, the bottom bar, the
// remembered tab, the profile rule on Cancel and the arrow spins.
#include "tools/dialogs/form_tool_line.h"

#include <QComboBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "elements/model/com_gradient.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/tools/dialogs/com_tool_dialog_keys.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_shadow_group.h"
#include "tools/kit/com_shadow_headings.h"
#include "tools/kit/com_tool_clipboards.h"

namespace {

// The fixture swaps the global line profiles for a list of its own, so a test can drop values into
// "<Last>" without touching the list that was there before. Dialogs opened through Open() edit the
// fixture's object and tool records, and their changes reach those records only through Apply.
class LineDialog : public ::testing::Test {
protected:
  void SetUp() override {
    qln_test::register_color_icons();
    // The list found here is parked in mKept and put back in TearDown. A second SetUp without a
    // TearDown between would lose it.
    mKept = std::move(gLineProfiles);
    gLineProfiles = std::make_unique<cProfiles>();
    // The order matters: Last() reads the second record, so "<Default>" has to be appended first.
    gLineProfiles->Append("<Default>", rTLineAttr::Create());
    gLineProfiles->Append("<Last>", rTLineAttr::Create());
  }
  void TearDown() override {
    // The dialogs go first, while the profile list they were opened on is still the global one.
    dialogs.clear();
    gLineProfiles = std::move(mKept);
    gShadowClipboard.reset();
    // A hook set by a test holds references to locals of the test body, which are gone by now, so
    // it must not stay for the next test.
    gGradientEditorHook = nullptr;
  }
  // Shows a new dialog on the fixture's records and returns a reference to it. With for_object
  // false only the tool record is passed. The dialogs are held by pointer, so a reference from an
  // earlier Open() stays valid when the vector grows, and a closed dialog can still be asked for
  // its result.
  TFormToolLine& Open(bool for_object = true) {
    rToolLineOptions options = for_object ? line_for_object(nullptr, 40, 28, object.get(), tool.get(), nullptr)
                                          : line_for_current_tool(nullptr, 40, 28, tool.get(), nullptr);
    options.frame.settings = &settings;
    dialogs.push_back(std::make_unique<TFormToolLine>(options));
    dialogs.back()->show();
    return *dialogs.back();
  }
  // RecordAt counts from one here: 1 is "<Default>" and 2 is "<Last>".
  const rTLineAttr* Last() const { return gLineProfiles->RecordAt(2)->Record<rTLineAttr>(); }

  rCaptureCommons settings;
  std::unique_ptr<rTLineAttr> object = rTLineAttr::Create();
  std::unique_ptr<rTLineAttr> tool = rTLineAttr::Create();
  // Declared after the settings and records the dialogs point to, so it would also be destroyed
  // before them.
  std::vector<std::unique_ptr<TFormToolLine>> dialogs;

private:
  std::unique_ptr<cProfiles> mKept;
};

TEST_F(LineDialog, ARecordWithoutShadowShowsANewOneDisabledAndApplyStoresNone) {
  ASSERT_FALSE(object->shadow);
  TFormToolLine& d = Open();
  cShadowGroup& g = d.Shadow();
  const auto fresh = rShadowAttr::Create();
  ASSERT_TRUE(d.Working().shadow);
  // The working shadow must be the plain default, not merely some shadow, so it is compared as a
  // whole with a freshly created one.
  EXPECT_TRUE(d.Working().shadow->Equals(fresh.get()));
  EXPECT_FALSE(g.Use()->Checked());
  // The switch itself has to stay enabled while everything it governs is disabled, or the shadow
  // could not be turned on.
  EXPECT_TRUE(g.Use()->Enabled());
  EXPECT_DOUBLE_EQ(g.Offset()->Value(), fresh->shd_ofset);
  EXPECT_DOUBLE_EQ(g.Radius()->Value(), fresh->shd_radix);
  EXPECT_TRUE(g.HeadingRadio(3)->Checked());
  for (QWidget* control : {static_cast<QWidget*>(g.Offset()), static_cast<QWidget*>(g.Radius())})
    EXPECT_FALSE(control->isEnabled());
  for (TQLNCheckBox* box : {g.TypeRadio(0), g.HeadingRadio(0), g.UseBlur()}) EXPECT_FALSE(box->Enabled());
  EXPECT_FALSE(g.Color()->Enabled());
  EXPECT_TRUE(g.TypeRadio(1)->isHidden());  // no zoom for lines
  // The width change proves that Apply did write the record, so the missing shadow below is a
  // decision and not an Apply that did nothing.
  d.LineWidth()->SetValue(5);
  d.Apply();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(object->pen_width, 5);
  EXPECT_FALSE(object->shadow);
  // The shadow switched on is stored.
  TFormToolLine& again = Open();
  again.Shadow().Use()->SetChecked(true);
  EXPECT_TRUE(again.Shadow().Offset()->isEnabled());
  again.Apply();
  // The same object went from no shadow to one through the switch alone; no other shadow value was
  // touched.
  ASSERT_TRUE(object->shadow);
  EXPECT_TRUE(object->shadow->shd_using);
}

// A line ends up with shadow type 1 whichever way the shadow arrives: type 2 or 0 is replaced when
// the switch goes on, and a pasted type 3 is replaced during the paste.
TEST_F(LineDialog, TheShadowBecomesADropShadowWhenSwitchedOnOrPasted) {
  struct rCase {
    const char* name;
    uint8_t kind;
    bool paste;
  } cases[] = {{"3D switched on", 2, false}, {"none switched on", 0, false}, {"zoom pasted", 3, true}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    object->shadow = rShadowAttr::Create();
    // In the paste case the object starts at type 1 and the foreign type 3 comes from the
    // clipboard; in the other cases the object itself holds the type to be replaced.
    object->shadow->shd_type = c.paste ? 1 : c.kind;
    if (c.paste) {
      gShadowClipboard = rShadowAttr::Create();
      gShadowClipboard->shd_type = c.kind;
      gShadowClipboard->shd_using = true;
      gShadowClipboard->shd_ofset = 7;
    }
    TFormToolLine& d = Open();
    if (c.paste) {
      ASSERT_TRUE(d.ShadowHeadings().PasteTool(0));
      d.ShadowHeadings().Paste(0);
      // The type is 1 both before and after the paste, so the offset of 7 is what shows that the
      // clipboard's values really arrived.
      EXPECT_DOUBLE_EQ(d.Working().shadow->shd_ofset, 7);
      EXPECT_TRUE(d.Shadow().Use()->Checked());
    } else {
      d.Shadow().Use()->SetChecked(true);
    }
    EXPECT_EQ(d.Working().shadow->shd_type, 1);
    EXPECT_TRUE(d.Shadow().TypeRadio(0)->Checked());
  }
}

// Picking a palette colour replaces only the red, green and blue parts. The gradient record is
// kept and just marked unused, so it can be switched on again with its content intact.
TEST_F(LineDialog, APalettePickKeepsAlphaAndOnlySwitchesTheGradientOff) {
  // The top byte, 0x80, is the alpha that has to survive the pick.
  object->pen_color = 0x80112233;
  object->pen_grad = rGradient::Create();
  object->pen_grad->used = 1;
  TFormToolLine& d = Open();
  cColorPopup& popup = d.ColorPopup();
  d.LineColor()->OnClick(d.LineColor());
  EXPECT_TRUE(popup.GradientEditorAction()->isVisible());
  EXPECT_TRUE(popup.UseGradientAction()->isEnabled());
  EXPECT_TRUE(popup.UseGradientAction()->isChecked());
  // The size is checked first because the cell at (2, 1) only makes sense inside an 8 by 5
  // palette.
  ASSERT_EQ(popup.PaletteColumns(), 8);
  ASSERT_EQ(popup.PaletteRows(), 5);
  const uint32_t cell = popup.PaletteCell(2, 1);
  popup.ClickPalette(2, 1);
  // The cell's own alpha is masked off and the old one put in: a cell of 0xFF336699 would give
  // 0x80336699.
  EXPECT_EQ(d.Working().pen_color, 0x80000000u | (cell & 0xFFFFFF));
  ASSERT_TRUE(d.Working().pen_grad);
  EXPECT_FALSE(d.Working().pen_grad->used);
  EXPECT_EQ(d.LineColor()->ButtonColor(), d.Working().pen_color);
  d.LineColor()->OnClick(d.LineColor());
  EXPECT_FALSE(popup.UseGradientAction()->isChecked());
  // The gradient was kept by the pick, so this action only has to set its flag again.
  popup.UseGradientAction()->trigger();
  popup.Menu()->close();
  EXPECT_TRUE(d.Working().pen_grad->used);
  // The shadow colour's pop-up has no gradient items.
  d.Shadow().Use()->SetChecked(true);
  // The same pop-up object serves both colours, so the gradient items shown for the line colour
  // must be hidden again here.
  d.Shadow().OnColorClick(d.Shadow().Color());
  EXPECT_FALSE(popup.GradientEditorAction()->isVisible());
  EXPECT_FALSE(popup.UseGradientAction()->isVisible());
  popup.Menu()->close();
}

// The editor's answer decides what becomes of the gradient: 1 keeps it and puts it in use, 2
// leaves things as they were, 3 removes it. Cancelling on a line that had none must not leave
// behind the one created for editing.
TEST_F(LineDialog, TheGradientEditorsAnswersOnALineWithAndWithoutGradient) {
  // The hook reads answer when it is called, not when it is set, so each case can change it just
  // before opening the editor.
  int32_t answer = 1, editors = 0;
  gGradientEditorHook = [&](rGradient&, int32_t, int32_t, rCaptureCommons& s) {
    // The editor must be given the very settings object passed in the options, hence the
    // comparison of addresses.
    EXPECT_EQ(&s, &settings);
    ++editors;
    return answer;
  };
  struct rCase {
    const char* name;
    bool had;
    int32_t answer;
    bool exists, used;
  } cases[] = {
      {"none, OK", false, 1, true, true},        {"none, cancelled", false, 2, false, false},
      {"none, discarded", false, 3, false, false}, {"unused, cancelled", true, 2, true, false},
      {"unused, discarded", true, 3, false, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No case applies its dialog, so the object is set up by hand each time: no gradient, or a new
    // unused one.
    object->pen_grad.reset();
    if (c.had) object->pen_grad = rGradient::Create();
    TFormToolLine& d = Open();
    answer = c.answer;
    d.LineColor()->OnClick(d.LineColor());
    d.ColorPopup().GradientEditorAction()->trigger();
    d.ColorPopup().Menu()->close();
    EXPECT_EQ(bool(d.Working().pen_grad), c.exists);
    // In the cases without a gradient afterwards there is no flag to read.
    if (d.Working().pen_grad) {
      EXPECT_EQ(bool(d.Working().pen_grad->used), c.used);
    }
  }
  // One call for each of the five cases, so the editor also opens when the line has no gradient
  // yet.
  EXPECT_EQ(editors, 5);
  // A right click opens the editor for a gradient in use, else the mixer.
  int32_t mixers = 0;
  // The last case left an unused gradient on the object, so this right click also shows that a
  // gradient which exists but is not in use leads to the mixer.
  TFormToolLine& d = Open();
  d.ColorPopup().RunMixerWindow = [&](uint32_t& color, bool alpha, int32_t, int32_t) {
    EXPECT_TRUE(alpha);
    ++mixers;
    // The mixer hands its colour back through the reference. Unlike a palette pick it brings its
    // own alpha, so 0x40 is expected in the result.
    color = 0x40FF00FF;
    return true;
  };
  d.LineColor()->OnRClick(d.LineColor());
  EXPECT_EQ(mixers, 1);
  EXPECT_EQ(d.Working().pen_color, 0x40FF00FFu);
  // Putting a used gradient straight into the working record is enough, as the right click looks
  // at the record at that moment.
  d.Working().pen_grad = rGradient::Create();
  d.Working().pen_grad->used = 1;
  d.LineColor()->OnRClick(d.LineColor());
  EXPECT_EQ(editors, 6);
  EXPECT_EQ(mixers, 1);
}

// The "also current tool" box matters only when the dialog has both an object and a tool record.
// New records have width 2 and 7 is typed: ticked, both become 7; unticked, only the object does;
// opened for the tool alone, the tool becomes 7 and the object stays at 2.
TEST_F(LineDialog, TheCurrentToolIsOfferedOnlyWithASecondRecord) {
  struct rCase {
    bool for_object, checked;
    double object_width, tool_width;
  } cases[] = {{true, true, 7, 7}, {true, false, 7, 2}, {false, true, 2, 7}};
  for (const rCase& c : cases) {
    // New records bring both widths back to 2, so a width of 7 from the case before cannot pass
    // for this case's result.
    object = rTLineAttr::Create();
    tool = rTLineAttr::Create();
    TFormToolLine& d = Open(c.for_object);
    EXPECT_EQ(d.AlsoCurrentTool()->isVisible(), c.for_object);
    EXPECT_FALSE(d.AlsoCurrentTool()->Checked());
    d.AlsoCurrentTool()->SetChecked(c.checked);
    d.LineWidth()->SetValue(7);
    d.Apply();
    EXPECT_DOUBLE_EQ(object->pen_width, c.object_width);
    EXPECT_DOUBLE_EQ(tool->pen_width, c.tool_width);
  }
}

// Tab and position live in the settings object that all dialogs of the test share. They are saved
// on Cancel too, unlike the edited values.
TEST_F(LineDialog, TheTabAndThePlacementAreRememberedForTheRun) {
  TFormToolLine& first = Open();
  EXPECT_EQ(first.Tabs()->currentIndex(), 0);
  EXPECT_EQ(first.Tabs()->tabText(0).toStdString(), "Line");
  first.Tabs()->setCurrentIndex(1);
  first.move(120, 90);
  first.Cancel();
  EXPECT_FALSE(settings.form_setl.IsUnset());
  TFormToolLine& second = Open();
  EXPECT_EQ(second.Tabs()->currentIndex(), 1);
  EXPECT_EQ(second.pos(), QPoint(120, 90));
  // Going back to the first tab shows that each closing overwrites the remembered tab, and not
  // just the first one.
  second.Tabs()->setCurrentIndex(0);
  second.Cancel();
  EXPECT_EQ(Open().Tabs()->currentIndex(), 0);
}

// As soon as the values match no profile the box moves to "<Last>", and that record receives them.
// Cancel then leaves the object at its old width of 2, yet 13.4 can still be fetched from
// "<Last>".
TEST_F(LineDialog, CancelLeavesUnmatchedValuesInLast) {
  TFormToolLine& d = Open();
  EXPECT_EQ(d.ProfileBox()->currentText().toStdString(), "<Default>");
  d.LineWidth()->SetValue(13.4);
  EXPECT_EQ(d.ProfileBox()->currentText().toStdString(), "<Last>");
  d.Cancel();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_DOUBLE_EQ(object->pen_width, 2);
  EXPECT_DOUBLE_EQ(Last()->pen_width, 13.4);
  // Escape cancels too.
  TFormToolLine& again = Open();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key is sent to the width field and not to the dialog, so this also checks that the field
  // does not swallow Escape.
  QApplication::sendEvent(again.LineWidth(), &escape);
  EXPECT_EQ(again.result(), QDialog::Rejected);
  EXPECT_FALSE(again.isVisible());
}

TEST_F(LineDialog, ArrowSizesAreCutToWholeNumbersAndHeldToTheirRange) {
  struct rCase {
    double typed;
    int32_t stored;
  } cases[] = {{55.7, 55}, {998.99, 998}, {5, 10}, {1500, 999}, {10.5, 10}};
  TFormToolLine& d = Open();
  for (const rCase& c : cases) {
    d.StartSize()->SetValue(c.typed);
    d.EndSize()->SetValue(c.typed);
    EXPECT_EQ(d.Working().pen_frasz, c.stored) << c.typed;
    EXPECT_EQ(d.Working().pen_toasz, c.stored) << c.typed;
  }
  // The line width keeps its fraction, and its lower limit is 0.1, so zero never reaches the
  // record.
  d.LineWidth()->SetValue(0);
  EXPECT_DOUBLE_EQ(d.Working().pen_width, 0.1);
  d.EndArrow()->SetChecked(true);
  EXPECT_TRUE(d.Working().pen_toarr);
}

}  // namespace

// The keyboard in the line dialog: the profile box first, Tab over what can act, Return on a
// focused Apply or Cancel presses it.
TEST_F(LineDialog, TheKeyboardStartsOnTheProfileBoxAndReturnPressesTheFocusedButton) {
  // The helper is given a way to open dialogs rather than a finished one, so it decides itself
  // when to open them.
  tool_dialog_test::expect_dialog_keyboard([this]() -> QDialog& { return Open(); });
}
