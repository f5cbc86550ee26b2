// Two status-bar changes of the offscreen composer window (1280 x 900), each against a 16 ms
// frame:
// - a skin change: ApplySkinColors over the whole window (shared colours derived, the window's
//   palette, own tool bars, labels, headings and colour buttons recoloured, the menu
//   gradients dropped; the backdrop and tool scenes asked to render again), with the repaint
//   it causes. Peer: what a plain Qt program does to recolour, the same window given a
//   palette of the same colours (setPalette), with the repaint that causes. Both are mostly
//   that repaint of the whole window.
// - a canvas-pattern change: CanvasPatternClick and the wait until the backdrop's render
//   thread has drawn the new pattern over the canvas and the tool preview has been drawn
//   again. Peer: QPainter filling a QImage of the canvas's size and one of the tool view's
//   with a 16 x 16 checker brush, as a plain Qt widget would draw its background.
// Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cstdio>
#include <memory>

#include "bench/bench_compose_window.h"
#include "bench/bench_offscreen.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/window/form_compose.h"
#include "controls/scenes/qln_scene.h"
#include "controls/scenes/qln_skin.h"

namespace {

constexpr double cnFrameMs = 16;
TFormCompose* gWindow = nullptr;

// Two skins with different bar colours, so that every change recolours.
rSkin bench_skin(const char* name, uint32_t fill, uint32_t line) {
  rSkin skin(name);
  skin.Set(SKIN_BUTTON, SKIN_NORMAL, 1, fill);
  skin.Set(SKIN_BUTTON, SKIN_NORMAL, 2, line);
  return skin;
}

void BM_skin_window(benchmark::State& state) {
  const rSkin skins[2] = {bench_skin("Dusk", 0x00504030u, 0x00201810u), bench_skin("Dawn", 0x00D0E0F0u, 0x00607080u)};
  int32_t at = 0;
  for (auto _ : state) {
    skin_set_current(skins[at ^= 1]);
    gWindow->ApplySkinColors(true);
    QApplication::processEvents();
  }
}

void BM_skin_qt(benchmark::State& state) {
  const QColor colours[2][3] = {{QColor(0x30, 0x40, 0x50), QColor(0x10, 0x18, 0x20), QColor(0x70, 0x80, 0x90)},
                                {QColor(0xF0, 0xE0, 0xD0), QColor(0x80, 0x70, 0x60), QColor(0xC0, 0xC0, 0xC0)}};
  int32_t at = 0;
  for (auto _ : state) {
    at ^= 1;
    QPalette palette = gWindow->palette();
    palette.setColor(QPalette::Window, colours[at][0]);
    palette.setColor(QPalette::Button, colours[at][1]);
    palette.setColor(QPalette::Highlight, colours[at][2]);
    gWindow->setPalette(palette);
    QApplication::processEvents();
  }
}

void BM_canvas_window(benchmark::State& state) {
  TRenderingScene* backdrop = gWindow->BackdropScene();
  int32_t at = 0;
  for (auto _ : state) {
    gWindow->CanvasPatternClick((at ^= 1) ? 1 : 7);
    while (backdrop->HasPendingOrders() || backdrop->IsBusy()) QApplication::processEvents();
  }
}

void BM_canvas_qt(benchmark::State& state) {
  const QSize canvas = gWindow->Canvas()->size();
  QImage back(canvas, QImage::Format_ARGB32_Premultiplied);
  QImage tool(QSize(220, 120), QImage::Format_ARGB32_Premultiplied);
  QPixmap tile(16, 16);
  tile.fill(Qt::white);
  {
    QPainter painter(&tile);
    painter.fillRect(0, 0, 8, 8, QColor(230, 230, 230));
    painter.fillRect(8, 8, 8, 8, QColor(230, 230, 230));
  }
  for (auto _ : state) {
    for (QImage* target : {&back, &tool}) {
      QPainter painter(target);
      painter.fillRect(target->rect(), QBrush(tile));
    }
    benchmark::DoNotOptimize(back.constBits());
  }
}

// The composer window, standing while the benchmarks run.
struct rSkinCanvasModel {
  zef_bench::cComposeWindowBench bench;

  void Start() {
    gWindow = &bench.Open();
    benchmark::RegisterBenchmark("skin/window", BM_skin_window)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("skin/qt_palette", BM_skin_qt)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("canvas/window", BM_canvas_window)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("canvas/qt_painter", BM_canvas_qt)->Unit(benchmark::kMillisecond);
  }
  void End() {
    bench.Close();
    gWindow = nullptr;
    skin_set_current(rSkin());
  }
};

}  // namespace

int main(int argc, char** argv) {
  rSkinCanvasModel model;
  return zef_bench::run_offscreen_with(model, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    const double skin = reporter.MeanTime("skin/window"), canvas = reporter.MeanTime("canvas/window");
    std::printf("skin change %.2f ms (Qt palette %.2f ms), %s the %.0f ms frame\n", skin,
                reporter.MeanTime("skin/qt_palette"), skin <= cnFrameMs ? "within" : "over", cnFrameMs);
    std::printf("canvas pattern with its re-render %.2f ms (QPainter fill %.2f ms), %s the %.0f ms frame\n", canvas,
                reporter.MeanTime("canvas/qt_painter"), canvas <= cnFrameMs ? "within" : "over", cnFrameMs);
    std::printf("ratio framework/qt_palette %.2f\n", reporter.MeanTime("skin/qt_palette") / skin);
    std::printf("ratio framework/qt_painter %.2f\n", reporter.MeanTime("canvas/qt_painter") / canvas);
  });
}
