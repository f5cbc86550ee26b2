// Pixel probes of the composition scenes' tests: a 32-bit pixel read and compared at a
// tolerance, and a bitmap of one colour.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "composer/model/com_capture.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"

namespace scene_pixels {

// Blue, green, red, alpha of a 32-bit pixel.
struct rBGRA {
  int b, g, r, a;
};

inline rBGRA pixel_of(cBitmap& bitmap, int32_t x, int32_t y) {
  const uint8_t* p = bitmap.ScanLine(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

inline void expect_pixel(cBitmap& bitmap, int32_t x, int32_t y, rBGRA want, int tolerance = 2) {
  SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
  const rBGRA got = pixel_of(bitmap, x, y);
  EXPECT_NEAR(got.b, want.b, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.a, want.a, tolerance);
}

inline tCapBitmap solid_bitmap(int32_t width, int32_t height, rBGRA color) {
  tCapBitmap bitmap(new cBitmap(width, height, bmf_32BGRA));
  EXPECT_TRUE(bitmap->Allocate(width, height));
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = bitmap->ScanLine(y);
    for (int32_t x = 0; x < width; ++x, p += 4) {
      p[0] = uint8_t(color.b), p[1] = uint8_t(color.g), p[2] = uint8_t(color.r), p[3] = uint8_t(color.a);
    }
  }
  return bitmap;
}

// How a text colour reads where it was drawn: the pixels of the shot within the rectangle
// that are the colour (a glyph's inside, every channel within the tolerance) and the least
// contrast of the colour with the same pixels of the backdrop, the picture without the text.
struct rInkContrast {
  int32_t pixels = 0;
  double least = 21;
};
inline rInkContrast ink_contrast(cBitmap& shot, cBitmap& backdrop, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 uint32_t colour, int tolerance = 12) {
  rInkContrast result;
  const int r = int((colour >> 16) & 0xFF), g = int((colour >> 8) & 0xFF), b = int(colour & 0xFF);
  for (int32_t y = std::max(y1, 0); y < std::min(y2, shot.Height()); ++y)
    for (int32_t x = std::max(x1, 0); x < std::min(x2, shot.Width()); ++x) {
      const rBGRA p = pixel_of(shot, x, y);
      if (std::abs(p.r - r) > tolerance || std::abs(p.g - g) > tolerance || std::abs(p.b - b) > tolerance) continue;
      const rBGRA under = pixel_of(backdrop, x, y);
      ++result.pixels;
      result.least = std::min(result.least,
                              color_contrast(colour, color_rgb(uint8_t(under.r), uint8_t(under.g), uint8_t(under.b))));
    }
  return result;
}

}  // namespace scene_pixels
