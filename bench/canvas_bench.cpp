// The canvas backgrounds at 1920 x 1080, as the composer paints one behind every frame it
// scrolls: each pattern by paint_canvas_pattern against the same picture built with Cairo
// on an image surface of the same 32-bit pixels (repeating tiles drawn once per pass, a
// linear gradient with the same stops, the same lines at the same widths). Prints each
// pattern's time as a share of a 16 ms frame, and the ratio to Cairo (above 1: the
// framework is faster).
//
// And a click of the editing canvas over 200 objects (ellipses in a grid over a fitted
// 1920 x 1080 scene): the press comes where the canvas's tick did not look last, so it runs
// the hover test at its own point (every object is tested, from the top, down to the one
// lowest in the list that it hits), selects that object and starts its drag; the release
// ends it. The peer is Cairo finding the same object the same way: the same 200 ellipses
// as paths kept ready, tested from the top with cairo_in_fill at the same point (Cairo
// finds the object and does nothing more). The aim is a press under 1 ms.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include <string>

#include "bench/bench_offscreen.h"
#include "bench/bench_support.h"
#include "capture/settings/com_canvas_patterns.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/model/com_capture.h"
#include "framework/core/zef_2D.h"
#include "framework/render/context/zef_hittest.h"
#include "tests/composer/canvas/com_recording_composer.h"
#include "controls/scenes/qln_commons_ui.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "composer/scenes/com_view_place.h"
#include "composer/canvas/com_canvas_view.h"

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

// ---- a click over 200 objects ----

constexpr int32_t cnObjects = 200, cnColumns = 20;

// The ellipse of object i in scene units: a grid of 20 x 10 cells over the scene, each
// ellipse reaching into its neighbours so that a point lies in up to four of them.
struct rOval {
  double x, y, w, h;
};
rOval oval_of(int32_t i) {
  const double cell_w = double(cnWidth) / cnColumns, cell_h = double(cnHeight) / (cnObjects / cnColumns);
  return {(i % cnColumns) * cell_w - cell_w / 4, (i / cnColumns) * cell_h - cell_h / 4, cell_w * 1.5, cell_h * 1.5};
}
// Two points that only the first object (the lowest in the list) holds among those there:
// the presses alternate between them, so each comes where the last hover test did not look.
constexpr double cnPressX[2] = {20, 30}, cnPressY[2] = {20, 24};

struct rClickSetup {
  rClickSetup() {
    {
      std::lock_guard hold(gCaptureLock);
      gCapture->scene_dx = cnWidth, gCapture->scene_dy = cnHeight;
      for (int32_t i = 0; i < cnObjects; ++i) {
        rCapEntry* e = gCapture->AppendEntry();
        const rOval o = oval_of(i);
        e->kind = CAP_SHAPE;
        e->offs_x = o.x, e->offs_y = o.y, e->dims_dx = o.w, e->dims_dy = o.h;
        e->cbox_r = int32_t(o.w), e->cbox_b = int32_t(o.h);
      }
    }
    control = std::make_unique<TCaptureControl>(nullptr, &composer);
    scene = std::make_unique<TEditScene>(control.get());
    control->SetScenes(nullptr, scene.get(), nullptr);
    control->TakeSceneSize();
    control->SetZoom(100, cnWidth, cnHeight, false);
    control->SetMode(CM_EDIT);
    // Each body recorded where the view shows it, as the composition's drawing records it.
    cBitmap scratch(cnWidth, cnHeight, bmf_32BGRA);
    cSurfaceBitmap surface;
    cRendererSurface rs;
    if (!scratch.Allocate(cnWidth, cnHeight) || !surface.Bind(&scratch, true) || !rs.Attach(&surface)) return;
    rs.SetWorldMatrix(control->SceneToContent(), true);
    std::lock_guard hold(gCaptureLock);
    for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) {
      e->hit_body = std::make_unique<cHitTest>();
      rs.Ellipse(e->hit_body.get(), e->offs_x + e->dims_dx / 2, e->offs_y + e->dims_dy / 2, e->dims_dx / 2,
                 e->dims_dy / 2);
    }
    rs.Detach();
    for (int32_t k = 0; k < 2; ++k) {
      double x = cnPressX[k], y = cnPressY[k];
      matrix_transform_point(control->SceneToContent(), x, y);
      press[k] = control->PointerAt(int32_t(x), int32_t(y), false, false);
    }
  }
  ~rClickSetup() {
    control->CaptureChanged(true);
    scene.reset();
    control.reset();
    std::lock_guard hold(gCaptureLock);
    while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
  }
  cRecordingComposer composer;
  std::unique_ptr<TCaptureControl> control;
  std::unique_ptr<TEditScene> scene;
  rCanvasPointer press[2];
};

void BM_click_over_200(benchmark::State& state) {
  rClickSetup setup;
  TCaptureControl& canvas = *setup.control;
  int32_t step = 0, selected_first = 0;
  for (auto _ : state) {
    const rCanvasPointer& at = setup.press[step++ % 2];
    canvas.LeftDown(at);
    selected_first += canvas.Selected() == gCapture->FirstEntry() ? 1 : 0;
    canvas.LeftUp(at);
    canvas.CaptureChanged(false);
    setup.composer.calls.clear();
  }
  if (selected_first != step) state.SkipWithError("a press did not select the lowest object");
}
BENCHMARK(BM_click_over_200)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_cairo_find_over_200(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(surface);
  // The fitted view's mapping, as the canvas has it.
  const rViewPlace view = canvas_fit_place(cnWidth, cnHeight, cnWidth, cnHeight);
  const double scale = (view.x2 - view.x1) / cnWidth;
  std::vector<cairo_path_t*> paths;
  for (int32_t i = 0; i < cnObjects; ++i) {
    const rOval o = oval_of(i);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, view.x1 + (o.x + o.w / 2) * scale, view.y1 + (o.y + o.h / 2) * scale);
    cairo_scale(cr, o.w / 2 * scale, o.h / 2 * scale);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    paths.push_back(cairo_copy_path(cr));
  }
  int32_t step = 0, found_first = 0;
  for (auto _ : state) {
    const int32_t k = step++ % 2;
    const double x = view.x1 + cnPressX[k] * scale, y = view.y1 + cnPressY[k] * scale;
    int32_t found = -1;
    for (int32_t i = cnObjects - 1; i >= 0 && found < 0; --i) {
      cairo_new_path(cr);
      cairo_append_path(cr, paths[size_t(i)]);
      if (cairo_in_fill(cr, x, y)) found = i;
    }
    found_first += found == 0 ? 1 : 0;
  }
  if (found_first != step) state.SkipWithError("Cairo did not find the lowest object");
  for (cairo_path_t* path : paths) cairo_path_destroy(path);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_cairo_find_over_200)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  cCanvasTestModel model;
  zef_bench::rOffscreenRun run;
  run.start = [&] {
    model.Start();
    ui_colors_set_defaults();
  };
  run.end = [&] { model.End(); };
  run.summary = [](const zef_bench::MeanReporter& reporter) {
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
    const double click = reporter.MeanTime("BM_click_over_200");
    if (click > 0) {
      char note[96];
      std::snprintf(note, sizeof note, "; %.3f ms, the aim under 1 ms", click);
      zef_bench::print_time_ratio(reporter, "a click over 200 objects, the hover test at the press",
                                  "BM_click_over_200", "BM_cairo_find_over_200", "cairo", "ms", note);
    }
  };
  return zef_bench::run_offscreen(argc, argv, run);
}
