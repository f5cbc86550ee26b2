// The composer's status displays over a composition of 500 objects (100 each of images,
// shapes, texts, lines and magnifiers), the 250th selected, as the canvas calls them on a
// selection, hover or zoom change: UpdateObjectMenu (the menu's 21 items prepared for the
// entry under the composition lock), UpdateHint (the status bar's line) and
// UpdateDimensionsInfo (the dimensions label and the output tab's caption), each in the
// offscreen composer window. Peer: the same results written bare, as a plain Qt window
// would: the rule routine and then the QAction / QLabel / QTabBar setters on widgets of
// their own, without the window's lookups, lock or label drawing. The dimensions caption
// stays the same between calls, as while the pointer hovers (both sides then skip the
// label's new layout; a changed caption costs the rich-text label one layout, about 40 us
// here). The budget of each is 1 ms. Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTabBar>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/bench_compose_window.h"
#include "bench/bench_offscreen.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/model/com_capture.h"
#include "composer/commands/com_compose_status.h"
#include "composer/window/form_compose.h"

namespace {

constexpr int32_t cnObjects = 500;
constexpr double cnBudgetMs = 1.0;

TFormCompose* gWindow = nullptr;
rCapEntry* gSelected = nullptr;

void fill_composition() {
  std::lock_guard hold(gCaptureLock);
  const uint8_t kinds[] = {CAP_IMAGE, CAP_SHAPE, CAP_TEXT, CAP_LINE, CAP_MAGN};
  for (int32_t i = 0; i < cnObjects; ++i) {
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = kinds[i % 5];
    e->dims_dx = 200;
    e->dims_dy = 100;
    e->offs_x = i;
    if (i == cnObjects / 2) gSelected = e;
  }
  gCapture->scene_dx = 1920;
  gCapture->scene_dy = 1080;
  gCapture->output_dx = 1920;
  gCapture->output_dy = 1080;
}

void BM_menu_window(benchmark::State& state) {
  for (auto _ : state) gWindow->UpdateObjectMenu(gSelected);
}

void BM_hint_window(benchmark::State& state) {
  for (auto _ : state) gWindow->UpdateHint();
}

void BM_dims_window(benchmark::State& state) {
  for (auto _ : state) gWindow->UpdateDimensionsInfo();
}

// The bare side's own widgets.
struct rBareWidgets {
  QMenu menu;
  std::vector<QAction*> items;
  QLabel hint, dims;
  QTabBar tabs;
  rBareWidgets() {
    for (int i = 0; i < 21; ++i) {
      QAction* a = menu.addAction(QString::number(i));
      a->setCheckable(true);
      items.push_back(a);
    }
    tabs.addTab("a");
    tabs.addTab("b");
  }
};

void BM_menu_bare(benchmark::State& state) {
  rBareWidgets w;
  for (auto _ : state) {
    const rObjectMenuState m = object_menu_state(*gCapture, *gSelected, {});
    const rMenuItemState* s[] = {&m.lock_object, &m.n5, &m.remove, &m.n12, &m.save_image_as, &m.replace_image,
                                 &m.crop_image, &m.reset_selection, &m.properties, &m.n8, &m.bring_to_front,
                                 &m.send_to_back, &m.move_up, &m.move_down, &m.setup_perspective,
                                 &m.reset_perspective, &m.n3, &m.reset_transformations, &m.n2, &m.use_reflection,
                                 &m.individual_reflection};
    for (int i = 0; i < 21; ++i) {
      w.items[size_t(i)]->setVisible(s[i]->visible);
      w.items[size_t(i)]->setEnabled(s[i]->enabled);
      w.items[size_t(i)]->setChecked(s[i]->checked);
    }
    w.items[8]->setText(QString::fromStdString(m.properties_caption));
    w.items[4]->setText(QString::fromStdString(m.save_image_caption));
  }
}

void BM_hint_bare(benchmark::State& state) {
  rBareWidgets w;
  for (auto _ : state) {
    const std::string hint = compose_hint({.list_empty = false, .selected = gSelected, .mode = CM_EDIT});
    w.hint.setText(QString::fromStdString(hint));
  }
}

void BM_dims_bare(benchmark::State& state) {
  rBareWidgets w;
  for (auto _ : state) {
    const rDimensionsText t = dimensions_text({.scene_dx = gCapture->scene_dx,
                                               .scene_dy = gCapture->scene_dy,
                                               .output_dx = gCapture->output_dx,
                                               .output_dy = gCapture->output_dy,
                                               .view_dx = 900,
                                               .view_dy = 506,
                                               .selected = gSelected});
    w.dims.setText(QString::fromStdString(t.info));
    w.tabs.setTabText(1, QString::fromStdString(t.preview_caption));
  }
}

}  // namespace

// The composer window over the 500 objects, the 250th selected in the edit mode.
struct rStatusModel {
  zef_bench::cComposeWindowBench bench;

  void Start() {
    gWindow = &bench.Open(fill_composition);
    gWindow->Canvas()->SetMode(CM_EDIT);
    gWindow->Canvas()->Select(gSelected, nullptr);
    benchmark::RegisterBenchmark("menu/window", BM_menu_window)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("menu/bare", BM_menu_bare)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hint/window", BM_hint_window)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hint/bare", BM_hint_bare)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("dims/window", BM_dims_window)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("dims/bare", BM_dims_bare)->Unit(benchmark::kMicrosecond);
  }
  void End() {
    bench.Close();
    gWindow = nullptr;
  }
};

int main(int argc, char** argv) {
  rStatusModel model;
  return zef_bench::run_offscreen_with(model, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    std::printf("\n%d objects, the 250th selected (window / bare, microseconds; budget %.0f ms each):\n", cnObjects,
                cnBudgetMs);
    for (const char* what : {"menu", "hint", "dims"}) {
      const double us = reporter.MeanTime(std::string(what) + "/window");
      std::printf("  %-5s %.2f / %.2f  %s\n", what, us, reporter.MeanTime(std::string(what) + "/bare"),
                  us <= cnBudgetMs * 1000 ? "within" : "over");
    }
  });
}
