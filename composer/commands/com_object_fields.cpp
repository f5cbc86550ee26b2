/*
 * Fills the property panel's geometry and image pages from an entry and writes edited field values
 * back to it. geometry_page and image_page only read; the field routines hold the typed value to
 * its range, change the entry under gCaptureLock and report in rFieldChange what the caller has to
 * follow up. An entry carries a laid-out size (dims), a size correction added to it (dcrr) and
 * crop margins counted inward from each side, and the edits keep these in step. crop_image finally
 * turns the margins into a new, smaller picture.
 */
#include "composer/commands/com_object_fields.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include "capture/records/com_annot_attr.h"
#include "composer/model/com_capture.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_object_commands.h"
#include "framework/core/zef_2D.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

// A field's value held to its range; NaN reads as the minimum.
double field_held(double value, double minimum, double maximum) {
  // Written as a negated comparison because NaN fails every comparison and so lands here too.
  if (!(value >= minimum)) return minimum;
  return value > maximum ? maximum : value;
}

int32_t field_int(double value, int32_t minimum, int32_t maximum) {
  // Holding the value first keeps the conversion in range; the fraction is dropped, so 12.9
  // becomes 12.
  return int32_t(std::trunc(field_held(value, minimum, maximum)));
}

int32_t int_of(double value) {
  if (!std::isfinite(value)) return 0;
  // Values too large for an int32_t stop at plus or minus 2147483647 instead of overflowing the
  // conversion.
  return int32_t(std::clamp(std::trunc(value), -2147483647.0, 2147483647.0));
}

int32_t rounded(double value) {
  return int_of(std::nearbyint(value));
}

bool shows_body(const rCapEntry& e, int32_t how) {
  // how matters for an annotation alone: 1 means its body is selected, another value its pointer.
  // The other kinds answer the same for each how.
  switch (e.kind) {
    case CAP_IMAGE:
    case CAP_TEXT:
    case CAP_SHAPE:
    case CAP_MAGN:
    case CAP_TOOL_MAGNIF:
      return true;
    case CAP_ANNOT:
      return how == 1;
    default:
      return false;
  }
}

// The kinds whose scale and angle the fields edit.
bool scales(const rCapEntry& e) {
  return e.kind == CAP_IMAGE || e.kind == CAP_ANNOT || e.kind == CAP_TEXT || e.kind == CAP_SHAPE ||
         e.kind == CAP_MAGN;
}

bool picture_of(const rCapEntry& e, int32_t& w, int32_t& h) {
  // On false w and h are left untouched. On true the entry has an opened source picture, which the
  // crop routines rely on.
  if (e.kind != CAP_IMAGE || !e.img_source || !e.img_source->IsOpened()) return false;
  w = e.img_source->Width();
  h = e.img_source->Height();
  return true;
}

bool set_if(double& field, double value) {
  // The comparison is exact, so a field that is written back with its own value reports no change.
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

rGeometryPage geometry_page(const rCapEntry* e, int32_t how) {
  rGeometryPage p;
  const bool pointer = e && e->kind == CAP_ANNOT && !shows_body(*e, how);  // only its pointer is selected
  const bool line = e && (e->kind == CAP_LINE || e->kind == CAP_TOOL_LINE);
  // The placed tools but the line and the magnifier, and an entry of no kind, have nothing
  // here: the page shows no object, not the numbers of the one shown before.
  if (!e || (!shows_body(*e, how) && !line && !pointer)) {
    p.fill_rotation = true;
    p.empty_values = true;
    return p;
  }
  p.has_object = true;
  p.position_enabled = true;
  if (shows_body(*e, how)) {
    p.size_labels = p.scale_enabled = p.rotation_enabled = true;
    p.size_enabled = e->kind == CAP_SHAPE || e->kind == CAP_MAGN || e->kind == CAP_TOOL_MAGNIF;
    p.fill_position = p.fill_size = p.fill_scale = p.fill_rotation = true;
    p.x = e->offs_x;
    p.y = e->offs_y;
    p.width = e->dims_dx;
    p.height = e->dims_dy;
    // The scale fields show the correction in size units, not a factor: a width of 200 drawn at
    // 250 reads 50.
    p.scale_x = e->dcrr_dx;
    p.scale_y = e->dcrr_dy;
    p.own_rotation = e->edit;
    p.angle = e->rang;
    return p;
  }
  // A line stores its end as a position of its own, a pointer as a shift kept in tool_annot; both
  // reuse the width and height fields, hence the other captions.
  p.width_caption = pointer ? "Ending Shift X" : "Ending X";
  p.height_caption = pointer ? "Ending Shift Y" : "Ending Y";
  p.size_enabled = p.size_labels = true;
  p.fill_position = p.fill_size = p.fill_rotation = true;
  p.empty_scale = true;
  // End positions and shifts may be negative, unlike a width or height.
  p.size_minimum = -cnFieldLimit;
  p.x = e->lnfr_x;
  p.y = e->lnfr_y;
  if (pointer) {
    p.width = e->tool_annot ? e->tool_annot->cll_toshx : 0;
    p.height = e->tool_annot ? e->tool_annot->cll_toshy : 0;
  } else {
    p.width = e->lnto_x;
    p.height = e->lnto_y;
  }
  return p;
}

void crop_origin(const rCapEntry& e, int32_t& x, int32_t& y) {
  x = e.crop_l;
  y = e.crop_t;
}

void crop_size(const rCapEntry& e, int32_t& width, int32_t& height) {
  // The far margin is counted from the right edge: 400 wide with crop_l 50 and crop_r 100 leaves
  // 250. Working in double keeps the subtraction from overflowing.
  width = int_of(e.dims_dx - double(e.crop_l) - double(e.crop_r));
  height = int_of(e.dims_dy - double(e.crop_t) - double(e.crop_b));
}

rImagePage image_page(const rCapEntry* e, int32_t how) {
  rImagePage p;
  // For anything but an image selected with how 1 the page keeps its defaults.
  if (!e || how != 1 || e->kind != CAP_IMAGE) return p;
  p.enabled = true;
  crop_origin(*e, p.crop_x, p.crop_y);
  crop_size(*e, p.crop_width, p.crop_height);
  p.use_reflection = e->refl;
  p.own_reflection = e->iref;
  p.individual_reflection = e->iuse;
  p.gap = e->igap;
  p.span = e->ispn;
  p.use_transparency = e->tuse;
  p.transparency = e->tran;
  return p;
}

rFieldChange field_crop_origin(rCapEntry& e, eFieldAxis axis, double value) {
  rFieldChange c;
  int32_t w = 0, h = 0;
  if (!picture_of(e, w, h)) return c;
  std::lock_guard hold(gCaptureLock);
  int32_t& near = axis == AXIS_X ? e.crop_l : e.crop_t;
  int32_t& far = axis == AXIS_X ? e.crop_r : e.crop_b;
  const int32_t side = axis == AXIS_X ? w : h;
  // The origin may not pass the far cut; the outer max covers a far margin larger than the
  // picture.
  const int32_t cut = std::max(0, std::min(field_int(value, 0, int32_t(cnFieldLimit)), side - far));
  if (cut == near) return c;
  // Moves the crop window without resizing it while there is room. On a side of 400 with margins
  // 50 and 100, an origin of 80 makes the far margin 70 and the window stays 250; an origin of 200
  // uses the margin up and the window shrinks to 200. near must still hold its old value here.
  far = int32_t(std::max<int64_t>(0, int64_t(near) + far - cut));
  near = cut;
  c.changed = true;
  return c;
}

rFieldChange field_crop_size(rCapEntry& e, eFieldAxis axis, double value) {
  rFieldChange c;
  int32_t w = 0, h = 0;
  if (!picture_of(e, w, h)) return c;
  std::lock_guard hold(gCaptureLock);
  const int32_t near = axis == AXIS_X ? e.crop_l : e.crop_t;
  int32_t& far = axis == AXIS_X ? e.crop_r : e.crop_b;
  const int32_t side = axis == AXIS_X ? w : h;
  // The near margin stays and the far one takes up the rest: side 400, near 50 and width 250 give
  // 100. A width beyond the picture gives 0, so the crop ends at the edge.
  const int32_t cut =
      int32_t(std::max<int64_t>(0, int64_t(side) - near - field_int(value, 0, int32_t(cnFieldLimit))));
  if (cut == far) return c;
  far = cut;
  c.changed = true;
  return c;
}

bool field_reset_crop(rCapEntry& e) {
  // A locked image is refused. True is also answered when the margins were already 0.
  if (e.kind != CAP_IMAGE || e.locked) return false;
  std::lock_guard hold(gCaptureLock);
  e.crop_l = e.crop_t = e.crop_r = e.crop_b = 0;
  return true;
}

rFieldChange field_individual_reflection(rCapEntry& e, bool on) {
  rFieldChange c;
  if (e.kind != CAP_IMAGE) return c;
  std::lock_guard hold(gCaptureLock);
  // Compared before the writes below. Switching on also needs iref, so turning that on counts as a
  // change even if iuse was already set.
  c.changed = e.iuse != on || (on && !e.iref);
  e.iuse = on;
  if (on) e.iref = true;
  return c;
}

rFieldChange field_reflection_gap(rCapEntry& e, double value) {
  rFieldChange c;
  if (e.kind != CAP_IMAGE) return c;
  std::lock_guard hold(gCaptureLock);
  c.changed = set_if(e.igap, field_held(value, -99, 99));
  return c;
}

rFieldChange field_reflection_span(rCapEntry& e, double value) {
  rFieldChange c;
  if (e.kind != CAP_IMAGE) return c;
  std::lock_guard hold(gCaptureLock);
  const int32_t span = field_int(value, 0, 100);
  c.changed = span != e.ispn;
  e.ispn = span;
  return c;
}

rFieldChange field_object_position(rCapEntry& e, int32_t how, eFieldAxis axis, double value) {
  rFieldChange c;
  const double v = field_held(value, -cnFieldLimit, cnFieldLimit);
  std::lock_guard hold(gCaptureLock);
  const bool body = e.kind != CAP_TOOL_MAGNIF && shows_body(e, how);
  if (body) {
    c.changed = set_if(axis == AXIS_X ? e.offs_x : e.offs_y, v);
    // The badge has to be placed again only when a body really moved; moving the start of a line
    // or pointer just reports the change.
    c.place_badge = c.changed;
  } else if (e.kind == CAP_LINE || e.kind == CAP_TOOL_LINE || e.kind == CAP_ANNOT) {
    c.changed = set_if(axis == AXIS_X ? e.lnfr_x : e.lnfr_y, v);
  }
  return c;
}

rFieldChange field_object_size(rCapEntry& e, int32_t how, eFieldAxis axis, double value) {
  rFieldChange c;
  const bool x = axis == AXIS_X;
  std::lock_guard hold(gCaptureLock);
  // With how 2 the fields edit the pointer's shift, which may be negative, and the annotation's
  // own size stays as it is.
  if (e.kind == CAP_ANNOT && how == 2) {
    if (e.tool_annot)
      c.changed = set_if(x ? e.tool_annot->cll_toshx : e.tool_annot->cll_toshy,
                         field_held(value, -cnFieldLimit, cnFieldLimit));
    return c;
  }
  if (e.kind == CAP_LINE || e.kind == CAP_TOOL_LINE) {
    c.changed = set_if(x ? e.lnto_x : e.lnto_y, field_held(value, -cnFieldLimit, cnFieldLimit));
    return c;
  }
  if (e.kind != CAP_SHAPE && e.kind != CAP_MAGN) return c;

  const double v = field_held(value, 1, cnFieldLimit);
  double& main = x ? e.dims_dx : e.dims_dy;
  double& other = x ? e.dims_dy : e.dims_dx;
  // A size of 0 (a damaged document) has no ratio to keep: it is taken as it comes.
  const bool sized = main > 0 && other > 0 && std::isfinite(main) && std::isfinite(other);
  // Taken before dims change, since the corrections at the end are rebuilt from the old
  // proportion.
  const rRelativeScale ratio = object_relative_scale(e);
  const bool keep = sized && e.kind == CAP_SHAPE &&
                    (!e.tool_shape || shape_keeps_aspect(e.tool_shape->shp_kind, e.tool_shape->shp_circl));
  const double old_main = main, old_other = other;
  if (keep) {
    // The other side follows the edited one: 200 x 100 with the width set to 300 has a = 0.5, d =
    // 100 and f = 50, giving 300 x 150.
    const double a = other / main;
    double d = v - main, f = d * a;
    if (main + d < 1) {
      d = 1 - main;
      f = a * d;
    }
    // Neither side may fall below 1. For 200 x 100 with the width set to 1 the height would be
    // 0.5, so f becomes -99 and d = -198, which leaves 2 x 1.
    if (other + f < 1) {
      f = 1 - other;
      d = f / a;
    }
    main += d;
    other += f;
    e.cbox_r = rounded(e.dims_dx);
    e.cbox_b = rounded(e.dims_dy);
  } else {
    main = v;
    (x ? e.cbox_r : e.cbox_b) = rounded(main);
  }
  if (main == old_main && other == old_other) return c;
  // The drawn size grows with the laid-out one: a width of 200 with correction 50 has ratio 1.25,
  // so a new width of 300 gets a correction of 75.
  e.dcrr_dx = e.dims_dx * ratio.rx - e.dims_dx;
  e.dcrr_dy = e.dims_dy * ratio.ry - e.dims_dy;
  c.changed = true;
  c.drop_lens = e.kind == CAP_MAGN && !e.locked;
  return c;
}

rFieldChange field_object_scale(rCapEntry& e, eFieldAxis axis, double value) {
  rFieldChange c;
  if (!scales(e)) return c;
  std::lock_guard hold(gCaptureLock);
  const double W = e.dims_dx, H = e.dims_dy;
  // Both sides are divided by below, so a zero, negative or non-finite size leaves the entry
  // unchanged.
  if (!(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H)) return c;
  const double v = field_held(value, -cnFieldLimit, cnFieldLimit);
  double g = 0, h = 0;
  if (axis == AXIS_X) {
    // g and h are the steps added to the two corrections, in the proportion of the laid-out size.
    // For 200 x 100 without a correction, a value of 50 gives g = 50 and h = 25.
    g = v - e.dcrr_dx;
    if (W + e.dcrr_dx + g < cnScaledMinimum) g = cnScaledMinimum - (W + e.dcrr_dx);
    h = g * H / W;
    if (H + e.dcrr_dy + h < cnScaledMinimum) {
      h = cnScaledMinimum - (H + e.dcrr_dy);
      // Lifting h to its minimum also lifts g, so the limit already met on the other axis still
      // holds.
      g = h * W / H;
    }
  } else {
    h = v - e.dcrr_dy;
    g = h * W / H;
    if (W + e.dcrr_dx + g < cnScaledMinimum) {
      g = cnScaledMinimum - (W + e.dcrr_dx);
      h = g * H / W;
    }
    if (H + e.dcrr_dy + h < cnScaledMinimum) {
      h = cnScaledMinimum - (H + e.dcrr_dy);
      g = h * W / H;
    }
  }
  if (g == 0 && h == 0) return c;
  e.dcrr_dx += g;
  e.dcrr_dy += h;
  c.changed = true;
  return c;
}

rFieldChange field_object_rotation(rCapEntry& e, double value, double scene_angle) {
  rFieldChange c;
  if (!scales(e)) return c;
  std::lock_guard hold(gCaptureLock);
  c.changed = set_if(e.rang, field_held(value, -360, 360));
  // The new angle may equal the scene's again, in which case the individual-rotation flag can go
  // off.
  if (c.changed) object_update_own_rotation(e, scene_angle);
  return c;
}

rFieldChange field_own_rotation(rCapEntry& e, bool df_rotuse, double df_rangle) {
  rFieldChange c;
  if (!scales(e)) return c;
  std::lock_guard hold(gCaptureLock);
  e.edit = !e.edit;
  // Giving up the own rotation returns the entry to the default angle if one is in use, otherwise
  // the angle stays. changed speaks of the angle alone; the flag has flipped either way.
  if (df_rotuse && !e.edit) c.changed = set_if(e.rang, angle_normalize(df_rangle));
  return c;
}

bool crop_image_size(const rCapEntry& e, int32_t& width, int32_t& height) {
  int32_t w = 0, h = 0;
  width = height = 0;
  if (e.locked || !picture_of(e, w, h)) return false;
  // 64-bit sums cannot wrap, whatever margins the entry holds. A picture 400 wide with margins 50
  // and 100 gives 250.
  const int64_t nw = int64_t(w) - e.crop_l - e.crop_r, nh = int64_t(h) - e.crop_t - e.crop_b;
  if (nw < 1 || nh < 1 || e.crop_l < 0 || e.crop_t < 0 || e.crop_r < 0 || e.crop_b < 0) return false;
  width = int32_t(nw);
  height = int32_t(nh);
  return true;
}

bool crop_image(rCapEntry& e, double scene_angle) {
  std::lock_guard hold(gCaptureLock);
  int32_t nw = 0, nh = 0;
  if (!crop_image_size(e, nw, nh)) return false;
  try {
    const int32_t w = e.img_source->Width(), h = e.img_source->Height();
    // The cut and its framed copies are built in locals first, so a refusal or an exception in
    // these steps leaves the entry as it was.
    tCapBitmap cut(e.img_source->Clone(nw, nh, bm_crop, e.crop_l, e.crop_t, nw, nh));
    if (!cut || !cut->IsOpened() || cut->Width() != nw || cut->Height() != nh) return false;
    tCapBitmap framed, reduced;
    if (!MakeFramedImage(cut.get(), framed, reduced, false, 0, 0, e.iscapt)) return false;
    // The margin is in picture pixels and is scaled to scene units: a 400 pixel picture laid out
    // 800 wide with crop_l 50 moves right by 100. This must run before dims and the margins are
    // overwritten.
    e.offs_x += e.crop_l * e.dims_dx / w;
    e.offs_y += e.crop_t * e.dims_dy / h;
    // The result is laid out at one unit per pixel of the cut, so an earlier layout size is not
    // carried over.
    e.dims_dx = nw;
    e.dims_dy = nh;
    e.cbox_l = e.cbox_t = 0;
    e.cbox_r = nw;
    e.cbox_b = nh;
    e.crop_l = e.crop_t = e.crop_r = e.crop_b = 0;
    e.bbox_l = e.rbox_l = e.offs_x;
    e.bbox_t = e.rbox_t = e.offs_y;
    e.bbox_r = e.rbox_r = e.offs_x + nw;
    e.bbox_b = e.rbox_b = e.offs_y + nh;
    e.dcrr_dx = e.dcrr_dy = 0;
    e.puse = false;
    e.p1x = e.p1y = e.p2x = e.p2y = e.p3x = e.p3y = e.p4x = e.p4y = 0;
    // With the corrections at 0 and the scene's angle, the update below clears the
    // individual-rotation flag.
    e.rang = scene_angle;
    object_update_own_rotation(e, scene_angle);
    // The three pictures are replaced together, under the same lock as the geometry, so a reader
    // holding the lock sees them match.
    e.img_display = std::move(framed);
    e.img_reduced = std::move(reduced);
    e.img_source = std::move(cut);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
