// The settings file lies in the user's data folder, where anything may have written it: any
// bytes read into a fresh settings record must neither crash nor hang, and what the record
// then holds saves again as a file that reads back into a record which saves the same
// bytes (the save time aside).
// Seeds reach: capture_config_text
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_capture_config.h"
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
  rCaptureCommons commons;
  std::vector<std::string> mru, tlf;
  if (!capture_config_read(commons, bytes, &mru, &tlf)) return 0;
  const std::string saved = capture_config_text(commons, &mru, &tlf);
  rCaptureCommons again;
  std::vector<std::string> mru_again, tlf_again;
  if (!capture_config_read(again, saved, &mru_again, &tlf_again)) fault();
  if (without_save_time(capture_config_text(again, &mru_again, &tlf_again)) != without_save_time(saved)) fault();
  return 0;
}
