// What the canvas shows, chosen from the element tree's right-click menu: a built-in callout
// tool opened, "Show Just This" on the numbering's circle leaves it alone on the canvas,
// "Show This Branch" brings the whole tool back, "Show Just This" again; saved with Ctrl+S,
// closed from the File menu, opened again: the circle still alone and the tree's check boxes
// as left; "Show All" shows the whole tool, a change of the tool that Alt+F4 asks to save.
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"
#include "tests/support/zef_test_file.h"

namespace designer_journey {

TEST_F(Journey, DesignerShow) {
  const std::string callout = PlaceBuiltInTool("Callout.VectorCalloutTool");
  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  const rJourneyRect tree = tree_part(client);
  // The tree with the top level's check boxes, left of its text.
  const rJourneyRect boxes{client.x + 40, tree.y, tree.width + 20, tree.height};
  ASSERT_TRUE(OpenByFileMenu(callout, Settled("the start page", design)));
  std::vector<rJourneyPoint> rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 9u) << "the tool, its five settings and three groups";

  // ---- the numbering's group opened: "Draw Circle" and two bounding boxes ----
  input.Click(row_arrow(client, rows[7]));
  ASSERT_TRUE(wait_for("the group opened", [&] { return tree_rows(tree).size() > rows.size(); }));
  // The tree animates the opening and takes no click until it has ended.
  Settled("the opened group", tree, 200);
  rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 12u);
  const rJourneyPoint circle = rows[8];

  // ---- an edit, undone by hand: the second bounding box moved up over the circle and the
  // circle moved up again, the order as it was ----
  const int32_t tree_top = rows.front().y;
  const rJourneyPoint up{client.x + 250, tree_top - 23};
  for (int32_t i = 0; i < 2; ++i) {
    input.Click(rows[9]);
    const rJourneyImage before = Settled("the row selected", tree, 200);
    input.Click(up);
    ASSERT_TRUE(wait_for("the row moved up", [&] { return !same_pixels(grab_rect(tree), before); }));
    Settled("the tree after the move", tree, 200);
  }

  // The whole tool, with the tool's row selected (no element's marks on the canvas).
  input.Click(rows.front());
  const rJourneyImage whole = Unmarked("the whole tool", design);
  save_screenshot("designer_show_opened.png");

  // The row's menu: "Insert Before This", "Select Just This", "Show Just This", "Show This
  // Section", "Show This Branch", "Show All"; walked by keyboard.
  auto command = [&](rJourneyPoint row, int32_t downs, const std::string& what) {
    ASSERT_TRUE(ClickForMenu(row, "the row's menu", 3));
    const rJourneyImage first = MenuPicture();
    for (int32_t i = 0; i < downs; ++i) input.Key("Down");
    ASSERT_TRUE(wait_for(what + " active", [&] { return !same_pixels(MenuPicture(), first); }));
    save_screenshot("designer_show_menu_" + std::to_string(downs) + ".png");
    input.Key("Return");
    ASSERT_TRUE(WaitNoMenu());
  };

  // ---- "Show Just This" on the circle: the canvas shows it alone ----
  command(circle, 3, "Show Just This");
  input.Click(rows.front());
  const rJourneyImage alone = Unmarked("the circle alone", design, whole);
  save_screenshot("designer_show_just_this.png");

  // ---- "Show This Branch" on the circle: its branch, the tool's list, shown whole ----
  command(circle, 5, "Show This Branch");
  input.Click(rows.front());
  ASSERT_TRUE(wait_for("the whole tool again", [&] { return same_pixels(grab_rect(design), whole); }));
  save_screenshot("designer_show_branch.png");

  // ---- "Show Just This" again, the tool's row selected: the tree and canvas as left ----
  command(circle, 3, "Show Just This");
  input.Click(rows.front());
  ASSERT_TRUE(wait_for("the circle alone again", [&] { return same_pixels(grab_rect(design), alone); }));
  const rJourneyImage left = Settled("the tree as left", boxes, 200);
  save_screenshot("designer_show_left.png");

  // ---- saved with Ctrl+S, closed from the File menu, opened again ----
  const std::string built_in = zef_test::read_file(callout);
  ASSERT_TRUE(SaveByKeyboard(callout, built_in));
  ASSERT_TRUE(CloseAndReopen(callout, alone));
  rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 9u);
  input.Click(row_arrow(client, rows[7]));
  ASSERT_TRUE(wait_for("the group opened", [&] { return tree_rows(tree).size() > rows.size(); }));
  Settled("the reopened group", tree, 200);
  rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 12u);
  input.Click(rows.front());
  ASSERT_TRUE(wait_for("the circle alone, reopened", [&] { return same_pixels(grab_rect(design), alone); }))
      << "the elements shown as they were left";
  const rJourneyImage reopened = Settled("the reopened tree", boxes, 200);
  save_screenshot("designer_show_reopened.png");
  // Every check box as left: one box ticked or not changes dozens of pixels of ink.
  EXPECT_LT(dark_ink_differs(left, reopened), 40) << "the tree's check boxes as left";

  // ---- "Show All": the whole tool ----
  command(rows[8], 6, "Show All");
  input.Click(rows.front());
  ASSERT_TRUE(wait_for("the whole tool shown", [&] { return same_pixels(grab_rect(design), whole); }));
  EXPECT_GT(dark_ink_differs(left, Settled("the tree shown whole", boxes, 200)), 40) << "the check boxes ticked again";
  save_screenshot("designer_show_all.png");
  // The tool carries what it shows: a change to save.
  EXPECT_TRUE(SaveOffered());

  // ---- Alt+F4: "Save Changes ?", "Yes" clicked: the tool written again ----
  ASSERT_TRUE(wait_for("the designer's window active", [&] { return active_window() == Main(); }));
  const std::string shown_just = zef_test::read_file(callout);
  input.Chord({"Alt_L", "F4"});
  tJourneyWindow question = 0;
  ASSERT_TRUE(WaitDialog(cnCaption, question));
  ASSERT_TRUE(WaitDrawn(question, "the question"));
  save_screenshot("designer_show_save_question.png");
  // "Yes", left of "No" and "Cancel" at the question's bottom right.
  const rJourneyRect asked = window_frame(question);
  input.Click({asked.x + asked.width - 217, asked.y + asked.height - 23});
  ASSERT_TRUE(wait_for("the designer ended", [&] { return !Program().Running(); }, 10000));
  EXPECT_EQ(Program().ExitCode(), 0);
  EXPECT_NE(zef_test::read_file(callout), shown_just) << "the tool written again";
}

}  // namespace designer_journey
