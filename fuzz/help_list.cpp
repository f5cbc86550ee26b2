// The help list comes from the web: any bytes read as a list must neither crash nor hang,
// and what a read gave, written and read again, gives the same list (the save time aside).
// Seeds reach: rHelpFile::Text
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_settings.h"
#include "online/help/com_help_file.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

bool help_read_text(rHelpFile& list, const std::string& text) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  return flow.Open() && list.Read(&flow);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rHelpFile list;
  if (!help_read_text(list, std::string(reinterpret_cast<const char*>(data), size))) return 0;
  list.BuildTabs();
  const std::string written = list.Text();
  rHelpFile again;
  if (!help_read_text(again, written)) fault();
  if (zef_fuzz::without_save_time(again.Text()) != zef_fuzz::without_save_time(written)) fault();
  for (int32_t i = 1; i <= again.entries->Count(); ++i)
    if (again.entries->At(i)->id <= 0) fault();
  return 0;
}
