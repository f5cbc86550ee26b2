// One change in a scene option window as the user makes it: the border width spin set, the
// value stored and held, the render request queued in the canvas's deferred update, and the
// scene-profile sync over 200 composition profiles (none equal until the last, the
// comparison running to the last field). Peer: the same steps called bare (the field set,
// cDeferredUpdate::Request, cProfiles::FindEqual), what the change costs at least. The
// budget is 1 ms. Then 20 keystrokes in the background file name, served by the deferred
// update on a stepped clock: how many background renders they cost. Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_offscreen.h"
#include "bench/bench_scene_profiles.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_deferred_update.h"
#include "composer/options/form_background.h"
#include "composer/options/form_border.h"
#include "platform/zef_platform_print.h"
#include "platform/zef_platform_spin_gauge.h"

namespace {

constexpr int cnProfiles = zef_bench::cnSceneProfiles;
constexpr double cnBudgetMs = 1;

using zef_bench::scene_profiles;

using cBenchComposer = zef_bench::cBenchSceneRequests;

void BM_window(benchmark::State& state) {
  rCaptureCommons commons;
  commons.composition->df_border = true;
  auto profiles = scene_profiles();
  cBenchComposer composer(commons, *profiles);
  TFormBorder window(100, 100, {commons, composer});
  window.show();
  QApplication::processEvents();
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    window.bordWidth->SetValue(odd ? 11 : 12);
    QApplication::processEvents();
  }
  window.close();
}

void BM_bare(benchmark::State& state) {
  zef_bench::run_bare_scene_change(state, [](rComposition& c, bool odd) { c.bo_width = odd ? 11 : 12; }, 0, 100);
}

// Types 20 characters 150 ms apart on a stepped clock, ticking every 25 ms, then waits;
// answers the background renders served.
int keystroke_renders() {
  rCaptureCommons commons;
  commons.composition->bc_useimg = true;
  auto profiles = scene_profiles();
  cBenchComposer composer(commons, *profiles);
  TFormBackground window(100, 100, {commons, composer});
  window.UpdateControls();
  auto now = std::chrono::steady_clock::time_point{};
  int served = 0;
  const auto tick_for = [&](int ms) {
    for (int t = 0; t < ms; t += 25) {
      now += std::chrono::milliseconds(25);
      if (composer.updates.Tick(now).background) ++served;
    }
  };
  std::string name = "/pictures/";
  for (int i = 0; i < 20; ++i) {
    name += char('a' + i);
    window.backImgFN->setText(QString::fromStdString(name));
    tick_for(150);
  }
  tick_for(2000);
  return served;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("change/window", BM_window)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("change/bare_steps", BM_bare)->Unit(benchmark::kMillisecond);
  return zef_bench::run_offscreen(argc, argv, {.summary = [](const zef_bench::MeanReporter& reporter) {
    const double ms = reporter.MeanTime("change/window");
    std::printf("one change (store, request, sync over %d profiles): %.3f ms, bare steps %.3f ms; %s %.0f ms\n"
                "20 keystrokes in the file name: %d background render(s)\n",
                cnProfiles, ms, reporter.MeanTime("change/bare_steps"), ms <= cnBudgetMs ? "within" : "over",
                cnBudgetMs, keystroke_renders());
  }});
}
