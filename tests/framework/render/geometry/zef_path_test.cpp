/*
 * Exercises cPath from three sides: the AGG vertices its commands store, the box it keeps for its
 * flattened outline, and the walk that gives sample points along it. Relative and smooth commands
 * work from the vertices stored last, so the order of calls in a case decides its outcome. Bounds
 * keeps its box until an edit, and a walk keeps its position and matrix inside the path, which is
 * why FirstSample must precede NextSample. The last test copies a cCustomPath, a separate list of
 * commands counted from 1.
 */
#include "framework/render/geometry/zef_path.h"

#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "framework/render/geometry/zef_transformations.h"
#include "framework/render/geometry/zef_vertex_source.h"
#include "support/zef_test.h"

namespace {

using zef_test::cnInf;
using zef_test::cnNaN;

// Closing is a flag on the end-poly command, so the stored value is both combined and is compared
// as a whole.
constexpr unsigned cnClose = PATH_CMD_END_POLY | PATH_FLAG_CLOSE;

struct rVertex {
  // In the tables below 1 is a move-to, 2 a line-to, 3 a point of a quadratic and 4 one of a cubic
  // curve; a control point carries the same command as the end point.
  unsigned command;
  double x, y;
};

std::vector<rVertex> vertices_of(const cPath& path) {
  std::vector<rVertex> list;
  const agg::path_storage& storage = path.Vertices();
  for (unsigned i = 0; i < storage.total_vertices(); ++i) {
    rVertex v{};
    v.command = storage.vertex(i, &v.x, &v.y);
    list.push_back(v);
  }
  return list;
}

std::string vertices_text(const std::vector<rVertex>& list) {
  std::ostringstream out;
  for (const rVertex& v : list) out << std::hex << v.command << std::dec << ":" << v.x << "," << v.y << " ";
  return out.str();
}

TEST(Path, CommandsStoreAGGVertices) {
  struct Case {
    const char* name;
    std::function<void(cPath&)> build;
    std::vector<rVertex> expected;
  } cases[] = {
      {"lines",
       [](cPath& p) {
         p.MoveTo(1, 2);
         p.LineTo(10, 2);
         // Keeps the y of the last vertex, giving (20, 2); VLineTo then keeps x, giving (20, 30).
         p.HLineTo(20);
         p.VLineTo(30);
         p.ClosePolygon();
       },
       {{1, 1, 2}, {2, 10, 2}, {2, 20, 2}, {2, 20, 30}, {cnClose, 0, 0}}},
      {"relative lines",
       [](cPath& p) {
         p.MoveRel(5, 5);  // on an empty path, from the origin
         p.LineRel(10, 0);
         p.HLineRel(-3);
         p.VLineRel(4);
       },
       {{1, 5, 5}, {2, 15, 5}, {2, 12, 5}, {2, 12, 9}}},
      {"a second close adds nothing",
       [](cPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(5, 0);
         p.ClosePolygon();
         p.ClosePolygon();
       },
       {{1, 0, 0}, {2, 5, 0}, {cnClose, 0, 0}}},
      {"close on an empty path adds nothing", [](cPath& p) { p.ClosePolygon(); }, {}},
      {"relative after a close counts from the origin",
       [](cPath& p) {
         p.MoveTo(10, 10);
         p.LineTo(20, 10);
         p.ClosePolygon();
         // The end-poly stored last has no point to count from, so this is (1, 1) and not (21,
         // 11).
         p.MoveRel(1, 1);
       },
       {{1, 10, 10}, {2, 20, 10}, {cnClose, 0, 0}, {1, 1, 1}}},
      {"quadratic curves",
       [](cPath& p) {
         p.MoveTo(0, 0);
         p.Curve3To(5, 10, 10, 0);
         p.SmoothCurve3To(20, 0);  // control reflected: (15, -10)
         p.Curve3Rel(1, 1, 2, 0);  // both relative to (20, 0)
       },
       {{1, 0, 0}, {3, 5, 10}, {3, 10, 0}, {3, 15, -10}, {3, 20, 0}, {3, 21, 1}, {3, 22, 0}}},
      {"smooth quadratic after a line takes the last vertex as control",
       [](cPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(4, 4);
         // Nothing to reflect after a line: the control is (4, 4) itself, and the end is (4, 4) +
         // (4, 0).
         p.SmoothCurve3Rel(4, 0);
       },
       {{1, 0, 0}, {2, 4, 4}, {3, 4, 4}, {3, 8, 4}}},
      {"smooth forms add nothing to an empty path",
       [](cPath& p) {
         p.SmoothCurve3To(5, 5);
         p.SmoothCurve4To(1, 1, 5, 5);
       },
       {}},
      {"cubic curves",
       [](cPath& p) {
         p.MoveTo(0, 0);
         p.Curve4To(0, 10, 10, 10, 10, 0);
         p.SmoothCurve4To(20, -10, 20, 0);  // first control reflected: (10, -10)
         p.Curve4Rel(1, 0, 2, 0, 3, 0);
         // The control before the last point, (22, 0), reflected about (23, 0) gives the first
         // control (24, 0); the other two points are relative to (23, 0).
         p.SmoothCurve4Rel(1, 1, 2, 0);
       },
       {{1, 0, 0},
        {4, 0, 10},
        {4, 10, 10},
        {4, 10, 0},
        {4, 10, -10},
        {4, 20, -10},
        {4, 20, 0},
        {4, 21, 0},
        {4, 22, 0},
        {4, 23, 0},
        {4, 24, 0},
        {4, 24, 1},
        {4, 25, 0}}},
      {"arc on an empty path moves", [](cPath& p) { p.ArcTo(5, 5, 0, false, true, 10, 0); }, {{1, 10, 0}}},
      {"arc with a zero radius is a line",
       [](cPath& p) {
         p.MoveTo(0, 0);
         p.ArcTo(0, 5, 0, false, true, 10, 0);
       },
       {{1, 0, 0}, {2, 10, 0}}},
      {"arc to the same point adds nothing",
       [](cPath& p) {
         p.MoveTo(3, 3);
         p.ArcRel(5, 5, 0, false, true, 0, 0);
       },
       {{1, 3, 3}}},
      {"a half circle is two cubic segments",
       [](cPath& p) {
         p.MoveTo(0, 0);
         // Each quarter of the circle about (5, 0) is one cubic, whose controls lie 5 * 0.5522847
         // = 2.7614 along the tangents; the two meet at (5, -5).
         p.ArcTo(5, 5, 0, false, true, 10, 0);
       },
       {{1, 0, 0},
        {4, 0, -2.7614237491539666},
        {4, 2.2385762508460334, -5},
        {4, 5, -5},
        {4, 7.7614237491539666, -5},
        {4, 10, -2.7614237491539666},
        {4, 10, 0}}},
      {"append keeps commands and does not join",
       [](cPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(1, 0);
         cPath other;
         other.MoveTo(5, 5);
         other.LineTo(6, 5);
         p.Append(&other);
       },
       {{1, 0, 0}, {2, 1, 0}, {1, 5, 5}, {2, 6, 5}}},
      {"a path appends itself once",
       [](cPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(1, 0);
         // The source grows while it is copied. Only the two vertices there at the start may be
         // taken, or the copying would not end.
         p.Append(&p);
       },
       {{1, 0, 0}, {2, 1, 0}, {1, 0, 0}, {2, 1, 0}}},
      {"assign replaces",
       [](cPath& p) {
         p.MoveTo(9, 9);
         cPath other;
         other.MoveTo(1, 1);
         other.Curve3To(2, 2, 3, 1);
         p.Assign(&other);
       },
       {{1, 1, 1}, {3, 2, 2}, {3, 3, 1}}},
      {"assign and append ignore what is no path",
       [](cPath& p) {
         p.MoveTo(1, 1);
         cTransformations not_a_path;
         p.Assign(&not_a_path);
         p.Append(&not_a_path);
         p.Assign(nullptr);
         p.Append(nullptr);
       },
       {{1, 1, 1}}},
      {"transform maps every point but not end-poly",
       [](cPath& p) {
         p.MoveTo(1, 2);
         p.Curve3To(3, 4, 5, 6);
         p.ClosePolygon();
         // x becomes 2x + 10 and y becomes 3y + 20, so (1, 2) gives (12, 26). Mapping the end-poly
         // too would turn its 0, 0 into 10, 20.
         p.Transform(rAffineMatrix{2, 0, 0, 3, 10, 20});
       },
       {{1, 12, 26}, {3, 16, 32}, {3, 20, 38}, {cnClose, 0, 0}}},
      {"clear",
       [](cPath& p) {
         p.MoveTo(1, 2);
         p.Clear();
       },
       {}},
  };
  for (const Case& c : cases) {
    cPath path;
    c.build(path);
    const std::vector<rVertex> got = vertices_of(path);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name << ": " << vertices_text(got);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].command, c.expected[i].command) << c.name << " #" << i;
      EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-9) << c.name << " #" << i;
      EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-9) << c.name << " #" << i;
    }
  }
}

TEST(Path, ArcAnglesFoldIntoOneTurn) {
  cPath a, b;
  for (cPath* p : {&a, &b}) p->MoveTo(0, 0);
  a.ArcTo(20, 10, -30, true, false, 15, 5);
  // -30 and 330 degrees are one turn apart. The coordinates are compared exactly, so a difference
  // in the last bits from the sine of another angle would fail.
  b.ArcTo(20, 10, 330, true, false, 15, 5);
  const std::vector<rVertex> va = vertices_of(a), vb = vertices_of(b);
  ASSERT_EQ(va.size(), vb.size());
  // A move-to and one cubic make 4, so the arc must have at least two segments.
  ASSERT_GT(va.size(), 4u);
  for (size_t i = 0; i < va.size(); ++i) {
    EXPECT_EQ(va[i].command, vb[i].command);
    EXPECT_EQ(va[i].x, vb[i].x);
    EXPECT_EQ(va[i].y, vb[i].y);
  }
}

TEST(Path, BoundsAreThoseOfTheFlattenedOutline) {
  struct Case {
    const char* name;
    std::function<void(cPath&)> build;
    rRectD box;  // y1, x1, x2, y2; for curves the box of the curve itself
    double below;  // how far inside that box the flattened outline may stay (AGG's 0.5)
  } cases[] = {
      {"empty", [](cPath&) {}, {0, 0, 0, 0}, 0},
      {"a single move", [](cPath& p) { p.MoveTo(7, -3); }, {-3, 7, 7, -3}, 0},
      {"lines", [](cPath& p) {
         p.MoveTo(5, 5);
         p.LineTo(-5, 20);
         p.LineTo(30, 10);
       }, {5, -5, 30, 20}, 0},
      // A symmetric cubic peaks at t = 0.5, 3/4 of the way to its controls.
      {"cubic", [](cPath& p) {
         p.MoveTo(0, 0);
         p.Curve4To(0, 100, 100, 100, 100, 0);
       }, {0, 0, 100, 75}, 0.5},
      {"cubic with far controls", [](cPath& p) {
         p.MoveTo(0, 0);
         p.Curve4To(0, 1000, 10, 1000, 10, 0);
       }, {0, 0, 10, 750}, 0.5},
      {"quadratic", [](cPath& p) {
         p.MoveTo(0, 0);
         // A quadratic peaks halfway to its control, at 50 of 100.
         p.Curve3To(50, 100, 100, 0);
       }, {0, 0, 100, 50}, 0.5},
      {"sub-paths", [](cPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(1, 1);
         p.ClosePolygon();
         p.MoveTo(-10, 40);
       }, {0, -10, 1, 40}, 0},
      {"not a number gives no box", [](cPath& p) {
         p.MoveTo(cnNaN, 0);
         // The finite point does not save the box: one not-a-number empties it whole.
         p.LineTo(1, 1);
       }, {0, 0, 0, 0}, 0},
      // A curve too large to flatten is taken as a line to its end.
      {"huge control point", [](cPath& p) {
         p.MoveTo(0, 0);
         p.Curve4To(0, 1e300, 10, 1e300, 10, 0);
       }, {0, 0, 10, 0}, 0},
  };
  for (const Case& c : cases) {
    cPath path;
    c.build(path);
    // For the cubic, y2 may be 74.5 to 75; where below is 0 the sides must match to 1e-9.
    const rRectD& box = path.Bounds();
    // The flattened points lie on the curve: never outside its box, at most 0.5 inside.
    EXPECT_LE(box.x1 - c.box.x1, c.below + 1e-9) << c.name;
    EXPECT_LE(box.y1 - c.box.y1, c.below + 1e-9) << c.name;
    EXPECT_LE(c.box.x2 - box.x2, c.below + 1e-9) << c.name;
    EXPECT_LE(c.box.y2 - box.y2, c.below + 1e-9) << c.name;
    EXPECT_GE(box.x1, c.box.x1 - 1e-9) << c.name;
    EXPECT_GE(box.y1, c.box.y1 - 1e-9) << c.name;
    EXPECT_LE(box.x2, c.box.x2 + 1e-9) << c.name;
    EXPECT_LE(box.y2, c.box.y2 + 1e-9) << c.name;
  }
}

TEST(Path, BoundsFollowEveryEdit) {
  cPath path;
  path.MoveTo(0, 0);
  path.LineTo(10, 10);
  const rRectD* cached = &path.Bounds();
  EXPECT_EQ(&path.Bounds(), cached);  // kept, not recomputed
  // Moves (0, 0) and (10, 10) by (5, -5), so the kept box has to go: x1 is 5 and y2 is 5.
  path.Transform(rAffineMatrix{1, 0, 0, 1, 5, -5});
  EXPECT_DOUBLE_EQ(path.Bounds().x1, 5);
  EXPECT_DOUBLE_EQ(path.Bounds().y2, 5);
  path.LineTo(100, 0);
  EXPECT_DOUBLE_EQ(path.Bounds().x2, 100);
  // An edit through the storage itself is announced with Changed.
  path.Vertices().line_to(200, 0);
  path.Changed();
  EXPECT_DOUBLE_EQ(path.Bounds().x2, 200);
}

// Every sample of a walk, with the sub-path each one starts.
struct rSamplePoint {
  double x, y;
};

std::vector<rSamplePoint> samples_of(cPath& path, const rAffineMatrix* matrix = nullptr) {
  std::vector<rSamplePoint> list;
  double x = 0, y = 0;
  // NextSample takes no matrix: the path keeps the one given to FirstSample for the whole walk. On
  // an empty path FirstSample is false and the list stays empty.
  for (bool more = path.FirstSample(x, y, matrix); more; more = path.NextSample(x, y)) list.push_back({x, y});
  return list;
}

TEST(Path, SamplesLieAtMostOneUnitApart) {
  struct Case {
    const char* name;
    std::function<void(cPath&)> build;
    std::vector<rSamplePoint> first_and_last;
    // 0 leaves the number unchecked beyond its match with SampleCount, as for the circle, whose
    // count depends on the flattening.
    size_t count;
  } cases[] = {
      {"line of 10", [](cPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(10, 0);
       }, {{0, 0}, {10, 0}}, 11},
      // AGG's segmentator would give 1 and 2.5 here; every gap stays within 1.
      {"line of 2.5", [](cPath& p) {
         p.MoveTo(0, 0);
         // Two steps would be 1.25 each, past the limit, so there are three, and 4 samples with
         // the start.
         p.LineTo(0, 2.5);
       }, {{0, 0}, {0, 2.5}}, 4},
      {"short line", [](cPath& p) {
         p.MoveTo(1, 1);
         p.LineTo(1.3, 1);
       }, {{1, 1}, {1.3, 1}}, 2},
      {"closed triangle comes back to its start", [](cPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(3, 0);
         p.LineTo(3, 4);
         // Sides of 3, 4 and 5 with the start make 13; the closing side is walked though no
         // line-to stores it.
         p.ClosePolygon();
       }, {{0, 0}, {0, 0}}, 13},
      {"a closed line is not cut back", [](cPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(3, 0);
         // Walking the closing side here would only retrace the line and give 7 samples.
         p.ClosePolygon();
       }, {{0, 0}, {3, 0}}, 4},
      {"circle", [](cPath& p) {
         p.MoveTo(0, -20);
         p.ArcTo(20, 20, 0, false, true, 0, 20);
         p.ArcTo(20, 20, 0, false, true, 0, -20);
       }, {{0, -20}, {0, -20}}, 0},
      {"empty", [](cPath&) {}, {}, 0},
  };
  for (const Case& c : cases) {
    cPath path;
    c.build(path);
    const std::vector<rSamplePoint> samples = samples_of(path);
    EXPECT_EQ(path.SampleCount(), int32_t(samples.size())) << c.name;
    if (c.count != 0) {
      EXPECT_EQ(samples.size(), c.count) << c.name;
    }
    if (c.first_and_last.empty()) {
      EXPECT_TRUE(samples.empty()) << c.name;
      continue;
    }
    ASSERT_FALSE(samples.empty()) << c.name;
    // The first sample is the move-to point and the last the end point, exactly.
    EXPECT_EQ(samples.front().x, c.first_and_last[0].x) << c.name;
    EXPECT_EQ(samples.front().y, c.first_and_last[0].y) << c.name;
    EXPECT_EQ(samples.back().x, c.first_and_last[1].x) << c.name;
    EXPECT_EQ(samples.back().y, c.first_and_last[1].y) << c.name;
    for (size_t i = 1; i < samples.size(); ++i) {
      // Holds within one sub-path, and no case here has more; a further move-to could jump any
      // distance. The 1e-12 is for rounding.
      EXPECT_LE(std::hypot(samples[i].x - samples[i - 1].x, samples[i].y - samples[i - 1].y), 1.0 + 1e-12)
          << c.name << " #" << i;
    }
  }
}

TEST(Path, SamplingTakesAMatrixAndRestarts) {
  cPath path;
  path.MoveTo(0, 0);
  path.LineTo(3, 0);
  path.MoveTo(10, 10);
  const rAffineMatrix scale{2, 0, 0, 2, 1, 0};
  // The line is cut in its own units, before the matrix: 3 long gives steps of 1, though they come
  // out 2 apart. x maps to 2x + 1, so sample 1 is at 3 and (10, 10) goes to (21, 20).
  const std::vector<rSamplePoint> samples = samples_of(path, &scale);
  ASSERT_EQ(samples.size(), 5u);  // 0, 1, 2, 3, then the second move
  EXPECT_EQ(samples[1].x, 3);
  EXPECT_EQ(samples[4].x, 21);
  EXPECT_EQ(samples[4].y, 20);

  // SampleCount in the middle of a walk: the walk starts again, its matrix kept.
  double x = 0, y = 0;
  ASSERT_TRUE(path.FirstSample(x, y, &scale));
  ASSERT_TRUE(path.NextSample(x, y));
  EXPECT_EQ(x, 3);
  // Counting walks the path itself, so the next sample is the first again: 2 * 0 + 1 = 1, with the
  // matrix still applied.
  EXPECT_EQ(path.SampleCount(), 5);
  ASSERT_TRUE(path.NextSample(x, y));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0);
}

TEST(Path, SamplingStaysFiniteWhateverTheCoordinates) {
  struct Case {
    const char* name;
    double to_x, to_y;
    // Samples up to the end of the first line: the move-to, the cuts and the end. A length that is
    // not finite gets no cuts.
    int64_t count;
  } cases[] = {
      {"a line of 1e300 gets the whole budget", 1e300, 0, 2 + cnPathMaxCutSamples},
      {"infinite end", cnInf, 0, 2},
      {"not a number", cnNaN, 5, 2},
  };
  for (const Case& c : cases) {
    cPath path;
    path.MoveTo(0, 0);
    path.LineTo(c.to_x, c.to_y);
    path.LineTo(0, 0);  // the budget is spent: only its end point
    // The one more is the end of the line back to (0, 0).
    EXPECT_EQ(path.SampleCount(), c.count + 1) << c.name;
  }
}

TEST(Path, CustomPathCopies) {
  cCustomPath shape;
  ASSERT_TRUE(shape.Add(CUSTOM_MOVE_TO, 1, 2));
  ASSERT_TRUE(shape.Add(CUSTOM_CURVE4, 3, 4, 5, 6, 7, 8));
  ASSERT_TRUE(shape.Add(CUSTOM_CLOSE));
  cCustomPath copy;
  // An entry beforehand tells replacing from appending: 3 entries after the copy, not 4.
  copy.Add(CUSTOM_LINE_TO, 9, 9);
  ASSERT_TRUE(shape.CopyTo(copy));
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.At(2)->command, CUSTOM_CURVE4);
  EXPECT_EQ(copy.At(2)->p3y, 8);
  EXPECT_EQ(copy.At(3)->command, CUSTOM_CLOSE);
  // Copying onto itself must not clear the list before reading it.
  EXPECT_TRUE(shape.CopyTo(shape));
  EXPECT_EQ(shape.Count(), 3);
}

}  // namespace
