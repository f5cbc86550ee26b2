// The vector library and the Browse pane's item commands as a user uses them: a built-in
// callout tool opened, "Add to the Library" on the element tree's heading, the "Adding To"
// dialog answered with "Elements" by keyboard; in the Browse pane the type filter set to
// "Magnifiers" with the mouse, a tool file renamed onto another one ("Overwrite ?" answered
// No: both kept), one removed through "Delete File ?"; the callout closed with its tab's
// cross and a new type tool made on the start page, whose "Add to the Library" is grey and
// opens nothing; closed and started again: the filter and the files as left, the library
// item on disk.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"
#include "tests/support/zef_test_file.h"

namespace designer_journey {

namespace {

namespace fs = std::filesystem;

// The status bar's hint: where the window says what it did (the item's place).
rJourneyRect status_hint(const rJourneyRect& client) { return {client.x + 4, client.y + client.height - 24, client.width / 2, 20}; }

// The Browse pane's heading over its thumbnails, and its tools from the right: "Remove
// File(s)", "Rename File", "Set Size of Thumbnails", "Reload Current Folder", "Tools Type
// Filter", "Open Current File" (the window keeps its size; the pane its designed width, as
// wide as the Tools Editor).
struct rBrowseHeading {
  int32_t y, remove, rename, filter;
};
rBrowseHeading browse_heading(const rJourneyRect& client) {
  return {client.y + client.height - 240, client.x + 279, client.x + 252, client.x + 175};
}
// Whether the heading shows its red "Remove File(s)" cross where it stands at that width
// (without a document, and so without the panes' tabs under it, the heading stands lower).
bool remove_tool_shown(const rBrowseHeading& heading) {
  return !grab_rect({heading.remove - 10, heading.y - 10, 20, 50})
              .InkBox([](uint32_t c) { return red(c) > 180 && green(c) < 110 && blue(c) < 110; })
              .Empty();
}
// The pane's thumbnails, under the heading.
rJourneyRect browse_files(const rJourneyRect& client) {
  return {client.x + 2, client.y + client.height - 225, 190, 190};
}

std::vector<std::string> sorted_entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST_F(Journey, DesignerLibrary) {
  const std::string callout = PlaceBuiltInTool("Callout.VectorCalloutTool");
  const std::string magnifier = PlaceBuiltInTool("Magnifier.VectorMagnifierTool");
  const std::string tools = DataFolder() + "/Tools";
  // Two more magnifiers the user keeps, told apart by their contents on disk.
  fs::rename(magnifier, tools + "/Lens A.VectorMagnifierTool");
  const std::string lens = zef_test::read_file(tools + "/Lens A.VectorMagnifierTool");
  zef_test::write_file(tools + "/Lens B.VectorMagnifierTool", lens + " ");
  const std::string item = DataFolder() + "/VectorLib/Callout Tools00001.VectorLib-ToolCallout";

  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  const rBrowseHeading heading = browse_heading(client);
  ASSERT_TRUE(wait_for("the Browse pane at its width", [&] { return remove_tool_shown(heading); }));
  ASSERT_TRUE(OpenByFileMenu(callout, Settled("the start page", design)));

  // ---- "Add to the Library", left of the heading's move tools; "Elements" by keyboard ----
  const int32_t tree_top = tree_rows(tree_part(client)).front().y;
  const rJourneyPoint add_tool{client.x + 225, tree_top - 23};
  const rJourneyRect add_look{add_tool.x - 9, add_tool.y - 9, 18, 18};
  const rJourneyImage add_offered = Settled("Add to the Library offered", add_look, 200);
  const rJourneyImage hint_before = grab_rect(status_hint(client));
  tJourneyWindow dialog = 0;
  ASSERT_TRUE(ClickForDialog(add_tool, "the add dialog", dialog));
  save_screenshot("designer_library_add_dialog.png");
  // The name as proposed; Tab to "Branch", Right to "Elements", Tab to "Add".
  input.Key("Tab");
  input.Key("Right");
  input.Key("Tab");
  input.Key("Return");
  ASSERT_TRUE(wait_for("the item in the library", [&] { return fs::exists(item); }, 10000));
  ASSERT_TRUE(WaitNoDialog());
  // The Library pane stays hidden: the status bar names the item's file, a long line.
  ASSERT_TRUE(wait_for("the item's place in the status bar", [&] {
    const rJourneyImage now = grab_rect(status_hint(client));
    return !same_pixels(now, hint_before) && now.InkBox(dark_ink).width > client.width / 3;
  }));
  save_screenshot("designer_library_added.png");
  EXPECT_NE(tool_document_text(item).find("IsElements = yes"), std::string::npos) << "stored as elements";
  EXPECT_EQ(sorted_entries(DataFolder() + "/VectorLib"),
            std::vector<std::string>{"Callout Tools00001.VectorLib-ToolCallout"})
      << "no temporary file left";

  // ---- the Browse pane, its type filter set to "Magnifiers" with the mouse ----
  const rJourneyRect files = browse_files(client);
  // The switch "Browse Tools" above the canvas, clicked again when the pane did not come
  // (a click as the window takes the keyboard back from the dialog may go unseen): the pane
  // comes back as wide as it started, its heading's red "Remove File(s)" cross in its place.
  const auto browse_shown = [&] { return remove_tool_shown(heading); };
  for (int32_t attempt = 0; attempt < 3 && !browse_shown(); ++attempt) {
    input.Click({client.x + 357, client.y + 102});
    holds_within(browse_shown, 1500);
  }
  ASSERT_TRUE(wait_for("the Browse pane at its width", browse_shown));
  save_screenshot("designer_library_browse_after_open.png");
  const rJourneyImage all_tools = Settled("the Browse pane", files, 300);
  ASSERT_TRUE(ClickForMenu({heading.filter, heading.y}, "the filter menu"));
  const rJourneyRect menu = window_client(popup_windows(cnProgram).back());
  // Its lines of text once all are drawn: seven kinds and "All Tools".
  std::vector<rJourneyPoint> rows;
  ASSERT_TRUE(wait_for("the filter menu's eight lines", [&] {
    rows = tree_rows({menu.x, menu.y, menu.width, menu.height});
    return rows.size() == 8;
  })) << rows.size();
  save_screenshot("designer_library_filter_menu.png");
  input.Click({menu.x + menu.width / 2, rows[6].y});
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(wait_for("the magnifiers listed", [&] { return !same_pixels(grab_rect(files), all_tools); }));
  Settled("the magnifiers", files, 300);
  save_screenshot("designer_library_magnifiers.png");

  // ---- "Lens A" renamed onto "Lens B": "Overwrite ?" answered No, both kept ----
  // The first thumbnail clicked: current (the listing makes the first one current already).
  input.Click({files.x + files.width / 2 - 5, files.y + 70});
  Settled("Lens A current", files, 200);
  ASSERT_TRUE(ClickForDialog({heading.rename, heading.y}, "the rename dialog", dialog));
  save_screenshot("designer_library_rename.png");
  input.Chord({"Control_L", "a"});
  input.Type("Lens B");
  input.Key("Return");
  ASSERT_TRUE(wait_for("the overwrite question", [&] {
    tJourneyWindow now = Dialog();
    return now != 0 && now != dialog;
  }));
  tJourneyWindow question = Dialog();
  ASSERT_TRUE(WaitDrawn(question, "the overwrite question"));
  save_screenshot("designer_library_overwrite.png");
  // No is the question's Return answer; the name dialog comes back, Escape closes it.
  input.Key("Return");
  ASSERT_TRUE(wait_for("the name asked again", [&] {
    tJourneyWindow now = Dialog();
    return now != 0 && now != question;
  }));
  ASSERT_TRUE(WaitDrawn(Dialog(), "the rename dialog again"));
  input.Key("Escape");
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_EQ(zef_test::read_file(tools + "/Lens A.VectorMagnifierTool"), lens);
  EXPECT_EQ(zef_test::read_file(tools + "/Lens B.VectorMagnifierTool"), lens + " ");

  // ---- "Lens A" removed through "Delete File ?" (Yes: Shift+Tab, then Return) ----
  ASSERT_TRUE(ClickForDialog({heading.remove, heading.y}, "the delete question", question));
  save_screenshot("designer_library_delete_file.png");
  input.Chord({"Shift_L", "Tab"});
  input.Key("Return");
  ASSERT_TRUE(wait_for("Lens A removed", [&] { return !fs::exists(tools + "/Lens A.VectorMagnifierTool"); }));
  ASSERT_TRUE(WaitNoDialog());
  Settled("one magnifier left", files, 300);
  save_screenshot("designer_library_removed.png");

  // ---- the callout closed with its tab's cross; a new type tool from the start page: its
  // "Add to the Library" grey, a click on it opens nothing ----
  const rJourneyRect cross = tab_close_button(client);
  ASSERT_FALSE(cross.Empty());
  input.Click({cross.x + cross.width / 2, cross.y + cross.height / 2});
  cStartPage page;
  ASSERT_TRUE(wait_for("the start page", [&] { return !(page.panel = welcome_panel(client)).Empty(); }));
  input.MoveTo(page.At(230 + 35, 90 + 35));
  ASSERT_TRUE(wait_for("the tile's hint", [&] { return !grab_rect(status_hint(client)).InkBox(dark_ink).Empty(); }));
  ASSERT_TRUE(ClickForMenu(page.At(230 + 35, 90 + 35), "the type tools"));
  for (int32_t i = 0; i < 3; ++i) input.Key("Down");  // Line, Ellipse, Rectangle
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(wait_for("the new tool's tab", [&] { return !tab_close_button(client).Empty(); }));
  ASSERT_TRUE(wait_for("the new tool's tree", [&] { return !tree_rows(tree_part(client)).empty(); }));
  const rJourneyPoint add_again{client.x + 225, tree_rows(tree_part(client)).front().y - 23};
  const rJourneyImage add_grey = Settled("Add to the Library of a type tool", {add_again.x - 9, add_again.y - 9, 18, 18}, 200);
  save_screenshot("designer_library_type_tool.png");
  EXPECT_FALSE(same_pixels(add_grey, add_offered)) << "not offered for a type tool";
  input.Click(add_again);
  EXPECT_FALSE(holds_within([&] { return Dialog() != 0; }, 1500)) << "no library dialog for a type tool";
  ASSERT_TRUE(CloseByKeyboard());

  // ---- started again: the filter and the files as left, the item on disk ----
  std::unique_ptr<rAppCommons> settings = ReadSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->curr_filt, 7) << "Magnifiers";
  ASSERT_TRUE(Start());
  // The pane comes back at its own width, its heading naming the filter, "Lens B" alone.
  Settled("the Browse pane's files again", {client.x, client.y + client.height - 200, client.width / 4, 160}, 300);
  save_screenshot("designer_library_again.png");
  EXPECT_EQ(sorted_entries(tools),
            (std::vector<std::string>{"Callout.VectorCalloutTool", "Lens B.VectorMagnifierTool"}));
  EXPECT_TRUE(fs::exists(item));
  ASSERT_TRUE(CloseByKeyboard());
}

}  // namespace designer_journey
