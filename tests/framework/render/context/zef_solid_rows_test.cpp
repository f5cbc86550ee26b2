// Solid fills handed to the accessor a row at a time blend the pixels AGG's solid renderer
// gives through the accessor's span entries, byte for byte.
#include <agg_ellipse.h>
#include <agg_gamma_functions.h>
#include <agg_path_storage.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_pixel_access.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/context/zef_surface.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using tBase = agg::renderer_base<cPixelAccess>;

using zef_test::busy_pixel;
using zef_test::cnAccessorKinds;

constexpr int32_t cnSurfaceWidth = 300, cnSurfaceHeight = 80;

enum eOutline { RING, STAR, HAIRLINES, BAR };

// A ring (two ellipses, rows with a gap under non-zero, a hole under even-odd), a
// self-crossing star, upright lines thinner than a pixel (spans of one pixel, rows of many
// spans) and a bar over the whole surface and past it (full rows, runs cut at both sides).
agg::path_storage outline(eOutline kind, double dx, double dy) {
  agg::path_storage path;
  switch (kind) {
    case RING: {
      agg::ellipse outer(dx + 60, dy + 40, 55.3, 33.7, 96, false);
      agg::ellipse inner(dx + 60, dy + 40, 30.2, 18.9, 64, false);
      path.concat_path(outer);
      path.concat_path(inner);
      break;
    }
    case STAR:
      path.move_to(dx + 50, dy + 2.5);
      path.line_to(dx + 79.4, dy + 72.6);
      path.line_to(dx + 3.1, dy + 28.4);
      path.line_to(dx + 96.9, dy + 28.4);
      path.line_to(dx + 20.6, dy + 72.6);
      path.close_polygon();
      break;
    case HAIRLINES:
      for (int i = 0; i < 12; ++i) {
        const double x = dx + 4 + i * 7.3;
        path.move_to(x, dy + 3.2);
        path.line_to(x + 0.4, dy + 3.2);
        path.line_to(x + 0.4 + i * 0.05, dy + 70.6);
        path.line_to(x, dy + 70.6);
        path.close_polygon();
      }
      break;
    case BAR:
      path.move_to(dx - 40.25, dy + 10.5);
      path.line_to(dx + cnSurfaceWidth + 40, dy + 10.5);
      path.line_to(dx + cnSurfaceWidth + 40, dy + 50.75);
      path.line_to(dx - 40.25, dy + 50.75);
      path.close_polygon();
      break;
  }
  return path;
}

TEST(SolidRows, BlendAsTheSolidRendererSpanBySpanInEveryTarget) {
  struct rCase {
    const char* name;
    eOutline kind;
    double dx, dy;
    agg::filling_rule_e rule;
    double gamma;  // a multiply of the covers (a master alpha) when below 1
    rRectI clip;   // the renderer base's box, x2 and y2 included
    uint32_t colour;
  };
  const rRectI all{0, 0, cnSurfaceWidth - 1, cnSurfaceHeight - 1};
  const rRectI inner{20, 9, 250, 60};
  const rCase cases[] = {
      {"ring inside", RING, 100.25, 0.5, agg::fill_non_zero, 1, all, 0xFF2040C0u},
      {"ring even-odd, translucent", RING, 100.75, 0.25, agg::fill_even_odd, 1, all, 0x80C04010u},
      {"ring cut at the left", RING, -30.5, 0, agg::fill_non_zero, 1, inner, 0xFF000000u},
      {"ring cut at the right", RING, 200.4, 0, agg::fill_even_odd, 1, inner, 0xC0204080u},
      {"ring cut at top and bottom", RING, 100, 0.6, agg::fill_non_zero, 1, inner, 0xFFFFFFFFu},
      {"ring in the clip's corner", RING, 0, 0, agg::fill_non_zero, 0.6, {61, 41, 61, 41}, 0xFF808080u},
      {"star non-zero", STAR, 150.5, 1.5, agg::fill_non_zero, 1, all, 0xFF10E020u},
      {"star even-odd, cut", STAR, 0.3, 0.3, agg::fill_even_odd, 0.5, inner, 0xA0608020u},
      {"hairlines", HAIRLINES, 0.5, 0, agg::fill_non_zero, 1, all, 0xFF203040u},
      {"hairlines cut between their spans", HAIRLINES, 10.2, 0, agg::fill_non_zero, 1, {29, 0, 45, 79}, 0x40FF8000u},
      {"full rows", BAR, 0, 0, agg::fill_non_zero, 1, all, 0xFF0000FFu},
      {"full rows cut at both sides", BAR, 0, 0.5, agg::fill_even_odd, 1, inner, 0x7F123456u},
      {"the invisible ink", STAR, 60.6, 0, agg::fill_non_zero, 1, inner, 0x01FFFFFFu},
      {"the invisible ink under a master alpha", RING, 90.1, 0.4, agg::fill_non_zero, 0.3, all, 0x01000000u},
      {"no alpha", RING, 30, 0, agg::fill_non_zero, 1, all, 0x00FF00FFu},
      {"clip off the surface", BAR, 0, 0, agg::fill_non_zero, 1, {cnSurfaceWidth, 0, cnSurfaceWidth + 9, 79}, 0xFF000000u},
  };
  for (const zef_test::rAccessorKind& kind : cnAccessorKinds) {
    for (const rCase& k : cases) {
      SCOPED_TRACE(std::string(k.name) + ", format " + std::to_string(kind.selector) + ", accessor " +
                   std::to_string(kind.accessor) + ", mode " + std::to_string(kind.mode));
      agg::rgba8 colour;
      color_split_rgba(k.colour, colour.r, colour.g, colour.b, colour.a);
      zef_test::BitmapPtr bitmaps[2] = {zef_test::bitmap_of(cnSurfaceWidth, cnSurfaceHeight, kind.selector, busy_pixel),
                                        zef_test::bitmap_of(cnSurfaceWidth, cnSurfaceHeight, kind.selector, busy_pixel)};
      for (int32_t way = 0; way < 2; ++way) {
        cSurfaceBitmap surface;
        ASSERT_TRUE(surface.Bind(bitmaps[way].get(), true));
        cPixelAccess* pixels = surface.Accessor(kind.accessor);
        ASSERT_NE(pixels, nullptr);
        if (kind.accessor == ACCESSOR_COMPOSE) pixels->SetCompositionMode(kind.mode);
        tBase base(*pixels);
        base.clip_box(k.clip.x1, k.clip.y1, k.clip.x2, k.clip.y2);
        cRegionRasterizer rasterizer;
        rasterizer.clip_box(-50, -50, cnSurfaceWidth + 50, cnSurfaceHeight + 50);
        rasterizer.filling_rule(k.rule);
        if (k.gamma < 1) rasterizer.gamma(agg::gamma_multiply(k.gamma));
        agg::path_storage path = outline(k.kind, k.dx, k.dy);
        rasterizer.add_path(path);
        agg::scanline_p8 scanline;
        if (way == 0) {
          agg::renderer_scanline_aa_solid<tBase> spans(base);
          spans.color(colour);
          agg::render_scanlines(rasterizer, scanline, spans);
        } else {
          tSolidRowRenderer<tBase> rows;
          rows.attach(base);
          rows.color(colour);
          agg::render_scanlines(rasterizer, scanline, rows);
        }
      }
      EXPECT_TRUE(zef_test::same_pixels(bitmaps[0].get(), bitmaps[1].get()));
    }
  }
}

// A row's spans written on a band of rows in one call blend what the row written on each of
// them gives, in every target: covers and runs, cut at the clip's columns, rows past its top
// and bottom, one row, no alpha and the invisible ink.
TEST(SolidRows, ABandOfRowsBlendsAsEachRow) {
  static const agg::int8u covers[8] = {37, 255, 128, 1, 200, 255, 90, 255};
  const tSolidSpan row[] = {{-3, 2, covers}, {4, -9, covers + 1}, {13, 3, covers + 2}, {20, 1, covers + 6},
                            {21, -40, covers + 7}};
  struct rCase {
    const char* name;
    int y, rows;
    rRectI clip;  // the renderer base's box, x2 and y2 included
    uint32_t colour;
  };
  const rCase cases[] = {
      {"within", 10, 30, {0, 0, 99, 79}, 0xFF2040C0u},
      {"translucent, cut at both sides", 3, 40, {5, 0, 30, 79}, 0x80C04010u},
      {"past the clip's top and bottom", 2, 70, {0, 20, 99, 50}, 0xC0204080u},
      {"one row", 44, 1, {0, 0, 99, 79}, 0xFFFFFFFFu},
      {"wholly below the clip", 60, 5, {0, 0, 99, 50}, 0xFF000000u},
      {"no alpha", 10, 9, {0, 0, 99, 79}, 0x00FF00FFu},
      {"the invisible ink", 0, 80, {0, 0, 99, 79}, 0x01FFFFFFu},
  };
  for (const zef_test::rAccessorKind& kind : cnAccessorKinds) {
    for (const rCase& k : cases) {
      SCOPED_TRACE(std::string(k.name) + ", format " + std::to_string(kind.selector) + ", accessor " +
                   std::to_string(kind.accessor) + ", mode " + std::to_string(kind.mode));
      agg::rgba8 colour;
      color_split_rgba(k.colour, colour.r, colour.g, colour.b, colour.a);
      zef_test::BitmapPtr bitmaps[2] = {zef_test::bitmap_of(100, 80, kind.selector, busy_pixel),
                                        zef_test::bitmap_of(100, 80, kind.selector, busy_pixel)};
      for (int32_t way = 0; way < 2; ++way) {
        cSurfaceBitmap surface;
        ASSERT_TRUE(surface.Bind(bitmaps[way].get(), true));
        cPixelAccess* pixels = surface.Accessor(kind.accessor);
        ASSERT_NE(pixels, nullptr);
        if (kind.accessor == ACCESSOR_COMPOSE) pixels->SetCompositionMode(kind.mode);
        tBase base(*pixels);
        base.clip_box(k.clip.x1, k.clip.y1, k.clip.x2, k.clip.y2);
        tSolidRowRenderer<tBase> rows;
        rows.attach(base);
        rows.color(colour);
        if (way == 0) {
          for (int i = 0; i < k.rows; ++i) rows.render_row(k.y + i, row, 5);
        } else {
          rows.render_rows(k.y, unsigned(k.rows), row, 5);
        }
      }
      EXPECT_TRUE(zef_test::same_pixels(bitmaps[0].get(), bitmaps[1].get()));
    }
  }
}

// The cuts of a row's spans to the clip's columns, against the renderer base's own cuts of
// each span: spans wholly left, right, across and within, runs and covers.
TEST(SolidRows, CutSpansAsTheRendererBase) {
  static const agg::int8u covers[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
  const tSolidSpan row[] = {{-9, 4, covers}, {-4, -6, covers + 4}, {3, 1, covers + 5}, {5, 9, covers + 6},
                            {15, -20, covers + 15}, {40, 2, covers + 1}};
  struct rClip {
    int xmin, xmax;
  };
  const rClip clips[] = {{-20, 100}, {-9, 41}, {-8, 40}, {0, 9}, {4, 4}, {6, 12}, {36, 60}, {42, 50}, {-30, -10}};
  struct rBlend {
    int x, len;
    const agg::int8u* covers;
    bool operator==(const rBlend&) const = default;
  };
  for (const rClip& clip : clips) {
    SCOPED_TRACE(std::to_string(clip.xmin) + " to " + std::to_string(clip.xmax));
    std::vector<rBlend> cut, expected;
    for_clipped_spans(row, 6, clip.xmin, clip.xmax, [&](int x, int len, const agg::int8u* c) {
      cut.push_back({x, len, c});
    });
    for (const tSolidSpan& span : row) {
      if (span.len > 0) {
        const int x1 = std::max<int>(span.x, clip.xmin), x2 = std::min<int>(span.x + span.len - 1, clip.xmax);
        if (x1 <= x2) expected.push_back({x1, x2 - x1 + 1, span.covers + (x1 - span.x)});
      } else {
        const int x1 = std::max<int>(span.x, clip.xmin), x2 = std::min<int>(span.x - span.len - 1, clip.xmax);
        if (x1 <= x2) expected.push_back({x1, -(x2 - x1 + 1), span.covers});
      }
    }
    EXPECT_TRUE(cut == expected);
  }
}

// A span of a row with its covers.
struct rRow {
  int y, x, len;
  std::vector<agg::int8u> covers;
  bool operator==(const rRow&) const = default;
};

// What a sweep hands a renderer, span by span.
struct rSeen {
  std::vector<rRow> rows;
  void prepare() {}
  template <class Scanline>
  void render(const Scanline& scanline) {
    unsigned count = scanline.num_spans();
    for (auto span = scanline.begin(); count--; ++span) {
      const int n = span->len < 0 ? 1 : span->len;
      rows.push_back({scanline.y(), span->x, span->len, {span->covers, span->covers + n}});
    }
  }
};

// Kept scan lines hold every span of a sweep with its covers: a packed scan line's row
// (covers one after the other, copied at once) and an unpacked one's (covers of spans apart
// lie apart), over rows of one span, gaps, many spans and runs.
TEST(SolidRows, KeptScanlinesHoldEverySpanAndItsCovers) {
  const auto sweep = [](eOutline kind, auto& scanline, auto& renderer) {
    cRegionRasterizer rasterizer;
    rasterizer.clip_box(0, 0, cnSurfaceWidth, cnSurfaceHeight);
    agg::path_storage path = outline(kind, 10.3, 0.6);
    rasterizer.add_path(path);
    agg::render_scanlines(rasterizer, scanline, renderer);
  };
  const auto kept_and_seen = [&](eOutline kind, auto scanline) {
    rSeen seen;
    sweep(kind, scanline, seen);
    rKeptScanlines kept;
    kept.Clear();
    kept.BeginGroup();
    sweep(kind, scanline, kept);
    std::vector<rRow> rows;
    kept.ForEachSpan([&](size_t, const rKeptScanlines::rSpan& span) {
      const agg::int8u* covers = kept.Covers(span);
      rows.push_back({span.y, span.x, span.len, {covers, covers + (span.len < 0 ? 1 : span.len)}});
    });
    EXPECT_FALSE(seen.rows.empty());
    EXPECT_TRUE(rows == seen.rows);
  };
  for (eOutline kind : {RING, STAR, HAIRLINES, BAR}) {
    SCOPED_TRACE(int(kind));
    kept_and_seen(kind, agg::scanline_p8());
    kept_and_seen(kind, agg::scanline_u8());
  }
}

}  // namespace
