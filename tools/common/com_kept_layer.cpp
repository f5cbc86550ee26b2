/*
 * Keeps a drawn layer as a bitmap cropped to its covered pixels, so that it can be laid over a
 * view again without being redrawn. Make runs the drawing callback on a transparent bitmap of the
 * view's size and stores the crop with that size and a stamp. Holds compares size and stamp with
 * the stored ones, and Lay blends the crop at its place. A change shows up only if the stamp holds
 * a value that changes with it.
 */
#include "tools/common/com_kept_layer.h"

#include <algorithm>
#include <bit>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"

rPictureStamp rPictureStamp::Of(const cBitmap* picture) {
  if (!picture) return {};
  return {picture, picture->BufferId(), picture->Serial(), picture->Width(), picture->Height()};
}

void kept_stamp_add(cKeptLayer::rStamp& stamp, const rPictureStamp& picture) {
  stamp.push_back(uint64_t(reinterpret_cast<uintptr_t>(picture.picture)));
  stamp.push_back(picture.buffer);
  stamp.push_back(uint64_t(uint32_t(picture.serial)));
  // Width fills the upper half and height the lower; going through uint32_t first keeps a negative
  // height from spreading its sign bits over the width.
  stamp.push_back(uint64_t(uint32_t(picture.width)) << 32 | uint32_t(picture.height));
}

// Compares by bit pattern: 0.0 and -0.0 count as different, while a NaN matches the same NaN.
void kept_stamp_add(cKeptLayer::rStamp& stamp, double value) { stamp.push_back(std::bit_cast<uint64_t>(value)); }

cKeptLayer::cKeptLayer() = default;
cKeptLayer::~cKeptLayer() = default;

bool cKeptLayer::Holds(int32_t width, int32_t height, const rStamp& stamp) const {
  return mValid && mViewW == width && mViewH == height && mStamp == stamp;
}

void cKeptLayer::Forget() {
  mValid = false;
  mLayer.reset();
  mStamp.clear();
}

bool cKeptLayer::Make(int32_t width, int32_t height, const rStamp& stamp,
                      const std::function<void(cRendererSurface&)>& draw) {
  // Dropping the old layer first means that any failure below leaves nothing that Holds would
  // accept.
  Forget();
  if (width <= 0 || height <= 0) return false;
  cBitmap view(width, height, bmf_32BGRA);
  if (!view.Allocate(width, height)) return false;
  {
    // The inner block ends the painter, then its surface, before the pixels are read.
    cSurfaceBitmap surface;
    cRendererSurface painter;
    if (!surface.Bind(&view, true) || !painter.Attach(&surface)) return false;
    painter.Clear(0x00000000);
    draw(painter);
  }
  // Only the covered part is kept.
  uint8_t order[4];
  if (!bitmap_has_order(&view, order)) return false;
  // The bounds start inverted, so a drawing that covers nothing leaves right below left. It is
  // then kept as valid without a bitmap, and Lay has nothing to do for it.
  int32_t left = width, top = height, right = -1, bottom = -1;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* alpha = view.Data() + int64_t(y) * view.Stride() + order[3];
    for (int32_t x = 0; x < width; ++x, alpha += 4)
      if (*alpha) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  if (right >= left) {
    const int32_t w = right - left + 1, h = bottom - top + 1;
    auto layer = std::make_unique<cBitmap>(w, h, bmf_32BGRA);
    if (!layer->Allocate(w, h) ||
        !layer->CopyBitmap(&view, 0, 0, 255, uint32_t(left), uint32_t(top), uint32_t(w), uint32_t(h)))
      return false;
    mLayer = std::move(layer);
    mLeft = left;
    mTop = top;
  }
  mViewW = width;
  mViewH = height;
  mStamp = stamp;
  mValid = true;
  ++mMade;
  return true;
}

void cKeptLayer::Lay(cRendererSurface& rs) const {
  cSurface* surface = rs.IsAttached() ? rs.Surface() : nullptr;
  uint8_t from[4];
  if (!mValid || !mLayer || !surface || !bitmap_has_order(mLayer.get(), from)) return;
  const uint8_t* to = pixel_format_order(surface->PixelFormat());
  if (!to) return;
  const int32_t bytes = surface->PixelBytes();
  const int32_t x1 = std::max(mLeft, 0), y1 = std::max(mTop, 0);
  // The target may be smaller than the view the layer was made for, so the crop is cut to it.
  const int32_t x2 = std::min(mLeft + mLayer->Width(), surface->Width());
  const int32_t y2 = std::min(mTop + mLayer->Height(), surface->Height());
  // The kept colours are pre-multiplied: each pixel goes over the view as source-over.
  // Transparent ones leave the view exactly as it is (the renderer's blit would darken it
  // by its rounding).
  const auto scaled = [](unsigned value, unsigned k) {
    // Divides by 255 with rounding, without a division: 200 * 127 + 128 = 25528, plus 99 is 25627,
    // shifted gives 100.
    const unsigned v = value * k + 128;
    return (v + (v >> 8)) >> 8;
  };
  for (int32_t y = y1; y < y2; ++y) {
    const uint8_t* s = mLayer->Data() + int64_t(y - mTop) * mLayer->Stride() + int64_t(x1 - mLeft) * 4;
    uint8_t* t = surface->Row(y) + int64_t(x1) * bytes;
    for (int32_t x = x1; x < x2; ++x, s += 4, t += bytes) {
      const unsigned a = s[from[3]];
      if (a == 0) continue;
      const unsigned k = 255 - a;
      // With alpha 128, k is 127: a kept 128 over a 200 gives 128 + 100 = 228. Both order tables
      // are needed because the two bitmaps may store their channels differently.
      for (int c = 0; c < 3; ++c) t[to[c]] = uint8_t(std::min(255u, s[from[c]] + scaled(t[to[c]], k)));
      if (bytes == 4) t[to[3]] = uint8_t(std::min(255u, a + scaled(t[to[3]], k)));
    }
  }
}
