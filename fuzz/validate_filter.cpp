// The validated edit filters whatever is typed or pasted. The input: a type byte, then the
// text's bytes. Only allowed characters may remain, a second filter may change nothing,
// the filter ends within three scans (each linear in the length), and the readers answer
// a finite number. The text's bytes taken in pairs as UTF-16 units (the edit's own form,
// surrogates alone or paired) filter as the same units taken one by one as code points.
// Seeds reach: validate_chars validate_read_hex
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/common/com_validate_rules.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t type = data[0] % 8;
  std::u32string text;
  for (size_t i = 1; i < size; ++i) text.push_back(char32_t(data[i]));
  const rValidateChars chars = validate_chars(type, ':', '.');
  int32_t passes = 0;
  const std::u32string kept = validate_filter(text, type, chars, &passes);
  if (passes > 3) fault();
  if (!validate_text_valid(kept, chars)) fault();
  if (validate_filter_scan(kept, type, chars) != kept) fault();
  std::string bytes;
  for (char32_t c : kept) bytes.push_back(char(c));
  if (!std::isfinite(validate_read_double(bytes))) fault();
  (void)validate_read_integer(bytes);
  (void)validate_read_hex(bytes);
  (void)validate_read_binary(bytes);
  const std::string written = validate_write_double(validate_read_double(bytes), int32_t(data[0] >> 3));
  if (!std::isfinite(validate_read_double(written))) fault();
  std::u16string units;
  std::u32string unit_points;
  for (size_t i = 1; i + 1 < size; i += 2) {
    units.push_back(char16_t(data[i] | data[i + 1] << 8));
    unit_points.push_back(units.back());
  }
  const std::u16string kept_units = validate_filter(std::u16string_view(units), type, chars);
  const std::u32string kept_points = validate_filter(unit_points, type, chars);
  if (kept_units.size() != kept_points.size() || !std::equal(kept_units.begin(), kept_units.end(), kept_points.begin()))
    fault();
  return 0;
}
