// The drawing context's conveniences: colours in their three argument forms, clearing,
// the device clip box for tiled drawing, and the shorter forms of the shape, path and
// group operations.
#include <cmath>

#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_agg_extensions.h"

namespace {

// 0xAARRGGBB as the packed colour the context's setters take: bytes R, G, B, A in memory.
constexpr uint32_t packed(uint32_t argb) { return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16; }
// Gives the same byte layout as packed: 0x11, 0x22, 0x33, 0x44 become 0x44332211. Each byte is
// widened to unsigned before its shift, since an alpha of 128 or more shifted by 24 as an int
// would reach the sign bit.
constexpr uint32_t packed_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}
// The top byte of rgb is dropped and alpha takes its place, so 0xFF112233 with alpha 0x80 becomes
// 0x80112233 and is packed as 0x80332211.
constexpr uint32_t packed_rgb(uint32_t rgb, uint8_t alpha) { return packed((rgb & 0xFFFFFFu) | uint32_t(alpha) << 24); }

}  // namespace

// Packing swaps red and blue and leaves alpha and green in place: 0xFF102030 is passed on as
// 0xFF302010.
void cRendererSurface::Clear(uint32_t argb) { FillSurface(packed(argb)); }

void cRendererSurface::ClearRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { FillSurface(packed_rgba(r, g, b, a)); }

void cRendererSurface::SetSvgColor(uint32_t argb) { StoreSvgColor(packed(argb)); }

void cRendererSurface::SetSvgColorRGB(uint32_t rgb, uint8_t alpha) { StoreSvgColor(packed_rgb(rgb, alpha)); }

// Adding 0.5 before the truncation rounds to the nearest step: 0.5 gives 128 and 1.0 gives 255.
// The range is not limited here, so 2.0 hands 510 to SetAlpha.
void cRendererSurface::SetOpacity(double opacity) { SetAlpha(trunc_to_int(opacity * 255 + 0.5)); }

void cRendererSurface::SetDeviceClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The box can be set only while no surface is attached; a call made during drawing is ignored.
  if (mAttached) return;
  rect_int_init(mDeviceClip, x1, y1, x2, y2);
  // The flag is kept apart from the box, so a box of all zeros still counts as one that was set.
  mDeviceClipSet = true;
}

// ---- colours ----

void cRendererSurface::SetLineColor(uint32_t argb) { StoreLineColor(packed(argb)); }
// Alpha comes from its own argument alone; a caller holding 0xAARRGGBB needs SetLineColor, or its
// alpha is lost.
void cRendererSurface::SetLineColorRGB(uint32_t rgb, uint8_t alpha) { StoreLineColor(packed_rgb(rgb, alpha)); }
void cRendererSurface::SetLineColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  StoreLineColor(packed_rgba(r, g, b, a));
}

void cRendererSurface::SetFillColor(uint32_t argb) { StoreFillColor(packed(argb)); }
void cRendererSurface::SetFillColorRGB(uint32_t rgb, uint8_t alpha) { StoreFillColor(packed_rgb(rgb, alpha)); }
void cRendererSurface::SetFillColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  StoreFillColor(packed_rgba(r, g, b, a));
}

void cRendererSurface::SetShadowColor(uint32_t argb) { StoreShadowColor(packed(argb)); }
void cRendererSurface::SetShadowColorRGB(uint32_t rgb, uint8_t alpha) { StoreShadowColor(packed_rgb(rgb, alpha)); }
void cRendererSurface::SetShadowColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  StoreShadowColor(packed_rgba(r, g, b, a));
}

void cRendererSurface::SetTextColor(uint32_t argb) { StoreTextColor(packed(argb)); }
void cRendererSurface::SetTextColorRGB(uint32_t rgb, uint8_t alpha) { StoreTextColor(packed_rgb(rgb, alpha)); }
void cRendererSurface::SetTextColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  StoreTextColor(packed_rgba(r, g, b, a));
}

// Takes 0xAARRGGBB, while SetTextBackground is handed the packed form; passing the same number
// straight to that one would exchange red and blue.
void cRendererSurface::SetTextBackgroundColor(uint32_t argb) { SetTextBackground(packed(argb)); }

// ---- line ends ----

void cRendererSurface::SetDefaultLineEnds() {
  SetDefaultBeginMarker();
  SetDefaultFinalMarker();
}

void cRendererSurface::ClearLineEnds() {
  NoBeginMarker();
  NoFinalMarker();
}

// ---- shapes ----

void cRendererSurface::RectangleXYWH(cBase* hit, double x, double y, double width, double height) {
  Rectangle(hit, x, y, x + width, y + height);
}

void cRendererSurface::RectangleFromRect(const rRectD* rect, cBase* hit) {
  // A null rectangle draws nothing.
  if (rect) Rectangle(hit, rect->x1, rect->y1, rect->x2, rect->y2);
}

void cRendererSurface::RoundedRectangleR(cBase* hit, double x1, double y1, double x2, double y2, double r) {
  // The eight radii are a horizontal and a vertical one for each of the four corners, so one r
  // makes them all circular and equal.
  RoundRectCorners(hit, x1, y1, x2, y2, r, r, r, r, r, r, r, r);
}

void cRendererSurface::RoundedRectangleXYWH(cBase* hit, double x, double y, double width, double height, double r) {
  RoundedRectangleR(hit, x, y, x + width, y + height, r);
}

void cRendererSurface::RoundedRectangleRXY(cBase* hit, double x1, double y1, double x2, double y2, double rx,
                                           double ry) {
  RoundRectCorners(hit, x1, y1, x2, y2, rx, ry, rx, ry, rx, ry, rx, ry);
}

// The radii come in with the second pair first. A call ending in 5, 5, 10, 10 gives 10 to the
// first two corners and 5 to the last two.
void cRendererSurface::RoundedRectangleTB(cBase* hit, double x1, double y1, double x2, double y2, double rx2,
                                          double ry2, double rx1, double ry1) {
  RoundRectCorners(hit, x1, y1, x2, y2, rx1, ry1, rx1, ry1, rx2, ry2, rx2, ry2);
}

void cRendererSurface::RoundedRectangleCornersXYWH(cBase* hit, double x, double y, double width, double height,
                                                   double rx1, double ry1, double rx2, double ry2, double rx3,
                                                   double ry3, double rx4, double ry4) {
  // Only the far edges are worked out here; the four pairs of radii keep their order.
  RoundRectCorners(hit, x, y, x + width, y + height, rx1, ry1, rx2, ry2, rx3, ry3, rx4, ry4);
}
