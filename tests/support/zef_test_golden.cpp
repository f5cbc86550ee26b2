#include "support/zef_test_golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "framework/codecs/zef_png.h"
#include "framework/raster/zef_bitmaps.h"
#include "support/zef_test_file.h"
#include "support/zef_test_image.h"
#include "support/zef_test_png.h"
#include "support/zef_test_render.h"

namespace zef_test {

void expect_golden(const std::string& path, cBitmap& picture, int tolerance) {
  const int32_t width = int32_t(picture.Width()), height = int32_t(picture.Height());
  const char* write = std::getenv("ZEF_WRITE_GOLDEN");
  if (write && std::string(write) == "1") {
    PngPicture png;
    png.width = uint32_t(width);
    png.height = uint32_t(height);
    png.color_type = 6;
    png.samples.resize(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const rRGBA p = pixel_at(picture, x, y);
        png.at(x, y, 0) = p.r;
        png.at(x, y, 1) = p.g;
        png.at(x, y, 2) = p.b;
        png.at(x, y, 3) = p.a;
      }
    }
    const Bytes bytes = png_encode(png);
    write_file(path, std::string(bytes.begin(), bytes.end()));
    return;
  }
  const std::string file = read_file(path);
  ASSERT_FALSE(file.empty()) << path;
  cImagePNG codec;
  ASSERT_TRUE(open_bytes(codec, Bytes(file.begin(), file.end()))) << path;
  cBitmap* golden = codec.CommonBitmap();
  ASSERT_NE(golden, nullptr) << path;
  ASSERT_EQ(golden->Width(), width) << path;
  ASSERT_EQ(golden->Height(), height) << path;
  int32_t differ = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const rRGBA a = pixel_at(picture, x, y);
      const rRGBA b = pixel_at(*golden, x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      if (d > tolerance && differ++ < 5) {
        ADD_FAILURE() << path << ": pixel " << x << ", " << y << " is " << int(a.r) << "," << int(a.g) << ","
                      << int(a.b) << "," << int(a.a) << ", the golden image has " << int(b.r) << "," << int(b.g)
                      << "," << int(b.b) << "," << int(b.a);
      }
    }
  }
  EXPECT_EQ(differ, 0) << path;
}

}  // namespace zef_test
