// The drawing context's conveniences: colours in their three argument forms, clearing,
// sizes, the device clip box and origin for tiled drawing, and the shorter forms of the
// shape, path and group operations.
#include <cmath>

#include "framework/render/zef_agg_extensions.h"
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_surface.h"

namespace {

// 0xAARRGGBB as the packed colour the context's setters take: bytes R, G, B, A in memory.
constexpr uint32_t packed(uint32_t argb) { return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16; }
constexpr uint32_t packed_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}
constexpr uint32_t packed_rgb(uint32_t rgb, uint8_t alpha) { return packed((rgb & 0xFFFFFFu) | uint32_t(alpha) << 24); }

}  // namespace

void cRendererSurface::Clear(uint32_t argb) { FillSurface(packed(argb)); }

void cRendererSurface::ClearRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { FillSurface(packed_rgba(r, g, b, a)); }

void cRendererSurface::SetSvgColor(uint32_t argb) { StoreSvgColor(packed(argb)); }

void cRendererSurface::SetSvgColorRGB(uint32_t rgb, uint8_t alpha) { StoreSvgColor(packed_rgb(rgb, alpha)); }

void cRendererSurface::SetOpacity(double opacity) { SetAlpha(trunc_to_int(opacity * 255 + 0.5)); }

int32_t cRendererSurface::Width() const { return mAttached && mSurface ? mSurface->Width() : 0; }

int32_t cRendererSurface::Height() const { return mAttached && mSurface ? mSurface->Height() : 0; }

void cRendererSurface::SetDeviceClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (mAttached) return;
  rect_int_init(mDeviceClip, x1, y1, x2, y2);
  mDeviceClipSet = true;
}

void cRendererSurface::SetOrigin(int32_t dx, int32_t dy) {
  if (mAttached) return;
  mOriginX = dx;
  mOriginY = dy;
  mOriginSet = dx != 0 || dy != 0;
}

void cRendererSurface::ResetOrigin() {
  if (mAttached) return;
  mOriginX = 0;
  mOriginY = 0;
  mOriginSet = false;
}
