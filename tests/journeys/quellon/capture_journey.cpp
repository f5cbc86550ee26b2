// Capture: Shift+Print over another program's window puts that window, pixel for pixel, on
// the composer's canvas and into its PNG export.
#include "tests/journeys/quellon/quellon_journey.h"

namespace quellon_journey {

TEST_F(Journey, Capture) {
  ASSERT_TRUE(Start());
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  const rJourneyRect frame = window_frame(target->Id()), inside = target->ClientInFrame();

  // The composer maps within 3 s of the key.
  ASSERT_TRUE(CaptureActiveWindow());
  save_screenshot("capture-composer.png", window_frame(Composer()));

  // The export is the window with its frame, as the window manager drew it; the client part
  // is the window's own picture, unchanged.
  const rJourneyImage png = ExportPng();
  ASSERT_EQ(png.width, frame.width);
  ASSERT_EQ(png.height, frame.height);
  EXPECT_TRUE(same_pixels(png.Cut(inside), target->Picture()));
}

}  // namespace quellon_journey
