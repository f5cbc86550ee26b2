// The button control under the offscreen platform: clicks by mouse and key, hover, and the
// pressed face.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "controls/scenes/qln_bitmap.h"
#include "controls/widgets/qln_button.h"
#include "tests/controls/qln_test_scenes.h"

namespace {

using qln_test::pixel_at;

// A 160 x 40 button in a window, active whatever window the platform thinks is, TabStop on,
// counting its clicks. Render() is what a paint does: the face and its hit mask anew.
struct rButtonFixture {
  rButtonFixture() : button(new TQLNButton(&window)) {
    window.resize(300, 100);
    button->SetAlwaysActive(true);
    button->SetTabStop(true);
    button->SetAnimate(false);
    button->OnClick = [this](TQLNButton* sender) {
      EXPECT_EQ(sender, button);
      ++clicks;
    };
    Render();
  }
  cBitmap* Render() { return button->ButtonScene().GetBitmap(); }
  void Mouse(QEvent::Type type, int32_t x, int32_t y) {
    const Qt::MouseButton which = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(x, y), button->mapToGlobal(QPointF(x, y)), which,
                      type == QEvent::MouseMove && pressing ? Qt::MouseButtons(Qt::LeftButton) : held, Qt::NoModifier);
    if (type == QEvent::MouseButtonPress) pressing = true;
    if (type == QEvent::MouseButtonRelease) pressing = false;
    QApplication::sendEvent(button, &event);
    Render();
  }
  void Press(int32_t x, int32_t y) { Mouse(QEvent::MouseButtonPress, x, y); }
  void Move(int32_t x, int32_t y) { Mouse(QEvent::MouseMove, x, y); }
  void Release(int32_t x, int32_t y) { Mouse(QEvent::MouseButtonRelease, x, y); }
  void Enter() {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(button, &event);
    Render();
  }
  TButtonScene& Scene() { return button->ButtonScene(); }

  QWidget window;
  TQLNButton* button;
  int32_t clicks = 0;
  bool pressing = false;
};

}  // namespace

TEST(ButtonControl, MouseClicks) {
  struct Step {
    char what;  // p press, m move, r release
    int32_t x, y;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int32_t clicks;
  } cases[] = {
      {"press and release on the face", {{'p', 80, 20}, {'r', 80, 20}}, 1},
      {"press, leave, release", {{'p', 80, 20}, {'m', 1, 1}, {'r', 1, 1}}, 0},
      {"press, leave, come back, release", {{'p', 80, 20}, {'m', 1, 1}, {'m', 70, 18}, {'r', 70, 18}}, 1},
      {"press outside, release on the face", {{'p', 1, 1}, {'m', 80, 20}, {'r', 80, 20}}, 0},
      {"two clicks", {{'p', 80, 20}, {'r', 80, 20}, {'p', 60, 20}, {'r', 60, 20}}, 2},
  };
  for (const Case& c : cases) {
    rButtonFixture f;
    for (const Step& s : c.steps) {
      if (s.what == 'p') f.Press(s.x, s.y);
      if (s.what == 'm') f.Move(s.x, s.y);
      if (s.what == 'r') f.Release(s.x, s.y);
    }
    EXPECT_EQ(f.clicks, c.clicks) << c.name;
    EXPECT_FALSE(f.Scene().pressed) << c.name;
  }
}

TEST(ButtonControl, EnterClicksOnceWithin100Ms) {
  rButtonFixture f;
  f.Enter();
  f.Enter();
  EXPECT_EQ(f.clicks, 1);
  EXPECT_TRUE(f.Scene().key_flash);
  std::this_thread::sleep_for(std::chrono::milliseconds(130));
  f.Scene().Tick();
  EXPECT_FALSE(f.Scene().key_flash) << "the flash ends at the next tick after 100 ms";
  f.Enter();
  EXPECT_EQ(f.clicks, 2);
}

TEST(ButtonControl, GrayShowsNoHoverAndIgnoresClicksButEnterFires) {
  rButtonFixture f;
  f.button->SetColorIndex(CLR_GRAY);
  f.Render();
  f.Move(80, 20);
  EXPECT_FALSE(f.Scene().hover);
  f.Press(80, 20);
  EXPECT_FALSE(f.Scene().pressed);
  f.Release(80, 20);
  EXPECT_EQ(f.clicks, 0);
  f.Enter();
  EXPECT_EQ(f.clicks, 1);
}

// A disabled button is drawn faded towards what lies behind it; enabled again, as before.
TEST(ButtonControl, ADisabledButtonIsDrawnFaded) {
  rButtonFixture f;
  f.button->SetButtonText("Send");
  f.Render();
  // How far the button's pixels stand from the window's background, summed.
  auto ink = [&f] {
    const QImage shot = f.window.grab().toImage();
    const QColor ground = f.window.palette().color(QPalette::Window);
    const QRect area = f.button->geometry();
    int64_t sum = 0;
    for (int32_t y = area.top(); y <= area.bottom(); ++y)
      for (int32_t x = area.left(); x <= area.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        sum += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue());
      }
    return sum;
  };
  const int64_t enabled = ink();
  ASSERT_GT(enabled, 0);
  f.button->setEnabled(false);
  EXPECT_LT(ink(), enabled / 2) << "the face fades towards the window";
  f.button->setEnabled(true);
  EXPECT_EQ(ink(), enabled);
}

TEST(ButtonControl, WithoutTabStopTheMouseNeverClicks) {
  rButtonFixture f;
  f.button->SetTabStop(false);
  f.Move(80, 20);
  EXPECT_TRUE(f.Scene().hover) << "hover still shows";
  f.Press(80, 20);
  EXPECT_FALSE(f.Scene().pressed);
  f.Release(80, 20);
  EXPECT_EQ(f.clicks, 0);
}

// Pressed, the box face moves into its shadow (X = Y = 5) or, without a shadow, grows by a
// pixel on every side (X = Y = 2).
TEST(ButtonControl, ThePressedFace) {
  struct Case {
    bool shadow, pressed;
    bool at2, at4;  // face colour at (2, 20) and at (4, 20)
  } cases[] = {{false, false, false, true}, {false, true, true, true}, {true, false, false, true},
               {true, true, false, false}};
  for (const Case& c : cases) {
    rButtonFixture f;
    f.button->SetButtonType(BTN_BOX);
    f.button->SetButtonShadow(c.shadow);
    f.Scene().pressed = c.pressed;
    cBitmap* picture = f.Render();
    ASSERT_NE(picture, nullptr);
    const uint32_t back = pixel_at(picture, 0, 20);
    EXPECT_EQ(pixel_at(picture, 2, 20) != back, c.at2) << c.shadow << c.pressed;
    EXPECT_EQ(pixel_at(picture, 4, 20) != back, c.at4) << c.shadow << c.pressed;
  }
}

// Only the Tick of an animated button looks at the cursor: without animation the hover
// look stays until the next mouse message.
TEST(ButtonControl, HoverWithoutAnimationWaitsForTheNextMouseMessage) {
  for (bool animate : {false, true}) {
    rButtonFixture f;
    f.button->SetAnimate(animate);
    f.Move(80, 20);
    ASSERT_TRUE(f.Scene().hover);
    QCursor::setPos(-5000, -5000);
    f.Scene().Tick();
    EXPECT_EQ(f.Scene().hover, !animate) << animate;
    f.Move(1, 1);
    EXPECT_FALSE(f.Scene().hover);
  }
}

TEST(ButtonControl, FocusShowsTheGlow) {
  rButtonFixture f;
  const uint32_t before = pixel_at(f.Render(), 80, 1);
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(f.button, &in);
  EXPECT_TRUE(f.Scene().focused);
  EXPECT_NE(pixel_at(f.Render(), 80, 1), before);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(f.button, &out);
  EXPECT_FALSE(f.Scene().focused);
  EXPECT_EQ(pixel_at(f.Render(), 80, 1), before);
}

// Only a caption of more than one character that begins with "~}" is rich; others, even
// with other mark-up in them, are one plain line.
TEST(ButtonControl, OnlyACaptionOpeningWithTildeBraceIsRich) {
  struct Case {
    const char* text;
    bool rich;
  } cases[] = {{"~}Save ~<b>all~>", true}, {"Save ~<b>all~>", false}, {" ~}Save", false},
               {"~", false},               {"", false},               {"Quellon Button", false}};
  rButtonFixture f;
  f.button->SetFontFace("DejaVu Sans");
  for (const Case& c : cases) {
    f.button->SetButtonText(c.text);
    EXPECT_EQ(f.Scene().RichText() != nullptr, c.rich) << c.text;
    EXPECT_NE(f.Render(), nullptr) << c.text;
  }
  // The font's other setters rebuild it too.
  f.button->SetButtonText("~}Rich");
  f.button->SetFontSize(12);
  EXPECT_NE(f.Scene().RichText(), nullptr);
}
