#include "framework/core/zef_2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double cnNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double cnInf = std::numeric_limits<double>::infinity();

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
    double x = 0, y = 0;
    polar_to_xy(5, 7, c.angle, c.radius, x, y);
    EXPECT_NEAR(x, 5 + c.x, 1e-12) << c.angle;
    EXPECT_NEAR(y, 7 + c.y, 1e-12) << c.angle;
  }
}

TEST(Geometry2D, SegmentIntersection) {
  struct Case {
    const char* name;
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
  EXPECT_FALSE(std::signbit(angle_normalize(-360)));
  EXPECT_TRUE(std::isnan(angle_normalize(cnInf)));
  EXPECT_TRUE(std::isnan(angle_normalize(-cnInf)));
  EXPECT_TRUE(std::isnan(angle_normalize(cnNaN)));
}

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
  EXPECT_NEAR(vector_angle(15, 5, 5, 5), 90, 1e-12);
}

}  // namespace
