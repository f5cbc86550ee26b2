// The border options window "Scene Border Settings": width, colour and rounded corners of
// the border the output image gets, written to the scene settings at once.
#pragma once

#include "composer/options/com_option_window.h"

class TQLNCheckBox;
class TQLNColorButton;
class TSpinEditGauge;

class TFormBorder : public TOptionWindow {
public:
  TFormBorder(int32_t left, int32_t top, const rSceneEdit& edit);

  TSpinEditGauge* bordWidth = nullptr;
  TQLNColorButton* bordColor = nullptr;
  TQLNCheckBox* bordRndUse = nullptr;
  TSpinEditGauge* bordRound = nullptr;

  // What the colour button runs: the colour dialog at the point given, true on OK with the
  // colour. Tests replace it.
  std::function<bool(uint32_t* argb, QPoint at)> ChooseColor;

protected:
  void LoadControls() override;
  QWidget* FirstFocus() override;

private:
  void UpdateRoundEnabled();
};
