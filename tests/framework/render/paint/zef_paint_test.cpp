// The gradient, shadow, hairline and path-group painters of the drawing context, probed on
// the pixels they paint and the hits they record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_graphics_state_agg.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path_group.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::cnBlue;
using zef_test::cnRed;
using zef_test::pixel_at;
using zef_test::rRGBA;

constexpr uint32_t cnBlack = 0xFF000000u;

// A context on a white 32-bit bitmap, 200 x 200 unless told.
struct rPaintCanvas : zef_test::rCanvas {
  explicit rPaintCanvas(int32_t width = 200, int32_t height = 200) : rCanvas(width, height) {}
  // The grey of the default shadow colour (127) over white where the shadow is full.
  bool IsShadow(int32_t x, int32_t y) {
    const rRGBA p = At(x, y);
    return p.r == 127 && p.g == 127 && p.b == 127;
  }
  int32_t Count(bool (rPaintCanvas::*test)(int32_t, int32_t)) {
    int32_t n = 0;
    for (int32_t y = 0; y < bitmap->Height(); ++y) {
      for (int32_t x = 0; x < bitmap->Width(); ++x) n += (this->*test)(x, y) ? 1 : 0;
    }
    return n;
  }
  // A hard shadow (no blur) and a red fill without a pen.
  void HardShadowRedFill() {
    rs.SetShadowBlur(0);
    rs.StoreFillColor(cnRed);
    rs.NoPen();
  }
};

// ---- shadows ----

TEST(PaintShadow, DropNorthEast) {
  rPaintCanvas c;
  c.HardShadowRedFill();
  c.rs.SetShadowDirection(SHADOW_NE);
  c.rs.SetDropShadow(5);
  c.rs.Rectangle(nullptr, 20, 20, 40, 40);
  EXPECT_TRUE(c.Is(30, 30, cnRed));
  EXPECT_TRUE(c.IsShadow(42, 18));  // right of and above the shape
  EXPECT_TRUE(c.IsShadow(27, 16));
  EXPECT_TRUE(c.IsWhite(42, 37));   // the shadow ends 5 above the shape's bottom
  EXPECT_TRUE(c.IsWhite(22, 42));
  EXPECT_TRUE(c.IsWhite(46, 18));
  EXPECT_EQ(c.Count(&rPaintCanvas::IsShadow), 20 * 20 - 15 * 15);
}

// A shadow's blurred mask is kept and drawn again while nothing it follows from changed. One
// context draws a sequence of changed shadows (its kept masks warm); each picture must be the
// one a fresh context draws: a kept mask used where the shape moved by a fraction, grew,
// was zoomed, or its shadow changed would show, and so would a work mask drawn into without
// being cleared after a kept one was found (an outline's shadow is not kept).
TEST(PaintShadow, KeptMasksFollowEveryChange) {
  struct rScene {
    const char* name;
    double x = 40, y = 30, w = 60, h = 40;
    double zoom = 1, blur = 6, distance = 8, line = 3;
    uint8_t direction = SHADOW_SE;
    uint32_t shadow = 0;  // 0: the default colour
    bool ellipse = false;
    uint8_t paint = PAINT_NORMAL;
  };
  const rScene scenes[] = {
      {.name = "first"},
      {.name = "the same again"},
      {.name = "moved by whole pixels", .x = 43, .y = 29},
      {.name = "moved by a fraction", .x = 43.4, .y = 29.25},
      {.name = "resized", .x = 43.4, .y = 29.25, .w = 61},
      {.name = "zoomed", .x = 43.4, .y = 29.25, .w = 61, .zoom = 1.5},
      {.name = "blur changed", .x = 43.4, .y = 29.25, .w = 61, .zoom = 1.5, .blur = 3},
      {.name = "distance changed", .x = 43.4, .y = 29.25, .w = 61, .zoom = 1.5, .blur = 3, .distance = 5},
      {.name = "direction changed", .distance = 5, .direction = SHADOW_NW},
      {.name = "colour changed", .distance = 5, .direction = SHADOW_NW, .shadow = 0x800000FFu},
      {.name = "pen widened", .distance = 5, .line = 7, .direction = SHADOW_NW},
      {.name = "another shape", .distance = 5, .line = 7, .direction = SHADOW_NW, .ellipse = true},
      {.name = "back to the first"},
      {.name = "the first's outline", .paint = PAINT_OUTLINE},
      {.name = "the first again"},
      {.name = "the first's centre line", .paint = PAINT_CENTERLINE},
  };
  auto draw = [](cRendererSurface& rs, const rScene& k) {
    rs.Clear(0xFFFFFFFFu);
    rs.ResetTransformations(false);
    rs.Scale(k.zoom, k.zoom);
    rs.StoreFillColor(0x80FF0000u);
    rs.StoreLineColor(cnBlack);
    rs.SetLineWidth(k.line);
    rs.SetShadowBlur(k.blur);
    rs.SetShadowDirection(k.direction);
    if (k.shadow) {
      rs.StoreShadowColor(k.shadow);
    } else {
      rs.ResetShadowColor();
    }
    rs.SetDropShadow(k.distance);
    rs.State().shadowPaintMode = k.paint;
    if (k.ellipse) {
      rs.Ellipse(nullptr, k.x + k.w / 2, k.y + k.h / 2, k.w / 2, k.h / 2);
    } else {
      rs.Rectangle(nullptr, k.x, k.y, k.x + k.w, k.y + k.h);
    }
  };
  rPaintCanvas warm;
  for (const rScene& k : scenes) {
    draw(warm.rs, k);
    rPaintCanvas fresh;
    draw(fresh.rs, k);
    EXPECT_TRUE(warm.Pixels() == fresh.Pixels()) << k.name;
  }
}

TEST(PaintShadow, CastShadows) {
  struct rProbe {
    int32_t x, y;
    bool shadow;
  };
  struct rCase {
    const char* name;
    uint8_t direction;
    std::vector<rProbe> probes;
  };
  // A 100 x 100 box at (50, 50) with every cast value 0: a parallelogram half the box's
  // height long, leaning at 45 degrees the direction's way from the bottom edge.
  const rCase cases[] = {
      {"SE", SHADOW_SE, {{160, 170, true}, {175, 183, true}, {60, 170, false}, {190, 170, false}}},
      // The mended directions lean too (as written they lay on the bottom edge and fell
      // back to the shape itself, hidden below it).
      {"NE", SHADOW_NE, {{160, 135, true}, {178, 118, true}, {160, 112, false}, {170, 145, false}}},
      {"NW", SHADOW_NW, {{40, 135, true}, {22, 118, true}, {40, 112, false}, {30, 145, false}}},
      {"SW", SHADOW_SW, {{40, 165, true}, {22, 182, true}, {140, 170, false}, {10, 170, false}}},
  };
  for (const rCase& k : cases) {
    rPaintCanvas c;
    c.HardShadowRedFill();
    c.rs.SetShadowDirection(k.direction);
    c.rs.SetCastShadow(0, 0, 0, 0, 0);
    c.rs.Rectangle(nullptr, 50, 50, 150, 150);
    EXPECT_TRUE(c.Is(100, 100, cnRed)) << k.name;
    for (const rProbe& p : k.probes) {
      EXPECT_EQ(c.IsShadow(p.x, p.y), p.shadow) << k.name << " at " << p.x << "," << p.y;
      if (!p.shadow) {
        EXPECT_TRUE(c.IsWhite(p.x, p.y)) << k.name << " at " << p.x << "," << p.y;
      }
    }
  }
}

TEST(PaintShadow, ZoomOfAVerticalLineCollapses) {
  rPaintCanvas c;
  c.rs.SetShadowBlur(0);
  c.rs.SetLineWidth(3);
  c.rs.SetZoomShadow(10);
  c.rs.Line(nullptr, 100, 40, 100, 160);
  // The box has no width: the shadow shrinks to almost nothing in x at 100 - 10, and grows
  // in y; no pixel is shaded beside the line.
  for (int32_t y = 25; y < 175; y += 5) {
    for (int32_t x = 80; x < 98; ++x) ASSERT_GE(c.At(x, y).r, 250) << x << "," << y;
  }
  // A box with width grows by 10 on every side.
  rPaintCanvas d;
  d.HardShadowRedFill();
  d.rs.SetZoomShadow(10);
  d.rs.Rectangle(nullptr, 50, 50, 100, 100);
  EXPECT_TRUE(d.IsShadow(42, 42));
  EXPECT_TRUE(d.IsShadow(108, 108));
  EXPECT_TRUE(d.IsWhite(38, 38));
  EXPECT_TRUE(d.IsWhite(112, 75));
}

TEST(PaintShadow, BlurZeroAndSolidAreHardBlurIsSoft) {
  struct rCase {
    const char* name;
    double blur;
    uint8_t effect;
    bool hard;
  };
  const rCase cases[] = {{"blur 0", 0, SHADOW_BLUR, true},
                         {"solid", 6, SHADOW_SOLID, true},
                         {"blur 6", 6, SHADOW_BLUR, false}};
  for (const rCase& k : cases) {
    rPaintCanvas c;
    c.rs.StoreFillColor(cnRed);
    c.rs.NoPen();
    c.rs.SetShadowBlur(k.blur);
    c.rs.SetShadowEffect(k.effect);
    c.rs.SetDropShadow(10);
    c.rs.Rectangle(nullptr, 50, 50, 100, 100);
    // Along a row through the shadow's right edge (x 110): every pixel full shadow or white.
    int32_t between = 0;
    for (int32_t x = 100; x < 125; ++x) {
      if (!c.IsShadow(x, 80) && !c.IsWhite(x, 80)) ++between;
    }
    if (k.hard) {
      EXPECT_EQ(between, 0) << k.name;
      EXPECT_TRUE(c.IsShadow(109, 80)) << k.name;
      EXPECT_TRUE(c.IsWhite(110, 80)) << k.name;
    } else {
      EXPECT_GE(between, 8) << k.name;
    }
  }
}

TEST(PaintShadow, WhatCastsAShadow) {
  struct rCase {
    const char* name;
    void (*setup)(cRendererSurface& rs);
    bool shadow;
  };
  const rCase cases[] = {
      {"fill only", [](cRendererSurface& rs) { rs.NoPen(); }, true},
      {"fill only, not from the fill", [](cRendererSurface& rs) {
         rs.NoPen();
         rs.SetShadowFromFill(0);
       },
       false},
      {"stroke only, not from the fill", [](cRendererSurface& rs) {
         rs.NoFill();
         rs.SetShadowFromFill(0);
       },
       true},
      {"nothing painted", [](cRendererSurface& rs) {
         rs.NoPen();
         rs.NoFill();
       },
       false},
      {"transparent colours", [](cRendererSurface& rs) {
         rs.StoreFillColor(0x000000FFu);
         rs.StoreLineColor(0x00FF0000u);
       },
       false},
      {"no shadow paint", [](cRendererSurface& rs) { rs.State().shadowPaintMode = PAINT_NONE; }, false},
  };
  for (const rCase& k : cases) {
    rPaintCanvas c;
    c.rs.SetShadowBlur(0);
    c.rs.StoreFillColor(cnRed);
    c.rs.SetLineWidth(4);
    k.setup(c.rs);
    c.rs.SetDropShadow(10);
    c.rs.Rectangle(nullptr, 50, 50, 100, 100);
    EXPECT_EQ(c.IsShadow(109, 105), k.shadow) << k.name;
  }
}

TEST(PaintShadow, OneUniformShadowUnderFillAndStroke) {
  // A translucent shadow: where the stroke's shadow lies over the fill's it is no darker.
  rPaintCanvas c;
  c.rs.SetShadowBlur(0);
  c.rs.StoreShadowColor(0x80000000u);  // black at half alpha
  c.rs.StoreFillColor(cnRed);
  c.rs.StoreLineColor(cnBlue);
  c.rs.SetLineWidth(6);
  c.rs.SetDropShadow(20);
  c.rs.Rectangle(nullptr, 50, 50, 100, 100);
  const rRGBA under_fill = c.At(110, 110);      // the fill's shadow, beyond the shape
  const rRGBA under_stroke = c.At(121, 110);    // the stroke's outer half only
  const rRGBA both = c.At(118, 110);            // the stroke's inner half over the fill
  EXPECT_NEAR(under_fill.r, 127, 1);
  EXPECT_EQ(under_fill.r, under_stroke.r);
  EXPECT_EQ(under_fill.r, both.r);
  // The stroke is painted above the fill, once.
  EXPECT_TRUE(c.Is(51, 75, cnBlue));
  EXPECT_TRUE(c.Is(75, 75, cnRed));
}

TEST(PaintShadow, AShadowGradientColoursByCoverage) {
  rPaintCanvas c;
  cGradientLinearX ramp(0, 100);
  ramp.AddStopARGB(0.0, 0xFF0000FFu);  // blue where the mask is thin
  ramp.AddStopARGB(1.0, 0xFFFF0000u);  // red where it is full
  c.rs.StoreFillColor(cnBlack);
  c.rs.NoPen();
  c.rs.SetShadowBlur(8);
  c.rs.SetShadowGradient(&ramp);
  ASSERT_NE(c.rs.ShadowTable(), nullptr);
  c.rs.SetDropShadow(30);
  c.rs.Rectangle(nullptr, 40, 40, 100, 100);
  const rRGBA full = c.At(120, 120);
  EXPECT_GT(full.r, 240);
  EXPECT_LT(full.b, 15);
  // Towards the blurred edge the colour turns blue and fades.
  const rRGBA edge = c.At(136, 120);
  EXPECT_GT(edge.b, edge.r);
  EXPECT_TRUE(c.IsWhite(150, 120));
}

TEST(PaintShadow, TheMaskStaysWithinTheSurfaceWhateverTheShape) {
  rPaintCanvas c(100, 100);
  c.rs.StoreFillColor(cnRed);
  c.rs.NoPen();
  c.rs.SetShadowBlur(4);
  c.rs.SetDropShadow(5);
  c.rs.Rectangle(nullptr, -1e7, 50, 1e7, 3e7);
  EXPECT_TRUE(c.Is(50, 80, cnRed));
  EXPECT_TRUE(c.IsWhite(50, 45));
}

// ---- hairlines ----

// The darkest grey of column x.
int32_t darkest(rPaintCanvas& c, int32_t x) {
  int32_t least = 255;
  for (int32_t y = 0; y < c.bitmap->Height(); ++y) least = std::min<int32_t>(least, c.At(x, y).r);
  return least;
}

TEST(PaintHairline, AThinPenIsOutlinedAtLeast16PixelsWide) {
  rPaintCanvas c;
  c.rs.State().penReserved1 = 1;  // hairline pen
  c.rs.SetLineWidth(0.1);
  cHitTest hit;
  c.rs.Line(&hit, 20, 100.5, 180, 100.5);
  // Two one-pixel lines 1.6 apart around y 100.5, so rows 99 .. 102 are touched.
  EXPECT_LT(c.At(100, 99).r, 200);
  EXPECT_LT(c.At(100, 101).r, 200);
  EXPECT_TRUE(c.IsWhite(100, 97));
  EXPECT_TRUE(c.IsWhite(100, 104));
  // The hit test holds the lines.
  EXPECT_GT(hit.HitAt(100, 99), 0);
  EXPECT_EQ(hit.HitAt(100, 105), 0);

  // With record-areas the band at the pen's own width 0.1 is recorded instead.
  rPaintCanvas d;
  d.rs.State().penReserved1 = 1;
  d.rs.SetLineWidth(0.1);
  cHitTest areas;
  areas.SetRecordAreas(true);
  d.rs.Line(&areas, 20, 100.5, 180, 100.5);
  EXPECT_GT(areas.HitAt(100, 100), 0);
  EXPECT_LT(areas.HitAt(100, 100), 64);  // a tenth of a pixel's coverage
  EXPECT_EQ(areas.HitAt(100, 98), 0);
}

TEST(PaintHairline, FarOffLinesRecordNothingAndEnd) {
  // Boxes beyond the int range: the hit test's box is held inside it (the sanitizer build
  // sees any overflow), nothing is recorded on the surface's pixels.
  rPaintCanvas c;
  c.rs.State().penReserved1 = 1;
  cHitTest hit;
  c.rs.Line(&hit, 3e9, 10, 4e12, 10);
  c.rs.Line(&hit, -4e12, -3e9, -3e9, -3e9);
  EXPECT_EQ(hit.HitAt(100, 10), 0);
  EXPECT_EQ(c.Count(&rPaintCanvas::IsWhite), 200 * 200);
}

TEST(PaintHairline, OutlinesReachingFarBeyondTheSurfaceAreDrawnAcrossIt) {
  // A hairline diagonal 14,000 pixels long and the wire frame of a rectangle 10,000 wide:
  // AGG's outline renderer overflows on such lengths, so they are cut to the surface first.
  for (bool anti_alias : {true, false}) {
    rPaintCanvas c;
    c.rs.SetAntiAlias(anti_alias);
    c.rs.State().penReserved1 = 1;
    c.rs.Line(nullptr, -5000, -5000.5, 5000, 4999.5);
    for (int32_t i = 10; i < 190; i += 30) EXPECT_LT(darkest(c, i), 128) << anti_alias << " column " << i;
    rPaintCanvas d;
    d.rs.SetAntiAlias(anti_alias);
    d.rs.NoPen();
    d.rs.State().fillPaintMode = PAINT_OUTLINE;
    d.rs.StoreFillColor(cnBlack);
    d.rs.Rectangle(nullptr, -5000, 50.5, 5000, 150.5);
    for (int32_t x : {0, 100, 199}) {
      EXPECT_LT(d.At(x, 50).r, 128) << anti_alias << " at " << x;
      EXPECT_LT(d.At(x, 150).r, 128) << anti_alias << " at " << x;
      EXPECT_TRUE(d.IsWhite(x, 100)) << anti_alias << " at " << x;
    }
  }
}

TEST(PaintHairline, DashedHairlinesFollowTheDashes) {
  rPaintCanvas c;
  c.rs.State().penReserved1 = 1;
  c.rs.SetLineWidth(0.5);
  c.rs.AddDash(20, 20);
  c.rs.Line(nullptr, 0, 100.5, 200, 100.5);
  EXPECT_LT(darkest(c, 10), 200);
  EXPECT_EQ(darkest(c, 30), 255);  // a gap
  EXPECT_LT(darkest(c, 50), 200);
}

TEST(PaintHairline, MasterAlphaHalvesItInBothModes) {
  for (bool anti_alias : {true, false}) {
    int32_t depth[2];
    for (int i = 0; i < 2; ++i) {
      rPaintCanvas c;
      c.rs.SetAntiAlias(anti_alias);
      c.rs.SetAlpha(i == 0 ? 255 : 128);
      c.rs.State().penReserved1 = 1;
      c.rs.StoreLineColor(cnBlack);
      c.rs.Line(nullptr, 20, 100.5, 180, 100.5);
      depth[i] = 255 - darkest(c, 100);
    }
    EXPECT_GT(depth[0], 150) << anti_alias;
    EXPECT_NEAR(depth[1], depth[0] / 2.0, 3) << anti_alias;
  }
}

TEST(PaintHairline, PaintOffDrawsOnlyTheShadow) {
  rPaintCanvas c;
  c.rs.State().penReserved1 = 1;
  c.rs.SetShadowBlur(0);
  c.rs.SetDropShadow(10);
  c.rs.SetLineWidth(4);
  cHitTest hit;
  c.rs.Line(nullptr, 20, 50, 180, 50);  // for comparison: line and shadow
  EXPECT_LT(darkest(c, 100), 128);
  rPaintCanvas d;
  d.rs.State().penReserved1 = 1;
  d.rs.SetShadowBlur(0);
  d.rs.SetDropShadow(10);
  d.rs.SetLineWidth(4);
  cPath& path = d.rs.ScratchPath();
  path.Clear();
  path.MoveTo(20, 50);
  path.LineTo(180, 50);
  d.rs.SetCurrentPath(&path.Vertices(), 0, 0);
  d.rs.RenderShape(SHAPE_STROKE, &hit, false, true, nullptr);
  for (int32_t y = 44; y < 56; ++y) EXPECT_TRUE(d.IsWhite(100, y)) << y;  // no line
  int32_t shade = 255;
  for (int32_t y = 56; y < 65; ++y) shade = std::min<int32_t>(shade, d.At(100, y).r);
  EXPECT_LT(shade, 200);  // its shadow
  EXPECT_TRUE(hit.IsEmpty());
}

// A pattern image of one colour, as AGG's line patterns read their source.
struct rSolidPatternSource {
  int32_t w, h;
  agg::rgba8 color;
  unsigned width() const { return unsigned(w); }
  unsigned height() const { return unsigned(h); }
  agg::rgba8 pixel(int, int) const { return color; }
};

TEST(PaintPatternLine, DrawsThePatternAndRecordsUpToItsHeightBeyondTheBox) {
  rPaintCanvas c;
  rGraphicsState& s = c.rs.State();
  // No operation gives the pen a pattern image yet: one is made here, 8 pixels high.
  s.linePattern->pattern->create(rSolidPatternSource{4, 8, agg::rgba8(255, 0, 0, 255)});
  s.imageLineOn = 1;
  s.imageLineValue2 = 8;
  s.lineStyle = LINE_PATTERN;
  c.rs.RebuildPipeline();
  cHitTest hit;
  c.rs.Line(&hit, 20, 100, 180, 100);
  EXPECT_TRUE(c.Is(100, 100, cnRed));
  EXPECT_TRUE(c.Is(100, 97, cnRed));
  EXPECT_TRUE(c.IsWhite(100, 90));
  EXPECT_TRUE(c.IsWhite(100, 110));
  // The hit test took the path's box grown by the height on every side, and holds the
  // pattern's coverage.
  const rRectI& box = hit.RecordedBox();
  EXPECT_LE(box.x1, 12);
  EXPECT_GE(box.x2, 188);
  EXPECT_LE(box.y1, 92);
  EXPECT_GE(box.y2, 108);
  EXPECT_GT(hit.HitAt(100, 98), 0);
  EXPECT_EQ(hit.HitAt(100, 107), 0);
  // Its shadow is the pattern's too.
  rPaintCanvas d;
  rGraphicsState& t = d.rs.State();
  t.linePattern->pattern->create(rSolidPatternSource{4, 8, agg::rgba8(255, 0, 0, 255)});
  t.imageLineOn = 1;
  t.imageLineValue2 = 8;
  t.lineStyle = LINE_PATTERN;
  d.rs.RebuildPipeline();
  d.rs.SetShadowBlur(0);
  d.rs.SetDropShadow(20);
  d.rs.Line(nullptr, 20, 100, 180, 100);
  EXPECT_TRUE(d.IsShadow(100, 120));
  EXPECT_TRUE(d.IsWhite(100, 130));
}

// ---- gradients through the pipeline ----

TEST(PaintGradient, TieToOffSpansTwoShapes) {
  rPaintCanvas c(400, 100);
  cGradientLinearX gradient(0, 100);
  gradient.AddStopARGB(0.0, 0xFF000000u);
  gradient.AddStopARGB(1.0, 0xFFFFFFFFu);
  gradient.SetTieTo(false);
  c.rs.SetFillGradient(&gradient);
  c.rs.NoPen();
  c.rs.Rectangle(nullptr, 0, 0, 100, 100);
  c.rs.Rectangle(nullptr, 300, 0, 400, 100);
  // One gradient over the whole surface (fitted to its 400 pixels): the left shape dark,
  // the right one light.
  EXPECT_LT(c.At(10, 50).r, 15);
  EXPECT_NEAR(c.At(90, 50).r, 58, 4);
  EXPECT_NEAR(c.At(310, 50).r, 198, 4);
  // Tied to each shape, both run dark to light.
  rPaintCanvas d(400, 100);
  gradient.SetTieTo(true);
  d.rs.SetFillGradient(&gradient);
  d.rs.NoPen();
  d.rs.Rectangle(nullptr, 0, 0, 100, 100);
  d.rs.Rectangle(nullptr, 300, 0, 400, 100);
  EXPECT_NEAR(d.At(10, 50).r, d.At(310, 50).r, 1);
}

TEST(PaintGradient, EdgesStaySoftWithAntiAliasingOff) {
  rPaintCanvas c(100, 40);
  cGradientLinearX gradient(0, 100);
  gradient.AddStopARGB(0.0, 0xFF000000u);
  gradient.AddStopARGB(1.0, 0xFF000000u);
  c.rs.SetAntiAlias(false);
  c.rs.SetFillGradient(&gradient);
  c.rs.NoPen();
  c.rs.Rectangle(nullptr, 10.5, 10, 90.5, 30);
  EXPECT_NEAR(c.At(10, 20).r, 128, 3);
  EXPECT_EQ(c.At(11, 20).r, 0);
}

TEST(PaintGradient, APerspectiveEntryBendsIt) {
  rPaintCanvas c(400, 240);
  cGradientLinearY gradient(0, 100);
  gradient.AddStopARGB(0.0, 0xFF000000u);
  gradient.AddStopARGB(1.0, 0xFFFFFFFFu);
  c.rs.SetFillGradient(&gradient);
  c.rs.NoPen();
  const double trapezoid[8] = {140, 20, 260, 20, 380, 220, 20, 220};
  c.rs.Perspective(trapezoid, 0, 0, 100, 100);
  c.rs.Rectangle(nullptr, 0, 0, 100, 100);
  // Half-way down the screen is three quarters down the gradient (see the mapping's test).
  EXPECT_NEAR(c.At(200, 120).r, 192, 5);
}

TEST(PaintGradient, AutoContourAndPenGradients) {
  // The auto-contour follows the filled path: dark on its outline, light inside.
  rPaintCanvas c;
  cGradientAutoContour contour(0, 100);
  contour.AddStopARGB(0.0, 0xFF000000u);
  contour.AddStopARGB(1.0, 0xFFFFFFFFu);
  c.rs.SetFillGradient(&contour);
  c.rs.NoPen();
  c.rs.Rectangle(nullptr, 20, 20, 180, 180);
  EXPECT_LT(c.At(21, 100).r, 40);
  EXPECT_GT(c.At(100, 100).r, c.At(40, 100).r + 40);

  // A pen gradient strokes along the stroke's own box: dark at the left, light at the right.
  rPaintCanvas d;
  cGradientLinearX linear(0, 100);
  linear.AddStopARGB(0.0, 0xFF000000u);
  linear.AddStopARGB(1.0, 0xFFFFFFFFu);
  d.rs.SetPenGradient(&linear);
  d.rs.SetLineWidth(10);
  d.rs.Line(nullptr, 20, 100, 180, 100);
  EXPECT_LT(d.At(22, 100).r, 30);
  EXPECT_GT(d.At(178, 100).r, 225);
  EXPECT_NEAR(d.At(100, 100).r, 128, 6);
  EXPECT_TRUE(d.IsWhite(100, 110));
}

// ---- path groups ----

// Records a red rectangle and a blue line through the context.
void record_rectangle_and_line(cRendererSurface& rs, cPathGroup& group) {
  ASSERT_TRUE(rs.BeginRecording(&group, true, false));
  rs.Rectangle(nullptr, 40, 40, 100, 100);
  rs.Line(nullptr, 20, 70, 160, 70);
  rs.EndRecording();
}

TEST(PaintGroup, OneShadowTheLineAbove) {
  rPaintCanvas c;
  cPathGroup group;
  record_rectangle_and_line(c.rs, group);
  ASSERT_EQ(group.Count(), 2);
  c.rs.StoreFillColor(cnRed);
  c.rs.StoreLineColor(cnBlue);
  c.rs.SetLineWidth(4);
  c.rs.SetShadowBlur(0);
  c.rs.StoreShadowColor(0x80000000u);
  c.rs.SetDropShadow(10);
  c.rs.DrawPathGroup(&group, nullptr, 0, 0);
  EXPECT_TRUE(c.Is(70, 70, cnBlue));  // the line above the fill
  EXPECT_TRUE(c.Is(70, 50, cnRed));
  // One shadow: where the line's shadow crosses the rectangle's it is no darker.
  const rRGBA rect_only = c.At(105, 100);
  const rRGBA crossing = c.At(105, 80);
  const rRGBA line_only = c.At(150, 80);
  EXPECT_NEAR(rect_only.r, 127, 1);
  EXPECT_EQ(crossing.r, rect_only.r);
  EXPECT_EQ(line_only.r, rect_only.r);
}

TEST(PaintGroup, Offsets) {
  // A rectangle recorded at shape position (0, 0) and one whose position is p.
  struct rCase {
    const char* name;
    double x, y;        // the group's offset
    bool placed;        // the second item recorded with a position
    int32_t ax, ay;     // a pixel inside the first item as drawn
    int32_t bx, by;     // inside the second
  };
  const rCase cases[] = {
      {"all 0", 0, 0, false, 25, 25, 125, 125},
      {"offset", 50, 10, false, 55, 15, 155, 115},
      // The placed item goes to its position from the group box's corner (20, 20); the
      // other moves by minus that corner.
      {"one placed", 0, 0, true, 5, 5, 165, 165},
  };
  for (const rCase& k : cases) {
    rPaintCanvas c;
    cPathGroup group;
    c.rs.BeginRecording(&group, true, false);
    c.rs.Rectangle(nullptr, 20, 20, 40, 40);
    if (k.placed) {
      cPath& path = c.rs.ScratchPath();
      path.Clear();
      path.MoveTo(120, 120);
      path.LineTo(140, 120);
      path.LineTo(140, 140);
      path.LineTo(120, 140);
      path.ClosePolygon();
      c.rs.SetCurrentPath(&path.Vertices(), 60, 60);  // its box corner goes to (60, 60)
      c.rs.RenderShape(SHAPE_FILL_STROKE, nullptr, true, true, nullptr);
    } else {
      c.rs.Rectangle(nullptr, 120, 120, 140, 140);
    }
    c.rs.EndRecording();
    c.rs.StoreFillColor(cnRed);
    c.rs.NoPen();
    c.rs.DrawPathGroup(&group, nullptr, k.x, k.y);
    EXPECT_TRUE(c.Is(k.ax, k.ay, cnRed)) << k.name;
    EXPECT_TRUE(c.Is(k.bx, k.by, cnRed)) << k.name;
    EXPECT_EQ(c.Count(&rPaintCanvas::IsWhite), 200 * 200 - 2 * 20 * 20) << k.name;
  }
}

TEST(PaintGroup, StrokeFirstAndHitInterior) {
  for (bool first : {false, true}) {
    rPaintCanvas c;
    cPathGroup group;
    c.rs.BeginRecording(&group, true, false);
    c.rs.Rectangle(nullptr, 50, 50, 150, 150);
    c.rs.EndRecording();
    c.rs.StoreFillColor(cnRed);
    c.rs.StoreLineColor(cnBlue);
    c.rs.SetLineWidth(10);
    c.rs.State().penReserved3 = first ? 1 : 0;
    c.rs.DrawPathGroup(&group, nullptr, 0, 0);
    EXPECT_TRUE(c.Is(46, 100, cnBlue)) << first;
    EXPECT_TRUE(c.Is(53, 100, first ? cnRed : cnBlue)) << first;  // the stroke's inner half
  }
  // A stroked-only item records its interior with hit-interior.
  for (bool interior : {false, true}) {
    rPaintCanvas c;
    cPathGroup group;
    c.rs.BeginRecording(&group, true, false);
    c.rs.NoFill();
    c.rs.Rectangle(nullptr, 50, 50, 150, 150);
    c.rs.EndRecording();
    ASSERT_EQ(group.At(1)->use, 2);
    cHitTest hit;
    hit.SetHitInterior(interior);
    c.rs.DrawPathGroup(&group, &hit, 0, 0);
    EXPECT_GT(hit.HitAt(50, 100), 0);
    EXPECT_EQ(hit.HitAt(100, 100) > 0, interior);
  }
}

TEST(PaintGroup, ACastShadowFromTheGroupsBox) {
  // Two squares side by side share one parallelogram standing on the group's bottom edge.
  rPaintCanvas c;
  cPathGroup group;
  c.rs.BeginRecording(&group, true, false);
  c.rs.Rectangle(nullptr, 40, 80, 80, 120);
  c.rs.Rectangle(nullptr, 100, 80, 140, 120);
  c.rs.EndRecording();
  c.rs.StoreFillColor(cnRed);
  c.rs.NoPen();
  c.rs.SetShadowBlur(0);
  c.rs.SetCastShadow(0, 0, 0, 0, 0);
  c.rs.DrawPathGroup(&group, nullptr, 0, 0);
  // Half of 40 at 45 degrees: 14 down and right at most. The gap between the squares casts
  // nothing, and each square's shadow leans off its bottom edge.
  EXPECT_TRUE(c.IsShadow(75, 128));
  EXPECT_TRUE(c.IsShadow(145, 128));
  EXPECT_TRUE(c.IsWhite(95, 135));
  EXPECT_TRUE(c.IsWhite(100, 145));
}

}  // namespace
