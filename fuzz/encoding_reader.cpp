// Documents and settings reach the encodings as arbitrary bytes: the insertable reader must
// expand character references in them without crashing or looping, deliver only Unicode
// code points before its end, and agree with an encoding that adopts the same bytes.
// Seeds reach: teml_insertable_parse
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_reader.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/text/zef_encoding_unicode.h"

namespace {

bool start() {
  framework_startup();
  // Keys for recognition to find, one the beginning of another.
  auto text = [](std::string& t) { t = "fuzz"; };
  auto factory = [] { return std::make_unique<cEncoding>(); };
  encoding_register(
      encoding_signature_add(cnBomUTF16LE, encoding_signature_add(cnBomUTF32LE, nullptr)), nullptr, factory, text,
      text, [](std::string& t) { t = "~{cp<#Fuzz>}"; });
  return true;
}

[[noreturn]] void fault() { __builtin_trap(); }

bool is_code_point(int32_t value) { return value >= 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF); }

// Every value up to the end; each must be a unit or a code point. Expansion never delivers
// more than a few values per unit read (a failed reference adds its marks), so a longer
// walk is a loop.
std::vector<int32_t> drain(rInsertableReader& reader, int32_t value, size_t units, int32_t largest_unit) {
  std::vector<int32_t> values;
  const size_t limit = 4 * units + 8;
  while (value >= 0) {
    if (value > largest_unit && !is_code_point(value)) fault();
    values.push_back(value);
    if (values.size() > limit) fault();
    value = insertable_reader_next(&reader);
  }
  if (value != errEncoding_NoDataAtThatPosition) fault();
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = start();
  (void)started;
  const std::string text(reinterpret_cast<const char*>(data), size);

  // 8-bit units, expanded.
  rInsertableReader reader;
  const std::vector<int32_t> narrow =
      drain(reader, insertable_reader_open_charstring(text, &reader, true), size, 0xFF);

  // The same values through an encoding's own copy.
  cEncoding adopted;
  const int32_t stored = adopted.AdoptCharString(text, 0, true);
  if (stored != static_cast<int32_t>(narrow.size())) fault();
  for (size_t i = 0; i < narrow.size(); ++i) {
    if ((i == 0 ? adopted.First() : adopted.Next()) != narrow[i]) fault();
  }
  if (adopted.Next() != errEncoding_NoDataAtThatPosition) fault();

  // 16-bit units from a memory block and from a flow must read alike.
  const int32_t wide_size = static_cast<int32_t>(size & ~size_t(1));
  const std::vector<int32_t> wide =
      drain(reader, insertable_reader_open_buffer(data, EU_WIDE, wide_size, &reader, true), size / 2, 0xFFFF);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) fault();
  const std::vector<int32_t> from_flow =
      drain(reader, insertable_reader_open_flow(&flow, EU_WIDE, &reader, 0, wide_size, true), size / 2, 0xFFFF);
  if (from_flow != wide) fault();
  // A restart reads the same again.
  if (drain(reader, insertable_reader_restart(&reader), size / 2, 0xFFFF) != wide) fault();
  insertable_reader_close(&reader);

  std::string bytes;
  teml_charstring(text, bytes);

  // Recognition and attaching by key.
  int32_t code = 0;
  std::unique_ptr<cEncoding> attached = encoding_attach(text, "", code);
  if (!attached != (code != 0)) fault();
  if (attached) {
    int32_t count = 0;
    for (int32_t value = attached->First(); value >= 0; value = attached->Next()) ++count;
    if (count != attached->Length() || count > static_cast<int32_t>(size)) fault();
  }
  encoding_find(text, true);
  return 0;
}
