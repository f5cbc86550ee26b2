// The scene panel on a real display: each of its seven pages shown through its tab row, and
// the colour pop-up opened from the border's colour button with the program-wide pop-up
// flag up while it shows. The screenshots (scene_page_0_x11.png ... scene_page_6_x11.png,
// scene_color_popup_x11.png) are for a person to look at.
#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>

#include "composer/model/com_composition_profiles.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_color_button.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_windows.h"
#include "tools/kit/com_color_popup.h"

namespace {

using rScenePanelScreen = rComposeScreen;

void settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

TEST(OnX11, ScenePanelPagesAndColourPopUp) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rScenePanelScreen screen;
  screen.SetUp();
  load_composition_profiles();  // as the program does at start
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  w.resize(1200, 980);
  w.SelectPanel(PANEL_SCENE);
  screen.Scene().df_border = true;
  w.SyncControls();
  settle();
  // Each page through its row's item: row 0 holds pages 0-1, row 1 pages 2-4, row 2 pages 5-6.
  constexpr int32_t first_page[3] = {0, 2, 5};
  for (int32_t page = 0; page < 7; ++page) {
    const int32_t row = page < 2 ? 0 : page < 5 ? 1 : 2;
    Q_EMIT w.SceneTabRow(row)->tabBarClicked(page - first_page[row]);
    settle();
    EXPECT_EQ(w.SceneTabs()->currentIndex(), page);
    EXPECT_EQ(w.SceneRowMarked(row), page - first_page[row]);
    w.Panel(PANEL_SCENE)->grab().save(qln_test::screenshot_path("scene_page_" + std::to_string(page) + "_x11.png"));
  }

  w.ShowScenePage(4);
  settle();
  auto* border = w.findChild<TQLNColorButton*>("bordColor");
  ASSERT_NE(border, nullptr);
  border->OnClick(border);
  settle();
  QMenu* menu = w.SceneColorPopup()->Menu();
  EXPECT_TRUE(menu->isVisible());
  EXPECT_GT(gMenuPopupActive, 0);
  QGuiApplication::primaryScreen()->grabWindow(0).save(qln_test::screenshot_path("scene_color_popup_x11.png"));
  menu->close();
  settle();
  EXPECT_EQ(gMenuPopupActive, 0);
  screen.TearDown();
}

}  // namespace
