// Where the pin pop-up goes and its shapes, over monitor layouts of the test's own: the
// window's size per pin side, the flip at a monitor's edge, the clamp in a corner with the
// pin sliding, a hidden entry taking no room, and the import choice's side.
#include "designer/window/com_pin_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

rMonitorLayout two_monitors() {
  rMonitorLayout layout;
  layout.monitors = {{0, 0, 1600, 1000}, {1600, 0, 1280, 1024}};
  layout.screen_width = 1600, layout.screen_height = 1000;
  return layout;
}

// The import choice's shape: a caption 200 x 30 and three entries 180 x 30 (text sizes with
// one line spacing of 5), with the lists' margins.
rPinLayoutInput choice(int32_t x, int32_t y, uint8_t side) {
  rPinLayoutInput input;
  input.x = x, input.y = y, input.side = side;
  input.line_spacing = 5;
  input.entries.push_back({.visible = true, .text_width = 200, .text_height = 30, .margin_top = 17,
                           .margin_left = 30, .margin_right = 30, .margin_bottom = 20});
  for (int32_t i = 0; i < 3; ++i)
    input.entries.push_back({.visible = true, .text_width = 180, .text_height = 30, .margin_top = 9,
                             .margin_left = 30, .margin_right = 30, .margin_bottom = 12});
  return input;
}

}  // namespace

TEST(PinLayout, WindowSizePerSide) {
  // Body 260 x 200 (62 + 3 x 46); the border of 20 round it, the pin's 20 on its side.
  const struct {
    uint8_t side;
    int32_t width, height;
    double tip_x, tip_y, body_x1, body_y1;
  } cases[] = {
      {PIN_BOTTOM, 300, 260, 150, 240, 20, 20},
      {PIN_TOP, 300, 260, 150, 20, 20, 40},
      {PIN_RIGHT, 320, 240, 300, 120, 20, 20},
      {PIN_LEFT, 320, 240, 20, 120, 40, 20},
  };
  for (const auto& c : cases) {
    const rPinLayout l = pin_popup_layout_in(two_monitors(), choice(800, 500, c.side));
    EXPECT_EQ(l.side, c.side);
    EXPECT_FALSE(l.flipped);
    EXPECT_EQ(l.width, c.width) << int(c.side);
    EXPECT_EQ(l.height, c.height) << int(c.side);
    EXPECT_EQ(l.tip_x, c.tip_x) << int(c.side);
    EXPECT_EQ(l.tip_y, c.tip_y) << int(c.side);
    EXPECT_EQ(l.body_x1, c.body_x1);
    EXPECT_EQ(l.body_y1, c.body_y1);
    EXPECT_EQ(l.body_x2 - l.body_x1, 260);
    EXPECT_EQ(l.body_y2 - l.body_y1, 200);
    // The tip on the point.
    EXPECT_EQ(l.left + l.tip_x, 800) << int(c.side);
    EXPECT_EQ(l.top + l.tip_y, 500) << int(c.side);
    // Every entry as wide as the widest, stacked from the top, text inside its margins.
    ASSERT_EQ(l.entries.size(), 4u);
    double y = c.body_y1;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(l.entries[i].width, 260);
      EXPECT_EQ(l.entries[i].y, y);
      EXPECT_EQ(l.entries[i].height, i == 0 ? 62 : 46);
      EXPECT_EQ(l.entries[i].text_x, c.body_x1 + 30);
      EXPECT_EQ(l.entries[i].text_y, y + (i == 0 ? 17 : 9));
      y += l.entries[i].height;
    }
    EXPECT_EQ(l.first_visible, 0);
    EXPECT_EQ(l.last_visible, 3);
  }
}

TEST(PinLayout, FlipsOnceAtTheEdgeItGrowsTo) {
  const struct {
    const char* what;
    int32_t x, y;
    uint8_t side, side_after;
    bool flipped;
    int32_t left, top;
  } cases[] = {
      // Near the right edge a pin on the left goes right: the balloon opens to the left.
      {"right edge", 1500, 500, PIN_LEFT, PIN_RIGHT, true, 1200, 380},
      {"left edge", 100, 500, PIN_RIGHT, PIN_LEFT, true, 80, 380},
      {"top edge", 800, 100, PIN_BOTTOM, PIN_TOP, true, 650, 80},
      {"bottom edge", 800, 900, PIN_TOP, PIN_BOTTOM, true, 650, 660},
      // The second monitor's own left edge counts, not the desktop's.
      {"second monitor", 1650, 500, PIN_RIGHT, PIN_LEFT, true, 1630, 380},
      {"fits", 1200, 500, PIN_LEFT, PIN_LEFT, false, 1180, 380},
  };
  for (const auto& c : cases) {
    const rPinLayout l = pin_popup_layout_in(two_monitors(), choice(c.x, c.y, c.side));
    EXPECT_EQ(l.side, c.side_after) << c.what;
    EXPECT_EQ(l.flipped, c.flipped) << c.what;
    EXPECT_EQ(l.left, c.left) << c.what;
    EXPECT_EQ(l.top, c.top) << c.what;
    EXPECT_EQ(l.left + l.tip_x, c.x) << c.what;
    EXPECT_EQ(l.top + l.tip_y, c.y) << c.what;
  }
}

TEST(PinLayout, ClampedInACornerThePinSlides) {
  const struct {
    const char* what;
    int32_t x, y;
    uint8_t side, side_after;
    int32_t left, top;
    double shift;
  } cases[] = {
      // The bottom-right corner: flipped up (the shadow border kept on the monitor too), pushed
      // left by 60, the pin follows all of it.
      {"corner, pin follows", 1500, 990, PIN_TOP, PIN_BOTTOM, 1290, 730, 60},
      // Pushed by 150: the pin slides at most half the body (130) less 20.
      {"corner, pin at its end", 1590, 990, PIN_TOP, PIN_BOTTOM, 1290, 730, 110},
      {"top-left corner", 5, 5, PIN_BOTTOM, PIN_TOP, 10, 10, -110},
      {"left edge", 100, 5, PIN_BOTTOM, PIN_TOP, 10, 10, -60},
  };
  for (const auto& c : cases) {
    const rPinLayout l = pin_popup_layout_in(two_monitors(), choice(c.x, c.y, c.side));
    EXPECT_EQ(l.side, c.side_after) << c.what;
    EXPECT_EQ(l.left, c.left) << c.what;
    EXPECT_EQ(l.top, c.top) << c.what;
    EXPECT_EQ(l.pin_shift, c.shift) << c.what;
    EXPECT_EQ(l.tip_x, 150 + c.shift) << c.what;
    EXPECT_GE(l.left, 10);
    EXPECT_LE(l.left + l.width, 1590);
  }
  // A pin on a side does not slide; the window is clamped all the same.
  const rPinLayout side = pin_popup_layout_in(two_monitors(), choice(1500, 995, PIN_LEFT));
  EXPECT_EQ(side.side, PIN_RIGHT);
  EXPECT_EQ(side.pin_shift, 0);
  EXPECT_EQ(side.top + side.height, 990);
  // Larger than its monitor: at its left and top edges.
  rMonitorLayout small;
  small.monitors = {{100, 50, 200, 150}};
  const rPinLayout big = pin_popup_layout_in(small, choice(150, 100, PIN_BOTTOM));
  EXPECT_EQ(big.left, 110);
  EXPECT_EQ(big.top, 60);
}

TEST(PinLayout, AHiddenEntryTakesNoRoom) {
  rPinLayoutInput input = choice(800, 500, PIN_LEFT);
  const rPinLayout shown = pin_popup_layout_in(two_monitors(), input);
  // A wide entry that is not visible (its style was not found).
  input.entries.insert(input.entries.begin() + 2,
                       {.visible = false, .text_width = 900, .text_height = 300, .margin_top = 9});
  const rPinLayout hidden = pin_popup_layout_in(two_monitors(), input);
  EXPECT_EQ(hidden.width, shown.width);
  EXPECT_EQ(hidden.height, shown.height);
  EXPECT_EQ(hidden.entries[2].width, 0);
  EXPECT_EQ(hidden.entries[2].height, 0);
  EXPECT_EQ(hidden.entries[3].y, shown.entries[2].y);
  EXPECT_EQ(hidden.last_visible, 4);
  // Nothing visible: no entries, a bare body.
  for (rPinEntrySize& e : input.entries) e.visible = false;
  EXPECT_EQ(pin_popup_layout_in(two_monitors(), input).first_visible, -1);
}

TEST(PinLayout, Shapes) {
  const rPinLayoutInput input = choice(800, 500, PIN_BOTTOM);
  const rPinLayout l = pin_popup_layout_in(two_monitors(), input);
  const rPinShapes s = pin_popup_shapes(l, input);
  const struct {
    const char* what;
    const rClipPolygon& polygon;
    double x, y;
    bool inside;
  } cases[] = {
      {"outline: body centre", s.outline, 150, 120, true},
      {"outline: near the tip", s.outline, 150, 236, true},
      {"outline: beside the pin", s.outline, 165, 225, false},
      {"outline: rounded corner", s.outline, 21, 21, false},
      {"outline: border", s.outline, 5, 120, false},
      {"frame: its edge", s.frame, 24, 150, true},
      {"frame: caption", s.frame, 150, 40, true},
      {"frame: inner area", s.frame, 150, 150, false},
      {"gloss: caption's upper half", s.gloss, 150, 30, true},
      {"gloss: caption's lower half", s.gloss, 150, 70, false},
      {"band: its middle", s.bands[2], 150, 82 + 46 + 23, true},
      {"band: the frame", s.bands[2], 24, 82 + 46 + 23, false},
      {"band: the next entry", s.bands[2], 150, 82 + 92 + 10, false},
      {"shine: upper half", s.shines[2], 150, 82 + 46 + 5, true},
      {"shine: lower half", s.shines[2], 150, 82 + 46 + 30, false},
  };
  for (const auto& c : cases) EXPECT_EQ(polygon_contains(c.polygon, c.x, c.y), c.inside) << c.what;
  // The caption is part of the frame, not a band.
  EXPECT_TRUE(s.bands[0].contours.empty());
  EXPECT_EQ(s.inner.y1, 82);
  EXPECT_EQ(s.inner.x1, 28);
  EXPECT_EQ(s.inner.y2, 212);
  // The close button on the body's top edge, 18 from its right.
  EXPECT_EQ(s.close_x, 262);
  EXPECT_EQ(s.close_y, 20);
  // Without a caption the frame is 8 pixels wide all round and nothing glosses.
  rPinLayoutInput plain = input;
  plain.has_caption = false;
  const rPinShapes p = pin_popup_shapes(l, plain);
  EXPECT_EQ(p.inner.y1, 28);
  EXPECT_TRUE(p.gloss.contours.empty());
  EXPECT_FALSE(p.bands[0].contours.empty());
}

TEST(PinLayout, ImportChoiceSide) {
  const struct {
    int32_t x, y;
    uint8_t side;
  } cases[] = {{1300, 500, PIN_LEFT}, {1399, 500, PIN_LEFT}, {1400, 500, PIN_RIGHT}, {1590, 10, PIN_RIGHT},
               {2679, 500, PIN_LEFT}, {2680, 500, PIN_RIGHT}, {-50, -50, PIN_LEFT}};
  for (const auto& c : cases) EXPECT_EQ(import_choice_side_in(two_monitors(), c.x, c.y), c.side) << c.x;
}
