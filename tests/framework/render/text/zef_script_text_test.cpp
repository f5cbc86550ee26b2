/*
 * Checks how text is split into paragraphs and lines, put in visual order, matched with font faces
 * and grouped into words, using real fonts at fixed sizes. A test puts text into a
 * cScriptParagraph or cScriptText, lays it out with a font and then reads the result, in that
 * order: layout without text fails, and a new layout replaces the old result. Paragraph results
 * are read line by line; cScriptText results are read as glyph items from left to right or as
 * chains of words. Expected widths and metrics come from the fonts themselves, while orders,
 * counts and face names are written out. The last tests call script_text_prepare, whose state
 * between calls lives in variables that the caller owns.
 */
#include "framework/render/text/zef_script_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/zef_base_codes.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_font_instance.h"
#include "framework/system/zef_i18n.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_cjk.h"
#include "support/zef_test.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_fonts.h"

namespace {

using zef_test::set_points;

// Latin and Arabic in DejaVu Sans, Han in Droid Sans Fallback, every other script in
// Liberation Sans (so the default face is told apart), 16 px.
class ScriptFont {
public:
  ScriptFont() {
    font.Select("DejaVu Sans", 0, 16);
    font.AddScriptFace("Latn", "DejaVu Sans");
    font.AddScriptFace("Arab", "DejaVu Sans");
    font.AddScriptFace("Hebr", "DejaVu Sans");
    font.AddScriptFace("Hani", "Droid Sans Fallback");
    // Select names DejaVu Sans, so a run that comes out in Liberation Sans can only have got it
    // through this entry. Greek has no entry of its own and is expected to land here.
    font.AddScriptFace("Xxxx", "Liberation Sans");
  }
  cFontWinTT font;
};

// "L" for a line with glyphs, "B" for a blank line, separated by blanks.
std::string line_kinds(cScriptParagraph& paragraph) {
  std::string out;
  // Lines count from 1, so the loop includes LineCount(); the glyphs and words inside a line count
  // from 0.
  for (int32_t i = 1; i <= paragraph.LineCount(); ++i) {
    if (!out.empty()) out += " ";
    out += paragraph.Line(i)->GlyphCount() > 0 ? "L" : "B";
  }
  return out;
}

// The characters of a line, in visual order, as UTF-8 would be awkward: code points.
std::u32string line_chars(const rParagraphLine& line) {
  std::u32string out;
  for (const rLineGlyph& glyph : line.glyphs) {
    // Items whose character is 0 stand for no character of the text and are skipped, so that the
    // result's size can be compared with charCount. A ligature's filler does carry its character
    // and is kept.
    if (glyph.character != 0) out += char32_t(glyph.character);
  }
  return out;
}

// Writes words as (start,length), where start is an index into the line's items in visual order
// and not into the source text.
std::string words_of(const rParagraphLine& line) {
  std::string out;
  for (const rLineWord& word : line.words) {
    out += "(" + std::to_string(word.start) + "," + std::to_string(word.length) + ")";
  }
  return out;
}

// The right edge of a laid-out line: where its last item ends.
double line_width(const rParagraphLine& line) {
  double right = 0;
  // Taking the maximum makes the result independent of the order of the items. A trailing space
  // counts with its advance, so pieces measured for a line limit should not end in one.
  for (const rLineGlyph& glyph : line.glyphs) right = std::max(right, double(glyph.x + glyph.advanceX));
  return right;
}

// A missing face gets a name of its own, so that a comparison of faces fails with a readable list
// instead of dereferencing null.
std::string face_name(const rScriptFace* face) { return face ? face->faceName : "(none)"; }

TEST(ScriptParagraph, SplitsParagraphsAtLineBreaks) {
  // The paragraphs column counts only paragraphs that hold text, while lines also shows the blank
  // ones. In "ab\n\ncd" the first LF ends the line of "ab" and the second leaves an empty line:
  // three lines, two paragraphs. CR CR LF counts as a single break, whereas CR CR CR leaves one
  // blank line. A break at the very end adds no line after it.
  const struct {
    const char* name;
    std::u32string text;
    int32_t paragraphs;
    const char* lines;
  } rows[] = {
      {"LF LF", U"ab\n\ncd", 2, "L B L"},
      {"CR LF", U"ab\r\ncd", 2, "L L"},
      {"PS", U"ab\u2029cd", 2, "L B L"},
      {"LS", U"ab\u2028cd", 2, "L L"},
      {"CR CR LF", U"ab\r\r\ncd", 2, "L L"},
      {"CR CR CR", U"ab\r\r\rcd", 2, "L B L"},
      {"CR LF CR LF", U"ab\r\ncd\r\n\r\nef", 3, "L L B L"},
      {"a break at the end", U"ab\n", 1, "L"},
      {"two breaks at the start", U"\n\nab", 1, "B L"},
      {"a paragraph separator alone", U"\u2029", 0, "B"},
      {"no break", U"abc", 1, "L"},
  };
  ScriptFont font;
  for (const auto& row : rows) {
    cScriptParagraph paragraph;
    ASSERT_TRUE(set_points(paragraph, row.text)) << row.name;
    // Width 0 sets no limit, so the lines counted here come from breaks in the text and none from
    // wrapping.
    ASSERT_TRUE(paragraph.Layout(&font.font, 0)) << row.name;
    EXPECT_EQ(paragraph.ParagraphCount(), row.paragraphs) << row.name;
    EXPECT_EQ(line_kinds(paragraph), row.lines) << row.name;
    for (int32_t i = 1; i <= paragraph.LineCount(); ++i) {
      const rParagraphLine& line = *paragraph.Line(i);
      // A blank line belongs to no paragraph and its pointer is null, so code that goes from a
      // line to its paragraph must test for that first.
      EXPECT_EQ(line.paragraph == nullptr, line.GlyphCount() == 0) << row.name << " line " << i;
    }
  }
}

TEST(ScriptParagraph, BlankLinesTakeTheExtentOfTheLineBefore) {
  ScriptFont font;
  cScriptParagraph paragraph;
  // The first line holds Han in Droid Sans Fallback, whose ascent is larger than DejaVu
  // Sans', in which the last line stands alone.
  ASSERT_TRUE(set_points(paragraph, U"Hg\u6F22\n\n\nx"));
  ASSERT_TRUE(paragraph.Layout(&font.font, 0));
  ASSERT_EQ(line_kinds(paragraph), "L B B L");
  const rParagraphLine& first = *paragraph.Line(1);
  // Top and bottom are both positive distances from the baseline: H rises above half of the 16 px
  // size, and g reaches below the baseline.
  EXPECT_GT(first.top, 8);
  EXPECT_GT(first.bottom, 1);
  EXPECT_LE(first.top, paragraph.Paragraph(1)->ascent + 1);
  for (int32_t i : {2, 3}) {
    EXPECT_EQ(paragraph.Line(i)->top, first.top);
    EXPECT_EQ(paragraph.Line(i)->bottom, first.bottom);
    EXPECT_EQ(paragraph.Line(i)->leading, first.leading);
  }
  EXPECT_LT(paragraph.Line(4)->top, first.top) << "x stands in the face of the lower ascent";
}

TEST(ScriptParagraph, LineExtentWhateverTheFontsAxis) {
  ScriptFont font;
  cScriptParagraph paragraph;
  ASSERT_TRUE(set_points(paragraph, U"Hg"));
  ASSERT_TRUE(paragraph.Layout(&font.font, 0));
  const int32_t top = paragraph.Line(1)->top;
  const int32_t bottom = paragraph.Line(1)->bottom;
  // The sign of the height and the direction of the y axis change how glyph coordinates count, but
  // a line's extent is a distance from the baseline and must stay the same to within 1. The text
  // is not set again: a paragraph can be laid out anew with a changed font.
  font.font.SetHeight(-16);
  ASSERT_TRUE(font.font.FlipY());
  ASSERT_TRUE(paragraph.Layout(&font.font, 0));
  EXPECT_NEAR(paragraph.Line(1)->top, top, 1);
  EXPECT_NEAR(paragraph.Line(1)->bottom, bottom, 1);
  // A font that draws with no face of its own still measures its script faces' glyphs.
  cFontWinTT bare;
  bare.SetHeight(16);
  bare.AddScriptFace("Latn", "DejaVu Sans");
  ASSERT_TRUE(paragraph.Layout(&bare, 0));
  EXPECT_NEAR(paragraph.Line(1)->top, top, 1);
  EXPECT_NEAR(paragraph.Line(1)->bottom, bottom, 1);
}

TEST(ScriptParagraph, WordsHoldNoWhiteSpace) {
  // Spaces take up item positions but belong to no word. In "  ab  cd " items 0 and 1 are spaces,
  // "ab" starts at 2, two more spaces follow, and "cd" starts at 6. A comma is a word of its own,
  // so "a, b" has three words, and a line of spaces has none.
  const struct {
    std::u32string text;
    const char* words;
  } rows[] = {
      {U"a b", "(0,1)(2,1)"},
      {U"  ab  cd ", "(2,2)(6,2)"},
      {U"a, b", "(0,1)(1,1)(3,1)"},
      {U"   ", ""},
  };
  ScriptFont font;
  for (const auto& row : rows) {
    cScriptParagraph paragraph;
    ASSERT_TRUE(set_points(paragraph, row.text));
    ASSERT_TRUE(paragraph.Layout(&font.font, 0));
    ASSERT_EQ(paragraph.LineCount(), 1);
    EXPECT_EQ(words_of(*paragraph.Line(1)), row.words);
  }
}

TEST(ScriptParagraph, ArabicHasLevelOneAndItsLigatureKeepsItsCharacters) {
  ScriptFont font;
  cScriptParagraph paragraph;
  // "la" (lam alef, drawn as one ligature) and "bd".
  ASSERT_TRUE(set_points(paragraph, U"\u0644\u0627 \u0628\u062F"));
  ASSERT_TRUE(paragraph.Layout(&font.font, 0));
  ASSERT_EQ(paragraph.LineCount(), 1);
  EXPECT_EQ(paragraph.Paragraph(1)->level, 1);
  const rParagraphLine& line = *paragraph.Line(1);
  // Every character is carried once; lam and alef share the ligature: one glyph, one filler.
  EXPECT_EQ(line.GlyphCount(), 5);
  // -1 means not found; the two assertions below stop the test before it could be used as an
  // index.
  int32_t lam = -1, alef = -1;
  for (int32_t i = 0; i < line.GlyphCount(); ++i) {
    if (line.glyphs[size_t(i)].character == 0x644) lam = i;
    if (line.glyphs[size_t(i)].character == 0x627) alef = i;
  }
  ASSERT_GE(lam, 0);
  ASSERT_GE(alef, 0);
  EXPECT_TRUE(glyph_is_real(line.glyphs[size_t(lam)].glyph));
  // The filler draws nothing but holds alef's place, so the line still has one item per character
  // and word lengths count characters: five code points give five items.
  EXPECT_EQ(line.glyphs[size_t(alef)].glyph, cnFillerGlyph);
  // The lam-alef word holds both; right to left, it is the right one of the two words.
  ASSERT_EQ(line.WordCount(), 2);
  const rLineWord& word = line.words[1];
  EXPECT_EQ(word.length, 2);
  EXPECT_TRUE(lam >= word.start && lam < word.start + word.length);
  EXPECT_TRUE(alef >= word.start && alef < word.start + word.length);
  // Item 0 is the leftmost of the line, which belongs to the word that is read last.
  EXPECT_GT(line.glyphs[size_t(lam)].x, line.glyphs[0].x);
}

TEST(ScriptText, ArabicLigatureKeepsItsWord) {
  ScriptFont font;
  cScriptText text;
  ASSERT_TRUE(set_points(text, U"\u0644\u0627"));
  ASSERT_TRUE(text.Layout(&font.font));
  ASSERT_EQ(text.Glyphs().size(), 2u);
  rScriptGlyph* word = text.FirstWord();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->character, 0x644);
  EXPECT_FALSE(word->spaceWord);
  // A word's chain links only what is drawn, so it ends after the ligature, while Glyphs() still
  // holds the filler behind it. Code that needs the characters must walk Glyphs() and not the
  // chain.
  EXPECT_EQ(word->nextInWord, nullptr) << "the filler is no glyph of the word";
  EXPECT_EQ(text.NextWord(), nullptr);
  EXPECT_EQ(text.Glyphs()[1].character, 0x627);
}

TEST(ScriptText, VisualOrderOfMixedDirections) {
  // In the first row the Hebrew letters are units 3 to 5 and come out as 5, 4, 3 between Latin
  // that keeps its order. In the second the paragraph itself runs right to left, so "ab" (units 3
  // and 4) stands leftmost. In the last row U+1D400 takes units 1 and 2, so "b" has source 3
  // although it is the third item.
  const struct {
    const char* name;
    std::u32string text;
    std::vector<int32_t> sources;  // code-unit indexes in visual order
  } rows[] = {
      {"Hebrew inside Latin", U"ab \u05D0\u05D1\u05D2 cd", {0, 1, 2, 5, 4, 3, 6, 7, 8}},
      {"Latin inside Hebrew", U"\u05D0\u05D1 ab", {3, 4, 2, 1, 0}},
      {"digits keep their order in Arabic", U"\u0628 12", {2, 3, 1, 0}},
      {"a character beyond U+FFFF", U"a\U0001D400b", {0, 1, 3}},
  };
  ScriptFont font;
  for (const auto& row : rows) {
    cScriptText text;
    ASSERT_TRUE(set_points(text, row.text)) << row.name;
    ASSERT_TRUE(text.Layout(&font.font)) << row.name;
    std::vector<int32_t> sources;
    float x = -1;
    for (const rScriptGlyph& glyph : text.Glyphs()) {
      sources.push_back(glyph.source);
      // Positions must not go back from one item to the next; equal ones are allowed, since an
      // item may have no advance.
      EXPECT_GE(glyph.x, x) << row.name;
      x = glyph.x;
    }
    EXPECT_EQ(sources, row.sources) << row.name;
  }
}

TEST(ScriptText, LayoutControlsAreNotDrawn) {
  ScriptFont font;
  cScriptText text;
  // The joiner joins the cluster of b; the others stand alone and become fillers.
  ASSERT_TRUE(set_points(text, U"a\tb\u200Dc\u202Bd\u202C\n"));
  ASSERT_TRUE(text.Layout(&font.font));
  std::string drawn;
  for (const rScriptGlyph& glyph : text.Glyphs()) {
    const bool letter = glyph.character >= 'a' && glyph.character <= 'z';
    if (letter) {
      EXPECT_TRUE(glyph_is_real(glyph.glyph));
      drawn += char(glyph.character);
    } else {
      EXPECT_EQ(glyph.advanceX, 0) << glyph.character;
      // The joiner is the one control here with a real glyph, because it was shaped together with
      // b; it still has no advance. The tab, the line feed and the two direction marks are
      // fillers.
      EXPECT_EQ(glyph_is_real(glyph.glyph), glyph.character == 0x200D) << glyph.character;
    }
  }
  // Four letters and five controls: controls are not drawn, yet they keep their items.
  EXPECT_EQ(text.Glyphs().size(), 9u);
  EXPECT_EQ(drawn, "abcd");
}

TEST(ScriptText, CharacterBeyondTheBasicPlaneIsOneItem) {
  ScriptFont font;
  cScriptText text;
  ASSERT_TRUE(set_points(text, U"\U0001D400"));
  ASSERT_TRUE(text.Layout(&font.font));
  ASSERT_EQ(text.Glyphs().size(), 1u);
  EXPECT_EQ(text.Glyphs()[0].character, 0x1D400);
  // Text() holds UTF-16, where this character is a surrogate pair, so sizes of Text() and Glyphs()
  // must not be taken for each other.
  EXPECT_EQ(text.Text().size(), 2u);
}

TEST(ScriptText, RunsTakeTheFaceOfTheirScript) {
  const struct {
    const char* name;
    std::u32string text;
    std::vector<std::string> faces;  // of each item, in visual order
    bool box;                        // no face of the font has the character: its box stays
  } rows[] = {
      {"Latin then Han; the space takes Latin", U"a \u6F22", {"DejaVu Sans", "DejaVu Sans", "Droid Sans Fallback"}, false},
      // Digits and brackets take the script around them, but Droid Sans Fallback has no
      // glyph for them: they are shaped with the fallback face, which has.
      {"digits after Han take Han, in a face that has them", U"\u6F221", {"Droid Sans Fallback", "Liberation Sans"},
       false},
      {"a bracket before Han takes Han, in a face that has it", U"(\u6F22", {"Liberation Sans", "Droid Sans Fallback"},
       false},
      {"only digits: the default face", U"12", {"Liberation Sans", "Liberation Sans"}, false},
      {"Greek has no face: the fallback", U"\u03B1", {"Liberation Sans"}, false},
      {"a script beyond the font's script codes: the default face", U"\uA6A0", {"Liberation Sans"}, true},
      // CJK corner brackets and the wave dash are Han (among others) by their script
      // extensions; the fullwidth exclamation mark is common only, and only the Han face
      // has it.
      {"CJK punctuation in Latin text: the Han face", U"a\u300Cb\u300D \u301C\uFF01",
       {"DejaVu Sans", "Droid Sans Fallback", "DejaVu Sans", "Droid Sans Fallback", "DejaVu Sans",
        "Droid Sans Fallback", "Droid Sans Fallback"},
       false},
      // Its cluster is never split between faces, even where the face lacks the mark.
      {"a mark stays with the character it follows", U"\u300C\u0301", {"Droid Sans Fallback", "Droid Sans Fallback"},
       true},
  };
  ScriptFont font;
  for (const auto& row : rows) {
    cScriptText text;
    ASSERT_TRUE(set_points(text, row.text)) << row.name;
    ASSERT_TRUE(text.Layout(&font.font)) << row.name;
    std::vector<std::string> faces;
    bool box = false;
    for (const rScriptGlyph& glyph : text.Glyphs()) {
      faces.push_back(face_name(glyph.face));
      // Glyph index 0 is a face's box for a character it lacks. Such an item still names its face,
      // so the faces column lists it like any other.
      box = box || glyph.glyph == 0;
    }
    EXPECT_EQ(faces, row.faces) << row.name;
    EXPECT_EQ(box, row.box) << row.name;
  }
}

TEST(ScriptText, MetricsAreTheLargestOfTheFacesUsed) {
  ScriptFont font;
  cScriptText latin, mixed;
  ASSERT_TRUE(set_points(latin, U"ab"));
  ASSERT_TRUE(set_points(mixed, U"ab\u6F22"));
  ASSERT_TRUE(latin.Layout(&font.font));
  ASSERT_TRUE(mixed.Layout(&font.font));
  const cFontInstance& dejavu = *latin.Glyphs()[0].face->instance;
  // Items 0 and 1 are the Latin letters, and item 2 is the Han character.
  const cFontInstance& droid = *mixed.Glyphs()[2].face->instance;
  EXPECT_EQ(latin.Ascent(), dejavu.Ascent());
  EXPECT_EQ(latin.Descent(), dejavu.Descent());
  EXPECT_EQ(latin.Leading(), dejavu.Leading());
  EXPECT_EQ(mixed.Ascent(), std::max(dejavu.Ascent(), droid.Ascent()));
  EXPECT_EQ(mixed.Descent(), std::max(dejavu.Descent(), droid.Descent()));
  // Leading is not simply the larger of the two. What counts is how far a face reaches below the
  // baseline, descent and leading together: with 4 + 2 and 3 + 5 the reach is 8 and the shared
  // descent 4, which leaves a leading of 4 and not 5.
  const int32_t below = std::max(dejavu.Descent() + dejavu.Leading(), droid.Descent() + droid.Leading());
  EXPECT_EQ(mixed.Leading(), below - mixed.Descent());
  EXPECT_EQ(mixed.CellHeight(), mixed.Ascent() + mixed.Descent());
  EXPECT_EQ(mixed.LineHeight(), mixed.CellHeight() + mixed.Leading());
}

TEST(ScriptText, WordsAfterARelayout) {
  ScriptFont font;
  cScriptText text;
  ASSERT_TRUE(set_points(text, U"ab cd"));
  ASSERT_TRUE(text.Layout(&font.font));
  ASSERT_TRUE(text.EnsureWords());
  // The words were already built for the first layout. The second one replaces the glyphs they
  // were built from, so the walk below must give words of the new glyphs.
  ASSERT_TRUE(text.Layout(&font.font));
  std::string words;
  // The text object itself remembers the position of the walk: NextWord takes no argument, and
  // another call of FirstWord would start over.
  for (rScriptGlyph* word = text.FirstWord(); word; word = text.NextWord()) {
    // A space is a word too, marked by spaceWord. It prints as "_", then its own character, then
    // the bar, which gives "_ |" in the expected string.
    words += word->spaceWord ? "_" : "";
    for (rScriptGlyph* glyph = word; glyph; glyph = glyph->nextInWord) words += char(glyph->character);
    words += "|";
  }
  EXPECT_EQ(words, "ab|_ |cd|");
}

TEST(ScriptText, Failures) {
  ScriptFont font;
  cScriptText text;
  EXPECT_FALSE(text.Layout(&font.font)) << "no text";
  EXPECT_FALSE(text.SetText(nullptr));
  EXPECT_EQ(text.LastErrorCode(), errPreCondition);
  // An encoding that has been given no text is refused with the same code as a null pointer.
  cEncoding unassociated;
  EXPECT_FALSE(text.SetText(&unassociated));
  EXPECT_EQ(text.LastErrorCode(), errPreCondition);
  EXPECT_FALSE(text.SetTextString(""));
  EXPECT_EQ(text.LastErrorCode(), errZEFCall);

  ASSERT_TRUE(text.SetTextString("ab"));
  ASSERT_TRUE(text.Layout(&font.font));
  // A failed layout does not leave the previous result standing, so glyph pointers taken earlier
  // must not be used after it.
  EXPECT_FALSE(text.Layout(nullptr));
  EXPECT_EQ(text.LastErrorCode(), errPreCondition);
  EXPECT_EQ(text.FirstGlyph(), nullptr) << "the earlier glyphs are gone";

  cScriptParagraph paragraph;
  ASSERT_TRUE(paragraph.SetTextString("ab"));
  ASSERT_TRUE(paragraph.Layout(&font.font, 100));
  // Setting a new text drops the lines at once, before the next layout. Between the two calls
  // LineCount() is 0.
  ASSERT_TRUE(paragraph.SetTextString("cd"));
  EXPECT_FALSE(paragraph.IsLaidOut()) << "lines of the old text are gone with it";
  EXPECT_EQ(paragraph.LineCount(), 0);
  ASSERT_TRUE(paragraph.Layout(&font.font, 100));
  EXPECT_FALSE(paragraph.Layout(nullptr, 100));
  EXPECT_EQ(paragraph.LastErrorCode(), errPreCondition);
  EXPECT_EQ(paragraph.LineCount(), 0);
}

TEST(ScriptText, FaceWithoutUnicodeMapCannotLayOut) {
  zef_test::TempDir dir;
  zef_test::renamed_cmap_copy(dir);
  // The font file is written before its folder is added, and the folder is added before Select
  // asks for the face by name. Being declared after dir, this object is destroyed first.
  zef_test::ExtraFontFolder fonts(dir.path().string());
  cFontWinTT font;
  font.Select("DejaVu Xmap", 0, 16);
  font.AddScriptFace("Latn", "DejaVu Xmap");
  cScriptText text;
  ASSERT_TRUE(text.SetTextString("ab"));
  EXPECT_FALSE(text.Layout(&font));
  EXPECT_EQ(text.LastErrorCode(), errI18N_MissingFontTable);
  // Two failures are told apart: above, a face was found but lacks a table that layout needs; here
  // the font has no face to look in.
  cFontWinTT empty;
  EXPECT_FALSE(text.Layout(&empty)) << "a font without faces";
  EXPECT_EQ(text.LastErrorCode(), errI18N_FontFileNF);
}

TEST(ScriptText, TextPointsThatAreNoCharacters) {
  ScriptFont font;
  cScriptText text;
  // A lone surrogate stays; a pair read unit by unit joins; beyond U+10FFFF is U+FFFD.
  ASSERT_TRUE(set_points(text, {0xD800, U'a', 0xD835, 0xDC00, 0x110000}));
  // Five points give five units, but the third and fourth form a pair and are laid out as the
  // single character U+1D400, which leaves four items. 0xD800 is followed by "a" and not by a low
  // surrogate, so it stays alone.
  EXPECT_EQ(text.Text(), (std::u16string{0xD800, u'a', 0xD835, 0xDC00, 0xFFFD}));
  ASSERT_TRUE(text.Layout(&font.font));
  std::vector<int32_t> chars;
  for (const rScriptGlyph& glyph : text.Glyphs()) chars.push_back(glyph.character);
  EXPECT_EQ(chars, (std::vector<int32_t>{0xD800, 'a', 0x1D400, 0xFFFD}));
}

TEST(ScriptParagraph, LinesBreakAtOpportunitiesThatFit) {
  ScriptFont font;
  // The widths of pieces laid out alone.
  const auto width_of = [&](const std::u32string& piece) {
    cScriptParagraph measure;
    EXPECT_TRUE(set_points(measure, piece));
    EXPECT_TRUE(measure.Layout(&font.font, 0));
    return line_width(*measure.Line(1));
  };
  // Limits are derived from measured widths, so the rows hold for whatever advances the font has.
  // At exactly two_words the space after the second word passes the limit but is let hang; at 0.5
  // less the second word itself no longer fits, and each word gets its own line.
  const double two_words = width_of(U"aaa aaa");
  // With a limit of 3.5 letters three fit and a fourth does not, so eight letters split into 3, 3
  // and 2. With half a letter nothing fits, yet a line still takes one character, without which
  // the layout could not advance. A long word after a short one starts on a new line before it is
  // broken.
  const double a = width_of(U"a");
  const struct {
    const char* name;
    std::u32string text;
    double width;
    std::vector<std::u32string> lines;
  } rows[] = {
      {"the third word goes down", U"aaa aaa aaa", two_words + 1, {U"aaa aaa ", U"aaa"}},
      {"the space at the end hangs", U"aaa aaa aaa", two_words, {U"aaa aaa ", U"aaa"}},
      {"a hair narrower", U"aaa aaa aaa", two_words - 0.5, {U"aaa ", U"aaa ", U"aaa"}},
      {"a word wider than the line breaks where it stops fitting", U"aaaaaaaa", 3.5 * a, {U"aaa", U"aaa", U"aa"}},
      {"narrower than one character: one a line", U"aaa", 0.5 * a, {U"a", U"a", U"a"}},
      {"after a word that fits", U"a aaaaaa", 3.5 * a, {U"a ", U"aaa", U"aaa"}},
      {"a negative width is none", U"aaa bbb ccc", -5, {U"aaa bbb ccc"}},
      {"a mandatory break inside the paragraph", U"aa\u000Baa", 1000, {U"aa\u000B", U"aa"}},
  };
  for (const auto& row : rows) {
    cScriptParagraph paragraph;
    ASSERT_TRUE(set_points(paragraph, row.text)) << row.name;
    ASSERT_TRUE(paragraph.Layout(&font.font, row.width)) << row.name;
    std::vector<std::u32string> lines;
    int32_t chars = 0;
    for (int32_t i = 1; i <= paragraph.LineCount(); ++i) {
      const rParagraphLine& line = *paragraph.Line(i);
      lines.push_back(line_chars(line));
      // Lines must cover the paragraph without gap or overlap: each starts where the one before
      // ended, and the counts add up to CharCount(). Hanging spaces and the U+000B break belong to
      // the line they end.
      EXPECT_EQ(line.charStart, chars) << row.name;
      chars += line.charCount;
      EXPECT_EQ(size_t(line.charCount), lines.back().size()) << row.name;
    }
    EXPECT_EQ(lines, row.lines) << row.name;
    EXPECT_EQ(chars, paragraph.Paragraph(1)->CharCount()) << row.name;
  }
}

TEST(ScriptParagraph, RightToLeftLineKeepsItsTrailingSpaceAtTheEnd) {
  ScriptFont font;
  cScriptParagraph paragraph;
  // Two Hebrew words; the first line ends with the space between them, which rule L1
  // puts at the paragraph's level: visually at the left end of that line.
  ASSERT_TRUE(set_points(paragraph, U"\u05D0\u05D1 \u05D2\u05D3"));
  cScriptParagraph first_word;
  ASSERT_TRUE(set_points(first_word, U"\u05D0\u05D1"));
  ASSERT_TRUE(first_word.Layout(&font.font, 0));
  ASSERT_TRUE(paragraph.Layout(&font.font, line_width(*first_word.Line(1)) + 0.5));
  ASSERT_EQ(paragraph.LineCount(), 2);
  // The string reads from left to right, so the space comes first and the word's first letter
  // last.
  EXPECT_EQ(line_chars(*paragraph.Line(1)), U" \u05D1\u05D0");
  EXPECT_EQ(line_chars(*paragraph.Line(2)), U"\u05D3\u05D2");
}

TEST(ScriptTextPrepare, LaysOutOnceAndShowsFailures) {
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  ScriptFont font;
  std::unique_ptr<cScriptText> script;
  uint32_t checksum = 0;
  const rLocaleEntry* locale = nullptr;
  int64_t encoding = 0;
  // The captured script, checksum, locale and encoding are passed again at each call, so a later
  // call can build on what an earlier one left in them.
  const auto prepare = [&](const std::string& text, cFont* with) {
    return script_text_prepare(text, with, script, checksum, locale, encoding, "en", "US", "");
  };

  EXPECT_TRUE(prepare("", &font.font));
  EXPECT_EQ(script, nullptr);
  // A null font is no failure: the call returns true and makes no script, so a caller must test
  // the pointer as well as the result.
  EXPECT_TRUE(prepare("x", nullptr));
  EXPECT_EQ(script, nullptr);

  // Byte 0x80 of the locale's code page, Windows-1252, is the euro sign.
  ASSERT_TRUE(prepare("\x80 1", &font.font));
  ASSERT_NE(script, nullptr);
  ASSERT_NE(locale, nullptr);
  EXPECT_GT(encoding, 0);
  EXPECT_EQ(script->FirstGlyph()->character, 0x20AC);
  EXPECT_NE(checksum, 0u);
  const cScriptText* first = script.get();
  EXPECT_TRUE(prepare("\x80 1", &font.font));
  // The address is compared: repeating a text must leave the object made before in place, while a
  // different text must change the glyphs it holds.
  EXPECT_EQ(script.get(), first) << "an unchanged text is laid out once";
  EXPECT_TRUE(prepare("other", &font.font));
  EXPECT_NE(script->FirstGlyph()->character, 0x20AC);

  // The locale's script and every other are served by the font's face.
  std::string face;
  font.font.FaceForScript("Latn", face);
  EXPECT_EQ(face, "DejaVu Sans");
  // ScriptFont had set this entry to Liberation Sans, so the call has rewritten the script faces
  // of the font passed to it. A font shared with other code does not keep its own list of faces.
  font.font.FaceForScript("Xxxx", face);
  EXPECT_EQ(face, "DejaVu Sans");
}

TEST(ScriptTextPrepare, FaceThatCannotLayOutTheText) {
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  zef_test::TempDir dir;
  zef_test::renamed_cmap_copy(dir);
  zef_test::ExtraFontFolder fonts(dir.path().string());
  cFontWinTT font;
  font.Select("DejaVu Xmap", 0, 16);
  std::unique_ptr<cScriptText> script;
  uint32_t checksum = 0;
  const rLocaleEntry* locale = nullptr;
  int64_t encoding = 0;
  // The text cannot be laid out in this face, and the error message that would take its place
  // needs the same face, so script stays null.
  EXPECT_FALSE(script_text_prepare("text", &font, script, checksum, locale, encoding, "en", "US", ""));
  EXPECT_EQ(script, nullptr) << "not even the message can be laid out";
  // The text has not changed since the last call, but a failure must not be remembered as finished
  // work: the same arguments have to give false again, not true with no script.
  EXPECT_FALSE(script_text_prepare("text", &font, script, checksum, locale, encoding, "en", "US", ""))
      << "the next call tries again";
}

TEST(ScriptTextPrepare, WithoutLocaleTheTextsOwnEncoding) {
  zef_test::FreshEncodingRegistry registry;
  ScriptFont font;
  std::unique_ptr<cScriptText> script;
  uint32_t checksum = 0;
  const rLocaleEntry* locale = nullptr;
  int64_t encoding = 0;
  // No locale is found for "xx", and no encodings were registered after the registry was made
  // fresh. That is not an error: locale stays null, encoding stays 0, and the text is still laid
  // out.
  EXPECT_TRUE(script_text_prepare("ab", &font.font, script, checksum, locale, encoding, "xx", "", ""));
  EXPECT_EQ(locale, nullptr);
  EXPECT_EQ(encoding, 0);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->FirstGlyph()->character, 'a');
}

}  // namespace
