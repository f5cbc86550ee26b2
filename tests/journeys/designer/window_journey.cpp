// The designer's window as a user first meets it: the menus walked with Alt and the arrow
// keys (and F10), a canvas background and a skin chosen from the status bar, a tool bar
// hidden from the Configuration menu and the Browse pane dragged by its title to the right,
// the help centre, About (and its print preview) and the licence opened from the Help menu
// and closed; then the program closed with Alt+F4 and started again, and everything is as it
// was left.
#include <filesystem>
#include <string>
#include <vector>

#include "capture/records/com_profiles.h"
#include "controls/scenes/qln_skin.h"
#include "controls/scenes/qln_skin_file.h"
#include "tests/journeys/designer/designer_journey.h"

namespace designer_journey {

namespace {

namespace fs = std::filesystem;

// The middle of the grey "No Files Found ..." view of the Browse pane; {-1, -1} when not shown.
rJourneyPoint files_view(const rJourneyRect& client) {
  const rJourneyImage picture = grab_rect(client);
  const rJourneyRect grey = picture.InkBox([](uint32_t c) { return (c & 0xFFFFFF) == 0x808080; });
  if (grey.width < 100 || grey.height < 60) return {-1, -1};
  const rJourneyPoint middle = grey.Center();
  return {client.x + middle.x, client.y + middle.y};
}

// The colour of the window's background in the status bar, away from its buttons (the canvas
// covers the central area with its own background).
uint32_t central_background(const rJourneyRect& client, const rJourneyPoint& files) {
  // Half-way between the Browse pane (left or right) and the other side.
  const int32_t x = files.x < client.x + client.width / 2 ? client.x + client.width * 3 / 4 : client.x + client.width / 4;
  return grab_rect({x, client.y + client.height - 14, 1, 1}).At(0, 0) & 0xFFFFFF;
}

}  // namespace

TEST_F(Journey, DesignerWindow) {
  // A skin of warm colours for "Load Skin".
  rSkin dusk("Journey Dusk");
  dusk.Set(SKIN_BUTTON, SKIN_NORMAL, 1, 0x00B4DCFAu);  // RGB 250, 220, 180
  dusk.Set(SKIN_BUTTON, SKIN_NORMAL, 2, 0x00143C78u);  // RGB 120, 60, 20
  const std::string skin_file = home.Root() + "/dusk.skn";
  ASSERT_TRUE(home.Write("dusk.skn", skin_file_text(dusk)));

  ASSERT_TRUE(Start());
  rJourneyRect client = Client();
  save_screenshot("designer_first.png");

  // ---- the menus by keyboard ----
  ASSERT_TRUE(MenuKeys({"Down"}, "File by Alt and Down"));
  save_screenshot("designer_menu_file.png");
  input.Key("Right");  // on to Configuration (an empty Reopen is not offered)
  input.Key("Right");  // its Toolbars
  ASSERT_TRUE(WaitMenu("Configuration's Toolbars", 2));
  save_screenshot("designer_menu_toolbars.png");
  // The four bars, checked; "Canvas Rotation" is the last: hidden.
  const std::vector<int64_t> before = CheckColumnInk(MenuPicture(), 4);
  input.Key("Up");
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(MenuKeys({"Left", "Down"}, "Help by Alt, Left and Down"));
  save_screenshot("designer_menu_help.png");
  LeaveMenus(1);
  // ---- the help centre, About and the licence: the Help menu's items in turn; About's
  // "Print" (Tab from its text, Return) opens the print preview, which Escape closes ----
  const struct {
    int32_t downs;
    const char* what;
    const char* shot;
    bool print;
  } help_items[] = {{0, "the help centre", "designer_help_centre.png", false},
                    {1, "About", "designer_about.png", true},
                    {2, "the licence", "designer_licence.png", false}};
  for (const auto& item : help_items) {
    ASSERT_TRUE(MenuKeys({"Left", "Down"}, "Help"));
    for (int32_t i = 0; i < item.downs; ++i) input.Key("Down");
    input.Key("Return");
    tJourneyWindow window = 0;
    ASSERT_TRUE(WaitDialog("", window)) << item.what;
    ASSERT_TRUE(WaitDrawn(window, item.what));
    save_screenshot(item.shot);
    if (item.print) {
      input.Key("Tab");
      input.Key("Return");
      tJourneyWindow preview = 0;
      ASSERT_TRUE(wait_for("the print preview", [&] {
        preview = active_window();
        return preview && preview != window && window_viewable(preview) && window_viewable(window);
      }));
      ASSERT_TRUE(WaitDrawn(preview, "the print preview"));
      save_screenshot("designer_print_preview.png");
      input.Key("Escape");
      ASSERT_TRUE(wait_for("back to About", [&] { return !window_viewable(preview) && active_window() == window; }));
    }
    input.Key("Escape");
    ASSERT_TRUE(WaitNoDialog()) << item.what;
  }

  // ---- a canvas background and a skin from the status bar ----
  std::vector<rJourneyPoint> buttons = status_buttons(client);
  ASSERT_GE(buttons.size(), 2u) << "the Canvas and Skins buttons";
  ASSERT_TRUE(ClickForMenu(buttons[0], "the Canvas menu"));
  save_screenshot("designer_canvas_menu.png");
  input.Key("Up");  // "Tic Tac Toe", the last
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());

  const rJourneyPoint files_before = files_view(client);
  ASSERT_NE(files_before.x, -1) << "the Browse pane's files";
  const uint32_t plain = central_background(client, files_before);
  ASSERT_TRUE(ClickForMenu(buttons[1], "the Skins menu"));
  input.Key("Up");  // "Load Skin", the last
  input.Key("Return");
  tJourneyWindow question = 0;
  ASSERT_TRUE(WaitDialog("Load User Interface Skin", question));
  ASSERT_TRUE(input.Type(skin_file));
  input.Key("Return");
  ASSERT_TRUE(WaitNoDialog());
  ASSERT_TRUE(wait_for("the skin's colours", [&] { return central_background(client, files_before) != plain; }));
  const uint32_t skinned = central_background(client, files_before);
  save_screenshot("designer_skin.png");

  // ---- the Browse pane dragged by its title to the right ----
  // Its title is the first text below the tool bar's row (the tools' pictures mark it).
  const rJourneyImage screen = grab_screen();
  // (The Pan tool: the Edit tool is down, drawn on its glow.)
  const std::vector<rJourneyPoint> arrows = find_picture(screen, resource_picture("embedded/tool_pan.png"), client);
  ASSERT_FALSE(arrows.empty()) << "the Pan tool on the tool bar";
  int32_t title_y = -1;
  for (int32_t y = arrows.front().y + 24; y < client.y + client.height / 2 && title_y < 0; ++y)
    for (int32_t x = client.x + 6; x < client.x + 100 && title_y < 0; ++x)
      if (dark_ink(screen.At(x, y))) title_y = y;
  ASSERT_GE(title_y, 0) << "the Browse pane's title";
  // Dropped at the window's right edge, where the pane docks.
  input.Drag({client.x + 60, title_y + 4}, {client.x + client.width - 12, client.y + client.height / 2}, {}, 30);
  ASSERT_TRUE(wait_for("the Browse pane at the right", [&] {
    const rJourneyPoint files = files_view(client);
    return files.x > client.x + client.width / 2;
  }));
  save_screenshot("designer_dock_moved.png");

  // ---- closed, the settings and the layout kept ----
  ASSERT_TRUE(CloseByKeyboard());
  auto settings = ReadSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->scn_canv, 8) << "Tic Tac Toe";
  EXPECT_EQ(settings->app_skin, "Journey Dusk");
  ASSERT_NE(settings->skin_files->FirstRecord(), nullptr);
  EXPECT_EQ(settings->skin_files->FirstRecord()->srcf, skin_file);
  EXPECT_TRUE(fs::exists(DataFolder() + "/Pictavon-Tools-Designer.ini")) << "the layout file";

  // ---- started again: as it was left ----
  ASSERT_TRUE(Start());
  client = Client();
  ASSERT_TRUE(wait_for("the Browse pane at the right again", [&] {
    const rJourneyPoint files = files_view(client);
    return files.x > client.x + client.width / 2;
  }));
  EXPECT_EQ(central_background(client, files_view(client)), skinned) << "the skin";
  save_screenshot("designer_restarted.png");
  // The Canvas menu checks "Tic Tac Toe", the last of its seven items.
  buttons = status_buttons(client);
  ASSERT_GE(buttons.size(), 2u);
  ASSERT_TRUE(ClickForMenu(buttons[0], "the Canvas menu"));
  const std::vector<int64_t> canvas = CheckColumnInk(MenuPicture(), 7);
  save_screenshot("designer_restarted_canvas_menu.png");
  input.Key("Escape");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_EQ(canvas.size(), 7u);
  for (size_t i = 0; i + 1 < canvas.size(); ++i) EXPECT_GT(canvas.back(), canvas[i]) << "item " << i;
  // The Toolbars menu no longer checks "Canvas Rotation".
  ASSERT_TRUE(MenuKeys({"Right", "Down", "Right"}, "Configuration's Toolbars", 2));
  const std::vector<int64_t> after = CheckColumnInk(MenuPicture(), 4);
  save_screenshot("designer_restarted_toolbars.png");
  LeaveMenus(2);
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_LT(after[3], before[3]) << "Canvas Rotation unchecked";
  EXPECT_LT(after[3], after[1]) << "Drawing Tools still checked";
  // F10 opens File too.
  input.Key("F10");
  ASSERT_TRUE(WaitMenu("File by F10"));
  LeaveMenus(1);
  ASSERT_TRUE(CloseByKeyboard());
}

}  // namespace designer_journey
