// The magnifier tool settings dialog driven offscreen: the controls that enable or limit
// others, the shadow switch, the filter box, Apply and the profile box on the magnifier's
// profiles.
#include "tools/dialogs/form_tool_magn.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_checkbox.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/tools/dialogs/com_tool_dialog_keys.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/kit/com_shadow_group.h"

namespace {

// The fixture puts a two-record list in place of the global magnifier profiles and keeps the
// settings, the records and the opened dialogs alive until the test ends.
class MagnifierDialog : public ::testing::Test {
protected:
  void SetUp() override {
    qln_test::register_color_icons();
    mKept = std::move(gMagnifierProfiles);
    gMagnifierProfiles = std::make_unique<cProfiles>();
    gMagnifierProfiles->Append("<Default>", rTMagnAttr::Create());
    gMagnifierProfiles->Append("<Last>", rTMagnAttr::Create());
  }
  void TearDown() override {
    // The dialogs are destroyed before the former list returns, so none of them outlives the
    // profiles it was opened on.
    dialogs.clear();
    gMagnifierProfiles = std::move(mKept);
  }
  // Shows a dialog on the object with the tool as second record, or on the tool alone. It stays in
  // the list after closing, so its result and working record can still be read.
  TFormToolMagn& Open(bool for_object = true) {
    rToolMagnOptions options = for_object
                                   ? magnifier_for_object(nullptr, 40, 28, nullptr, object.get(), tool.get(), nullptr)
                                   : magnifier_for_current_tool(nullptr, 40, 28, tool.get(), nullptr);
    options.settings = &settings;
    dialogs.push_back(std::make_unique<TFormToolMagn>(options));
    dialogs.back()->show();
    return *dialogs.back();
  }

  rCaptureCommons settings;
  std::unique_ptr<rTMagnAttr> object = rTMagnAttr::Create();
  std::unique_ptr<rTMagnAttr> tool = rTMagnAttr::Create();
  std::vector<std::unique_ptr<TFormToolMagn>> dialogs;

private:
  std::unique_ptr<cProfiles> mKept;
};

TEST_F(MagnifierDialog, OnlyRoundedRectangleEnablesRounding) {
  TFormToolMagn& d = Open();
  // Indexed by the shape number, not by the position in the loop: only shape 2 has rounding.
  const bool enabled[] = {false, false, true};
  // Shape 2 comes first so that the next step checks the field being disabled again after it was
  // enabled.
  for (int32_t shape : {2, 0, 1}) {
    d.LensShape()->setCurrentIndex(shape);
    EXPECT_EQ(d.Working().mag_shape, shape);
    EXPECT_EQ(d.Rounding()->isEnabled(), enabled[shape]) << shape;
  }
}

TEST_F(MagnifierDialog, GlassEffectSetsTheDilationRange) {
  struct rCase {
    uint8_t effect;
    bool enabled;
    double minimum, typed, stored;
  } cases[] = {
      {GLASS_DEEP, true, 0.96, 0.5, 0.96},
      {GLASS_WLENS, true, 0.01, 0.001, 0.01},
      {GLASS_WLENS, true, 0.01, 9, 7},
      {GLASS_NONE, false, 0, 0, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.effect));
    TFormToolMagn& d = Open();
    d.GlassEffect()->setCurrentIndex(c.effect);
    EXPECT_EQ(d.Dilation()->isEnabled(), c.enabled);
    // The numbers in the GLASS_NONE row are only fillers, as a disabled field has no range to
    // check.
    if (!c.enabled) continue;
    EXPECT_DOUBLE_EQ(d.Dilation()->Minimum(), c.minimum);
    EXPECT_DOUBLE_EQ(d.Dilation()->Maximum(), 7);
    d.Dilation()->SetValue(c.typed);
    EXPECT_DOUBLE_EQ(d.Working().mag_efdil, c.stored);
  }
  // A stored dilation below Deep's range is raised as the record is shown.
  object->mag_gleff = GLASS_DEEP;
  object->mag_efdil = 0.2;
  // Nothing is typed here: opening the dialog is enough to lift 0.2 to 0.96 in the working record.
  EXPECT_DOUBLE_EQ(Open().Working().mag_efdil, 0.96);
}

// Type 2 is held by the record while the shadow is off, and is replaced by type 1 only when the
// switch goes on.
TEST_F(MagnifierDialog, AThreeDimensionalShadowSwitchedOnBecomesDrop) {
  object->shadow->shd_using = false;
  object->shadow->shd_type = 2;
  TFormToolMagn& d = Open();
  EXPECT_FALSE(d.Shadow().Radius()->isEnabled());
  EXPECT_FALSE(d.Shadow().UseOutline()->Enabled());
  d.Shadow().Use()->SetChecked(true);
  EXPECT_EQ(d.Working().shadow->shd_type, 1);
  EXPECT_TRUE(d.Shadow().TypeRadio(0)->Checked());
  EXPECT_TRUE(d.Shadow().UseOutline()->Enabled());
}

// Code 6 has no entry in the list, so the box falls back to "None". That is display only: the code
// must survive edits of other fields, or opening and applying the dialog would silently change the
// filter.
TEST_F(MagnifierDialog, FilterBoxShowsNoneForAnUnlistedCodeAndKeepsItUntilChanged) {
  object->mag_filtr = 6;
  TFormToolMagn& d = Open();
  EXPECT_EQ(d.Filter()->currentText().toStdString(), "None");
  // An edit elsewhere stores values in the working record, which is the moment a filter taken from
  // the box would overwrite the 6.
  d.Factor()->SetValue(3);
  EXPECT_EQ(d.Working().mag_filtr, 6);
  struct rCase {
    int32_t index;
    uint8_t code;
  } cases[] = {{5, 12}, {3, 2}, {9, 5}, {0, 0}};
  // List positions and filter codes differ, for example position 5 stands for code 12. Each pair
  // is checked both ways, from the box to the record and back through magnifier_filter_index.
  for (const rCase& c : cases) {
    d.Filter()->setCurrentIndex(c.index);
    EXPECT_EQ(d.Working().mag_filtr, c.code) << c.index;
    EXPECT_EQ(magnifier_filter_index(c.code), c.index);
  }
}

// A shadow that is switched off is not stored as an unused one: Apply removes it from the object
// altogether.
TEST_F(MagnifierDialog, ApplyWithTheShadowOffStoresNoShadow) {
  TFormToolMagn& d = Open();
  d.Factor()->SetValue(4.5);
  d.Shadow().Use()->SetChecked(false);
  d.AlsoCurrentTool()->SetChecked(true);
  d.Apply();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(object->mag_factr, 4.5);
  EXPECT_FALSE(object->shadow);
  // With the box ticked the tool receives the whole record, the missing shadow included, and not
  // just the factor.
  EXPECT_TRUE(tool->Equals(object.get()));
  // Reopening on the object without a shadow must work, and Cancel must not store the one shown by
  // the dialog.
  TFormToolMagn& again = Open();
  EXPECT_FALSE(again.Shadow().Use()->Checked());
  again.Cancel();
  EXPECT_FALSE(object->shadow);
}

// The profile box follows the values: factor 6 matches "Six", while 7 matches nothing and goes to
// "<Last>". Delete is offered on "Six" but not on "<Last>".
TEST_F(MagnifierDialog, ProfileRuleAddAndDeleteOnTheMagnifierKind) {
  auto named = rTMagnAttr::Create();
  named->mag_factr = 6;
  gMagnifierProfiles->Append("Six", std::move(named));
  TFormToolMagn& d = Open();
  EXPECT_EQ(d.ProfileBox()->currentText().toStdString(), "<Default>");  // the defaults, shadow included
  d.Factor()->SetValue(6);
  EXPECT_EQ(d.ProfileBox()->currentText().toStdString(), "Six");
  EXPECT_TRUE(d.DeleteProfileButton()->isEnabled());
  d.Factor()->SetValue(7);
  EXPECT_EQ(d.ProfileBox()->currentText().toStdString(), "<Last>");
  EXPECT_FALSE(d.DeleteProfileButton()->isEnabled());
  // The value is in "<Last>" at once, before any Apply or Cancel.
  EXPECT_DOUBLE_EQ(gMagnifierProfiles->RecordAt(2)->Record<rTMagnAttr>()->mag_factr, 7);
  // The box counts from zero, so 2 is "Six" here, whereas RecordAt(2) above counts from one and is
  // "<Last>".
  d.ProfileBox()->setCurrentIndex(2);
  EXPECT_DOUBLE_EQ(d.Working().mag_factr, 6);
  EXPECT_DOUBLE_EQ(d.Factor()->Value(), 6);
  // "-" on "Six", answered Yes.
  QTimer::singleShot(0, [] {
    // The timer is set before the click because the question is answered while the click is still
    // being handled. Requiring a Yes button singles the question out from the other top-level
    // windows.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = dynamic_cast<TFormDlg*>(w); box && box->isVisible() && box->Button(DLG_YES))
        box->Button(DLG_YES)->click();
  });
  d.DeleteProfileButton()->click();
  // Both the list and the box have to lose the entry, leaving "<Default>" and "<Last>".
  EXPECT_EQ(gMagnifierProfiles->Count(), 2);
  EXPECT_EQ(d.ProfileBox()->count(), 2);
}

}  // namespace

// The keyboard in the magnifier dialog: the profile box first, Tab over what can act, Return on a
// focused Apply or Cancel presses it.
TEST_F(MagnifierDialog, TheKeyboardStartsOnTheProfileBoxAndReturnPressesTheFocusedButton) {
  // Each call opens a further dialog on the same records, and the fixture keeps it until TearDown.
  tool_dialog_test::expect_dialog_keyboard([this]() -> QDialog& { return Open(); });
}
