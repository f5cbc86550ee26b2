// Clipboard: "Copy to Clipboard" puts the output image on the clipboard, where another
// program reads it as image/png equal to the PNG export.
#include "tests/journeys/quellon/quellon_journey.h"

#include "tests/journeys/support/zef_journey_clipboard.h"

namespace quellon_journey {

TEST_F(Journey, Clipboard) {
  ASSERT_TRUE(Start());
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  const rJourneyImage png = ExportPng();
  ASSERT_FALSE(png.Empty());

  // File: New, Open, Save, Save As, Save As Image, Show Last Saved Image (an image was
  // saved), Show Save As Image Folder, Copy to Clipboard.
  ASSERT_TRUE(MenuItem(0, {7}));
  std::string bytes;
  ASSERT_TRUE(wait_for("image/png on the clipboard", [&] {
    bytes = clipboard_data("image/png");
    return !bytes.empty();
  }));
  const rJourneyImage copied = read_png_bytes(bytes);
  EXPECT_TRUE(same_pixels(copied, png)) << copied.width << " x " << copied.height;
}

}  // namespace quellon_journey
