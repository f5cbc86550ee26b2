// All five button faces in all six colours, plain, hovered and focused, on the screen. The
// screenshot (controls_buttons_x11.png in ZEF_SCREENSHOT_DIR, else the temporary folder) is
// for a person to look at; the test checks that every button shows a face.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "controls/widgets/qln_button.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"

using namespace qln_test;

TEST(OnX11, AllButtonFaces) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  constexpr int32_t cnW = 130, cnH = 44;
  QWidget window;
  window.setGeometry(0, 0, 6 * cnW + 20, 15 * cnH + 20);
  window.setStyleSheet("background: white");
  const char* names[] = {"Round", "Box", "Glass", "Gel", "Candy"};
  std::vector<TQLNButton*> buttons;
  for (int32_t type = 0; type < 5; ++type) {
    for (int32_t look = 0; look < 3; ++look) {
      for (int32_t color = 0; color < 6; ++color) {
        auto* b = new TQLNButton(&window);
        b->setGeometry(10 + color * cnW, 10 + (type * 3 + look) * cnH, cnW, cnH);
        b->SetButtonType(TButtonType(type));
        b->SetColorIndex(TColorIndex(color));
        b->SetButtonText(names[type]);
        b->SetFontFace("DejaVu Sans");
        b->SetAnimate(false);
        TButtonScene& s = b->ButtonScene();
        s.hover = look == 1;
        s.focused = look == 2;
        buttons.push_back(b);
      }
    }
  }
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.isVisible(); }));
  for (TQLNButton* b : buttons) b->Redraw();
  pump(300);

  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  const QString path = screenshot_path("controls_buttons_x11.png");
  EXPECT_TRUE(shot.copy(QRect(origin, window.size())).save(path)) << path.toStdString();
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  for (TQLNButton* b : buttons) {
    // Above the caption, inside every face (the candy's ball too).
    const QPoint at = b->mapToGlobal(QPoint(62, 8));
    EXPECT_NE(shot.pixel(at) & 0xFFFFFFu, 0xFFFFFFu) << b->x() << "," << b->y();
  }
}
