// How the objects of a composition are drawn, in the canvas build (with hit areas, shadows
// limited by the zoom) and the output build: probed by pixels and hit tests, and every kind
// together against golden pictures.
#include "composer/scenes/com_object_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "composer/model/com_capture.h"
#include "tools/common/com_arrow_head.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "support/zef_test.h"
#include "support/zef_test_golden.h"
#include "tests/elements/zef_test_canvas.h"
#include "tools/common/com_callout_tail.h"

namespace {

constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// A transparent picture, a scene font, the drawing pair and scene settings of its own.
class ObjectDrawing : public ::testing::Test {
protected:
  ObjectDrawing() : canvas(240, 180) { scene.df_bckclr = 0xFFFFFFFFu; }

  rObjectDrawing Drawing(bool on_canvas = true, double zoom = 100) {
    return {.rs = &canvas.rs,
            .canvas = on_canvas,
            .zoom = zoom,
            .scene = &scene,
            .font = &font,
            .pair_surface = &pair_surface,
            .pair_renderer = &pair_renderer};
  }
  void Draw(rCapEntry& e, bool on_canvas = true, double zoom = 100) { capture_draw_entry(Drawing(on_canvas, zoom), e); }
  // Draws `mine` on the fixture's canvas and `theirs` on `other` (set up another way) and
  // expects the same pixels.
  void ExpectSamePixels(rCapEntry& mine, zef_test::Canvas& other, rCapEntry& theirs) {
    Draw(mine);
    rObjectDrawing d = Drawing();
    d.rs = &other.rs;
    capture_draw_entry(d, theirs);
    for (int32_t y = 0; y < 180; ++y)
      ASSERT_EQ(0, std::memcmp(canvas.bitmap.ScanLine(y), other.bitmap.ScanLine(y), 240 * 4)) << "row " << y;
  }
  int Alpha(double x, double y) { return canvas.Alpha(int32_t(x), int32_t(y)); }
  static bool Hit(const std::unique_ptr<cHitTest>& hit, double x, double y) {
    return hit && hit->HitAtF(x, y) != 0;
  }

  zef_test::Canvas canvas;
  rComposition scene;
  cFontWinTT font;
  cSurfaceBitmap pair_surface;
  cRendererSurface pair_renderer;
};

std::unique_ptr<cComplexText> laid_out(cRendererSurface& rs, cFont& font, const std::string& text, int32_t size) {
  font.Select("Arial", TEXT_BOLD, size);
  // Every run needs a script face; "Xxxx" serves every script without its own.
  font.AddScriptFace("Xxxx", "Arial");
  rs.SetFont(&font);
  auto rich = std::make_unique<cComplexText>();
  EXPECT_TRUE(rich->OpenText(text));
  EXPECT_TRUE(rich->Format(&rs, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, false));
  EXPECT_TRUE(rich->Layout(0));
  return rich;
}

void box(rCapEntry& e, uint8_t kind, double x, double y, double w, double h) {
  e.kind = kind;
  e.offs_x = x, e.offs_y = y, e.dims_dx = w, e.dims_dy = h;
}

// Two drawings' hit tests: the same mask place, bytes and recorded box.
void expect_same_hits(const std::unique_ptr<cHitTest>& a, const std::unique_ptr<cHitTest>& b) {
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->MaskX(), b->MaskX());
  EXPECT_EQ(a->MaskY(), b->MaskY());
  EXPECT_EQ(zef_test::mask_bytes(a->MaskPixels()), zef_test::mask_bytes(b->MaskPixels()));
  const rRectI &ra = a->RecordedBox(), &rb = b->RecordedBox();
  EXPECT_TRUE(ra.x1 == rb.x1 && ra.y1 == rb.y1 && ra.x2 == rb.x2 && ra.y2 == rb.y2);
}

// A callout body at (60, 20, 100, 50) pointing from its bottom middle at (lnfr).
void callout(rCapEntry& e, uint8_t kind, double tx, double ty) {
  box(e, CAP_ANNOT, 60, 20, 100, 50);
  e.tool_annot = rTAnnotAttr::Create();
  rTAnnotAttr& a = *e.tool_annot;
  a.cll_kind = kind;
  a.shp_rcorn = false;
  a.shp_usebo = true;
  a.shp_borsz = 4;
  a.shp_boclr = 0xFFFF0000u;
  a.shp_bgclr = 0xFF00FF00u;
  a.cll_bgclr = 0xFF00FF00u;
  a.pen_color = 0xFFFF0000u;
  a.pen_width = 4;
  e.lnto_x = 110, e.lnto_y = 60;
  e.lnfr_x = tx, e.lnfr_y = ty;
}

// ---- pointers and lines ----

TEST_F(ObjectDrawing, LineHeadsHaveTheirTipOnTheirEnd) {
  struct rCase {
    const char* name;
    double fx, fy, tx, ty;
    bool from_head, to_head;
  };
  // Size 300: s = 3, a head 24 long; the short line is below 6 s = 18.
  const rCase cases[] = {
      {"from end, long", 40, 90, 200, 90, true, false},
      {"to end, long", 40, 90, 200, 90, false, true},
      {"both ends, slanted", 50, 40, 190, 150, true, true},
      {"from end, short line", 100, 90, 112, 90, true, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.rs.Clear(0);
    rCapEntry e;
    e.kind = CAP_LINE;
    e.lnfr_x = c.fx, e.lnfr_y = c.fy, e.lnto_x = c.tx, e.lnto_y = c.ty;
    e.tool_line = rTLineAttr::Create();
    e.tool_line->pen_width = 2;
    e.tool_line->pen_frarr = c.from_head;
    e.tool_line->pen_toarr = c.to_head;
    Draw(e);
    const double len = std::hypot(c.tx - c.fx, c.ty - c.fy);
    const double ux = (c.tx - c.fx) / len, uy = (c.ty - c.fy) / len;
    // Each head: painted just inside its end and 3 across 14 back (the head is 18 wide 24
    // back, the line 2), nothing beyond the tip.
    const auto expect_head = [&](double ex, double ey, double dx, double dy, bool head) {
      EXPECT_GT(Alpha(ex + 1.5 * dx, ey + 1.5 * dy), 100) << "inside the tip " << ex << ", " << ey;
      if (head) {
        EXPECT_EQ(Alpha(ex - 2.5 * dx, ey - 2.5 * dy), 0) << "beyond the tip " << ex << ", " << ey;
      }
      const double bx = ex + 14 * dx - 3 * dy, by = ey + 14 * dy + 3 * dx;
      if (len >= 18) {
        EXPECT_EQ(Alpha(bx, by) > 100, head) << "across the head " << ex << ", " << ey;
      }
    };
    expect_head(c.fx, c.fy, ux, uy, c.from_head);
    expect_head(c.tx, c.ty, -ux, -uy, c.to_head);
    EXPECT_TRUE(Hit(e.hit_pointer, (c.fx + c.tx) / 2, (c.fy + c.ty) / 2));
  }
}

TEST_F(ObjectDrawing, CalloutPointersByKind) {
  struct rCase {
    const char* name;
    uint8_t kind;
    bool pointer;
  };
  const rCase cases[] = {
      {"arrow", CALLOUT_ARROW, true},     {"talk", CALLOUT_TALK, true},      {"think", CALLOUT_THINK, false},
      {"over left", CALLOUT_OVER_L, false}, {"under right", CALLOUT_UNDER_R, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.rs.Clear(0);
    rCapEntry e;
    callout(e, c.kind, 20, 160);
    Draw(e);
    // Halfway from the body's bottom to the target lies only the pointer; the body always.
    EXPECT_EQ(Alpha(65, 110) > 100, c.pointer);
    EXPECT_EQ(Hit(e.hit_pointer, 65, 110), c.pointer);
    EXPECT_GT(Alpha(100, 40), 200);
    EXPECT_TRUE(Hit(e.hit_body, 100, 40));
    EXPECT_FALSE(Hit(e.hit_body, 65, 110));
  }
  // The arrow's head ends on the target, whether its line is long or too short for it.
  for (double ty : {160.0, 72.0}) {
    canvas.rs.Clear(0);
    rCapEntry e;
    callout(e, CALLOUT_ARROW, 110, ty);
    e.tool_annot->pen_arrsz = 300;
    Draw(e);
    EXPECT_GT(Alpha(110, ty - 1.5), 100) << ty;
    EXPECT_EQ(Alpha(110, ty + 2.5), 0) << ty;
  }
}

// A callout's fills and strokes are walked once for their box, paint and hit mask: the
// pixels, both hit masks and their recorded boxes are those of walking each again, for
// every kind, rounded and square, on whole pixels and off them, thin and thick pens.
TEST_F(ObjectDrawing, CalloutsWalkedOnceDrawAsWalkedAgain) {
  struct rCase {
    const char* name;
    uint8_t kind;
    bool merged, rounded;
    double pen, shift;
  };
  const rCase cases[] = {
      {"arrow, rounded", CALLOUT_ARROW, false, true, 2, 0},
      {"arrow, rounded, off pixels", CALLOUT_ARROW, false, true, 3, 0.35},
      {"arrow, square", CALLOUT_ARROW, false, false, 4, 0.5},
      {"talk, rounded", CALLOUT_TALK, false, true, 2, 0.25},
      {"talk, merged", CALLOUT_TALK, true, true, 1, 0},
      {"talk, merged, square", CALLOUT_TALK, true, false, 5, 0.5},
      {"think", CALLOUT_THINK, false, true, 2, 0},
      {"over left", CALLOUT_OVER_L, false, true, 7, 0.75},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    zef_test::Canvas again(240, 180);
    canvas.rs.Clear(0);
    rCapEntry once_entry, again_entry;
    for (rCapEntry* e : {&once_entry, &again_entry}) {
      callout(*e, c.kind, 20 + c.shift, 160);
      e->offs_x += c.shift, e->offs_y += c.shift;
      rTAnnotAttr& a = *e->tool_annot;
      a.cll_lcomb = c.merged;
      a.shp_rcorn = c.rounded;
      a.shp_borsz = a.pen_width = c.pen;
    }
    canvas.rs.WalkSourcesOnce(true);
    again.rs.WalkSourcesOnce(false);
    ExpectSamePixels(once_entry, again, again_entry);
    if (HasFatalFailure()) return;
    expect_same_hits(once_entry.hit_body, again_entry.hit_body);
    expect_same_hits(once_entry.hit_pointer, again_entry.hit_pointer);
  }
}

// A shape's styled pass paints the sweeps its hit pass kept: the pixels, the hit mask and
// its recorded box are those of sweeping every paint, for every kind of shape, with and
// without a border, thin and thick pens, on whole pixels and off them, opaque and
// translucent, with a drop shadow and a shadow drawn from the outline.
TEST_F(ObjectDrawing, ShapesKeptSweepsDrawAsSweptAgain) {
  struct rCase {
    const char* name;
    uint8_t kind;
    bool rounded, border;
    double pen, shift;
    uint32_t fill;
    int shadow;  // 0 none, 1 dropped, 2 from the outline
  };
  const rCase cases[] = {
      {"ellipse", SHAPE_KIND_ELLIPSE, false, true, 2, 0, 0x64FFFF00u, 0},
      {"ellipse off pixels, opaque", SHAPE_KIND_ELLIPSE, false, true, 3, 0.35, 0xFF2040C0u, 0},
      {"ellipse without a border", SHAPE_KIND_ELLIPSE, false, false, 2, 0.5, 0x64FFFF00u, 0},
      {"star", SHAPE_KIND_STAR, false, true, 2, 0, 0x64FFFF00u, 0},
      {"star, thick pen, off pixels", SHAPE_KIND_STAR, false, true, 7, 0.25, 0x64FFFF00u, 0},
      {"polygon, thin pen", SHAPE_KIND_POLYGON, false, true, 1, 0.75, 0x64FFFF00u, 0},
      {"rounded rectangle", SHAPE_KIND_RECTANGLE, true, true, 2, 0.5, 0x64FFFF00u, 0},
      {"rectangle off pixels", SHAPE_KIND_RECTANGLE, false, true, 2.5, 0.3, 0x64FFFF00u, 0},
      {"star with a drop shadow", SHAPE_KIND_STAR, false, true, 2, 0.5, 0x64FFFF00u, 1},
      {"ellipse with a shadow from its outline", SHAPE_KIND_ELLIPSE, false, true, 2, 0, 0xFF2040C0u, 2},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    zef_test::Canvas again(240, 180);
    canvas.rs.Clear(0);
    rCapEntry kept_entry, again_entry;
    for (rCapEntry* e : {&kept_entry, &again_entry}) {
      box(*e, CAP_SHAPE, 40 + c.shift, 30 + c.shift, 150, 100);
      e->tool_shape = rTShapeAttr::Create();
      rTShapeAttr& s = *e->tool_shape;
      s.shp_kind = c.kind;
      s.shp_rcorn = c.rounded;
      s.shp_usebo = c.border;
      s.shp_borsz = c.pen;
      s.shp_bgclr = c.fill;
      if (c.shadow) {
        s.shadow = rShadowAttr::Create();
        s.shadow->shd_using = true;
        s.shadow->shd_sfout = c.shadow == 2;
      }
    }
    canvas.rs.KeepSweeps(true);
    again.rs.KeepSweeps(false);
    ExpectSamePixels(kept_entry, again, again_entry);
    if (HasFatalFailure()) return;
    expect_same_hits(kept_entry.hit_body, again_entry.hit_body);
  }
}

TEST_F(ObjectDrawing, TalkTailIsATriangleOrBowed) {
  // From B (100, 100) to T (100, 20): the base runs along x, L 15 to one side, R 15 to the other.
  const rCalloutTail flat = callout_tail(100, 100, 100, 20, 15, 15, 0);
  EXPECT_FALSE(flat.curved);
  EXPECT_NEAR(std::fabs(flat.lx - flat.rx), 30, 1e-9);
  EXPECT_NEAR(flat.ly, 100, 1e-9);
  EXPECT_NEAR(flat.ry, 100, 1e-9);
  const rCalloutTail bowed = callout_tail(100, 100, 100, 20, 15, 15, 10);
  ASSERT_TRUE(bowed.curved);
  // Each control lies 10 from its side's midpoint, across the side.
  const double mx = (bowed.lx + 100) / 2, my = (bowed.ly + 20) / 2;
  EXPECT_NEAR(std::hypot(bowed.clx - mx, bowed.cly - my), 10, 1e-9);
  EXPECT_NEAR((bowed.clx - mx) * (100 - bowed.lx) + (bowed.cly - my) * (20 - bowed.ly), 0, 1e-9);

  // Drawn: a point 4 toward the control from the side's midpoint changes sides once bowed.
  const double px = mx + 0.4 * (bowed.clx - mx), py = my + 0.4 * (bowed.cly - my);
  bool filled[2];
  for (int i = 0; i < 2; ++i) {
    canvas.rs.Clear(0);
    canvas.rs.NoPen();
    canvas.rs.SetFillColor(0xFF0000FFu);
    draw_callout_tail(canvas.rs, i == 0 ? flat : bowed, nullptr);
    filled[i] = Alpha(px, py) > 128;
    EXPECT_GT(Alpha(100, 90), 200);  // the inside near the base
  }
  EXPECT_NE(filled[0], filled[1]);
}

TEST_F(ObjectDrawing, MergedTalkHasOneOutline) {
  // The body's bottom border at (110, 68) runs across the tail: merged, the outline goes
  // round both and the tail's fill lies there; separate, the border crosses it.
  for (bool merged : {true, false}) {
    SCOPED_TRACE(merged ? "merged" : "separate");
    canvas.rs.Clear(0);
    rCapEntry e;
    callout(e, CALLOUT_TALK, 110, 160);
    e.tool_annot->cll_lcomb = merged;
    Draw(e);
    const zef_test::rRGBA seam = zef_test::pixel_at(canvas.bitmap, 110, 69);
    EXPECT_EQ(seam.g > 200 && seam.r < 60, merged) << seam;
    EXPECT_TRUE(Hit(e.hit_pointer, 110, 120));
    EXPECT_TRUE(Hit(e.hit_body, 100, 40));
    // Merged, the outline still runs along the tail's sides.
    EXPECT_GT(Alpha(110, 150), 100);
  }
}

TEST_F(ObjectDrawing, NumberOnlyCalloutKeepsTheTailHitAndTheBadge) {
  rCapEntry e;
  callout(e, CALLOUT_TALK, 110, 160);
  rTAnnotAttr& a = *e.tool_annot;
  a.cll_lcomb = true;
  a.txt_jnumb = true;
  a.numbering.num_using = true;
  a.numbering.shape.shp_bgclr = 0xFF0000FFu;
  e.num_x = 150, e.num_y = 10, e.num_dx = 30, e.num_dy = 30;
  Draw(e);
  EXPECT_TRUE(Hit(e.hit_pointer, 110, 120));
  EXPECT_LE(Alpha(110, 120), 1);  // recorded, never painted
  EXPECT_LE(Alpha(100, 40), 1);   // no body
  EXPECT_GT(Alpha(165, 25), 200);  // the badge
  EXPECT_TRUE(Hit(e.hit_body, 165, 25));
}

TEST_F(ObjectDrawing, BadgeWithoutShapeIsHitByItsText) {
  for (bool shape : {true, false}) {
    SCOPED_TRACE(shape ? "with shape" : "text only");
    canvas.rs.Clear(0);
    rCapEntry e;
    box(e, CAP_TEXT, 20, 20, 120, 60);
    e.tool_text = rTTextAttr::Create();
    rTTextAttr& a = *e.tool_text;
    a.txt_jnumb = true;
    a.numbering.num_using = true;
    a.numbering.num_shuse = shape;
    a.numbering.shape.shp_kind = SHAPE_KIND_RECTANGLE;
    a.numbering.txt_fface = "Arial";
    a.numbering.txt_fsize = 60;
    a.numbering.txt_padng = 0;
    e.num_layout = laid_out(canvas.rs, font, "I", 60);
    e.num_x = 100, e.num_y = 40, e.num_dx = 60, e.num_dy = 80;
    canvas.rs.Clear(0);
    Draw(e);
    // The stem of the "I" lies some pixels right of the badge's left edge; the far corner
    // of the badge box is off the glyph.
    int stem = -1;
    for (int x = 100; x < 160 && stem < 0; ++x) {
      if (zef_test::pixel_at(canvas.bitmap, x, 80).r < 60 && Alpha(x, 80) > 200) stem = x;
    }
    ASSERT_GE(stem, 0);
    EXPECT_TRUE(Hit(e.hit_body, stem + 1, 80));
    EXPECT_EQ(Hit(e.hit_body, 157, 117), shape);
  }
}

// ---- bodies ----

TEST_F(ObjectDrawing, CircleRadiusOfShapesAndTextBoxes) {
  // A box of 100 x 40 about (110, 90): the SHAPE's circle has radius 50, the text box's
  // with shp_small 20.
  struct rCase {
    const char* name;
    uint8_t kind;
    bool small;
    double radius;
  };
  const rCase cases[] = {{"shape", CAP_SHAPE, true, 50}, {"text, small", CAP_TEXT, true, 20},
                         {"text, large", CAP_TEXT, false, 50}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.rs.Clear(0);
    rCapEntry e;
    box(e, c.kind, 60, 70, 100, 40);
    if (c.kind == CAP_SHAPE) {
      e.tool_shape = rTShapeAttr::Create();
      e.tool_shape->shp_kind = SHAPE_KIND_ELLIPSE;
      e.tool_shape->shp_circl = true;
      e.tool_shape->shp_small = c.small;
      e.tool_shape->shp_bgclr = 0xFF0000FFu;
    } else {
      e.tool_text = rTTextAttr::Create();
      e.tool_text->shp_kind = SHAPE_KIND_ELLIPSE;
      e.tool_text->shp_circl = true;
      e.tool_text->shp_small = c.small;
      e.tool_text->shp_usebo = false;
    }
    Draw(e);
    EXPECT_GT(Alpha(110, 90 - c.radius + 3), 200);
    EXPECT_EQ(Alpha(110, 90 - c.radius - 3), 0);
    EXPECT_TRUE(Hit(e.hit_body, 110, 90 - c.radius + 3));
  }
}

TEST_F(ObjectDrawing, ShadowsStopAtZoom500OnTheCanvasOnly) {
  struct rCase {
    bool on_canvas;
    double zoom;
    bool shadow;
  };
  const rCase cases[] = {{true, 499, true}, {true, 500, false}, {true, 800, false}, {false, 800, true}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.on_canvas ? "canvas" : "output") << " at " << c.zoom);
    canvas.rs.Clear(0);
    rCapEntry e;
    box(e, CAP_SHAPE, 20, 20, 60, 60);
    e.tool_shape = rTShapeAttr::Create();
    e.tool_shape->shp_bgclr = 0xFF0000FFu;
    e.tool_shape->shadow = rShadowAttr::Create();
    e.tool_shape->shadow->shd_using = true;
    e.tool_shape->shadow->shd_usebl = false;
    e.tool_shape->shadow->shd_ofset = 10;
    Draw(e, c.on_canvas, c.zoom);
    EXPECT_EQ(Alpha(85, 85) > 100, c.shadow);
    EXPECT_GT(Alpha(50, 50), 200);
  }
  // A separate tail casts its shadow at every zoom.
  canvas.rs.Clear(0);
  rCapEntry e;
  callout(e, CALLOUT_TALK, 110, 160);
  e.tool_annot->arrow_shadow = rShadowAttr::Create();
  e.tool_annot->arrow_shadow->shd_using = true;
  e.tool_annot->arrow_shadow->shd_usebl = false;
  e.tool_annot->arrow_shadow->shd_ofset = 8;
  Draw(e, true, 900);
  EXPECT_GT(Alpha(121, 140), 100);
}

TEST_F(ObjectDrawing, ImageReflectionByItsSpan) {
  struct rCase {
    const char* name;
    bool iuse;
    int32_t ispn;
    int32_t scene_span;
    bool reflected;
  };
  const rCase cases[] = {{"own span 50", true, 50, 0, true},
                         {"own span 0", true, 0, 50, false},
                         {"scene span 50", false, 0, 50, true},
                         {"scene span 0", false, 50, 0, false}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.rs.Clear(0);
    rCapEntry e;
    box(e, CAP_IMAGE, 20, 10, 40, 40);
    e.img_source = zef_test::bitmap_of(40, 40, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFF0000u; });
    e.refl = e.iref = true;
    e.iuse = c.iuse;
    e.ispn = c.ispn;
    scene.df_rfspan = c.scene_span;
    Draw(e);
    EXPECT_GT(Alpha(40, 30), 200);
    // Right below the picture the reflection starts at half strength and fades out
    // within half the picture's height.
    EXPECT_EQ(Alpha(40, 51) > 60, c.reflected);
    EXPECT_EQ(Alpha(40, 75), 0);
    EXPECT_EQ(e.img_sample != nullptr, c.reflected);
  }
}

// Entries whose values cannot be drawn draw nothing and leave no hit area.
TEST_F(ObjectDrawing, UndrawableEntriesDrawNothing) {
  struct rCase {
    const char* name;
    uint8_t kind;
    double x, y, w, h;
    uint8_t shape_kind;
  };
  const rCase cases[] = {
      {"unknown shape kind", CAP_SHAPE, 20, 20, 80, 80, 77},
      {"shape of width 0", CAP_SHAPE, 20, 20, 0, 80, SHAPE_KIND_RECTANGLE},
      {"shape of height NaN", CAP_SHAPE, 20, 20, 80, kNoNumber, SHAPE_KIND_RECTANGLE},
      {"far-off shape", CAP_SHAPE, 1e300, 20, 80, 80, SHAPE_KIND_RECTANGLE},
      {"image without picture", CAP_IMAGE, 20, 20, 80, 80, 0},
      {"text box without attributes", CAP_TEXT, 20, 20, 80, 80, 0},
      {"line without attributes", CAP_LINE, 20, 20, 80, 80, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.rs.Clear(0);
    rCapEntry e;
    box(e, c.kind, c.x, c.y, c.w, c.h);
    e.lnfr_x = 20, e.lnfr_y = 20, e.lnto_x = 100, e.lnto_y = 100;
    if (c.kind == CAP_SHAPE) {
      e.tool_shape = rTShapeAttr::Create();
      e.tool_shape->shp_kind = c.shape_kind;
      e.tool_shape->shp_bgclr = 0xFF0000FFu;
    }
    Draw(e);
    Draw(e, false);
    EXPECT_LE(Alpha(60, 60), 1);
    EXPECT_FALSE(Hit(e.hit_body, 60, 60));
  }
  // A line with a point far off or not finite.
  rCapEntry e;
  e.kind = CAP_LINE;
  e.tool_line = rTLineAttr::Create();
  e.lnfr_x = kNoNumber, e.lnto_x = 100, e.lnto_y = 100;
  canvas.rs.Clear(0);
  Draw(e);
  EXPECT_EQ(Alpha(60, 60), 0);
}

// Attribute values a document may carry, however far from the dialogs' ranges: every kind
// draws in both builds without a fault, and what can be drawn still is.
TEST_F(ObjectDrawing, AttributeValuesOfAnySizeDrawWithoutFault) {
  const double values[] = {kNoNumber, std::numeric_limits<double>::infinity(), -1e300, 1e300, 0};
  for (double v : values) {
    SCOPED_TRACE(testing::Message() << "value " << v);
    const int32_t n = std::isfinite(v) ? (v > 0 ? std::numeric_limits<int32_t>::max() : v < 0 ? -1 : 0) : 1 << 30;
    rCapEntry annot, text, shape, line;
    callout(annot, CALLOUT_TALK, 20, 160);
    rTAnnotAttr& a = *annot.tool_annot;
    a.cll_curve = a.cll_lwide = a.cll_rwide = a.cll_toshx = a.pen_width = a.shp_borsz = a.shp_round = v;
    a.txt_padng = a.txt_spcng = a.shift_x = v;
    a.txt_fsize = n;
    a.numbering.num_using = true;
    a.numbering.txt_fsize = n;
    a.shape_shadow = rShadowAttr::Create();
    a.shape_shadow->shd_using = true;
    a.shape_shadow->shd_radix = a.shape_shadow->shd_ofset = a.shape_shadow->shd_sfosz = v;
    annot.num_x = annot.num_dx = v;
    annot.text_layout = laid_out(canvas.rs, font, "Text", 12);
    box(text, CAP_TEXT, 20, 20, 100, 60);
    text.tool_text = rTTextAttr::Create();
    text.tool_text->shp_kind = SHAPE_KIND_STAR;
    text.tool_text->shp_corns = n;
    text.tool_text->shp_angle = v;
    text.exts_dx = v;
    box(shape, CAP_SHAPE, 20, 20, 100, 60);
    shape.tool_shape = rTShapeAttr::Create();
    shape.tool_shape->shp_kind = SHAPE_KIND_POLYGON;
    shape.tool_shape->shp_sides = n;
    shape.tool_shape->shp_rlong = n;
    shape.tool_shape->shp_usebo = true;
    shape.tool_shape->shp_borsz = v;
    line.kind = CAP_LINE;
    line.lnfr_x = 30, line.lnfr_y = 170, line.lnto_x = 200, line.lnto_y = 170;
    line.tool_line = rTLineAttr::Create();
    line.tool_line->pen_toarr = true;
    line.tool_line->pen_frasz = line.tool_line->pen_toasz = n;
    line.tool_line->pen_width = v;
    for (bool on_canvas : {true, false}) {
      canvas.rs.Clear(0);
      for (rCapEntry* e : {&annot, &text, &shape, &line}) Draw(*e, on_canvas);
      // The callout's body stays where it is, whatever its border and text hold; a corner
      // rounding that is no number leaves no shape to draw.
      if (std::isfinite(v)) {
        EXPECT_GT(Alpha(100, 40), 200);
      }
    }
  }
}

// ---- every kind together ----

// Each built-in kind once, with gradients, shadows and badges, in the given build.
void draw_every_kind(const rObjectDrawing& d, cFont& font) {
  cRendererSurface& rs = *d.rs;
  rCapEntry image, arrow, talk, text, star, line;
  box(image, CAP_IMAGE, 10, 10, 80, 60);
  image.img_source = zef_test::bitmap_of(80, 60, bmf_32BGRA, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(y * 4) << 8 | 0x80u;
  });
  image.shadow = rShadowAttr::Create();
  image.shadow->shd_using = true;
  image.refl = image.iref = true;
  image.iuse = true;
  image.igap = 2;

  callout(arrow, CALLOUT_ARROW, 30, 150);
  arrow.offs_x = 110, arrow.offs_y = 10, arrow.dims_dx = 110, arrow.dims_dy = 40;
  arrow.lnto_x = 165, arrow.lnto_y = 50;
  arrow.tool_annot->pen_grad = rGradient::Create();
  arrow.tool_annot->pen_grad->used = 1;
  arrow.tool_annot->pen_grad->c1 = 0xFF0000FFu;
  arrow.tool_annot->pen_grad->c2 = 0xFFFF8000u;
  arrow.tool_annot->shape_shadow = rShadowAttr::Create();
  arrow.tool_annot->shape_shadow->shd_using = true;
  arrow.tool_annot->shape_shadow->shd_sfout = true;
  arrow.tool_annot->txt_color = 0xFF0000FFu;
  arrow.tool_annot->txt_fface = "Arial";
  arrow.tool_annot->txt_fsize = 16;
  arrow.tool_annot->txt_padng = 6;
  arrow.tool_annot->txt_spcng = 0;
  arrow.text_layout = laid_out(rs, font, "Callout", 16);

  callout(talk, CALLOUT_TALK, 240, 170);
  talk.offs_x = 230, talk.offs_y = 10, talk.dims_dx = 80, talk.dims_dy = 50;
  talk.lnto_x = 270, talk.lnto_y = 55;
  rTAnnotAttr& t = *talk.tool_annot;
  t.cll_lcomb = true;
  t.cll_curve = 10;
  t.shp_kind = SHAPE_KIND_ELLIPSE;
  t.shp_bggrd = rGradient::Create();
  t.shp_bggrd->used = 1;
  t.shp_bggrd->c1 = 0xFFFFFF00u;
  t.shp_bggrd->c2 = 0xFF00FFFFu;
  t.numbering.num_using = true;
  talk.num_x = 295, talk.num_y = 0, talk.num_dx = 22, talk.num_dy = 22;
  talk.num_layout = laid_out(rs, font, "1", 14);
  t.numbering.txt_fface = "Arial";
  t.numbering.txt_fsize = 14;
  t.numbering.txt_padng = 4;

  box(text, CAP_TEXT, 100, 110, 110, 50);
  text.tool_text = rTTextAttr::Create();
  rTTextAttr& x = *text.tool_text;
  x.shp_kind = SHAPE_KIND_POLYGON;
  x.shp_sides = 8;
  x.txt_fface = "Arial";
  x.txt_fsize = 18;
  x.txt_spcng = 0;
  x.txt_padng = 10;
  x.txt_grad = rGradient::Create();
  x.txt_grad->used = 1;
  x.txt_grad->c1 = 0xFFFF0000u;
  x.txt_grad->c2 = 0xFF0000FFu;
  x.txt_singl = true;
  x.text_shadow = rShadowAttr::Create();
  x.text_shadow->shd_using = true;
  text.text_layout = laid_out(rs, font, "Text box", 18);
  text.rang = 10;

  box(star, CAP_SHAPE, 230, 90, 80, 80);
  star.tool_shape = rTShapeAttr::Create();
  rTShapeAttr& s = *star.tool_shape;
  s.shp_kind = SHAPE_KIND_STAR;
  s.shp_usebo = true;
  s.shp_borsz = 3;
  s.shp_bogrd = rGradient::Create();
  s.shp_bogrd->used = 1;
  s.shadow = rShadowAttr::Create();
  s.shadow->shd_using = true;
  star.puse = true;
  star.p1x = 10, star.p4x = -10;

  line.kind = CAP_LINE;
  line.lnfr_x = 20, line.lnfr_y = 190, line.lnto_x = 300, line.lnto_y = 200;
  line.tool_line = rTLineAttr::Create();
  line.tool_line->pen_toarr = true;
  line.tool_line->pen_width = 3;

  for (rCapEntry* e : {&image, &arrow, &talk, &text, &star, &line}) capture_draw_entry(d, *e);
}

TEST_F(ObjectDrawing, EveryKindInBothBuildsMatchesItsGoldenPicture) {
  for (bool on_canvas : {true, false}) {
    zef_test::Canvas picture(320, 210);
    picture.rs.Clear(0xFFFFFFFFu);
    rObjectDrawing d = Drawing(on_canvas);
    d.rs = &picture.rs;
    draw_every_kind(d, font);
    zef_test::expect_golden(
        zef_test::fixture(std::string("composer/objects_") + (on_canvas ? "canvas" : "output") + ".png"),
        picture.bitmap);
  }
}

}  // namespace
