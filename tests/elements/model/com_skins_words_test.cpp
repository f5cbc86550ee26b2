/*
 * Pins the conversions between numeric codes and the keywords used in documents, in both
 * directions. Role, converter-pair and clock-token words must match exactly, while text style
 * words ignore case and trailing blanks. A lone word outside its table reads as a fixed fallback
 * code, and the list readers skip such words. Those list readers refuse a value that is not a list
 * and leave the output as it was, which is why the tests seed it with a marker.
 */
#include "elements/model/com_skins_words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::ParsedProperty;

// ---- roles ----

TEST(ElementWords, RolesReadAndWriteTheirKeywordsAndCaptions) {
  // Codes past 46 write NONE with no caption, as 0 does. They are kept as int so that a failure
  // message prints a number, where a uint8_t would print as a character.
  struct Row {
    int code;
    const char* keyword;
    const char* caption;
  } rows[] = {
      {0, "NONE", ""},
      {1, "MHIT", "Clock Move Surface"},
      {11, "AMPM", "AM & PM"},
      {29, "BUTTON_PERSP", "3D Perspective Button"},
      {34, "SHAPE", "Merge Surface"},
      {35, "TEXTSHAPE", "Shape"},
      {37, "SHAPEBOX", "Section Bounding Box"},
      {44, "ROUTING", "Routing From - To"},
      {46, "SKIPSECTION", "Skip Section"},
      {47, "NONE", ""},
      {48, "NONE", ""},
      {255, "NONE", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(role_to_keyword(uint8_t(row.code)), row.keyword) << row.code;
    EXPECT_EQ(role_caption(uint8_t(row.code)), row.caption) << row.code;
  }
  // Every role reads back from its keyword.
  for (int code = 1; code <= 46; ++code) EXPECT_EQ(role_from_keyword(role_to_keyword(uint8_t(code))), code);
}

// An unknown word and NONE both give 0, so the result alone cannot tell them apart. ANY counts as
// unknown here.
TEST(ElementWords, RoleKeywordsCompareExactly) {
  struct Row {
    const char* text;
    int code;
  } rows[] = {
      {"SHAPE", 34}, {"TEXTSHAPE", 35}, {"NONE", 0}, {"textshape", 0}, {"TEXTSHAPE ", 0}, {"", 0}, {"ANY", 0},
  };
  for (const Row& row : rows) EXPECT_EQ(role_from_keyword(row.text), row.code) << row.text;
}

TEST(ElementWords, RoleSetsWriteInCodeOrderAndReadFromLists) {
  EXPECT_EQ(role_set_to_text(role_bit(ROLE_ROUTER) | role_bit(ROLE_TEXTSHAPE)), "[TEXTSHAPE,ROUTER]");
  EXPECT_EQ(role_set_to_text(0), "[NONE]");
  // ROLE_ANY has no keyword of its own, so its bit is written as a second NONE. On reading, NONE
  // adds no bit, so this text would bring back HOUR alone.
  EXPECT_EQ(role_set_to_text(role_bit(ROLE_NONE) | role_bit(ROLE_HOUR) | role_bit(ROLE_ANY)), "[NONE,HOUR,NONE]");

  struct Row {
    const char* markup;
    bool read;
    // Within a list, NONE, unknown words, words in another case and numbers add nothing and do not
    // fail the read, so [12,SPOT] gives SPOT alone.
    sDrawRoles set;
  } rows[] = {
      {"~<r=[TEXTSHAPE,ROUTER]>", true, role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_ROUTER)},
      {"~<r=[\"HOUR\", DATE]>", true, role_bit(ROLE_HOUR) | role_bit(ROLE_DATE)},
      {"~<r=[NONE]>", true, 0},
      {"~<r=[NONE,bogus,shape]>", true, 0},
      {"~<r=[12,SPOT]>", true, role_bit(ROLE_SPOT)},
      {"~<r=[]>", true, 0},
      {"~<r=SPOT>", false, 99},
      {"~<r=3>", false, 99},
  };
  for (const Row& row : rows) {
    ParsedProperty property(row.markup);
    // The marker 99 shows whether the output was written: a list overwrites it, even an empty one
    // with 0, and a refused value leaves it at 99.
    sDrawRoles set = 99;
    EXPECT_EQ(role_set_from_list(property.Get(), set), row.read) << row.markup;
    EXPECT_EQ(set, row.set) << row.markup;
  }
  sDrawRoles set = 5;
  EXPECT_FALSE(role_set_from_list(nullptr, set));
}

// ---- text style ----

TEST(ElementWords, TextStylesWriteAndReadTheirBits) {
  EXPECT_EQ(text_style_to_text(0), "[none]");
  EXPECT_EQ(text_style_to_text(1), "[BOLD]");
  EXPECT_EQ(text_style_to_text(2), "[ITALIC]");
  EXPECT_EQ(text_style_to_text(3), "[BOLD,ITALIC]");

  struct Row {
    const char* markup;
    bool read;
    // BOLD is 1 and ITALIC is 2, so the two together give 3.
    uint8_t style;
  } rows[] = {
      {"~<s=[BOLD,ITALIC]>", true, 3},
      {"~<s=[bold]>", true, 1},
      {"~<s=[\"italic  \"]>", true, 2},
      {"~<s=[none]>", true, 0},
      {"~<s=[UNDERLINE,1]>", true, 0},
      {"~<s=BOLD>", false, 7},
  };
  for (const Row& row : rows) {
    ParsedProperty property(row.markup);
    // 7 lies outside the styles 0 to 3, so it can only remain if the reader left the output alone.
    uint8_t style = 7;
    EXPECT_EQ(text_style_from_list(property.Get(), style), row.read) << row.markup;
    EXPECT_EQ(style, row.style) << row.markup;
  }
}

// ---- converter pairs ----

// One keyword table as tool documents must read and write it, and its fallback.
struct ConverterCase {
  const char* name;
  std::string_view (*to_keyword)(uint8_t);
  uint8_t (*from_keyword)(std::string_view);
  // The position is the code: MITER, ROUND and BEVEL are 0, 1 and 2. Inserting a word shifts the
  // code the test demands for those after it.
  std::vector<std::string_view> keywords;
  // Serves both directions: the code an unknown word reads as, and the index of the word written
  // for a code outside the table. It must therefore be below keywords.size().
  uint8_t fallback;
};

TEST(ElementWords, EveryConverterPairKeepsItsTableAndFallsBackAsDocumentsExpect) {
  const ConverterCase cases[] = {
      {"fill rule", fill_rule_to_keyword, fill_rule_from_keyword, {"NONZERO", "EVENODD"}, 0},
      {"align",
       align_to_keyword,
       align_from_keyword,
       {"NONE", "LEFT", "RIGHT", "CENTER", "TOP", "BOTTOM", "JUSTIFY", "WIDTH"},
       0},
      {"text mode", text_mode_to_keyword, text_mode_from_keyword, {"FLAT", "FULL"}, 1},
      {"text gradient mode", text_gradient_mode_to_keyword, text_gradient_mode_from_keyword, {"LETTER", "GROUP"}, 1},
      {"line join", line_join_to_keyword, line_join_from_keyword, {"MITER", "ROUND", "BEVEL"}, 2},
      {"line cap", line_cap_to_keyword, line_cap_from_keyword, {"BUTT", "SQUARE", "ROUND"}, 2},
      {"composition",
       composition_to_keyword,
       composition_from_keyword,
       {"ALPHA",       "CLEAR",      "SRC",        "DST",        "SRC_OVER",   "DST_OVER", "SRC_IN",
        "DST_IN",      "SRC_OUT",    "DST_OUT",    "SRC_ATOP",   "DST_ATOP",   "XOR",      "PLUS",
        "MINUS",       "MULTIPLY",   "SCREEN",     "OVERLAY",    "DARKEN",     "LIGHTEN",  "COLOR_DODGE",
        "COLOR_BURN",  "HARD_LIGHT", "SOFT_LIGHT", "DIFFERENCE", "EXCLUSION",  "CONTRAST", "INVERT",
        "INVERT_RGB"},
       0},
      {"shadow effect", shadow_effect_to_keyword, shadow_effect_from_keyword, {"SOLID", "BLUR"}, 0},
      {"compass", compass_to_keyword, compass_from_keyword, {"NW", "NE", "SW", "SE", "N", "W", "E", "S"}, 7},
      {"digit style", digit_style_to_keyword, digit_style_from_keyword, {"FONT", "IDIGIT", "NDIGIT"}, 0},
      {"origin kind", origin_kind_to_keyword, origin_kind_from_keyword, {"DEFAULT", "SPOT", "CUSTOM"}, 0},
      {"merge kind", merge_kind_to_keyword, merge_kind_from_keyword, {"NONE", "TEXTTOOL", "MAGNLENS"}, 0},
      {"arc kind", arc_kind_to_keyword, arc_kind_from_keyword, {"ARC", "PIE", "CHORD"}, 0},
      {"anim kind", anim_kind_to_keyword, anim_kind_from_keyword, {"LINEAR", "PATH"}, 1},
      {"anim coord", anim_coord_to_keyword, anim_coord_from_keyword, {"X", "Y"}, 1},
      {"anim loop", anim_loop_to_keyword, anim_loop_from_keyword, {"LOOP", "BOUNCE"}, 1},
      {"anim head", anim_head_to_keyword, anim_head_from_keyword, {"FORTH", "BACK"}, 1},
  };
  for (const ConverterCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t code = 0; code < c.keywords.size(); ++code) {
      EXPECT_EQ(c.to_keyword(uint8_t(code)), c.keywords[code]) << code;
      EXPECT_EQ(c.from_keyword(c.keywords[code]), code) << c.keywords[code];
      // Keywords compare exactly: another case or a trailing blank is an unknown text.
      std::string lower(c.keywords[code]);
      // Adding 32 turns an ASCII capital into its small letter and leaves underscores alone, so
      // SRC_OVER becomes src_over.
      for (char& ch : lower) ch = char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
      EXPECT_EQ(c.from_keyword(lower), c.fallback) << lower;
      EXPECT_EQ(c.from_keyword(std::string(c.keywords[code]) + " "), c.fallback) << c.keywords[code];
    }
    // The size is the first code past the table. For compass that is 8, which writes S, the word
    // at fallback 7.
    EXPECT_EQ(c.to_keyword(uint8_t(c.keywords.size())), c.keywords[c.fallback]);
    EXPECT_EQ(c.to_keyword(255), c.keywords[c.fallback]);
    EXPECT_EQ(c.from_keyword("UNKNOWN"), c.fallback);
    EXPECT_EQ(c.from_keyword(""), c.fallback);
  }
}

// SOFTLIGHT lacks the underscore of SOFT_LIGHT and so ends up as ALPHA, and linear in small
// letters reads as ANIM_PATH although LINEAR is the other kind, code 0.
TEST(ElementWords, FallbacksTheDocumentsRelyOn) {
  EXPECT_EQ(compass_from_keyword("X"), 7);
  EXPECT_EQ(compass_to_keyword(compass_from_keyword("X")), "S");
  EXPECT_EQ(composition_from_keyword("ALPHA"), 0);
  EXPECT_EQ(composition_from_keyword("SOFTLIGHT"), 0);
  EXPECT_EQ(composition_to_keyword(composition_from_keyword("SOFTLIGHT")), "ALPHA");
  EXPECT_EQ(anim_kind_from_keyword("linear"), ANIM_PATH);
  EXPECT_EQ(arc_kind_from_keyword("pie"), ARC_ARC);
  EXPECT_EQ(line_join_from_keyword("MITRE"), 2);
  EXPECT_EQ(text_mode_from_keyword("FULL "), 1);
  EXPECT_EQ(shadow_effect_to_keyword(2), "SOLID");
}

TEST(ElementWords, ClockTokensReadOnlyTheirUpperCaseWords) {
  // The order fixes the codes, which start at 1 because 0 means no token: CTY is 1 and TSC, the
  // last, is 21.
  const char* const tokens[] = {"CTY", "CTN", "CTW", "CTD", "CTH", "CTM", "CTS", "CDY", "CDN", "CDW", "CDD",
                                "CDA", "CDH", "CDM", "CDS", "DYY", "DMM", "DDD", "THR", "TMN", "TSC"};
  for (size_t i = 0; i < std::size(tokens); ++i) EXPECT_EQ(clock_token_from_keyword(tokens[i]), i + 1) << tokens[i];
  for (const char* other : {"", "cty", "CTY ", "CT", "XYZ"}) EXPECT_EQ(clock_token_from_keyword(other), 0) << other;
}

}  // namespace
