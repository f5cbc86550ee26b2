// A kept flattening is given again only where flattening anew gives the same vertices, bit
// for bit: every outline of the table is flattened at a first scale and then asked for at a
// run of others; kept or flattened anew, its vertices must be tCurveConverter's.
#include "framework/render/geometry/zef_flattened_outline.h"

#include <gtest/gtest.h>

#include <agg_path_storage.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace flattened_outline_test {

struct rVertex {
  unsigned command;
  double x, y;
  bool operator==(const rVertex& o) const {
    // Bit for bit: 0 and -0 told apart, not-a-number equal to itself.
    return command == o.command && std::memcmp(&x, &o.x, sizeof x) == 0 && std::memcmp(&y, &o.y, sizeof y) == 0;
  }
};

void PrintTo(const rVertex& v, std::ostream* os) { *os << v.command << " (" << v.x << ", " << v.y << ")"; }

template <class tSource>
std::vector<rVertex> vertices(tSource& source) {
  std::vector<rVertex> out;
  source.rewind(0);
  rVertex v{};
  while (!agg::is_stop(v.command = source.vertex(&v.x, &v.y))) out.push_back(v);
  return out;
}

// A glyph's contour as a face gives it: quadratic curves between points on it.
agg::path_storage bowl(double size) {
  agg::path_storage path;
  path.move_to(0, 0);
  path.curve3(size * 0.55, -size * 0.02, size * 0.6, size * 0.5);
  path.curve3(size * 0.58, size * 1.01, 0, size);
  path.curve3(-size * 0.6, size * 0.97, -size * 0.61, size * 0.5);
  path.curve3(-size * 0.5, size * 0.03, 0, 0);
  path.close_polygon();
  path.move_to(size * 0.1, size * 0.2);
  path.line_to(size * 0.3, size * 0.2);
  path.curve3(size * 0.33, size * 0.5, size * 0.1, size * 0.8);
  path.close_polygon();
  return path;
}

agg::path_storage curve(double x1, double y1, double x2, double y2, double x3, double y3) {
  agg::path_storage path;
  path.move_to(x1, y1);
  path.curve3(x2, y2, x3, y3);
  return path;
}

TEST(FlattenedOutline, GivesTheConvertersVerticesAtEveryScale) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  struct rCase {
    const char* name;
    std::function<agg::path_storage()> path;
  };
  const rCase cases[] = {
      {"a glyph's bowl, small", [] { return bowl(7.3); }},
      {"a glyph's bowl, large", [] { return bowl(96.1); }},
      {"a flat curve", [] { return curve(0, 0, 50, 0.3, 100, 0); }},
      // Collinear steps: the control between the ends, beyond either end, on the start, and
      // the ends on one point.
      {"collinear, between", [] { return curve(0, 0, 30, 30, 100, 100); }},
      {"collinear, before the start", [] { return curve(10, 10, -40, -40, 100, 100); }},
      {"collinear, past the end", [] { return curve(0, 0, 180, 90, 100, 50); }},
      {"collinear, on the start", [] { return curve(5, 5, 5, 5, 60, 20); }},
      {"ends on one point", [] { return curve(7, 7, 40, 13, 7, 7); }},
      {"all on one point", [] { return curve(3, 4, 3, 4, 3, 4); }},
      {"too small to measure", [] { return curve(0, 0, 1e-101, 1e-101, 0, 2e-101); }},
      {"past the coordinate bound", [] { return curve(0, 0, 1e61, 10, 100, 0); }},
      {"control not a number", [] { return curve(0, 0, std::numeric_limits<double>::quiet_NaN(), 10, 100, 0); }},
      // Wide enough that its own bound on the scale (2^20 over its extent) comes first.
      {"a curve past its own bound", [] { return curve(0, 0, 2e5, 3e5, 4e5, 0); }},
      {"a curve after a close, from (0, 0)", [] {
         agg::path_storage path = curve(10, 10, 50, 90, 90, 10);
         path.close_polygon();
         path.curve3(40, 70, 80, 20);
         return path;
       }},
      {"a curve first, from (0, 0)", [] {
         agg::path_storage path;
         path.curve3(30, 60, 70, 5);
         path.line_to(20, 20);
         return path;
       }},
      {"lines only", [] {
         agg::path_storage path;
         path.move_to(1.5, 2.5);
         path.line_to(30.25, 2.5);
         path.line_to(15, 40);
         path.close_polygon();
         return path;
       }},
  };
  // Steps of a drag, back and forth, jumps, past the large curve's bound, and no scale.
  const double scales[] = {0.93, 0.929, 0.925, 0.9, 0.87, 0.5,   0.5001, 0.87, 1.0,  1.0,  1.02, 6,  0.1,
                           0.11, 2.6,   2.7,   4.9, 5.3,  5.2, 0,      -1,   nan,  0.93, inf,  1e-3, 1e5, 0.93};
  int32_t kept = 0, anew = 0;
  for (const rCase& c : cases) {
    agg::path_storage path = c.path();
    cFlattenedOutline outline;
    bool first = true;
    for (const double scale : scales) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      tCurveConverter<agg::path_storage> converter(path);
      converter.approximation_scale(scale);
      const std::vector<rVertex> expected = vertices(converter);
      const bool holds = !first && outline.Holds(scale);
      if (holds) {
        ++kept;
      } else {
        ASSERT_TRUE(outline.Flatten(path, scale));
        anew += !first;
      }
      first = false;
      EXPECT_EQ(vertices(outline), expected) << (holds ? "kept" : "flattened anew");
    }
  }
  EXPECT_GT(kept, 200);
  EXPECT_GT(anew, 60);
}

TEST(FlattenedOutline, RefusesCubicCurves) {
  agg::path_storage path;
  path.move_to(0, 0);
  path.curve3(20, 40, 40, 0);
  path.curve4(50, 30, 70, 30, 80, 0);
  cFlattenedOutline outline;
  EXPECT_FALSE(outline.Flatten(path, 1.0));
  EXPECT_TRUE(outline.Refused());
  EXPECT_FALSE(outline.Holds(1.0));
  agg::path_storage quadratic = curve(0, 0, 20, 40, 40, 0);
  ASSERT_TRUE(outline.Flatten(quadratic, 1.0));
  EXPECT_FALSE(outline.Refused());
  EXPECT_TRUE(outline.Holds(1.0));
  EXPECT_FALSE(outline.Flatten(path, 1.0));
  EXPECT_TRUE(outline.Refused());
  EXPECT_FALSE(outline.Holds(1.0)) << "nothing kept after a refusal";
}

}  // namespace flattened_outline_test
