/*
 * Checks the locale table, the script names and codes, and the error texts of the i18n module.
 * Entries are reached by an index that starts at 1 or by an exact match of language, country and
 * variant, and both ways lead to the same entry object. Some tests sample known rows, while others
 * walk the whole table to check rules that hold between its fields. The table is also compared
 * with the output of its generator script and with the encoding registry, so a change to any of
 * these has to be made in step with the others.
 */
#include "framework/system/zef_i18n.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "framework/core/zef_base_error.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/text/zef_encoding_reader.h"
#include "framework/text/zef_encoding_registry.h"
#include "support/zef_test.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_file.h"

namespace {

// Joins the codes into one readable key, leaving out empty parts: "az-AZ Cyrl" has all three, "zh
// Hans" has no country. Country and variant are dereferenced, so an absent one must be an empty
// string and not null.
std::string key_of(const rLocaleEntry& e) {
  std::string key = e.language;
  if (*e.country) key += std::string("-") + e.country;
  if (*e.variant) key += std::string(" ") + e.variant;
  return key;
}

// Encodings can be null, and a std::string must not be built from a null pointer. The word "none"
// stands in for it, both in map keys and in comparisons.
std::string text_or_none(const char* text) { return text ? text : "none"; }

TEST(Locales, EntriesByIndex) {
  EXPECT_EQ(locale_count(), 274);
  // Valid indexes run from 1 to 274, so 0, 275 and negative values all give null.
  EXPECT_EQ(locale_get(0), nullptr);
  EXPECT_EQ(locale_get(275), nullptr);
  EXPECT_EQ(locale_get(-1), nullptr);
  const struct {
    int32_t index;
    const char* key;
    const char* english;
  } rows[] = {
      {1, "af", "Afrikaans"},          {28, "az-AZ Cyrl", "Azeri (Cyrillic, Azerbaijan)"},
      {47, "zh Hans", "Chinese (Simplified)"}, {69, "en-029", "English (Caribbean)"},
      {139, "qut-GT", "K'iche (Guatemala)"},   {179, "fa-IR", "Persian"},
      {210, "sr-SP Latn", "Serbian (Latin, Serbia)"}, {274, "yo-NG", "Yoruba (Nigeria)"},
  };
  for (const auto& row : rows) {
    const rLocaleEntry* e = locale_get(row.index);
    ASSERT_NE(e, nullptr) << row.index;
    EXPECT_EQ(key_of(*e), row.key) << row.index;
    EXPECT_STREQ(e->english_name, row.english) << row.index;
  }
}

// There is no folding of case, no trimming and no falling back to a broader entry. "sr-SP" without
// a variant finds nothing, although "sr" alone and "sr-SP Latn" both exist.
TEST(Locales, FindComparesEveryCodeExactly) {
  const struct {
    const char* language;
    const char* country;
    const char* variant;
    int32_t index;  // 0: none
  } rows[] = {
      {"en", "US", "", 80},   {"en", "us", "", 0},    {"EN", "US", "", 0},       {"zh", "", "Hans", 47},
      {"zh", "", "hans", 0},  {"de", "AT", "Latn", 0}, {"de", "AT", "", 102},    {"sr", "SP", "Latn", 210},
      {"sr", "SP", "", 0},    {"sr", "", "", 206},    {"en", "029", "", 69},     {"", "", "", 0},
      {"yo", "NG", "", 274},  {"az", "AZ", "Cyrl", 28}, {"az", "AZ", "Latn", 29}, {"en ", "US", "", 0},
  };
  for (const auto& row : rows) {
    const rLocaleEntry* found = locale_find(row.language, row.country, row.variant);
    // Compares pointers, so the search has to return the table's own entry. For rows with index 0,
    // locale_get gives null, which is the expected answer for a failed search.
    EXPECT_EQ(found, locale_get(row.index)) << row.language << "-" << row.country << " " << row.variant;
  }
}

// Characters up to FF are stored as single bytes, and higher ones as hexadecimal references inside
// "~(...)". In the last name, \xEA stays a byte while the combining mark 301 after it becomes a
// reference.
TEST(Locales, NativeNamesAsStored) {
  const std::map<int32_t, std::string> names = {
      {1, "Afrikaans"},
      {6, "~($12A0$121B$122D$129B) (~($12A2$1275$12EE$1335$12EB))"},
      {7, "~($627$644$639$631$628$64A$629$200F)"},
      {28, "~($410$437$4D9$440$431$430$458$4B9$430$43D) (~($410$437$4D9$440$431$430$458$4B9$430$43D))"},
      {47, "~($4E2D$6587)(~($7B80$4F53))"},
      {65, "English"},
      {69, "English (Caribbean)"},
      {80, "English (United States)"},
      {132, "~($65E5$672C$8A9E)"},
      {268, "Ti\xEA~($301)ng Vi\xEA~($323)t"},
  };
  for (const auto& [index, name] : names) EXPECT_EQ(locale_get(index)->native_name, name) << index;
}

// Every native name follows the storage rule: its references expand, and writing the
// characters by the rule again gives the same bytes.
TEST(Locales, EveryNativeNameIsWrittenByTheRule) {
  for (int32_t i = 1; i <= locale_count(); ++i) {
    const rLocaleEntry& e = *locale_get(i);
    const std::string stored = e.native_name;
    rInsertableReader reader;
    const zef_test::tPoints points = zef_test::drain(reader, insertable_reader_open_charstring(stored, &reader, true));
    // The drained points end with the code that stopped the reading. Any other code here would
    // mean the name broke off at an error before its end.
    ASSERT_EQ(points.back(), errEncoding_NoDataAtThatPosition) << i;
    std::string written;
    bool in_run = false;
    // Stops one short of the size, because the last element is the end code and not a character.
    for (size_t k = 0; k + 1 < points.size(); ++k) {
      const int32_t t = points[k];
      // A tilde opens a reference, so one that comes through as a character was not resolved.
      ASSERT_NE(t, '~') << i << ": a reference that did not expand";
      ASSERT_GT(t, 0) << i;
      // Neighbouring wide characters share one pair of brackets, and an 8-bit character closes it.
      // For 4E2D, 6587, "(", 7B80, 4F53, ")" this writes "~($4E2D$6587)(~($7B80$4F53))".
      if (t > 0xFF) {
        char hex[16];
        // The digits are upper case without padding, so 627 becomes "$627". Another format would
        // fail the byte comparison below.
        std::snprintf(hex, sizeof hex, "$%X", unsigned(t));
        written += (in_run ? "" : "~(") + std::string(hex);
        in_run = true;
        continue;
      }
      if (in_run) written += ')';
      in_run = false;
      written += static_cast<char>(t);
    }
    // A name that ends in wide characters still has its bracket open after the loop.
    if (in_run) written += ')';
    EXPECT_EQ(written, stored) << i << " " << e.english_name;
    EXPECT_GT(points.size(), 1u) << i << ": empty name";
  }
}

TEST(Locales, EncodingsAndScripts) {
  // How many entries each combination of ANSI code page, OEM code page and script has.
  std::map<std::tuple<std::string, std::string, std::string>, int> groups;
  for (int32_t i = 1; i <= locale_count(); ++i) {
    const rLocaleEntry& e = *locale_get(i);
    ++groups[{text_or_none(e.ansi_encoding), text_or_none(e.oem_encoding), e.script}];
    // An OEM code page without an ANSI one is not allowed. The reverse is: the Windows932 entries
    // have no OEM code page.
    if (!e.ansi_encoding) {
      EXPECT_EQ(e.oem_encoding, nullptr) << i;
    }
  }
  // Every combination the table has, with its number of entries: 274 in all.
  const struct {
    const char* ansi;
    const char* oem;
    const char* script;
    int count;
  } rows[] = {
      {"~{cp<#Windows1250>}", "~{cp<#OEM852>}", "Latn", 21}, {"~{cp<#Windows1251>}", "~{cp<#OEM855>}", "Cyrl", 4},
      {"~{cp<#Windows1251>}", "~{cp<#OEM866>}", "Cyrl", 23}, {"~{cp<#Windows1252>}", "~{cp<#OEM437>}", "Latn", 16},
      {"~{cp<#Windows1252>}", "~{cp<#OEM850>}", "Latn", 112}, {"~{cp<#Windows1253>}", "~{cp<#OEM737>}", "Grek", 2},
      {"~{cp<#Windows1254>}", "~{cp<#OEM857>}", "Cyrl", 1},  {"~{cp<#Windows1254>}", "~{cp<#OEM857>}", "Latn", 5},
      {"~{cp<#Windows1255>}", "~{cp<#OEM862>}", "Hebr", 2},  {"~{cp<#Windows1256>}", "~{cp<#OEM720>}", "Arab", 23},
      {"~{cp<#Windows1257>}", "~{cp<#OEM775>}", "Latn", 6},  {"~{cp<#Windows1258>}", "none", "Latn", 2},
      {"~{cp<#Windows874>}", "none", "Thai", 2},             {"~{cp<#Windows932>}", "none", "Jpan", 2},
      {"~{cp<#Windows936>}", "none", "Hans", 3},             {"~{cp<#Windows949>}", "none", "Kore", 2},
      {"~{cp<#Windows950>}", "none", "Hant", 4},             {"none", "none", "Arab", 1},
      {"none", "none", "Armn", 2},                            {"none", "none", "Beng", 3},
      {"none", "none", "Cans", 1},                            {"none", "none", "Deva", 9},
      {"none", "none", "Ethi", 1},                            {"none", "none", "Geor", 2},
      {"none", "none", "Gujr", 2},                            {"none", "none", "Guru", 2},
      {"none", "none", "Khmr", 1},                            {"none", "none", "Knda", 2},
      {"none", "none", "Laoo", 1},                            {"none", "none", "Latn", 2},
      {"none", "none", "Mlym", 1},                            {"none", "none", "Mong", 1},
      {"none", "none", "Orya", 1},                            {"none", "none", "Sinh", 1},
      {"none", "none", "Syrc", 2},                            {"none", "none", "Taml", 2},
      {"none", "none", "Telu", 2},                            {"none", "none", "Thaa", 2},
      {"none", "none", "Tibt", 2},                            {"none", "none", "Yiii", 1},
  };
  // Has to come before the loop below, because indexing the map adds a missing key with count 0
  // and would change the size. With the sizes equal and every listed count matched, no unlisted
  // combination can remain.
  EXPECT_EQ(groups.size(), std::size(rows)) << "a combination the table should not have";
  for (const auto& row : rows) EXPECT_EQ((groups[{row.ansi, row.oem, row.script}]), row.count) << row.ansi << row.script;

  const struct {
    const char* language;
    const char* country;
    const char* variant;
    const char* ansi;
    const char* script;
  } entries[] = {
      {"am", "ET", "", nullptr, "Ethi"}, {"hy", "", "", nullptr, "Armn"},
      {"uz", "", "", "~{cp<#Windows1254>}", "Cyrl"}, {"ja", "JP", "", "~{cp<#Windows932>}", "Jpan"},
      {"ko", "", "", "~{cp<#Windows949>}", "Kore"}, {"ps", "AF", "", nullptr, "Arab"},
      {"iu", "CA", "Cans", nullptr, "Cans"}, {"iu", "CA", "Latn", "~{cp<#Windows1252>}", "Latn"},
  };
  for (const auto& row : entries) {
    const rLocaleEntry* e = locale_find(row.language, row.country, row.variant);
    ASSERT_NE(e, nullptr) << row.language;
    EXPECT_EQ(text_or_none(e->ansi_encoding), text_or_none(row.ansi)) << row.language;
    EXPECT_STREQ(e->script, row.script) << row.language;
  }
}

TEST(Locales, EveryAnsiEncodingIsARegisteredKey) {
  // The test starts from a fresh registry, so the keys have to come from the Windows registration
  // on the next line.
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  int with_encoding = 0;
  for (int32_t i = 1; i <= locale_count(); ++i) {
    const rLocaleEntry& e = *locale_get(i);
    if (!e.ansi_encoding) continue;
    ++with_encoding;
    EXPECT_GT(encoding_find(e.ansi_encoding, false), 0) << i;
  }
  // Equals the sum of the counts above for rows with an ANSI code page. The other 44 of the 274
  // entries have none and are skipped.
  EXPECT_EQ(with_encoding, 230);
}

// The committed table is what the script makes of its lists and ICU's names today.
TEST(Locales, TableIsWhatTheScriptMakes) {
  if (!zef_test::python_available()) GTEST_SKIP() << "python3 is not installed";
  zef_test::TempDir dir;
  // The script writes into a temporary directory, so the committed table is not overwritten before
  // it is compared.
  ASSERT_TRUE(zef_test::run_python_script("framework/system/data/make_locales.py", {"--out-dir", dir.path().string()}));
  const std::string made = zef_test::read_file(dir / "zef_i18n_locales.cpp");
  EXPECT_FALSE(made.empty());
  // Compares inside EXPECT_TRUE, so a mismatch prints the short message and not the text of both
  // files.
  EXPECT_TRUE(made == zef_test::read_file(zef_test::source_file("framework/system/zef_i18n_locales.cpp")))
      << "zef_i18n_locales.cpp is out of date";
}

TEST(Locales, ScriptNames) {
  // The 104 codes run from 0 to 103. Codes outside that range, such as -5 and 104, get the same
  // name as code 0.
  EXPECT_EQ(script_count(), 104);
  const struct {
    int32_t code;
    const char* name;
  } rows[] = {{0, "Xxxx"}, {-5, "Xxxx"}, {1, "Zinh"}, {2, "Arab"}, {8, "Cyrl"},
              {25, "Latn"},  {103, "Zzzz"}, {104, "Xxxx"}};
  for (const auto& row : rows) {
    std::string name;
    script_short_name(row.code, name);
    EXPECT_EQ(name, row.name) << row.code;
  }
}

// Names go to the layout library's codes as its own lookup answers them; what it only
// matches as a fallback, or does not know, is 0.
TEST(Locales, ScriptCodes) {
  const struct {
    const char* name;
    int32_t code;
  } rows[] = {{"Latn", 25}, {"latn", 25}, {"Arab", 2}, {"Cyrl", 8}, {"Hani", 17}, {"Zzzz", 103},
              {"Xxxx", 0},  {"Zyyy", 0},  {"Qwerty", 0}};
  // Case does not matter here, unlike in locale_find: "latn" and "Latn" both give 25. A result of
  // 0 does not tell "Xxxx" from an unknown name.
  for (const auto& row : rows) EXPECT_EQ(script_code(row.name), row.code) << row.name;
}

TEST(Locales, FontErrorTexts) {
  const struct {
    int32_t code;
    const char* name;
    const char* message;
  } rows[] = {
      {errI18N_FontFileNF, "errI18N_FontFileNF", "Font file not found."},
      {errI18N_MissingFontTable, "errI18N_MissingFontTable",
       "Font doesn't contain character to glyph index UCS compatible CMAP."},
  };
  for (const auto& row : rows) {
    const auto text = i18n_error_string(row.code);
    EXPECT_TRUE(text->valid) << row.code;
    EXPECT_EQ(text->name, row.name);
    EXPECT_EQ(text->message, row.message);
  }
  // A code that belongs to the base module gets the same name from both functions, so callers can
  // ask the i18n one for either kind.
  EXPECT_EQ(i18n_error_string(errProgressBreak)->name, base_error_string(errProgressBreak)->name);
}

}  // namespace
