// The edit overlay: where its handles can be grabbed (hit probes at their centres at two
// zooms and turned), which kinds and states draw which handles, the crop guides, the
// perspective corners, the end handles of a selected line, the outlines, the magnifier band
// and the scene-edge guide.
#include "composer/canvas/com_edit_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_numbering_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_canvas_patterns.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_main_startup.h"
#include "controls/widgets/qln_start_entries.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/scenes/com_object_drawing.h"
#include "elements/files/com_skins_root.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "support/zef_test.h"
#include "support/zef_test_render.h"
#include "tests/composer/canvas/com_canvas_harness.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/views/zef_test_views.h"

#include <QWidget>

namespace {

// The scene and the object every case selects: 150 x 120 with a 100 x 80 box at (25, 20).
constexpr int32_t cnEditSceneW = 150, cnEditSceneH = 120;
constexpr double cnBoxX = 25, cnBoxY = 20, cnBoxW = 100, cnBoxH = 80;

// Where a handle lies: an anchor of the box and an offset from it in screen pixels, both in
// the object's own (unturned) frame.
enum eAnchor : uint8_t { AT_TL, AT_TR, AT_BR, AT_BL, AT_TOP, AT_LEFT, AT_RIGHT, AT_BOTTOM };
struct rHandleAt {
  int32_t part;
  eAnchor anchor;
  double dx, dy;
};
// The handle centres: frame gap 7, side handles 7 + 9 out, zoom buttons 34 above the top.
constexpr rHandleAt cnRotate{HP_ROTATE, AT_TL, -7, -7};
constexpr rHandleAt cnDelete{HP_DELETE, AT_TR, 7, -7};
constexpr rHandleAt cnResize{HP_RESIZE, AT_BR, 7, 7};
constexpr rHandleAt cnMenu{HP_MENU, AT_BL, -7, 10};
constexpr rHandleAt cnSideTop{HP_SIDE_TOP, AT_TOP, 0, -16};
constexpr rHandleAt cnSideLeft{HP_SIDE_LEFT, AT_LEFT, -16, 0};
constexpr rHandleAt cnSideRight{HP_SIDE_RIGHT, AT_RIGHT, 16, 0};
constexpr rHandleAt cnSideBottom{HP_SIDE_BOTTOM, AT_BOTTOM, 0, 16};
constexpr rHandleAt cnZoomIn{HP_ZOOM_IN, AT_TOP, 36.5, -34};
constexpr rHandleAt cnZoomOut{HP_ZOOM_OUT, AT_TOP, -36.5, -34};

class EditScene : public ::testing::Test, protected cCanvasFixture {
protected:
  void SetUp() override {
    Start();
    scene = std::make_unique<TEditScene>(control.get());
    control->SetScenes(nullptr, scene.get(), nullptr);
  }
  void TearDown() override {
    scene.reset();
    End();
  }
  rCapEntry* add(uint8_t kind) {
    rCapEntry* e = Add(kind, cnBoxX, cnBoxY, cnBoxW, cnBoxH);
    e->cbox_r = int32_t(cnBoxW), e->cbox_b = int32_t(cnBoxH);
    std::lock_guard hold(gCaptureLock);
    gCapture->scene_dx = cnEditSceneW, gCapture->scene_dy = cnEditSceneH;
    control->TakeSceneSize();
    return e;
  }
  rCapEntry* add_image(int32_t source_w = 200, int32_t source_h = 160) {
    rCapEntry* e = add(CAP_IMAGE);
    e->img_source = zef_test::bitmap_of(source_w, source_h, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFF0000u; });
    return e;
  }
  rCapEntry* add_shape(uint8_t shape_kind, bool circle = false) {
    rCapEntry* e = add(CAP_SHAPE);
    e->tool_shape = std::make_unique<rTShapeAttr>();
    e->tool_shape->shp_kind = shape_kind;
    e->tool_shape->shp_circl = circle;
    return e;
  }
  rCapEntry* add_magnifier() {
    rCapEntry* e = add(CAP_MAGN);
    e->tool_magn = std::make_unique<rTMagnAttr>();
    return e;
  }
  // Renders the overlay at a layer of w x h pixels (250 x 200 shows the scene at 100 %).
  zef_test::rCanvas& render(int32_t w = 250, int32_t h = 200) {
    canvas = std::make_unique<zef_test::rCanvas>(w, h, bmf_32BGRA, 0);
    scene->Draw(canvas->rs, w, h);
    return *canvas;
  }
  // A point of the object's frame, a px offset in screen pixels, to layer pixels.
  void to_layer(const rCapEntry& e, double ox, double oy, double dx, double dy, double& lx, double& ly) const {
    const rAffineMatrix& m = scene->ViewMatrix();
    const double s = std::hypot(m.sx, m.shy);
    double x = ox + dx / s, y = oy + dy / s;
    const double cx = e.offs_x + e.dims_dx / 2, cy = e.offs_y + e.dims_dy / 2;
    const double a = e.rang * M_PI / 180;
    const double rx = cx + (x - cx) * std::cos(a) - (y - cy) * std::sin(a);
    const double ry = cy + (x - cx) * std::sin(a) + (y - cy) * std::cos(a);
    lx = m.sx * rx + m.shx * ry + m.tx;
    ly = m.shy * rx + m.sy * ry + m.ty;
  }
  void anchor(const rCapEntry& e, eAnchor at, double& x, double& y) const {
    const double x0 = e.offs_x, y0 = e.offs_y, x1 = x0 + e.dims_dx, y1 = y0 + e.dims_dy;
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    const double xs[] = {x0, x1, x1, x0, mx, x0, x1, mx}, ys[] = {y0, y0, y1, y1, y0, my, my, y1};
    x = xs[at], y = ys[at];
  }
  // Whether the part's region answers at the handle's centre moved by (mx, my) pixels.
  bool grabs(const rCapEntry& e, const rHandleAt& h, double mx = 0, double my = 0) const {
    double ox, oy, lx, ly;
    anchor(e, h.anchor, ox, oy);
    to_layer(e, ox, oy, h.dx + mx, h.dy + my, lx, ly);
    return control->HitRegion(h.part)->HitAtF(lx, ly) != 0;
  }
  bool region_empty(int32_t part) const { return control->HitRegion(part)->HitAtF(-1e9, -1e9) == 0 && !any_hit(part); }
  bool any_hit(int32_t part) const {
    if (!canvas) return false;
    for (int32_t y = 0; y < canvas->bitmap->Height(); y += 2)
      for (int32_t x = 0; x < canvas->bitmap->Width(); x += 2)
        if (control->HitRegion(part)->HitAt(x, y)) return true;
    return false;
  }
  // The pixel at a point of the scene.
  zef_test::rRGBA scene_pixel(double sx, double sy) {
    const rAffineMatrix& m = scene->ViewMatrix();
    return canvas->At(int32_t(m.sx * sx + m.shx * sy + m.tx), int32_t(m.shy * sx + m.sy * sy + m.ty));
  }

  int32_t inked() const {
    int32_t n = 0;
    for (int32_t y = 0; y < canvas->bitmap->Height(); ++y)
      for (int32_t x = 0; x < canvas->bitmap->Width(); ++x) n += canvas->At(x, y).a > 0;
    return n;
  }
  // Dragging the current tool from (40, 30) to (100, 80).
  void drag_tool(int32_t mode) {
    control->SetMode(mode);
    control->mDragging = true;
    control->mDragPart = HP_NONE;
    control->mDragStartX = 40, control->mDragStartY = 30, control->mDragX = 100, control->mDragY = 80;
  }

  std::unique_ptr<TEditScene> scene;
  std::unique_ptr<zef_test::rCanvas> canvas;
};

// ---- handles ----

TEST_F(EditScene, HandlesLieOverTheObjectKeepTheirSizeAndTurnWithIt) {
  struct rView {
    int32_t w, h;  // the layer: 100 % and 400 %
    double angle;
  };
  for (const rView& view : {rView{250, 200, 0}, rView{1000, 800, 0}, rView{250, 200, 30}, rView{1000, 800, 30}}) {
    SCOPED_TRACE(std::to_string(view.w) + " at " + std::to_string(view.angle));
    rCapEntry* image = add_image();
    image->rang = view.angle;
    control->Select(image, nullptr);
    render(view.w, view.h);
    for (const rHandleAt& h : {cnRotate, cnDelete, cnResize, cnMenu}) {
      SCOPED_TRACE(h.part);
      EXPECT_TRUE(grabs(*image, h));
    }
    // 8-pixel handles at every zoom: 11 pixels out along the frame's diagonal is outside.
    EXPECT_FALSE(grabs(*image, cnRotate, -11, -11));
    EXPECT_FALSE(grabs(*image, cnDelete, 11, -11));
    EXPECT_TRUE(grabs(*image, cnRotate, -5, 0));
    for (int32_t part : {HP_SIDE_TOP, HP_ZOOM_IN, HP_PERSP_C1}) EXPECT_FALSE(any_hit(part)) << part;
    control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(image);
  }
}

TEST_F(EditScene, LockedObjectsKeepTheMenuAndTheZoomButtonsOnly) {
  struct rCase {
    const char* name;
    bool magnifier;
  };
  for (const rCase& c : {rCase{"image", false}, rCase{"magnifier", true}}) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = c.magnifier ? add_magnifier() : add_image();
    e->locked = true;
    e->crop_l = 10;
    control->Select(e, nullptr);
    render();
    EXPECT_TRUE(grabs(*e, cnMenu));
    EXPECT_EQ(grabs(*e, cnZoomIn), c.magnifier);
    EXPECT_EQ(grabs(*e, cnZoomOut), c.magnifier);
    for (int32_t part : {HP_ROTATE, HP_DELETE, HP_RESIZE, HP_SIDE_LEFT, HP_CROP_LEFT, HP_CROP_TL, HP_CROP_AREA})
      EXPECT_FALSE(any_hit(part)) << part;
    control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

TEST_F(EditScene, SideHandlesFollowTheKind) {
  struct rCase {
    const char* name;
    uint8_t kind;
    uint8_t shape;
    bool circle, puse, lock, locked;
    bool sides;
  };
  const rCase cases[] = {
      {"rectangle shape", CAP_SHAPE, SHAPE_KIND_RECTANGLE, false, false, false, false, true},
      {"ellipse shape", CAP_SHAPE, SHAPE_KIND_ELLIPSE, false, false, false, false, true},
      {"circle shape", CAP_SHAPE, SHAPE_KIND_ELLIPSE, true, false, false, false, false},
      {"polygon shape", CAP_SHAPE, SHAPE_KIND_POLYGON, false, false, false, false, false},
      {"rectangle in perspective", CAP_SHAPE, SHAPE_KIND_RECTANGLE, false, true, false, false, false},
      {"locked rectangle", CAP_SHAPE, SHAPE_KIND_RECTANGLE, false, false, false, true, false},
      {"magnifier", CAP_MAGN, 0, false, false, false, false, true},
      {"frozen magnifier", CAP_MAGN, 0, false, false, true, false, false},
      {"placed rectangle tool", CAP_TOOL_RECT, 0, false, false, false, false, true},
      {"text", CAP_TEXT, 0, false, false, false, false, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = c.kind == CAP_SHAPE ? add_shape(c.shape, c.circle) : c.kind == CAP_MAGN ? add_magnifier() : add(c.kind);
    e->puse = c.puse, e->lock = c.lock, e->locked = c.locked;
    control->Select(e, nullptr);
    render();
    for (const rHandleAt& h : {cnSideTop, cnSideLeft, cnSideRight, cnSideBottom}) EXPECT_EQ(grabs(*e, h), c.sides) << h.part;
    control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

TEST_F(EditScene, TheZoomButtonsGoAboveAboutSevenHundredPercent) {
  rCapEntry* lens = add_magnifier();
  lens->offs_x = 60, lens->offs_y = 50, lens->dims_dx = 30, lens->dims_dy = 20;
  lens->cbox_r = 30, lens->cbox_b = 20;
  control->Select(lens, nullptr);
  struct rCase {
    int32_t w, h;
    bool shown;
  };
  // The fitted scene fills 84 % of the layer's height: 120 units at 6.9 and 7.1 pixels each.
  for (const rCase& c : {rCase{250, 200, true}, rCase{1233, 986, true}, rCase{1268, 1015, false}}) {
    SCOPED_TRACE(c.w);
    render(c.w, c.h);
    EXPECT_EQ(grabs(*lens, cnZoomIn), c.shown);
    EXPECT_EQ(any_hit(HP_ZOOM_OUT), c.shown);
    EXPECT_TRUE(grabs(*lens, cnMenu));
  }
}

TEST_F(EditScene, CropGuidesAreRedWhereCutAndBlueElsewhereOverATintedBand) {
  rCapEntry* image = add_image(200, 160);
  image->crop_l = 40;  // 20 scene units of the 100-unit box
  control->Select(image, nullptr);
  render(1000, 800);
  const rAffineMatrix& m = scene->ViewMatrix();
  // Any inked pixel along a guide (they are dashed) and its colour.
  auto guide_colour = [&](double x1, double y1, double x2, double y2) {
    for (int32_t i = 0; i <= 200; ++i) {
      const double sx = x1 + (x2 - x1) * i / 200, sy = y1 + (y2 - y1) * i / 200;
      const zef_test::rRGBA p = scene_pixel(sx, sy);
      if (p.a > 120) return p;
    }
    return zef_test::rRGBA{0, 0, 0, 0};
  };
  const double mid_y = cnBoxY + cnBoxH / 2;
  const zef_test::rRGBA left = guide_colour(cnBoxX + 20, cnBoxY + 5, cnBoxX + 20, cnBoxY + cnBoxH - 5);
  const zef_test::rRGBA top = guide_colour(cnBoxX + 25, cnBoxY, cnBoxX + cnBoxW - 5, cnBoxY);
  const zef_test::rRGBA right = guide_colour(cnBoxX + cnBoxW, cnBoxY + 5, cnBoxX + cnBoxW, cnBoxY + cnBoxH - 5);
  // Pre-multiplied: a colour channel equals the alpha where the guide is pure.
  EXPECT_EQ(left.r, left.a) << left;
  EXPECT_EQ(left.b, 0) << left;
  for (const zef_test::rRGBA& blue : {top, right}) {
    EXPECT_EQ(blue.b, blue.a) << blue;
    EXPECT_EQ(blue.r, 0) << blue;
  }
  // The cut-away band is tinted red; the kept picture is not.
  const zef_test::rRGBA band = scene_pixel(cnBoxX + 10, mid_y), kept = scene_pixel(cnBoxX + 60, mid_y);
  EXPECT_GT(band.a, 40) << band;
  EXPECT_GT(band.r, band.g) << band;
  EXPECT_LE(kept.a, 1) << kept;  // only the invisible crop area
  // The crop handles sit on the cut edge, not on the box's.
  double lx, ly;
  to_layer(*image, cnBoxX + 20, mid_y, 0, 0, lx, ly);
  EXPECT_TRUE(control->HitRegion(HP_CROP_LEFT)->HitAtF(lx, ly));
  to_layer(*image, cnBoxX, mid_y, 0, 0, lx, ly);
  EXPECT_FALSE(control->HitRegion(HP_CROP_LEFT)->HitAtF(lx, ly));
  (void)m;
}

TEST_F(EditScene, AnImageWithoutPictureHasNoCropMargins) {
  rCapEntry* image = add(CAP_IMAGE);
  image->crop_l = 40, image->crop_t = 5;
  control->Select(image, nullptr);
  render();
  double lx, ly;
  to_layer(*image, cnBoxX, cnBoxY + cnBoxH / 2, 0, 0, lx, ly);
  EXPECT_TRUE(control->HitRegion(HP_CROP_LEFT)->HitAtF(lx, ly));
  EXPECT_TRUE(grabs(*image, cnRotate));
}

// ---- the perspective editor ----

TEST_F(EditScene, PerspectiveCornersLightWhenHoveredAndCannotBeGrabbedWhenLocked) {
  rCapEntry* e = add_image();
  e->pset = e->puse = true;
  e->p1x = 5, e->p1y = 5;
  control->SetMode(CM_EDIT);
  control->Select(e, nullptr);
  render(1000, 800);
  double c1x, c1y, c3x, c3y;
  to_layer(*e, cnBoxX + 5, cnBoxY + 5, 0, 0, c1x, c1y);
  to_layer(*e, cnBoxX + cnBoxW, cnBoxY + cnBoxH, 0, 0, c3x, c3y);
  EXPECT_TRUE(control->HitRegion(HP_PERSP_C1)->HitAtF(c1x, c1y));
  EXPECT_TRUE(control->HitRegion(HP_PERSP_C3)->HitAtF(c3x, c3y));
  EXPECT_FALSE(any_hit(HP_ROTATE));
  const zef_test::rRGBA plain = canvas->At(int32_t(c1x), int32_t(c1y));
  control->HoverAt(int32_t(c1x), int32_t(c1y), int32_t(c1x), int32_t(c1y), false, false);
  ASSERT_EQ(control->HoverPart(), HP_PERSP_C1);
  render(1000, 800);
  const zef_test::rRGBA lit = canvas->At(int32_t(c1x), int32_t(c1y));
  const zef_test::rRGBA other = canvas->At(int32_t(c3x), int32_t(c3y));
  EXPECT_NEAR(plain.r, plain.g, 3) << plain;   // grey
  EXPECT_GT(lit.r, lit.g + 40) << lit;         // towards red
  EXPECT_NEAR(other.r, other.g, 3) << other;   // C3 is no part of C1's
  e->locked = true;
  render(1000, 800);
  EXPECT_GT(canvas->At(int32_t(c1x), int32_t(c1y)).a, 200);  // drawn
  for (int32_t part : {HP_PERSP_C1, HP_PERSP_C3, HP_PERSP_TOP, HP_PERSP_LEFT}) EXPECT_FALSE(any_hit(part)) << part;
  EXPECT_TRUE(control->HitRegion(HP_PERSP_AREA)->HitAtF((c1x + c3x) / 2, (c1y + c3y) / 2));
}

// ---- a line or pointer ----

TEST_F(EditScene, ASelectedLineHasEndHandlesAPlacedCalloutOnlyItsStart) {
  struct rCase {
    uint8_t kind;
    bool locked;
    bool start, end;
  };
  for (const rCase& c : {rCase{CAP_LINE, false, true, true}, rCase{CAP_TOOL_CALLOUT, false, true, false},
                         rCase{CAP_LINE, true, false, false}}) {
    SCOPED_TRACE(int(c.kind));
    rCapEntry* e = add(c.kind);
    if (c.kind == CAP_LINE) e->tool_line = std::make_unique<rTLineAttr>();
    e->lnfr_x = 30, e->lnfr_y = 30, e->lnto_x = 110, e->lnto_y = 90;
    e->locked = c.locked;
    control->Select(nullptr, e);
    render();
    double ax, ay, px, py;
    to_layer(*e, 30, 30, 0, 0, ax, ay);
    to_layer(*e, 110, 90, 0, 0, px, py);
    EXPECT_EQ(control->HitRegion(HP_LINE_START)->HitAtF(ax, ay) != 0, c.start);
    EXPECT_EQ(control->HitRegion(HP_LINE_END)->HitAtF(px, py) != 0, c.end);
    control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

TEST_F(EditScene, ASelectedLineOutlinesItsArrowHeads) {
  struct rCase {
    bool from, to;
  };
  for (const rCase& c : {rCase{false, false}, rCase{false, true}, rCase{true, false}, rCase{true, true}}) {
    SCOPED_TRACE(std::to_string(c.from) + std::to_string(c.to));
    rCapEntry* line = add(CAP_LINE);
    line->tool_line = std::make_unique<rTLineAttr>();
    line->tool_line->pen_frarr = c.from, line->tool_line->pen_toarr = c.to;
    line->lnfr_x = 20, line->lnfr_y = 60, line->lnto_x = 130, line->lnto_y = 60;
    control->Select(nullptr, line);
    render(1000, 800);
    // Beside the line, 12 units back from each end: inside a head, outside the line.
    EXPECT_EQ(scene_pixel(118, 63).a > 0, c.to);
    EXPECT_EQ(scene_pixel(32, 63).a > 0, c.from);
    EXPECT_GT(scene_pixel(75, 60).a, 0);
    control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(line);
  }
}

// ---- outlines ----

TEST_F(EditScene, AnImageShowsItsCopyOnlyWhileDraggedOutsideACropDrag) {
  struct rCase {
    bool dragging, moved;
    int32_t part;
    bool copy;
  };
  rCapEntry* image = add_image(100, 80);
  control->Select(image, nullptr);
  for (const rCase& c : {rCase{false, false, HP_NONE, false}, rCase{true, false, HP_BODY, false},
                         rCase{true, true, HP_BODY, true}, rCase{true, true, HP_CROP_LEFT, false},
                         rCase{true, true, HP_CROP_BR, false}}) {
    SCOPED_TRACE(c.part);
    control->mDragging = c.dragging, control->mMoved = c.moved, control->mDragPart = c.part;
    render();
    const zef_test::rRGBA p = scene_pixel(cnBoxX + 60, cnBoxY + 40);
    EXPECT_EQ(p.a > 0, c.copy) << p;
  }
}

TEST_F(EditScene, ShapeAndTextOutlines) {
  rCapEntry* text = add(CAP_TEXT);
  text->tool_text = std::make_unique<rTTextAttr>();
  text->tool_text->shp_using = false;  // the box draws no shape; the outline still does
  control->Select(text, nullptr);
  render();
  EXPECT_GT(scene_pixel(cnBoxX + 50, cnBoxY + 40).a, 0);
  rCapEntry* flat = add_shape(SHAPE_KIND_RECTANGLE);
  flat->dims_dy = 0;  // nothing to outline, nothing to divide by
  control->Select(flat, nullptr);
  render();
  EXPECT_EQ(scene_pixel(cnBoxX + 50, cnBoxY + 40).a, 0);
  EXPECT_FALSE(any_hit(HP_ROTATE));
}

TEST_F(EditScene, ACombinedTailAndItsBodyOverlapAsTwoShapes) {
  rCapEntry* callout = add(CAP_ANNOT);
  callout->tool_annot = std::make_unique<rTAnnotAttr>();
  rTAnnotAttr& a = *callout->tool_annot;
  a.cll_kind = CALLOUT_TALK;
  a.cll_lcomb = true;
  a.shp_kind = SHAPE_KIND_RECTANGLE;
  a.shp_rcorn = false;
  a.shp_usebo = false;
  a.cll_lwide = a.cll_rwide = 10;
  callout->lnfr_x = cnBoxX + cnBoxW / 2, callout->lnfr_y = cnBoxY + cnBoxH + 30;  // below the box
  control->Select(callout, nullptr);
  render(1000, 800);
  // Not merged into one outline: where the tail crosses the body both tints add up.
  const zef_test::rRGBA crossed = scene_pixel(cnBoxX + cnBoxW / 2, cnBoxY + cnBoxH - 10);
  const zef_test::rRGBA plain = scene_pixel(cnBoxX + 10, cnBoxY + 10);
  EXPECT_GT(plain.a, 0) << plain;
  EXPECT_GT(crossed.a, plain.a + 5) << crossed << " against " << plain;
  EXPECT_GT(scene_pixel(cnBoxX + cnBoxW / 2, cnBoxY + cnBoxH + 15).a, 0);  // the tail outside
}

// The box of a canvas's pixels inside (x1, y1)-(x2, y2) whose alpha passes the floor and that
// are red (the overlay's texts) or dark (the drawing's black texts).
struct rInkBox {
  int32_t x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < 0; }
};
rInkBox ink_box(zef_test::rCanvas& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t alpha_floor,
                bool red) {
  rInkBox box;
  for (int32_t y = std::max(0, y1); y < std::min(y2, c.bitmap->Height()); ++y)
    for (int32_t x = std::max(0, x1); x < std::min(x2, c.bitmap->Width()); ++x) {
      const zef_test::rRGBA p = c.At(x, y);
      // The overlay's red may be pre-multiplied: red is the red that carries the alpha.
      if (p.a < alpha_floor || (red ? p.g > 60 || p.b > 60 || p.r + 40 < p.a : p.r > 60)) continue;
      box.x1 = std::min(box.x1, x), box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x), box.y2 = std::max(box.y2, y);
    }
  return box;
}

// The text block and the badge outlined where the drawing puts them: the red text of the
// outline covers the drawn text's pixels (the same box within a pixel) for a text box and a
// callout, with paddings, spacing and shifts of their own; a badge also turned.
TEST_F(EditScene, TextBlockAndBadgeOutlinesLieOnTheDrawnTexts) {
  struct rCase {
    const char* what;
    uint8_t kind;
    bool badge;  // the badge's number instead of the text block
    double padding, spacing, shift_x, shift_y, angle;
  };
  const rCase cases[] = {
      {"text box", CAP_TEXT, false, 10, 5, 0, 0, 0},
      {"text box, shifted", CAP_TEXT, false, 14, 3, 6, -3, 0},
      {"callout", CAP_ANNOT, false, 18, 5, 2, 2, 0},
      {"text box badge", CAP_TEXT, true, 5, 0, 3, 4, 0},
      {"callout badge, turned", CAP_ANNOT, true, 5, 0, 0, 0, 30},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    rCapEntry* e = add(c.kind);
    cFontWinTT font;
    const auto laid_out = [&](const char* text, int32_t size) {
      font.Select("Arial", TEXT_BOLD, size);
      font.AddScriptFace("Xxxx", "Arial");
      zef_test::rCanvas scratch(8, 8, bmf_32BGRA, 0);
      scratch.rs.SetFont(&font);
      auto rich = std::make_unique<cComplexText>();
      EXPECT_TRUE(rich->OpenText(text));
      EXPECT_TRUE(rich->Format(&scratch.rs, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, false));
      EXPECT_TRUE(rich->Layout(0));
      return rich;
    };
    const auto set = [&](auto& a) {
      a.txt_fface = "Arial", a.txt_fattr = TEXT_BOLD, a.txt_fsize = 16;
      a.txt_padng = c.padding, a.txt_spcng = c.spacing, a.shift_x = c.shift_x, a.shift_y = c.shift_y;
      a.shp_usebo = false;
      a.txt_jnumb = c.badge;
      rTNumbering& n = a.numbering;
      n.num_using = c.badge;
      n.num_shuse = false;
      n.txt_fface = "Arial", n.txt_fattr = TEXT_BOLD, n.txt_fsize = 20;
      n.txt_padng = c.padding, n.shift_x = c.shift_x, n.shift_y = c.shift_y;
    };
    if (c.kind == CAP_TEXT) {
      e->tool_text = std::make_unique<rTTextAttr>();
      set(*e->tool_text);
      e->tool_text->shp_using = false;
    } else {
      e->tool_annot = std::make_unique<rTAnnotAttr>();
      set(*e->tool_annot);
      e->tool_annot->cll_kind = CALLOUT_OVER_L;  // no pointer, drawn or outlined
    }
    if (c.badge) {
      e->num_layout = laid_out("7", 20);
      e->num_x = cnBoxX + 20, e->num_y = cnBoxY + 10, e->num_dx = 40, e->num_dy = 40;
    } else {
      e->text_layout = laid_out("Hello", 16);
    }
    e->rang = c.angle;
    control->Select(e, nullptr);
    zef_test::rCanvas& outline = render(500, 400);
    zef_test::rCanvas drawn(500, 400, bmf_32BGRA, 0);
    drawn.rs.SetWorldMatrix(scene->ViewMatrix(), true);
    capture_draw_entry({.rs = &drawn.rs, .font = &font}, *e);
    const rInkBox text = ink_box(drawn, 0, 0, 500, 400, 160, false);
    ASSERT_FALSE(text.Empty());
    // Around the drawn text only, away from the frame and handles: an outline moved by more
    // than the margin shows as a cut edge. The outline is drawn at master alpha 100, so the
    // drawing's floor of 160 of 255 is 63 there; the shape's tint (alpha 80, 31 after the
    // master alpha) is no text.
    const rInkBox red = ink_box(outline, text.x1 - 4, text.y1 - 4, text.x2 + 5, text.y2 + 5, 63, true);
    ASSERT_FALSE(red.Empty());
    // A see-through ghost: nothing of it as opaque as the drawing's own text.
    EXPECT_TRUE(ink_box(outline, text.x1 - 4, text.y1 - 4, text.x2 + 5, text.y2 + 5, 160, true).Empty());
    EXPECT_NEAR(red.x1, text.x1, 1);
    EXPECT_NEAR(red.y1, text.y1, 1);
    EXPECT_NEAR(red.x2, text.x2, 1);
    EXPECT_NEAR(red.y2, text.y2, 1);
    control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

// ---- previews and guides ----

TEST_F(EditScene, AZeroSizeMagnifierBandDrawsOnlyItsDashedFrame) {
  control->SetMode(CM_MAGNIFIER);
  control->mDragging = true;
  control->mDragPart = HP_NONE;
  control->mDragStartX = control->mDragX = 75;
  control->mDragStartY = control->mDragY = 60;
  render(1000, 800);
  const rAffineMatrix& m = scene->ViewMatrix();
  const double cx = m.sx * 75 + m.tx, cy = m.sy * 60 + m.ty;
  // The frame lies 5 pixels around the empty band; nothing else is drawn.
  int32_t inked = 0, far = 0;
  for (int32_t y = 0; y < 800; ++y)
    for (int32_t x = 0; x < 1000; ++x) {
      if (canvas->At(x, y).a == 0) continue;
      ++inked;
      if (std::fabs(x - cx) > 7 || std::fabs(y - cy) > 7) ++far;
    }
  EXPECT_GT(inked, 0);
  EXPECT_EQ(far, 0);
}

// A magnifier's inner outline (its lens shrunk by its zoom: what it enlarges) shows solid
// inside the dashed lens while a placed one is dragged and while one is drawn; a placed one
// at rest shows only its lens.
TEST_F(EditScene, AMagnifierShowsItsInnerOutlineWhileMovedOrDrawn) {
  // A lens of zoom 2 (the views' magnifier document), placed and as the tool being drawn.
  const std::unique_ptr<rSkinSingleRoot> tool = zef_test::tool_fixture("magnifier.txt", TOOL_MAGNIFIER);
  ASSERT_NE(tool, nullptr);
  scene->mPreviewMagnifier = std::make_unique<cViewMagnifier>(tool.get());
  ASSERT_TRUE(scene->mPreviewMagnifier->Prepare());
  const double zoom = scene->mPreviewMagnifier->Zoom();
  ASSERT_GT(zoom, 1.2);
  rCapEntry* placed = add(CAP_TOOL_MAGNIF);
  placed->tool_root = zef_test::tool_fixture("magnifier.txt", TOOL_MAGNIFIER);
  ASSERT_NE(placed->tool_root, nullptr);
  placed->tool_view = std::make_unique<cViewMagnifier>(placed->tool_root.get());
  ASSERT_TRUE(placed->tool_view->Prepare());
  struct rCase {
    const char* what;
    bool drawing;  // the band of a magnifier being drawn, else the placed one selected
    bool moved;
    bool inner;
  };
  const rCase cases[] = {
      {"placed, at rest", false, false, false},
      {"placed, dragged", false, true, true},
      {"drawn", true, true, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The lens's box: the placed object's, or the band centred on the press.
    double cx = cnBoxX + cnBoxW / 2, cy = cnBoxY + cnBoxH / 2, half = cnBoxW / 2;
    if (c.drawing) {
      control->Select(nullptr, nullptr);
      control->SetMode(CM_MAGNIFIER);
      control->mDragPart = HP_NONE;
      control->mDragStartX = cx, control->mDragStartY = cy;
      control->mDragX = cx + half, control->mDragY = cy + cnBoxH / 2;
    } else {
      control->SetMode(CM_EDIT);
      control->Select(placed, nullptr);
      control->mDragPart = HP_BODY;
    }
    control->mDragging = control->mMoved = c.moved;
    render(1000, 800);
    // From the centre to the right along the middle row: the first ink is the inner outline
    // at half / zoom; without it nothing comes before the (dashed) lens at half.
    const rAffineMatrix& m = scene->ViewMatrix();
    const int32_t row = int32_t(m.sy * cy + m.ty), from = int32_t(m.sx * cx + m.tx);
    const int32_t end = from + int32_t(m.sx * half) + 40;
    int32_t first = end;
    for (int32_t x = from; x < end && first == end; ++x)
      for (int32_t dy = -1; dy <= 1 && first == end; ++dy)
        if (canvas->At(x, row + dy).a > 0) first = x;
    if (c.inner)
      EXPECT_NEAR(first - from, m.sx * half / zoom, 4) << "zoom " << zoom;
    else
      EXPECT_GT(first - from, m.sx * half - 4) << "zoom " << zoom;
  }
}

// A lens's drawing, its outline when selected and its preview while drawn lie on one
// ellipse over a box of 100 x 80: stretched over the box, or, for a lens that allows only
// proportional scaling, the circle of the box's height in its middle.
TEST_F(EditScene, ALensDrawingOutlineAndPreviewAgreeOnItsAspect) {
  const double cx = cnBoxX + cnBoxW / 2, cy = cnBoxY + cnBoxH / 2;
  // How far from the lens's centre the first ink lies to the right, in scene units: along
  // the middle rows of the overlay, whose outline is dashed.
  const auto first_ink_right = [&] {
    const rAffineMatrix& m = scene->ViewMatrix();
    const int32_t row = int32_t(m.sy * cy + m.ty), from = int32_t(m.sx * cx + m.tx);
    for (int32_t x = from; x < canvas->bitmap->Width(); ++x)
      for (int32_t dy = -6; dy <= 6; ++dy)
        if (canvas->At(x, row + dy).a > 0) return (x - from) / m.sx;
    return -1.0;
  };
  for (const bool proportional : {false, true}) {
    SCOPED_TRACE(proportional ? "only proportional" : "free");
    std::string text = zef_test::read_file(zef_test::views_fixture("magnifier.txt"));
    text.replace(text.find("onlyp=no"), 8, proportional ? "onlyp=yes" : "onlyp=no");
    const double half = proportional ? cnBoxH / 2 : cnBoxW / 2;

    // The drawing in scene units: its border ring, half a pen wider.
    rCapEntry* placed = add(CAP_TOOL_MAGNIF);
    placed->tool_root = zef_test::tool_from_text(text, TOOL_MAGNIFIER);
    ASSERT_NE(placed->tool_root, nullptr);
    placed->tool_view = std::make_unique<cViewMagnifier>(placed->tool_root.get());
    zef_test::rCanvas drawn(cnEditSceneW, cnEditSceneH, bmf_32BGRA, 0);
    cFontWinTT font;
    capture_draw_placed_tool({.rs = &drawn.rs, .font = &font}, *placed);
    int32_t right = -1;
    for (int32_t y = 0; y < cnEditSceneH; ++y)
      for (int32_t x = 0; x < cnEditSceneW; ++x)
        if (drawn.At(x, y).a > 0) right = std::max(right, x);
    EXPECT_NEAR(right + 1 - cx, half, 2) << "the drawing";

    // The outline of the selected lens, at rest: the lens's dashed outline comes first.
    control->Select(placed, nullptr);
    render(1000, 800);
    EXPECT_NEAR(first_ink_right(), half, 1) << "the outline";
    control->Select(nullptr, nullptr);

    // The preview of the same lens drawn from the centre to the box's corner: first its
    // inner outline, the lens shrunk by its zoom.
    scene->mPreviewMagnifier = std::make_unique<cViewMagnifier>(placed->tool_root.get());
    ASSERT_TRUE(scene->mPreviewMagnifier->Prepare());
    const double zoom = scene->mPreviewMagnifier->Zoom();
    control->SetMode(CM_MAGNIFIER);
    control->mDragging = true;
    control->mDragPart = HP_NONE;
    control->mDragStartX = cx, control->mDragStartY = cy;
    control->mDragX = cnBoxX + cnBoxW, control->mDragY = cnBoxY + cnBoxH;
    render(1000, 800);
    EXPECT_NEAR(first_ink_right() * zoom, half, 1.5) << "the preview";
    control->mDragging = false;
    control->SetMode(CM_EDIT);
    scene->mPreviewMagnifier.reset();
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(placed);
  }
}

TEST_F(EditScene, AToolPreviewIsLaidOutOncePerDragAndAFailedLayoutIsTriedAgain) {
  drag_tool(CM_CALLOUT);
  ASSERT_NE(control->Tool(CM_CALLOUT), nullptr);
  for (int32_t move = 0; move < 3; ++move) {
    control->mDragX = 100 + move;
    render();
    EXPECT_GT(inked(), 0);
  }
  EXPECT_EQ(scene->mLayouts, 1);
  // A tool the callout view refuses cannot be laid out: nothing shows, and every render
  // tries again until the tool can.
  scene->mPreviewCallout.reset();
  control->SetTool(CM_CALLOUT, tool_root_create(TOOL_TYPE, TYPE_TOOL_TEXT));
  for (int32_t move = 0; move < 2; ++move) {
    render();
    EXPECT_EQ(inked(), 0);
    EXPECT_EQ(scene->mPreviewCallout, nullptr);
  }
  EXPECT_EQ(scene->mLayouts, 3);
  control->SetMode(CM_EDIT);
  control->SetTool(CM_CALLOUT, nullptr);
  drag_tool(CM_CALLOUT);
  render();
  EXPECT_GT(inked(), 0);
  EXPECT_EQ(scene->mLayouts, 4);
}

TEST_F(EditScene, TheToolsAreToldTheZoomBelow501Percent) {
  for (const auto& [zoom, flag] : {std::pair{100, true}, std::pair{500, true}, std::pair{501, false}}) {
    control->SetZoom(zoom, 250, 200, false);
    EXPECT_EQ(scene->ZoomFlag(), flag) << zoom;
  }
}

TEST_F(EditScene, APlacedCalloutIsLaidOutOnTheFirstOutlineOfADragOnly) {
  control->SetMode(CM_CALLOUT);
  ASSERT_NE(control->Tool(CM_CALLOUT), nullptr);
  rCapEntry* callout = add(CAP_TOOL_CALLOUT);
  std::string error;
  std::unique_ptr<rSkinObject> copy = control->Tool(CM_CALLOUT)->Clone(error);
  callout->tool_root.reset(dynamic_cast<rSkinSingleRoot*>(copy.release()));
  ASSERT_NE(callout->tool_root, nullptr);
  callout->tool_view = std::make_unique<cViewCallout>(callout->tool_root.get());
  callout->lnfr_x = 10, callout->lnfr_y = 10;
  control->SetMode(CM_EDIT);
  control->Select(callout, nullptr);
  render();
  EXPECT_EQ(scene->mLayouts, 0);  // not dragged: no outline
  control->mDragging = control->mMoved = true;
  control->mMoveCount = 0;
  for (int32_t move = 0; move < 3; ++move) {
    callout->offs_x = cnBoxX + move;
    render();
    EXPECT_GT(scene_pixel(cnBoxX + 50, cnBoxY + 40).a, 0);
  }
  EXPECT_EQ(scene->mLayouts, 1);
  EXPECT_EQ(control->mMoveCount, 3);
}

TEST_F(EditScene, ASceneEdgeGuideLiesOneUnitOutsideTheEdge) {
  struct rCase {
    int32_t part;
    double offset;
    double x, y;  // a point on the guide, scene units
  };
  add_image();
  const rCase cases[] = {
      {HP_SCENE_RIGHT, 10, cnEditSceneW + 11, 60},
      {HP_SCENE_RIGHT, -10, cnEditSceneW - 9, 60},
      {HP_SCENE_LEFT, 10, 9, 60},
      {HP_SCENE_TOP, -4, 75, -5},
      {HP_SCENE_BOTTOM, 6, 75, cnEditSceneH + 7},
  };
  control->mDragging = true;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.part);
    control->mDragPart = c.part;
    control->mDragX = control->mDragY = c.offset;
    render(1000, 800);
    const zef_test::rRGBA on = scene_pixel(c.x, c.y);
    EXPECT_GT(on.a, 0) << on;
    EXPECT_GT(on.r, on.g) << on;
    const bool vertical = c.part == HP_SCENE_LEFT || c.part == HP_SCENE_RIGHT;
    EXPECT_EQ(scene_pixel(c.x + (vertical ? 3 : 0), c.y + (vertical ? 0 : 3)).a, 0);
  }
}

TEST_F(EditScene, NothingAtTenPixelsOrLessAndNothingWhileADragEnds) {
  rCapEntry* image = add_image();
  control->Select(image, nullptr);
  render(12, 12);  // the fitted scene is smaller than 10 pixels
  EXPECT_FALSE(any_hit(HP_ROTATE));
  EXPECT_EQ(scene->ViewTransform(), nullptr);
  render();
  EXPECT_TRUE(grabs(*image, cnRotate));
  // A render while the button release ends a drag leaves the layer and the regions alone.
  control->mEndingDrag = true;
  canvas = std::make_unique<zef_test::rCanvas>(250, 200, bmf_32BGRA, 0xFF00FF00u);
  scene->Draw(canvas->rs, 250, 200);
  EXPECT_EQ(canvas->At(5, 5).a, 255);
  EXPECT_TRUE(grabs(*image, cnRotate));
}

// ---- the start screen ----

class StartScreen : public EditScene {
protected:
  void SetUp() override {
    EditScene::SetUp();
    saved = gStartEntries;
    gStartEntries = &tiles;
    control->ResetSceneSize();  // 500 x 380
  }
  void TearDown() override {
    gStartEntries = saved;
    EditScene::TearDown();
  }
  rStartTile* tile(double y, double w = 80, std::string_view caption = "Capture ~<b>Window~>") {
    return tiles.AddEntry(caption, {}, "no such icon.png", 0, y, w, 80, nullptr);
  }
  bool tile_hit(rStartTile* t) {
    const rAffineMatrix& m = scene->ViewMatrix();
    const double cx = t->x + t->width / 2, cy = t->y + t->height / 2;
    return t->hitTest && t->hitTest->HitAtF(m.sx * cx + m.tx, m.sy * cy + m.ty);
  }

  cStartEntries tiles;
  cStartEntries* saved = nullptr;
};

TEST_F(StartScreen, RowsAreCentredFromTheBottomUpAndAWideRowStartsLeftOfTheScene) {
  rStartTile* top[3] = {tile(40), tile(40), tile(40)};
  rStartTile* middle[2] = {tile(140), tile(140, 100)};
  rStartTile* wide[7];
  for (rStartTile*& t : wide) t = tile(240);
  rStartTile* vector_tile = tiles.AddSvgEntry("designer", "no such picture.svg", "", 7, 40, 80, 80);
  render(1000, 800);
  const double xs_top[] = {130, 210, 290}, xs_middle[] = {160, 240};
  for (int32_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(top[i]->x, xs_top[i]);
  for (int32_t i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(middle[i]->x, xs_middle[i]);
  EXPECT_DOUBLE_EQ(wide[0]->x, -30);  // 7 x 80 = 560 in a 500-unit scene
  EXPECT_DOUBLE_EQ(wide[6]->x, 450);
  EXPECT_DOUBLE_EQ(vector_tile->x, 7);
  for (rStartTile* t : {top[0], middle[1], wide[3]}) EXPECT_TRUE(tile_hit(t));
  EXPECT_FALSE(tile_hit(vector_tile));
}

TEST_F(StartScreen, HoveredAndPressedTilesShowTheirGradients) {
  rStartTile* t = tile(150);
  struct rCase {
    const char* name;
    bool hovered, pressed;
    bool drawn, warm;  // the face: (230, 214, 193) hovered, (133, 163, 163) pressed
  };
  for (const rCase& c : {rCase{"plain", false, false, false, false}, rCase{"hovered", true, false, true, true},
                         rCase{"pressed", false, true, true, false}, rCase{"both", true, true, true, false}}) {
    SCOPED_TRACE(c.name);
    tiles.hovered = c.hovered ? t : nullptr;
    tiles.pressed = c.pressed ? t : nullptr;
    render(1000, 800);
    const zef_test::rRGBA face = scene_pixel(t->x + 2, t->y + 60);
    EXPECT_EQ(face.a == 255, c.drawn) << face;
    if (c.drawn) EXPECT_EQ(face.r > face.g, c.warm) << face;
  }
}

TEST_F(StartScreen, AWideCaptionIsScaledDownToItsBox) {
  rStartTile* t = tile(150, 80, "Capture ~<b>EverythingOnEveryScreen~>");
  render(1000, 800);
  ASSERT_NE(t->captionLayout, nullptr);
  ASSERT_TRUE(t->captionLayout->HasLayout());
  EXPECT_GT(t->captionLayout->Width(), t->captionRect.width);
  const rAffineMatrix& m = scene->ViewMatrix();
  int32_t inside = 0, outside = 0;
  for (int32_t y = int32_t(m.sy * (t->y + 40) + m.ty); y < int32_t(m.sy * (t->y + 80) + m.ty); ++y)
    for (int32_t x = 0; x < 1000; ++x) {
      if (canvas->At(x, y).a < 100) continue;
      const double sx = (x - m.tx) / m.sx;
      (sx >= t->x + t->captionRect.left - 0.5 && sx <= t->x + t->captionRect.left + t->captionRect.width + 0.5
           ? inside
           : outside)++;
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // Laid out once.
  render(1000, 800);
  EXPECT_EQ(scene->mLayouts, 1);
}

TEST_F(StartScreen, NoTilesInTheOutputViewNorOnATinyCanvas) {
  rStartTile* t = tile(150);
  render(1000, 800);
  EXPECT_TRUE(tile_hit(t));
  tiles.hovered = t;
  composer.output_view = true;
  render(1000, 800);
  EXPECT_EQ(inked(), 0);
  EXPECT_FALSE(tile_hit(t));
  composer.output_view = false;
  render(1000, 800);
  EXPECT_TRUE(tile_hit(t));
  render(10, 8);
  EXPECT_EQ(inked(), 0);
  EXPECT_FALSE(t->hitTest->HitAtF(5, 4));
  EXPECT_FALSE(tile_hit(t));
}

// ---- on the screen ----

TEST(OnX11, TheOverlayOverTheCanvas) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  const bool own_commons = !gCaptureCommons;
  if (own_commons) gCaptureCommons = rCaptureCommons::Create().release();
  gCaptureCommons->scn_canv = CANVAS_PATTERN_CHECKER;
  composer_model_start();
  embedded_files_register();
  cStartEntries tiles;
  cStartEntries* saved = gStartEntries;
  gStartEntries = &tiles;
  start_entries_add_main(tiles);
  {
    cRecordingComposer composer;
    QWidget window;
    window.setGeometry(0, 0, 820, 620);
    auto* canvas = new TCaptureControl(&window, &composer);
    canvas->setGeometry(10, 10, 800, 600);
    TCheckerScene backdrop;
    TEditScene overlay(canvas);
    canvas->SetScenes(nullptr, &overlay, &backdrop);
    window.show();
    window.activateWindow();
    auto shoot = [&](const char* name) {
      canvas->ChooseZoom();
      canvas->ClearLayers(false);
      canvas->AddLayer(0, 0, 800, 600, &backdrop, false, true);
      canvas->AddLayer(0, 0, canvas->ViewWidth(), canvas->ViewHeight(), &overlay, false, false);
      overlay.Invalidate(true, canvas->ViewWidth(), canvas->ViewHeight());
      canvas->clearFocus();
      canvas->Repaint();
      qln_test::pump(300);
      const QImage shot = window.grab().toImage();
      const QString path = qln_test::screenshot_path(name);
      EXPECT_TRUE(shot.save(path)) << path.toStdString();
      std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
      return shot;
    };
    auto red_pixels = [&](const QImage& shot) {
      int32_t n = 0;
      for (int y = 10; y < 610; ++y)
        for (int x = 10; x < 810; ++x) {
          const QRgb p = shot.pixel(x, y);
          n += qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;
        }
      return n;
    };

    // The start screen of the empty canvas, its first tile pressed (the tick would take a
    // hover away from under an idle pointer).
    tiles.pressed = tiles.FirstTile();
    const QImage start = shoot("composer_overlay_start_x11.png");
    ASSERT_NE(tiles.FirstTile()->hitTest, nullptr);
    {
      const rAffineMatrix& m = overlay.ViewMatrix();
      const rStartTile* t = tiles.FirstTile();
      const QRgb face = start.pixel(canvas->mapTo(&window, QPoint(int(m.sx * (t->x + 1.5) + m.tx),
                                                                  int(m.sy * (t->y + t->height / 2) + m.ty))));
      EXPECT_LT(qRed(face), qGreen(face)) << "the pressed face, (133, 163, 163)";
    }
    tiles.pressed = nullptr;

    rCapEntry* image = nullptr;
    {
      std::lock_guard hold(gCaptureLock);
      gCapture->scene_dx = 600, gCapture->scene_dy = 400;
      image = gCapture->AppendEntry();
      image->kind = CAP_IMAGE;
      image->offs_x = 150, image->offs_y = 100, image->dims_dx = 300, image->dims_dy = 200;
      image->cbox_r = 300, image->cbox_b = 200;
      image->rang = 30;
      image->crop_l = 60;
      image->img_source = zef_test::bitmap_of(300, 200, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF3060C0u; });
    }
    canvas->TakeSceneSize();
    canvas->Select(image, nullptr);
    const QImage turned = shoot("composer_overlay_image_x11.png");
    EXPECT_GT(red_pixels(turned), 200) << "the frame and the handles";

    rCapEntry* shape = nullptr;
    {
      std::lock_guard hold(gCaptureLock);
      shape = gCapture->AppendEntry();
      shape->kind = CAP_SHAPE;
      shape->tool_shape = std::make_unique<rTShapeAttr>();
      shape->offs_x = 200, shape->offs_y = 120, shape->dims_dx = 200, shape->dims_dy = 150;
      shape->cbox_r = 200, shape->cbox_b = 150;
      shape->pset = shape->puse = true;
      shape->p1x = 30, shape->p1y = 20, shape->p3x = -20, shape->p3y = 10;
    }
    canvas->Select(shape, nullptr);
    const QImage perspective = shoot("composer_overlay_perspective_x11.png");
    // Corners and edges in grey and black gradients, no red frame.
    EXPECT_LT(red_pixels(perspective), 20);
    canvas->Select(nullptr, nullptr);
    canvas->ClearLayers(false);
    std::lock_guard hold(gCaptureLock);
    while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
  }
  gStartEntries = saved;
  composer_model_end();
  if (own_commons) {
    delete gCaptureCommons;
    gCaptureCommons = nullptr;
  }
}

}  // namespace
