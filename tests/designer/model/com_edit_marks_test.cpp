// The marks' geometry as tables: the box offsets of every handle with and without Shift, a
// circle's radii under the modifiers, the rectangle's radius offsets and guides, a path's box
// map and a matrix operation under a drag.
#include "designer/model/com_edit_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// In want, ax and ay are the change of the box's position, bx and by the change of its width and
// height. Handle 5 without Shift gives {3, 5, -3, -5}: the position moves in by 3 and 5 and the
// size shrinks by as much, so the far corner stays. With Shift the size changes by twice that,
// which holds the centre.
struct rBoxCase {
  uint8_t code;
  bool shift;
  rBoxOffsets want;
};

// dx = 3, dy = 5.
constexpr rBoxCase cnBoxCases[] = {
    {4, false, {3, 5, 0, 0}},   {4, true, {3, 5, 0, 0}},     {5, false, {3, 5, -3, -5}}, {5, true, {3, 5, -6, -10}},
    {6, false, {0, 5, 3, -5}},  {6, true, {-3, 5, 6, -10}},  {7, false, {3, 0, -3, 5}},  {7, true, {3, -5, -6, 10}},
    {8, false, {0, 0, 3, 5}},   {8, true, {-3, -5, 6, 10}},  {9, false, {0, 5, 0, -5}},  {9, true, {0, 5, 0, -10}},
    {10, false, {3, 0, -3, 0}}, {10, true, {3, 0, -6, 0}},   {11, false, {0, 0, 3, 0}},  {11, true, {-3, 0, 6, 0}},
    {12, false, {0, 0, 0, 5}},  {12, true, {0, -5, 0, 10}},
};

// dx and dy differ, so a result that swaps the axes fails. Codes 4 to 12 have rows in the table;
// the second loop checks codes on both sides of that range.
TEST(EditMarks, BoxOffsetsByHandle) {
  for (const rBoxCase& c : cnBoxCases) {
    const rBoxOffsets o = design_box_offsets(c.code, c.shift, 3, 5);
    // std::to_string prints the code as a number; a uint8_t streamed directly would come out as a
    // character.
    const std::string row = std::to_string(c.code) + (c.shift ? " shift" : "");
    EXPECT_EQ(o.ax, c.want.ax) << row;
    EXPECT_EQ(o.ay, c.want.ay) << row;
    EXPECT_EQ(o.bx, c.want.bx) << row;
    EXPECT_EQ(o.by, c.want.by) << row;
  }
  // Codes without a box handle have to give four zeros, with Shift or without it, so a drag of any
  // of these leaves the box as it was.
  for (uint8_t code : {0, 1, 2, 3, 13, 20, 21, 22, 23, 24, 255})
    for (bool shift : {false, true}) {
      const rBoxOffsets o = design_box_offsets(code, shift, 3, 5);
      EXPECT_TRUE(o.ax == 0 && o.ay == 0 && o.bx == 0 && o.by == 0) << int(code);
    }
}

TEST(EditMarks, CornerDragKeepsTheOppositeCornerOrTheCentre) {
  // Without Shift the opposite corner stays; with it the centre does.
  const rMarkBox plain = design_box_after(10, 10, 100, 50, {.code = HANDLE_CORNER_TL, .dx = 5, .dy = 5});
  // The position goes from 10 to 15 and the width from 100 to 95, so the right edge is still 15 +
  // 95 = 110. Downwards it is 15 + 45 = 60.
  EXPECT_EQ(plain.x1, 15);
  EXPECT_EQ(plain.y1, 15);
  EXPECT_EQ(plain.x2, 110);
  EXPECT_EQ(plain.y2, 60);
  const rMarkBox sym = design_box_after(10, 10, 100, 50, {.code = HANDLE_CORNER_TL, .dx = 5, .dy = 5, .shift = true});
  // Shift takes the drag off both sides: the width is 100 - 2 * 5 = 90, so the box runs from 15 to
  // 105 and its centre stays at 60, as before with 10 + 100 / 2.
  EXPECT_EQ(sym.x1, 15);
  EXPECT_EQ(sym.x2, 105);
  EXPECT_EQ(sym.CenterX(), 60);
  EXPECT_EQ(sym.CenterY(), 35);
}

// dcx and dcy in want move the centre, drx and dry change the radii. Handle 9 with dy = 10 gives
// {0, 5, 0, -5}: the centre goes down by half the drag and the radius loses the other half, so the
// top edge moves by 10 and the bottom edge stays. Shift leaves the centre alone and gives the
// radius the whole drag.
struct rCircleCase {
  uint8_t code;
  bool shift, ctrl, circle;
  rCircleChange want;
};

// dx = 4, dy = 10.
constexpr rCircleCase cnCircleCases[] = {
    {4, false, false, true, {4, 10, 0, 0}},
    {9, false, false, false, {0, 5, 0, -5}},
    {9, true, false, false, {0, 0, 0, -10}},
    {9, false, true, false, {0, 5, -2, -5}},
    {9, true, true, false, {0, 0, -4, -10}},
    {9, false, false, true, {0, 5, -5, -5}},  // a circle keeps both radii equal
    {10, false, false, false, {2, 0, -2, 0}},
    {10, true, true, false, {0, 0, -4, -10}},
    {10, true, false, true, {0, 0, -4, -4}},
    {11, false, false, false, {2, 0, 2, 0}},
    {11, true, true, true, {0, 0, 4, 10}},  // Ctrl: each radius its own way, even on a circle
    {12, false, false, false, {0, 5, 0, 5}},
    {12, true, false, false, {0, 0, 0, 10}},
    {12, false, true, false, {0, 5, 2, 5}},
    {12, false, false, true, {0, 5, 5, 5}},
    {5, false, false, false, {0, 0, 0, 0}},
    {21, true, true, false, {0, 0, 0, 0}},
};

// The circle flag matters apart from the modifiers. For handle 9, an ellipse changes only dry, by
// -5; a circle takes the same -5 in drx as well; Ctrl instead gives drx its own half of dx, -2.
TEST(EditMarks, CircleRadiiByHandleAndModifiers) {
  for (const rCircleCase& c : cnCircleCases) {
    const rCircleChange r =
        design_circle_change({.code = c.code, .dx = 4, .dy = 10, .shift = c.shift, .ctrl = c.ctrl}, c.circle);
    const std::string row = std::to_string(c.code) + (c.shift ? " shift" : "") + (c.ctrl ? " ctrl" : "") +
                            (c.circle ? " circle" : " ellipse");
    EXPECT_EQ(r.dcx, c.want.dcx) << row;
    EXPECT_EQ(r.dcy, c.want.dcy) << row;
    EXPECT_EQ(r.drx, c.want.drx) << row;
    EXPECT_EQ(r.dry, c.want.dry) << row;
  }
}

// Each radius handle stands for one of eight values, an x and a y radius per corner. With the
// second argument true the drag goes to that one value; with false it goes to the common radius
// and the eight stay 0.
TEST(EditMarks, CornerRadiusOffsets) {
  for (uint8_t code = HANDLE_RADIUS_FIRST; code <= HANDLE_RADIUS_LAST; ++code) {
    const rDesignDrag drag{.code = code, .dx = 2, .dy = 7};
    const rCornerChange own = design_corner_change(drag, true);
    const rCornerChange common = design_corner_change(drag, false);
    // An even distance from the first radius code means an x radius, which follows dx = 2; an odd
    // one means a y radius, which follows dy = 7.
    const double amount = (code - HANDLE_RADIUS_FIRST) % 2 == 0 ? 2 : 7;
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(own.corners[i], i == size_t(code - HANDLE_RADIUS_FIRST) ? amount : 0) << int(code) << " " << i;
      EXPECT_EQ(common.corners[i], 0) << int(code);
    }
    EXPECT_EQ(own.common, 0);
    EXPECT_EQ(common.common, amount) << int(code);
  }
  // A handle that is not a radius handle changes neither the common radius nor any corner.
  const rCornerChange none = design_corner_change({.code = HANDLE_CORNER_TL, .dx = 2, .dy = 7}, true);
  EXPECT_EQ(none.common, 0);
  for (double v : none.corners) EXPECT_EQ(v, 0);
}

TEST(EditMarks, RadiusGuidesRunOutsideEachCornerAndPointAway) {
  const rMarkBox box{10, 20, 110, 70};
  // x, y of top-left, top-right, bottom-left, bottom-right.
  const std::array<double, 8> radii{1, 2, 3, 4, 5, 6, 7, 8};
  // The guides come back clockwise, bottom-right before bottom-left, while the radii are read with
  // bottom-left first. Mixing up the two orders would swap the lower corners.
  const std::array<rRadiusGuide, 4> g = design_radius_guides(box, radii, 7);
  struct rRow {
    // The points a and b lie 21 outside the corner, three times the 7 passed in. For top-left at
    // (10, 20) that is (-11, 20) and (10, -1). From there s and e run along the sides by the
    // radius: 20 + 2 = 22 down and 10 + 1 = 11 across. The directions at s and e point the same
    // way, away from the corner.
    const char* corner;
    double sx, sy, ax, ay, bx, by, ex, ey;
    double sdx, sdy, edx, edy;
    uint8_t start, end;
  };
  const rRow rows[] = {
      {"top-left", -11, 22, -11, 20, 10, -1, 11, -1, 0, 1, 1, 0, 14, 13},
      {"top-right", 107, -1, 110, -1, 131, 20, 131, 24, -1, 0, 0, 1, 15, 16},
      {"bottom-right", 131, 62, 131, 70, 110, 91, 103, 91, 0, -1, -1, 0, 20, 19},
      {"bottom-left", 15, 91, 10, 91, -11, 70, -11, 64, 1, 0, 0, -1, 17, 18},
  };
  // start and end name the handle at each end of the guide. Whether x or y comes first changes
  // from corner to corner: top-left starts with 14, its y radius, and top-right with 15, its x
  // radius.
  for (size_t i = 0; i < 4; ++i) {
    const rRow& r = rows[i];
    const rRadiusGuide& k = g[i];
    EXPECT_EQ(k.sx, r.sx) << r.corner;
    EXPECT_EQ(k.sy, r.sy) << r.corner;
    EXPECT_EQ(k.ax, r.ax) << r.corner;
    EXPECT_EQ(k.ay, r.ay) << r.corner;
    EXPECT_EQ(k.bx, r.bx) << r.corner;
    EXPECT_EQ(k.by, r.by) << r.corner;
    EXPECT_EQ(k.ex, r.ex) << r.corner;
    EXPECT_EQ(k.ey, r.ey) << r.corner;
    EXPECT_EQ(k.start_dx, r.sdx) << r.corner;
    EXPECT_EQ(k.start_dy, r.sdy) << r.corner;
    EXPECT_EQ(k.end_dx, r.edx) << r.corner;
    EXPECT_EQ(k.end_dy, r.edy) << r.corner;
    EXPECT_EQ(k.start_code, r.start) << r.corner;
    EXPECT_EQ(k.end_code, r.end) << r.corner;
  }
  // A triangle: its base across the guide, its tip a side further on.
  const std::array<double, 6> t = design_triangle(0, 0, 1, 0, 8);
  // With a side of 8 the base reaches 4 to each side of the origin, across the direction (1, 0),
  // and the tip lies 8 along it.
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 4);
  EXPECT_EQ(t[2], 0);
  EXPECT_EQ(t[3], -4);
  EXPECT_EQ(t[4], 8);
  EXPECT_EQ(t[5], 0);
}

// The handle lies 21 beyond the rim: at 0 degrees x is 50 + 20 + 21 = 91, at 90 degrees y is 50 +
// 10 + 21 = 81. Angles therefore turn towards growing y.
TEST(EditMarks, ArcHandlesSitOnTheirRaysOutsideTheRim) {
  struct rRow {
    double angle, x, y;
  } rows[] = {{0, 91, 50}, {90, 50, 81}, {180, 9, 50}, {270, 50, 19}};
  for (const rRow& r : rows) {
    double x = 0, y = 0;
    design_arc_handle(50, 50, 20, 10, r.angle, 21, x, y);
    // Sines and cosines of these angles are not exact in floating point, hence the tolerance.
    EXPECT_NEAR(x, r.x, 1e-9) << r.angle;
    EXPECT_NEAR(y, r.y, 1e-9) << r.angle;
  }
}

TEST(EditMarks, PathBoxMapStretchesTheOldBoxOntoTheNew) {
  const rMarkBox box{10, 10, 110, 60};
  struct rRow {
    uint8_t code;
    bool shift;
    double dx, dy;
    rMarkBox want;
  } rows[] = {
      {8, false, 10, 5, {10, 10, 120, 65}},  // scales 1.1, 1.1 about (10, 10)
      {8, true, 10, 5, {0, 5, 120, 65}},     // 1.2, 1.2, the box at (0, 5)
      {9, false, 0, -10, {10, 0, 110, 60}},  // y by 1.2
      {5, false, -10, -5, {0, 5, 110, 60}},
      {10, true, 5, 0, {15, 10, 105, 60}},
      {4, false, 10, 10, {10, 10, 110, 60}},  // the body moves the surface, not the path
      {21, false, 10, 10, {10, 10, 110, 60}},
  };
  // The box after the drag and the matrix are computed by separate calls and have to agree, or the
  // path would not fill the box shown for it.
  for (const rRow& r : rows) {
    const rDesignDrag drag{.code = r.code, .dx = r.dx, .dy = r.dy, .shift = r.shift};
    const rMarkBox b = design_path_box_after(box, drag);
    EXPECT_EQ(b.x1, r.want.x1) << int(r.code);
    EXPECT_EQ(b.y1, r.want.y1) << int(r.code);
    EXPECT_EQ(b.x2, r.want.x2) << int(r.code);
    EXPECT_EQ(b.y2, r.want.y2) << int(r.code);
    // The map takes the old corners onto the new ones.
    const rAffineMatrix m = design_path_box_map(box, drag);
    // Two opposite corners are enough to pin down a scale and a shift on each axis. The points are
    // transformed in place, so they start as copies of the old box.
    double x1 = box.x1, y1 = box.y1, x2 = box.x2, y2 = box.y2;
    matrix_transform_point(m, x1, y1);
    matrix_transform_point(m, x2, y2);
    EXPECT_NEAR(x1, r.want.x1, 1e-9) << int(r.code);
    EXPECT_NEAR(y1, r.want.y1, 1e-9) << int(r.code);
    EXPECT_NEAR(x2, r.want.x2, 1e-9) << int(r.code);
    EXPECT_NEAR(y2, r.want.y2, 1e-9) << int(r.code);
  }
  // An axis without extent scales by 1.
  const rAffineMatrix flat = design_box_map({0, 5, 10, 5}, {0, 5, 20, 9});
  // The width goes from 10 to 20, a scale of 2. The height was 0, and dividing the new 4 by it has
  // no result, so that axis keeps 1.
  EXPECT_EQ(flat.sx, 2);
  EXPECT_EQ(flat.sy, 1);
  // Skews: dx / ((w + h) / 2), and 0 for a box without size.
  EXPECT_NEAR(design_path_skew_x({10, 10, 110, 60}, 15), 0.2, 1e-12);
  // The mean side is (100 + 50) / 2 = 75 and 15 / 75 = 0.2. The skew along y takes the opposite
  // sign.
  EXPECT_NEAR(design_path_skew_y({10, 10, 110, 60}, 15), -0.2, 1e-12);
  EXPECT_EQ(design_path_skew_x({5, 5, 5, 5}, 15), 0);
}

// Every row gets the same drag, dx = 5, dy = -6 and angle = 15, so a row also shows which parts
// its kind ignores: only the rotation reads the angle. For a scale, x = 2 over a size of 75 is
// 150, the drag makes it 155, and 155 / 75 is the new factor. The y skew subtracts dy, so -6 adds
// 6 / 75.
TEST(EditMarks, MatrixOperationsUnderADrag) {
  const rMatrixOpValues v{2, 3, 30};
  struct rRow {
    const char* name;
    uint8_t kind, code;
    rMatrixOpValues want;
  } rows[] = {
      {"translate by the body", 1, 4, {7, -3, 30}},
      {"translate by a corner", 1, 5, {2, 3, 30}},
      {"rotate", 2, 21, {2, 3, 45}},
      {"scale", 3, 8, {(75 * 2 + 5) / 75.0, (75 * 3 - 6) / 75.0, 30}},
      {"skew x", 4, 22, {2 + 5 / 75.0, 3, 30}},
      {"skew y", 4, 23, {2, 3 + 6 / 75.0, 30}},
      {"no kind", 0, 4, {2, 3, 30}},
  };
  for (const rRow& r : rows) {
    const rMatrixOpValues c = design_matrix_op_change(r.kind, v, {.code = r.code, .dx = 5, .dy = -6, .angle = 15}, 75);
    EXPECT_NEAR(c.x, r.want.x, 1e-12) << r.name;
    EXPECT_NEAR(c.y, r.want.y, 1e-12) << r.name;
    EXPECT_NEAR(c.angle, r.want.angle, 1e-12) << r.name;
  }
}

}  // namespace
