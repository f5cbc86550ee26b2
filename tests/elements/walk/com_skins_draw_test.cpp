// The drawing walk: which entries it draws under show, hidden, role filters, groups and
// their conditions, shadow limits and merge passes; what definitions leave behind; and the
// list being drawn around groups.
#include "elements/walk/com_skins_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins_variable.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/text/zef_font.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::add_counting;
using zef_test::Canvas;
using zef_test::CountingElement;

// Each test builds a small entry list, by hand or from mark-up, prepares a tool root on an
// in-memory canvas, walks the list and then checks what was left behind. Hand-built lists hold
// counting elements, so the checks read call counts and the list seen at the moment of drawing;
// mark-up lists hold real elements, so the checks read renderer state or pixels. The order is
// fixed: lists are made first, the root is prepared with its surface next, and the walk comes
// last. Much of the expected behaviour turns on the role filter, a bit set in which having no role
// is a bit of its own, and this constant admits just that bit.
constexpr sDrawRoles cnNoRole = role_bit(ROLE_NONE);

// A text tool with an empty list, prepared on a canvas.
struct Tool {
  // NewLists has to run before List() is dereferenced. The 100 and 200 are the shadow level and
  // the shadow limit, so shadows pass by default; a test that needs other values prepares the tool
  // again.
  Tool() {
    tool.NewLists();
    tool.PrepareToolDrawing(&canvas.rs, nullptr, nullptr, nullptr, 100, 200, false, 0);
  }
  cDrawEntries& List() { return *tool.List(); }

  // Declared before the tool so that it is destroyed after it: the tool is given the address of
  // this canvas's renderer.
  Canvas canvas;
  rSkinToolText tool;
};

// Three gates decide independently. Draw-all overrides a cleared show flag but not a name starting
// with "hidden", and an entry without a role still needs the no-role bit in the filter.
TEST(DrawWalk, ShowHiddenAndRoleFilters) {
  struct Row {
    const char* name;
    uint8_t show;
    const char* entry_name;
    uint8_t role;
    sDrawRoles filter;
    bool draw_all;
    int draws;
  };
  const Row rows[] = {
      {"shown", 1, "", ROLE_NONE, cnNoRole, false, 1},
      {"not shown", 0, "", ROLE_NONE, cnNoRole, false, 0},
      {"not shown, draw-all", 0, "", ROLE_NONE, cnNoRole, true, 1},
      {"hidden", 1, "hidden_a", ROLE_NONE, cnNoRole, false, 0},
      {"hidden, draw-all", 1, "hidden_a", ROLE_NONE, cnNoRole, true, 0},
      {"a role outside {no role}", 1, "", ROLE_SHAPE, cnNoRole, false, 0},
      {"a role inside the filter", 1, "", ROLE_SHAPE, cnNoRole | role_bit(ROLE_SHAPE), false, 1},
      {"no role outside the filter", 1, "", ROLE_NONE, role_bit(ROLE_SHAPE), false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Tool t;
    CountingElement* element = add_counting(t.List(), DK_LINE, row.role, row.entry_name);
    // add_counting leaves show at the value the list gave the new entry, so the row's value has to
    // be written afterwards.
    t.List().FirstEntry()->show = row.show;
    draw_display_list(&t.tool, &t.List(), row.filter, row.draw_all);
    EXPECT_EQ(element->draws, row.draws);
    // Hit recording is off in this tool, so the walk must go through Draw and leave DrawHit alone.
    EXPECT_EQ(element->hits, 0);
  }
}

// Definitions such as dashes and gradients count as drawn, because the walk calls their Draw to
// put them into effect. The last four kinds get no call on their element even though one is
// attached.
TEST(DrawWalk, DrawablesOfEveryKindAndWhatDrawsNothing) {
  struct Row {
    uint8_t kind;
    int draws;
  };
  const Row rows[] = {{DK_LINE, 1},      {DK_CIRCLE, 1},     {DK_RECTANGLE, 1},  {DK_POLYGON, 1},
                      {DK_PATH, 1},      {DK_STRING, 1},     {DK_IMAGE, 1},      {DK_SVG, 1},
                      {DK_SVG_DIGITS, 1}, {DK_PEN_DASH, 1},  {DK_PEN_ARROWS, 1}, {DK_GRADIENT, 1},
                      {DK_SHAPE_MERGE, 1}, {DK_LENS_MERGE, 0}, {DK_EMBEDDED, 0},  {DK_EVENT, 0},
                      {DK_OBJECT, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.kind));
    Tool t;
    CountingElement* element = add_counting(t.List(), row.kind);
    draw_display_list(&t.tool, &t.List(), cnNoRole, false);
    // Total adds draws and hits, so a zero also rules out a call by way of DrawHit.
    EXPECT_EQ(element->Total(), row.draws);
  }
}

// With recording on, a drawable goes through DrawHit with a hit test stored in its entry, while a
// definition still goes through Draw. The stored pointer must survive both a second walk and
// clear_hit_tests, so code holding it need not fetch it again.
TEST(DrawWalk, RecordingHitsGivesEachDrawableItsOwnHitTestOnce) {
  Tool t;
  t.tool.hit_recording = 1;
  CountingElement* line = add_counting(t.List(), DK_LINE);
  CountingElement* dash = add_counting(t.List(), DK_PEN_DASH);
  draw_display_list(&t.tool, &t.List(), cnNoRole, false);
  rDrawEntry* entry = t.List().FirstEntry();
  ASSERT_NE(entry->hit, nullptr);
  EXPECT_EQ(line->hits, 1);
  EXPECT_EQ(line->hit, entry->hit);
  // Definitions draw, also while hits are recorded, and get no hit test.
  EXPECT_EQ(dash->draws, 1);
  EXPECT_EQ(entry->Next()->hit, nullptr);

  cHitTest* first = entry->hit;
  draw_display_list(&t.tool, &t.List(), cnNoRole, false);
  EXPECT_EQ(entry->hit, first);  // made once, reused
  clear_hit_tests(&t.tool, &t.List());
  EXPECT_EQ(entry->hit, first);
}

// A group's role decides twice: the current filter must admit the group, and the role then selects
// the filter for its contents. That is why TEXTSHAPE is entered from the top list but not from
// inside SKIPSECTION, whose contents are limited to entries without a role.
TEST(DrawWalk, GroupsByRoleAndCondition) {
  struct Row {
    const char* name;
    uint8_t outer_role;  // ROLE_ANY: no outer group
    uint8_t group_role;
    const char* group_name;
    uint8_t inner_role;
    int draws;
  };
  const Row rows[] = {
      {"a group without role", ROLE_ANY, ROLE_NONE, "", ROLE_NONE, 0},
      {"TEXTSHAPE walks SHAPE", ROLE_ANY, ROLE_TEXTSHAPE, "", ROLE_SHAPE, 1},
      {"TEXTSHAPE walks TEXTBOX", ROLE_ANY, ROLE_TEXTSHAPE, "", ROLE_TEXTBOX, 1},
      {"TEXTSHAPE skips ROUTER", ROLE_ANY, ROLE_TEXTSHAPE, "", ROLE_ROUTER, 0},
      {"SKIPSECTION walks no role", ROLE_ANY, ROLE_SKIPSECTION, "", ROLE_NONE, 1},
      {"SKIPSECTION skips SHAPE", ROLE_ANY, ROLE_SKIPSECTION, "", ROLE_SHAPE, 0},
      {"TEXTSHAPE inside SKIPSECTION", ROLE_SKIPSECTION, ROLE_TEXTSHAPE, "", ROLE_NONE, 0},
      {"iftrue_lamp_on is drawn", ROLE_ANY, ROLE_TEXTSHAPE, "iftrue_lamp_on", ROLE_NONE, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Tool t;
    cDrawEntries* parent = &t.List();
    // ROLE_ANY serves here as a marker for "no outer group" and is never given to a group.
    if (row.outer_role != ROLE_ANY) parent = zef_test::add_group(t.List(), row.outer_role);
    cDrawEntries* group = zef_test::add_group(*parent, row.group_role, row.group_name);
    CountingElement* element = add_counting(*group, DK_LINE, row.inner_role);
    // The walk starts with the text tool's own filter; what applies deeper down comes from the
    // groups passed on the way.
    draw_display_list(&t.tool, &t.List(), tool_role_filter(TOOL_TEXT), false);
    EXPECT_EQ(element->draws, row.draws);
  }
}

// A root whose FindImageEntry answers from a list of its own, to reach the condition.
class ConditionRoot : public rSkinToolText {
public:
  // Counting the calls makes it visible whether a condition was answered from the entry or by a
  // new look-up.
  rDrawEntry* FindImageEntry(std::string_view name) override {
    ++lookups;
    return entry_find_by_name(&names, name);
  }
  // Kept apart from the root's own list, so the variables are reached through FindImageEntry and
  // not by being neighbours of the group.
  cDrawEntries names{nullptr, 0, ROLE_NONE};
  int lookups = 0;
};

// A group is held back just when the look-up yields a value variable equal to 0. A missing
// variable or one holding text leaves the group drawn, so a wrong name shows the group and does
// not hide it.
TEST(DrawWalk, AConditionIsAValueVariableFoundOnce) {
  struct Row {
    const char* variable;  // mark-up of the variable the group iftrue_lamp_on names
    bool holds;
  };
  // For the group iftrue_lamp_on the variable is iftrue_lamp, prefix included: a variable named
  // plain lamp with value 0 does not match, and the group holds.
  const Row rows[] = {{"~<#iftrue_lamp=1>", true},
                      {"~<#iftrue_lamp=0>", false},
                      {"~<#iftrue_lamp:text=\"text\">", true},
                      {"~<#lamp=0>", true},
                      {"", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.variable);
    ConditionRoot root;
    const zef_test::TreeRead read =
        zef_test::read_tree(root, root.names, zef_test::body(row.variable));
    ASSERT_TRUE(read.answer) << read.tag;
    root.NewLists();
    cDrawEntries* group = zef_test::add_group(*root.List(), ROLE_TEXTSHAPE, "iftrue_lamp_on");
    rDrawEntry* entry = root.List()->FirstEntry();
    EXPECT_EQ(entry_condition_holds(entry, &root), row.holds);
    // The repeated call is deliberate: it must give the same answer, and it is what separates a
    // kept condition from a fresh look-up in the count below. A text or missing variable is not
    // kept, so those rows reach 2.
    EXPECT_EQ(entry_condition_holds(entry, &root), row.holds);
    // A value variable is kept in the entry and not looked up again.
    EXPECT_EQ(root.lookups, entry->condition ? 1 : 2);
    (void)group;
  }
  // A group that is not conditional holds without a look-up.
  ConditionRoot root;
  // A fresh root starts its look-up count at 0, so the final check shows that the name lamp_on
  // never led to FindImageEntry.
  root.NewLists();
  zef_test::add_group(*root.List(), ROLE_TEXTSHAPE, "lamp_on");
  EXPECT_TRUE(entry_condition_holds(root.List()->FirstEntry(), &root));
  EXPECT_EQ(root.lookups, 0);
}

// Numbering and router groups pass a second gate besides the role filter. A text tool answers from
// its two properties, the magnifier walks router groups but not numbering, and the type tool walks
// neither.
TEST(DrawWalk, NumberingAndRouterGroupsPerTool) {
  struct Row {
    const char* name;
    std::unique_ptr<rSkinSingleRoot> (*make)();
    uint8_t show_numbering, show_router;
    int numbering, router;
  };
  // These lambdas capture nothing, so the unary plus in the rows turns them into plain function
  // pointers, and each row can build a new root of its own class.
  auto text = [] { return std::unique_ptr<rSkinSingleRoot>(new rSkinToolText); };
  auto magnifier = [] { return std::unique_ptr<rSkinSingleRoot>(new rSkinToolMagnifier); };
  auto type = [] { return std::unique_ptr<rSkinSingleRoot>(new rSkinToolShape(TYPE_TOOL_SHAPE)); };
  const Row rows[] = {
      {"text tool", +text, 1, 1, 1, 1},       {"text tool without numbering", +text, 0, 1, 0, 1},
      {"text tool without router", +text, 1, 0, 1, 0}, {"magnifier", +magnifier, 1, 1, 0, 1},
      {"type tool", +type, 1, 1, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Canvas canvas;
    std::unique_ptr<rSkinSingleRoot> root = row.make();
    // The two properties are set through the text tool's type, so a root that fails the cast is
    // left as its constructor made it.
    if (auto* t = dynamic_cast<rSkinToolText*>(root.get())) {
      t->show_numbering = row.show_numbering;
      t->show_router = row.show_router;
    }
    root->NewLists();
    CountingElement* numbering = add_counting(*zef_test::add_group(*root->List(), ROLE_NUMBERING), DK_LINE);
    CountingElement* router = add_counting(*zef_test::add_group(*root->List(), ROLE_ROUTER), DK_LINE);
    root->PrepareToolDrawing(&canvas.rs, nullptr, nullptr, nullptr, 100, 200, false, 0);
    // The group filter is the walk's: give every root both roles so that only the
    // properties decide.
    draw_display_list(root.get(), root->List(), cnNoRole | role_bit(ROLE_NUMBERING) | role_bit(ROLE_ROUTER), false);
    EXPECT_EQ(numbering->draws, row.numbering);
    EXPECT_EQ(router->draws, row.router);
  }
}

// The comparison includes equality: level 200 against limit 100 draws nothing, 100 against 200
// draws, and 0 against 0 still draws.
TEST(DrawWalk, ShadowsApplyUpToTheLimit) {
  struct Row {
    int32_t level, limit;
    int draws;
  };
  const Row rows[] = {{200, 100, 0}, {100, 200, 1}, {0, 0, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.level << " " << row.limit);
    Tool t;
    // Replaces the level and limit set by the Tool constructor and must come before the walk,
    // which takes them from the tool.
    t.tool.PrepareToolDrawing(&t.canvas.rs, nullptr, nullptr, nullptr, row.level, row.limit, false, 0);
    CountingElement* shadow = add_counting(t.List(), DK_SHADOW);
    draw_display_list(&t.tool, &t.List(), cnNoRole, false);
    EXPECT_EQ(shadow->draws, row.draws);
  }
}

// draw_apply_state handles one entry, sets renderer state if the entry is of such a kind and
// reports whether it did. It lets a caller build up the same state as the walk without drawing any
// shapes.
TEST(DrawWalk, ApplyStateTakesTheEntriesThatSetStateAsTheWalkDoes) {
  Tool t;
  const zef_test::TreeRead read = zef_test::read_tree(
      t.tool, t.List(),
      "~[tooltext<group>]~<fillcolor=[1,2,3,4]>~<penwidth=7>~<textalign=[CENTER,TOP]>"
      "~{shadow <drop=3;effect=SOLID;blur=0;track=SE;fromfill=no>}~{draw_rectangle <entry;x=1;y=1;dx=5;dy=5>}"
      "~[foreach<group;type=TEXTSHAPE>]~]~{object <entry;type=TEXTBOX;x=0;y=0>}~]");
  ASSERT_TRUE(read.answer) << read.tag;
  // The shadow limit does not hold it back: the views decide on shadows themselves.
  t.tool.PrepareToolDrawing(&t.canvas.rs, nullptr, nullptr, nullptr, 200, 100, false, 0);
  std::string answers;
  // The loop stays on the top list and does not enter the group. Fill colour, pen width, text
  // alignment and shadow answer 1; the rectangle, the group and the object answer 0, which gives
  // the seven digits 1111000.
  for (rDrawEntry* entry = t.List().FirstEntry(); entry; entry = entry->Next())
    answers += draw_apply_state(&t.tool, *entry) ? '1' : '0';
  EXPECT_EQ(answers, "1111000");
  // Mark-up lists red, green, blue, alpha, while the renderer packs alpha into the highest byte
  // and red into the lowest, so [1,2,3,4] reads back as 04 03 02 01.
  EXPECT_EQ(t.canvas.rs.GetFillColor(), 0x04030201u);
  EXPECT_EQ(t.canvas.rs.State().lineWidth, 7);
  EXPECT_EQ(t.canvas.rs.GetTextAlignH(), ALIGN_CENTER);
  EXPECT_EQ(t.canvas.rs.GetShadowDistance(), 3);
  for (uint8_t kind : {DK_LINE, DK_SVG, DK_GROUP, DK_OBJECT, DK_SHAPE_MERGE, DK_LENS_MERGE, DK_IMAGE})
    EXPECT_FALSE(draw_kind_sets_state(kind)) << int(kind);
  for (uint8_t kind : {DK_PEN_COLOR, DK_PEN_DASH, DK_PEN_ARROWS, DK_MASTER_ALPHA, DK_FONT, DK_MATRIX, DK_ENDPOINT})
    EXPECT_TRUE(draw_kind_sets_state(kind)) << int(kind);
}

// The variable copies the fill rule in force when the walk reaches it. In the second row the rule
// becomes EVENODD only after the variable was passed, so the flag keeps 0 although the walk ends
// with EVENODD set.
TEST(DrawWalk, AFillRuleVariableTakesTheRuleWhereItStands) {
  struct Row {
    const char* body;
    uint8_t flag;
  };
  const Row rows[] = {{"~<fillrule=EVENODD>~<#r=fillrule>", 1}, {"~<#r=fillrule>~<fillrule=EVENODD>", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    Tool t;
    const zef_test::TreeRead read =
        zef_test::read_tree(t.tool, t.List(), zef_test::body(row.body));
    ASSERT_TRUE(read.answer) << read.tag;
    draw_display_list(&t.tool, &t.List(), cnNoRole, false);
    const rObjVariable* variable = variable_of_entry(entry_find_by_name(&t.List(), "r"));
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->Flag(), row.flag);
  }
}

// Leaving a group does not restore the renderer state, so a definition inside it stays in force
// for the entries that follow. Saving and restoring state around groups would change how existing
// documents draw.
TEST(DrawWalk, AFillColourSetInAGroupHoldsAfterIt) {
  Tool t;
  const zef_test::TreeRead read = zef_test::read_tree(
      t.tool, t.List(),
      "~[tooltext<group>]~<fillcolor=[1,2,3,4]>~[foreach<group;type=TEXTSHAPE>]~<fillcolor=[10,20,30,40]>~]~]");
  ASSERT_TRUE(read.answer) << read.tag;
  draw_display_list(&t.tool, &t.List(), tool_role_filter(TOOL_TEXT), false);
  // The inner colour [10,20,30,40] is 0A 14 1E 28 in hex, which packs to 28 1E 14 0A.
  EXPECT_EQ(t.canvas.rs.GetFillColor(), 0x281E140Au);  // alpha, blue, green, red
}

// The root's drawn_list has to follow the walk into a group and back out again, since elements
// read it while they draw.
TEST(DrawWalk, AnEntryAfterAGroupIsDrawnWithItsOwnList) {
  Tool t;
  cDrawEntries* group = zef_test::add_group(t.List(), ROLE_TEXTSHAPE);
  CountingElement* inside = add_counting(*group, DK_STRING);
  CountingElement* after = add_counting(t.List(), DK_STRING);
  // Placed last in the group, so in document order it lies between the inner element and the one
  // after the group, where a list pointer left unrestored would show up.
  cDrawEntries* nested = zef_test::add_group(*group, ROLE_NONE);
  (void)nested;
  draw_display_list(&t.tool, &t.List(), tool_role_filter(TOOL_TEXT), false);
  EXPECT_EQ(inside->drawn_list, group);
  EXPECT_EQ(after->drawn_list, &t.List());
  EXPECT_EQ(t.tool.drawn_list, nullptr);  // the caller's (none) is back
}

// A text tool on a transparent canvas large enough for a few words, its font on the
// surface as the tool's drawing puts it there, and black text.
struct TextTool {
  TextTool() {
    tool.NewLists();
    tool.PrepareToolDrawing(&canvas.rs, &font, nullptr, nullptr, 100, 200, false, 0);
    // The strings need a font and a colour already on the surface, because the tests start the
    // walk directly and do not go through the tool's own Draw.
    canvas.rs.SetFont(&font);
    canvas.rs.SetTextColor(0xFF000000u);
  }
  cDrawEntries& List() { return *tool.List(); }
  // Reads the document and walks the list with the filter.
  void Draw(const std::string& document, sDrawRoles filter = ~sDrawRoles(0)) {
    // The ASSERT returns from this helper only. After a failed read the calling test carries on
    // with an undrawn canvas, so its later checks may fail as well.
    const zef_test::TreeRead read = zef_test::read_tree(tool, List(), document);
    ASSERT_TRUE(read.answer) << read.tag;
    draw_display_list(&tool, &List(), filter, false);
  }
  // Any non-zero alpha counts, including the faint pixels of smoothed edges. This works because
  // the canvas starts fully transparent.
  int Covered() {
    int covered = 0;
    for (int32_t y = 0; y < canvas.bitmap.Height(); ++y)
      for (int32_t x = 0; x < canvas.bitmap.Width(); ++x) covered += canvas.Alpha(x, y) != 0;
    return covered;
  }
  // Compares rows byte for byte at four bytes per pixel, with no tolerance. The sizes are taken
  // from this canvas, so both must have the same dimensions, as every TextTool has.
  bool Same(TextTool& other) {
    for (int32_t y = 0; y < canvas.bitmap.Height(); ++y)
      if (std::memcmp(canvas.bitmap.ScanLine(y), other.canvas.bitmap.ScanLine(y), size_t(canvas.bitmap.Width()) * 4))
        return false;
    return true;
  }

  // Canvas and font come before the tool so that they outlive it; the tool is prepared with
  // pointers to both.
  Canvas canvas{220, 100};
  cFontWinTT font;
  rSkinToolText tool;
};

TEST(DrawWalk, AStringAfterAGroupExpandsAVariableOfItsOwnList) {
  // Real string elements, one inside the group and one after it, against the same strings
  // with their expansions written out.
  const auto document = [](const char* inside, const char* after) {
    return std::string("~[tooltext<group>]~{font <face=\"DejaVu Sans\";size=16>}~<#a:text=\"outer\">"
                       "~[foreach<group;type=TEXTSHAPE>]~<#a:text=\"inner\">~{draw_string <entry;x=10;y=30;text=\"") +
           inside + "\">}~]~{draw_string <entry;x=10;y=70;text=\"" + after + "\">}~]";
  };
  // The third canvas is a control: it shows what would appear if the group's list stayed current
  // after the group, and proves that the pixel comparison can tell the two cases apart.
  TextTool walked, expected, wrong;
  walked.Draw(document("in #a", "after #a"));
  expected.Draw(document("in inner", "after outer"));
  wrong.Draw(document("in inner", "after inner"));
  // Guards against a false pass, since two blank canvases would also compare as equal.
  EXPECT_GT(walked.Covered(), 100);
  EXPECT_TRUE(walked.Same(expected));
  EXPECT_FALSE(walked.Same(wrong)) << "after the group, #a is the outer list's";
  EXPECT_EQ(walked.tool.drawn_list, nullptr);
}

// Pixels from the walk are matched against a direct call of the object's box method, which ties
// the walk to that method without a stored picture.
TEST(DrawWalk, TextAndNumberBoxesDrawThroughTheWalk) {
  struct Row {
    const char* name;
    std::string object;
    const char* shown;  // the text the object shows, "" to leave it unchecked
  };
  const Row rows[] = {
      {"a text box", "~{object <entry;type=TEXTBOX;x=10;y=10;dx=200;dy=80;mask=\"abc|def\">}", ""},
      {"a number box shows its test number", "~{object <entry;type=NUMBBOX;x=10;y=10;dx=200;dy=80;"
       "mask=\"#[number,align=3,test=7]\">}", "007"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string document = zef_test::body(row.object);
    TextTool walked;
    walked.Draw(document);
    EXPECT_GT(walked.Covered(), 20);
    rObject* object = object_of_entry(walked.List().FirstEntry());
    ASSERT_NE(object, nullptr);
    if (*row.shown) {
      EXPECT_EQ(object->shown, row.shown);
    }

    // What the walk drew is the object's own box drawing with no offsets.
    TextTool direct;
    // This list is read but not walked, so the single box call below is what puts pixels on the
    // second canvas.
    const zef_test::TreeRead read = zef_test::read_tree(direct.tool, direct.List(), document);
    ASSERT_TRUE(read.answer) << read.tag;
    rObject* same = object_of_entry(direct.List().FirstEntry());
    ASSERT_NE(same, nullptr);
    if (std::string(row.object).find("TEXTBOX") != std::string::npos)
      same->DrawTextBox(&direct.canvas.rs, &direct.tool, nullptr, nullptr, nullptr);
    else
      same->DrawNumberBox(&direct.canvas.rs, &direct.tool, std::string(), false, nullptr, nullptr, nullptr);
    EXPECT_TRUE(walked.Same(direct));

    TextTool filtered;
    // The object has a role, so a filter holding just the no-role bit must leave the canvas
    // completely empty.
    filtered.Draw(document, cnNoRole);
    EXPECT_EQ(filtered.Covered(), 0) << "outside the filter";
  }
}

// The merge pass draws the shapes that form a merged body and marks them, so that a later walk
// does not paint them a second time. The marks last until clear_drawn_marks, which also reaches
// entries inside groups.
TEST(DrawWalk, AMergePassMarksWhatItDrewAndTheWalkSkipsIt) {
  Tool t;
  CountingElement* shape = add_counting(t.List(), DK_LINE, ROLE_SHAPE);
  CountingElement* image = add_counting(t.List(), DK_IMAGE, ROLE_SHAPE);
  CountingElement* plain = add_counting(t.List(), DK_LINE, ROLE_NONE);
  cDrawEntries* group = zef_test::add_group(t.List(), ROLE_TEXTSHAPE);
  CountingElement* nested = add_counting(*group, DK_CIRCLE, ROLE_SHAPE);
  rDrawEntry* router = zef_test::add_entry(t.List(), DK_OBJECT, "", ROLE_ROUTER);

  // TEXTSHAPE has to be in the entry filter, or the pass would not enter the group that holds the
  // nested circle.
  const sDrawRoles entries = cnNoRole | role_bit(ROLE_SHAPE) | role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_ROUTER);
  // Three filters act here: the first admits entries to the pass, the second names the object
  // roles to be consumed, and the third picks the shapes to draw. The router is marked by the
  // second, the line and the circle are drawn by the third.
  draw_merge_pass(&t.tool, &t.List(), entries, role_bit(ROLE_ROUTER), role_bit(ROLE_SHAPE), false);
  EXPECT_EQ(shape->draws, 1);
  EXPECT_EQ(image->draws, 0);  // images never take part
  EXPECT_EQ(plain->draws, 0);  // no role passes the entry filter but not the shape filter
  EXPECT_EQ(nested->draws, 1);
  EXPECT_EQ(router->consumed, 1);

  const sDrawRoles walk = entries;
  draw_display_list(&t.tool, &t.List(), walk, false);
  EXPECT_EQ(shape->draws, 1);
  EXPECT_EQ(nested->draws, 1);
  // Entries the pass left alone carry no mark, so the ordinary walk draws them now for the first
  // time.
  EXPECT_EQ(image->draws, 1);
  EXPECT_EQ(plain->draws, 1);

  clear_drawn_marks(&t.tool, &t.List());
  draw_display_list(&t.tool, &t.List(), walk, false);
  EXPECT_EQ(shape->draws, 2);
  EXPECT_EQ(nested->draws, 2);
}

// An object's role selects its drawing, so one without a role leaves no pixels even when the
// filter admits every role and the object has a mask.
TEST(DrawWalk, ObjectsDrawByTheirRole) {
  struct Row {
    const char* name;
    std::string object;
    sDrawRoles filter;
    bool drawn;
  };
  const sDrawRoles all = ~sDrawRoles(0);
  const Row rows[] = {
      {"a router", "~{object <entry;type=ROUTER;x=5;y=5;dx=50;dy=50;angle=0;length=20;space=10>}", all, true},
      {"a router outside the filter", "~{object <entry;type=ROUTER;x=5;y=5;dx=50;dy=50;length=20>}", role_bit(0),
       false},
      {"an object without role", "~{object <entry;x=5;y=5;mask=\"Hello\";dx=50;dy=20>}", all, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Tool t;
    cFontWinTT font;
    // Prepared again because the Tool constructor passes no font.
    t.tool.PrepareToolDrawing(&t.canvas.rs, &font, nullptr, nullptr, 100, 200, false, 0);
    const zef_test::TreeRead read = zef_test::read_tree(t.tool, t.List(), zef_test::body(row.object));
    ASSERT_TRUE(read.answer) << read.tag;
    draw_display_list(&t.tool, &t.List(), row.filter, false);
    int covered = 0;
    // The bounds match the default 64 by 64 size of Canvas and have to change with it.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) covered += t.canvas.Alpha(x, y) != 0;
    EXPECT_EQ(covered > 0, row.drawn) << covered;
  }
}

// The finders return the list that directly holds the entry, not the top list, after searching
// nested groups to any depth used here (two levels). An entry from another list and a null list
// both give null.
TEST(DrawWalk, ListFinders) {
  rSkinToolText tool;
  tool.NewLists();
  zef_test::add_entry(*tool.List(), DK_LINE);
  cDrawEntries* group = zef_test::add_group(*tool.List(), ROLE_TEXTSHAPE);
  cDrawEntries* inner = zef_test::add_group(*group, ROLE_NONE);
  rDrawEntry* deep = zef_test::add_entry(*inner, DK_LINE);
  rDrawEntry* top = tool.List()->FirstEntry();
  EXPECT_EQ(find_list_of_entry(tool.List(), top), tool.List());
  EXPECT_EQ(root_find_list_of_entry(&tool, deep), inner);
  cDrawEntries other(nullptr, 0, ROLE_NONE);
  rDrawEntry* stranger = zef_test::add_entry(other, DK_LINE);
  EXPECT_EQ(root_find_list_of_entry(&tool, stranger), nullptr);
  EXPECT_EQ(find_list_of_entry(nullptr, top), nullptr);
}

TEST(DrawWalk, DesignerSetUpAndClockRequest) {
  Canvas canvas;
  rSkinToolText tool;
  tool.spot_x = 7;
  tool.spot_y = 9;
  tool.offset_rect[2] = 100;
  tool.offset_rect[3] = 50;
  // Four x, y pairs, one displacement per corner, in the order top-left, bottom-left,
  // bottom-right, top-right. The resulting quad runs round the box the other way, so the second
  // and fourth pairs change places.
  const double moves[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint8_t on = 1;
  designer_drawing_setup(&tool, &canvas.rs, nullptr, nullptr, nullptr, moves, &on, 0, 0, true, 0, 1);
  EXPECT_EQ(tool.surface, &canvas.rs);
  EXPECT_EQ(tool.origin_x, 7);
  EXPECT_EQ(tool.origin_y, 9);
  EXPECT_EQ(tool.animation_hold, 1);
  EXPECT_EQ(tool.animation_on, 0);
  ASSERT_EQ(tool.perspective_valid, 1);
  // top-left, top-right, bottom-right, bottom-left from top-left, bottom-left,
  // bottom-right, top-right displacements
  const double quad[8] = {1, 2, 107, 8, 105, 56, 3, 54};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tool.perspective_quad[i], quad[i]) << i;

  // No entry was added to this tool, so the clock update has nothing to advance and the counter
  // must come back exactly as it was.
  const double before = tool.count_up[3];
  clock_event_update(&tool, true);
  EXPECT_EQ(tool.count_up[3], before);
}

}  // namespace
