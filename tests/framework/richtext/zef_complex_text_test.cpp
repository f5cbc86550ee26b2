/*
 * Drives a cComplexText through opening mark-up, formatting it into layout entries and reopening
 * it. Opening parses the text and leaves a parser whose tokens can be read. Format needs that text
 * plus a surface and a font, and fills the entries that Describe turns into a string. The surface
 * and font are only borrowed, so the tests compare their settings before and after a call.
 * Failures come back as false, with the code and message kept on the object.
 */
#include "framework/richtext/zef_complex_text.h"

#include <gtest/gtest.h>

#include "framework/core/zef_base_codes.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/text/zef_encoding.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "tests/framework/richtext/zef_test_richtext.h"
#include "tests/support/zef_test_image.h"

namespace {

TEST(ComplexText, AFreshObjectIsEmpty) {
  cComplexText text;
  EXPECT_FALSE(text.HasText());
  EXPECT_EQ(text.TextWidth(), 0);
  EXPECT_EQ(text.TextHeight(), 0);
  EXPECT_EQ(text.Width(), 0);
  EXPECT_EQ(text.Height(), 0);
  EXPECT_EQ(text.PageCount(), 0);
}

// The old parser is read again after the failed call, so a failing open must neither replace nor
// free it. The pointer comparison alone would not show that its tokens survived.
TEST(ComplexText, AFailedOpenKeepsTheFirstDocument) {
  cComplexText text;
  ASSERT_TRUE(text.OpenText("~<b>first~>"));
  const cParserZodiZero* first = text.Parser();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(text.OpenText("~<;a=1>"));
  EXPECT_EQ(text.LastErrorCode(), errZEFCall);
  EXPECT_EQ(zef_test::last_message(text), "{not cParserZodiZero.OpenEncoding(enc)}");
  EXPECT_TRUE(text.HasText());
  EXPECT_EQ(text.Parser(), first);
  EXPECT_EQ(first->First()->type, TCT_PROPERTIES);
}

TEST(ComplexText, OpenEncodingReadsTheEncodingsTextPoints) {
  cComplexText text;
  EXPECT_FALSE(text.OpenEncoding(nullptr));
  EXPECT_EQ(zef_test::last_message(text), "{not enc.AttachEncoding(en)}");
  std::u16string source = u"\u4E00~<b>x~>";
  cEncoding encoding;
  ASSERT_GT(encoding.AttachWideString(source, 0), 0);
  ASSERT_TRUE(text.OpenEncoding(&encoding));
  const rTCToken* first = text.Parser()->First();
  ASSERT_EQ(first->type, TCT_TEXT);
  // Get counts from 1. The value 4E00 does not fit in 8 bits, so it also shows that the wide text
  // was not narrowed on the way to the parser.
  EXPECT_EQ(first->text->Get(1), 0x4E00);
}

TEST(ComplexText, FormatChecksWhatItNeeds) {
  cFontWinTT font;
  zef_test::pin_font(font);
  cRendererSurface surface;
  cComplexText text;
  // Surface and font are both valid here, so the missing text is the sole reason to fail. The
  // later calls likewise leave out one thing at a time.
  EXPECT_FALSE(text.Format(&surface, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, false));
  EXPECT_EQ(text.LastErrorCode(), errPreCondition);
  EXPECT_EQ(zef_test::last_message(text), "{not mHasText}");
  ASSERT_TRUE(text.OpenText("x"));
  EXPECT_FALSE(text.Format(nullptr, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, false));
  EXPECT_EQ(zef_test::last_message(text), "{qln = NIL}");
  EXPECT_FALSE(text.Format(&surface, nullptr, ALIGN_LEFT, ALIGN_BOTTOM, 0, false));
  EXPECT_EQ(zef_test::last_message(text), "{fonts = NIL}");
  EXPECT_EQ(text.LastErrorCode(), errPreCondition);
  EXPECT_FALSE(text.HasFormat());
  EXPECT_TRUE(text.Format(&surface, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, false));
  EXPECT_TRUE(text.HasFormat());
  ASSERT_NE(text.Entries(), nullptr);
  EXPECT_EQ(text.Entries()->Describe(), "paragraph[\"x\"]");
}

TEST(ComplexText, FormatGivesTheFontAndTheSurfaceBack) {
  cFontWinTT font, other;
  zef_test::pin_font(font);
  zef_test::pin_font(other);
  cRendererSurface surface;
  surface.SetFont(&other);
  surface.SetTextAlign(ALIGN_CENTER, ALIGN_TOP);
  surface.SetTextMode(TEXT_FULL);
  cComplexText text;
  // Changes that last to the end of the text ("outln"'s end sets the text mode), and a
  // document that fails the reading after them.
  const std::string changes = "~<outln>o~>~{text <b;i;fs:px=30;ff=\"Liberation Serif\">}x";
  std::string failing = changes;
  // Adds one tag more than fits. At 3000 spaces a tag, a limit of 6000 would give n = 0, 1 and 2,
  // which makes 9000 spaces.
  for (int64_t n = 0; n * 3 * cnRichMaxCount <= cnRichMaxRunLength; ++n) failing += "~(sp3 <count=1000>)";
  // The good document goes first, so the failing round also shows that no earlier format is left
  // behind.
  for (const bool fails : {false, true}) {
    ASSERT_TRUE(text.OpenText(fails ? failing : changes));
    // The alignments differ from those set on the surface above, so one left behind would show.
    EXPECT_EQ(text.Format(&surface, &font, ALIGN_RIGHT, ALIGN_CENTER, 2, false), !fails);
    EXPECT_EQ(text.HasFormat(), !fails);
    if (fails) {
      EXPECT_EQ(zef_test::last_message(text), "{bits.Length>limit}");
    }
    // The mark-up ends in bold italic Liberation Serif at 30 pixels, so these pinned values hold
    // only if Format restores the font, on failure too.
    std::string face;
    font.FaceName(face);
    EXPECT_EQ(face, "DejaVu Sans");
    EXPECT_NEAR(font.Height(), 16, 1e-9);
    EXPECT_EQ(font.Style(), 0);
    EXPECT_EQ(surface.GetFont(), &other);
    EXPECT_EQ(surface.GetTextAlignH(), ALIGN_CENTER);
    EXPECT_EQ(surface.GetTextAlignV(), ALIGN_TOP);
    EXPECT_EQ(surface.GetTextMode(), TEXT_FULL);
  }
}

TEST(ComplexText, FormatStartsFromItsArguments) {
  cFontWinTT font;
  zef_test::pin_font(font);
  cRendererSurface surface;
  cComplexText text;
  ASSERT_TRUE(text.OpenText("~<b>a~>~(p)b~)c"));
  ASSERT_TRUE(text.Format(&surface, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, false));
  // The second paragraph is complex even without force-ASCII, because it holds a line break.
  EXPECT_EQ(text.Entries()->Describe(),
            "props{b=1} || paragraph[\"a\"] || props{b=0} || space 1 || complex[^\"b\"$ | br 1 | ^\"c\"$]");
  // A second Format reads the document anew; force-ASCII makes every run complex.
  ASSERT_TRUE(text.Format(&surface, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, true));
  EXPECT_EQ(text.Entries()->Describe(),
            "complex[{b=1} | ^\"a\"$ | {b=0}] || space 1 || complex[^\"b\"$ | br 1 | ^\"c\"$]");
  // Open drops the layout.
  ASSERT_TRUE(text.OpenText("y"));
  EXPECT_FALSE(text.HasFormat());
  EXPECT_EQ(text.Entries(), nullptr);
}

}  // namespace
