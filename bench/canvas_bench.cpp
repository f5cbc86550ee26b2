// The canvas backgrounds at 1920 x 1080, as the composer paints one behind every frame it
// scrolls: each pattern by paint_canvas_pattern against the same picture built with Cairo
// on an image surface of the same 32-bit pixels (repeating tiles drawn once per pass, a
// linear gradient with the same stops, the same lines at the same widths). Prints each
// pattern's time as a share of a 16 ms frame, and the ratio to Cairo (above 1: the
// framework is faster).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "capture/settings/com_canvas_patterns.h"
#include "controls/scenes/qln_commons_ui.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"

namespace {

constexpr int32_t cnWidth = 1920;
constexpr int32_t cnHeight = 1080;
constexpr double cnFrameMs = 16;

const char* const cnPatternNames[9] = {"", "checkerboard", "crosshatch", "solid", "gradient",
                                       "stripes", "notepad", "technic", "tic tac toe"};

void BM_framework_pattern(benchmark::State& state) {
  const auto pattern = uint8_t(state.range(0));
  cBitmap bitmap(cnWidth, cnHeight, bmf_32BGRA);
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!bitmap.Allocate(0, 0)) {
    state.SkipWithError("no bitmap");
    return;
  }
  // A pass binds and attaches, as a scene's render does; Detach unbinds.
  for (auto _ : state) {
    if (!surface.Bind(&bitmap, true) || !rs.Attach(&surface)) {
      state.SkipWithError("no surface");
      return;
    }
    paint_canvas_pattern(rs, cnWidth, cnHeight, pattern);
    rs.Detach();
    benchmark::DoNotOptimize(bitmap.Data());
  }
}

// ---- the same pictures with Cairo ----

void cairo_rgb(cairo_t* cr, int r, int g, int b, int a = 255) {
  cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}

// A tile of side pixels drawn by draw, set as a repeating source.
template <class Draw>
void cairo_tile(cairo_t* cr, int side, Draw draw) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* tc = cairo_create(tile);
  draw(tc, double(side));
  cairo_destroy(tc);
  cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
  cairo_set_source(cr, source);
  cairo_paint(cr);
  cairo_pattern_destroy(source);
  cairo_surface_destroy(tile);
}

void cairo_tile_lines(cairo_t* tc, double s, int count) {
  const double lines[6][4] = {{-2, 2, 2, -2}, {-2, s + 2, s + 2, -2}, {s - 2, s + 2, s + 2, s - 2},
                              {s + 2, 2, s - 2, -2}, {s + 2, s + 2, -2, -2}, {2, s + 2, -2, s - 2}};
  for (int i = 0; i < count; ++i) {
    cairo_move_to(tc, lines[i][0], lines[i][1]);
    cairo_line_to(tc, lines[i][2], lines[i][3]);
  }
  cairo_stroke(tc);
}

// A ramp turned by angle degrees about the middle of the whole area.
void cairo_ramp(cairo_t* cr, double angle, const double (*stops)[4], int count) {
  const double a = angle * M_PI / 180, cx = cnWidth / 2.0, cy = cnHeight / 2.0;
  const double dx = std::cos(a) * cnWidth / 2, dy = std::sin(a) * cnHeight / 2;
  cairo_pattern_t* ramp = cairo_pattern_create_linear(cx - dx, cy - dy, cx + dx, cy + dy);
  for (int i = 0; i < count; ++i)
    cairo_pattern_add_color_stop_rgb(ramp, stops[i][0], stops[i][1] / 255, stops[i][2] / 255, stops[i][3] / 255);
  cairo_set_source(cr, ramp);
  cairo_paint(cr);
  cairo_pattern_destroy(ramp);
}

void cairo_lines(cairo_t* cr, int step, bool across, bool down, double offset) {
  if (across)
    for (int y = 0; y < cnHeight; y += step) {
      cairo_move_to(cr, 0, y + offset);
      cairo_line_to(cr, cnWidth, y + offset);
    }
  if (down)
    for (int x = 0; x < cnWidth; x += step) {
      cairo_move_to(cr, cnWidth - x - offset, 0);
      cairo_line_to(cr, cnWidth - x - offset, cnHeight);
    }
  cairo_stroke(cr);
}

void cairo_pattern_paint(cairo_t* cr, int pattern) {
  switch (pattern) {
    case 1:
      cairo_tile(cr, 16, [](cairo_t* tc, double) {
        cairo_rgb(tc, 255, 255, 255);
        cairo_paint(tc);
        cairo_rgb(tc, 230, 230, 230);
        cairo_rectangle(tc, 0, 0, 8, 8);
        cairo_rectangle(tc, 8, 8, 8, 8);
        cairo_fill(tc);
      });
      break;
    case 2:
      cairo_tile(cr, 15, [](cairo_t* tc, double s) {
        cairo_rgb(tc, 252, 253, 254);
        cairo_paint(tc);
        cairo_rgb(tc, 211, 218, 237);
        cairo_set_line_width(tc, 0.2);
        cairo_tile_lines(tc, s, 6);
      });
      break;
    case 3:
      cairo_rgb(cr, 252, 253, 254);
      cairo_paint(cr);
      break;
    case 4: {
      const double stops[2][4] = {{0, 252, 253, 254}, {1, 211, 218, 237}};
      cairo_ramp(cr, 45, stops, 2);
      break;
    }
    case 5:
      cairo_tile(cr, 10, [](cairo_t* tc, double s) {
        cairo_rgb(tc, 245, 245, 245);
        cairo_paint(tc);
        cairo_rgb(tc, 220, 220, 220);
        cairo_set_line_width(tc, 1);
        cairo_tile_lines(tc, s, 3);
      });
      break;
    case 6: {
      const double stops[4][4] = {{0, 230, 230, 202}, {0.3, 249, 248, 228}, {0.7, 249, 248, 228}, {1, 230, 230, 202}};
      cairo_ramp(cr, 70, stops, 4);
      cairo_rgb(cr, 120, 120, 80);
      cairo_set_line_width(cr, 0.1);
      cairo_lines(cr, 25, true, false, 0);
      break;
    }
    case 7:
      cairo_rgb(cr, 245, 245, 245);
      cairo_paint(cr);
      cairo_set_line_width(cr, 1);
      cairo_rgb(cr, 228, 228, 228);
      cairo_lines(cr, 9, true, true, 0.5);  // the minor lines, as many as the grid draws
      cairo_rgb(cr, 203, 203, 203);
      cairo_lines(cr, 153, true, true, 0.5);
      break;
    case 8:
      cairo_rgb(cr, 245, 245, 245);
      cairo_paint(cr);
      cairo_rgb(cr, 120, 120, 80, 180);
      cairo_set_line_width(cr, 0.1);
      cairo_lines(cr, 15, true, true, 0);
      break;
  }
}

void BM_cairo_pattern(benchmark::State& state) {
  const auto pattern = int(state.range(0));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnWidth, cnHeight);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_paint(cr, pattern);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}

BENCHMARK(BM_framework_pattern)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_pattern)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ui_colors_set_defaults();
  zef_bench::MeanReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (int pattern = 1; pattern <= 8; ++pattern) {
    const std::string ours = "BM_framework_pattern/" + std::to_string(pattern);
    const double ms = reporter.MeanTime(ours);
    if (ms <= 0) continue;
    char note[96];
    std::snprintf(note, sizeof note, "; %.1f%% of a %.0f ms frame", 100 * ms / cnFrameMs, cnFrameMs);
    zef_bench::print_time_ratio(reporter, std::string("pattern ") + std::to_string(pattern) + " " +
                                              cnPatternNames[pattern] + " at 1920 x 1080",
                                ours, "BM_cairo_pattern/" + std::to_string(pattern), "cairo", "ms", note);
  }
  return 0;
}
