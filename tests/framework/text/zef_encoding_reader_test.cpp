/*
 * Checks the reader that turns strings, zero-terminated arrays, flows, buffers and encodings into
 * one stream of int32_t values, with ~(...) references replaced on request. An open function fills
 * the reader and already returns the first value; insertable_reader_next then fetches the
 * following ones until kEnd. The tests therefore pass the result of opening to drain together with
 * the reader and compare the whole list, end marker included. Restarting goes back to the first
 * value, and closing makes further reads fail. The last two tests cover the parser for the inside
 * of a reference and the conversion of a text to single bytes.
 */
#include "framework/text/zef_encoding_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_fullstring.h"
#include "framework/text/zef_encoding.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_flow.h"

namespace {

using zef_test::drain;
using zef_test::kEnd;
using zef_test::tPoints;

// Opens with expansion on. The value returned by opening is the first of the text, so it has to go
// into drain or the list would lack it.
tPoints expanded(const std::string& text) {
  rInsertableReader reader;
  return drain(reader, insertable_reader_open_charstring(text, &reader, true));
}

// The bytes of an ASCII text as values, then the end.
tPoints literal(const std::string& text) {
  // Where char is signed, a byte above 0x7F would become a negative value here, so this helper
  // suits ASCII only; higher expected values go through values().
  tPoints values(text.begin(), text.end());
  values.push_back(kEnd);
  return values;
}

// For expected values that are not ASCII characters, such as 0x20AC or 0; the end marker is added
// here as well.
tPoints values(std::initializer_list<int32_t> list) {
  tPoints v(list);
  v.push_back(kEnd);
  return v;
}

// $ introduces hexadecimal and % decimal numbers: %66 %67 gives B and C. Items may touch or be
// separated by blanks, + joins them, ; separates parts, and a doubled quote inside a quoted text
// stands for one quote. A ~ without a following ( is plain data, so in ~~($41) the first ~ is
// delivered and the second opens the reference.
TEST(InsertableReader, ExpandsCharacterReferences) {
  struct Row {
    const char* text;
    tPoints expected;
  } rows[] = {
      {"A~($42)C", literal("ABC")},
      {"~(%66 %67)", literal("BC")},
      {"~(\"xy\"+$20)", literal("xy ")},
      {"~(\"xy\" + $20)", literal("xy ")},
      {"~($41$42)", literal("AB")},
      {"~($41\"x\")", literal("Ax")},
      {"~(%65%10)", values({'A', 10})},
      {"~(\"a\"\"b\")", literal("a\"b")},
      {"~(\" \")", literal(" ")},
      {"~(  $41  )", literal("A")},
      {"~($e9)", values({0xE9})},
      {"~($10FFFF)", values({0x10FFFF})},
      {"~(%1114111)", values({0x10FFFF})},
      {"~($0)", values({0})},
      {"~(nbsp)", values({0xA0})},
      {"~(NBSP)", values({0xA0})},
      {"~(~)", literal("~")},
      {"~()", literal("")},
      {"~( )", literal("")},
      {"a~()b", literal("ab")},
      {"~(;$41)", literal("A")},
      {"~($41;$42)", literal("AB")},
      {"~($41;)", literal("A")},
      {"~(\"(\" + \")\")", literal("()")},
      {"~x", literal("~x")},
      {"ab~", literal("ab~")},
      {"~~($41)", literal("~A")},
      {"~~x", literal("~~x")},
      {"~", literal("~")},
      {"plain", literal("plain")},
      {"", literal("")},
  };
  for (const Row& row : rows) EXPECT_EQ(expanded(row.text), row.expected) << row.text;
}

// A part that cannot be parsed comes out as text, without the blanks at its edges: ~(foo  ) gives
// ~(foo). Parts between semicolons succeed or fail separately, so ~(foo;$41) gives ~(foo)A, but
// within a part one bad item fails all of it: ~($41 $FFFFFFFE) delivers no A. The highest number
// accepted is $10FFFF, or %1114111; one more is refused, as are the surrogates $D800 and $DFFF.
TEST(InsertableReader, DeliversFailedReferencesLiterally) {
  struct Row {
    const char* text;
    const char* delivered;
  } rows[] = {
      {"~(foo)", "~(foo)"},
      {"~(foo  )", "~(foo)"},
      {"x~(foo;$41)y", "x~(foo)Ay"},
      {"~($123456789)", "~($123456789)"},
      {"~(%12345678901)", "~(%12345678901)"},
      {"~($)", "~($)"},
      {"~($4G)", "~($4G)"},
      {"~(\"abc)", "~(\"abc)"},
      {"~(\"x\"$41)", "~(\"x\"$41)"},
      {"~($41+)", "~($41+)"},
      {"~(+$41)", "~(+$41)"},
      {"~($41 nbsp)", "~($41 nbsp)"},
      {"~(nbsp $41)", "~(nbsp $41)"},
      {"~(nbsp@x)", "~(nbsp@x)"},
      {"~(p<a=1>)", "~(p<a=1>)"},
      {"~(~~)", "~(~~)"},
      {"~(#ref)", "~(#ref)"},
      {"~((a))", "~((a))"},
      // Values that are no Unicode code point would read as result codes or break texts.
      {"~($FFFFFFFF)", "~($FFFFFFFF)"},
      {"~($80000000)", "~($80000000)"},
      {"~(%4294967295)", "~(%4294967295)"},
      {"~(%2147483648)", "~(%2147483648)"},
      {"~($110000)", "~($110000)"},
      {"~(%1114112)", "~(%1114112)"},
      {"~($D800)", "~($D800)"},
      {"~($DFFF)", "~($DFFF)"},
      {"~($41 $FFFFFFFE)", "~($41 $FFFFFFFE)"},
      // A reference the text never closes is kept, not dropped.
      {"ab~($41", "ab~($41"},
      {"~(", "~("},
      {"~( x ", "~(x "},
      {"~(\"(\")x", "~(\"(\")x"},
      {"~($41;", "A"},
  };
  // The delivered column is compared through literal(), so a row also fails if an error code turns
  // up among the values.
  for (const Row& row : rows) EXPECT_EQ(expanded(row.text), literal(row.delivered)) << row.text;
}

TEST(InsertableReader, WithoutExpansionEveryUnitIsDelivered) {
  const std::string text = "~($41)";
  rInsertableReader reader;
  EXPECT_EQ(drain(reader, insertable_reader_open_charstring(text, &reader, false)), literal(text));
  // Raw reading never expands, also on an expanding reader.
  EXPECT_EQ(insertable_reader_open_charstring(text, &reader, true), 'A');
  // Restarting expands again from the start of the source. The reference is used up to its closing
  // parenthesis when A is delivered, which is why the raw read below finds the end and not a
  // leftover character.
  EXPECT_EQ(insertable_reader_restart(&reader), 'A');
  EXPECT_EQ(insertable_reader_raw_next(&reader), kEnd);
  insertable_reader_open_charstring(text, &reader, true);
  insertable_reader_restart(&reader);
  // The flag is consulted at the restart, so clearing it on an open reader is enough to get the
  // first character of the reference itself.
  reader.expand = false;
  EXPECT_EQ(insertable_reader_restart(&reader), '~');
  EXPECT_EQ(insertable_reader_raw_next(&reader), '(');
}

// Every kind of source delivers the same values, references expanded.
TEST(InsertableReader, ReadsEverySourceKind) {
  // Ten units that expand to three values: the five characters $20AC and the ~( and ) around them
  // become the single value 0x20AC.
  const std::string text = "a~($20AC)b";
  const tPoints expected = values({'a', 0x20AC, 'b'});
  const std::u16string wide(text.begin(), text.end());
  std::vector<int32_t> full_chars(text.begin(), text.end());
  // The pointer form takes no length, so the array needs a zero to mark its end.
  full_chars.push_back(0);
  tFullChar* full = fullstring_create(0);
  fullstring_setlength(full, int32_t(text.size()), 32);
  for (size_t i = 0; i < text.size(); ++i) full[i] = text[i];
  std::string units16, units32;
  // Spells each character as little-endian units: a becomes 61 00 and 61 00 00 00. The braces
  // build the strings from a list of characters, which keeps the zeros.
  for (char c : text) {
    units16 += std::string{c, '\0'};
    units32 += std::string{c, '\0', '\0', '\0'};
  }
  zef_test::VectorFlow flow;
  flow.bytes.assign(units16.begin(), units16.end());
  // Two bytes of padding in front make the unit data start at byte 2, matching the offset given to
  // the flow row; its 20 bytes are ten units of two bytes.
  flow.bytes.insert(flow.bytes.begin(), {'#', '#'});
  cEncoding encoding;
  encoding.AttachCharString(text, 0);

  struct Row {
    const char* name;
    std::function<int32_t(rInsertableReader&)> open;
    // Counts units of the source before expansion, hence 10 in each row although three values are
    // delivered.
    int32_t length;
  } rows[] = {
      {"char string", [&](rInsertableReader& r) { return insertable_reader_open_charstring(text, &r, true); }, 10},
      {"wide string", [&](rInsertableReader& r) { return insertable_reader_open_widestring(wide, &r, true); }, 10},
      {"full string", [&](rInsertableReader& r) { return insertable_reader_open_fullstring(full, &r, true); }, 10},
      {"chars", [&](rInsertableReader& r) { return insertable_reader_open_chars(text.c_str(), &r, true); }, 10},
      {"wide chars", [&](rInsertableReader& r) { return insertable_reader_open_widechars(wide.c_str(), &r, true); },
       10},
      {"full chars",
       [&](rInsertableReader& r) { return insertable_reader_open_fullchars(full_chars.data(), &r, true); }, 10},
      {"flow of 16-bit units",
       [&](rInsertableReader& r) { return insertable_reader_open_flow(&flow, EU_WIDE, &r, 2, 20, true); }, 10},
      {"buffer of 32-bit units",
       [&](rInsertableReader& r) {
         // The size is in bytes, 40 here, while the length reported afterwards is in units: 40 / 4
         // = 10.
         return insertable_reader_open_buffer(units32.data(), EU_FULL, int32_t(units32.size()), &r, true);
       },
       10},
      {"encoding", [&](rInsertableReader& r) { return insertable_reader_open_encoding(&encoding, &r, true); }, 10},
  };
  for (const Row& row : rows) {
    rInsertableReader reader;
    EXPECT_EQ(drain(reader, row.open(reader)), expected) << row.name;
    EXPECT_EQ(insertable_reader_length(&reader), row.length) << row.name;
    // Restarting reads the same values again, flows included.
    flow.Seek(0);
    // The flow now stands at byte 0, inside the padding. Reading the same values again requires
    // the restart to return to its own offset of 2.
    EXPECT_EQ(drain(reader, insertable_reader_restart(&reader)), expected) << row.name << ", restarted";
    EXPECT_TRUE(insertable_reader_close(&reader)) << row.name;
    EXPECT_EQ(insertable_reader_next(&reader), errEncoding_WrongInputParameters) << row.name << ", closed";
  }
  // Freed only after the loop, because the full string row opens it through a captured pointer.
  fullstring_free(full);
}

TEST(InsertableReader, RefusesBadArguments) {
  zef_test::VectorFlow flow;
  flow.bytes = {'a', 'b', 'c', 'd'};
  // Left unopened on purpose: even an empty range of it is refused.
  cMemoryFlow closed;
  const std::string text = "x";
  rInsertableReader reader;
  struct Row {
    const char* name;
    std::function<int32_t()> open;
  } rows[] = {
      {"null reader", [&] { return insertable_reader_open_charstring(text, nullptr, false); }},
      {"null chars", [&] { return insertable_reader_open_chars(nullptr, &reader, false); }},
      {"null full string", [&] { return insertable_reader_open_fullstring(nullptr, &reader, false); }},
      {"null encoding", [&] { return insertable_reader_open_encoding(nullptr, &reader, false); }},
      {"null flow", [&] { return insertable_reader_open_flow(nullptr, EU_BYTE, &reader, 0, 1, false); }},
      {"flow unit width 3", [&] { return insertable_reader_open_flow(&flow, 3, &reader, 0, 3, false); }},
      {"flow range past the end", [&] { return insertable_reader_open_flow(&flow, EU_BYTE, &reader, 2, 3, false); }},
      {"negative flow offset", [&] { return insertable_reader_open_flow(&flow, EU_BYTE, &reader, -1, 1, false); }},
      {"closed flow", [&] { return insertable_reader_open_flow(&closed, EU_BYTE, &reader, 0, 0, false); }},
      {"buffer unit width 0", [&] { return insertable_reader_open_buffer("ab", 0, 2, &reader, false); }},
      {"negative buffer size", [&] { return insertable_reader_open_buffer("ab", EU_BYTE, -2, &reader, false); }},
  };
  // Bad arguments are reported in place of a first value, so a caller must check the result of
  // opening before using it as data. The range row asks for bytes 2 to 4 of a flow that has only
  // bytes 0 to 3.
  for (const Row& row : rows) EXPECT_EQ(row.open(), errEncoding_WrongInputParameters) << row.name;
  // Length has its own failure value, -1, so that an empty source with length 0 stays
  // distinguishable.
  EXPECT_EQ(insertable_reader_length(nullptr), -1);
  EXPECT_FALSE(insertable_reader_close(nullptr));
  EXPECT_EQ(insertable_reader_next(nullptr), errEncoding_WrongInputParameters);
}

TEST(InsertableReader, AFailedFlowReadIsReportedAndPassed) {
  zef_test::VectorFlow flow;
  flow.bytes = {'a', 'b', 'c'};
  rInsertableReader reader;
  // Must succeed before the failure is switched on, since opening itself reads the first byte.
  ASSERT_EQ(insertable_reader_open_flow(&flow, EU_BYTE, &reader, 0, 3, false), 'a');
  flow.fail_after = 0;
  EXPECT_EQ(insertable_reader_next(&reader), errEncoding_DataReadFailure);
  flow.fail_after = -1;
  // The failed read still moved on by one unit: b is lost and c follows. A caller that goes on
  // after the error therefore does not get stuck at the same place.
  EXPECT_EQ(insertable_reader_next(&reader), 'c');
  EXPECT_EQ(insertable_reader_next(&reader), kEnd);
}

// The parser gets only what stands between the parentheses and returns the number of text points,
// or an error code. An empty or blank inside is a success with 0 points, and names match in any
// case, as nBsP shows.
TEST(InsertableReader, ParseReportsItsTextPoints) {
  struct Row {
    // One element per code point, so U+1F600 is a single element and counts as one result.
    std::u32string inside;
    int32_t result;
    std::vector<int32_t> text_points;
  } rows[] = {
      {U"$41 %66 \"x\"", 3, {'A', 'B', 'x'}},
      {U"  ", 0, {}},
      {U"", 0, {}},
      {U"nBsP ", 1, {0xA0}},
      {U"\"\U0001F600\"", 1, {0x1F600}},
      {U"$41 foo", errEncoding_InsertableParse, {}},
      {U"$FFFFFFFF", errEncoding_InsertableParse, {}},
  };
  for (const Row& row : rows) {
    tFullChar* inside = fullstring_create(0);
    fullstring_setlength(inside, int32_t(row.inside.size()), 32);
    for (size_t i = 0; i < row.inside.size(); ++i) inside[i] = int32_t(row.inside[i]);
    tFullChar* result = nullptr;
    EXPECT_EQ(teml_insertable_parse(inside, result), row.result);
    // A result string is made even when parsing fails, and the caller owns it; both strings are
    // freed on each round.
    ASSERT_NE(result, nullptr);
    if (row.result >= 0) {
      EXPECT_EQ(std::vector<int32_t>(result, result + fullstring_length(result)), row.text_points);
    }
    fullstring_free(inside);
    fullstring_free(result);
  }
  tFullChar* result = nullptr;
  EXPECT_EQ(teml_insertable_parse(nullptr, result), errEncoding_InsertableParse);
  fullstring_free(result);
}

// The output holds one byte per text point, so $FF still fits and $100 does not. A single value
// that does not fit empties the whole output: the x before ~($100) is gone too.
TEST(InsertableReader, CharStringOfAText) {
  struct Row {
    std::string text;
    std::string expected;
  } rows[] = {
      {"x~($FF)", "x\xFF"},
      {"x~($100)", ""},
      {"a~(nbsp)b", "a\xA0" "b"},
      {"~(%126){cp<#x>}", "~{cp<#x>}"},
      {"", ""},
  };
  for (const Row& row : rows) {
    // Starts with old content to show that it is replaced, also when the result is empty.
    std::string out = "old";
    teml_charstring(row.text, out);
    EXPECT_EQ(out, row.expected) << row.text;
  }
}

}  // namespace
