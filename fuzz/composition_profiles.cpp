// The composition profiles file lies in the user's data folder, where anything may have
// written it: any bytes read as that file must give "<Default>" and the profiles it holds,
// or a refusal, without crashing, hanging or leaking; a list that was read saves again and
// reads back to the same names.
// Seeds reach: profiles_file_text cProfiles::Write
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_profiles_file.h"
#include "composer/model/com_composition_profiles.h"
#include "framework/zef_base_startup.h"

namespace {

std::vector<std::string> names_of(const cProfiles& list) {
  std::vector<std::string> names;
  for (const rToolProfile* item = list.FirstRecord(); item; item = list.NextRecord(item)) names.push_back(item->name);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  cProfiles list;
  list.Append("<Default>", rComposition::Create());
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (profiles_file_read(bytes, composition_profiles_file(), list) != PROFILES_FILE_READ) {
    if (list.Count() != 1) std::abort();
    return 0;
  }
  const std::string text = profiles_file_text(composition_profiles_file(), list);
  cProfiles again;
  again.Append("<Default>", rComposition::Create());
  if (profiles_file_read(text, composition_profiles_file(), again) != PROFILES_FILE_READ) std::abort();
  // Items without a record are not written; the rest come back in order.
  std::vector<std::string> kept{"<Default>"};
  for (const rToolProfile* item = list.NextRecord(list.FirstRecord()); item; item = list.NextRecord(item))
    if (item->HoldsRecord()) kept.push_back(item->name);
  if (names_of(again) != kept) std::abort();
  return 0;
}
