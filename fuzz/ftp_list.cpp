// A listing is whatever the server sends: any bytes must neither crash nor hang the parser,
// and what it gives must be safe to compare and to name a file with: no empty name, no
// "/" or control character (CR and LF among them), no "." or "..", and at most one entry
// a line.
// Seeds reach: ftp_list_parse
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "online/send/com_ftp_list.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view listing(reinterpret_cast<const char*>(data), size);
  const auto entries = ftp_list_parse(listing);
  const size_t lines = size_t(std::count(listing.begin(), listing.end(), '\n')) + 1;
  if (entries.size() > lines) fault();
  for (const rFtpListEntry& entry : entries) {
    if (entry.name.empty() || entry.name == "." || entry.name == "..") fault();
    for (const char c : entry.name)
      if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) fault();
  }
  return 0;
}
