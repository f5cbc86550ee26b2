// One change of a current tool's attribute in the composer's "Tool" page, as a click in the
// colour page's palette makes it: the colour written into the callout tool's colour
// command, the change handler (the tool's cached values dropped, the tool marked changed,
// the buttons enabled) and the tool preview rendered again at the page's size, all in the
// offscreen composer window. Then one keystroke in the text page on a 30-line callout text
// (the memo's edit, the text stored, the handler, the text laid out and the preview
// rendered again). No peer does this work: each is held against a 16 ms frame, and the
// ratio lines give frame/change (above 1: the change fits into a frame).
// Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "bench/bench_compose_window.h"
#include "bench/bench_support.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "composer/window/form_compose.h"
#include "framework/zef_base_startup.h"
#include "platform/zef_platform_print.h"
#include "tools/editors/edit_attr_color.h"
#include "tools/editors/edit_attr_text.h"
#include "views/com_tool_attrs.h"

namespace {

constexpr double cnFrameMs = 16;
TEditAttrColor* gPage = nullptr;
TEditAttrText* gTextPage = nullptr;

void BM_change_window(benchmark::State& state) {
  uint32_t n = 0;
  for (auto _ : state) {
    gPage->PaletteClick((++n & 1) ? 0xFF00A000u : 0xFF0000A0u);
    QApplication::processEvents();
  }
}

// A letter typed, then taken back: every keystroke changes the text.
void BM_keystroke_window(benchmark::State& state) {
  uint32_t n = 0;
  QPlainTextEdit* memo = gTextPage->Memo();
  for (auto _ : state) {
    const bool type = (++n & 1) != 0;
    QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier, type ? "a" : "");
    QApplication::sendEvent(memo, &press);
    QApplication::processEvents();
  }
}

// The row of the first attribute of the kind in the window's current tool; -1 when none.
int32_t attr_row(TFormCompose& window, uint8_t kind) {
  int32_t row = 0;
  for (rToolAttr* a = window.Canvas()->ToolAttrs()->FirstAttr(); a; a = window.Canvas()->ToolAttrs()->NextAttr(a), ++row)
    if (a->mKind == kind) return row;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zef_bench::cComposeWindowRun run("tool_attr_change_bench");
  if (!run.Ready()) return 1;
  int status = 0;
  {
    auto window = std::make_unique<TFormCompose>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1280, 900);
    window->show();
    QApplication::processEvents();
    window->SelectPanel(PANEL_INFO);
    window->UseCanvasMode(CM_CALLOUT);
    const int32_t color = attr_row(*window, ATTR_COLOR);
    if (color >= 0) window->ToolTree()->setCurrentIndex(window->ToolTree()->model()->index(color, 1));
    QApplication::processEvents();
    gPage = dynamic_cast<TEditAttrColor*>(window->ToolEditor());
    if (!gPage) {
      std::fprintf(stderr, "the callout tool shows no colour page\n");
      status = 1;
    } else {
      benchmark::RegisterBenchmark("change/window", BM_change_window)->Unit(benchmark::kMillisecond);
      zef_bench::MeanReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
      const double ms = reporter.MeanTime("change/window");
      std::printf("\none colour change of the callout tool (write, handler, preview): %.3f ms, frame %.0f ms\n", ms,
                  cnFrameMs);
      if (ms > 0) std::printf("ratio framework/frame %.2f\n", cnFrameMs / ms);
    }
    const int32_t text = attr_row(*window, ATTR_CO_TEXT);
    if (status == 0 && text >= 0) {
      // The colour page goes when the text page opens: its run is not repeated.
      benchmark::ClearRegisteredBenchmarks();
      gPage = nullptr;
      window->ToolTree()->setCurrentIndex(window->ToolTree()->model()->index(text, 1));
      QApplication::processEvents();
      gTextPage = dynamic_cast<TEditAttrText*>(window->ToolEditor());
    }
    if (status == 0 && !gTextPage) {
      std::fprintf(stderr, "the callout tool shows no text page\n");
      status = 1;
    } else if (status == 0) {
      gTextPage->Load();
      QString lines;
      for (int i = 1; i <= 30; ++i) lines += QString("Line %1 of the callout\n").arg(i);
      gTextPage->Memo()->setPlainText(lines.chopped(1));
      gTextPage->Memo()->moveCursor(QTextCursor::End);
      QApplication::processEvents();
      benchmark::RegisterBenchmark("keystroke/window", BM_keystroke_window)->Unit(benchmark::kMillisecond);
      zef_bench::MeanReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
      const double ms = reporter.MeanTime("keystroke/window");
      std::printf("\none keystroke in a 30-line callout text (store, handler, layout, preview): %.3f ms, frame %.0f ms\n",
                  ms, cnFrameMs);
      if (ms > 0) std::printf("ratio framework/frame %.2f\n", cnFrameMs / ms);
    }
    window->close();
  }
  benchmark::Shutdown();
  return status;
}
