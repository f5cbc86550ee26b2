// The geometry of the selected element's marks on the design canvas, as plain functions:
// how a drag with a handle changes a box, a circle's radii, a rectangle's corner radii, a
// path's box and a matrix operation; where the rectangle's radius guides run. The overlay
// draws with them and the canvas's commits of a drag use the same functions, so what the
// preview shows is what the release writes.
//
//   rDesignDrag drag{.code = HANDLE_CORNER_BR, .dx = 10, .dy = 5};
//   rMarkBox box = design_box_after(10, 10, 100, 50, drag);   // (10, 10)-(120, 65)
//   rAffineMatrix map = design_path_box_map(box_before, drag); // the old box onto the new
//
// Lengths are design units; the marks' pixel lengths (cnMarkOffset ...) are turned into them
// by the caller under the transformation in force. Nothing here checks for numbers that are
// not finite: the caller leaves out what reads so.
#pragma once

#include <array>
#include <cstdint>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"

// The handle codes of the design canvas: each has its own hit test on the control.
enum eDesignHandle : uint8_t {
  HANDLE_NONE = 0,
  HANDLE_STROKE = 1,     // a line-like element as a whole
  HANDLE_POINT_1 = 2,    // first point; start angle of an arc
  HANDLE_POINT_2 = 3,    // second point; second angle of an arc; a text's anchor
  HANDLE_BODY = 4,       // the element's body
  HANDLE_CORNER_TL = 5,  // corners 5 .. 8: top-left, top-right, bottom-left, bottom-right
  HANDLE_CORNER_TR = 6,
  HANDLE_CORNER_BL = 7,
  HANDLE_CORNER_BR = 8,
  HANDLE_SIDE_TOP = 9,  // sides 9 .. 12: top, left, right, bottom
  HANDLE_SIDE_LEFT = 10,
  HANDLE_SIDE_RIGHT = 11,
  HANDLE_SIDE_BOTTOM = 12,
  HANDLE_RADIUS_FIRST = 13,  // 13 .. 20: a rectangle's corner radii; a path's points
  HANDLE_PATH_POINT = 13,
  HANDLE_PATH_CONTROL_1 = 17,
  HANDLE_PATH_PREVIOUS = 18,
  HANDLE_PATH_CONTROL_2 = 19,
  HANDLE_PATH_NEXT = 20,
  HANDLE_RADIUS_LAST = 20,
  HANDLE_ROTATE = 21,
  HANDLE_SKEW_X = 22,
  HANDLE_SKEW_Y = 23,
};
inline constexpr int32_t cnHandleCount = 23;

// The marks' lengths in screen pixels: the offset of guides and handles from the element, the
// half side of a side handle (the radius of a round one) and the half side of a corner or
// point handle.
inline constexpr double cnMarkOffset = 7;
inline constexpr double cnMarkSide = 4;
inline constexpr double cnMarkCorner = 6;

// What the canvas publishes of a handle drag: the captured code, the drag amounts in design
// units (for a matrix with the handle's signs already folded in), the drag angle in degrees,
// the modifiers and whether the mouse moved since the press.
struct rDesignDrag {
  uint8_t code = HANDLE_NONE;
  double dx = 0, dy = 0;
  double angle = 0;
  bool shift = false;  // symmetric about the centre
  bool ctrl = false;   // proportions kept
  bool preview = false;
};

// The offsets a box-like element's first pair (x, y) and second pair (width, height) take
// for a handle; codes other than 4 to 12 give none.
struct rBoxOffsets {
  double ax = 0, ay = 0;  // added to x, y
  double bx = 0, by = 0;  // added to width, height
};
rBoxOffsets design_box_offsets(uint8_t code, bool shift, double dx, double dy);

// A box as two corners and its centre.
struct rMarkBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double CenterX() const { return (x1 + x2) / 2; }
  double CenterY() const { return (y1 + y2) / 2; }
};
// The box (x, y, width, height) after the drag: x1 = x + Ax, x2 = x1 + width + Bx, likewise y.
rMarkBox design_box_after(double x, double y, double width, double height, const rDesignDrag& drag);

// How a drag changes a circle or ellipse: its centre and its two radii. Body 4 moves the
// centre; sides 9 to 12 change a radius (about the centre with Shift, else the opposite rim
// stays); Ctrl changes the other radius too; a circle without Ctrl keeps both equal.
struct rCircleChange {
  double dcx = 0, dcy = 0;
  double drx = 0, dry = 0;
};
rCircleChange design_circle_change(const rDesignDrag& drag, bool is_circle);

// The rectangle's corner radius offsets in the order x, y of top-left, top-right, bottom-left,
// bottom-right (codes 13 to 20 in turn: 13, 15, 17, 19 add dx to an x value, the others dy to
// a y value); without individual corners every such code adds its amount to the common
// radius instead.
struct rCornerChange {
  std::array<double, 8> corners{};
  double common = 0;
};
rCornerChange design_corner_change(const rDesignDrag& drag, bool individual);

// One corner's radius guide, 3m outside the box: a line from the start to the first bend,
// an arc (radius 2.7m, small, positive sweep) to the second bend, a line to the end; a
// triangle handle at each end pointing away from the corner (its base centre, its unit
// direction along the guide).
struct rRadiusGuide {
  double sx = 0, sy = 0;  // start: the corner's radius extent along the first side
  double ax = 0, ay = 0;  // the arc's start
  double bx = 0, by = 0;  // the arc's end
  double ex = 0, ey = 0;  // end: the radius extent along the other side
  double start_dx = 0, start_dy = 0;  // direction of the start triangle's tip
  double end_dx = 0, end_dy = 0;      // direction of the end triangle's tip
  uint8_t start_code = 0, end_code = 0;
};
// The four guides in the order top-left, top-right, bottom-right, bottom-left for the box and
// the eight radii (corner order as above); m the guide offset unit.
std::array<rRadiusGuide, 4> design_radius_guides(const rMarkBox& box, const std::array<double, 8>& radii,
                                                 double m);
// The three corners of a triangle handle with its base centred on (x, y), across the
// direction (ux, uy), side long, and its tip side further along it.
std::array<double, 6> design_triangle(double x, double y, double ux, double uy, double side);

// The rim point of an arc's angle (degrees) pushed outward from the centre by push: the end of
// its guide ray and the centre of its round handle.
void design_arc_handle(double cx, double cy, double rx, double ry, double angle, double push, double& x, double& y);

// A path's box after a corner or side drag (5 to 12): the dragged sides moved by the drag,
// with Shift the opposite sides by the opposite amounts. Any other code keeps the box.
rMarkBox design_path_box_after(const rMarkBox& box, const rDesignDrag& drag);
// The affine map that takes the old box onto the new: the old corner to the origin, scaled by
// new size over old size (1 on an axis without extent), moved to the new corner.
rAffineMatrix design_box_map(const rMarkBox& from, const rMarkBox& to);
// Both at once: the map of a path's box for the drag (the identity for other codes).
rAffineMatrix design_path_box_map(const rMarkBox& box, const rDesignDrag& drag);
// The skew angles (radians) of handles 22 and 23 about a box: dx / ((w + h) / 2) and
// -dy / ((w + h) / 2), 0 when w + h is 0.
double design_path_skew_x(const rMarkBox& box, double dx);
double design_path_skew_y(const rMarkBox& box, double dy);

// The matrix overlay's lengths in screen pixels: the arm and its half width, the frame's
// half side, the cross.
inline constexpr double cnMatrixArm = 25;
inline constexpr double cnMatrixArmHalf = 5;
inline constexpr double cnMatrixFrame = 75;
inline constexpr double cnMatrixCross = 12;

// A matrix operation's values as a drag changes them: translate adds (dx, dy); rotate adds
// the drag angle; scale turns each factor f into (75 f + d) / 75 (frame units, so the frame
// side follows the mouse); skew adds dx / 75 to x for code 22 and subtracts dy / 75 from y
// for code 23. kind: eMatrixOpKind (1 .. 4); x, y are the operation's values, angle a
// rotation's.
struct rMatrixOpValues {
  double x = 0, y = 0, angle = 0;
};
rMatrixOpValues design_matrix_op_change(uint8_t kind, const rMatrixOpValues& values, const rDesignDrag& drag,
                                        double frame);
