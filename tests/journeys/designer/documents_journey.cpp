// Tool documents as a user handles them: the Browse pane lists the tools of the data folder,
// a built-in callout tool is opened with File, Open by keyboard through the file dialog, the
// document tab's close button brings the start page back on the same tab, and a double click
// on the tool's thumbnail, then a drag of it onto the canvas, open it again; Save As by
// keyboard writes it under a typed name, its extension appended.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace designer_journey {

namespace fs = std::filesystem;

TEST_F(Journey, DesignerDocuments) {
  const std::string tools = DataFolder() + "/Tools";
  const std::string callout = zef_test::read_file(zef_test::source_file("resources/install/iData/Tools/Callout.VectorCalloutTool"));
  ASSERT_FALSE(callout.empty());
  fs::create_directories(tools);
  zef_test::write_file(tools + "/Callout.VectorCalloutTool", callout);

  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  cStillPicture settle(std::chrono::milliseconds(300));
  ASSERT_TRUE(wait_for("the start page settled", [&] { return settle.Settled(grab_rect(design)); }));
  const rJourneyImage start_page = grab_rect(design);
  save_screenshot("designer_docs_browse.png");

  // ---- File, Open by keyboard ----
  ASSERT_TRUE(MenuKeys({"Down"}, "File by Alt and Down"));
  save_screenshot("designer_docs_menu_file.png");
  // "Open" is active: "New" is not offered without a document.
  input.Key("Return");
  tJourneyWindow dialog = 0;
  ASSERT_TRUE(WaitDialog("Open Pictavon Tool", dialog));
  ASSERT_TRUE(WaitDrawn(dialog, "the open dialog"));
  save_screenshot("designer_docs_open_dialog.png");
  ASSERT_TRUE(input.Type(tools + "/Callout.VectorCalloutTool"));
  input.Key("Return");
  ASSERT_TRUE(WaitNoDialog());
  ASSERT_TRUE(wait_for("the callout drawn", [&] {
    const rJourneyImage now = grab_rect(design);
    return !same_pixels(now, start_page) && settle.Settled(now);
  }));
  save_screenshot("designer_docs_opened.png");
  const rJourneyImage opened = grab_rect(design);

  // ---- the tab's close button: the start page again, the tab kept ----
  const rJourneyRect tab_row{client.x + client.width / 3, client.y + 100, client.width * 2 / 3, 50};
  rJourneyRect cross;
  ASSERT_TRUE(wait_for("the tab's close button", [&] {
    cross = grab_rect(tab_row).InkBox([](uint32_t c) { return red(c) > 180 && green(c) < 110 && blue(c) < 110; });
    return !cross.Empty();
  }));
  input.Click({tab_row.x + cross.Center().x, tab_row.y + cross.Center().y});
  ASSERT_TRUE(wait_for("the start page back", [&] {
    const rJourneyImage now = grab_rect(design);
    return !same_pixels(now, opened) && settle.Settled(now);
  }));
  EXPECT_TRUE(grab_rect(tab_row).InkBox([](uint32_t c) { return red(c) > 180 && green(c) < 110 && blue(c) < 110; }).Empty())
      << "no close button on the start page's tab";
  save_screenshot("designer_docs_closed.png");

  // ---- a double click on the Browse pane's thumbnail opens it again ----
  // The thumbnails fill the pane's lowest quarter (the tree above them has grey marks too).
  const rJourneyRect lower_left{client.x, client.y + client.height * 3 / 4, client.width / 3, client.height / 4 - 30};
  const rJourneyRect files = grab_rect(lower_left).InkBox([](uint32_t c) { return (c & 0xFFFFFF) == 0x808080; });
  ASSERT_GE(files.width, 100) << "the Browse pane's files";
  input.DoubleClick({lower_left.x + files.x + 60, lower_left.y + files.y + 60});
  ASSERT_TRUE(wait_for("the callout drawn again", [&] {
    const rJourneyImage now = grab_rect(design);
    return same_pixels(now, opened) && settle.Settled(now);
  }));
  save_screenshot("designer_docs_double_click.png");

  // ---- closed again, then dragged from the Browse pane onto the canvas ----
  ASSERT_TRUE(wait_for("the tab's close button", [&] {
    cross = grab_rect(tab_row).InkBox([](uint32_t c) { return red(c) > 180 && green(c) < 110 && blue(c) < 110; });
    return !cross.Empty();
  }));
  input.Click({tab_row.x + cross.Center().x, tab_row.y + cross.Center().y});
  ASSERT_TRUE(wait_for("the start page back again", [&] {
    const rJourneyImage now = grab_rect(design);
    return !same_pixels(now, opened) && settle.Settled(now);
  }));
  input.Drag({lower_left.x + files.x + 60, lower_left.y + files.y + 60}, design.Center(), {}, 30);
  ASSERT_TRUE(wait_for("the callout dropped open", [&] {
    const rJourneyImage now = grab_rect(design);
    return same_pixels(now, opened) && settle.Settled(now);
  }));
  save_screenshot("designer_docs_dropped.png");

  // ---- File, Save As by keyboard, the name typed without its extension ----
  ASSERT_TRUE(MenuKeys({"Down"}, "File by Alt and Down"));
  input.Key("Down");  // Open
  input.Key("Down");  // Save As (Save is not offered while nothing changed)
  input.Key("Return");
  ASSERT_TRUE(WaitDialog("Save Callout Tool As", dialog));
  ASSERT_TRUE(WaitDrawn(dialog, "the save dialog"));
  save_screenshot("designer_docs_save_dialog.png");
  ASSERT_TRUE(input.Type(home.Home() + "/Mine"));
  input.Key("Return");
  ASSERT_TRUE(wait_for("the tool saved under its new name",
                       [&] { return fs::exists(home.Home() + "/Mine.VectorCalloutTool") && !Dialog(); }));
  const size_t header = callout.find('}') + 1;
  EXPECT_EQ(zef_test::read_file(home.Home() + "/Mine.VectorCalloutTool").substr(0, header), callout.substr(0, header))
      << "a tool file of the same kind";
  ASSERT_TRUE(wait_for("the designer's window active again", [&] { return active_window() == Main(); }));
  save_screenshot("designer_docs_saved_as.png");

  // ---- Save As into a folder that cannot be written: "Save Failure", the design stays ----
  {
    const cLockedFolder locked(home.Home() + "/Locked");
    if (locked.Writable()) GTEST_SKIP() << "no folder can be made read-only for this user here";
    const rJourneyImage saved = grab_rect(design);
    ASSERT_TRUE(MenuKeys({"Down"}, "File by Alt and Down"));
    input.Key("Down");
    input.Key("Down");
    input.Key("Return");
    ASSERT_TRUE(WaitDialog("Save Callout Tool As", dialog));
    ASSERT_TRUE(WaitDrawn(dialog, "the save dialog"));
    ASSERT_TRUE(input.Type(home.Home() + "/Locked/Fail"));
    input.Key("Return");
    tJourneyWindow failure = 0;
    ASSERT_TRUE(wait_for("the failure box", [&] {
      failure = Dialog();
      return failure && window_viewable(failure) && window_title(failure).find("Save Callout Tool") == std::string::npos;
    }));
    ASSERT_TRUE(WaitDrawn(failure, "the failure box"));
    save_screenshot("designer_docs_save_failure.png");
    input.Key("Return");
    ASSERT_TRUE(WaitNoDialog());
    EXPECT_FALSE(fs::exists(home.Home() + "/Locked/Fail.VectorCalloutTool"));
    ASSERT_TRUE(wait_for("the designer's window active again", [&] { return active_window() == Main(); }));
    // The failure box's place is drawn again once it has gone.
    EXPECT_TRUE(wait_for("the design as before", [&] { return same_pixels(grab_rect(design), saved); }))
        << "the design stays open";
  }
  ASSERT_TRUE(CloseByKeyboard());
  auto settings = ReadSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->lastf_is) << "a document was open";
  EXPECT_EQ(settings->path_docs, home.Home() + "/Locked/") << "the folder of the last dialog";
}

}  // namespace designer_journey
