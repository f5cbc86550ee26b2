/*
 * Holds tCurveConverter to two demands: the very vertices of agg::conv_curve for ordinary curves,
 * and a bounded number of vertices for scales and coordinates where subdivision could run away.
 * Both converters read the same kind of path and are drained by flatten, so the comparison covers
 * commands and coordinates alike.
 */
#include "framework/render/geometry/zef_curves.h"
#include "support/zef_test.h"

#include <agg_conv_curve.h>
#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using zef_test::cnInf;
using zef_test::cnNaN;

struct rPoint {
  unsigned command;
  double x, y;
};

// The callers set the scale before this rewinds; the loop ends only on the stop command. p starts
// zeroed so that a command that writes no coordinates cannot leave indeterminate ones.
template <class Converter>
std::vector<rPoint> flatten(Converter& converter) {
  std::vector<rPoint> points;
  converter.rewind(0);
  rPoint p{};
  while ((p.command = converter.vertex(&p.x, &p.y)) != agg::path_cmd_stop) points.push_back(p);
  return points;
}

TEST(Curves, OrdinaryCurvesFlattenAsAGGDoes) {
  agg::path_storage path;
  path.move_to(0, 0);
  path.curve4(0, 100, 100, 100, 100, 0);
  path.curve3(150, -50, 200, 0);
  path.line_to(200, 50);
  path.close_polygon();
  for (double scale : {0.25, 1.0, 4.0}) {
    agg::conv_curve<agg::path_storage> theirs(path);
    tCurveConverter<agg::path_storage> ours(path);
    theirs.approximation_scale(scale);
    ours.approximation_scale(scale);
    const std::vector<rPoint> a = flatten(theirs), b = flatten(ours);
    // Equal lengths first, since the loop indexes b by the length of a. The coordinates are then
    // compared exactly, with no tolerance.
    ASSERT_EQ(a.size(), b.size()) << scale;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].command, b[i].command);
      EXPECT_EQ(a[i].x, b[i].x);
      EXPECT_EQ(a[i].y, b[i].y);
    }
  }
}

TEST(Curves, WorkStaysBoundedWhateverTheCurveOrScale) {
  struct Case {
    const char* name;
    double scale;
    double c1x, c1y, c2x, c2y, x, y;
    bool straight;  // drawn as one piece to its end
  } cases[] = {
      {"no scale", 0, 0, 100, 100, 100, 100, 0, true},
      {"negative scale", -1, 0, 100, 100, 100, 100, 0, true},
      {"scale not a number", cnNaN, 0, 100, 100, 100, 100, 0, true},
      {"infinite scale", cnInf, 0, 100, 100, 100, 100, 0, false},
      {"huge scale", 1e200, 0, 100, 100, 100, 100, 0, false},
      {"huge curve", 1, 0, 1e12, 1e12, 1e12, 1e12, 0, false},
      {"control not a number", 1, 0, cnNaN, 100, 100, 100, 0, true},
      {"infinite control", 1, 0, cnInf, 100, 100, 100, 0, true},
      {"beyond the coordinate bound", 1, 0, 1e100, 100, 100, 100, 0, true},
      {"all points the same", 1, 0, 0, 0, 0, 0, 0, true},
      // Found by fuzzing: squared distances underflow and AGG never stops dividing.
      {"tiny curve at a huge scale", 1e298, 0, 0, 0, 0, 8e-307, 0, true},
      {"tiny curve", 1, 0, 1e-120, 1e-120, 1e-120, 1e-120, 0, true},
  };
  for (const Case& c : cases) {
    agg::path_storage path;
    path.move_to(0, 0);
    path.curve4(c.c1x, c.c1y, c.c2x, c.c2y, c.x, c.y);
    tCurveConverter<agg::path_storage> converter(path);
    converter.approximation_scale(c.scale);
    const std::vector<rPoint> points = flatten(converter);
    ASSERT_GE(points.size(), 2u) << c.name;
    // Two points are the move-to and one line-to. Otherwise more than 8 show that the curve was
    // really divided, and the 10000 below bounds the work.
    if (c.straight) {
      EXPECT_EQ(points.size(), 2u) << c.name;
    } else {
      EXPECT_GT(points.size(), 8u) << c.name;
    }
    EXPECT_LT(points.size(), 10000u) << c.name;
    // The values that are not finite sit in the controls alone, so the end point can be compared
    // exactly.
    EXPECT_EQ(points.back().x, c.x) << c.name;
    EXPECT_EQ(points.back().y, c.y) << c.name;
  }
}

}  // namespace
