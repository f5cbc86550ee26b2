// Pictures entering the composition, against Qt's QImage doing the same work.
//
// Add: AddCapturedImage of a 3840 x 2160 opaque picture added from a file (no composer):
// the IMAGE entry with its framed display copy (the picture drawn at (2, 2) into a cleared
// 3844 x 2164 bitmap) and its reduced copy (1000 x 562, bilinear, framed: 1004 x 566), and
// the scene layout. Qt makes the same two pictures from the same pixels: QImage::copy of the
// framed rectangle (the frame filled with 0) and QImage::scaled to 1000 x 562
// (Qt::SmoothTransformation, its fast bilinear path) copied into its frame. Each side starts
// from its own copy of the source, made outside the timing.
//
// First canvas: 20 captures of 1280 x 720 in the composition, a new composition scene made
// and its first canvas picture drawn on a 1280 x 960 layer (the fitted view, as a composer
// opened on them shows first). Qt paints the same 20 pictures at the same fitted places on a
// new 1280 x 960 QImage with QPainter (SmoothPixmapTransform). The composer's widgets are not
// part of either side. Not quite like for like in quality: captures carry no reduced copy,
// so the scene shrinks each full picture through the renderer's resampling generator (every
// source pixel counts), where QPainter samples bilinearly.
//
// Prints both times and the ratios (above 1: the framework is faster).
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_canvas_view.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/scenes/com_view_place.h"
#include "composer/commands/com_compose_captures.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"

namespace {

constexpr int32_t cnWidth = 3840, cnHeight = 2160;
constexpr int32_t cnReducedW = 1000, cnReducedH = 562;
constexpr int32_t cnCaptures = 20;
constexpr int32_t cnCaptureW = 1280, cnCaptureH = 720;
constexpr int32_t cnLayerW = 1280, cnLayerH = 960;

// Opaque px32BGRA: smooth gradients with some noise, as a screenshot has both.
cBitmap* noisy_picture(int32_t width, int32_t height, uint32_t seed) {
  auto* b = new cBitmap(width, height, bmf_32BGRA);
  if (!b->Allocate(0, 0)) std::abort();
  std::mt19937 random(seed);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = b->ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      const int noise = int(random() % 32);
      row[4 * x] = uint8_t((x * 255 / width + noise) & 255);
      row[4 * x + 1] = uint8_t((y * 255 / height + noise) & 255);
      row[4 * x + 2] = uint8_t(((x ^ y) + seed) & 255);
      row[4 * x + 3] = 255;
    }
  }
  return b;
}

QImage as_qimage(cBitmap* bitmap) {
  QImage image(bitmap->Width(), bitmap->Height(), QImage::Format_ARGB32_Premultiplied);
  for (int32_t y = 0; y < bitmap->Height(); ++y)
    std::memcpy(image.scanLine(y), bitmap->ScanLine(y), size_t(bitmap->Width()) * 4);
  return image;
}

cBitmap* source_picture() {
  static cBitmap* picture = noisy_picture(cnWidth, cnHeight, 7);
  return picture;
}

// The program-wide settings and composition, made once.
void model_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    gCaptureCommons = rCaptureCommons::Create().release();
    composer_model_start();
    rComposition& c = *gCaptureCommons->composition;
    c.bc_useimg = false, c.wm_imguse = false, c.df_reflec = false;
    gCaptureCommons->ac_applyp = false;
  });
}

void clear_composition_list() {
  std::lock_guard hold(gCaptureLock);
  gCapture->Clear();
}

void BM_framework_add(benchmark::State& state) {
  model_once();
  for (auto _ : state) {
    state.PauseTiming();
    clear_composition_list();
    cBitmap* picture = source_picture()->Clone(cnWidth, cnHeight, bm_auto, 0, 0, 0, 0);
    state.ResumeTiming();
    AddCapturedImage(nullptr, picture,
                     {.cbox_r = cnWidth, .cbox_b = cnHeight, .is_capture = false, .show = false});
    benchmark::DoNotOptimize(gCapture->FirstEntry());
  }
  clear_composition_list();
}

void BM_qt_add(benchmark::State& state) {
  const QImage base = as_qimage(source_picture());
  for (auto _ : state) {
    state.PauseTiming();
    const QImage source = base.copy();
    state.ResumeTiming();
    const QImage framed = source.copy(-2, -2, cnWidth + 4, cnHeight + 4);
    const QImage reduced =
        source.scaled(cnReducedW, cnReducedH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .copy(-2, -2, cnReducedW + 4, cnReducedH + 4);
    benchmark::DoNotOptimize(framed.constBits());
    benchmark::DoNotOptimize(reduced.constBits());
  }
}

// The 20 captures, added as the capture routine adds them.
void captures_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    model_once();
    clear_composition_list();
    for (int32_t i = 0; i < cnCaptures; ++i) {
      cBitmap* picture = noisy_picture(cnCaptureW, cnCaptureH, uint32_t(i));
      AddCapturedImage(nullptr, picture,
                       {.cbox_r = cnCaptureW, .cbox_b = cnCaptureH, .is_capture = true, .show = false});
    }
  });
}

void BM_framework_first_canvas(benchmark::State& state) {
  captures_once();
  const int32_t sw = gCapture->scene_dx, sh = gCapture->scene_dy;
  for (auto _ : state) {
    TCaptureScene scene(nullptr, nullptr);
    scene.PublishView({.scene_width = sw, .scene_height = sh, .zoom = 100});
    cBitmap layer(cnLayerW, cnLayerH, bmf_32BGRA);
    if (!layer.Allocate(0, 0)) std::abort();
    cSurfaceBitmap surface;
    cRendererSurface rs;
    if (!surface.Bind(&layer, true) || !rs.Attach(&surface)) std::abort();
    scene.RenderCanvas(rs, cnLayerW, cnLayerH);
    rs.Detach();
    benchmark::DoNotOptimize(layer.ScanLine(0));
  }
}

void BM_qt_first_canvas(benchmark::State& state) {
  captures_once();
  std::vector<QImage> pictures;
  std::vector<QRectF> places;
  const int32_t sw = gCapture->scene_dx, sh = gCapture->scene_dy;
  const rViewPlace place = canvas_fit_place(sw, sh, cnLayerW, cnLayerH);
  const double scale = (place.x2 - place.x1) / sw;
  for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) {
    pictures.push_back(as_qimage(e->img_source.get()));
    places.emplace_back(place.x1 + e->offs_x * scale, place.y1 + e->offs_y * scale, e->dims_dx * scale,
                        e->dims_dy * scale);
  }
  for (auto _ : state) {
    QImage layer(cnLayerW, cnLayerH, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::white);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < pictures.size(); ++i) painter.drawImage(places[i], pictures[i]);
    painter.end();
    benchmark::DoNotOptimize(layer.constBits());
  }
}

BENCHMARK(BM_framework_add)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_add)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_first_canvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_first_canvas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    zef_bench::print_time_ratio(reporter, "add a 3840 x 2160 picture (framed and reduced copies)", "BM_framework_add",
                                "BM_qt_add", "QImage::copy+scaled", "ms");
    zef_bench::print_time_ratio(reporter, "first canvas of 20 captures, 1280 x 960", "BM_framework_first_canvas",
                                "BM_qt_first_canvas", "QPainter", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
