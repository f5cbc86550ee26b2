/*
 * Turns the composer's current state into what the window shows: the dimension texts, the hint for
 * the current mode or drag, and the state of an object's context menu. Each routine reads only
 * what it is passed and returns a text or a filled record, so the caller applies the result to its
 * controls. The hints are chosen by precedence, the first matching condition deciding, so the
 * order of the tests matters. Sizes are computed in 64 bits or clamped, because crops and drag
 * offsets can be extreme.
 */
#include "composer/commands/com_compose_status.h"

#include <cmath>

#include "capture/records/com_capture_names.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/model/com_capture.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"

namespace {

std::string size_text(int32_t w, int32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// A document may hold any offset: truncate into the 32-bit range instead of overflowing.
int32_t trunc_offset(double v) {
  // NaN and both infinities count as no offset.
  if (!std::isfinite(v)) return 0;
  const double t = std::trunc(v);
  // The limits are tested while the value is still a double, because converting one outside the
  // int32_t range is undefined behaviour.
  if (t > 2147483647.0) return 2147483647;
  if (t < -2147483648.0) return -2147483647 - 1;
  return int32_t(t);
}

// b is 64 bits wide so that callers can pass a negated int32_t: the negation of -2147483648 does
// not fit in 32 bits.
int32_t add_clamped(int32_t a, int64_t b) {
  const int64_t s = int64_t(a) + b;
  if (s > 2147483647) return 2147483647;
  if (s < -2147483647 - 1) return -2147483647 - 1;
  return int32_t(s);
}

struct rPropertiesRow {
  uint8_t kind;
  const char* caption;
  int32_t index;
};
// Looked up by kind in object_menu_state; a kind without a row, such as CAP_TOOL_MAGNIF, gets no
// properties item. Keep kinds unique, since the lookup does not stop at a match and a later
// duplicate would win.
constexpr rPropertiesRow cnPropertiesRows[] = {
    {CAP_IMAGE, "Image Shadow", 14},
    {CAP_ANNOT, "Arrow Cloud Properties", 10},
    {CAP_TEXT, "Text Properties", 11},
    {CAP_SHAPE, "Shape Properties", 12},
    {CAP_LINE, "Arrow Line Properties", 13},
    {CAP_MAGN, "Magnifier Effect Properties", 16},
    {CAP_TOOL_TEXT, "Edit Annotation Text", 11},
    {CAP_TOOL_CALLOUT, "Edit Annotation Text", 10},
};

// rcorn matters only for rectangles and circl only for ellipses; an unlisted kind gives an empty
// hint.
const char* shape_hint(uint8_t kind, bool rcorn, bool circl) {
  switch (kind) {
    case SHAPE_KIND_RECTANGLE:
      return rcorn ? "Click and hold to draw a Rounded Rectangle ..." : "Click and hold to draw a Rectangle ...";
    case SHAPE_KIND_ELLIPSE:
      return circl ? "Click and hold to draw a Circle ..." : "Click and hold to draw an Ellipse ...";
    case SHAPE_KIND_POLYGON: return "Click and hold to draw a Multigon ...";
    case SHAPE_KIND_STAR: return "Click and hold to draw a Star ...";
    default: return "";
  }
}

bool is_scene_edge(int32_t part) {
  return part == HP_SCENE_TOP || part == HP_SCENE_LEFT || part == HP_SCENE_RIGHT || part == HP_SCENE_BOTTOM;
}

}  // namespace

std::string dimensions_image_text(const rCapEntry* selected) {
  if (!selected || selected->kind != CAP_IMAGE || selected->locked || !selected->img_source)
    return "Image Crop: NA";
  const int32_t w = selected->img_source->Width(), h = selected->img_source->Height();
  // Widened before subtracting so large crops cannot overflow. An 800 x 600 image with crop_l 50
  // and crop_r 30 reads "Image Crop: 720 x 600 px"; with no crop it reads "Image Size: 800 x 600
  // px".
  const int64_t cw = int64_t(w) - selected->crop_l - selected->crop_r;
  const int64_t ch = int64_t(h) - selected->crop_t - selected->crop_b;
  const std::string size = std::to_string(cw) + " x " + std::to_string(ch) + " px";
  return (cw == w && ch == h ? "Image Size: " : "Image Crop: ") + size;
}

rDimensionsText dimensions_text(const rDimensionsInput& in) {
  // A scene size of zero or less means none is set, and the default stands in for that side alone.
  int32_t sw = in.scene_dx > 0 ? in.scene_dx : cCapture::cnDefaultSceneWidth;
  int32_t sh = in.scene_dy > 0 ? in.scene_dy : cCapture::cnDefaultSceneHeight;
  if (in.dragging) {
    switch (in.drag_part) {
      // Top and left edges grow the scene when moved in the negative direction, hence the
      // negation: height 600 with drag_dy -40.7 truncates to -40 and shows 640. Right and bottom
      // add the offset as it is.
      case HP_SCENE_TOP: sh = add_clamped(sh, -int64_t(trunc_offset(in.drag_dy))); break;
      case HP_SCENE_LEFT: sw = add_clamped(sw, -int64_t(trunc_offset(in.drag_dx))); break;
      case HP_SCENE_RIGHT: sw = add_clamped(sw, trunc_offset(in.drag_dx)); break;
      case HP_SCENE_BOTTOM: sh = add_clamped(sh, trunc_offset(in.drag_dy)); break;
      default: break;
    }
  }
  rDimensionsText out;
  out.info = "Scene: " + size_text(sw, sh) + " px~)View: " + size_text(in.view_dx, in.view_dy) +
             " px~)Output: " + size_text(in.output_dx, in.output_dy) + " px~)" +
             dimensions_image_text(in.selected) + "~(p) ";
  out.preview_caption = "Final Output Image (" + size_text(in.output_dx, in.output_dy) + " pixels)";
  return out;
}

std::string compose_hint(const rHintInput& in) {
  // An empty list outranks everything, then a selection, then the output view; the mode decides
  // only when none of these applies.
  if (in.list_empty) return in.start_tile_hint;
  if (in.selected) {
    if (in.selected->kind == CAP_ANNOT || in.selected->kind == CAP_TEXT) return "Double click to edit the Text ...";
    if (in.selected->pset) return "Double click to edit position, rotation and size ...";
    return "Double click to edit 3D perspective, Right click for object menu ...";
  }
  if (in.output_view) return "Image Composer - Previewing Output Image ...";
  switch (in.mode) {
    case CM_PAN: return "Click and hold to Pan Scene around ...";
    case CM_ZOOM: return "Left Click to zoom in, Right Click to zoom out ...";
    case CM_CALLOUT: return "Click and drag to Annotate ...";
    case CM_ADD_IMAGE: return "Click on spot where you want to Add an Image ...";
    case CM_TEXT: return "Click on spot where you want to Add a Text ...";
    case CM_SHAPE: return shape_hint(in.shp_kind, in.shp_rcorn, in.shp_circl);
    case CM_LINE: return "Click and hold to draw a Line ...";
    case CM_MAGNIFIER: return "Click and drag to surround the area for the Magnifier Effect ...";
    default: return "Image Composer - Click to Select Object ...";
  }
}

std::string compose_drag_hint(const rDragHintInput& in) {
  // A selected entry settles the answer here, even with an empty text, so the scene edge and
  // drawing hints below appear only without a selection. This branch does not look at dragging,
  // only at the part.
  if (in.selected) {
    if (in.drag_part != HP_RESIZE || in.selected->puse) return "";
    if (in.selected->kind == CAP_SHAPE) return "Hold down SHIFT key to Scale the Shape ...";
    if (in.selected->kind == CAP_MAGN) return "Hold down SHIFT key to Scale the Magnifier Shape ...";
    return "";
  }
  if (!in.dragging) return "";
  // Tested before the mode, so dragging a scene edge while a drawing mode is active still gives
  // the crop hint.
  if (is_scene_edge(in.drag_part)) return "Drag the margin to crop the scene ...";
  if (in.mode == CM_ELLIPSE || in.mode == CM_RECTANGLE) return "Hold down SHIFT key to draw a proportional size ...";
  if (in.mode == CM_MAGNIFIER) return "Hold down SHIFT key to surround with arbitrary size, Add CTRL to move the Shape ...";
  return "";
}

// A stored angle is ignored while df_rotuse is off, so it can stay in the settings without turning
// anything.
double scene_rotation(bool df_rotuse, double df_rangle) { return df_rotuse ? angle_normalize(df_rangle) : 0.0; }

// e must be the list's own entry, not a copy, because its place in the stack is found by comparing
// addresses.
rObjectMenuState object_menu_state(const cCapture& list, const rCapEntry& e, const rObjectMenuOptions& options) {
  rObjectMenuState m;
  const uint8_t kind = e.kind;

  m.lock_object.checked = e.locked;
  m.n5.visible = m.remove.visible = !e.locked;

  const bool image = kind == CAP_IMAGE;
  const bool magnifier = kind == CAP_MAGN || kind == CAP_TOOL_MAGNIF;
  m.n12.visible = m.save_image_as.visible = image || magnifier;
  m.replace_image.visible = image;
  // Magnifiers reuse the save item as a freeze toggle. Its check mark comes from e.lock, which is
  // separate from the e.locked that drives the lock item above.
  if (magnifier) {
    m.save_image_as.checked = e.lock;
    m.save_image_caption = "Freeze Magnified Content";
    m.save_image_index = -1;
  }

  m.crop_image.visible = m.reset_selection.visible = image && options.can_crop;

  m.properties.visible = false;
  m.n8.visible = kind != CAP_NONE;
  for (const rPropertiesRow& row : cnPropertiesRows) {
    if (row.kind != kind) continue;
    m.properties.visible = true;
    m.properties_caption = row.caption;
    m.properties_index = row.index;
  }

  const int32_t count = list.Count();
  int32_t position = 0;
  int32_t at = 1;
  // Positions count from 1 at the first entry; an entry not found keeps 0, which disables all four
  // ordering items.
  for (const rCapEntry* walk = list.FirstEntry(); walk; walk = list.NextEntry(walk), ++at) {
    if (walk == &e) {
      position = at;
      break;
    }
  }
  const bool several = count >= 2;
  // The last entry is the front one. Of three entries, position 1 can only go forward, 2 can go
  // both ways and 3 only back; a single entry can do neither.
  m.bring_to_front.enabled = m.move_up.enabled = several && position >= 1 && position < count;
  m.send_to_back.enabled = m.move_down.enabled = several && position >= 2;

  const bool perspective = kind_is_transformable(kind);
  m.setup_perspective.visible = m.reset_perspective.visible = m.n3.visible = m.reset_transformations.visible = perspective;
  m.setup_perspective.checked = e.pset;
  const double corners[] = {e.p1x, e.p1y, e.p2x, e.p2y, e.p3x, e.p3y, e.p4x, e.p4y};
  m.reset_perspective.enabled = false;
  // One nonzero value among the eight corner offsets is enough to enable the reset.
  for (double c : corners) m.reset_perspective.enabled = m.reset_perspective.enabled || !float_equal(c, 0);
  // The angle is compared with the scene's rotation rather than with 0, so an object that merely
  // has the scene's angle does not count as transformed.
  m.reset_transformations.enabled = e.edit || !float_equal(e.dcrr_dx, 0) || !float_equal(e.dcrr_dy, 0) ||
                                    !float_equal(e.rang, options.scene_rotation);

  m.n2.visible = m.use_reflection.visible = m.individual_reflection.visible = image;
  // Set for every kind, though both items are visible for images only.
  m.use_reflection.checked = e.refl;
  m.individual_reflection.checked = e.iref;
  return m;
}
