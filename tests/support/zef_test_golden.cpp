/*
 * Compares a bitmap with a stored PNG pixel by pixel, or writes that PNG when the environment asks
 * for it. Both paths read the bitmap through pixel_at, so the recorded image holds the same values
 * that a later comparison sees. matches_golden returns its verdict with an explanation, and
 * expect_golden turns it into an expectation of the running test.
 */
#include "support/zef_test_golden.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "framework/codecs/zef_png.h"
#include "support/zef_test_file.h"
#include "support/zef_test_image.h"
#include "support/zef_test_png.h"
#include "support/zef_test_render.h"

namespace zef_test {

::testing::AssertionResult matches_golden(cBitmap& bitmap, const std::string& golden_path, int tolerance) {
  const int32_t width = bitmap.Width(), height = bitmap.Height();
  const char* write = std::getenv("ZEF_WRITE_GOLDEN");
  // Only the exact value "1" records; with "0" or an empty value the comparison runs as usual.
  if (write && std::string(write) == "1") {
    PngPicture picture;
    picture.width = uint32_t(width);
    picture.height = uint32_t(height);
    // PNG colour type 6 is RGB with alpha, hence four samples for each pixel.
    picture.color_type = 6;
    picture.samples.resize(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const rRGBA p = pixel_at(bitmap, x, y);
        picture.at(x, y, 0) = p.r;
        picture.at(x, y, 1) = p.g;
        picture.at(x, y, 2) = p.b;
        picture.at(x, y, 3) = p.a;
      }
    }
    const Bytes bytes = png_encode(picture);
    write_file(golden_path, std::string(bytes.begin(), bytes.end()));
    return ::testing::AssertionSuccess();
  }
  const std::string png = read_file(golden_path);
  if (png.empty()) return ::testing::AssertionFailure() << "no golden image " << golden_path;
  cImagePNG codec;
  if (!open_bytes(codec, Bytes(png.begin(), png.end())) || !codec.CommonBitmap())
    return ::testing::AssertionFailure() << golden_path << " does not decode";
  cBitmap& golden = *codec.CommonBitmap();
  // Sizes must match before the loops, which use the same coordinates for both pictures.
  if (golden.Width() != width || golden.Height() != height)
    return ::testing::AssertionFailure() << golden_path << " is " << golden.Width() << " x " << golden.Height()
                                         << ", the picture " << width << " x " << height;
  std::ostringstream report;
  int32_t differ = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const rRGBA a = pixel_at(bitmap, x, y);
      const rRGBA b = pixel_at(golden, x, y);
      // The largest channel difference decides, not the sum: (10, 20, 30, 255) against (12, 20,
      // 26, 255) gives 4, which fails a tolerance of 3 and passes one of 4.
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      // The counter rises only for pixels over the tolerance, and for all of those, while just the
      // first five in row order are described.
      if (d > tolerance && differ++ < 5)
        report << "\npixel " << x << ", " << y << " is " << a << ", the golden image has " << b;
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differ << " pixels differ from " << golden_path << report.str();
}

}  // namespace zef_test

namespace zef_test {

void expect_golden(const std::string& path, cBitmap& picture, int tolerance) {
  EXPECT_TRUE(matches_golden(picture, path, tolerance));
}

}  // namespace zef_test
