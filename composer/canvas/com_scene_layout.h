// The scene layout: every entry's bounding and reflection boxes, the content moved to the
// margins, the scene size from the content, the aspect widening and the output size. The
// canvas runs it after every edit that moves, resizes, rotates or adds an object:
//
//   rSceneRebuild done = scene_layout_rebuild(*gCapture, settings, layout);  // takes gCaptureLock
//   if (done.margins_changed) scene.RefreshSamplingSurface(true, true);
//
// The boxes come from the one placement routine of the renderings (com_placement.h), so the
// layout, the canvas and the output agree; the scene holds what each entry draws too
// (com_entry_ink.h), its strokes, rings, glyphs and shadows beyond its box. Settings from
// documents and profiles are taken as they come: no value divides by zero, and every scene
// and output size is at least 1.
#pragma once

#include <cstdint>

class cCapture;
class cEntryInk;
struct rCapEntry;
struct rComposition;
struct rSceneLayout;  // com_capture_commons.h: rCaptureCommons::scene_layout

// Whether an ANNOT or TEXT entry shows its number badge (its record's num_using).
bool entry_numbered(const rCapEntry& entry);

// The entry's bounding box (and the box of its reflection) from its placement; LINE and
// TOOL_LINE have none.
void entry_layout_boxes(rCapEntry& entry, const rComposition& settings, int32_t& refl_count);

// The box the entry's drawing covers (ink_l .. ink_b, ink_known), drawn by the measurer:
// strokes, rings, glyphs and shadows that reach past bbox belong to the scene as well.
void entry_ink_box(rCapEntry& entry, cEntryInk& ink);

// output_dx, output_dy of the list from its scene size and the resize settings.
void compute_output_size(cCapture& capture, const rComposition& settings);

// Widens the scene to the configured aspect ratio and moves every entry by the whole pixels
// of the added room (under gCaptureLock when take_lock). Only with mg_aspuse and df_margin.
void apply_margin_aspect(cCapture& capture, const rComposition& settings, rSceneLayout& layout, bool take_lock);

struct rSceneRebuild {
  bool margins_changed = false;  // the sampling surface must be rendered anew
  bool automatic = false;        // the aspect and output size were applied (fixed_size off)
  // How far every entry moved (scene units): the content to the margins, the aspect's room.
  double moved_x = 0, moved_y = 0;
};

// Boxes, content position, scene size, aspect and output size, under gCaptureLock. The
// caller refits the view when the scene size changed and refreshes its panels.
rSceneRebuild scene_layout_rebuild(cCapture& capture, const rComposition& settings, rSceneLayout& layout);

// Fixes the scene at its size plus (dx, dy), at least 1 x 1 (ss_autosz off, fixed_size on);
// from_left and from_top move the content with that edge. Nothing for an empty list or a
// zero change: false then, true when it resized.
bool scene_layout_resize(cCapture& capture, rComposition& settings, rSceneLayout& layout, int32_t dx, bool from_left,
                         int32_t dy, bool from_top);
