// What the scene editors' benchmarks run against: the composition profiles they sync with
// (200 that differ in their reflection span, so that no profile equals the settings and each
// comparison runs to a late field), and the composer's side of the editors.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_deferred_update.h"
#include "composer/options/com_scene_fields.h"

namespace zef_bench {

inline constexpr int cnSceneProfiles = 200;

inline std::unique_ptr<cProfiles> scene_profiles() {
  auto list = std::make_unique<cProfiles>();
  for (int i = 0; i < cnSceneProfiles; ++i) {
    auto record = rComposition::Create();
    record->df_rfspan = 1000 + i;
    list->Append("Scene " + std::to_string(i), std::move(record));
  }
  return list;
}

// The composer's side: requests queued in a deferred update, the profile sync as FindEqual.
class cBenchSceneRequests : public iSceneRequests {
public:
  cBenchSceneRequests(rCaptureCommons& commons, cProfiles& profiles) : mCommons(commons), mProfiles(profiles) {}
  void RequestRender(uint32_t extra, bool, int32_t delay_ms) override { updates.Request(uint8_t(extra), delay_ms); }
  void RequestRelayout(bool, int32_t delay_ms) override { updates.Request(cnUpdateRebuild, delay_ms); }
  void RequestBackgroundRender(uint32_t extra, bool, int32_t delay_ms) override {
    updates.Request(uint8_t(cnUpdateBackground | extra), delay_ms);
  }
  void SyncSceneProfile(bool) override { benchmark::DoNotOptimize(mProfiles.FindEqual(mCommons.composition.get())); }
  cDeferredUpdate updates;

protected:
  rCaptureCommons& mCommons;
  cProfiles& mProfiles;
};

// The peer of an editor's change: the same steps called bare, each iteration the field set
// (odd and even alternate), the request queued and the profiles searched.
inline void run_bare_scene_change(benchmark::State& state, const std::function<void(rComposition&, bool odd)>& set,
                                  uint8_t request, int32_t delay_ms) {
  rCaptureCommons commons;
  auto profiles = scene_profiles();
  cDeferredUpdate updates;
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    set(*commons.composition, odd);
    updates.Request(request, delay_ms);
    benchmark::DoNotOptimize(profiles->FindEqual(commons.composition.get()));
  }
}

}  // namespace zef_bench
