/*
 * Helpers that turn logs, flows and bitmaps into plain strings and byte vectors a test can
 * compare. The codec helpers go through a memory flow: open_bytes feeds bytes in, while
 * saved_bytes lets the codec write and then collects the result with flow_bytes. The painting
 * functions depend on nothing but the position, so the same pixels come out on each run.
 */
#include "support/zef_test_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
  // Records are numbered from 1, so Count() itself is a valid index; a null log ends the loop
  // before its first step.
  for (int32_t i = 1; log && i <= log->Count(); ++i) {
    if (log->Record(i)->code == code && (tag.empty() || log->Record(i)->Message() == tag)) return true;
  }
  return false;
}

std::vector<uint8_t> flow_bytes(cFlow& flow) {
  std::vector<uint8_t> bytes(size_t(flow.Size()));
  // The position is taken before the seek to 0 and put back last, so a caller in the middle of the
  // flow can go on from there.
  const int64_t at = flow.Curr();
  EXPECT_TRUE(flow.Seek(0));
  // An empty vector may have a null data(), so an empty flow is not read at all.
  if (!bytes.empty()) {
    EXPECT_TRUE(flow.Read(bytes.data(), int32_t(bytes.size())));
  }
  flow.Seek(at);
  return bytes;
}

bool open_bytes(cImage& codec, const std::vector<uint8_t>& bytes) {
  // The flow is a local over the caller's bytes, so nothing may read through it after this
  // function returns.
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

uint32_t smooth(int32_t x, int32_t y) {
  const double wave = 20.0 * std::sin(x / 9.0) * std::cos(y / 7.0);
  // Clamping comes before the narrowing, so a level of 260 becomes 255 instead of wrapping to 4.
  auto level = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
  return color_rgba(level(40 + 2.5 * x + wave), level(200 - 2.0 * y + wave), level(90 + x + y - wave), 99);
}

// Two products are mixed by XOR and the low three bytes become the channels. For (1, 0) the hash
// is 0x0466F45D, which gives red 93, green 244 and blue 102.
uint32_t noisy(int32_t x, int32_t y) {
  const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
  return color_rgb(uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16));
}

::testing::AssertionResult same_pixels(cBitmap* expected, cBitmap* actual) {
  if (!expected || !actual) return ::testing::AssertionFailure() << "no bitmap";
  if (actual->Width() != expected->Width() || actual->Height() != expected->Height()) {
    return ::testing::AssertionFailure() << "size " << actual->Width() << "x" << actual->Height();
  }
  if (actual->PixelGeometry()->pixel_format != expected->PixelGeometry()->pixel_format) {
    return ::testing::AssertionFailure() << "format " << int(actual->PixelGeometry()->pixel_format);
  }
  // Only the bytes of real pixels are compared; whatever pads a row may differ.
  const auto row_bytes = size_t(expected->Width()) * expected->PixelGeometry()->bytes_per_unit;
  for (int32_t y = 0; y < expected->Height(); ++y) {
    if (std::memcmp(expected->ScanLine(y), actual->ScanLine(y), row_bytes) != 0) {
      return ::testing::AssertionFailure() << "row " << y;
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<uint8_t> pixel_bytes(const cBitmap& bitmap) {
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.Data() + int64_t(y) * bitmap.Stride();
    bytes.insert(bytes.end(), row, row + int64_t(bitmap.Width()) * 4);
  }
  return bytes;
}

}  // namespace zef_test
