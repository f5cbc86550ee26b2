/*
 * Fills the border controls from the scene and passes each change the user makes to the matching
 * scene_set_border function. LoadControls carries values from the scene to the controls, and the
 * OnChange and OnClick handlers carry them back. The handlers return early while Updating() is
 * true, so a value set by code is not taken for an edit.
 */
#include "composer/options/form_border.h"

#include <QDoubleSpinBox>

#include "capture/records/com_composition_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_label.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

TFormBorder::TFormBorder(int32_t left, int32_t top, const rSceneEdit& edit)
    : TOptionWindow(OPTION_BORDER, 221, 219, left, top, edit), ChooseColor(option_color_dialog) {
  QWidget* body = Body();
  option_window_label(body, "Border Width (px)", 12, 8, 190);
  bordWidth = dialog_spin(body, 12, 30, {"", true, 0, 1, 1, 99});
  bordColor = dialog_color_button(body, "Color", 12, 68);
  bordColor->SetButtonAlpha(true);
  bordRndUse = dialog_check(body, "Use Rounded Corners (px)", 12, 106, 195);
  bordRound = dialog_spin(body, 12, 132, {"", true, 0, 1, 1, 999});

  bordWidth->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) scene_set_border_width(Edit(), dialog_spin_clamped(spin));
  };
  bordColor->OnClick = [this](TQLNColorButton* button) {
    if (Updating()) return;
    // The dialog works on a local copy, so a cancelled choice leaves both the scene and the button
    // as they were.
    uint32_t argb = Scene().bo_color;
    // The dialog opens 100 pixels left of the button's lower left corner and 6 pixels below it.
    const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
    if (!ChooseColor(&argb, corner + QPoint(-100, 6))) return;
    button->SetButtonColor(argb);
    scene_set_border_color(Edit(), argb);
  };
  bordRndUse->OnClick = [this](TQLNCheckBox* box) {
    if (Updating()) return;
    // The scene field is set before UpdateRoundEnabled runs, because that method reads the scene
    // and not the box.
    Guarded([this, box] {
      Scene().bo_rnduse = box->Checked();
      UpdateRoundEnabled();
    });
    scene_set_border_round_use(Edit(), box->Checked());
  };
  bordRound->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) scene_set_border_radius(Edit(), dialog_spin_clamped(spin));
  };
}

void TFormBorder::LoadControls() {
  const rComposition& c = Scene();
  bordWidth->SetValue(c.bo_width);
  bordColor->SetButtonColor(c.bo_color);
  bordRndUse->SetChecked(c.bo_rnduse);
  bordRound->SetValue(c.bo_rndpxs);
  UpdateRoundEnabled();
}

QWidget* TFormBorder::FirstFocus() { return bordWidth->Edit(); }

void TFormBorder::UpdateRoundEnabled() { bordRound->setEnabled(Scene().bo_rnduse); }
