/*
 * Builds the controls for one shadow record and keeps the two in step. The constructor creates the
 * widgets and their handlers, Bind attaches a record, and Load writes the record into the
 * controls. User input travels the other way: a handler checks Idle, stores into the record, shows
 * again whatever depends on the new value and ends in Changed. The record pointer and the guard
 * flag shared with the dialog decide whether a handler acts, so nothing is stored before Bind has
 * supplied a record.
 */
#include "tools/kit/com_shadow_group.h"

#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_dialog_guard.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_rules.h"

namespace {

// The shadows' spins: 0.1 to 99 px in steps of 0.2, two decimals.
const rSpinForm cnShadowSpin{"", true, 2, 0.2, 0.1, 99};

TSpinEditGauge* group_spin(QWidget* parent, int32_t x, int32_t y) {
  TSpinEditGauge* spin = dialog_spin(parent, x, y, cnShadowSpin);
  spin->resize(90, 28);
  return spin;
}

}  // namespace

// No record is bound yet, so the handlers capture this and read mShadow when they fire; Bind can
// then switch records without wiring the controls again. The group must live as long as its
// widgets can call back.
cShadowGroup::cShadowGroup(QWidget* parent, const std::string& use_caption, eShadowOutline outline, bool* guard)
    : mGuard(guard), mOutlineKind(outline) {
  mUse = dialog_check(parent, use_caption.c_str(), 12, 8, 300, false);
  mTypeBox = new QGroupBox(" Shadow Type ", parent);
  mTypeBox->setGeometry(12, 40, 150, 80);
  mDrop = dialog_check(mTypeBox, "Drop", 10, 22, 120, true);
  mZoom = dialog_check(mTypeBox, "Zoom", 10, 48, 120, true);
  mHeadingBox = new QGroupBox(" Shadow Heading ", parent);
  mHeadingBox->setGeometry(172, 40, 150, 80);
  const char* headings[4] = {"NW", "NE", "SW", "SE"};
  // Two columns 65 px apart and two rows 26 px apart: "SE" (i = 3) lands at x = 75, y = 48. The
  // index is also the value stored in shd_head, so the order of the captions matters.
  for (int32_t i = 0; i < 4; ++i) mHeading[i] = dialog_check(mHeadingBox, headings[i], 10 + (i % 2) * 65, 22 + (i / 2) * 26, 60, true);
  mUseBlur = dialog_check(parent, "Use Blur", 12, 130, 140, false);
  mColor = new TQLNColorButton(parent);
  mColor->SetButtonText("Color");
  mColor->setGeometry(172, 128, 150, 28);
  mRadiusLabel = new QLabel("Radius (px)", parent);
  mRadiusLabel->setGeometry(12, 166, 140, 20);
  mRadius = group_spin(parent, 12, 188);
  mOffsetLabel = new QLabel("Offset (px)", parent);
  mOffsetLabel->setGeometry(172, 166, 140, 20);
  mOffset = group_spin(parent, 172, 188);
  // Without an outline both pointers stay null, which is why the code below tests mUseOutline
  // before touching either control.
  if (outline != SHADOW_OUTLINE_NONE) {
    mUseOutline = dialog_check(parent, "Shadow from Outline (px)", 12, 226, 220, false);
    mOutline = group_spin(parent, 12, 252);
  }

  mUse->OnClick = [this](TQLNCheckBox* box) {
    if (!Idle()) return;
    // The switch is stored through shadow_set_using, not assigned directly; a true result makes
    // the radios show the record again.
    const bool retyped = shadow_set_using(*mShadow, box->Checked());
    {
      // The block ends this hold before Changed, so OnChanged does not run inside it.
      cDialogGuard hold(mGuard);
      ShowEnabled();
      if (retyped) ShowRadios();
    }
    Changed();
  };
  // A radio stores its value and shows the radios again.
  const auto radio = [this](TQLNCheckBox* box, std::function<void()> store) {
    // Exclusivity comes from the record: after the store, ShowRadios sets every radio again, which
    // clears the one chosen before.
    box->OnClick = [this, store = std::move(store)](TQLNCheckBox*) {
      if (!Idle()) return;
      store();
      {
        cDialogGuard hold(mGuard);
        ShowRadios();
      }
      Changed();
    };
  };
  // The type goes through shadow_type_of_radio because shd_type does not use the radio's index as
  // its value, while a heading is stored as its index.
  for (int32_t i = 0; i < 2; ++i) radio(TypeRadio(i), [this, i] { mShadow->shd_type = shadow_type_of_radio(i); });
  for (int32_t i = 0; i < 4; ++i) radio(mHeading[i], [this, i] { mShadow->shd_head = uint8_t(i); });
  // The switches and spins store their value as it is.
  const auto flag = [this](TQLNCheckBox* box, bool rShadowAttr::*field) {
    box->OnClick = [this, field](TQLNCheckBox* sender) {
      if (!Idle()) return;
      mShadow->*field = sender->Checked();
      Changed();
    };
  };
  // The member pointer names the field, so one handler body serves every spin and still writes to
  // whichever record is bound at that moment.
  const auto value = [this](TSpinEditGauge* spin, double rShadowAttr::*field) {
    spin->OnChange = [this, field](TSpinEditGauge* sender) {
      if (!Idle()) return;
      mShadow->*field = sender->Value();
      Changed();
    };
  };
  flag(mUseBlur, &rShadowAttr::shd_usebl);
  value(mRadius, &rShadowAttr::shd_radix);
  value(mOffset, &rShadowAttr::shd_ofset);
  if (mUseOutline) {
    flag(mUseOutline, &rShadowAttr::shd_sfout);
    value(mOutline, &rShadowAttr::shd_sfosz);
  }
  // Nothing is stored and Changed is not called here: the click only hands the button to the
  // dialog, and only while a record is bound and the guard is clear.
  mColor->OnClick = [this](TQLNColorButton* button) {
    if (Idle() && OnColorClick) OnColorClick(button);
  };
  mColor->OnRClick = [this](TQLNColorButton* button) {
    if (Idle() && OnColorRClick) OnColorRClick(button);
  };
}

cShadowGroup::~cShadowGroup() = default;

void cShadowGroup::Bind(rShadowAttr* shadow) {
  mShadow = shadow;
  Load();
}

// The guard has to be held before the first setter. A control that reports its new value would
// otherwise store it back into the record and announce a change during a mere load.
void cShadowGroup::Load() {
  if (!mShadow) return;
  cDialogGuard hold(mGuard);
  ShowRadios();
  mUse->SetChecked(mShadow->shd_using);
  mOffset->SetValue(mShadow->shd_ofset);
  mUseBlur->SetChecked(mShadow->shd_usebl);
  mColor->SetButtonColor(mShadow->shd_shclr);
  mRadius->SetValue(mShadow->shd_radix);
  if (mUseOutline) {
    mUseOutline->SetChecked(mShadow->shd_sfout);
    mOutline->SetValue(mShadow->shd_sfosz);
  }
  ShowEnabled();
}

void cShadowGroup::SetZoomAndOutlineVisible(bool on) {
  mZoom->setVisible(on);
  if (mUseOutline) {
    mUseOutline->setVisible(on);
    mOutline->setVisible(on);
  }
}

// A negative type index means no radio matches, and both keep their state. A heading without a
// match clears all four instead. The caller must have checked mShadow.
void cShadowGroup::ShowRadios() {
  const int32_t type = shadow_type_radio(mShadow->shd_type);
  if (type >= 0) {
    mDrop->SetChecked(type == 0);
    mZoom->SetChecked(type == 1);
  }
  const int32_t heading = shadow_heading_radio(mShadow->shd_head);
  for (int32_t i = 0; i < 4; ++i) mHeading[i]->SetChecked(i == heading);
}

void cShadowGroup::ShowEnabled() {
  const bool on = mShadow->shd_using;
  mTypeBox->setEnabled(on);
  mDrop->SetEnabled(on);
  mZoom->SetEnabled(on);
  mHeadingBox->setEnabled(on);
  for (TQLNCheckBox* radio : mHeading) radio->SetEnabled(on);
  mUseBlur->SetEnabled(on);
  mColor->SetEnabled(on);
  mRadius->setEnabled(on);
  mOffset->setEnabled(on);
  // Only this kind follows the use switch, and for it the constructor has created both outline
  // controls, so no null test is needed.
  if (mOutlineKind == SHADOW_OUTLINE_WITH_USE) {
    mUseOutline->SetEnabled(on);
    mOutline->setEnabled(on);
  }
}

void cShadowGroup::Changed() {
  if (OnChanged) OnChanged();
}
