// The drawing context against Cairo's image surface, on the same 1920 x 1080 32-bit pixels:
// - a drawing pass's bracket: binding the bitmap, Attach (which resets the whole state)
//   and Detach, against cairo_create and cairo_destroy on an image surface;
// - one ellipse clip period: ClipToEllipse, the whole surface filled through the clip and
//   EndClip, against cairo_clip of the same ellipse and cairo_paint, with an opaque and
//   with a half-transparent colour.
// - 1,000 anti-aliased paths (polygons and closed cubic Bezier shapes from a fixed seed, in
//   translucent colours) filled, and stroked at widths 1 and 3 (miter joins with limit 4,
//   butt caps, the non-zero rule, curves flattened to about a quarter pixel on both sides),
//   through the shape operations against cairo_fill and cairo_stroke.
// Before timing, both clip periods and the fills are drawn once and compared: they must agree
// within 2 in every channel away from the ellipse's edge, and the fills within 3 on most
// pixels. Prints one ratio line per measure (above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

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

// ---- paths ----

constexpr int cnPaths = 1000;

// One path of the scene: its points (cubic shapes: start, then three points a segment) and
// its colour.
struct rScenePath {
  bool curved = false;
  std::vector<double> points;  // x, y pairs
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

const std::vector<rScenePath>& scene() {
  static const std::vector<rScenePath> paths = [] {
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<rScenePath> all(cnPaths);
    for (rScenePath& p : all) {
      p.curved = unit(random) < 0.5;
      const double cx = unit(random) * cnWidth, cy = unit(random) * cnHeight;
      const double radius = 10 + unit(random) * 90;
      const int corners = p.curved ? 4 : 3 + int(unit(random) * 6);
      const int points = p.curved ? 1 + 3 * corners : corners;
      for (int i = 0; i < points; ++i) {
        const double angle = 2 * M_PI * (i + unit(random) * 0.8) / points;
        const double r = radius * (0.4 + 0.6 * unit(random));
        p.points.push_back(cx + r * std::cos(angle));
        p.points.push_back(cy + r * std::sin(angle));
      }
      if (p.curved) {  // closed on its start point
        p.points[p.points.size() - 2] = p.points[0];
        p.points[p.points.size() - 1] = p.points[1];
      }
      p.r = uint8_t(unit(random) * 255);
      p.g = uint8_t(unit(random) * 255);
      p.b = uint8_t(unit(random) * 255);
      p.a = uint8_t(64 + unit(random) * 160);
    }
    return all;
  }();
  return paths;
}

struct rFrameworkPaths : rFramework {
  rFrameworkPaths() {
    for (const rScenePath& s : scene()) {
      auto path = std::make_unique<cPath>();
      path->MoveTo(s.points[0], s.points[1]);
      if (s.curved) {
        for (size_t i = 2; i + 5 < s.points.size(); i += 6) {
          path->Curve4To(s.points[i], s.points[i + 1], s.points[i + 2], s.points[i + 3], s.points[i + 4],
                         s.points[i + 5]);
        }
      } else {
        for (size_t i = 2; i < s.points.size(); i += 2) path->LineTo(s.points[i], s.points[i + 1]);
      }
      path->ClosePolygon();
      paths.push_back(std::move(path));
    }
  }
  // width 0: filled.
  void Draw(double width) {
    if (width > 0) {
      rs.NoFill();
      rs.SetLineWidth(width);
    } else {
      rs.NoPen();
    }
    const std::vector<rScenePath>& all = scene();
    for (size_t i = 0; i < all.size(); ++i) {
      const rScenePath& s = all[i];
      const uint32_t rgba = uint32_t(s.r) | uint32_t(s.g) << 8 | uint32_t(s.b) << 16 | uint32_t(s.a) << 24;
      if (width > 0) {
        rs.StoreLineColor(rgba);
      } else {
        rs.StoreFillColor(rgba);
      }
      rs.DrawPathAt(paths[i].get(), nullptr, 0, 0);
    }
  }
  std::vector<std::unique_ptr<cPath>> paths;
};

void cairo_draw(cairo_t* cr, double width) {
  cairo_set_tolerance(cr, 0.25);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, width);
  for (const rScenePath& s : scene()) {
    cairo_move_to(cr, s.points[0], s.points[1]);
    if (s.curved) {
      for (size_t i = 2; i + 5 < s.points.size(); i += 6) {
        cairo_curve_to(cr, s.points[i], s.points[i + 1], s.points[i + 2], s.points[i + 3], s.points[i + 4],
                       s.points[i + 5]);
      }
    } else {
      for (size_t i = 2; i < s.points.size(); i += 2) cairo_line_to(cr, s.points[i], s.points[i + 1]);
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, s.r / 255.0, s.g / 255.0, s.b / 255.0, s.a / 255.0);
    if (width > 0) {
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
}

void BM_framework_paths(benchmark::State& state, double width) {
  rFrameworkPaths f;
  if (!f.Attach()) state.SkipWithError("Attach failed");
  for (auto _ : state) f.Draw(width);
  state.SetItemsProcessed(int64_t(state.iterations()) * cnPaths);
}

void BM_cairo_paths(benchmark::State& state, double width) {
  rCairo c;
  cairo_t* cr = cairo_create(c.surface);
  for (auto _ : state) {
    cairo_draw(cr, width);
    cairo_surface_flush(c.surface);
  }
  cairo_destroy(cr);
  state.SetItemsProcessed(int64_t(state.iterations()) * cnPaths);
}

void BM_framework_fill(benchmark::State& state) { BM_framework_paths(state, 0); }
void BM_cairo_fill(benchmark::State& state) { BM_cairo_paths(state, 0); }
void BM_framework_stroke1(benchmark::State& state) { BM_framework_paths(state, 1); }
void BM_cairo_stroke1(benchmark::State& state) { BM_cairo_paths(state, 1); }
void BM_framework_stroke3(benchmark::State& state) { BM_framework_paths(state, 3); }
void BM_cairo_stroke3(benchmark::State& state) { BM_cairo_paths(state, 3); }

BENCHMARK(BM_framework_fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_stroke1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_stroke1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_stroke3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_stroke3)->Unit(benchmark::kMillisecond);

// The 1,000 fills once each on white: the two pictures must be the same but for rounding
// and the flattening of curves, on all but a few pixels (edges).
bool same_fills() {
  rFrameworkPaths f;
  rCairo c;
  if (!f.Attach()) return false;
  f.Draw(0);
  cairo_t* cr = cairo_create(c.surface);
  cairo_draw(cr, 0);
  cairo_destroy(cr);
  int64_t compared = 0, differ = 0;
  for (int32_t y = 0; y < cnHeight; y += 3) {
    for (int32_t x = 0; x < cnWidth; x += 3) {
      const uint8_t* ours = f.bitmap->ScanLine(y) + 4 * x;
      const uint8_t* theirs = c.Pixel(x, y);
      bool same = true;
      for (int i = 0; i < 3; ++i) same = same && std::abs(int(ours[i]) - int(theirs[i])) <= 3;
      differ += same ? 0 : 1;
      ++compared;
    }
  }
  std::printf("fills compared: %lld of %lld pixels differ by more than 3\n", (long long)differ, (long long)compared);
  return differ * 50 < compared;
}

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
  if (!same_fills()) {
    std::fprintf(stderr, "the framework and cairo fill differently\n");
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
  zef_bench::print_time_ratio(reporter, "1,000 paths filled", "BM_framework_fill", "BM_cairo_fill", "cairo", "ms");
  zef_bench::print_time_ratio(reporter, "1,000 paths stroked, width 1", "BM_framework_stroke1", "BM_cairo_stroke1",
                              "cairo", "ms");
  zef_bench::print_time_ratio(reporter, "1,000 paths stroked, width 3", "BM_framework_stroke3", "BM_cairo_stroke3",
                              "cairo", "ms");
  return 0;
}
