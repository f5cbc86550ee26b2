// The region rasteriser measures the rows where a path's outlines overlap, within a bound
// of work: a pile of outlines past it is swept as AGG sweeps it, instead of taking a time
// of the square of its edges on every row.
#include "framework/render/geometry/zef_region_rasterizer.h"

#include <gtest/gtest.h>

#include <agg_path_storage.h>
#include <agg_pixfmt_gray.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int cnSide = 64;

// count squares of 3 pixels at fractional steps, all on rows 20 to 30: each overlaps the next.
agg::path_storage square_pile(int count) {
  agg::path_storage path;
  for (int i = 0; i < count; ++i) {
    const double x = 4.3 + (i % 97) * 0.57, y = 20.3 + (i % 13) * 0.61;
    path.move_to(x, y);
    path.line_to(x + 3, y);
    path.line_to(x + 3, y + 3);
    path.line_to(x, y + 3);
    path.close_polygon();
  }
  return path;
}

template <class Rasterizer>
std::vector<uint8_t> sweep(agg::path_storage& path) {
  std::vector<uint8_t> pixels(size_t(cnSide * cnSide), 0);
  agg::rendering_buffer buffer(pixels.data(), cnSide, cnSide, cnSide);
  agg::pixfmt_gray8 format(buffer);
  agg::renderer_base<agg::pixfmt_gray8> base(format);
  agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> solid(base);
  solid.color(agg::gray8(255));
  Rasterizer rasterizer;
  rasterizer.clip_box(0, 0, cnSide, cnSide);
  rasterizer.add_path(path);
  agg::scanline_p8 line;
  agg::render_scanlines(rasterizer, line, solid);
  return pixels;
}

TEST(RegionRasterizer, MeasuresAFewOverlapsAndLeavesAPilePastTheBoundToTheCells) {
  using tPlain = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;
  struct rCase {
    int count;
    bool measured;
  };
  for (const rCase c : {rCase{3, true}, rCase{6000, false}}) {
    SCOPED_TRACE(c.count);
    agg::path_storage path = square_pile(c.count);
    const std::vector<uint8_t> region = sweep<cRegionRasterizer>(path), plain = sweep<tPlain>(path);
    if (!c.measured) {
      EXPECT_EQ(region, plain);
      continue;
    }
    // Where the squares overlap in part of a pixel AGG sums their coverage; the region
    // covers the pixel once: lighter, and never more than full.
    int lighter = 0;
    for (size_t i = 0; i < region.size(); ++i) {
      EXPECT_LE(region[i], plain[i]) << i;
      lighter += region[i] < plain[i];
    }
    EXPECT_GT(lighter, 0);
  }
}

}  // namespace
