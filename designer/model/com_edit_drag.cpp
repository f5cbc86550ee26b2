/*
 * Turns a mouse drag on an edit handle into changes of the selected element. At the press,
 * edit_press_rule says whether the element takes the handle, in which space the mouse is read and
 * which start values count. For each move, edit_move_drag turns the mouse positions into offsets
 * or an angle, using such start values and their ratio for limits and proportions. edit_commit
 * then turns that drag into new field numbers or into one action on a path. All three branch on
 * the target's kind, and for objects on its role, so a handle code means something only together
 * with these. Nothing here writes to the element itself.
 */
#include "designer/model/com_edit_drag.h"

#include <algorithm>
#include <cmath>

#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_words.h"

namespace {

// One NaN or infinity is enough for false; an empty list gives true.
bool all_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Relies on the four corner and four side codes running without a gap; the row tables in
// box_commit depend on the same order.
bool is_resize(uint8_t code) { return code >= HANDLE_CORNER_TL && code <= HANDLE_SIDE_BOTTOM; }
// The two skew handles count as body, so a press on them is taken by the same rules as a press on
// the element itself.
bool is_body(uint8_t code) { return code == HANDLE_BODY || code == HANDLE_SKEW_X || code == HANDLE_SKEW_Y; }

// The button test is a range, so a role placed between ROLE_BUTTON_CLOSE and ROLE_BUTTON_HISTORY
// becomes anchored too.
bool anchored_role(uint8_t role) {
  return role == ROLE_DATE || role == ROLE_DIGITS || role == ROLE_TZONE || role == ROLE_AM || role == ROLE_PM ||
         role == ROLE_ALARM || (role >= ROLE_BUTTON_CLOSE && role <= ROLE_BUTTON_HISTORY);
}
bool box_role(uint8_t role) {
  return role == ROLE_SHAPEBOX || role == ROLE_TEXTBOX || role == ROLE_NUMBBOX || role == ROLE_THUMBBOX;
}
bool router_role(uint8_t role) { return role == ROLE_ROUTER || role == ROLE_ROUTING; }

// The rectangle's corner radius fields by handle, 13 .. 20.
constexpr std::string_view cnCornerFields[8] = {"valXTL", "valYTL", "valXTR", "valYTR",
                                                "valXBL", "valYBL", "valXBR", "valYBR"};

// The box fields of the box rule: x, y, width, height.
struct rBoxFields {
  std::string_view x, y, w, h;
};
// Returns false, with f untouched, for a target the box rule does not cover. With corner_form the
// w and h fields hold the far corner instead of a size.
bool box_fields(const rEditTarget& t, rBoxFields& f) {
  switch (t.kind) {
    case DK_RECTANGLE:
    case DK_IMAGE:
    case DK_SVG:
    case DK_GRADIENT:
      f = {"valX1", "valY1", "valX2", "valY2"};
      return true;
    case DK_OBJECT:
      if (!box_role(t.role)) return false;
      f = {"valX", "valY", "valDX", "valDY"};
      return true;
    default:
      return false;
  }
}

// The rotation field of the kinds that turn by handle 21.
std::string_view rotation_field(const rEditTarget& t) {
  // The empty name for other kinds is harmless to pass on: cChanges::Set drops a change without a
  // field.
  switch (t.kind) {
    case DK_RECTANGLE: return "valAn";
    case DK_CIRCLE:
    case DK_IMAGE:
    case DK_SVG: return "valCR";
    default: return {};
  }
}

// The direction from the pivot (px, py) to the point, between -180 and 180 degrees.
double degrees_about(double x, double y, double px, double py) { return std::atan2(y - py, x - px) / cnDegToRad; }

// Collects changes, leaving out numbers that are not finite.
class cChanges {
public:
  // Both arguments are kept as references, so the commit and the function must outlive this
  // object.
  cChanges(rEditCommit& out, const std::function<double(std::string_view)>& current) : mOut(out), mCurrent(current) {}
  // Without a reader every field counts as 0, and Add then commits the bare term.
  double Now(std::string_view field) const { return mCurrent ? mCurrent(field) : 0; }
  // Reads the current value, not a change already collected, so two Adds to one field would not
  // sum up.
  void Add(std::string_view field, double term) { Set(field, Now(field) + term); }
  void Set(std::string_view field, double number) {
    // Only the bad number is left out; other changes of the same drag still go through.
    if (!field.empty() && std::isfinite(number)) mOut.changes.push_back({field, number});
  }

private:
  rEditCommit& mOut;
  const std::function<double(std::string_view)>& mCurrent;
};

// Asks design_box_offsets for the near-edge terms (ax, ay) and the size terms (bx, by), then
// writes only the fields that the table marks for the handle. The numbers stored are new values,
// not differences.
void box_commit(const rEditTarget& t, const rDesignDrag& d, cChanges& c) {
  rBoxFields f;
  if (!box_fields(t, f)) return;
  // Has to come before the table below, which has no row for the rotation handle.
  if (d.code == HANDLE_ROTATE) {
    c.Add(rotation_field(t), d.angle);
    return;
  }
  // Keeps the row index within 0 to 8: the body is row 0 and the resize handles follow in code
  // order.
  if (!(d.code == HANDLE_BODY || is_resize(d.code))) return;
  const rBoxOffsets o = design_box_offsets(d.code, d.shift, d.dx, d.dy);
  // The box rule's table: which of x, y, width and height the handle moves.
  struct rTouched {
    bool x, y, w, h;
  };
  // Row 2, the top-right corner, leaves x alone and changes y, width and height.
  static constexpr rTouched cnPlain[9] = {{1, 1, 0, 0}, {1, 1, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {0, 0, 1, 1},
                                          {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // Under Shift the corners touch all four fields, and a right or bottom side moves the position
  // along its axis as well as the size.
  static constexpr rTouched cnShift[9] = {{1, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1},
                                          {0, 1, 0, 1}, {1, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}};
  const rTouched touched = (d.shift ? cnShift : cnPlain)[d.code - HANDLE_BODY];
  const bool thumb = t.kind == DK_OBJECT && t.role == ROLE_THUMBBOX;
  // Only thumbnail boxes are limited. The inner max keeps the upper bound from falling below 0,
  // since std::clamp requires ordered bounds.
  const auto held = [&](double v, double limit) { return thumb ? std::clamp(v, 0.0, std::max(limit, 0.0)) : v; };
  double x = c.Now(f.x) + o.ax, y = c.Now(f.y) + o.ay;
  if (thumb && d.code == HANDLE_BODY) {
    // Keeps the far edge inside the tool: with a tool width of 400 and a box width of 100, an x of
    // 350 becomes 300. A box wider than the tool gives a negative x here, which held then lifts to
    // 0.
    x = std::min(x, t.tool_width - c.Now(f.w));
    y = std::min(y, t.tool_height - c.Now(f.h));
  }
  // A rectangle kept as two corners moves its far corner with both terms.
  const double bx = t.corner_form ? o.ax + o.bx : o.bx, by = t.corner_form ? o.ay + o.by : o.by;
  // In corner form a moved near edge also has to write the far corner. With corners at 20 and 120,
  // ax 10 and bx 0 they become 30 and 130, so the width stays 100; without this the body drag
  // would shrink the box.
  const bool w = touched.w || (t.corner_form && touched.x), h = touched.h || (t.corner_form && touched.y);
  if (touched.x) c.Set(f.x, held(x, t.tool_width));
  if (touched.y) c.Set(f.y, held(y, t.tool_height));
  if (w) c.Set(f.w, held(c.Now(f.w) + bx, t.tool_width));
  if (h) c.Set(f.h, held(c.Now(f.h) + by, t.tool_height));
}

// The body moves the centre, three handles change angles, and the four sides change a radius along
// with the centre term that design_circle_change gives. Corner handles commit nothing.
void circle_commit(const rEditTarget& t, const rDesignDrag& d, cChanges& c) {
  switch (d.code) {
    case HANDLE_BODY:
      c.Add("valX", d.dx);
      c.Add("valY", d.dy);
      return;
    case HANDLE_ROTATE: c.Add("valCR", d.angle); return;
    case HANDLE_POINT_1: c.Add("valStart", d.angle); return;
    case HANDLE_POINT_2: c.Add("valSweep", d.angle); return;
    default: break;
  }
  if (d.code < HANDLE_SIDE_TOP || d.code > HANDLE_SIDE_BOTTOM) return;
  // The terms without equalising: a circle commits the one radius by the side's own term.
  rDesignDrag plain = d;
  const rCircleChange ch = design_circle_change(plain, false);
  const bool vertical = d.code == HANDLE_SIDE_TOP || d.code == HANDLE_SIDE_BOTTOM;
  if (vertical) {
    c.Add("valY", ch.dcy);
    // An ellipse keeps its vertical radius in valRH, and Ctrl adds the other radius. A circle has
    // just valR, so the vertical term goes there.
    if (t.ellipse) {
      c.Add("valRH", ch.dry);
      if (d.ctrl) c.Add("valR", ch.drx);
    } else {
      c.Add("valR", ch.dry);
    }
  } else {
    c.Add("valX", ch.dcx);
    c.Add("valR", ch.drx);
    if (t.ellipse && d.ctrl) c.Add("valRH", ch.dry);
  }
}

void rectangle_commit(const rEditTarget& t, const rDesignDrag& d, cChanges& c) {
  if (d.code >= HANDLE_RADIUS_FIRST && d.code <= HANDLE_RADIUS_LAST) {
    // Even indexes are x radii and follow dx, odd ones are y radii and follow dy: index 3 is
    // valYTR and takes dy. When the corners are not individual, either kind of handle changes the
    // single valCR.
    const int32_t index = d.code - HANDLE_RADIUS_FIRST;
    const double amount = index % 2 == 0 ? d.dx : d.dy;
    c.Add(t.individual_corners ? cnCornerFields[index] : std::string_view("valCR"), amount);
    return;
  }
  box_commit(t, d, c);
}

// The stroke counts as both ends, so dragging it shifts the line without changing its length or
// direction.
void two_point_commit(const rDesignDrag& d, cChanges& c) {
  const bool first = d.code == HANDLE_STROKE || d.code == HANDLE_POINT_1;
  const bool second = d.code == HANDLE_STROKE || d.code == HANDLE_POINT_2;
  if (first) {
    c.Add("valX1", d.dx);
    c.Add("valY1", d.dy);
  }
  if (second) {
    c.Add("valX2", d.dx);
    c.Add("valY2", d.dy);
  }
}

void path_point_commit(const rEditTarget& t, const rDesignDrag& d, cChanges& c) {
  // The entry's type decides which fields a handle stands for: the end point lies in the first
  // pair for a move or line, the second for a quadratic curve and the third for an arc or cubic
  // curve. A handle that the type lacks adds nothing.
  const uint8_t type = t.path_entry;
  const auto pair = [&](std::string_view x, std::string_view y) {
    c.Add(x, d.dx);
    c.Add(y, d.dy);
  };
  switch (d.code) {
    case HANDLE_PATH_POINT:
      if (type == PATH_MOVETO || type == PATH_LINETO) pair("valX1", "valY1");
      if (type == PATH_QUADTO) pair("valX2", "valY2");
      if (type == PATH_ARCTO || type == PATH_CUBICTO) pair("valX3", "valY3");
      break;
    case HANDLE_PATH_CONTROL_1:
      // An arc's two control handles each move one number along one axis; the drag's other offset
      // is ignored.
      if (type == PATH_ARCTO) c.Add("valX1", d.dx);
      if (type == PATH_QUADTO || type == PATH_CUBICTO) pair("valX1", "valY1");
      break;
    case HANDLE_PATH_CONTROL_2:
      if (type == PATH_ARCTO) c.Add("valY1", d.dy);
      if (type == PATH_CUBICTO) pair("valX2", "valY2");
      break;
    default: break;
  }
}

// The matrix a path's transform handles give: about the box.
rAffineMatrix path_transform(const rEditTarget& t, const rDesignDrag& d) {
  const rMarkBox& b = t.box;
  if (is_resize(d.code)) return design_path_box_map(b, d);
  // The centre is moved to the origin, the turn or skew applied there, and the centre moved back,
  // so it stays in place. A box from x 10 to 30 has cx 20. Without the two moves the path would
  // swing about the origin.
  const double cx = b.x1 + (b.x2 - b.x1) / 2, cy = b.y1 + (b.y2 - b.y1) / 2;
  rAffineMatrix m = affine_identity();
  matrix_translate(m, -cx, -cy);
  if (d.code == HANDLE_ROTATE) matrix_rotate(m, d.angle);
  if (d.code == HANDLE_SKEW_X) matrix_skew(m, design_path_skew_x(b, d.dx), 0);
  if (d.code == HANDLE_SKEW_Y) matrix_skew(m, 0, design_path_skew_y(b, d.dy));
  matrix_translate(m, cx, cy);
  return m;
}

// A whole move or a transformation is returned as an action, because it concerns more than one
// entry's fields; only the point handles produce field changes. A number that is not finite
// returns early with no action set.
void path_commit(const rEditTarget& t, const rDesignDrag& d, rEditCommit& out, cChanges& c) {
  if (d.code == HANDLE_BODY) {
    if (!all_finite({d.dx, d.dy})) return;
    out.action = EDIT_MOVE_PATH;
    out.dx = d.dx;
    out.dy = d.dy;
    return;
  }
  if (is_resize(d.code) || d.code == HANDLE_ROTATE || d.code == HANDLE_SKEW_X || d.code == HANDLE_SKEW_Y) {
    const rAffineMatrix m = path_transform(t, d);
    if (!matrix_is_finite(m)) return;
    out.action = EDIT_TRANSFORM_PATH;
    out.matrix = m;
    return;
  }
  path_point_commit(t, d, c);
}

void matrix_commit(const rEditTarget& t, const rDesignDrag& d, cChanges& c) {
  // Past this check the operation is a known one up to MATRIX_SKEW, so the handle cases below can
  // compare against single operations.
  if (t.matrix_op == MATRIX_NONE || t.matrix_op > MATRIX_SKEW) return;
  const bool rotation = t.matrix_op == MATRIX_ROTATE;
  // A rotation shows its angle in valX1.
  const rMatrixOpValues now = rotation ? rMatrixOpValues{0, 0, c.Now("valX1")}
                                       : rMatrixOpValues{c.Now("valX1"), c.Now("valY1"), 0};
  const rMatrixOpValues changed = design_matrix_op_change(t.matrix_op, now, d, t.matrix_frame);
  // These say which of the two fields the handle may write. A handle foreign to the operation
  // leaves both false: a translation reacts to the body, while a scale dragged by its top side
  // writes valY1 alone.
  bool x = false, y = false;
  switch (d.code) {
    case HANDLE_BODY: x = y = t.matrix_op == MATRIX_TRANSLATE; break;
    case HANDLE_ROTATE:
      if (rotation) c.Set("valX1", changed.angle);
      return;
    case HANDLE_SKEW_X: x = t.matrix_op == MATRIX_SKEW; break;
    case HANDLE_SKEW_Y: y = t.matrix_op == MATRIX_SKEW; break;
    case HANDLE_SIDE_TOP:
    case HANDLE_SIDE_BOTTOM: y = t.matrix_op == MATRIX_SCALE; break;
    case HANDLE_SIDE_LEFT:
    case HANDLE_SIDE_RIGHT: x = t.matrix_op == MATRIX_SCALE; break;
    default:
      // The sides have their own cases above, so only corners get here, and they scale both axes.
      if (is_resize(d.code)) x = y = t.matrix_op == MATRIX_SCALE;
      break;
  }
  if (x) c.Set("valX1", changed.x);
  if (y) c.Set("valY1", changed.y);
}

// A text's anchor (handle 3): its position, or the path it follows moved instead.
void text_anchor_commit(bool follows_path, const rDesignDrag& d, rEditCommit& out, cChanges& c) {
  // The press rule also accepts the stroke and first-point handles for texts, but a drag of those
  // commits nothing.
  if (d.code != HANDLE_POINT_2) return;
  if (follows_path) {
    out.action = EDIT_MOVE_FOLLOWED;
    out.dx = d.dx;
    out.dy = d.dy;
    return;
  }
  c.Add("valX", d.dx);
  c.Add("valY", d.dy);
}

// The order matters: box roles share the rectangle's rule, router roles have points of their own,
// and what remains must be anchored or nothing is committed.
void object_commit(const rEditTarget& t, const rDesignDrag& d, rEditCommit& out, cChanges& c) {
  if (box_role(t.role)) return box_commit(t, d, c);
  if (router_role(t.role)) {
    if (d.code >= HANDLE_STROKE && d.code <= HANDLE_POINT_2) return two_point_commit(d, c);
    if (t.role != ROLE_ROUTER) return;
    // edit_move_drag has already turned the sign for the left handle, so a positive dx widens on
    // both sides and is simply added.
    if (d.code == HANDLE_CORNER_TL) c.Add("valLeft", d.dx);
    if (d.code == HANDLE_CORNER_TR) c.Add("valRight", d.dx);
    if (d.code == HANDLE_CORNER_BL) c.Add("valCurve", d.dx);
    return;
  }
  if (!anchored_role(t.role)) return;
  // Buttons and masks always move themselves.
  text_anchor_commit(t.on_path && (t.role == ROLE_DATE || t.role == ROLE_TZONE || t.role == ROLE_DIGITS), d, out, c);
}

}  // namespace

// Falls back to 1 when there is no usable proportion. A zero a with a non-zero b gives 0; where
// edit_move_drag divides by that, the result is not finite and the move is refused.
double edit_start_ratio(double a, double b) {
  if (b == 0) return 1;
  const double r = a / b;
  return std::isfinite(r) ? r : 1;
}

rPressRule edit_press_rule(const rEditTarget& t, uint8_t code,
                           const std::function<double(std::string_view)>& current) {
  rPressRule r;
  // An empty field name reads as 0, which lets handles without start values call take with two
  // empty names.
  const auto read = [&](std::string_view f) { return f.empty() || !current ? 0.0 : current(f); };
  // Any of the three helpers marks the handle as taken; a code that reaches none of them leaves
  // the rule at its defaults. The tests below are not exclusive, so a later helper may overwrite
  // the start values of an earlier one.
  const auto take = [&](std::string_view a, std::string_view b, eDragSpace space = DRAG_SPACE_DESIGN) {
    r.handle = true;
    r.space = space;
    r.start_a = read(a);
    r.start_b = read(b);
  };
  const auto angle = [&] {
    r.handle = true;
    r.angle = true;
    r.space = DRAG_SPACE_ELEMENT;
  };
  const auto box_size = [&](double w, double h) {
    r.handle = true;
    r.start_a = w;
    r.start_b = h;
  };
  switch (t.kind) {
    case DK_LINE:
      if (code == HANDLE_STROKE || code == HANDLE_POINT_1) take("valX1", "valY1");
      if (code == HANDLE_POINT_2) take("valX2", "valY2");
      break;
    case DK_CIRCLE:
      if (code == HANDLE_POINT_1 || code == HANDLE_POINT_2 || code == HANDLE_ROTATE) angle();
      // A circle passes its one radius twice, which makes the ratio 1.
      if (is_resize(code)) take("valR", t.ellipse ? "valRH" : "valR");
      if (is_body(code)) take("valX", "valY");
      break;
    case DK_RECTANGLE:
      if (is_resize(code)) {
        take("valX2", "valY2");
        // In corner form the far corner less the near one gives the size: 120 - 20 = 100. The
        // ratio computed at the end needs sizes, not positions.
        if (t.corner_form) r.start_a -= read("valX1"), r.start_b -= read("valY1");
      }
      if (code >= HANDLE_RADIUS_FIRST && code <= HANDLE_RADIUS_LAST) {
        const std::string_view f = t.individual_corners ? cnCornerFields[code - HANDLE_RADIUS_FIRST] : "valCR";
        take(f, f);
      }
      if (code == HANDLE_ROTATE) angle();
      if (is_body(code)) take("valX1", "valY1");
      break;
    case DK_IMAGE:
    case DK_SVG:
    case DK_GRADIENT:
      if (is_resize(code)) take("valX2", "valY2", DRAG_SPACE_ELEMENT);
      if (code == HANDLE_ROTATE && t.kind != DK_GRADIENT) angle();
      if (is_body(code)) take("valX1", "valY1");
      break;
    case DK_STRING:
    case DK_ORIGIN:
      if (code >= HANDLE_STROKE && code <= HANDLE_POINT_2) take({}, {});
      break;
    case DK_PATH:
      if (is_body(code) || code == HANDLE_PATH_POINT || code == HANDLE_PATH_CONTROL_1 ||
          code == HANDLE_PATH_CONTROL_2)
        take({}, {});
      // Replaces the zeros taken just above with the box's centre as the start values.
      if (is_body(code)) box_size(t.box.CenterX(), t.box.CenterY());
      if (is_resize(code)) box_size(t.box.x2 - t.box.x1, t.box.y2 - t.box.y1);
      if (code == HANDLE_PATH_PREVIOUS || code == HANDLE_PATH_NEXT) {
        take({}, {});
        r.select_neighbour = true;
      }
      if (code == HANDLE_ROTATE) angle();
      // The mouse in the path's own units: its marks stand under its transformation reference.
      r.space = DRAG_SPACE_ELEMENT;
      break;
    case DK_MATRIX:
      if (is_body(code)) take({}, {});
      if (is_resize(code)) box_size(t.box.x2 - t.box.x1, t.box.y2 - t.box.y1);
      if (code == HANDLE_ROTATE) angle();
      break;
    case DK_OBJECT:
      if (anchored_role(t.role) && code >= HANDLE_STROKE && code <= HANDLE_POINT_2) take({}, {});
      if (router_role(t.role) && (code == HANDLE_STROKE || code == HANDLE_POINT_1)) take("valX1", "valY1");
      if (router_role(t.role) && code == HANDLE_POINT_2) take("valX2", "valY2");
      if (t.role == ROLE_ROUTER && code >= HANDLE_CORNER_TL && code <= HANDLE_CORNER_BL) {
        static constexpr std::string_view cnRouterFields[3] = {"valLeft", "valRight", "valCurve"};
        // The index follows the order top-left, top-right, bottom-left, the same pairing that
        // object_commit uses to write these fields.
        take(cnRouterFields[code - HANDLE_CORNER_TL], {}, DRAG_SPACE_ELEMENT);
      }
      if (box_role(t.role) && is_resize(code)) take("valDX", "valDY", DRAG_SPACE_ELEMENT);
      if (box_role(t.role) && is_body(code)) take("valX", "valY");
      break;
    default:
      break;
  }
  // Done last, once the start values are final. Router handles share the corner codes but have a
  // second value of 0, so their ratio is 1.
  if (r.handle && is_resize(code)) r.ratio = edit_start_ratio(r.start_a, r.start_b);
  return r;
}

// The drag's code and keys are filled in even when ok stays false, so a caller has to test ok
// before using the offsets or the angle.
rMoveResult edit_move_drag(const rMoveInput& in) {
  rMoveResult out;
  const rEditTarget& t = in.target;
  rDesignDrag& d = out.drag;
  d.code = in.code;
  d.shift = in.shift;
  d.ctrl = in.ctrl;
  if (!all_finite({in.x, in.y, in.press_x, in.press_y})) return out;
  double dx = in.x - in.press_x, dy = in.y - in.press_y;
  const uint8_t code = in.code;
  const bool router = t.kind == DK_OBJECT && t.role == ROLE_ROUTER && code >= HANDLE_CORNER_TL && code <= HANDLE_CORNER_BL;
  const bool corner_radius = t.kind == DK_RECTANGLE && code >= HANDLE_RADIUS_FIRST && code <= HANDLE_RADIUS_LAST;
  const bool angle = code == HANDLE_ROTATE || (t.kind == DK_CIRCLE && (code == HANDLE_POINT_1 || code == HANDLE_POINT_2));
  if (angle) {
    // The pivot is checked only here because no other handle uses it.
    if (!all_finite({in.pivot_x, in.pivot_y})) return out;
    // The turn since the press, not since the last move: a press at 30 degrees and a mouse at 75
    // give 45.
    d.angle = degrees_about(in.x, in.y, in.pivot_x, in.pivot_y) - degrees_about(in.press_x, in.press_y, in.pivot_x, in.pivot_y);
    out.ok = std::isfinite(d.angle);
    return out;
  }
  if (router) {
    // Widening and curving along x; the widenings stop at 0.
    dx = code == HANDLE_CORNER_TL ? in.press_x - in.x : in.x - in.press_x;
    dy = 0;
    // With a start of 30 and a dx of -50 the offset is cut to -30, so the sum ends at 0. The curve
    // handle is exempt and may go negative.
    if (code != HANDLE_CORNER_BL && in.start_a + dx < 0) dx = -in.start_a;
  } else if (corner_radius) {
    const int32_t index = code - HANDLE_RADIUS_FIRST;
    // The axis of the handle follows the mouse away from its corner.
    static constexpr double cnSign[8] = {1, 1, -1, 1, 1, -1, -1, -1};
    // Each handle works along one axis and the other offset is cleared. For index 2, a top-right x
    // radius, the sign is -1: a mouse going from 100 to 90 enlarges the radius by 10. As above,
    // the offset is cut so that the radius stops at 0.
    if (index % 2 == 0) {
      dx = cnSign[index] * (in.x - in.press_x);
      dy = 0;
      if (in.start_a + dx < 0) dx = -in.start_a;
    } else {
      dy = cnSign[index] * (in.y - in.press_y);
      dx = 0;
      if (in.start_b + dy < 0) dy = -in.start_b;
    }
  } else if (t.kind == DK_MATRIX && is_resize(code)) {
    // Turns the offsets so that dragging outwards is positive at every handle, and clears the axis
    // that a side does not have.
    switch (code) {
      case HANDLE_CORNER_TL: dx = -dx, dy = -dy; break;
      case HANDLE_CORNER_TR: dy = -dy; break;
      case HANDLE_CORNER_BL: dx = -dx; break;
      case HANDLE_SIDE_TOP: dx = 0, dy = -dy; break;
      case HANDLE_SIDE_LEFT: dy = 0, dx = -dx; break;
      case HANDLE_SIDE_RIGHT: dy = 0; break;
      case HANDLE_SIDE_BOTTOM: dx = 0; break;
      default: break;
    }
    // Corners only. Both offsets already point outwards, so no sign is needed: at ratio 2 a dx of
    // 10 gives a dy of 5.
    if (in.ctrl && code <= HANDLE_CORNER_BR) dy = dx / in.ratio;
  } else if (is_resize(code)) {
    if (in.ctrl) {
      if (t.kind == DK_CIRCLE) {
        // The dragged axis leads and the other radius follows by the ratio, so at ratio 2 a dy of
        // 5 gives a dx of 10.
        if (code == HANDLE_SIDE_TOP || code == HANDLE_SIDE_BOTTOM) dx = in.ratio * dy;
        if (code == HANDLE_SIDE_LEFT || code == HANDLE_SIDE_RIGHT) dy = dx / in.ratio;
      } else {
        if (code == HANDLE_CORNER_TL || code == HANDLE_CORNER_BR) dy = dx / in.ratio;
        // Offsets here keep the mouse's raw signs. At these two corners a growing box has dx and
        // dy of opposite sign, so at ratio 2 a dx of 10 at the top right gives a dy of -5: wider
        // by 10 and higher by 5.
        if (code == HANDLE_CORNER_TR || code == HANDLE_CORNER_BL) dy = -dx / in.ratio;
      }
    }
  } else if (in.shift) {
    // Shift is tested first, so with both keys held only this lock applies.
    dy = 0;  // the y axis locked
  } else if (in.ctrl) {
    dx = 0;  // the x axis locked
  }
  // Checked again because a division by the ratio may have produced an infinity or NaN.
  if (!all_finite({dx, dy})) return out;
  d.dx = dx;
  d.dy = dy;
  out.ok = true;
  return out;
}

rEditCommit edit_commit(const rEditTarget& t, const rDesignDrag& d,
                        const std::function<double(std::string_view)>& current) {
  rEditCommit out;
  // Writes straight into out.changes, so the kind routines return nothing and a handle they ignore
  // leaves the list empty.
  cChanges c(out, current);
  switch (t.kind) {
    case DK_LINE:
      two_point_commit(d, c);
      break;
    case DK_CIRCLE:
      circle_commit(t, d, c);
      break;
    case DK_RECTANGLE:
      rectangle_commit(t, d, c);
      break;
    case DK_IMAGE:
    case DK_SVG:
    case DK_GRADIENT:
      // Gradients have no rotation field, so that handle stops here; images and SVGs turn through
      // valCR.
      if (t.kind != DK_GRADIENT || d.code != HANDLE_ROTATE) box_commit(t, d, c);
      break;
    case DK_STRING:
      text_anchor_commit(t.on_path, d, out, c);
      break;
    case DK_ORIGIN:
      if (d.code != HANDLE_POINT_2) break;
      c.Add("valX1", d.dx);
      c.Add("valY1", d.dy);
      break;
    case DK_PATH:
      path_commit(t, d, out, c);
      break;
    case DK_MATRIX:
      matrix_commit(t, d, c);
      break;
    case DK_OBJECT:
      object_commit(t, d, out, c);
      break;
    default:
      break;
  }
  // text_anchor_commit sets its action without a check, so bad offsets are caught here. The result
  // becomes a field edit with an empty list, which changes nothing.
  if ((out.action == EDIT_MOVE_FOLLOWED || out.action == EDIT_MOVE_PATH) && !all_finite({out.dx, out.dy}))
    out.action = EDIT_FIELDS;
  return out;
}

// Runs a full commit and keeps the names alone; the numbers, computed from zeros, are thrown away.
// The views stay valid because they refer to string literals.
std::vector<std::string_view> edit_pending_fields(const rEditTarget& target, const rDesignDrag& drag) {
  std::vector<std::string_view> fields;
  for (const rFieldChange& change : edit_commit(target, drag, [](std::string_view) { return 0.0; }).changes)
    fields.push_back(change.field);
  return fields;
}
