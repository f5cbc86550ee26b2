// A 1920 x 1080 screenshot-like picture for the output benchmarks: a desktop with four
// windows of text-like ink under title-bar gradients, a row of icons and a photo-like patch.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "framework/raster/zef_bitmaps.h"

namespace zef_bench {

inline void fill(cBitmap& bitmap, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  for (int y = std::max(y0, 0); y < std::min(y0 + h, bitmap.Height()); ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = std::max(x0, 0); x < std::min(x0 + w, bitmap.Width()); ++x) {
      row[x * 3] = b, row[x * 3 + 1] = g, row[x * 3 + 2] = r;
    }
  }
}

// A desktop with four windows of text, a row of icons and a photo-like patch; px24BGR.
inline std::unique_ptr<cBitmap, rBitmapRelease> screenshot() {
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap(new cBitmap(1920, 1080, bmf_24BGR));
  bitmap->Allocate(0, 0);
  std::mt19937 random(42);
  fill(*bitmap, 0, 0, 1920, 1080, 58, 110, 165);
  for (int w = 0; w < 4; ++w) {
    const int x0 = 40 + w * 430, y0 = 30 + w * 60, ww = 900, wh = 800;
    fill(*bitmap, x0, y0, ww, wh, 212, 208, 200);
    for (int x = 0; x < ww; x += 4) {
      const int t = 255 * x / ww;
      fill(*bitmap, x0 + x, y0, 4, 26, uint8_t(10 + t / 3), uint8_t(36 + t / 3), uint8_t(106 + t / 2));
    }
    fill(*bitmap, x0 + 6, y0 + 60, ww - 12, wh - 66, 255, 255, 255);
    for (int line = 0; line < 40; ++line) {
      const int ty = y0 + 70 + line * 18;
      for (int tx = x0 + 14; tx < x0 + ww - 20; tx += 7) {
        if (random() % 7 == 0) continue;  // a gap between words
        for (int gy = 2; gy < 12; ++gy)
          for (int gx = 1; gx < 6; ++gx)
            if (random() % 3 == 0) {
              const uint8_t ink = uint8_t(random() % 2 ? 0 : 96 + random() % 128);
              fill(*bitmap, tx + gx, ty + gy, 1, 1, ink, ink, ink);
            }
      }
    }
  }
  for (int i = 0; i < 12; ++i)
    fill(*bitmap, 1860, 20 + i * 70, 48, 48, uint8_t(random()), uint8_t(random()), uint8_t(random()));
  for (int y = 700; y < 1000; ++y)
    for (int x = 1400; x < 1800; ++x)
      fill(*bitmap, x, y, 1, 1, uint8_t(128 + 60 * std::sin(x * 0.02) + random() % 20),
           uint8_t(100 + 50 * std::cos(y * 0.03) + random() % 20), uint8_t(90 + (x + y) % 60 + random() % 10));
  return bitmap;
}

}  // namespace zef_bench
