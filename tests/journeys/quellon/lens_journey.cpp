// Lens: a magnifier placed over one-pixel stripes shows them twice as wide inside its lens
// in the PNG export (its zoom is 200 % at first), and as they are outside it.
#include "tests/journeys/quellon/quellon_journey.h"

namespace quellon_journey {

namespace {

// The mean length of the runs of dark and bright pixels along a row part.
double mean_run(const rJourneyImage& image, int32_t y, int32_t x1, int32_t x2) {
  int32_t runs = 1;
  bool dark = (image.At(x1, y) & 0xFF) < 128;
  for (int32_t x = x1 + 1; x < x2; ++x) {
    const bool now = (image.At(x, y) & 0xFF) < 128;
    runs += now != dark;
    dark = now;
  }
  return double(x2 - x1) / runs;
}

}  // namespace

TEST_F(Journey, Lens) {
  constexpr int32_t cnWidth = 480, cnHeight = 320;
  ASSERT_TRUE(Start());
  const auto target = PatternWindow(cnWidth, cnHeight);
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  ASSERT_TRUE(target->Hide());

  // A lens of radius 60 in the middle of the stripes.
  const rJourneyPoint middle{pattern_stripes_left(cnWidth) + (cnWidth - pattern_stripes_left(cnWidth)) / 2, cnHeight / 2};
  auto on_screen = [&](rJourneyPoint p) { return OnCanvas(p, cnWidth, cnHeight); };
  ASSERT_TRUE(DrawWithTool("tool_magn.png", "C_TOOL_MAGN.png", [&] {
    return std::make_pair(on_screen(middle), on_screen({middle.x + 60, middle.y}));
  }));
  ASSERT_TRUE(WaitNoDialog());
  const rJourneyImage png = ExportPng();
  write_png(screenshot_path("lens-export.png"), png);
  save_screenshot("lens-composer.png", window_frame(Composer()));
  const std::vector<rJourneyPoint> corner = find_picture(png, target->Picture().Cut({0, 0, 24, 24}));
  ASSERT_EQ(corner.size(), 1u);
  const int32_t x = corner[0].x + middle.x, y = corner[0].y + middle.y;
  EXPECT_NEAR(mean_run(png, y, x - 20, x + 20), 2.0, 0.3) << "inside the lens";
  EXPECT_NEAR(mean_run(png, corner[0].y + 20, corner[0].x + middle.x - 20, corner[0].x + middle.x + 20), 1.0, 0.1)
      << "outside it";
}

}  // namespace quellon_journey
