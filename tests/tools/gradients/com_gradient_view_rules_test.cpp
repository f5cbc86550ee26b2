// The transformation view's and the colour ramp's rules: angles, the zoom-out step, handle
// drags and pointer columns.
#include "tools/gradients/com_gradient_view_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "elements/model/com_gradient.h"
#include "framework/render/geometry/zef_transformations.h"

namespace {

constexpr double cnNaNValue = std::numeric_limits<double>::quiet_NaN();
constexpr double cnInfValue = std::numeric_limits<double>::infinity();

TEST(GradViewAngle, MeasuresEveryDirectionAroundTheCentre) {
  // Angles run clockwise from straight above with y growing downwards: from the centre (100, 100)
  // the point (200, 0) gives 45 and (200, 100) gives 90. Straight above answers 360, not 0. The
  // one-pixel rows show that distance plays no part.
  struct Row {
    const char* name;
    double x, y;
    double angle;
  } rows[] = {
      {"straight above", 100, 0, 360},      {"right", 200, 100, 90},
      {"straight below", 100, 200, 180},    {"left", 0, 100, 270},
      {"above right", 200, 0, 45},          {"below left", 0, 200, 225},
      {"one pixel below", 100, 101, 180},   {"one pixel above", 100, 99, 360},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(grad_view_angle(row.x, row.y, 100, 100), row.angle, 1e-9);
  }
}

TEST(GradTranDrag, HandlesMoveTheirValues) {
  struct Row {
    const char* name;
    uint8_t mode;
    double press_angle, current_angle, dx, dy;
    // Sizes, offset and focus add the movement to the saved 10. Proportional adds dx to both sizes
    // and ignores dy, hence 510 twice. Rotation adds the turned angle, so 350 to 20 is 30 degrees
    // on and gives 40. For the skews 66 degrees make one unit, subtracted for X (9) and added for
    // Y (11).
    double rang, skwx, skwy, szdx, szdy, ofsx, ofsy, fx, fy;  // afterwards, from a record of 10s
  } rows[] = {
      {"proportional: 500 to the right adds 500 to both sizes", GRAD_DRAG_PROPORTIONAL, 0, 0, 500, 30, 10, 10, 10, 510,
       510, 10, 10, 10, 10},
      {"widen", GRAD_DRAG_WIDEN, 0, 0, 500, 30, 10, 10, 10, 510, 10, 10, 10, 10, 10},
      {"heighten", GRAD_DRAG_HEIGHTEN, 0, 0, 500, 30, 10, 10, 10, 10, 40, 10, 10, 10, 10},
      {"offset", GRAD_DRAG_OFFSET, 0, 0, -5, 7, 10, 10, 10, 10, 10, 5, 17, 10, 10},
      {"focus", GRAD_DRAG_FOCUS, 0, 0, -5, 7, 10, 10, 10, 10, 10, 10, 10, 5, 17},
      {"rotation by the turned angle", GRAD_DRAG_ROTATION, 90, 135, 0, 0, 55, 10, 10, 10, 10, 10, 10, 10, 10},
      {"rotation through straight above wraps", GRAD_DRAG_ROTATION, 350, 20, 0, 0, 40, 10, 10, 10, 10, 10, 10, 10,
       10},
      {"skew X", GRAD_DRAG_SKEW_X, 180, 180 + 66, 0, 0, 10, 9, 10, 10, 10, 10, 10, 10, 10},
      {"skew Y", GRAD_DRAG_SKEW_Y, 90, 90 + 66, 0, 0, 10, 10, 11, 10, 10, 10, 10, 10, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rGradient g;
    g.rang = g.skwx = g.skwy = g.szdx = g.szdy = g.ofsx = g.ofsy = g.fx = g.fy = 10;
    // Builds the cached renderer gradient first. Without it the later check for a null cache would
    // pass even if the drag never dropped it.
    ASSERT_NE(g.RendererGradient(), nullptr);
    // Saved before the drag changes the gradient, because the new values are worked out from those
    // at the press.
    const rGradDragSaved saved = grad_tran_drag_save(g, row.mode);
    EXPECT_TRUE(grad_tran_drag_apply(g, row.mode, saved, row.press_angle, row.current_angle, row.dx, row.dy));
    EXPECT_EQ(g.renderer_cache, nullptr);
    EXPECT_NEAR(g.rang, row.rang, 1e-9);
    EXPECT_NEAR(g.skwx, row.skwx, 1e-9);
    EXPECT_NEAR(g.skwy, row.skwy, 1e-9);
    EXPECT_NEAR(g.szdx, row.szdx, 1e-9);
    EXPECT_NEAR(g.szdy, row.szdy, 1e-9);
    EXPECT_NEAR(g.ofsx, row.ofsx, 1e-9);
    EXPECT_NEAR(g.ofsy, row.ofsy, 1e-9);
    EXPECT_NEAR(g.fx, row.fx, 1e-9);
    EXPECT_NEAR(g.fy, row.fy, 1e-9);
  }
}

TEST(GradTranDrag, APixelBesideTheSkewHandleSkewsALittle) {
  // The skew X handle sits straight below the centre: a press there and a one-pixel move
  // turn the pointer by a fraction of a degree, not by half a turn.
  const double cx = 101, cy = 101;
  // The press is 79 units straight below the centre, which measures 180. One unit aside turns the
  // pointer by about 0.73 degrees, a skew of about 0.011, under the limit of 1/66.
  const double press = grad_view_angle(cx, 180, cx, cy);
  for (double x : {cx - 1, cx + 1}) {
    rGradient g;
    const rGradDragSaved saved = grad_tran_drag_save(g, GRAD_DRAG_SKEW_X);
    grad_tran_drag_apply(g, GRAD_DRAG_SKEW_X, saved, press, grad_view_angle(x, 180, cx, cy), 0, 0);
    EXPECT_LT(std::fabs(g.skwx), 1.0 / 66) << x;
    EXPECT_NE(g.skwx, 0) << x;
  }
  // Rotating past straight below changes the angle smoothly.
  rGradient g;
  const rGradDragSaved saved = grad_tran_drag_save(g, GRAD_DRAG_ROTATION);
  double last = 0;
  // The pointer passes from left to right below the centre. Each call gets the same saved values
  // and press angle with the pointer's present angle, as the moves of one drag do.
  for (double x = cx - 3; x <= cx + 3; x += 1) {
    grad_tran_drag_apply(g, GRAD_DRAG_ROTATION, saved, press, grad_view_angle(x, 180, cx, cy), 0, 0);
    // Brings angles above 180 to their negative equal, so that 358 counts as -2. Otherwise the
    // step through 0 would look like a jump of nearly a full turn.
    const double turned = g.rang > 180 ? g.rang - 360 : g.rang;
    EXPECT_LT(std::fabs(turned - last), 3) << x;
    last = turned;
  }
}

TEST(GradTranDrag, WritesNothingUnchangedOrNotFinite) {
  struct Row {
    const char* name;
    uint8_t mode;
    double dx, dy;
  } rows[] = {
      {"no movement", GRAD_DRAG_OFFSET, 0, 0},
      {"a movement that is not a number", GRAD_DRAG_OFFSET, cnNaNValue, 1},
      {"an infinite movement", GRAD_DRAG_WIDEN, cnInfValue, 0},
      {"no mode", GRAD_DRAG_NONE, 5, 5},
      {"an unknown mode", 42, 5, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rGradient g;
    // The cache has to exist beforehand: the check below is that a drag which writes nothing also
    // keeps it.
    ASSERT_NE(g.RendererGradient(), nullptr);
    // Both gradients are newly made, so this one serves as the state before the drag.
    rGradient before;
    EXPECT_FALSE(grad_tran_drag_apply(g, row.mode, grad_tran_drag_save(g, row.mode), 0, 0, row.dx, row.dy));
    EXPECT_NE(g.renderer_cache, nullptr);
    EXPECT_TRUE(g.Equals(&before));
  }
}

TEST(GradTranZoom, StepsOf2500AndSaturates) {
  // The larger overshoot counts, and the expected extents fit twice its value, rounded up to steps
  // of 2500. For 2501 that is 5002: (2500 + 5002 - 1) / 2500 is 3 in whole numbers, one more makes
  // 4, and 4 * 2500 is 10000. Even the smallest overshoot gives 5000, one step beyond the box.
  struct Row {
    const char* name;
    double over_x, over_y;
    int64_t extent;
  } rows[] = {
      {"a small overshoot", 0.2, 0.3, 5000},
      {"the larger coordinate decides", 10, 1300, 7500},
      {"one step further", 2500, 0, 7500},
      {"just past a step", 2501, 0, 10000},
      {"negative counts as 1", -50, -50, 5000},
      {"not a number counts as none", cnNaNValue, cnNaNValue, 5000},
      {"infinite saturates", cnInfValue, 0, ((2500 + int64_t(2e15) - 1) / 2500 + 1) * 2500},
      {"huge saturates", 1e300, 0, ((2500 + int64_t(2e15) - 1) / 2500 + 1) * 2500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(grad_tran_zoom_extent(row.over_x, row.over_y), row.extent);
  }
}

TEST(GradRampOffset, ClampsTheColumnIntoTheRamp) {
  // The offset is x / width held within 0 to 1, so 100 of 400 is 0.25. A width that is zero,
  // negative or infinite gives 0, as does an x that is not a number, while an infinite x gives 1.
  struct Row {
    double x, width, offset;
  } rows[] = {
      {0, 400, 0},    {100, 400, 0.25},       {400, 400, 1},          {-20, 400, 0},
      {900, 400, 1},  {50, 0, 0},             {50, -10, 0},           {cnNaNValue, 400, 0},
      {50, cnInfValue, 0}, {cnInfValue, 400, 1},
  };
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(grad_ramp_offset(row.x, row.width), row.offset) << row.x << " " << row.width;
}

// The scaled box's corner (2500, 2500) on the device under the world the view chooses.
TEST(GradTranWorld, ZoomsOutUntilTheScaledBoxFits) {
  struct Row {
    const char* name;
    double szdx, szdy;
    double side;  // e of the world (2500 - e)..(e, e); 2500 for the box as it is
  } rows[] = {
      {"the box as it is", 0, 0, 2500},
      {"a box that still fits", 400, 0, 2500},
      {"szdx 5000: one step out", 5000, 0, 5000},
      {"heightened", 0, 5000, 5000},
      {"fifty thousand: the step that fits", 50000, 0, 0},
      {"a scale of 0", -2500, 0, 2500},
      {"a negative scale", -1e6, -1e6, 2500},
      {"not a number", cnNaNValue, 0, 2500},
      {"infinite", cnInfValue, 0, 0},
      {"huge", 1e300, 1e300, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rGradient g;
    g.szdx = row.szdx;
    g.szdy = row.szdy;
    const rGradTranWorld world = grad_tran_world(g, 202, 202);
    // Asserted and not just expected, because the sums and the remainder below mean nothing for
    // values that are not finite.
    ASSERT_TRUE(std::isfinite(world.x1) && std::isfinite(world.x2));
    EXPECT_EQ(world.x1, world.y1);
    EXPECT_EQ(world.x2, world.y2);
    // The world runs from 2500 - e to e on both axes, so its middle stays at 1250, the centre of
    // the box. With e = 5000 it is -2500 to 5000.
    EXPECT_EQ(world.x1 + world.x2, 2500) << "centred on the box";
    EXPECT_EQ(std::fmod(world.x2, 2500), 0);
    if (row.side != 0) {
      EXPECT_EQ(world.x2, row.side);
    }
    // Sizes that are not finite or are enormous have been checked for a finite, centred world in
    // whole steps; placing their corner would say nothing more.
    if (!std::isfinite(row.szdx) || std::fabs(row.szdx) > 1e12) continue;
    // Scales about the centre of the box, then applies the world. The order matters: move the
    // centre to the origin, scale, move back, and only then go to the device. With szdx 5000 the
    // factor is 3 and the corner's x goes from 2500 to 1250 * 3 + 1250 = 5000.
    rAffineMatrix m = affine_identity();
    matrix_translate(m, -1250, -1250);
    matrix_scale(m, (2500 + g.szdx) / 2500, (2500 + g.szdy) / 2500);
    matrix_translate(m, 1250, 1250);
    matrix_multiply(m, grad_tran_world_matrix(world, 202, 202));
    double x = 2500, y = 2500;
    matrix_transform_point(m, x, y);
    // A limit of 192 leaves 10 of the view's 202 units free beside the corner.
    EXPECT_LE(x, 192);
    EXPECT_LE(y, 192);
    // At 2500 the world is already the box itself, so there is no closer step to try.
    if (world.x2 > 2500) {
      // One step less would not fit.
      const rGradTranWorld closer{world.x1 + 2500, world.y1 + 2500, world.x2 - 2500, world.y2 - 2500};
      rAffineMatrix n = affine_identity();
      matrix_translate(n, -1250, -1250);
      matrix_scale(n, (2500 + g.szdx) / 2500, (2500 + g.szdy) / 2500);
      matrix_translate(n, 1250, 1250);
      matrix_multiply(n, grad_tran_world_matrix(closer, 202, 202));
      double cx = 2500, cy = 2500;
      matrix_transform_point(n, cx, cy);
      // One coordinate over the limit is enough, since a box may be stretched along a single axis.
      EXPECT_TRUE(cx > 192 || cy > 192);
    }
  }
}

TEST(GradTranToBox, MapsBackOnlyThroughAnInverse) {
  struct Row {
    const char* name;
    double sx, sy;
    bool maps;
  } rows[] = {
      {"scaled", 2, 0.5, true},
      {"a scale of 0", 0, 1, false},
      {"not a number", cnNaNValue, 1, false},
      {"infinite", cnInfValue, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cTransformations t;
    matrix_scale(t.List().Add(TRANSFORM_AFFINE)->affine, row.sx, row.sy);
    // Applied after the scale, so the box point (10, 40) lands on (10 * 2 + 10, 40 * 0.5 + 20) =
    // (30, 40). Mapping (30, 40) back must therefore give (10, 40).
    matrix_translate(t.Matrix(), 10, 20);
    double x = 30, y = 40;
    EXPECT_EQ(grad_tran_to_box(t, x, y), row.maps);
    if (row.maps) {
      EXPECT_DOUBLE_EQ(x, 10);
      EXPECT_DOUBLE_EQ(y, 40);
    } else {
      // A refused mapping leaves the point as it was, so the caller's coordinates stay usable.
      EXPECT_EQ(x, 30);
      EXPECT_EQ(y, 40);
    }
  }
  cTransformations perspective;
  // A perspective entry is refused even when newly added with nothing set on it.
  perspective.List().Add(TRANSFORM_PERSPECTIVE);
  double x = 1, y = 2;
  EXPECT_FALSE(grad_tran_to_box(perspective, x, y));
}

}  // namespace
