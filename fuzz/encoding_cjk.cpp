// Texts in a double-byte code page reach the encodings as arbitrary bytes: the character
// cursor must count, walk forward and back, jump and feed a session alike, and edits of an
// own copy must leave whole characters that a fresh reading counts the same.
// Seeds reach: cEncodingMBCS::StepBack
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/zef_base_startup.h"
#include "framework/text/zef_encoding_cjk.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

std::unique_ptr<cEncodingMBCS> make(uint8_t selector) {
  switch (selector % 4) {
    case 0:
      return std::make_unique<cEncodingShiftJIS>();
    case 1:
      return std::make_unique<cEncodingKorean>();
    case 2:
      return std::make_unique<cEncodingTraditionalBig5>();
    default:
      return std::make_unique<cEncodingSimplifiedGBK>();
  }
}

// Every character from First on; -3 stands for a code the page lacks.
std::vector<int32_t> forward(cEncoding& e, size_t limit) {
  std::vector<int32_t> points;
  for (int32_t t = e.First(); t != errEncoding_NoDataAtThatPosition; t = e.Next()) {
    if (t < 0 && t != errEncoding_TextPointOutOfRange) fault();
    points.push_back(t);
    if (points.size() > limit) fault();
  }
  return points;
}

void check_reading(cEncoding& e, size_t bytes) {
  const std::vector<int32_t> points = forward(e, bytes);
  if (e.Length() != static_cast<int32_t>(points.size())) fault();
  std::vector<int32_t> backwards;
  for (int32_t t = e.Last(); t != errEncoding_NoDataAtThatPosition; t = e.Prior()) {
    backwards.push_back(t);
    if (backwards.size() > points.size()) fault();
  }
  if (std::vector<int32_t>(backwards.rbegin(), backwards.rend()) != points) fault();
  for (size_t i = 0; i < points.size(); i += 1 + i / 3) {
    if (e.Get(static_cast<int32_t>(i + 1)) != points[i] || e.Position() != static_cast<int32_t>(i + 1)) fault();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::unique_ptr<cEncodingMBCS> e = make(data[0]);
  if (e->AttachCharString(text, 0) < 0) fault();
  check_reading(*e, text.size());

  // A session delivers the same characters, up to the first code the page lacks.
  const std::vector<int32_t> points = forward(*e, text.size());
  std::unique_ptr<cEncodingMBCS> session = make(data[0]);
  session->AttachCharString(text, 0);
  size_t i = 0;
  for (int32_t t = session->DFStart(); t != errEncoding_NoDataAtThatPosition; t = session->DFRead(), ++i) {
    if (i >= points.size() || t != points[i]) fault();
  }
  if (i != points.size()) fault();

  // An own copy holds only the characters the page has; edits keep it whole.
  std::unique_ptr<cEncodingMBCS> copy = make(data[0]);
  const int32_t stored = copy->AdoptCharString(text, 0, false);
  if (stored < 0) return 0;
  for (size_t k = 0; k + 2 < points.size() && k < 8; ++k) {
    const int32_t index = 1 + static_cast<int32_t>(data[k % size] % (points.size() + 1));
    const int32_t point = points[k] < 0 ? 'x' : points[k];
    switch (data[(k + 1) % size] % 4) {
      case 0:
        copy->Modify(index, point);
        break;
      case 1:
        copy->Insert(index, 1 + k % 3, point);
        break;
      case 2:
        copy->Delete(index, 1 + k % 2);
        break;
      default:
        copy->SetLength(index, point);
    }
    std::unique_ptr<cEncodingMBCS> fresh = make(data[0]);
    const std::string& bytes = copy->DataSource().copy8;
    if (fresh->AdoptCharString(bytes, 0, false) != copy->Length()) fault();
    if (fresh->DataSource().copy8 != bytes) fault();
  }
  check_reading(*copy, copy->DataSource().copy8.size());
  return 0;
}
