// The annotation tool settings dialog driven offscreen: the frame (the current-tool switch,
// Apply, the ways to cancel, the keys, placement and tabs), the text, form and line pages,
// the shadow and numbering clipboards between dialogs, the colour pop-up on every colour
// button and the font buttons.
#include "tools/dialogs/form_tool_arr_cloud.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_form_panel_font.h"
#include "controls/widgets/qln_heading.h"
#include "elements/model/com_gradient.h"
#include "framework/core/zef_platform.h"
#include "framework/render/context/zef_graphics_state.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/tools/dialogs/com_tool_dialog_keys.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_numbering_pages.h"
#include "tools/kit/com_shadow_group.h"
#include "tools/kit/com_shadow_headings.h"
#include "tools/kit/com_shape_spins.h"
#include "tools/kit/com_tool_clipboards.h"

namespace {

// An object's record and the current tool's, the program's annotation profiles as a fresh
// run has them, and the dialogs opened on them.
class ArrCloudDialog : public ::testing::Test {
protected:
  // The list is built by hand with <Default> first and <Last> second, the order that Last() counts
  // on. Both clipboards are program-wide, so they are emptied to keep a copy made in another test
  // from enabling Paste here.
  void SetUp() override {
    qln_test::register_color_icons();
    mKeptProfiles = std::move(gAnnotationProfiles);
    gAnnotationProfiles = std::make_unique<cProfiles>();
    gAnnotationProfiles->Append("<Default>", rTAnnotAttr::Create());
    gAnnotationProfiles->Append("<Last>", rTAnnotAttr::Create());
    gShadowClipboard.reset();
    gNumberingClipboard.reset();
  }
  // The dialogs are destroyed before the list they use is replaced. The gradient hook is cleared
  // because the one a test installs captures that test's local variables by reference.
  void TearDown() override {
    dialogs.clear();
    gAnnotationProfiles = std::move(mKeptProfiles);
    gShadowClipboard.reset();
    gNumberingClipboard.reset();
    gGradientEditorHook = nullptr;
  }
  // Shows a dialog for the object (with the current tool) or for the current tool alone.
  TFormToolArrCloud& Open(bool for_object = true) {
    // For an object, the dialog edits object and gets tool as the second record it may also write.
    // For the current tool, tool is itself the target and current_tool is null, which hides the
    // "also current tool" switch.
    dialogs.push_back(std::make_unique<TFormToolArrCloud>(rToolArrCloudOptions{
        .x = 40,
        .y = 30,
        .record = for_object ? object.get() : tool.get(),
        .current_tool = for_object ? tool.get() : nullptr,
        .caption = for_object ? "Arrow Cloud Object Properties" : "The Current Arrow Cloud Tool Properties",
        .sample_text = "Sample",
        .sample_number = "1",
        .settings = &settings}));
    dialogs.back()->show();
    return *dialogs.back();
  }
  // RecordAt counts from 1, so 2 is <Last>, the profile that takes the edits of a dialog.
  const rTAnnotAttr* Last() const { return gAnnotationProfiles->RecordAt(2)->Record<rTAnnotAttr>(); }
  // Delivers the key straight to the widget, so the test doesn't depend on focus. sendEvent
  // returns after the event is handled and doesn't take ownership, so an event on the stack will
  // do.
  static void Key(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  }

  rCaptureCommons settings;
  std::unique_ptr<rTAnnotAttr> object = rTAnnotAttr::Create();
  std::unique_ptr<rTAnnotAttr> tool = rTAnnotAttr::Create();
  // Declared after the settings and the records, so the dialogs are destroyed before what they
  // point to. Holding pointers keeps the references from Open valid while the vector grows.
  std::vector<std::unique_ptr<TFormToolArrCloud>> dialogs;

private:
  std::unique_ptr<cProfiles> mKeptProfiles;
};

// ---- frame ----

TEST_F(ArrCloudDialog, CurrentToolSwitchIsHiddenForTheToolAndUncheckedForAnObjectEachTime) {
  TFormToolArrCloud& for_tool = Open(false);
  EXPECT_TRUE(for_tool.AlsoCurrentTool()->isHidden());
  TFormToolArrCloud& for_object = Open(true);
  // The same dialog object is cancelled and shown again, so the second run checks that a tick left
  // from the first showing is cleared.
  for (int32_t run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_FALSE(for_object.AlsoCurrentTool()->isHidden());
    EXPECT_FALSE(for_object.AlsoCurrentTool()->Checked());
    for_object.AlsoCurrentTool()->SetChecked(true);
    for_object.Cancel();
    for_object.show();
  }
}

TEST_F(ArrCloudDialog, TheComposersTwoWaysOpenBelowItsDockWithTheirCaptionsAndSamples) {
  struct rCase {
    rToolArrCloudOptions options;
    const char* caption;
    rTAnnotAttr* record;
    rTAnnotAttr* current;
    const char* text;
    const char* number;
  } cases[] = {
      {arr_cloud_for_object(nullptr, 10, 20, object.get(), tool.get(), "Hello", "7", nullptr),
       "Arrow Cloud Object Properties", object.get(), tool.get(), "Hello", "7"},
      {arr_cloud_for_current_tool(nullptr, 10, 20, tool.get(), nullptr), "The Current Arrow Cloud Tool Properties",
       tool.get(), nullptr, "", "1"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.options.x, 10);
    // The dock's bottom was given as 20, and the window is placed 2 pixels below it.
    EXPECT_EQ(c.options.y, 22);
    EXPECT_EQ(c.options.caption, c.caption);
    EXPECT_EQ(c.options.record, c.record);
    EXPECT_EQ(c.options.current_tool, c.current);
    // This dialog is never shown: the preview's samples are already set by the constructor.
    TFormToolArrCloud d(rToolArrCloudOptions(c.options));
    EXPECT_EQ(d.PreviewSample(), c.text);
    EXPECT_EQ(d.PreviewNumber(), c.number);
  }
}

TEST_F(ArrCloudDialog, ApplyWritesObjectAndCurrentToolAlikeWithoutUnusedShadows) {
  struct rCase {
    const char* name;
    bool also_current;
  } cases[] = {{"object only", false}, {"object and current tool", true}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    object = rTAnnotAttr::Create();
    tool = rTAnnotAttr::Create();
    TFormToolArrCloud& d = Open();
    d.TextPadding()->SetValue(33);
    // Two of the five shadows are switched on. The working record holds all five for its controls,
    // but Apply is to store just those in use: the other three pointers are expected to be null in
    // the object.
    d.Shadow(ARRCLOUD_SHADOW_TEXT).Use()->SetChecked(true);
    d.Shadow(ARRCLOUD_SHADOW_BADGE).Use()->SetChecked(true);
    d.AlsoCurrentTool()->SetChecked(c.also_current);
    d.Apply();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(object->txt_padng, 33);
    ASSERT_TRUE(object->text_shadow);
    EXPECT_TRUE(object->text_shadow->shd_using);
    EXPECT_FALSE(object->shape_shadow);
    EXPECT_FALSE(object->arrow_shadow);
    EXPECT_FALSE(object->numbering.text_shadow);
    EXPECT_TRUE(object->numbering.shape.shadow);
    // Checks both directions: with the switch ticked the tool becomes equal to the object, and
    // without it the two must differ.
    EXPECT_EQ(tool->Equals(object.get()), c.also_current);
    if (!c.also_current) {
      // The tool was made anew for this case, so a fresh record supplies the untouched padding to
      // compare with.
      EXPECT_DOUBLE_EQ(tool->txt_padng, rTAnnotAttr::Create()->txt_padng);
    }
  }
}

TEST_F(ArrCloudDialog, EveryWayToCancelLeavesTheTargetWhileLastHoldsTheEdits) {
  struct rCase {
    const char* name;
    // Ends the dialog in the way the case names. The two Escape cases send the key to a child
    // control, so that control must let it through to the dialog.
    std::function<void(TFormToolArrCloud&)> end;
  } cases[] = {
      {"Cancel", [](TFormToolArrCloud& d) { d.CancelButton()->click(); }},
      {"close box", [](TFormToolArrCloud& d) { d.close(); }},
      {"Escape in a spin edit", [](TFormToolArrCloud& d) { Key(d.TextSpacing()->Edit(), Qt::Key_Escape); }},
      {"Escape in the profile box", [](TFormToolArrCloud& d) { Key(d.ProfileBox(), Qt::Key_Escape); }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    object = rTAnnotAttr::Create();
    TFormToolArrCloud& d = Open();
    d.TextSpacing()->SetValue(17.5);
    c.end(d);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // 5.0 is the spacing of a fresh record. The edit reached the working copy and <Last>, which
    // keeps 17.5 even though the dialog was cancelled.
    EXPECT_DOUBLE_EQ(object->txt_spcng, 5.0);
    EXPECT_DOUBLE_EQ(Last()->txt_spcng, 17.5);
  }
}

// Return and keypad Enter press the focused button; in a spin edit the typed number takes
// effect, in the profile box nothing happens.
TEST_F(ArrCloudDialog, ReturnPressesTheFocusedButtonOnlyAndATypedNumberTakesEffect) {
  const struct {
    const char* what;
    int key;
    std::function<QWidget*(TFormToolArrCloud&)> target;
    bool open;
    double stored;  // the object's padding afterwards
  } cases[] = {
      {"Return in the spin", Qt::Key_Return, [](TFormToolArrCloud& d) { return d.TextPadding()->Edit(); }, true, 10},
      {"Enter in the box", Qt::Key_Enter, [](TFormToolArrCloud& d) { return d.ProfileBox(); }, true, 10},
      {"Return in the box", Qt::Key_Return, [](TFormToolArrCloud& d) { return d.ProfileBox(); }, true, 10},
      {"Return on Cancel", Qt::Key_Return, [](TFormToolArrCloud& d) { return d.CancelButton(); }, false, 10},
      {"Return on Apply", Qt::Key_Return, [](TFormToolArrCloud& d) { return d.ApplyButton(); }, false, 42},
      {"keypad Enter on Apply", Qt::Key_Enter, [](TFormToolArrCloud& d) { return d.ApplyButton(); }, false, 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set again for each case, because the Apply cases leave 42 in the object.
    object->txt_padng = 10;
    TFormToolArrCloud& d = Open();
    // The text goes into the line edit inside the spin, as typing would put it there. It takes
    // effect with the Return sent next, not through SetValue.
    QLineEdit* line = d.TextPadding()->Edit()->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    line->setText("42");
    Key(d.TextPadding()->Edit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(d.Working().txt_padng, 42);
    Key(c.target(d), c.key);
    EXPECT_EQ(d.isVisible(), c.open);
    // The working copy is 42 in each case by now. The object gets it just from the two Apply cases
    // and stays at 10 in the others, whether the dialog was cancelled or is still open.
    EXPECT_DOUBLE_EQ(object->txt_padng, c.stored);
    d.close();
  }
}

TEST_F(ArrCloudDialog, PlacementAndTabsReturnInTheNextDialog) {
  TFormToolArrCloud& first = Open();
  // A page on the second main tab, so that both the main tab and its inner tab have to be restored
  // in the next dialog.
  first.ShowPage(ARRCLOUD_LINE_SHADOW);
  first.move(120, 90);
  first.Cancel();
  EXPECT_FALSE(settings.form_seta.IsUnset());
  TFormToolArrCloud& second = Open();
  EXPECT_EQ(second.Tabs()->currentIndex(), 1);
  EXPECT_EQ(second.SubTabs(1)->currentWidget(), second.Page(ARRCLOUD_LINE_SHADOW));
  EXPECT_FALSE(settings.form_seta.CaptureFrom(&second));  // where the first one was left
  // The page a dialog is left on carries over to the next one, so this one is closed on the text
  // page.
  second.ShowPage(ARRCLOUD_TEXT);
  second.Cancel();
}

TEST_F(ArrCloudDialog, RecordsOutsideTheKnownValuesShowWithoutChange) {
  // Values that the controls have no entry for. Two outcomes are expected: a list with no match
  // shows nothing (-1), while the alignment, the shadow heading and the numbering position fall
  // back to a fixed choice.
  object->shp_kind = 9;
  object->cll_kind = 7;
  object->txt_align = 9;
  object->arrow_shadow = rShadowAttr::Create();
  object->arrow_shadow->shd_type = 2;
  object->arrow_shadow->shd_head = 9;
  object->numbering.shape.shp_kind = 9;
  object->numbering.num_alhor = 9;
  object->numbering.num_alver = 9;
  TFormToolArrCloud& d = Open();
  EXPECT_EQ(d.ShapeBox()->currentIndex(), -1);
  // With no known shape there is no telling which parameters apply, so the four spins are
  // disabled.
  for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(d.ShapeSpins().Spin(i)->isEnabled());
  EXPECT_EQ(d.LineType()->currentIndex(), -1);
  EXPECT_EQ(d.TextAlign()->currentIndex(), 0);
  EXPECT_TRUE(d.Shadow(ARRCLOUD_SHADOW_LINE).HeadingRadio(3)->Checked());
  EXPECT_EQ(d.Numbering().ShapeBox()->currentIndex(), -1);
  EXPECT_TRUE(d.Numbering().PositionRadio(NUMBERING_POS_BR)->Checked());
  // Loading the controls must not write back what they show. Otherwise opening the dialog and
  // pressing Apply would turn the stored 7, 2 and 9 into other values.
  EXPECT_EQ(d.Working().cll_kind, 7);
  EXPECT_EQ(d.Working().arrow_shadow->shd_type, 2);
  EXPECT_EQ(d.Working().shp_kind, 9);
}

// ---- text page ----

TEST_F(ArrCloudDialog, TextAlignMapsBothWays) {
  // ALIGN_TOP isn't a horizontal alignment and shows as the first entry, like ALIGN_LEFT.
  struct rCase {
    uint8_t stored;
    int32_t shown;
  } cases[] = {{ALIGN_LEFT, 0}, {ALIGN_CENTER, 1}, {ALIGN_RIGHT, 2}, {ALIGN_TOP, 0}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.stored));
    object->txt_align = c.stored;
    TFormToolArrCloud& d = Open();
    EXPECT_EQ(d.TextAlign()->currentIndex(), c.shown);
    // Picks the entry after the one shown, going round from 2 to 0, so that the choice is a real
    // change for each starting value.
    d.TextAlign()->setCurrentIndex((c.shown + 1) % 3);
    EXPECT_EQ(d.Working().txt_align, text_align_of_index((c.shown + 1) % 3));
    d.Cancel();
  }
}

TEST_F(ArrCloudDialog, LocaleBoxStoresCodesAndAnEmptyLanguageTakesTheSystems) {
  // An empty language means that none was chosen. The country "ZZ" and the variant "v" are
  // leftovers that must not survive beside the system's language.
  object->loc_lang.clear();
  object->loc_cntr = "ZZ";
  object->loc_vrnt = "v";
  TFormToolArrCloud& d = Open();
  std::string language, country;
  system_language(language);
  system_country(country);
  const int32_t shown = d.Locales()->currentIndex();
  // Checked just when the system's locale has an entry of its own in the list. On a machine where
  // it has none, the box is at "No Encoding" or empty and these two lines would not hold.
  if (shown > 0) {
    EXPECT_EQ(d.Working().loc_lang, language);
    EXPECT_EQ(d.Working().loc_cntr, country);
  }
  EXPECT_TRUE(d.Working().loc_vrnt.empty());
  EXPECT_EQ(d.Locales()->itemText(0).toStdString(), "No Encoding");
  d.Locales()->setCurrentIndex(0);
  // "No Encoding" is stored as the code "xxx" for both language and country, which keeps it apart
  // from the empty language that asks for the system's.
  EXPECT_EQ(d.Working().loc_lang, "xxx");
  EXPECT_EQ(d.Working().loc_cntr, "xxx");
  EXPECT_EQ(d.Working().loc_vrnt, "");
  ASSERT_GT(d.Locales()->count(), 1);
  d.Locales()->setCurrentIndex(1);
  EXPECT_NE(d.Working().loc_lang, "xxx");
  EXPECT_FALSE(d.Working().loc_lang.empty());
}

// ---- form page ----

TEST_F(ArrCloudDialog, NineBodyShapesBothWaysWithTheirParameters) {
  TFormToolArrCloud& d = Open();
  // Counting down makes each step after the first a change of selection. The index goes into the
  // record through the box and is worked out again from the record, so both mappings are checked
  // against each other.
  for (int32_t index = cnBodyShapes - 1; index >= 0; --index) {
    SCOPED_TRACE(index);
    d.ShapeBox()->setCurrentIndex(index);
    EXPECT_EQ(body_shape_index(shape_choice_of(d.Working())), index);
    // The expected labels and states come from the same table the program has for the shape, so
    // the test follows when a shape's parameters change.
    const rShapeParamForms forms = shape_param_forms(body_shape_params(index));
    EXPECT_EQ(d.ShapeSpins().Label(0)->text().toStdString(), forms.first.label);
    EXPECT_EQ(d.ShapeSpins().Spin(1)->isEnabled(), forms.angle.enabled);
    EXPECT_EQ(d.ShapeSpins().Spin(3)->isEnabled(), forms.shorter.enabled);
    if (!forms.first.enabled) {
      // A first parameter that the shape doesn't use shows an empty field, not a number that has
      // no effect.
      EXPECT_TRUE(d.ShapeSpins().Spin(0)->Edit()->text().isEmpty());
    }
  }
  // "Star on Height", then "Ellipse": shp_small stays, and loading shows "Ellipse".
  d.ShapeBox()->setCurrentIndex(8);
  EXPECT_TRUE(d.Working().shp_small);
  EXPECT_TRUE(d.ShapeSpins().Spin(2)->isEnabled());
  d.ShapeSpins().Spin(2)->SetValue(55.7);
  // The field holds whole numbers: 55.7 is cut to 55, not rounded to 56.
  EXPECT_EQ(d.Working().shp_rlong, 55);
  d.ShapeBox()->setCurrentIndex(4);
  EXPECT_EQ(d.Working().shp_kind, SHAPE_KIND_ELLIPSE);
  EXPECT_TRUE(d.Working().shp_small);
  d.Working().shp_small = false;
  // Writing to Working() directly doesn't touch the controls, so they have to be loaded again to
  // show the record.
  d.LoadControls();
  EXPECT_EQ(d.ShapeBox()->currentIndex(), 4);
}

// ---- line page ----

TEST_F(ArrCloudDialog, LinePageLaysItselfOutByKind) {
  struct rCase {
    uint8_t kind;
    // The list offers the arrow at 0 and the talk bubble at 1. The other two kinds have no entry
    // and give -1, yet the page is still laid out for their family: THINK like a bubble, UNDER_R
    // like an arrow.
    int32_t box;
    const char* check;
    const char* label;
    bool check_above_width, bubble;
    // One spin serves different values. For bubbles it goes down to -99; for arrows it is a size
    // in percent that starts at 10.
    double arrow_minimum;
  } cases[] = {
      {CALLOUT_TALK, 1, "Use Line Border (px)", "Curving +/- (px)", true, true, -99},
      {CALLOUT_THINK, -1, "Use Line Border (px)", "Minimum Gap (px)", true, true, -99},
      {CALLOUT_ARROW, 0, "Use Line Arrow (%)", "Line Width (px)", false, false, 10},
      {CALLOUT_UNDER_R, -1, "Use Line Arrow (%)", "Line Width (px)", false, false, 10},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    object->cll_kind = c.kind;
    TFormToolArrCloud& d = Open();
    EXPECT_EQ(d.LineType()->currentIndex(), c.box);
    EXPECT_EQ(d.UseLineArrow()->CheckBoxScene().caption, c.check);
    EXPECT_EQ(d.LineWidthLabel()->text().toStdString(), c.label);
    // Bubbles have the check box above the width label and arrows have it below, so the same
    // controls change places with the kind.
    EXPECT_EQ(d.UseLineArrow()->y() < d.LineWidthLabel()->y(), c.check_above_width);
    EXPECT_EQ(d.LineFill()->isHidden(), !c.bubble);
    EXPECT_EQ(d.Combine()->isHidden(), !c.bubble);
    EXPECT_EQ(d.LeftWide()->isHidden(), !c.bubble);
    EXPECT_EQ(d.Shadow(ARRCLOUD_SHADOW_LINE).TypeRadio(1)->isHidden(), !c.bubble);
    EXPECT_DOUBLE_EQ(d.LineArrow()->Minimum(), c.arrow_minimum);
    d.Cancel();
  }
}

TEST_F(ArrCloudDialog, TalkToArrowMakesTheLineShadowDropAndHidesZoomAndOutline) {
  // Starts as a bubble with a zoom shadow, type 3, which the line page offers for bubbles but not
  // for arrows.
  object->cll_kind = CALLOUT_TALK;
  object->arrow_shadow = rShadowAttr::Create();
  object->arrow_shadow->shd_type = 3;
  TFormToolArrCloud& d = Open();
  cShadowGroup& line = d.Shadow(ARRCLOUD_SHADOW_LINE);
  EXPECT_TRUE(line.TypeRadio(1)->Checked());
  EXPECT_FALSE(line.UseOutline()->isHidden());
  d.LineType()->setCurrentIndex(0);
  EXPECT_EQ(d.Working().cll_kind, CALLOUT_ARROW);
  // Zoom is no longer on offer, so the stored type goes from 3 to 1 along with the radio. If just
  // the radio were hidden, the record would keep a type that the page can't show.
  EXPECT_EQ(d.Working().arrow_shadow->shd_type, 1);
  EXPECT_TRUE(line.TypeRadio(0)->Checked());
  EXPECT_TRUE(line.TypeRadio(1)->isHidden());
  EXPECT_TRUE(line.UseOutline()->isHidden());
  EXPECT_TRUE(line.Outline()->isHidden());
}

TEST_F(ArrCloudDialog, CombiningUnderTalkDisablesTheLineControlsAndSetsPerspective) {
  object->cll_kind = CALLOUT_TALK;
  TFormToolArrCloud& d = Open();
  d.Combine()->SetChecked(true);
  EXPECT_TRUE(d.Working().cll_lcomb);
  // Combining switches the perspective on as well, though the test never touches that setting.
  EXPECT_TRUE(d.Working().cll_ltran);
  EXPECT_FALSE(d.UseLineArrow()->Enabled());
  EXPECT_FALSE(d.LineWidth()->isEnabled());
  EXPECT_FALSE(d.LineColor()->Enabled());
  EXPECT_FALSE(d.LineFill()->Enabled());
  // An arrow can't be combined with the body, so its line controls come back without the combining
  // box being unticked first.
  d.LineType()->setCurrentIndex(0);
  EXPECT_TRUE(d.UseLineArrow()->Enabled());
  EXPECT_TRUE(d.LineWidth()->isEnabled());
  EXPECT_TRUE(d.LineColor()->Enabled());
  // Switching combining off again keeps the perspective as it was.
  d.LineType()->setCurrentIndex(1);
  d.Combine()->SetChecked(false);
  EXPECT_TRUE(d.Working().cll_ltran);
}

TEST_F(ArrCloudDialog, LineSpinsStoreIntoTheFieldsOfTheKind) {
  struct rCase {
    uint8_t kind;
    // Pointers to the fields that the two shared spins write: TALK keeps curve and left width,
    // THINK keeps minimum gap and cll_radfr. Storing into the wrong pair would alter a value that
    // the current kind doesn't show.
    double rTAnnotAttr::*second;
    double rTAnnotAttr::*left;
  } cases[] = {{CALLOUT_TALK, &rTAnnotAttr::cll_curve, &rTAnnotAttr::cll_lwide},
               {CALLOUT_THINK, &rTAnnotAttr::cll_mingp, &rTAnnotAttr::cll_radfr}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    object->cll_kind = c.kind;
    TFormToolArrCloud& d = Open();
    d.LineArrow()->SetValue(-12.5);
    d.LeftWide()->SetValue(7.257);  // cut to the two decimals shown
    EXPECT_DOUBLE_EQ(d.Working().*c.second, -12.5);
    EXPECT_DOUBLE_EQ(d.Working().*c.left, 7.25);
    // The check box is shared too: for bubbles it writes cll_bouse, and the arrow's own flag
    // pen_frarr must stay as it was in the object.
    d.UseLineArrow()->SetChecked(!d.UseLineArrow()->Checked());
    EXPECT_EQ(d.Working().cll_bouse, d.UseLineArrow()->Checked());
    EXPECT_EQ(d.Working().pen_frarr, object->pen_frarr);
    d.Cancel();
  }
  object->cll_kind = CALLOUT_ARROW;
  TFormToolArrCloud& d = Open();
  d.LineArrow()->SetValue(450.9);
  // The arrow size is a whole number, so 450.9 is cut to 450.
  EXPECT_EQ(d.Working().pen_arrsz, 450);
}

// ---- shadows ----

TEST_F(ArrCloudDialog, ShadowCopyMarksAndEnablesPasteAlsoInTheNextDialog) {
  TFormToolArrCloud& first = Open();
  cShadowHeadings& tools = first.ShadowHeadings();
  ASSERT_EQ(tools.Count(), 5);
  ASSERT_TRUE(tools.PasteTool(0));
  // Both the clipboard and the dialog are new, so there is nothing to paste yet.
  for (int32_t i = 0; i < 5; ++i) EXPECT_FALSE(tools.PasteTool(i)->enabled);
  // The values are written to the working record, not through the controls, and Copy takes them
  // from there.
  first.Working().text_shadow->shd_type = 3;
  first.Working().text_shadow->shd_radix = 9.5;
  // Two copies in a row: the mark has to move from the shape's heading to the text's, because the
  // clipboard holds one shadow and the later copy replaces the earlier one.
  tools.Copy(ARRCLOUD_SHADOW_SHAPE);
  tools.Copy(ARRCLOUD_SHADOW_TEXT);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(tools.CopyTool(i)->marked, i == ARRCLOUD_SHADOW_TEXT);
    EXPECT_TRUE(tools.PasteTool(i)->enabled);
  }
  first.Cancel();
  TFormToolArrCloud& second = Open();
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(second.ShadowHeadings().PasteTool(i)->enabled);
  // Into the line's shadow a zoom shadow comes as a drop shadow; elsewhere as it was.
  second.ShadowHeadings().Paste(ARRCLOUD_SHADOW_LINE);
  second.ShadowHeadings().Paste(ARRCLOUD_SHADOW_BADGE);
  // The copied shadow has type 3 and radius 9.5. The line gets type 1 with the radius unchanged,
  // while the badge keeps both values.
  EXPECT_EQ(second.Working().arrow_shadow->shd_type, 1);
  EXPECT_TRUE(second.Shadow(ARRCLOUD_SHADOW_LINE).TypeRadio(0)->Checked());
  EXPECT_DOUBLE_EQ(second.Working().arrow_shadow->shd_radix, 9.5);
  EXPECT_EQ(second.Working().numbering.shape.shadow->shd_type, 3);
  EXPECT_DOUBLE_EQ(second.Shadow(ARRCLOUD_SHADOW_BADGE).Radius()->Value(), 9.5);
}

// ---- numbering ----

TEST_F(ArrCloudDialog, NumberingSwitchesKeepEachOtherConsistent) {
  TFormToolArrCloud& d = Open();
  cNumberingPages& n = d.Numbering();
  EXPECT_FALSE(d.Working().numbering.num_using);
  EXPECT_FALSE(n.PositionRadio(0)->Enabled());
  // Showing only the number makes sense just with numbering on, so this one click sets both flags,
  // ticks the other box and enables the positions.
  n.OnlyNumbering()->SetChecked(true);
  EXPECT_TRUE(d.Working().txt_jnumb);
  EXPECT_TRUE(d.Working().numbering.num_using);
  EXPECT_TRUE(n.UseNumbering()->Checked());
  EXPECT_TRUE(n.PositionRadio(0)->Enabled());
  EXPECT_FALSE(n.CustomText()->isEnabled());  // automatic numbers
  n.CustomRadio()->SetChecked(true);
  EXPECT_FALSE(d.Working().numbering.num_auto);
  EXPECT_TRUE(n.CustomText()->isEnabled());
  n.CustomText()->setText("No. 7  ");
  // The trailing spaces of "No. 7  " are cut before the text is stored.
  EXPECT_EQ(d.Working().numbering.num_cust, "No. 7");
  // The dependence works the other way as well: switching numbering off also clears "only
  // numbering". Both boxes stay enabled, so either can switch numbering on again.
  n.UseNumbering()->SetChecked(false);
  EXPECT_FALSE(d.Working().txt_jnumb);
  EXPECT_FALSE(n.OnlyNumbering()->Checked());
  EXPECT_FALSE(n.CustomText()->isEnabled());
  EXPECT_TRUE(n.UseNumbering()->Enabled());
  EXPECT_TRUE(n.OnlyNumbering()->Enabled());
}

TEST_F(ArrCloudDialog, NumberingPositionsAndBadgeShapesBothWays) {
  // Centred both ways is shown on the bottom centre position. Numbering is switched on here
  // because the position radios are disabled without it.
  object->numbering.num_alhor = ALIGN_CENTER;
  object->numbering.num_alver = ALIGN_CENTER;
  object->numbering.num_using = true;
  TFormToolArrCloud& d = Open();
  cNumberingPages& n = d.Numbering();
  EXPECT_TRUE(n.PositionRadio(NUMBERING_POS_BC)->Checked());
  n.PositionRadio(NUMBERING_POS_TR)->SetChecked(true);
  EXPECT_EQ(d.Working().numbering.num_alhor, ALIGN_RIGHT);
  EXPECT_EQ(d.Working().numbering.num_alver, ALIGN_TOP);
  // Checks each of the eight radios, so that the earlier bottom centre choice must have been
  // released.
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(n.PositionRadio(i)->Checked(), i == NUMBERING_POS_TR);
  // Kept for comparison: choosing a badge shape must leave shp_small alone, whereas the body's
  // list sets it for "Star on Height".
  const bool small = d.Working().numbering.shape.shp_small;
  for (int32_t index = cnBadgeShapes - 1; index >= 0; --index) {
    SCOPED_TRACE(index);
    n.ShapeBox()->setCurrentIndex(index);
    EXPECT_EQ(badge_shape_index(shape_choice_of(d.Working().numbering.shape)), index);
    EXPECT_EQ(n.ShapeSpins().Spin(0)->isEnabled(), shape_param_forms(badge_shape_params(index)).first.enabled);
    EXPECT_EQ(d.Working().numbering.shape.shp_small, small);
  }
  n.ShapeBox()->setCurrentIndex(4);  // polygon: sides truncated
  n.ShapeSpins().Spin(0)->SetValue(7.9);
  // Sides are whole numbers: 7.9 becomes 7.
  EXPECT_EQ(d.Working().numbering.shape.shp_sides, 7);
}

TEST_F(ArrCloudDialog, NumberingCopyAndPasteCarryBothShadowsToTheNextDialog) {
  TFormToolArrCloud& first = Open();
  EXPECT_FALSE(first.Numbering().PasteTool()->enabled);
  // One plain field and one field in each of the two shadows. The shadows are held by pointer, so
  // they show whether the copy carries their contents along.
  first.Working().numbering.num_cust = "A";
  first.Working().numbering.text_shadow->shd_radix = 4.5;
  first.Working().numbering.shape.shadow->shd_ofset = 6.5;
  first.Numbering().Copy();
  EXPECT_TRUE(first.Numbering().CopyTool()->marked);
  EXPECT_TRUE(first.Numbering().PasteTool()->enabled);
  // The first dialog is closed before pasting, so the values can reach the second one through the
  // clipboard alone.
  first.Cancel();
  TFormToolArrCloud& second = Open();
  EXPECT_TRUE(second.Numbering().PasteTool()->enabled);
  second.Numbering().Paste();
  const rTNumbering& pasted = second.Working().numbering;
  EXPECT_EQ(pasted.num_cust, "A");
  ASSERT_TRUE(pasted.text_shadow);
  ASSERT_TRUE(pasted.shape.shadow);
  EXPECT_DOUBLE_EQ(pasted.text_shadow->shd_radix, 4.5);
  // Pasting has to refresh the controls as well as the record, including the shadow pages that
  // belong to the numbering.
  EXPECT_DOUBLE_EQ(second.Shadow(ARRCLOUD_SHADOW_NUMBER).Radius()->Value(), 4.5);
  EXPECT_DOUBLE_EQ(second.Shadow(ARRCLOUD_SHADOW_BADGE).Offset()->Value(), 6.5);
  EXPECT_EQ(second.Numbering().CustomText()->text().toStdString(), "A");
}

// ---- colours ----

// Every colour button of the dialog with the colour it edits.
struct rButtonCase {
  const char* name;
  std::function<TQLNColorButton*(TFormToolArrCloud&)> button;
  // Returns a reference into the given record, so the test can set the colour before the pick and
  // read it again afterwards.
  std::function<uint32_t&(rTAnnotAttr&)> color;
};
std::vector<rButtonCase> every_color_button() {
  std::vector<rButtonCase> cases;
  // In the order of the dialog's ColorBinding index. The names, the bindings and the fields below
  // are matched by position alone, so a new colour must go into the same place in each.
  const char* names[5] = {"text", "background", "border", "line", "fill"};
  for (int32_t i = 0; i < 5; ++i)
    cases.push_back({names[i], [i](TFormToolArrCloud& d) { return d.ColorBinding(i).button; },
                     [i](rTAnnotAttr& w) -> uint32_t& {
                       // The array of addresses is local to the call, but the addresses point into
                       // w, so the returned reference outlives the array.
                       uint32_t* fields[5] = {&w.txt_color, &w.shp_bgclr, &w.shp_boclr, &w.pen_color, &w.cll_bgclr};
                       return *fields[i];
                     }});
  const char* numbering[3] = {"number", "badge background", "badge border"};
  for (int32_t i = 0; i < 3; ++i)
    cases.push_back({numbering[i], [i](TFormToolArrCloud& d) { return d.Numbering().ColorBinding(i).button; },
                     [i](rTAnnotAttr& w) -> uint32_t& {
                       uint32_t* fields[3] = {&w.numbering.txt_color, &w.numbering.shape.shp_bgclr,
                                              &w.numbering.shape.shp_boclr};
                       return *fields[i];
                     }});
  // In the order of eArrCloudShadow, because the index is cast to it to find the controls.
  const char* shadows[5] = {"text shadow", "shape shadow", "line shadow", "number shadow", "badge shadow"};
  for (int32_t i = 0; i < 5; ++i)
    cases.push_back({shadows[i], [i](TFormToolArrCloud& d) { return d.Shadow(eArrCloudShadow(i)).Color(); },
                     [i](rTAnnotAttr& w) -> uint32_t& {
                       // Follows the shadow pointers without a check, so it is meant for the
                       // working record, where all five exist, and not for an applied record,
                       // where unused ones are null.
                       rShadowAttr* list[5] = {w.text_shadow.get(), w.shape_shadow.get(), w.arrow_shadow.get(),
                                               w.numbering.text_shadow.get(), w.numbering.shape.shadow.get()};
                       return list[i]->shd_shclr;
                     }});
  return cases;
}

TEST_F(ArrCloudDialog, PalettePickKeepsAlphaOnEveryColourButtonAndTheMenuRaisesThePopupFlag) {
  TFormToolArrCloud& d = Open();
  // The buttons of shadows and numbering act only while their group is in use.
  d.Numbering().UseNumbering()->SetChecked(true);
  for (int32_t s = 0; s < ARRCLOUD_SHADOWS; ++s) d.Shadow(eArrCloudShadow(s)).Use()->SetChecked(true);
  const std::vector<rButtonCase> cases = every_color_button();
  // Five colours of the pages, three of the numbering and five of the shadows.
  ASSERT_EQ(cases.size(), 13u);
  for (const rButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written straight into the working record. The pick must replace the 123456 part and keep the
    // alpha 0x80.
    c.color(d.Working()) = 0x80123456;
    TQLNColorButton* button = c.button(d);
    ASSERT_TRUE(button->OnClick);
    // The flag is a counter, so it is compared with its value before the click and not with 0: up
    // while the pop-up is open, and back to the same number after the pick closes it.
    const int32_t flag = gMenuPopupActive;
    button->OnClick(button);
    cColorPopup& popup = d.ColorPopup();
    EXPECT_TRUE(popup.Menu()->isVisible());
    EXPECT_GT(gMenuPopupActive, flag);
    EXPECT_EQ(popup.Bound().button, button);
    popup.ClickPalette(3, 2);
    EXPECT_FALSE(popup.Menu()->isVisible());
    EXPECT_EQ(gMenuPopupActive, flag);
    EXPECT_EQ(c.color(d.Working()), 0x80000000u | (popup.PaletteCell(3, 2) & 0xFFFFFF));
    // A shadow colour is bound without a place for a gradient, and the two gradient items are
    // hidden for it. The other eight buttons show them.
    const bool shadow = popup.Bound().target.gradient == nullptr;
    EXPECT_EQ(popup.GradientEditorAction()->isVisible(), !shadow);
    EXPECT_EQ(popup.UseGradientAction()->isVisible(), !shadow);
  }
}

TEST_F(ArrCloudDialog, PaletteIsOwnOrWebSafeAndTheToggleShowsNextTime) {
  TFormToolArrCloud& d = Open();
  cColorPopup& popup = d.ColorPopup();
  struct rCase {
    bool web;
    int32_t columns, rows;
  } cases[] = {{false, 8, 5}, {true, 12, 18}, {false, 8, 5}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.web);
    d.TextColor()->OnClick(d.TextColor());
    EXPECT_EQ(popup.WebSafeAction()->isChecked(), c.web);
    EXPECT_EQ(popup.PaletteColumns(), c.columns);
    EXPECT_EQ(popup.PaletteRows(), c.rows);
    popup.WebSafeAction()->trigger();
    popup.Menu()->close();
    EXPECT_EQ(settings.use_webc, !c.web);
  }
  // The button's colour is framed.
  settings.use_webc = false;
  // The alpha 0x40 must not stop the match: the frame goes to the cell whose red, green and blue
  // are FF0000.
  d.Working().txt_color = 0x40FF0000;
  d.TextColor()->OnClick(d.TextColor());
  int32_t column, row;
  popup.PaletteMarked(column, row);
  ASSERT_GE(column, 0);
  EXPECT_EQ(popup.PaletteCell(column, row) & 0xFFFFFF, 0xFF0000u);
  popup.Menu()->close();
}

TEST_F(ArrCloudDialog, MixerEditorAndUseGradientThroughTheirFakes) {
  TFormToolArrCloud& d = Open();
  cColorPopup& popup = d.ColorPopup();
  int32_t mixers = 0, editors = 0, answer = 1;
  // Stands in for the mixer window. It writes its colour through the reference, and returning true
  // means OK.
  popup.RunMixerWindow = [&](uint32_t& color, bool alpha, int32_t, int32_t) {
    ++mixers;
    EXPECT_FALSE(alpha);  // the callout background's mixer edits no alpha
    color = 0x7F00FF00;
    return true;
  };
  // Captures answer by reference, so one hook plays each of the editor's results in turn. It also
  // checks that the editor gets the dialog's own settings object.
  gGradientEditorHook = [&](rGradient&, int32_t, int32_t, rCaptureCommons& s) {
    EXPECT_EQ(&s, &settings);
    ++editors;
    return answer;
  };
  rTAnnotAttr& w = d.Working();
  TQLNColorButton* back = d.ShapeBack();
  // Right click without a gradient: the mixer, whose OK stores the colour.
  back->OnRClick(back);
  EXPECT_EQ(mixers, 1);
  EXPECT_EQ(w.shp_bgclr, 0x7F00FF00u);
  EXPECT_EQ(back->ButtonColor(), 0xFF00FF00u);  // shown opaque
  // The editor's answers: 1 makes a used gradient; 2 keeps an older one as it was.
  struct rCase {
    int32_t answer;
    bool exists, used;
  } cases[] = {{1, true, true}, {2, true, true}, {3, false, false}, {2, false, false}};
  // The cases build on each other: 1 creates a used gradient, 2 keeps it, 3 removes it, and a
  // second 2 finds none and must not create one.
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.answer);
    answer = c.answer;
    back->OnClick(back);
    EXPECT_TRUE(popup.GradientEditorAction()->isEnabled());
    popup.GradientEditorAction()->trigger();
    popup.Menu()->close();
    EXPECT_EQ(bool(w.shp_bggrd), c.exists);
    if (w.shp_bggrd) {
      EXPECT_EQ(bool(w.shp_bggrd->used), c.used);
    }
  }
  // The last case ended without a gradient, so the editor makes a new one for the steps that
  // follow.
  answer = 1;
  back->OnClick(back);
  popup.GradientEditorAction()->trigger();
  popup.Menu()->close();
  // A right click on a used gradient opens the editor; "Use Gradient" switches it off, and
  // then the right click opens the mixer, whose OK leaves the gradient unused.
  const int32_t before = editors;
  back->OnRClick(back);
  EXPECT_EQ(editors, before + 1);
  back->OnClick(back);
  EXPECT_TRUE(popup.UseGradientAction()->isChecked());
  popup.UseGradientAction()->trigger();
  popup.Menu()->close();
  EXPECT_FALSE(w.shp_bggrd->used);
  // Switched on again directly in the record: a right click decides between editor and mixer by
  // this flag, not by what the pop-up showed last.
  w.shp_bggrd->used = 1;
  back->OnRClick(back);  // the editor again
  popup.UseGradientAction()->trigger();
  back->OnRClick(back);
  EXPECT_EQ(mixers, 2);
  EXPECT_FALSE(w.shp_bggrd->used);
  // The pop-up's "Color Mixer" on a used gradient: OK stores the colour and the button
  // shows it instead of the gradient.
  w.shp_bggrd->used = 1;
  // A colour different from the mixer's, because the earlier steps already left 0x7F00FF00 there
  // and the check below would prove nothing.
  w.shp_bgclr = 0x10203040;
  back->OnClick(back);
  popup.MixerAction()->trigger();
  popup.Menu()->close();
  EXPECT_EQ(mixers, 3);
  EXPECT_EQ(w.shp_bgclr, 0x7F00FF00u);
  // Choosing a plain colour puts the gradient out of use but doesn't delete it, so "Use Gradient"
  // can bring it back.
  ASSERT_TRUE(w.shp_bggrd);
  EXPECT_FALSE(w.shp_bggrd->used);
  // Without an editor the item is disabled.
  gGradientEditorHook = nullptr;
  back->OnClick(back);
  EXPECT_FALSE(popup.GradientEditorAction()->isEnabled());
  popup.Menu()->close();
}

// ---- fonts ----

TEST_F(ArrCloudDialog, AMissingFaceDeclinedChangesNothingAndAnInstalledOneOpensThePanel) {
  TFormToolArrCloud& d = Open();
  d.Working().txt_fface = "No Such Face At All";
  // Set up before the click, because the click itself raises the question about the missing face.
  // The answer is Cancel, so the panel must stay detached and the name unchanged.
  qln_test::answer<TFormDlg>([](TFormDlg& box) { box.Button(DLG_CANCEL)->click(); }, &d);
  d.TextFont()->OnClick(d.TextFont());
  EXPECT_FALSE(d.FontPanel()->Attached());
  EXPECT_EQ(d.Working().txt_fface, "No Such Face At All");

  // The number's font button acts while numbering is in use, so it is switched on first.
  d.Numbering().UseNumbering()->SetChecked(true);
  d.Working().numbering.txt_fface = "DejaVu Sans";
  const int32_t flag = gMenuPopupActive;
  d.Numbering().FontButton()->OnClick(d.Numbering().FontButton());
  EXPECT_TRUE(d.FontPanel()->Attached());
  EXPECT_TRUE(d.FontPanel()->IsShown());
  EXPECT_GT(gMenuPopupActive, flag);
  d.FontPanel()->BoldAction()->trigger();
  // The action flips the bold bit, so the expected value is the opposite of the object's. The
  // object can serve as the old state because edits stay in the working copy until Apply.
  EXPECT_EQ(d.Working().numbering.txt_fattr & FONT_STYLE_BOLD, (~object->numbering.txt_fattr) & FONT_STYLE_BOLD);
  // Closing must detach the panel from its font and bring the pop-up counter back to where it was.
  d.FontPanel()->closePopupClick();
  EXPECT_FALSE(d.FontPanel()->Attached());
  EXPECT_EQ(gMenuPopupActive, flag);
}

}  // namespace

// The keyboard in the annotation dialog: the profile box first, Tab over what can act, Return on a
// focused Apply or Cancel presses it.
TEST_F(ArrCloudDialog, TheKeyboardStartsOnTheProfileBoxAndReturnPressesTheFocusedButton) {
  // The helper needs a plain QDialog, and the written return type passes the opened dialog on by
  // reference. Open() uses its default here, so the dialog is the one for an object, with the
  // current-tool switch showing.
  tool_dialog_test::expect_dialog_keyboard([this]() -> QDialog& { return Open(); });
}
