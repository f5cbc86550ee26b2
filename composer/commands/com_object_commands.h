// The object menu's commands as routines over the composition: the z-order moves, the lock
// and perspective switches, the resets and the reflection switches, "Remove", and the
// relative scale an annotation or text keeps across its property window. The window runs
// them on the entry the panel shows and then rebuilds, renumbers and re-renders as each
// routine's comment says.
//
//   rCapEntry* now = object_bring_to_front(*gCapture, target);   // the slot that holds it now
//   canvas->Select(now, nullptr);
//
// Every routine that writes an entry or the list takes gCaptureLock itself (it is
// re-entrant), because the composition scene's render thread reads them under it.
#pragma once

#include <cstdint>

class cCapture;
struct rCapEntry;

// ---- z-order (the last entry is drawn last, in front) ----
// Each answers the entry that holds the object afterwards: the list items stay where they
// are and the contents move, so the caller points its selection at the answer. Without a
// neighbour (Move Up on the last, Move Down on the first) nothing changes and the target
// itself is answered; null only for a target that is not in the list. Bring To Front on
// the last entry and Send To Back on the first keep the order too.
rCapEntry* object_bring_to_front(cCapture& list, rCapEntry* target);
rCapEntry* object_send_to_back(cCapture& list, rCapEntry* target);
rCapEntry* object_move_up(cCapture& list, rCapEntry* target);
rCapEntry* object_move_down(cCapture& list, rCapEntry* target);

// ---- switches ----
// "Lock Object" and "Setup Perspective": the flag toggled.
void object_toggle_lock(rCapEntry& entry);
void object_toggle_perspective(rCapEntry& entry);
// "Reset Perspective": puse off and the four corner offsets 0 (pset stays, so the handles
// stay available), then the individual-rotation flag again.
void object_reset_perspective(rCapEntry& entry, double scene_angle);
// "Reset Transformations": the scene's angle, no size correction, the flag cleared.
void object_reset_transformations(rCapEntry& entry, double scene_angle);
// edit := off when the entry has no size correction and the scene's angle, else on.
void object_update_own_rotation(rCapEntry& entry, double scene_angle);
// "Use Reflection" (IMAGE only: false for another kind, which is left alone).
bool object_toggle_reflection(rCapEntry& entry);
// "Own Reflection" (IMAGE only): iref toggled; switching it off also switches iuse off.
bool object_toggle_own_reflection(rCapEntry& entry);

// "Remove": false, with the list unchanged, for a locked entry or one not in the list.
bool object_remove(cCapture& list, rCapEntry* entry);

// ---- the property windows of annotations and texts ----
// The scaled size over the laid-out size, per axis (1 for a size of 0).
struct rRelativeScale {
  double rx = 1, ry = 1;
};
rRelativeScale object_relative_scale(const rCapEntry& entry);
// After the text was laid out anew (new dims): the frame box from the new size, rounded,
// and the size correction that keeps the scale; with jnumb_changed the perspective goes.
void object_keep_relative_scale(rCapEntry& entry, const rRelativeScale& scale, bool jnumb_changed);
