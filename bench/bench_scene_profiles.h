// The composition profiles the scene editors' benchmarks sync against: 200 profiles that
// differ in their reflection span, so that no profile equals the settings and each
// comparison runs to a late field.
#pragma once

#include <memory>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"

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

}  // namespace zef_bench
