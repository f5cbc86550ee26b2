// Typed text and its stored form (framework/text/zef_stored_text.h), through each of the
// fourteen code pages. The first byte picks the page. The rest, read as characters (three
// bytes each, any Unicode scalar value but "~"), written and read back is the same text;
// read as a stored text, what reading shows is written in a form that reads the same and is
// written again unchanged.
// Seeds reach: cStoredTextPage::ReadReference
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/text/zef_stored_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto pages = cStoredTextPage::All();
  const cStoredTextPage& page = *pages[data[0] % pages.size()];
  ++data, --size;

  std::u32string typed;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    char32_t c = (char32_t(data[i]) << 16 | char32_t(data[i + 1]) << 8 | data[i + 2]) % 0x110000;
    if (c >= 0xD800 && c <= 0xDFFF) c -= 0x800;  // scalar values only
    if (c == '~') continue;
    typed += c;
  }
  if (page.Read(page.Write(typed)) != typed) std::abort();

  const std::string_view stored(reinterpret_cast<const char*>(data), size);
  const std::u32string shown = page.Read(stored);
  const std::string written = page.Write(shown);
  if (page.Read(written) != shown) std::abort();
  if (page.Write(page.Read(written)) != written) std::abort();
  return 0;
}
