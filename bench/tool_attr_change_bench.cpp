// One change of a current tool's attribute in the composer's "Tool" page, as a click in the
// colour page's palette makes it: the colour written into the callout tool's colour
// command, the change handler (the tool's cached values dropped, the tool marked changed,
// the buttons enabled) and the tool preview rendered again at the page's size, all in the
// offscreen composer window. No peer does this work: it is held against a 16 ms frame, and
// the last line gives the ratio frame/change (above 1: the change fits into a frame).
// Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "bench/bench_compose_window.h"
#include "bench/bench_offscreen.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "composer/window/form_compose.h"
#include "tools/editors/edit_attr_color.h"
#include "views/com_tool_attrs.h"

namespace {

constexpr double cnFrameMs = 16;
TEditAttrColor* gPage = nullptr;

void BM_change_window(benchmark::State& state) {
  uint32_t n = 0;
  for (auto _ : state) {
    gPage->PaletteClick((++n & 1) ? 0xFF00A000u : 0xFF0000A0u);
    QApplication::processEvents();
  }
}

}  // namespace

// The composer window in the callout mode, the colour page of the tool's first colour open.
struct rToolAttrModel {
  zef_bench::cComposeWindowBench bench;

  void Start() {
    TFormCompose& window = bench.Open();
    window.SelectPanel(PANEL_INFO);
    window.UseCanvasMode(CM_CALLOUT);
    int32_t row = 0, color = -1;
    for (rToolAttr* a = window.Canvas()->ToolAttrs()->FirstAttr(); a; a = window.Canvas()->ToolAttrs()->NextAttr(a), ++row)
      if (a->mKind == ATTR_COLOR && color < 0) color = row;
    if (color >= 0) window.ToolTree()->setCurrentIndex(window.ToolTree()->model()->index(color, 1));
    QApplication::processEvents();
    gPage = dynamic_cast<TEditAttrColor*>(window.ToolEditor());
    if (!gPage) {
      std::fprintf(stderr, "the callout tool shows no colour page\n");
      std::exit(1);
    }
    benchmark::RegisterBenchmark("change/window", BM_change_window)->Unit(benchmark::kMillisecond);
  }
  void End() {
    gPage = nullptr;
    bench.Close();
  }
};

int main(int argc, char** argv) {
  rToolAttrModel model;
  return zef_bench::run_offscreen_with(model, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    const double ms = reporter.MeanTime("change/window");
    std::printf("\none colour change of the callout tool (write, handler, preview): %.3f ms, frame %.0f ms\n", ms,
                cnFrameMs);
    if (ms > 0) std::printf("ratio framework/frame %.2f\n", cnFrameMs / ms);
  });
}
