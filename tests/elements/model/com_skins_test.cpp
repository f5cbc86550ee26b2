// Display lists and draw entries: the list writer, group events, hour and minute sets,
// lookups and the entry operations.
#include "elements/model/com_skins.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/geometry/zef_path_group.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_zodizero.h"

namespace {

using zef_test::add_element;
using zef_test::add_entry;
using zef_test::add_group;
using zef_test::add_reference;
using zef_test::list_text;
using zef_test::TestElement;
using zef_test::TestRoot;

// ---- the list writer ----

TEST(DrawListWriter, WritesARootListWithItsGroupTwoBlanksDeeperAtEachStep) {
  // The root list. The writer gets its structure name and first indent from the call, not from the
  // list, which is why the other tests can pass "x" and no indent.
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  add_entry(list, DK_PEN_COLOR)->value.color = color_rgba(255, 0, 0, 255);
  // A test element writes the text it was given, so what is checked here is the indent and line
  // end the list puts around it.
  add_element(list, DK_LINE, "", "~{draw_line <x1=0;y1=0;x2=10;y2=10>}");
  cDrawEntries* body = add_group(list, ROLE_TEXTSHAPE, "body");
  add_entry(*body, DK_FILL_OFF);
  add_element(*body, DK_OBJECT, "", "~{object}");

  // The starting indent is two blanks. Entries stand at four and the group's entries at six, while
  // each close returns to the indent of its own head.
  EXPECT_EQ(list_text(list),
            "  ~[tooltext<group>]\r\n"
            "    ~<pencolor=[255,0,0,255]>\r\n"
            "    ~{draw_line <x1=0;y1=0;x2=10;y2=10>}\r\n"
            "    ~[foreach<group;type=TEXTSHAPE;name=body>]\r\n"
            "      ~<filloff>\r\n"
            "      ~{object}\r\n"
            "    ~]\r\n"
            "  ~]\r\n");
}

TEST(DrawListWriter, WritesEveryStyleCommandOnItsLine) {
  struct Row {
    uint8_t kind;
    const char* name;
    // Null for commands that carry no value, so it is tested before it is called.
    void (*set)(rDrawEntry&);
    // Numbers are written with four decimals and colour 0 as none. A name is quoted with its inner
    // quotes doubled, but not every command writes one: penoff, textalign and mastercomposition
    // are given names here and their lines show none.
    const char* line;
  } rows[] = {
      {DK_PEN_COLOR, "c", [](rDrawEntry& e) { e.value.color = color_rgba(1, 2, 3, 4); },
       "~<pencolor=[1,2,3,4];name=\"c\">"},
      {DK_PEN_OFF, "x", nullptr, "~<penoff>"},
      {DK_PEN_WIDTH, "w", [](rDrawEntry& e) { e.value.number = 2.5; }, "~<penwidth=2.5000;name=\"w\">"},
      {DK_PEN_WIDTH, "a \"b\"", [](rDrawEntry& e) { e.value.number = 1; },
       "~<penwidth=1.0000;name=\"a \"\"b\"\"\">"},
      {DK_PEN_JOIN, "", [](rDrawEntry& e) { e.value.keywords[0] = 1; }, "~<penjoin=ROUND>"},
      {DK_PEN_JOIN, "j", [](rDrawEntry& e) { e.value.keywords[0] = 12; }, "~<penjoin=BEVEL;name=\"j\">"},
      {DK_PEN_CAP, "", [](rDrawEntry& e) { e.value.keywords[0] = 0; }, "~<pencap=BUTT>"},
      {DK_PEN_DASH_OFF, "", nullptr, "~<pendashoff>"},
      {DK_PEN_ARROW_OFF, "", nullptr, "~<penarrowoff>"},
      {DK_FILL_RULE, "r", [](rDrawEntry& e) { e.value.keywords[0] = 1; }, "~<fillrule=EVENODD;name=\"r\">"},
      {DK_FILL_COLOR, "", [](rDrawEntry& e) { e.value.color = 0; }, "~<fillcolor=none>"},
      {DK_FILL_OFF, "", nullptr, "~<filloff>"},
      {DK_SHADOW_ON, "", nullptr, "~<shadowon>"},
      {DK_SHADOW_OFF, "", nullptr, "~<shadowoff>"},
      {DK_SHADOW_COLOR, "", [](rDrawEntry& e) { e.value.color = color_rgba(0, 0, 0, 128); },
       "~<shadowcolor=[0,0,0,128]>"},
      {DK_TEXT_COLOR, "t", [](rDrawEntry& e) { e.value.color = color_rgba(9, 9, 9, 255); },
       "~<textcolor=[9,9,9,255];name=\"t\">"},
      {DK_TEXT_ALIGN, "ta",
       [](rDrawEntry& e) {
         // Two keyword slots, the horizontal word first and the vertical one second: 3 gives
         // CENTER and 5 gives BOTTOM.
         e.value.keywords[0] = 3;
         e.value.keywords[1] = 5;
       },
       "~<textalign=[CENTER,BOTTOM]>"},
      {DK_TEXT_SPACING, "", [](rDrawEntry& e) { e.value.number = -0.25; }, "~<textspacing=-0.2500>"},
      {DK_TEXT_MODE, "t",
       [](rDrawEntry& e) {
         // The same number means a different word in each slot: 0 is FLAT in the first and LETTER
         // in the second, as it is BUTT for a pen cap. A keyword number can only be read together
         // with its kind and slot.
         e.value.keywords[0] = 0;
         e.value.keywords[1] = 0;
       },
       "~<textmode=[FLAT,LETTER];name=\"t\">"},
      {DK_SVG_COLOR, "", [](rDrawEntry& e) { e.value.color = color_rgba(10, 20, 30, 40); },
       "~<svgcolor=[10,20,30,40]>"},
      {DK_MASTER_COMPOSITION, "m", [](rDrawEntry& e) { e.value.keywords[0] = 16; },
       "~<mastercomposition=SCREEN>"},
      {DK_MASTER_ALPHA, "", [](rDrawEntry& e) { e.value.number = 0.5; }, "~<masteralpha=0.5000>"},
      {DK_DISTORTION_OFF, "", nullptr, "~<distortionoff>"},
  };
  for (const Row& row : rows) {
    // The schema for list id 0 permits no kinds, yet every row is written. Writing does not depend
    // on what the schema allows.
    cDrawEntries list(nullptr, 0, ROLE_NONE);
    rDrawEntry* entry = add_entry(list, row.kind, row.name);
    if (row.set) row.set(*entry);
    EXPECT_EQ(list_text(list, "x", ""),
              "~[x<group>]\r\n  " + std::string(row.line) + "\r\n~]\r\n")
        << int(row.kind);
  }
}

TEST(DrawListWriter, WritesGradientCommandsByTheirTargetsName) {
  cDrawEntries list(nullptr, 0, ROLE_NONE);
  // The gradient stands before the command that names it, and its name holds quotes, so the
  // command's line must double them.
  add_element(list, DK_GRADIENT, "sky \"blue\"", "~[gradient]");
  add_reference(list, DK_FILL_GRADIENT, "sky \"blue\"");
  // No entry has this name. The command is still written with the name it holds, so a reference
  // without a target survives a save.
  add_reference(list, DK_PEN_GRADIENT, "later");
  add_entry(list, DK_PEN_GRADIENT);  // no reference: nothing
  EXPECT_EQ(list_text(list, "x", ""),
            "~[x<group>]\r\n"
            "  ~[gradient]\r\n"
            "  ~<fillgradient=\"sky \"\"blue\"\"\">\r\n"
            "  ~<pengradient=\"later\">\r\n"
            "~]\r\n");
}

TEST(DrawListWriter, LeavesOutHiddenEntriesUnlessAllAreAskedFor) {
  cDrawEntries list(nullptr, 0, ROLE_NONE);
  // Hidden through show, which is what the writer looks at here.
  add_entry(list, DK_PEN_OFF)->show = 0;
  add_entry(list, DK_FILL_OFF);
  add_entry(list, DK_NONE);
  add_element(list, DK_POLYGON, "", "~{draw_polygon}");
  // A kind the writer has no line for. Like DK_NONE it yields nothing, in the full listing as
  // well, where hidden entries do appear.
  add_entry(list, 48);
  add_entry(list, DK_LINE);  // a line without its record
  // The group itself is shown while its only entry is hidden. Its head and close are written even
  // when nothing comes between them.
  cDrawEntries* group = add_group(list, ROLE_SKIPSECTION);
  add_entry(*group, DK_SHADOW_ON)->show = 0;
  list.FirstEntry()->Next()->Next()->show = 0;  // the empty entry, hidden too
  // A polygon is written like every other element, so that a save keeps it.
  EXPECT_EQ(list_text(list, "x", ""),
            "~[x<group>]\r\n"
            "  ~<filloff>\r\n"
            "  ~{draw_polygon}\r\n"
            "  ~[foreach<group;type=SKIPSECTION>]\r\n"
            "  ~]\r\n"
            "~]\r\n");
  // All of them: the hidden commands say so, as elements do in their heads.
  EXPECT_EQ(list_text(list, "x", "", "", ROLE_NONE, true),
            "~[x<group>]\r\n"
            "  ~<penoff;show=no>\r\n"
            "  ~<filloff>\r\n"
            "  ~{draw_polygon}\r\n"
            "  ~[foreach<group;type=SKIPSECTION>]\r\n"
            "    ~<shadowon;show=no>\r\n"
            "  ~]\r\n"
            "~]\r\n");
}

TEST(DrawListWriter, WritesTheGroupHeadPropertiesOfEachRole) {
  TestRoot root;
  struct Row {
    const char* name;
    uint8_t role;
    // Takes the root as well, because a radius given as a number or an expression is set against
    // it. Rows without extra properties pass null.
    void (*set)(cDrawEntries&, rSkinObject*);
    // Include and exclude appear for the clock roles and radius for N360; the TEXTSHAPE rows set
    // such values and expect them left out. A name that is one plain word stands bare, while one
    // with blanks or punctuation is quoted.
    const char* head;
  } rows[] = {
      {"", ROLE_NONE, nullptr, "~[foreach<group>]"},
      {"body", ROLE_TEXTSHAPE, nullptr, "~[foreach<group;type=TEXTSHAPE;name=body>]"},
      {"two words", ROLE_NONE, nullptr, "~[foreach<group;name=\"two words\">]"},
      {"a;b>\"c\"", ROLE_NONE, nullptr, "~[foreach<group;name=\"a;b>\"\"c\"\"\">]"},
      {"", ROLE_NONE,
       [](cDrawEntries& l, rSkinObject*) {
         // The link colour is not set here, yet it appears in the head: once the link is on, the
         // list's default colour is written with it.
         l.link = 1;
         l.link_target = "http://x.org/?a=\"1\"";
         l.info = 1;
         l.info_text = "see";
       },
       "~[foreach<group;xref=yes;href=\"http://x.org/?a=\"\"1\"\"\";lclr=[153,204,255,100];xnfo=yes;info=\"see\">]"},
      {"", ROLE_H360,
       [](cDrawEntries& l, rSkinObject*) {
         // Only the texts are set, not the hour bits, so the head is shown to come from the texts
         // as they stand.
         l.include_text = "3,6,9,12";
         l.exclude_text = "6";
       },
       "~[foreach<group;type=H360;include=[3,6,9,12];exclude=[6]>]"},
      {"", ROLE_M360, [](cDrawEntries& l, rSkinObject*) { l.exclude_text = "1,2"; },
       "~[foreach<group;type=M360;exclude=[1,2]>]"},
      {"", ROLE_TEXTSHAPE, [](cDrawEntries& l, rSkinObject*) { l.include_text = "1"; },
       "~[foreach<group;type=TEXTSHAPE>]"},
      {"", ROLE_N360, [](cDrawEntries& l, rSkinObject* r) { l.SetRadiusNumber(r, 120.5); },
       "~[foreach<group;type=N360;radius=120.5>]"},
      {"", ROLE_N360, [](cDrawEntries& l, rSkinObject* r) { l.SetRadius("scdx/2-10", r, nullptr); },
       "~[foreach<group;type=N360;radius=\"scdx / 2 - 10\">]"},
      {"", ROLE_N360, [](cDrawEntries& l, rSkinObject* r) { l.SetRadius("Bad \"r\"", r, nullptr); },
       "~[foreach<group;type=N360;radius=\"Bad \"\"r\"\"\">]"},
      {"", ROLE_N360, [](cDrawEntries& l, rSkinObject*) { l.radius = std::make_unique<rAValue>(); },
       "~[foreach<group;type=N360>]"},
      {"", ROLE_TEXTSHAPE, [](cDrawEntries& l, rSkinObject* r) { l.SetRadiusNumber(r, 5); },
       "~[foreach<group;type=TEXTSHAPE>]"},
  };
  for (const Row& row : rows) {
    // The list is made with the row's role and the same role is passed to the writer below. Keep
    // the two equal, or the head's type and the properties that depend on the role could disagree.
    cDrawEntries list(nullptr, DK_GROUP, row.role);
    if (row.set) row.set(list, &root);
    EXPECT_EQ(list_text(list, "foreach", "", row.name, row.role), std::string(row.head) + "\r\n~]\r\n")
        << row.head;
  }
}

TEST(DrawListWriter, GroupNamesAndQuotedTextsReadBackAsWritten) {
  cDrawEntries list(nullptr, 0, ROLE_NONE);
  cDrawEntries* group = add_group(list, ROLE_NONE, "a \"b\";c>");
  // The name has quotes of its own, so this covers a command's name as the group above covers a
  // head's.
  add_entry(*group, DK_PEN_WIDTH, "w \"1\"")->value.number = 1;
  const std::string text = list_text(list, "x", "");
  // The text goes through a parser apart from the writer. Comparing strings alone would not show
  // whether a name with a quote, a semicolon or a closing bracket still reads as one value.
  const std::string dump = zef_test::zodizero_parse(text);
  // The markup doubles a quote while the dump puts a backslash before it, hence the different
  // spelling of the same name.
  EXPECT_NE(dump.find("struct foreach <group; name=\"a \\\"b\\\";c>\">"), std::string::npos) << dump;
  EXPECT_NE(dump.find("span <penwidth=1.0; name=\"w \\\"1\\\"\">"), std::string::npos) << dump;
  // Names could be found in a dump that also reports trouble elsewhere, so the absence of errors
  // is checked separately.
  EXPECT_EQ(dump.find("error"), std::string::npos) << dump;
}

// ---- group events ----

TEST(DrawLists, GroupNamesDesignateEvents) {
  struct Row {
    const char* name;
    uint8_t kind;
    // Set by a name ending in _all, as rest is by _rest. Both leave the event kind at EVENT_NONE,
    // and the word before them is not kept as an event name.
    uint8_t all;
    uint8_t rest;
    // The word before the event part, in capitals: tea_hours_before gives TEA. The prefix event_
    // stands for no particular name and leaves it empty. A missing prefix, as in _before, or one
    // of two words, as in a_b_before, makes no event at all.
    const char* event;
  } rows[] = {
      {"", EVENT_NONE, 0, 0, ""},
      {"clock_alarm", EVENT_CLOCK_ALARM, 0, 0, ""},
      {"Event_Alarm  ", EVENT_ALARM, 0, 0, ""},
      {"event_before", EVENT_BEFORE, 0, 0, ""},
      {"event_hours_before", EVENT_HOURS_BEFORE, 0, 0, ""},
      {"event_hours_after", EVENT_HOURS_AFTER, 0, 0, ""},
      {"event_after", EVENT_AFTER, 0, 0, ""},
      {"event_all", EVENT_NONE, 1, 0, ""},
      {"event_rest", EVENT_NONE, 0, 1, ""},
      {"lunch_hours_after", EVENT_HOURS_AFTER, 0, 0, "LUNCH"},
      {"Lunch_before", EVENT_BEFORE, 0, 0, "LUNCH"},
      {"tea_hours_before", EVENT_HOURS_BEFORE, 0, 0, "TEA"},
      {"tea_after", EVENT_AFTER, 0, 0, "TEA"},
      {"x_all", EVENT_NONE, 1, 0, ""},
      {"x_rest", EVENT_NONE, 0, 1, ""},
      {"a_b_before", EVENT_NONE, 0, 0, ""},
      {"x_lunch", EVENT_NONE, 0, 0, ""},
      {"_before", EVENT_NONE, 0, 0, ""},
      {"lunch_", EVENT_NONE, 0, 0, ""},
      {"plain", EVENT_NONE, 0, 0, ""},
  };
  // One list serves every row, since the point is also that a new name clears what the old one
  // set.
  cDrawEntries list(nullptr, DK_GROUP, ROLE_NONE);
  for (const Row& row : rows) {
    list.SetEvent("tea_before");  // what each name replaces
    // The call before it left kind EVENT_BEFORE and name TEA. The row "plain" passes only if both
    // are reset, even though that name designates nothing.
    list.SetEvent(row.name);
    EXPECT_EQ(list.event_kind, row.kind) << row.name;
    EXPECT_EQ(list.event_all, row.all) << row.name;
    EXPECT_EQ(list.event_rest, row.rest) << row.name;
    EXPECT_EQ(list.event_name, row.event) << row.name;
  }
}

// ---- hours and minutes ----

TEST(DrawLists, HourAndMinuteSetsReadAndWriteTheirTexts) {
  struct Row {
    const char* text;
    // False for a number out of range, an empty member between commas, a leading comma or a
    // foreign character. Empty text and a single trailing comma are accepted.
    bool read;
    // What was read before the fault stays in the set: "1,,2" fails and leaves hour 1. Blanks are
    // dropped before the digits are joined, so "1 2" is hour 12 and not hours 1 and 2.
    uint16_t hours;
  } rows[] = {
      {"1, 2,12", true, 1 << 1 | 1 << 2 | 1 << 12},
      {"", true, 0},
      {"  ", true, 0},
      {"3,6,9,12", true, 1 << 3 | 1 << 6 | 1 << 9 | 1 << 12},
      {"1 2", true, 1 << 12},
      {"5,", true, 1 << 5},
      {"1,,2", false, 1 << 1},
      {",1", false, 0},
      {"1;2", false, 0},
      {"13", false, 0},
      {"0", false, 0},
      {"4,99999999999999999999999", false, 1 << 4},
      {"-1", false, 0},
  };
  for (const Row& row : rows) {
    // Starts with every bit on, so a reader that only added bits would fail, the empty text
    // included.
    uint16_t set = 0xFFFF;
    EXPECT_EQ(hour_set_from_text(row.text, set), row.read) << row.text;
    // Compared after failures too, because a caller that ignores the answer still receives a
    // changed set.
    EXPECT_EQ(set, row.hours) << row.text;
  }
  EXPECT_EQ(hour_set_to_text(1 << 1 | 1 << 5 | 1 << 12), "1,5,12");
  // A complete set is written as no text, which is how a group head without an include stands for
  // all hours. One missing hour is enough for the full list, as the next check shows.
  EXPECT_EQ(hour_set_to_text(cnAllHours), "");
  EXPECT_EQ(hour_set_to_text(cnAllHours & ~(1 << 7)), "1,2,3,4,5,6,8,9,10,11,12");

  uint64_t minutes = 0;
  // The order in the text does not matter: each number sets its own bit, and writing the set back
  // gives them ascending.
  EXPECT_TRUE(minute_set_from_text("60, 1,30", minutes));
  EXPECT_EQ(minutes, uint64_t(1) << 60 | uint64_t(1) << 1 | uint64_t(1) << 30);
  EXPECT_EQ(minute_set_to_text(minutes), "1,30,60");
  // 61 is one past the last minute. The full hour after 59 is counted as 60, so 60 itself was
  // accepted above.
  EXPECT_FALSE(minute_set_from_text("61", minutes));
  EXPECT_EQ(minute_set_to_text(cnAllMinutes), "");
}

// ---- lookups ----

// A list: line "a", group "g" (TEXTSHAPE) holding circle "b" (HOUR) and object "t"
// (THUMBBOX), then an unnamed circle of role HOUR, a circle "B" and an object of THUMBBOX.
class Lookups : public ::testing::Test {
protected:
  Lookups() {
    line = add_entry(list, DK_LINE, "a");
    group_entry = add_entry(list, DK_GROUP, "g", ROLE_TEXTSHAPE);
    // The nested list hangs on the entry and goes with it when the fixture's list is destroyed, so
    // the tests must not delete it. Its parent is the fixture's list.
    group_entry->value.list = new cDrawEntries(&list, DK_GROUP, ROLE_TEXTSHAPE);
    inner_circle = add_entry(*group_entry->value.list, DK_CIRCLE, "b", ROLE_HOUR);
    inner_object = add_entry(*group_entry->value.list, DK_OBJECT, "t", ROLE_THUMBBOX);
    unnamed_circle = add_entry(list, DK_CIRCLE, "", ROLE_HOUR);
    // Capital and trailing blanks are deliberate: the tests find this entry as "b", the same name
    // the circle in the group has.
    outer_circle = add_entry(list, DK_CIRCLE, "B  ", ROLE_NONE);
    outer_object = add_entry(list, DK_OBJECT, "", ROLE_THUMBBOX);
  }
  cDrawEntries list{nullptr, '7', ROLE_NONE};
  // Plain pointers into the lists, owned by them. They are taken while entries are still being
  // appended, so they rely on an entry keeping its address as its list grows.
  rDrawEntry *line, *group_entry, *inner_circle, *inner_object, *unnamed_circle, *outer_circle, *outer_object;
};

TEST_F(Lookups, FindByNameInOneListOrDepthFirst) {
  EXPECT_EQ(entry_find_by_name(&list, "A"), line);
  // The search in one list does not enter the group, so the later circle is found although the
  // group's "b" stands before it. For the same reason "t" gives null below.
  EXPECT_EQ(entry_find_by_name(&list, "b"), outer_circle);
  EXPECT_EQ(entry_find_by_name(&list, "t"), nullptr);
  // An empty or blank name matches nothing, although the list has entries without a name.
  // Otherwise the first unnamed entry would be taken for a hit.
  EXPECT_EQ(entry_find_by_name(&list, ""), nullptr);
  EXPECT_EQ(entry_find_by_name(&list, "  "), nullptr);
  EXPECT_EQ(entry_find_by_name(nullptr, "a"), nullptr);
  // The group is entered when it is reached, so its circle comes before the circle "B" that
  // follows the group.
  EXPECT_EQ(entry_find_by_name_deep(&list, "b"), inner_circle);
  EXPECT_EQ(entry_find_by_name_deep(&list, "T"), inner_object);
  EXPECT_EQ(entry_find_by_name_deep(&list, "g"), group_entry);
  EXPECT_EQ(entry_find_by_name_deep(&list, ""), nullptr);
}

TEST_F(Lookups, FindByKindAndRole) {
  // ROLE_ANY takes the first circle of the list itself, whatever its role. ROLE_NONE is no
  // wildcard: it passes over the circle of role HOUR and finds the one without a role.
  EXPECT_EQ(draw_entry_find(&list, DK_CIRCLE, ROLE_ANY), unnamed_circle);
  EXPECT_EQ(draw_entry_find(&list, DK_CIRCLE, ROLE_NONE), outer_circle);
  EXPECT_EQ(draw_entry_find(&list, DK_OBJECT, ROLE_THUMBBOX), outer_object);
  EXPECT_EQ(draw_entry_find(&list, DK_RECTANGLE, ROLE_ANY), nullptr);

  // Two circles have role HOUR. Without the flag the one in the group is returned, as it comes
  // first in depth order; with the flag the one in the list itself is.
  EXPECT_EQ(entry_find_deep(&list, DK_CIRCLE, ROLE_HOUR, false), inner_circle);
  EXPECT_EQ(entry_find_deep(&list, DK_CIRCLE, ROLE_HOUR, true), unnamed_circle);
  EXPECT_EQ(entry_find_deep(&list, DK_GROUP, ROLE_TEXTSHAPE, false), group_entry);
  // In the deep search ROLE_ANY is not a wildcard: circles exist at both levels and none is
  // returned.
  EXPECT_EQ(entry_find_deep(&list, DK_CIRCLE, ROLE_ANY, false), nullptr);

  // Looks inside groups, so it returns the object in the group, while draw_entry_find above, with
  // the same role, returned the outer one.
  EXPECT_EQ(object_find_by_role(&list, ROLE_THUMBBOX), inner_object);
  EXPECT_EQ(object_find_by_role(&list, ROLE_ROUTER), nullptr);
}

// ---- entry operations ----

TEST(DrawEntries, NamesSetTheHiddenAndConditionalFlags) {
  struct Row {
    const char* name;
    uint8_t hidden;
    uint8_t conditional;
  } rows[] = {{"hidden_x", 1, 0}, {"Hidden_", 1, 0}, {"hidden", 0, 0}, {"iftrue_a_b", 0, 1},
              {"IFTRUE_c", 0, 1}, {"x_hidden_", 0, 0}, {"", 0, 0}};
  // The same entry takes every name, so each call must also clear flags: "hidden" has no
  // underscore and must undo what "Hidden_" set just before it.
  rDrawEntry entry;
  for (const Row& row : rows) {
    entry.SetName(row.name);
    EXPECT_EQ(entry.hidden, row.hidden) << row.name;
    EXPECT_EQ(entry.conditional, row.conditional) << row.name;
  }
}

TEST(DrawEntries, ListsFreeWhatTheirEntriesOwn) {
  // Raised by each test element when it is destroyed; the count tells a missed release from a
  // double one.
  int freed = 0;
  {
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    add_element(list, DK_LINE, "", "", &freed);
    cDrawEntries* group = add_group(list, ROLE_NONE);
    add_element(*group, DK_PATH, "", "", &freed);
    // Two groups deep, so the release has to go down through nested lists and not only through the
    // first level.
    add_element(*add_group(*group, ROLE_NONE), DK_SVG, "", "", &freed);
    add_reference(list, DK_PEN_GRADIENT, "x");
    // Hit tests and recorded outlines go with their entries and lists (the sanitizer build
    // finds one left behind).
    list.EntryAt(2)->hit = new cHitTest;
    list.EntryAt(2)->paths = new cPathGroup;
    // The list's own hit test is held by a unique_ptr, unlike the raw pointers of the entries,
    // which the entry's release has to delete.
    group->group_hit = std::make_unique<cHitTest>();
    rDrawEntry* entry = list.EntryAt(1);
    entry->hit = new cHitTest;
    entry->paths = new cPathGroup;
    // Releases what the entry owns and resets it, but leaves it linked in the list, as the check
    // of Next() below shows. The pointers must become null, since the list releases its entries
    // again at the end of the scope.
    cDrawEntries::FreeEntry(*entry);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(entry->kind, DK_NONE);
    EXPECT_EQ(entry->value.element, nullptr);
    EXPECT_EQ(entry->hit, nullptr);
    EXPECT_EQ(entry->paths, nullptr);
    EXPECT_EQ(entry->Next(), list.EntryAt(2));
  }
  // One element was freed by hand and the two in the groups by the list. A second release of the
  // first would make it 4.
  EXPECT_EQ(freed, 3);
}

TEST(DrawEntries, CopyEntryMovesElementsAndCopiesInlineValues) {
  cDrawEntries list(nullptr, 0, ROLE_NONE);
  TestElement* element = add_element(list, DK_PEN_ARROWS, "hidden_arrows");
  rDrawEntry* source = list.FirstEntry();
  source->container_key = 7;
  rDrawEntry* destination = list.AppendEntry();
  // The element pointer is moved and the source is left with null. Were both to keep it, the list
  // would free the same element twice. Name, kind, key and flags are carried to the destination.
  cDrawEntries::CopyEntry(*destination, *source);
  EXPECT_EQ(destination->value.element, element);
  EXPECT_EQ(source->value.element, nullptr);
  EXPECT_EQ(destination->name, "hidden_arrows");
  EXPECT_EQ(destination->kind, DK_PEN_ARROWS);
  EXPECT_EQ(destination->container_key, 7u);
  EXPECT_EQ(destination->hidden, 1);
  EXPECT_EQ(destination->has_routines, 1);

  rDrawEntry* align = add_entry(list, DK_TEXT_ALIGN);
  align->value.keywords[0] = 3;
  align->value.keywords[1] = 4;
  rDrawEntry* copy = list.AppendEntry();
  cDrawEntries::CopyEntry(*copy, *align);
  EXPECT_EQ(copy->value.keywords[0], 3);
  EXPECT_EQ(copy->value.keywords[1], 4);
  // A value held inside the entry owns nothing, so it is copied and the source keeps its own.
  EXPECT_EQ(align->value.keywords[1], 4);
}

TEST(DrawEntries, SwapEntriesKeepsReferencesArrowRecordsAndOwners) {
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  TestElement* gradient = add_element(list, DK_GRADIENT, "g");
  TestElement* line = add_element(list, DK_LINE, "hidden_line");
  // A reference knows its target by name and also keeps a pointer to the target's entry. The swap
  // has to put that pointer right, since entries exchange contents while staying in place.
  rObjRefByName* fill = add_reference(list, DK_FILL_GRADIENT, "g");
  rObjRefByName* to_line = add_reference(list, DK_PEN_GRADIENT, "hidden_line");
  TestElement* arrows = add_element(list, DK_PEN_ARROWS, "");
  TestElement* object = add_element(list, DK_OBJECT, "box");
  // Entries in order: gradient, line, the two references, arrows, object. EntryAt counts from 1,
  // so a is the gradient's place and b the line's.
  rDrawEntry* a = list.EntryAt(1);
  rDrawEntry* b = list.EntryAt(2);

  auto* hit = new cHitTest;
  a->hit = hit;
  list.SwapEntries(*a, *b);
  // The hit test belongs to the place and not to the content, so it stays with a while kind,
  // element, name and flags change sides.
  EXPECT_EQ(a->hit, hit);
  EXPECT_EQ(b->hit, nullptr);
  EXPECT_EQ(a->kind, DK_LINE);
  EXPECT_EQ(a->value.element, line);
  EXPECT_EQ(a->hidden, 1);
  EXPECT_EQ(b->kind, DK_GRADIENT);
  EXPECT_EQ(b->value.element, gradient);
  EXPECT_EQ(b->hidden, 0);
  // The gradient now stands at b, so the reference to it must follow; the one to the line goes to
  // a in the same way. Without this both would point to the wrong kind of entry.
  EXPECT_EQ(fill->entry, b);
  EXPECT_EQ(fill->Target(), b);
  EXPECT_EQ(to_line->entry, a);

  rDrawEntry* arrows_entry = list.EntryAt(5);
  rDrawEntry* object_entry = list.EntryAt(6);
  list.SwapEntries(*arrows_entry, *object_entry);
  EXPECT_EQ(object_entry->kind, DK_PEN_ARROWS);
  EXPECT_EQ(object_entry->value.element, arrows);
  EXPECT_EQ(arrows_entry->kind, DK_OBJECT);
  EXPECT_EQ(arrows_entry->name, "box");
  // An element that knows the entry holding it must be told of its new place, or its owner would
  // point to the entry that now holds the arrows.
  EXPECT_EQ(object->owner, arrows_entry);

  // Swapping an entry with itself must change nothing. An exchange that emptied one side before
  // filling it from the other would lose the element here.
  list.SwapEntries(*a, *a);
  EXPECT_EQ(a->value.element, line);
}

TEST(DrawEntries, ElementOperationsReachTheirKinds) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  TestElement* path = add_element(list, DK_PATH);
  TestElement* pen_dash = add_element(list, DK_PEN_DASH);
  cDrawEntries* hours = add_group(list, ROLE_N360);
  hours->SetRadius("scdx/2", &root, nullptr);
  rDrawEntry* matrix = add_entry(list, DK_MATRIX, "m");

  // All three operations go to every entry, including the matrix, which has no test element, and
  // the group. Callers need not check the kind first.
  for (rDrawEntry* entry = list.FirstEntry(); entry; entry = entry->Next()) {
    entry_reset_expressions(&list, entry);
    entry_reparse(&list, entry, &root, &list);
    entry_rebind_transform(&list, entry, matrix);
  }
  EXPECT_EQ(path->resets, 1);
  EXPECT_EQ(path->reparses, 1);
  EXPECT_EQ(path->matrix, matrix);
  // The pen dash gets no reset and no matrix although it holds an element: the kind decides
  // whether an operation is passed on.
  EXPECT_EQ(pen_dash->resets, 0);
  EXPECT_EQ(pen_dash->matrix, nullptr);
  // A group has no element of its own to receive the calls. Its radius still gives half of the
  // default width of 350 after being reset and parsed again.
  EXPECT_EQ(hours->radius->Value(), 175);
}

TEST(DrawLists, SchemasFollowTheListAndTheGroupRole) {
  const rDrawListSchema text_tool = draw_list_schema('5', ROLE_NONE);
  // The sets are bit masks, compared whole, so a kind or role added to a schema by mistake fails
  // as surely as one left out.
  EXPECT_EQ(text_tool.once_kinds, kind_bit(DK_SHAPE_MERGE));
  EXPECT_EQ(text_tool.kinds, kind_range(1, 42));
  EXPECT_EQ(text_tool.once_group_roles, role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_NUMBERING) | role_bit(ROLE_ROUTER));
  EXPECT_EQ(text_tool.once_object_roles, role_bit(ROLE_THUMBBOX));

  const rDrawListSchema hours = draw_list_schema(DK_GROUP, ROLE_N360);
  // A schema of a group depends on its role as well as on DK_GROUP: an N360 group takes objects,
  // but no origin and no further groups.
  EXPECT_FALSE(hours.kinds & kind_bit(DK_ORIGIN));
  EXPECT_FALSE(hours.kinds & kind_bit(DK_GROUP));
  EXPECT_TRUE(hours.kinds & kind_bit(DK_OBJECT));
  EXPECT_EQ(hours.object_roles, role_bit(ROLE_HOUR));

  EXPECT_EQ(draw_list_schema(DK_GROUP, ROLE_COUNTDOWN).once_kinds, kind_bit(DK_SVG_DIGITS));
  // Read from a list and not from the function, to show that a new list takes the schema of its id
  // and role by itself.
  EXPECT_EQ(cDrawEntries(nullptr, DK_GROUP, ROLE_AMPM).schema.object_roles, role_bit(ROLE_AM) | role_bit(ROLE_PM));
  const rDrawListSchema none = draw_list_schema(DK_GROUP, ROLE_HOUR);
  // Joined by OR, the masks give 0 only if each of them is 0, so one check covers them all: a
  // group of this role permits nothing.
  EXPECT_EQ(none.kinds | none.once_kinds | none.group_roles | none.object_roles | none.once_object_roles, 0u);
  EXPECT_EQ(draw_list_schema(0, ROLE_NONE).kinds, 0u);
}

TEST(DrawLists, NewListsHaveTheirDefaults) {
  cDrawEntries list(nullptr, '6', ROLE_NONE);
  EXPECT_EQ(list.selected, 1);
  EXPECT_EQ(list.link_color, color_rgba(153, 204, 255, 100));
  // Appending gives an entry that is ready for use: shown, ok and of no kind yet.
  rDrawEntry* entry = list.AppendEntry();
  EXPECT_EQ(entry->show, 1);
  EXPECT_EQ(entry->isok, 1);
  EXPECT_EQ(entry->kind, DK_NONE);
  // Initialising alone leaves show at 0, unlike appending. Code that initialises an entry again
  // has to set show itself, or the writer leaves the entry out.
  cDrawEntries::InitEntry(*entry);
  EXPECT_EQ(entry->show, 0);
}

}  // namespace
