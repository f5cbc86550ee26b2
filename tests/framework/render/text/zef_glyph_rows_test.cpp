// Glyph coverage kept as rows blends as the rasteriser's spans did, byte for byte.
#include "framework/render/text/zef_glyph_rows.h"

#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_u.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_pixel_access.h"
#include "framework/render/context/zef_surface.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using tTarget = agg::renderer_base<cPixelAccess>;

struct rSweptSpan {
  int32_t x, y;
  std::vector<uint8_t> covers;
};

// A glyph-like outline of the size (its em, in pixels) with its origin at the phase (in
// quarters of a pixel): a ring, whose rows have a gap, a stem beside it, and a dot above
// with empty rows between. Swept as the text drawing sweeps a glyph.
std::vector<rSweptSpan> swept_glyph(double size, int32_t phase_x, int32_t phase_y) {
  const double ox = phase_x / 4.0, oy = phase_y / 4.0, s = size / 16;
  agg::path_storage path;
  agg::ellipse outer(ox + 5 * s, oy - 5 * s, 4.3 * s, 5.1 * s, 64, false);
  agg::ellipse inner(ox + 5 * s, oy - 5 * s, 2.2 * s, 3.3 * s, 64, true);
  path.concat_path(outer);
  path.concat_path(inner);
  path.move_to(ox + 10.6 * s, oy);
  path.line_to(ox + 10.6 * s, oy - 10.4 * s);
  path.line_to(ox + 12.1 * s, oy - 10.4 * s);
  path.line_to(ox + 12.1 * s, oy);
  path.close_polygon();
  agg::ellipse dot(ox + 11.3 * s, oy - 13.7 * s, 0.9 * s, 0.9 * s, 32, false);
  path.concat_path(dot);
  agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> rasterizer;
  rasterizer.filling_rule(agg::fill_non_zero);
  rasterizer.add_path(path);
  std::vector<rSweptSpan> spans;
  agg::scanline_u8 scanline;
  if (!rasterizer.rewind_scanlines()) return spans;
  scanline.reset(rasterizer.min_x(), rasterizer.max_x());
  while (rasterizer.sweep_scanline(scanline)) {
    auto span = scanline.begin();
    for (unsigned n = scanline.num_spans(); n-- > 0; ++span) {
      spans.push_back({span->x, scanline.y(), std::vector<uint8_t>(span->covers, span->covers + span->len)});
    }
  }
  return spans;
}

cGlyphRows rows_of(const std::vector<rSweptSpan>& spans) {
  cGlyphRows rows;
  for (const rSweptSpan& s : spans) rows.AddSpan(s.x, s.y, int32_t(s.covers.size()), s.covers.data());
  return rows;
}

// How the text drawing blended a glyph before its coverage was kept as rows: each span of
// the sweep clipped to the box, its covers through the gamma, through the renderer base.
void blend_spans(const std::vector<rSweptSpan>& spans, tTarget& target, const rRectI& box, int64_t x, int64_t y,
                 const agg::rgba8& colour, const uint8_t* gamma) {
  std::vector<uint8_t> mapped;
  for (const rSweptSpan& span : spans) {
    const int64_t row = y + span.y;
    if (row < box.y1 || row >= box.y2) continue;
    int64_t from = x + span.x;
    int64_t to = from + int64_t(span.covers.size());
    const int64_t skip = std::max<int64_t>(0, box.x1 - from);
    from += skip;
    to = std::min<int64_t>(to, box.x2);
    if (to <= from) continue;
    const uint8_t* covers = span.covers.data() + skip;
    if (gamma) {
      mapped.assign(covers, covers + (to - from));
      for (uint8_t& c : mapped) c = gamma[c];
      covers = mapped.data();
    }
    target.blend_solid_hspan(int(from), int(row), unsigned(to - from), colour, covers);
  }
}

using zef_test::busy_pixel;
using zef_test::cnAccessorKinds;

enum eGamma { GAMMA_NONE, GAMMA_DIMMED, GAMMA_LIFTED_ZERO };

// The rasteriser's table of a gamma of 1.8 at a master alpha of 120, which takes the
// faintest covers to 0; or one that lifts even a cover of 0, which must still paint
// nothing where no span lay.
const uint8_t* gamma_table(eGamma kind) {
  static uint8_t dimmed[256], lifted[256];
  for (int c = 0; c < 256; ++c) {
    dimmed[c] = uint8_t(std::lround(std::pow(c / 255.0, 1.8) * 120));
    lifted[c] = uint8_t(std::min(255, c + 9));
  }
  return kind == GAMMA_NONE ? nullptr : kind == GAMMA_DIMMED ? dimmed : lifted;
}

// Blends a glyph onto two busy surfaces of the kind, the sweep's spans through the renderer
// base (as the text drawing did) and the kept rows through the blender, and compares them.
void expect_rows_blend_as_spans(const zef_test::rAccessorKind& kind, int32_t width, int32_t height,
                                const std::vector<rSweptSpan>& spans, const cGlyphRows& rows, const rRectI& box,
                                int64_t x, int64_t y, uint32_t colour_value, eGamma gamma) {
  agg::rgba8 colour;
  color_split_rgba(colour_value, colour.r, colour.g, colour.b, colour.a);
  zef_test::BitmapPtr bitmaps[2] = {zef_test::bitmap_of(width, height, kind.selector, busy_pixel),
                                    zef_test::bitmap_of(width, height, kind.selector, busy_pixel)};
  cSurfaceBitmap surfaces[2];
  for (int32_t way = 0; way < 2; ++way) {
    ASSERT_TRUE(surfaces[way].Bind(bitmaps[way].get(), true));
    cPixelAccess* pixels = surfaces[way].Accessor(kind.accessor);
    ASSERT_NE(pixels, nullptr);
    if (kind.accessor == ACCESSOR_COMPOSE) pixels->SetCompositionMode(kind.mode);
    tTarget target(*pixels);
    if (way == 0) {
      blend_spans(spans, target, box, x, y, colour, gamma_table(gamma));
    } else {
      cGlyphRowBlender blender;
      blender.SetGamma(gamma_table(gamma));
      blender.Blend(rows, target, box, x, y, colour);
    }
  }
  EXPECT_TRUE(zef_test::same_pixels(bitmaps[0].get(), bitmaps[1].get()));
}

TEST(GlyphRows, BlendAsTheRasterisersSpansInEveryTarget) {
  constexpr int32_t cnWidth = 90, cnHeight = 70;
  struct rPlacement {
    const char* name;
    double size;
    int32_t phase_x, phase_y;
    int64_t x, y;  // the glyph's origin on the surface
    rRectI box;    // y1, x1, x2, y2
    uint32_t colour;
    eGamma gamma;
  };
  const rRectI inside{5, 5, 85, 65};
  const rPlacement placements[] = {
      {"whole, on the pixel", 16, 0, 0, 30, 40, inside, 0xFF102030u, GAMMA_NONE},
      {"whole, a quarter in", 16, 1, 3, 30, 40, inside, 0x80C04010u, GAMMA_DIMMED},
      {"whole, three quarters in", 16, 3, 2, 31, 41, inside, 0xFFFFFFFFu, GAMMA_LIFTED_ZERO},
      {"cut at the left", 16, 2, 1, 1, 40, inside, 0xC0204080u, GAMMA_NONE},
      {"cut at the right", 16, 1, 0, 76, 40, inside, 0xFF000000u, GAMMA_DIMMED},
      {"cut at the top", 16, 0, 1, 40, 12, inside, 0x40FF8000u, GAMMA_NONE},
      {"cut at the bottom", 16, 3, 3, 40, 66, inside, 0xFF0000FFu, GAMMA_LIFTED_ZERO},
      {"past the surface's edges", 16, 2, 2, -4, 8, {-100, -100, 1000, 1000}, 0xE0306090u, GAMMA_NONE},
      {"outside the box", 16, 0, 0, 200, 40, inside, 0xFF000000u, GAMMA_NONE},
      {"large, rows longer than 255", 400, 1, 1, -150, 300, {0, 0, cnWidth, cnHeight}, 0xA0608020u, GAMMA_DIMMED},
  };
  for (const zef_test::rAccessorKind& kind : cnAccessorKinds) {
    for (const rPlacement& k : placements) {
      SCOPED_TRACE(std::string(k.name) + ", format " + std::to_string(kind.selector) + ", accessor " +
                   std::to_string(kind.accessor) + ", mode " + std::to_string(kind.mode));
      const std::vector<rSweptSpan> spans = swept_glyph(k.size, k.phase_x, k.phase_y);
      const cGlyphRows rows = rows_of(spans);
      ASSERT_FALSE(rows.Empty());
      expect_rows_blend_as_spans(kind, cnWidth, cnHeight, spans, rows, k.box, k.x, k.y, k.colour, k.gamma);
    }
  }
}

// Rows of every length from 1 to 41 under cover patterns (full, partial, runs of 0 inside
// and at the ends, the faintest covers), each blended whole and cut at every side and at the
// surface's last column and row, in opaque, translucent and faint colours, with and without
// the gamma: the same pixels as the sweep's spans through the renderer base, in every target.
TEST(GlyphRows, RowsOfEveryLengthAndCoverPatternBlendAsTheirSpans) {
  struct rPattern {
    const char* name;
    uint8_t (*cover)(int32_t i, int32_t length);
  };
  const rPattern patterns[] = {
      {"full", [](int32_t, int32_t) { return uint8_t(255); }},
      {"partial", [](int32_t i, int32_t) { return uint8_t(1 + (i * 37 + 11) % 254); }},
      {"a stem's soft edges", [](int32_t i, int32_t n) { return uint8_t(i == 0 || i == n - 1 ? 70 : 255); }},
      {"a gap of nine", [](int32_t i, int32_t) { return uint8_t(i >= 2 && i < 11 ? 0 : 255 - i); }},
      {"every third", [](int32_t i, int32_t) { return uint8_t(i % 3 == 1 ? 0 : 128 + i); }},
      {"faint", [](int32_t i, int32_t) { return uint8_t(1 + i % 3); }},
  };
  constexpr int32_t cnWidth = 64, cnHeight = 8;
  struct rPlace {
    const char* name;
    int64_t x, y;  // the glyph's origin; its three rows lie at y .. y + 2
    rRectI box;
    bool last_column;  // x put where the longest row ends at the surface's last column
  };
  const rRectI whole{0, 0, cnWidth, cnHeight};
  const rPlace places[] = {
      {"inside", 9, 2, whole, false},
      {"cut at the left", 3, 2, {7, 0, cnWidth, cnHeight}, false},
      {"cut at the right", 9, 2, {0, 0, 30, cnHeight}, false},
      {"cut at the top and bottom", 9, 2, {0, 3, cnWidth, 4}, false},
      {"the last row just below the box", 9, 2, {0, 0, cnWidth, 4}, false},
      {"at the last column and row", 0, cnHeight - 3, whole, true},
      {"past the left edge", -5, 0, {-50, -50, 500, 500}, false},
  };
  const uint32_t colours[] = {0xFF000000u, 0xFF3060C0u, 0x80C04010u, 0x01FFFFFFu};
  const eGamma gammas[] = {GAMMA_NONE, GAMMA_DIMMED, GAMMA_LIFTED_ZERO};
  for (const zef_test::rAccessorKind& kind : cnAccessorKinds) {
    int32_t n = 0;
    for (int32_t length = 1; length <= 41; ++length) {
      for (const rPattern& pattern : patterns) {
        // Three rows of lengths length .. length + 2, split into spans at their covers of 0
        // as a sweep gives them.
        std::vector<rSweptSpan> spans;
        for (int32_t y = 0; y < 3; ++y) {
          const int32_t row_length = std::min(length + y, 43);
          for (int32_t i = 0; i < row_length;) {
            if (pattern.cover(i, row_length) == 0) {
              ++i;
              continue;
            }
            rSweptSpan span{i, y, {}};
            for (; i < row_length && pattern.cover(i, row_length) != 0; ++i) {
              span.covers.push_back(pattern.cover(i, row_length));
            }
            spans.push_back(span);
          }
        }
        const cGlyphRows rows = rows_of(spans);
        for (const rPlace& place : places) {
          const int64_t x = place.last_column ? cnWidth - (length + 2) : place.x;
          const uint32_t colour_value = colours[n % 4];
          const eGamma gamma = gammas[(n / 4) % 3];
          ++n;
          SCOPED_TRACE(std::string(pattern.name) + ", length " + std::to_string(length) + ", " + place.name +
                       ", colour " + std::to_string(colour_value) + ", gamma " + std::to_string(gamma) +
                       ", format " + std::to_string(kind.selector) + ", accessor " +
                       std::to_string(kind.accessor) + ", mode " + std::to_string(kind.mode));
          expect_rows_blend_as_spans(kind, cnWidth, cnHeight, spans, rows, place.box, x, place.y, colour_value,
                                     gamma);
          ASSERT_FALSE(HasFailure());
        }
      }
    }
  }
}

// The faintest edges of a glyph (covers taken to 0 by the gamma) and the gaps between its
// spans leave the pixels as they were, in the targets that blend whole rows and in those
// that leave them to the caller (which blend nothing then).
TEST(GlyphRows, ACoverOf0LeavesThePixelInTargetsThatBlendWholeRows) {
  for (const zef_test::rAccessorKind& kind : cnAccessorKinds) {
    zef_test::BitmapPtr bitmaps[2] = {zef_test::bitmap_of(256, 4, kind.selector, busy_pixel),
                                      zef_test::bitmap_of(256, 4, kind.selector, busy_pixel)};
    cSurfaceBitmap surface;
    ASSERT_TRUE(surface.Bind(bitmaps[1].get(), true));
    cPixelAccess* pixels = surface.Accessor(kind.accessor);
    ASSERT_NE(pixels, nullptr);
    if (kind.accessor == ACCESSOR_COMPOSE) pixels->SetCompositionMode(kind.mode);
    const std::vector<uint8_t> zeros(256, 0);
    const rCoverRow rows[] = {{0, 0, 256, zeros.data()}, {0, 1, 256, zeros.data()}, {0, 2, 256, zeros.data()}};
    const agg::rgba8 colours[] = {{255, 255, 255, 255}, {0, 0, 0, 255}, {200, 10, 90, 128}};
    for (int32_t i = 0; i < 3; ++i) pixels->blend_solid_rows(&rows[i], 1, colours[i]);
    EXPECT_TRUE(zef_test::same_pixels(bitmaps[0].get(), bitmaps[1].get())) << kind.selector << " " << kind.accessor;
  }
}

// A space's outline sweeps no span: nothing is kept and nothing is blended.
TEST(GlyphRows, AnEmptyGlyphKeepsAndBlendsNothing) {
  cGlyphRows rows;
  EXPECT_TRUE(rows.Empty());
  EXPECT_EQ(rows.Bytes(), 0u);
  zef_test::BitmapPtr bitmaps[2] = {zef_test::bitmap_of(8, 8, bmf_32BGRA, busy_pixel),
                                    zef_test::bitmap_of(8, 8, bmf_32BGRA, busy_pixel)};
  cSurfaceBitmap surface;
  ASSERT_TRUE(surface.Bind(bitmaps[1].get(), true));
  tTarget target(*surface.Accessor(ACCESSOR_PLAIN));
  cGlyphRowBlender blender;
  blender.Blend(rows, target, {0, 0, 8, 8}, 2, 6, agg::rgba8(0, 0, 0, 255));
  EXPECT_TRUE(zef_test::same_pixels(bitmaps[0].get(), bitmaps[1].get()));
}

// The arenas the glyph mask cache keeps its masks in, two sharing a pool: blocks of every
// size and alignment, small ones, ones past a chunk and ones that fill a chunk's end, never
// overlap and keep what was written into them while another arena of the pool is reset and
// cut again, in another order, from the chunks given back. A mask's rows made in an arena
// blend as rows made in the heap.
TEST(GlyphRows, ArenaBlocksNeverOverlapAndTheirChunksAreLentAgain) {
  struct rBlock {
    size_t size, alignment;
  };
  std::vector<rBlock> first;
  for (size_t i = 0; i < 3000; ++i) first.push_back({1 + (i * 37) % 700, size_t(1) << (i % 7)});
  first.push_back({cGlyphRowsArena::cnChunkBytes - 64, 64});
  first.push_back({cGlyphRowsArena::cnChunkBytes * 3 + 5, 16});
  for (size_t i = 0; i < 40; ++i) first.push_back({cGlyphRowsArena::cnChunkBytes - 70 + i, 8});
  std::vector<rBlock> second(first.rbegin(), first.rend());
  second.insert(second.begin() + 5, rBlock{cGlyphRowsArena::cnChunkBytes * 5, 64});
  using tGiven = std::vector<std::pair<std::byte*, size_t>>;
  const auto cut = [](cGlyphRowsArena& arena, const std::vector<rBlock>& blocks, uint8_t mark) {
    tGiven given;
    for (const rBlock& b : blocks) {
      auto* at = static_cast<std::byte*>(arena.allocate(b.size, b.alignment));
      EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % b.alignment, 0u);
      std::memset(at, mark + int(given.size() & 0x3F), b.size);
      given.emplace_back(at, b.size);
    }
    return given;
  };
  const auto intact = [](const tGiven& given, uint8_t mark) {
    for (size_t i = 0; i < given.size(); ++i) {
      const auto [at, size] = given[i];
      const std::byte v{uint8_t(mark + (i & 0x3F))};
      if (!std::all_of(at, at + size, [&](std::byte b) { return b == v; })) return false;
    }
    return true;
  };
  cGlyphRowsArena::cPool pool;
  cGlyphRowsArena kept(pool), turns(pool);
  const tGiven held = cut(kept, first, 0);
  const size_t lent_kept = pool.Bytes();
  EXPECT_GE(kept.Used(), 3000u * 300);
  EXPECT_GE(lent_kept, kept.Used());
  for (const std::vector<rBlock>* blocks : {&second, &first, &second}) {
    turns.Reset();
    const tGiven given = cut(turns, *blocks, 128);
    EXPECT_TRUE(intact(given, 128));
    EXPECT_TRUE(intact(held, 0));
  }
  // The turns' chunks are all back in the pool.
  turns.Reset();
  EXPECT_EQ(pool.Bytes(), lent_kept);
  const std::vector<rSweptSpan> spans = swept_glyph(24, 1, 3);
  const cGlyphRows heap = rows_of(spans);
  cGlyphRows in_arena{cGlyphRows::allocator_type(&turns)};
  for (const rSweptSpan& span : spans)
    in_arena.AddSpan(span.x, span.y, int32_t(span.covers.size()), span.covers.data());
  EXPECT_GT(turns.Used(), heap.Bytes());
  zef_test::BitmapPtr bitmaps[2] = {zef_test::bitmap_of(40, 40, bmf_32BGRA, busy_pixel),
                                    zef_test::bitmap_of(40, 40, bmf_32BGRA, busy_pixel)};
  for (int32_t i = 0; i < 2; ++i) {
    cSurfaceBitmap surface;
    ASSERT_TRUE(surface.Bind(bitmaps[i].get(), true));
    tTarget target(*surface.Accessor(ACCESSOR_PLAIN));
    cGlyphRowBlender blender;
    blender.Blend(i == 0 ? heap : in_arena, target, {0, 0, 40, 40}, 5, 30, agg::rgba8(20, 40, 200, 255));
  }
  EXPECT_TRUE(zef_test::same_pixels(bitmaps[0].get(), bitmaps[1].get()));
  EXPECT_TRUE(intact(held, 0));
}

}  // namespace
