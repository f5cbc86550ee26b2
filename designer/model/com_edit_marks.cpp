/*
 * Turns a drag, given as a handle code, offsets and modifier flags, into new geometry for the
 * dragged element. The functions share no mutable state: each takes the old values and answers
 * offsets, a new box or a matrix, so preview and release can call them in any order. Boxes go from
 * a factor table through design_box_offsets to design_box_after. Paths go from
 * design_path_box_after through design_box_map to an affine matrix.
 */
#include "designer/model/com_edit_marks.h"

#include <cmath>

namespace {

// A row holds the factors for one handle. A shifts the origin and B changes the size, so a dragged
// left edge needs 1 in A and -1 in B to keep the right edge still. With Shift B becomes -2, which
// keeps the centre still.
struct rBoxOffsetRow {
  // A and B as factors of (dx, dy), without and with Shift.
  double ax, ay, bx, by;
  double sax, say, sbx, sby;
};

// Codes 4 to 12.
constexpr rBoxOffsetRow cnBoxOffsetRows[] = {
    {1, 1, 0, 0, 1, 1, 0, 0},        // 4 body
    {1, 1, -1, -1, 1, 1, -2, -2},    // 5 top-left
    {0, 1, 1, -1, -1, 1, 2, -2},     // 6 top-right
    {1, 0, -1, 1, 1, -1, -2, 2},     // 7 bottom-left
    {0, 0, 1, 1, -1, -1, 2, 2},      // 8 bottom-right
    {0, 1, 0, -1, 0, 1, 0, -2},      // 9 top
    {1, 0, -1, 0, 1, 0, -2, 0},      // 10 left
    {0, 0, 1, 0, -1, 0, 2, 0},       // 11 right
    {0, 0, 0, 1, 0, -1, 0, 2},       // 12 bottom
};

// Also guards the table index: codes 4 to 12 map to rows 0 to 8, so the rows must stay in code
// order.
bool is_box_code(uint8_t code) { return code >= HANDLE_BODY && code <= HANDLE_SIDE_BOTTOM; }

}  // namespace

rBoxOffsets design_box_offsets(uint8_t code, bool shift, double dx, double dy) {
  if (!is_box_code(code)) return {};
  const rBoxOffsetRow& r = cnBoxOffsetRows[code - HANDLE_BODY];
  if (shift) return {r.sax * dx, r.say * dy, r.sbx * dx, r.sby * dy};
  return {r.ax * dx, r.ay * dy, r.bx * dx, r.by * dy};
}

// The far corner is built from the already moved near corner, so B acts on the size. With x 10,
// width 100 and the top-left handle at dx 10, x1 is 20 and x2 is 20 + 100 - 10 = 110, as before. A
// drag past the far edge gives x2 below x1; nothing is swapped.
rMarkBox design_box_after(double x, double y, double width, double height, const rDesignDrag& drag) {
  const rBoxOffsets o = design_box_offsets(drag.code, drag.shift, drag.dx, drag.dy);
  rMarkBox box;
  box.x1 = x + o.ax;
  box.y1 = y + o.ay;
  box.x2 = box.x1 + width + o.bx;
  box.y2 = box.y1 + height + o.by;
  return box;
}

// Without Shift the centre and the radius each take half the drag. Top with dy -10 moves the
// centre by -5 and grows the radius by 5, so the top rim follows by 10 and the bottom rim stays.
// With Shift the radius takes the full amount.
rCircleChange design_circle_change(const rDesignDrag& drag, bool is_circle) {
  const double dx = drag.dx, dy = drag.dy;
  rCircleChange c;
  // The radius a side changes, and by how much the other one changes with Ctrl.
  bool vertical = false;
  switch (drag.code) {
    case HANDLE_BODY:
      c.dcx = dx;
      c.dcy = dy;
      return c;
    case HANDLE_SIDE_TOP:
      vertical = true;
      if (drag.shift) {
        c.dry = -dy;
        if (drag.ctrl) c.drx = -dx;
      } else {
        c.dcy = dy / 2;
        c.dry = -dy / 2;
        if (drag.ctrl) c.drx = -dx / 2;
      }
      break;
    case HANDLE_SIDE_LEFT:
      if (drag.shift) {
        c.drx = -dx;
        if (drag.ctrl) c.dry = -dy;
      } else {
        c.dcx = dx / 2;
        c.drx = -dx / 2;
        if (drag.ctrl) c.dry = -dy / 2;
      }
      break;
    case HANDLE_SIDE_RIGHT:
      if (drag.shift) {
        c.drx = dx;
        if (drag.ctrl) c.dry = dy;
      } else {
        c.dcx = dx / 2;
        c.drx = dx / 2;
        if (drag.ctrl) c.dry = dy / 2;
      }
      break;
    case HANDLE_SIDE_BOTTOM:
      vertical = true;
      if (drag.shift) {
        c.dry = dy;
        if (drag.ctrl) c.drx = dx;
      } else {
        c.dcy = dy / 2;
        c.dry = dy / 2;
        if (drag.ctrl) c.drx = dx / 2;
      }
      break;
    default:
      return c;
  }
  // With Ctrl the other radius already has its own amount from the other drag axis, which this
  // copy would overwrite.
  if (is_circle && !drag.ctrl) {
    if (vertical) {
      c.drx = c.dry;
    } else {
      c.dry = c.drx;
    }
  }
  return c;
}

// The parity of the index picks the axis: code 16 is index 3, so dy goes to the y radius of the
// top-right corner.
rCornerChange design_corner_change(const rDesignDrag& drag, bool individual) {
  rCornerChange c;
  if (drag.code < HANDLE_RADIUS_FIRST || drag.code > HANDLE_RADIUS_LAST) return c;
  const int32_t index = drag.code - HANDLE_RADIUS_FIRST;
  const double amount = index % 2 == 0 ? drag.dx : drag.dy;
  if (individual) {
    c.corners[size_t(index)] = amount;
  } else {
    c.common = amount;
  }
  return c;
}

// The guides run clockwise but the radii are stored with bottom-left before bottom-right, so g[2]
// reads k[6] and k[7] while g[3] reads k[4] and k[5]. Each end's code is 13 plus the index of the
// radius it shows.
std::array<rRadiusGuide, 4> design_radius_guides(const rMarkBox& b, const std::array<double, 8>& k, double m) {
  const double o = 3 * m;
  std::array<rRadiusGuide, 4> g;
  // Top-left: up the left side, round the corner, on along the top.
  g[0] = {b.x1 - o, b.y1 + k[1], b.x1 - o, b.y1, b.x1, b.y1 - o, b.x1 + k[0], b.y1 - o, 0, 1, 1, 0, 14, 13};
  // Top-right: along the top, round the corner, down the right side.
  g[1] = {b.x2 - k[2], b.y1 - o, b.x2, b.y1 - o, b.x2 + o, b.y1, b.x2 + o, b.y1 + k[3], -1, 0, 0, 1, 15, 16};
  // Bottom-right: up from below along the right side, round, back along the bottom.
  g[2] = {b.x2 + o, b.y2 - k[7], b.x2 + o, b.y2, b.x2, b.y2 + o, b.x2 - k[6], b.y2 + o, 0, -1, -1, 0, 20, 19};
  // Bottom-left: along the bottom, round, up the left side.
  g[3] = {b.x1 + k[4], b.y2 + o, b.x1, b.y2 + o, b.x1 - o, b.y2, b.x1 - o, b.y2 - k[5], 1, 0, 0, -1, 17, 18};
  return g;
}

// The direction must have length 1, as it is not normalised here. From (0, 0) along (1, 0) with
// side 10 the corners are (0, 5), (0, -5) and (10, 0).
std::array<double, 6> design_triangle(double x, double y, double ux, double uy, double side) {
  // Across the direction: (-uy, ux).
  const double h = side / 2;
  return {x - uy * h, y + ux * h, x + uy * h, y - ux * h, x + ux * side, y + uy * side};
}

void design_arc_handle(double cx, double cy, double rx, double ry, double angle, double push, double& x, double& y) {
  const double a = angle * cnDegToRad;
  const double px = rx * std::cos(a), py = ry * std::sin(a);
  const double length = std::hypot(px, py);
  x = cx + px;
  y = cy + py;
  // On an ellipse the ray to the rim point differs from the angle itself, so the push follows the
  // normalised ray. The test avoids dividing by zero.
  if (length > 0) {
    x += px / length * push;
    y += py / length * push;
  } else {
    // A rim on the centre: push along the angle itself.
    x += std::cos(a) * push;
    y += std::sin(a) * push;
  }
}

rMarkBox design_path_box_after(const rMarkBox& box, const rDesignDrag& drag) {
  if (drag.code < HANDLE_CORNER_TL || drag.code > HANDLE_SIDE_BOTTOM) return box;
  const double dx = drag.dx, dy = drag.dy;
  bool left = false, right = false, top = false, bottom = false;
  switch (drag.code) {
    case HANDLE_CORNER_TL: left = top = true; break;
    case HANDLE_CORNER_TR: right = top = true; break;
    case HANDLE_CORNER_BL: left = bottom = true; break;
    case HANDLE_CORNER_BR: right = bottom = true; break;
    case HANDLE_SIDE_TOP: top = true; break;
    case HANDLE_SIDE_LEFT: left = true; break;
    case HANDLE_SIDE_RIGHT: right = true; break;
    // The range check above leaves only the bottom side, code 12, for this branch.
    default: bottom = true; break;
  }
  rMarkBox b = box;
  if (left) {
    b.x1 += dx;
    if (drag.shift) b.x2 -= dx;
  }
  if (right) {
    b.x2 += dx;
    if (drag.shift) b.x1 -= dx;
  }
  if (top) {
    b.y1 += dy;
    if (drag.shift) b.y2 -= dy;
  }
  if (bottom) {
    b.y2 += dy;
    if (drag.shift) b.y1 -= dy;
  }
  return b;
}

// The order matters: scaling about the origin needs the old corner there first. From x 0..100 to
// 10..90 the scale is 0.8, and x 50 becomes 40, then 50. A box turned inside out by the drag gives
// a negative scale, which mirrors.
rAffineMatrix design_box_map(const rMarkBox& from, const rMarkBox& to) {
  const double w = from.x2 - from.x1, h = from.y2 - from.y1;
  const double sx = w != 0 ? (to.x2 - to.x1) / w : 1;
  const double sy = h != 0 ? (to.y2 - to.y1) / h : 1;
  rAffineMatrix m = affine_identity();
  matrix_translate(m, -from.x1, -from.y1);
  matrix_scale(m, sx, sy);
  matrix_translate(m, to.x1, to.y1);
  return m;
}

rAffineMatrix design_path_box_map(const rMarkBox& box, const rDesignDrag& drag) {
  if (drag.code < HANDLE_CORNER_TL || drag.code > HANDLE_SIDE_BOTTOM) return affine_identity();
  return design_box_map(box, design_path_box_after(box, drag));
}

// The divisor is the mean of width and height: for a 100 by 50 box it is 75, so dx 15 gives 0.2.
double design_path_skew_x(const rMarkBox& box, double dx) {
  const double half = ((box.x2 - box.x1) + (box.y2 - box.y1)) / 2;
  return half != 0 ? dx / half : 0;
}

double design_path_skew_y(const rMarkBox& box, double dy) {
  const double half = ((box.x2 - box.x1) + (box.y2 - box.y1)) / 2;
  return half != 0 ? -dy / half : 0;
}

// Starts from a copy, so a handle that does not fit the operation leaves the values unchanged.
rMatrixOpValues design_matrix_op_change(uint8_t kind, const rMatrixOpValues& v, const rDesignDrag& drag,
                                        double frame) {
  rMatrixOpValues r = v;
  const uint8_t code = drag.code;
  switch (kind) {
    case 1:  // translate
      if (code == HANDLE_BODY) {
        r.x += drag.dx;
        r.y += drag.dy;
      }
      break;
    case 2:  // rotate
      if (code == HANDLE_ROTATE) r.angle += drag.angle;
      break;
    case 3:  // scale
      // Both factors change for sides as well as corners, so dx and dy must arrive with an
      // unwanted axis at zero. Factor 1 with frame 75 and dx 15 becomes 90 / 75 = 1.2.
      if (code >= HANDLE_CORNER_TL && code <= HANDLE_SIDE_BOTTOM && frame != 0) {
        r.x = (frame * v.x + drag.dx) / frame;
        r.y = (frame * v.y + drag.dy) / frame;
      }
      break;
    case 4:  // skew
      if (frame == 0) break;
      if (code == HANDLE_SKEW_X) r.x += drag.dx / frame;
      if (code == HANDLE_SKEW_Y) r.y -= drag.dy / frame;
      break;
    default:
      break;
  }
  return r;
}
