// Gradient ramps and composition operations against stock AGG, on the same work in one
// run:
// - a linear ramp of 2, 8 and 32 stops filling 1920 x 1080 pixels, gradient x / 19.2
//   over 0..100: the framework's as the renderer fills a gradient, a cGradientLinearX through
//   gradient_render (its mapping's interpolator, which hands out runs of coordinates, and
//   its colour table of 256 entries) with the renderer's rasteriser onto a px32BGRA
//   surface's plain accessor (AGG's bgra32 blending behind it); AGG's gradient_lut<..., 256>
//   through span_gradient over span_interpolator_linear, its gradient space scaled as the
//   renderer scales it (so that both give the same bytes), with its own rasteriser onto
//   pixfmt_bgra32; both build their table in each round;
// - SCREEN, MULTIPLY and SRC_OVER of a translucent colour over 1920 x 1080 px32BGRA at
//   varying coverage: the framework's compositing pixel format, and AGG's with
//   comp_op_adaptor_rgba;
// - the framework's own operations (MINUS, CONTRAST, INVERT, INVERT_RGB, and the mended
//   SRC_ATOP, COLOR_BURN and SOFT_LIGHT) on the same work, with AGG's versions of the
//   mended ones beside them; SOFT_LIGHT also over pixels of varied colours and alphas, where
//   the branch a channel takes follows the pixel.
// The peer is AGG 2.6 (libagg-dev, its templates as shipped). Before timing, each pair's
// pixels are compared: SCREEN, MULTIPLY and SRC_OVER must give equal bytes, or the program
// fails; the mended operations differ from AGG's by design, so their largest difference is
// only printed. The renderer scales a gradient's space for precision
// (gradient_precision_scale, 32 here) where AGG truncates places to 1/16 of a unit, so some
// columns of AGG's ramp take the table's next entry: that difference and its count are
// printed, and the ramps must give AGG's bytes at the renderer's scale, or the program fails.
// Each pair ends in a line "ratio framework/agg R" (above 1: the framework is faster).
#include <benchmark/benchmark.h>

#include <agg_gradient_lut.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_composition_agg.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_gradient_agg.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/paint/zef_gradient_paint.h"
#include "framework/render/paint/zef_gradient_paint_agg.h"

namespace {

constexpr int cnWidth = 1920;
constexpr int cnHeight = 1080;

std::vector<uint8_t>& pixels() {
  static std::vector<uint8_t> buffer(size_t(cnWidth) * cnHeight * 4);
  return buffer;
}

// The stops of a ramp of n stops: distinct offsets from 0 to 1 and colours from a fixed
// seed.
std::vector<std::pair<double, uint32_t>> stops(int n) {
  std::vector<std::pair<double, uint32_t>> out;
  uint32_t seed = 7;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    out.emplace_back(double(i) / (n - 1), seed | 0x80000000u);
  }
  return out;
}

// A linear gradient over the whole width, through the pixel format's renderer base.
template <class SpanGenerator>
void fill(SpanGenerator& span) {
  agg::rendering_buffer rows(pixels().data(), cnWidth, cnHeight, cnWidth * 4);
  agg::pixfmt_bgra32 format(rows);
  agg::renderer_base<agg::pixfmt_bgra32> base(format);
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_u8 scanline;
  agg::span_allocator<agg::rgba8> allocator;
  rasterizer.move_to_d(0, 0);
  rasterizer.line_to_d(cnWidth, 0);
  rasterizer.line_to_d(cnWidth, cnHeight);
  rasterizer.line_to_d(0, cnHeight);
  agg::render_scanlines_aa(rasterizer, scanline, base, allocator, span);
}

using tInterpolator = agg::span_interpolator_linear<>;

agg::trans_affine gradient_matrix() {
  // d2 = 100 units stretched over the width: pixel x maps to x / 19.2.
  agg::trans_affine m = agg::trans_affine_scaling(100.0 / cnWidth);
  return m;
}

// The renderer's own fill of a gradient: a px32BGRA surface with its plain accessor, and the
// rasteriser and scan line kept from fill to fill as the renderer keeps them.
struct rSurfaceCanvas {
  cBitmap bitmap{cnWidth, cnHeight, bmf_32BGRA};
  cSurfaceBitmap surface;
  rRendererPipeline::tRasterizer rasterizer;
  agg::scanline_u8 scanline;
  rRendererPipeline::tBase base;

  rSurfaceCanvas() {
    if (!bitmap.Allocate(0, 0) || !surface.Bind(&bitmap, true)) std::abort();
    base.attach(*surface.Accessor(ACCESSOR_PLAIN));
    rasterizer.clip_box(0, 0, cnWidth, cnHeight);
  }
  // The surface's rows from pixels(), and back.
  void Load() {
    for (int y = 0; y < cnHeight; ++y) std::memcpy(surface.Row(y), Shared(y), cnWidth * 4);
  }
  void Store() {
    for (int y = 0; y < cnHeight; ++y) std::memcpy(Shared(y), surface.Row(y), cnWidth * 4);
  }
  static uint8_t* Shared(int y) { return pixels().data() + size_t(y) * cnWidth * 4; }
};

rSurfaceCanvas& canvas() {
  static rSurfaceCanvas c;
  return c;
}

// The mapping of gradient_matrix as the renderer's fills take it.
rGradientMapping gradient_mapping_of(const agg::trans_affine& m) {
  rGradientMapping mapping;
  mapping.affine.sx = m.sx;
  mapping.affine.shy = m.shy;
  mapping.affine.shx = m.shx;
  mapping.affine.sy = m.sy;
  mapping.affine.tx = m.tx;
  mapping.affine.ty = m.ty;
  return mapping;
}

void framework_ramp(const std::vector<std::pair<double, uint32_t>>& list, const rGradientMapping& mapping) {
  cGradientLinearX gradient(0, 100);
  for (const auto& s : list) gradient.AddStopARGB(s.first, s.second);
  rSurfaceCanvas& c = canvas();
  c.rasterizer.reset();
  c.rasterizer.move_to_d(0, 0);
  c.rasterizer.line_to_d(cnWidth, 0);
  c.rasterizer.line_to_d(cnWidth, cnHeight);
  c.rasterizer.line_to_d(0, cnHeight);
  gradient_render(c.rasterizer, c.scanline, c.base, gradient, mapping, nullptr);
}

// scale stretches gradient space and the range with it, as the renderer's precision scale
// does (gradient_precision_scale); the timed fill takes the renderer's, the check also 1.
void agg_ramp(const std::vector<std::pair<double, uint32_t>>& list, agg::trans_affine matrix, double scale = 1) {
  using tLut = agg::gradient_lut<agg::color_interpolator<agg::rgba8>, 256>;
  tLut lut;
  for (const auto& s : list) {
    const uint32_t c = s.second;
    lut.add_color(s.first, agg::rgba8(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)));
  }
  lut.build_lut();
  matrix *= agg::trans_affine_scaling(scale);
  tInterpolator interpolator(matrix);
  agg::gradient_x function;
  agg::span_gradient<agg::rgba8, tInterpolator, agg::gradient_x, tLut> span(interpolator, function, lut, 0,
                                                                            100 * scale);
  fill(span);
}

void BM_framework_ramp(benchmark::State& state, int count) {
  const auto list = stops(count);
  const rGradientMapping mapping = gradient_mapping_of(gradient_matrix());
  for (auto _ : state) {
    framework_ramp(list, mapping);
    benchmark::DoNotOptimize(canvas().surface.Row(0));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnWidth * cnHeight * 4);
}

// AGG timed at the renderer's precision scale, so that both sides give the same bytes.
double renderer_scale() {
  const cGradientLinearX gradient(0, 100);
  return gradient_precision_scale(gradient, GRADIENT_LINEAR_X, false);
}

void BM_agg_ramp(benchmark::State& state, int count) {
  const auto list = stops(count);
  const agg::trans_affine matrix = gradient_matrix();
  const double scale = renderer_scale();
  for (auto _ : state) {
    agg_ramp(list, matrix, scale);
    benchmark::DoNotOptimize(pixels().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnWidth * cnHeight * 4);
}

// Coverage values that vary along the row, as an anti-aliased edge gives them, with full
// coverage most of the way.
const std::vector<uint8_t>& covers() {
  static const std::vector<uint8_t> row = [] {
    std::vector<uint8_t> c(cnWidth);
    for (int x = 0; x < cnWidth; ++x) c[size_t(x)] = x % 16 < 12 ? 255 : uint8_t(x * 37);
    return c;
  }();
  return row;
}

template <class PixFmt>
void compose(unsigned op) {
  agg::rendering_buffer rows(pixels().data(), cnWidth, cnHeight, cnWidth * 4);
  PixFmt format(rows);
  format.comp_op(op);
  const agg::rgba8 color(200, 120, 40, 180);
  for (int y = 0; y < cnHeight; ++y) format.blend_solid_hspan(0, y, cnWidth, color, covers().data());
}

// The pixels composed onto: a pattern that changes slowly along the rows, or (varied) each
// pixel its own alpha with channels under it, from a fixed seed, as a photograph's pixels
// change: an operation whose branches follow the pixel cannot foresee them.
void reset_pixels(bool varied = false) {
  auto& p = pixels();
  if (varied) {
    static const std::vector<uint8_t> pattern = [] {
      std::vector<uint8_t> out(pixels().size());
      uint32_t seed = 11;
      const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
      for (size_t i = 0; i < out.size(); i += 4) {
        const uint32_t a = 1 + next() % 255;
        for (size_t c = 0; c < 3; ++c) out[i + c] = uint8_t(next() % (a + 1));
        out[i + 3] = uint8_t(a);
      }
      return out;
    }();
    p = pattern;
    return;
  }
  for (size_t i = 0; i < p.size(); i += 4) {
    p[i] = uint8_t(i >> 4);
    p[i + 1] = uint8_t(i >> 7);
    p[i + 2] = 90;
    p[i + 3] = 230;
  }
}

using tAggCompose = agg::pixfmt_custom_blend_rgba<agg::comp_op_adaptor_rgba<agg::rgba8, agg::order_bgra>,
                                                  agg::rendering_buffer>;

void BM_framework_compose(benchmark::State& state, uint8_t mode, bool varied) {
  for (auto _ : state) {
    state.PauseTiming();
    reset_pixels(varied);
    state.ResumeTiming();
    compose<pixfmt_compose_bgra32>(composition_operation(mode));
    benchmark::DoNotOptimize(pixels().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnWidth * cnHeight * 4);
}

// op is AGG's own operation number, which differs from ours from MINUS on.
void BM_agg_compose(benchmark::State& state, unsigned op, bool varied) {
  for (auto _ : state) {
    state.PauseTiming();
    reset_pixels(varied);
    state.ResumeTiming();
    compose<tAggCompose>(op);
    benchmark::DoNotOptimize(pixels().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnWidth * cnHeight * 4);
}

void print_ratio(const zef_bench::MeanReporter& reporter, const char* what, const std::string& ours,
                 const std::string& theirs) {
  const double our_time = reporter.MeanTime(ours), their_time = reporter.MeanTime(theirs);
  if (our_time <= 0 || their_time <= 0) return;
  std::printf("%-24s framework %8.2f ms, agg %8.2f ms, ratio framework/agg %.2f\n", what, our_time, their_time,
              their_time / our_time);
}

void print_time(const zef_bench::MeanReporter& reporter, const char* what, const std::string& ours) {
  const double our_time = reporter.MeanTime(ours);
  if (our_time > 0) std::printf("%-24s framework %8.2f ms (not in AGG 2.6's table)\n", what, our_time);
}

// The operations measured, by name, with our mode and AGG's operation number (none for
// those AGG's table lacks), over the pattern or over varied pixels (reset_pixels).
struct rOperation {
  const char* name;
  uint8_t mode;
  int agg_op;
  bool varied = false;
};
constexpr rOperation cnOperations[] = {
    {"SCREEN", COMPOSITION_SCREEN, agg::comp_op_screen},
    {"MULTIPLY", COMPOSITION_MULTIPLY, agg::comp_op_multiply},
    {"SRC_OVER", COMPOSITION_SRC_OVER, agg::comp_op_src_over},
    {"SRC_ATOP (mended)", COMPOSITION_SRC_ATOP, agg::comp_op_src_atop},
    {"COLOR_BURN (mended)", COMPOSITION_COLOR_BURN, agg::comp_op_color_burn},
    {"SOFT_LIGHT (mended)", COMPOSITION_SOFT_LIGHT, agg::comp_op_soft_light},
    {"SOFT_LIGHT over varied pixels (mended)", COMPOSITION_SOFT_LIGHT, agg::comp_op_soft_light, true},
    {"MINUS", COMPOSITION_MINUS, -1},
    {"CONTRAST", COMPOSITION_CONTRAST, -1},
    {"INVERT", COMPOSITION_INVERT, -1},
    {"INVERT_RGB", COMPOSITION_INVERT_RGB, -1},
};
constexpr int cnStopCounts[] = {2, 8, 32};

// The largest difference of one channel between the pixels and the copy.
int largest_difference(const std::vector<uint8_t>& before) {
  int largest = 0;
  const std::vector<uint8_t>& now = pixels();
  for (size_t i = 0; i < now.size(); ++i) largest = std::max(largest, std::abs(int(now[i]) - int(before[i])));
  return largest;
}

// How many pixels differ between the pixels and the copy, and in how many columns.
std::pair<size_t, int> differing_pixels(const std::vector<uint8_t>& before) {
  const std::vector<uint8_t>& now = pixels();
  std::vector<bool> column(cnWidth);
  size_t count = 0;
  for (size_t i = 0; i < now.size(); i += 4) {
    if (std::memcmp(&now[i], &before[i], 4) != 0) {
      ++count;
      column[(i / 4) % cnWidth] = true;
    }
  }
  return {count, int(std::count(column.begin(), column.end(), true))};
}

constexpr int cnTolerance = 0;

// Both sides draw the same pixels (see the header), so a fast wrong result cannot win.
bool check_outputs() {
  bool agree = true;
  for (const int n : cnStopCounts) {
    // The stops are translucent: both blend onto the same pixels.
    const auto list = stops(n);
    reset_pixels();
    canvas().Load();
    framework_ramp(list, gradient_mapping_of(gradient_matrix()));
    canvas().Store();
    const std::vector<uint8_t> ours = pixels();
    // The renderer's precision scale steps through the colour table at finer places than
    // AGG's 1/16 of a unit: from AGG's timed fill, some columns take the next entry.
    reset_pixels();
    agg_ramp(list, gradient_matrix());
    const int by_design = largest_difference(ours);
    const auto [count, columns] = differing_pixels(ours);
    std::printf("ramp of %d stops: largest difference from AGG %d in %zu pixels of %d columns (precision scale)\n", n,
                by_design, count, columns);
    // At the renderer's scale AGG must give the same bytes.
    reset_pixels();
    agg_ramp(list, gradient_matrix(), renderer_scale());
    const int difference = largest_difference(ours);
    std::printf("ramp of %d stops: largest difference from AGG at the same scale %d\n", n, difference);
    agree = agree && difference <= cnTolerance;
  }
  for (const rOperation& o : cnOperations) {
    if (o.agg_op < 0) continue;
    reset_pixels(o.varied);
    compose<pixfmt_compose_bgra32>(composition_operation(o.mode));
    const std::vector<uint8_t> ours = pixels();
    reset_pixels(o.varied);
    compose<tAggCompose>(unsigned(o.agg_op));
    const int difference = largest_difference(ours);
    const bool mended = std::strstr(o.name, "mended") != nullptr;
    std::printf("%s: largest difference from AGG %d%s\n", o.name, difference, mended ? " (differs by design)" : "");
    if (!mended) agree = agree && difference <= cnTolerance;
  }
  if (!agree) std::fprintf(stderr, "gradient_bench: the framework's pixels differ from AGG's beyond %d\n", cnTolerance);
  return agree;
}

}  // namespace

int main(int argc, char** argv) {
  for (const int n : cnStopCounts) {
    const std::string suffix = std::to_string(n);
    benchmark::RegisterBenchmark(("BM_framework_ramp_" + suffix).c_str(), BM_framework_ramp, n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_agg_ramp_" + suffix).c_str(), BM_agg_ramp, n)->Unit(benchmark::kMillisecond);
  }
  for (const rOperation& o : cnOperations) {
    benchmark::RegisterBenchmark((std::string("BM_framework_compose_") + o.name).c_str(), BM_framework_compose, o.mode,
                                 o.varied)
        ->Unit(benchmark::kMillisecond);
    if (o.agg_op >= 0) {
      benchmark::RegisterBenchmark((std::string("BM_agg_compose_") + o.name).c_str(), BM_agg_compose,
                                   unsigned(o.agg_op), o.varied)
          ->Unit(benchmark::kMillisecond);
    }
  }
  zef_bench::rMainRun run;
  run.prepare = [] { return check_outputs(); };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    for (const int n : cnStopCounts) {
      const std::string what = "ramp of " + std::to_string(n) + " stops";
      print_ratio(reporter, what.c_str(), "BM_framework_ramp_" + std::to_string(n), "BM_agg_ramp_" + std::to_string(n));
    }
    for (const rOperation& o : cnOperations) {
      if (o.agg_op >= 0) {
        print_ratio(reporter, o.name, std::string("BM_framework_compose_") + o.name,
                    std::string("BM_agg_compose_") + o.name);
      } else {
        print_time(reporter, o.name, std::string("BM_framework_compose_") + o.name);
      }
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
