// The rules of a handle drag on the design canvas, without widgets: which handles a kind of
// element takes and where its press point lies, how the mouse becomes the drag's offsets,
// and what the release writes into the element's page fields. The canvas (com_draw_control)
// reads values and calls the page; the overlay previews the same offsets through
// com_edit_marks.h, so what it shows is what the release writes.
//
//   rEditTarget target{.kind = DK_RECTANGLE};
//   rPressRule press = edit_press_rule(target, HANDLE_CORNER_TL, read);  // accepted, design units
//   rDesignDrag drag = edit_move_drag({.target = target, .code = 5, .press_x = 10, ...});
//   rEditCommit commit = edit_commit(target, drag, [&](std::string_view f) { return page_value(f); });
//   for (const rFieldChange& c : commit.changes) page.SetValueFromNumber(*page.ValueField(c.field), c.number);
//
// Fields are named by the pages' system names ("valX1"). Numbers that are not finite never
// leave these rules: a move whose offsets read so answers no drag (ok false), and a commit
// leaves out every change whose number reads so.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "designer/model/com_edit_marks.h"
#include "framework/core/zef_2D.h"

// The element the drag works on, as the rules need to know it.
struct rEditTarget {
  uint8_t kind = 0;  // the draw entry's kind (DK_*)
  uint8_t role = 0;  // an object's role (ROLE_*)
  bool ellipse = false;             // a circle with a height radius of its own
  bool corner_form = false;         // a rectangle whose second pair is its far corner
  bool individual_corners = false;  // a rectangle with a radius per corner
  bool on_path = false;             // a text that follows a path ("Text on Path")
  uint8_t path_entry = 0xFF;        // a path page's selected command (PATH_*); 0xFF none
  uint8_t matrix_op = 0;            // a matrix page's selected operation (MATRIX_*); 0 none
  double matrix_frame = 75;         // the matrix frame's half side in design units
  rMarkBox box;                     // a path's box or a matrix frame as the overlay published it
  double tool_width = 0, tool_height = 0;  // the tool's size (THUMBBOX stays inside)
};

// Where a press point is measured: the design's units, or the element's own (after the
// drawing state the element is drawn in).
enum eDragSpace : uint8_t { DRAG_SPACE_DESIGN = 0, DRAG_SPACE_ELEMENT = 1 };

// What a press on a handle of the target is.
struct rPressRule {
  bool handle = false;  // the kind takes this handle
  eDragSpace space = DRAG_SPACE_DESIGN;
  bool angle = false;   // an angle drag about a pivot (arc angles, rotation)
  // The start values (page fields read through current at the press, a path's or matrix
  // frame's box) and their ratio a / b (1 when b is 0), which keeps proportions.
  double start_a = 0, start_b = 0, ratio = 1;
  // The press only selects a neighbouring path point first (18 previous, 20 next), then
  // goes on as a press on the selected point (13).
  bool select_neighbour = false;
};
rPressRule edit_press_rule(const rEditTarget& target, uint8_t code,
                           const std::function<double(std::string_view field)>& current);

// The ratio of the start values: a / b, 1 when b is 0 (or the quotient is not finite).
double edit_start_ratio(double a, double b);

// One mouse position of a drag.
struct rMoveInput {
  rEditTarget target;
  uint8_t code = 0;
  bool shift = false, ctrl = false;
  double start_a = 0, start_b = 0, ratio = 1;
  double press_x = 0, press_y = 0;  // in the press rule's space
  double x = 0, y = 0;              // the mouse now, same space
  double pivot_x = 0, pivot_y = 0;  // angle drags
};
struct rMoveResult {
  bool ok = false;  // false: a point or offset was not finite; the move does nothing
  rDesignDrag drag;
};
// The drag the overlay previews for this mouse position (preview flag left clear).
rMoveResult edit_move_drag(const rMoveInput& in);

// What a release writes.
struct rFieldChange {
  std::string_view field;
  double number = 0;
};
enum eEditAction : uint8_t {
  EDIT_FIELDS = 0,           // the changes alone
  EDIT_MOVE_FOLLOWED = 1,    // the path the text follows moves by (dx, dy) instead
  EDIT_MOVE_PATH = 2,        // every point of the path moves by (dx, dy)
  EDIT_TRANSFORM_PATH = 3,   // the path is transformed by the matrix
};
struct rEditCommit {
  eEditAction action = EDIT_FIELDS;
  std::vector<rFieldChange> changes;
  double dx = 0, dy = 0;
  rAffineMatrix matrix = affine_identity();
};
// The release of a drag that moved: each field with its new number (the current value, as
// current answers it, changed by the drag); current is asked only for the fields named.
rEditCommit edit_commit(const rEditTarget& target, const rDesignDrag& drag,
                        const std::function<double(std::string_view field)>& current);
// The fields that commit would write, in its order: the pending marks of the first move.
std::vector<std::string_view> edit_pending_fields(const rEditTarget& target, const rDesignDrag& drag);
