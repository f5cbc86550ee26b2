// The composer's small status displays as rules over the list and the canvas state: the
// dimensions label with the output tab's caption, the hint line (idle and during a drag)
// and the state of the object menu before it opens. The window only writes their results.
//
//   rDimensionsText d = dimensions_text({.scene_dx = c.scene_dx, ..., .selected = sel});
//   status_bar->set(compose_hint({.list_empty = false, .selected = sel, ...}));
//   rObjectMenuState m = object_menu_state(*gCapture, *entry, {.can_crop = ...});
//
// Pure routines; they read and never change. The caller holds gCaptureLock while an entry
// or the list is read.
#pragma once

#include <cstdint>
#include <string>

class cCapture;
struct rCapEntry;

// ---- the dimensions label ----

struct rDimensionsInput {
  int32_t scene_dx = 0, scene_dy = 0;    // the list's scene size; not above 0 reads 500 x 380
  int32_t output_dx = 0, output_dy = 0;  // shown as they stand
  // A scene edge under the drag (mDragging with mDragPart a scene edge) adds its offset.
  bool dragging = false;
  int32_t drag_part = 0;  // eHitPart
  double drag_dx = 0, drag_dy = 0;
  // The size, truncated, at which the canvas shows the scene now (1:1 or fitted).
  int32_t view_dx = 0, view_dy = 0;
  const rCapEntry* selected = nullptr;
};

struct rDimensionsText {
  std::string info;             // the rich-text label: "Scene: ... px~)View: ...~(p) "
  std::string preview_caption;  // "Final Output Image (ow x oh pixels)"
};
rDimensionsText dimensions_text(const rDimensionsInput& in);

// "Image Size: W x H px" for an unlocked IMAGE shown whole, "Image Crop: W x H px" for a
// cropped one, else "Image Crop: NA" (also for an image without a picture).
std::string dimensions_image_text(const rCapEntry* selected);

// ---- the hint line ----

struct rHintInput {
  bool list_empty = false;
  std::string start_tile_hint;  // the hovered start tile's hint, empty when none
  const rCapEntry* selected = nullptr;
  bool output_view = false;
  int32_t mode = 0;  // eCanvasMode
  // The current shape tool's attributes.
  uint8_t shp_kind = 0;
  bool shp_rcorn = false;
  bool shp_circl = false;
};
std::string compose_hint(const rHintInput& in);

struct rDragHintInput {
  const rCapEntry* selected = nullptr;
  bool dragging = false;
  int32_t drag_part = 0;  // eHitPart
  int32_t mode = 0;       // eCanvasMode
};
// The drag's hint, or empty when the situation has none (the line then stays as it is).
std::string compose_drag_hint(const rDragHintInput& in);

// ---- the object menu ----

struct rMenuItemState {
  bool visible = true;
  bool enabled = true;
  bool checked = false;
  bool operator==(const rMenuItemState&) const = default;
};

// One field per item of the object menu, named after the item.
struct rObjectMenuState {
  rMenuItemState lock_object, n5, remove;
  rMenuItemState n12, save_image_as, replace_image;
  rMenuItemState crop_image, reset_selection;
  rMenuItemState properties, n8;
  rMenuItemState bring_to_front, send_to_back, move_up, move_down;
  rMenuItemState setup_perspective, reset_perspective, n3, reset_transformations;
  rMenuItemState n2, use_reflection, individual_reflection;
  std::string save_image_caption = "Save Image As ...";
  int32_t save_image_index = 15;  // the menu image; -1 none
  std::string properties_caption;
  int32_t properties_index = -1;
};

struct rObjectMenuOptions {
  bool can_crop = false;        // the canvas has a crop selection (mCanCrop)
  double scene_rotation = 0;    // scene_rotation() of the settings
};

// The menu for entry, which is an entry of list. The z-order items follow its 1-based
// position (the last entry is drawn in front).
rObjectMenuState object_menu_state(const cCapture& list, const rCapEntry& entry, const rObjectMenuOptions& options);

// The rotation every entry has by default: df_rangle folded into 0..360 while df_rotuse is
// on, else 0.
double scene_rotation(bool df_rotuse, double df_rangle);
