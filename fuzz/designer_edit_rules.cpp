// The design canvas's drag rules take kinds and roles from tool files, start values from the
// elements' values, and press points, mouse positions, pivots and boxes from the mouse mapped
// through any view: arbitrary kinds, roles, handle codes, modifiers, numbers and offsets go
// through the press, move and commit rules and the Zoom tool's band. No crash, and no number
// that is not finite reaches a value (a commit's fields, a path's offsets or its matrix).
// Seeds reach: edit_press_rule edit_move_drag edit_commit design_path_box_map design_matrix_op_change design_zoom_band
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "designer/model/com_design_view.h"
#include "designer/model/com_edit_drag.h"
#include "fuzz/fuzz_bytes.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

// A mode byte picks a small whole number, a plausible coordinate, a breaking value or any
// double at all.
double number(zef_fuzz::rByteReader& in) {
  switch (in.Byte() % 4) {
    case 0: return double(int8_t(in.Byte()));
    case 1: return double(in.U32() % 200000) / 10.0 - 100;
    case 2: return in.Pick(zef_fuzz::cnSpecialDoubles);
    default: return in.RawDouble();
  }
}

// The kinds the rules know, and any byte besides.
uint8_t kind(zef_fuzz::rByteReader& in) {
  static constexpr uint8_t cnKinds[] = {1, 2, 3, 5, 6, 7, 8, 36, 37, 38, 42};
  const uint8_t b = in.Byte();
  return b & 0x80 ? b : cnKinds[b % sizeof cnKinds];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zef_fuzz::rByteReader in(data, size);
  rEditTarget t;
  t.kind = kind(in);
  t.role = in.Byte() % 64;
  const uint8_t flags = in.Byte();
  t.ellipse = flags & 1;
  t.corner_form = flags & 2;
  t.individual_corners = flags & 4;
  t.on_path = flags & 8;
  t.path_entry = in.Byte() % 8;
  t.matrix_op = in.Byte() % 6;
  t.matrix_frame = number(in);
  t.box = {number(in), number(in), number(in), number(in)};
  t.tool_width = number(in);
  t.tool_height = number(in);
  const uint8_t code = in.Byte() % 26;
  const bool shift = in.Byte() & 1, ctrl = in.Byte() & 1;

  // The page's values as the press and the commit read them.
  double values[8];
  for (double& v : values) v = number(in);
  const auto current = [&](std::string_view field) { return values[field.size() % 8]; };

  const rPressRule press = edit_press_rule(t, code, current);
  rMoveInput move{.target = t, .code = code, .shift = shift, .ctrl = ctrl};
  move.start_a = press.start_a;
  move.start_b = press.start_b;
  move.ratio = press.ratio;
  move.press_x = number(in);
  move.press_y = number(in);
  move.x = number(in);
  move.y = number(in);
  move.pivot_x = number(in);
  move.pivot_y = number(in);
  const rMoveResult moved = edit_move_drag(move);
  if (moved.ok && !(std::isfinite(moved.drag.dx) && std::isfinite(moved.drag.dy) && std::isfinite(moved.drag.angle)))
    fault();

  // The release of that move, and of raw offsets the rules never made.
  rDesignDrag raw;
  raw.code = code;
  raw.dx = number(in);
  raw.dy = number(in);
  raw.angle = number(in);
  raw.shift = shift;
  raw.ctrl = ctrl;
  for (const rDesignDrag& d : {moved.drag, raw}) {
    const rEditCommit commit = edit_commit(t, d, current);
    for (const rFieldChange& change : commit.changes)
      if (!std::isfinite(change.number) || change.field.empty()) fault();
    if (commit.action == EDIT_MOVE_PATH || commit.action == EDIT_MOVE_FOLLOWED)
      if (!std::isfinite(commit.dx) || !std::isfinite(commit.dy)) fault();
    if (commit.action == EDIT_TRANSFORM_PATH && !matrix_is_finite(commit.matrix)) fault();
    (void)edit_pending_fields(t, d);
  }

  // The Zoom tool's band over any scroll, client and layer.
  const rZoomBandResult band = design_zoom_band({.x1 = number(in),
                                                 .y1 = number(in),
                                                 .x2 = number(in),
                                                 .y2 = number(in),
                                                 .scroll_x = int32_t(in.U32()),
                                                 .scroll_y = int32_t(in.U32()),
                                                 .client_width = int32_t(in.U32() % 100000),
                                                 .client_height = int32_t(in.U32() % 100000),
                                                 .extent_width = int32_t(in.U32()),
                                                 .extent_height = int32_t(in.U32()),
                                                 .pan_x = int32_t(in.U32()),
                                                 .pan_y = int32_t(in.U32()),
                                                 .zoom = int32_t(in.U32())});
  if (band.zoom && (band.width > cnDesignZoomMaxPixels || band.height > cnDesignZoomMaxPixels)) fault();
  return 0;
}
