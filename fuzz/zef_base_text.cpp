// The text parsers read values from documents, settings and downloaded lists: none may
// read out of bounds, and what the formatters write must read back.
// Seeds reach: text_to_float url_split
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last byte chooses the formatting flags; the bytes before it are the text.
  if (size == 0) return 0;
  const uint32_t flags = data[size - 1];
  --size;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  for (int32_t type = 0; type <= 12; ++type) {
    text_to_int(text, type, 0);
    text_to_int(text, type, CLAMP_TO_BOUND);
    hex_to_int(text, type, HEX_AS_INT32);
  }
  hex_to_double(text);
  rDate date;
  text_to_date(text, date);
  rTime time;
  text_to_time(text, time);
  std::string scheme, host, path;
  url_split(text, scheme, host, path, '/', (flags & 1) != 0);
  if (scheme.size() + host.size() + path.size() > 2 * size + 1) std::abort();
  string_extension(text);
  filename_sanitize(text);
  url_encode(text);
  bars_to_teml(text);
  upper_trimmed(text);

  // A parsed real written with 4 decimals reads back to within the last decimal.
  const double value = text_to_float(text, 0, flags & NUM_EUROPEAN);
  if (std::isfinite(value) && std::fabs(value) < 1e300) {
    const uint32_t format = flags & (NUM_GROUP | NUM_ZERO_PAD | NUM_EUROPEAN | NUM_CHOOSE_DECIMALS);
    const std::string written = float_to_text(4, format, 3, value);
    // The decimal comma is written only with grouping or padding.
    const bool comma = (format & NUM_EUROPEAN) && (format & (NUM_GROUP | NUM_ZERO_PAD));
    const double back = text_to_float(written, 0, comma ? NUM_EUROPEAN : 0);
    // "1,234" alone reads as a decimal comma: grouped whole numbers are not read back.
    const bool ambiguous = !comma && written.find('.') == std::string::npos && written.find(',') != std::string::npos;
    if (!ambiguous && !(std::fabs(back - value) <= 5.1e-5 + std::fabs(value) * 1e-13)) std::abort();
  }
  // Integers read back exactly, grouped or not.
  int64_t number = 0;
  std::memcpy(&number, data, size < sizeof number ? size : sizeof number);
  if (text_to_int(int_to_text(flags & (NUM_GROUP | NUM_ZERO_PAD | NUM_EUROPEAN), 12, number), 0, 0) != number) std::abort();
  if (hex_to_int(int_to_hex(flags & (NUM_GROUP | NUM_ZERO_PAD), 12, number), 0, 0) != number) std::abort();
  return 0;
}
