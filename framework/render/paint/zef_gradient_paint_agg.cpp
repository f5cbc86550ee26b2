#include "framework/render/paint/zef_gradient_paint_agg.h"

#include <agg_span_allocator.h>

#include <cmath>

#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_gradient_agg.h"

namespace {

// A span interpolator (AGG's protocol, 1/256 subpixels) through the mapping: affine mappings
// step by the matrix's x column, perspective ones map every pixel; coordinates saturate
// within cnSubpixelLimit. With a distortion each point is then moved by it.
template <bool Distorted>
class rMappingInterpolator {
public:
  enum subpixel_scale_e { subpixel_shift = 8, subpixel_scale = 1 << subpixel_shift };

  rMappingInterpolator(const rGradientMapping& mapping, const rPeriodicDistortion* distortion, bool runs = true)
      : mMapping(&mapping), mDistortion(distortion), mRuns(runs) {}

  void begin(double x, double y, unsigned) {
    mDeviceX = x;
    mDeviceY = y;
    mX = x;
    mY = y;
    mMapping->Transform(mX, mY);
    Place();
  }
  void operator++() {
    if (mMapping->perspective) {
      mDeviceX += 1.0;
      mX = mDeviceX;
      mY = mDeviceY;
      mMapping->Transform(mX, mY);
    } else {
      mX += mMapping->affine.sx;
      mY += mMapping->affine.shy;
    }
    Place();
  }
  void coordinates(int* x, int* y) const {
    *x = mIx;
    *y = mIy;
    if constexpr (Distorted) mDistortion->Calculate(*x, *y);
  }
  // Whether coordinates_run serves: affine steps without a distortion.
  bool can_run() const { return mRuns && !Distorted && !mMapping->perspective; }
  // The next n coordinates (n at most 256), as n rounds of coordinates() and ++ give them,
  // the same bits (repeated_sums), leaving the interpolator after them. An axis whose
  // array is null is skipped: its position then stays where it was.
  void coordinates_run(int* xs, int* ys, unsigned n) {
    if (xs) mX = Axis(mX, mMapping->affine.sx, xs, n);
    if (ys) mY = Axis(mY, mMapping->affine.shy, ys, n);
    Place();
  }
  // For spans that reuse a row: where the next run starts on one axis, the step along a row
  // on it, and whether every row that begins at the same device x has the same positions on
  // it (the mapping takes nothing of y into that axis). Meaningful where can_run() holds.
  double run_position(bool x_axis) const { return x_axis ? mX : mY; }
  double run_step(bool x_axis) const { return x_axis ? mMapping->affine.sx : mMapping->affine.shy; }
  bool rows_alike(bool x_axis) const { return (x_axis ? mMapping->affine.shx : mMapping->affine.sy) == 0; }

private:
  // n steps of one axis from v, rounded to subpixels into out; answers the position after them.
  static double Axis(double v, double step, int* out, unsigned n) {
    double sums[256];
    v = repeated_sums(v, step, sums, n);
    // Coordinates well inside the subpixel limit round as interpolator_subpixels rounds
    // them, half away from zero, without its checks: a loop compilers make vector code of.
    // Repeated sums only move one way, so the first and the last bound them (a NaN fails).
    constexpr double cnModerate = double(cnSubpixelLimit / 256 - 1);
    if (n > 0 && std::fabs(sums[0]) <= cnModerate && std::fabs(sums[n - 1]) <= cnModerate) {
      for (unsigned i = 0; i < n; ++i) {
        const double u = sums[i] * 256.0;
        out[i] = int(u + std::copysign(0.5, u));
      }
    } else {
      for (unsigned i = 0; i < n; ++i) out[i] = interpolator_subpixels(sums[i]);
    }
    return v;
  }
  void Place() {
    mIx = interpolator_subpixels(mX);
    mIy = interpolator_subpixels(mY);
  }

  const rGradientMapping* mMapping;
  const rPeriodicDistortion* mDistortion;
  bool mRuns;
  double mDeviceX = 0, mDeviceY = 0;
  double mX = 0, mY = 0;
  int mIx = 0, mIy = 0;
};

template <class Interpolator>
void render_with(rRendererPipeline::tRasterizer& rasterizer, agg::scanline_u8& scanline,
                 rRendererPipeline::tBase& base, cGradient& gradient, const rGradientColorFunction& colors,
                 Interpolator& interpolator, double scale) {
  const int d1 = gradient_subpixels(gradient.D1() * scale);
  const int d2 = gradient_subpixels(gradient.D2() * scale);
  gradient_function_visit(
      gradient,
      [&](const auto& function) {
        rGradientSpan<Interpolator, std::decay_t<decltype(function)>> span(interpolator, function, colors, d1, d2);
        // Kept per thread: the colour spans' room is then had once, not once per fill.
        thread_local agg::span_allocator<agg::rgba8> allocator;
        agg::render_scanlines_aa(rasterizer, scanline, base, allocator, span);
      },
      scale);
}

}  // namespace

void gradient_render(rRendererPipeline::tRasterizer& rasterizer, agg::scanline_u8& scanline,
                     rRendererPipeline::tBase& base, cGradient& gradient, const rGradientMapping& mapping,
                     const rPeriodicDistortion* distortion, bool by_runs) {
  const uint8_t kind = gradient_kind(&gradient);
  if (kind == GRADIENT_NONE) return;
  if ((kind == GRADIENT_CONTOUR || kind == GRADIENT_AUTO_CONTOUR) &&
      !static_cast<cGradientContour&>(gradient).Contour()) {
    return;
  }
  if (kind == GRADIENT_BITMAP && !static_cast<cGradientBitmap&>(gradient).Image()) return;
  const rGradientColorFunction* colors = gradient.ColorTable();
  if (!colors || colors->size() < 1) return;
  if (distortion) {
    rMappingInterpolator<true> interpolator(mapping, distortion);
    render_with(rasterizer, scanline, base, gradient, *colors, interpolator, 1);
    return;
  }
  // Gradient space scaled for precision: the mapping's results, and with them the range.
  const double scale = gradient_precision_scale(gradient, kind, false);
  rGradientMapping scaled = mapping;
  matrix_scale(scaled.affine, scale, scale);
  rMappingInterpolator<false> interpolator(scaled, nullptr, by_runs);
  render_with(rasterizer, scanline, base, gradient, *colors, interpolator, scale);
}
