// A group's page and what it adds: a built-in callout tool is opened, its numbering group
// selected in the element tree, and an embedded file added to the end of the group from the
// "Other" menu of the group's page; saved with Ctrl+S, closed, opened again: the element is
// in the tool.
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"
#include "tests/support/zef_test_file.h"

namespace designer_journey {

TEST_F(Journey, DesignerGroupPage) {
  const std::string callout = PlaceBuiltInTool("Callout.VectorCalloutTool");
  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  const rJourneyRect tree = tree_part(client);
  ASSERT_TRUE(OpenByFileMenu(callout, Settled("the start page", design)));
  std::vector<rJourneyPoint> rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 9u);
  const int32_t tree_top = rows.front().y;
  // The branch pane under the tree shows the selected element's page.
  const rJourneyRect page{client.x, tree_top + 290, 300, 240};

  // ---- "For Each (Numbering)" selected: its page offers what may be added ----
  // The group opened first: it holds a circle and the boxes of its section and number.
  input.Click(row_arrow(client, rows[7]));
  ASSERT_TRUE(wait_for("the group opened", [&] { return tree_rows(tree).size() == 12; }));
  Settled("the opened group", tree, 200);
  const rJourneyImage before = Settled("the tool's page", page, 200);
  input.Click(rows[7]);
  ASSERT_TRUE(wait_for("the group's page", [&] { return !same_pixels(grab_rect(page), before); }));
  Settled("the group's page", page, 200);
  save_screenshot("designer_group_page.png");
  save_screenshot("designer_group_page_part.png", page);

  // ---- its "Other" menu: the third word of the add panel's second row ----
  const rJourneyRect second_row{client.x + 4, tree_top + 349, 260, 20};
  const std::vector<rJourneyRect> words = grab_rect(second_row).InkRuns(dark_ink, 7);
  ASSERT_EQ(words.size(), 3u) << "Shadow, Text, Other";
  const rJourneyPoint other{second_row.x + words[2].x + words[2].width / 2, second_row.y + 10};
  ASSERT_TRUE(ClickForMenu(other, "the Other menu"));
  ASSERT_TRUE(WaitMenu("the Other menu"));
  save_screenshot("designer_group_other.png");
  // "Variable Definition", the menu's sixth item, picked by keyboard.
  const rJourneyImage menu = MenuPicture();
  for (int32_t i = 0; i < 6; ++i) input.Key("Down");
  ASSERT_TRUE(wait_for("an item active", [&] { return !same_pixels(MenuPicture(), menu); }));
  save_screenshot("designer_group_variable.png");
  const rJourneyImage tree_before = Settled("the tree", tree, 200);
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(wait_for("the tree changed", [&] { return !same_pixels(grab_rect(tree), tree_before); }));
  ASSERT_TRUE(wait_for("the variable's row", [&] { return tree_rows(tree).size() == 13; }));
  Settled("the tree with the variable", tree, 200);
  save_screenshot("designer_group_added.png");
  ASSERT_TRUE(Main()) << "the program still runs";

  // ---- saved with Ctrl+S, closed from the File menu, opened again: the variable is there ----
  const std::string built_in = zef_test::read_file(callout);
  const rJourneyImage edited = Settled("the edited tool", design);
  input.Chord({"Control_L", "s"});
  ASSERT_TRUE(wait_for("the tool saved", [&] { return zef_test::read_file(callout) != built_in; }));
  // "Close", the File menu's fifth item.
  ASSERT_TRUE(MenuKeys({"Down"}, "File by Alt and Down"));
  const rJourneyRect file_menu = window_client(popup_windows(cnProgram).back());
  input.Click({file_menu.x + 40, file_menu.y + 98});
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(wait_for("the tool closed", [&] { return !same_pixels(grab_rect(design), edited); }));
  ASSERT_TRUE(OpenByFileMenu(callout, Settled("the canvas without a tool", design)));
  rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 9u);
  input.Click(row_arrow(client, rows[7]));
  ASSERT_TRUE(wait_for("the group opened", [&] { return tree_rows(tree).size() > rows.size(); }));
  Settled("the reopened tree", tree, 200);
  save_screenshot("designer_group_reopened.png");
  EXPECT_EQ(tree_rows(tree).size(), 13u) << "the group with its variable";
}

}  // namespace designer_journey
