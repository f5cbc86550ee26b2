#include "framework/render/text/zef_font_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The tests' own fontconfig configuration pins DejaVu, Liberation and Droid Sans Fallback
// files and the metric aliases of the usual Windows families.
TEST(FontFiles, Presence) {
  const struct {
    const char* face;
    bool exists;
  } rows[] = {
      {"DejaVu Sans", true},
      {"dejavu sans", true},          // letter case ignored
      {"Liberation Sans", true},
      {"Droid Sans Fallback", true},
      {"Arial", true},                // through its metric alias, Liberation Sans
      {"arial", true},
      {"Times New Roman", true},
      {"Courier New", true},
      {"Verdana", true},              // the product's own aliases of its default faces
      {"tahoma", true},
      {"MS Sans Serif", true},
      {"Made-Up Face 4711", false},   // only the generic fallback would draw it
      {"sans-serif", false},          // the generic family itself is no installed face
      {"DejaVu Sans Condensed", false},  // installed with fonts-dejavu-extra, not pinned
      {"", false},
  };
  for (const auto& row : rows) EXPECT_EQ(font_exists(row.face), row.exists) << row.face;
  // A name with a NUL inside names no family.
  EXPECT_FALSE(font_exists(std::string_view("DejaVu Sans\0", 12)));
}

TEST(FontFiles, TheFamilyAFaceStandsFor) {
  const struct {
    const char* face;
    const char* family;
  } rows[] = {
      {"DejaVu Sans", "DejaVu Sans"},  {"dejavu  SANS", "DejaVu Sans"},  // the listed spelling
      {"Arial", "Liberation Sans"},    {"Courier New", "Liberation Mono"},
      {"Verdana", "DejaVu Sans"},      {"Made-Up Face 4711", ""},
      {"sans-serif", ""},              {"", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(font_family_of(row.face), row.family) << row.face;
}

TEST(FontFiles, FamiliesAreListedOnceEachInCaseBlindOrder) {
  const std::vector<std::string> families = font_families();
  // Every font file of a family counts once: DejaVu Sans has four pinned files.
  const std::vector<std::string> pinned = {"DejaVu Sans",     "DejaVu Sans Mono", "DejaVu Serif",    "Droid Sans Fallback",
                                           "Garuda",          "Liberation Mono",  "Liberation Sans", "Liberation Serif"};
  std::vector<std::string> seen;
  for (const std::string& name : families)
    if (std::find(pinned.begin(), pinned.end(), name) != pinned.end()) seen.push_back(name);
  EXPECT_EQ(seen, pinned);
  for (size_t i = 1; i < families.size(); ++i)
    EXPECT_LT(strcasecmp(families[i - 1].c_str(), families[i].c_str()), 0) << families[i - 1] << " / " << families[i];
  // Aliases are no families of their own.
  EXPECT_EQ(std::count(families.begin(), families.end(), "Arial"), 0);
}

TEST(FontFiles, FilesByWeightAndSlant) {
  const struct {
    const char* family;
    bool bold;
    bool italic;
    const char* file;
    const char* found;
  } rows[] = {
      {"DejaVu Sans", false, false, "DejaVuSans.ttf", "DejaVu Sans"},
      {"DejaVu Sans", true, false, "DejaVuSans-Bold.ttf", "DejaVu Sans"},
      {"DejaVu Sans", false, true, "DejaVuSans-Oblique.ttf", "DejaVu Sans"},
      {"DejaVu Sans", true, true, "DejaVuSans-BoldOblique.ttf", "DejaVu Sans"},
      {"Arial", false, false, "LiberationSans-Regular.ttf", "Liberation Sans"},
      {"Arial", true, true, "LiberationSans-BoldItalic.ttf", "Liberation Sans"},
      {"Verdana", true, false, "DejaVuSans-Bold.ttf", "DejaVu Sans"},
      {"Made-Up Face 4711", false, false, "DejaVuSans.ttf", "DejaVu Sans"},  // as the platform substitutes
  };
  for (const auto& row : rows) {
    rFontFile file;
    ASSERT_TRUE(font_file_find(row.family, row.bold, row.italic, file)) << row.family;
    EXPECT_EQ(file.path.substr(file.path.rfind('/') + 1), row.file) << row.family << row.bold << row.italic;
    EXPECT_EQ(file.index, 0) << row.family;
    EXPECT_EQ(file.family, row.found) << row.family;
  }
  rFontFile file;
  EXPECT_FALSE(font_file_find("", false, false, file));
}

TEST(FontFiles, TheFamilyOfAnInstalledFontWithACharacter) {
  const struct {
    const char* name;
    const char* family;
    bool bold;
    char32_t character;
    const char* found;
  } rows[] = {
      {"the family itself where it has the character", "Arial", false, U'a', "Liberation Sans"},
      {"and in bold", "Arial", true, U'\u00E9', "Liberation Sans"},
      {"Han: the only face that has it", "Arial", false, U'\u6F22', "Droid Sans Fallback"},
      {"a check mark: the generic family's first choice", "Arial", false, U'\u2713', "DejaVu Sans"},
      {"an unknown name takes the generic family's", "Made-Up Face 4711", false, U'\u2713', "DejaVu Sans"},
      {"Bamum: no face has it", "Arial", false, U'\uA6A0', ""},
      {"no family", "", false, U'a', ""},
  };
  for (int pass = 0; pass < 2; ++pass) {  // the second from what the first kept
    for (const auto& row : rows) {
      EXPECT_EQ(font_family_with_character(row.family, row.bold, false, uint32_t(row.character)), row.found)
          << row.name << ", pass " << pass;
    }
  }
}

}  // namespace
