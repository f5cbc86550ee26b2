// The composer's scene panel in the offscreen composer window: SyncControls filling every
// sheet (the fourteen switches, margin, background, border, reflection, watermark, resize
// with its preset box, the scene size and the profile box) against a 16 ms frame; and one
// spin change as the user makes it (the margin spin set, the value stored, the relayout
// queued in the canvas, the profile box matched over 200 composition profiles that differ
// only in their last compared fields) against 2 ms. Peers: for the fill, the same number of
// plain Qt setters on plain widgets (QDoubleSpinBox, QCheckBox, QComboBox refilled), what a
// hand-written Qt panel pays at least; for the change, the bare steps (the field set,
// cDeferredUpdate::Request, cProfiles::FindEqual). Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_compose_window.h"
#include "bench/bench_offscreen.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_deferred_update.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_composition_profiles.h"
#include "composer/window/form_compose.h"
#include "platform/zef_platform_spin_gauge.h"

namespace {

constexpr int32_t cnProfiles = 200;
constexpr double cnFrameMs = 16.0;
constexpr double cnChangeMs = 2.0;
// What SyncControls sets: spins, boxes and the four refilled lists (presets, filters, two
// alignments) of the sheets.
constexpr int32_t cnSpins = 27, cnBoxes = 60, cnPresets = 60;

TFormCompose* gWindow = nullptr;

void add_profiles() {
  for (int32_t i = 0; i < cnProfiles; ++i) {
    auto record = rComposition::Create();
    record->ss_autosz = false;
    record->ss_width = 1000 + i;  // compared after every other field
    composition_profiles->Append("Scene " + std::to_string(i), std::move(record));
  }
}

// Each fill shows other values than the one before, as after a profile or a document.
void BM_fill_window(benchmark::State& state) {
  rComposition& c = *gCaptureCommons->composition;
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    c.mg_margdx = c.bo_width = c.df_rfspan = odd ? 10 : 20;
    c.df_border = c.bc_useimg = c.wm_txtuse = c.rs_brduse = odd;
    c.rs_preddx = odd ? 800 : 640;
    gWindow->SyncControls();
  }
}

void BM_fill_plain_qt(benchmark::State& state) {
  QWidget panel;
  std::vector<QDoubleSpinBox*> spins;
  std::vector<QCheckBox*> boxes;
  for (int32_t i = 0; i < cnSpins; ++i) spins.push_back(new QDoubleSpinBox(&panel));
  for (int32_t i = 0; i < cnBoxes; ++i) boxes.push_back(new QCheckBox(QString("Box %1").arg(i), &panel));
  QComboBox presets(&panel), filters(&panel), align_x(&panel), align_y(&panel);
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    for (QDoubleSpinBox* spin : spins) spin->setValue(odd ? 10 : 20);
    for (QCheckBox* box : boxes) box->setChecked(odd);
    presets.clear();
    for (int32_t i = 0; i < cnPresets; ++i) presets.addItem(QString("%1 x %2  (4:3)").arg(4 * i).arg(3 * i));
    presets.setCurrentIndex(5);
    filters.clear();
    for (int32_t i = 0; i < 10; ++i) filters.addItem(QString("Filter %1").arg(i));
    align_x.clear();
    align_x.addItems({"Left", "Center", "Right"});
    align_y.clear();
    align_y.addItems({"Top", "Middle", "Bottom"});
  }
}

void BM_change_window(benchmark::State& state) {
  auto* margin = gWindow->findChild<TSpinEditGauge*>("margX");
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    margin->SetValue(odd ? 21 : 22);
  }
}

void BM_change_bare(benchmark::State& state) {
  rComposition& c = *gCaptureCommons->composition;
  cDeferredUpdate updates;
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    c.mg_margdx = c.mg_margdy = odd ? 21 : 22;
    updates.Request(cnUpdateRebuild, 100);
    benchmark::DoNotOptimize(composition_profiles->FindEqual(&c));
  }
}

// The composer window with 200 profiles, standing while the benchmarks run.
struct rScenePanelModel {
  zef_bench::cComposeWindowBench bench;

  void Start() {
    gWindow = &bench.Open([] {
      load_composition_profiles();
      add_profiles();
    });
    gCaptureCommons->composition->df_margin = true;
  }
  void End() {
    bench.Close();
    gWindow = nullptr;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("fill/window", BM_fill_window)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("fill/plain_qt", BM_fill_plain_qt)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("change/window", BM_change_window)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("change/bare_steps", BM_change_bare)->Unit(benchmark::kMillisecond);
  rScenePanelModel model;
  return zef_bench::run_offscreen_with(model, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    const double fill = reporter.MeanTime("fill/window"), change = reporter.MeanTime("change/window");
    std::printf("SyncControls over every sheet: %.3f ms (plain Qt setters %.3f ms); %s the %.0f ms frame\n"
                "one spin change over %d profiles: %.3f ms (bare steps %.3f ms); %s %.0f ms\n",
                fill, reporter.MeanTime("fill/plain_qt"), fill <= cnFrameMs ? "within" : "over", cnFrameMs,
                cnProfiles, change, reporter.MeanTime("change/bare_steps"), change <= cnChangeMs ? "within" : "over",
                cnChangeMs);
  });
}
