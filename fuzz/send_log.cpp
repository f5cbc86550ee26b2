// The send log lies in the data folder and its texts come from web replies: any bytes read
// as a log must neither crash nor hang, and what a rewrite of the list keeps must read back
// as the same list. The rewrite's size stays within a small multiple of the input: the
// shortest entry ("~{log}", 6 bytes) is written as a line of about 80.
// Seeds reach: send_log_read_entry send_log_line
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/system/zef_platform_file.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_temporary.h"
#include "online/send/com_send_log.h"

namespace {

std::string gLogName;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  gLogName = zef_fuzz::temporary_folder("send_log_fuzz.") + "send.log";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  cSendLog first;
  if (!first.LoadBytes(bytes)) return 0;
  if (send_log_text(first).size() > 16 * size + 128) __builtin_trap();
  if (!send_log_save(first, gLogName)) __builtin_trap();
  cSendLog second;
  if (!second.Load(gLogName)) __builtin_trap();
  if (second.Entries() != first.Entries()) __builtin_trap();
  return 0;
}
