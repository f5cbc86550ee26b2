// The element tree's rules: captions and headings, modifiers, heading buttons, the change
// notification's plan and steps, and the deferred insertion.
#include "designer/model/com_element_tree_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/model/com_skins.h"
#include "tests/elements/zef_test_elements.h"

namespace {

// A Merge Shape entry added to the list; its element.
rObjShapeMerge* add_merge(cDrawEntries& list) {
  // The entry is made first and the element attached by hand. The raw pointer goes back to the
  // caller so that a test can ask the merge itself whether it still has a result.
  rDrawEntry* entry = zef_test::add_entry(list, DK_SHAPE_MERGE);
  auto* merge = new rObjShapeMerge(MERGE_TEXTTOOL, &list);
  entry->value.element = merge;
  return merge;
}

// A role and a name share one pair of brackets, the role first and the name after a comma with a #
// before it. Without either there are no brackets at all.
TEST(ElementTreeRules, Captions) {
  struct rCase {
    uint8_t kind, role;
    const char* name;
    const char* caption;
  };
  const rCase cases[] = {
      {DK_LINE, ROLE_NONE, "", "Draw Line"},
      {DK_LINE, ROLE_NONE, "n", "Draw Line (#n)"},
      {DK_RECTANGLE, ROLE_SHAPE, "", "Draw Rectangle (Merge Surface)"},
      {DK_RECTANGLE, ROLE_SHAPE, "box", "Draw Rectangle (Merge Surface, #box)"},
      {DK_GROUP, ROLE_TEXTSHAPE, "", "For Each (Shape)"},
      {DK_FONT, ROLE_NONE, "big", "Font (#big)"},
      {DK_DISTORTION_OFF, ROLE_NONE, "", "Distortions Off"},
      {DK_LENS_MERGE, ROLE_NONE, "", "Magnifier Lenses"},
  };
  for (const rCase& c : cases) EXPECT_EQ(element_node_caption(c.kind, c.role, c.name), c.caption);
  // Kind 0 and cnDrawKindCount itself have no caption and give empty text.
  EXPECT_EQ(element_kind_caption(0), "");
  EXPECT_EQ(element_kind_caption(cnDrawKindCount), "");
}

// For groups and objects the role picks the heading; the other kinds here have role 0 and go by
// kind. Some combinations have no heading and give empty text, such as DK_POLYGON or a group with
// ROLE_SAMPLER.
TEST(ElementTreeRules, PageHeadings) {
  struct rCase {
    uint8_t kind, role;
    const char* heading;
  };
  const rCase cases[] = {
      {DK_LINE, 0, "Draw Line"},
      {DK_POLYGON, 0, ""},
      {DK_PEN_OFF, 0, "Pen Off"},
      {DK_FILL_RULE, 0, "Filling Rule"},
      {DK_MASTER_ALPHA, 0, "Master Alpha Transparency"},
      {DK_ENDPOINT, 0, "Calculation of End Point"},
      {DK_SHAPE_MERGE, 0, "Merge Shapes"},
      {DK_GROUP, ROLE_H360, "Rotated Hour Drawing"},
      {DK_GROUP, ROLE_ISOVER, "Mouse Over Control Drawing"},
      {DK_GROUP, ROLE_TEXTSHAPE, "Text Tool Shape"},
      {DK_GROUP, ROLE_SKIPSECTION, "Skip Section"},
      {DK_GROUP, ROLE_SAMPLER, ""},
      {DK_OBJECT, ROLE_HOUR, "Hour Number"},
      {DK_OBJECT, ROLE_THUMBBOX, "Thumbnail Bounding Box"},
      {DK_OBJECT, ROLE_ROUTING, "Routing From - To"},
      {DK_OBJECT, ROLE_BUTTON_BACK, ""},
  };
  for (const rCase& c : cases)
    EXPECT_EQ(element_page_heading(c.kind, c.role), c.heading) << int(c.kind) << "/" << int(c.role);
  // The caption carries a space at each end as part of the text. A role without a caption gives
  // empty text, not the two spaces.
  EXPECT_EQ(group_add_caption(ROLE_ROUTER), " Add to the end of Text Tool Router Section ");
  EXPECT_EQ(group_add_caption(ROLE_SKIPSECTION), " Add to the end of Skip Section ");
  EXPECT_EQ(group_add_caption(ROLE_SAMPLER), "");
}

// The document kind decides which role a shape may take: '5' offers ROLE_SHAPE, '6' offers
// ROLE_LENS and '7' offers none for a rectangle. Within a document the element kind counts too, so
// a line in '5' gets 0.
TEST(ElementTreeRules, ModifiersPerDocumentKind) {
  struct rCase {
    uint8_t document, kind;
    uint8_t modifier;
  };
  const rCase cases[] = {
      {'5', DK_CIRCLE, ROLE_SHAPE}, {'5', DK_RECTANGLE, ROLE_SHAPE}, {'5', DK_PATH, ROLE_SHAPE},
      {'5', DK_LINE, 0},            {'6', DK_PATH, ROLE_LENS},       {'6', DK_STRING, 0},
      {'7', DK_RECTANGLE, 0},
  };
  // The document is a uint8_t holding a character and prints as one, while the kind is cast so
  // that it prints as a number.
  for (const rCase& c : cases) EXPECT_EQ(element_modifier(c.document, c.kind), c.modifier) << c.document << int(c.kind);
  EXPECT_EQ(modifier_caption(ROLE_SHAPE), "Tool Common Merge Surface");
  EXPECT_EQ(modifier_caption(ROLE_LENS), "Magnifier Lenses Surface");
  // The toggle: on, off again, and nothing for roles it does not touch.
  EXPECT_EQ(merge_surface_toggle('5', ROLE_NONE), ROLE_SHAPE);
  EXPECT_EQ(merge_surface_toggle('5', ROLE_SHAPE), ROLE_NONE);
  EXPECT_EQ(merge_surface_toggle('6', ROLE_BIMG), ROLE_LENS);
  EXPECT_EQ(merge_surface_toggle('6', ROLE_LENS), ROLE_NONE);
  EXPECT_EQ(merge_surface_toggle('5', ROLE_TEXTBOX), -1);
}

// Up depends on the entry not being first and down on has_next, so the only entry has neither. A
// branch gets no add or move buttons, and remove only when its list has entries.
TEST(ElementTreeRules, HeadingButtonsPerNode) {
  struct rCase {
    const char* name;
    rHeadingNode node;
    rHeadingButtons buttons;
  };
  // Fields left out keep their defaults. The empty branch does not mention list_empty, so that
  // field has to default to true for the row to hold.
  const rCase cases[] = {
      {"no node", {}, {}},
      {"an empty branch", {.exists = true, .branch = true}, {}},
      {"a branch with entries", {.exists = true, .branch = true, .list_empty = false}, {.remove = true}},
      {"the only entry", {.exists = true, .first = true}, {.add = true, .remove = true}},
      {"the first of two", {.exists = true, .first = true, .has_next = true}, {.down = true, .add = true, .remove = true}},
      {"the last of two", {.exists = true}, {.up = true, .add = true, .remove = true}},
      {"a middle rectangle in a callout",
       {.exists = true, .has_next = true, .can_convert = true, .modifier = ROLE_SHAPE},
       {.up = true, .down = true, .add = true, .remove = true, .modifiers = true, .convert = true}},
  };
  // Whole structs are compared, so a button that should not be there fails the row just as a
  // missing one does.
  for (const rCase& c : cases) EXPECT_EQ(heading_buttons(c.node), c.buttons) << c.name;
}

// The plan is a set of bits saying what has to follow a change of one entry. For DK_OBJECT the
// role matters as well: ROLE_ROUTER resets merges, ROLE_TEXTBOX repaints the node and
// ROLE_SHAPEBOX only redraws. Plans are compared whole, so a stray bit fails too.
TEST(ElementTreeRules, TheChangePlanPerKind) {
  struct rCase {
    const char* name;
    uint8_t kind, role;
    uint16_t plan;
  };
  // These have to be compile-time constants. Joining two uint16_t values with | gives an int, and
  // a braced initialiser accepts that for a uint16_t field only when the value is constant and
  // fits.
  constexpr uint16_t merges = CHANGE_RESET_MERGES, redraw = CHANGE_REDRAW, repaint = CHANGE_REPAINT_NODE;
  const rCase cases[] = {
      {"line", DK_LINE, 0, merges | redraw},
      {"rectangle", DK_RECTANGLE, 0, merges | redraw},
      {"path", DK_PATH, 0, merges | CHANGE_NOTIFY_LATER | repaint | redraw},
      {"string", DK_STRING, 0, merges | repaint | redraw},
      {"image", DK_IMAGE, 0, repaint | redraw},
      {"SVG", DK_SVG, 0, merges | repaint | redraw},
      {"pen colour", DK_PEN_COLOR, 0, repaint | redraw},
      {"pen off", DK_PEN_OFF, 0, redraw},
      {"text align", DK_TEXT_ALIGN, 0, redraw},
      {"text spacing", DK_TEXT_SPACING, 0, CHANGE_RESET_LATER | redraw},
      {"font", DK_FONT, 0, CHANGE_REBIND_LATER | redraw},
      {"gradient", DK_GRADIENT, 0, CHANGE_GRADIENT | redraw},
      {"matrix", DK_MATRIX, 0, CHANGE_NOTIFY_LATER | CHANGE_REBIND_LATER | redraw},
      {"variable", DK_VARIABLE, 0, CHANGE_REBIND_LATER | redraw},
      {"end point", DK_ENDPOINT, 0, CHANGE_REBIND_LATER | redraw},
      {"origin", DK_ORIGIN, 0, redraw},
      {"group", DK_GROUP, ROLE_TEXTSHAPE, CHANGE_CONDITION | repaint | redraw},
      {"text box", DK_OBJECT, ROLE_TEXTBOX, repaint | redraw},
      {"router object", DK_OBJECT, ROLE_ROUTER, merges | redraw},
      {"shape box", DK_OBJECT, ROLE_SHAPEBOX, redraw},
      {"embedded file", DK_EMBEDDED, 0, repaint | redraw},
      {"merge shape", DK_SHAPE_MERGE, 0, CHANGE_RESET_OWN | redraw},
      {"magnifier lenses", DK_LENS_MERGE, 0, CHANGE_RESET_OWN | redraw},
  };
  // The three flags tell whether the root, the list and the entry are given. With all three
  // present, kind and role choose the plan.
  for (const rCase& c : cases) EXPECT_EQ(document_change_plan(true, true, true, c.kind, c.role), c.plan) << c.name;
  // Three nils: a redraw alone; the root alone: nothing but the modified mark.
  EXPECT_EQ(document_change_plan(false, false, false, 0, 0), CHANGE_REDRAW);
  EXPECT_EQ(document_change_plan(true, false, false, 0, 0), 0);
  // An entry without its list: only the redraw.
  EXPECT_EQ(document_change_plan(true, false, true, DK_PATH, 0), CHANGE_REDRAW);
}

// The lists nest as top, group, inner, with a merge in top and another in inner beside the line. A
// change to the line has to drop both results, the one in its own list and the one two levels up.
TEST(ElementTreeRules, ApplyingThePlanResetsMergesUpToTheTopList) {
  rSkinToolText root;
  root.NewLists();
  cDrawEntries& top = *root.List();
  rObjShapeMerge* merge = add_merge(top);
  cDrawEntries* group = zef_test::add_group(top, ROLE_TEXTSHAPE);
  cDrawEntries* inner = zef_test::add_group(*group, ROLE_SKIPSECTION);
  rObjShapeMerge* inner_merge = add_merge(*inner);
  zef_test::TestElement* line = zef_test::add_element(*inner, DK_LINE);
  // Group() makes the merge hold a result, which GroupIfAny() reads without making one. Without
  // this step the null checks at the end would pass even if nothing had been reset.
  merge->Group();
  inner_merge->Group();
  ASSERT_NE(merge->GroupIfAny(), nullptr);
  // The inner merge was added first, so the line is the second entry; the check below confirms it
  // before the entry is used.
  rDrawEntry* line_entry = inner->FirstEntry()->Next();
  ASSERT_EQ(line_entry->Element(), line);
  document_change_apply(document_change_plan(true, true, true, DK_LINE, 0), &root, inner, line_entry);
  EXPECT_EQ(merge->GroupIfAny(), nullptr);
  EXPECT_EQ(inner_merge->GroupIfAny(), nullptr);
}

// After a removal there is no entry left to plan from, so the reset starts from the list that held
// it and finds the top list from there.
TEST(ElementTreeRules, RemovingAnEntryResetsTheMergesOfItsTopListOnly) {
  rSkinToolText root;
  root.NewLists();
  cDrawEntries& top = *root.List();
  rObjShapeMerge* merge = add_merge(top);
  cDrawEntries* group = zef_test::add_group(top, ROLE_TEXTSHAPE);
  zef_test::add_element(*group, DK_LINE);
  rDrawEntry* line_entry = group->FirstEntry();
  // A merge of a list of its own, which the removal cannot have fed.
  cDrawEntries other(nullptr, '5', ROLE_NONE);
  rObjShapeMerge* other_merge = add_merge(other);
  merge->Group();
  other_merge->Group();
  ASSERT_NE(merge->GroupIfAny(), nullptr);
  // The line goes first and the reset follows. In the other order, a merge asked for its group in
  // between could build it again with the line still in it.
  group->Delete(group->IndexOf(line_entry), 1);
  reset_top_shape_merges(group);
  EXPECT_EQ(merge->GroupIfAny(), nullptr) << "the merge fed by the removed line drops its result";
  EXPECT_NE(other_merge->GroupIfAny(), nullptr);
  // A null list is accepted and does nothing.
  reset_top_shape_merges(nullptr);
}

// The order in the list decides who is told: a font affects the string after it and not the one
// before. The test elements count their calls, so a second call would show up as well.
TEST(ElementTreeRules, ApplyingThePlanTellsOnlyLaterEntries) {
  zef_test::TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  zef_test::TestElement* before = zef_test::add_element(list, DK_STRING);
  zef_test::add_element(list, DK_FONT);
  zef_test::TestElement* after = zef_test::add_element(list, DK_STRING);
  // EntryAt counts from 1, so 2 is the font between the two strings.
  rDrawEntry* font = list.EntryAt(2);
  document_change_apply(document_change_plan(true, true, true, DK_FONT, 0), &root, &list, font);
  EXPECT_EQ(before->reparses, 0);
  EXPECT_EQ(after->reparses, 1);
  // The spacing is added after both strings, so only the line added behind it is reset. The
  // earlier string still has 0 resets, which also shows that the font change reached it as a
  // reparse and not as a reset.
  rDrawEntry* spacing = zef_test::add_entry(list, DK_TEXT_SPACING);
  zef_test::TestElement* last = zef_test::add_element(list, DK_LINE);
  document_change_apply(document_change_plan(true, true, true, DK_TEXT_SPACING, 0), &root, &list, spacing);
  EXPECT_EQ(after->resets, 0);
  EXPECT_EQ(last->resets, 1);
}

// The order is Prepare, Arm, Expanded, then ticks. The first tick after Expanded only moves the
// state from 3 to 4; the third tick in state 4 hands out the insertion and leaves state 5. The 7
// is the change count at arming, and each tick has to bring the same one.
TEST(ElementTreeRules, TheDeferredInsertRunsOnTheThirdTick) {
  rSkinToolText root;
  cDeferredInsert insert;
  const rPendingInsert pending{.root = &root, .mode = 0, .kind = DK_LINE};
  EXPECT_FALSE(insert.Arm(pending, 7));  // not prepared by the insert command
  insert.Prepare();
  ASSERT_TRUE(insert.Arm(pending, 7));
  // Ticks before Expanded do not count towards the three, however long the expanding takes.
  EXPECT_EQ(insert.Tick(&root, 7), nullptr);  // still expanding
  insert.Expanded();
  EXPECT_EQ(insert.State(), 3);
  EXPECT_EQ(insert.Tick(&root, 7), nullptr);
  EXPECT_EQ(insert.State(), 4);
  EXPECT_EQ(insert.Tick(&root, 7), nullptr);
  EXPECT_EQ(insert.Tick(&root, 7), nullptr);
  const rPendingInsert* due = insert.Tick(&root, 7);
  ASSERT_NE(due, nullptr);
  EXPECT_EQ(due->kind, DK_LINE);
  EXPECT_EQ(insert.State(), 5);
  EXPECT_EQ(insert.Tick(&root, 7), nullptr);  // once
}

// Each row changes one thing after arming: the root with the count still 7, or the count with the
// same root. Either alone has to cancel the insertion.
TEST(ElementTreeRules, TheDeferredInsertIsDroppedWhenTheDocumentMoved) {
  rSkinToolText root, other;
  struct rCase {
    const char* name;
    rSkinObject* root_then;
    uint64_t changes_then;
  };
  const rCase cases[] = {{"another document", &other, 7}, {"an entry freed", &root, 8}};
  for (const rCase& c : cases) {
    cDeferredInsert insert;
    insert.Prepare();
    insert.Arm({.root = &root, .kind = DK_LINE}, 7);
    insert.Expanded();
    // This tick still matches, so the insertion is already in state 4 and counting when the
    // document changes.
    insert.Tick(&root, 7);
    // Five ticks are more than the three that would deliver it, so a drop that merely delayed the
    // insertion would be caught. State 0 then shows that nothing is pending.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(insert.Tick(c.root_then, c.changes_then), nullptr) << c.name;
    EXPECT_EQ(insert.State(), 0) << c.name;
  }
}

}  // namespace
