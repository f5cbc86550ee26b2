// The background options window "Background Settings": a solid colour or an image (its
// file, fill mode, scale, opacity and tile offset) behind the scene, written to the scene
// settings at once.
#pragma once

#include <array>
#include <string>

#include "composer/options/com_option_window.h"

class QLineEdit;
class TQLNButton;
class TQLNCheckBox;
class TQLNColorButton;
class TQLNLabel;
class TSpinEditGauge;

class TFormBackground : public TOptionWindow {
public:
  TFormBackground(int32_t left, int32_t top, const rSceneEdit& edit);

  TQLNCheckBox* backSolid = nullptr;
  TQLNColorButton* backSolClr = nullptr;
  TQLNCheckBox* backFillOnly = nullptr;
  TQLNCheckBox* backImage = nullptr;
  QLineEdit* backImgFN = nullptr;
  TQLNButton* browse = nullptr;
  // Stretch, Fill, Tile, Tile Reflect, Center, Center Fill.
  std::array<TQLNCheckBox*, 6> backFill{};
  TQLNCheckBox* backUseScal = nullptr;
  TSpinEditGauge* backScale = nullptr;
  TQLNCheckBox* backUseTrnsp = nullptr;
  TSpinEditGauge* backTransp = nullptr;
  std::array<TQLNLabel*, 2> offsetLabels{};
  TSpinEditGauge* backOffsX = nullptr;
  TSpinEditGauge* backOffsY = nullptr;

  // "Browse" is orange (usable) only while an image is used.
  bool BrowseUsable() const { return mBrowseUsable; }
  void Browse();

  // The colour dialog and the open-file dialog (start folder in, chosen file out, empty on
  // Cancel); tests replace them.
  std::function<bool(uint32_t* argb, QPoint at)> ChooseColor;
  std::function<std::string(const std::string& folder)> ChooseFile;

protected:
  void LoadControls() override;
  QWidget* FirstFocus() override;

private:
  void UpdateEnabling();
  void ShowFill();
  bool mBrowseUsable = false;
};

// Where "Browse" starts: the last background-image folder when set and there, else the data
// folder's "Images/".
std::string background_browse_folder(const std::string& path_bcfn, const std::string& data_folder);
