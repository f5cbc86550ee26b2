// The control base: a control made before the framework started fails loudly, and every own
// control that can hold the focus shows it (its own look, or the focus frame over it) while
// those that take no input take no focus.
#include "controls/scenes/qln_control.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/scenes/qln_canvas.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/zef_base_startup.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_scenes.h"

using namespace qln_test;

namespace {

// Every way the programs make an own control or a window of them.
struct rControlMaker {
  const char* name;
  std::function<void()> make;
};

const std::vector<rControlMaker>& control_makers() {
  static const std::vector<rControlMaker> makers = {
      {"heading", [] { TQLNHeading heading; }},
      {"button", [] { TQLNButton button; }},
      {"check box", [] { TQLNCheckBox box; }},
      {"label", [] { TQLNLabel label; }},
      {"colour button", [] { TQLNColorButton button; }},
      {"tool bar", [] { TQLNToolbar bar; }},
      {"canvas", [] { TQLNCompositeCustomControl canvas; }},
      {"info window", [] { TFormInfo window; }},
  };
  return makers;
}

// A window with one control of each kind, shown and active, so that focus is real.
struct rFocusWindow {
  QWidget window;
  rFocusWindow() {
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    pump_until([this] { return window.isActiveWindow(); }, 500);
  }
  // The control's picture as the window shows it: its scene's bitmap under the focus frame.
  static QImage Look(QWidget* control) {
    pump(20);
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

// An own button that is a Tab stop, as a window's buttons are.
TQLNButton* stop_button(QWidget* parent) {
  auto* b = new TQLNButton(parent);
  b->SetTabStop(true);
  return b;
}

}  // namespace

// Shut-down runs in a fresh child process (the suite keeps its framework): there, each
// control and window raises from its constructor, and the message box answers -1.
TEST(ControlStartupDeathTest, AControlMadeBeforeStartUpRaises) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        framework_shutdown();
        int32_t failures = 0;
        for (const rControlMaker& maker : control_makers()) {
          try {
            maker.make();
            ++failures;
          } catch (const exError& e) {
            if (e.Code() != errPreCondition || e.Message() != "{framework_startup}") ++failures;
          }
        }
        // At once: the application object and the statics must not be torn down without the
        // framework they were made with.
        std::_Exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// Before start-up no box can show: message_box answers -1 and says why on standard error,
// in one line.
TEST(ControlStartupDeathTest, AMessageBoxBeforeStartUpAnswersMinusOneAndSaysWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        framework_shutdown();
        const int32_t result = message_box({.kind = 1, .title = "Title", .text = "Text"});
        std::_Exit(result == -1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "message_box: no box for \"Title\": [^\n]*framework_startup[^\n]*\n$");
}

TEST(ControlStartup, AfterStartUpEveryControlIsMade) {
  ASSERT_TRUE(framework_started());
  for (const rControlMaker& maker : control_makers()) {
    SCOPED_TRACE(maker.name);
    EXPECT_NO_THROW(maker.make());
  }
}

// Each control that can hold the focus looks different with it: a button's glow, a check
// box's blue box, a colour button's halo, or the focus frame where the scene shows none (the
// tool bar, a canvas). Headings and labels take no focus at all, nor do controls that cannot
// act: a grey button, a disabled check box or colour button.
TEST(FocusMarks, EachOwnControlShowsItsFocus) {
  struct rCase {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
    bool focusable;
  };
  const std::vector<rCase> cases = {
      {"button", [](QWidget* p) { return stop_button(p); },
       true},
      {"grey button",
       [](QWidget* p) {
         TQLNButton* b = stop_button(p);
         b->SetColorIndex(CLR_GRAY);
         return b;
       },
       false},
      {"check box", [](QWidget* p) { return new TQLNCheckBox(p); }, true},
      {"disabled check box",
       [](QWidget* p) {
         auto* b = new TQLNCheckBox(p);
         b->SetEnabled(false);
         return b;
       },
       false},
      {"colour button", [](QWidget* p) { return new TQLNColorButton(p); }, true},
      {"disabled colour button",
       [](QWidget* p) {
         auto* b = new TQLNColorButton(p);
         b->SetEnabled(false);
         return b;
       },
       false},
      {"tool bar", [](QWidget* p) { return new TQLNToolbar(p); }, true},
      {"canvas", [](QWidget* p) { return new TQLNCompositeCustomControl(p); }, true},
      {"heading", [](QWidget* p) { return new TQLNHeading(p); }, false},
      {"label", [](QWidget* p) { return new TQLNLabel(p); }, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rFocusWindow f;
    QWidget* control = c.make(&f.window);
    control->setGeometry(10, 10, 160, 40);
    auto* other = new QWidget(&f.window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(200, 10, 20, 20);
    control->show();
    other->show();
    other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pump_until([&] { return other->hasFocus(); }, 500));
    const QImage without = rFocusWindow::Look(control);
    EXPECT_EQ(bool(control->focusPolicy() & Qt::TabFocus), c.focusable);
    if (!c.focusable) continue;
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pump_until([&] { return control->hasFocus(); }, 500));
    const QImage with = rFocusWindow::Look(control);
    EXPECT_NE(with, without) << "the focus shows";
    other->setFocus(Qt::TabFocusReason);
    pump(20);
    const QImage again = rFocusWindow::Look(control);
    EXPECT_EQ(again, without) << "and goes with it";
  }
  // A heading clicked keeps the focus where it was.
  rFocusWindow f;
  auto* heading = new TQLNHeading(&f.window);
  heading->setGeometry(0, 0, 300, 42);
  auto* other = new QWidget(&f.window);
  other->setFocusPolicy(Qt::StrongFocus);
  heading->show();
  other->show();
  other->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(pump_until([&] { return other->hasFocus(); }, 500));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 20), heading->mapToGlobal(QPointF(100, 20)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(heading, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 20), heading->mapToGlobal(QPointF(100, 20)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(heading, &release);
  pump(20);
  EXPECT_TRUE(other->hasFocus());
}

// The frame is the platform's highlight colour two pixels wide just inside the rectangle,
// also in a window that made its highlight a pale selection colour, and the picture inside it
// stays.
TEST(FocusMarks, TheFocusFrameEdgesTheControl) {
  QWidget window;
  QPalette pale = window.palette();
  pale.setColor(QPalette::Highlight, QColor(0xD3, 0xD3, 0xD3));
  window.setPalette(pale);
  QWidget widget(&window);
  widget.resize(40, 30);
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    paint_focus_frame(painter, &widget, QRect(0, 0, 40, 30));
  }
  const QRgb highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
  ASSERT_NE(highlight, QColor(0xD3, 0xD3, 0xD3).rgb());
  for (const QPoint at : {QPoint(0, 0), QPoint(1, 15), QPoint(39, 29), QPoint(20, 28), QPoint(38, 1)})
    EXPECT_EQ(image.pixel(at), highlight) << at.x() << "," << at.y();
  for (const QPoint at : {QPoint(2, 2), QPoint(20, 15), QPoint(37, 27)})
    EXPECT_EQ(image.pixel(at), QColor(Qt::white).rgb()) << at.x() << "," << at.y();
}

// The frame's fills stand for the two-pixel pen stroked round the rectangle: every pixel as
// the stroke leaves it, over pictures with and without alpha, a highlight with alpha, other
// composition modes, a clip, a painter moved by whole and by half pixels, scaled, and
// rectangles from a pixel to a window, as the control's picture or a style's part of it.
TEST(FocusMarks, TheFocusFrameIsThePenStrokedRoundTheRectangle) {
  struct rCase {
    const char* name;
    QRect rect;
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    QColor highlight = QColor(0x30, 0x8C, 0xC6);  // the platform's blue
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    QTransform transform;
    QRect clip;
    double pixel_ratio = 1;
  };
  const std::vector<rCase> cases = {
      {.name = "a control", .rect = {0, 0, 40, 30}},
      {.name = "a window's text view", .rect = {0, 0, 550, 326}, .format = QImage::Format_RGB32},
      {.name = "inside the picture", .rect = {5, 7, 23, 11}},
      {.name = "reaching past the picture", .rect = {-3, 50, 70, 40}},
      {.name = "four pixels", .rect = {2, 2, 4, 4}},
      {.name = "five pixels", .rect = {2, 2, 5, 5}},
      {.name = "thin", .rect = {3, 3, 4, 40}},
      {.name = "three wide", .rect = {3, 3, 3, 40}},
      {.name = "one pixel", .rect = {10, 10, 1, 1}},
      {.name = "empty", .rect = {10, 10, 0, 12}},
      {.name = "highlight with alpha", .rect = {1, 1, 30, 20}, .highlight = QColor(200, 40, 90, 128)},
      {.name = "straight alpha", .rect = {1, 1, 30, 20}, .format = QImage::Format_ARGB32,
       .highlight = QColor(200, 40, 90, 77)},
      {.name = "source", .rect = {1, 1, 30, 20}, .highlight = QColor(10, 200, 90, 100),
       .mode = QPainter::CompositionMode_Source},
      {.name = "xor", .rect = {1, 1, 30, 20}, .highlight = QColor(10, 200, 90, 180),
       .mode = QPainter::CompositionMode_Xor},
      {.name = "clipped", .rect = {0, 0, 40, 30}, .clip = {1, 5, 17, 40}},
      {.name = "moved", .rect = {0, 0, 40, 30}, .transform = QTransform::fromTranslate(7, -2)},
      {.name = "moved by half a pixel", .rect = {0, 0, 40, 30}, .transform = QTransform::fromTranslate(2.5, 3)},
      {.name = "scaled", .rect = {0, 0, 40, 30}, .transform = QTransform::fromScale(1.5, 1.25)},
      {.name = "twice the pixels", .rect = {1, 2, 30, 21}, .pixel_ratio = 2},
  };
  QWidget widget;
  // The application's palette given back also when an assertion leaves the test early.
  struct rPaletteBack {
    QPalette palette = QApplication::palette();
    ~rPaletteBack() { QApplication::setPalette(palette); }
  } back;
  const QPalette& before = back.palette;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    QPalette palette = before;
    palette.setColor(QPalette::Active, QPalette::Highlight, c.highlight);
    QApplication::setPalette(palette);
    // A backdrop of every alpha and colour, so that a pixel blended twice or not at all shows.
    QImage backdrop(96 * int32_t(c.pixel_ratio), 96 * int32_t(c.pixel_ratio), c.format);
    backdrop.setDevicePixelRatio(c.pixel_ratio);
    for (int32_t y = 0; y < backdrop.height(); ++y)
      for (int32_t x = 0; x < backdrop.width(); ++x)
        backdrop.setPixelColor(x, y, QColor((x * 7) & 255, (y * 5) & 255, (x + y) & 255, (x * 3 + y * 11) & 255));
    auto painted = [&](const std::function<void(QPainter&)>& draw) {
      QImage image = backdrop.copy();
      QPainter painter(&image);
      painter.setCompositionMode(c.mode);
      painter.setTransform(c.transform);
      if (!c.clip.isNull()) painter.setClipRect(c.clip);
      draw(painter);
      return image;
    };
    const QImage ours = painted([&](QPainter& painter) { paint_focus_frame(painter, &widget, c.rect); });
    const QImage stroked = painted([&](QPainter& painter) {
      QPen pen(c.highlight, 2);
      pen.setJoinStyle(Qt::MiterJoin);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(c.rect).adjusted(1, 1, -1, -1));
    });
    for (int32_t y = 0; y < ours.height(); ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
      const auto* b = reinterpret_cast<const QRgb*>(stroked.constScanLine(y));
      for (int32_t x = 0; x < ours.width(); ++x)
        ASSERT_EQ(a[x], b[x]) << "at " << x << "," << y;
    }
  }
}

// A control that stops being able to act gives the focus it holds to the next stop of its
// window and is passed over by Tab; once it can act again it is a stop again. A click on it
// meanwhile leaves the focus where it is.
TEST(FocusMarks, AControlThatCannotActGivesUpTheFocusAndTheTabStop) {
  struct rCase {
    const char* name;
    std::function<TQLNCustomControl*(QWidget* parent)> make;
    std::function<void(TQLNCustomControl*, bool usable)> set;
  };
  const std::vector<rCase> cases = {
      {"button", [](QWidget* p) { return stop_button(p); },
       [](TQLNCustomControl* c, bool on) { static_cast<TQLNButton*>(c)->SetColorIndex(on ? CLR_BLUE : CLR_GRAY); }},
      {"check box", [](QWidget* p) { return new TQLNCheckBox(p); },
       [](TQLNCustomControl* c, bool on) { static_cast<TQLNCheckBox*>(c)->SetEnabled(on); }},
      {"colour button", [](QWidget* p) { return new TQLNColorButton(p); },
       [](TQLNCustomControl* c, bool on) { static_cast<TQLNColorButton*>(c)->SetEnabled(on); }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rFocusWindow f;
    auto* before = new QWidget(&f.window);
    before->setFocusPolicy(Qt::StrongFocus);
    before->setGeometry(10, 10, 20, 20);
    TQLNCustomControl* control = c.make(&f.window);
    control->setGeometry(40, 10, 160, 40);
    auto* after = new QWidget(&f.window);
    after->setFocusPolicy(Qt::StrongFocus);
    after->setGeometry(220, 10, 20, 20);
    for (QWidget* w : {before, static_cast<QWidget*>(control), after}) w->show();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pump_until([&] { return control->hasFocus(); }, 500));
    c.set(control, false);
    pump(10);
    EXPECT_TRUE(after->hasFocus()) << "the focus moves on";
    EXPECT_EQ(control->focusPolicy(), Qt::NoFocus);
    key_stroke(after, Qt::Key_Backtab, Qt::ShiftModifier);
    pump(10);
    EXPECT_TRUE(before->hasFocus()) << "Shift+Tab passes over it";
    const QPointF middle(control->width() / 2.0, control->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, middle, control->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, control->mapToGlobal(middle), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &release);
    pump(10);
    EXPECT_TRUE(before->hasFocus()) << "a click does not focus it";
    c.set(control, true);
    EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus);
    key_stroke(before, Qt::Key_Tab);
    pump(10);
    EXPECT_TRUE(control->hasFocus()) << "a stop again";
  }
}
