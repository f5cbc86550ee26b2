// The installation record is read by the uninstaller, and the file may have been changed by
// anyone who could write it: any bytes read as the record's deciphered text and as the file
// itself must neither crash nor hang, and only lines inside the record's section give items.
// Seeds reach: cLocalFiles::Append
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/zef_base_startup.h"
#include "platform/zef_platform_cipher.h"
#include "setup/com_local_files.h"

namespace {

// A line before everything the input holds: no section can have started there.
constexpr std::string_view cnOutside = "  ~<file=\"outside\">\r\n  ~<Application=\"outside\">\r\n";

// marked: the text starts with cnOutside, whose values must never come back.
void read(std::string bytes, bool marked) {
  cLocalFiles list;
  rUninstallOptions options;
  const eRecordLoad result = read_uninstall_config(list, std::move(bytes), options);
  if (result != RECORD_LOADED && result != RECORD_SECTION_NOT_MET && result != RECORD_UNREADABLE) __builtin_trap();
  if (result == RECORD_SECTION_NOT_MET && list.Count() != 0) __builtin_trap();
  if (marked && options.application == "outside") __builtin_trap();
  for (int32_t i = 1; i <= list.Count(); ++i) {
    const rLocalFile& item = *list.At(i);
    const bool kind_known = item.kind >= LOCAL_FILE && item.kind <= LOCAL_REGISTRY && item.kind != LOCAL_FOLDER;
    if ((marked && item.name == "outside") || !kind_known || item.active) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string text = std::string(cnOutside) + std::string(input);
  if (!encrypt_block(text.data(), int64_t(text.size()), cnRecordPassPhrase)) __builtin_trap();
  read(std::move(text), true);
  read(std::string(input), false);
  return 0;
}
