// The status file lies in the data folder and the proxy document comes from the web: any
// bytes read as either must neither crash nor hang. A status read only fills views and
// downloaded revisions of the entries there are.
// Seeds reach: rHelpFile::BuildTabs
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/zef_base_startup.h"
#include "online/help/com_help_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  rHelpFile list;
  list.Reset();
  for (int32_t id : {-1, 0, 1, 2, 7, 1000})
    if (rHelpEntry* entry = list.entries->Add()) entry->id = id;
  help_status_read_bytes(list, bytes);
  for (int32_t i = 1; i <= list.entries->Count(); ++i) {
    const rHelpEntry& entry = *list.entries->At(i);
    if (entry.id <= 0 && (entry.views != 0 || entry.drev != 0)) __builtin_trap();
  }
  std::string url;
  int32_t lid = 0;
  help_proxy_read(bytes, url, lid);
  return 0;
}
