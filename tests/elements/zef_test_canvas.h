// Canvases with a renderer attached, for the drawing tests of elements: what an element
// draws is compared pixel for pixel with the renderer call it should make, drawn on a second
// canvas in the same state (rTestCanvas); the walk and the tool roots draw on a transparent
// one (Canvas) and count what they ask of an element (CountingElement).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace zef_test {

// A white canvas, 120 x 80 unless told, with a black pen 2 wide and a blue fill.
struct rTestCanvas : rCanvas {
  explicit rTestCanvas(int32_t width = 120, int32_t height = 80) : rCanvas(width, height) {
    rs.SetLineWidth(2);
    rs.StoreLineColor(0xFF000000u);
    rs.StoreFillColor(0xFF3080C0u);
  }
};

// A transparent 32-bit canvas with the surface at its defaults.
class Canvas {
public:
  explicit Canvas(int32_t width = 64, int32_t height = 64) : bitmap(width, height, bmf_32BGRA) {
    EXPECT_TRUE(bitmap.Allocate(width, height));
    EXPECT_TRUE(target.Bind(&bitmap, true));
    EXPECT_TRUE(rs.Attach(&target));
    rs.Clear(0);
  }
  ~Canvas() { rs.Detach(); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  uint8_t Alpha(int32_t x, int32_t y) { return bitmap.ScanLine(y)[size_t(x) * 4 + 3]; }
  // The box of the pixels covered more than half: x1, y1, x2, y2; all -1 for none.
  std::array<int32_t, 4> CoveredBox() {
    std::array<int32_t, 4> box{-1, -1, -1, -1};
    for (int32_t y = 0; y < bitmap.Height(); ++y)
      for (int32_t x = 0; x < bitmap.Width(); ++x) {
        if (Alpha(x, y) <= 128) continue;
        if (box[0] < 0) box = {x, y, x, y};
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    return box;
  }

  cBitmap bitmap;
  cSurfaceBitmap target;
  cRendererSurface rs;
};

// Counts Draw and DrawHit, and remembers the list being drawn when it was drawn.
class CountingElement : public rElementRoutines {
public:
  void Draw(cRendererSurface*, rSkinObject* root) override {
    ++draws;
    drawn_list = root ? root->drawn_list : nullptr;
  }
  void DrawHit(cRendererSurface*, rSkinObject* root, cHitTest* with) override {
    ++hits;
    hit = with;
    drawn_list = root ? root->drawn_list : nullptr;
  }
  int Total() const { return draws + hits; }

  int draws = 0;
  int hits = 0;
  cHitTest* hit = nullptr;
  cDrawEntries* drawn_list = nullptr;
};

inline CountingElement* add_counting(cDrawEntries& list, uint8_t kind, uint8_t role = ROLE_NONE,
                                     std::string_view name = {}) {
  rDrawEntry* entry = list.AppendEntry();
  entry->kind = kind;
  entry->role = role;
  entry->SetName(name);
  auto* element = new CountingElement;
  entry->value.element = element;
  entry->has_routines = 1;
  return element;
}

}  // namespace zef_test
