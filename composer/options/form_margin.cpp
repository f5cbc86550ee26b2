/*
 * Builds the margin controls and ties them to the scene's margin fields, where one edit can change
 * several values. Handlers send an edit to a scene_set function and look at the rMarginChange it
 * returns to see which other controls must be shown again. Enabling is split over three Update
 * methods that read the scene and not the boxes, so the scene field has to be set before they are
 * called. Values written back by code go through Guarded, so that handlers testing Updating()
 * ignore them.
 */
#include "composer/options/form_margin.h"

#include <QDoubleSpinBox>

#include "capture/records/com_composition_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_label.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/common/com_validate_edit.h"
#include "tools/common/com_validate_rules.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

TFormMargin::TFormMargin(int32_t left, int32_t top, const rSceneEdit& edit)
    : TOptionWindow(OPTION_MARGIN, 331, 303, left, top, edit) {
  QWidget* body = Body();
  option_window_label(body, "Margin (px)", 12, 8, 200);
  margX = dialog_spin(body, 12, 30, {"", true, 0, 1, 0, 999});
  margDiffY = dialog_check(body, "Different Margin for Height (px)", 12, 66, 300);
  margY = dialog_spin(body, 12, 92, {"", true, 0, 1, 0, 999});
  margFixedAR = dialog_check(body, "Use fixed Aspect Ratio for Margin", 12, 128, 300);
  const char* ratios[4] = {"4:3 (1.33:1)", "3:2 (1.50:1)", "16:9 (1.78:1)", "Custom"};
  // Lays the four ratios out in two columns and two rows. Custom, with i = 3, lands at x = 30 + 1
  // * 140 = 170 and y = 154 + 1 * 26 = 180, just above the ratio field at y = 206.
  for (int32_t i = 0; i < 4; ++i)
    margAR[i] = dialog_check(body, ratios[i], 30 + (i % 2) * 140, 154 + (i / 2) * 26, 130, true);
  margARVal = new TValidateEdit(body);
  margARVal->setGeometry(190, 206, 80, 24);
  margARVal->SetValEditTyp(VALEDIT_DOUBLE);
  margARVal->SetRange(0.01, 10);
  margARVal->SetValidate(false);
  margARVal->SetValidateMessage(false);
  margAR1 = option_window_label(body, ": 1", 276, 208, 30);
  // A darker green than the other notes': the small text's strokes read at 4.5:1 on the
  // box's light blue.
  auto* note = option_window_label(body,
                                   "~<ct=DarkGreen>When fixed Aspect Ratio is used, margin value is added to the "
                                   "nearer side and a new margin value is computed for the farther side.~>",
                                   12, 238, 300);
  note->resize(300, 62);
  body->resize(body->width(), 304);

  margX->OnChange = [this](TSpinEditGauge* spin) {
    if (Updating()) return;
    // A width edit can carry over to the height, and the height control is then shown again with
    // the copied value.
    if (scene_set_margin_x(Edit(), dialog_spin_clamped(spin)).height_copied) ShowHeightMargin();
  };
  margDiffY->OnClick = [this](TQLNCheckBox* box) {
    if (Updating()) return;
    Scene().mg_diffdy = box->Checked();
    // margY must be enabled before it is given the focus further down, since a disabled widget
    // does not take it.
    UpdateHeightEnabled();
    const rMarginChange change = scene_set_margin_diff_y(Edit(), box->Checked());
    if (change.height_copied) ShowHeightMargin();
    if (Scene().mg_diffdy) margY->Edit()->setFocus();
  };
  margY->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) scene_set_margin_y(Edit(), dialog_spin_clamped(spin));
  };
  margFixedAR->OnClick = [this](TQLNCheckBox* box) {
    if (Updating()) return;
    const rMarginChange change = scene_set_aspect_use(Edit(), box->Checked());
    // The scene may have changed the separate-height choice along with the ratio switch, so that
    // box is read back before the enabling is worked out.
    Guarded([this, change] {
      margDiffY->SetChecked(Scene().mg_diffdy);
      UpdateHeightEnabled();
      if (change.height_copied) ShowHeightMargin();
      UpdateAspectEnabled();
      UpdateAspectChoice();
    });
  };
  for (int32_t i = 0; i < 4; ++i) {
    // The index is captured by value and stored as the scene's mg_aspect, so the order of the
    // captions is also the order of the stored values.
    margAR[i]->OnClick = [this, i](TQLNCheckBox* box) {
      if (Updating()) return;
      if (!box->Checked()) {  // the chosen radio clicked again stays chosen
        Guarded([this] { UpdateAspectChoice(); });
        return;
      }
      scene_set_aspect(Edit(), static_cast<uint8_t>(i));
      Guarded([this] { UpdateAspectChoice(); });
      // This has to follow UpdateAspectChoice, which enables the ratio field once the scene holds
      // 3.
      if (i == 3) margARVal->SetFocusInside();
    };
  }
  margARVal->on_change = [this] {
    if (Updating()) return;
    // The text is written back only when the value was clamped. Doing so on every change would
    // reformat a number while it is being typed.
    if (scene_set_custom_ratio(Edit(), margARVal->Text()).clamped)
      Guarded([this] { margARVal->SetText(scene_ratio_text(Scene().mg_ascust)); });
  };
}

// Shows both margins from the scene under the guard, so that neither spin reports the new value as
// an edit.
void TFormMargin::ShowHeightMargin() {
  Guarded([this] {
    margX->SetValue(Scene().mg_margdx);
    margY->SetValue(Scene().mg_margdy);
  });
}

void TFormMargin::LoadControls() {
  rComposition& c = Scene();
  margX->SetValue(c.mg_margdx);
  margDiffY->SetChecked(c.mg_diffdy);
  UpdateHeightEnabled();
  // The sync comes before margY is filled. c is a reference, so mg_margdy is read as it stands
  // after the call.
  scene_sync_height_margin(Edit().commons);
  margY->SetValue(c.mg_margdy);
  margFixedAR->SetChecked(c.mg_aspuse);
  UpdateAspectEnabled();
  UpdateAspectChoice();
  margARVal->SetText(scene_ratio_text(c.mg_ascust));
}

QWidget* TFormMargin::FirstFocus() { return margX->Edit(); }

void TFormMargin::UpdateHeightEnabled() {
  margY->setEnabled(Scene().mg_diffdy);
  // With a fixed aspect ratio in use, the separate-height choice cannot be clicked.
  margDiffY->SetEnabled(!Scene().mg_aspuse);
}

// This turns the custom ratio field off but never on, because enabling it also depends on the
// chosen ratio. UpdateAspectChoice does that part, so callers run both.
void TFormMargin::UpdateAspectEnabled() {
  const bool on = Scene().mg_aspuse;
  for (TQLNCheckBox* box : margAR) box->SetEnabled(on);
  if (!on) {
    margARVal->setEnabled(false);
    margAR1->SetEnabled(false);
  }
}

void TFormMargin::UpdateAspectChoice() {
  // Stored values 0 to 2 check their own box, and anything higher, such as 3, checks Custom.
  const uint8_t choice = Scene().mg_aspect > 2 ? 3 : Scene().mg_aspect;
  for (int32_t i = 0; i < 4; ++i) margAR[i]->SetChecked(i == choice);
  if (Scene().mg_aspuse) {
    margARVal->setEnabled(Scene().mg_aspect == 3);
    margAR1->SetEnabled(Scene().mg_aspect == 3);
  }
}
