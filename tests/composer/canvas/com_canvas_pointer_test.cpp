// The canvas's left button: presses, moves and releases over the parts of the selected
// object (edit), the crop, scene-edge, pointer and perspective drags (drags), a grab lost
// instead of released, the pointer mapped through the view at any zoom and scroll, and Qt's
// own mouse events reaching the handlers.
#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_main_startup.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_view_place.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/widgets/qln_start_entries.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_hittest.h"
#include "platform/zef_platform_process.h"
#include "support/zef_test.h"
#include "support/zef_test_render.h"
#include "tests/composer/canvas/com_canvas_harness.h"
#include "tests/support/zef_test_file.h"
#include "views/com_view_kinds.h"

namespace {

// A filled rectangle recorded into a region, as the overlay's drawing records its handles.
void pointer_region(cHitTest& region, double x1, double y1, double x2, double y2) {
  zef_test::rCanvas canvas(1200, 1000);
  canvas.rs.Rectangle(&region, x1, y1, x2, y2);
}

// A pointer at a scene point, with the canvas unzoomed (scene = content = client).
rCanvasPointer at(double x, double y, bool shift = false) {
  rCanvasPointer p;
  p.x = p.cx = int32_t(std::lround(x));
  p.y = p.cy = int32_t(std::lround(y));
  p.sx = x, p.sy = y;
  p.shift = shift;
  return p;
}

tCapBitmap picture(int32_t w, int32_t h) {
  tCapBitmap b(new cBitmap(w, h, bmf_32BGRA));
  b->Allocate(w, h);
  return b;
}

class CanvasPointer : public ::testing::Test, protected cCanvasFixture {
protected:
  void SetUp() override {
    Start();
    gCaptureModified = false;
    // Too small to fit a view into: the scene point is the content point, unless a test zooms.
    control->resize(0, 0);
    control->SetMode(CM_EDIT);
  }
  void TearDown() override { End(); }

  rCapEntry* add(uint8_t kind, double x, double y, double w, double h) {
    rCapEntry* e = Add(kind, x, y, w, h);
    e->cbox_r = int32_t(w), e->cbox_b = int32_t(h);
    e->hit_body = std::make_unique<cHitTest>();
    if (w > 0 && h > 0) pointer_region(*e->hit_body, x, y, x + w, y + h);
    return e;
  }
  void handle(int32_t part, double x, double y) { pointer_region(*control->HitRegion(part), x - 4, y - 4, x + 4, y + 4); }

  // Hovers and presses at the first point, moves through the others and releases at the
  // last one, as the canvas's events do.
  void drag(const std::vector<rCanvasPointer>& points, bool release = true) {
    const rCanvasPointer& first = points.front();
    control->HoverAt(first.cx, first.cy, first.x, first.y, first.ctrl, first.shift);
    control->LeftDown(first);
    for (size_t i = 1; i < points.size(); ++i) control->PointerMove(points[i]);
    if (!release) return;
    control->LeftUp(points.back());
    control->CaptureChanged(false);
  }
  int32_t count() {
    std::lock_guard hold(gCaptureLock);
    return gCapture->Count();
  }

};

// A mouse event of the left button sent to the canvas as the window system's would arrive.
void send_mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// A start-tile list of the test's own in place of the program's while it lives.
class cOwnStartTiles {
public:
  cOwnStartTiles() : mWas(gStartEntries) { gStartEntries = &mTiles; }
  ~cOwnStartTiles() { gStartEntries = mWas; }
  cStartEntries& Tiles() { return mTiles; }

private:
  cStartEntries mTiles;
  cStartEntries* mWas;
};

}  // namespace

// ---- edit: the parts of the selected object ----

TEST(CanvasPointerAngle, AtanTwoInEveryDirection) {
  struct rCase {
    const char* name;
    double x, y, angle;
  };
  const rCase cases[] = {
      {"straight above", 50, 0, 360}, {"right", 100, 40, 90},   {"straight below", 50, 80, 180},
      {"left", 0, 40, 270},           {"up right", 90, 0, 45},  {"on the pivot", 50, 40, 90},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(TCaptureControl::HandleAngle(c.x, c.y, 50, 40), c.angle);
  }
}

TEST_F(CanvasPointer, EditParts) {
  struct rCase {
    const char* name;
    uint8_t kind;
    bool selected;
    std::function<void(rCapEntry&)> prepare;  // after the entry 100 x 50 at (10, 20)
    int32_t part;                             // the handle pressed (HP_BODY: the body)
    std::vector<rCanvasPointer> points;
    std::function<void(const rCapEntry&)> expect;
    bool committed;
  };
  auto none = [](rCapEntry&) {};
  const rCase cases[] = {
      {"an unrotated image moves by whole units (halves to even)", CAP_IMAGE, true, none, HP_BODY,
       {at(50, 40), at(53.4, 42.5)},
       [](const rCapEntry& e) { EXPECT_EQ(e.offs_x, 13); EXPECT_EQ(e.offs_y, 22); }, true},
      {"a rotated image moves by fractions", CAP_IMAGE, true, [](rCapEntry& e) { e.rang = 30; }, HP_BODY,
       {at(50, 40), at(53.4, 42.5)},
       [](const rCapEntry& e) { EXPECT_DOUBLE_EQ(e.offs_x, 13.4); EXPECT_DOUBLE_EQ(e.offs_y, 22.5); }, true},
      {"a first press on an image only selects it", CAP_IMAGE, false, none, HP_BODY, {at(50, 40), at(80, 60)},
       [](const rCapEntry& e) { EXPECT_EQ(e.offs_x, 10); EXPECT_EQ(e.offs_y, 20); }, false},
      {"a shape moves on the first press", CAP_SHAPE, false, none, HP_BODY, {at(50, 40), at(53.4, 42.5)},
       [](const rCapEntry& e) { EXPECT_DOUBLE_EQ(e.offs_x, 13.4); }, true},
      {"a locked object does not move", CAP_SHAPE, true, [](rCapEntry& e) { e.locked = true; }, HP_BODY,
       {at(50, 40), at(80, 60)}, [](const rCapEntry& e) { EXPECT_EQ(e.offs_x, 10); }, false},
      {"half a turn is +180", CAP_IMAGE, true, [](rCapEntry& e) { e.rang = 37.5; }, HP_ROTATE,
       {at(60, 0), at(110, 45), at(60, 90)},
       [](const rCapEntry& e) { EXPECT_DOUBLE_EQ(e.rang, 217.5); EXPECT_TRUE(e.edit); }, true},
      {"half a turn and back restores the angle exactly", CAP_IMAGE, true, [](rCapEntry& e) { e.rang = 37.5; },
       HP_ROTATE, {at(60, 0), at(110, 45), at(60, 90), at(110, 45), at(60, 0)},
       [](const rCapEntry& e) { EXPECT_EQ(e.rang, 37.5); }, true},
      {"straight below the pivot is a quarter from the right", CAP_IMAGE, true, none, HP_ROTATE,
       {at(110, 45), at(60, 90)}, [](const rCapEntry& e) { EXPECT_DOUBLE_EQ(e.rang, 90); }, true},
      {"the default angle turns the own rotation off", CAP_IMAGE, true,
       [](rCapEntry& e) {
         gCaptureCommons->composition->df_rotuse = true, gCaptureCommons->composition->df_rangle = 450;
         e.edit = true;
       },
       HP_ROTATE, {at(60, 0), at(110, 45)},
       [](const rCapEntry& e) {
         EXPECT_DOUBLE_EQ(e.rang, 90); EXPECT_FALSE(e.edit);
         gCaptureCommons->composition->df_rotuse = false, gCaptureCommons->composition->df_rangle = 0;
       },
       true},
      {"a document's huge angle comes into a turn", CAP_IMAGE, true, [](rCapEntry& e) { e.rang = 1e300; },
       HP_ROTATE, {at(110, 45), at(60, 90)},
       [](const rCapEntry& e) { EXPECT_GE(e.rang, 0); EXPECT_LE(e.rang, 360); }, true},
      {"resize follows the vertical travel and keeps the aspect", CAP_SHAPE, true, none, HP_RESIZE,
       {at(115, 75), at(145, 85)},
       [](const rCapEntry& e) {
         EXPECT_DOUBLE_EQ(e.dims_dx, 120); EXPECT_DOUBLE_EQ(e.dims_dy, 60); EXPECT_EQ(e.cbox_r, 120);
       },
       true},
      {"resize stops at 1", CAP_SHAPE, true, none, HP_RESIZE, {at(115, 75), at(115, -2000)},
       [](const rCapEntry& e) { EXPECT_DOUBLE_EQ(e.dims_dy, 1); EXPECT_DOUBLE_EQ(e.dims_dx, 2); }, true},
      {"resize keeps the scale ratio", CAP_SHAPE, true, [](rCapEntry& e) { e.dcrr_dx = 100, e.dcrr_dy = 50; },
       HP_RESIZE, {at(115, 75), at(115, 125)},
       [](const rCapEntry& e) { EXPECT_DOUBLE_EQ(e.dims_dx, 200); EXPECT_DOUBLE_EQ(e.dcrr_dx, 200); }, true},
      {"Shift scales by the horizontal travel", CAP_SHAPE, true, none, HP_RESIZE,
       {at(115, 75, true), at(135, 500, true)},
       [](const rCapEntry& e) {
         EXPECT_DOUBLE_EQ(e.dcrr_dx, 20); EXPECT_DOUBLE_EQ(e.dcrr_dy, 10); EXPECT_DOUBLE_EQ(e.dims_dx, 100);
       },
       true},
      {"scale stops at 5", CAP_IMAGE, true, none, HP_RESIZE, {at(115, 75), at(-3000, 75)},
       [](const rCapEntry& e) {
         EXPECT_DOUBLE_EQ(e.dims_dx + e.dcrr_dx, 10); EXPECT_DOUBLE_EQ(e.dims_dy + e.dcrr_dy, 5);
       },
       true},
      {"the left handle keeps the right edge", CAP_TOOL_RECT, true, none, HP_SIDE_LEFT, {at(0, 45), at(-10, 90)},
       [](const rCapEntry& e) {
         EXPECT_DOUBLE_EQ(e.dims_dx, 110); EXPECT_DOUBLE_EQ(e.offs_x + e.dims_dx, 110); EXPECT_EQ(e.dims_dy, 50);
       },
       true},
      {"the left handle stops at 1", CAP_TOOL_RECT, true, none, HP_SIDE_LEFT, {at(0, 45), at(900, 45)},
       [](const rCapEntry& e) { EXPECT_DOUBLE_EQ(e.dims_dx, 1); EXPECT_DOUBLE_EQ(e.offs_x, 109); }, true},
      {"the top handle keeps the bottom edge", CAP_MAGN, true, none, HP_SIDE_TOP, {at(60, 5), at(0, 25)},
       [](const rCapEntry& e) {
         EXPECT_DOUBLE_EQ(e.dims_dy, 30); EXPECT_DOUBLE_EQ(e.offs_y + e.dims_dy, 70); EXPECT_EQ(e.cbox_b, 30);
       },
       true},
      {"a circle's side keeps the aspect", CAP_SHAPE, true,
       [](rCapEntry& e) {
         e.tool_shape = rTShapeAttr::Create();
         e.tool_shape->shp_kind = SHAPE_KIND_ELLIPSE, e.tool_shape->shp_circl = true;
       },
       HP_SIDE_RIGHT, {at(125, 45), at(145, 45)},
       [](const rCapEntry& e) { EXPECT_DOUBLE_EQ(e.dims_dx, 120); EXPECT_DOUBLE_EQ(e.dims_dy, 60); }, true},
      {"delete released elsewhere deletes nothing", CAP_SHAPE, true, none, HP_DELETE,
       {at(300, 300), at(400, 400)}, [](const rCapEntry& e) { EXPECT_EQ(e.kind, CAP_SHAPE); }, false},
  };
  const std::vector<int32_t> handles = {HP_ROTATE, HP_RESIZE, HP_SIDE_LEFT, HP_SIDE_TOP, HP_SIDE_RIGHT, HP_DELETE};
  // Each case moves its entry's handle region; the composition holds only that entry.
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t part : handles) control->HitRegion(part)->Clear();
    rCapEntry* e = add(c.kind, 10, 20, 100, 50);
    c.prepare(*e);
    if (c.part != HP_BODY) handle(c.part, c.points.front().sx, c.points.front().sy);
    control->Select(c.selected ? e : nullptr, nullptr);
    composer.calls.clear();
    gCaptureModified = false;
    // The rule is seen before the release: the commit lays the scene out and may move
    // the content to the margins.
    drag(c.points, false);
    c.expect(*e);
    control->LeftUp(c.points.back());
    control->CaptureChanged(false);
    EXPECT_EQ(gCaptureModified.load(), c.committed);
    EXPECT_EQ(composer.Called("new commands"), c.committed);
    EXPECT_FALSE(control->mDragging);
    EXPECT_EQ(control->mDragPart, HP_NONE);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

TEST_F(CanvasPointer, SelectionByPress) {
  rCapEntry* image = add(CAP_IMAGE, 10, 20, 100, 50);
  drag({at(50, 40)});
  EXPECT_EQ(control->Selected(), image);
  EXPECT_TRUE(composer.Called("image page"));
  drag({at(50, 40, true)});  // Shift on the selection
  EXPECT_EQ(control->Selected(), nullptr);
  drag({at(50, 40)});
  drag({at(500, 400)});  // nothing there
  EXPECT_EQ(control->Selected(), nullptr);
  EXPECT_TRUE(composer.Called("scene page"));
}

// The tick looks under the pointer every 25 ms; a press that comes before it saw the
// pointer's new place (a fast jump, a tap) looks at its own point first.
TEST_F(CanvasPointer, APressBeforeTheTickLooksAtItsOwnPoint) {
  FixSceneSize(800, 600);  // the release's layout moves nothing
  rCapEntry* image = add(CAP_IMAGE, 10, 20, 100, 50);
  rCapEntry* shape = add(CAP_SHAPE, 300, 200, 60, 60);
  struct rStep {
    const char* name;
    double hover_x, hover_y;  // where the tick last looked
    double press_x, press_y;
    bool shift;
    rCapEntry* selected;
    bool dragging;
  };
  const rStep steps[] = {
      {"the first press on an image only selects it", 500, 400, 50, 40, false, image, false},
      {"from the selected image straight to the shape: one press", 50, 40, 330, 230, false, shape, true},
      {"Shift on the selection lets it go", 50, 40, 330, 230, true, nullptr, false},
      {"the image again: selected, not moved", 330, 230, 60, 45, false, image, false},
  };
  for (const rStep& c : steps) {
    SCOPED_TRACE(c.name);
    control->HoverAt(int32_t(c.hover_x), int32_t(c.hover_y), int32_t(c.hover_x), int32_t(c.hover_y), false, false);
    const double x0 = image->offs_x;
    control->LeftDown(at(c.press_x, c.press_y, c.shift));
    EXPECT_EQ(control->Selected(), c.selected);
    EXPECT_EQ(control->mDragging, c.dragging);
    EXPECT_EQ(control->HoverPart(), c.selected || c.shift ? int32_t(HP_BODY) : int32_t(HP_NONE));
    control->PointerMove(at(c.press_x + 15, c.press_y + 5));
    control->LeftUp(at(c.press_x + 15, c.press_y + 5));
    control->CaptureChanged(false);
    EXPECT_EQ(image->offs_x, x0) << "the image stays";
  }
  EXPECT_EQ(shape->offs_x, 300 + 15) << "the shape moved with its one press";
}

TEST_F(CanvasPointer, DeleteOverTheCircle) {
  rCapEntry* shape = add(CAP_SHAPE, 10, 20, 100, 50);
  control->Select(shape, nullptr);
  handle(HP_DELETE, 300, 300);
  drag({at(300, 300), at(320, 320), at(301, 299)});
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(control->Selected(), nullptr);
  EXPECT_TRUE(gCaptureModified.load());
  EXPECT_TRUE(composer.Called("scene size controls"));
}

TEST_F(CanvasPointer, MenuButtonPopsTheObjectMenu) {
  rCapEntry* shape = add(CAP_SHAPE, 10, 20, 100, 50);
  shape->locked = true;  // the menu works on locked objects too
  control->Select(shape, nullptr);
  handle(HP_MENU, 5, 80);
  drag({at(5, 80)}, false);
  EXPECT_FALSE(control->mDragging);
  EXPECT_EQ(composer.menu_entry, shape);
  ASSERT_FALSE(composer.calls.empty());
}

TEST_F(CanvasPointer, MagnifierZoomLimits) {
  struct rCase {
    const char* name;
    double factor;
    bool in;
    double expected;
  };
  const rCase cases[] = {
      {"up by a half", 2, true, 2.5},     {"up to 10 at most", 9.8, true, 10}, {"not beyond 10", 10, true, 10},
      {"down by a half", 2, false, 1.5},  {"down to 1 at least", 1.3, false, 1}, {"not below 1", 1, false, 1},
  };
  rCapEntry* lens = add(CAP_MAGN, 10, 20, 100, 100);
  lens->tool_magn = rTMagnAttr::Create();
  control->Select(lens, nullptr);
  handle(HP_ZOOM_IN, 300, 10);
  handle(HP_ZOOM_OUT, 200, 10);
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    lens->tool_magn->mag_factr = c.factor;
    composer.calls.clear();
    drag({c.in ? at(300, 10) : at(200, 10)});
    EXPECT_DOUBLE_EQ(lens->tool_magn->mag_factr, c.expected);
    EXPECT_EQ(composer.Called("new commands"), c.expected != c.factor);
    EXPECT_FALSE(control->mDragging);
  }
}

TEST_F(CanvasPointer, PlacedMagnifierZoomSteps) {
  rCapEntry* lens = add(CAP_TOOL_MAGNIF, 10, 20, 120, 90);
  const std::string text = zef_test::read_file(zef_test::fixture("views/magnifier.txt"));
  lens->tool_root = tool_root_create(TOOL_MAGNIFIER, 0);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  ASSERT_TRUE(flow.Open() && lens->tool_root->LoadFromFlow(&flow));
  lens->tool_view = kind_make_view(CAP_TOOL_MAGNIF);
  ASSERT_TRUE(lens->tool_view->AttachTool(lens->tool_root.get()));
  auto* view = dynamic_cast<cViewMagnifier*>(lens->tool_view.get());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Prepare());
  control->Select(lens, nullptr);
  handle(HP_ZOOM_IN, 300, 10);
  handle(HP_ZOOM_OUT, 200, 10);
  for (int32_t i = 0; i < 12; ++i) drag({at(300, 10)});
  EXPECT_DOUBLE_EQ(view->Zoom(), 5);
  drag({at(200, 10, true)});
  EXPECT_DOUBLE_EQ(view->Zoom(), 4.9);
  drag({at(200, 10)});
  EXPECT_DOUBLE_EQ(view->Zoom(), 4.4);
  for (int32_t i = 0; i < 12; ++i) drag({at(200, 10)});
  EXPECT_DOUBLE_EQ(view->Zoom(), 1);
}

// ---- drags: crop, scene edges, pointers, perspective ----

TEST_F(CanvasPointer, CropDrags) {
  struct rCase {
    const char* name;
    int32_t part;
    int32_t l, t, r, b;  // at the press
    double w, h;         // the image's size on the scene (the picture is 100 x 80)
    double dx, dy;
    int32_t el, et, er, eb;
    bool can_crop;
  };
  const rCase cases[] = {
      {"the left margin follows", HP_CROP_LEFT, 0, 0, 30, 0, 100, 80, 20, 7, 20, 0, 30, 0, true},
      {"and stops at the right margin", HP_CROP_LEFT, 0, 0, 30, 0, 100, 80, 500, 0, 70, 0, 30, 0, false},
      {"and at 0", HP_CROP_LEFT, 10, 0, 0, 0, 100, 80, -50, 0, 0, 0, 0, 0, false},
      {"the right margin grows inwards", HP_CROP_RIGHT, 0, 0, 0, 0, 100, 80, -15, 0, 0, 0, 15, 0, true},
      {"a limit below 0 holds at 0", HP_CROP_LEFT, 0, 0, 150, 0, 100, 80, 10, 0, 0, 0, 150, 0, false},
      {"a corner moves two margins", HP_CROP_TR, 0, 0, 0, 0, 100, 80, -10, 12, 0, 12, 10, 0, true},
      {"in picture pixels on a half-size image", HP_CROP_BOTTOM, 0, 0, 0, 0, 50, 40, 0, -10, 0, 0, 0, 20, true},
      {"the area pans within the picture", HP_CROP_AREA, 10, 10, 10, 10, 100, 80, -50, 5, 0, 15, 20, 5, true},
      {"the area stops at the bottom right", HP_CROP_AREA, 10, 10, 10, 10, 100, 80, 50, 50, 20, 20, 0, 0, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t part = HP_CROP_TOP; part <= HP_CROP_BR; ++part) control->HitRegion(part)->Clear();
    rCapEntry* e = add(CAP_IMAGE, 0, 0, c.w, c.h);
    e->img_source = picture(100, 80);
    e->crop_l = c.l, e->crop_t = c.t, e->crop_r = c.r, e->crop_b = c.b;
    control->Select(e, nullptr);
    handle(c.part, 20, 20);
    gCaptureModified = false;
    drag({at(20, 20), at(20 + c.dx, 20 + c.dy)});
    EXPECT_EQ(e->crop_l, c.el);
    EXPECT_EQ(e->crop_t, c.et);
    EXPECT_EQ(e->crop_r, c.er);
    EXPECT_EQ(e->crop_b, c.eb);
    EXPECT_EQ(control->CanCrop(), c.can_crop);
    EXPECT_FALSE(gCaptureModified.load());  // the margins stay on the entry; cutting is a command
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

TEST_F(CanvasPointer, SceneEdgeAppliesAtReleaseAndKeepsOneUnit) {
  add(CAP_SHAPE, 0, 0, 200, 150);
  control->RebuildScene();
  const int32_t w = gCapture->scene_dx, h = gCapture->scene_dy;
  ASSERT_GT(h, 1);
  struct rCase {
    const char* name;
    int32_t part;
    double dx, dy;
    int32_t width, height;  // after the release, from w x h
  };
  const rCase cases[] = {
      {"top edge down past the bottom", HP_SCENE_TOP, 40, 5000, 0, 1},
      {"top edge up grows", HP_SCENE_TOP, 0, -30, 0, 30},
      {"right edge keeps only the horizontal travel", HP_SCENE_RIGHT, 25.4, 80, 25, 0},
      {"left edge in past the right", HP_SCENE_LEFT, 5000, 0, 1, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    control->ResizeScene(w - gCapture->scene_dx, false, h - gCapture->scene_dy, false);
    ASSERT_EQ(gCapture->scene_dy, h);
    control->HitRegion(c.part)->Clear();
    handle(c.part, 100, 100);
    drag({at(100, 100), at(100 + c.dx, 100 + c.dy)}, false);
    EXPECT_EQ(gCapture->scene_dx, w);  // nothing before the release
    EXPECT_EQ(gCapture->scene_dy, h);
    control->LeftUp(at(100 + c.dx, 100 + c.dy));
    control->CaptureChanged(false);
    EXPECT_EQ(gCapture->scene_dx, c.width ? (c.width == 1 ? 1 : w + c.width) : w);
    EXPECT_EQ(gCapture->scene_dy, c.height ? (c.height == 1 ? 1 : h + c.height) : h);
    control->HitRegion(c.part)->Clear();
  }
}

TEST_F(CanvasPointer, CalloutWedgeTakesOnlyHorizontalTravel) {
  struct rCase {
    const char* name;
    int32_t part;
    double dx, dy;
    double lwide, rwide, curve;
  };
  const rCase cases[] = {
      {"vertical travel changes nothing", HP_CALLOUT_LEFT, 0, 40, 15, 15, 0},
      {"left widens against the travel", HP_CALLOUT_LEFT, -10, 30, 25, 15, 0},
      {"left up to 99", HP_CALLOUT_LEFT, -500, 0, 99, 15, 0},
      {"right down to 0", HP_CALLOUT_RIGHT, -500, 0, 15, 0, 0},
      {"curve down to -99", HP_CALLOUT_CURVE, -500, 9, 15, 15, -99},
  };
  rCapEntry* e = add(CAP_ANNOT, 10, 20, 100, 50);
  e->tool_annot = rTAnnotAttr::Create();
  e->lnfr_x = 300, e->lnfr_y = 300;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    e->tool_annot->cll_lwide = 15, e->tool_annot->cll_rwide = 15, e->tool_annot->cll_curve = 0;
    e->locked = true;  // the wedge handles work on locked callouts too
    control->Select(nullptr, e);
    for (int32_t part = HP_CALLOUT_LEFT; part <= HP_CALLOUT_CURVE; ++part) control->HitRegion(part)->Clear();
    handle(c.part, 200, 200);
    gCaptureModified = false;
    drag({at(200, 200), at(200 + c.dx, 200 + c.dy)});
    EXPECT_DOUBLE_EQ(e->tool_annot->cll_lwide, c.lwide);
    EXPECT_DOUBLE_EQ(e->tool_annot->cll_rwide, c.rwide);
    EXPECT_DOUBLE_EQ(e->tool_annot->cll_curve, c.curve);
    EXPECT_EQ(gCaptureModified.load(), c.lwide != 15 || c.rwide != 15 || c.curve != 0);
  }
}

TEST_F(CanvasPointer, PointerAndLineDrags) {
  rCapEntry* callout = add(CAP_ANNOT, 10, 20, 100, 50);
  callout->tool_annot = rTAnnotAttr::Create();
  callout->lnfr_x = 300, callout->lnfr_y = 200, callout->lnto_x = 60, callout->lnto_y = 45;
  callout->hit_pointer = std::make_unique<cHitTest>();
  pointer_region(*callout->hit_pointer, 200, 100, 220, 120);
  callout->hit_body->Clear();
  // The whole callout moves by its pointer (seen before the release's layout).
  drag({at(210, 110), at(215, 103)}, false);
  EXPECT_EQ(control->SelectedPointer(), callout);
  EXPECT_EQ(control->Selected(), nullptr);
  EXPECT_DOUBLE_EQ(callout->offs_x, 15);
  EXPECT_DOUBLE_EQ(callout->lnfr_y, 193);
  EXPECT_DOUBLE_EQ(callout->lnto_x, 65);
  control->LeftUp(at(215, 103));
  control->CaptureChanged(false);
  EXPECT_TRUE(gCaptureModified.load());
  // Its end handle shifts the pointer's target, not the line's end.
  const double end_x = callout->lnto_x;
  handle(HP_LINE_END, 400, 400);
  drag({at(400, 400), at(410, 420)});
  EXPECT_DOUBLE_EQ(callout->tool_annot->cll_toshx, 10);
  EXPECT_DOUBLE_EQ(callout->tool_annot->cll_toshy, 20);
  EXPECT_DOUBLE_EQ(callout->lnto_x, end_x);
  EXPECT_TRUE(composer.Called("show pointer shift"));
  // A second click on the selected pointer, without moving, lets it go and returns to Edit.
  control->SetMode(CM_CALLOUT);
  control->Select(nullptr, nullptr);
  drag({at(210, 110)});
  EXPECT_EQ(control->SelectedPointer(), callout);
  drag({at(210, 110)});
  EXPECT_EQ(control->SelectedPointer(), nullptr);
  EXPECT_EQ(control->Mode(), CM_EDIT);
  // Shift on it deselects as well.
  drag({at(210, 110)});
  drag({at(210, 110, true)});
  EXPECT_EQ(control->SelectedPointer(), nullptr);
}

TEST_F(CanvasPointer, PerspectiveRefusesShortSidesAndMovesEdges) {
  rCapEntry* e = add(CAP_IMAGE, 0, 0, 200, 100);
  e->pset = true;
  control->Select(e, nullptr);
  handle(HP_PERSP_C1, 0, 0);
  drag({at(0, 0), at(0, 20), at(0, 60)});  // the left side would be 40
  EXPECT_DOUBLE_EQ(e->p1y, 20);
  EXPECT_TRUE(e->puse);
  control->HitRegion(HP_PERSP_C1)->Clear();
  handle(HP_PERSP_TOP, 100, 0);
  drag({at(100, 0), at(110, 5)});
  EXPECT_DOUBLE_EQ(e->p1x, 10);
  EXPECT_DOUBLE_EQ(e->p1y, 25);
  EXPECT_DOUBLE_EQ(e->p4x, 10);
  EXPECT_DOUBLE_EQ(e->p4y, 5);
}

TEST_F(CanvasPointer, PerspectiveFollowsTheObjectFrame) {
  // Turned by 90 degrees about its centre (100, 50): a scene step down is a step left of the
  // object's own frame... its frame's x grows downwards.
  rCapEntry* e = add(CAP_IMAGE, 0, 0, 200, 100);
  e->pset = true, e->rang = 90;
  control->Select(e, nullptr);
  handle(HP_PERSP_C3, 300, 300);
  drag({at(300, 300), at(300, 310)});
  EXPECT_NEAR(e->p3x, 10, 1e-9);
  EXPECT_NEAR(e->p3y, 0, 1e-9);
}

TEST_F(CanvasPointer, DocumentEntriesWithoutSizeDivideByNothing) {
  for (int32_t part : {HP_RESIZE, HP_SIDE_LEFT, HP_SIDE_TOP, HP_ROTATE, HP_CROP_LEFT, HP_CROP_AREA, HP_PERSP_C1}) {
    SCOPED_TRACE(part);
    rCapEntry* e = add(CAP_IMAGE, 10, 20, 0, 0);  // size 0, no picture
    e->pset = part == HP_PERSP_C1;
    control->Select(e, nullptr);
    handle(part, 50, 50);
    drag({at(50, 50), at(90, 120, true), at(10, -30)});
    EXPECT_EQ(e->dims_dx, 0);
    EXPECT_EQ(e->dcrr_dx, 0);
    EXPECT_EQ(e->rang, 0);
    EXPECT_TRUE(std::isfinite(e->offs_x) && std::isfinite(e->p1x));
    control->HitRegion(part)->Clear();
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

// ---- the grab ----

TEST_F(CanvasPointer, LostGrabCommitsNothing) {
  rCapEntry* shape = add(CAP_SHAPE, 10, 20, 100, 50);
  control->Select(shape, nullptr);
  handle(HP_RESIZE, 115, 75);
  struct rCase {
    const char* name;
    std::vector<rCanvasPointer> points;
    std::function<void()> lose;
  };
  const rCase cases[] = {
      {"a move, then the handler", {at(50, 40), at(80, 90)}, [&] { control->CaptureChanged(true); }},
      {"a resize, then Qt's ungrab", {at(115, 75), at(115, 300)},
       [&] {
         QEvent ungrab(QEvent::UngrabMouse);
         QApplication::sendEvent(control.get(), &ungrab);
       }},
      {"a move, then focus out", {at(50, 40), at(60, 45)},
       [&] {
         QFocusEvent out(QEvent::FocusOut);
         QApplication::sendEvent(control.get(), &out);
       }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    composer.calls.clear();
    gCaptureModified = false;
    drag(c.points, false);
    ASSERT_TRUE(control->mMoved);
    c.lose();
    EXPECT_FALSE(control->mDragging);
    EXPECT_EQ(shape->offs_x, 10);
    EXPECT_EQ(shape->dims_dy, 50);
    EXPECT_FALSE(gCaptureModified.load());
    EXPECT_FALSE(composer.Called("new commands"));
    // A release after the loss finds no drag.
    control->LeftUp(c.points.back());
    EXPECT_FALSE(gCaptureModified.load());
  }
  // A scene edge dragged and lost leaves the scene.
  control->RebuildScene();
  const int32_t h = gCapture->scene_dy;
  control->Select(nullptr, nullptr);
  handle(HP_SCENE_BOTTOM, 500, 500);
  drag({at(500, 500), at(500, 560)}, false);
  control->CaptureChanged(true);
  control->LeftUp(at(500, 560));
  EXPECT_EQ(gCapture->scene_dy, h);
}

// ---- the pointer's mapping and Qt's events ----

TEST_F(CanvasPointer, QtEventsAtFourHundredPercentScrolled) {
  rCapEntry* shape = add(CAP_SHAPE, 100, 80, 100, 50);
  control->RebuildScene();
  control->TakeSceneSize();
  const int32_t sw = control->SceneWidth(), sh = control->SceneHeight();
  control->SetZoom(400, 3200, 2400, false);
  control->SetScroll(900, 600);
  const rViewPlace place = canvas_fit_place(sw, sh, 3200, 2400);
  const double scale = (place.x2 - place.x1) / sw;
  // The body where the overlay's view puts it, in content pixels (client plus scroll).
  const double x0 = shape->offs_x, y0 = shape->offs_y;
  const double bx = place.x1 + (x0 + 50) * scale, by = place.y1 + (y0 + 25) * scale;
  shape->hit_body->Clear();
  {
    zef_test::rCanvas canvas(int32_t(bx) + 40, int32_t(by) + 40);
    canvas.rs.Rectangle(shape->hit_body.get(), bx - 20, by - 20, bx + 20, by + 20);
  }
  const QPoint client(int(std::lround(bx)) - 900, int(std::lround(by)) - 600);
  const rCanvasPointer p = control->PointerAt(client.x(), client.y(), false, false);
  EXPECT_NEAR(p.sx, x0 + 50, 1 / scale);
  EXPECT_NEAR(p.sy, y0 + 25, 1 / scale);
  control->HoverAt(p.cx, p.cy, p.x, p.y, false, false);
  ASSERT_EQ(control->Hovered(), shape);
  send_mouse(control.get(), QEvent::MouseButtonPress, client, Qt::LeftButton);
  EXPECT_TRUE(control->mDragging);
  send_mouse(control.get(), QEvent::MouseMove, client + QPoint(80, 40), Qt::LeftButton);
  EXPECT_NEAR(shape->offs_x, x0 + 80 / scale, 1e-9);
  EXPECT_NEAR(shape->offs_y, y0 + 40 / scale, 1e-9);
  EXPECT_FALSE(gCaptureModified.load());
  send_mouse(control.get(), QEvent::MouseButtonRelease, client + QPoint(80, 40), Qt::NoButton);
  EXPECT_FALSE(control->mDragging);
  EXPECT_TRUE(gCaptureModified.load());
}

// ---- start tiles ----

TEST_F(CanvasPointer, StartTileRunsAtTheReleaseOverItself) {
  cOwnStartTiles own;
  int32_t clicks = 0;
  rStartTile* command = gStartEntries->AddEntry("Command", "", "", 100, 100, 50, 50, [&](cBase*) { ++clicks; });
  rStartTile* web = gStartEntries->AddEntry("Web", "", "", 200, 100, 50, 50, nullptr);
  ASSERT_TRUE(command && web && gStartEntries->SetTarget(web, "https://example.org/help"));
  for (rStartTile* t : {command, web}) {
    t->hitTest = new cHitTest();
    pointer_region(*t->hitTest, t->x, t->y, t->x + 50, t->y + 50);
  }
  std::vector<std::string> opened;
  const tLinkOpener was = link_opener_set([&](const std::string& url) { return opened.push_back(url), true; });
  auto press_tile = [&](double x, double y, double rx, double ry) {
    control->HoverAt(int32_t(x), int32_t(y), int32_t(x), int32_t(y), false, false);
    control->LeftDown(at(x, y));
    control->LeftUp(at(rx, ry));
    control->CaptureChanged(false);
  };
  press_tile(120, 120, 300, 300);  // released elsewhere
  EXPECT_EQ(clicks, 0);
  press_tile(120, 120, 130, 130);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(gStartEntries->pressed, nullptr);
  press_tile(220, 120, 221, 121);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://example.org/help");
  link_opener_set(was);
}

// The tiles lie under the drawing tools: a drag past the drag distance draws the object
// from the press over a tile, a click that moves less still runs the tile.
TEST_F(CanvasPointer, ADrawingToolDrawsOverTheStartTilesAndAClickRunsThem) {
  cOwnStartTiles own;
  int32_t clicks = 0;
  rStartTile* tile = gStartEntries->AddEntry("Command", "", "", 100, 100, 100, 60, [&](cBase*) { ++clicks; });
  ASSERT_TRUE(tile);
  tile->hitTest = new cHitTest();
  pointer_region(*tile->hitTest, 100, 100, 200, 160);
  struct rCase {
    const char* name;
    int32_t mode;
    std::vector<rCanvasPointer> points;
    int32_t entries, clicks;
    double w, h;  // the rectangle drawn
  } const cases[] = {
      {"a rectangle dragged over the tile", CM_RECTANGLE, {at(110, 110), at(114, 113), at(180, 160)}, 1, 0, 70, 50},
      {"a click with the rectangle tool", CM_RECTANGLE, {at(120, 120), at(122, 121)}, 0, 1, 0, 0},
      {"a drag in the edit mode", CM_EDIT, {at(110, 110), at(180, 150)}, 0, 1, 0, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = 0;
    control->SetMode(c.mode);
    drag(c.points);
    ASSERT_EQ(count(), c.entries);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(gStartEntries->pressed, nullptr);
    if (c.entries == 0) continue;
    const rCapEntry* e = gCapture->FirstEntry();
    EXPECT_EQ(e->kind, CAP_TOOL_RECT);
    EXPECT_DOUBLE_EQ(e->dims_dx, c.w);
    EXPECT_DOUBLE_EQ(e->dims_dy, c.h);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(gCapture->FirstEntry());
  }
}

TEST(CanvasPointerTiles, ProgramTargetsStartWithoutAShell) {
  zef_test::TempDir dir;
  const std::string program = (dir.path() / "start tool").string();
  {
    std::ofstream(program) << "#!/bin/sh\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  std::vector<std::string> started;
  const tProcessStarter was = process_starter_set([&](const std::string& p, const std::vector<std::string>& args) {
    started.push_back(p + "|" + std::to_string(args.size()));
    return true;
  });
  cCanvasTestModel model;
  model.Start();
  cRecordingComposer composer;
  TCaptureControl control(nullptr, &composer);
  cOwnStartTiles own;
  rStartTile* tile = gStartEntries->AddEntry("Program", "", "", 10, 10, 50, 50, nullptr);
  ASSERT_TRUE(tile && gStartEntries->SetTarget(tile, program));
  tile->hitTest = new cHitTest();
  pointer_region(*tile->hitTest, 10, 10, 60, 60);
  control.HoverAt(20, 20, 20, 20, false, false);
  control.LeftDown(at(20, 20));
  control.LeftUp(at(20, 20));
  control.CaptureChanged(false);
  process_starter_set(was);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], program + "|0");
  model.End();
}
