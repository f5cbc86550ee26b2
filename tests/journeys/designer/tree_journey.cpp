// The element tree as a user edits it: a group unticked and ticked again with Shift held, a
// rectangle inserted from a row's menu, moved up and converted to curves, an element removed
// through the delete question; saved with Ctrl+S, closed, opened again: the tree as left.
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"
#include "tests/support/zef_test_file.h"

namespace designer_journey {

TEST_F(Journey, DesignerTree) {
  const std::string callout = PlaceBuiltInTool("Callout.VectorCalloutTool");
  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  const rJourneyRect tree = tree_part(client);
  const rJourneyImage start_page = Settled("the start page", design);
  ASSERT_TRUE(OpenByFileMenu(callout, start_page));
  std::vector<rJourneyPoint> rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 9u);

  // ---- "For Each (Numbering)" unticked and ticked with Shift: its number goes and comes ----
  const rJourneyImage shown = Settled("the tool", design);
  input.ClickHolding("Shift_L", row_check(client, rows[7]));
  ASSERT_TRUE(wait_for("the number hidden", [&] { return !same_pixels(grab_rect(design), shown); }));
  const rJourneyImage hidden = Settled("the tool without its number", design);
  save_screenshot("designer_tree_unticked.png");
  input.ClickHolding("Shift_L", row_check(client, rows[7]));
  ASSERT_TRUE(wait_for("the tool as it was", [&] { return same_pixels(grab_rect(design), shown); }));

  // ---- a rectangle inserted into the group ----
  input.Click(row_arrow(client, rows[7]));
  ASSERT_TRUE(wait_for("the group opened", [&] { return tree_rows(tree).size() > rows.size(); }));
  Settled("the opened group", tree, 200);
  rows = tree_rows(tree);
  save_screenshot("designer_tree_opened.png", tree);
  // The group holds "Draw Circle", "Object (Section Bounding Box)" and "Object (Numbering
  // Bounding Box)": the rectangle goes before the second, so that it can move up.
  ASSERT_EQ(rows.size(), 12u);
  ASSERT_TRUE(ClickForMenu(rows[9], "the row's menu", 3));
  // "Insert Before This", its "Draw", its "Draw Rectangle".
  input.Key("Down");
  input.Key("Right");
  ASSERT_TRUE(WaitMenu("the insert menu", 2));
  input.Key("Right");
  ASSERT_TRUE(WaitMenu("the Draw menu", 3));
  const rJourneyImage draw_line = MenuPicture();
  input.Key("Down");
  ASSERT_TRUE(wait_for("Draw Rectangle active", [&] { return !same_pixels(MenuPicture(), draw_line); }));
  save_screenshot("designer_tree_insert.png");
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(wait_for("the rectangle's row", [&] { return tree_rows(tree).size() == 13; }));
  const rJourneyImage inserted = Settled("the tree with the rectangle", tree, 200);
  save_screenshot("designer_tree_inserted.png");

  // ---- moved up, converted to curves: the headings' tools ----
  // The Elements heading's tools sit right above the tree, the branch pane's (Convert To
  // Curves, Item Modifiers, Add Item, Remove Item) below it; the window keeps its size.
  const int32_t tree_top = tree_rows(tree).front().y;
  const rJourneyPoint up{client.x + 250, tree_top - 23}, curves{client.x + 197, tree_top + 281},
      remove{client.x + 275, tree_top + 281};
  input.Click(up);
  ASSERT_TRUE(wait_for("the rectangle moved up", [&] { return !same_pixels(grab_rect(tree), inserted); }));
  const rJourneyImage moved = Settled("the tree after the move", tree, 200);
  input.Click(curves);
  ASSERT_TRUE(wait_for("the rectangle a path", [&] { return !same_pixels(grab_rect(tree), moved); }));
  Settled("the tree after the conversion", tree, 200);
  save_screenshot("designer_tree_curves.png");

  // ---- "Object (Numbering Bounding Box)", the group's last, removed ----
  rows = tree_rows(tree);
  input.Click(rows[11]);
  // The branch pane shows the element's page, and its heading's tools, once selected.
  Settled("the element's page", {client.x, tree_top + 260, 300, 200}, 200);
  input.Click(remove);
  tJourneyWindow question = 0;
  ASSERT_TRUE(WaitDialog(cnCaption, question));
  ASSERT_TRUE(WaitDrawn(question, "the delete question"));
  const rJourneyRect asked = window_frame(question);
  save_screenshot("designer_tree_question.png", asked);
  // "Yes", left of "No" at the question's bottom right.
  input.Click({asked.x + asked.width - 136, asked.y + asked.height - 25});
  ASSERT_TRUE(WaitNoDialog());
  ASSERT_TRUE(wait_for("the row gone", [&] { return tree_rows(tree).size() == 12; }));
  const rJourneyImage left = Settled("the tree as left", tree, 200);
  save_screenshot("designer_tree_left.png");

  // ---- saved with Ctrl+S, closed from the File menu, opened again ----
  const std::string built_in = zef_test::read_file(callout);
  const rJourneyImage edited = Settled("the edited tool", design);
  input.Chord({"Control_L", "s"});
  ASSERT_TRUE(wait_for("the tool saved", [&] { return zef_test::read_file(callout) != built_in; }));
  ASSERT_TRUE(CloseAndReopen(callout, edited, "designer_tree_close.png"));
  rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 9u);
  input.Click(row_arrow(client, rows[7]));
  ASSERT_TRUE(wait_for("the group opened", [&] { return tree_rows(tree).size() > rows.size(); }));
  const rJourneyImage reopened = Settled("the reopened tree", tree, 200);
  save_screenshot("designer_tree_reopened.png");
  // The same rows with the same words: a row lost, added or renamed changes hundreds of
  // pixels of ink; the selection's shade, on another row now, a few at the letters' edges.
  EXPECT_EQ(tree_rows(tree).size(), 12u);
  ASSERT_EQ(reopened.width, left.width);
  ASSERT_EQ(reopened.height, left.height);
  EXPECT_LT(dark_ink_differs(left, reopened), 40) << "the tree as it was left";
}

}  // namespace designer_journey
