// A small white canvas with a renderer attached, for the drawing tests of elements: what an
// element draws is compared pixel for pixel with the renderer call it should make, drawn on
// a second canvas in the same state.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/render/zef_renderer.h"
#include "framework/render/zef_surface.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace zef_test {

struct rTestCanvas {
  explicit rTestCanvas(int32_t width = 120, int32_t height = 80)
      : bitmap(bitmap_of(width, height, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFFFFFFu; })) {
    EXPECT_TRUE(surface.Bind(bitmap.get(), true));
    EXPECT_TRUE(rs.Attach(&surface));
    rs.SetLineWidth(2);
    rs.StoreLineColor(0xFF000000u);
    rs.StoreFillColor(0xFF3080C0u);
  }
  std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> all;
    for (int32_t y = 0; y < bitmap->Height(); ++y)
      for (int32_t x = 0; x < bitmap->Width(); ++x) {
        const rRGBA p = pixel_at(*bitmap, x, y);
        all.insert(all.end(), {p.r, p.g, p.b, p.a});
      }
    return all;
  }
  BitmapPtr bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
};

}  // namespace zef_test
