#include "support/zef_test_image.h"

#include <sstream>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"

namespace zef_test {

std::string last_message(const cException& object) {
  const cExceptionLog* log = object.Log();
  const rExceptionLog* record = log ? log->LastRecord() : nullptr;
  return record ? std::string(record->Message()) : std::string();
}

std::string log_text(const cException& object) {
  std::ostringstream text;
  if (const cExceptionLog* log = object.Log()) {
    for (int32_t i = 1; i <= log->Count(); ++i) text << log->Record(i)->code << " " << log->Record(i)->Message() << "\n";
  }
  return text.str();
}

bool has_record(const cException& object, int32_t code, std::string_view tag) {
  const cExceptionLog* log = object.Log();
  for (int32_t i = 1; log && i <= log->Count(); ++i) {
    if (log->Record(i)->code == code && (tag.empty() || log->Record(i)->Message() == tag)) return true;
  }
  return false;
}

std::vector<uint8_t> flow_bytes(cFlow& flow) {
  std::vector<uint8_t> bytes(size_t(flow.Size()));
  const int64_t at = flow.Curr();
  EXPECT_TRUE(flow.Seek(0));
  if (!bytes.empty()) {
    EXPECT_TRUE(flow.Read(bytes.data(), int32_t(bytes.size())));
  }
  flow.Seek(at);
  return bytes;
}

bool open_bytes(cImage& codec, const std::vector<uint8_t>& bytes) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
  EXPECT_TRUE(flow.Open());
  return codec.Open(&flow);
}

std::vector<uint8_t> saved_bytes(cImage& codec, cImage& image) {
  cMemoryFlow flow;
  EXPECT_TRUE(flow.Open());
  EXPECT_TRUE(codec.SaveFrom(&flow, &image)) << log_text(codec);
  return flow_bytes(flow);
}

}  // namespace zef_test
