// The drawing context against Cairo's image surface, on the same 1920 x 1080 32-bit pixels:
// - a drawing pass's bracket: binding the bitmap, Attach (which resets the whole state)
//   and Detach, against cairo_create and cairo_destroy on an image surface;
// - one ellipse clip period: ClipToEllipse, the whole surface filled through the clip and
//   EndClip, against cairo_clip of the same ellipse and cairo_paint, with an opaque and
//   with a half-transparent colour.
// Before timing, both clip periods are drawn once and compared: they must agree within 2 in
// every channel away from the ellipse's edge. Prints one ratio line per measure (above 1:
// the framework is faster).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_support.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/zef_path.h"
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_surface.h"

namespace {

constexpr int32_t cnWidth = 1920;
constexpr int32_t cnHeight = 1080;
// The ellipse: most of the surface, as a round picture frame or a spotlight would be.
constexpr double cnCx = 960, cnCy = 540, cnRx = 900, cnRy = 500;

cBitmap* white_bitmap() {
  auto* bitmap = new cBitmap(cnWidth, cnHeight, bmf_32BGRA);
  if (!bitmap->Allocate(0, 0)) return nullptr;
  std::memset(bitmap->Data(), 255, size_t(bitmap->DataSize()));
  return bitmap;
}

// The framework's side: a context kept across passes, as a scene keeps one.
struct rFramework {
  rFramework() : bitmap(white_bitmap()) {}
  ~rFramework() {
    if (bitmap) bitmap->Release();
  }
  bool Attach() { return surface.Bind(bitmap, true) && rs.Attach(&surface); }
  void ClipPeriod(const rPaintColor& color) {
    rs.ClipToEllipse(cnCx, cnCy, cnRx, cnRy);
    cPath& path = rs.ScratchPath();
    path.Clear();
    path.MoveTo(0, 0);
    path.LineTo(cnWidth, 0);
    path.LineTo(cnWidth, cnHeight);
    path.LineTo(0, cnHeight);
    path.ClosePolygon();
    rs.SetCurrentPath(&path.Vertices(), 0, 0);
    rs.PaintSolid(rs.FillSource(), true, 0, color);
    rs.ResetClip(true);
  }

  cBitmap* bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
};

// Cairo's side over pixels of its own.
struct rCairo {
  rCairo() : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnWidth, cnHeight)) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  ~rCairo() { cairo_surface_destroy(surface); }
  void ClipPeriod(cairo_t* cr, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cnCx, cnCy);
    cairo_scale(cr, cnRx, cnRy);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 0, 0, alpha);
    cairo_paint(cr);
    cairo_reset_clip(cr);
  }
  // The pixel's bytes B, G, R, A (pre-multiplied; the surface is opaque).
  const uint8_t* Pixel(int32_t x, int32_t y) {
    cairo_surface_flush(surface);
    return cairo_image_surface_get_data(surface) + size_t(y) * cairo_image_surface_get_stride(surface) + 4 * x;
  }

  cairo_surface_t* surface;
};

rPaintColor red(double alpha) { return paint_color(255, 0, 0, uint8_t(std::lround(alpha * 255))); }

void BM_framework_attach(benchmark::State& state) {
  rFramework f;
  for (auto _ : state) {
    if (!f.Attach()) state.SkipWithError("Attach failed");
    f.rs.Detach();
  }
}

void BM_cairo_create(benchmark::State& state) {
  rCairo c;
  for (auto _ : state) {
    cairo_t* cr = cairo_create(c.surface);
    benchmark::DoNotOptimize(cr);
    cairo_destroy(cr);
  }
}

void BM_framework_clip(benchmark::State& state, double alpha) {
  rFramework f;
  if (!f.Attach()) state.SkipWithError("Attach failed");
  const rPaintColor color = red(alpha);
  for (auto _ : state) f.ClipPeriod(color);
  state.SetItemsProcessed(int64_t(state.iterations()) * cnWidth * cnHeight);
}

void BM_cairo_clip(benchmark::State& state, double alpha) {
  rCairo c;
  cairo_t* cr = cairo_create(c.surface);
  for (auto _ : state) {
    c.ClipPeriod(cr, alpha);
    cairo_surface_flush(c.surface);
  }
  cairo_destroy(cr);
  state.SetItemsProcessed(int64_t(state.iterations()) * cnWidth * cnHeight);
}

void BM_framework_clip_opaque(benchmark::State& state) { BM_framework_clip(state, 1.0); }
void BM_cairo_clip_opaque(benchmark::State& state) { BM_cairo_clip(state, 1.0); }
void BM_framework_clip_half(benchmark::State& state) { BM_framework_clip(state, 0.5); }
void BM_cairo_clip_half(benchmark::State& state) { BM_cairo_clip(state, 0.5); }

BENCHMARK(BM_framework_attach);
BENCHMARK(BM_cairo_create);
BENCHMARK(BM_framework_clip_opaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_clip_opaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_clip_half)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_clip_half)->Unit(benchmark::kMillisecond);

// One clip period each, half transparent: the same picture away from the edge (where the
// two flatten the ellipse a little differently).
bool same_picture() {
  rFramework f;
  rCairo c;
  if (!f.Attach()) return false;
  f.ClipPeriod(red(0.5));
  cairo_t* cr = cairo_create(c.surface);
  c.ClipPeriod(cr, 0.5);
  cairo_destroy(cr);
  int32_t compared = 0;
  for (int32_t y = 0; y < cnHeight; y += 7) {
    for (int32_t x = 0; x < cnWidth; x += 7) {
      const double d = std::hypot((x + 0.5 - cnCx) / cnRx, (y + 0.5 - cnCy) / cnRy);
      if (std::fabs(d - 1) < 0.01) continue;
      const uint8_t* ours = f.bitmap->ScanLine(y) + 4 * x;
      const uint8_t* theirs = c.Pixel(x, y);
      for (int i = 0; i < 4; ++i) {
        if (std::abs(int(ours[i]) - int(theirs[i])) > 2) {
          std::fprintf(stderr, "pixel %d, %d: framework %d, cairo %d in byte %d\n", x, y, ours[i], theirs[i], i);
          return false;
        }
      }
      ++compared;
    }
  }
  return compared > 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!same_picture()) {
    std::fprintf(stderr, "the framework and cairo clip differently\n");
    return 1;
  }
  zef_bench::MeanReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  zef_bench::print_time_ratio(reporter, "attach, reset and detach", "BM_framework_attach", "BM_cairo_create", "cairo",
                              "ns");
  zef_bench::print_time_ratio(reporter, "ellipse clip period, opaque", "BM_framework_clip_opaque",
                              "BM_cairo_clip_opaque", "cairo", "ms");
  zef_bench::print_time_ratio(reporter, "ellipse clip period, half transparent", "BM_framework_clip_half",
                              "BM_cairo_clip_half", "cairo", "ms");
  return 0;
}
