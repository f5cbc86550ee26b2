// Tests that need an X display: ctest runs them under Xvfb (controls.x11); in the offscreen
// runs they skip.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "controls/scenes/qln_canvas.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_control.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"

using namespace qln_test;

namespace {

class cKeyWindow : public QWidget {
public:
  cKeyWindow() { setFocusPolicy(Qt::StrongFocus); }
  int key = 0;
  Qt::KeyboardModifiers modifiers;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift || event->key() == Qt::Key_Alt) return;
    key = event->key();
    modifiers = event->modifiers();
  }
};

// Draws a picture a person can check with the scene's drawing context: cells of 50 pixels
// in bands of colour across the width, darker downwards, outlined. It draws the whole
// layer in the layer's coordinates; the context's origin puts the part the bitmap holds in
// place and skips the cells outside it.
template <class Base>
class tBandScene : public Base {
public:
  ~tBandScene() override {
    if constexpr (std::is_base_of_v<TRenderingSceneThread, Base>) this->EndThread();
  }
  void Render(int32_t width, int32_t height) override {
    static const uint32_t colours[6] = {0xE04040, 0xE0A040, 0xE0E040, 0x40C040, 0x4080E0, 0xA040E0};
    cRendererSurface* rs = this->Renderer();
    const uint8_t alpha = translucent ? 160 : 255;
    rs->SetLineWidth(1);
    rs->StoreLineColor(color_to_rgba_bytes(color_with_alpha(0x202020, alpha)));
    for (int32_t y = 0; y < height; y += 50) {
      const int32_t shade = 255 - 128 * std::min(y + 25, height) / std::max(height, 1);
      for (int32_t x = 0; x < width; x += 50) {
        const uint32_t c = colours[(int64_t(x) * 6 / width) % 6];
        const uint32_t shaded = color_rgba(uint8_t(((c >> 16) & 0xFF) * shade / 255),
                                           uint8_t(((c >> 8) & 0xFF) * shade / 255), uint8_t((c & 0xFF) * shade / 255),
                                           alpha);
        rs->StoreFillColor(color_to_rgba_bytes(shaded));
        rs->Rectangle(nullptr, x + 0.5, y + 0.5, std::min(x + 50, width) + 0.5, std::min(y + 50, height) + 0.5);
      }
    }
  }
  bool translucent = false;
};

}  // namespace

TEST(OnX11, AWindowReceivesTheKeyStroke) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  cKeyWindow window;
  window.resize(200, 100);
  window.show();
  window.activateWindow();
  window.setFocus();
  ASSERT_TRUE(pump_until([&] { return window.isActiveWindow() && window.hasFocus(); }));
  ASSERT_TRUE(send_key_stroke(0x78, KEY_CTRL | KEY_SHIFT, false));
  ASSERT_TRUE(pump_until([&] { return window.key != 0; }));
  EXPECT_EQ(window.key, Qt::Key_F9);
  EXPECT_EQ(window.modifiers, Qt::ControlModifier | Qt::ShiftModifier);
  // And released again: a plain key afterwards carries no modifier.
  window.key = 0;
  ASSERT_TRUE(send_key_stroke('A', 0, false));
  ASSERT_TRUE(pump_until([&] { return window.key != 0; }));
  EXPECT_EQ(window.key, Qt::Key_A);
  EXPECT_EQ(window.modifiers, Qt::NoModifier);
}

// A threaded scene beside a scrolled two-layer canvas with both bars, on the screen. The
// screenshot is written for a person to look at: ZEF_SCREENSHOT_DIR, else the temporary
// folder.
TEST(OnX11, ASceneBesideAScrolledCanvas) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  QWidget window;
  window.setGeometry(0, 0, 660, 320);
  auto* control = new TQLNCustomControl(&window);
  control->setGeometry(10, 10, 300, 300);
  auto* canvas = new TQLNCompositeCustomControl(&window);
  canvas->setGeometry(320, 10, 330, 300);

  tBandScene<TRenderingSceneThread> threaded;
  tBandScene<TRenderingSceneDirect> back;
  tBandScene<TRenderingSceneThread> front;
  front.translucent = true;
  control->SetScene(&threaded);
  canvas->SetBackgroundColor(0xFFFFFFFFu);
  canvas->AddLayer(0, 0, 1200, 900, &back, true, false);
  canvas->AddLayer(380, 300, 400, 250, &front, false, false);
  canvas->SetScroll(250, 180);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(pump_until([&] { return window.isActiveWindow() && threaded.GetBitmap() && front.GetBitmap(); }));
  pump(300);

  QScreen* screen = QGuiApplication::primaryScreen();
  const QImage shot = screen->grabWindow(0).toImage();
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  const QString path = screenshot_path("controls_x11.png");
  EXPECT_TRUE(shot.copy(QRect(origin, window.size())).save(path)) << path.toStdString();
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());

  auto at = [&](int x, int y) { return shot.pixel(origin.x() + x, origin.y() + y) & 0xFFFFFFu; };
  // The scene's first band is red.
  const QRgb scene_pixel = at(10 + 20, 10 + 20);
  EXPECT_GT(qRed(scene_pixel), 150) << std::hex << scene_pixel;
  EXPECT_LT(qGreen(scene_pixel), 100);
  // The canvas shows its bars: the up button's pixels differ from the bands around it.
  EXPECT_NE(at(320 + 330 - 15, 10 + 15), at(320 + 330 - 40, 10 + 15));
  EXPECT_TRUE(canvas->VerticalBar().shown);
  EXPECT_TRUE(canvas->HorizontalBar().shown);
  canvas->ClearLayers(false);
  control->SetScene(nullptr);
}
