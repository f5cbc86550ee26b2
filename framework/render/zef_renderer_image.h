// The AGG side of bitmap drawing: what the context keeps for drawing images (the RGBA copy
// of the bitmap being drawn, the filter kernel of the image filter, the pattern canvas and
// the context that renders it), the image tint span converter and the image filter table.
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_color_rgba.h>
#include <agg_image_filters.h>
#include <agg_span_allocator.h>

#include <cstdint>
#include <memory>

#include "framework/render/zef_agg_extensions.h"
#include "framework/render/zef_composition_agg.h"
#include "framework/render/zef_graphics_state.h"
#include "framework/render/zef_surface.h"
#include "framework/render/zef_transformations.h"

class cRendererSurface;

// Computes the kernel of an eImageFilter, normalised; a value outside the table computes
// the bilinear kernel.
void image_filter_lut_compute(agg::image_filter_lut& lut, uint8_t filter);

// The image tint: after the image span generator, each pixel is composed (as the pixel
// being drawn on) with the tint colour, opaque, by the operation of a composition mode
// taken with the pixel's own alpha; then, for a tint colour below alpha 255, every channel
// becomes value x alpha shr 8. A mode outside 1..28 (DST among them) composes nothing.
class rImageTintSpan {
public:
  void Init(uint8_t mode, const rPaintColor& color) {
    mOperation = composition_operation(mode);
    if (mOperation == composition_operation(COMPOSITION_DST)) mOperation = cnCompositionOperations;
    mColor = color;
  }
  // Nothing to do: no operation and an opaque colour.
  bool Idle() const { return mOperation >= cnCompositionOperations && mColor.a == 255; }

  void prepare() {}
  void generate(agg::rgba8* span, int, int, unsigned len) {
    if (mOperation < cnCompositionOperations) {
      for (unsigned i = 0; i < len; ++i) {
        rCompositionBlenderClipToDst<agg::order_rgba>::blend_pix(mOperation, &span[i].r, mColor.r, mColor.g, mColor.b,
                                                                 255, agg::cover_full);
      }
    }
    if (mColor.a < 255) {
      const unsigned a = mColor.a;
      for (unsigned i = 0; i < len; ++i) {
        span[i].r = agg::int8u(span[i].r * a >> 8);
        span[i].g = agg::int8u(span[i].g * a >> 8);
        span[i].b = agg::int8u(span[i].b * a >> 8);
        span[i].a = agg::int8u(span[i].a * a >> 8);
      }
    }
  }

private:
  unsigned mOperation = cnCompositionOperations;
  rPaintColor mColor{};
};

// The mapping of a quadrilateral onto the rectangle (0, 0)-(width, height), from device
// to source, with offsets added before (a hit mask's corner) and after: the inverse of
// the perspective from the rectangle onto the quadrilateral.
struct rPerspectiveInverse {
  // m[row][column] of the 3 x 3 matrix on (x, y, 1).
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double dx = 0, dy = 0;  // added before
  double ox = 0, oy = 0;  // added after

  // False when no such mapping exists.
  bool Init(const double quad[8], double width, double height) {
    rTransformEntry forward;
    forward.Reset(TRANSFORM_PERSPECTIVE);
    if (!forward.SetPerspective(quad, 0, 0, width, height)) return false;
    const rPerspectiveMatrix& f = forward.perspective;
    const double a[3][3] = {{f.sx, f.shx, f.tx}, {f.shy, f.sy, f.ty}, {f.w0, f.w1, f.w2}};
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return false;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        // The cofactor of (c, r), over the determinant.
        const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
        m[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
      }
    }
    return true;
  }
  void transform(double* x, double* y) const {
    const double px = *x + dx, py = *y + dy;
    const double w = m[2][0] * px + m[2][1] * py + m[2][2];
    *x = (m[0][0] * px + m[0][1] * py + m[0][2]) / w + ox;
    *y = (m[1][0] * px + m[1][1] * py + m[1][2]) / w + oy;
  }
};

// AGG's per-pixel-transform interpolator (span_interpolator_trans) with saturating
// rounding: a perspective maps points near its horizon to any size.
template <class Transformer>
class rPointInterpolator {
public:
  using trans_type = Transformer;
  enum subpixel_scale_e { subpixel_shift = 8, subpixel_scale = 1 << subpixel_shift };

  explicit rPointInterpolator(const Transformer& transformer) : mTransformer(&transformer) {}
  const Transformer& transformer() const { return *mTransformer; }
  void begin(double x, double y, unsigned) {
    mX = x;
    mY = y;
    Place();
  }
  void operator++() {
    mX += 1.0;
    Place();
  }
  void coordinates(int* x, int* y) const {
    *x = mIx;
    *y = mIy;
  }

private:
  void Place() {
    double x = mX, y = mY;
    mTransformer->transform(&x, &y);
    mIx = round_to_int(x * double(int(subpixel_scale)));
    mIy = round_to_int(y * double(int(subpixel_scale)));
  }

  const Transformer* mTransformer;
  double mX = 0, mY = 0;
  int mIx = 0, mIy = 0;
};

struct rImageResources {
  // The RGBA copy of the bitmap drawn last (kept: an unchanged bitmap is not converted
  // again).
  rRGBABuffer buffer;
  // The kernel of the image filter lutFilter (none computed: 256 and above).
  agg::image_filter_lut lut;
  int32_t lutFilter = 256;
  agg::span_allocator<agg::rgba8> spans;
  agg::span_allocator<agg::gray8> graySpans;
  // The canvas the fill's tile is repeated over, the size of the shape's box.
  rRGBABuffer patternCanvas;
};

// The most pixels a pattern canvas may have (a shape's box in user space can be of any
// size).
inline constexpr int64_t cnPatternCanvasMaxPixels = int64_t(1) << 26;
