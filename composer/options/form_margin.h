// The margin options window "Margin Settings": the margin around the captured pictures, a
// separate margin for the height, or a fixed aspect ratio the margin is stretched to meet.
#pragma once

#include <array>

#include "composer/options/com_option_window.h"

class TQLNCheckBox;
class TQLNLabel;
class TSpinEditGauge;
class TValidateEdit;

class TFormMargin : public TOptionWindow {
public:
  TFormMargin(int32_t left, int32_t top, const rSceneEdit& edit);

  TSpinEditGauge* margX = nullptr;
  TQLNCheckBox* margDiffY = nullptr;
  TSpinEditGauge* margY = nullptr;
  TQLNCheckBox* margFixedAR = nullptr;
  std::array<TQLNCheckBox*, 4> margAR{};  // 4:3, 3:2, 16:9, Custom
  TValidateEdit* margARVal = nullptr;
  TQLNLabel* margAR1 = nullptr;

protected:
  void LoadControls() override;
  QWidget* FirstFocus() override;

private:
  void UpdateHeightEnabled();
  void UpdateAspectEnabled();
  void UpdateAspectChoice();
  void ShowHeightMargin();
};
