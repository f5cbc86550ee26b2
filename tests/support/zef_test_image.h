// Helpers for tests of objects that log their failures and of codecs: what a log holds,
// the bytes a flow holds, bitmaps and images painted from a function of the position (and
// two such functions: soft gradients and noise), and bitmaps compared pixel for pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"

class cException;
class cFlow;

namespace zef_test {

using BitmapPtr = std::unique_ptr<cBitmap, rBitmapRelease>;

// The message of the last record in the object's log; empty when there is none.
std::string last_message(const cException& object);
// Every record of the object's log, "code message" a line: for failure output.
std::string log_text(const cException& object);
// Whether the log holds a record of the code, with the tag unless the tag is empty.
bool has_record(const cException& object, int32_t code, std::string_view tag);

// Every byte of the flow; its position is kept.
std::vector<uint8_t> flow_bytes(cFlow& flow);
// The file the codec writes of the image, through a memory flow.
std::vector<uint8_t> saved_bytes(cImage& codec, cImage& image);
// What the codec's Open answers for the bytes, read through a memory flow.
bool open_bytes(cImage& codec, const std::vector<uint8_t>& bytes);

// An opened bitmap whose pixel (x, y) is pixel(x, y), a colour with alpha.
template <class F>
BitmapPtr bitmap_of(int32_t width, int32_t height, int32_t selector, F pixel) {
  BitmapPtr bitmap(new cBitmap(width, height, selector));
  EXPECT_TRUE(bitmap->Allocate(0, 0));
  const uint8_t* order = bitmap->Order();
  if (!order) return bitmap;
  // Written where SetPixel and SetAlpha would write, without their checks per pixel (the
  // sanitizer builds' tests spent seconds there).
  const int32_t bytes = bitmap->PixelGeometry()->bytes_per_unit;
  const bool alpha = bitmap->Is32Bit();
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = bitmap->ScanLine(y);
    for (int32_t x = 0; x < width; ++x, p += bytes) {
      const uint32_t c = pixel(x, y);
      color_split_rgb(c, p[order[0]], p[order[1]], p[order[2]]);
      if (alpha) p[order[3]] = color_alpha(c);
    }
  }
  return bitmap;
}

// An image holding such a bitmap.
template <class F>
std::unique_ptr<cImage> image_of(int32_t width, int32_t height, int32_t selector, F pixel) {
  auto image = std::make_unique<cImage>(0, 0, 0);
  EXPECT_TRUE(image->AdoptBitmap(bitmap_of(width, height, selector, pixel).release()));
  return image;
}

// Soft gradients with a gentle wave, alpha 99: what a lossy coder should keep well.
uint32_t smooth(int32_t x, int32_t y);
// Coarse noise, opaque: compresses badly, so a file of it is large.
uint32_t noisy(int32_t x, int32_t y);

// Whether the bitmaps have the same size, pixel format and pixels; the first that differs
// is told.
::testing::AssertionResult same_pixels(cBitmap* expected, cBitmap* actual);

// The pixels' bytes of a 32-bit bitmap, row after row without the rows' padding.
std::vector<uint8_t> pixel_bytes(const cBitmap& bitmap);

}  // namespace zef_test
