#include "framework/render/context/zef_hittest.h"

#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "framework/render/context/zef_coverage_pixels.h"
#include "framework/render/context/zef_pixel_access.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_transformations.h"
#include "support/zef_test.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::cnNaN;

constexpr rRectI cnClip{0, 0, 1000, 1000};  // y1, x1, x2, y2

// A mask grown over storage full of an old value, as a kept mask is laid out again, and AGG's
// format over a zeroed buffer of its size: what a write into the one must leave, the other shows.
struct rStaleMaskBesideAgg {
  std::vector<uint8_t> aggs;
  agg::rendering_buffer rows;
  agg::pixfmt_gray8 format{rows};
  agg::renderer_base<agg::pixfmt_gray8> base{format};
  rStaleMaskBesideAgg(int32_t width, int32_t height)
      : aggs(size_t(width) * size_t(height), 0), rows(aggs.data(), unsigned(width), unsigned(height), width) {}
  static bool Grow(rCoverageMask& mask, int32_t width, int32_t height) {
    mask.Clear();
    if (!mask.Grow(0, 0, width, height, 0xA5)) return false;
    mask.Clear();
    return mask.Grow(0, 0, width, height, 0);
  }
};

// Records a filled rectangle (device coordinates) as the drawing pipeline does: its box
// grows the mask, then the outline is rendered into the mask with 255.
bool record_rect(cHitTest& hit, double x1, double y1, double x2, double y2, int32_t origin_x = 0,
                 int32_t origin_y = 0, const rRectI& clip = cnClip) {
  if (!hit.RecordBox(int32_t(std::floor(x1)), int32_t(std::floor(y1)), int32_t(std::ceil(x2)), int32_t(std::ceil(y2)),
                     0, clip, origin_x, origin_y)) {
    return false;
  }
  rGray8Pixels pixels(hit.MaskPixels());
  agg::renderer_base<agg::pixfmt_gray8> base(pixels.Format());
  agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> solid(base);
  solid.color(agg::gray8(255));
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_u8 scanline;
  const double dx = hit.MaskX(), dy = hit.MaskY();
  rasterizer.move_to_d(x1 - dx, y1 - dy);
  rasterizer.line_to_d(x2 - dx, y1 - dy);
  rasterizer.line_to_d(x2 - dx, y2 - dy);
  rasterizer.line_to_d(x1 - dx, y2 - dy);
  agg::render_scanlines(rasterizer, scanline, solid);
  return true;
}

TEST(HitTest, ToleranceSearchesInsideTheRecordedBox) {
  cHitTest hit;
  // Two squares with a gap: pixels 20..40 and 60..79 in x, 20..39 in y.
  ASSERT_TRUE(record_rect(hit, 20, 20, 41, 40));
  ASSERT_TRUE(record_rect(hit, 60, 20, 80, 40));
  EXPECT_EQ(hit.RecordedBox().x1, 20);
  EXPECT_EQ(hit.RecordedBox().x2, 80);
  struct Case {
    const char* name;
    double x, y, tolerance;
    uint8_t hit;
  } cases[] = {
      {"on the shape", 30, 30, 0, 255},
      {"in the gap", 42, 30, 0, 0},
      {"two pixels off, tolerance 1", 42, 30, 1, 0},
      {"two pixels off, tolerance 2", 42, 30, 2, 255},
      {"the gap's middle reaches the second square", 50, 30, 10, 255},
      {"one pixel outside the box, tolerance 3", 19, 30, 3, 0},
      {"outside the box on the right", 81, 30, 3, 0},
      {"outside the box below", 30, 41, 3, 0},
      {"the box's far end, past the mask", 80, 30, 0, 0},
      {"the box's far end with tolerance 1", 80, 30, 1, 255},
      {"halves round to even: 40.5 is 40", 40.5, 30, 0, 255},
      {"not a number", cnNaN, 30, 5, 0},
      {"far away", 1e300, 30, 5, 0},
  };
  for (const Case& c : cases) {
    hit.SetTolerance(c.tolerance, c.tolerance);
    EXPECT_EQ(hit.HitAtF(c.x, c.y), c.hit) << c.name;
  }
  hit.SetTolerance(0, 0);
  EXPECT_EQ(hit.HitAt(30, 30), 255);
}

TEST(HitTest, ToleranceValues) {
  cHitTest hit;
  struct Case {
    double tx, ty;
    double keep_x, keep_y;
  } cases[] = {{2.4, 2.6, 2.4, 2.6}, {-1, -0.5, 0, 0}, {cnNaN, 3, 0, 3}, {1e300, 0, 1e300, 0}};
  ASSERT_TRUE(record_rect(hit, 10, 10, 12, 12));
  for (const Case& c : cases) {
    hit.SetTolerance(c.tx, c.ty);
    EXPECT_EQ(hit.ToleranceX(), c.keep_x);
    EXPECT_EQ(hit.ToleranceY(), c.keep_y);
    EXPECT_EQ(hit.HitAtF(11, 11), 255);  // a huge tolerance still searches only the mask
  }
}

TEST(HitTest, OriginShiftsDrawingCoordinates) {
  cHitTest hit;
  // The context's origin is (100, 0): a shape at device x 140..160 is at drawing x 40..60.
  ASSERT_TRUE(record_rect(hit, 140, 0, 160, 20, 100, 0));
  EXPECT_EQ(hit.MaskX(), 140);
  EXPECT_EQ(hit.OriginX(), 100);
  EXPECT_EQ(hit.HitAt(50, 10), 255);
  EXPECT_EQ(hit.HitAt(150, 10), 0);
}

TEST(HitTest, MaskGrowsAndKeepsWhatItHolds) {
  cHitTest hit;
  ASSERT_TRUE(record_rect(hit, 50, 50, 60, 60));
  ASSERT_TRUE(record_rect(hit, 10, 70, 20, 80));
  EXPECT_EQ(hit.MaskX(), 10);
  EXPECT_EQ(hit.MaskY(), 50);
  EXPECT_EQ(hit.MaskWidth(), 50);
  EXPECT_EQ(hit.MaskHeight(), 30);
  EXPECT_EQ(hit.HitAt(55, 55), 255);  // moved into the larger mask
  EXPECT_EQ(hit.HitAt(15, 75), 255);
  EXPECT_EQ(hit.HitAt(15, 55), 0);    // new area not covered by either
  EXPECT_EQ(hit.HitAt(55, 75), 0);

  // Refused boxes change nothing.
  struct Case {
    const char* name;
    int32_t x1, y1, x2, y2;
  } refused[] = {
      {"empty", 5, 5, 5, 9},
      {"outside the clip box", 2000, 0, 2100, 10},
      {"wider than the renderer can address", std::numeric_limits<int32_t>::min(), 0,
       std::numeric_limits<int32_t>::max(), 1},
  };
  for (const Case& c : refused) {
    const rRectI wide{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
    EXPECT_FALSE(hit.RecordBox(c.x1, c.y1, c.x2, c.y2, 0, c.x1 == 2000 ? cnClip : wide, 0, 0)) << c.name;
    EXPECT_EQ(hit.RecordedBox().x1, 10) << c.name;
    EXPECT_EQ(hit.MaskWidth(), 50) << c.name;
    EXPECT_EQ(hit.HitAt(55, 55), 255) << c.name;
  }

  hit.Clear();
  EXPECT_TRUE(hit.IsEmpty());
  EXPECT_EQ(hit.HitAt(55, 55), 0);
}

// The mask's bytes row by row, with its place.
std::vector<int32_t> mask_of(cHitTest& hit) {
  std::vector<int32_t> bytes{hit.MaskX(), hit.MaskY(), hit.MaskWidth(), hit.MaskHeight(), hit.MaskPixels().IsValid()};
  for (uint8_t b : zef_test::mask_bytes(hit.MaskPixels())) bytes.push_back(b);
  return bytes;
}

// A hit test cleared and recorded again keeps its mask's storage. Pass after pass of
// recordings (each a list of rectangles: the first makes the mask, the others grow it, in
// place where the kept storage allows), the kept hit test holds the mask a new one records,
// byte for byte, and answers alike.
TEST(HitTest, AKeptMaskRecordsAsAFreshOne) {
  struct rRect {
    double x1, y1, x2, y2;
  };
  using tPass = std::vector<rRect>;
  struct rCase {
    const char* name;
    std::vector<tPass> passes;
  };
  const tPass grown = {{40.5, 40.25, 60, 61.5}, {30.25, 35, 45.5, 50}, {55, 55.5, 75.75, 80}};
  const rCase cases[] = {
      {"the same rectangles again", {grown, grown, grown}},
      {"moved by a fraction, then whole pixels", {grown, {{40.75, 40.5, 60.25, 61.75}}, {{43, 38, 63, 59}}}},
      {"smaller, then larger than ever", {grown, {{50, 50, 55, 54}}, {{10, 10, 90, 95}}}},
      {"far smaller: the storage is given back", {{{0, 0, 200, 200}}, {{5, 5, 9, 8}}, {{5, 5, 9, 8}, {1, 1, 3, 3}}}},
      {"growing left, up, right, down and around in kept storage",
       {{{20, 20, 80, 80}},
        {{35, 35, 65, 65}, {30.5, 52, 40, 58}},
        {{35, 35, 65, 65}, {52, 30.5, 58, 40}},
        {{35, 35, 65, 65}, {70, 52, 79.5, 58}},
        {{35, 35, 65, 65}, {52, 70, 58, 79.5}},
        {{35, 35, 65, 65}, {21, 22, 25, 24}, {75, 76, 79, 78}}}},
      {"growing past the kept storage", {{{50, 50, 60, 60}}, {{50, 50, 60, 60}, {10, 10, 12, 90}, {88, 5, 95, 7}}}},
      {"one pixel at a time", {{{5, 5, 6, 6}}, {{5, 5, 6, 6}, {6, 6, 7, 7}, {4, 4, 5, 5}}}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cHitTest kept;
    for (size_t pass = 0; pass < c.passes.size(); ++pass) {
      SCOPED_TRACE(pass);
      kept.Clear();
      EXPECT_EQ(kept.HitAt(55, 55), 0);
      cHitTest fresh;
      for (const rRect& r : c.passes[pass]) {
        ASSERT_TRUE(record_rect(kept, r.x1, r.y1, r.x2, r.y2));
        ASSERT_TRUE(record_rect(fresh, r.x1, r.y1, r.x2, r.y2));
      }
      EXPECT_EQ(mask_of(kept), mask_of(fresh));
      EXPECT_EQ(kept.RecordedBox().x1, fresh.RecordedBox().x1);
      EXPECT_EQ(kept.RecordedBox().y2, fresh.RecordedBox().y2);
      for (int32_t y = 0; y < 100; y += 3)
        for (int32_t x = 0; x < 100; x += 3) ASSERT_EQ(kept.HitAt(x, y), fresh.HitAt(x, y)) << x << "," << y;
    }
  }
}

// A mask whose storage was laid out ahead for a room (ReserveBox) records, grows and
// answers as one that was not, byte for byte: rooms on each side of what is recorded, cut by
// the clip box or outside it, outgrown on each side, never reached; and kept storage used
// again for larger and smaller masks after them. Then bordered boxes as a text box draws
// them, the fill recorded before the border: laid out ahead for the border by the drawing
// context and not, at several pen widths, on whole pixels and off them, cut by a clip and by
// the surface's edges, with rounded corners, a dashed pen and a stroke drawn first; the
// drawn pixels too.
TEST(HitTest, AMaskLaidOutAheadRecordsAsAPlainOne) {
  struct rRect {
    double x1, y1, x2, y2;
  };
  struct rPass {
    rRect room;  // none when empty
    std::vector<rRect> rects;
    uint8_t fill = 0;  // the first recording's fill
  };
  struct rCase {
    const char* name;
    rRectI clip;
    std::vector<rPass> passes;
  };
  // The mask, its place and the recorded box; every pixel, the mask's edges and the rows and
  // columns just beyond them included.
  const auto expect_same = [](cHitTest& kept, cHitTest& plain) {
    EXPECT_EQ(mask_of(kept), mask_of(plain));
    EXPECT_EQ(kept.RecordedBox().x1, plain.RecordedBox().x1);
    EXPECT_EQ(kept.RecordedBox().y1, plain.RecordedBox().y1);
    EXPECT_EQ(kept.RecordedBox().x2, plain.RecordedBox().x2);
    EXPECT_EQ(kept.RecordedBox().y2, plain.RecordedBox().y2);
    for (int32_t tolerance : {0, 1}) {
      kept.SetTolerance(tolerance, tolerance);
      plain.SetTolerance(tolerance, tolerance);
      for (int32_t y = -1; y <= 101; ++y)
        for (int32_t x = -1; x <= 101; ++x) ASSERT_EQ(kept.HitAt(x, y), plain.HitAt(x, y)) << x << "," << y;
    }
  };
  const rRectI inner{10, 10, 90, 90};  // y1, x1, x2, y2
  const rCase cases[] = {
      {"room right of and below the first box", cnClip, {{{40, 40, 80, 90}, {{40.5, 40.25, 60, 61.5}, {55, 55.5, 75.75, 80}}}}},
      {"room left of and above the first box", cnClip, {{{10, 5, 60, 60}, {{30, 30, 60, 60}, {12.5, 7, 20, 35}}}}},
      {"outgrown on each side",
       cnClip,
       {{{30, 30, 70, 70}, {{40, 40, 60, 60}, {20, 45, 35, 50}, {45, 20, 50, 35}, {65, 45, 80, 50}, {45, 65, 50, 80}}}}},
      {"cut by the clip box on every side", inner, {{{-20, -5, 120, 130}, {{5, 5, 30, 30}, {70, 70, 95, 99}}}}},
      {"outside the clip box", inner, {{{200, 200, 300, 300}, {{20, 20, 40, 40}, {30, 35, 60, 45}}}}},
      {"empty", cnClip, {{{50, 50, 50, 60}, {{20, 20, 40, 40}, {30, 35, 60, 45}}}}},
      {"a fill on the first box only", cnClip, {{{20, 20, 80, 80}, {{40, 40, 60, 60}, {25, 30, 35, 70}}, 255}}},
      {"never reached, then kept storage for a larger and a smaller mask",
       cnClip,
       {{{0, 0, 100, 100}, {{45, 45, 50, 50}}},
        {{40, 40, 60, 60}, {{10, 10, 90, 90}, {5, 50, 8, 52}}},
        {{}, {{50, 50, 55, 55}, {52, 40, 53, 60}}},
        {{45, 30, 70, 56}, {{50, 50, 55, 55}, {60, 31, 69, 33}}}}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cHitTest kept;
    for (size_t pass = 0; pass < c.passes.size(); ++pass) {
      SCOPED_TRACE(pass);
      const rPass& p = c.passes[pass];
      kept.Clear();
      cHitTest plain;
      const rRect& room = p.room;
      kept.ReserveBox(int32_t(room.x1), int32_t(room.y1), int32_t(room.x2), int32_t(room.y2), c.clip);
      for (size_t i = 0; i < p.rects.size(); ++i) {
        const rRect& r = p.rects[i];
        if (i == 0 && p.fill != 0) {
          for (cHitTest* hit : {&kept, &plain})
            ASSERT_TRUE(hit->RecordBox(int32_t(r.x1), int32_t(r.y1), int32_t(r.x2), int32_t(r.y2), p.fill, c.clip, 0, 0));
          continue;
        }
        ASSERT_TRUE(record_rect(kept, r.x1, r.y1, r.x2, r.y2, 0, 0, c.clip));
        ASSERT_TRUE(record_rect(plain, r.x1, r.y1, r.x2, r.y2, 0, 0, c.clip));
      }
      expect_same(kept, plain);
    }
  }

  struct rBox {
    const char* name;
    double x1, y1, x2, y2;
    std::function<void(cRendererSurface&)> style;  // the pen and clip beyond a plain one
    double radius = 0;
  };
  const auto none = [](cRendererSurface&) {};
  const rBox boxes[] = {
      {"on whole pixels", 20, 15, 80, 45, none},
      {"on halves", 20.5, 15.5, 80.5, 45.5, none},
      {"off pixels by fractions", 20.3, 15.7, 79.6, 44.2, none},
      {"clipped", 20, 15, 80, 45, [](cRendererSurface& rs) { rs.ClipToRect(35, 10, 95, 30); }},
      {"over the surface's edges", -6.5, -4, 60, 106, none},
      {"with rounded corners", 20.25, 15, 80, 45.5, none, 6},
      {"with a dashed pen", 20, 15, 80, 45, [](cRendererSurface& rs) { rs.AddDash(5, 3); }},
      {"with its stroke drawn first", 20.5, 15, 80, 45, [](cRendererSurface& rs) { rs.State().penReserved3 = 1; }},
  };
  const auto draw = [](cRendererSurface& rs, cHitTest& hit, const rBox& b) {
    rs.StoreFillColor(0xFFFFFFFFu);
    rs.StoreLineColor(0xFF2040C0u);
    b.style(rs);
    if (b.radius > 0) {
      rs.RoundedRectangleR(&hit, b.x1, b.y1, b.x2, b.y2, b.radius);
    } else {
      rs.Rectangle(&hit, b.x1, b.y1, b.x2, b.y2);
    }
    rs.ResetClip(true);
  };
  for (const rBox& b : boxes) {
    SCOPED_TRACE(b.name);
    for (double width : {1.0, 2.0, 3.0, 7.5}) {
      SCOPED_TRACE(width);
      zef_test::rCanvas ahead_canvas(100, 100), plain_canvas(100, 100);
      ahead_canvas.rs.LayOutBorderHitsAhead(true);
      plain_canvas.rs.LayOutBorderHitsAhead(false);
      // A hit test kept from a larger box, as the canvas keeps one an object for every frame.
      cHitTest ahead, plain;
      for (zef_test::rCanvas* canvas : {&ahead_canvas, &plain_canvas}) {
        canvas->rs.SetLineWidth(width);
        draw(canvas->rs, canvas == &ahead_canvas ? ahead : plain, rBox{"", 5, 5, 95, 95, none});
      }
      for (cHitTest* hit : {&ahead, &plain}) hit->Clear();
      draw(ahead_canvas.rs, ahead, b);
      draw(plain_canvas.rs, plain, b);
      EXPECT_EQ(ahead_canvas.Pixels(), plain_canvas.Pixels());
      expect_same(ahead, plain);
    }
  }
}

// The masks' span blend gives AGG's bytes for every grey, every pixel it blends onto and
// every cover (a span of all 256 covers over every starting value, placed off the buffer's
// corner), opaque or not.
TEST(HitTest, TheMaskFormatsSpansBlendAsAggs) {
  constexpr int32_t cnWidth = 270, cnHeight = 3;
  std::vector<uint8_t> covers(256);
  for (int i = 0; i < 256; ++i) covers[size_t(i)] = uint8_t(i);
  std::vector<uint8_t> ours(cnWidth * cnHeight), aggs(cnWidth * cnHeight);
  rGray8Pixels our_pixels(ours.data(), cnWidth, cnHeight, cnWidth);
  agg::rendering_buffer agg_rows(aggs.data(), cnWidth, cnHeight, cnWidth);
  agg::pixfmt_gray8 agg_format(agg_rows);
  int32_t differ = 0;
  for (int alpha : {255, 254, 128, 1, 0}) {
    for (int grey = 0; grey < 256; ++grey) {
      for (int start = 0; start < 256; ++start) {
        std::fill(ours.begin(), ours.end(), uint8_t(start));
        std::fill(aggs.begin(), aggs.end(), uint8_t(start));
        const agg::gray8 colour{agg::int8u(grey), agg::int8u(alpha)};
        our_pixels.Format().blend_solid_hspan(7, 1, 256, colour, covers.data());
        agg_format.blend_solid_hspan(7, 1, 256, colour, covers.data());
        differ += ours != aggs;
      }
      if (alpha != 255 && grey > 3) break;  // AGG's own loop: a few greys show it is taken
    }
  }
  EXPECT_EQ(differ, 0);
}

// The masks' spans and runs over covers in patterns: sixteen full covers in a row are the
// grey stored, sixteen zero ones leave the bytes, the rest blend, runs under a full cover are
// a fill; AGG's bytes for opaque and translucent greys, every length from 1 to 41 and starts
// that put the steps of sixteen at several offsets.
TEST(HitTest, TheMaskFormatsSpansAndRunsOverCoverPatternsBlendAsAggs) {
  constexpr unsigned cnLongest = 41;
  constexpr int32_t cnWidth = 5 + cnLongest;
  const int starts[] = {0, 1, 5};
  const agg::gray8 greys[] = {agg::gray8(200, 255), agg::gray8(0, 255), agg::gray8(255, 255), agg::gray8(77, 128)};
  const uint8_t run_covers[] = {255, 254, 1, 0};
  std::mt19937 random(3);
  for (const agg::gray8& grey : greys) {
    std::vector<uint8_t> ours, aggs;
    int32_t rows = 0;
    struct rCall {
      int x, y;
      unsigned len;
      std::vector<uint8_t> covers;  // empty: a run under cover
      uint8_t cover;
      const char* what;
    };
    std::vector<rCall> calls;
    for (int x : starts) {
      for (unsigned len = 1; len <= cnLongest; ++len) {
        for (const zef_test::rCoverPattern& pattern : zef_test::cnCoverPatterns) {
          rCall call{x, rows++, len, {}, 0, pattern.name};
          for (unsigned i = 0; i < len; ++i) call.covers.push_back(pattern.cover(i, 16));
          calls.push_back(call);
        }
        for (uint8_t cover : run_covers) calls.push_back({x, rows++, len, {}, cover, "run"});
      }
    }
    ours.resize(size_t(cnWidth) * size_t(rows));
    for (uint8_t& b : ours) b = uint8_t(random());
    aggs = ours;
    rGray8Pixels our_pixels(ours.data(), cnWidth, rows, cnWidth);
    agg::rendering_buffer agg_rows(aggs.data(), cnWidth, unsigned(rows), cnWidth);
    agg::pixfmt_gray8 agg_format(agg_rows);
    auto draw = [&](auto& format) {
      for (const rCall& c : calls) {
        if (c.covers.empty()) {
          format.blend_hline(c.x, c.y, c.len, grey, c.cover);
        } else {
          format.blend_solid_hspan(c.x, c.y, c.len, grey, c.covers.data());
        }
      }
    };
    draw(our_pixels.Format());
    draw(agg_format);
    for (const rCall& c : calls) {
      const size_t at = size_t(c.y) * cnWidth;
      if (std::memcmp(ours.data() + at, aggs.data() + at, cnWidth) != 0) {
        ADD_FAILURE() << "grey " << int(grey.v) << " alpha " << int(grey.a) << ", " << c.what << " cover "
                      << int(c.cover) << ", from " << c.x << ", " << c.len << " pixels";
        break;
      }
    }
  }
}

// The mask's own format stores spans into bytes no drawing reached and zeroes only the gaps
// up to what a row held: over storage full of an old value, random sequences of every kind of
// write (spans, runs, boxes of rows, columns, pixels, colour spans; opaque greys, 255 among
// them, and translucent ones; reaching past the mask's edges), with the mask laid out ahead,
// grown within that, in place and into new storage between them, leave the bytes AGG's own
// format gives on a zeroed buffer clipped to the mask.
TEST(HitTest, TheCoverageFormatWritesAsAggOntoAZeroedMask) {
  constexpr int32_t cnWidth = 64, cnHeight = 24;
  std::mt19937 random(11);
  auto below = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
  const agg::gray8 greys[] = {agg::gray8(255, 255), agg::gray8(200, 255), agg::gray8(77, 128), agg::gray8(255, 1)};
  int32_t compared = 0;
  rCoverageMask mask;
  for (int32_t pass = 0; pass < 300; ++pass) {
    SCOPED_TRACE(pass);
    // What former recordings leave in the storage.
    mask.Clear();
    ASSERT_TRUE(mask.Grow(-8, -8, cnWidth + 8, cnHeight + 8, uint8_t(0xA5 + pass)));
    mask.Clear();
    std::vector<uint8_t> aggs(size_t(cnWidth) * cnHeight, 0);
    agg::rendering_buffer agg_rows(aggs.data(), cnWidth, cnHeight, cnWidth);
    agg::pixfmt_gray8 agg_format(agg_rows);
    agg::renderer_base<agg::pixfmt_gray8> agg_base(agg_format);
    if (pass % 3 == 0) mask.Reserve(below(20), below(8), 40 + below(24), 14 + below(10));
    for (int32_t step = 0; step < 6; ++step) {
      const int32_t x1 = below(cnWidth - 1), y1 = below(cnHeight - 1);
      ASSERT_TRUE(mask.Grow(x1, y1, x1 + 1 + below(cnWidth - x1), y1 + 1 + below(cnHeight - y1), 0));
      agg_base.clip_box(mask.X1(), mask.Y1(), mask.X2() - 1, mask.Y2() - 1);
      rCoverageFormat format(mask);
      agg::renderer_base<rCoverageFormat> base(format);
      for (int32_t op = 0; op < 12; ++op) {
        const agg::gray8 grey = greys[below(4)];
        const int x = below(cnWidth + 8) - 4, y = below(cnHeight + 4) - 2;
        const unsigned len = unsigned(1 + below(30));
        uint8_t covers[32];
        agg::gray8 colours[32];
        for (unsigned i = 0; i < len; ++i) {
          const int32_t kind = below(4);
          covers[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
          colours[i] = agg::gray8(agg::int8u(random()), agg::int8u(below(2) ? 255 : random()));
        }
        const uint8_t cover = below(2) ? 255 : uint8_t(random());
        const int mx = x - mask.X1(), my = y - mask.Y1();
        switch (below(9)) {
          case 0:
            base.blend_solid_hspan(mx, my, int(len), grey, covers);
            agg_base.blend_solid_hspan(x, y, int(len), grey, covers);
            break;
          case 1:
            base.blend_hline(mx, my, mx + int(len) - 1, grey, cover);
            agg_base.blend_hline(x, y, x + int(len) - 1, grey, cover);
            break;
          case 2:
            base.blend_solid_vspan(mx, my, int(len % 9 + 1), grey, covers);
            agg_base.blend_solid_vspan(x, y, int(len % 9 + 1), grey, covers);
            break;
          case 3:
            base.blend_pixel(mx, my, grey, cover);
            agg_base.blend_pixel(x, y, grey, cover);
            break;
          case 4: {
            const uint8_t* some = below(2) ? covers : nullptr;
            base.blend_color_hspan(mx, my, int(len), colours, some, cover);
            agg_base.blend_color_hspan(x, y, int(len), colours, some, cover);
            break;
          }
          case 5:
            base.copy_hline(mx, my, mx + int(len) - 1, grey);
            agg_base.copy_hline(x, y, x + int(len) - 1, grey);
            break;
          case 6: {
            // A box of rows, which its callers clip to the mask.
            const int bx1 = std::max(mx, 0), by1 = std::max(my, 0);
            const int bx2 = std::min(mx + int(len), int(mask.Width()));
            const int by2 = std::min(my + int(len % 9 + 1), int(mask.Height()));
            if (bx1 >= bx2) break;
            format.blend_box(bx1, by1, bx2, by2, grey, cover);
            for (int row = by1; row < by2; ++row) {
              agg_base.blend_hline(bx1 + mask.X1(), row + mask.Y1(), bx2 - 1 + mask.X1(), grey, cover);
            }
            break;
          }
          case 7: {
            // A row of a scan line's spans and runs, side by side or apart, moved onto the
            // mask's row as a recording moves them: at once where the format takes the row,
            // else span by span through the renderer, as the recording's rows come.
            for (unsigned i = len; i < 32; ++i) covers[i] = below(2) ? 255 : uint8_t(random());
            agg::scanline_p8::span spans[4];
            const unsigned count = unsigned(1 + below(4));
            const int dx = below(7) - 3;
            int at = mx;
            for (unsigned i = 0; i < count; ++i) {
              const bool run = below(3) == 0;
              const int n = 1 + below(run ? 24 : 8);
              spans[i] = {agg::int16(at + dx), agg::int16(run ? -n : n), covers + i * 8};
              at += n + (below(2) ? below(3) : below(20));
            }
            if (!format.blend_solid_row(my, dx, spans, count, grey)) {
              for (unsigned i = 0; i < count; ++i) {
                const agg::scanline_p8::span& s = spans[i];
                if (s.len > 0) {
                  base.blend_solid_hspan(s.x - dx, my, s.len, grey, s.covers);
                } else {
                  base.blend_hline(s.x - dx, my, s.x - dx - s.len - 1, grey, *s.covers);
                }
              }
            }
            for (unsigned i = 0; i < count; ++i) {
              const agg::scanline_p8::span& s = spans[i];
              const int ax = s.x - dx + mask.X1();
              if (s.len > 0) {
                agg_base.blend_solid_hspan(ax, y, s.len, grey, s.covers);
              } else {
                agg_base.blend_hline(ax, y, ax - s.len - 1, grey, *s.covers);
              }
            }
            break;
          }
          default:
            base.blend_vline(mx, my, my + int(len % 9), grey, cover);
            agg_base.blend_vline(x, y, y + int(len % 9), grey, cover);
            break;
        }
      }
      const std::vector<uint8_t> ours = zef_test::mask_bytes(mask);
      for (int32_t y = 0; y < mask.Height(); ++y) {
        ASSERT_EQ(0, std::memcmp(ours.data() + int64_t(y) * mask.Width(),
                                 aggs.data() + int64_t(y + mask.Y1()) * cnWidth + mask.X1(), size_t(mask.Width())))
            << "step " << step << ", row " << y;
      }
      ++compared;
    }
  }
  EXPECT_EQ(compared, 1800);
}

// A box written over rows a fill's box already holds, as a border's sides and its top and
// bottom rows come after the fill, leaves the bytes AGG gives on a zeroed buffer: reaching
// past the held columns on either side or both, within them, beside them, at the mask's
// edges, one column wide, at full and partial cover, in an opaque and a translucent grey,
// over storage full of an old value.
TEST(HitTest, ABoxOverAFillsRowsWritesAsAggOntoAZeroedMask) {
  constexpr int32_t cnWidth = 64, cnHeight = 10;
  struct rCase {
    int held1, held2;  // the fill's columns, rows 2 to 6
    int box1, box2;    // the box's columns, rows 0 to 8
    agg::gray8 grey;
    uint8_t cover;
  };
  const agg::gray8 white(255, 255), opaque(200, 255), translucent(77, 128);
  const rCase cases[] = {
      {10, 30, 8, 12, white, 255},  {10, 30, 28, 32, white, 255},  {10, 30, 8, 32, white, 255},
      {10, 30, 12, 20, white, 255}, {10, 30, 9, 10, white, 255},   {10, 30, 30, 31, white, 255},
      {10, 30, 4, 9, white, 255},   {10, 30, 35, 40, white, 255},  {1, 5, 0, 2, white, 255},
      {50, 63, 60, 64, white, 255}, {0, 64, 0, 64, white, 255},    {10, 30, 9, 11, white, 255},
      {10, 30, 8, 12, opaque, 255}, {10, 30, 28, 32, opaque, 255}, {10, 30, 8, 32, white, 100},
      {10, 30, 9, 11, opaque, 7},   {10, 30, 8, 32, translucent, 255},
  };
  rCoverageMask mask;
  for (const rCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.held1 << ".." << c.held2 << " / " << c.box1 << ".." << c.box2 << " grey "
                                    << int(c.grey.v) << "," << int(c.grey.a) << " cover " << int(c.cover));
    ASSERT_TRUE(rStaleMaskBesideAgg::Grow(mask, cnWidth, cnHeight));
    rStaleMaskBesideAgg reference(cnWidth, cnHeight);
    auto& agg_base = reference.base;
    rCoverageFormat format(mask);
    format.blend_box(c.held1, 2, c.held2, 7, white, 255);
    format.blend_box(c.box1, 0, c.box2, 9, c.grey, c.cover);
    for (int y = 2; y < 7; ++y) agg_base.blend_hline(c.held1, y, c.held2 - 1, white, 255);
    for (int y = 0; y < 9; ++y) agg_base.blend_hline(c.box1, y, c.box2 - 1, c.grey, c.cover);
    EXPECT_EQ(zef_test::mask_bytes(mask), reference.aggs);
  }
}

// A band of boxes side by side written in one call, as a border's sides over its fill's rows
// come, leaves the bytes AGG gives for each row's boxes from the left on a zeroed buffer: rows
// that held nothing and rows a fill held (rows 2 to 6 of 0 to 8), the band's ends within,
// beside, across and apart from what they held, boxes touching, one inside the held columns,
// one pixel wide, at the mask's first and last columns, at full and partial cover, in white,
// another opaque grey and a translucent one, over storage full of an old value.
TEST(HitTest, ABandOfBoxesWritesAsAggOntoAZeroedMask) {
  constexpr int32_t cnWidth = 64, cnHeight = 10;
  struct rCase {
    int held1, held2;  // the fill's columns, rows 2 to 6; none where equal
    std::vector<rCoverageFormat::rColumns> band;
    agg::gray8 grey;
    uint8_t cover;
  };
  const agg::gray8 white(255, 255), opaque(200, 255), translucent(77, 128);
  const rCase cases[] = {
      {10, 30, {{9, 11}, {29, 31}}, white, 255},          // a border's sides
      {10, 30, {{8, 10}, {30, 32}}, white, 255},          // sides just outside the fill
      {10, 30, {{8, 12}, {28, 32}}, opaque, 255},         // wider sides
      {10, 30, {{9, 10}, {30, 31}}, white, 255},          // one pixel each
      {10, 30, {{7, 9}, {31, 33}}, white, 255},           // a column apart
      {10, 30, {{12, 14}, {20, 22}}, white, 255},         // within what the rows held
      {10, 30, {{2, 4}, {6, 8}}, white, 255},             // apart, left of it
      {10, 30, {{34, 36}, {40, 41}}, white, 255},         // apart, right of it
      {10, 30, {{2, 4}, {15, 17}, {40, 44}}, white, 255}, // across it, gaps outside
      {10, 30, {{4, 6}, {6, 9}}, white, 255},             // touching
      {10, 30, {{9, 11}, {29, 31}}, white, 0},            // no cover
      {10, 30, {{9, 11}, {29, 31}}, white, 100},          // partial cover
      {10, 30, {{2, 11}, {29, 40}}, opaque, 7},           // partial cover across
      {10, 30, {{9, 11}, {29, 31}}, translucent, 255},    // a translucent grey
      {10, 30, {{2, 4}, {35, 40}}, translucent, 90},
      {1, 62, {{0, 2}, {62, 64}}, white, 255},            // the mask's first and last columns
      {0, 64, {{0, 1}, {63, 64}}, white, 255},
      {20, 20, {{0, 2}, {62, 64}}, white, 255},           // rows that held nothing
      {20, 20, {{3, 5}, {7, 8}, {9, 30}}, opaque, 255},
      {20, 20, {{3, 5}, {7, 8}}, opaque, 130},
      {5, 9, {{20, 64}}, white, 255},                     // one box
      {5, 9, {{0, 64}}, white, 255},
  };
  rCoverageMask mask;
  for (const rCase& c : cases) {
    testing::Message trace;
    trace << "held " << c.held1 << ".." << c.held2 << ", band";
    for (const rCoverageFormat::rColumns& box : c.band) trace << " " << box.x1 << ".." << box.x2;
    trace << ", grey " << int(c.grey.v) << "," << int(c.grey.a) << " cover " << int(c.cover);
    SCOPED_TRACE(trace);
    ASSERT_TRUE(rStaleMaskBesideAgg::Grow(mask, cnWidth, cnHeight));
    rStaleMaskBesideAgg reference(cnWidth, cnHeight);
    auto& agg_base = reference.base;
    rCoverageFormat format(mask);
    if (c.held1 < c.held2) {
      format.blend_box(c.held1, 2, c.held2, 7, white, 255);
      for (int y = 2; y < 7; ++y) agg_base.blend_hline(c.held1, y, c.held2 - 1, white, 255);
    }
    // The band as a recording hands it over: its boxes moved by the mask's corner.
    std::vector<rCoverageFormat::rColumns> moved;
    for (const rCoverageFormat::rColumns& box : c.band) moved.push_back({box.x1 + 3, box.x2 + 3});
    format.blend_band(0, 9, moved.data(), unsigned(moved.size()), 3, c.grey, c.cover);
    for (int y = 0; y < 9; ++y) {
      for (const rCoverageFormat::rColumns& box : c.band) agg_base.blend_hline(box.x1, y, box.x2 - 1, c.grey, c.cover);
    }
    EXPECT_EQ(zef_test::mask_bytes(mask), reference.aggs);
  }
}

TEST(HitTest, ClipToLayerCutsOutsideTheClipRegion) {
  cHitTest hit;
  ASSERT_TRUE(record_rect(hit, 2, 2, 8, 8));
  std::vector<uint8_t> clip(10 * 10, 0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 5; ++x) clip[size_t(y * 10 + x)] = 255;  // the left half is inside
  }
  hit.ClipToLayer(clip.data(), 10, 10, 10);
  EXPECT_EQ(hit.HitAt(3, 5), 255);
  EXPECT_EQ(hit.HitAt(6, 5), 0);
}

TEST(HitTest, DragCommitsOrCancels) {
  struct Case {
    bool commit;
    double offset_x, offset_y;
  } cases[] = {{false, 0, 0}, {true, 12, -4}};
  for (const Case& c : cases) {
    cHitTest hit;
    ASSERT_TRUE(record_rect(hit, 0, 0, 20, 20));
    EXPECT_EQ(hit.Begin(25, 25, nullptr), 0);  // a miss does not activate
    EXPECT_FALSE(hit.IsActive());
    EXPECT_EQ(hit.Begin(10, 10, nullptr), 255);
    EXPECT_TRUE(hit.IsActive());
    hit.DragTo(22, 6, nullptr);
    EXPECT_EQ(hit.OffsetX(), 12);
    EXPECT_EQ(hit.OffsetY(), -4);
    hit.End(c.commit);
    EXPECT_FALSE(hit.IsActive());
    EXPECT_EQ(hit.OffsetX(), c.offset_x);
    EXPECT_EQ(hit.OffsetY(), c.offset_y);
    // The offset survives a redraw; a drag without Begin counts from the last start.
    hit.Clear();
    hit.DragTo(13, 10, nullptr);
    EXPECT_EQ(hit.OffsetX(), c.offset_x + 3);
  }
}

TEST(HitTest, BeginMapsThroughEveryEntry) {
  // A perspective followed by an affine entry: the drag is measured in object space.
  cTransformations t;
  const double quad[8] = {10, 20, 130, 0, 150, 140, 0, 110};
  ASSERT_TRUE(t.List().Add(TRANSFORM_PERSPECTIVE)->SetPerspective(quad, 0, 0, 100, 100));
  rAffineMatrix rotation = affine_identity();
  matrix_translate(matrix_rotate(rotation, 25), 200, 50);
  t.List().Add(TRANSFORM_AFFINE)->affine = rotation;
  double x1 = 30, y1 = 40, x2 = 70, y2 = 55;  // object space
  t.Transform(x1, y1, true);
  t.Transform(x2, y2, true);

  cHitTest hit;
  ASSERT_TRUE(record_rect(hit, x1 - 5, y1 - 5, x1 + 5, y1 + 5));
  EXPECT_EQ(hit.BeginF(&t, x1, y1), 255);  // the hit itself is at the device point
  hit.DragToF(&t, x2, y2);
  EXPECT_NEAR(hit.OffsetX(), 40, 1e-9);
  EXPECT_NEAR(hit.OffsetY(), 15, 1e-9);
}

}  // namespace
