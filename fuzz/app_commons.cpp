// The tools designer's settings file lies in the user's data folder, where anything may
// have written it: any bytes read into a fresh settings record must neither crash nor hang,
// and what the record then holds saves as a file that reads back into a record which saves
// the same bytes (the save time aside).
// Seeds reach: rFormConfig::Write
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "designer/model/com_app_commons.h"
#include "framework/zef_base_startup.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

// The file without its save-time line.
std::string without_save_time(const std::string& text) {
  const size_t at = text.find("~{#LastSave");
  if (at == std::string::npos) fault();
  return text.substr(0, at) + text.substr(text.find('\n', at));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  rAppCommons commons;
  std::vector<std::string> reopen, libraries;
  if (!app_commons_read(commons, bytes, &reopen, &libraries)) return 0;
  const std::string saved = app_commons_text(commons, &reopen, &libraries);
  rAppCommons again;
  std::vector<std::string> reopen_again, libraries_again;
  if (!app_commons_read(again, saved, &reopen_again, &libraries_again)) fault();
  if (without_save_time(app_commons_text(again, &reopen_again, &libraries_again)) != without_save_time(saved)) fault();
  return 0;
}
