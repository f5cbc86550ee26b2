// The edit overlay, redrawn on the UI thread at every mouse move, at 1920 x 1080: the aim
// is a quarter of a 16 ms frame (4 ms) for each picture.
//
// A selected image 600 x 400, turned by 30 degrees and set in perspective: the overlay
// clears the layer, records the interior and draws the four gradient-stroked edges and the
// four gradient-filled corners, each into its hit region. The peer is Cairo on an image
// surface of the same 32-bit pixels drawing the same picture (the same transparent clear,
// the invisible interior, the same paths, widths and linear gradients under the same
// mapping); Cairo records no hit areas. The ratio is Cairo's time over ours (above 1: ours
// is faster).
//
// The preview of the built-in callout tool being dragged: the preview is laid out on the
// first frame of the drag only and then moved; "layouts" counts the layouts of the whole run
// (1). No other program draws this picture: it is held to the budget alone.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/bench_offscreen.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/model/com_capture.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "tests/composer/canvas/com_recording_composer.h"

namespace {

constexpr int32_t cnWidth = 1920, cnHeight = 1080;
constexpr double cnBudgetMs = 4;

// The layer both sides draw into.
struct rLayer {
  rLayer() : bitmap(new cBitmap(cnWidth, cnHeight, bmf_32BGRA)) {
    bitmap->Allocate(cnWidth, cnHeight);
    surface.Bind(bitmap.get(), true);
    rs.Attach(&surface);
  }
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
};

struct rOverlaySetup {
  rOverlaySetup() {
    control = std::make_unique<TCaptureControl>(nullptr, &composer);
    scene = std::make_unique<TEditScene>(control.get());
    control->SetScenes(nullptr, scene.get(), nullptr);
  }
  ~rOverlaySetup() {
    scene.reset();
    control.reset();
    std::lock_guard hold(gCaptureLock);
    while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
  }
  cRecordingComposer composer;
  std::unique_ptr<TCaptureControl> control;
  std::unique_ptr<TEditScene> scene;
};

// The perspective-set image: a 600 x 400 box at (500, 250) of a 1600 x 900 scene.
constexpr double cnX = 500, cnY = 250, cnW = 600, cnH = 400, cnAngle = 30;
constexpr double cnP[4][2] = {{30, 20}, {-10, 0}, {20, -30}, {0, 10}};  // offsets of C1, C2, C3, C4

rCapEntry* add_perspective_image() {
  std::lock_guard hold(gCaptureLock);
  gCapture->scene_dx = 1600, gCapture->scene_dy = 900;
  rCapEntry* e = gCapture->AppendEntry();
  e->kind = CAP_IMAGE;
  e->offs_x = cnX, e->offs_y = cnY, e->dims_dx = cnW, e->dims_dy = cnH;
  e->cbox_r = int32_t(cnW), e->cbox_b = int32_t(cnH);
  e->rang = cnAngle;
  e->pset = e->puse = true;
  e->p1x = cnP[0][0], e->p1y = cnP[0][1], e->p2x = cnP[1][0], e->p2y = cnP[1][1];
  e->p3x = cnP[2][0], e->p3y = cnP[2][1], e->p4x = cnP[3][0], e->p4y = cnP[3][1];
  return e;
}

void BM_overlay_perspective_image(benchmark::State& state) {
  rOverlaySetup setup;
  rCapEntry* image = add_perspective_image();
  setup.control->TakeSceneSize();
  setup.control->Select(image, nullptr);
  rLayer layer;
  for (auto _ : state) setup.scene->Draw(layer.rs, cnWidth, cnHeight);
}
BENCHMARK(BM_overlay_perspective_image)->Unit(benchmark::kMillisecond)->Repetitions(3);

void cairo_gradient_stops(cairo_pattern_t* p, const double (*stops)[4], int count) {
  for (int i = 0; i < count; ++i) cairo_pattern_add_color_stop_rgb(p, stops[i][0], stops[i][1], stops[i][2], stops[i][3]);
}

void BM_cairo_perspective_image(benchmark::State& state) {
  rLayer layer;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(layer.bitmap->ScanLine(0)), CAIRO_FORMAT_ARGB32, cnWidth, cnHeight,
      int(layer.bitmap->ScanLine(1) - layer.bitmap->ScanLine(0)));
  cairo_t* cr = cairo_create(surface);
  // The overlay's view of the 1600 x 900 scene in the layer: fitted with 8 % margins.
  const double m = 0.08 * cnHeight, s = (cnHeight - 2 * m) / 900.0, left = (cnWidth - 1600 * s) / 2;
  const double c[4][2] = {{cnX + cnP[0][0], cnY + cnP[0][1]}, {cnX + cnP[1][0], cnY + cnH + cnP[1][1]},
                          {cnX + cnW + cnP[2][0], cnY + cnH + cnP[2][1]}, {cnX + cnW + cnP[3][0], cnY + cnP[3][1]}};
  const double edge[3][4] = {{0, 1, 1, 1}, {0.5, 0, 0, 0}, {1, 1, 1, 1}};
  const double normal[2][4] = {{0, 250 / 255.0, 250 / 255.0, 250 / 255.0}, {1, 220 / 255.0, 220 / 255.0, 220 / 255.0}};
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_save(cr);
    cairo_translate(cr, left, m);
    cairo_scale(cr, s, s);
    const double cx = cnX + cnW / 2, cy = cnY + cnH / 2;
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, cnAngle * M_PI / 180);
    cairo_translate(cr, -cx, -cy);
    cairo_move_to(cr, c[0][0], c[0][1]);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, c[i][0], c[i][1]);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1 / 255.0);
    cairo_fill(cr);
    cairo_set_line_width(cr, 4.5 / s);
    const int sides[4][2] = {{1, 2}, {3, 0}, {0, 1}, {2, 3}};
    for (const auto& side : sides) {
      const double* a = c[side[0]];
      const double* b = c[side[1]];
      cairo_pattern_t* g = cairo_pattern_create_linear(std::min(a[0], b[0]), std::min(a[1], b[1]),
                                                       std::max(a[0], b[0]) + 1, std::max(a[1], b[1]) + 1);
      cairo_gradient_stops(g, edge, 3);
      cairo_set_source(cr, g);
      cairo_move_to(cr, a[0], a[1]);
      cairo_line_to(cr, b[0], b[1]);
      cairo_stroke(cr);
      cairo_pattern_destroy(g);
    }
    cairo_set_line_width(cr, 1 / s);
    for (const auto& p : c) {
      const double r = 7 / s;
      cairo_pattern_t* g = cairo_pattern_create_linear(p[0] - r, p[1] - r, p[0] + r, p[1] + r);
      cairo_gradient_stops(g, normal, 2);
      cairo_arc(cr, p[0], p[1], r, 0, 2 * M_PI);
      cairo_set_source(cr, g);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_stroke(cr);
      cairo_pattern_destroy(g);
    }
    cairo_restore(cr);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_cairo_perspective_image)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_overlay_callout_preview(benchmark::State& state) {
  rOverlaySetup setup;
  {
    std::lock_guard hold(gCaptureLock);
    gCapture->scene_dx = 1600, gCapture->scene_dy = 900;
  }
  setup.control->SetMode(CM_CALLOUT);
  if (!setup.control->Tool(CM_CALLOUT)) state.SkipWithError("the callout tool does not load");
  setup.control->mDragging = true;
  setup.control->mDragStartX = 300, setup.control->mDragStartY = 300;
  rLayer layer;
  int32_t step = 0;
  for (auto _ : state) {
    setup.control->mDragX = 700 + (step % 200), setup.control->mDragY = 500;
    ++step;
    setup.scene->Draw(layer.rs, cnWidth, cnHeight);
  }
  state.counters["layouts"] = setup.scene->mLayouts;
}
BENCHMARK(BM_overlay_callout_preview)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  cCanvasTestModel model;
  return zef_bench::run_offscreen_with(model, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    const double image = reporter.MeanTime("BM_overlay_perspective_image");
    const double preview = reporter.MeanTime("BM_overlay_callout_preview");
    char note[96];
    std::snprintf(note, sizeof note, ", %.0f%% of the %.0f ms budget", 100 * image / cnBudgetMs,
                  cnBudgetMs);
    zef_bench::print_time_ratio(reporter, "overlay of a turned perspective-set image",
                                "BM_overlay_perspective_image", "BM_cairo_perspective_image", "cairo", "ms",
                                note);
    std::printf("callout preview while dragged: %.3f ms, %.0f%% of the %.0f ms budget, %.0f layout(s)\n",
                preview, 100 * preview / cnBudgetMs, cnBudgetMs,
                reporter.Counter("BM_overlay_callout_preview", "layouts"));
  });
}
