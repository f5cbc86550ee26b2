// The background picture of the scene, against Qt's QPainter doing the same work.
//
// For each placement (STRETCH, FILL, TILE, TILE_REFLECT, CENTER, CENTER_FILL) the
// preparation's drawing, background_image: a 200 x 150 opaque source placed on a new,
// cleared 1920 x 1080 pre-multiplied picture, bilinear, tiles offset by (-30, -20), the
// tile made (framed) from the source first. QPainter (raster engine, SmoothPixmapTransform)
// fills a new, cleared 1920 x 1080 ARGB32_Premultiplied QImage from the same pixels: a
// scaled drawImage for STRETCH, FILL and CENTER_FILL (at the same target rectangles),
// drawTiledPixmap with the same offset for TILE, drawTiledPixmap of a 2 x 2 block made with
// QImage::mirrored for TILE_REFLECT (Qt has no mirrored tiling), drawImage at its own size
// for CENTER. The QPixmap of the source is made inside the timing, as the tile is on ours.
// The framed and reduced copies of the finished picture that the preparation adds (and Qt
// has no counterpart of) are not measured.
//
// Prints both times and the ratios (above 1: the framework is faster).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "capture/records/com_composition_attr.h"
#include "composer/commands/com_background_prep.h"
#include "composer/commands/com_image_layout.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

constexpr int32_t cnSceneW = 1920, cnSceneH = 1080;
constexpr int32_t cnSourceW = 200, cnSourceH = 150;
constexpr int32_t cnOffsetX = -30, cnOffsetY = -20;

const char* const cnPlacementNames[6] = {"STRETCH", "FILL", "TILE", "TILE_REFLECT", "CENTER", "CENTER_FILL"};

// Opaque px32BGRA: a gradient with some noise, as a photo or texture has both.
const cBitmap& source_bitmap() {
  static cBitmap* made = [] {
    auto* b = new cBitmap(cnSourceW, cnSourceH, bmf_32BGRA);
    if (!b->Allocate(0, 0)) std::abort();
    std::mt19937 random(7);
    for (int32_t y = 0; y < cnSourceH; ++y) {
      uint8_t* row = b->ScanLine(y);
      for (int32_t x = 0; x < cnSourceW; ++x) {
        const int noise = int(random() % 24);
        row[4 * x] = uint8_t(x + noise), row[4 * x + 1] = uint8_t(y + noise), row[4 * x + 2] = uint8_t(x ^ y);
        row[4 * x + 3] = 255;
      }
    }
    return b;
  }();
  return *made;
}

// The same pixels for Qt (BGRA in memory is Format_ARGB32 on little-endian).
const QImage& source_image() {
  static const QImage image = [] {
    const cBitmap& b = source_bitmap();
    QImage made(cnSourceW, cnSourceH, QImage::Format_ARGB32_Premultiplied);
    for (int32_t y = 0; y < cnSourceH; ++y)
      std::memcpy(made.scanLine(y), const_cast<cBitmap&>(b).ScanLine(y), size_t(cnSourceW) * 4);
    return made;
  }();
  return image;
}

std::unique_ptr<rComposition> settings_for(uint8_t placement) {
  auto c = rComposition::Create();
  c->df_backgr = c->bc_useimg = true;
  c->bc_useclr = false;
  c->bc_imgapp = placement;
  c->bc_iofuse = true;
  c->bc_ioffsx = cnOffsetX;
  c->bc_ioffsy = cnOffsetY;
  return c;
}

void BM_framework(benchmark::State& state) {
  const uint8_t placement = uint8_t(state.range(0));
  const auto c = settings_for(placement);
  const cBitmap& source = source_bitmap();
  for (auto _ : state) {
    tCapBitmap image = background_image(source, *c, cnSceneW, cnSceneH);
    if (!image) state.SkipWithError("no picture");
    benchmark::DoNotOptimize(image.get());
  }
  state.SetLabel(cnPlacementNames[placement]);
}

void BM_qpainter(benchmark::State& state) {
  const uint8_t placement = uint8_t(state.range(0));
  const QImage& source = source_image();
  // The targets the framework's layout rules give, so both draw the same rectangles.
  const rBackgroundTile tile = background_tile({.src_dx = cnSourceW, .src_dy = cnSourceH, .mode = placement,
                                                .iofuse = true, .ioffsx = cnOffsetX, .ioffsy = cnOffsetY});
  const rImageDraw draw = background_single_draw(tile, placement, cnSceneW, cnSceneH);
  const QRectF target(draw.x, draw.y, draw.dx, draw.dy);
  const QRectF inner(draw.source.x - 2, draw.source.y - 2, draw.source.dx, draw.source.dy);
  for (auto _ : state) {
    QImage image(cnSceneW, cnSceneH, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (placement) {
      case IMG_TILE:
        painter.drawTiledPixmap(QRect(0, 0, cnSceneW, cnSceneH), QPixmap::fromImage(source),
                                QPoint(tile.off_x, tile.off_y));
        break;
      case IMG_TILE_REFLECT: {
        QImage block(cnSourceW * 2, cnSourceH * 2, QImage::Format_ARGB32_Premultiplied);
        QPainter blocker(&block);
        blocker.drawImage(0, 0, source);
        blocker.drawImage(cnSourceW, 0, source.mirrored(true, false));
        blocker.drawImage(0, cnSourceH, source.mirrored(false, true));
        blocker.drawImage(cnSourceW, cnSourceH, source.mirrored(true, true));
        blocker.end();
        painter.drawTiledPixmap(QRect(0, 0, cnSceneW, cnSceneH), QPixmap::fromImage(block),
                                QPoint(tile.off_x, tile.off_y));
        break;
      }
      default: painter.drawImage(target, source, inner); break;
    }
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
  state.SetLabel(cnPlacementNames[placement]);
}

BENCHMARK(BM_framework)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qpainter)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  QGuiApplication application(qt_argc, argv);
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    for (int placement = 0; placement < 6; ++placement) {
      const std::string arg = "/" + std::to_string(placement);
      zef_bench::print_time_ratio(reporter,
                                  std::string("background ") + cnPlacementNames[placement] + ", 200 x 150 on 1920 x 1080",
                                  "BM_framework" + arg, "BM_qpainter" + arg, "QPainter", "ms");
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
