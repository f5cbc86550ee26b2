// Watermark changes in the watermark options window as the user makes them, each going
// through the routines the scene panel's "Watermark" page shares: the scale spin set (the
// value stored and held, the watermark reload queued in a deferred update, the scene-profile
// sync over 200 composition profiles, none equal until the last field), budget 2 ms; and one
// keystroke in the watermark text (stored, render queued at 1000 ms, synced), budget 1 ms.
// Peer of each: the same steps called bare (the field set, cDeferredUpdate::Request,
// cProfiles::FindEqual), what the change costs at least. The page itself needs the whole
// composer window and is not measured here. Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_offscreen.h"
#include "bench/bench_scene_profiles.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_deferred_update.h"
#include "composer/options/com_scene_watermark.h"
#include "composer/options/form_watermark.h"
#include "platform/zef_platform_spin_gauge.h"

namespace {

constexpr int cnProfiles = zef_bench::cnSceneProfiles;
constexpr double cnChangeBudgetMs = 2;
constexpr double cnKeyBudgetMs = 1;

using zef_bench::scene_profiles;

// The composer's side: requests into the deferred update, the sync as FindEqual.
class cBenchComposer : public zef_bench::cBenchSceneRequests, public iWatermarkRequests {
public:
  using cBenchSceneRequests::cBenchSceneRequests;
  bool OutputView() const override { return false; }
  void RequestRefit(bool, int32_t delay_ms) override { updates.Request(cnUpdateRefit, delay_ms); }
  void RequestWatermarkRender(bool, int32_t delay_ms) override { updates.Request(cnUpdateWatermark, delay_ms); }
  void RequestWatermarkRefit(bool, int32_t delay_ms) override {
    updates.Request(cnUpdateWatermark | cnUpdateRefit, delay_ms);
  }
};

// The window over 200 profiles, each iteration one change (odd and even alternate).
void measure_window(benchmark::State& state, const std::function<void(rComposition&)>& setup,
                    const std::function<void(TFormWatermark&, bool odd)>& change) {
  rCaptureCommons commons;
  setup(*commons.composition);
  auto profiles = scene_profiles();
  cBenchComposer composer(commons, *profiles);
  TFormWatermark window(100, 100, {commons, composer}, composer);
  window.show();
  QApplication::processEvents();
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    change(window, odd);
    QApplication::processEvents();
  }
  window.close();
}

void BM_scale_window(benchmark::State& state) {
  measure_window(
      state, [](rComposition& c) { c.wm_iscuse = true; },
      [](TFormWatermark& w, bool odd) { w.wmrkScale->SetValue(odd ? 110 : 120); });
}

void BM_key_window(benchmark::State& state) {
  measure_window(
      state, [](rComposition& c) { c.wm_txtuse = true, c.wm_imguse = false; },
      [](TFormWatermark& w, bool odd) {
        w.wmrkText->setText(odd ? QStringLiteral("(c) Watermark a") : QStringLiteral("(c) Watermark ab"));
      });
}

void BM_scale_bare(benchmark::State& state) {
  zef_bench::run_bare_scene_change(
      state, [](rComposition& c, bool odd) { c.wm_iscale = odd ? 110 : 120; }, cnUpdateWatermark, 100);
}

void BM_key_bare(benchmark::State& state) {
  zef_bench::run_bare_scene_change(
      state, [](rComposition& c, bool odd) { c.wm_text = odd ? "(c) Watermark a" : "(c) Watermark ab"; }, 0, 1000);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("scale/window", BM_scale_window)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("scale/bare_steps", BM_scale_bare)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("keystroke/window", BM_key_window)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("keystroke/bare_steps", BM_key_bare)->Unit(benchmark::kMillisecond);
  return zef_bench::run_offscreen(argc, argv, {.summary = [](const zef_bench::MeanReporter& reporter) {
    const double change = reporter.MeanTime("scale/window"), key = reporter.MeanTime("keystroke/window");
    std::printf("watermark scale change (store, reload request, sync over %d profiles): %.3f ms, bare %.3f ms; "
                "%s %.0f ms\n"
                "one keystroke in the text (store, request, sync): %.3f ms, bare %.3f ms; %s %.0f ms\n",
                cnProfiles, change, reporter.MeanTime("scale/bare_steps"),
                change <= cnChangeBudgetMs ? "within" : "over", cnChangeBudgetMs, key,
                reporter.MeanTime("keystroke/bare_steps"), key <= cnKeyBudgetMs ? "within" : "over", cnKeyBudgetMs);
  }});
}
