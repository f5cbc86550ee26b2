// The resize page and the resize window on a real display: the page at its top and scrolled
// to the filter sample, then the window opened from the composer's "Scene Option Windows"
// menu beside it with the size list open. The screenshots (resize_page_top_x11.png,
// resize_page_bottom_x11.png, resize_window_x11.png, resize_window_list_x11.png) are for a
// person to look at.
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "composer/model/com_composition_profiles.h"
#include "composer/options/form_resize.h"
#include "controls/widgets/qln_checkbox.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"

namespace {

using rResizeScreen = rComposeScreen;

TFormResize* open_resize_window() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* window = dynamic_cast<TFormResize*>(top); window && window->isVisible()) return window;
  return nullptr;
}

TEST(OnX11, ResizePageAndWindowBesideTheComposer) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rResizeScreen screen;
  screen.SetUp();
  load_composition_profiles();
  TFormCompose& w = screen.Open();
  w.move(260, 0);
  w.resize(1100, 900);
  w.SelectPanel(PANEL_SCENE);
  screen.Scene().rs_preuse = false, screen.Scene().rs_cstuse = true, screen.Scene().rs_brduse = true;
  w.SyncControls();
  w.ShowScenePage(6);
  qln_test::pump(200);
  w.Panel(PANEL_SCENE)->grab().save(qln_test::screenshot_path("resize_page_top_x11.png"));
  auto* page = w.findChild<QScrollArea*>("ScrollResizing");
  ASSERT_NE(page, nullptr);
  page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
  qln_test::pump(200);
  w.Panel(PANEL_SCENE)->grab().save(qln_test::screenshot_path("resize_page_bottom_x11.png"));

  QAction* command = nullptr;
  for (QAction* action : w.findChildren<QAction*>())
    if (action->text() == "Output Image Resize Settings") command = action;
  ASSERT_NE(command, nullptr);
  command->trigger();
  ASSERT_TRUE(qln_test::pump_until([] { return open_resize_window() != nullptr; }));
  TFormResize* window = open_resize_window();
  ASSERT_TRUE(qln_test::pump_until([&] { return window->isActiveWindow(); }));
  qln_test::save_window_shot(*window, "resize_window_x11.png");
  window->reszUsePred->SetChecked(true);
  EXPECT_TRUE(screen.Scene().rs_preuse && !screen.Scene().rs_cstuse);
  ASSERT_TRUE(window->reszPredef->isEnabled());
  window->reszPredef->showPopup();
  ASSERT_TRUE(qln_test::pump_until([&] { return window->reszPredef->view()->isVisible(); }));
  qln_test::pump(100);  // the pop-up's first paint
  QGuiApplication::primaryScreen()->grabWindow(0).save(qln_test::screenshot_path("resize_window_list_x11.png"));
  window->reszPredef->hidePopup();
  window->close();
  qln_test::pump(100);
  screen.TearDown();
}

}  // namespace
