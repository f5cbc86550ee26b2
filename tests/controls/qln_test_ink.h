// Where a picture has ink: the lowest row holding a drawn pixel, to tell whether the last
// line of a text shows its descenders (g, j, p, q, y) whole or cut off at the picture's edge.
#pragma once

#include <algorithm>
#include <cstdint>

#include "framework/raster/zef_bitmaps.h"
#include "tests/controls/qln_test_scenes.h"

namespace qln_test {

// The lowest row of the bitmap with ink, -1 without: on a transparent picture a pixel of
// alpha above 48, on an opaque white one a pixel with a channel below 255 - 48 (the same
// coverage of a text colour that has a channel at 0, black or blue).
inline int32_t lowest_ink_row(cBitmap* bitmap, bool transparent) {
  if (bitmap == nullptr) return -1;
  for (int32_t y = bitmap->Height() - 1; y >= 0; --y)
    for (int32_t x = 0; x < bitmap->Width(); ++x) {
      const uint32_t p = pixel_at(bitmap, x, y);
      const uint32_t darkest = std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
      const bool ink = transparent ? (p >> 24) > 48 : darkest < 255 - 48;
      if (ink) return y;
    }
  return -1;
}

}  // namespace qln_test
