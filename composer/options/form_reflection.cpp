/*
 * Shows the scene's reflection gap and span in two spin fields: LoadControls fills them from the
 * scene, and a change made by the user goes back to it through the scene setters as a clamped
 * value.
 */
#include "composer/options/form_reflection.h"

#include <QDoubleSpinBox>

#include "capture/records/com_composition_attr.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_dialog_widgets.h"
#include "tools/kit/com_tool_dialog_frame.h"

TFormReflection::TFormReflection(int32_t left, int32_t top, const rSceneEdit& edit)
    : TOptionWindow(OPTION_REFLECTION, 221, 219, left, top, edit) {
  QWidget* body = Body();
  option_window_label(body, "Reflection Gap (px)", 12, 8, 190);
  reflGap = dialog_spin(body, 12, 30, {"", true, 1, 0.5, -99, 999});
  option_window_label(body, "Reflection Span (%)", 12, 72, 190);
  reflSpan = dialog_spin(body, 12, 94, {"", true, 0, 1, 0, 100});
  // A change that arrives while Updating() holds is dropped, so a value put in by code is not
  // stored as an edit.
  reflGap->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) scene_set_reflection_gap(Edit(), dialog_spin_clamped(spin));
  };
  reflSpan->OnChange = [this](TSpinEditGauge* spin) {
    if (!Updating()) scene_set_reflection_span(Edit(), dialog_spin_clamped(spin));
  };
}

void TFormReflection::LoadControls() {
  reflGap->SetValue(Scene().df_rflgap);
  reflSpan->SetValue(Scene().df_rfspan);
}

QWidget* TFormReflection::FirstFocus() { return reflGap->Edit(); }
