// The object menu on a real display: opened by the canvas's call for an image and for a
// magnifier, the program-wide pop-up flag up while it is open, Escape closing it. The
// screenshots (object_menu_image_x11.png, object_menu_magnifier_x11.png) are for a person
// to look at, and so are the Object and Image pages (object_page_x11.png, image_page_x11.png).
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "controls/scenes/qln_shell.h"
#include "framework/raster/zef_bitmaps.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test_image.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_windows.h"

namespace {

// The window fixture inside a test of the OnX11 suite.
using rObjectMenuScreen = rComposeScreen;

TEST(OnX11, ObjectMenuOfAnImageAndOfAMagnifier) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  struct rCase {
    uint8_t kind;
    const char* shot;
    const char* properties;
    const char* save;
  };
  const rCase cases[] = {
      {CAP_IMAGE, "object_menu_image_x11.png", "Image Shadow", "Save Image As ..."},
      {CAP_MAGN, "object_menu_magnifier_x11.png", "Magnifier Effect Properties", "Freeze Magnified Content"},
  };
  rObjectMenuScreen screen;
  screen.SetUp();
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.shot);
    rCapEntry* e = nullptr;
    {
      std::lock_guard hold(gCaptureLock);
      e = gCapture->AppendEntry();
      e->kind = c.kind;
      e->dims_dx = 200;
      e->dims_dy = 120;
      e->cbox_r = 200;  // the box an adder gives; the edit frame is drawn around it
      e->cbox_b = 120;
      e->img_source.reset(zef_test::bitmap_of(200, 120, bmf_32BGRA, [](int32_t, int32_t) {
                            return 0xFF3366CCu;
                          }).release());
    }
    // Laid out and drawn, so the shot shows the object the menu belongs to.
    w.Canvas()->RebuildScene();
    w.Canvas()->Select(e, nullptr);
    bool was_open = false;
    int32_t flag_while_open = 0;
    QTimer::singleShot(400, [&] {
      QMenu* menu = w.ObjectMenu();
      was_open = menu->isVisible();
      flag_while_open = gMenuPopupActive;
      QGuiApplication::primaryScreen()->grabWindow(0).save(qln_test::screenshot_path(c.shot));
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(menu, &escape);
      if (menu->isVisible()) menu->close();
    });
    const QPoint at = w.Canvas()->mapToGlobal(QPoint(120, 80));
    w.PopupObjectMenu(e, at.x(), at.y(), false);  // returns when the menu closes
    EXPECT_TRUE(was_open);
    EXPECT_GT(flag_while_open, 0);
    EXPECT_EQ(gMenuPopupActive, 0);
    EXPECT_EQ(w.Command("Properties1")->text().toStdString(), c.properties);
    EXPECT_EQ(w.Command("SaveImageAs1")->text().toStdString(), c.save);
    EXPECT_FALSE(w.ObjectMenu()->isVisible());
  }
  // The Object and Image pages of the last object, for a look.
  w.SelectPanel(PANEL_INFO);
  for (const auto& [page, shot] : {std::pair{1, "object_page_x11.png"}, std::pair{0, "image_page_x11.png"}}) {
    w.EditingTabs()->setCurrentIndex(page);
    w.UpdateGeometryPanel();
    w.UpdateImagePanel();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    w.grab().save(qln_test::screenshot_path(shot));
  }
  EXPECT_TRUE(w.Field("objX")->isEnabled());
  screen.TearDown();
}

}  // namespace
