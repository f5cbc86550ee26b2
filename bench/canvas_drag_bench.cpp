// One step of dragging an image over the 50 objects of the composition benchmarks at
// 1920 x 1080: the canvas's move handler (the scene point under the pointer, the entry's new
// place written under the composition lock, the overlay asked to render) and the overlay's
// picture of the moved image (its translucent outline, the crop guides and grab areas, the
// dashed frame and the handles, each recorded into its hit region). The aim is a 16 ms
// frame.
//
// The peer is Cairo on an image surface of the same 32-bit pixels doing the same step: the
// image's new place and the same picture under the same mapping (the transparent clear,
// the picture at alpha 100, the invisible grab lines and squares, the dashed guides and
// frame, the circles, squares and lines of the handles); Cairo records no hit areas. The
// ratio is Cairo's time over ours (above 1: ours is faster).
//
// One frame of that drag on the canvas of a 1920 x 1080 window: the move, the overlay
// rendered into its layer and the window's picture made from the backdrop, the composition
// (the 50 objects with their shadows, drawn once) and the overlay. The canvas keeps the
// composite under the overlay and composes again only the overlay's old and new boxes (the
// line "whole composition" composes every layer over the window at each frame, as it did
// before, for reference). The peer is Cairo doing the same frame as a Cairo program would:
// the overlay's surface cleared where it drew last, the step drawn, and the window's surface
// given the kept composite and the overlay over it in the old and new boxes of the
// overlay's drawing, which the program knows from its geometry.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/bench_composition.h"
#include "bench/bench_offscreen.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/scenes/com_view_place.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "tests/composer/canvas/com_recording_composer.h"

namespace {

using namespace zef_bench_composition;

// The dragged image: the third of the images' band.
constexpr int cnDragged = 2;
// The pointer's steps: to and fro over 200 layer pixels.
constexpr int32_t cnSweep = 200;

struct rDragLayer {
  rDragLayer() : bitmap(new cBitmap(cnWidth, cnHeight, bmf_32BGRA)) {
    bitmap->Allocate(cnWidth, cnHeight);
    surface.Bind(bitmap.get(), true);
    rs.Attach(&surface);
  }
  tBitmap bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
};

// The 50 objects on a 1920 x 1080 scene, the canvas fitted to a 1920 x 1080 view, the
// overlay, and a press on the dragged image's body.
struct rDragSetup {
  explicit rDragSetup(bool shadows = false) {
    cBitmap scratch(8, 8, bmf_32BGRA);
    scratch.Allocate(8, 8);
    cSurfaceBitmap surface;
    cRendererSurface rs;
    cFontWinTT font;
    surface.Bind(&scratch, true);
    rs.Attach(&surface);
    {
      std::lock_guard hold(gCaptureLock);
      gCapture->scene_dx = cnWidth, gCapture->scene_dy = cnHeight;
      for (int kind = KIND_IMAGE; kind < KIND_COUNT; ++kind)
        for (int i = 0; i < cnPerKind; ++i) {
          rCapEntry* e = gCapture->AppendEntry();
          fill_entry(*e, kind, i, rs, font, shadows);
          e->cbox_r = int32_t(e->dims_dx), e->cbox_b = int32_t(e->dims_dy);
          if (kind == KIND_IMAGE && i == cnDragged) dragged = e;
        }
    }
    rs.Detach();
    control = std::make_unique<TCaptureControl>(nullptr, &composer);
    scene = std::make_unique<TEditScene>(control.get());
    control->SetScenes(nullptr, scene.get(), nullptr);
    control->TakeSceneSize();
    control->SetZoom(100, cnWidth, cnHeight, false);
    control->SetMode(CM_EDIT);
    control->Select(dragged, nullptr);
    // The body where the view shows it, as the composition's drawing records it.
    double x1 = dragged->offs_x, y1 = dragged->offs_y, x2 = x1 + dragged->dims_dx, y2 = y1 + dragged->dims_dy;
    const rAffineMatrix m = control->SceneToContent();
    matrix_transform_point(m, x1, y1);
    matrix_transform_point(m, x2, y2);
    dragged->hit_body = std::make_unique<cHitTest>();
    rDragLayer body;
    body.rs.Rectangle(dragged->hit_body.get(), x1, y1, x2, y2);
    start_x = int32_t((x1 + x2) / 2), start_y = int32_t((y1 + y2) / 2);
    control->HoverAt(start_x, start_y, start_x, start_y, false, false);
    control->LeftDown(control->PointerAt(start_x, start_y, false, false));
  }
  ~rDragSetup() {
    control->CaptureChanged(true);
    scene.reset();
    control.reset();
    std::lock_guard hold(gCaptureLock);
    while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
  }
  cRecordingComposer composer;
  std::unique_ptr<TCaptureControl> control;
  std::unique_ptr<TEditScene> scene;
  rCapEntry* dragged = nullptr;
  int32_t start_x = 0, start_y = 0;
};

void BM_drag_step(benchmark::State& state) {
  rDragSetup setup;
  if (!setup.control->mDragging) state.SkipWithError("the press did not start a drag");
  rDragLayer layer;
  int32_t step = 0;
  for (auto _ : state) {
    const int32_t dx = 1 + step % cnSweep;
    ++step;
    setup.control->PointerMove(setup.control->PointerAt(setup.start_x + dx, setup.start_y + dx / 3, false, false));
    setup.scene->Draw(layer.rs, cnWidth, cnHeight);
  }
  state.counters["moved"] = setup.control->mMoved ? 1 : 0;
}
BENCHMARK(BM_drag_step)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The backdrop and the composition, layers under the overlay: a grey window and the 50
// objects with their shadows drawn once.
class cFlatLayer : public TRenderingSceneDirect {
public:
  void Render(int32_t, int32_t) override { Renderer()->ClearRGBA(0xDC, 0xDC, 0xDC, 0xFF); }
};
class cCompositionLayer : public TRenderingSceneDirect {
public:
  cCompositionLayer() : scene(nullptr, nullptr) {
    scene.PublishView({.scene_width = cnWidth, .scene_height = cnHeight, .zoom = 100});
  }
  void Render(int32_t width, int32_t height) override { scene.RenderCanvas(*Renderer(), width, height); }
  TCaptureScene scene;
};

// The drag's setup on a canvas of the window's size with the three layers.
struct rFrameSetup {
  explicit rFrameSetup(bool kept) : drag(true) {
    rDragSetup& d = drag;
    d.control->resize(cnWidth, cnHeight);
    d.control->SetKeepUnderTop(kept);
    d.scene->SetKeepDrawnBox(kept);
    d.control->AddLayer(0, 0, cnWidth, cnHeight, &backdrop, false, true);
    d.control->AddLayer(0, 0, cnWidth, cnHeight, &composition, false, false);
    d.control->AddLayer(0, 0, cnWidth, cnHeight, d.scene.get(), true, false);
    d.control->Compose();
  }
  ~rFrameSetup() { drag.control->ClearLayers(false); }
  rDragSetup drag;
  cFlatLayer backdrop;
  cCompositionLayer composition;
};

void drag_frames(benchmark::State& state, bool kept) {
  rFrameSetup setup(kept);
  TCaptureControl& control = *setup.drag.control;
  if (!control.mDragging) state.SkipWithError("the press did not start a drag");
  int32_t step = 0, in_part = 0;
  for (auto _ : state) {
    const int32_t dx = 1 + step % cnSweep;
    ++step;
    control.PointerMove(control.PointerAt(setup.drag.start_x + dx, setup.drag.start_y + dx / 3, false, false));
    control.Compose();
    in_part += control.LastComposedInPart() ? 1 : 0;
  }
  state.counters["in_part"] = double(in_part) / double(std::max(step, 1));
}
void BM_drag_frame(benchmark::State& state) { drag_frames(state, true); }
BENCHMARK(BM_drag_frame)->Unit(benchmark::kMillisecond)->Repetitions(3);
void BM_drag_frame_whole(benchmark::State& state) { drag_frames(state, false); }
BENCHMARK(BM_drag_frame_whole)->Unit(benchmark::kMillisecond)->Repetitions(3);

void cairo_handle_circle(cairo_t* cr, double x, double y, double r, double pen) {
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_set_line_width(cr, pen);
  cairo_stroke(cr);
}

// The overlay's picture of the image at (x, y) of the scene, under the fitted view's mapping
// (left, top, scale): what BM_drag_step's overlay draws. The box of the window it draws in,
// from the geometry: the crop guides reach furthest, a line's width beyond.
struct rCairoStep {
  double left = 0, top = 0, s = 1;
  double x0 = 0, y0 = 0;  // the image's place before the drag
  // The same fitted view of the 1920 x 1080 scene as the canvas's.
  static rCairoStep Fitted() {
    const rViewPlace view = canvas_fit_place(cnWidth, cnHeight, cnWidth, cnHeight);
    rCairoStep step{.left = view.x1, .top = view.y1, .s = (view.x2 - view.x1) / cnWidth};
    place(KIND_IMAGE, cnDragged, step.x0, step.y0);
    return step;
  }
  // The image's place after the move of a step: the pointer's travel in scene units, whole
  // units for an unturned image.
  void Move(int32_t step, double& x, double& y) const {
    const int32_t dx = 1 + step % cnSweep;
    x = std::nearbyint(x0 + dx / s), y = std::nearbyint(y0 + (dx / 3) / s);
  }
  void Draw(cairo_t* cr, cairo_surface_t* image, double x, double y) const {
    const double w = cnPictureWidth, h = cnPictureHeight;
    cairo_save(cr);
    cairo_translate(cr, left, top);
    cairo_scale(cr, s, s);
    const double px = 1 / s, G = 7 * px, E = 20 * px, R = 8 * px, Q = 6 * px, V = 4.5 * px, D = 3 * px;
    // The outline: the picture at alpha 100.
    cairo_set_source_surface(cr, image, x, y);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, 100 / 255.0);
    cairo_reset_clip(cr);
    // The crop's grab lines and corners, invisible.
    cairo_set_source_rgba(cr, 1, 1, 1, 1 / 255.0);
    cairo_set_line_width(cr, 2.5 * px);
    const double lines[4][4] = {{x - E, y, x + w + E, y}, {x, y - E, x, y + h + E}, {x + w, y - E, x + w, y + h + E},
                                {x - E, y + h, x + w + E, y + h}};
    for (const auto& l : lines) {
      cairo_move_to(cr, l[0], l[1]);
      cairo_line_to(cr, l[2], l[3]);
      cairo_stroke(cr);
    }
    const double corners[4][2] = {{x, y}, {x + w - E, y}, {x, y + h - E}, {x + w - E, y + h - E}};
    for (const auto& c : corners) cairo_rectangle(cr, c[0], c[1], E, E);
    cairo_fill(cr);
    // The crop guides, blue and dashed (nothing is cut).
    const double dash[2] = {5 * px, 5 * px};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1.5 * px);
    cairo_set_source_rgb(cr, 0, 0, 1);
    for (const auto& l : lines) {
      cairo_move_to(cr, l[0], l[1]);
      cairo_line_to(cr, l[2], l[3]);
      cairo_stroke(cr);
    }
    // The frame.
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, x - G, y - G, w + 2 * G, h + 2 * G);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // Rotate, delete, resize and menu.
    cairo_handle_circle(cr, x - G, y - G, R, px);
    cairo_arc(cr, x - G, y - G, D, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_handle_circle(cr, x + w + G, y - G, R, px);
    cairo_move_to(cr, x + w + G - D, y - G - D);
    cairo_line_to(cr, x + w + G + D, y - G + D);
    cairo_move_to(cr, x + w + G + D, y - G - D);
    cairo_line_to(cr, x + w + G - D, y - G + D);
    cairo_stroke(cr);
    const double boxes[2][4] = {{x + w + G - Q, y + h + G - Q, 2 * Q, 2 * Q}, {x - G - Q, y + h + G - Q, 2 * Q, 3 * Q}};
    for (const auto& r : boxes) {
      cairo_rectangle(cr, r[0], r[1], r[2], r[3]);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 1, 0, 0);
      cairo_stroke(cr);
    }
    for (double d : {-D, 0.0, D, Q, 3 * D}) {
      cairo_move_to(cr, x - G - V, y + h + G + d);
      cairo_line_to(cr, x - G + V, y + h + G + d);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_rectangle_int_t Box(double x, double y) const {
    const double reach = 22 / s;  // the crop guides' 20 pixels and a line
    const double x1 = std::floor(left + s * (x - reach)), y1 = std::floor(top + s * (y - reach));
    const double x2 = std::ceil(left + s * (x + cnPictureWidth + reach));
    const double y2 = std::ceil(top + s * (y + cnPictureHeight + reach));
    return {int(x1), int(y1), int(x2 - x1), int(y2 - y1)};
  }
};

// A Cairo surface over a bitmap's pixels.
cairo_surface_t* cairo_over(cBitmap& bitmap) {
  return cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap.ScanLine(0)), CAIRO_FORMAT_ARGB32,
                                             cnWidth, cnHeight, int(bitmap.ScanLine(1) - bitmap.ScanLine(0)));
}

void BM_cairo_drag_step(benchmark::State& state) {
  rDragLayer layer;
  cairo_surface_t* surface = cairo_over(*layer.bitmap);
  cairo_t* cr = cairo_create(surface);
  cairo_surface_t* image = cairo_picture(cnPictureWidth, cnPictureHeight, cnDragged);
  const rCairoStep draw = rCairoStep::Fitted();
  int32_t step = 0;
  for (auto _ : state) {
    double x, y;
    draw.Move(step++, x, y);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    draw.Draw(cr, image, x, y);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(image);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_cairo_drag_step)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_cairo_drag_frame(benchmark::State& state) {
  rDragLayer overlay, window, under;
  // The kept composite: opaque, a grey standing for the 50 objects (what it shows costs the
  // frame nothing).
  for (int32_t y = 0; y < cnHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(under.bitmap->ScanLine(y));
    std::fill(row, row + cnWidth, 0xFFDCDCDCu);
  }
  cairo_surface_t* overlay_surface = cairo_over(*overlay.bitmap);
  cairo_surface_t* window_surface = cairo_over(*window.bitmap);
  cairo_surface_t* under_surface = cairo_over(*under.bitmap);
  cairo_t* cr = cairo_create(overlay_surface);
  cairo_t* wr = cairo_create(window_surface);
  cairo_surface_t* image = cairo_picture(cnPictureWidth, cnPictureHeight, cnDragged);
  const rCairoStep draw = rCairoStep::Fitted();
  cairo_set_source_surface(wr, under_surface, 0, 0);
  cairo_paint(wr);
  cairo_rectangle_int_t last{0, 0, 0, 0};
  int32_t step = 0;
  for (auto _ : state) {
    double x, y;
    draw.Move(step++, x, y);
    // The overlay: cleared where it drew, drawn anew.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, last.x, last.y, last.width, last.height);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    draw.Draw(cr, image, x, y);
    cairo_surface_flush(overlay_surface);
    // The window: the kept composite and the overlay in the old and new boxes.
    const cairo_rectangle_int_t now = draw.Box(x, y);
    cairo_region_t* damage = cairo_region_create_rectangle(&now);
    cairo_region_union_rectangle(damage, &last);
    cairo_rectangle_int_t box;
    cairo_region_get_extents(damage, &box);
    cairo_region_destroy(damage);
    cairo_rectangle(wr, box.x, box.y, box.width, box.height);
    cairo_clip(wr);
    cairo_set_operator(wr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(wr, under_surface, 0, 0);
    cairo_paint(wr);
    cairo_set_operator(wr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(wr, overlay_surface, 0, 0);
    cairo_paint(wr);
    cairo_reset_clip(wr);
    cairo_surface_flush(window_surface);
    last = now;
  }
  cairo_surface_destroy(image);
  cairo_destroy(wr);
  cairo_destroy(cr);
  cairo_surface_destroy(under_surface);
  cairo_surface_destroy(window_surface);
  cairo_surface_destroy(overlay_surface);
}
BENCHMARK(BM_cairo_drag_frame)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  cCanvasTestModel model;
  return zef_bench::run_offscreen_with(model, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    const double step = reporter.MeanTime("BM_drag_step");
    char note[96];
    std::snprintf(note, sizeof note, ", %.0f%% of the %.0f ms frame", 100 * step / cnFrameMs, cnFrameMs);
    zef_bench::print_time_ratio(reporter, "drag step of an image over 50 objects", "BM_drag_step",
                                "BM_cairo_drag_step", "cairo", "ms", note);
    const double frame = reporter.MeanTime("BM_drag_frame");
    std::snprintf(note, sizeof note, ", %.0f%% of the %.0f ms frame", 100 * frame / cnFrameMs, cnFrameMs);
    zef_bench::print_time_ratio(reporter, "drag frame on a 1920 x 1080 canvas", "BM_drag_frame",
                                "BM_cairo_drag_frame", "cairo", "ms", note);
    zef_bench::print_time_ratio(reporter, "reference: drag frame, whole composition", "BM_drag_frame_whole",
                                "BM_cairo_drag_frame", "cairo", "ms");
  });
}
