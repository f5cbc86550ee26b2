// The program's own label: a caption in ZodiZero mark-up shown as rich text (lines, colour
// spans, alignment, line spacing), with optional margins and a one-pixel frame, on the
// parent's background, its own colour or a three-stop gradient. The caption is formatted
// once per change and laid out once per width; text wider than the control is shrunk as
// a whole. A caption the parser or formatter rejects leaves the label empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"

class cComplexText;
class cFontWinTT;
class cGradientLinearY;
class TQLNLabel;

class TLabelScene : public TRenderingSceneDirect {
public:
  explicit TLabelScene(TQLNLabel* label);
  ~TLabelScene() override;

  void Render(int32_t width, int32_t height) override;

  cFontWinTT& Font() { return *mFont; }
  void UpdateFont();
  // Frees the rich text: the next render formats and lays out the caption anew.
  void ResetText();
  // The cached background gradient is built anew at the next render.
  void ResetGradient();
  // The formatted caption, or null (not yet formatted, or rejected).
  cComplexText* RichText() const { return mRichText.get(); }

  // The properties (the label's setters store them and re-render).
  bool master_color = true;
  bool enabled = true;
  std::string font_face = "Arial";
  double font_size = 9.0;
  uint8_t font_style = 0;
  std::string caption = "Label";
  uint32_t label_color = 0xFF000000u;
  uint8_t align_hor = 1;  // ALIGN_LEFT
  uint8_t align_ver = 5;  // ALIGN_BOTTOM
  double line_sp = 3.0;
  bool force_ascii = true;
  int32_t margin = 0;
  int32_t vertical_margin = 0;
  uint32_t frame_color = 0;  // 0: no frame
  bool custom_gradient = false;
  uint32_t color1 = 0xFFFFFFFFu;
  uint32_t color2 = 0xFF000000u;

  // The state.
  bool formatted = false;
  bool laid_out = false;

private:
  TQLNLabel* mLabel;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<cComplexText> mRichText;
  std::unique_ptr<cGradientLinearY> mGradient;
};

class TQLNLabel : public TQLNCustomControl {
public:
  explicit TQLNLabel(QWidget* parent = nullptr);
  ~TQLNLabel() override;

  void SetMasterColor(bool on);
  void SetFontFace(const std::string& face);
  void SetFontSize(double points);
  void SetFontStyle(uint8_t style);
  void SetCaption(const std::string& caption);
  void SetAlignHor(uint8_t align);
  void SetAlignVer(uint8_t align);
  void SetLineSp(double spacing);
  void SetForceAscii(bool on);
  void SetLabelColor(uint32_t argb);
  // The label's own enabled state: a disabled label is drawn in grey.
  void SetEnabled(bool on);
  bool Enabled() const;
  // margin: left inset, and half the width lost for line breaking; vertical_margin: top
  // inset, the margin when below 1; frame_color 0 draws no frame.
  void SetFrame(int32_t margin, uint32_t frame_color, bool redraw, int32_t vertical_margin);
  // Background: the gradient colour1 (edges) to colour2 (middle) to colour1, top to bottom.
  void SetGradientColors(bool use, uint32_t color1, uint32_t color2, bool redraw);
  void Redraw();
  // The label runs no timer; a window that hides stops it all the same.
  void StopTimer();
  TLabelScene& LabelScene() { return *mScene; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void ResetAndRender();
  std::unique_ptr<TLabelScene> mScene;
};
