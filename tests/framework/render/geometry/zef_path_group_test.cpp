#include "framework/render/geometry/zef_path_group.h"

#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "framework/core/zef_base_error.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_transformations.h"
#include "support/zef_test_clip.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::add_square;

rPathGroupItem* add_square_item(cPathGroup& group, double x1, double y1, double x2, double y2) {
  rPathGroupItem* item = group.NewItem();
  add_square(item->Path(), x1, y1, x2, y2);
  return item;
}

// A path's sub-paths as contours (every vertex command a point).
rClipPolygon polygon_of(const cPath& path) {
  rClipPolygon polygon;
  const agg::path_storage& v = path.Vertices();
  for (unsigned i = 0; i < v.total_vertices(); ++i) {
    double x = 0, y = 0;
    const unsigned command = v.vertex(i, &x, &y);
    if (command == agg::path_cmd_move_to) polygon.AddContour({});
    if (agg::is_vertex(command)) polygon.contours.back().vertices.push_back({x, y});
  }
  return polygon;
}

// The area covered by the path under the even-odd rule, and how much of the unit square
// at (x, y) it covers.
double area_of(const cPath& path) { return zef_test::reference_area(polygon_of(path)); }
double covers(const cPath& path, double x, double y) {
  rClipPolygon probe;
  probe.AddContour({{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}});
  return zef_test::reference_area(polygon_of(path), probe, CLIP_INT);
}

// Every sub-path of a combined path is move-to, line-tos, end-poly with the close flag.
bool closed_contours(const cPath& path) {
  const agg::path_storage& v = path.Vertices();
  bool open = false;
  for (unsigned i = 0; i < v.total_vertices(); ++i) {
    double x, y;
    const unsigned command = v.vertex(i, &x, &y);
    if (command == agg::path_cmd_move_to) {
      if (open) return false;
      open = true;
    } else if (command == agg::path_cmd_line_to) {
      if (!open) return false;
    } else if (command == (unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close))) {
      if (!open) return false;
      open = false;
    } else {
      return false;
    }
  }
  return !open;
}

void translate_entry(rPathGroupItem* item, double tx, double ty) {
  item->transformations = std::make_unique<cTransformations>();
  rTransformEntry* entry = item->transformations->List().Add(TRANSFORM_AFFINE);
  entry->affine = rAffineMatrix{1, 0, 0, 1, tx, ty};
  // The matrix is never applied by a path group.
  item->transformations->Matrix() = rAffineMatrix{1, 0, 0, 1, 1000, 1000};
}

TEST(PathGroup, Cases) {
  cPathGroup group;
  add_square_item(group, 0, 0, 10, 10);    // p1
  add_square_item(group, 5, 5, 15, 15);    // p2
  add_square_item(group, 0, 8, 20, 20);    // p3
  struct Case {
    const char* name;
    int32_t a, b, op;  // a = 0: CombineAll
    double area;
    double inside_x, inside_y, outside_x, outside_y;
  } cases[] = {
      {"union", 1, 2, CONV_CLIP_OR, 175, 12, 12, 2, 12},
      {"intersection", 1, 2, CONV_CLIP_AND, 25, 7, 7, 2, 2},
      {"exclusive or", 1, 2, CONV_CLIP_XOR, 150, 2, 2, 7, 7},
      {"first minus second", 1, 2, CONV_CLIP_A_MINUS_B, 75, 2, 2, 12, 12},
      {"second minus first", 1, 2, CONV_CLIP_B_MINUS_A, 75, 12, 12, 2, 2},
      // (p1 - p2) - p3: the L of p1 below y = 8.
      {"all, first minus second", 0, 0, CONV_CLIP_A_MINUS_B, 75 - 10, 2, 2, 2, 9},
  };
  for (const Case& c : cases) {
    std::unique_ptr<cPath> path = c.a ? group.Combine(c.a, c.b, c.op) : group.CombineAll(c.op);
    ASSERT_TRUE(path) << c.name;
    EXPECT_NEAR(area_of(*path), c.area, 1e-9) << c.name;
    EXPECT_NEAR(covers(*path, c.inside_x, c.inside_y), 1, 1e-9) << c.name;
    EXPECT_NEAR(covers(*path, c.outside_x, c.outside_y), 0, 1e-9) << c.name;
    EXPECT_TRUE(closed_contours(*path)) << c.name;
  }
  EXPECT_FALSE(group.Combine(0, 1, CONV_CLIP_OR));
  EXPECT_FALSE(group.Combine(1, 4, CONV_CLIP_OR));
  EXPECT_FALSE(cPathGroup().CombineAll(CONV_CLIP_OR));
  EXPECT_FALSE(group.GetPath(4));
}

TEST(PathGroup, BoundsOfEmptyAndTransformedItems) {
  cPathGroup group;
  group.NewItem();
  group.NewItem();
  const rRectD zero{};
  EXPECT_EQ(std::memcmp(&group.Bounds(), &zero, sizeof zero), 0);

  add_square(group.At(2)->Path(), 0, 0, 10, 10);
  group.Changed(group.At(2));
  translate_entry(add_square_item(group, 0, 0, 4, 4), 20, 30);
  const rRectD& box = group.Bounds();
  EXPECT_EQ(box.x1, 0);
  EXPECT_EQ(box.y1, 0);
  EXPECT_EQ(box.x2, 24);
  EXPECT_EQ(box.y2, 34);
  EXPECT_FALSE(group.At(1)->boundsValid);
  EXPECT_TRUE(group.At(3)->boundsValid);
}

TEST(PathGroup, BoundsAreKeptUntilAChange) {
  cPathGroup group;
  rPathGroupItem* item = add_square_item(group, 0, 0, 10, 10);
  EXPECT_EQ(group.Bounds().x2, 10);
  add_square(item->Path(), 0, 0, 50, 50);  // not told: both boxes stay
  EXPECT_EQ(group.Bounds().x2, 10);
  add_square_item(group, -5, 0, 1, 1);     // a new item: the group's box again, the first item's kept
  EXPECT_EQ(group.Bounds().x1, -5);
  EXPECT_EQ(group.Bounds().x2, 10);
  group.Changed(item);
  EXPECT_EQ(group.Bounds().x2, 50);
}

TEST(PathGroup, TransformAppliesEntriesThenMatrixAndDropsThem) {
  cPathGroup group;
  rPathGroupItem* item = add_square_item(group, 0, 0, 10, 10);
  translate_entry(item, 5, 0);
  item->dx = 3;
  EXPECT_EQ(group.Bounds().x1, 5);
  group.Transform(rAffineMatrix{2, 0, 0, 2, 0, 1});
  EXPECT_FALSE(item->transformations);
  EXPECT_EQ(item->dx, 3);
  const rRectD& box = group.Bounds();
  EXPECT_EQ(box.x1, 10);
  EXPECT_EQ(box.x2, 30);
  EXPECT_EQ(box.y1, 1);
  EXPECT_EQ(box.y2, 21);
}

TEST(PathGroup, GetPathAndAddCopy) {
  cPathGroup group;
  rPathGroupItem* item = group.NewItem();
  item->Path().move_to(0, 0);
  item->Path().curve3(10, 10, 20, 0);
  item->use = 3;
  item->dx = 1;
  item->dy = 2;
  translate_entry(item, 5, 5);
  std::unique_ptr<cPath> path = group.GetPath(1);
  ASSERT_TRUE(path);
  ASSERT_EQ(path->Vertices().total_vertices(), 3u);  // the curve as stored, no transformations
  double x, y;
  EXPECT_EQ(path->Vertices().vertex(2, &x, &y), unsigned(agg::path_cmd_curve3));
  EXPECT_EQ(x, 20);

  cPathGroup other;
  EXPECT_EQ(other.AddCopy(nullptr), nullptr);
  rPathGroupItem* copy = other.AddCopy(item);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->use, 3);
  EXPECT_EQ(copy->dx, 1);
  EXPECT_EQ(copy->dy, 2);
  EXPECT_FALSE(copy->transformations);
  EXPECT_EQ(copy->Path().total_vertices(), 3u);
  EXPECT_EQ(copy->source, &copy->Path());
}

// Combine on a failing clip (a coordinate the clipper refuses) answers null and says why,
// not an empty path that would look like a result.
TEST(PathGroup, CombineFailureGivesNull) {
  cPathGroup group;
  add_square_item(group, 0, 0, 10, 10);
  add_square_item(group, 0, 0, std::numeric_limits<double>::quiet_NaN(), 10);
  EXPECT_FALSE(group.Combine(1, 2, CONV_CLIP_OR));
  EXPECT_EQ(group.LastError(), errPreCondition);
  EXPECT_THROW(group.CombineAll(CONV_CLIP_OR), exError);
}

// One item alone is read through its transformations as two or more are.
TEST(PathGroup, CombineAllReadsASingleItemThroughItsTransformations) {
  cPathGroup group;
  rPathGroupItem* item = group.NewItem();
  item->Path().move_to(0, 0);
  item->Path().curve3(10, 10, 20, 0);
  item->Path().close_polygon();
  translate_entry(item, 100, 0);
  std::unique_ptr<cPath> one = group.CombineAll(CONV_CLIP_OR);
  ASSERT_TRUE(one);
  EXPECT_GT(one->Vertices().total_vertices(), 4u);  // flattened
  for (unsigned i = 0; i < one->Vertices().total_vertices(); ++i) {
    double x, y;
    const unsigned command = one->Vertices().vertex(i, &x, &y);
    EXPECT_FALSE(agg::is_curve(command));
    if (agg::is_vertex(command)) {
      EXPECT_GE(x, 100);
    }
  }
  // The same item with an empty second one: the same place.
  group.NewItem();
  std::unique_ptr<cPath> two = group.CombineAll(CONV_CLIP_OR);
  ASSERT_TRUE(two);
  EXPECT_EQ(one->Bounds().x1, two->Bounds().x1);
  EXPECT_NEAR(area_of(*one), area_of(*two), 1e-9);
}

}  // namespace
