// The update information document and the setup program's address come from the web site:
// whatever they hold, the reader ends, and the name the download is stored under is one
// plain name of the "Updates/" folder.
// Seeds reach: update_text_property
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/zef_base_startup.h"
#include "online/update/com_update_check.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

void check_name(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    fault();
}

}  // namespace

// The reader opens the document through the encoding registry, which start-up fills.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  rUpdateInfo info;
  update_info_read(bytes, info);
  check_name(update_file_name(info.setup_address));
  // The bytes themselves as an address.
  check_name(update_file_name(bytes));
  update_version_newer("3.20", info.version);
  return 0;
}
