// The line and shape previews by pixel probes, on a white pattern: where the heads' tips
// and the line's shadow fall, the shape's box, its outline shadow and star radii, and the
// records that must draw no more than the dialogs' ranges allow.
#include "tools/common/com_figure_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "elements/model/com_gradient.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::rCanvas;
using zef_test::rRGBA;

// Draws line and shape records into a small canvas and judges the result by single pixels, by
// counting changed pixels or by comparing two whole views. The helpers build plain red records,
// and a test switches on just the feature it probes before line_view or shape_view renders it.
// Probe coordinates follow from the layout: a line runs between points 20 pixels inside the view,
// a shape sits in a centred box. The last test feeds extreme numbers at several view sizes and
// asks only for the frame.
constexpr uint8_t cnFigureWhite = 99;  // a code without a pattern paints white
// At 280 a shape without a border gets a box of 280 - 90 = 190, from 45 to 235. The fixed shape
// probes below depend on this side.
constexpr int32_t cnLineW = 222, cnLineH = 217, cnShapeSide = 280;

// Keeps the canvas and font together with the size that was drawn, so that pixels can still be
// read after the record has been changed or drawn again.
struct rFigureView {
  std::unique_ptr<rCanvas> canvas;
  cFontWinTT font;
  int32_t w, h;
  rFigureView(int32_t width, int32_t height) : canvas(std::make_unique<rCanvas>(width, height)), w(width), h(height) {}
  // Fractions are cut off, not rounded: 108.5 reads row 108.
  rRGBA At(double x, double y) { return canvas->At(int32_t(x), int32_t(y)); }
  bool Red(double x, double y) {
    const rRGBA p = At(x, y);
    // The limits leave room for blended edge pixels, so probes need not hit pure red.
    return p.r > 180 && p.g < 90 && p.b < 90;
  }
  bool White(double x, double y) { return canvas->IsWhite(int32_t(x), int32_t(y)); }
  bool Dark(double x, double y) {
    const rRGBA p = At(x, y);
    return p.r < 90 && p.g < 90 && p.b < 90;
  }
};

// The canvas has the size of the view, so positions in the view are pixel positions.
std::unique_ptr<rFigureView> line_view(const rTLineAttr& line, int32_t w = cnLineW, int32_t h = cnLineH) {
  auto v = std::make_unique<rFigureView>(w, h);
  draw_line_preview(v->canvas->rs, v->font, w, h, line, cnFigureWhite);
  return v;
}

std::unique_ptr<rFigureView> shape_view(const rTShapeAttr& shape, int32_t w = cnShapeSide, int32_t h = cnShapeSide) {
  auto v = std::make_unique<rFigureView>(w, h);
  draw_shape_preview(v->canvas->rs, v->font, w, h, shape, cnFigureWhite);
  return v;
}

// A red line of width 2 without heads or shadow.
std::unique_ptr<rTLineAttr> red_line() {
  auto l = rTLineAttr::Create();
  l->pen_width = 2;
  l->pen_color = 0xFFFF0000;
  l->pen_frarr = l->pen_toarr = false;
  return l;
}

// An opaque red shape without border or shadow.
std::unique_ptr<rTShapeAttr> red_shape(uint8_t kind) {
  auto s = rTShapeAttr::Create();
  s->shp_kind = kind;
  s->shp_bgclr = 0xFFFF0000;
  s->shp_usebo = false;
  return s;
}

// A hard black shadow 20 (or the offset) pixels to the south-east.
std::unique_ptr<rShadowAttr> hard_shadow(uint8_t kind, double offset = 20) {
  // The offset counts along both axes: 20 moves a box's right edge from 235 to 255 and its lower
  // edge likewise. Without blur the shadow ends sharply, so probes a few pixels from its edge are
  // decisive.
  auto s = rShadowAttr::Create();
  s->shd_using = true;
  s->shd_type = kind;
  s->shd_head = 3;
  s->shd_usebl = false;
  s->shd_ofset = offset;
  s->shd_shclr = 0xFF000000;
  return s;
}

// Only the one-pixel frame along the edges is drawn.
bool frame_only(rFigureView& v) {
  // Each corner belongs to two sides, hence the 4 taken off: a 280 square has 1116 frame pixels.
  // An exact count also catches a stray mark anywhere inside, which probes could miss. It holds
  // for sides of at least 2.
  const int32_t frame = 2 * v.w + 2 * v.h - 4;
  return v.canvas->ChangedPixels() == frame && v.Dark(0, 0) && v.Dark(v.w - 1, v.h - 1);
}

// ---- line ----

TEST(LinePreview, EachHeadHasItsTipOnItsEnd) {
  struct rCase {
    const char* name;
    bool start, end;
  } cases[] = {{"start", true, false}, {"end", false, true}, {"both", true, true}};
  const double sx = 20, sy = cnLineH - 20, ex = cnLineW - 20, ey = 20;
  // The unit vector from start to end lets the probes be given as distances along and across the
  // line.
  const double len = std::hypot(ex - sx, ey - sy), ux = (ex - sx) / len, uy = (ey - sy) / len;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto l = red_line();
    l->pen_frarr = c.start;
    l->pen_toarr = c.end;
    auto v = line_view(*l);
    // Size 300: s = 3, the head 18 wide and 24 long behind its tip.
    const auto head = [&](double x, double y, double dx, double dy, bool on) {
      // Holds with or without a head, because the bare line also covers this point.
      EXPECT_TRUE(v->Red(x + 1.5 * dx, y + 1.5 * dy)) << "inside the tip at " << x << ", " << y;
      EXPECT_TRUE(v->White(x - 3 * dx, y - 3 * dy)) << "beyond the end at " << x << ", " << y;
      // At 14 of its 24 length the head reaches 9 * 14 / 24 = 5.25 to each side, so 4 aside is
      // inside it and still ahead of the notch at 18. A bare line reaches only 1 aside and leaves
      // the point white.
      EXPECT_EQ(v->Red(x + 14 * dx - 4 * dy, y + 14 * dy + 4 * dx), on) << "beside the line at " << x << ", " << y;
    };
    head(sx, sy, ux, uy, c.start);
    // The direction is reversed because the helper expects it to point from the tip into the line.
    head(ex, ey, -ux, -uy, c.end);
  }
}

TEST(LinePreview, AHugeStartHeadOnAShortLineKeepsTheLineAndMovesTheHead) {
  // 70 x 70: the line is 42 long, under 6 x 9.99; the head is 80 long and 60 wide.
  for (int32_t size : {999, 5000}) {
    // 5000 must pass the same probes as 999, whose head measures 8 * 9.99 by 6 * 9.99.
    SCOPED_TRACE(size);
    auto l = red_line();
    l->pen_frarr = true;
    l->pen_frasz = size;
    auto v = line_view(*l, 70, 70);
    const double ux = std::sqrt(0.5), uy = -std::sqrt(0.5);  // from S (20, 50) toward E
    EXPECT_TRUE(v->Red(20 + 2 * ux, 50 + 2 * uy));
    // The tip stays on S: unmoved, the head would cover these points behind S.
    EXPECT_TRUE(v->White(20 - 2.5 * ux, 50 - 2.5 * uy));
    EXPECT_TRUE(v->White(20 - 2.5 * ux + 3 * uy, 50 - 2.5 * uy - 3 * ux));
    // Beyond E the head goes on, as wide as it is there.
    EXPECT_TRUE(v->Red(50 + 10 * ux, 20 + 10 * uy + 6));
  }
}

TEST(LinePreview, TheShadowIsADropShadowWhateverItsKind) {
  auto drop = red_line();
  drop->shadow = hard_shadow(1, 10);
  auto reference = line_view(*drop);
  // The line's middle (111, 108.5) moved 10 to the south-east is shadow, off the line.
  EXPECT_TRUE(reference->Dark(121, 118));
  // The same distance to the north-west stays white, which tells a moved shadow from a glow on
  // both sides.
  EXPECT_TRUE(reference->White(101, 98));
  for (uint8_t kind : {uint8_t(2), uint8_t(3), uint8_t(0), uint8_t(9)}) {
    auto l = red_line();
    l->shadow = hard_shadow(kind, 10);
    // With tolerance 0 the kinds must match the drop shadow pixel for pixel, the codes 0 and 9
    // included.
    EXPECT_TRUE(line_view(*l)->canvas->Same(*reference->canvas, 0)) << int(kind);
  }
  // Off, or without a record, nothing.
  auto off = red_line();
  off->shadow = hard_shadow(1, 10);
  // The record stays attached, so this checks the switch, and the comparison below shows that a
  // missing record draws the same.
  off->shadow->shd_using = false;
  EXPECT_TRUE(line_view(*off)->White(121, 118));
  EXPECT_TRUE(line_view(*red_line())->canvas->Same(*line_view(*off)->canvas, 0));
}

TEST(LinePreview, AGradientInUseStrokesInsteadOfTheColour) {
  auto l = red_line();
  l->pen_width = 6;
  l->pen_grad = rGradient::Create();
  // Equal colours at both ends make the probe independent of the gradient's direction.
  l->pen_grad->c1 = l->pen_grad->c2 = 0xFF00FF00;
  const double mx = cnLineW / 2.0, my = cnLineH / 2.0;
  EXPECT_TRUE(line_view(*l)->Red(mx, my));  // not in use: the colour
  l->pen_grad->used = 1;
  const rRGBA p = line_view(*l)->At(mx, my);
  EXPECT_TRUE(p.g > 180 && p.r < 90) << p;
}

// ---- shape ----

TEST(ShapePreview, TheBoxBySizeBorderAndShape) {
  struct rCase {
    const char* name;
    uint8_t kind;
    bool circle, border;
    double border_width;
    int32_t view;
    double width, height;
  } cases[] = {
      {"rectangle", SHAPE_KIND_RECTANGLE, false, false, 10, 280, 190, 190},
      {"10 px border", SHAPE_KIND_RECTANGLE, false, true, 10, 280, 185, 185},
      {"border off", SHAPE_KIND_RECTANGLE, false, false, 50, 280, 190, 190},
      {"ellipse", SHAPE_KIND_ELLIPSE, false, false, 0, 280, 190, 95},
      {"circle", SHAPE_KIND_ELLIPSE, true, false, 0, 280, 190, 190},
      {"star", SHAPE_KIND_STAR, false, false, 0, 280, 190, 190},
      {"tool hint view", SHAPE_KIND_RECTANGLE, false, false, 0, 96, 6, 6},
      {"border wider than the box", SHAPE_KIND_RECTANGLE, false, true, 1e9, 280, 280 - 30 - 5e8 - 60,
       280 - 30 - 5e8 - 60},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = red_shape(c.kind);
    s->shp_circl = c.circle;
    s->shp_usebo = c.border;
    s->shp_borsz = c.border_width;
    // A side is the view less 90 and less half the border, if it is in use: 280 - 90 - 10 / 2 =
    // 185. An ellipse that is no circle gets half that height, 95. A huge border gives a negative
    // side, which is returned as it is; the drawing has to treat it as no box.
    const rShapePreviewBox box = shape_preview_box(c.view, c.view, *s);
    EXPECT_DOUBLE_EQ(box.width, c.width);
    EXPECT_DOUBLE_EQ(box.height, c.height);
    EXPECT_DOUBLE_EQ(box.x, (c.view - c.width) / 2);
    EXPECT_DOUBLE_EQ(box.y, (c.view - c.height) / 2);
  }
  // Drawn: the 190 square from 45 to 235; the ellipse 95 high from 92.5.
  auto v = shape_view(*red_shape(SHAPE_KIND_RECTANGLE));
  // One pair lies just inside opposite corners of the box, the next line's points 2 pixels outside
  // its edges.
  EXPECT_TRUE(v->Red(46, 46) && v->Red(233, 233));
  EXPECT_TRUE(v->White(43, 140) && v->White(237, 140) && v->White(140, 43));
  auto e = red_shape(SHAPE_KIND_ELLIPSE);
  auto ev = shape_view(*e);
  EXPECT_TRUE(ev->Red(140, 95) && ev->Red(140, 185) && ev->Red(47, 140));
  EXPECT_TRUE(ev->White(140, 90) && ev->White(140, 190));
}

TEST(ShapePreview, NoBoxOrAnUnknownKindShowsThePatternAndTheFrameOnly) {
  struct rCase {
    const char* name;
    uint8_t kind;
    bool border;
    double border_width;
    int32_t view;
  } cases[] = {
      {"unknown kind", 9, false, 0, 280},
      {"no kind", SHAPE_KIND_NONE, false, 0, 280},
      {"view of 90", SHAPE_KIND_RECTANGLE, false, 0, 90},
      {"view of 40", SHAPE_KIND_STAR, false, 0, 40},
      {"border wider than the box", SHAPE_KIND_RECTANGLE, true, 1e9, 280},
      {"border not a number", SHAPE_KIND_RECTANGLE, true, std::numeric_limits<double>::quiet_NaN(), 60},
  };
  // The box vanishes in different ways: 90 - 90 is zero, 40 - 90 is negative, and a NaN border
  // makes the side NaN, for which a test such as "side <= 0" is false.
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = red_shape(c.kind);
    s->shp_usebo = c.border;
    s->shp_borsz = c.border_width;
    // The shadow is on so that one cast by a missing shape would spoil the pixel count.
    s->shadow = hard_shadow(1);
    auto v = shape_view(*s, c.view, c.view);
    EXPECT_TRUE(frame_only(*v));
  }
}

TEST(ShapePreview, AnOutlineShadowIsCastByTheOutlineAlone) {
  // The box is 45..235; the shadow lies 20 to the south-east.
  struct rCase {
    bool outline;
    bool inside_dark;
  } cases[] = {{false, true}, {true, false}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.outline);
    auto s = red_shape(SHAPE_KIND_RECTANGLE);
    s->shadow = hard_shadow(1);
    s->shadow->shd_sfout = c.outline;
    s->shadow->shd_sfosz = 6;
    auto v = shape_view(*s);
    // The shadow's right edge is at 255, so this point is dark whether the whole shape or just its
    // outline casts it.
    EXPECT_TRUE(v->Dark(254, 150)) << "under the right edge";
    // 245 lies right of the shape, which ends at 235, and 10 inside the shadow's edge. An outline
    // 6 wide does not reach it, so only a filled shadow darkens it.
    EXPECT_EQ(v->Dark(245, 150), c.inside_dark) << "inside the shadow";
    EXPECT_TRUE(v->Red(140, 140));
    EXPECT_TRUE(v->White(262, 150));
  }
}

TEST(ShapePreview, StarRadiiAndTheSquareBoxOfTheRadiusShapes) {
  struct rCase {
    int32_t longer, shorter;
  } cases[] = {{100, 40}, {60, 20}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.longer);
    auto s = red_shape(SHAPE_KIND_STAR);
    // Five points make ten vertices 36 degrees apart, long and short in turn. Five steps are 180
    // degrees, so a short vertex faces a long one and both radii can be read on the column x =
    // 140.
    s->shp_corns = 5;
    s->shp_angle = 18;  // a short point straight down, a long one straight up
    s->shp_rlong = c.longer;
    s->shp_rshrt = c.shorter;
    auto v = shape_view(*s);
    // Radii are percentages of half the box, 95: 100 puts the long tip at 45, and 40 puts the
    // short vertex at 140 + 38 = 178.
    const double up = 140 - 95 * c.longer / 100.0, down = 140 + 95 * c.shorter / 100.0;
    EXPECT_TRUE(v->Red(140, up + 4) && v->White(140, up - 4)) << "long radius";
    EXPECT_TRUE(v->Red(140, down - 3) && v->White(140, down + 3)) << "short radius";
  }
  // The box of a circle, polygon or star is square: the smaller side is the larger.
  for (uint8_t kind : {SHAPE_KIND_ELLIPSE, SHAPE_KIND_POLYGON, SHAPE_KIND_STAR}) {
    auto s = red_shape(kind);
    // Without this the ellipse's box would be 190 by 95, and the choice of side could matter.
    s->shp_circl = true;
    auto large = shape_view(*s);
    s->shp_small = true;
    EXPECT_TRUE(shape_view(*s)->canvas->Same(*large->canvas, 0)) << int(kind);
  }
}

TEST(ShapePreview, SidesAndPointsAreHeldToTheDialogRanges) {
  struct rCase {
    uint8_t kind;
    int32_t count, held;
  } cases[] = {
      {SHAPE_KIND_POLYGON, 1000000000, 20}, {SHAPE_KIND_POLYGON, 0, 3},  {SHAPE_KIND_POLYGON, -5, 3},
      {SHAPE_KIND_STAR, 0, 2},              {SHAPE_KIND_STAR, 1 << 30, 99},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.count);
    auto s = red_shape(c.kind);
    // Both counts are set because the kind decides which one is used.
    s->shp_sides = s->shp_corns = c.count;
    auto v = shape_view(*s);
    // The first view already holds its pixels, so the record can be reused for the picture with
    // the count in range.
    s->shp_sides = s->shp_corns = c.held;
    EXPECT_TRUE(v->canvas->Same(*shape_view(*s)->canvas, 0));
    // Guards the comparison: two views that both drew no shape would match as well.
    EXPECT_TRUE(v->Red(140, 140));
  }
}

// Records from any profile or document: every size of view, no crash, the frame drawn.
TEST(FigurePreviews, AnyRecordAtAnySizeDraws) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  auto l = red_line();
  l->pen_frarr = l->pen_toarr = true;
  auto s = red_shape(SHAPE_KIND_STAR);
  s->shp_usebo = true;
  s->shadow = hard_shadow(2);
  s->shadow->shd_sfout = true;
  l->shadow = hard_shadow(3);
  struct rRecordCase {
    // One row feeds several fields of both records at once, so a field added to either can share a
    // column here.
    double width, round, angle, shadow_size;
    int32_t arrow, count, percent;
    uint8_t kind;
  } records[] = {
      {0, 0, 0, 0, 0, 0, 0, 0},
      {1e9, 1e9, 1e9, 1e9, 1000000, 1000000000, 1000000, 9},
      {nan, nan, nan, nan, -7, -7, -7, SHAPE_KIND_POLYGON},
      {inf, -inf, inf, -inf, 2147483647, 2147483647, -2147483647 - 1, SHAPE_KIND_STAR},
      {-3, 10, 18, 3, 300, 5, 40, SHAPE_KIND_ELLIPSE},
  };
  for (const rRecordCase& r : records) {
    // The records are reused from row to row, so each field that varies has to be set again here,
    // or it would keep the previous row's value.
    l->pen_width = s->shp_borsz = r.width;
    l->pen_frasz = l->pen_toasz = r.arrow;
    l->shadow->shd_radix = l->shadow->shd_ofset = s->shadow->shd_radix = s->shadow->shd_sfosz = r.shadow_size;
    s->shp_round = r.round;
    s->shp_angle = r.angle;
    s->shp_sides = s->shp_corns = r.count;
    s->shp_rlong = s->shp_rshrt = r.percent;
    s->shp_kind = r.kind;
    for (int32_t size : {0, 1, 19, 40, 96, 300}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(r.kind) << " size " << size);
      // The canvas is at least one pixel wide and high, while the drawing below still receives the
      // real size, 0 included.
      rFigureView lv(std::max(size, 1), std::max(size, 1));
      draw_line_preview(lv.canvas->rs, lv.font, size, size, *l, cnFigureWhite);
      rFigureView sv(std::max(size, 1), std::max(size, 1));
      draw_shape_preview(sv.canvas->rs, sv.font, size, size, *s, cnFigureWhite);
      // At size 0 the probes would read row or column -1, outside the canvas; for 0 and 1 it is
      // enough that drawing returns.
      if (size > 1) {
        EXPECT_TRUE(lv.Dark(0, size - 1) && sv.Dark(size - 1, 0)) << "the frame";
      }
    }
  }
}

}  // namespace
