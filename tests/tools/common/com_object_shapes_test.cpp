// The shape rule: which outline each shape kind gives a box, the radius each kind of owner
// takes, and the values that draw nothing.
#include "tools/common/com_object_shapes.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_shape_attr.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"

namespace {

// A point in bitmap pixels and whether the shape must cover it. Filled asks for an alpha above 200
// and empty for one below 50, so a probe on an antialiased edge can fail either way and has to sit
// clear of it.
struct rShapeProbe {
  double x, y;
  bool filled;
};

// The flags and the count go into the shape record, while the rule and the box go straight to the
// draw call. A row with fewer than three probes still compiles: the rest become (0, 0) expected
// empty, which a shape away from that corner passes.
struct rShapeCase {
  const char* name;
  uint8_t kind;
  bool rcorn, circl, small;
  int32_t count;  // polygon sides or star corners
  uint8_t rule;
  double bx, by, bw, bh;
  rShapeProbe probes[3];
};

// Alpha at the pixel after drawing the shape filled opaque on a transparent 200 x 120 bitmap.
class ShapeCanvas {
public:
  // The 120 rows hold the largest circle of the table, radius 50 about y 60, so rows 10 to 110,
  // with room left for the empty probe at y 8.
  ShapeCanvas() : bitmap(new cBitmap(200, 120, bmf_32BGRA)) { EXPECT_TRUE(bitmap->Allocate(200, 120)); }
  void Draw(const rTShapeAttr& shape, const rShapeCase& c) {
    cSurfaceBitmap surface;
    cRendererSurface rs;
    // A failed ASSERT leaves only Draw, not the test, so the probes still run afterwards.
    ASSERT_TRUE(surface.Bind(bitmap.get(), true));
    ASSERT_TRUE(rs.Attach(&surface));
    // Zero alpha everywhere first, so that whatever a probe finds comes from the shape.
    rs.Clear(0);
    // An outline would add alpha along the edge and blur what the fill alone covers.
    rs.NoPen();
    rs.SetFillColor(0xFFFF0000u);
    capture_draw_shape(rs, shape, c.bx, c.by, c.bw, c.bh, c.rule, nullptr);
    rs.Detach();
  }
  // Four bytes a pixel with alpha last: x 148 reads byte 595 of its row. Coordinates are cut to
  // whole pixels and not range checked, so probes must stay within 200 x 120.
  int Alpha(double x, double y) { return bitmap->ScanLine(int32_t(y))[4 * int32_t(x) + 3]; }
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap;
};

// Every ordered comparison with NaN is false, so a test such as h <= 0 does not catch it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Box (50, 40, 100, 40): centre (100, 60), half sides 50 and 20.
const rShapeCase kShapeCases[] = {
    {"rectangle", SHAPE_KIND_RECTANGLE, false, false, false, 0, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100, 40,
     {{51, 41, true}, {148, 78, true}, {49, 60, false}}},
    {"rounded rectangle", SHAPE_KIND_RECTANGLE, true, false, false, 0, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100, 40,
     {{51, 41, false}, {60, 60, true}, {100, 41, true}}},
    {"ellipse", SHAPE_KIND_ELLIPSE, false, false, false, 0, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100, 40,
     {{100, 42, true}, {100, 30, false}, {52, 42, false}}},
    // A SHAPE object's circle has the radius w / 2, beyond its box's height.
    {"shape circle radius w / 2", SHAPE_KIND_ELLIPSE, false, true, false, 0, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100,
     40, {{100, 14, true}, {100, 8, false}, {100, 105, true}}},
    // A text box's circle with shp_small takes the smaller half side, without it the larger.
    {"text circle small", SHAPE_KIND_ELLIPSE, false, true, true, 0, SHAPE_RADIUS_BY_SMALL, 50, 40, 100, 40,
     {{100, 42, true}, {100, 37, false}, {75, 60, false}}},
    {"text circle large", SHAPE_KIND_ELLIPSE, false, true, false, 0, SHAPE_RADIUS_BY_SMALL, 50, 40, 100, 40,
     {{100, 14, true}, {75, 60, true}, {100, 8, false}}},
    {"badge circle ignores small", SHAPE_KIND_ELLIPSE, false, true, true, 0, SHAPE_RADIUS_LARGER, 50, 40, 100, 40,
     {{100, 14, true}, {75, 60, true}, {100, 8, false}}},
    {"hexagon", SHAPE_KIND_POLYGON, false, false, false, 6, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100, 40,
     {{100, 60, true}, {140, 60, true}, {2, 2, false}}},
    {"star", SHAPE_KIND_STAR, false, false, false, 5, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100, 40,
     // At 90 degrees (down) a short point, radius 20; straight up a long one, radius 50.
     {{100, 60, true}, {100, 25, true}, {100, 90, false}}},
    {"polygon of 2 sides", SHAPE_KIND_POLYGON, false, false, false, 2, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100, 40,
     {{100, 60, false}, {120, 60, false}, {80, 60, false}}},
    {"star of 1 corner", SHAPE_KIND_STAR, false, false, false, 1, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100, 40,
     {{100, 60, false}, {120, 60, false}, {80, 60, false}}},
    {"star beyond the vertex limit", SHAPE_KIND_STAR, false, false, false, 1 << 30, SHAPE_RADIUS_HALF_WIDTH, 50, 40,
     100, 40, {{100, 60, false}, {120, 60, false}, {80, 60, false}}},
    {"kind none", SHAPE_KIND_NONE, false, false, false, 0, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100, 40,
     {{100, 60, false}, {51, 41, false}, {148, 78, false}}},
    {"unknown kind", 77, false, false, false, 0, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100, 40,
     {{100, 60, false}, {51, 41, false}, {148, 78, false}}},
    {"width 0", SHAPE_KIND_RECTANGLE, false, false, false, 0, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 0, 40,
     {{50, 60, false}, {51, 41, false}, {49, 60, false}}},
    {"height not finite", SHAPE_KIND_RECTANGLE, false, false, false, 0, SHAPE_RADIUS_HALF_WIDTH, 50, 40, 100, kNaN,
     {{100, 60, false}, {51, 41, false}, {148, 78, false}}},
};

TEST(CaptureShapeRule, KindsAndRadiiAsTheTableSays) {
  for (const rShapeCase& c : kShapeCases) {
    SCOPED_TRACE(c.name);
    rTShapeAttr shape;
    shape.shp_kind = c.kind;
    shape.shp_rcorn = c.rcorn;
    // Set for every case, so the plain rectangle, filled at (51, 41), also shows that the radius
    // has no effect while shp_rcorn is off.
    shape.shp_round = 20;
    shape.shp_circl = c.circl;
    shape.shp_small = c.small;
    shape.shp_sides = c.count;
    shape.shp_corns = c.count;
    // For the star, (100, 25) lies 35 above the centre, within the long radius of 50 but beyond
    // the short 20; (100, 90) lies 30 below, past the short point.
    shape.shp_angle = 90;
    ShapeCanvas canvas;
    canvas.Draw(shape, c);
    for (const rShapeProbe& p : c.probes) {
      SCOPED_TRACE(testing::Message() << "probe " << p.x << ", " << p.y);
      if (p.filled)
        EXPECT_GT(canvas.Alpha(p.x, p.y), 200);
      else
        EXPECT_LT(canvas.Alpha(p.x, p.y), 50);
    }
  }
}

TEST(CaptureShapeRule, RadiusRules) {
  rTShapeAttr shape;
  struct rRadiusCase {
    bool small;
    uint8_t rule;
    double w, h, r;
  };
  // The 30 x 80 boxes separate the rules that the drawing table, with its wide boxes, cannot: half
  // the width is 15 but the larger half side is 40, whereas 100 x 40 gives 50 for both.
  const rRadiusCase cases[] = {
      {false, SHAPE_RADIUS_HALF_WIDTH, 100, 40, 50}, {true, SHAPE_RADIUS_HALF_WIDTH, 30, 80, 15},
      {true, SHAPE_RADIUS_BY_SMALL, 100, 40, 20},    {false, SHAPE_RADIUS_BY_SMALL, 100, 40, 50},
      {true, SHAPE_RADIUS_LARGER, 30, 80, 40},       {false, SHAPE_RADIUS_LARGER, 30, 80, 40},
  };
  for (const rRadiusCase& c : cases) {
    shape.shp_small = c.small;
    EXPECT_DOUBLE_EQ(shape_radius(shape, c.w, c.h, c.rule), c.r);
  }
}

}  // namespace
