// A first tool made with the keyboard alone: Tab from the tool bar round to the start page's
// tiles (each lit and framed in turn), Return on "New Callout Tool"; the element tree's menu
// by the Menu key, a line inserted from it; a value typed into the line's page and applied
// with Return; Ctrl+S and the file's name typed into the save dialog. The window's title, as
// the document tab (on the screenshots), shows "[ *" while the changes are unsaved and loses
// the "*" once they are saved.
#include <filesystem>
#include <string>

#include "tests/journeys/designer/designer_journey.h"
#include "tests/support/zef_test_file.h"

namespace designer_journey {

namespace fs = std::filesystem;

namespace {

// The start page's first tile, "New Callout Tool", in its design.
constexpr double cnFirstTileX = 160, cnFirstTileY = 90, cnTileSide = 70;

// The tile's face just inside its left edge, half-way down: the page's background until the
// tile lights up in warm beige.
bool first_tile_lit(const cStartPage& page) {
  const rJourneyPoint p = page.At(cnFirstTileX + 1.2, cnFirstTileY + cnTileSide / 2);
  const uint32_t c = grab_rect({p.x, p.y, 1, 1}).At(0, 0);
  return red(c) > blue(c) + 20 && red(c) > 200;
}

}  // namespace

TEST_F(Journey, DesignerFirstToolByKeyboard) {
  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  // The pointer rests off the window: nothing is lit by it.
  const rJourneyRect frame = window_frame(Main());
  input.MoveTo({frame.x + frame.width + 40, frame.y + frame.height + 40});
  cStartPage page;
  ASSERT_TRUE(wait_for("the welcome panel", [&] { return !(page.panel = welcome_panel(client)).Empty(); }));
  ASSERT_FALSE(first_tile_lit(page));

  // ---- Tab round to the first tile, Return on it ----
  bool lit = false;
  for (int32_t i = 0; i < 40 && !lit; ++i) {
    input.Key("Tab");
    lit = holds_within([&] { return first_tile_lit(page); }, 250);
  }
  ASSERT_TRUE(lit) << "Tab reaches the start page's first tile";
  save_screenshot("designer_first_tool_tile_keyed.png");
  input.Key("Return");
  ASSERT_TRUE(wait_for("the new tool named in the title", [&] {
    return window_title(Main()).find("[ New Callout Tool ]") != std::string::npos;
  })) << window_title(Main());
  const rJourneyRect tree = tree_part(client);
  ASSERT_TRUE(wait_for("the tree's rows", [&] { return !tree_rows(tree).empty(); }));
  const rJourneyImage one_row = Settled("the tree", tree, 200);
  save_screenshot("designer_first_tool_new.png");

  // ---- the tree's menu by the Menu key: "Add to This Branch", "Draw", "Draw Line" ----
  input.Key("Menu");
  ASSERT_TRUE(WaitMenu("the tree's menu"));
  input.Key("Down");
  input.Key("Right");
  ASSERT_TRUE(WaitMenu("the add menu", 2));
  input.Key("Down");
  input.Key("Right");
  ASSERT_TRUE(WaitMenu("the Draw menu", 3));
  save_screenshot("designer_first_tool_insert_menu.png");
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(wait_for("the line's row", [&] { return dark_ink_differs(grab_rect(tree), one_row) > 40; }));
  ASSERT_TRUE(wait_for("the unsaved mark in the title", [&] {
    return window_title(Main()).find("[ *New Callout Tool ]") != std::string::npos;
  })) << window_title(Main());
  save_screenshot("designer_first_tool_inserted.png");

  // ---- a value typed into the line's page: Tab from its row to x1, Return applies it ----
  const rJourneyRect design = design_view(client);
  const rJourneyImage before = Settled("the canvas with the new line", design);
  input.Key("Tab");
  ASSERT_TRUE(input.Type("120"));
  input.Key("Return");
  ASSERT_TRUE(wait_for("the line drawn from x 120", [&] { return !same_pixels(grab_rect(design), before); }));
  Settled("the canvas", design);
  save_screenshot("designer_first_tool_value.png");

  // ---- Ctrl+S: the new tool's name typed; the mark goes, from the title and the tab ----
  // The document tab's row above the canvas.
  const rJourneyRect tab_row{client.x + client.width / 3, client.y + 100, client.width * 2 / 3, 50};
  const rJourneyImage marked_tab = Settled("the marked tab", tab_row);
  const std::string file = home.Home() + "/First.VectorCalloutTool";
  input.Chord({"Control_L", "s"});
  tJourneyWindow dialog = 0;
  ASSERT_TRUE(WaitDialog("Save Callout Tool", dialog));
  ASSERT_TRUE(WaitDrawn(dialog, "the save dialog"));
  ASSERT_TRUE(input.Type(home.Home() + "/First"));
  input.Key("Return");
  ASSERT_TRUE(wait_for("the tool saved", [&] { return fs::exists(file) && !Dialog(); }));
  ASSERT_TRUE(wait_for("the title without the mark", [&] {
    return window_title(Main()).find("[ " + file + " ]") != std::string::npos;
  })) << window_title(Main());
  EXPECT_EQ(window_title(Main()).find('*'), std::string::npos);
  EXPECT_TRUE(wait_for("the tab named anew", [&] { return dark_ink_differs(grab_rect(tab_row), marked_tab) > 40; }));
  Settled("the saved tool", design);
  save_screenshot("designer_first_tool_saved.png");
  EXPECT_FALSE(zef_test::read_file(file).empty());
  ASSERT_TRUE(CloseByKeyboard());
}

}  // namespace designer_journey
