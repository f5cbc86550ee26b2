/*
 * Pins down the text helpers: comparing, trimming and keys, paths and addresses, conversions
 * between numbers and text in both directions, and the small arithmetic and rectangle functions.
 * Most tests walk a table of inputs and expected results, and the failure message names the row.
 * Several functions are tied to each other, so changing one can break another's test: same_key
 * must agree with upper_trimmed, hex_to_double undoes int64_to_hex, and text_to_float reads what
 * float_to_text writes. The conversions from text report bad input as zero instead of an error.
 */
#include "framework/core/zef_base_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_platform.h"

namespace {

using namespace std::string_literals;

constexpr uint32_t IC = TEXT_IGNORE_CASE;

// ---- upper-case table and buffers ----

TEST(Text, UpperTableMapsOnlyAsciiLetters) {
  // The counter is an int because a char could not reach 256 and the loop would not end. The casts
  // then cover the bytes from 128 up, which are negative where char is signed.
  for (int c = 0; c < 256; ++c) {
    const char expected = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c);
    EXPECT_EQ(upper_char(static_cast<char>(c)), expected) << c;
  }
  // Accented letters and bytes from 128 up compare as they are.
  EXPECT_EQ(upper_ascii("a\xE4z{`\xFF"), "A\xE4Z{`\xFF");
  // The s suffix keeps the embedded NUL. A plain literal would end at "a" on conversion to
  // std::string, and the test would no longer show that the mapping goes on past a NUL.
  EXPECT_EQ(upper_ascii("a\0b"s), "A\0B"s);
}

TEST(Text, BufferLengthsAndCopies) {
  EXPECT_EQ(char_length(nullptr), 0u);
  EXPECT_EQ(char_length("abc"), 3u);
  EXPECT_EQ(widechar_length(nullptr), 0u);
  EXPECT_EQ(widechar_length(u"ab\u00e4"), 3u);
  // One int32 per character and a 0 at the end. 0x1F600 counts once here, although UTF-16 would
  // need two units for it.
  const int32_t full[] = {0x1F600, 65, 0};
  EXPECT_EQ(fullchar_length(full), 2u);
  EXPECT_EQ(fullchar_length(nullptr), 0u);

  EXPECT_EQ(char_duplicate(nullptr), nullptr);
  char* copy = char_duplicate("hello");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "hello");
  // The copy belongs to the caller and is released with mem_free, not with free or delete.
  EXPECT_TRUE(mem_free(copy));

  // A pointer that is not null at the start shows that copy_char really writes its result. A null
  // source counts as success and gives null, while an empty source gives a real block that has to
  // be freed.
  char* out = reinterpret_cast<char*>(1);
  EXPECT_TRUE(copy_char(nullptr, out));
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(copy_char("", out));
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "");
  mem_free(out);

  EXPECT_EQ(chars_to_string(nullptr), "");
  EXPECT_EQ(chars_to_string("x y"), "x y");
  EXPECT_TRUE(chars_empty(nullptr));
  EXPECT_TRUE(chars_empty(""));
  EXPECT_FALSE(chars_empty(" "));
}

TEST(Text, CharsEqual) {
  // Lengths are compared as given before they count as empty, so -1 against -1 is equal but -1
  // against 0 is not.
  struct Row {
    const char* a;
    int64_t la;
    const char* b;
    int64_t lb;
    uint32_t flags;
    bool want;
  } rows[] = {
      {"abc", 3, "abc", 3, 0, true},
      {"abc", 3, "ABC", 3, 0, false},
      {"abc", 3, "ABC", 3, IC, true},
      {"abc", 3, "abcd", 4, IC, false},      // lengths differ
      {"abc", 2, "abX", 2, 0, true},         // only the given lengths count
      {"x", 0, "y", 0, 0, true},             // two empty texts
      {"x", -1, "y", -1, 0, true},           // lengths below 0 count as empty
      {"x", -1, "y", 0, 0, false},
      {nullptr, 0, nullptr, 0, 0, true},
      {nullptr, 2, "ab", 2, 0, false},       // no buffer to read
      {"\xE4", 1, "\xC4", 1, IC, false},     // no case beyond a..z
      {"a\xE4", 2, "A\xE4", 2, IC, true},
  };
  // The second length goes last in the call, after the flags, unlike the order of the row fields.
  for (const Row& row : rows)
    EXPECT_EQ(chars_equal(row.a, row.la, row.b, row.flags, row.lb), row.want)
        << (row.a ? row.a : "null") << "/" << (row.b ? row.b : "null") << " flags " << row.flags;

  // Ignores case without a flag. Null matches nothing here, not even another null, whereas
  // chars_equal takes two null buffers of length 0 as equal.
  EXPECT_TRUE(chars_same_text("Hello", "hELLO"));
  EXPECT_FALSE(chars_same_text("Hello", "Hello "));
  EXPECT_FALSE(chars_same_text(nullptr, "a"));
  EXPECT_FALSE(chars_same_text(nullptr, nullptr));
}

TEST(Text, CharsEqualName) {
  // The data is bounded by count and needs no terminator: of "widthX" with count 5 just "width" is
  // compared. The name ends at its NUL and must have exactly count characters. An empty name
  // matches nothing, not even empty data.
  struct Row {
    const char* data;
    int64_t count;
    const char* name;
    uint32_t flags;
    bool want;
  } rows[] = {
      {"widthX", 5, "width", 0, true},
      {"WIDTH", 5, "width", 0, false},
      {"WIDTH", 5, "width", IC, true},
      {"widt", 4, "width", 0, false},    // the name is longer
      {"widths", 6, "width", 0, false},  // the name is shorter
      {"width", 0, "", 0, false},
      {nullptr, 3, "abc", 0, false},
      {"abc", 3, nullptr, 0, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(chars_equal_name(row.data, row.count, row.name, row.flags), row.want)
        << (row.name ? row.name : "null") << " count " << row.count;
}

TEST(Text, CharsCompare) {
  // The result is the difference of the first two bytes that differ, or else the difference of the
  // lengths, so callers may rely on the sign but not on -1 and 1. "ab" against "abcd" gives 2 - 4
  // = -2, and byte 0xFF against 'a' gives 255 - 97 = 158. With IC both bytes are mapped to upper
  // case before subtracting.
  struct Row {
    std::string a, b;
    uint32_t flags;
    int32_t want;
  } rows[] = {
      {"abc", "abc", 0, 0},
      {"abc", "abd", 0, 'c' - 'd'},
      {"B", "a", 0, 'B' - 'a'},
      {"B", "a", IC, 'B' - 'A'},
      {"AB", "B", 0, 'A' - 'B'},
      {"ab", "abcd", 0, -2},  // the shorter text first on a common start
      {"abcd", "AB", IC, 2},
      {"\xFF", "a", 0, 0xFF - 'a'},  // bytes compare unsigned
      {"", "", 0, 0},
      {"a\0b"s, "a\0c"s, 0, 'b' - 'c'},
  };
  for (const Row& row : rows) EXPECT_EQ(chars_compare(row.a, row.b, row.flags), row.want) << row.a << "/" << row.b;
  // A null buffer on either side answers 0, the same as equal texts, even when the lengths differ
  // as in the next line. Callers that must tell these apart have to test for null themselves.
  EXPECT_EQ(chars_compare(nullptr, 3, "abc", 3, 0), 0);
  EXPECT_EQ(chars_compare("abc", 3, nullptr, 0, 0), 0);
  // A length difference beyond the int32 range keeps its sign.
  EXPECT_EQ(chars_compare("", 5000000000LL, "", 0, 0), std::numeric_limits<int32_t>::max());
}

// ---- texts ----

TEST(Text, Trimming) {
  // The three results belong to trim_right, trim and upper_trimmed. The key is trimmed at the
  // right only, so leading blanks stay part of it. In the row with NULs, trim leaves the text
  // whole because its last byte is a NUL and not a space.
  struct Row {
    std::string text;
    std::string right, both, key;
  } rows[] = {
      {"  a  b  ", "  a  b", "a  b", "  A  B"},
      {"\ta\t", "\ta\t", "\ta\t", "\tA\t"},  // only the space is blank
      {"ab \0 \0"s, "ab", "ab \0 \0"s, "AB"},  // trim_right drops NULs too, trim only spaces
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"x\n", "x\n", "x\n", "X\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(trim_right(row.text), row.right) << row.text;
    EXPECT_EQ(trim(row.text), row.both) << row.text;
    EXPECT_EQ(upper_trimmed(row.text), row.key) << row.text;
  }
  // Whole texts of any length.
  const std::string long_text = std::string(297, 'q') + "   ";
  // 300 characters go in and 297 come out, more than a length kept in one byte could count.
  EXPECT_EQ(trim_right(long_text), std::string(297, 'q'));
  EXPECT_EQ(upper_trimmed(long_text), std::string(297, 'Q'));

  EXPECT_EQ(upper_trimmed_chars("name.png  "), "NAME.PNG");
  // The blank after the tab goes, then the tab stops the trimming; the leading blank stays as
  // well.
  EXPECT_EQ(upper_trimmed_chars(" a\t "), " A\t");
  EXPECT_EQ(upper_trimmed_chars(nullptr), "");
}

TEST(Text, SameKeyComparesTheUpperTrimmedKeys) {
  struct Row {
    std::string a, b;
    bool same;
  } rows[] = {
      {"Name.png", "NAME.PNG  ", true}, {"ab \0 \0"s, "AB", true}, {"", "   ", true},
      {" a", "a", false},                {"a\t", "A", false},      {"\xE4", "\xC4", false},
      {"ab", "abc", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(same_key(row.a, row.b), row.same) << row.a << " / " << row.b;
    // Besides the expected answer, same_key must match the comparison of the two keys, so that
    // comparing texts directly and looking them up by key cannot disagree. A change to the
    // trimming or the case rule has to reach both functions.
    EXPECT_EQ(same_key(row.a, row.b), upper_trimmed(row.a) == upper_trimmed(row.b)) << row.a << " / " << row.b;
  }
}

TEST(Text, SmallTransforms) {
  EXPECT_EQ(string_of_char('x', 3), "xxx");
  EXPECT_EQ(string_of_char('x', 0), "");
  // A negative count gives an empty text, as 0 does.
  EXPECT_EQ(string_of_char('x', -4), "");
  EXPECT_EQ(string_remove_char("a,b,,c", ','), "abc");
  EXPECT_EQ(string_remove_char("a\0b"s, '\0'), "ab");

  // The ending is added only when something was cut, and it does not count towards the length:
  // "Hello world" at 5 becomes 5 + 3 = 8 characters. A negative length counts as 0, so "Hello" at
  // -3 leaves just the ending, while the empty text loses nothing and stays empty.
  struct Shorten {
    const char* text;
    int64_t length;
    const char* want;
  } shorten[] = {
      {"Hello world", 5, "Hello..."},
      {"Hello", 5, "Hello"},
      {"Hi", 5, "Hi"},
      {"Hello", 0, "..."},
      {"Hello", -3, "..."},
      {"", -3, ""},
  };
  for (const Shorten& row : shorten) EXPECT_EQ(string_shorten(row.text, row.length, "..."), row.want) << row.text;

  // Doubles the quotes inside the text but puts none around it; that is left to the caller.
  EXPECT_EQ(quote_double(R"(say "hi")"), R"(say ""hi"")");
  EXPECT_EQ(quote_double(""), "");
}

TEST(Text, UrlEncode) {
  // Works byte by byte: letters, digits, "-" and "_" stay, and the other bytes in these rows
  // become "%" and two upper-case hex digits. "." and "~" are encoded too, although URLs allow
  // them as they are. "%" itself becomes "%25", without which the encoded text could not be
  // decoded unambiguously.
  struct Row {
    std::string text, want;
  } rows[] = {
      {"aZ09-_", "aZ09-_"},
      {"a b", "a%20b"},
      {"line\nfeed", "line%0Afeed"},
      {"x.y~z/", "x%2Ey%7Ez%2F"},
      {"\xE4\xFF", "%E4%FF"},
      {"\0"s, "%00"},
      {"100%", "100%25"},
  };
  for (const Row& row : rows) EXPECT_EQ(url_encode(row.text), row.want) << row.want;
}

TEST(Text, BarsToTeml) {
  // Pairs are taken from the left before single bars: in "|||" the first two give "~(p)" and the
  // one left over gives "~)". Replacing single bars first would leave no pair to find.
  struct Row {
    const char* text;
    const char* want;
  } rows[] = {
      {"a||b|c|", "a~(p)b~)c~)"},
      {"|", "~)"},
      {"||", "~(p)"},
      {"|||", "~(p)~)"},
      {"plain", "plain"},
  };
  for (const Row& row : rows) EXPECT_EQ(bars_to_teml(row.text), row.want) << row.text;
}

// ---- paths and addresses ----

TEST(Text, PathDelimiters) {
  // Adding puts a "/" only on a text that is not empty and does not end in one, so an empty path
  // does not turn into the root. Removing takes off a single "/", which is why "a//" keeps one.
  struct Row {
    const char* text;
    const char* added;
    const char* removed;
  } rows[] = {
      {"/home/me", "/home/me/", "/home/me"},
      {"/home/me/", "/home/me/", "/home/me"},
      {"", "", ""},
      {"/", "/", "/"},  // the root stays the root
      {"a//", "a//", "a/"},
      {"C:\\data", "C:\\data/", "C:\\data"},  // "\" is an ordinary character in a path here
  };
  for (const Row& row : rows) {
    // Both adding functions give the same result; in spite of its name, this one appends "/" as
    // well.
    EXPECT_EQ(path_add_backslash(row.text), row.added) << row.text;
    EXPECT_EQ(path_add_slash(row.text), row.added) << row.text;
    EXPECT_EQ(path_remove_backslash(row.text), row.removed) << row.text;
  }
  EXPECT_EQ(backslashes_to_slashes("ovs-help\\a\\b.htm"), "ovs-help/a/b.htm");
  // Leaves the text unchanged, so it does not undo backslashes_to_slashes.
  EXPECT_EQ(slashes_to_backslashes("setup/new.bin"), "setup/new.bin");
}

TEST(Text, FilenameSanitize) {
  // Each replaced byte becomes one "_", so the length stays: the six bytes of "../../" give six
  // underscores. The dot is replaced as well, which turns "my file.png" into "my_file_png", so an
  // extension has to be added after this call and not before.
  struct Row {
    std::string text, want;
  } rows[] = {
      {"my file.png", "my_file_png"},
      {"!#$&()+-=@[]^_{}", "!#$&()+-=@[]^_{}"},
      {"a/b\\c:d;e<f>g?h*i|j\"k'l%m~n`o,p", "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p"},
      {"tab\there\x01", "tab_here_"},
      {"caf\xE9", "caf_"},
      {"../../etc/passwd", "______etc_passwd"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(filename_sanitize(row.text), row.want) << row.want;
}

TEST(Text, StringExtension) {
  // The extension runs from the last dot to the end, dot included, and counts only if no separator
  // follows that dot. Both "/" and "\" count as separators here, unlike in the path functions
  // above. A name like ".hidden" is all extension, and "trailing." gives just the dot.
  struct Row {
    const char* text;
    const char* want;
  } rows[] = {
      {"shot.png", ".png"},
      {"archive.tar.gz", ".gz"},
      {"noext", ""},
      {"", ""},
      {"trailing.", "."},
      {".hidden", ".hidden"},
      {"/home/me.d/file", ""},     // a dot in a folder name is no extension
      {"dir.x\\file", ""},
      {"..\\dlg_error.png", ".png"},
      {"/a.b/c.txt", ".txt"},
  };
  for (const Row& row : rows) EXPECT_EQ(string_extension(row.text), row.want) << row.text;
}

TEST(Text, UrlSplit) {
  struct Row {
    const char* address;
    char separator;
    bool drop_trailing;
    const char *scheme, *host, *path;
  } rows[] = {
      {"ftp://ftp.example.org/in/box", '/', false, "ftp://", "ftp.example.org", "/in/box"},
      {"ftp://ftp.example.org/in/box", '\\', false, "ftp:\\\\", "ftp.example.org", "\\in\\box"},
      {"ftp.example.org:21/in", '/', false, "", "ftp.example.org:21", "/in"},
      {"server/in/box/", '/', false, "", "server", "/in/box/"},
      {"server/in/box/", '/', true, "", "server", "/in/box"},
      {"server\\in\\box", '/', false, "", "server", "/in/box"},
      {"server/", '/', false, "", "server", "/"},
      {"server/", '/', true, "", "server", ""},
      {"server", '/', false, "", "server", ""},
      {"server   ", '/', false, "", "server", ""},   // taken through trim_right
      {"a//b", '/', false, "", "a", "//b"},            // a doubled separator stays doubled
      {"http:/x/y", '/', false, "", "http:/x", "/y"},  // one separator is no scheme
      {"ftp:", '/', false, "", "ftp:", ""},
      {"ftp://", '/', false, "ftp://", "", ""},
      {"", '/', false, "", "", ""},
  };
  for (const Row& row : rows) {
    // The old content shows that parts missing from the address are cleared and not left as they
    // were.
    std::string scheme = "old", host = "old", path = "old";
    url_split(row.address, scheme, host, path, row.separator, row.drop_trailing);
    EXPECT_EQ(scheme, row.scheme) << row.address;
    EXPECT_EQ(host, row.host) << row.address;
    EXPECT_EQ(path, row.path) << row.address;
  }
}

// ---- numbers to text ----

TEST(Text, DigitGroups) {
  EXPECT_EQ(digits_group3("1234567", false), "1,234,567");
  EXPECT_EQ(digits_group3("1234567", true), "1.234.567");
  EXPECT_EQ(digits_group3("123", false), "123");
  EXPECT_EQ(digits_group3("", false), "");
  // Groups are counted from the right, so nine digits split into 1, 2345 and 6789. A text of
  // exactly one group gets no separator in front.
  EXPECT_EQ(digits_group4("123456789"), "1 2345 6789");
  EXPECT_EQ(digits_group4("ABCD"), "ABCD");
}

TEST(Text, IntToText) {
  // The width counts digits only, neither the sign nor the separators, and padding comes before
  // grouping: 1234 at width 7 becomes 0001234 and then "0,001,234". For the lowest int64 the
  // magnitude 9223372036854775808 does not fit an int64, so simply negating the value would
  // overflow.
  struct Row {
    uint32_t flags;
    int32_t width;
    int64_t value;
    const char* want;
  } rows[] = {
      {0, 0, 0, "0"},
      {0, 0, 1234, "1234"},
      {0, 10, 1234, "1234"},  // width only with padding
      {NUM_ZERO_PAD, 6, -1234, "-001234"},
      {NUM_ZERO_PAD, 2, 12345, "12345"},
      {NUM_GROUP, 0, 1234567, "1,234,567"},
      {NUM_GROUP | NUM_EUROPEAN, 0, 1234567, "1.234.567"},
      {NUM_GROUP, 0, -1234567, "-1,234,567"},
      {NUM_GROUP | NUM_ZERO_PAD, 7, 1234, "0,001,234"},
      {NUM_GROUP | NUM_ZERO_PAD, 7, -1234, "-0,001,234"},
      {NUM_EUROPEAN, 0, 1234567, "1234567"},
      {0, 0, std::numeric_limits<int64_t>::max(), "9223372036854775807"},
      {0, 0, std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {NUM_GROUP, 0, std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const Row& row : rows) EXPECT_EQ(int_to_text(row.flags, row.width, row.value), row.want) << row.want;
}

TEST(Text, IntToHex) {
  // Negative values are written as a sign and a magnitude, -31 as "-1F", unless NUM_HEX_LOW32 asks
  // for the low 32 bits as they are. Groups have four digits with a blank between them: 0xABC at
  // width 8 is padded to 00000ABC and becomes "0000 0ABC".
  struct Row {
    uint32_t flags;
    int32_t width;
    int64_t value;
    const char* want;
  } rows[] = {
      {NUM_ZERO_PAD, 2, 10, "0A"},
      {0, 0, 255, "FF"},
      {0, 0, -31, "-1F"},
      {NUM_ZERO_PAD, 4, -31, "-001F"},
      {NUM_HEX_LOW32, 0, -1, "FFFFFFFF"},
      {NUM_HEX_LOW32, 0, 0x1234567890LL, "34567890"},
      {NUM_GROUP, 0, 0x123456789LL, "1 2345 6789"},
      {NUM_GROUP | NUM_ZERO_PAD, 8, 0xABC, "0000 0ABC"},
      {0, 0, std::numeric_limits<int64_t>::min(), "-8000000000000000"},
  };
  for (const Row& row : rows) EXPECT_EQ(int_to_hex(row.flags, row.width, row.value), row.want) << row.want;

  // Writes the eight bytes from the lowest to the highest, 16 characters without a sign. This is
  // the order hex_to_double reads; hex_to_int would take "0100000000000000" as 2 to the power of
  // 56 and not as 1.
  EXPECT_EQ(int64_to_hex(1), "0100000000000000");
  EXPECT_EQ(int64_to_hex(0x0123456789ABCDEFLL), "EFCDAB8967452301");
  EXPECT_EQ(int64_to_hex(-1), "FFFFFFFFFFFFFFFF");
}

TEST(Text, FloatToText) {
  struct Row {
    // With NUM_CHOOSE_DECIMALS this number has no effect: up to four decimals are written and
    // zeros at the end are dropped, so 1.25 stays "1.25" even with 6 here.
    int32_t decimals;
    uint32_t flags;
    // Least number of digits before the decimal point. Sign and decimals are not counted: -3.25 at
    // width 5 gives "-00003.25".
    int32_t width;
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00. The expected 1.01 needs the value turned into its decimal digits first and rounded
    // there. Rounding also has to come before grouping, since 999.999 becomes 1000.00 and only
    // then needs a separator.
    double value;
    const char* want;
  } rows[] = {
      {2, 0, 0, 10, "10.00"},
      {3, 0, 0, 1, "1.000"},
      {0, 0, 0, 2.5, "3"},  // half away from zero
      {0, 0, 0, 3.5, "4"},
      {2, 0, 0, 0.125, "0.13"},
      {2, 0, 0, 1.005, "1.01"},   // rounded on its decimal digits, as typed
      {2, 0, 0, 2.675, "2.68"},
      {2, 0, 0, -1.5, "-1.50"},
      {2, 0, 0, 1.999, "2.00"},
      {6, 0, 0, 0.1234565, "0.123457"},
      {4, 0, 0, 1e-5, "0.0000"},
      {2, 0, 0, -0.001, "0.00"},  // a value that rounds to zero has no sign
      {2, 0, 0, -0.0, "0.00"},    // nor has negative zero
      {0, NUM_CHOOSE_DECIMALS, 0, -0.0, "0"},
      {3, NUM_ZERO_PAD, 4, -0.0, "0000.000"},
      {0, 0, 0, -0.4, "0"},
      {-2, 0, 0, 7.6, "8"},        // negative decimals count as 0
      {0, 0, 0, 1e20, "100000000000000000000"},
      {2, 0, 0, 123456789.125, "123456789.13"},
      // chosen decimals
      {0, NUM_CHOOSE_DECIMALS, 0, 2.5, "2.5"},
      {6, NUM_CHOOSE_DECIMALS, 0, 1.25, "1.25"},
      {2, NUM_CHOOSE_DECIMALS, 0, 3, "3"},
      {0, NUM_CHOOSE_DECIMALS, 0, 0.123456, "0.1235"},  // at most 4
      {0, NUM_CHOOSE_DECIMALS, 0, -0.5, "-0.5"},
      {0, NUM_CHOOSE_DECIMALS, 0, 1.00004, "1"},
      {0, NUM_CHOOSE_DECIMALS, 0, -0.00001, "0"},
      // padded and grouped
      {2, NUM_CHOOSE_DECIMALS | NUM_ZERO_PAD, 2, 7, "07"},
      {2, NUM_CHOOSE_DECIMALS | NUM_ZERO_PAD, 2, 7.5, "07.5"},
      {2, NUM_ZERO_PAD, 5, -3.25, "-00003.25"},
      {2, NUM_GROUP, 0, 1234567.891, "1,234,567.89"},
      {2, NUM_GROUP | NUM_EUROPEAN, 0, 1234567.891, "1.234.567,89"},
      {2, NUM_GROUP, 0, 999.999, "1,000.00"},  // the carry reaches the integer part
      {1, NUM_GROUP | NUM_ZERO_PAD, 7, 1234.5, "0,001,234.5"},
      {6, NUM_GROUP, 0, 0.123456, "0.123456"},
      {0, NUM_CHOOSE_DECIMALS | NUM_GROUP | NUM_EUROPEAN, 0, 1234.5, "1.234,5"},
      {2, NUM_EUROPEAN, 0, 1234.5, "1234.50"},  // without grouping or padding "." stays
  };
  for (const Row& row : rows)
    EXPECT_EQ(float_to_text(row.decimals, row.flags, row.width, row.value), row.want)
        << row.value << " decimals " << row.decimals << " flags " << row.flags;

  // Beyond 15 significant digits the digits are zeros.
  EXPECT_EQ(float_to_text(0, NUM_CHOOSE_DECIMALS, 0, 1e300), "1" + std::string(300, '0'));
  // The 15th digit is rounded by what follows: 123456789012345|678 becomes 123456789012346 and
  // three zeros.
  EXPECT_EQ(float_to_text(0, 0, 0, 123456789012345678.0), "123456789012346000");
  // Values that are not finite become words, whatever the number of decimals, so the result of
  // float_to_text is not certain to be a number.
  EXPECT_EQ(float_to_text(2, 0, 0, std::nan("")), "NAN");
  EXPECT_EQ(float_to_text(2, NUM_CHOOSE_DECIMALS, 0, HUGE_VAL), "INF");
  EXPECT_EQ(float_to_text(2, 0, 0, -HUGE_VAL), "-INF");
}

TEST(Text, BoolDateTimeToText) {
  EXPECT_EQ(bool_to_text(true, BOOL_YES_NO), "yes");
  EXPECT_EQ(bool_to_text(false, BOOL_YES_NO), "no");
  EXPECT_EQ(bool_to_text(true, BOOL_ON_OFF), "on");
  EXPECT_EQ(bool_to_text(false, BOOL_ON_OFF), "off");
  // Styles 0 and 3 both give "true" and "false", so an unexpected style still yields a readable
  // word.
  EXPECT_EQ(bool_to_text(true, 0), "true");
  EXPECT_EQ(bool_to_text(false, 3), "false");

  rDate date;
  date.day = 7;
  date.month = 3;
  date.year = 21;
  // The year is padded to four digits and taken literally; 21 is not read as 2021.
  EXPECT_EQ(date_to_text(date), "07.03.0021");
  date.year = 2021;
  date.day = 31;
  date.month = 12;
  EXPECT_EQ(date_to_text(date), "31.12.2021");
  rTime time;
  time.hour = 9;
  time.minute = 5;
  time.second = 0;
  time.millisecond = 999;
  // Milliseconds are dropped and not rounded: 999 of them do not move the time to the next second.
  EXPECT_EQ(time_to_text(time), "09:05:00");
}

// ---- text to numbers ----

TEST(Text, TextToInt) {
  // First all characters but "-" and digits are dropped, then the rest must be a whole number: "
  // - 4 2 kg" becomes "-42", but "12-3" keeps its inner minus and fails. A failure gives 0, which
  // callers cannot tell from a real 0.
  struct Row {
    const char* text;
    // The type sets the range and the mode what happens outside it: 0 for mode 0, the nearest
    // bound for CLAMP_TO_BOUND. A number beyond int64 has already failed by then, so the last row
    // gives 0 in spite of the clamping.
    int32_t type, mode;
    int64_t want;
  } rows[] = {
      {"1,234", 0, 0, 1234},
      {"12-3", 0, 0, 0},
      {"-42", 1, 0, -42},
      {"  - 4 2 kg", 1, 0, -42},
      {"", 1, 0, 0},
      {"-", 1, 0, 0},
      {"abc", 1, 0, 0},
      {"--1", 1, 0, 0},
      {"1.5", 0, 0, 15},  // only "-" and digits are kept
      {"3,000,000,000", TYPE_INT32, 0, 0},
      {"3,000,000,000", TYPE_INT32, CLAMP_TO_BOUND, 2147483647},
      {"-3000000000", TYPE_INT32, CLAMP_TO_BOUND, -2147483648LL},
      {"3000000000", TYPE_UINT32, 0, 3000000000LL},
      {"300", TYPE_UINT8, 0, 0},
      {"300", TYPE_UINT8, CLAMP_TO_BOUND, 255},
      {"-1", TYPE_UINT16, CLAMP_TO_BOUND, 0},
      {"9223372036854775807", 0, 0, 9223372036854775807LL},
      {"-9223372036854775808", 0, 0, std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", 0, 0, 0},  // beyond int64: not a number
      {"99999999999999999999", TYPE_INT32, CLAMP_TO_BOUND, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(text_to_int(row.text, row.type, row.mode), row.want) << row.text;
}

TEST(Text, IntClampToType) {
  struct Row {
    int32_t type;
    int64_t low, high;  // bounds; both 0 for no limit
  } rows[] = {
      {1, INT32_MIN, INT32_MAX}, {2, 0, UINT32_MAX}, {3, -128, 127},       {4, 0, 255},
      {5, -32768, 32767},        {6, 0, 65535},      {7, INT32_MIN, INT32_MAX}, {8, 0, UINT32_MAX},
      {11, INT32_MIN, INT32_MAX},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(int_clamp_to_type(row.type, 0, row.low), row.low) << row.type;
    EXPECT_EQ(int_clamp_to_type(row.type, 0, row.high), row.high) << row.type;
    // The bounds themselves are allowed, and one step outside is not: for type 3, -128 stays,
    // while -129 becomes 0 here and -128 with CLAMP_TO_BOUND below. The bounds are held as int64,
    // so stepping past those of 32 bits cannot overflow.
    EXPECT_EQ(int_clamp_to_type(row.type, 0, row.low - 1), 0) << row.type;
    EXPECT_EQ(int_clamp_to_type(row.type, 0, row.high + 1), 0) << row.type;
    EXPECT_EQ(int_clamp_to_type(row.type, CLAMP_TO_BOUND, row.low - 1), row.low) << row.type;
    EXPECT_EQ(int_clamp_to_type(row.type, CLAMP_TO_BOUND, row.high + 1), row.high) << row.type;
    // A mode of 4 does not ask for clamping and acts like 0.
    EXPECT_EQ(int_clamp_to_type(row.type, 4, row.high + 1), 0) << row.type;
  }
  // Types without a range pass the value through unchanged, even at the ends of int64.
  for (int32_t type : {0, 9, 10, 12, 13, -1})
    for (int64_t value : {std::numeric_limits<int64_t>::min(), int64_t(0), std::numeric_limits<int64_t>::max()})
      EXPECT_EQ(int_clamp_to_type(type, 0, value), value) << type;
}

TEST(Text, HexToInt) {
  // Blanks are skipped, so grouped output of int_to_hex can be read back. Too many digits do not
  // fail as in text_to_int; the upper ones fall away, which leaves 1 of the 17 digits in the last
  // row. HEX_AS_INT32 takes effect before the range check: "FFFFFFFF" becomes -1 and fits
  // TYPE_INT32, while without it 4294967295 is out of range.
  struct Row {
    const char* text;
    int32_t type, mode;
    int64_t want;
  } rows[] = {
      {"-1F", 0, 0, -31},
      {"1G", 0, 0, 0},
      {"ff ff", 0, 0, 65535},
      {"0a", 0, 0, 10},
      {"", 0, 0, 0},
      {"-", 0, 0, 0},
      {"G1", 0, 0, 0},   // a bad digit on the way
      {"1-1", 0, 0, 0},
      {"FFFFFFFF", 0, HEX_AS_INT32, -1},  // the low 32 bits read as int32
      {"FFFFFFFF", TYPE_INT32, HEX_AS_INT32, -1},
      {"FFFFFFFF", TYPE_INT32, 0, 0},            // 4294967295 is out of range
      {"FFFFFFFF", TYPE_INT32, CLAMP_TO_BOUND, 2147483647},
      {"1FFFFFFFF", TYPE_NONE, HEX_AS_INT32, -1},
      {"FFFFFFFFFFFFFFFF", 0, 0, -1},
      {"1 0000 0000 0000 0001", 0, 0, 1},  // only the low 64 bits
  };
  for (const Row& row : rows) EXPECT_EQ(hex_to_int(row.text, row.type, row.mode), row.want) << row.text;
}

TEST(Text, HexToDoubleReversesInt64ToHex) {
  for (double value : {0.0, 1.0, -2.5, 44197.5123456789, 1e-300, std::numeric_limits<double>::max()}) {
    int64_t bits;
    // Copying the bytes gives the bit pattern without converting the value, and without reading a
    // double through an int64 pointer, which C++ does not allow. All 64 bits make the trip, so the
    // comparison below can be exact.
    std::memcpy(&bits, &value, sizeof bits);
    EXPECT_EQ(hex_to_double(int64_to_hex(bits)), value) << value;
  }
  // Fewer pairs fill the low bytes; a last single character is ignored.
  int64_t bits;
  // The pairs 01 and 02 fill bytes 0 and 1, which reads as 0x0201.
  double value = hex_to_double("0102F");
  std::memcpy(&bits, &value, sizeof bits);
  EXPECT_EQ(bits, 0x0201);
  // A pair that is not hex counts as 0 but keeps its place, so 01 still lands in byte 1.
  value = hex_to_double("ZZ01");
  std::memcpy(&bits, &value, sizeof bits);
  EXPECT_EQ(bits, 0x0100);
  EXPECT_EQ(hex_to_double(""), 0.0);
}

TEST(Text, TextToFloat) {
  // Without NUM_EUROPEAN the separators present decide: if both kinds occur, the later one is the
  // decimal point. A single comma is a decimal comma, so the grouped "1,234" that int_to_text
  // writes reads back here as 1.234. With the flag, dots are thousands and the comma is the
  // decimal point. As with the integers, 0 also stands for text that is no number.
  struct Row {
    const char* text;
    int32_t type;
    uint32_t flags;
    double want;
  } rows[] = {
      {"1,5", 0, 0, 1.5},
      {"1,234.5", 0, 0, 1234.5},
      {"1.234,5", 0, 0, 1234.5},
      {"1,234,567", 0, 0, 1234567},  // two commas: thousands
      {"1,234", 0, 0, 1.234},        // one comma and no dot: the decimal comma
      {"1.234.567", 0, 0, 0},        // two decimal points
      {"1.234.567", 0, NUM_EUROPEAN, 1234567},
      {"3,5", 0, NUM_EUROPEAN, 3.5},
      {"3e2", 0, 0, 300},
      {"3E-2", 0, 0, 0.03},
      {"1.5e+3", 0, 0, 1500},
      {"  -2.25", 0, 0, -2.25},
      {"-.5", 0, 0, -0.5},
      {"1 000", 0, 0, 1000},
      {".5", 0, 0, 0},
      {"+5", 0, 0, 0},
      {"", 0, 0, 0},
      {"   ", 0, 0, 0},
      {"5x", 0, 0, 0},
      {"5e", 0, 0, 0},
      {"1-2", 0, 0, 0},
      {"-", 0, 0, 0},
      {"1e999", 0, 0, 0},
      {"3000000000", TYPE_SINGLE_RANGE, 0, 0},
      {"3000000000", TYPE_SINGLE_RANGE, FLOAT_CLAMP_TO_BOUND, 2147483647.0},
      {"-3000000000", TYPE_SINGLE_RANGE, FLOAT_CLAMP_TO_BOUND, -2147483648.0},
      {"2147483647", TYPE_SINGLE_RANGE, 0, 2147483647.0},
      {"1e19", TYPE_DOUBLE_RANGE, 0, 0},
      {"1e19", TYPE_DOUBLE_RANGE, FLOAT_CLAMP_TO_BOUND, 9223372036854775808.0},
      {"1e19", 0, 0, 1e19},
  };
  for (const Row& row : rows) EXPECT_EQ(text_to_float(row.text, row.type, row.flags), row.want) << row.text;

  // These are the limits of a 32-bit integer, not of a float, which is why "3000000000" is out of
  // range for TYPE_SINGLE_RANGE above.
  EXPECT_EQ(type_max(TYPE_SINGLE_RANGE), 2147483647.0);
  EXPECT_EQ(type_min(TYPE_SINGLE_RANGE), -2147483648.0);
  EXPECT_EQ(type_max(TYPE_DOUBLE_RANGE), std::ldexp(1.0, 63));
  EXPECT_EQ(type_min(TYPE_DOUBLE_RANGE), -std::ldexp(1.0, 63));
  // Types without a floating-point range answer 0.0 for both ends. That is no limit to clamp to:
  // text_to_float with type 0 lets 1e19 through.
  EXPECT_EQ(type_max(TYPE_INT32), 0.0);
  EXPECT_EQ(type_min(0), 0.0);
}

TEST(Text, FloatTextRoundTrip) {
  // What float_to_text writes with chosen decimals reads back within the last decimal.
  for (double value : {0.0, 1.25, -3.5, 1234.5678, 0.0001, -99999.9999}) {
    // The values have at most four decimals, the most that chosen decimals write; a fifth would be
    // lost and miss the tolerance. Grouping stays off because a lone comma would be read as the
    // decimal point.
    const std::string text = float_to_text(0, NUM_CHOOSE_DECIMALS, 0, value);
    EXPECT_NEAR(text_to_float(text, 0, 0), value, 1e-9) << text;
  }
}

TEST(Text, TextToBool) {
  for (const char* text : {"true", "TRUE", "On", "yes", "YeS"}) EXPECT_TRUE(text_to_bool(text)) << text;
  // The whole text has to be one of the three words. Blanks are not trimmed, and "1" does not
  // count as true.
  for (const char* text : {"", "false", "no", "1", " yes", "yes ", "truex", "y"}) EXPECT_FALSE(text_to_bool(text)) << text;
}

TEST(Text, TextToDateAndTime) {
  // All three parts and nothing after them are required, or the whole date becomes zero. The only
  // range check is whether a number fits its field: day 300 is refused, but 255.255.65535 is
  // accepted, so callers that need a real calendar date must check it themselves.
  struct DateRow {
    const char* text;
    int day, month, year;
  } dates[] = {
      {"7.3.2021", 7, 3, 2021},
      {"07.03.2021", 7, 3, 2021},
      {"7.3.2021x", 0, 0, 0},
      {"7.3", 0, 0, 0},
      {"7-3-2021", 0, 0, 0},
      {" 7.3.2021", 0, 0, 0},
      {"7.3.2021.1", 0, 0, 0},
      {"7.3.", 7, 3, 0},      // the year part is reached and ends there
      {"..", 0, 0, 0},
      {"300.3.2021", 0, 0, 0},  // a day that does not fit its field
      {"7.3.70000", 0, 0, 0},
      {"255.255.65535", 255, 255, 65535},
  };
  for (const DateRow& row : dates) {
    rDate date;
    // Values set beforehand show that a refused text clears the date and that day_of_week is reset
    // even when the text is accepted.
    date.day = 9;
    date.day_of_week = 4;
    text_to_date(row.text, date);
    EXPECT_EQ(date.day, row.day) << row.text;
    EXPECT_EQ(date.month, row.month) << row.text;
    EXPECT_EQ(date.year, row.year) << row.text;
    EXPECT_EQ(date.day_of_week, 0) << row.text;
  }
  // One bad part clears the others too: "1:2:70000" does not keep its hour and minute.
  struct TimeRow {
    const char* text;
    int hour, minute, second;
  } times[] = {
      {"9:05:00", 9, 5, 0},
      {"23:59:59", 23, 59, 59},
      {"23:59", 0, 0, 0},
      {"12:00:00 ", 0, 0, 0},
      {"1:2:70000", 0, 0, 0},
  };
  for (const TimeRow& row : times) {
    rTime time;
    time.millisecond = 500;
    text_to_time(row.text, time);
    EXPECT_EQ(time.hour, row.hour) << row.text;
    EXPECT_EQ(time.minute, row.minute) << row.text;
    EXPECT_EQ(time.second, row.second) << row.text;
    EXPECT_EQ(time.millisecond, 0) << row.text;
  }
  // What date_to_text writes reads back.
  rDate date;
  date.day = 1;
  date.month = 12;
  date.year = 1999;
  rDate back;
  text_to_date(date_to_text(date), back);
  EXPECT_EQ(back.day, 1);
  EXPECT_EQ(back.month, 12);
  EXPECT_EQ(back.year, 1999);
}

// ---- arithmetic and rectangles ----

TEST(Text, Arithmetic) {
  // The exponent 0 wins over the base 0. With any other exponent tested, base 0 gives 0, also for
  // -1, where std::pow would give infinity.
  EXPECT_EQ(power(0, 0), 1.0);
  EXPECT_EQ(power(5, 0), 1.0);
  EXPECT_EQ(power(0, 3), 0.0);
  EXPECT_EQ(power(0, -1), 0.0);
  EXPECT_DOUBLE_EQ(power(2, 10), 1024.0);
  EXPECT_DOUBLE_EQ(power(9, 0.5), 3.0);
  EXPECT_DOUBLE_EQ(power(-2, 3), -8.0);  // a negative base with a whole exponent
  EXPECT_DOUBLE_EQ(power(-2, 2), 4.0);

  EXPECT_EQ(swap32(0x11223344u), 0x44332211u);
  EXPECT_EQ(swap16(0x1122), 0x2211);

  EXPECT_TRUE(float_equal(1.0, 1.0 + 5e-15));
  EXPECT_FALSE(float_equal(1.0, 1.0 + 2e-14));
  // A tolerance purely relative to the values would fail here, since one of them is 0.
  EXPECT_TRUE(float_equal(0.0, -9e-15));
  EXPECT_FALSE(float_equal(std::nan(""), std::nan("")));
  EXPECT_TRUE(float_near(1.0, 1.0 + 5e-11));
  EXPECT_FALSE(float_near(1.0, 1.0 + 2e-10));

  EXPECT_EQ(shift_right(-16, 2), -4);
  // 34 modulo 32 is 2, hence the same result as above. In C++ itself, shifting an int32 by 32 or
  // more is undefined, so the count has to be reduced first.
  EXPECT_EQ(shift_right(-16, 34), -4);  // count modulo 32
  EXPECT_EQ(shift_right(16, 0), 16);
  // The sign bit moves in from the left, so after 31 steps all bits are set, which is -1.
  EXPECT_EQ(shift_right(std::numeric_limits<int32_t>::min(), 31), -1);

  EXPECT_EQ(clamp_int(5, 0, 10), 5);
  EXPECT_EQ(clamp_int(-5, 0, 10), 0);
  EXPECT_EQ(clamp_int(15, 0, 10), 10);
  EXPECT_EQ(clamp_int(5, 10, 0), 0);  // the maximum is tested first
  no_op();
}

TEST(Text, RandomNextFollowsItsFormula) {
  // The generator is process-wide, so its seed here is unknown: find the seeds that give
  // two observed values and check that they predict the next ones.
  const int32_t v0 = random_next(), v1 = random_next();
  // These must directly follow v0 and v1 in the sequence; a call to random_next from elsewhere in
  // between would leave no seed that fits.
  std::vector<int32_t> observed;
  for (int i = 0; i < 4; ++i) observed.push_back(random_next());
  auto step = [](uint32_t& seed) {
    // Unsigned arithmetic makes the product wrap modulo 2 to the power of 32, which the formula
    // relies on; in a signed int the overflow would be undefined.
    seed = seed * 214013u + 2531011u;
    return (static_cast<int32_t>(seed) >> 16) & 32767;
  };
  int matches = 0;
  // A value shows 15 of the 32 seed bits, so 17 stay unknown, the low 16 and the top one: 131072
  // candidates.
  for (uint32_t low = 0; low < (1u << 17); ++low) {
    // Bits 16..30 of the seed are the value; try every other bit.
    uint32_t seed = (uint32_t(v0) << 16) | (low & 0xFFFFu) | ((low >> 16) << 31);
    // The call also advances the candidate seed, so the loop below continues with the value after
    // v1.
    if (step(seed) != v1) continue;
    bool all = true;
    for (int32_t want : observed) all = all && step(seed) == want;
    matches += all;
  }
  // Fits come in pairs: seeds that differ just in bit 31 keep differing in that bit alone, which
  // the value leaves out. Expecting exactly one match would therefore fail.
  EXPECT_GE(matches, 1);
  // From the starting seed 1 the formula gives these.
  uint32_t seed = 1;
  std::vector<int32_t> first;
  for (int i = 0; i < 3; ++i) first.push_back(step(seed));
  // This checks the formula in step, not random_next. For the first value, 1 * 214013 + 2531011 =
  // 2745024, and shifted right by 16 that is 41.
  EXPECT_EQ(first, (std::vector<int32_t>{41, 18467, 6334}));
}

TEST(Text, Rectangles) {
  rRectI ri;
  // The arguments come as x1, y1, x2, y2, while the fields are stored with y1 first, so they
  // cannot be swapped for a brace list in the same order.
  rect_int_init(ri, 1, 2, 3, 4);
  EXPECT_EQ(ri.y1, 2);
  EXPECT_EQ(ri.x1, 1);
  EXPECT_EQ(ri.x2, 3);
  EXPECT_EQ(ri.y2, 4);
  // Stored y1, x1, x2, y2.
  static_assert(offsetof(rRectI, y1) == 0 && offsetof(rRectI, x1) == 4 && offsetof(rRectI, x2) == 8 &&
                offsetof(rRectI, y2) == 12);
  // The brace lists for rRectD below depend on this order: {0, 20, 30, 10} means y1 0, x1 20, x2
  // 30, y2 10.
  static_assert(offsetof(rRectD, y1) == 0 && offsetof(rRectD, x1) == 8 && offsetof(rRectD, x2) == 16 &&
                offsetof(rRectD, y2) == 24);

  rRectI normal;
  rect_int_init(ri, 5, 8, 1, 2);
  // Writes the ordered corners to a second rectangle, whereas rect_double_normalize below changes
  // its argument in place. The x and y pairs are ordered separately: 5 and 1 swap, and so do 8 and
  // 2.
  rect_int_normalize(ri, normal);
  EXPECT_EQ(normal.x1, 1);
  EXPECT_EQ(normal.x2, 5);
  EXPECT_EQ(normal.y1, 2);
  EXPECT_EQ(normal.y2, 8);

  rRectD rd{1, 1, 1, 1};
  rect_double_init(rd);
  EXPECT_EQ(rd.x1 + rd.y1 + rd.x2 + rd.y2, 0.0);
  // A rectangle of zeros, without any extent, does not count as valid.
  EXPECT_FALSE(rect_double_is_valid(rd));

  rRectD a{/*y1*/ 0, /*x1*/ 0, /*x2*/ 10, /*y2*/ 10};
  const rRectD b{/*y1*/ 5, /*x1*/ -5, /*x2*/ 4, /*y2*/ 20};
  // The result replaces the first rectangle: the larger of the lower edges and the smaller of the
  // upper ones. Here x runs from max(0, -5) = 0 to min(10, 4) = 4 and y from max(0, 5) = 5 to
  // min(10, 20) = 10.
  EXPECT_TRUE(rect_double_intersect(a, b));
  EXPECT_EQ(a.x1, 0);
  EXPECT_EQ(a.y1, 5);
  EXPECT_EQ(a.x2, 4);
  EXPECT_EQ(a.y2, 10);
  rRectD c{0, 0, 10, 10};
  const rRectD far{0, 20, 30, 10};
  // In x, one ends at 10 and the other begins at 20, so nothing is shared. What c holds after a
  // false answer is not tested, so callers should not count on it.
  EXPECT_FALSE(rect_double_intersect(c, far));

  rRectD flipped{/*y1*/ 9, /*x1*/ 7, /*x2*/ 3, /*y2*/ 1};
  rect_double_normalize(flipped);
  EXPECT_EQ(flipped.x1, 3);
  EXPECT_EQ(flipped.x2, 7);
  EXPECT_EQ(flipped.y1, 1);
  EXPECT_EQ(flipped.y2, 9);
  EXPECT_TRUE(rect_double_is_valid(flipped));
}

}  // namespace
