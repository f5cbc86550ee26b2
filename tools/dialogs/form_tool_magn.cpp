/*
 * Runs the magnifier settings dialog: static tables describe the window, pages and filters, and
 * the constructor builds the controls over a working record. Each handler stores one control into
 * mWorking and calls Changed(), while ShowRecord carries the record back to the controls. Two
 * controls depend on others: the rounding spin follows the lens shape, and the dilation spin
 * follows the glass effect, which also sets its limits. Handlers test Idle() so that values set by
 * the dialog itself are not taken for user input.
 */
#include "tools/dialogs/form_tool_magn.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/com_tool_dialog_records.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_dialog_guard.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

// The page shown when the last magnifier dialog of the run closed.
int32_t gToolMagnTabIndex = 0;

// An entry's position is its index in the filter box; its code is what the record stores. The two
// differ, so they must be converted.
struct rMagnifierFilter {
  uint8_t code;
  const char* caption;
};
// "None" has to stay first, since index 0 is the fallback for unlisted codes. The array length is
// fixed by cnMagnifierFilters: with too few entries the rest would have a null caption.
constexpr rMagnifierFilter cnMagnifierFilterBox[cnMagnifierFilters] = {
    {0, "None"},     {1, "Bilinear (fastest)"}, {3, "Hermite"},  {2, "Hanning"},  {11, "Hamming"},
    {12, "Kaiser"},  {14, "Gaussian"},          {4, "Quadric"},  {13, "Mitchell"}, {5, "Bicubic (slowest)"},
};

// The last two numbers are the limits: magnification 1 to 20, border 0.1 to 20 pixels, rounding 1
// to 999 pixels.
const rSpinForm cnMagnFactorSpin{"", true, 2, 0.05, 1, 20};
const rSpinForm cnMagnBorderSpin{"", true, 2, 0.1, 0.1, 20};
const rSpinForm cnMagnRoundingSpin{"", true, 0, 1, 1, 999};
// The dilation of a lens glass; a deep glass starts higher.
constexpr double cnLensDilationMin = 0.01, cnDeepDilationMin = 0.96, cnDilationMax = 7;

// The rows follow the order of eToolMagnPage, whose values serve as page numbers.
constexpr rToolDialogPage cnMagnPages[TOOLMAGN_PAGES] = {
    {0, "Effect", "Magnifier Effect", "quellon-pictavon-doc-tab-magnifier-effect.chm"},
    {0, "Shadow", "Magnifier Shadow", "quellon-pictavon-doc-tab-shadow.chm"},
};
// One group and, below, one slot that returns the record's shadow by reference, so edits land in
// the working record.
constexpr rToolDialogShadow cnMagnShadow[] = {
    {TOOLMAGN_SHADOW, "Use Magnifier Shape Shadow ", SHADOW_OUTLINE_WITH_USE}};
constexpr tShadowSlot<rTMagnAttr> cnMagnSlots[] = {[](rTMagnAttr& r) -> auto& { return r.shadow; }};

// Fixed positions for a 700 by 430 client area: the left tab ends at 6 + 322 = 328, the right one
// starts 6 pixels later and ends at 694, 6 short of the edge. A change of width has to be carried
// through these numbers by hand.
const rToolDialogLook cnMagnLook{.width = 700,
                                 .height = 430,
                                 .icon = "..\\tool_set_magn.png",
                                 .help_file = "quellon-pictavon-doc-tool-magnifier.chm",
                                 .left = {6, 36, 322, 348},
                                 .right = {334, 36, 360, 348},
                                 .profiles = {8, 8, 200, 26},
                                 .add = {214, 8, 40, 26},
                                 .remove = {260, 8, 40, 26},
                                 .preview = {8, 44, 300, 250},
                                 .bold_profile_buttons = false,
                                 .tabs = {},
                                 .pages = cnMagnPages,
                                 .shadows = cnMagnShadow,
                                 .shadow_area = {354, 290},
                                 .placement = &rCaptureCommons::form_setm,
                                 .remembered = &gToolMagnTabIndex};

}  // namespace

// Code 14 gives index 6; a code such as 7, which is not in the table, gives 0. Because of that
// fallback, converting an unlisted code to an index and back yields 0, not the code.
int32_t magnifier_filter_index(uint8_t code) {
  for (int32_t i = 0; i < cnMagnifierFilters; ++i)
    if (cnMagnifierFilterBox[i].code == code) return i;
  return 0;
}

uint8_t magnifier_filter_code(int32_t index) {
  // The lower bound also covers -1, the index of a combo box with no selection.
  return index >= 0 && index < cnMagnifierFilters ? cnMagnifierFilterBox[index].code : 0;
}

const char* magnifier_filter_caption(int32_t index) {
  return index >= 0 && index < cnMagnifierFilters ? cnMagnifierFilterBox[index].caption : "";
}

rToolMagnOptions magnifier_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, cBitmap* image,
                                      rTMagnAttr* object, rTMagnAttr* current_tool, const cColorsPool* web_safe) {
  // The first item fills the rToolDialogOptions base; the sample, the target and the second target
  // follow in the order of declaration.
  return {tool_dialog_below_dock(owner, dock_left, dock_top, "Magnifier Effect Object Properties", web_safe), image,
          object, current_tool};
}

rToolMagnOptions magnifier_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTMagnAttr* tool,
                                            const cColorsPool* web_safe) {
  // No sample picture and no second target: the tool itself is the record that Apply writes.
  return {tool_dialog_below_dock(owner, dock_left, dock_top, "The Current Magnifier Effect Tool Properties", web_safe),
          nullptr, tool, nullptr};
}

TFormToolMagn::TFormToolMagn(const rToolMagnOptions& options)
    : TFormToolDialog(options, cnMagnLook,
                      std::make_unique<tToolDialogRecords<rTMagnAttr>>(
                          options.record, options.current_tool,
                          cProfileBox::Of<rTMagnAttr>(gMagnifierProfiles.get(), save_magnifier_profiles), cnMagnSlots,
                          PROFILE_FORM_WORKING)),
      mSample(options.sample),
      mWorking(working_of<rTMagnAttr>(Records())) {
  // The controls are created before FinishFrame and wired last, since BindHandlers dereferences
  // them.
  BuildEffectPage(Page(TOOLMAGN_EFFECT));
  BuildShadows();
  FinishFrame();
  BindHandlers();
}

TFormToolMagn::~TFormToolMagn() = default;

// The three combo boxes are left empty here and filled in BindHandlers. The page owns the widgets
// as their Qt parent.
void TFormToolMagn::BuildEffectPage(QWidget* page) {
  dialog_label(page, "Magnification (x)", 12, 36, 160);
  mFactor = dialog_spin(page, 12, 58, cnMagnFactorSpin);
  dialog_label(page, "Lens shape", 180, 36, 160);
  mShape = new QComboBox(page);
  mShape->setGeometry(180, 58, 164, 26);
  mUseBorder = dialog_check(page, "Use Lens Border (px)", 12, 96, 166);
  mBorder = dialog_spin(page, 12, 120, cnMagnBorderSpin);
  dialog_label(page, "Rounding (px)", 180, 98, 160);
  mRounding = dialog_spin(page, 180, 120, cnMagnRoundingSpin);
  mBorderColor = dialog_color_button(page, "Border Color", 12, 158);
  dialog_label(page, "Glass Effect", 12, 196, 160);
  mGlass = new QComboBox(page);
  mGlass->setGeometry(12, 218, 150, 26);
  dialog_label(page, "Dilation", 180, 196, 160);
  // Starts with the lens limits; UpdateDilationRange replaces them once the glass effect is known.
  mDilation = dialog_spin(page, 180, 218, {"", true, 2, 0.01, cnLensDilationMin, cnDilationMax});
  dialog_label(page, "Upsampling Filter", 12, 256, 200);
  mFilter = new QComboBox(page);
  mFilter->setGeometry(12, 278, 200, 26);
}

rColorButton TFormToolMagn::BorderBinding() const {
  return {mBorderColor, {&mWorking->mag_boclr, &mWorking->mag_bogrd}};
}

void TFormToolMagn::BindHandlers() {
  BindColorButton(mBorderColor, [this] { return BorderBinding(); });
  // Wires a spin to a double field, with the member pointer copied into the handler. A disabled
  // spin stores nothing, so the rounding of a shape that does not use it, or the dilation without
  // a glass, keeps its value in the record.
  const auto spin = [this](TSpinEditGauge* edit, double rTMagnAttr::*field) {
    edit->OnChange = [this, field](TSpinEditGauge* sender) {
      if (!Idle() || !sender->isEnabled()) return;
      (*mWorking).*field = dialog_spin_clamped(sender);
      Changed();
    };
  };
  spin(mFactor, &rTMagnAttr::mag_factr);
  spin(mBorder, &rTMagnAttr::mag_borsz);
  spin(mRounding, &rTMagnAttr::mag_round);
  spin(mDilation, &rTMagnAttr::mag_efdil);
  // Items are added in code order, so for these two boxes the index is the code. Filling comes
  // before connecting because the first item added to an empty combo box selects itself and emits
  // currentIndexChanged.
  for (uint8_t code = 0; code < 3; ++code) {
    mShape->addItem(QString::fromStdString(lens_shape_caption(code)));
    mGlass->addItem(QString::fromStdString(glass_effect_caption(code)));
  }
  for (int32_t i = 0; i < cnMagnifierFilters; ++i) mFilter->addItem(magnifier_filter_caption(i));
  connect(mShape, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1 means no selection; cast to uint8_t it would be stored as 255.
    if (!Idle() || index < 0) return;
    mWorking->mag_shape = uint8_t(index);
    // Reads mag_shape, so it must come after the store.
    ShowRounding();
    Changed();
  });
  mUseBorder->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    mWorking->mag_usebo = box->Checked();
    Changed();
  };
  connect(mGlass, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    mWorking->mag_gleff = uint8_t(index);
    // Runs before Changed(), so the dilation is already within the new effect's limits when the
    // change is announced. Switching from Lens at 0.5 to Deep gives 0.96.
    UpdateDilationRange();
    Changed();
  });
  connect(mFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Idle() || index < 0) return;
    // The index cannot be stored as it is: entry 2, "Hermite", has code 3.
    mWorking->mag_filtr = magnifier_filter_code(index);
    Changed();
  });
}

// Fills the controls from the record. The dilation spin is left to UpdateDilationRange, which may
// also correct the record, so showing a record can change it.
void TFormToolMagn::ShowRecord() {
  const rTMagnAttr& w = *mWorking;
  mFactor->SetValue(w.mag_factr);
  mUseBorder->SetChecked(w.mag_usebo);
  mBorder->SetValue(w.mag_borsz);
  mRounding->SetValue(w.mag_round);
  color_button_show(BorderBinding());
  // A code of 3 or more clears the selection; the handler ignores -1, so the record keeps that
  // code until the user picks an entry.
  mShape->setCurrentIndex(w.mag_shape < 3 ? int32_t(w.mag_shape) : -1);
  mGlass->setCurrentIndex(w.mag_gleff < 3 ? int32_t(w.mag_gleff) : -1);
  ShowRounding();
  UpdateDilationRange();
  // A code the box does not list shows "None" and stays stored until the box is changed.
  mFilter->setCurrentIndex(magnifier_filter_index(w.mag_filtr));
}

// The rounding applies to LENS_RRECT alone.
void TFormToolMagn::ShowRounding() { mRounding->setEnabled(mWorking->mag_shape == LENS_RRECT); }

// Lens 0.01 to 7, Deep 0.96 to 7, None disabled; the stored value is held to the range,
// stored back and shown.
void TFormToolMagn::UpdateDilationRange() {
  // Changing the limits or the value can fire the spin's handler; the guard is held to the end so
  // that those changes are not stored as user input.
  cDialogGuard hold(&mGuard);
  const uint8_t effect = mWorking->mag_gleff;
  // Without a lens or deep glass the stored dilation is left as it is, even outside the limits.
  if (effect != GLASS_WLENS && effect != GLASS_DEEP) {
    mDilation->setEnabled(false);
    return;
  }
  const double low = effect == GLASS_DEEP ? cnDeepDilationMin : cnLensDilationMin;
  // The limits go in before the value, so that the value is not measured against those of the
  // previous effect.
  mDilation->SetRange(low, cnDilationMax);
  mDilation->SetGaugeRange(low, cnDilationMax, low);
  mDilation->setEnabled(true);
  const double value = mWorking->mag_efdil;
  // NaN needs its own test because std::clamp would return it unchanged. For Deep, 0.5 becomes
  // 0.96 and NaN becomes 0.96; for Lens, 9 becomes 7.
  mWorking->mag_efdil = std::isnan(value) ? low : std::clamp(value, low, cnDilationMax);
  mDilation->SetValue(mWorking->mag_efdil);
}
