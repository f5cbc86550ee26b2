// Bitmap drawing of the drawing context: the image filter, pixel zoom and tint settings,
// the five bitmap operations over a rectangle or a path and their shorter forms, and the
// straight pixel blit.
#include <agg_image_filters.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_image.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_agg_extensions.h"
#include "framework/render/geometry/zef_path.h"

namespace {

// Passing true makes the table normalised: for each subpixel position the integer weights are
// adjusted to sum to the filter's unit, so an area of one flat colour keeps that colour after
// filtering.
template <class Filter>
void compute(agg::image_filter_lut& lut, const Filter& filter) {
  lut.calculate(filter, true);
}

using tLutMaker = void (*)(agg::image_filter_lut& lut);

// The kernel of each filter, by its number.
constexpr tLutMaker cnFilterTable[17] = {
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_bilinear()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_bilinear()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_hanning()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_hermite()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_quadric()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_bicubic()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_catrom()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_spline16()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_spline36()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_blackman(6.0)); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_lanczos(3.0)); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_hamming()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_kaiser(6.33)); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_mitchell(1.0 / 3.0, 1.0 / 3.0)); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_gaussian()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_bessel()); },
    [](agg::image_filter_lut& lut) { compute(lut, agg::image_filter_sinc(3.0)); },
};

// Null and any object that does not identify as a path both give nullptr, which the callers treat
// as nothing to draw. The type check has to come before the static_cast, which checks nothing
// itself.
const cPath* as_path(cBase* path) {
  return path && path->Identify(cPath::TypeId()) ? static_cast<const cPath*>(path) : nullptr;
}

}  // namespace

void image_filter_lut_compute(agg::image_filter_lut& lut, uint8_t filter) {
  // Numbers 0 to 16 pick their own entry; 17 and above fall back to entry 0, the bilinear kernel,
  // so no number can index past the table.
  cnFilterTable[filter < std::size(cnFilterTable) ? filter : 0](lut);
}

// ---- settings ----

void cRendererSurface::SetImageFilter(uint8_t filter) {
  // The number is kept as given, even above 16; the fallback to bilinear is made in
  // image_filter_lut_compute, not here.
  mState.imageFilter = filter;
  if (mImage) ImageResources();  // the kernel now, not at the next image
}

void cRendererSurface::ResetImageTint() { mState.ResetImageTint(); }

void cRendererSurface::ResetImageOptions() {
  mState.ResetImage();
  // This comes after the state's reset, so that resources made for an existing image follow the
  // reset settings and not the former ones.
  if (mImage) ImageResources();
  ResetImageTint();
}

// ---- drawing ----

void cRendererSurface::DrawBitmapOutline(cBitmap* bitmap, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                                         const double parallelogram[6], bool premultiplied, cBase* hit) {
  // The outline must already stand in mScratch, in the same coordinates as the parallelogram. Its
  // three points are the corners that the source rectangle's top left, top right and bottom right
  // land on; the fourth follows from them.
  if (!mAttached || !bitmap) return;
  SetCurrentPath(&mScratch->Vertices(), 0, 0);
  // An effect has to be opened before the image is painted and closed after it, while the scratch
  // outline is still the current path.
  if (mState.effectOn) BeginEffect(&FillSource(), nullptr);
  PaintImage(bitmap, sx1, sy1, sx2, sy2, parallelogram, premultiplied, ValidHitTest(hit));
  if (EffectOpen()) EndEffect();
  // The current path only borrows the scratch vertices, which the next bitmap call overwrites, so
  // it is let go before returning.
  SetCurrentPath(nullptr, 0, 0);
}

void cRendererSurface::DrawBitmapRect(cBitmap* bitmap, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                                      bool premultiplied, cBase* hit, double x1, double y1, double x2, double y2) {
  // Checked here as well as in DrawBitmapOutline, so that a call that draws nothing leaves the
  // scratch path untouched.
  if (!mAttached || !bitmap) return;
  cPath& outline = *mScratch;
  outline.Clear();
  outline.MoveTo(x1, y1);
  outline.LineTo(x2, y1);
  outline.LineTo(x2, y2);
  outline.LineTo(x1, y2);
  outline.ClosePolygon();
  // For the rectangle 10, 20 to 110, 70 this is {10, 20, 110, 20, 110, 70}; the corner 10, 70 is
  // implied.
  const double parallelogram[6] = {x1, y1, x2, y1, x2, y2};
  DrawBitmapOutline(bitmap, sx1, sy1, sx2, sy2, parallelogram, premultiplied, hit);
}

void cRendererSurface::DrawBitmap(cBitmap* bitmap, bool premultiplied, cBase* hit, double x1, double y1, double x2,
                                  double y2) {
  // The bitmap's size is read in the next statement, before DrawBitmapRect makes its own null
  // check.
  if (!bitmap) return;
  DrawBitmapRect(bitmap, 0, 0, bitmap->Width(), bitmap->Height(), premultiplied, hit, x1, y1, x2, y2);
}

void cRendererSurface::DrawBitmapRectInPathAt(cBitmap* bitmap, cBase* path, cBase* hit, bool premultiplied,
                                              int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, double x, double y) {
  const cPath* source = as_path(path);
  if (!mAttached || !bitmap || !source) return;
  cPath& outline = *mScratch;
  // Works on a copy, so moving the outline below leaves the caller's path where it was.
  outline.Assign(source);
  rRectD box = outline.Bounds();
  // A NaN in either coordinate means no move: the path is then filled where it lies. Otherwise the
  // top left of its bounds goes to x, y. Bounds of 30, 40 to 80, 90 with x and y both 100 shift by
  // 70, 60 and become 100, 100 to 150, 150.
  if (!std::isnan(x) && !std::isnan(y)) {
    outline.Transform({1, 0, 0, 1, x - box.x1, y - box.y1});
    box = outline.Bounds();
  }
  // The source rectangle is stretched over the bounds of the outline, and the outline decides
  // which part of it shows.
  const double parallelogram[6] = {box.x1, box.y1, box.x2, box.y1, box.x2, box.y2};
  DrawBitmapOutline(bitmap, sx1, sy1, sx2, sy2, parallelogram, premultiplied, hit);
}

void cRendererSurface::DrawBitmapRectInPath(cBitmap* bitmap, cBase* path, cBase* hit, bool premultiplied, int32_t sx1,
                                            int32_t sy1, int32_t sx2, int32_t sy2) {
  const cPath* source = as_path(path);
  if (!mAttached || !bitmap || !source) return;
  cPath& outline = *mScratch;
  // The path keeps its own position here; otherwise the steps are those of DrawBitmapRectInPathAt.
  outline.Assign(source);
  const rRectD box = outline.Bounds();
  const double parallelogram[6] = {box.x1, box.y1, box.x2, box.y1, box.x2, box.y2};
  DrawBitmapOutline(bitmap, sx1, sy1, sx2, sy2, parallelogram, premultiplied, hit);
}

void cRendererSurface::DrawWholeBitmapInPath(cBitmap* bitmap, cBase* path, cBase* hit, bool premultiplied) {
  if (!bitmap) return;
  DrawBitmapRectInPath(bitmap, path, hit, premultiplied, 0, 0, bitmap->Width(), bitmap->Height());
}

void cRendererSurface::DrawBitmapXYWH(cBitmap* bitmap, double x, double y, double width, double height,
                                      bool premultiplied, cBase* hit) {
  DrawBitmap(bitmap, premultiplied, hit, x, y, x + width, y + height);
}

void cRendererSurface::DrawBitmapPart(cBitmap* bitmap, int32_t src_x, int32_t src_y, int32_t src_w, int32_t src_h,
                                      double x, double y, double width, double height, bool premultiplied, cBase* hit) {
  // The far edges are summed in 64 bits, since a large src_x plus src_w could overflow an int32_t
  // before clamp_to_int sees it.
  DrawBitmapRect(bitmap, src_x, src_y, clamp_to_int(int64_t(src_x) + src_w), clamp_to_int(int64_t(src_y) + src_h),
                 premultiplied, hit, x, y, x + width, y + height);
}

void cRendererSurface::DrawBitmapPartInPath(cBitmap* bitmap, cBase* path, int32_t src_x, int32_t src_y, int32_t src_w,
                                            int32_t src_h, bool premultiplied, cBase* hit) {
  DrawBitmapRectInPath(bitmap, path, hit, premultiplied, src_x, src_y, clamp_to_int(int64_t(src_x) + src_w),
                       clamp_to_int(int64_t(src_y) + src_h));
}

void cRendererSurface::DrawBitmapPartInPathAt(cBitmap* bitmap, double x, double y, cBase* path, int32_t src_x,
                                              int32_t src_y, int32_t src_w, int32_t src_h, bool premultiplied,
                                              cBase* hit) {
  // The position comes early in this method's arguments but last in the call, after the source
  // rectangle.
  DrawBitmapRectInPathAt(bitmap, path, hit, premultiplied, src_x, src_y, clamp_to_int(int64_t(src_x) + src_w),
                         clamp_to_int(int64_t(src_y) + src_h), x, y);
}

// ---- blit ----

void cRendererSurface::BlitBitmap(cBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height, bool blend) {
  uint8_t source_order[4];
  if (!mAttached || !mSurface || !bitmap_has_order(bitmap, source_order)) return;
  const uint8_t* target_order = pixel_format_order(mSurface->PixelFormat());
  if (!target_order) return;
  const int64_t surface_width = mSurface->Width(), surface_height = mSurface->Height();
  // A position exactly on the right or bottom edge passes this test and ends at the empty size
  // check below.
  if (x > surface_width || y > surface_height) return;
  int64_t dx = x, dy = y, sx = 0, sy = 0;
  if (dx < 0) {
    sx = -dx;
    dx = 0;
  }
  if (dy < 0) {
    sy = -dy;
    dy = 0;
  }
  // The smallest of three limits: the size asked for, the room left on the surface and what the
  // bitmap still holds. With a surface 100 wide, x 90, width 20 and a bitmap 50 wide, that is
  // min(20, 10, 50) = 10.
  const int64_t w = std::min({int64_t(width), surface_width - dx, int64_t(bitmap->Width()) - sx});
  const int64_t h = std::min({int64_t(height), surface_height - dy, int64_t(bitmap->Height()) - sy});
  // A bitmap 4 wide placed at x -5 has 4 - 5 = -1 columns left, so negative sizes do occur and end
  // here.
  if (w <= 0 || h <= 0) return;
  const int64_t source_bytes = bitmap->PixelGeometry()->bytes_per_unit;
  const int64_t target_bytes = mSurface->PixelBytes();
  const bool both32 = source_bytes == 4 && target_bytes == 4;
  const uint8_t sr = source_order[0], sg = source_order[1], sb = source_order[2], sa = source_order[3];
  const uint8_t tr = target_order[0], tg = target_order[1], tb = target_order[2], ta = target_order[3];
  // A copy between two 32-bit pictures of one channel order moves the rows as they are.
  const bool same_order = both32 && sr == tr && sg == tg && sb == tb && sa == ta;
  for (int64_t row = 0; row < h; ++row) {
    const uint8_t* s = bitmap->Data() + (sy + row) * bitmap->Stride() + sx * source_bytes;
    // WriteRow is told the columns about to be written but its result is used as the start of the
    // row, hence the added dx offset.
    uint8_t* t = mSurface->WriteRow(int32_t(dy + row), int32_t(dx), int32_t(dx + w)) + dx * target_bytes;
    if (!blend && same_order) {
      // memmove allows the two rows to overlap, as they may when the bitmap and the surface share
      // memory.
      std::memmove(t, s, size_t(w) * 4);
      continue;
    }
    // Blending is done only between two 4-byte formats; with any other pair the colours are copied
    // even when blend is set, and a target's fourth byte is left alone.
    if (!blend || !both32) {
      for (int64_t i = 0; i < w; ++i, s += source_bytes, t += target_bytes) {
        t[tr] = s[sr];
        t[tg] = s[sg];
        t[tb] = s[sb];
        if (both32) t[ta] = s[sa];
      }
      continue;
    }
    for (int64_t i = 0; i < w; ++i, s += 4, t += 4) {
      const unsigned a = s[sa];
      // Opaque pixels replace the target without the arithmetic; k would be 0 and give the same
      // values.
      if (a == 255) {
        t[tr] = s[sr];
        t[tg] = s[sg];
        t[tb] = s[sb];
        t[ta] = 255;
        continue;
      }
      const unsigned k = 255 - a;
      // The source colour is added unscaled, so it must already be multiplied by its alpha. With a
      // 128, target 200 and source 100: k is 127, 127 * 200 >> 8 is 99, and the sum is 199. The
      // limit of 255 stops a colour brighter than its alpha from wrapping round.
      t[tr] = uint8_t(std::min(255u, (k * t[tr] >> 8) + s[sr]));
      t[tg] = uint8_t(std::min(255u, (k * t[tg] >> 8) + s[sg]));
      t[tb] = uint8_t(std::min(255u, (k * t[tb] >> 8) + s[sb]));
      const unsigned alpha = 255 - ((255 - t[ta]) * k >> 8);
      // Clear over clear gives 255 - (255 * 255 >> 8) = 1 because the shift rounds down, so 1 is
      // taken as 0 and empty pixels stay empty.
      t[ta] = uint8_t(alpha <= 1 ? 0 : alpha);
    }
  }
}
