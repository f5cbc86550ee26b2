// The reflection options window "Reflection Settings": gap and span of the reflection below
// the scene, written to the scene settings at once.
#pragma once

#include "composer/options/com_option_window.h"

class TSpinEditGauge;

class TFormReflection : public TOptionWindow {
public:
  TFormReflection(int32_t left, int32_t top, const rSceneEdit& edit);

  TSpinEditGauge* reflGap = nullptr;
  TSpinEditGauge* reflSpan = nullptr;

protected:
  void LoadControls() override;
  QWidget* FirstFocus() override;
};
