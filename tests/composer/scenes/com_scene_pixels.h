// Pixel probes of the composition scenes' tests: a 32-bit pixel read and compared at a
// tolerance, and a bitmap of one colour.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "composer/model/com_capture.h"
#include "framework/raster/zef_bitmaps.h"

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

}  // namespace scene_pixels
