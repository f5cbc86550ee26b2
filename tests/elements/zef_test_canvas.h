// A small 32-bit canvas with a renderer surface attached, and an element that counts what
// the drawing walk asks of it, for the tests of the walk, the tool roots and the jobs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "elements/com_skins.h"
#include "elements/com_skins_object.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_surface.h"

namespace zef_test {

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

  // Blue, green, red and alpha of a pixel, as bytes in memory order.
  uint32_t Pixel(int32_t x, int32_t y) {
    const uint8_t* p = bitmap.ScanLine(y) + size_t(x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  uint8_t Alpha(int32_t x, int32_t y) { return bitmap.ScanLine(y)[size_t(x) * 4 + 3]; }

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
