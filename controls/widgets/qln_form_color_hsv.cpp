/*
 * Converts between RGB bytes and HSV, paints the picker and turns the mouse into colours. PickAt
 * changes the HSV values, derives the bytes from them, asks for a repaint and then calls OnChange;
 * SetRGB goes the other way, from bytes to HSV. The scene reads the control's HSV through a
 * borrowed pointer while it renders.
 */
#include "controls/widgets/qln_form_color_hsv.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"

rHSV hsv_from_rgb(uint8_t r, uint8_t g, uint8_t b) {
  const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
  const double mx = std::max({rf, gf, bf}), mn = std::min({rf, gf, bf});
  const double d = mx - mn;
  rHSV out;
  out.v = mx;
  out.s = mx > 0 ? d / mx : 0;
  if (d <= 0) return out;
  double h;
  // The largest channel sets the base (red 0, green 2, blue 4) and the other two the offset, in
  // units of 60 degrees. For (255, 0, 128) that is -0.502, so -30.1 degrees, which is turned to
  // 329.9 below.
  if (mx == rf) h = (gf - bf) / d;
  else if (mx == gf) h = 2 + (bf - rf) / d;
  else h = 4 + (rf - gf) / d;
  h *= 60;
  if (h < 0) h += 360;
  out.h = h;
  return out;
}

void rgb_from_hsv(const rHSV& hsv, uint8_t& r, uint8_t& g, uint8_t& b) {
  // The hue is wrapped, not clamped: -30 becomes 330 and 360 becomes 0. Parts that are not finite
  // count as 0.
  double h = std::isfinite(hsv.h) ? std::fmod(hsv.h, 360.0) : 0;
  if (h < 0) h += 360;
  const double s = std::isfinite(hsv.s) ? std::clamp(hsv.s, 0.0, 1.0) : 0;
  const double v = std::isfinite(hsv.v) ? std::clamp(hsv.v, 0.0, 1.0) : 0;
  const double c = v * s;
  // The middle channel, rising and falling across the 60-degree sectors. At hue 90 with full
  // saturation and value x is 0.5, which gives (128, 255, 0).
  const double x = c * (1 - std::fabs(std::fmod(h / 60, 2.0) - 1));
  const double m = v - c;
  double rf = 0, gf = 0, bf = 0;
  switch (int(h / 60) % 6) {
    case 0: rf = c, gf = x; break;
    case 1: rf = x, gf = c; break;
    case 2: gf = c, bf = x; break;
    case 3: gf = x, bf = c; break;
    case 4: rf = x, bf = c; break;
    default: rf = c, bf = x; break;
  }
  const auto byte = [](double part) { return uint8_t(std::lround(std::clamp(part, 0.0, 1.0) * 255)); };
  r = byte(rf + m);
  g = byte(gf + m);
  b = byte(bf + m);
}

// ---- the scene ----

THSVBoxScene::~THSVBoxScene() = default;

void THSVBoxScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  rs.Clear(0xFFFFFFFFu);
  if (mBox == nullptr) return;
  const double sw = mBox->SquareWidth(), H = height;
  if (sw < 1 || H < 1) return;
  const rHSV& hsv = mBox->HSV();
  uint8_t r, g, b;
  // The hue at full saturation and value, the colour of the square's top right corner.
  rgb_from_hsv({hsv.h, 1, 1}, r, g, b);

  rs.NoPen();
  const double strip_x = width - THSVBox::cnStripWidth;
  {
    // The gradients die with this block: the fill comes back without them.
    cRendererSaver keep(rs, eSavedParts::Fill);
    cGradientLinearX across(0, 100);
    across.AddStopARGB(0, 0xFFFFFFFFu);
    across.AddStopARGB(1, color_rgb(r, g, b));
    rs.SetFillGradient(&across);
    rs.Rectangle(nullptr, 0, 0, sw, H);
    // Transparent to black over the white-to-hue fill: the first pass shows the saturation, this
    // one darkens it by the value.
    cGradientLinearY down(0, 100);
    down.AddStopARGB(0, 0x00000000u);
    down.AddStopARGB(1, 0xFF000000u);
    rs.SetFillGradient(&down);
    rs.Rectangle(nullptr, 0, 0, sw, H);

    cGradientLinearY hues(0, 100);
    // Seven stops, 60 degrees apart, so both ends are red. Between neighbouring stops a single
    // channel changes, so straight blending follows the hue.
    for (int32_t i = 0; i <= 6; ++i) {
      rgb_from_hsv({i * 60.0, 1, 1}, r, g, b);
      hues.AddStopARGB(i / 6.0, color_rgb(r, g, b));
    }
    rs.SetFillGradient(&hues);
    rs.Rectangle(nullptr, strip_x, 0, width, H);
  }

  // The markers: a ring at the saturation and value, a bar across the strip at the hue.
  rs.NoFill();
  rs.SetSolidLine();
  rs.SetLineWidth(1.5);
  const double mx = hsv.s * sw, my = (1 - hsv.v) * H;
  // Black on the bright part and white on the dark part, to keep the ring visible.
  rs.SetLineColor(hsv.v > 0.5 ? 0xFF000000u : 0xFFFFFFFFu);
  rs.Circle(nullptr, mx, my, 4);
  // Held one pixel above the bottom, so the bar stays visible for hues near 360.
  const double hy = std::min(H - 1, hsv.h / 360 * H);
  rs.SetLineColor(0xFF000000u);
  rs.Rectangle(nullptr, strip_x - 1, hy - 1.5, width - 0.5, hy + 1.5);
}

// ---- the control ----

THSVBox::THSVBox(QWidget* parent) : TQLNCustomControl(parent) {
  resize(163, 121);
  // Set directly, because SetRGB would invalidate a scene that does not exist yet.
  mHSV = hsv_from_rgb(mR, mG, mB);
  mScene = std::make_unique<THSVBoxScene>(this);
  SetScene(mScene.get());
}

// The base class must let go of the scene before the member that owns it is destroyed.
THSVBox::~THSVBox() { SetScene(nullptr); }

int32_t THSVBox::SquareWidth() const { return std::max(0, width() - cnStripWidth - cnGap); }

void THSVBox::SetRGB(uint8_t r, uint8_t g, uint8_t b) {
  mR = r;
  mG = g;
  mB = b;
  const rHSV now = hsv_from_rgb(r, g, b);
  const double hue = now.s > 0 && now.v > 0 ? now.h : mHSV.h;
  mHSV = {hue, now.s, now.v};
  mScene->Invalidate(true, 0, 0);
}

void THSVBox::PickAt(int32_t x, int32_t y, bool begin) {
  const int32_t sw = SquareWidth();
  // A press settles the part for the whole drag. At width 163, x 0 to 142 is the square, 143 to
  // 146 the gap that picks nothing, and 147 onwards the strip.
  if (begin) mDragging = x < sw ? ePart::square : x >= width() - cnStripWidth ? ePart::strip : ePart::none;
  const double H = std::max(1, height() - 1);
  switch (mDragging) {
    case ePart::square:
      // Divided by the last pixel's index, so that the last column reaches exactly 1.
      mHSV.s = std::clamp(double(x) / std::max(1, sw - 1), 0.0, 1.0);
      mHSV.v = std::clamp(1 - y / H, 0.0, 1.0);
      break;
    // The bottom gives 359.999, since 360 would wrap to 0 in rgb_from_hsv; the bytes still round
    // to pure red.
    case ePart::strip: mHSV.h = std::clamp(y / H, 0.0, 1.0) * 359.999; break;
    case ePart::none: return;
  }
  // The HSV values are not read back from the rounded bytes, so dragging through black or grey
  // loses neither hue nor saturation.
  rgb_from_hsv(mHSV, mR, mG, mB);
  mScene->Invalidate(true, 0, 0);
  if (OnChange) OnChange(this);
}

void THSVBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  PickAt(at.x(), at.y(), true);
}

void THSVBox::mouseMoveEvent(QMouseEvent* event) {
  if (mDragging == ePart::none || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint at = event->position().toPoint();
  PickAt(at.x(), at.y(), false);
}

void THSVBox::mouseReleaseEvent(QMouseEvent*) { mDragging = ePart::none; }
