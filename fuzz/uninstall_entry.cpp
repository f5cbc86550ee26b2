// The uninstall entry tells the setup program where an installation lies, and desktop
// entries start programs; anyone who can write them may put anything there. Any bytes read as
// either must neither crash nor hang, no value may come back with a control character (which
// would put a line of its own into what is written from it), and a value read back is
// written and read again unchanged.
// Seeds reach: key_file_value autostart_exec_of
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_keyfile.h"

namespace {

struct rKey {
  std::string_view group;
  std::string_view key;
};
constexpr rKey cnKeys[] = {
    {"Uninstall Entry", "UninstallString"}, {"Uninstall Entry", "DisplayName"}, {"Uninstall Entry", "Publisher"},
    {"Desktop Entry", "Exec"},              {"Desktop Entry", "Name"},        {"Desktop Entry", "Path"},
    {"Desktop Entry", "Icon"},
};

bool control_free(std::string_view value) {
  for (unsigned char c : value)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const rKey& row : cnKeys) {
    std::string value;
    if (!key_file_value(text, row.group, row.key, value)) {
      if (!value.empty()) __builtin_trap();
      continue;
    }
    if (!control_free(value)) __builtin_trap();
    // A value that is UTF-8 is written again, and an Exec made of it names it again.
    if (!utf8_well_formed(value)) continue;
    const std::string exec = autostart_exec_of(value);
    const rKeyFileLine lines[] = {{row.key, value}, {"X-Exec", exec}};
    std::string written;
    if (!key_file_text(row.group, lines, written)) __builtin_trap();
    std::string again;
    if (!key_file_value(written, row.group, row.key, again) || again != value) __builtin_trap();
    if (!key_file_value(written, row.group, "X-Exec", again) || again != exec) __builtin_trap();
  }
  return 0;
}
