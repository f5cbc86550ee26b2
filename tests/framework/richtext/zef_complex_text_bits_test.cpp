/*
 * Checks how a run of rich-text pieces is built, marked and read back. Appends of strings, text
 * points, spaces, breaks and property changes either join the last piece or start a new one, and
 * most tests compare the run's Describe() text with the expected pieces. Word marks are set by a
 * separate MarkWords pass after the appends, and cTextBitsEncoding presents a run as a sequence of
 * code points. Where a default code page matters, it is set before the run is created and put back
 * to 0 at the end.
 */
#include "framework/richtext/zef_complex_text_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/text/zef_encoding_registry.h"
#include "tests/support/zef_test_encoding.h"

namespace {

// An own encoding copy of TextPoints.
std::unique_ptr<cEncoding> encoding_of(const std::vector<int32_t>& points) {
  // The call below passes no element count, so the added 0 marks the end, and an empty list still
  // gives a valid pointer.
  std::vector<int32_t> terminated = points;
  terminated.push_back(0);
  auto encoding = std::make_unique<cEncoding>();
  EXPECT_GE(encoding->AdoptFullChars(terminated.data(), 0, false), 0);
  return encoding;
}

TEST(RichTextBits, UnitWidthFollowsTheWidestTextPoint) {
  struct Row {
    std::vector<int32_t> points;
    uint8_t kind;
    // The 8-bit row has 0 here, which skips the width check.
    int32_t width;  // of the wide piece's units
  };
  const std::vector<Row> rows = {
      {{'a', 0xFF}, TB_TEXT8, 0},
      {{'a', 0x100}, TB_TEXT_WIDE, 2},
      {{'a', 0x1F600}, TB_TEXT_WIDE, 4},
  };
  for (const Row& row : rows) {
    cTextBits bits;
    bits.AppendText(*encoding_of(row.points));
    ASSERT_EQ(bits.Count(), 1);
    EXPECT_EQ(bits.First()->kind, row.kind);
    if (row.width) {
      EXPECT_EQ(bits.First()->wide->DataSource().unit_width, row.width);
    }
  }
}

// TextPoints at hand make the pieces an encoding over the same points makes: 8-bit, wide and
// beyond U+FFFF, split at zero-width spaces, after no-break spaces and text, ended by a
// negative value; as they are, and mapped through a default code page.
TEST(RichTextBits, TextPointsAtHandAppendAsThroughAnEncoding) {
  const std::vector<std::vector<int32_t>> texts = {
      {'a', 'b'},          {0x80, 0x9F, 0xFF},   {'a', 0x100},        {0x1F600, 'x'},
      {'a', 0x200B, 'b'},  {0x200B},             {'a', -2, 'b'},      {},
  };
  const auto built = [&](bool through_encoding) {
    cTextBits bits;
    for (size_t k = 0; k < texts.size(); ++k) {
      // The remainder varies what stands before each text: k = 1, 4 and 7 follow two no-break
      // spaces, 2 and 5 follow "s", and 3 and 6 follow the space that ended the round before.
      if (k % 3 == 1) bits.AppendNoBreakSpaces(2);
      if (k % 3 == 2) bits.AppendString("s");
      std::vector<int32_t> points = texts[k];
      if (through_encoding) {
        // An encoding ends at its first negative point as well.
        points.erase(std::find_if(points.begin(), points.end(), [](int32_t p) { return p < 0; }), points.end());
        bits.AppendText(*encoding_of(points));
      } else {
        bits.AppendTextPoints(points);
      }
      bits.AppendSpaces(1);
    }
    bits.MarkWords();
    return bits.Describe() + " / " + std::to_string(bits.Length());
  };
  EXPECT_EQ(built(false), built(true));
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  const int64_t id = encoding_find("~{cp<#Windows1252>}", false);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(encoding_set_default(uint32_t(id)));
  EXPECT_EQ(built(false), built(true));
  // Equal results alone would also come from two unmapped runs, so this proves that the code page
  // was applied.
  EXPECT_NE(built(false).find("\\u{20AC}"), std::string::npos) << "0x80 maps to the euro sign";
  encoding_set_default(0);
}

TEST(RichTextBits, AppendsMergeWhereTheKindsAllow) {
  cTextBits bits;
  bits.AppendBreakSpace();  // nothing before text
  bits.AppendString("ab");
  bits.AppendText(*encoding_of({'c'}));
  bits.AppendBreakSpace();
  bits.AppendSpaces(2);
  bits.AppendNoBreakSpaces(2);
  bits.AppendString("d");  // no-break spaces before a string become spaces of its piece
  bits.AppendNoBreakSpaces(1);
  bits.AppendText(*encoding_of({0x4E00}));
  bits.AppendNoBreakSpaces(1);
  bits.AppendLineBreak(1);
  bits.AppendLineBreak(2);
  bits.AppendProperties(nullptr);
  // The two no-break spaces before "d" turn into plain spaces, while those around U+4E00 stay
  // U+00A0, all in one wide piece. Neighbouring spaces add up (1 + 2), as do line breaks.
  EXPECT_EQ(bits.Describe(), "\"abc\" | sp 3 | w\"  d\\xA0\\u{4E00}\\xA0\" | br 3 | {}");
  // The wide piece counts 4 + 2, the three line breaks together count 1, and the property change
  // counts nothing.
  EXPECT_EQ(bits.Length(), 3 + 3 + 4 + 2 + 1);
}

TEST(RichTextBits, Words) {
  cTextBits bits;
  bits.AppendLineBreak(1);
  bits.AppendString("a");
  bits.AppendProperties(nullptr);
  bits.AppendString("b");
  bits.AppendSpaces(1);
  bits.AppendNoBreakSpaces(1);
  bits.AppendString("c");
  bits.AppendLineBreak(1);
  bits.AppendString("d");
  bits.MarkWords();
  // ^ and $ mark where a word begins and ends. The property change does not split "a" from "b",
  // the no-break space belongs to the word of "c", and a line break is marked at the start of the
  // run but not after a word.
  EXPECT_EQ(bits.Describe(), "^br 1$ | ^\"a\" | {} | \"b\"$ | ^sp 1$ | ^\" c\"$ | br 1 | ^\"d\"$");
  EXPECT_FALSE(bits.IsParagraph());
}

TEST(RichTextBits, ParagraphForm) {
  auto run = [](const std::string& pieces) {
    auto bits = std::make_unique<cTextBits>();
    // One letter appends one piece; other characters, such as the blank in "ppts tpp", append
    // nothing.
    for (char c : pieces) {
      if (c == 'p') bits->AppendProperties(nullptr);
      if (c == 't') bits->AppendText(*encoding_of({'t'}));
      if (c == 's') bits->AppendSpaces(1);
      if (c == 'b') bits->AppendLineBreak(1);
    }
    return bits;
  };
  // Property changes may stand before and after the content but not inside it, and there must be
  // some text or space; a line break rules the form out.
  EXPECT_TRUE(run("ppts tpp")->IsParagraph());
  EXPECT_TRUE(run("s")->IsParagraph());
  EXPECT_FALSE(run("pp")->IsParagraph());
  EXPECT_FALSE(run("tpt")->IsParagraph());
  EXPECT_FALSE(run("tbt")->IsParagraph());
}

TEST(RichTextBits, EncodingReadsTheRun) {
  cTextBits bits;
  bits.AppendProperties(nullptr);
  bits.AppendString("a");
  bits.AppendSpaces(2);
  bits.AppendProperties(nullptr);
  bits.AppendNoBreakSpaces(1);
  bits.AppendLineBreak(3);
  bits.AppendText(*encoding_of({0x4E00, 0x1F600}));
  cTextBitsEncoding encoding(&bits);
  EXPECT_TRUE(encoding.IsAssociated());
  ASSERT_EQ(encoding.Length(), 7);
  std::vector<int32_t> read;
  // Negative values are error codes, so the first one ends the reading. Property changes yield no
  // point, and the triple line break yields a single 13.
  for (int32_t point = encoding.First(); point >= 0; point = encoding.Next()) read.push_back(point);
  EXPECT_EQ(read, (std::vector<int32_t>{'a', 32, 32, 160, 13, 0x4E00, 0x1F600}));
  EXPECT_EQ(encoding.Next(), errEncoding_NoDataAtThatPosition);
  // Positions count from 1: 'a' is 1, the spaces are 2 and 3, the no-break space is 4, and 8 is
  // past the end.
  EXPECT_EQ(encoding.Get(4), 160);
  EXPECT_EQ(encoding.Get(2), 32);
  EXPECT_EQ(encoding.Get(7), 0x1F600);
  EXPECT_EQ(encoding.Get(8), errEncoding_NoDataAtThatPosition);

  cTextBits empty;
  empty.AppendProperties(nullptr);
  cTextBitsEncoding nothing(&empty);
  EXPECT_EQ(nothing.Length(), 0);
  EXPECT_EQ(nothing.First(), errEncoding_NoDataAtThatPosition);
}

TEST(RichTextBits, TextPointsGoThroughTheDefaultEncoding) {
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  const int64_t id = encoding_find("~{cp<#Windows1252>}", false);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(encoding_set_default(uint32_t(id)));
  cTextBits bits;
  ASSERT_NE(bits.Mapping(), nullptr);
  // The string's bytes are mapped too: 0x80 becomes U+20AC, which no longer fits 8 bits, so the
  // piece is wide.
  bits.AppendString("a\x80");
  EXPECT_EQ(bits.Describe(), "w\"a\\u{20AC}\"");
  // A byte the code page leaves undefined is the unknown character; nothing is refused.
  bits.AppendString("\x81");
  EXPECT_EQ(bits.Describe(), "w\"a\\u{20AC}\\u{FFFD}\"");
  encoding_set_default(0);
}

}  // namespace
