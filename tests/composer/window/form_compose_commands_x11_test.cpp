// The composer's status bar on a real display: the "Rendering" indicator while a render
// runs, the "Skins" and "Canvas" menus opened from their buttons, and the help centre opened
// from the Help menu. The screenshots (compose_status_rendering_x11.png,
// compose_skin_menu_x11.png, compose_canvas_menu_x11.png, compose_help_centre_x11.png) are
// for a person to look at; the test checks that each piece shows.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "composer/window/com_compose_help.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_scene.h"
#include "controls/scenes/qln_skin.h"
#include "controls/scenes/qln_skin_file.h"
#include "framework/raster/zef_colors.h"
#include "library/model/com_image_commands.h"
#include "online/help/com_help_file.h"
#include "online/help/form_help.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"

namespace {

using rStatusScreen = rComposeScreen;

// A help list of one tab with a few items, so that the window shows rows.
void write_help_list() {
  rHelpFile list(data_folder() + "Quellon-Pictavon.help");
  list.Reset();
  list.welcome = "~<b>Welcome to the Help, Samples & Support Centre.~>~(p) Browse the tabs above.~(p) ";
  rHelpTab* tab = list.tabs->Add();
  tab->name = "Tutorials";
  tab->stored = true;
  const std::pair<uint8_t, const char*> items[] = {{HELP_PDF, "Getting started with captures"},
                                                   {HELP_WEBVIDEO, "Video: callouts in two minutes"},
                                                   {HELP_FAQ, "Why is my capture black?"}};
  int32_t id = 0;
  for (const auto& [kind, title] : items) {
    rHelpEntry* entry = list.entries->Add();
    entry->id = ++id;
    entry->kind = kind;
    entry->title = title;
    entry->group = "Tutorials";
    entry->rev = 1;
    entry->dlink = kind == HELP_WEBVIDEO ? "https://example.org/v/1" : "";
  }
  ASSERT_TRUE(list.Write());
}

// Opens the button's menu, waits until it shows, saves the screen and closes it.
bool shoot_menu(QToolButton* button, QMenu* menu, const std::string& shot) {
  menu->popup(button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
  if (!qln_test::pump_until([&] { return menu->isVisible(); })) return false;
  qln_test::pump(50);
  const QString path = qln_test::screenshot_path(shot);
  qln_test::grab_screen().save(path);
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  menu->close();
  return true;
}

QToolButton* button_of(QMenu* menu) { return dynamic_cast<QToolButton*>(menu->parentWidget()); }

// The composer at the screen's corner, at 1000 x 700.
TFormCompose& open_at_corner(rStatusScreen& screen) {
  screen.SetUp();
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  w.resize(1000, 700);
  return w;
}

TEST(OnX11, ComposerStatusBarMenusAndHelpCentre) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rStatusScreen screen;
  TFormCompose& w = open_at_corner(screen);
  ASSERT_TRUE(qln_test::pump_until([&] { return w.isActiveWindow() || w.isVisible(); }));

  // The indicator while a render is counted.
  ASSERT_TRUE(qln_test::pump_until([] { return gRenderingBusy.load() == 0; }));
  gRenderingBusy.fetch_add(1);
  w.RenderingTimerTick();
  EXPECT_EQ(w.RenderingInfo()->text().toStdString(), "Rendering");
  qln_test::pump(50);
  qln_test::save_window_shot(w, "compose_status_rendering_x11.png");
  gRenderingBusy.fetch_sub(1);
  ASSERT_TRUE(qln_test::pump_until([] { return gRenderingBusy.load() == 0; }));
  w.RenderingTimerTick();
  EXPECT_TRUE(w.RenderingInfo()->text().isEmpty());

  // The two menus of the status bar, each from its button.
  ASSERT_NE(button_of(w.SkinMenu()), nullptr);
  EXPECT_TRUE(shoot_menu(button_of(w.SkinMenu()), w.SkinMenu(), "compose_skin_menu_x11.png"));
  EXPECT_TRUE(shoot_menu(button_of(w.CanvasMenu()), w.CanvasMenu(), "compose_canvas_menu_x11.png"));

  // The help centre from the Help menu: the real window, closed once it has been shot.
  write_help_list();
  bool shown = false;
  qln_test::answer<TFormHelp>([&](TFormHelp& help) {
    shown = true;
    qln_test::pump_until([&] { return help.Tabs()->count() > 0; });
    qln_test::pump(100);
    qln_test::save_window_shot(help, "compose_help_centre_x11.png");
    help.reject();
  });
  // The window is modal to the composer alone: the command comes back at once.
  w.Command("menuHelp")->trigger();
  EXPECT_TRUE(qln_test::pump_until([&] { return shown && gHelpWindow == nullptr; }));
  screen.TearDown();
}

// The composer's File menu under the Default skin and two skins of the tests' own (a grey
// highlight on a light menu, a dark menu), an item selected: the band stands out from the menu
// (3:1) in the drawn pixels, its caption reads on it (4.5:1). compose_menu_skin_<name>_x11.png
// are for a person to look at.
TEST(OnX11, TheComposersMenuSelectionUnderEachSkin) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rStatusScreen screen;
  TFormCompose& w = open_at_corner(screen);
  ASSERT_TRUE(qln_test::pump_until([&] { return w.isVisible(); }));
  // Skin colours are the platform's: 0x00BBGGRR.
  const auto platform = [](uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; };
  std::filesystem::create_directories(screen.dir.path() / "skins");
  struct rCase {
    const char* name;
    std::function<void(rSkin&)> colour;
  } const cases[] = {
      {"Default", nullptr},
      {"Grey Test",
       [&](rSkin& s) {
         s.Set(SKIN_MENU_BAR_ITEM, SKIN_PUSHED, 1, platform(220, 220, 220));
         s.Set(SKIN_MENU_BAR_ITEM, SKIN_PUSHED, 2, platform(200, 200, 200));
       }},
      {"Dusk Test",
       [&](rSkin& s) {
         s.Set(SKIN_MENU_BAR, SKIN_NORMAL, 1, platform(0x2B, 0x2B, 0x2B));
         s.Set(SKIN_MENU_BAR_ITEM, SKIN_PUSHED, 1, platform(80, 84, 110));
         s.Set(SKIN_MENU_BAR_ITEM, SKIN_PUSHED, 2, platform(60, 64, 90));
       }},
  };
  const auto rgb = [](QColor c) { return color_rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); };
  QMenu* menu = nullptr;
  for (QAction* top : w.findChild<QMenuBar*>()->actions())
    if (top->menu() && top->text().remove('&') == "File") menu = top->menu();
  ASSERT_NE(menu, nullptr);
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.colour) {
      const std::string file = (screen.dir.path() / "skins" / (std::string(c.name) + ".skn")).string();
      rSkin skin(c.name);
      c.colour(skin);
      ASSERT_TRUE(skin_file_save(file, skin));
      TFormCompose::SetFileAnswer([file](const rFileQuestion&) { return file; });
      w.Command("SpTBXItem1")->trigger();
      TFormCompose::SetFileAnswer(nullptr);
    }
    ASSERT_EQ(skin_current().name, c.name);
    menu->popup(w.mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(qln_test::pump_until([&] { return menu->isVisible(); }));
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
      if (!item && a->isEnabled() && !a->isSeparator() && a->isVisible()) item = a;
    ASSERT_NE(item, nullptr);
    menu->setActiveAction(item);
    qln_test::pump(100);
    const QImage shown = menu->grab().toImage();
    const QString path = qln_test::screenshot_path("compose_menu_skin_" + std::string(c.name) + "_x11.png");
    qln_test::grab_screen().save(path);
    std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
    const uint32_t ground = rgb(menu->palette().color(QPalette::Active, QPalette::Window));
    const uint32_t band = rgb(menu->palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_GE(color_contrast(band, ground), 3.0);
    EXPECT_GE(color_contrast(rgb(menu->palette().color(QPalette::Active, QPalette::HighlightedText)), band), 4.5);
    // Drawn: the most frequent colour of the selected row stands out from the menu's ground.
    std::map<uint32_t, int32_t> counts;
    const QRect row = menu->actionGeometry(item);
    for (int32_t y = row.top(); y <= row.bottom(); ++y)
      for (int32_t x = row.left(); x <= row.right(); ++x) ++counts[shown.pixel(x, y) | 0xFF000000u];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_GE(color_contrast(most->first, ground), 3.0) << std::hex << most->first;
    menu->close();
    qln_test::pump(50);
  }
  w.SkinMenu()->actions().front()->trigger();
  ui_colors_set_defaults();
  screen.TearDown();
}

}  // namespace
