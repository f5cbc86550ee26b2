// The tree reader: the walk and its order of recognition, entry heads, groups with their
// hours, radius and links, the nesting bound, and the line and polygon branches.
#include "elements/model/com_skins_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_lines.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_codes.h"
#include "framework/raster/zef_colors.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::body;
using zef_test::FailingRoot;
using zef_test::kinds;
using zef_test::read_tree;
using zef_test::TestRoot;
using zef_test::TreeRead;

// The smallest entry that reads without a fault: a line lacking any of its four coordinates raises
// PE9. It has no entry head, so its name, flags and role stay at their defaults.
constexpr const char* cnLine = "~{draw_line <x1=0;y1=0;x2=10;y2=10>}";

// ---- the walk ----

TEST(TreeReader, AnswersFalseOnlyOffItsStructureAndReadsToTheCloseOrTheEnd) {
  struct Row {
    const char* name;
    std::string text;
    // False means the text does not open with the structure the reader was asked for. This is an
    // answer and not an error, so the refused rows still expect code 0.
    bool answer;
    int entries;
    // Where the walk stopped: still on the opening it refused, on the close it read up to, or -1
    // when the text ran out before a close.
    int end_type;
  } rows[] = {
      {"a class on the body", "~[tooltext@x<group>]" + std::string(cnLine) + "~]", false, 0, TCT_STRUCTURE},
      {"another structure", "~[toolshape<group>]" + std::string(cnLine) + "~]", false, 0, TCT_STRUCTURE},
      {"the body", body(cnLine), true, 1, TCT_STRUCTURE_END},
      {"without its close", "~[tooltext<group>]" + std::string(cnLine), true, 1, -1},
      {"an empty body", body(""), true, 0, TCT_STRUCTURE_END},
      {"nothing after the close", body("") + cnLine, true, 0, TCT_STRUCTURE_END},
      {"name in lower case, blanks after it", "~[TOOLTEXT  <group>]" + std::string(cnLine) + "~]", true, 1,
       TCT_STRUCTURE_END},
  };
  for (const Row& row : rows) {
    // Root and list are made anew for each row. Entries append to the list, so a shared one would
    // carry counts from row to row.
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const TreeRead read = read_tree(root, list, row.text);
    EXPECT_EQ(read.code, 0) << row.name;
    EXPECT_EQ(read.answer, row.answer) << row.name;
    // Refused structures leave the list empty although a line stands inside them, and a line after
    // the close is not taken either.
    EXPECT_EQ(list.Count(), row.entries) << row.name;
    EXPECT_EQ(read.end_type, row.end_type) << row.name;
  }
}

TEST(TreeReader, TakesExactlyTheTagsOfItsOrderTableAndPassesOverTheRest) {
  struct Row {
    const char* name;
    std::string entries;
    // The kinds expected in the list, in reading order. Passing over something unknown shows as an
    // empty vector with an empty tag.
    std::vector<int> kinds;
    const char* tag;  // raised, or empty
  } rows[] = {
      {"a line", cnLine, {DK_LINE}, ""},
      {"a line with a class", "~{draw_line@a <x1=0;y1=0;x2=10;y2=10>}", {}, ""},
      {"the structure form", "~[draw_line <x1=0;y1=0;x2=10;y2=10>]~]", {}, ""},
      {"an entry without properties", "~{draw_line}", {}, ""},
      {"a line inside an unknown structure", "~[unknown]" + std::string(cnLine) + "~]", {DK_LINE}, ""},
      {"text and blanks around it", "text  " + std::string(cnLine) + "\r\n more", {DK_LINE}, ""},
      {"an unknown entry", "~{draw_lines <x1=0>}", {}, ""},
      {"an empty span", "~<>", {}, ""},
      {"a span that names no command", "~<size=12>", {}, "PE162"},
      {"a span of an unknown name after a line", std::string(cnLine) + "~<b>", {DK_LINE}, "PE162"},
      {"a polygon", "~{draw_polygon <points=[0,0,1,1]>}", {DK_POLYGON}, ""},
      {"a group", "~[foreach<group>]~]", {DK_GROUP}, ""},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const TreeRead read = read_tree(root, list, body(row.entries));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    // An empty tag in the row means that no error is expected, so one column drives both checks.
    EXPECT_EQ(read.code, *row.tag ? errRunTime : 0) << row.name;
    // Checked after a fault as well: in the row with a line followed by an unknown span, the line
    // stays in the list although PE162 was raised after it.
    EXPECT_EQ(kinds(list), row.kinds) << row.name;
  }
}

TEST(TreeReader, SkipsTheStructuresOfElementsItDoesNotReadYetWhole) {
  // Nothing inside a path, gradient or SVG body is read as if it stood in the list.
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  // Each body holds something that would show if the list read it: the lines would add DK_LINE
  // entries, and the spans size and b would raise PE162, as the table of the test above shows.
  // Only the line after the last close belongs to the list.
  const TreeRead read = read_tree(root, list,
                                  body("~[draw_path <x=1>]" + std::string(cnLine) + "~<size=1>~]" +
                                       "~[gradient]~<b>" + cnLine + "~]" + "~[draw_svg]" + cnLine + "~]" + cnLine));
  EXPECT_TRUE(read.answer);
  EXPECT_EQ(read.code, 0);
  // The path, the gradient and the SVG element read their own bodies (a line there is no
  // part of them).
  EXPECT_EQ(kinds(list), (std::vector<int>{DK_PATH, DK_GRADIENT, DK_SVG, DK_LINE}));
  // The path read its own body and took nothing from it, so the line there was neither passed up
  // to the list nor kept by the path.
  EXPECT_EQ(path_of_entry(list.FirstEntry())->Entries().Count(), 0);
}

// ---- entry heads ----

TEST(TreeReader, ReadsTheEntryHead) {
  struct Row {
    const char* head;
    // The name as stored, case and inner blanks kept. An unquoted number and a property behind #
    // give no name.
    const char* name;
    // The prefixes hidden_ and iftrue_ set their flags whatever their case, but the bare word
    // hidden does not. With two names in one head the later text wins, while the flag the first
    // one set remains. Role words are matched by case: TEXTSHAPE sets the role, textshape leaves
    // ROLE_NONE.
    int hidden, conditional, show, isok, role;
  } rows[] = {
      {"", "", 0, 0, 1, 1, ROLE_NONE},
      {"name=Hidden_x", "Hidden_x", 1, 0, 1, 1, ROLE_NONE},
      {"name=\"HIDDEN_ y\"", "HIDDEN_ y", 1, 0, 1, 1, ROLE_NONE},
      {"name=iftrue_a_b", "iftrue_a_b", 0, 1, 1, 1, ROLE_NONE},
      {"name=hidden", "hidden", 0, 0, 1, 1, ROLE_NONE},
      {"name=hidden_a;name=b", "b", 1, 0, 1, 1, ROLE_NONE},
      {"#name=x", "", 0, 0, 1, 1, ROLE_NONE},
      {"name=12", "", 0, 0, 1, 1, ROLE_NONE},
      {"show=no", "", 0, 0, 0, 1, ROLE_NONE},
      {"show=1", "", 0, 0, 1, 1, ROLE_NONE},
      {"show=YES", "", 0, 0, 1, 1, ROLE_NONE},
      {"show=on;isok=\"false\"", "", 0, 0, 1, 0, ROLE_NONE},
      {"type=TEXTSHAPE", "", 0, 0, 1, 1, ROLE_TEXTSHAPE},
      {"type=text", "", 0, 0, 1, 1, ROLE_NONE},
      {"type=textshape", "", 0, 0, 1, 1, ROLE_NONE},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    // The tested head goes between the word entry and the coordinates, so each row is a complete
    // line that cannot fail for lack of a point. The extra semicolon is added only after a head
    // that is not empty: show=no becomes entry;show=no;x1=0 and so on.
    const std::string line =
        std::string("~{draw_line <entry;") + row.head + (*row.head ? ";" : "") + "x1=0;y1=0;x2=10;y2=10>}";
    const TreeRead read = read_tree(root, list, body(line));
    // Every head here is acceptable, even those with values the reader does not use, so any code
    // means that a head property was wrongly treated as a fault. The tag is printed to tell which
    // one.
    ASSERT_EQ(read.code, 0) << row.head << " " << read.tag;
    const rDrawEntry* entry = list.FirstEntry();
    ASSERT_NE(entry, nullptr) << row.head;
    EXPECT_EQ(entry->kind, DK_LINE) << row.head;
    // An entry holding an element has this flag set; a group's entry has it at 0, as the nested
    // group test checks.
    EXPECT_EQ(entry->has_routines, 1) << row.head;
    EXPECT_NE(entry->Element(), nullptr) << row.head;
    EXPECT_EQ(entry->name, row.name) << row.head;
    EXPECT_EQ(entry->hidden, row.hidden) << row.head;
    EXPECT_EQ(entry->conditional, row.conditional) << row.head;
    EXPECT_EQ(entry->show, row.show) << row.head;
    EXPECT_EQ(entry->isok, row.isok) << row.head;
    EXPECT_EQ(entry->role, row.role) << row.head;
  }
}

// ---- lines ----

TEST(TreeReader, ReadsLinesAndFailsWithTheirTags) {
  struct Row {
    const char* properties;
    // Chooses the root that cannot scale numbers. Quoted values need no scaling when they are
    // read, so under this root only bare numbers fail.
    bool failing_root;
    // PE2, PE4, PE6 and PE8 are the scaling failures of x1, y1, x2 and y2 in that order. PE9 comes
    // when a coordinate is missing, is behind # or has a value of no usable form.
    const char* tag;
    // What each coordinate reads afterwards, 0 for one never set. With the plain root scdx/2 gives
    // 175 and scdy - 50 gives 300. The value #a counts as given but reads 0, so that row raises
    // nothing.
    double x1, y1, x2, y2;
  } rows[] = {
      {"x1=0;y1=0;x2=10;y2=10", false, "", 0, 0, 10, 10},
      {"X2=10;y2=10;x1=-2.5;Y1=1", false, "", -2.5, 1, 10, 10},
      {"x1=\"scdx/2\";y1=\"scdy - 50\";x2=#a;y2=3", false, "", 175, 300, 0, 3},
      {"x1=0;y1=0;x2=10", false, "PE9", 0, 0, 10, 0},
      {"x1=0;y1=0;x2=10;y2=*", false, "PE9", 0, 0, 10, 0},
      {"x1=0;y1=0;x2=10;#y2=1", false, "PE9", 0, 0, 10, 0},
      {"x1=0;y1=0;x2=10;y2=[1]", false, "PE9", 0, 0, 10, 0},
      {"x1=1;y1=0;x2=10;y2=10", true, "PE2", 0, 0, 0, 0},
      {"x1=\"1\";y1=0;x2=10;y2=10", true, "PE4", 1, 0, 0, 0},
      {"x1=\"1\";y1=\"1\";x2=10;y2=10", true, "PE6", 1, 1, 0, 0},
      {"x1=\"1\";y1=\"1\";x2=\"1\";y2=10", true, "PE8", 1, 1, 1, 0},
      {"x1=\"1\";y1=\"1\";x2=\"1\";y2=\"2\"", true, "", 1, 1, 1, 2},
  };
  for (const Row& row : rows) {
    TestRoot plain;
    FailingRoot failing;
    // The cast gives both branches of the conditional a common type. Two sibling classes have
    // none, and without it the expression would not compile.
    rSkinObject& root = row.failing_root ? static_cast<rSkinObject&>(failing) : plain;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const TreeRead read = read_tree(root, list, body(std::string("~{draw_line <") + row.properties + ">}"));
    // Reading stops at the first fault. In the row with x1 and y1 quoted and x2=10 under the
    // failing root, the two expressions are taken, x2 raises PE6, and y2 is never reached.
    EXPECT_EQ(read.tag, row.tag) << row.properties;
    // The entry stays, with what it had taken before the fault.
    ASSERT_EQ(list.Count(), 1) << row.properties;
    auto* line = dynamic_cast<rObjLine*>(list.FirstEntry()->Element());
    ASSERT_NE(line, nullptr) << row.properties;
    // The order is x1, y1, x2, y2, whatever order the properties were written in, as the second
    // row shows.
    const auto points = line->Points();
    EXPECT_EQ(points[0], row.x1) << row.properties;
    EXPECT_EQ(points[1], row.y1) << row.properties;
    EXPECT_EQ(points[2], row.x2) << row.properties;
    EXPECT_EQ(points[3], row.y2) << row.properties;
  }
}

// ---- polygons ----

TEST(TreeReader, ReadsPolygonsAndFailsWithTheirTags) {
  struct Row {
    const char* properties;
    // PE60 answers a closed value that is a number, PE61 an array with less than one pair. PE63
    // covers missing points, points that are no array, and an array member that is neither number
    // nor text.
    const char* tag;
    // Whole pairs only: [1,2,3,4,5] gives two points and the trailing 5 is dropped.
    int count;
    bool closed;
    // A member that raises PE63 still keeps its place as 0, so the values after it do not shift:
    // [1,2,[3],4,5,6] gives (1,2), (0,4), (5,6). Text that does not parse, such as "a b", also
    // reads 0 but raises nothing.
    std::vector<double> xy;  // the points as they read
  } rows[] = {
      {"closed=yes;points=[0,0,10,0,10,10]", "", 3, true, {0, 0, 10, 0, 10, 10}},
      {"points=[1,2,3,4,5]", "", 2, false, {1, 2, 3, 4}},
      {"closed=no;points=[\"scdx/2\",1.5,-3,\"a b\"]", "", 2, false, {175, 1.5, -3, 0}},
      {"CLOSED=\"on\";Points=[1,2]", "", 1, true, {1, 2}},
      {"closed=1;points=[1,2]", "PE60", 0, false, {}},
      {"points=[1]", "PE61", 0, false, {}},
      {"points=[]", "PE61", 0, false, {}},
      {"closed=yes", "PE63", 0, true, {}},
      {"points=5", "PE63", 0, false, {}},
      {"points=[1,2];points=\"3,4\"", "PE63", 1, false, {1, 2}},
      {"points=[1,2,*,4]", "PE63", 2, false, {1, 2, 0, 4}},
      {"points=[1,2,[3],4,5,6]", "PE63", 3, false, {1, 2, 0, 4, 5, 6}},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const TreeRead read = read_tree(root, list, body(std::string("~{draw_polygon <") + row.properties + ">}"));
    EXPECT_EQ(read.tag, row.tag) << row.properties;
    ASSERT_EQ(list.Count(), 1) << row.properties;
    auto* polygon = dynamic_cast<rObjPolygon*>(list.FirstEntry()->Element());
    ASSERT_NE(polygon, nullptr) << row.properties;
    EXPECT_EQ(polygon->Count(), row.count) << row.properties;
    EXPECT_EQ(polygon->closed, row.closed) << row.properties;
    std::vector<double> xy;
    // A polygon that failed before it took any points may have no array to read; its row then
    // expects an empty vector.
    if (const rPolygonPoint* points = polygon->Points())
      for (int i = 0; i < polygon->Count(); ++i) {
        xy.push_back(points[i].x);
        xy.push_back(points[i].y);
      }
    EXPECT_EQ(xy, row.xy) << row.properties;
  }
}

// ---- groups ----

TEST(TreeReader, ReadsAGroupInAGroupIntoNestedLists) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  // The layout is a group holding a group with one line, then a line of its own, and last a line
  // in the root list. A wrong return from either close would move a line to another level and
  // change the kinds checked below.
  const TreeRead read =
      read_tree(root, list,
                body("~[foreach<group;type=SKIPSECTION;name=outer>]~[foreach<group;name=inner>]" +
                     std::string(cnLine) + "~]" + cnLine + "~]" + cnLine));
  ASSERT_TRUE(read.answer);
  ASSERT_EQ(read.code, 0);
  EXPECT_EQ(kinds(list), (std::vector<int>{DK_GROUP, DK_LINE}));
  const rDrawEntry* outer = list.FirstEntry();
  EXPECT_EQ(outer->name, "outer");
  // The role stands in two places, on the entry and on the list it holds. Both are checked, since
  // either can be asked for it.
  EXPECT_EQ(outer->role, ROLE_SKIPSECTION);
  EXPECT_EQ(outer->has_routines, 0);
  cDrawEntries* outer_list = outer->Group();
  ASSERT_NE(outer_list, nullptr);
  // Each nested list points to the one directly around it and not to the root; the inner list is
  // checked for the same further down.
  EXPECT_EQ(outer_list->parent, &list);
  EXPECT_EQ(outer_list->list_id, DK_GROUP);
  EXPECT_EQ(outer_list->role, ROLE_SKIPSECTION);
  EXPECT_EQ(kinds(*outer_list), (std::vector<int>{DK_GROUP, DK_LINE}));
  cDrawEntries* inner_list = outer_list->FirstEntry()->Group();
  ASSERT_NE(inner_list, nullptr);
  EXPECT_EQ(inner_list->parent, outer_list);
  EXPECT_EQ(kinds(*inner_list), std::vector<int>{DK_LINE});
}

TEST(TreeReader, ReadsIncludedAndExcludedHoursForTheClockRolesOnly) {
  struct Row {
    const char* head;
    // Bit n stands for hour n, so [3,6,9,12] sets bits 3, 6, 9 and 12. No include means all hours,
    // but an include whose members are all out of range, such as [0,13], leaves none. A role that
    // is not a clock role keeps 0 for hours and minutes.
    uint16_t hours;
    // Bit n for minute n up to 60, which is why the rows shift a 64-bit one: a plain int cannot
    // hold these bits.
    uint64_t minutes;
    // The text is built from the set and not copied: [12,1,"2",4294967299] gives "1,12", sorted
    // and without the quoted member. The large number is 2^32 + 3, so cutting it to 32 bits would
    // wrongly let hour 3 in. A complete set gives an empty text.
    const char* include;
    // Excluded hours are taken out of the included ones, yet both texts stay whole: include
    // [1,2,3] with exclude [2] leaves bits 1 and 3 while the texts remain "1,2,3" and "2".
    const char* exclude;
  } rows[] = {
      {"type=H360;include=[3,6,9,12]", 1 << 3 | 1 << 6 | 1 << 9 | 1 << 12, 0, "3,6,9,12", ""},
      {"type=H360;include=[1,2,3,4,5,6,7,8,9,10,11,12]", cnAllHours, 0, "", ""},
      {"type=H360;include=[0,13]", 0, 0, "", ""},
      {"type=H360", cnAllHours, 0, "", ""},
      {"type=N360;include=[12,1,\"2\",4294967299]", 1 << 1 | 1 << 12, 0, "1,12", ""},
      {"type=H360;exclude=[12,1]", cnAllHours & ~(1 << 12 | 1 << 1), 0, "", "1,12"},
      {"type=H360;include=[1,2,3];exclude=[2]", 1 << 1 | 1 << 3, 0, "1,2,3", "2"},
      {"type=H360;include=3", cnAllHours, 0, "", ""},
      {"type=M360;include=[15,30,61]", 0, uint64_t(1) << 15 | uint64_t(1) << 30, "15,30", ""},
      {"type=M360;exclude=[60]", 0, cnAllMinutes & ~(uint64_t(1) << 60), "", "60"},
      {"type=TEXTSHAPE;include=[3,6,9,12]", 0, 0, "", ""},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const TreeRead read = read_tree(root, list, body(std::string("~[foreach<group;") + row.head + ">]~]"));
    ASSERT_EQ(read.code, 0) << row.head;
    const cDrawEntries* group = list.FirstEntry()->Group();
    ASSERT_NE(group, nullptr) << row.head;
    EXPECT_EQ(group->hours, row.hours) << row.head;
    EXPECT_EQ(group->minutes, row.minutes) << row.head;
    EXPECT_EQ(group->include_text, row.include) << row.head;
    EXPECT_EQ(group->exclude_text, row.exclude) << row.head;
  }
}

TEST(TreeReader, ReadsTheGroupHeadAndItsRadius) {
  // The width of 400 makes the radius scdx/4 come out as 100, which the default root would not
  // give.
  TestRoot root(400, 300);
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  // The first head gives every property a usable value, then adds an unknown one and an xref=no
  // behind #, neither of which may change the result. The second gives xref and lclr values they
  // do not take.
  const TreeRead read = read_tree(
      root, list,
      body("~[foreach<group;type=N360;name=lunch_hours_after;radius=\"scdx/4\";xref=yes;href=\"http://a/?q=\"\"x\"\"\";"
           "lclr=[1,2,3,4];xnfo=\"on\";info=\"note\";unknown=3;#xref=no>]~]"
           "~[foreach<group;name=n;radius=12.5;xref=1;lclr=nothing>]~]"));
  ASSERT_EQ(read.code, 0);
  const cDrawEntries* first = list.FirstEntry()->Group();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->event_kind, EVENT_HOURS_AFTER);
  // The part of the name before the event words, in capitals.
  EXPECT_EQ(first->event_name, "LUNCH");
  ASSERT_NE(first->radius, nullptr);
  EXPECT_EQ(first->radius->Value(), 100);
  EXPECT_EQ(first->link, 1);
  // A doubled quote inside quoted text reads as a single one.
  EXPECT_EQ(first->link_target, "http://a/?q=\"x\"");
  EXPECT_EQ(first->link_color, color_rgba(1, 2, 3, 4));
  EXPECT_EQ(first->info, 1);
  EXPECT_EQ(first->info_text, "note");
  const cDrawEntries* second = list.FirstEntry()->Next()->Group();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->radius, nullptr);
  EXPECT_EQ(second->radius->Value(), 12.5);
  // The number 1 does not switch the link on; the first group's word yes does.
  EXPECT_EQ(second->link, 0);
  // A colour that cannot be read leaves the default a new list starts with.
  EXPECT_EQ(second->link_color, color_rgba(153, 204, 255, 100));
}

TEST(TreeReader, GroupHeadsWrittenReadBackAsTheyWere) {
  // The text must already be in the writer's own form, or the comparison fails without a reading
  // fault: blanks around the operator in scdx / 4, the word entry in the line's head, two blanks
  // more per level and CRLF ends. Include and exclude are both written, not the hours that remain
  // after subtracting.
  const std::string written =
      "~[tooltext<group>]\r\n"
      "  ~[foreach<group;type=H360;name=hours;include=[3,6,9,12];exclude=[6]>]\r\n"
      "    ~[foreach<group;type=N360;name=\"two words\";xref=yes;href=\"http://a/\"\"b\"\"\";lclr=[1,2,3,4];"
      "xnfo=yes;info=\"i\";radius=\"scdx / 4\">]\r\n"
      "      ~{draw_line <entry;x1=0;y1=0;x2=10;y2=10>}\r\n"
      "    ~]\r\n"
      "  ~]\r\n"
      "  ~[foreach<group;type=M360;exclude=[1,60]>]\r\n"
      "  ~]\r\n"
      "  ~[foreach<group;type=N360;radius=12.5>]\r\n"
      "  ~]\r\n"
      "~]\r\n";
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  const TreeRead read = read_tree(root, list, written);
  ASSERT_TRUE(read.answer);
  ASSERT_EQ(read.code, 0) << read.tag;
  EXPECT_EQ(zef_test::write_text([&](cWriteFlow& flow) { list.Write(flow, "", "tooltext", "", ROLE_NONE, false); }),
            written);
}

TEST(TreeReader, FailsARadiusItsRootCannotScale) {
  FailingRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  // The bare 5 needs scaling, which this root refuses. The line in the body would be counted in
  // the group if reading went on after the head's fault.
  const TreeRead read = read_tree(root, list, body("~[foreach<group;type=N360;radius=5>]" + std::string(cnLine) + "~]"));
  EXPECT_EQ(read.code, errRunTime);
  EXPECT_EQ(read.tag, "PE137");
  // The group stays, without the body the fault kept from being read.
  ASSERT_EQ(kinds(list), std::vector<int>{DK_GROUP});
  EXPECT_EQ(list.FirstEntry()->Group()->Count(), 0);
}

TEST(TreeReader, FailsGroupsNestedDeeperThanItsBound) {
  // Runs once exactly at the bound and once a single group past it, so a bound moved by one in
  // either direction fails one of the two runs.
  for (int depth : {cnMaxGroupDepth, cnMaxGroupDepth + 1}) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "~[foreach<group>]";
    text += cnLine;
    for (int i = 0; i < depth; ++i) text += "~]";
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const TreeRead read = read_tree(root, list, body(text));
    int levels = 0;
    // Counts the lists that hold something, going down through first entries. A line at depth 2
    // gives 3: the root list and two groups. The walk ends at an entry without a group or at an
    // empty list.
    for (const cDrawEntries* at = &list; at && at->FirstEntry(); at = at->FirstEntry()->Group()) ++levels;
    if (depth <= cnMaxGroupDepth) {
      EXPECT_EQ(read.code, 0) << depth;
      EXPECT_EQ(levels, depth + 1) << depth;
    } else {
      EXPECT_EQ(read.code, errRunTime) << depth;
      EXPECT_EQ(read.tag, cnGroupDepthTag) << depth;
      // What was read before the fault stays: every group the bound allows, the deepest
      // of them empty.
      EXPECT_EQ(levels, cnMaxGroupDepth) << depth;
      // Goes down by the bound itself, since the count above stops before a list that is empty and
      // so does not include the deepest group.
      const cDrawEntries* deepest = &list;
      for (int i = 0; i < cnMaxGroupDepth; ++i) deepest = deepest->FirstEntry()->Group();
      EXPECT_EQ(deepest->Count(), 0);
    }
  }
}

TEST(TreeReader, ResolvesNamesAmongTheEntriesAlreadyReadInTheSameList) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  const TreeRead read = read_tree(
      root, list,
      body("~{draw_line <name=a;x1=0;y1=0;x2=10;y2=10>}"
           "~{draw_line <x1=\"a\";y1=\"b\";x2=0;y2=0>}"
           "~{draw_line <name=b;x1=0;y1=0;x2=10;y2=10>}"
           "~[foreach<group>]~{draw_line <x1=\"a\";y1=0;x2=0;y2=0>}~]"));
  // A name that cannot be resolved is no fault: the coordinate keeps its text and the reading goes
  // on.
  ASSERT_EQ(read.code, 0);
  // EntryAt counts from 1, so 2 is the line whose coordinates name a and b, and 4 further down is
  // the group.
  auto* second = dynamic_cast<rObjLine*>(list.EntryAt(2)->Element());
  ASSERT_NE(second, nullptr);
  // "a" stands before: it parses (a line holds no number, so it reads 0); "b" comes later
  // and stays the text it was.
  EXPECT_TRUE(second->Coordinate(0).valid);
  EXPECT_FALSE(second->Coordinate(1).valid);
  EXPECT_EQ(second->Coordinate(1).text, "b");
  // A group's body does not see the enclosing list.
  auto* inner = dynamic_cast<rObjLine*>(list.EntryAt(4)->Group()->FirstEntry()->Element());
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(inner->Coordinate(0).valid);
}

}  // namespace
