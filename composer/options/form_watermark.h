// The watermark options window "Watermark Settings": a text (font, colour) or an image file
// (opacity, scale) in a 5 x 3 grid with a padding, over the capture scene or the output
// image, written to the scene settings at once through the routines the scene panel's
// "Watermark" page uses.
#pragma once

#include <QFont>

#include <array>
#include <functional>
#include <string>

#include "composer/options/com_option_window.h"
#include "composer/options/com_scene_watermark.h"

class QLineEdit;
class TQLNButton;
class TQLNCheckBox;
class TQLNColorButton;
class TQLNLabel;
class TSpinEditGauge;

class TFormWatermark : public TOptionWindow {
public:
  TFormWatermark(int32_t left, int32_t top, const rSceneEdit& edit, iWatermarkRequests& requests);

  TQLNCheckBox* wmrkOverCap = nullptr;
  TQLNCheckBox* wmrkOverOut = nullptr;
  TQLNCheckBox* wmrkUseText = nullptr;
  QLineEdit* wmrkText = nullptr;
  TQLNButton* wmrkFont = nullptr;
  TQLNColorButton* wmrkTextClr = nullptr;
  TQLNCheckBox* wmrkUseImage = nullptr;
  QLineEdit* wmrkImgFN = nullptr;
  TQLNButton* browse = nullptr;
  TQLNCheckBox* wmrkUseTrans = nullptr;
  TSpinEditGauge* wmrkTransp = nullptr;
  TQLNCheckBox* wmrkUseScale = nullptr;
  TSpinEditGauge* wmrkScale = nullptr;
  // Rows 000, 025, 050, 075, 100 by columns L, C, R: cell row * 3 + column.
  std::array<TQLNCheckBox*, 15> cells{};
  TQLNLabel* wmrkLPadd = nullptr;
  TSpinEditGauge* wmrkPadding = nullptr;

  // "Font" and "Browse" act only while orange (their choice is in use).
  void FontClick();
  void Browse();

  // The colour dialog, the font dialog (preset in, chosen font out, false on Cancel) and the
  // open-file dialog (start folder in, chosen file out, empty on Cancel); tests replace them.
  std::function<bool(uint32_t* argb, QPoint at)> ChooseColor;
  std::function<bool(QFont* font)> ChooseFont;
  std::function<std::string(const std::string& folder)> ChooseFile;

protected:
  void LoadControls() override;
  QWidget* FirstFocus() override;

private:
  rWatermarkEdit WatermarkEdit() const { return {Edit(), mRequests}; }
  void UpdateTarget();
  void UpdateTextEnabled();
  void UpdateImageEnabled();
  void UpdatePlacement();
  iWatermarkRequests& mRequests;
};

// The font dialog's preset: the face, the size as pixels (the renderer's size), bold and
// italic from the style bits.
QFont watermark_dialog_font(const std::string& face, int32_t size, uint8_t style);
// What the dialog gave, as the settings keep it: the pixel size, or a size in points taken
// to pixels at dpi, never negative.
int32_t watermark_font_size(const QFont& font, double dpi);
uint8_t watermark_font_style(const QFont& font);
