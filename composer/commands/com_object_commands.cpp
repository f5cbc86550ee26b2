/*
 * Changes composition entries for the object menu: order, flags, resets, removal and the scale
 * kept across a new text layout. Order changes swap contents between list entries, so a caller
 * must go on with the returned pointer, not the one it passed in. The edit flag is derived from
 * the angle and the size correction, and the resets recompute it through
 * object_update_own_rotation while already holding gCaptureLock, which therefore has to stay
 * re-entrant.
 */
#include "composer/commands/com_object_commands.h"

#include <cmath>
#include <mutex>

#include "capture/records/com_annot_attr.h"
#include "composer/model/com_capture.h"
#include "framework/core/zef_base_text.h"

namespace {

// The object moves into the new slot; the slot it left goes.
rCapEntry* move_into(cCapture& list, rCapEntry* target, rCapEntry* slot) {
  if (!slot) return target;
  // The swap comes before the removal: afterwards target holds the blank contents of the new slot,
  // so removing it loses no object. For A B C with A brought to front, the list goes A B C _, then
  // _ B C A, then B C A.
  cCapture::Swap(target, slot);
  list.RemoveEntry(target);
  return slot;
}

rCapEntry* swap_with(rCapEntry* target, rCapEntry* neighbour) {
  if (!neighbour) return target;
  cCapture::Swap(target, neighbour);
  return neighbour;
}

void clear_perspective(rCapEntry& e) {
  e.puse = false;
  e.p1x = e.p1y = e.p2x = e.p2y = e.p3x = e.p3y = e.p4x = e.p4y = 0;
}

}  // namespace

rCapEntry* object_bring_to_front(cCapture& list, rCapEntry* target) {
  std::lock_guard hold(gCaptureLock);
  // Tested before the slot is made, so a target outside the list leaves no blank entry behind.
  // Positions count from 1, and 0 means not found.
  if (list.IndexOfEntry(target) == 0) return nullptr;
  return move_into(list, target, list.AppendEntry());
}

rCapEntry* object_send_to_back(cCapture& list, rCapEntry* target) {
  std::lock_guard hold(gCaptureLock);
  if (list.IndexOfEntry(target) == 0) return nullptr;
  return move_into(list, target, list.InsertEntry(1));
}

rCapEntry* object_move_up(cCapture& list, rCapEntry* target) {
  std::lock_guard hold(gCaptureLock);
  if (list.IndexOfEntry(target) == 0) return nullptr;
  // A missing neighbour makes swap_with hand back the target, so the end of the list needs no case
  // of its own.
  return swap_with(target, list.NextEntry(target));
}

rCapEntry* object_move_down(cCapture& list, rCapEntry* target) {
  std::lock_guard hold(gCaptureLock);
  if (list.IndexOfEntry(target) == 0) return nullptr;
  return swap_with(target, list.PrevEntry(target));
}

void object_toggle_lock(rCapEntry& entry) {
  std::lock_guard hold(gCaptureLock);
  entry.locked = !entry.locked;
}

void object_toggle_perspective(rCapEntry& entry) {
  std::lock_guard hold(gCaptureLock);
  // puse and the corner offsets keep their values, so switching off and on again loses no
  // perspective.
  entry.pset = !entry.pset;
}

void object_update_own_rotation(rCapEntry& entry, double scene_angle) {
  std::lock_guard hold(gCaptureLock);
  entry.edit = !(entry.dcrr_dx == 0 && entry.dcrr_dy == 0 && float_equal(entry.rang, scene_angle));
}

void object_reset_perspective(rCapEntry& entry, double scene_angle) {
  std::lock_guard hold(gCaptureLock);
  clear_perspective(entry);
  object_update_own_rotation(entry, scene_angle);
}

void object_reset_transformations(rCapEntry& entry, double scene_angle) {
  std::lock_guard hold(gCaptureLock);
  // Angle and corrections must be set before the update below, which reads them to clear the flag.
  entry.rang = scene_angle;
  entry.dcrr_dx = 0;
  entry.dcrr_dy = 0;
  object_update_own_rotation(entry, scene_angle);
}

bool object_toggle_reflection(rCapEntry& entry) {
  if (entry.kind != CAP_IMAGE) return false;
  std::lock_guard hold(gCaptureLock);
  entry.refl = !entry.refl;
  return true;
}

bool object_toggle_own_reflection(rCapEntry& entry) {
  if (entry.kind != CAP_IMAGE) return false;
  std::lock_guard hold(gCaptureLock);
  entry.iref = !entry.iref;
  // Keeps the rule that iuse is never on without iref; field_individual_reflection keeps it from
  // the other side.
  if (!entry.iref) entry.iuse = false;
  return true;
}

bool object_remove(cCapture& list, rCapEntry* entry) {
  std::lock_guard hold(gCaptureLock);
  if (!entry || entry->locked || list.IndexOfEntry(entry) == 0) return false;
  return list.RemoveEntry(entry);
}

rRelativeScale object_relative_scale(const rCapEntry& entry) {
  rRelativeScale s;
  // A laid-out width of 200 with a correction of 50 gives 1.25. Take the scale before the new
  // layout changes dims, then pass it to object_keep_relative_scale.
  if (entry.dims_dx != 0 && std::isfinite(entry.dims_dx)) s.rx = (entry.dims_dx + entry.dcrr_dx) / entry.dims_dx;
  if (entry.dims_dy != 0 && std::isfinite(entry.dims_dy)) s.ry = (entry.dims_dy + entry.dcrr_dy) / entry.dims_dy;
  return s;
}

void object_keep_relative_scale(rCapEntry& entry, const rRelativeScale& scale, bool jnumb_changed) {
  std::lock_guard hold(gCaptureLock);
  auto rounded = [](double v) {
    const double r = std::nearbyint(v);
    // A value outside the int32_t range becomes 0, because converting it would be undefined.
    return std::isfinite(r) && std::fabs(r) < 2147483647.0 ? int32_t(r) : 0;
  };
  entry.cbox_l = 0;
  entry.cbox_t = 0;
  entry.cbox_r = rounded(entry.dims_dx);
  entry.cbox_b = rounded(entry.dims_dy);
  // With a new width of 300 and a scale of 1.25 the correction becomes 75.
  entry.dcrr_dx = entry.dims_dx * scale.rx - entry.dims_dx;
  entry.dcrr_dy = entry.dims_dy * scale.ry - entry.dims_dy;
  if (jnumb_changed) clear_perspective(entry);
}
