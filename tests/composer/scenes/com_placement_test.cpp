// The object placement: where the corners of an entry's box land through perspective, size
// correction and rotation, the float-equality threshold, and the entries that draw nothing.
#include "composer/scenes/com_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "composer/model/com_capture.h"
#include "framework/render/context/zef_renderer.h"

namespace {

struct rPlacementCase {
  const char* name;
  double rang, dcrr_dx, dcrr_dy;
  bool puse;
  double px[4], py[4];     // p1..p4 offsets
  double in_x, in_y;       // a point of the box (x 10, y 20, w 100, h 50)
  double out_x, out_y;     // where it lands
};

rCapEntry placement_entry(const rPlacementCase& c) {
  rCapEntry e;
  e.kind = CAP_SHAPE;
  e.offs_x = 10;
  e.offs_y = 20;
  e.dims_dx = 100;
  e.dims_dy = 50;
  e.rang = c.rang;
  e.dcrr_dx = c.dcrr_dx;
  e.dcrr_dy = c.dcrr_dy;
  e.puse = c.puse;
  e.p1x = c.px[0], e.p2x = c.px[1], e.p3x = c.px[2], e.p4x = c.px[3];
  e.p1y = c.py[0], e.p2y = c.py[1], e.p3y = c.py[2], e.p4y = c.py[3];
  return e;
}

const rPlacementCase kPlacementCases[] = {
    {"plain", 0, 0, 0, false, {}, {}, 60, 45, 60, 45},
    // p1 top left, p4 top right, p3 bottom right, p2 bottom left.
    {"perspective p1 top left", 0, 0, 0, true, {-5, 0, 0, 0}, {-7, 0, 0, 0}, 10, 20, 5, 13},
    {"perspective p4 top right", 0, 0, 0, true, {0, 0, 0, 3}, {0, 0, 0, -4}, 110, 20, 113, 16},
    {"perspective p3 bottom right", 0, 0, 0, true, {0, 0, 6, 0}, {0, 0, 8, 0}, 110, 70, 116, 78},
    {"perspective p2 bottom left", 0, 0, 0, true, {0, -2, 0, 0}, {0, 9, 0, 0}, 10, 70, 8, 79},
    // Scaled about the top-left corner: it stays, the far corner moves by the correction.
    {"correction keeps top left", 0, 50, -25, false, {}, {}, 10, 20, 10, 20},
    {"correction moves bottom right", 0, 50, -25, false, {}, {}, 110, 70, 160, 45},
    // Rotation about the corrected centre (10 + 150 / 2, 20 + 50 / 2) = (85, 45).
    {"rotation 180 about corrected centre", 180, 50, 0, false, {}, {}, 10, 20, 160, 70},
    {"rotation 90 about centre", 90, 0, 0, false, {}, {}, 60, 20, 85, 45},
    {"1e-15 degrees is unrotated", 1e-15, 0, 0, false, {}, {}, 10, 20, 10, 20},
    {"1e-15 correction is none", 0, 1e-15, 1e-15, false, {}, {}, 110, 70, 110, 70},
};

TEST(CapturePlacement, CornersLandWhereTheTableSays) {
  for (const rPlacementCase& c : kPlacementCases) {
    SCOPED_TRACE(c.name);
    cRendererSurface rs;
    const rCapEntry e = placement_entry(c);
    ASSERT_TRUE(capture_place_entry(rs, e));
    double x = c.in_x, y = c.in_y;
    rs.TransformPoint(x, y, true);
    EXPECT_NEAR(x, c.out_x, 1e-6);
    EXPECT_NEAR(y, c.out_y, 1e-6);
  }
}

// The scene layout maps points through the plain mapping instead of a context: every point
// must come out in the same bits, with the perspective, the correction, the rotation and the
// three together, and without step 1.
TEST(CapturePlacement, PlainMappingGivesTheContextsBits) {
  rPlacementCase all = kPlacementCases[1];
  all.rang = 33.3, all.dcrr_dx = 17.25, all.dcrr_dy = -9.5;
  all.px[2] = 6.5, all.py[3] = -4.25;
  rPlacementCase odd = kPlacementCases[0];
  odd.rang = -0.1, odd.dcrr_dx = 1e-3;
  std::vector<rPlacementCase> cases(std::begin(kPlacementCases), std::end(kPlacementCases));
  cases.push_back(all);
  cases.push_back(odd);
  const double points[][2] = {{10, 20}, {110, 70}, {60, 45}, {-3.7, 1e5}, {0.1, -0.3}};
  for (const rPlacementCase& c : cases) {
    for (const bool with_perspective : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (with_perspective ? "" : ", without perspective"));
      rCapEntry e = placement_entry(c);
      rPlacementMapping mapping;
      ASSERT_TRUE(capture_entry_mapping(e, mapping, with_perspective));
      e.puse = e.puse && with_perspective;
      cRendererSurface rs;
      ASSERT_TRUE(capture_place_entry(rs, e));
      for (const auto& p : points) {
        double x = p[0], y = p[1], rx = p[0], ry = p[1];
        mapping.Transform(x, y);
        rs.TransformPoint(rx, ry, true);
        EXPECT_EQ(std::memcmp(&x, &rx, sizeof x), 0) << x << " against " << rx;
        EXPECT_EQ(std::memcmp(&y, &ry, sizeof y), 0) << y << " against " << ry;
      }
      // A step multiplied on afterwards lands on the last entry on both sides.
      rAffineMatrix mirror = affine_identity();
      matrix_scale(mirror, 1, -1);
      mapping.MultiplyAffine(mirror);
      rs.Scale(1, -1);
      double x = 12.5, y = 33, rx = x, ry = y;
      mapping.Transform(x, y);
      rs.TransformPoint(rx, ry, true);
      EXPECT_EQ(std::memcmp(&x, &rx, sizeof x), 0);
      EXPECT_EQ(std::memcmp(&y, &ry, sizeof y), 0);
    }
  }
}

TEST(CapturePlacement, RotationSignFollowsTheContext) {
  // 90 degrees turns the top centre onto the centre's right or left side, the same way the
  // context's own Rotate does: the placement adds no sign of its own.
  rPlacementCase c = kPlacementCases[0];
  c.rang = 90;
  cRendererSurface rs, ref;
  ASSERT_TRUE(capture_place_entry(rs, placement_entry(c)));
  ref.Translate(-60, -45);
  ref.Rotate(90);
  ref.Translate(60, 45);
  double x = 60, y = 20, rx = 60, ry = 20;
  rs.TransformPoint(x, y, true);
  ref.TransformPoint(rx, ry, true);
  EXPECT_NEAR(x, rx, 1e-9);
  EXPECT_NEAR(y, ry, 1e-9);
  EXPECT_NEAR(std::fabs(x - 60), 25, 1e-9);
}

TEST(CapturePlacement, EntriesThatCannotBePlacedAppendNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct rBad {
    const char* name;
    void (*spoil)(rCapEntry&, double, double);
  };
  const rBad bad[] = {
      {"width 0", [](rCapEntry& e, double, double) { e.dims_dx = 0; }},
      {"height negative", [](rCapEntry& e, double, double) { e.dims_dy = -5; }},
      {"width not a number", [](rCapEntry& e, double n, double) { e.dims_dx = n; }},
      {"offset infinite", [](rCapEntry& e, double, double i) { e.offs_x = i; }},
      {"angle not a number", [](rCapEntry& e, double n, double) { e.rang = n; }},
      {"correction to 0", [](rCapEntry& e, double, double) { e.dcrr_dx = -100; }},
      {"far-off position", [](rCapEntry& e, double, double) { e.offs_y = 1e12; }},
      {"far-off perspective point", [](rCapEntry& e, double, double) {
         e.puse = true;
         e.p3x = -1e13;
       }},
  };
  for (const rBad& b : bad) {
    SCOPED_TRACE(b.name);
    rCapEntry e = placement_entry(kPlacementCases[0]);
    e.rang = 30;
    b.spoil(e, nan, inf);
    EXPECT_FALSE(capture_entry_placeable(e));
    cRendererSurface rs;
    EXPECT_FALSE(capture_place_entry(rs, e));
    rPlacementMapping mapping;
    EXPECT_FALSE(capture_entry_mapping(e, mapping));
    double x = 3, y = 4, mx = 3, my = 4;
    rs.TransformPoint(x, y, true);
    mapping.Transform(mx, my);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(mx, 3);
    EXPECT_EQ(my, 4);
  }
}

TEST(CapturePlacement, FilterIsSetOnlyAfterPerspectiveOrRotation) {
  struct rFilterCase {
    bool puse;
    double rang;
    bool set;
  };
  for (const rFilterCase& c : {rFilterCase{false, 0, false}, rFilterCase{true, 0, true}, rFilterCase{false, 5, true}}) {
    rPlacementCase pc = kPlacementCases[0];
    pc.puse = c.puse;
    pc.rang = c.rang;
    cRendererSurface rs;
    rs.SetImageFilter(IMAGE_FILTER_BILINEAR);
    ASSERT_TRUE(capture_place_entry(rs, placement_entry(pc), IMAGE_FILTER_KAISER));
    EXPECT_EQ(rs.ImageFilter(), c.set ? IMAGE_FILTER_KAISER : IMAGE_FILTER_BILINEAR);
  }
}

}  // namespace
