// Export: F2 writes the composition as the image the "Final Output Image" tab shows, in
// the format and under the name the settings give: the captured window as it is when
// resizing is off, in PNG and in JPEG, and 640 x 480 with the default scene settings.
#include "tests/journeys/quellon/quellon_journey.h"

namespace quellon_journey {

TEST_F(Journey, Export) {
  ASSERT_TRUE(Start());
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  const rJourneyRect frame = window_frame(target->Id()), inside = target->ClientInFrame();

  ASSERT_TRUE(CaptureActiveWindow());
  save_screenshot("export-composer.png", window_frame(Composer()));
  const rJourneyImage png = ExportPng();
  ASSERT_EQ(png.width, frame.width);
  ASSERT_EQ(png.height, frame.height);
  EXPECT_TRUE(same_pixels(png.Cut(inside), target->Picture()));

  // The same capture as JPEG: the name's extension follows the format ("out.png" is
  // written as "out.jpg"), the size is the same and the pixels nearly so.
  Settings().of_format = OUTPUT_JPG;
  ASSERT_TRUE(Restart());
  ASSERT_TRUE(Activate(target->Id()));
  ASSERT_TRUE(CaptureActiveWindow());
  const rJourneyImage jpeg = ExportJpeg();
  ASSERT_EQ(jpeg.width, png.width);
  ASSERT_EQ(jpeg.height, png.height);
  EXPECT_LE(mean_difference(jpeg, png), 3.0);

  // With the default scene settings the output is resized to 640 x 480.
  Settings().of_format = OUTPUT_PNG;
  Settings().ac_applyp = true;
  ASSERT_TRUE(Restart());
  ASSERT_TRUE(Activate(target->Id()));
  ASSERT_TRUE(CaptureActiveWindow());
  const rJourneyImage resized = ExportPng();
  EXPECT_EQ(resized.width, 640);
  EXPECT_EQ(resized.height, 480);
}

}  // namespace quellon_journey
