// The annotation and text previews by pixel probes: on a white pattern, with colours that
// tell the body, the pointer and the badge apart.
#include "tools/common/com_tool_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "capture/records/com_annot_attr.h"
#include "framework/core/zef_2D.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::rCanvas;
using zef_test::rRGBA;

constexpr uint8_t cnWhitePattern = 99;  // any code without a pattern paints white
constexpr int32_t cnW = 300, cnH = 250;
// Record colours, 0xAARRGGBB.
constexpr uint32_t cnBodyFill = 0xFF0000FF;    // blue
constexpr uint32_t cnBorder = 0xFF00FF00;      // green
constexpr uint32_t cnPointer = 0xFFFF0000;     // red
constexpr uint32_t cnBadgeFill = 0xFFFFFF00;   // yellow

bool near(const rRGBA& p, uint32_t argb, int tolerance = 40) {
  return std::abs(p.r - int((argb >> 16) & 0xFF)) <= tolerance && std::abs(p.g - int((argb >> 8) & 0xFF)) <= tolerance &&
         std::abs(p.b - int(argb & 0xFF)) <= tolerance;
}

// A plain annotation record: a blue rectangle without border, a red arrow, black text.
std::unique_ptr<rTAnnotAttr> plain_annotation() {
  auto a = rTAnnotAttr::Create();
  a->loc_lang = "en";
  a->loc_cntr = "US";
  a->shp_rcorn = false;
  a->shp_usebo = false;
  a->shp_bgclr = cnBodyFill;
  a->pen_color = cnPointer;
  a->cll_bgclr = cnPointer;
  a->cll_bouse = false;
  a->numbering.shape.shp_usebo = false;
  a->numbering.shape.shp_bgclr = cnBadgeFill;
  return a;
}

std::unique_ptr<rTTextAttr> plain_text() {
  auto a = rTTextAttr::Create();
  a->loc_lang = "en";
  a->loc_cntr = "US";
  a->shp_usebo = false;
  a->shp_bgclr = cnBodyFill;
  a->numbering.shape.shp_usebo = false;
  a->numbering.shape.shp_bgclr = cnBadgeFill;
  return a;
}

struct rPreview {
  std::unique_ptr<rCanvas> canvas;
  cFontWinTT font;
  rPreview(int32_t w, int32_t h) : canvas(std::make_unique<rCanvas>(w, h)) {}
  rRGBA At(int32_t x, int32_t y) { return canvas->At(x, y); }
};

std::unique_ptr<rPreview> annotation(const rTAnnotAttr& a, const std::string& sample = "Hi there",
                                     const std::string& number = "1", int32_t w = cnW, int32_t h = cnH) {
  auto p = std::make_unique<rPreview>(w, h);
  draw_annotation_preview(p->canvas->rs, p->font, w, h, a, cnWhitePattern, sample, number);
  return p;
}

std::unique_ptr<rPreview> text_sample(const rTTextAttr& a, const std::string& sample = "Hi there",
                                      const std::string& number = "1", int32_t w = cnW, int32_t h = cnH) {
  auto p = std::make_unique<rPreview>(w, h);
  draw_text_preview(p->canvas->rs, p->font, w, h, a, cnWhitePattern, sample, number);
  return p;
}

// The bounding box of the pixels near a colour; empty (x1 > x2) when none.
struct rBox {
  int32_t x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  bool Empty() const { return x1 > x2; }
  double Cx() const { return (x1 + x2 + 1) / 2.0; }
  double Cy() const { return (y1 + y2 + 1) / 2.0; }
};
rBox box_of(rPreview& p, uint32_t argb, int tolerance = 10) {
  rBox box;
  const int32_t w = p.canvas->bitmap->Width(), h = p.canvas->bitmap->Height();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (near(p.At(x, y), argb, tolerance)) {
        box.x1 = std::min(box.x1, x), box.x2 = std::max(box.x2, x);
        box.y1 = std::min(box.y1, y), box.y2 = std::max(box.y2, y);
      }
  return box;
}

TEST(ToolPreview, AnEmptySampleShowsTheDefaultText) {
  auto a = plain_annotation();
  auto t = plain_text();
  EXPECT_TRUE(annotation(*a, "")->canvas->Same(*annotation(*a, "Sample Annotation|Hello World !|... third line of text.")->canvas, 0));
  EXPECT_FALSE(annotation(*a, "")->canvas->Same(*annotation(*a, "Other")->canvas, 0));
  EXPECT_TRUE(text_sample(*t, "")->canvas->Same(*text_sample(*t, "Sample Text|Hello World !|... third line of text.")->canvas, 0));
  // Three lines: the body is taller than that of one line.
  EXPECT_GT(box_of(*text_sample(*t, ""), cnBodyFill).y2 - box_of(*text_sample(*t, ""), cnBodyFill).y1,
            2 * (box_of(*text_sample(*t, "One"), cnBodyFill).y2 - box_of(*text_sample(*t, "One"), cnBodyFill).y1));
}

TEST(ToolPreview, ASampleWiderThanTheViewIsFittedWithTwentyPixelMargins) {
  const std::string wide = "A sample line that is far wider than the view can show at its size";
  auto a = plain_annotation();
  a->cll_kind = CALLOUT_THINK;  // no pointer: the body alone
  auto t = plain_text();
  for (auto* p : {annotation(*a, wide).release(), text_sample(*t, wide).release()}) {
    std::unique_ptr<rPreview> kept(p);
    const rBox body = box_of(*p, cnBodyFill);
    ASSERT_FALSE(body.Empty());
    EXPECT_NEAR(body.x1, 20, 1);
    EXPECT_NEAR(body.x2, cnW - 21, 1);
    EXPECT_GE(body.y1, 20);
    EXPECT_LE(body.y2, cnH - 21);
    // The frame still runs along the bitmap's edge.
    for (int32_t y : {0, cnH / 2, cnH - 1}) {
      EXPECT_TRUE(near(p->At(0, y), 0xFF000000, 10)) << y;
      EXPECT_TRUE(near(p->At(cnW - 1, y), 0xFF000000, 10)) << y;
    }
    for (int32_t x : {0, cnW / 2, cnW - 1}) {
      EXPECT_TRUE(near(p->At(x, 0), 0xFF000000, 10)) << x;
      EXPECT_TRUE(near(p->At(x, cnH - 1), 0xFF000000, 10)) << x;
    }
    EXPECT_TRUE(near(p->At(1, cnH / 2), 0xFFFFFFFF, 10));
  }
  // A sample that fits is drawn at its size, about the body centre.
  a->shp_kind = SHAPE_KIND_RECTANGLE;
  auto small = annotation(*a, "Hi");
  const rBox body = box_of(*small, cnBodyFill);
  EXPECT_NEAR(body.Cx(), cnW / 2.0, 1.5);
  EXPECT_NEAR(body.Cy(), cnH / 4.0, 1.5);
}

TEST(ToolPreview, TheArrowTipIsOnTheTargetAlsoForALineShorterThanItsHead) {
  struct rCase {
    const char* name;
    double shift_x, shift_y;  // of the pointer's start from the body centre
  };
  const rCase cases[] = {
      {"a long line", 0, 0},
      // The start 8 pixels up and right of the target, inside the head's 18 pixels.
      {"a line shorter than the head", 10 + 8 - cnW / 2.0, cnH - 10 - 8 - cnH / 4.0},
  };
  for (const rCase& c : cases) {
    auto a = plain_annotation();
    a->shp_kind = SHAPE_KIND_NONE;
    a->cll_toshx = c.shift_x;
    a->cll_toshy = c.shift_y;
    auto p = annotation(*a);
    const int32_t tx = 10, ty = cnH - 10;
    // Along the line 5 pixels back from the target the head is about 5 pixels wide; past
    // the target there is nothing.
    const double back = c.shift_x != 0 ? 5 * std::sqrt(0.5) : 0;
    const double lx = c.shift_x != 0 ? back : 5 * (cnW / 2.0 - tx) / std::hypot(cnW / 2.0 - tx, cnH / 4.0 - ty);
    const double ly = c.shift_x != 0 ? -back : 5 * (cnH / 4.0 - ty) / std::hypot(cnW / 2.0 - tx, cnH / 4.0 - ty);
    EXPECT_TRUE(near(p->At(int32_t(std::lround(tx + lx)), int32_t(std::lround(ty + ly))), cnPointer, 60)) << c.name;
    EXPECT_TRUE(near(p->At(int32_t(std::lround(tx - lx)), int32_t(std::lround(ty - ly))), 0xFFFFFFFF, 10)) << c.name;
    // The head is 6 x 3 = 18 pixels wide: 8 pixels back from the tip it spans sideways.
    const double ux = std::sqrt(0.5), uy = -std::sqrt(0.5);  // towards the start for the short line
    if (c.shift_x != 0) {
      const double bx = tx + 8 * ux, by = ty + 8 * uy;
      EXPECT_TRUE(near(p->At(int32_t(bx + 4 * ux + 4 * uy), int32_t(by + 4 * uy - 4 * ux)), cnPointer, 90)) << c.name;
    }
  }
}

// The TALK wedge's edge between the target and its first base point, probed 3 pixels off
// its middle towards where the curve bows it.
TEST(ToolPreview, TheTalkWedgeIsATriangleAtCurveZeroAndBowsWithTheCurve) {
  auto a = plain_annotation();
  a->cll_kind = CALLOUT_TALK;
  a->shp_kind = SHAPE_KIND_NONE;
  const double px = cnW / 2.0, py = cnH / 4.0, tx = 10, ty = cnH - 10;
  double b1x, b1y;
  polar_to_xy(px, py, vector_angle(tx, ty, px, py), a->cll_lwide, b1x, b1y);
  const double mx = (tx + b1x) / 2, my = (ty + b1y) / 2;
  double kx, ky;
  polar_to_xy(mx, my, vector_angle(tx, ty, b1x, b1y), -10, kx, ky);
  const double ux = (kx - mx) / 10, uy = (ky - my) / 10;
  const auto probe = [&](double curve, double distance) {
    a->cll_curve = curve;
    auto p = annotation(*a);
    return near(p->At(int32_t(std::lround(mx + distance * ux)), int32_t(std::lround(my + distance * uy))), cnPointer, 60);
  };
  // Straight: one side of the edge is inside, the other outside.
  EXPECT_NE(probe(0, 3), probe(0, -3));
  // Bowed by 10 the edge moves 5 pixels: the probe 3 pixels towards the bow changes side.
  EXPECT_NE(probe(10, 3), probe(0, 3));
  // The probe on the other side keeps its side.
  EXPECT_EQ(probe(10, -3), probe(0, -3));
  // The wedge's inside near the start.
  a->cll_curve = 0;
  auto p = annotation(*a);
  EXPECT_TRUE(near(p->At(int32_t((px + tx) / 2), int32_t((py + ty) / 2)), cnPointer, 60));
}

// Merged, the pointer and the body are one outline: the body's border does not cross the
// wedge where they meet.
TEST(ToolPreview, AMergedTalkPointerIsOneOutlineWithTheBody) {
  auto a = plain_annotation();
  a->cll_kind = CALLOUT_TALK;
  a->shp_usebo = true;
  a->shp_boclr = cnBorder;
  a->shp_borsz = 3;
  auto apart = annotation(*a);
  // Along the line from the body centre to the target, the first border pixel below the body.
  const double px = cnW / 2.0, py = cnH / 4.0, tx = 10, ty = cnH - 10;
  int32_t bx = -1, by = -1;
  for (double s = 0; s <= 1; s += 0.002) {
    const int32_t x = int32_t(std::lround(px + (tx - px) * s)), y = int32_t(std::lround(py + (ty - py) * s));
    if (y > py + 5 && near(apart->At(x, y), cnBorder, 30)) {
      bx = x, by = y;
      break;
    }
  }
  ASSERT_GE(bx, 0) << "the border crosses the wedge when apart";
  a->cll_lcomb = true;
  auto merged = annotation(*a);
  EXPECT_TRUE(near(merged->At(bx, by), cnBodyFill, 30)) << bx << "," << by;
  // The union is drawn with the body's style: the wedge is blue inside, green at its edge.
  EXPECT_TRUE(near(merged->At(int32_t((px + tx) / 2), int32_t((py + ty) / 2)), cnBodyFill, 30));
  EXPECT_TRUE(box_of(*merged, cnPointer, 30).Empty()) << "no part keeps the pointer's own fill";
}

TEST(ToolPreview, NumberOnlyShowsTheBadgeAloneOnTheBodyCentreOrTheViewCentre) {
  auto a = plain_annotation();
  a->txt_jnumb = true;
  a->numbering.num_using = true;
  a->cll_kind = CALLOUT_THINK;
  auto p = annotation(*a);
  const rBox badge = box_of(*p, cnBadgeFill);
  ASSERT_FALSE(badge.Empty());
  EXPECT_NEAR(badge.Cx(), cnW / 2.0, 1.5);
  EXPECT_NEAR(badge.Cy(), cnH / 4.0, 1.5);
  EXPECT_TRUE(box_of(*p, cnBodyFill).Empty());

  auto t = plain_text();
  t->txt_jnumb = true;
  t->numbering.num_using = true;
  auto q = text_sample(*t);
  const rBox centred = box_of(*q, cnBadgeFill);
  EXPECT_NEAR(centred.Cx(), cnW / 2.0, 1.5);
  EXPECT_NEAR(centred.Cy(), cnH / 2.0, 1.5);
  EXPECT_TRUE(box_of(*q, cnBodyFill).Empty());
}

TEST(ToolPreview, AnAutomaticNumberThatIsNoNumberShowsTwo) {
  auto t = plain_text();
  t->txt_jnumb = true;
  t->numbering.num_using = true;
  auto two = text_sample(*t, "", "2");
  for (const char* number : {"0", "abc", ""}) EXPECT_TRUE(text_sample(*t, "", number)->canvas->Same(*two->canvas, 0)) << number;
  EXPECT_FALSE(text_sample(*t, "", "7")->canvas->Same(*two->canvas, 0));
  t->numbering.num_auto = false;
  t->numbering.num_cust = "7";
  EXPECT_TRUE(text_sample(*t, "", "2")->canvas->Same(*text_sample(*t, "", "")->canvas, 0));
}

TEST(ToolPreview, TheBadgeIgnoresItsSmallSwitch) {
  for (uint8_t kind : {SHAPE_KIND_ELLIPSE, SHAPE_KIND_POLYGON, SHAPE_KIND_STAR}) {
    auto t = plain_text();
    t->txt_jnumb = true;
    t->numbering.num_using = true;
    t->numbering.shape.shp_kind = kind;
    t->numbering.shape.shp_circl = true;
    auto large = text_sample(*t, "", "123456");
    t->numbering.shape.shp_small = true;
    EXPECT_TRUE(text_sample(*t, "", "123456")->canvas->Same(*large->canvas, 0)) << int(kind);
  }
}

// The body's star is the canvas's: at the start angle of 18 degrees a short point lies
// straight down and a long one straight up.
TEST(ToolPreview, AStarBodyStandsAsOnTheCanvas) {
  auto t = plain_text();
  t->shp_using = true;
  t->shp_kind = SHAPE_KIND_STAR;
  t->shp_angle = 18;
  t->shp_corns = 5;
  auto p = text_sample(*t, "Hi");
  const rBox body = box_of(*p, cnBodyFill);
  ASSERT_FALSE(body.Empty());
  for (int32_t x = body.x1; x <= body.x2; ++x) {
    if (near(p->At(x, body.y1), cnBodyFill, 10)) {
      EXPECT_NEAR(x, body.Cx(), 3) << "the top tip";
    }
  }
}

TEST(ToolPreview, BadgePositionsAroundTheBody) {
  struct rCase {
    uint8_t h, v;
  };
  const rCase cases[] = {
      {ALIGN_LEFT, ALIGN_TOP},    {ALIGN_CENTER, ALIGN_TOP},    {ALIGN_RIGHT, ALIGN_TOP},
      {ALIGN_LEFT, ALIGN_CENTER}, {ALIGN_RIGHT, ALIGN_CENTER},  {ALIGN_LEFT, ALIGN_BOTTOM},
      {ALIGN_CENTER, ALIGN_CENTER}, {ALIGN_RIGHT, ALIGN_BOTTOM},
  };
  for (const rCase& c : cases) {
    auto t = plain_text();
    t->numbering.num_using = true;
    t->numbering.num_alhor = c.h;
    t->numbering.num_alver = c.v;
    t->numbering.shape.shp_kind = SHAPE_KIND_RECTANGLE;
    auto p = text_sample(*t, "Hi there|and more");
    const rBox body = box_of(*p, cnBodyFill), badge = box_of(*p, cnBadgeFill);
    ASSERT_FALSE(body.Empty() || badge.Empty());
    const double inset = t->txt_padng - t->numbering.txt_dilat;
    const std::string name = std::to_string(c.h) + "/" + std::to_string(c.v);
    if (c.h == ALIGN_LEFT)
      EXPECT_NEAR(badge.x2 + 1, body.x1 + inset, 1.5) << name;
    else if (c.h == ALIGN_CENTER)
      EXPECT_NEAR(badge.Cx(), body.Cx(), 1.5) << name;
    else
      EXPECT_NEAR(badge.x1, body.x2 + 1 - inset, 1.5) << name;
    if (c.v == ALIGN_CENTER && c.h != ALIGN_CENTER)
      EXPECT_NEAR(badge.Cy(), body.Cy(), 1.5) << name;
    else if (c.v == ALIGN_TOP)
      EXPECT_NEAR(badge.y2 + 1, body.y1 + inset, 1.5) << name;
    else
      EXPECT_NEAR(badge.y1, body.y2 + 1 - inset, 1.5) << name;
  }
}

TEST(ToolPreview, TheTextToolsShapeIsDrawnOnlyWhenUsedAndKeepsItsAlpha) {
  auto t = plain_text();
  EXPECT_FALSE(box_of(*text_sample(*t), cnBodyFill).Empty());
  t->shp_using = false;
  EXPECT_TRUE(box_of(*text_sample(*t), cnBodyFill).Empty());
  // Half-transparent blue over white is light blue; the annotation's body is drawn opaque.
  t->shp_using = true;
  t->shp_bgclr = 0x800000FF;
  auto p = text_sample(*t);
  EXPECT_TRUE(near(p->At(cnW / 2, cnH / 2 - 1 - 12), 0xFF7F7FFF, 12) || near(p->At(cnW / 2 - 40, cnH / 2), 0xFF7F7FFF, 12));
  auto a = plain_annotation();
  a->shp_bgclr = 0x800000FF;
  a->cll_kind = CALLOUT_THINK;
  EXPECT_FALSE(box_of(*annotation(*a), cnBodyFill).Empty());
}

// Number-only with a merged TALK pointer and no badge shape: the recording ends with the
// badge step and the pointer is drawn alone with its own fill.
TEST(ToolPreview, NumberOnlyWithAMergedPointerAndNoBadgeDrawsThePointer) {
  for (bool badge : {false, true}) {
    auto a = plain_annotation();
    a->txt_jnumb = true;
    a->cll_kind = CALLOUT_TALK;
    a->cll_lcomb = true;
    a->numbering.num_using = badge;
    auto p = annotation(*a);
    const double px = cnW / 2.0, py = cnH / 4.0, tx = 10, ty = cnH - 10;
    const rRGBA mid = p->At(int32_t((px + tx) / 2), int32_t((py + ty) / 2));
    // Alone with its own red; merged with the badge in the badge's yellow.
    EXPECT_TRUE(near(mid, badge ? cnBadgeFill : cnPointer, 30)) << badge;
  }
}

TEST(ToolPreview, TinyViewsAndExtremeValuesDraw) {
  auto a = plain_annotation();
  a->txt_fsize = 100000;
  a->txt_padng = -1e300;
  a->txt_spcng = std::nan("");
  a->shp_sides = -5;
  a->shp_corns = 1000000;
  a->pen_arrsz = 0;
  a->cll_kind = CALLOUT_TALK;
  a->cll_lcomb = true;
  a->cll_curve = 1e308;
  a->numbering.num_using = true;
  a->numbering.txt_fsize = 0;
  for (int32_t side : {1, 2, 40, 96}) {
    auto p = annotation(*a, "x", "1", side, side);
    if (side > 2) {
      EXPECT_TRUE(near(p->At(0, 0), 0xFF000000, 10)) << side;
    }
  }
  auto t = plain_text();
  t->txt_fsize = -3;
  t->shp_kind = 200;
  t->numbering.num_using = true;
  t->numbering.num_alhor = 250;
  auto q = text_sample(*t, "|||", "", 96, 96);
  EXPECT_TRUE(near(q->At(95, 95), 0xFF000000, 10));
}

}  // namespace
