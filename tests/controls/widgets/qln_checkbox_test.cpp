// The check box under the offscreen platform: OnClick on every change, Space, the mouse,
// the own Enabled state, the radio look and the caption's shrink.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/scenes/qln_bitmap.h"
#include "controls/widgets/qln_checkbox.h"
#include "framework/render/context/zef_renderer.h"
#include "tests/controls/qln_test_scenes.h"

namespace {

using qln_test::pixel_at;

// A check box in a shown, active window, counting its clicks.
struct rCheckFixture {
  // The window owns the check box as its Qt parent, so nothing here deletes it. The OnClick lambda
  // captures this, so the fixture must stay where it was built.
  rCheckFixture() : box(new TQLNCheckBox(&window)) {
    window.resize(200, 60);
    box->move(10, 10);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // Qt gives a widget focus only in an active window, so activation is awaited, within a limit.
    // The result is dropped: a window that stays inactive shows up later, in the checks on focus.
    qln_test::pump_until([this] { return window.isActiveWindow(); }, 500);
    box->OnClick = [this](TQLNCheckBox* sender) {
      EXPECT_EQ(sender, box);
      ++clicks;
    };
    Render();
  }
  cBitmap* Render() { return box->CheckBoxScene().GetBitmap(); }
  // x and y are relative to the check box. sendEvent delivers before it returns, so the render
  // after it already shows the event's effect.
  void Mouse(QEvent::Type type, int32_t x, int32_t y) {
    const Qt::MouseButton which = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(x, y), box->mapToGlobal(QPointF(x, y)), which,
                      type == QEvent::MouseMove && pressing ? Qt::MouseButtons(Qt::LeftButton) : held, Qt::NoModifier);
    if (type == QEvent::MouseButtonPress) pressing = true;
    if (type == QEvent::MouseButtonRelease) pressing = false;
    QApplication::sendEvent(box, &event);
    Render();
  }
  // Sends a key press and no release, so the callers expect the toggle on the press itself.
  void Space() {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(box, &event);
    Render();
  }
  TCheckBoxScene& Scene() { return box->CheckBoxScene(); }
  // The whole picture, to compare two looks.
  std::vector<uint32_t> Picture() {
    cBitmap* b = Render();
    std::vector<uint32_t> out;
    // Row by row, so pixel (x, y) sits at y * Width() + x, the index the tick test uses.
    for (int32_t y = 0; y < b->Height(); ++y)
      for (int32_t x = 0; x < b->Width(); ++x) out.push_back(pixel_at(b, x, y));
    return out;
  }

  // Declared before box, whose initialiser hands this window to a constructor that needs it built.
  QWidget window;
  TQLNCheckBox* box;
  int32_t clicks = 0;
  bool pressing = false;
};

// The inside of the box (the 10 x 10 box at x 1, centred in height, less its 2-pixel
// outline): where the mark goes.
struct rInside {
  int32_t left = 3, right = 9, top, bottom;
  // Both ends are inclusive. At a height of 24 the box starts at row 7, so the inside runs over
  // rows 9 to 15 and columns 3 to 9: 7 x 7, an Area() of 49.
  explicit rInside(const cBitmap* b) : top((b->Height() - 10) / 2 + 2), bottom((b->Height() - 10) / 2 + 8) {}
  int32_t Area() const { return (right - left + 1) * (bottom - top + 1); }
};

// Whether a pixel inside the box has exactly the colour.
bool mark_has(cBitmap* b, uint32_t rgb) {
  const rInside in(b);
  // Alpha is masked off, so just the red, green and blue bytes must match.
  for (int32_t y = in.top; y <= in.bottom; ++y)
    for (int32_t x = in.left; x <= in.right; ++x)
      if ((pixel_at(b, x, y) & 0xFFFFFF) == rgb) return true;
  return false;
}

}  // namespace

// Ticked, the box shows a tick: its ink spreads over the inside but covers under half of
// the box it spans, where a filled square (read as "partly checked") would cover it all.
TEST(CheckBox, ATickedBoxShowsATick) {
  rCheckFixture f;
  // Pixels of the inside that the mark inks: dark when ticked, not when empty.
  auto dark = [](uint32_t p) {
    // One channel at or below 200 is enough, so coloured ink counts too: slate 0x7E95A3 has a
    // smallest channel of 126, white has 255.
    return std::min({int32_t(p & 0xFF), int32_t(p >> 8 & 0xFF), int32_t(p >> 16 & 0xFF)}) <= 200;
  };
  f.box->SetChecked(false);
  const std::vector<uint32_t> empty = f.Picture();
  f.box->SetChecked(true);
  cBitmap* b = f.Render();
  const rInside in(b);
  int32_t inked = 0, left = 99, right = -1, top = 99, bottom = -1;
  for (int32_t y = in.top; y <= in.bottom; ++y)
    for (int32_t x = in.left; x <= in.right; ++x) {
      // Pixels already dark in the unticked picture belong to the box, not to the mark.
      if (!dark(pixel_at(b, x, y)) || dark(empty[size_t(y * b->Width() + x)])) continue;
      ++inked;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  // Without ink the extents would still be 99 and -1, and the two under-half checks below would
  // pass, as 0 is less than (-99) * (-99) and than 49.
  ASSERT_GT(inked, 0);
  EXPECT_GE(right - left + 1, 5) << "the tick reaches across the box";
  EXPECT_GE(bottom - top + 1, 4);
  EXPECT_LT(inked * 2, (right - left + 1) * (bottom - top + 1)) << "a tick, not a square";
  EXPECT_LT(inked * 2, in.Area()) << "under half the inner square";
}

TEST(CheckBox, SettingCheckedFiresOnlyOnAChange) {
  struct Case {
    bool start, set;
    int32_t clicks;
  } cases[] = {{false, false, 0}, {false, true, 1}, {true, true, 0}, {true, false, 1}};
  for (const Case& c : cases) {
    rCheckFixture f;
    // The start state is set with no handler attached, so a change made by the setup is not
    // counted; only the second SetChecked is.
    f.box->OnClick = nullptr;
    f.box->SetChecked(c.start);
    f.box->OnClick = [&f](TQLNCheckBox*) { ++f.clicks; };
    f.box->SetChecked(c.set);
    EXPECT_EQ(f.clicks, c.clicks) << c.start << " -> " << c.set;
    EXPECT_EQ(f.box->Checked(), c.set);
  }
}

TEST(CheckBox, MouseAndSpace) {
  struct Step {
    char what;  // p press, m move, r release, s Space
    int32_t x, y;
  };
  // The point (30, 8) lies to the right of the box's own 10 pixels, so these cases also require
  // that the caption area takes clicks. checked and clicks are the state and count after the last
  // step.
  struct Case {
    const char* name;
    bool enabled, radio, start;
    std::vector<Step> steps;
    bool checked;
    int32_t clicks;
  } cases[] = {
      {"click", true, false, false, {{'p', 30, 8}, {'r', 30, 8}}, true, 1},
      {"click a checked box", true, false, true, {{'p', 30, 8}, {'r', 30, 8}}, false, 1},
      {"press inside, release outside", true, false, false, {{'p', 30, 8}, {'m', 150, 40}, {'r', 150, 40}}, false, 0},
      {"press, leave, come back, release", true, false, false,
       {{'p', 30, 8}, {'m', 150, 40}, {'m', 30, 8}, {'r', 30, 8}}, true, 1},
      {"Space", true, false, false, {{'s', 0, 0}}, true, 1},
      {"Space twice", true, false, false, {{'s', 0, 0}, {'s', 0, 0}}, false, 2},
      {"a checked radio button unchecks", true, true, true, {{'p', 30, 8}, {'r', 30, 8}}, false, 1},
      {"disabled: click", false, false, false, {{'p', 30, 8}, {'r', 30, 8}}, false, 0},
      {"disabled: Space", false, false, true, {{'s', 0, 0}}, true, 0},
  };
  for (const Case& c : cases) {
    rCheckFixture f;
    f.box->OnClick = nullptr;
    f.box->SetChecked(c.start);
    f.box->SetIsRadio(c.radio);
    f.box->SetEnabled(c.enabled);
    f.box->OnClick = [&f](TQLNCheckBox*) { ++f.clicks; };
    for (const Step& s : c.steps) {
      if (s.what == 'p') f.Mouse(QEvent::MouseButtonPress, s.x, s.y);
      if (s.what == 'm') f.Mouse(QEvent::MouseMove, s.x, s.y);
      if (s.what == 'r') f.Mouse(QEvent::MouseButtonRelease, s.x, s.y);
      if (s.what == 's') f.Space();
    }
    EXPECT_EQ(f.box->Checked(), c.checked) << c.name;
    EXPECT_EQ(f.clicks, c.clicks) << c.name;
    // A release has to end the press wherever it lands, even when it does not click.
    EXPECT_FALSE(f.Scene().pressed) << c.name;
  }
}

TEST(CheckBox, DisabledIsGreyWithoutGlowTakesNoFocusButShowsThePress) {
  rCheckFixture f;
  f.box->SetChecked(true);
  f.box->SetEnabled(false);
  f.Render();
  // The outline's left edge and the mark are grey.
  const int32_t mid = f.box->height() / 2;
  EXPECT_EQ(pixel_at(f.Render(), 1, mid) & 0xFFFFFF, 0xC0C0C0u) << "outline";
  EXPECT_TRUE(mark_has(f.Render(), 0xC0C0C0u)) << "mark";
  const std::vector<uint32_t> still = f.Picture();
  // The scene still records the hover while disabled; only the drawing leaves it out, so the flag
  // changes and the pixels do not.
  f.Mouse(QEvent::MouseMove, 30, 8);
  EXPECT_TRUE(f.Scene().hover);
  EXPECT_EQ(f.Picture(), still) << "no glow while disabled";
  f.Mouse(QEvent::MouseButtonPress, 30, 8);
  EXPECT_TRUE(f.Scene().pressed);
  EXPECT_FALSE(f.box->hasFocus()) << "no Tab stop and no click focus while it cannot act";
  EXPECT_FALSE(f.Scene().focused);
  f.Mouse(QEvent::MouseButtonRelease, 30, 8);
  EXPECT_TRUE(f.box->Checked());

  // Enabled, the same hover glows, and the mark is slate.
  rCheckFixture g;
  g.box->SetChecked(true);
  EXPECT_TRUE(mark_has(g.Render(), 0x7E95A3u));
  const std::vector<uint32_t> plain = g.Picture();
  // The same move that changed nothing on the disabled box must change the picture here, which
  // proves the earlier comparison could have caught a glow.
  g.Mouse(QEvent::MouseMove, 30, 8);
  EXPECT_NE(g.Picture(), plain);
}

TEST(CheckBox, FocusTurnsTheOutlineBlue) {
  rCheckFixture f;
  // The box may already have focus from the window's activation, so the test first takes it away.
  f.box->clearFocus();
  // The middle row crosses the outline's left edge at x 1, clear of the corners.
  const int32_t mid = f.box->height() / 2;
  EXPECT_FALSE(f.Scene().focused);
  EXPECT_EQ(pixel_at(f.Render(), 1, mid) & 0xFFFFFF, 0x7E95A3u);
  f.box->setFocus();
  qln_test::pump_until([&f] { return f.box->hasFocus(); }, 500);
  EXPECT_TRUE(f.Scene().focused);
  EXPECT_EQ(pixel_at(f.Render(), 1, mid) & 0xFFFFFF, 0x1E90FFu);
}

TEST(CheckBox, AWideCaptionShrinksAboutItsStart) {
  struct Case {
    const char* caption;
    int32_t width;
    bool shrinks;
  } cases[] = {
      {"Short", 97, false},
      {"A caption far too long for ninety-seven pixels", 97, true},
      {"A caption far too long for ninety-seven pixels", 400, false},
  };
  for (const Case& c : cases) {
    rCheckFixture f;
    f.box->resize(c.width, 24);
    f.box->SetCaption(c.caption);
    // The render leaves the caption's transform set on the renderer, and the test reads it from
    // there. Drawing that reset it after the caption would break the shrinking case.
    f.Render();
    cRendererSurface& rs = *f.Scene().Renderer();
    const double h = 24, tw = rs.TextWidth(c.caption);
    // Two probe points: the caption's start at mid-height, which must stay fixed, and its end 10
    // pixels lower, which shows the scale in both directions.
    double x0 = 19, y0 = h / 2, x1 = 19 + tw, y1 = h / 2 + 10;
    rs.TransformPoint(x0, y0, true);
    rs.TransformPoint(x1, y1, true);
    EXPECT_NEAR(x0, 19, 1e-6) << c.caption;
    EXPECT_NEAR(y0, h / 2, 1e-6) << c.caption;
    if (c.shrinks) {
      // The room from x 19 to the right edge over the text's width. If a caption measured 312 at
      // width 97, this would be 78 / 312 = 0.25, and y1 would go from 22 to 14.5.
      const double f_ = (c.width - 19) / tw;
      EXPECT_NEAR(x1, c.width, 1e-6) << "the caption ends at the right edge";
      EXPECT_NEAR(y1, h / 2 + 10 * f_, 1e-6) << "shrunk in both directions";
    } else {
      EXPECT_NEAR(x1, 19 + tw, 1e-6) << c.caption;
      EXPECT_NEAR(y1, h / 2 + 10, 1e-6) << c.caption;
    }
  }
}
