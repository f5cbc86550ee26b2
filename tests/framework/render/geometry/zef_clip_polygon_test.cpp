/*
 * Checks clip_polygons in two ways: hand-worked cases whose contours are written out, and seeded
 * random pairs where only areas are compared. The hand cases turn a result into sorted text
 * through keys, so that the order of its contours does not matter. The random pairs are measured
 * by reference_area, apart from the clipper, and then against each other through set identities.
 * The remaining tests hold the contract on aliasing, refused input and release.
 */
#include "framework/render/geometry/zef_clip_polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "support/zef_test_clip.h"

namespace {

using zef_test::contour_key;
using zef_test::flagged_area;
using zef_test::reference_area;

rClipPolygon square(double x1, double y1, double x2, double y2) {
  rClipPolygon p;
  p.AddContour({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
  return p;
}

// Reads holes[c] beside contours[c], so the two vectors must run in parallel. In the expected
// texts the vertices stand in ascending x, then y, not along the outline.
std::vector<std::string> keys(const rClipPolygon& p) {
  std::vector<std::string> result;
  for (size_t c = 0; c < p.contours.size(); ++c) result.push_back(contour_key(p.contours[c], p.holes[c]));
  std::sort(result.begin(), result.end());
  return result;
}

// Indexed by the enumerator's value without a range check: 0 is the difference, 3 the union.
const char* op_name(eClipOp op) {
  static const char* names[] = {"diff", "int", "xor", "union"};
  return names[op];
}

TEST(ClipPolygon, Cases) {
  const rClipPolygon a = square(0, 0, 10, 10);
  const rClipPolygon b = square(5, 5, 15, 15);
  rClipPolygon with_hole = square(0, 0, 10, 10);
  // Wound the same way as the outer square: it is a hole by the even-odd rule, not by direction.
  with_hole.AddContour({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
  rClipPolygon segment;
  segment.AddContour({{0, 0}, {20, 20}});
  rClipPolygon with_segment = square(0, 0, 10, 10);
  with_segment.AddContour({{50, 50}, {51, 51}});
  rClipPolygon bottom_vertex;  // (5, 0) lies in the middle of the bottom side
  bottom_vertex.AddContour({{0, 0}, {5, 0}, {10, 0}, {10, 4}, {0, 4}});

  struct Case {
    const char* name;
    eClipOp op;
    // Only a reference: the named polygons outlive the table, and the empty temporaries live as
    // long as it does because braces initialize the aggregate directly. A constructor on Case
    // would end that and leave them dangling.
    const rClipPolygon& subject;
    rClipPolygon clip;
    std::vector<std::string> contours;
    // Contours the box pre-test leaves out. For the disjoint squares an intersection drops both, a
    // difference only the clip, since the subject must survive, and a union none.
    int64_t disabled;
  } cases[] = {
      {"overlapping squares", CLIP_UNION, a, b,
       {"(0 0)(0 10)(5 10)(5 15)(10 0)(10 5)(15 5)(15 15)"}, 0},
      {"overlapping squares", CLIP_INT, a, b, {"(5 5)(5 10)(10 5)(10 10)"}, 0},
      {"overlapping squares", CLIP_XOR, a, b,
       {"(0 0)(0 10)(5 5)(5 10)(10 0)(10 5)", "(5 10)(5 15)(10 5)(10 10)(15 5)(15 15)"}, 0},
      {"overlapping squares", CLIP_DIFF, a, b, {"(0 0)(0 10)(5 5)(5 10)(10 0)(10 5)"}, 0},
      // The box pre-test leaves both squares out: nothing is built.
      {"disjoint squares", CLIP_INT, a, square(20, 0, 30, 10), {}, 2},
      {"disjoint squares", CLIP_DIFF, a, square(20, 0, 30, 10), {"(0 0)(0 10)(10 0)(10 10)"}, 1},
      {"disjoint squares", CLIP_UNION, a, square(20, 0, 30, 10),
       {"(0 0)(0 10)(10 0)(10 10)", "(20 0)(20 10)(30 0)(30 10)"}, 0},
      {"2-vertex contour", CLIP_UNION, a, segment, {"(0 0)(0 10)(10 0)(10 10)"}, 0},
      {"2-vertex contour alone", CLIP_UNION, segment, rClipPolygon{}, {}, 0},
      // Nor does it keep a clip contour in for the pre-test.
      {"2-vertex contour", CLIP_DIFF, with_segment, square(50, 50, 60, 60), {"(0 0)(0 10)(10 0)(10 10)"}, 1},
      {"collinear bottom vertex", CLIP_INT, bottom_vertex, square(-1, -1, 11, 11), {"(0 0)(0 4)(10 0)(10 4)"}, 0},
      {"collinear bottom vertex", CLIP_UNION, bottom_vertex, rClipPolygon{}, {"(0 0)(0 4)(10 0)(10 4)"}, 0},
      {"square with a hole", CLIP_UNION, with_hole, rClipPolygon{},
       {"(0 0)(0 10)(10 0)(10 10)", "hole (3 3)(3 7)(7 3)(7 7)"}, 0},
      {"identical squares", CLIP_INT, a, a, {"(0 0)(0 10)(10 0)(10 10)"}, 0},
      {"identical squares", CLIP_XOR, a, a, {}, 0},
      {"squares sharing a side", CLIP_UNION, a, square(10, 0, 20, 10), {"(0 0)(0 10)(20 0)(20 10)"}, 0},
      {"square inside a square", CLIP_DIFF, a, square(2, 2, 8, 8),
       {"(0 0)(0 10)(10 0)(10 10)", "hole (2 2)(2 8)(8 2)(8 8)"}, 0},
      {"empty subject", CLIP_INT, rClipPolygon{}, a, {}, 0},
      {"empty subject", CLIP_DIFF, rClipPolygon{}, a, {}, 0},
      {"empty subject", CLIP_UNION, rClipPolygon{}, a, {"(0 0)(0 10)(10 0)(10 10)"}, 0},
      {"empty clip", CLIP_INT, a, rClipPolygon{}, {}, 0},
      {"empty clip", CLIP_DIFF, a, rClipPolygon{}, {"(0 0)(0 10)(10 0)(10 10)"}, 0},
  };
  for (const Case& c : cases) {
    rClipPolygon result;
    rClipStats stats;
    clip_polygons(c.op, c.subject, c.clip, result, &stats);
    EXPECT_EQ(keys(result), c.contours) << c.name << ", " << op_name(c.op);
    EXPECT_EQ(result.holes.size(), result.contours.size()) << c.name;
    EXPECT_EQ(stats.disabledContours, c.disabled) << c.name << ", " << op_name(c.op);
    if (c.disabled == 2) {
      EXPECT_EQ(stats.edges, 0) << c.name;
    }
  }
}

TEST(ClipPolygon, ResultMayBeAnInput) {
  rClipPolygon a = square(0, 0, 10, 10);
  const rClipPolygon b = square(5, 5, 15, 15);
  // Subject and result are one object. Were the result emptied before the subject is read, this
  // would come out empty instead of as the 5 by 5 overlap.
  clip_polygons(CLIP_INT, a, b, a);
  EXPECT_EQ(keys(a), std::vector<std::string>{"(5 5)(5 10)(10 5)(10 10)"});
  rClipPolygon c = square(0, 0, 10, 10);
  clip_polygons(CLIP_UNION, c, c, c);
  EXPECT_EQ(keys(c), std::vector<std::string>{"(0 0)(0 10)(10 0)(10 10)"});
}

TEST(ClipPolygon, RefusesNonFiniteCoordinatesAndLeavesTheResult) {
  // 1e301 is finite but refused as well, so the limit is on magnitude and not only on infinities
  // and not-a-number.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 1e301};
  for (double value : bad) {
    rClipPolygon a = square(0, 0, 10, 10);
    a.contours[0].vertices[2].y = value;
    rClipPolygon result = square(1, 1, 2, 2);
    try {
      clip_polygons(CLIP_UNION, square(0, 0, 1, 1), a, result);
      ADD_FAILURE() << value << " accepted";
    } catch (const exError& e) {
      EXPECT_EQ(e.Code(), errPreCondition);
    }
    EXPECT_EQ(keys(result), std::vector<std::string>{"(1 1)(1 2)(2 1)(2 2)"}) << value;
  }
  rClipPolygon result;
  EXPECT_THROW(clip_polygons(static_cast<eClipOp>(4), square(0, 0, 1, 1), square(0, 0, 1, 1), result), exError);
}

TEST(ClipPolygon, ReleaseEmptiesThePolygon) {
  rClipPolygon p = square(0, 0, 1, 1);
  release_polygon(p);
  EXPECT_EQ(p.ContourCount(), 0);
  EXPECT_TRUE(p.holes.empty());
}

// Areas of seeded random pairs, most of them crossing themselves: the results agree with an
// area measured without the clipper and with each other.
TEST(ClipPolygon, AreasOfRandomPairs) {
  // A fixed seed repeats the same pairs in each run. The calls below share this generator, so one
  // more or one fewer shifts the contours of the rounds after it.
  std::mt19937_64 random(20240521);
  const eClipOp ops[] = {CLIP_DIFF, CLIP_INT, CLIP_XOR, CLIP_UNION};
  for (int round = 0; round < 400; ++round) {
    const bool grid = round % 2 == 0;
    // Round 35, for one, has no grid, 3 + 35 % 11 = 5 vertices in a, 3 + 17 % 9 = 11 in b, and a
    // second contour in b as 35 divides by 5.
    const int n = 3 + round % 11;
    rClipPolygon a, b;
    a.AddContour(zef_test::random_contour(random, n, grid ? 8 : 100, grid).vertices);
    b.AddContour(zef_test::random_contour(random, 3 + (round / 2) % 9, grid ? 8 : 100, grid).vertices);
    if (round % 5 == 0) b.AddContour(zef_test::random_contour(random, 4, grid ? 8 : 100, grid).vertices);
    const std::string name = "round " + std::to_string(round);

    double area[4];
    for (eClipOp op : ops) {
      rClipPolygon result;
      clip_polygons(op, a, b, result);
      area[op] = flagged_area(result);
      const double expected = reference_area(a, b, op);
      // Relative for large areas, with a floor: an expected 5000 allows 5e-6, an empty result
      // still 1e-9.
      const double tolerance = 1e-9 * std::max(1.0, expected);
      EXPECT_NEAR(area[op], expected, tolerance) << name << ", " << op_name(op) << " by hole flags";
      EXPECT_NEAR(reference_area(result), expected, tolerance) << name << ", " << op_name(op) << " even-odd";
    }
    // A union with nothing resolves the self-crossings of one operand, which gives its even-odd
    // area, the one the identities below need.
    rClipPolygon own_a, own_b;
    clip_polygons(CLIP_UNION, a, rClipPolygon{}, own_a);
    clip_polygons(CLIP_UNION, b, rClipPolygon{}, own_b);
    const double area_a = flagged_area(own_a);
    const double area_b = flagged_area(own_b);
    const double tolerance = 1e-9 * std::max(1.0, area_a + area_b);
    // For squares of 100 and 100 sharing 25 the three identities give a union of 175, an exclusive
    // or of 150 and a difference of 75.
    EXPECT_NEAR(area[CLIP_UNION], area_a + area_b - area[CLIP_INT], tolerance) << name;
    EXPECT_NEAR(area[CLIP_XOR], area[CLIP_UNION] - area[CLIP_INT], tolerance) << name;
    EXPECT_NEAR(area[CLIP_DIFF], area_a - area[CLIP_INT], tolerance) << name;
  }
}

}  // namespace
