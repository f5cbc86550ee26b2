/*
 * Checks that coordinate mappings made of a list of entries plus one matrix move points, undo
 * themselves, skip what they must and survive copying. Small helpers append one entry each to a
 * cTransformations object, and the table-driven tests build a fresh object for every case.
 * Transform runs a point forward and InverseTransform runs it back; the flag they share decides
 * whether a perspective entry takes part. Other tests drive a single rTransformEntry directly, or
 * pull a path through vertex adaptors stacked from the list.
 */
#include "framework/render/geometry/zef_transformations.h"

#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/render/geometry/zef_path.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::cnQuad;
using tBuild = std::function<void(cTransformations&)>;

void add_affine(cTransformations& t, const rAffineMatrix& m) { t.List().Add(TRANSFORM_AFFINE)->affine = m; }
void add_rotation(cTransformations& t, double angle) {
  rAffineMatrix m = affine_identity();
  add_affine(t, matrix_rotate(m, angle));
}
// A failed ASSERT_TRUE returns from this helper only; the calling test goes on with the failure
// recorded.
void add_perspective(cTransformations& t) { ASSERT_TRUE(t.List().Add(TRANSFORM_PERSPECTIVE)->SetPerspective(cnQuad, 0, 0, 100, 100)); }
void add_bilinear(cTransformations& t) {
  const double target[8] = {-5, 0, 90, 10, 110, 95, 5, 120};
  ASSERT_TRUE(t.List().Add(TRANSFORM_BILINEAR)->SetBilinear(0, 0, 100, 100, target));
}
void add_warp(cTransformations& t) { t.List().Add(TRANSFORM_WARP_MAGNIFIER)->SetWarpMagnifier(50, 50, 2, 30); }

TEST(Transformations, InverseUndoesTransformForMixedLists) {
  struct Case {
    const char* name;
    tBuild build;
  } cases[] = {
      // Walking the entries in list order to invert would fail this one.
      {"perspective then rotation", [](cTransformations& t) {
         add_perspective(t);
         add_rotation(t, 30);
       }},
      {"rotation then perspective", [](cTransformations& t) {
         add_rotation(t, 30);
         add_perspective(t);
       }},
      {"all four kinds", [](cTransformations& t) {
         add_affine(t, rAffineMatrix{1.2, 0.1, -0.2, 0.9, 5, -3});
         add_bilinear(t);
         add_perspective(t);
         add_warp(t);
       }},
      {"all four kinds, other order, and a matrix", [](cTransformations& t) {
         add_warp(t);
         add_perspective(t);
         add_rotation(t, -45);
         add_bilinear(t);
         // The matrix sits beside the list, so the inverse has to undo it as well as the four
         // entries.
         matrix_scale(matrix_translate(t.Matrix(), 7, 9), 1.5, 0.5);
       }},
      {"two perspectives", [](cTransformations& t) {
         add_perspective(t);
         add_perspective(t);
       }},
  };
  for (const Case& c : cases) {
    cTransformations t;
    c.build(t);
    for (double ox = 10; ox <= 90; ox += 20) {
      for (double oy = 5; oy <= 95; oy += 30) {
        double x = ox, y = oy;
        t.Transform(x, y, true);
        // Two calls that both did nothing would pass the round trip, so each point must first move
        // in at least one coordinate.
        EXPECT_TRUE(std::abs(x - ox) > 1e-6 || std::abs(y - oy) > 1e-6) << c.name << ": nothing moved";
        t.InverseTransform(x, y, true);
        EXPECT_NEAR(x, ox, 1e-9) << c.name << " at " << ox << "," << oy;
        EXPECT_NEAR(y, oy, 1e-9) << c.name << " at " << ox << "," << oy;
      }
    }
  }
}

// The comparisons are exact, so a skipped entry must leave both coordinates bit for bit as they
// were.
TEST(Transformations, KindsAppliedByRequest) {
  struct Case {
    const char* name;
    tBuild build;
    bool all;
    bool moves;
  } cases[] = {
      {"empty list, identity matrix", [](cTransformations&) {}, true, false},
      {"perspective skipped without all", [](cTransformations& t) { add_perspective(t); }, false, false},
      {"perspective applied with all", [](cTransformations& t) { add_perspective(t); }, true, true},
      {"affine applied without all", [](cTransformations& t) { add_rotation(t, 90); }, false, true},
      {"kind 7 never applied", [](cTransformations& t) { t.List().Add(7); }, true, false},
      {"matrix near the identity skipped", [](cTransformations& t) { t.Matrix().tx = 1e-15; }, true, false},
  };
  for (const Case& c : cases) {
    cTransformations t;
    c.build(t);
    double x = 30, y = 40;
    t.Transform(x, y, c.all);
    EXPECT_EQ(x != 30 || y != 40, c.moves) << c.name;
    // The inverse starts again from (30, 40). Run on the forward result it would lead back to the
    // start and hide the movement.
    x = 30;
    y = 40;
    t.InverseTransform(x, y, c.all);
    EXPECT_EQ(x != 30 || y != 40, c.moves) << c.name << " (inverse)";
  }
}

// Where no inverse exists the point must come back unchanged, not half computed. The affine case
// has determinant 1 * 4 - 2 * 2 = 0 and sets no kind, so it uses the one a fresh entry starts
// with.
TEST(Transformations, PointsWithoutInverseStay) {
  struct Case {
    const char* name;
    std::function<void(rTransformEntry&)> set;
  } cases[] = {
      {"singular affine", [](rTransformEntry& e) { e.affine = rAffineMatrix{1, 2, 2, 4, 5, 5}; }},
      {"singular perspective",
       [](rTransformEntry& e) {
         e.kind = TRANSFORM_PERSPECTIVE;
         e.perspective = rPerspectiveMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0};
       }},
      // x' = x y, y' = x + y: no real (x, y) gives (10, 0).
      {"bilinear fold",
       [](rTransformEntry& e) {
         e.kind = TRANSFORM_BILINEAR;
         // The four pairs are the factors of 1, x y, x and y in x' and y'. For (10, 0), y = -x
         // turns x y = 10 into -x * x = 10, which has no real root.
         e.bilinear = rBilinearMapping{true, {{0, 0}, {1, 0}, {0, 1}, {0, 1}}, {0, 0, 1, 1}};
       }},
      {"bilinear not valid", [](rTransformEntry& e) { e.kind = TRANSFORM_BILINEAR; }},
  };
  for (const Case& c : cases) {
    rTransformEntry entry;
    c.set(entry);
    double x = 10, y = 0;
    entry.InverseTransform(x, y);
    EXPECT_EQ(x, 10) << c.name;
    EXPECT_EQ(y, 0) << c.name;
  }
}

TEST(Transformations, BilinearInverseTakesThePreimageInsideTheSource) {
  // A strongly skewed quadrilateral: the second root of the inverse lies outside.
  rTransformEntry entry;
  const double target[8] = {0, 0, 100, 0, 60, 50, 20, 80};
  // With the corners taken as (0, 0), (10, 0), (10, 10), (0, 10), the point (5, 5) maps to (45,
  // 32.5). The inverse also has a solution near (19.67, 15.48), so the source rectangle must
  // decide between the two.
  ASSERT_TRUE(entry.SetBilinear(0, 0, 10, 10, target));
  // Steps of 2.5 are exact in binary, so both loops reach 10 and the edges are tested as part of
  // the inside.
  for (double ox = 0; ox <= 10; ox += 2.5) {
    for (double oy = 0; oy <= 10; oy += 2.5) {
      double x = ox, y = oy;
      entry.Transform(x, y);
      entry.InverseTransform(x, y);
      EXPECT_NEAR(x, ox, 1e-9);
      EXPECT_NEAR(y, oy, 1e-9);
    }
  }
  // Four points on one line make no mapping.
  const double line[8] = {0, 0, 1, 1, 2, 2, 3, 3};
  EXPECT_FALSE(entry.SetBilinear(line, target));
  // The entry held a usable mapping until now; the failed call must drop it.
  EXPECT_FALSE(entry.bilinear.valid);
}

TEST(Transformations, PerspectiveMapsTheRectangleOntoTheQuadrilateral) {
  rTransformEntry entry;
  entry.Reset(TRANSFORM_PERSPECTIVE);
  ASSERT_TRUE(entry.SetPerspective(cnQuad, 0, 0, 100, 100));
  const double corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  // Corner i of the rectangle must land on pair i of the quadrilateral, so both lists go round in
  // the same order.
  for (int i = 0; i < 4; ++i) {
    double x = corners[i][0], y = corners[i][1];
    entry.Transform(x, y);
    EXPECT_NEAR(x, cnQuad[2 * i], 1e-9);
    EXPECT_NEAR(y, cnQuad[2 * i + 1], 1e-9);
  }
  // No mapping onto a quadrilateral folded to a line: the identity stays.
  const double flat[8] = {0, 0, 1, 0, 2, 0, 3, 0};
  EXPECT_FALSE(entry.SetPerspective(flat, 0, 0, 100, 100));
  // The entry mapped onto cnQuad before the failed call, so an unmoved (3, 4) shows that this
  // mapping is gone too.
  double x = 3, y = 4;
  entry.Transform(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST(Transformations, ChainAdaptorsReadAPathThroughTheList) {
  cTransformations t;
  add_perspective(t);
  t.List().Add(9);  // skipped
  add_rotation(t, 20);
  t.Matrix().tx = 1000;  // not part of the chain
  cPath path;
  path.MoveTo(10, 10);
  path.LineTo(90, 20);
  path.LineTo(50, 80);
  path.ClosePolygon();
  tVertexSource<agg::path_storage> source(path.Vertices());
  rVertexSource* chain = t.ChainAdaptors(&source);
  ASSERT_NE(chain, nullptr);
  // Two usable entries need wrapping, so the bare source would mean that the list was ignored.
  ASSERT_NE(chain, &source);
  chain->rewind(0);
  double x = 0, y = 0;
  std::vector<unsigned> commands;
  unsigned i = 0;
  // The index also advances after the continue, so it stays in step with the stored vertices when
  // a command carries no point.
  for (unsigned command = chain->vertex(&x, &y); command != PATH_CMD_STOP; command = chain->vertex(&x, &y), ++i) {
    commands.push_back(command);
    if (!path_cmd_is_vertex(command)) continue;
    double ex = 0, ey = 0;
    path.Vertices().vertex(i, &ex, &ey);
    // The list alone gives the expected point; t.Transform would add the 1000 of the matrix.
    t.List().Transform(ex, ey, true);
    EXPECT_NEAR(x, ex, 1e-9);
    EXPECT_NEAR(y, ey, 1e-9);
  }
  // 1 is a move and 2 a line: the adaptors change coordinates and pass the commands on as they
  // are.
  EXPECT_EQ(commands, (std::vector<unsigned>{1, 2, 2, PATH_CMD_END_POLY | PATH_FLAG_CLOSE}));
  EXPECT_EQ(t.ChainAdaptors(nullptr), nullptr);
  cTransformations empty;
  EXPECT_EQ(empty.ChainAdaptors(&source), &source);
}

TEST(Transformations, CopiesTakeKindsZeroToThreeAndTheMatrix) {
  cTransformations t;
  add_perspective(t);
  t.List().Add(5);
  add_warp(t);
  matrix_translate(t.Matrix(), 3, 4);
  cTransformations copy;
  // Assign must replace this entry, or the count below would be 3.
  add_rotation(copy, 10);
  ASSERT_TRUE(copy.Assign(t));
  ASSERT_EQ(copy.List().Count(), 2);
  EXPECT_EQ(copy.List().Entry(1)->kind, TRANSFORM_PERSPECTIVE);
  // Entries count from 1. Without the one of kind 5, the warp moves up from place 3 to place 2.
  EXPECT_EQ(copy.List().Entry(2)->kind, TRANSFORM_WARP_MAGNIFIER);
  EXPECT_EQ(copy.Matrix().ty, 4);
  double a = 40, b = 60, c = 40, d = 60;
  t.Transform(a, b, true);
  copy.Transform(c, d, true);
  EXPECT_EQ(a, c);
  EXPECT_EQ(b, d);
  // Assigning an object to itself must not empty the list before it is read.
  EXPECT_TRUE(copy.Assign(copy));
  EXPECT_EQ(copy.List().Count(), 2);
  EXPECT_TRUE(is_framework_object(&copy, cTransformations::TypeId()));
}

}  // namespace
