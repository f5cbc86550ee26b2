// The editing canvas keeps the composite of the layers under its overlay while an object is
// dragged, and composes again only where the overlay drew before and draws now. Every frame
// of a drag must be the frame a whole composition gives: the same drag is run with the
// composite kept and without it, for pictures and shapes over shadowed objects, at several
// zooms, and near the scroll bars and the canvas's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "controls/scenes/qln_bitmap.h"
#include "framework/core/zef_2D.h"
#include "tests/composer/canvas/com_canvas_harness.h"
#include "tests/controls/qln_test_scenes.h"

namespace {

std::unique_ptr<rShadowAttr> shadow(int32_t blur, int32_t distance) {
  auto s = rShadowAttr::Create();
  s->shd_using = true, s->shd_radix = blur, s->shd_ofset = distance;
  return s;
}

struct rDragCase {
  const char* name;
  uint8_t kind;       // what is dragged: CAP_IMAGE or CAP_SHAPE
  int32_t zoom;       // ZoomView's percent
  double x, y;        // where the dragged object starts, scene units
  double dx, dy;      // a move's step in window pixels
  bool near_edge;     // the drag ends over the scroll bars or the frame
};

struct rDrag {
  std::vector<std::vector<uint8_t>> frames;
  int32_t in_part = 0;  // frames composed in part
};

// Clicks the object to select it, then drags it in twelve steps from its middle, composing
// the canvas after each as a paint does.
void run_drag(const rDragCase& c, bool kept, rDrag& out) {
  cCanvasFixture f;
  f.StartInWindow(false);
  gCaptureCommons->scn_canv = CANVAS_PATTERN_CHECKER;
  f.FixSceneSize(400, 260);
  // What lies under the drag: a shadowed picture and a shadowed shape.
  f.AddImage(90, 60, ramp_picture(120, 80))->shadow = shadow(4, 6);
  rCapEntry* ellipse = f.Add(CAP_SHAPE, 40, 150, 90, 60);
  ellipse->cbox_r = 90, ellipse->cbox_b = 60;
  ellipse->tool_shape = rTShapeAttr::Create();
  ellipse->tool_shape->shp_bgclr = 0xFF3080F0u;
  ellipse->tool_shape->shp_kind = SHAPE_KIND_ELLIPSE;
  ellipse->tool_shape->shadow = shadow(5, 5);
  rCapEntry* moved = nullptr;
  if (c.kind == CAP_IMAGE) {
    moved = f.AddImage(c.x, c.y, ramp_picture(60, 40));
    moved->shadow = shadow(3, 4);
  } else {
    moved = f.Add(CAP_SHAPE, c.x, c.y, 70, 50);
    moved->cbox_r = 70, moved->cbox_b = 50;
    moved->tool_shape = rTShapeAttr::Create();
    moved->tool_shape->shp_bgclr = 0xC0F04020u;
    moved->tool_shape->shp_usebo = true;
    moved->tool_shape->shp_borsz = 3;
    moved->tool_shape->shadow = shadow(4, 8);
  }

  TCaptureControl& canvas = *f.control;
  TCaptureScene& composition = *f.composition;
  canvas.SetKeepUnderTop(kept);
  f.overlay->SetKeepDrawnBox(kept);
  canvas.AddLayer(0, 0, 800, 600, f.backdrop.get(), false, true);
  canvas.AddLayer(0, 0, 800, 600, &composition, true, false);
  canvas.AddLayer(0, 0, 800, 600, f.overlay.get(), true, false);
  canvas.SetMode(CM_EDIT);
  canvas.RebuildScene();
  canvas.TakeSceneSize();
  canvas.ZoomView(c.zoom);
  auto settle = [&] {
    ASSERT_TRUE(qln_test::pump_until([&] { return !composition.IsBusy() && !f.backdrop->IsBusy(); }));
    canvas.Compose();
    ASSERT_FALSE(canvas.LayerBusy());
  };
  settle();
  // The client point over a scene point, with the scroll of the moment.
  auto at = [&](double sx, double sy, double ox = 0, double oy = 0) {
    matrix_transform_point(canvas.SceneToContent(), sx, sy);
    return canvas.PointerAt(int32_t(std::lround(sx + ox)) - canvas.GetScrollX(),
                            int32_t(std::lround(sy + oy)) - canvas.GetScrollY(), false, false);
  };
  const rCanvasPointer body = at(moved->offs_x + moved->dims_dx / 2, moved->offs_y + moved->dims_dy / 2);
  canvas.HoverAt(body.cx, body.cy, body.x, body.y, false, false);
  canvas.LeftDown(body);
  canvas.LeftUp(body);
  canvas.CaptureChanged(false);
  settle();
  ASSERT_EQ(canvas.Selected(), moved);

  const double x0 = moved->offs_x;
  canvas.HoverAt(body.cx, body.cy, body.x, body.y, false, false);
  canvas.LeftDown(body);
  canvas.Compose();
  for (int32_t i = 1; i <= 12; ++i) {
    rCanvasPointer p = body;
    p = canvas.PointerAt(body.x + int32_t(std::lround(c.dx * i)), body.y + int32_t(std::lround(c.dy * i)), false, false);
    canvas.PointerMove(p);
    canvas.Compose();
    ASSERT_FALSE(canvas.LayerBusy()) << "the composition is not drawn again while the drag runs";
    const cBitmap& shown = *canvas.ComposeBitmap();
    out.frames.emplace_back(shown.Data(), shown.Data() + shown.DataSize());
    if (canvas.LastComposedInPart()) ++out.in_part;
  }
  EXPECT_NE(moved->offs_x, x0) << "the drag moved the object";
  canvas.LeftUp(body);
  canvas.CaptureChanged(false);
}

TEST(CanvasCompose, EveryFrameOfADragIsTheWholeComposition) {
  const rDragCase cases[] = {
      {"a picture at the fitted size", CAP_IMAGE, 100, 200, 40, 6, 3, false},
      {"a picture at 200 percent, over the layers' view", CAP_IMAGE, 200, 20, 20, 9, 5, false},
      {"a shape at 150 percent", CAP_SHAPE, 150, 150, 70, -7, 4, false},
      {"a shape at 250 percent", CAP_SHAPE, 250, 25, 10, 8, 3, false},
      {"a picture into the vertical scroll bar", CAP_IMAGE, 200, 95, 40, 10, 2, true},
      {"a shape over the canvas's frame", CAP_SHAPE, 100, 30, 100, -25, 0, true},
  };
  for (const rDragCase& c : cases) {
    SCOPED_TRACE(c.name);
    rDrag kept, whole;
    run_drag(c, true, kept);
    run_drag(c, false, whole);
    if (HasFatalFailure()) return;
    ASSERT_EQ(kept.frames.size(), whole.frames.size());
    EXPECT_EQ(whole.in_part, 0);
    // The kept composite served the drag: far from the edges every frame, near them the
    // frames before the object reached them.
    if (c.near_edge) {
      EXPECT_GT(kept.in_part, 0);
      EXPECT_LT(kept.in_part, int32_t(kept.frames.size()));
    } else {
      EXPECT_EQ(kept.in_part, int32_t(kept.frames.size()));
    }
    for (size_t i = 0; i < kept.frames.size(); ++i) {
      ASSERT_EQ(kept.frames[i].size(), whole.frames[i].size());
      EXPECT_EQ(std::memcmp(kept.frames[i].data(), whole.frames[i].data(), kept.frames[i].size()), 0) << "frame " << i + 1;
    }
  }
}

}  // namespace
