// Helpers of the rich-text tests: mark-up parsed as the rich-text object parses it, and read
// into layout entries with a pinned font.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text_reader.h"
#include "framework/text/zef_encoding.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace zef_test {

// The mark-up's bytes as TextPoints, parsed.
class Markup {
public:
  explicit Markup(std::string text) : mText(std::move(text)) {
    cEncoding encoding;
    EXPECT_GE(encoding.AttachCharString(mText, 0), 0);
    EXPECT_TRUE(mParser.OpenEncoding(&encoding)) << mText;
  }
  const rTCToken* First() const { return mParser.First(); }
  // The first token of a type.
  const rTCToken* Find(uint8_t type) const {
    for (const rTCToken* token = mParser.First(); token; token = token->next)
      if (token->type == type) return token;
    return nullptr;
  }

private:
  std::string mText;
  cParserZodiZero mParser;
};

// "DejaVu Sans" at 16 pixels (12 points at 96 dpi), plain; script text in it too, Han in
// "Droid Sans Fallback".
inline void pin_font(cFontWinTT& font) {
  font.Select("DejaVu Sans", 0, 16);
  font.AddScriptFace("Xxxx", "DejaVu Sans");
  font.AddScriptFace("Latn", "DejaVu Sans");
  font.AddScriptFace("Hani", "Droid Sans Fallback");
}

// A reading with the pinned font, selected in a drawing context, and the state as Format
// sets it.
struct Reading {
  Reading() {
    pin_font(font);
    surface.SetFont(&font);
    reading.formatting.font = &font;
    reading.formatting.surface = &surface;
    reading.formatting.Reset(ALIGN_LEFT, ALIGN_BOTTOM, 0);
    reading.Start();
  }
  // Reads the whole mark-up and describes the entries.
  std::string Read(const std::string& text, bool force_ascii = false) {
    Markup markup(text);
    reading.forceAscii = force_ascii;
    cLayoutEntries entries;
    richtext_read(reading, markup.First(), nullptr, entries);
    return entries.Describe();
  }

  cFontWinTT font;
  cRendererSurface surface;
  rRichTextReading reading;
};

}  // namespace zef_test
