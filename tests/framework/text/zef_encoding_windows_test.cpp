/*
 * Exercises the single-byte Windows code pages, and the double-byte ones where generated tables
 * and registration are shared. A table of page factories drives one generic round trip between
 * bytes and characters, while later tests pin down single bytes, conversions, edits and data
 * feeding on chosen pages. Throughout, kNone marks a byte or character the page lacks and kEnd the
 * end of the text, so the two can be told apart. The registration tests each start from a fresh
 * registry, because the ids expected there are counted from 1.
 */
#include "framework/text/zef_encoding_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_fullstring.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/text/zef_encoding_registry.h"
#include "support/zef_test.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_file.h"

namespace {

using zef_test::bytes;
using zef_test::kEnd;
using zef_test::kNone;
using zef_test::tPoints;
using zef_test::walk;

struct rPage {
  const char* name;
  // A factory rather than an instance, because the round trip needs two separate objects of the
  // same page: one as source, one as target.
  std::function<std::unique_ptr<cEncoding>()> make;
  // How many of the 256 byte values have a character; 251 means that five bytes are undefined.
  int32_t entries;
};

// T must be default-constructible and derive from cEncoding. The lambda captures nothing, so the
// rows stay valid for as long as the table does.
template <class T>
rPage page(const char* name, int32_t entries) {
  return {name, [] { return std::unique_ptr<cEncoding>(new T()); }, entries};
}

const rPage kPages[] = {
    page<cEncodingWindows1250>("Windows-1250", 251), page<cEncodingWindows1251>("Windows-1251", 255),
    page<cEncodingWindows1252>("Windows-1252", 251), page<cEncodingWindows1253>("Windows-1253", 239),
    page<cEncodingWindows1254>("Windows-1254", 249), page<cEncodingWindows1255>("Windows-1255", 233),
    page<cEncodingWindows1256>("Windows-1256", 256), page<cEncodingWindows1257>("Windows-1257", 244),
    page<cEncodingWindows1258>("Windows-1258", 247), page<cEncodingWindows874>("Windows-874", 225),
};

// The ASSERT checks leave the whole test at the first failure, so the pages after the failing one
// are then not checked; the trace names the page that stopped it.
TEST(EncodingWindows, EveryCharacterOfEveryPageGoesThereAndBack) {
  for (const rPage& p : kPages) {
    SCOPED_TRACE(p.name);
    std::unique_ptr<cEncoding> e = p.make();
    std::string name;
    e->Name(name);
    EXPECT_EQ(name, p.name);
    EXPECT_EQ(e->TextPointCount(), p.entries);

    // Byte by byte: a defined byte and its character map onto each other.
    std::string defined;
    // Filled in byte order, not in order of character value; the walk further down relies on that
    // order.
    tPoints characters;
    for (int32_t b = 0; b < 256; ++b) {
      const tTextPoint t = e->UnitToTextPoint(b);
      if (t == kNone) continue;
      // Once kNone is skipped, another negative answer would be a special value where a character
      // is due.
      ASSERT_GE(t, 0) << b;
      // Going back to the same byte also proves that no two bytes share a character, since the
      // reverse lookup could answer only one of them.
      EXPECT_EQ(e->TextPointToUnit(t), b) << b;
      // A defined byte 0 goes in too, so the string may contain a NUL and has to be passed with
      // its own length, never as a C string.
      defined += static_cast<char>(b);
      characters.push_back(t);
    }
    // TextPointCount was compared with the same figure above; counting by lookup shows that the
    // reported count and the mapping agree.
    EXPECT_EQ(int32_t(defined.size()), p.entries);

    // The walk over the representable TextPoints meets them in code order.
    tPoints walked;
    // The character just returned is the cursor for the next step, and any negative answer ends
    // the loop. In Windows-1252 the walk meets 0x20AC (byte 0x80) before 0xFF (byte 0xFF).
    for (tTextPoint t = e->FirstTextPoint(); t >= 0; t = e->NextTextPoint(t)) walked.push_back(t);
    EXPECT_EQ(walked, characters);
    EXPECT_EQ(e->LastTextPoint(), characters.back());
    EXPECT_EQ(e->PriorTextPoint(characters.front()), kNone);

    // A text of every defined byte reads as its characters; converting those characters
    // back into the page gives the same bytes.
    ASSERT_EQ(e->AdoptCharString(defined, 0, false), p.entries);
    tPoints expected = characters;
    // A walk over a text reports its end as a last element, which the list of characters does not
    // have.
    expected.push_back(kEnd);
    EXPECT_EQ(walk(*e), expected);
    // Converted into a second object, as the first one is the source and still holds the text
    // being read.
    std::unique_ptr<cEncoding> back = p.make();
    ASSERT_EQ(back->AdoptEncoding(e.get(), false), p.entries);
    EXPECT_EQ(back->DataSource().copy8, defined);
  }
}

// Values outside 0 to 255 must answer kNone in both directions: a lookup that cut 0x100 down to
// eight bits would wrongly find byte 0.
TEST(EncodingWindows, Windows1252) {
  cEncodingWindows1252 e;
  EXPECT_EQ(e.UnitToTextPoint(0x80), 0x20AC);
  EXPECT_EQ(e.TextPointToUnit(0x20AC), 0x80);
  EXPECT_EQ(e.UnitToTextPoint(0x81), kNone);
  EXPECT_EQ(e.UnitToTextPoint(0x100), kNone);
  EXPECT_EQ(e.UnitToTextPoint(-1), kNone);
  EXPECT_EQ(e.TextPointToUnit(0x100), kNone);
  EXPECT_EQ(e.TextPointToUnit(0x41), 0x41);
  EXPECT_EQ(e.LastTextPoint(), 0xFF) << "the highest code's character, not the highest character";

  const std::string euro = "\x80";
  ASSERT_EQ(e.AttachCharString(euro, 0), 1);
  EXPECT_EQ(e.First(), 0x20AC);
  EXPECT_EQ(e.Next(), kEnd);
  // Reaching the end moves past the last character, so one step back answers that character again.
  EXPECT_EQ(e.Prior(), 0x20AC);
  const std::string undefined = "a\x81";
  e.AttachCharString(undefined, 0);
  // An undefined byte ends this walk with kNone and no kEnd follows, unlike a data feeding
  // session, which goes on after such a byte.
  EXPECT_EQ(walk(e), (tPoints{'a', kNone}));
  EXPECT_EQ(e.Last(), kNone);
}

// A page with no undefined byte and the page with the fewest defined ones.
TEST(EncodingWindows, TheCountsTheCodePagesHave) {
  EXPECT_EQ(cEncodingWindows1256().TextPointCount(), 256);
  EXPECT_EQ(cEncodingWindows874().TextPointCount(), 225);
  EXPECT_EQ(cEncodingWindows1251().TextPointToUnit(0x416), 0xC6);
}

TEST(EncodingWindows, ConvertingIntoAPageFailsOnACharacterItLacks) {
  cEncoding source;
  tFullChar* text = fullstring_create(0);
  fullstring_setlength(text, 2, 32);
  text[0] = 0x416;
  text[1] = 0x20AC;
  ASSERT_EQ(source.AdoptFullString(text, 0, false), 2);
  // The source is still converted twice below, so adopting with false must have left it a copy of
  // its own; the caller keeps ownership of the buffer and frees it.
  fullstring_free(text);

  cEncodingWindows1251 cyrillic;
  EXPECT_EQ(cyrillic.AdoptEncoding(&source, false), 2);
  // The euro sign is 0x88 here but 0x80 in Windows-1252, so the codes must come from the target
  // page's own table.
  EXPECT_EQ(cyrillic.DataSource().copy8, bytes({0xC6, 0x88}));
  EXPECT_EQ(cyrillic.DataSource().unit_width, EU_BYTE);

  cEncodingWindows1252 western;
  // One missing character fails the whole conversion, although the second one, the euro sign, does
  // exist in this page.
  EXPECT_EQ(western.AdoptEncoding(&source, false), kNone) << "no Zhe in Windows-1252";
  // Adopting bytes checks them against the page.
  EXPECT_EQ(western.AdoptCharString("a\x81", 0, false), kNone);
  // The same object takes a valid text after two failed adoptions, so a failure does not leave it
  // unusable.
  EXPECT_EQ(western.AdoptCharString("a\x80", 0, false), 2);
  // An empty text is a success of length 0, not a failure, and the object still counts as adopted.
  EXPECT_EQ(western.AdoptCharString("", 0, false), 0);
  EXPECT_TRUE(western.IsAdopted());
  EXPECT_EQ(western.Length(), 0);
}

// Positions count from 1, and characters go in and come out as TextPoints while the copy holds
// page codes. A character the page lacks must be refused before anything is stored, so the bytes
// are compared again after the refused calls.
TEST(EncodingWindows, EditsStoreCodesOfThePage) {
  cEncodingWindows1252 western;
  ASSERT_EQ(western.AdoptCharString("abc", 0, false), 3);
  EXPECT_EQ(western.Modify(1, 0x3B1), kNone) << "no alpha in Windows-1252";
  EXPECT_EQ(western.DataSource().copy8, "abc");
  EXPECT_EQ(western.Insert(1, 2, 0x3B1), kNone);
  // Growing from 3 to 5 would need the fill character twice, so a fill the page lacks fails and
  // the length stays 3.
  EXPECT_EQ(western.SetLength(5, 0x3B1), kNone);
  EXPECT_EQ(western.DataSource().copy8, "abc");
  EXPECT_EQ(western.Modify(2, 0x20AC), 'b') << "the previous character";
  // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the c
  // would become part of the escape.
  EXPECT_EQ(western.DataSource().copy8, "a\x80" "c");
  EXPECT_EQ(western.Modify(2, 'b'), 0x20AC) << "answered as a character, not as its code";
  // Position 1, one copy: the character goes in before the first one, and the answer is the count
  // inserted.
  EXPECT_EQ(western.Insert(1, 1, 0x20AC), 1);
  EXPECT_EQ(western.DataSource().copy8, "\x80" "abc");
  EXPECT_EQ(western.DataSource().unit_width, EU_BYTE) << "codes never widen the copy";

  cEncodingWindows1253 greek;
  ASSERT_EQ(greek.AdoptCharString("abc", 0, false), 3);
  EXPECT_EQ(greek.Modify(1, 0x3B1), 'a');
  // The same 0x3B1 that Windows-1252 refused is byte 0xE1 in this page.
  EXPECT_EQ(greek.DataSource().copy8, "\xE1" "bc");
  EXPECT_EQ(greek.First(), 0x3B1);

  cEncodingWindows1250 central;
  ASSERT_EQ(central.AdoptCharString("ab", 0, false), 2);
  EXPECT_EQ(central.SetLength(4, 0x20), 4);
  // Two codes were kept and two spaces added; the answer is the new length.
  EXPECT_EQ(central.DataSource().copy8, "ab  ");

  const std::string attached = "abc";
  ASSERT_EQ(central.AttachCharString(attached, 0), 3);
  // An attached text is not the encoding's own copy, so even a character the page has cannot be
  // written, and the error differs from the kNone of a missing character.
  EXPECT_EQ(central.Modify(1, 'x'), errEncoding_DataWriteFailure);
}

// A wide string is taken as one page code per unit, not as Unicode text. The euro sign must
// therefore arrive as 0x80; as 0x20AC it lies beyond the 256 codes and is refused.
TEST(EncodingWindows, OwnCopiesAreAlwaysBytes) {
  cEncodingWindows1252 e;
  const std::u16string wide = u"ab\x20AC";
  EXPECT_EQ(e.AdoptWideString(wide, 0, false), kNone) << "units are codes: 0x20AC is none";
  const std::u16string narrow = u"ab\x80";
  ASSERT_EQ(e.AdoptWideString(narrow, 0, false), 3);
  // The units came in 16 bits wide but are kept as a byte string.
  EXPECT_EQ(e.DataSource().kind, DS_CHARSTRING);
  EXPECT_EQ(walk(e), (tPoints{'a', 'b', 0x20AC, kEnd}));
  EXPECT_TRUE(e.CreateSame()->Identify(cEncodingWindows1252::TypeId()));
  // Identify also accepts the id of a base type, but not that of a sibling page.
  EXPECT_TRUE(e.Identify(cEncodingSBCS::TypeId()));
  EXPECT_FALSE(e.Identify(cEncodingWindows1251::TypeId()));
}

TEST(EncodingWindows, DataFeedingSessionTranslates) {
  cEncodingWindows1252 e;
  const std::string text = "\x80x";
  e.AttachCharString(text, 0);
  // Starting a session already answers the first character; the reads after it go on from the
  // second.
  EXPECT_EQ(e.DFStart(), 0x20AC);
  EXPECT_EQ(e.DFRead(), 'x');
  EXPECT_EQ(e.DFRead(), kEnd);
}

// Blocks translate as single reads do, an undefined byte ending its block with -3 and the
// session going on after it, over a text and over a flow.
TEST(EncodingWindows, DataFeedingBlocksTranslateAsSingleReads) {
  const std::string text = "a\x80" "b\x81" "c\xE9" "d";  // 0x81 is undefined in 1252
  for (bool from_flow : {false, true}) {
    // A block of 1 puts a boundary after each character, 3 cuts the text in the middle, and 64 is
    // more than the whole text.
    for (int32_t capacity : {1, 3, 64}) {
      SCOPED_TRACE(std::string(from_flow ? "flow" : "text") + ", blocks of " + std::to_string(capacity));
      // Two flows over the same bytes, so that reading one session cannot move the position of the
      // other.
      cMemoryFlow flow_one = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
      cMemoryFlow flow_blocks = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
      ASSERT_TRUE(flow_one.Open() && flow_blocks.Open());
      cEncodingWindows1252 one, blocks;
      if (from_flow) {
        // Seven is the length in bytes; the undefined 0x81 counts as well.
        ASSERT_EQ(one.AttachFlow(&flow_one, EU_BYTE, 0), 7);
        ASSERT_EQ(blocks.AttachFlow(&flow_blocks, EU_BYTE, 0), 7);
      } else {
        one.AttachCharString(text, 0);
        blocks.AttachCharString(text, 0);
      }
      tPoints singles{one.DFStart()};
      while (singles.back() != kEnd) singles.push_back(one.DFRead());
      // The first character comes from the start call, so the blocks begin with the second. With
      // room for 64, the first block holds 0x20AC, 'b' and kNone and stops there with 3 stored.
      tPoints read{blocks.DFStart()};
      std::vector<int32_t> buffer(size_t(capacity), 0);
      while (read.back() != kEnd) {
        const int32_t stored = blocks.DFReadBlock(buffer.data(), capacity);
        // A block that stored nothing would never bring kEnd, and the loop would not finish.
        ASSERT_GE(stored, 1);
        // Only the stored part is taken; what lies behind it in the buffer may be left from an
        // earlier block.
        read.insert(read.end(), buffer.begin(), buffer.begin() + stored);
      }
      EXPECT_EQ(read, singles);
      // The literal list catches the case where single reads and blocks are wrong in the same way.
      EXPECT_EQ(read, (tPoints{'a', 0x20AC, 'b', kNone, 'c', 0xE9, 'd', kEnd}));
    }
  }
}

// A single-byte page's byte table is what DFRead answers for each byte; a double-byte page
// reads otherwise and has none.
TEST(EncodingWindows, ByteTablesOfSingleBytePagesOnly) {
  const std::string text = "a\x80" "b\x81";
  cEncodingWindows1252 page;
  page.AttachCharString(text, 0);
  int32_t table[256];
  ASSERT_TRUE(page.DFByteTable(table));
  EXPECT_EQ(table[0x61], 'a');
  EXPECT_EQ(table[0x80], 0x20AC);
  EXPECT_EQ(table[0x81], kNone);
  EXPECT_EQ(table[0xE9], 0xE9);
  EXPECT_EQ(page.DFStart(), 'a');
  uint8_t bytes[8] = {};
  // The start call has used up the first of the four bytes. The rest arrive as raw codes, which
  // the caller translates through the table, so an undefined byte needs no stop.
  ASSERT_EQ(page.DFReadBytes(bytes, 8), 3) << "an undefined byte does not end the block";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), "\x80" "b\x81");
  // Reading bytes and reading characters share one position, so the session is now at its end.
  EXPECT_EQ(page.DFRead(), kEnd);

  // In Shift_JIS a byte may be the lead of a pair, so one character per byte cannot describe it.
  cEncodingShiftJIS double_byte;
  double_byte.AttachCharString(text, 0);
  EXPECT_FALSE(double_byte.DFByteTable(table));
}

// The committed tables, single- and double-byte, are what the script makes of the
// published code pages today.
TEST(EncodingWindows, TablesAreWhatTheScriptMakes) {
  if (!zef_test::python_available()) GTEST_SKIP() << "python3 is not installed";
  // The script writes into a temporary directory, leaving the committed tables untouched.
  zef_test::TempDir dir;
  ASSERT_TRUE(zef_test::run_python_script("framework/text/data/make_codepages.py", {"--out-dir", dir.path().string()}));
  for (const std::string name : {"zef_encoding_windows_tables.cpp", "zef_encoding_cjk_tables.cpp"}) {
    const std::string made = zef_test::read_file(dir / name);
    // Without this check, two empty reads would compare equal and the test would pass.
    EXPECT_FALSE(made.empty()) << name;
    // Compared as a whole: a report of the difference would print both tables.
    EXPECT_TRUE(made == zef_test::read_file(zef_test::source_file("framework/text/" + name))) << name << " is out of date";
  }
}

// ---- registration ----

struct rRegistered {
  const char* key;
  // Second key that finds the same encoding; null for a page with only one.
  const char* alias;
  const char* name;
  const char* description;
  int32_t type_id;
};

TEST(EncodingWindows, TheFourteenCodePagesRegisterInTheirOrder) {
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  // The order of the rows matters: the expected uid is counted along with them.
  const rRegistered expected[] = {
      {"~{cp<#Windows1250>}", nullptr, "Windows-1250", "<group> Central European <region> East Europe",
       cEncodingWindows1250::TypeId()},
      {"~{cp<#Windows1251>}", nullptr, "Windows-1251", "<group> Cyrillic <region> East Europe",
       cEncodingWindows1251::TypeId()},
      {"~{cp<#Windows1252>}", nullptr, "Windows-1252", "<group> Western, Latin I <region> West Europe",
       cEncodingWindows1252::TypeId()},
      {"~{cp<#Windows1253>}", nullptr, "Windows-1253", "<group> Greek <region> West Europe",
       cEncodingWindows1253::TypeId()},
      {"~{cp<#Windows1254>}", nullptr, "Windows-1254", "<group> Turkish <region> SE & SW Asia",
       cEncodingWindows1254::TypeId()},
      {"~{cp<#Windows1255>}", nullptr, "Windows-1255", "<group> Hebrew <region> Middle East",
       cEncodingWindows1255::TypeId()},
      {"~{cp<#Windows1256>}", nullptr, "Windows-1256", "<group> Arabic <region> Middle East",
       cEncodingWindows1256::TypeId()},
      {"~{cp<#Windows1257>}", nullptr, "Windows-1257", "<group> Baltic <region> East Europe",
       cEncodingWindows1257::TypeId()},
      {"~{cp<#Windows1258>}", nullptr, "Windows-1258", "<group> Vietnamese <region> SE & SW Asia",
       cEncodingWindows1258::TypeId()},
      {"~{cp<#Windows874>}", nullptr, "Windows-874", "<group> Thai <region> SE & SW Asia",
       cEncodingWindows874::TypeId()},
      {"~{cp<#Shift_JIS>}", "~{cp<#Windows932>}", "Shift_JIS",
       "<group> Japanese <region> East Asian <alias> Windows-932", cEncodingShiftJIS::TypeId()},
      {"~{cp<#KSC5601_1987>}", "~{cp<#Windows949>}", "KS_C_5601-1987",
       "<group> Korean <region> East Asian <alias> Windows-949, UHC", cEncodingKorean::TypeId()},
      {"~{cp<#TraditionalBig5>}", "~{cp<#Windows950>}", "Big5",
       "<group> Chinese, Traditional <region> East Asian <alias> Windows-950", cEncodingTraditionalBig5::TypeId()},
      {"~{cp<#SimplifiedGBK>}", "~{cp<#Windows936>}", "GBK",
       "<group> Chinese, Simplified <region> East Asian <alias> Windows-936", cEncodingSimplifiedGBK::TypeId()},
  };
  uint32_t uid = 0;
  for (const rRegistered& r : expected) {
    SCOPED_TRACE(r.key);
    ++uid;
    // The id carries the uid in its low 16 bits and the ordinal of the key above them, 1 for the
    // key and 2 for the alias. Shift_JIS is the eleventh row, so its key gives 65547 and its alias
    // 131083.
    EXPECT_EQ(encoding_find(r.key, false), int64_t(uid | 1u << 16));
    EXPECT_EQ(encoding_find(r.alias ? r.alias : "", false), r.alias ? int64_t(uid | 2u << 16) : 0);
    for (uint32_t ordinal : {1u, 2u}) {
      std::unique_ptr<cEncoding> e = encoding_create(uid | ordinal << 16);
      if (ordinal == 2 && !r.alias) {
        // An ordinal with no key behind it creates nothing.
        EXPECT_EQ(e, nullptr);
        continue;
      }
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(e->Identify(r.type_id));
      std::string text;
      e->Key(text);
      // An encoding created through its alias still reports the main key.
      EXPECT_EQ(text, r.key);
      e->Name(text);
      EXPECT_EQ(text, r.name);
      e->Description(text);
      EXPECT_EQ(text, r.description);
    }
  }
  EXPECT_EQ(encoding_find("~{cp<#windows932>}", false), 0) << "keys are case-sensitive";
  EXPECT_FALSE(encodings_register_windows()) << "a second time registers nothing new";
  // The refused second registration left the ids as they were: Windows-874 is still the tenth.
  EXPECT_EQ(encoding_find("~{cp<#Windows874>}", false), int64_t(10 | 1u << 16));
}

// A text may begin with the key of its encoding. The prefix selects the page and is not part of
// the characters, so the walk starts right behind it.
TEST(EncodingWindows, TextsNameTheirCodePage) {
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  const std::string text = "~{cp<#Windows1252>}\x80!";
  int32_t code = 0;
  std::unique_ptr<cEncoding> e = encoding_attach(text, "", code);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->Identify(cEncodingWindows1252::TypeId()));
  EXPECT_EQ(walk(*e), (tPoints{0x20AC, '!', kEnd}));

  // Named by the alias here; the two bytes after the prefix form one character.
  const std::string japanese = "~{cp<#Windows932>}\x82\xA0";
  e = encoding_attach(japanese, "", code);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->Identify(cEncodingShiftJIS::TypeId()));
  EXPECT_EQ(walk(*e), (tPoints{0x3042, kEnd}));

  int32_t size = 64;
  char raw[64] = {};
  // 17 bytes of key and 2 of text; writing the alias instead would make 20.
  EXPECT_EQ(e->ReadRaw(raw, size, true), 19);
  EXPECT_EQ(std::string(raw, 19), "~{cp<#Shift_JIS>}\x82\xA0") << "a written text names its encoding by the key";
}

}  // namespace
