// The "Watermark" page on a real display: the page with the text chosen, the font pop-up
// open below "Font" with the program-wide pop-up flag up, and the watermark options window
// opened beside the composer. The screenshots (watermark_page_x11.png,
// watermark_font_popup_x11.png, watermark_window_x11.png) are for a person to look at.
#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include "composer/model/com_composition_profiles.h"
#include "composer/options/form_watermark.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_form_panel_font.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"

namespace form_compose_watermark_x11_test {

using rWatermarkScreen = rComposeScreen;

void settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

TEST(OnX11, WatermarkPageFontPopUpAndWindow) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rWatermarkScreen screen;
  screen.SetUp();
  load_composition_profiles();
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  w.resize(1200, 980);
  w.SelectPanel(PANEL_SCENE);
  screen.Scene().wm_txtuse = true;
  screen.Scene().wm_imguse = false;
  screen.Scene().wm_fface = "DejaVu Sans";
  screen.Scene().wm_alvert = 2, screen.Scene().wm_alhorz = 1;  // the middle: no padding
  w.SyncControls();
  w.ShowScenePage(5);
  settle();
  w.Panel(PANEL_SCENE)->grab().save(qln_test::screenshot_path("watermark_page_x11.png"));

  auto* font = w.findChild<TQLNButton*>("wmrkFont");
  ASSERT_NE(font, nullptr);
  font->OnClick(font);
  settle();
  QMenu* popup = w.WatermarkFontPanel()->HostPopup();
  ASSERT_TRUE(qln_test::pump_until([&] { return popup->isVisible(); }));
  EXPECT_GT(gMenuPopupActive, 0);
  QGuiApplication::primaryScreen()->grabWindow(0).save(qln_test::screenshot_path("watermark_font_popup_x11.png"));
  w.WatermarkFontPanel()->closePopupClick();
  settle();
  EXPECT_EQ(gMenuPopupActive, 0);

  QPointer<TFormWatermark> window = w.OpenWatermarkWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(qln_test::pump_until([&] { return window && window->isVisible(); }));
  settle();
  QGuiApplication::primaryScreen()->grabWindow(0).save(qln_test::screenshot_path("watermark_window_x11.png"));
  window->close();
  settle();
  screen.TearDown();
}

}  // namespace form_compose_watermark_x11_test
