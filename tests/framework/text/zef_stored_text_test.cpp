// The stored form of typed text: the locale's page, one reference per run of characters the
// page lacks, "~" kept as typed, and reading showing only the references writing makes.
#include "framework/text/zef_stored_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const cStoredTextPage& page_of(const char* language, const char* country) {
  return cStoredTextPage::ForLocale(language, country, "");
}

}  // namespace

TEST(StoredText, TheLocaleNamesThePageAndNoEncodingTakesTheSystemPage) {
  struct rCase {
    const char* language;
    const char* country;
    const char* variant;
    const char* page;
  } const cases[] = {
      {"ru", "RU", "", "Windows1251"},     {"en", "US", "", "Windows1252"},  {"ja", "JP", "", "Shift_JIS"},
      {"zh", "TW", "", "TraditionalBig5"}, {"zh", "CN", "", "SimplifiedGBK"}, {"ko", "KR", "", "KSC5601_1987"},
      {"th", "TH", "", "Windows874"},      {"xxx", "xxx", "", "Windows1252"}, {"", "", "", "Windows1252"},
      {"ru", "ru", "", "Windows1252"},  // codes are exact
  };
  for (const rCase& c : cases)
    EXPECT_EQ(cStoredTextPage::ForLocale(c.language, c.country, c.variant).Name(), c.page)
        << c.language << "-" << c.country;
  EXPECT_EQ(cStoredTextPage::All().size(), 14u);
}

TEST(StoredText, TypedTextIsStoredInItsPageWithOneReferencePerMissingRun) {
  struct rCase {
    const char* name;
    const char* language;
    const char* country;
    std::u32string typed;
    std::string stored;
  } const cases[] = {
      {"Latin in 1252", "en", "US", U"café €5", "caf\xE9 \x80" "5"},
      {"Cyrillic in its own page", "ru", "RU", U"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"Cyrillic in 1252", "en", "US", U"Привет", "~($41F$440$438$432$435$442)"},
      {"Han and a check mark", "en", "US", U"漢字 ✓", "~($6F22$5B57) ~($2713)"},
      {"Han in Shift-JIS, the mark not", "ja", "JP", U"漢字 ✓", "\x8A\xBF\x8E\x9A ~($2713)"},
      {"beyond the BMP, whole", "en", "US", U"😀", "~($1F600)"},
      {"a tilde stays as typed", "en", "US", U"a~b", "a~b"},
      {"a tilde before a missing character", "en", "US", U"~漢", "~~($6F22)"},
      {"é is missing in 1251", "ru", "RU", U"é", "~($E9)"},
      {"nothing", "en", "US", U"", ""},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const cStoredTextPage& page = page_of(c.language, c.country);
    EXPECT_EQ(page.Write(c.typed), c.stored);
    EXPECT_EQ(page.Read(c.stored), c.typed);
  }
}

TEST(StoredText, ReadingShowsOnlyTheReferencesWritingMakes) {
  const cStoredTextPage& page = page_of("en", "US");
  struct rCase {
    const char* name;
    std::string stored;
    std::u32string shown;
  } const cases[] = {
      {"other mark-up stays", "~(p)a~)b", U"~(p)a~)b"},
      {"a character the page has", "~($41)", U"~($41)"},
      {"lower-case digits", "~($6f22)", U"~($6f22)"},
      {"a leading zero", "~($06F22)", U"~($06F22)"},
      {"decimal", "~(%27721)", U"~(%27721)"},
      {"beyond Unicode", "~($110000)", U"~($110000)"},
      {"unclosed", "~($6F22", U"~($6F22"},
      {"a reference right after another stays", "~($6F22)~($5B57)", U"漢~($5B57)"},
      {"a second reference later", "~($6F22)x~($5B57)", U"漢x字"},
      {"an undefined byte", "a\x81" "b", U"a\xDC81" "b"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page.Read(c.stored), c.shown);
    EXPECT_EQ(page.Write(page.Read(c.stored)), c.stored) << "read and written again, unchanged";
  }
  // A "~" inside a double-byte character is no reference: 0x7E as a Shift-JIS trail byte.
  const cStoredTextPage& sjis = page_of("ja", "JP");
  const std::string trail = "\x81\x7E($41)";
  EXPECT_EQ(sjis.Read(trail).substr(1), U"($41)");
  EXPECT_EQ(sjis.Write(sjis.Read(trail)), trail);
  // A lead byte at the end, or before a byte that makes no character, keeps its byte; a lead
  // and trail that make none keep both, so the character after them (one two codes read as,
  // written with its own code) is not read with the last of them (found by fuzzing).
  for (const std::string& stored : {std::string("a\x81"), std::string("\x81\x20"), std::string("\xEE\xEE\xEE\xF3")}) {
    const std::u32string shown = sjis.Read(stored);
    EXPECT_EQ(sjis.Read(sjis.Write(shown)), shown);
  }
  EXPECT_EQ(sjis.Write(sjis.Read("\xEE\xEE")), "\xEE\xEE");
}

TEST(StoredText, TheReferencesWritingMakesAreFoundInTheBytes) {
  struct rCase {
    std::string stored;
    size_t at;
    size_t length;  // 0: none
  } const cases[] = {
      {"~($6F22)", 0, 8},        {"a~($6F22$5B57)b", 1, 13}, {"~($10FFFF)", 0, 10}, {"~($6F22)", 1, 0},
      {"~($6f22)", 0, 0},        {"~($06F22)", 0, 0},        {"~($1000000)", 0, 0}, {"~($)", 0, 0},
      {"~($6F22", 0, 0},         {"~(p)", 0, 0},             {"~(%27721)", 0, 0},   {"~($6F22$)", 0, 0},
      {"~($", 0, 0},
  };
  for (const rCase& c : cases) EXPECT_EQ(stored_reference_length(c.stored, c.at), c.length) << c.stored << " " << c.at;
  // Reading tells whether a reference was shown as its characters.
  const cStoredTextPage& page = page_of("en", "US");
  for (const auto& [stored, referenced] : {std::pair{"a~($6F22)", true}, std::pair{"~(p)~($41)", false}}) {
    bool shown = !referenced;
    page.Read(stored, &shown);
    EXPECT_EQ(shown, referenced) << stored;
  }
}

TEST(StoredText, WritingAppendsToTheCallersBufferAndGrowsItForLongReferences) {
  const cStoredTextPage& page = page_of("en", "US");
  // Long runs of references take up to seven bytes a character, far past the room first made
  // for a text of that length; the double-byte page writes two bytes for most characters.
  std::u32string emoji(5000, U'\U0001F600');
  std::string emoji_stored = "~(";
  for (size_t i = 0; i < emoji.size(); ++i) emoji_stored += "$1F600";
  emoji_stored += ')';
  std::u32string han;
  for (int i = 0; i < 3000; ++i) han += i % 2 ? U"漢" : U"x漢字";
  struct rCase {
    const char* name;
    const cStoredTextPage& page;
    std::u32string typed;
  } const cases[] = {
      {"references only", page, emoji},
      {"references and the page's own, alternating", page, han},
      {"a double-byte page", page_of("ja", "JP"), han},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string alone = c.page.Write(c.typed);
    EXPECT_EQ(c.page.Read(alone), c.typed);
    std::string out = "kept";
    c.page.Write(c.typed, out);
    EXPECT_EQ(out, "kept" + alone);
  }
  EXPECT_EQ(page.Write(emoji), emoji_stored);
}
