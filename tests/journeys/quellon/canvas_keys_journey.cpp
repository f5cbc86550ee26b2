// Canvas keys: a click on an object of the canvas gives the canvas the keyboard wherever it
// was (Tab had taken it into the panels): Delete removes the object clicked, and the arrows
// nudge the selection a pixel each, which the export shows against the object that stayed.
#include "tests/journeys/quellon/quellon_journey.h"

namespace quellon_journey {

namespace {

// The rectangle tool's pen.
bool red_ink(uint32_t p) { return red(p) > 170 && green(p) < 80 && blue(p) < 80; }

}  // namespace

TEST_F(Journey, CanvasKeys) {
  constexpr int32_t cnWidth = 480, cnHeight = 320;
  ASSERT_TRUE(Start());
  const auto target = PatternWindow(cnWidth, cnHeight);
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  ASSERT_TRUE(target->Hide());
  // Points of the picture where the canvas shows it, once it shows it (not its placeholder
  // while it renders anew).
  auto on_screen = [&](rJourneyPoint p) {
    rJourneyRect shown;
    EXPECT_TRUE(wait_for("the picture on the canvas", [&] { return !(shown = PatternOnCanvas(cnWidth, cnHeight)).Empty(); }));
    return pattern_point_shown(shown, cnWidth, p);
  };
  // Two rectangles over the picture: one to delete, one that stays.
  ASSERT_TRUE(DrawWithTool("tool_rectangle.png", "C_DRAW_RRECT.png", [&] {
    return std::make_pair(on_screen({200, 100}), on_screen({300, 180}));
  }));
  ASSERT_TRUE(DrawWithTool("tool_rectangle.png", "C_DRAW_RRECT.png", [&] {
    return std::make_pair(on_screen({60, 200}), on_screen({140, 280}));
  }));
  ASSERT_TRUE(WaitNoDialog());
  const rJourneyPoint a = on_screen({40, 180}), b = on_screen({160, 300});
  const rJourneyRect second{a.x, a.y, b.x - a.x, b.y - a.y};
  ASSERT_FALSE(grab_rect(second).InkBox(red_ink).Empty());

  // From the panels, a click on an object once the canvas shows it can be picked there (its
  // pointer over the object), as a hand clicks once it sees where it points.
  const rJourneyImage edit_pointer = resource_picture("cursors/C_EDIT.png");
  auto click_object = [&](rJourneyPoint at) {
    for (int32_t i = 0; i < 3; ++i) input.Key("Tab");
    const rJourneyPoint p = on_screen(at);
    input.MoveTo(p);
    const bool over = wait_for("the edit pointer over the object", [&] {
      const rJourneyImage now = cursor_image();
      return now.width == edit_pointer.width && !find_picture(now, edit_pointer).empty();
    });
    input.Click(p);
    return over;
  };
  ASSERT_TRUE(click_object({60, 240}));
  ASSERT_TRUE(wait_for("the second rectangle selected", [&] {
    return grab_rect(second).InkBox(red_ink).width > 100;  // its frame and handles reach past it
  }));
  save_screenshot("canvas-keys-selected.png", window_frame(Composer()));
  input.Key("Delete");
  ASSERT_TRUE(wait_for("the second rectangle deleted", [&] { return grab_rect(second).InkBox(red_ink).Empty(); }));

  // The picture, beside the first rectangle: four steps right and two down.
  ASSERT_TRUE(click_object({420, 60}));
  const rJourneyImage before = grab_rect(window_client(Composer()));
  for (const char* key : {"Right", "Right", "Right", "Right", "Down", "Down"}) input.Key(key);
  ASSERT_TRUE(wait_for("the canvas after the arrows",
                       [&] { return !same_pixels(grab_rect(window_client(Composer())), before); }));
  save_screenshot("canvas-keys-nudged.png", window_frame(Composer()));

  // In the export the rectangle lies 4 pixels left of and 2 above where it was drawn on the
  // picture, which moved under it.
  const rJourneyImage png = ExportPng();
  write_png(screenshot_path("canvas-keys-export.png"), png);
  const std::vector<rJourneyPoint> corner = find_picture(png, target->Picture().Cut({0, 0, 24, 24}));
  ASSERT_EQ(corner.size(), 1u);
  const rJourneyRect ink = png.InkBox(red_ink, {corner[0].x, corner[0].y, cnWidth, cnHeight});
  ASSERT_FALSE(ink.Empty());
  EXPECT_LT(ink.width, 120) << "one rectangle left";
  EXPECT_NEAR(ink.x + ink.width / 2.0 - corner[0].x, 246, 1.5);
  EXPECT_NEAR(ink.y + ink.height / 2.0 - corner[0].y, 138, 1.5);
}

}  // namespace quellon_journey
