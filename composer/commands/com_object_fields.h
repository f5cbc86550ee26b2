// The "Image" and "Object" pages of the composer's editing panel as rules: what each page
// shows for an entry (captions, enabled fields, values, the size fields' minimum) and what
// a value typed into a field does to the entry. The window fills its spin fields from the
// page states and, after a field routine, makes the request the answer names.
//
//   rGeometryPage page = geometry_page(entry, how);      // how: 1 selected, 2 by its pointer
//   rFieldChange c = field_object_size(*entry, how, AXIS_X, spin->Value());
//   if (c.changed) composer->RequestRelayout(false, 100);
//
// The fields act on the entry the panel shows: the selected one (how 1), else the one
// selected through its pointer or line (how 2). Every routine that writes takes
// gCaptureLock itself; the page states read, the caller holding the lock.
#pragma once

#include <cstdint>
#include <string>

struct rCapEntry;

// The spin fields' ranges.
inline constexpr double cnFieldLimit = 9999;
inline constexpr double cnScaledMinimum = 5;  // the scaled box's least side

enum eFieldAxis : uint8_t { AXIS_X = 0, AXIS_Y = 1 };

// ---- the "Object" page ----
struct rGeometryPage {
  // Off for none, an entry of no kind and the placed tools but the line and the magnifier:
  // every field disabled and emptied.
  bool has_object = false;
  std::string width_caption = "Width", height_caption = "Height";
  bool position_enabled = false;
  bool size_enabled = false;   // the Width and Height edits (their labels follow size_labels)
  bool size_labels = false;
  bool scale_enabled = false;  // the scale labels and edits
  bool rotation_enabled = false;
  bool fill_position = false, fill_size = false, fill_scale = false, fill_rotation = false;
  bool empty_values = false;   // X, Y, Width, Height and both scales emptied
  bool empty_scale = false;    // the scale edits emptied
  double size_minimum = 1;     // -9999 while line ends or end shifts are shown
  double x = 0, y = 0, width = 0, height = 0, scale_x = 0, scale_y = 0, angle = 0;
  bool own_rotation = false;
};
rGeometryPage geometry_page(const rCapEntry* entry, int32_t how);

// ---- the "Image" page ----
struct rImagePage {
  bool enabled = false;
  int32_t crop_x = 0, crop_y = 0, crop_width = 0, crop_height = 0;
  bool use_reflection = false, own_reflection = false, individual_reflection = false;
  double gap = 0;
  int32_t span = 0;
  bool use_transparency = false;
  int32_t transparency = 0;
};
// Only the selected entry (how 1) when it is an IMAGE; else the disabled page.
rImagePage image_page(const rCapEntry* entry, int32_t how);
// The crop fields: X, Y the left and top cut, Width and Height what is left of dims.
void crop_origin(const rCapEntry& entry, int32_t& x, int32_t& y);
void crop_size(const rCapEntry& entry, int32_t& width, int32_t& height);

// ---- what a field did ----
struct rFieldChange {
  bool changed = false;
  bool place_badge = false;  // the position of an object with a badge moved
  bool drop_lens = false;    // an unlocked magnifier's cached lens image must go
};

// The crop fields of an IMAGE with a picture (nothing for others). X moves the selection
// and keeps its width while it can; Width leaves the left cut alone.
rFieldChange field_crop_origin(rCapEntry& entry, eFieldAxis axis, double value);
rFieldChange field_crop_size(rCapEntry& entry, eFieldAxis axis, double value);
// "Reset Selection": no crop (IMAGE only, not locked).
bool field_reset_crop(rCapEntry& entry);

// "Individual Reflection ": iuse := on, and on also sets iref (IMAGE only).
rFieldChange field_individual_reflection(rCapEntry& entry, bool on);
// "Reflection Gap (px)" -99..99 and "Reflection Span (%)" 0..100 truncated (IMAGE only).
rFieldChange field_reflection_gap(rCapEntry& entry, double value);
rFieldChange field_reflection_span(rCapEntry& entry, double value);

// X and Y: the object's position, a line's start, or a pointer-selected annotation's
// pointer start; the placed tools other than TOOL_LINE take nothing.
rFieldChange field_object_position(rCapEntry& entry, int32_t how, eFieldAxis axis, double value);
// Width and Height: a pointer-selected annotation's end shift, a line's end, a shape's or
// magnifier's size (keeping the aspect where the shape does, and its scale ratios).
rFieldChange field_object_size(rCapEntry& entry, int32_t how, eFieldAxis axis, double value);
// "Scale +/- X" and "Scale +/- Y": the size correction keeping the scaled box's
// proportion, never below 5 pixels a side.
rFieldChange field_object_scale(rCapEntry& entry, eFieldAxis axis, double value);
// The angle, -360..360, with the individual-rotation flag after it.
rFieldChange field_object_rotation(rCapEntry& entry, double value, double scene_angle);
// "Individual Rotation ": edit inverted; off under a scene rotation takes the scene angle.
// changed tells whether the angle moved.
rFieldChange field_own_rotation(rCapEntry& entry, bool df_rotuse, double df_rangle);

// "Crop Image" of an unlocked IMAGE with a picture: the picture cut to the selection, the
// kept part where it was shown, at 1:1, without crop, scale, perspective, and the scene
// angle; its display copies made anew. False, with the entry unchanged, when the selection
// leaves no pixel or a copy fails.
bool crop_image(rCapEntry& entry, double scene_angle);
// The size "Crop Image" would give; false when it leaves no pixel (or nothing to crop).
bool crop_image_size(const rCapEntry& entry, int32_t& width, int32_t& height);
