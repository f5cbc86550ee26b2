#include "framework/text/zef_encoding_cjk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/core/zef_base_fullstring.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_flow.h"

namespace {

using zef_test::bytes;
using zef_test::kEnd;
using zef_test::kNone;
using zef_test::tPoints;
using zef_test::walk;

struct rCjkPage {
  const char* name;
  std::function<std::unique_ptr<cEncodingMBCS>()> make;
  const cCodePageMap& map;
  int32_t entries;
  std::vector<std::pair<int, int>> leads;    // inclusive ranges
  std::vector<std::pair<int, int>> singles;  // inclusive ranges
  int32_t secondary;                         // codes whose character another code writes
};

template <class T>
std::function<std::unique_ptr<cEncodingMBCS>()> maker() {
  return [] { return std::unique_ptr<cEncodingMBCS>(new T()); };
}

const std::vector<rCjkPage>& pages() {
  static const std::vector<rCjkPage> list = {
      {"Shift_JIS", maker<cEncodingShiftJIS>(), codepage_map<cnCodePage932>(), 7915,
       {{0x81, 0x84}, {0x87, 0x9F}, {0xE0, 0xEA}, {0xED, 0xEE}, {0xFA, 0xFC}}, {{0x00, 0x7F}, {0xA1, 0xDF}}, 398},
      {"KS_C_5601-1987", maker<cEncodingKorean>(), codepage_map<cnCodePage949>(), 17176,
       {{0x81, 0xC8}, {0xCA, 0xFD}}, {{0x00, 0x7F}}, 0},
      {"Big5", maker<cEncodingTraditionalBig5>(), codepage_map<cnCodePage950>(), 13631,
       {{0xA1, 0xC6}, {0xC9, 0xF9}}, {{0x00, 0x7F}}, 10},
      {"GBK", maker<cEncodingSimplifiedGBK>(), codepage_map<cnCodePage936>(), 21919, {{0x81, 0xFE}}, {{0x00, 0x7F}},
       0},
  };
  return list;
}

bool in_ranges(const std::vector<std::pair<int, int>>& ranges, int value) {
  return std::any_of(ranges.begin(), ranges.end(), [&](auto r) { return value >= r.first && value <= r.second; });
}

void append_code(std::string& text, int32_t code) {
  if (code > 0xFF) text += static_cast<char>(code >> 8);
  text += static_cast<char>(code);
}

// ---- the tables ----

TEST(EncodingCJK, EveryCharacterOfEveryPageGoesThereAndBack) {
  for (const rCjkPage& p : pages()) {
    SCOPED_TRACE(p.name);
    std::unique_ptr<cEncodingMBCS> e = p.make();
    std::string name;
    e->Name(name);
    EXPECT_EQ(name, p.name);
    EXPECT_EQ(e->TextPointCount(), p.entries);

    // Every code: one-byte codes, and lead * 256 + trail for every lead and trail byte.
    std::string text;
    tPoints characters;
    int32_t secondary = 0;
    for (int32_t code = 0; code <= 0xFFFF; ++code) {
      const int32_t lead = code >> 8;
      const tTextPoint t = e->UnitToTextPoint(code);
      if (code <= 0xFF) {
        EXPECT_EQ(t >= 0, in_ranges(p.singles, code)) << code;
        EXPECT_EQ(p.map.LeadMap()[code] != 0, in_ranges(p.leads, code)) << code;
      } else if (!in_ranges(p.leads, lead)) {
        ASSERT_EQ(t, kNone) << code << " has no lead byte";
      }
      if (t == kNone) continue;
      ASSERT_GE(t, 0);
      ASSERT_LE(t, 0xFFFF);
      EXPECT_FALSE(t >= 0xE000 && t <= 0xF8FF) << code << ": no user-defined characters";
      // The code written for the character reads as the character again; only a character
      // with several codes is written with one of the others.
      const int32_t written = e->TextPointToUnit(t);
      ASSERT_EQ(e->UnitToTextPoint(written), t) << code;
      if (written != code) ++secondary;
      append_code(text, code);
      characters.push_back(t);
    }
    EXPECT_EQ(int32_t(characters.size()), p.entries);
    EXPECT_EQ(secondary, p.secondary);

    // The representable TextPoints in code order, each entry once even where a character
    // has several codes.
    tPoints walked;
    for (tTextPoint t = e->FirstTextPoint(); t >= 0; t = e->NextTextPoint(t)) walked.push_back(t);
    EXPECT_EQ(walked, characters);
    tPoints backwards;
    for (tTextPoint t = e->LastTextPoint(); t >= 0; t = e->PriorTextPoint(t)) backwards.push_back(t);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, characters);

    // The whole page as one text: read forward, adopted, and converted back.
    ASSERT_EQ(e->AttachCharString(text, 0), p.entries);
    tPoints expected = characters;
    expected.push_back(kEnd);
    EXPECT_EQ(walk(*e), expected);
    std::unique_ptr<cEncodingMBCS> copy = p.make();
    ASSERT_EQ(copy->AdoptCharString(text, 0, false), p.entries);
    EXPECT_EQ(copy->DataSource().copy8, text);
    std::unique_ptr<cEncodingMBCS> back = p.make();
    ASSERT_EQ(back->AdoptEncoding(copy.get(), false), p.entries);
    EXPECT_EQ(walk(*back), expected);
  }
}

TEST(EncodingCJK, SpotValues) {
  cEncodingShiftJIS japanese;
  EXPECT_EQ(japanese.UnitToTextPoint(0x82A0), 0x3042);
  EXPECT_EQ(japanese.UnitToTextPoint(0xB1), 0xFF71);
  EXPECT_EQ(japanese.UnitToTextPoint(0x80), kNone);
  EXPECT_EQ(japanese.UnitToTextPoint(0xA0), kNone);
  EXPECT_EQ(japanese.UnitToTextPoint(0xF040), kNone) << "user-defined";
  EXPECT_EQ(japanese.UnitToTextPoint(0x8230), kNone) << "trail below the range";
  EXPECT_EQ(japanese.UnitToTextPoint(0x10000), kNone);
  EXPECT_EQ(japanese.TextPointToUnit(0x3042), 0x82A0);
  // Characters with several codes are written as the system writes them: JIS row before
  // NEC row 13 before the IBM rows, never the NEC-selected IBM rows.
  EXPECT_EQ(japanese.TextPointToUnit(0x2252), 0x81E0);
  EXPECT_EQ(japanese.TextPointToUnit(0x2160), 0x8754);
  EXPECT_EQ(japanese.TextPointToUnit(0x2170), 0xFA40);
  EXPECT_EQ(japanese.TextPointToUnit(0xFFE2), 0x81CA);
  EXPECT_EQ(japanese.UnitToTextPoint(0xEEEF), 0x2170);

  EXPECT_EQ(cEncodingSimplifiedGBK().TextPointToUnit(0x4E00), 0xD2BB);
  EXPECT_EQ(cEncodingSimplifiedGBK().UnitToTextPoint(0x80), kNone);
  cEncodingTraditionalBig5 big5;
  EXPECT_EQ(big5.TextPointToUnit(0x4E00), 0xA440);
  EXPECT_EQ(big5.TextPointToUnit(0x2550), 0xF9F9);
  EXPECT_EQ(big5.TextPointToUnit(0x5341), 0xA451);
  EXPECT_EQ(big5.UnitToTextPoint(0xC6A1), kNone) << "user-defined";
  EXPECT_EQ(cEncodingKorean().TextPointToUnit(0xAC00), 0xB0A1);
}

// ---- the character cursor ----

TEST(EncodingCJK, CursorStandsOnCharacters) {
  cEncodingShiftJIS e;
  const std::string text = bytes({0x41, 0x82, 0xA0, 0x42});
  ASSERT_EQ(e.AttachCharString(text, 0), 3);
  EXPECT_EQ(e.Length(), 3);
  EXPECT_EQ(walk(e), (tPoints{'A', 0x3042, 'B', kEnd}));
  EXPECT_EQ(e.Position(), 3) << "Next at the end stays on the last character";
  EXPECT_EQ(e.Get(3), 'B');
  EXPECT_EQ(e.Position(), 3);
  EXPECT_EQ(e.Prior(), 0x3042);
  EXPECT_EQ(e.Position(), 2);
  EXPECT_EQ(e.Prior(), 'A');
  EXPECT_EQ(e.Prior(), kEnd);
  EXPECT_EQ(e.Position(), 1);
  EXPECT_EQ(e.Last(), 'B');
  EXPECT_EQ(e.Get(0), kEnd);
  EXPECT_EQ(e.Get(4), kEnd);
  EXPECT_EQ(e.SetPosition(9), 3);
  EXPECT_EQ(e.Next(), kEnd);
  EXPECT_EQ(e.SetPosition(-1), 1);
  EXPECT_EQ(e.Next(), 0x3042);

  const std::string open_lead = bytes({0x41, 0x82});
  ASSERT_EQ(e.AttachCharString(open_lead, 0), 1) << "a lead byte that ends the text is no character";
  EXPECT_EQ(e.Get(2), kEnd);
  EXPECT_EQ(walk(e), (tPoints{'A', kEnd}));

  const std::string only_lead = bytes({0x82});
  ASSERT_EQ(e.AttachCharString(only_lead, 0), 0);
  EXPECT_EQ(e.First(), kEnd);
  EXPECT_EQ(e.Last(), kEnd);
  EXPECT_EQ(e.Position(), 0);

  const std::string unknown = bytes({0x80, 0x81, 0x20});
  ASSERT_EQ(e.AttachCharString(unknown, 0), 2);
  EXPECT_EQ(e.First(), kNone) << "codes the page lacks read as -3";
  EXPECT_EQ(e.Next(), kNone);
  EXPECT_EQ(e.Next(), kEnd);

  cEncodingShiftJIS unattached;
  EXPECT_EQ(unattached.First(), kEnd);
  EXPECT_EQ(unattached.Next(), kEnd);
  EXPECT_EQ(unattached.Prior(), kEnd);
  EXPECT_EQ(unattached.Length(), errEncoding_NotAssociated);
}

// Texts in which the byte two places before a character is the trail byte of the
// character before, with the value of a lead byte: that byte alone would take the byte
// after it for a character that is not there.
TEST(EncodingCJK, PriorLandsOnTheCharacterBefore) {
  cEncodingShiftJIS e;
  // 82 82 is U+FF42; the trail 82 and the 'A' after it would be U+3001.
  const std::string text = bytes({0x82, 0x82, 0x41, 0x42});
  ASSERT_EQ(e.AttachCharString(text, 0), 3);
  EXPECT_EQ(e.Last(), 'B');
  EXPECT_EQ(e.Prior(), 'A');
  EXPECT_EQ(e.Position(), 2);
  EXPECT_EQ(e.Prior(), 0xFF42);
  EXPECT_EQ(e.Position(), 1);
  EXPECT_EQ(e.Next(), 'A');

  // A run of two-byte characters whose trail bytes are lead bytes, before a one-byte one.
  const std::string run = bytes({0x41, 0x88, 0x9F, 0x88, 0xE0, 0x88, 0x81, 0x42, 0x89, 0x82});
  ASSERT_EQ(e.AttachCharString(run, 0), 6);
  tPoints backwards;
  for (tTextPoint t = e.Last(); t != kEnd; t = e.Prior()) backwards.push_back(t);
  std::reverse(backwards.begin(), backwards.end());
  tPoints forward;
  for (int32_t i = 1; i <= e.Length(); ++i) forward.push_back(e.Get(i));
  EXPECT_EQ(backwards, forward);
  EXPECT_EQ(backwards[5], 0x5944) << "89 82, after a trail byte 81";
}

// A text of ideographs is one long run of lead bytes: walking back through it must not
// scan the run again for every character.
TEST(EncodingCJK, WalkingBackThroughALongRunOfLeadBytes) {
  cEncodingSimplifiedGBK e;
  std::string text = "a";
  const int32_t characters = 200000;
  for (int32_t i = 0; i < characters; ++i) text += i % 2 ? "\xD2\xBB" : "\xB0\xA1";
  ASSERT_EQ(e.AttachCharString(text, 0), characters + 1);
  int32_t steps = 0;
  for (tTextPoint t = e.Last(); t != kEnd; t = e.Prior(), ++steps) {
    ASSERT_EQ(t, steps == characters ? 'a' : (characters - 1 - steps) % 2 ? 0x4E00 : 0x554A) << steps;
  }
  EXPECT_EQ(steps, characters + 1);
}

TEST(EncodingCJK, RandomTextsReadTheSameBothWays) {
  std::mt19937 random(7);
  for (const rCjkPage& p : pages()) {
    SCOPED_TRACE(p.name);
    // Characters of the page, more of them with trail bytes that have lead-byte values.
    std::vector<int32_t> codes;
    for (int32_t code = 0; code <= 0xFFFF; ++code) {
      if (p.map.ToTextPoint(code) < 0) continue;
      codes.push_back(code);
      if (code > 0xFF && p.map.LeadMap()[code & 0xFF]) codes.insert(codes.end(), 3, code);
    }
    std::unique_ptr<cEncodingMBCS> e = p.make();
    for (int round = 0; round < 40; ++round) {
      std::string text;
      tPoints expected;
      const int n = 1 + int(random() % 40);
      for (int i = 0; i < n; ++i) {
        const int32_t code = codes[random() % codes.size()];
        append_code(text, code);
        expected.push_back(p.map.ToTextPoint(code));
      }
      ASSERT_EQ(e->AttachCharString(text, 0), n);
      tPoints backwards;
      for (tTextPoint t = e->Last(); t != kEnd; t = e->Prior()) backwards.push_back(t);
      std::reverse(backwards.begin(), backwards.end());
      ASSERT_EQ(backwards, expected) << "round " << round;
      // Jumps in both directions agree with the walk.
      for (int i = 0; i < 10; ++i) {
        const int32_t index = 1 + int32_t(random() % n);
        ASSERT_EQ(e->Get(index), expected[size_t(index - 1)]);
        ASSERT_EQ(e->Position(), index);
      }
    }
  }
}

// A text in memory is walked through the page's tables in one lookup per character; a
// flow is read byte by byte and translated code by code. Both must read every text alike,
// and as the page defines it: a lead byte takes the byte after it whatever that is, a
// lead byte that ends the text is no character, and codes the page lacks read as -3.
TEST(EncodingCJK, TextsInMemoryReadAsThroughAFlow) {
  struct rCase {
    const char* name;
    size_t page;  // into pages()
    std::string text;
  };
  std::vector<rCase> cases = {
      {"empty", 0, ""},
      {"one byte", 0, "A"},
      {"a lone lead byte", 0, bytes({0x82})},
      {"a lead byte at the end", 0, bytes({0x82, 0xA0, 'x', 0x82})},
      {"trails below the range", 0, bytes({0x82, 0x00, 0x82, 0x20, 0x82, 0x3F, 'a'})},
      {"trails the page lacks", 0, bytes({0x82, 0x7F, 0x82, 0xFD, 0x82, 0xFF, 0x81, 0xAD})},
      {"trails with lead-byte values", 0, bytes({0x88, 0x9F, 0x88, 0xE0, 0x89, 0x81, 0x42})},
      {"half-width katakana", 0, bytes({0xA0, 0xA1, 0xB1, 0xDF, 0xE0, 0x40, 0x80})},
      {"user-defined area", 0, bytes({0xF0, 0x40, 0xF5, 0x9E, 0xF9, 0xFC, 0x41})},
      {"bytes no page defines", 0, bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF})},
  };
  // Runs of one-byte characters, odd and even, before a two-byte character and before an
  // open lead byte.
  for (size_t run = 1; run <= 17; ++run) {
    cases.push_back({"one-byte run, then a two-byte character", 0, std::string(run, 'a') + bytes({0x82, 0xA0, 'z'})});
    cases.push_back({"one-byte run, then an open lead byte", 0, std::string(run, 'a') + bytes({0x82})});
  }
  // Every byte that is no lead byte alone, and every lead byte with every byte after it, on
  // every page.
  for (size_t page = 0; page < pages().size(); ++page) {
    std::string every_code;
    for (int32_t first = 0; first < 256; ++first) {
      if (!pages()[page].map.LeadMap()[first]) {
        every_code += char(first);
        continue;
      }
      for (int32_t second = 0; second < 256; ++second) {
        every_code += char(first);
        every_code += char(second);
      }
    }
    cases.push_back({"every code", page, every_code});
  }

  for (const rCase& c : cases) {
    const rCjkPage& p = pages()[c.page];
    SCOPED_TRACE(std::string(p.name) + ": " + c.name + ", " + std::to_string(c.text.size()) + " bytes");
    // The page's definition, code by code.
    tPoints expected;
    for (size_t i = 0; i < c.text.size(); ++i) {
      const int32_t first = uint8_t(c.text[i]);
      if (!p.map.LeadMap()[first]) {
        expected.push_back(p.map.ToTextPoint(first));
      } else if (i + 1 < c.text.size()) {
        expected.push_back(p.map.ToTextPoint(first << 8 | uint8_t(c.text[++i])));
      }
    }
    const int32_t length = int32_t(expected.size());
    expected.push_back(kEnd);

    std::unique_ptr<cEncodingMBCS> in_memory = p.make();
    ASSERT_EQ(in_memory->AttachCharString(c.text, 0), length);
    zef_test::VectorFlow flow;
    flow.bytes.assign(c.text.begin(), c.text.end());
    std::unique_ptr<cEncodingMBCS> through_flow = p.make();
    ASSERT_EQ(through_flow->AttachFlow(&flow, EU_BYTE, 0), length);
    for (cEncodingMBCS* e : {in_memory.get(), through_flow.get()}) {
      tPoints forward;
      for (tTextPoint t = e->First(); forward.size() <= expected.size(); t = e->Next()) {
        forward.push_back(t);
        if (t == kEnd) break;
      }
      ASSERT_EQ(forward, expected);
      EXPECT_EQ(e->Position(), length > 0 ? length : 0) << "Next at the end stays on the last character";
      tPoints backwards;
      for (tTextPoint t = e->Last(); t != kEnd; t = e->Prior()) backwards.push_back(t);
      backwards.push_back(kEnd);
      std::reverse(backwards.begin(), backwards.end() - 1);
      ASSERT_EQ(backwards, expected);
      // A jump, then a step forward from there.
      for (int32_t index = 1; index <= length; index += 1 + index / 8) {
        ASSERT_EQ(e->Get(index), expected[size_t(index - 1)]) << index;
        ASSERT_EQ(e->Next(), expected[size_t(index)]) << index;
      }
    }
  }
}

// ---- own copies ----

TEST(EncodingCJK, AdoptingBuildsBytesLeadByteFirst) {
  cEncodingShiftJIS e;
  const int32_t points[] = {0x3042, 0x41, 0};
  cEncoding source;
  ASSERT_EQ(source.AdoptFullChars(points, 0, false), 2);
  EXPECT_EQ(e.AdoptEncoding(&source, false), 2);
  EXPECT_EQ(e.DataSource().copy8, bytes({0x82, 0xA0, 0x41}));
  EXPECT_EQ(e.Length(), 2);

  const int32_t lacking[] = {0x41, 0x416, 0};
  ASSERT_EQ(source.AdoptFullChars(lacking, 0, true), 2);
  EXPECT_EQ(cEncodingKorean().AdoptEncoding(&source, false), 2) << "Windows-949 has Cyrillic";
  EXPECT_EQ(cEncodingShiftJIS().AdoptEncoding(&source, false), 2);
  const int32_t thai[] = {0x41, 0xE01, 0};
  ASSERT_EQ(source.AdoptFullChars(thai, 0, true), 2);
  EXPECT_EQ(e.AdoptEncoding(&source, false), kNone);

  // Units: bytes, or whole two-byte codes.
  const std::u16string wide{0x82, 0xA0, 0x82A0, u'A'};
  EXPECT_EQ(e.AdoptWideString(wide, 0, false), 3);
  EXPECT_EQ(e.DataSource().copy8, bytes({0x82, 0xA0, 0x82, 0xA0, 0x41}));
  const std::u16string wide_trail{0x82, 0x100};
  EXPECT_EQ(e.AdoptWideString(wide_trail, 0, false), kNone);
  const int32_t beyond[] = {0x10000, 0};
  EXPECT_EQ(e.AdoptFullChars(beyond, 0, false), kNone);
  EXPECT_EQ(e.AdoptCharString(bytes({0x41, 0x81, 0x20}), 0, false), kNone) << "81 20 is no character";
  EXPECT_EQ(e.AdoptCharString(bytes({0x41, 0x82}), 0, false), 1) << "the open lead byte is dropped";
  EXPECT_EQ(e.DataSource().copy8, "A");
}

TEST(EncodingCJK, EditsWorkOnWholeCharacters) {
  cEncodingShiftJIS e;
  ASSERT_EQ(e.AdoptCharString(bytes({0x82, 0xA0, 0x41}), 0, false), 2);
  EXPECT_EQ(e.Modify(1, 'A'), 0x3042);
  EXPECT_EQ(e.DataSource().copy8, "AA");
  EXPECT_EQ(e.Modify(2, 0x3042), 'A');
  EXPECT_EQ(e.DataSource().copy8, bytes({0x41, 0x82, 0xA0}));
  EXPECT_EQ(e.Length(), 2);
  EXPECT_EQ(e.Modify(3, 'x'), kEnd);
  EXPECT_EQ(e.Modify(1, 0x416), 'A') << "Shift_JIS has Cyrillic";
  EXPECT_EQ(e.Modify(1, 0xE01), kNone);
  EXPECT_EQ(e.DataSource().copy8, bytes({0x84, 0x47, 0x82, 0xA0}));

  ASSERT_EQ(e.AdoptCharString("A", 0, false), 1);
  EXPECT_EQ(e.SetLength(3, 0x3042), 3);
  EXPECT_EQ(e.DataSource().copy8, bytes({0x41, 0x82, 0xA0, 0x82, 0xA0}));
  EXPECT_EQ(e.Delete(2, 1), 1);
  EXPECT_EQ(e.DataSource().copy8, bytes({0x41, 0x82, 0xA0}));
  EXPECT_EQ(e.Length(), 2);
  EXPECT_EQ(e.Delete(2, 2), errEncoding_WrongInputParameters) << "fewer characters left";
  EXPECT_EQ(e.Delete(1, 0), errEncoding_WrongInputParameters);
  EXPECT_EQ(e.Delete(3, 1), kEnd);
  EXPECT_EQ(e.SetLength(-1, 'x'), errEncoding_WrongInputParameters);
  EXPECT_EQ(e.SetLength(1, 0xE01), kNone);

  // Insert goes before the character at the index; past the end, before the last one.
  EXPECT_EQ(e.Insert(1, 2, 'x'), 2);
  EXPECT_EQ(e.DataSource().copy8, bytes({'x', 'x', 0x41, 0x82, 0xA0}));
  EXPECT_EQ(e.Next(), 'x');
  EXPECT_EQ(e.Insert(9, 1, 0x3042), 1);
  EXPECT_EQ(e.DataSource().copy8, bytes({'x', 'x', 0x41, 0x82, 0xA0, 0x82, 0xA0}));
  EXPECT_EQ(e.Length(), 5);
  EXPECT_EQ(e.Insert(1, 0, 'x'), errEncoding_WrongInputParameters);

  // Shrinking keeps a cursor inside and moves one beyond onto the new last character.
  EXPECT_EQ(e.Get(2), 'x');
  EXPECT_EQ(e.SetLength(4, ' '), 4);
  EXPECT_EQ(e.Position(), 2);
  EXPECT_EQ(e.Last(), 0x3042);
  EXPECT_EQ(e.SetLength(2, ' '), 2);
  EXPECT_EQ(e.DataSource().copy8, "xx");
  EXPECT_EQ(e.Position(), 2);
  EXPECT_EQ(e.Prior(), 'x');
  // Deleting up to the end leaves the cursor on the new last character.
  EXPECT_EQ(e.Delete(2, 1), 1);
  EXPECT_EQ(e.Position(), 1);
  EXPECT_EQ(e.SetLength(0, ' '), 0);
  EXPECT_EQ(e.First(), kEnd);
  EXPECT_EQ(e.Insert(1, 1, 'x'), kEnd) << "nothing to insert before";
  EXPECT_EQ(e.SetLength(1, 0x3042), 1);
  EXPECT_EQ(walk(e), (tPoints{0x3042, kEnd}));

  const std::string attached = "abc";
  ASSERT_EQ(e.AttachCharString(attached, 0), 3);
  EXPECT_EQ(e.Modify(1, 'x'), errEncoding_DataWriteFailure);
  EXPECT_EQ(e.Insert(1, 1, 'x'), errEncoding_DataWriteFailure);
  EXPECT_EQ(e.Delete(1, 1), errEncoding_DataWriteFailure);
  EXPECT_EQ(e.SetLength(1, 'x'), errEncoding_DataWriteFailure);
  EXPECT_EQ(attached, "abc");
}

TEST(EncodingCJK, OnlyByteSourcesAttach) {
  cEncodingSimplifiedGBK e;
  const std::u16string wide = u"ab";
  EXPECT_EQ(e.AttachWideString(wide, 0), errEncoding_SourceDataCompatibility);
  cEncoding bytes_of;
  const std::string text = "\xD2\xBB!";
  bytes_of.AttachCharString(text, 0);
  EXPECT_EQ(e.AttachEncoding(&bytes_of), 2) << "another encoding's TextPoints are units";
  EXPECT_EQ(walk(e), (tPoints{0x4E00, '!', kEnd}));
  EXPECT_TRUE(e.Identify(cEncodingMBCS::TypeId()));
  std::unique_ptr<cEncoding> same = e.CreateSame();
  ASSERT_NE(same, nullptr);
  EXPECT_TRUE(same->Identify(cEncodingSimplifiedGBK::TypeId()));

  // A new text starts the count and the cursor afresh.
  const std::string other = "abcd";
  ASSERT_EQ(e.AttachCharString(other, 0), 4);
  EXPECT_EQ(e.Position(), 1);
  EXPECT_EQ(e.Last(), 'd');
  std::unique_ptr<cEncoding> copy = e.Adopt(true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(walk(*copy), zef_test::points_of("abcd"));
}

// ---- data-feeding session ----

TEST(EncodingCJK, SessionPositionsAndRawBytesAgree) {
  // Two-byte characters before the raw bytes: the session counts characters, the raw bytes
  // start at the byte where the character at that position begins.
  zef_test::VectorFlow flow;
  flow.bytes = {0x82, 0xA0, 0x82, 0xA2, '=', 'r', 0x82, 'w'};
  cEncodingShiftJIS e;
  ASSERT_EQ(e.AttachFlow(&flow, EU_BYTE, 0), 5);
  EXPECT_EQ(e.DFStart(), 0x3042);
  EXPECT_EQ(e.DFRead(), 0x3044);
  EXPECT_EQ(e.DFRead(), '=');
  EXPECT_EQ(e.DFPosition(), 3);
  char raw[3] = {};
  ASSERT_TRUE(e.DFRawRead(e.DFPosition(), 3, raw));
  EXPECT_EQ(std::string(raw, 3), bytes({'r', 0x82, 'w'}));
  EXPECT_FALSE(e.DFRawRead(5, 1, raw)) << "no character there";
  EXPECT_FALSE(e.DFRawRead(4, 3, raw)) << "past the range";
  // The bytes between two positions, whatever their characters take.
  EXPECT_EQ(e.DFRawOffset(1), 2);
  EXPECT_EQ(e.DFRawOffset(4), 6);
  EXPECT_EQ(e.DFRawOffset(5), 8);
  EXPECT_EQ(e.DFRawOffset(6), -1);
  EXPECT_EQ(e.DFRead(), 'r') << "the session goes on where it stood";
  EXPECT_EQ(e.DFRead(), 0xFF38);
  EXPECT_EQ(e.DFRead(), kEnd);
  EXPECT_EQ(e.DFStart(), errEncoding_ExistingSession);

  cEncodingShiftJIS no_session;
  EXPECT_EQ(no_session.DFRead(), errEncoding_ExistingSession);
}

}  // namespace
