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

#include "bench/bench_compose_window.h"
#include "bench/bench_offscreen.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/window/form_compose.h"
#include "tools/editors/edit_attr_color.h"
#include "tools/editors/edit_attr_text.h"
#include "views/com_tool_attrs.h"

namespace {

constexpr double cnFrameMs = 16;
TFormCompose* gWindow = nullptr;

// Opens the page of the first attribute of the kind in the current tool; null when there is
// none or the page is not of the class.
template <class tPage>
tPage* open_page(uint8_t kind) {
  int32_t row = 0;
  for (rToolAttr* a = gWindow->Canvas()->ToolAttrs()->FirstAttr(); a; a = gWindow->Canvas()->ToolAttrs()->NextAttr(a), ++row) {
    if (a->mKind != kind) continue;
    gWindow->ToolTree()->setCurrentIndex(gWindow->ToolTree()->model()->index(row, 1));
    QApplication::processEvents();
    return dynamic_cast<tPage*>(gWindow->ToolEditor());
  }
  return nullptr;
}

void BM_change_window(benchmark::State& state) {
  TEditAttrColor* page = open_page<TEditAttrColor>(ATTR_COLOR);
  if (!page) {
    state.SkipWithError("the callout tool shows no colour page");
    return;
  }
  uint32_t n = 0;
  for (auto _ : state) {
    page->PaletteClick((++n & 1) ? 0xFF00A000u : 0xFF0000A0u);
    QApplication::processEvents();
  }
}

// A letter typed, then taken back: every keystroke changes the text.
void BM_keystroke_window(benchmark::State& state) {
  TEditAttrText* page = open_page<TEditAttrText>(ATTR_CO_TEXT);
  if (!page) {
    state.SkipWithError("the callout tool shows no text page");
    return;
  }
  page->Load();
  QString lines;
  for (int i = 1; i <= 30; ++i) lines += QString("Line %1 of the callout\n").arg(i);
  QPlainTextEdit* memo = page->Memo();
  memo->setPlainText(lines.chopped(1));
  memo->moveCursor(QTextCursor::End);
  QApplication::processEvents();
  uint32_t n = 0;
  for (auto _ : state) {
    const bool type = (++n & 1) != 0;
    QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier, type ? "a" : "");
    QApplication::sendEvent(memo, &press);
    QApplication::processEvents();
  }
}

// The composer window in the callout mode with the "Tool" page shown.
struct rToolAttrModel {
  zef_bench::cComposeWindowBench bench;

  void Start() {
    gWindow = &bench.Open();
    gWindow->SelectPanel(PANEL_INFO);
    gWindow->UseCanvasMode(CM_CALLOUT);
    benchmark::RegisterBenchmark("change/window", BM_change_window)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("keystroke/window", BM_keystroke_window)->Unit(benchmark::kMillisecond);
  }
  void End() {
    bench.Close();
    gWindow = nullptr;
  }
};

}  // namespace

int main(int argc, char** argv) {
  rToolAttrModel model;
  return zef_bench::run_offscreen_with(model, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    const double change = reporter.MeanTime("change/window"), keystroke = reporter.MeanTime("keystroke/window");
    std::printf("\n");
    if (change > 0)
      std::printf("one colour change of the callout tool (write, handler, preview): framework %.3f ms, frame %.0f ms, "
                  "ratio framework/frame %.2f\n",
                  change, cnFrameMs, cnFrameMs / change);
    if (keystroke > 0)
      std::printf("one keystroke in a 30-line callout text (store, handler, layout, preview): framework %.3f ms, frame "
                  "%.0f ms, ratio framework/frame %.2f\n",
                  keystroke, cnFrameMs, cnFrameMs / keystroke);
  });
}
