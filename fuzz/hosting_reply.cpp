// The image-hosting service's reply is outside input: any bytes read as a reply must neither
// crash nor hang, and the answer is a link or one of the reader's own failure texts, or the
// service's message from its "err" element, never empty.
// Seeds reach: hosting_reply_read
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/zef_base_startup.h"
#include "online/send/com_send_hosting.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(cnHostReplyMax)) return 0;
  const rHostingReply reply = hosting_reply_read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (reply.ok) {
    if (!reply.failure.empty() || reply.from_service) std::abort();
    return 0;
  }
  if (reply.failure.empty() || !reply.media_url.empty()) std::abort();
  if (reply.from_service) return 0;
  for (const std::string_view text : {cnHostParseFailed, cnHostNoRsp, cnHostStatusNotOk, cnHostNoMediaUrl,
                                      cnHostStatNotFail, cnHostNoErr, cnHostUnknownFailure, cnHostNoStatus})
    if (reply.failure == text) return 0;
  std::abort();
}
