/*
 * Checks plane geometry and affine matrix routines against results worked out by hand. Many tests
 * walk a table of cases in one loop, and the EXPECT macros do not abort, so a failure names its
 * case and the remaining rows still run. Output arguments are preloaded with values no routine
 * should leave or produce by chance, which tells a written result from an untouched one. The
 * matrix tests share start() as a non-trivial input and expect_matrix_near() as the comparison;
 * every test builds its own matrices, so the order of the tests does not matter.
 */
#include "framework/core/zef_2D.h"
#include "support/zef_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace {

using zef_test::cnInf;
using zef_test::cnNaN;

TEST(Geometry2D, PolarToXYInsideAndOutsideTheTurn) {
  struct Case {
    double angle, radius, x, y;
  } cases[] = {
      {0, 10, 10, 0},       {90, 10, 0, 10},  // below the centre: y grows downwards
      {180, 10, -10, 0},    {270, 10, 0, -10},
      {360, 10, 10, 0},     {45, 2, std::sqrt(2.0), std::sqrt(2.0)},
      {135, 2, -std::sqrt(2.0), std::sqrt(2.0)}, {225, 2, -std::sqrt(2.0), -std::sqrt(2.0)},
      {315, 2, std::sqrt(2.0), -std::sqrt(2.0)},
      // Outside 0..360 the point is the centre itself.
      {-10, 10, 0, 0},      {370, 10, 0, 0},  {cnNaN, 10, 0, 0},
  };
  for (const Case& c : cases) {
    // Zero differs from the centre (5, 7), so the rows outside 0..360 and the NaN row pass only if
    // the routine writes the centre instead of returning early.
    double x = 0, y = 0;
    polar_to_xy(5, 7, c.angle, c.radius, x, y);
    EXPECT_NEAR(x, 5 + c.x, 1e-12) << c.angle;
    EXPECT_NEAR(y, 7 + c.y, 1e-12) << c.angle;
  }
}

TEST(Geometry2D, SegmentIntersection) {
  struct Case {
    const char* name;
    // The two ends of the first segment as x, y pairs, then the two ends of the second.
    double s[8];
    bool meet;
    double x, y;
  } cases[] = {
      {"crossing diagonals", {0, 0, 10, 10, 0, 10, 10, 0}, true, 5, 5},
      {"parallel", {0, 0, 10, 0, 0, 1, 10, 1}, false, 0, 0},
      {"collinear overlap", {0, 0, 10, 0, 5, 0, 20, 0}, true, 5, 0},
      // The point lies in the overlap whichever way the segments run.
      {"collinear overlap, second reversed", {0, 0, 10, 0, 20, 0, 5, 0}, true, 5, 0},
      {"collinear, second covers the first", {2, 2, 4, 4, 0, 0, 9, 9}, true, 2, 2},
      {"collinear vertical overlap", {0, 0, 0, 10, 0, 12, 0, 8}, true, 0, 8},
      {"touching end points", {0, 0, 10, 0, 10, 0, 10, 10}, true, 10, 0},
      {"boxes apart in x", {0, 0, 1, 1, 5, 0, 6, 1}, false, 0, 0},
      {"boxes apart in y", {0, 0, 1, 1, 0, 5, 1, 6}, false, 0, 0},
      {"boxes overlap, lines miss", {0, 0, 10, 10, 6, 0, 10, 3}, false, 0, 0},
      {"T junction", {0, 5, 10, 5, 4, 0, 4, 5}, true, 4, 5},
  };
  for (const Case& c : cases) {
    // -99 is no expected coordinate; the exact comparison in the else branch shows that a miss
    // leaves both outputs alone.
    double x = -99, y = -99;
    const bool meet = segment_intersection(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], x, y);
    EXPECT_EQ(meet, c.meet) << c.name;
    if (c.meet) {
      EXPECT_NEAR(x, c.x, 1e-12) << c.name;
      EXPECT_NEAR(y, c.y, 1e-12) << c.name;
    } else {
      EXPECT_EQ(x, -99) << c.name << ": written without a meeting";
      EXPECT_EQ(y, -99) << c.name;
    }
  }
}

TEST(Geometry2D, AngleNormalize) {
  struct Case {
    // Both 0 and 360 are possible results: a positive whole number of turns folds to 360, a
    // negative one to 0. 1e17 leaves a remainder of 280, and its negative gives 360 - 280 = 80.
    double angle, folded;
  } cases[] = {
      {0, 0},       {360, 360},   {720, 360},   {-360, 0},     {725, 5},     {-90, 270},
      {359.5, 359.5}, {-0.5, 359.5}, {1080.25, 0.25}, {-720.75, 359.25},
      // Huge angles fold at once instead of stepping a turn at a time forever.
      {1e17, 280}, {-1e17, 80}, {1e300, 360}, {-1e300, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(angle_normalize(c.angle), c.folded) << c.angle;
  }
  // EXPECT_DOUBLE_EQ treats -0 and 0 as equal, so the table cannot catch a negative zero, which
  // std::fmod would return for -360.
  EXPECT_FALSE(std::signbit(angle_normalize(-360)));
  EXPECT_TRUE(std::isnan(angle_normalize(cnInf)));
  EXPECT_TRUE(std::isnan(angle_normalize(-cnInf)));
  EXPECT_TRUE(std::isnan(angle_normalize(cnNaN)));
}

// Angles run clockwise from straight up with y growing downwards: right is 90, left is 270. The
// rows with no horizontal offset give 360 whichever way they point, as does the zero vector.
TEST(Geometry2D, VectorAngle) {
  struct Case {
    double x1, y1, angle;
  } cases[] = {
      {10, 0, 90}, {0, 10, 360}, {0, -10, 360}, {-10, 0, 270}, {10, 10, 135}, {-10, -10, 315}, {10, -10, 45},
      {0, 0, 360},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(vector_angle(c.x1, c.y1, 0, 0), c.angle, 1e-12) << c.x1 << "," << c.y1;
  }
  // Only the difference of the points counts: (15, 5) minus (5, 5) is (10, 0), the same vector as
  // the first row.
  EXPECT_NEAR(vector_angle(15, 5, 5, 5), 90, 1e-12);
}

// ---- matrix routines ----

void expect_matrix_near(const rAffineMatrix& m, const rAffineMatrix& e, const char* what) {
  // All six fields are compared with an absolute tolerance that absorbs the rounding of sin, cos
  // and tan. A NaN in either matrix fails, since no comparison with it holds.
  EXPECT_NEAR(m.sx, e.sx, 1e-12) << what;
  EXPECT_NEAR(m.shy, e.shy, 1e-12) << what;
  EXPECT_NEAR(m.shx, e.shx, 1e-12) << what;
  EXPECT_NEAR(m.sy, e.sy, 1e-12) << what;
  EXPECT_NEAR(m.tx, e.tx, 1e-12) << what;
  EXPECT_NEAR(m.ty, e.ty, 1e-12) << what;
}

// Returned by value, so each caller may change its own copy.
rAffineMatrix start() {
  // Not the identity, so each routine shows how it combines with what is there.
  return rAffineMatrix{2, 0.5, -1, 3, 10, -20};
}

// The added mapping acts on the output of the old one, so whole output rows combine. Scaling by
// (2, -1) doubles sx, shx and tx and negates shy, sy and ty, the move included. Rotating by 90
// gives sx = 2 * 0 - 0.5 * 1 = -0.5 and tx = -(-20) = 20.
TEST(Matrix2D, RoutinesMultiplyAfterTheExistingMapping) {
  const double c = std::cos(0.5), s = std::sin(0.5);
  struct Case {
    const char* name;
    std::function<void(rAffineMatrix&)> apply;
    rAffineMatrix expected;
  } cases[] = {
      {"identity", [](rAffineMatrix& m) { matrix_identity(m); }, {1, 0, 0, 1, 0, 0}},
      {"translate", [](rAffineMatrix& m) { matrix_translate(m, 5, -7); }, {2, 0.5, -1, 3, 15, -27}},
      {"scale", [](rAffineMatrix& m) { matrix_scale(m, 2, -1); }, {4, -0.5, -2, -3, 20, 20}},
      {"rotate 90", [](rAffineMatrix& m) { matrix_rotate(m, 90); }, {-0.5, 2, -3, -1, 20, 10}},
      {"skew takes radians", [](rAffineMatrix& m) { matrix_skew(m, 0.5, 0); },
       {2 + 0.5 * std::tan(0.5), 0.5, -1 + 3 * std::tan(0.5), 3, 10 - 20 * std::tan(0.5), -20}},
      {"multiply", [&](rAffineMatrix& m) { matrix_multiply(m, rAffineMatrix{c, s, -s, c, 1, 2}); },
       {2 * c - 0.5 * s, 2 * s + 0.5 * c, -c - 3 * s, -s + 3 * c, 10 * c + 20 * s + 1, 10 * s - 20 * c + 2}},
  };
  for (const Case& k : cases) {
    rAffineMatrix m = start();
    k.apply(m);
    expect_matrix_near(m, k.expected, k.name);
  }
  rAffineMatrix skew = affine_identity();
  // From the identity, shx is tan(0.5) alone; the looser tolerance matches the six decimals of the
  // literal.
  EXPECT_NEAR(matrix_skew(skew, 0.5, 0).shx, 0.546302, 1e-6);
}

TEST(Matrix2D, RotationAnglesFoldIntoOneTurn) {
  rAffineMatrix a = start(), b = start(), c = start(), d = start();
  matrix_rotate(a, -90);
  matrix_rotate(b, 270);
  expect_matrix_near(a, b, "-90 and 270");
  matrix_rotate(c, 720);  // folds to 360: unchanged up to rounding
  expect_matrix_near(c, start(), "720");
  matrix_rotate(d, 450);
  rAffineMatrix e = start();
  // The rotation returns the matrix it changed, so the call can serve directly as the expected
  // value.
  expect_matrix_near(d, matrix_rotate(e, 90), "450 and 90");
}

TEST(Matrix2D, MultiplicationOrderMatters) {
  rAffineMatrix m = affine_identity();
  // The inner call runs first and hands its matrix on, so both steps end up in m: the origin moves
  // to 10, then is scaled to 20. In the reverse order below, scaling leaves it at 0 and the move
  // brings it to 10.
  matrix_scale(matrix_translate(m, 10, 0), 2, 2);
  double x = 0, y = 0;
  matrix_transform_point(m, x, y);
  EXPECT_DOUBLE_EQ(x, 20);
  EXPECT_DOUBLE_EQ(y, 0);
  rAffineMatrix n = affine_identity();
  matrix_translate(matrix_scale(n, 2, 2), 10, 0);
  // The point is transformed in place, so it must go back to the origin before the second matrix
  // is tried.
  x = 0;
  y = 0;
  matrix_transform_point(n, x, y);
  EXPECT_DOUBLE_EQ(x, 10);
}

TEST(Matrix2D, InversePointAndIdentityTest) {
  const rAffineMatrix m = start();
  double x = 3.5, y = -8;
  // The point goes to (7 + 8 + 10, 1.75 - 24 - 20) = (25, -42.25), and the inverse must bring it
  // back.
  matrix_transform_point(m, x, y);
  EXPECT_TRUE(matrix_inverse_transform_point(m, x, y));
  EXPECT_NEAR(x, 3.5, 1e-12);
  EXPECT_NEAR(y, -8, 1e-12);
  // A singular matrix has no inverse: the point stays.
  x = 4;
  y = 5;
  EXPECT_FALSE(matrix_inverse_transform_point(rAffineMatrix{1, 2, 2, 4, 0, 0}, x, y));
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 5);
  // A NaN determinant is not equal to 0, so a plain test against zero would let this matrix
  // through.
  EXPECT_FALSE(matrix_inverse_transform_point(rAffineMatrix{cnNaN, 0, 0, 1, 0, 0}, x, y));

  EXPECT_TRUE(matrix_is_identity(affine_identity()));
  // Deviations near 1e-15 still count as the identity, while the 1e-13 in the next line does not,
  // so the tolerance lies between them.
  EXPECT_TRUE(matrix_is_identity(rAffineMatrix{1 + 1e-15, 1e-15, 0, 1, -1e-15, 0}));
  EXPECT_FALSE(matrix_is_identity(rAffineMatrix{1, 0, 0, 1, 1e-13, 0}));
  EXPECT_FALSE(matrix_is_identity(rAffineMatrix{1, 0, 0, cnNaN, 0, 0}));
}

// The inverse goes by the determinant: a quarter turn, whose diagonal is 0, has one; a
// matrix that flattens the plane or holds no numbers has none and leaves the result alone.
TEST(Matrix2D, InverseByDeterminant) {
  struct Case {
    const char* name;
    // The quarter turn has determinant 0 * 0 - 0.5 * -1 = 0.5. The squares mark the limit of small
    // scales: 1e-150 gives 1e-300, still a normal double, while 1e-200 underflows to 0. The
    // infinite move has determinant 1 and is refused all the same, as its inverse would not be
    // finite.
    rAffineMatrix m;
    bool invertible;
  } cases[] = {
      {"quarter turn with a move", {0, 0.5, -1, 0, 100, 0}, true},
      {"scale and skew", {2, 0.5, 0.25, 3, -7, 9}, true},
      {"tiny but regular", {1e-150, 0, 0, 1e-150, 0, 0}, true},
      {"flattened onto a line", {1, 2, 2, 4, 0, 0}, false},
      {"not a number", {cnNaN, 0, 0, 1, 0, 0}, false},
      {"an inverse beyond doubles", {1e-200, 0, 0, 1e-200, 0, 0}, false},
      {"infinite move", {1, 0, 0, 1, cnInf, 0}, false},
  };
  for (const Case& c : cases) {
    rAffineMatrix inverse{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(matrix_invert(c.m, inverse), c.invertible) << c.name;
    if (!c.invertible) {
      EXPECT_EQ(inverse.sx, 9) << c.name;
      // A refused matrix leaves the nines in place, so there is no inverse to send points through.
      continue;
    }
    // The first element names std::pair so that the type of the list can be deduced; the bare
    // braces after it convert to that type.
    for (auto [x0, y0] : {std::pair{3.0, -4.0}, {0.0, 0.0}, {100.0, 25.0}}) {
      double x = x0, y = y0;
      matrix_transform_point(c.m, x, y);
      matrix_transform_point(inverse, x, y);
      // The tolerance grows with the coordinate, 4e-9 at 3 and about 1e-7 at 100, and the added 1
      // keeps it above zero at the origin.
      EXPECT_NEAR(x, x0, 1e-9 * (1 + std::fabs(x0))) << c.name;
      EXPECT_NEAR(y, y0, 1e-9 * (1 + std::fabs(y0))) << c.name;
    }
  }
}

TEST(Matrix2D, ViewportMapsTheWorldRectangle) {
  constexpr double wide[4] = {0, 0, 200, 100};
  constexpr double tall[4] = {0, 0, 100, 200};
  constexpr double square[4] = {0, 0, 100, 100};
  struct Case {
    uint8_t aspect;
    const double* world;
    const double* device;
    // Two opposite corners are enough to fix the scale and the offset on both axes.
    double lands[4];  // where world (x1, y1) and (x2, y2) land
  } cases[] = {
      // A wide world in a square device: meet scales by 0.5 and leaves 50 of height free.
      {ASPECT_STRETCH, wide, square, {0, 0, 100, 100}},
      {ASPECT_XMIN_YMIN, wide, square, {0, 0, 100, 50}},
      {ASPECT_XMID_YMIN, wide, square, {0, 0, 100, 50}},
      {ASPECT_XMAX_YMIN, wide, square, {0, 0, 100, 50}},
      {ASPECT_XMIN_YMID, wide, square, {0, 25, 100, 75}},
      {ASPECT_XMID_YMID, wide, square, {0, 25, 100, 75}},  // the worked example: device y 25..75
      {ASPECT_XMAX_YMID, wide, square, {0, 25, 100, 75}},
      {ASPECT_XMIN_YMAX, wide, square, {0, 50, 100, 100}},
      {ASPECT_XMID_YMAX, wide, square, {0, 50, 100, 100}},
      {ASPECT_XMAX_YMAX, wide, square, {0, 50, 100, 100}},
      {12, wide, square, {0, 0, 100, 100}},  // unknown options stretch
      // A tall world: the free width is split by the x alignment.
      {ASPECT_XMIN_YMID, tall, square, {0, 0, 50, 100}},
      {ASPECT_XMID_YMID, tall, square, {25, 0, 75, 100}},
      {ASPECT_XMAX_YMID, tall, square, {50, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    rAffineMatrix m = affine_identity();
    matrix_viewport(m, c.aspect, c.world[0], c.world[1], c.world[2], c.world[3], c.device[0], c.device[1], c.device[2],
                    c.device[3]);
    double x1 = c.world[0], y1 = c.world[1], x2 = c.world[2], y2 = c.world[3];
    matrix_transform_point(m, x1, y1);
    matrix_transform_point(m, x2, y2);
    // std::to_string promotes the uint8_t to int; streamed directly, it would print as a
    // character. The pointer comparison works because world points at the arrays above.
    const std::string what = "aspect " + std::to_string(c.aspect) + (c.world == tall ? " tall" : " wide");
    EXPECT_NEAR(x1, c.lands[0], 1e-12) << what;
    EXPECT_NEAR(y1, c.lands[1], 1e-12) << what;
    EXPECT_NEAR(x2, c.lands[2], 1e-12) << what;
    EXPECT_NEAR(y2, c.lands[3], 1e-12) << what;
  }
  // Offsets on both sides: world (-100, 50)-(100, 150) centred in device (10, 20)-(110, 120).
  rAffineMatrix m = affine_identity();
  matrix_viewport(m, ASPECT_XMID_YMID, -100, 50, 100, 150, 10, 20, 110, 120);
  double x = -100, y = 50;
  matrix_transform_point(m, x, y);
  // The scale is 100 / 200 = 0.5, so the world height of 100 fills 50 of the device's 100; half of
  // the free 50 puts the top at 20 + 25 = 45.
  EXPECT_NEAR(x, 10, 1e-12);
  EXPECT_NEAR(y, 45, 1e-12);
}

TEST(Matrix2D, ViewportOfADegenerateRectangleOnlyTranslates) {
  const double degenerate[][8] = {
      {5, 0, 5, 100, 10, 20, 110, 120},   // zero-width world
      {0, 7, 100, 7, 10, 20, 110, 120},   // zero-height world
      {0, 0, 100, 100, 10, 20, 10, 120},  // zero-width device
  };
  for (const auto& r : degenerate) {
    rAffineMatrix m = affine_identity();
    matrix_viewport(m, ASPECT_XMID_YMID, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
    // The scale stays 1 and the first world corner lands on the first device corner; the first row
    // moves by (10 - 5, 20 - 0) = (5, 20).
    expect_matrix_near(m, rAffineMatrix{1, 0, 0, 1, r[4] - r[0], r[5] - r[1]}, "degenerate");
  }
  // The mapping multiplies into what the matrix held.
  rAffineMatrix m = affine_identity();
  matrix_scale(m, 2, 2);
  matrix_viewport(m, ASPECT_STRETCH, 0, 0, 100, 100, 0, 0, 50, 50);
  double x = 10, y = 10;
  matrix_transform_point(m, x, y);
  // The earlier scale takes 10 to 20 and the viewport halves it back to 10; a viewport that
  // replaced the matrix would give 5.
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 10);
}

}  // namespace

namespace {

TEST(Geometry2D, DistanceAndThePointAtADistanceAlongALine) {
  EXPECT_DOUBLE_EQ(point_distance(1, 2, 4, 6), 5);
  EXPECT_DOUBLE_EQ(point_distance(4, 6, 1, 2), 5);
  EXPECT_DOUBLE_EQ(point_distance(3, 3, 3, 3), 0);
  struct Case {
    const char* name;
    // The distance counts from the first point towards the second and is not clamped. From (1, 2)
    // to (4, 6) is 5, so a distance of 10 is twice the way: (1 + 2 * 3, 2 + 2 * 4) = (7, 10). On
    // the endless line the plain formula would multiply 0 by infinity and give NaN, hence the
    // start is expected.
    double x1, y1, x2, y2, distance, x, y;
  } cases[] = {
      {"part of the way", 0, 0, 10, 0, 4, 4, 0},
      {"beyond the far point", 1, 2, 4, 6, 10, 7, 10},
      {"a negative distance goes back beyond the start", 0, 0, 0, 10, -3, 0, -3},
      {"distance 0 is the start", 5, 5, 9, 8, 0, 5, 5},
      {"one point has no direction: the start", 2, 3, 2, 3, 7, 2, 3},
      {"an endless line: the start", 0, 0, cnInf, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // NaN fails every EXPECT_NEAR, so even the rows that expect the start prove that both outputs
    // were written.
    double x = cnNaN, y = cnNaN;
    point_along_line(c.x1, c.y1, c.x2, c.y2, c.distance, x, y);
    EXPECT_NEAR(x, c.x, 1e-12) << c.name;
    EXPECT_NEAR(y, c.y, 1e-12) << c.name;
  }
}

}  // namespace
