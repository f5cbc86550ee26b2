// The colour button under the offscreen platform: sizes that draw only the background or
// no caption, a wide caption shrunk about the centre, the gradient shown instead of the
// colour and dropped again, alpha shown or not, and which presses and releases click.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/widgets/qln_color_button.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "tests/controls/qln_test_gradient.h"
#include "tests/controls/qln_test_scenes.h"

namespace {

using qln_test::cTwoStopGradient;
using qln_test::pixel_at;

struct rColorButtonFixture {
  explicit rColorButtonFixture(int32_t w = 120, int32_t h = 40) : button(new TQLNColorButton(&window)) {
    window.resize(300, 100);
    button->resize(w, h);
    window.show();
  }
  cBitmap* Render() { return button->ColorButtonScene().GetBitmap(); }
  // The picture as pixels, so two renders can be compared.
  std::vector<uint32_t> Pixels() {
    cBitmap* b = Render();
    std::vector<uint32_t> out;
    if (b == nullptr) return out;
    for (int32_t y = 0; y < b->Height(); ++y)
      for (int32_t x = 0; x < b->Width(); ++x) out.push_back(pixel_at(b, x, y));
    return out;
  }
  // Below the gloss, inside the swatch.
  uint32_t Swatch() { return pixel_at(Render(), button->width() / 2, button->height() - 7); }
  void Mouse(QEvent::Type type, int32_t x, int32_t y, Qt::MouseButton b = Qt::LeftButton) {
    QMouseEvent event(type, QPointF(x, y), button->mapToGlobal(QPointF(x, y)), b,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b), Qt::NoModifier);
    QApplication::sendEvent(button, &event);
  }
  QWidget window;
  TQLNColorButton* button;
};

bool near(uint32_t argb, uint32_t want, int32_t tolerance = 3) {
  for (int32_t shift : {0, 8, 16}) {
    if (std::abs(int32_t((argb >> shift) & 0xFFu) - int32_t((want >> shift) & 0xFFu)) > tolerance) return false;
  }
  return true;
}

TEST(ColorButton, SizesThatDrawOnlyTheBackgroundOrNoCaption) {
  struct rCase {
    int32_t w, h;
    bool swatch, caption;
  } cases[] = {
      {8, 40, false, false}, {40, 8, false, false}, {9, 9, true, false},
      {28, 40, true, false}, {60, 40, true, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    rColorButtonFixture f(c.w, c.h);
    f.button->SetButtonColor(0xFF0000FFu);
    f.button->SetButtonText("");
    const std::vector<uint32_t> bare = f.Pixels();
    ASSERT_FALSE(bare.empty());
    const bool all_background = std::all_of(bare.begin(), bare.end(), [&](uint32_t p) { return p == bare[0]; });
    EXPECT_EQ(all_background, !c.swatch);
    f.button->SetButtonText("Colour");
    EXPECT_EQ(f.Pixels() != bare, c.caption);
  }
}

TEST(ColorButton, AWideCaptionShrinksAboutTheCentre) {
  rColorButtonFixture f(100, 40);
  f.button->SetButtonColor(0xFF000000u);
  f.button->SetButtonText("");
  const std::vector<uint32_t> bare = f.Pixels();
  f.button->SetButtonText("A caption far wider than the button");
  const std::vector<uint32_t> with = f.Pixels();
  // Columns where the caption (with its halo) changed anything.
  int32_t left = 100, right = -1;
  for (int32_t i = 0; i < int32_t(bare.size()); ++i) {
    if (bare[i] == with[i]) continue;
    left = std::min(left, i % 100);
    right = std::max(right, i % 100);
  }
  ASSERT_GE(right, 0);
  // The text itself is 72 px wide at most; the halo adds its blur on either side.
  EXPECT_GE(left, 14 - 6);
  EXPECT_LE(right, 86 + 6);
  EXPECT_NEAR((left + right) / 2.0, 50, 2.5);
}

TEST(ColorButton, GradientInsteadOfTheColourAndDroppedAgain) {
  cTwoStopGradient::FreedParts() = 0;
  const int32_t alive = cTwoStopGradient::Alive();
  rColorButtonFixture f;
  f.button->SetButtonColor(0xFFFF0000u);
  EXPECT_TRUE(near(f.Swatch(), 0xFFFF0000u));
  {
    cTwoStopGradient green(0xFF00FF00u, 0xFF00FF00u);
    f.button->SetGradient(&green);
  }  // the button shows its own copy
  EXPECT_TRUE(near(f.Swatch(), 0xFF00FF00u));
  EXPECT_EQ(cTwoStopGradient::Alive(), alive + 1);
  f.button->SetGradient(nullptr);  // the colour again, unchanged
  EXPECT_TRUE(near(f.Swatch(), 0xFFFF0000u));
  EXPECT_EQ(cTwoStopGradient::Alive(), alive);
  EXPECT_EQ(cTwoStopGradient::FreedParts(), 1);

  cTwoStopGradient blue(0xFF0000FFu, 0xFF0000FFu);
  f.button->SetGradient(&blue);
  EXPECT_TRUE(near(f.Swatch(), 0xFF0000FFu));
  f.button->SetButtonColor(0xFFFFFF00u);  // drops the gradient
  EXPECT_TRUE(near(f.Swatch(), 0xFFFFFF00u));
  EXPECT_EQ(cTwoStopGradient::Alive(), alive + 1);  // only the test's own
  EXPECT_EQ(cTwoStopGradient::FreedParts(), 2);
}

TEST(ColorButton, AlphaShownOverTheCheckerboardOrOpaque) {
  rColorButtonFixture f;
  f.button->SetButtonColor(0x000000FFu);  // blue, fully transparent
  const uint32_t shown = f.Swatch();
  EXPECT_TRUE(near(shown, 0xFFFFFFFFu) || near(shown, 0xFFC0C0C0u)) << std::hex << shown;
  f.button->SetButtonAlpha(false);
  EXPECT_TRUE(near(f.Swatch(), 0xFF0000FFu)) << std::hex << f.Swatch();
}

TEST(ColorButton, WhichPressesAndReleasesClick) {
  rColorButtonFixture f;
  int32_t clicks = 0, right_clicks = 0;
  f.button->OnClick = [&](TQLNColorButton*) { ++clicks; };
  f.Render();
  // A right click without OnRClick neither presses nor focuses.
  f.Mouse(QEvent::MouseButtonPress, 60, 20, Qt::RightButton);
  EXPECT_FALSE(f.button->ColorButtonScene().pressed);
  EXPECT_FALSE(f.button->ColorButtonScene().focused);
  f.Mouse(QEvent::MouseButtonRelease, 60, 20, Qt::RightButton);
  EXPECT_EQ(clicks, 0);
  // Pressed and released outside the swatch (its 4 px margin): nothing.
  f.Mouse(QEvent::MouseButtonPress, 2, 2);
  EXPECT_FALSE(f.button->ColorButtonScene().pressed);
  f.Mouse(QEvent::MouseButtonRelease, 2, 2);
  // Pressed on it, released outside: nothing, and the press ends.
  f.Mouse(QEvent::MouseButtonPress, 60, 20);
  EXPECT_TRUE(f.button->ColorButtonScene().pressed);
  f.Mouse(QEvent::MouseButtonRelease, 119, 39);
  EXPECT_FALSE(f.button->ColorButtonScene().pressed);
  EXPECT_EQ(clicks, 0);
  // A click on it.
  f.Mouse(QEvent::MouseButtonPress, 60, 20);
  f.Mouse(QEvent::MouseButtonRelease, 60, 20);
  EXPECT_EQ(clicks, 1);
  // With OnRClick the right button clicks too; disabled, neither does.
  f.button->OnRClick = [&](TQLNColorButton*) { ++right_clicks; };
  f.Mouse(QEvent::MouseButtonPress, 60, 20, Qt::RightButton);
  EXPECT_TRUE(f.button->ColorButtonScene().pressed);
  f.Mouse(QEvent::MouseButtonRelease, 60, 20, Qt::RightButton);
  EXPECT_EQ(right_clicks, 1);
  EXPECT_EQ(clicks, 1);
  f.button->SetEnabled(false);
  f.Render();
  f.Mouse(QEvent::MouseButtonPress, 60, 20);
  f.Mouse(QEvent::MouseButtonRelease, 60, 20);
  EXPECT_EQ(clicks, 1);
}

TEST(ColorButton, EnterClicksOnlyWhenEnabled) {
  rColorButtonFixture f;
  int32_t clicks = 0;
  f.button->OnClick = [&](TQLNColorButton*) { ++clicks; };
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(f.button, &enter);
  EXPECT_EQ(clicks, 1);
  f.button->SetEnabled(false);
  QApplication::sendEvent(f.button, &enter);
  EXPECT_EQ(clicks, 1);
}

}  // namespace

// The caption stands out from the swatch under it: on every swatch, plain and hovered, the
// caption's ink (pixels that differ from the bare swatch by at least 4.5:1) is there.
TEST(ColorButton, TheCaptionReadsOnEverySwatch) {
  struct rCase {
    const char* name;
    uint32_t color;
    bool gradient;
  };
  const rCase cases[] = {
      {"white", 0xFFFFFFFFu, false},      {"light yellow", 0xFFFFFF80u, false}, {"transparent", 0x000000FFu, false},
      {"50 % grey", 0xFF808080u, false},  {"black", 0xFF000000u, false},        {"white to black", 0, true},
  };
  for (const rCase& c : cases) {
    for (bool hovered : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (hovered ? ", hovered" : ""));
      rColorButtonFixture f(140, 40);
      cTwoStopGradient ramp(0xFFFFFFFFu, 0xFF000000u);
      f.button->SetButtonColor(c.color);
      if (c.gradient) f.button->SetGradient(&ramp);
      f.button->ColorButtonScene().hovered = hovered;
      f.button->SetButtonText("");
      const std::vector<uint32_t> bare = f.Pixels();
      f.button->SetButtonText("Colour");
      const std::vector<uint32_t> with = f.Pixels();
      ASSERT_EQ(bare.size(), with.size());
      int32_t ink = 0;
      for (size_t i = 0; i < bare.size(); ++i) ink += color_contrast(with[i], bare[i]) >= 4.5 ? 1 : 0;
      EXPECT_GE(ink, 60) << "pixels of the caption that read on the swatch";
    }
  }
}
