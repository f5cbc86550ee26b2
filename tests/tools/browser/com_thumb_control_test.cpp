// The browser's widget: keys and the mouse reach the browser, the scene shows it, a held
// thumbnail starts one drag; under Xvfb a grid with marks, hover and scroll bar, and a drag
// window over the desktop, are screenshot.
#include "tools/browser/com_thumb_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "support/zef_test_events.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/tools/browser/com_test_thumbs.h"
#include "tools/browser/com_thumb_drag.h"
#include "tools/browser/com_thumb_scene.h"

namespace {

void key(QWidget& widget, int qt_key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, qt_key, mods);
  QApplication::sendEvent(&widget, &press);
}

void mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier,
           Qt::MouseButtons held = Qt::LeftButton) {
  QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, mods);
  QApplication::sendEvent(&widget, &event);
}

// A window holding the control, 300 x 200, with ten items.
struct rThumbWindow {
  rThumbWindow(int32_t width = 300, int32_t height = 200, int32_t items = 10) {
    window.resize(width, height);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    control = new TThumbControl(&window, scene.get());
    layout->addWidget(control);
    window.show();
    com_test::fill_browser(control->Browser(), items, control->width(), control->height());
  }
  ~rThumbWindow() { delete control; }
  int32_t current() { return control->Current() ? control->Current()->index : 0; }

  std::unique_ptr<TThumbScene> scene = std::make_unique<TThumbScene>();
  QWidget window;
  TThumbControl* control;
};

TEST(ThumbControl, KeyCodes) {
  struct rCase {
    int key;
    bool keypad;
    int32_t code;
  };
  const rCase cases[] = {
      {Qt::Key_Space, false, 32},     {Qt::Key_PageUp, false, 'd'}, {Qt::Key_PageDown, false, 'c'},
      {Qt::Key_End, false, 'z'},      {Qt::Key_Home, false, 'a'},   {Qt::Key_Left, false, 'q'},
      {Qt::Key_Up, false, 'w'},       {Qt::Key_Right, false, 'e'},  {Qt::Key_Down, false, 's'},
      {Qt::Key_Asterisk, true, 42},   {Qt::Key_Plus, true, 43},     {Qt::Key_Minus, true, 45},
      {Qt::Key_Asterisk, false, 0},   {Qt::Key_Plus, false, 0},     {Qt::Key_A, false, 0},
      {Qt::Key_Return, false, 0},
  };
  for (const rCase& c : cases) EXPECT_EQ(thumb_key_code(c.key, c.keypad), c.code) << c.key;
}

TEST(ThumbControl, KeysAndClicksReachTheBrowser) {
  rThumbWindow w;
  EXPECT_EQ(w.control->focusPolicy(), Qt::StrongFocus);
  EXPECT_TRUE(w.control->HoverTimer()->isActive());
  EXPECT_EQ(w.control->HoverTimer()->interval(), 25);
  key(*w.control, Qt::Key_Right);
  EXPECT_EQ(w.current(), 2);
  key(*w.control, Qt::Key_End);
  EXPECT_EQ(w.current(), 10);
  key(*w.control, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(w.control->Browser().SelectedCount(), 10);
  key(*w.control, Qt::Key_Minus);  // not the keypad's
  EXPECT_EQ(w.control->Browser().SelectedCount(), 10);
  key(*w.control, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(w.control->Browser().SelectedCount(), 0);
  key(*w.control, Qt::Key_Home);
  // Ctrl+click on the current item toggles it; a click elsewhere moves the current item.
  mouse(*w.control, QEvent::MouseButtonPress, QPoint(50, 50), Qt::ControlModifier);
  mouse(*w.control, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::ControlModifier, Qt::NoButton);
  EXPECT_EQ(w.current(), 1);
  EXPECT_TRUE(w.control->Current()->selected);
  mouse(*w.control, QEvent::MouseButtonPress, QPoint(140, 50), Qt::ShiftModifier);
  mouse(*w.control, QEvent::MouseButtonRelease, QPoint(140, 50), Qt::ShiftModifier, Qt::NoButton);
  EXPECT_EQ(w.current(), 2);
  EXPECT_EQ(w.control->Browser().SelectedCount(), 2);
  // The wheel scrolls.
  QWheelEvent wheel(QPointF(50, 50), QPointF(w.control->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w.control, &wheel);
  EXPECT_EQ(w.control->Browser().Scroll(), 120);
}

TEST(ThumbControl, DoubleClickCallsTheHandlerAfterTheHit) {
  rThumbWindow w;
  int32_t seen = 0;
  w.control->SetOnDoubleClick([&](TThumbControl* control) { seen = control->Current()->index; });
  mouse(*w.control, QEvent::MouseButtonDblClick, QPoint(140, 50));
  EXPECT_EQ(seen, 2);
}

TEST(ThumbControl, AHeldThumbnailDragsOnce) {
  rThumbWindow w;
  int32_t drags = 0;
  QRect cell, box;
  QPoint offset;
  w.control->SetDragRunner([&](const QRect& c, const QRect& b, const QPoint& o) {
    ++drags;
    cell = c, box = b, offset = o;
  });
  mouse(*w.control, QEvent::MouseButtonPress, QPoint(140, 50));
  ASSERT_EQ(w.current(), 2);
  mouse(*w.control, QEvent::MouseMove, QPoint(141, 50));
  EXPECT_EQ(drags, 0);  // neither held long enough nor drawn since it became current
  // The scene draws it on its thread; the press ages past 100 ms meanwhile.
  ASSERT_TRUE(zef_test::run_events_until([&] { return w.control->Current()->drawn; }, 5000));
  zef_test::run_events(120);
  mouse(*w.control, QEvent::MouseMove, QPoint(150, 60));
  mouse(*w.control, QEvent::MouseMove, QPoint(160, 70));
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(cell.size(), QSize(86, 94));
  EXPECT_EQ(cell.topLeft(), w.control->mapToGlobal(QPoint(96, 10)));
  EXPECT_EQ(box, QRect(11, 10, 64, 64));
  EXPECT_EQ(offset, QPoint(96 - 150, 10 - 60));
}

TEST(ThumbDrag, WindowFollowsAndDropsOnce) {
  auto thumb = zef_test::bitmap_of(20, 20, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF2080FFu; });
  struct rCall {
    int32_t x, y;
    uint8_t phase;
  };
  std::vector<rCall> calls;
  rThumbItem item;
  TThumbDragWindow window(thumb.get(), QRect(100, 100, 86, 94), QRect(11, 10, 64, 64), QPoint(-30, -40),
                          [&](int32_t x, int32_t y, rThumbItem* it, uint8_t phase, uint8_t& result) {
                            EXPECT_EQ(it, &item);
                            calls.push_back({x, y, phase});
                            if (phase == 1) result = 7;
                          },
                          &item);
  EXPECT_EQ(window.windowTitle(), QString("Quellon Thumbnail Drag ..."));
  EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  window.MoveTo(QPoint(200, 300));
  EXPECT_EQ(window.pos(), QPoint(170, 260));
  window.Drop(QPoint(210, 310));
  window.Drop(QPoint(220, 320));
  window.MoveTo(QPoint(230, 330));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].phase, 0);
  EXPECT_EQ(calls[1].phase, 1);
  EXPECT_EQ(calls[1].x, 210);
  EXPECT_EQ(window.Result(), 7);
}

TEST(ThumbDrag, PictureFitsTheBoxOnTransparency) {
  auto thumb = zef_test::bitmap_of(40, 20, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFF0000u; });
  tPlatformBitmap picture = thumb_drag_picture(thumb.get(), 86, 94, QRect(11, 10, 64, 64));
  ASSERT_TRUE(picture);
  EXPECT_EQ(zef_test::pixel_at(*picture, 2, 2).a, 0);      // clear outside the box
  EXPECT_EQ(zef_test::pixel_at(*picture, 43, 25).a, 0);    // above the fitted picture (y 26..58)
  EXPECT_EQ(zef_test::pixel_at(*picture, 43, 42).a, 255);
  EXPECT_GT(zef_test::pixel_at(*picture, 43, 42).r, 240);
  EXPECT_EQ(zef_test::pixel_at(*picture, 43, 62).a, 0);
  EXPECT_FALSE(thumb_drag_picture(thumb.get(), 0, 94, QRect(11, 10, 64, 64)));
  EXPECT_TRUE(thumb_drag_picture(nullptr, 86, 94, QRect(11, 10, 64, 64)));  // a clear picture
}

// ---- under Xvfb ----

// Thirty items with pictures of their own colour; some marked.
void fill_pictures(cThumbBrowser& browser) {
  for (int32_t i = 1; i <= browser.Items().Count(); ++i) {
    const uint32_t colour = 0xFF000000u | uint32_t((i * 53) % 256) << 16 | uint32_t((i * 97) % 256) << 8 |
                            uint32_t((i * 29 + 80) % 256);
    const int32_t w = 40 + (i % 3) * 20, h = 40 + (i % 2) * 30;
    browser.Items().Item(i)->thumbnail.reset(zef_test::bitmap_of(w, h, bmf_32BGRA, [&](int32_t x, int32_t y) {
      return (x / 10 + y / 10) % 2 ? colour : 0xFFFFFFFFu;
    }).release());
  }
  for (int32_t i : {2, 5, 6, 11}) browser.Items().Item(i)->selected = true;
  browser.Items().Item(3)->caption = "a caption far wider than its box";
}

// The grid of thirty pictures in a titled window at (40, 40), shown.
struct rShotWindow : rThumbWindow {
  rShotWindow() : rThumbWindow(620, 420, 30) {
    window.setWindowTitle("Thumbnail browser");
    window.move(40, 40);
    fill_pictures(control->Browser());
  }
  // The screen now, with the window's part saved under the name for a person to look at.
  QImage Shot(const std::string& name) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString path = qln_test::screenshot_path(name);
    EXPECT_TRUE(shot.copy(window.geometry().adjusted(-10, -10, 10, 10)).save(path));
    std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
    return shot;
  }
};

TEST(OnX11, GridWithMarksHoverAndScrollBar) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rShotWindow w;
  w.window.activateWindow();
  w.control->setFocus();
  w.control->KeyDown('e');  // current: item 2, marked
  w.control->KeyDown('s');
  // The cursor over the scroll bar's thumb: the hover timer lights it.
  const rThumbScrollBar bar = w.control->Browser().ScrollBar();
  ASSERT_TRUE(bar.shown);
  QCursor::setPos(w.control->mapToGlobal(QPoint(int32_t(bar.center_x), int32_t(bar.ThumbTop() + 10))));
  ASSERT_TRUE(zef_test::run_events_until([&] { return w.control->Browser().HoveredPart() == THUMB_BAR_THUMB; }, 3000));
  zef_test::run_events(300);
  const QImage shot = w.Shot("thumb_browser_x11.png");
  // The picture on the screen is the scene's: the grey background at the left margin.
  const QPoint margin = w.control->mapToGlobal(QPoint(5, 200));
  EXPECT_EQ(QColor(shot.pixel(margin)).red(), 128);
}

TEST(OnX11, DragWindowOverTheDesktop) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rShotWindow w;
  // On a loaded machine the window manager may take a while: wait for the grid on the screen.
  const QPoint margin = w.control->mapToGlobal(QPoint(5, 200));
  const auto screen = [] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); };
  ASSERT_TRUE(zef_test::run_events_until([&] { return QColor(screen().pixel(margin)).red() == 128; }, 15000));
  const QImage before = screen();
  // Item 4's cell, carried down and to the right of where it lay.
  const rThumbLayout& g = w.control->Browser().Layout();
  const QRect cell(w.control->mapToGlobal(QPoint(10, 10 + g.cell_height)), QSize(g.cell_width, g.cell_height));
  int32_t moves = 0;
  TThumbDragWindow drag(w.control->Browser().Items().Item(4)->thumbnail.get(), cell,
                        QRect(g.pad_left, g.pad_top, g.box_width, g.box_height), QPoint(-20, -20),
                        [&](int32_t, int32_t, rThumbItem*, uint8_t phase, uint8_t&) { moves += phase == 0; }, nullptr);
  drag.show();
  const QPoint cursor = w.window.mapToGlobal(QPoint(300, 250));
  drag.MoveTo(cursor);
  const QPoint corner = cursor + QPoint(-20, -20);
  const QPoint middle = corner + QPoint(g.pad_left + g.box_width / 2, g.pad_top + g.box_height / 2);
  zef_test::run_events_until([&] { return screen().pixel(middle) != before.pixel(middle); }, 15000);
  const QImage shot = w.Shot("thumb_drag_x11.png");
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(drag.pos(), corner);
  // Clear where no picture is: the grid shows through the window's corner; the box's middle
  // shows the thumbnail.
  EXPECT_EQ(shot.pixel(corner + QPoint(2, 2)), before.pixel(corner + QPoint(2, 2)));
  EXPECT_NE(shot.pixel(middle), before.pixel(middle));
  drag.Drop(cursor);
}

}  // namespace
