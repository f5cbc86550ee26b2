// The text tool settings dialog driven offscreen: what it adds to the annotation dialog's
// pages ("Use Shape for Text", the narrower ShiftY), its four shadows on Apply, the profile
// box, cancelling, a shadow shared with the annotation dialog and records outside the
// known values.
#include "tools/dialogs/form_tool_text.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/tools/dialogs/com_tool_dialog_keys.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/form_tool_arr_cloud.h"
#include "tools/kit/com_shadow_group.h"
#include "tools/kit/com_shadow_headings.h"
#include "tools/kit/com_shape_spins.h"
#include "tools/kit/com_tool_clipboards.h"

namespace {

// An object's record and the current tool's, the program's text and annotation profiles
// as a fresh run has them, and the dialogs opened on them.
class TextToolDialog : public ::testing::Test {
protected:
  // The lists are moved aside rather than copied, so TearDown can give back the very same objects.
  // The shadow clipboard is a global too: emptying it here keeps a shadow copied by another test
  // from being on offer for pasting.
  void SetUp() override {
    qln_test::register_color_icons();
    mKeptText = std::move(gTextProfiles);
    gTextProfiles = std::make_unique<cProfiles>();
    // The order of the two entries matters. "<Default>" comes first and is index 0 in the profile
    // box; "<Last>" comes second, and Last() reads it by its place.
    gTextProfiles->Append("<Default>", rTTextAttr::Create());
    gTextProfiles->Append("<Last>", rTTextAttr::Create());
    mKeptAnnotation = std::move(gAnnotationProfiles);
    gAnnotationProfiles = std::make_unique<cProfiles>();
    gAnnotationProfiles->Append("<Default>", rTAnnotAttr::Create());
    gAnnotationProfiles->Append("<Last>", rTAnnotAttr::Create());
    gShadowClipboard.reset();
  }
  // The dialogs go first, while the profile lists they were opened on still exist. The moves then
  // free the test's own lists and put the kept ones back.
  void TearDown() override {
    dialogs.clear();
    gTextProfiles = std::move(mKeptText);
    gAnnotationProfiles = std::move(mKeptAnnotation);
    gShadowClipboard.reset();
  }
  // Opens one more dialog and leaves the earlier ones alive until TearDown. The vector holds
  // pointers, so a reference returned earlier stays valid when a later call makes it grow.
  TFormToolText& Open(bool for_object = true) {
    rToolTextOptions options =
        for_object ? text_tool_for_object(nullptr, 40, 28, object.get(), tool.get(), "Sample", "1", nullptr)
                   : text_tool_for_current_tool(nullptr, 40, 28, tool.get(), nullptr);
    // The dialog gets a pointer to the fixture's settings, which therefore have to outlive it.
    options.settings = &settings;
    dialogs.push_back(std::make_unique<TFormToolText>(options));
    dialogs.back()->show();
    return *dialogs.back();
  }
  // RecordAt counts from one, unlike the profile box: 2 is the second entry appended, "<Last>".
  // The pointer belongs to the list.
  const rTTextAttr* Last() const { return gTextProfiles->RecordAt(2)->Record<rTTextAttr>(); }

  rCaptureCommons settings;
  std::unique_ptr<rTTextAttr> object = rTTextAttr::Create();
  std::unique_ptr<rTTextAttr> tool = rTTextAttr::Create();
  // Declared after the settings and records, so even without TearDown the dialogs would be
  // destroyed before what they point at.
  std::vector<std::unique_ptr<TFormToolText>> dialogs;

private:
  std::unique_ptr<cProfiles> mKeptText, mKeptAnnotation;
};

TEST_F(TextToolDialog, FrameHasItsPagesAndTheCurrentToolSwitchOnlyForAnObject) {
  TFormToolText& for_tool = Open(false);
  // isHidden tells whether the switch itself was hidden. isVisible would also depend on its
  // parents being shown.
  EXPECT_TRUE(for_tool.AlsoCurrentTool()->isHidden());
  TFormToolText& d = Open(true);
  EXPECT_FALSE(d.AlsoCurrentTool()->isHidden());
  const char* tabs[] = {"Annotation", "Shape", "Numbering"};
  for (int32_t t = 0; t < 3; ++t) EXPECT_EQ(d.Tabs()->tabText(t).toStdString(), tabs[t]);
  EXPECT_EQ(d.SubTabs(0)->tabText(0).toStdString(), "Text");
  EXPECT_EQ(d.SubTabs(1)->count(), 2);  // "Form" and "Form Shadow": no line
  EXPECT_EQ(d.SubTabs(2)->count(), 4);
  EXPECT_EQ(d.ShadowHeadings().Count(), 4);
}

TEST_F(TextToolDialog, NineShapesBothWaysAndTheEllipseWinsOverTheSmallerSide) {
  TFormToolText& d = Open();
  // After the first step each index differs from the one before, which matters because QComboBox
  // signals only a real change. The record must name the same shape after the box was set, and
  // LoadControls must find the same box entry from the record.
  for (int32_t index = cnBodyShapes - 1; index >= 0; --index) {
    SCOPED_TRACE(index);
    d.ShapeBox()->setCurrentIndex(index);
    EXPECT_EQ(body_shape_index(shape_choice_of(d.Working())), index);
    const rShapeParamForms forms = shape_param_forms(body_shape_params(index));
    EXPECT_EQ(d.ShapeSpins().Label(0)->text().toStdString(), forms.first.label);
    EXPECT_EQ(d.ShapeSpins().Spin(1)->isEnabled(), forms.angle.enabled);
    d.LoadControls();
    EXPECT_EQ(d.ShapeBox()->currentIndex(), index);
  }
  struct rCase {
    bool small;
  } cases[] = {{false}, {true}};
  // Only shp_small differs between the two rounds. With shp_circl off, the box must say "Ellipse"
  // for both values, so the flag must not turn the choice into another shape.
  for (const rCase& c : cases) {
    d.Working().shp_kind = SHAPE_KIND_ELLIPSE;
    d.Working().shp_circl = false;
    d.Working().shp_small = c.small;
    // The fields were written straight into the working record, past the controls, so the box
    // follows only once they are loaded again.
    d.LoadControls();
    EXPECT_EQ(d.ShapeBox()->currentText().toStdString(), "Ellipse") << c.small;
  }
}

TEST_F(TextToolDialog, ShiftsTakeTheirOwnRanges) {
  struct rCase {
    const char* name;
    std::function<TSpinEditGauge*(TFormToolText&)> spin;
    double rTTextAttr::*field;
    double low, high;
  } cases[] = {
      {"ShiftX", [](TFormToolText& d) { return d.TextShiftX(); }, &rTTextAttr::shift_x, -19, 19},
      {"ShiftY", [](TFormToolText& d) { return d.TextShiftY(); }, &rTTextAttr::shift_y, -9, 9},
  };
  TFormToolText& d = Open();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSpinEditGauge* spin = c.spin(d);
    // One value below both ranges, one above and one inside. ShiftX stores -19, 19 and 5.5, ShiftY
    // stores -9, 9 and 5.5: the ends are clamped and the fraction is kept.
    for (double typed : {-30.0, 30.0, 5.5}) {
      spin->SetValue(typed);
      EXPECT_DOUBLE_EQ(d.Working().*c.field, std::clamp(typed, c.low, c.high));
    }
  }
}

TEST_F(TextToolDialog, ShapeOffDisablesAndBlanksTheFormPageAndOnBringsTheStoredShapeBack) {
  object->shp_kind = SHAPE_KIND_STAR;
  object->shp_corns = 7;
  object->shp_rlong = 80;
  // The star is stored before opening because the dialog edits a working record of its own, and
  // Working() is what the checks below read.
  TFormToolText& d = Open();
  EXPECT_EQ(d.ShapeBox()->currentIndex(), 7);
  d.UseShape()->SetChecked(false);
  EXPECT_FALSE(d.Working().shp_using);
  EXPECT_FALSE(d.ShapeBox()->isEnabled());
  EXPECT_FALSE(d.ShapeBorder()->isEnabled());
  EXPECT_FALSE(d.UseShapeBorder()->Enabled());
  // A disabled spin must show an empty edit, not a number that looks like a setting in force.
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(d.ShapeSpins().Spin(i)->isEnabled()) << i;
    EXPECT_TRUE(d.ShapeSpins().Label(i)->text().isEmpty()) << i;
    EXPECT_TRUE(d.ShapeSpins().Spin(i)->Edit()->text().isEmpty()) << i;
  }
  EXPECT_EQ(d.Working().shp_kind, SHAPE_KIND_STAR);  // only hidden
  d.UseShape()->SetChecked(true);
  EXPECT_EQ(d.ShapeBox()->currentIndex(), 7);
  EXPECT_EQ(d.ShapeSpins().Label(0)->text().toStdString(), "Star corners");
  // The first spin holds the star's 7 corners again and the third its long radius field, 80, both
  // from the record that was left alone while the page was blank.
  EXPECT_DOUBLE_EQ(d.ShapeSpins().Spin(0)->Value(), 7);
  EXPECT_DOUBLE_EQ(d.ShapeSpins().Spin(2)->Value(), 80);
  EXPECT_TRUE(d.ShapeBorder()->isEnabled());
}

TEST_F(TextToolDialog, RoundedRectangleToPolygonShowsSidesNotRounding) {
  object->shp_rcorn = true;
  object->shp_round = 44;
  object->shp_sides = 9;
  TFormToolText& d = Open();
  EXPECT_EQ(d.ShapeBox()->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(d.ShapeSpins().Spin(0)->Value(), 44);
  // The first spin serves a different field for each shape. Switching to the polygon must reload
  // label, range and value together: the rounding of 44 does not fit 3 to 20, and the stored 9
  // sides have to appear instead.
  d.ShapeBox()->setCurrentIndex(5);
  EXPECT_EQ(d.ShapeSpins().Label(0)->text().toStdString(), "Polygon sides");
  EXPECT_DOUBLE_EQ(d.ShapeSpins().Spin(0)->Minimum(), 3);
  EXPECT_DOUBLE_EQ(d.ShapeSpins().Spin(0)->Maximum(), 20);
  EXPECT_DOUBLE_EQ(d.ShapeSpins().Spin(0)->Value(), 9);
  // Sides are whole numbers and the fraction is cut off, not rounded: 12.9 stores 12. The rounding
  // keeps its 44, so the spin wrote to the polygon's field alone.
  d.ShapeSpins().Spin(0)->SetValue(12.9);
  EXPECT_EQ(d.Working().shp_sides, 12);
  EXPECT_DOUBLE_EQ(d.Working().shp_round, 44);
}

TEST_F(TextToolDialog, ApplyDropsShadowsThatAreOffAndTheNextOpeningShowsDefaults) {
  TFormToolText& d = Open();
  d.Shadow(TOOLTEXT_SHADOW_TEXT).Use()->SetChecked(true);
  // The shape shadow is switched on, changed to radius 12 and switched off again, so that Apply
  // has an edited but unused shadow to drop. The text shadow stays on as the contrast.
  d.Shadow(TOOLTEXT_SHADOW_SHAPE).Use()->SetChecked(true);
  d.Shadow(TOOLTEXT_SHADOW_SHAPE).Radius()->SetValue(12);
  d.Shadow(TOOLTEXT_SHADOW_SHAPE).Use()->SetChecked(false);
  d.AlsoCurrentTool()->SetChecked(true);
  d.Apply();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(object->text_shadow);
  EXPECT_FALSE(object->shape_shadow);
  EXPECT_FALSE(object->numbering.text_shadow);
  EXPECT_FALSE(object->numbering.shape.shadow);
  // With the switch checked, Apply writes the current tool's record as well, and both end up
  // equal, dropped shadows included.
  EXPECT_TRUE(tool->Equals(object.get()));
  // Opened on the record just applied. Its shape shadow is null there, so the radius must come
  // from a default shadow and not be the 12 typed before.
  TFormToolText& next = Open();
  const rShadowAttr defaults;
  EXPECT_FALSE(next.Shadow(TOOLTEXT_SHADOW_SHAPE).Use()->Checked());
  EXPECT_DOUBLE_EQ(next.Shadow(TOOLTEXT_SHADOW_SHAPE).Radius()->Value(), defaults.shd_radix);
}

TEST_F(TextToolDialog, DefaultStaysChosenUntilTheNextChangeThenLast) {
  object->txt_padng = 40;
  TFormToolText& d = Open();
  EXPECT_EQ(d.ProfileBox()->currentText().toStdString(), "<Last>");
  // Choosing "<Default>" replaces the working values, so the padding of 40 gives way to the
  // default. Filling the controls must not count as an edit, or the box would jump to "<Last>" at
  // once.
  d.ProfileBox()->setCurrentIndex(0);
  EXPECT_DOUBLE_EQ(d.Working().txt_padng, rTTextAttr().txt_padng);
  EXPECT_DOUBLE_EQ(d.TextPadding()->Value(), rTTextAttr().txt_padng);
  EXPECT_EQ(d.ProfileBox()->currentIndex(), 0);
  EXPECT_FALSE(d.DeleteProfileButton()->isEnabled());
  // The first real edit moves the box to "<Last>" and stores the 8 in that profile's record.
  d.TextSpacing()->SetValue(8);
  EXPECT_EQ(d.ProfileBox()->currentText().toStdString(), "<Last>");
  EXPECT_DOUBLE_EQ(Last()->txt_spcng, 8);
}

TEST_F(TextToolDialog, AnImmediateCancelLeavesTheTargetWhileLastHoldsTheWorkingValues) {
  object->txt_padng = 40;
  TFormToolText& d = Open();
  d.Cancel();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_DOUBLE_EQ(object->txt_padng, 40);
  // The object was created without a text shadow and must still have none, although the working
  // record was given one for the controls to edit.
  EXPECT_FALSE(object->text_shadow);
  EXPECT_DOUBLE_EQ(Last()->txt_padng, 40);
  EXPECT_TRUE(Last()->text_shadow);  // the working record's, ensured
}

TEST_F(TextToolDialog, AShadowCopiedHerePastesInTheAnnotationDialog) {
  TFormToolText& d = Open();
  // Written to the working record without reloading the controls, so the copy has to come from the
  // record.
  d.Working().shape_shadow->shd_radix = 7.5;
  d.Working().shape_shadow->shd_head = 0;
  d.ShadowHeadings().Copy(TOOLTEXT_SHADOW_SHAPE);
  // The copied shadow must outlast the dialog it came from.
  d.Cancel();
  rCaptureCommons annotation_settings;
  auto annotation = rTAnnotAttr::Create();
  TFormToolArrCloud other({.record = annotation.get(), .settings = &annotation_settings});
  other.show();
  EXPECT_TRUE(other.ShadowHeadings().PasteTool(ARRCLOUD_SHADOW_TEXT)->enabled);
  other.ShadowHeadings().Paste(ARRCLOUD_SHADOW_TEXT);
  EXPECT_DOUBLE_EQ(other.Working().text_shadow->shd_radix, 7.5);
  // Heading 0 came over with the radius, and the controls were reloaded, since its radio button is
  // checked.
  EXPECT_TRUE(other.Shadow(ARRCLOUD_SHADOW_TEXT).HeadingRadio(0)->Checked());
  other.Cancel();
}

TEST_F(TextToolDialog, StoredValuesOutsideTheTablesShowTheirFallbacks) {
  struct rCase {
    const char* name;
    std::function<void(rTTextAttr&)> store;
    std::function<void(TFormToolText&)> check;
  } cases[] = {
      {"align 5 shows Left", [](rTTextAttr& r) { r.txt_align = 5; },
       [](TFormToolText& d) { EXPECT_EQ(d.TextAlign()->currentText().toStdString(), "Left"); }},
      {"a locale not in the table", [](rTTextAttr& r) { r.loc_lang = "qq", r.loc_cntr = "QQ", r.loc_vrnt = "v"; },
       [](TFormToolText& d) {
         // Unlike the shape below, an unknown locale does not survive opening: the first entry is
         // selected and its codes replace "qq", "QQ" and "v" in the working record.
         EXPECT_EQ(d.Locales()->currentIndex(), 0);
         EXPECT_EQ(d.Working().loc_lang, "xxx");
         EXPECT_EQ(d.Working().loc_cntr, "xxx");
         EXPECT_EQ(d.Working().loc_vrnt, "");
       }},
      {"shape kind 9 selects nothing", [](rTTextAttr& r) { r.shp_kind = 9; },
       [](TFormToolText& d) {
         // An index of -1 is Qt's empty selection. The unknown kind 9 stays in the working record,
         // so merely opening the dialog does not change the shape.
         EXPECT_EQ(d.ShapeBox()->currentIndex(), -1);
         EXPECT_EQ(d.Working().shp_kind, 9);
       }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    object = rTTextAttr::Create();
    c.store(*object);
    c.check(Open());
  }
}

}  // namespace

// The keyboard in the text dialog: the profile box first, Tab over what can act, Return on a
// focused Apply or Cancel presses it.
TEST_F(TextToolDialog, TheKeyboardStartsOnTheProfileBoxAndReturnPressesTheFocusedButton) {
  // The return type is spelled out because a deduced one would drop the reference and ask for a
  // copy, which a QDialog does not allow.
  tool_dialog_test::expect_dialog_keyboard([this]() -> QDialog& { return Open(); });
}
