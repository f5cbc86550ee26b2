// The font element: its text form read and written back, and the tags of its reader.
#include "elements/kinds/com_skins_font.h"

#include <gtest/gtest.h>

#include <string>

#include "elements/model/com_skins.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::body;
using zef_test::line_of;
using zef_test::read_tree;
using zef_test::TestRoot;

// Properties may come in any order, but are written as face, size, attr, name. Rows with a tag
// test only the error and the kind of the entry; the others are written, read again and written
// once more.
TEST(FontElement, ReadsWithItsTagsAndWritesBack) {
  struct Row {
    const char* name;
    std::string entry;
    const char* tag;
    std::string line;
    std::string face;
    // Compared exactly, which works because 9, 10.5 and 12 have exact binary values.
    double size;
    // Bold is 1 and italic is 2, so [ITALIC,BOLD] gives 3 and is written in bit order as
    // [BOLD,ITALIC].
    uint8_t attr;
  } rows[] = {
      {"no style writes no attr", "~{font <face=\"Arial\";size=12>}", "", "~{font <face=\"Arial\";size=12.00>}",
       "Arial", 12, 0},
      {"10.5 with two decimals", "~{font <size=10.5;face=\"Arial\";attr=[bold]>}", "",
       "~{font <face=\"Arial\";size=10.50;attr=[BOLD]>}", "Arial", 10.5, 1},
      {"the name last", "~{font <name=title;face=\"Arial\";size=9;attr=[ITALIC,BOLD]>}", "",
       "~{font <face=\"Arial\";size=9.00;attr=[BOLD,ITALIC];name=title>}", "Arial", 9, 3},
      {"a quote in the face doubled", "~{font <face=\"My \"\"Sans\"\"\";size=9>}", "",
       "~{font <face=\"My \"\"Sans\"\"\";size=9.00>}", "My \"Sans\"", 9, 0},
      {"a name that is no word goes quoted", "~{font <name=\"big > title\";face=\"A\";size=9>}", "",
       "~{font <face=\"A\";size=9.00;name=\"big > title\">}", "A", 9, 0},
      {"an empty style list", "~{font <face=\"A\";size=9;attr=[]>}", "", "~{font <face=\"A\";size=9.00>}", "A", 9, 0},
      {"a face that is no text", "~{font <face=5;size=9>}", "PE103", "", "", 0, 0},
      {"a size that is no number", "~{font <face=\"A\";size=\"9\">}", "PE104", "", "", 0, 0},
      {"an attr that is no list", "~{font <face=\"A\";size=9;attr=BOLD>}", "PE105", "", "", 0, 0},
      {"no size", "~{font <face=\"A\">}", "PE106", "", "", 0, 0},
      {"no face", "~{font <size=9>}", "PE106", "", "", 0, 0},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    const auto read = read_tree(root, list, body(row.entry));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    // The entry is in the list even when its reading failed, so this holds for the rows with a tag
    // too.
    ASSERT_EQ(list.Count(), 1) << row.name;
    EXPECT_EQ(list.FirstEntry()->kind, DK_FONT) << row.name;
    // After a failed read there is no element content to compare.
    if (*row.tag) continue;
    const auto* font = static_cast<const rObjFont*>(list.FirstEntry()->Element());
    EXPECT_EQ(font->face, row.face) << row.name;
    EXPECT_EQ(font->size, row.size) << row.name;
    EXPECT_EQ(font->attr, row.attr) << row.name;
    EXPECT_EQ(line_of(*list.FirstEntry()), row.line) << row.name;
    cDrawEntries again(nullptr, 1, ROLE_NONE);
    const auto reread = read_tree(root, again, body(row.line));
    ASSERT_TRUE(reread.answer) << row.name << ": " << reread.tag;
    // The rows have no column for the name, so it is compared between the two reads, covering both
    // title and the quoted "big > title".
    EXPECT_EQ(again.FirstEntry()->name, list.FirstEntry()->name) << row.name;
    // The written form must be stable: reading it and writing it again gives the same line.
    EXPECT_EQ(line_of(*again.FirstEntry()), row.line) << row.name;
  }
}

}  // namespace
