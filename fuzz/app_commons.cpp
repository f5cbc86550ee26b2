// The tools designer's settings file lies in the user's data folder, where anything may
// have written it: any bytes read into a fresh settings record must neither crash nor hang,
// and what the record then holds saves as a file that reads back into a record which saves
// the same bytes (the save time aside).
// Seeds reach: rFormConfig::Write
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "designer/model/com_app_commons.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zef_fuzz::settings_round_trip<rAppCommons>(std::string_view(reinterpret_cast<const char*>(data), size),
                                             app_commons_read, app_commons_text);
  return 0;
}
