// Rich text comes from messages, help texts and shared tool files: arbitrary bytes are
// opened as mark-up and read into layout entries with force-ASCII off and on, with the
// tests' pinned fonts. Every failure must come back as an exception of the framework
// (which the rich-text object logs), never as a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/zef_base_error.h"
#include "framework/render/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/richtext/zef_complex_text_reader.h"
#include "framework/zodizero/zef_parser_zodizero.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static cFontWinTT* font = [] {
    auto* made = new cFontWinTT();
    made->Select("DejaVu Sans", 0, 16);
    return made;
  }();
  cComplexText text;
  if (!text.OpenText(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  for (bool force_ascii : {false, true}) {
    font->Select("DejaVu Sans", 0, 16);
    rRichTextReading reading;
    reading.formatting.font = font;
    reading.formatting.Reset(ALIGN_LEFT, ALIGN_BOTTOM, 0);
    reading.forceAscii = force_ascii;
    reading.Start();
    cLayoutEntries entries;
    try {
      richtext_read(reading, text.Parser()->First(), nullptr, entries);
    } catch (const exError&) {
      // Refused with the framework's code, as Format logs it.
    }
  }
  return 0;
}
