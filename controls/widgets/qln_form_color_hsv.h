// The colour dialog's HSV box: a square of saturation (left to right) and value (top to
// bottom) for the current hue, with a hue strip at its right. The user picks by pressing
// or dragging in either; OnChange follows, with the new colour in Red, Green and Blue.
//
// Colours written with SetRGB are kept exactly as given (no round trip through HSV) and
// call no OnChange, so showing a colour never changes it. A grey or black colour keeps the
// hue shown before, so the square does not jump to red.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"

class THSVBox;

// Hue 0 .. 360 (degrees, 360 as 0), saturation and value 0 .. 1.
struct rHSV {
  double h = 0, s = 0, v = 0;
};
// Hue is 0 for greys.
rHSV hsv_from_rgb(uint8_t r, uint8_t g, uint8_t b);
// Channels rounded to the nearest; out-of-range parts are clamped.
void rgb_from_hsv(const rHSV& hsv, uint8_t& r, uint8_t& g, uint8_t& b);

class THSVBoxScene : public TRenderingSceneDirect {
public:
  explicit THSVBoxScene(THSVBox* box) : mBox(box) {}
  ~THSVBoxScene() override;
  void Render(int32_t width, int32_t height) override;

private:
  THSVBox* mBox;
};

class THSVBox : public TQLNCustomControl {
public:
  explicit THSVBox(QWidget* parent = nullptr);
  ~THSVBox() override;

  std::function<void(THSVBox* sender)> OnChange;

  void SetRGB(uint8_t r, uint8_t g, uint8_t b);
  uint8_t Red() const { return mR; }
  uint8_t Green() const { return mG; }
  uint8_t Blue() const { return mB; }
  const rHSV& HSV() const { return mHSV; }

  // The parts of the control for a size: the square and the hue strip at its right.
  static constexpr int32_t cnStripWidth = 16;
  static constexpr int32_t cnGap = 4;
  int32_t SquareWidth() const;

  // A press or drag at the client point: in the square sets saturation and value, in the
  // strip the hue (a drag keeps to the part it began in); then OnChange.
  void PickAt(int32_t x, int32_t y, bool begin);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  enum class ePart : uint8_t { none, square, strip };
  std::unique_ptr<THSVBoxScene> mScene;
  rHSV mHSV;
  uint8_t mR = 255, mG = 255, mB = 255;
  ePart mDragging = ePart::none;
};
