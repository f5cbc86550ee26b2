// The settings name tables: every code both ways, what a code outside a table writes and
// what a text outside it reads, and the two captions.
#include "capture/records/com_capture_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// One name table under test. The codes in names may have gaps, as the canvas patterns do at 5, but
// fallback must be one of them, because the test looks up the fallback's name in that same list.
struct rNameTableCase {
  const char* table;
  std::string (*to_name)(uint8_t);
  uint8_t (*from_name)(std::string_view);
  std::vector<std::pair<uint8_t, std::string>> names;
  uint8_t fallback;  // read for any other text; its name is written for any other code
};

// A code added to a table needs its pair here too: the sweep over all 256 codes expects the
// fallback's name for every code that is not listed. The fallback is not always 0: an unreadable
// file name kind reads as 2, AUTO.
const rNameTableCase cnNameTableCases[] = {
    {"capture mode", capture_mode_to_name, capture_mode_from_name,
     {{0, "NONE"}, {1, "AWINDOW"}, {2, "AOBJECT"}, {3, "ATRANSP"}, {4, "IWINDOW"}, {5, "IOBJECT"}, {6, "ITRANSP"},
      {7, "DCURRENT"}, {8, "DALL"}},
     0},
    {"canvas pattern", canvas_pattern_to_name, canvas_pattern_from_name,
     {{0, "NONE"}, {1, "CHECKER"}, {2, "PATTERN"}, {3, "SOLID"}, {4, "GRADIENT"}, {6, "GPATT2"}, {7, "TECHNIC"},
      {8, "TICTAC"}},
     0},
    {"after capture", after_capture_to_name, after_capture_from_name, {{0, "TOCOMPOSE"}, {1, "ASOUTPUT"}}, 1},
    {"file name kind", file_name_kind_to_name, file_name_kind_from_name, {{0, "INCR"}, {1, "DIRECT"}, {2, "AUTO"}}, 2},
    {"shape kind", shape_kind_to_name, shape_kind_from_name,
     {{0, "NONE"}, {1, "RECTANGLE"}, {2, "ELLIPSE"}, {3, "POLYGON"}, {4, "STAR"}}, 0},
    {"callout kind", callout_kind_to_name, callout_kind_from_name,
     {{0, "ARROW"}, {1, "TALK"}, {2, "THINK"}, {3, "OVER_L"}, {4, "OVER_R"}, {5, "UNDER_L"}, {6, "UNDER_R"}}, 0},
    {"lens shape", lens_shape_to_name, lens_shape_from_name, {{0, "CIRC"}, {1, "RECT"}, {2, "RRECT"}}, 2},
    {"glass effect", glass_effect_to_name, glass_effect_from_name, {{0, "NONE"}, {1, "WLENS"}, {2, "DEEP"}}, 0},
    {"image placement", image_placement_to_name, image_placement_from_name,
     {{0, "STRETCH"}, {1, "FILL"}, {2, "TILE"}, {3, "TILE_REFLECT"}, {4, "CENTER"}, {5, "CENTER_FILL"}}, 5},
    {"watermark column", watermark_column_to_name, watermark_column_from_name, {{0, "_000"}, {1, "_050"}, {2, "_100"}},
     2},
    {"watermark row", watermark_row_to_name, watermark_row_from_name,
     {{0, "_000"}, {1, "_025"}, {2, "_050"}, {3, "_075"}, {4, "_100"}}, 4},
    {"margin aspect", margin_aspect_to_name, margin_aspect_from_name,
     {{0, "_43"}, {1, "_32"}, {2, "_169"}, {3, "_CUSTOM"}}, 3},
};

// Lowers ASCII letters only, by adding 32 ('D' is 68, 'd' is 100). Digits and underscores stay, so
// a name like "_050" comes back unchanged.
std::string lower(std::string text) {
  for (char& c : text) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

TEST(CaptureNames, EveryCodeBothWaysAndTheFallbacks) {
  for (const rNameTableCase& row : cnNameTableCases) {
    // Codes that have their own name; the sweep below skips them.
    std::set<int> listed;
    std::string fallback_name;
    for (const auto& [code, name] : row.names) {
      listed.insert(code);
      // The code is cast to int for the message, because a uint8_t would be printed as a
      // character.
      EXPECT_EQ(row.to_name(code), name) << row.table << " " << int(code);
      EXPECT_EQ(row.from_name(name), code) << row.table << " " << name;
      if (code == row.fallback) fallback_name = name;
      // Names compare exactly: another case, a trailing blank or a quote is another text.
      for (const std::string& other : {lower(name), name + " ", " " + name, "\"" + name + "\""})
        if (other != name) {
          // Reached only when the variant really differs. The lower case of "_050" is "_050"
          // itself, which must read as 1 and not as the fallback 2.
          EXPECT_EQ(row.from_name(other), row.fallback) << row.table << " [" << other << "]";
        }
    }
    // Stops the whole test if the fallback is missing from names, as the sweep would otherwise
    // compare with an empty name.
    ASSERT_FALSE(fallback_name.empty()) << row.table;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code)
      if (!listed.count(code)) {
        // For the canvas patterns this covers 5 and 9 to 255, all written as "NONE".
        EXPECT_EQ(row.to_name(uint8_t(code)), fallback_name) << row.table << " " << code;
      }
    // None of these texts stands in a table. "0" shows that digits are not taken as a code: as an
    // after capture text it reads as 1, not 0.
    for (const char* other : {"", "X", "0", "NONE_", "SHADOW_DROP"})
      EXPECT_EQ(row.from_name(other), row.fallback) << row.table << " [" << other << "]";
  }
}

TEST(CaptureNames, CasesThatSettingsMeet) {
  EXPECT_EQ(capture_mode_from_name("dall"), 0);
  EXPECT_EQ(capture_mode_from_name("DALL"), 8);
  // Pattern 5 is drawn but has no name: stored, it comes back as no pattern.
  EXPECT_EQ(canvas_pattern_to_name(5), "NONE");
  EXPECT_EQ(canvas_pattern_from_name(canvas_pattern_to_name(5)), 0);
  EXPECT_EQ(after_capture_from_name(""), 1);
  EXPECT_EQ(after_capture_to_name(7), "ASOUTPUT");
  // A wrong case does not fail but gives another valid placement: "center" misses code 4 and lands
  // on the fallback 5, CENTER_FILL.
  EXPECT_EQ(image_placement_from_name("center"), 5);
  EXPECT_EQ(image_placement_from_name("CENTER"), 4);
}

// Codes past the end get the caption of the code that is the fallback in the name tables: 2 for
// the lens shape, 0 for the glass effect.
TEST(CaptureNames, Captions) {
  struct Row {
    std::string (*caption)(uint8_t);
    uint8_t code;
    const char* expected;
  } rows[] = {
      {lens_shape_caption, 0, "Circle or Ellipse"},  {lens_shape_caption, 1, "Rectangle"},
      {lens_shape_caption, 2, "Rounded Rectangle"},  {lens_shape_caption, 3, "Rounded Rectangle"},
      {lens_shape_caption, 255, "Rounded Rectangle"}, {glass_effect_caption, 0, "None"},
      {glass_effect_caption, 1, "Lens"},             {glass_effect_caption, 2, "Deep"},
      {glass_effect_caption, 3, "None"},             {glass_effect_caption, 200, "None"},
  };
  // The caption is a std::string, so the comparison with the expected literal is by content and
  // not by pointer.
  for (const Row& row : rows) EXPECT_EQ(row.caption(row.code), row.expected) << int(row.code);
}

}  // namespace
