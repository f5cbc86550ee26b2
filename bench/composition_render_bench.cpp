// The composition scene's canvas pass against Cairo drawing the same picture, and the
// output's bilinear resample against Qt's QImage::scaled (Qt::SmoothTransformation).
//
// Canvas: TCaptureScene::RenderCanvas, the whole pass the render thread makes for every new
// picture (view matrix, background colour, the 50 objects of the object benchmark with their
// hit areas, a 6-pixel border, a text watermark and the dashed scene frame), on a 1920 x 1080
// layer that shows a 1920 x 1080 scene fitted (zoom 100); and in view-only mode at 800 %,
// where the layer is the scene's 800 % view and only the 1920 x 1080 window at its centre is
// drawn (the renderer's origin). Cairo draws the same picture on an ARGB32 image surface of
// the window's size: the same fitted mapping (cairo_translate and cairo_scale), the same
// background, objects (text by Pango, layouts made once), border, watermark text and dashed
// frame, clipped to its surface as ours is to its bitmap. Where the scene is shown smaller
// than 1:1, both sides draw the pictures from copies prepared at the size shown (the canvas
// keeps such reduced copies, a whole number of pixels each): the copy is stretched over the
// picture's box, which the view puts at fractional places and sizes, so both sample it
// bilinearly through the same mapping (Cairo: CAIRO_FILTER_BILINEAR, edges padded as the
// copies' frames pad them). The dashed frame is the canvas's four lines, each dashed from its
// own start and reaching into the margins as far as the view's margin. Reports the pass as a
// share of a 16 ms frame and the ratio to Cairo (above 1: the framework is faster).
//
// Canvas, resized: the fitted pass while the window is dragged narrower, four pixels more at
// each frame, from 1919 to 963 wide in 240 frames, so that the scene is shown at a new scale
// every frame and no glyph drawn before can be reused: the worst case for glyph coverage kept
// across frames. Each run is those 240 frames, so both sides draw the same frames whatever
// their speed; the pictures come from the copies made once for the full width.
//
// Resample: a 4000 x 3000 pre-multiplied scene image onto 1920 x 1080 with the scene's
// proportions kept and centred (1440 x 1080 between transparent bands), bilinear, as the
// output image's resampled mode does it (output_resample); Qt scales the same pixels with
// QImage::scaled (KeepAspectRatio, SmoothTransformation, Format_ARGB32_Premultiplied) and
// draws the result centred into a cleared 1920 x 1080 image, the same output.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_composition.h"
#include "bench/bench_pango.h"
#include "bench/bench_support.h"
#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/scenes/com_view_place.h"
#include "framework/render/context/zef_surface.h"

namespace {

using namespace zef_bench_composition;

constexpr int32_t cnSceneW = 1920, cnSceneH = 1080;
constexpr int32_t cnBorder = 6;
const char* const cnWatermark = "Composition benchmark";

// The layer of a zoom: the scene's view extent times the zoom, as the canvas makes it.
void layer_size(int32_t zoom, int32_t& w, int32_t& h) {
  const int32_t margin = int32_t(std::nearbyint(std::min(cnSceneW, cnSceneH) * 8.0 / 84.0));
  w = zoom == 1 ? cnWidth : (cnSceneW + 2 * margin) * zoom;
  h = zoom == 1 ? cnHeight : (cnSceneH + 2 * margin) * zoom;
}

struct rComposition50 {
  rComposition50() {
    scratch.Allocate(0, 0);
    scratch_surface.Bind(&scratch, true);
    rs.Attach(&scratch_surface);
    gCaptureCommons = rCaptureCommons::Create().release();
    composer_model_start();
    rComposition& c = *gCaptureCommons->composition;
    c.df_backgr = true, c.bc_useclr = true, c.bc_ibonly = false, c.df_bckclr = 0xFFF0F0F0u;
    c.df_border = true, c.bo_width = cnBorder, c.bo_color = 0xFF2060A0u, c.bo_rnduse = false;
    c.df_reflec = false;
    c.df_waterm = true, c.rs_outwtm = false, c.wm_txtuse = true, c.wm_text = cnWatermark;
    c.wm_fface = cnFace, c.wm_fsize = 24, c.wm_fattr = 0, c.wm_fcolor = 0x80000000u;
    c.wm_alhorz = 2, c.wm_alvert = 4, c.wm_padd_x = 10, c.wm_padd_y = 10;
    gCapture->scene_dx = cnSceneW, gCapture->scene_dy = cnSceneH;
    for (int kind = KIND_IMAGE; kind < KIND_COUNT; ++kind)
      for (int i = 0; i < cnPerKind; ++i) fill_entry(*gCapture->AppendEntry(), kind, i, rs, font, false);
  }
  ~rComposition50() {
    rs.Detach();
    composer_model_end();
    delete gCaptureCommons;
    gCaptureCommons = nullptr;
  }
  cBitmap scratch{8, 8, bmf_32BGRA};
  cSurfaceBitmap scratch_surface;
  cRendererSurface rs;
  cFontWinTT font;
};

// The window width of the next frame of a resizing drag, and the frames of one run.
constexpr int32_t cnResizedFrames = 240;
int32_t resized_width(int32_t& frame) { return cnWidth - 1 - 4 * (frame++ % cnResizedFrames); }

void framework_canvas(benchmark::State& state, bool resizing) {
  const auto zoom = int32_t(state.range(0));
  int32_t frames = 0;
  rComposition50 composition;
  TCaptureScene scene(nullptr, nullptr);
  scene.PublishView({.scene_width = cnSceneW, .scene_height = cnSceneH, .zoom = zoom * 100});
  int32_t lw, lh;
  layer_size(zoom, lw, lh);
  const rViewPlace place = canvas_fit_place(cnSceneW, cnSceneH, lw, lh);
  const double shown = (place.x2 - place.x1) / cnSceneW;
  if (shown < 1) {
    int i = 0;
    for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e))
      if (e->kind == CAP_IMAGE)
        e->img_reduced = picture(int32_t(std::nearbyint(e->dims_dx * shown)), int32_t(std::nearbyint(e->dims_dy * shown)),
                                 i++, true);
  }
  cBitmap bitmap(cnWidth, cnHeight, bmf_32BGRA);
  bitmap.Allocate(0, 0);
  cSurfaceBitmap surface;
  cRendererSurface rs;
  surface.Bind(&bitmap, true);
  // The window at the layer's centre.
  if (zoom != 1) rs.SetOrigin(-(lw - cnWidth) / 2, -(lh - cnHeight) / 2);
  rs.Attach(&surface);
  if (zoom != 1) rs.SetSkipInvisible(true);
  for (auto _ : state) {
    scene.RenderCanvas(rs, resizing ? resized_width(frames) : lw, lh);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  rs.Detach();
}

void cairo_canvas(benchmark::State& state, bool resizing) {
  const auto zoom = int32_t(state.range(0));
  int32_t frames = 0;
  int32_t lw, lh;
  layer_size(zoom, lw, lh);
  rViewPlace place = canvas_fit_place(cnSceneW, cnSceneH, lw, lh);
  const double ox = zoom == 1 ? 0 : -(lw - cnWidth) / 2, oy = zoom == 1 ? 0 : -(lh - cnHeight) / 2;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnWidth, cnHeight);
  PangoContext* context = bench_pango_context(cnTextSize);
  rCairoObjects objects(context);
  PangoLayout* watermark = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 24px");
  pango_layout_set_font_description(watermark, font);
  pango_layout_set_text(watermark, cnWatermark, -1);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(watermark, &tw, &th);
  double sx = (place.x2 - place.x1) / cnSceneW, sy = (place.y2 - place.y1) / cnSceneH;
  // The frame's lines run past the scene's corners by half the view's margin.
  double frame[4][4];
  auto frame_lines = [&] {
    const double m = std::min(place.x1, place.y1) / sx, w = cnSceneW, h = cnSceneH;
    const double lines[4][4] = {{-m / 2, -1, w + m / 2, -1},
                                {-m / 2, h + 1, w + m / 2, h + 1},
                                {-1, -m / 2, -1, h + m / 2},
                                {w + 1, -m / 2, w + 1, h + m / 2}};
    std::memcpy(frame, lines, sizeof frame);
  };
  frame_lines();
  std::vector<cairo_surface_t*> reduced;
  if (sx < 1)
    for (int i = 0; i < cnPerKind; ++i)
      reduced.push_back(cairo_picture(int32_t(std::nearbyint(cnPictureWidth * sx)),
                                      int32_t(std::nearbyint(cnPictureHeight * sy)), i));
  for (auto _ : state) {
    if (resizing) {
      place = canvas_fit_place(cnSceneW, cnSceneH, resized_width(frames), lh);
      sx = (place.x2 - place.x1) / cnSceneW, sy = (place.y2 - place.y1) / cnSceneH;
      frame_lines();
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_translate(cr, ox + place.x1, oy + place.y1);
    cairo_scale(cr, sx, sy);
    cairo_rectangle(cr, 0, 0, cnSceneW, cnSceneH);
    cairo_argb(cr, 0xFFF0F0F0u);
    cairo_fill(cr);
    for (int k = KIND_IMAGE; k < KIND_COUNT; ++k) {
      if (k != KIND_IMAGE || reduced.empty()) {
        cairo_draw_kind(cr, objects, k);
        continue;
      }
      for (int i = 0; i < cnPerKind; ++i) {
        double x, y;
        zef_bench_composition::place(k, i, x, y);
        cairo_surface_t* copy = reduced[size_t(i)];
        const int32_t rw = cairo_image_surface_get_width(copy), rh = cairo_image_surface_get_height(copy);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, double(cnPictureWidth) / rw, double(cnPictureHeight) / rh);
        cairo_set_source_surface(cr, copy, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, rw, rh);
        cairo_fill(cr);
        cairo_restore(cr);
      }
    }
    cairo_rectangle(cr, cnBorder / 2.0, cnBorder / 2.0, cnSceneW - cnBorder, cnSceneH - cnBorder);
    cairo_argb(cr, 0xFF2060A0u);
    cairo_set_line_width(cr, cnBorder);
    cairo_stroke(cr);
    cairo_argb(cr, 0x80000000u);
    cairo_move_to(cr, cnSceneW - 10 - tw, cnSceneH - 10 - th);
    pango_cairo_show_layout(cr, watermark);
    const double dashes[2] = {7, 7};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_width(cr, 2);
    cairo_argb(cr, 0xFF99CCFFu);
    for (const auto& e : frame) {
      cairo_move_to(cr, e[0], e[1]);
      cairo_line_to(cr, e[2], e[3]);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  for (cairo_surface_t* r : reduced) cairo_surface_destroy(r);
  pango_font_description_free(font);
  g_object_unref(watermark);
  cairo_surface_destroy(surface);
}

// ---- the resample ----

constexpr int32_t cnBigW = 4000, cnBigH = 3000;

void BM_framework_resample(benchmark::State& state) {
  tBitmap scene = picture(cnBigW, cnBigH, 3, false);
  cSurfaceBitmap surface;
  cRendererSurface rs;
  for (auto _ : state) {
    tCapBitmap out = output_resample(surface, rs, scene.get(), cnWidth, cnHeight, ASPECT_XMID_YMID,
                                     IMAGE_FILTER_BILINEAR, nullptr);
    if (!out) std::abort();
    benchmark::DoNotOptimize(out->ScanLine(0));
  }
}

void BM_qt_resample(benchmark::State& state) {
  tBitmap scene = picture(cnBigW, cnBigH, 3, false);
  const QImage source(scene->ScanLine(0), cnBigW, cnBigH, int(cnBigW * 4), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const QImage scaled = source.scaled(cnWidth, cnHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage out(cnWidth, cnHeight, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage((cnWidth - scaled.width()) / 2, (cnHeight - scaled.height()) / 2, scaled);
    painter.end();
    benchmark::DoNotOptimize(out.constBits());
  }
}

void BM_framework_canvas(benchmark::State& state) { framework_canvas(state, false); }
void BM_cairo_canvas(benchmark::State& state) { cairo_canvas(state, false); }
void BM_framework_canvas_resized(benchmark::State& state) { framework_canvas(state, true); }
void BM_cairo_canvas_resized(benchmark::State& state) { cairo_canvas(state, true); }

BENCHMARK(BM_framework_canvas)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_canvas)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_canvas_resized)->Arg(1)->Iterations(cnResizedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_canvas_resized)->Arg(1)->Iterations(cnResizedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_resample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_resample)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The pinned test fonts, so that both sides draw DejaVu Sans from the same files.
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    for (const char* arg : {"/1", "/8"}) {
      const double ms = reporter.MeanTime(std::string("BM_framework_canvas") + arg);
      char note[64];
      std::snprintf(note, sizeof note, ", %.0f%% of a %.0f ms frame", 100 * ms / cnFrameMs, cnFrameMs);
      zef_bench::print_time_ratio(reporter, std::string(arg) == "/1" ? "canvas pass, fitted" : "canvas pass, 800 % view",
                                  std::string("BM_framework_canvas") + arg, std::string("BM_cairo_canvas") + arg, "cairo",
                                  "ms", note);
    }
    zef_bench::print_time_ratio(reporter, "canvas pass, fitted, resized every frame", "BM_framework_canvas_resized/1",
                                "BM_cairo_canvas_resized/1", "cairo", "ms");
    zef_bench::print_time_ratio(reporter, "resample 4000 x 3000 to 1920 x 1080", "BM_framework_resample",
                                "BM_qt_resample", "QImage::scaled", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
