/*
 * Turns the entries' placements into a scene size and an output size. A rebuild works in two
 * passes over the list: the first computes each entry's boxes, ink and pointer end and finds the
 * smallest coordinates, the second shifts the entries to the margins and finds the largest. Those
 * maxima give the content extents, the shared reflection band and the scene size, which the aspect
 * step may widen before the output size is derived from it. Results go into the entries, the
 * capture and the rSceneLayout passed in, so a later resize builds on what the last rebuild left
 * there. The entry list is walked and moved under gCaptureLock.
 */
#include "composer/canvas/com_scene_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_entry_ink.h"
#include "composer/scenes/com_object_drawing.h"
#include "composer/scenes/com_placement.h"
#include "framework/core/zef_2D.h"
#include "views/com_view_kinds.h"

namespace {

// Scene and output sizes are held to 1 .. this; documents may ask for anything.
constexpr double kSceneSizeLimit = 1000000;

int32_t layout_pixels(double value) {
  // Written as a negated comparison because a NaN fails every comparison and so ends up here,
  // together with zero and negative sizes.
  if (!(value >= 1)) return 1;  // NaN included
  // The limit is applied before the cast, as converting a double outside the int32_t range is
  // undefined. 340.4 gives 340, 5000000 gives 1000000.
  return int32_t(std::nearbyint(std::min(value, kSceneSizeLimit)));
}

// Whole pixels of a shift, within the limit either way.
int32_t layout_shift(double value) {
  // Infinity gives no shift at all, rather than one at the limit.
  if (!std::isfinite(value)) return 0;
  return int32_t(std::nearbyint(std::clamp(value, -kSceneSizeLimit, kSceneSizeLimit)));
}

bool is_line(const rCapEntry& e) { return e.kind == CAP_LINE || e.kind == CAP_TOOL_LINE; }
bool own_reflection(const rCapEntry& e) { return e.refl && e.iref; }
// An own reflection too short to show has an empty box, which must not pull the content.
bool own_reflection_shown(const rCapEntry& e, const rComposition& s) {
  // The edge comparisons are also false for a NaN, so a broken box does not count as shown.
  return s.df_reflec && own_reflection(e) && e.rbox_r > e.rbox_l && e.rbox_b > e.rbox_t;
}
bool shared_reflection(const rCapEntry& e) { return e.refl && !e.iref; }
bool has_line_points(const rCapEntry& e) {
  return e.kind == CAP_ANNOT || e.kind == CAP_TOOL_CALLOUT || is_line(e);
}

// The box of four corners through the placement (none: the corners).
void mapped_box(const rPlacementMapping& rs, double x1, double y1, double x2, double y2, double& l, double& t,
                double& r, double& b) {
  // All four corners are needed because a turned box has its extremes at any of them. A box of
  // 0..10 by 0..4 turned by 90 degrees about its centre (5, 2) gives 3..7 by -3..7.
  const double xs[4] = {x1, x2, x2, x1};
  const double ys[4] = {y1, y1, y2, y2};
  // The box starts inside out, so the first usable corner sets all four edges. Corners that come
  // out as NaN are passed over by fmin and fmax; if all do, the box stays inside out and pulls
  // neither the minima nor the maxima.
  l = t = std::numeric_limits<double>::infinity();
  r = b = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    rs.Transform(x, y);
    l = std::fmin(l, x), t = std::fmin(t, y), r = std::fmax(r, x), b = std::fmax(b, y);
  }
}

// Moves everything of the entry that lies in scene coordinates.
void move_entry(rCapEntry& e, double dx, double dy) {
  // Every field in scene coordinates has to move by the same amount here, or the parts of an entry
  // drift apart. Sizes such as dims_dx and num_dx stay as they are.
  e.ink_l += dx, e.ink_r += dx, e.ink_t += dy, e.ink_b += dy;
  if (!is_line(e)) {
    e.offs_x += dx, e.offs_y += dy;
    e.bbox_l += dx, e.bbox_r += dx, e.bbox_t += dy, e.bbox_b += dy;
    e.rbox_l += dx, e.rbox_r += dx, e.rbox_t += dy, e.rbox_b += dy;
  }
  // Callouts take both this step and the one above, which keeps the pointer end at its place in
  // the box.
  if (has_line_points(e)) {
    e.lnfr_x += dx, e.lnfr_y += dy, e.lnto_x += dx, e.lnto_y += dy;
  }
  if (entry_numbered(e)) e.num_x += dx, e.num_y += dy;
}

// The maxima start at 0, so content lying wholly at or below 0 counts as none, and
// content_and_scene then falls back to the default size.
struct rLayoutMaxima {
  double x = 0, y = 0;
  double band_y = 0;  // of the entries in the shared reflection band
};

// fmax ignores a NaN value, so one broken entry leaves the maximum as it was.
void take_max(double& into, double value) { into = std::fmax(into, value); }

// Moves every entry back by (sx, sy) when asked and collects the maxima of what it covers.
rLayoutMaxima collect_maxima(cCapture& capture, const rComposition& s, bool move, double sx, double sy) {
  // The callers hold gCaptureLock, since this both walks the list and changes it.
  rLayoutMaxima m;
  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) {
    // The move comes before the reads below, so the maxima are already in the final coordinates.
    if (move) move_entry(*e, -sx, -sy);
    if (!is_line(*e)) take_max(m.x, e->bbox_r), take_max(m.y, e->bbox_b);
    if (e->ink_known) take_max(m.x, e->ink_r), take_max(m.y, e->ink_b);
    if (own_reflection_shown(*e, s)) take_max(m.x, e->rbox_r), take_max(m.y, e->rbox_b);
    if (e->kind == CAP_ANNOT || e->kind == CAP_TOOL_CALLOUT) take_max(m.x, e->lnfr_x), take_max(m.y, e->lnfr_y);
    if (is_line(*e)) {
      take_max(m.x, e->lnfr_x), take_max(m.y, e->lnfr_y);
      take_max(m.x, e->lnto_x), take_max(m.y, e->lnto_y);
    }
    if (entry_numbered(*e)) take_max(m.x, e->num_x + e->num_dx), take_max(m.y, e->num_y + e->num_dy);
    // Only entries in the shared band count here: the band is laid out below the lowest of them,
    // not below the lowest of all content.
    if (shared_reflection(*e)) take_max(m.band_y, e->bbox_b);
  }
  return m;
}

// The content extents, the reflection band and the scene size from the maxima.
void content_and_scene(cCapture& capture, const rComposition& s, rSceneLayout& layout, const rLayoutMaxima& m) {
  layout.content_dx = m.x - layout.margin_x;
  layout.content_dy = m.band_y - layout.margin_y;
  // The content already starts at the left margin, so m.x includes it and the sum adds the right
  // one. With a margin of 20 and m.x = 320 the content is 300 wide and the scene 340.
  capture.scene_dx = m.x > 0 ? layout_pixels(layout.margin_x + m.x) : cCapture::cnDefaultSceneWidth;
  layout.refl_band_dy = 0;
  if (!(m.y > 0)) {
    capture.scene_dy = cCapture::cnDefaultSceneHeight;
    return;
  }
  double band_bottom = layout.margin_y + m.band_y;
  // With a margin of 20, band_y = 220, a span of 30 percent and a gap of 5, content_dy is 200, the
  // band 60 high and its bottom margin ends at 220 + 5 + 60 + 20 = 305.
  if (s.df_reflec && layout.refl_count > 0) {
    layout.refl_band_dy = s.df_rfspan < 1 ? 0 : s.df_rfspan / 100.0 * layout.content_dy;
    band_bottom = m.band_y + s.df_rflgap + layout.refl_band_dy + layout.margin_y;
  }
  // Content outside the band may reach lower than the band does, so the larger of the two wins.
  capture.scene_dy = std::max(layout_pixels(band_bottom), layout_pixels(layout.margin_y + m.y));
}

}  // namespace

// An entry without its record counts as not numbered, so callers need no null check of their own.
bool entry_numbered(const rCapEntry& e) {
  if (e.kind == CAP_ANNOT) return e.tool_annot && e.tool_annot->numbering.num_using;
  if (e.kind == CAP_TEXT) return e.tool_text && e.tool_text->numbering.num_using;
  return false;
}

// refl_count is only ever added to, so the caller sets it to 0 before the first entry.
void entry_layout_boxes(rCapEntry& e, const rComposition& s, int32_t& refl_count) {
  rPlacementMapping rs;
  capture_entry_mapping(e, rs);  // empty, mapping nothing, when the entry is not placeable
  const double x = e.offs_x, y = e.offs_y, r = x + e.dims_dx, b = y + e.dims_dy;
  if (e.kind == CAP_TOOL_MAGNIF) {
    // The lens's box where the drawing's viewport lays it on the entry's box (centred at its
    // own proportions when the lens keeps them); what the tool draws around the lens is in
    // the entry's ink.
    auto* view = dynamic_cast<cViewMagnifier*>(e.tool_view.get());
    // The entry's own box stands in when the view is missing, cannot be prepared or has no usable
    // lens.
    double l = x, t = y, rr = r, bb = b;
    if (view && view->Prepare()) {
      const rViewBox& lens = view->mLensBox;
      if (lens.mValid && lens.mWidth > 0 && lens.mHeight > 0) {
        rAffineMatrix m{1, 0, 0, 1, 0, 0};
        matrix_viewport(m, lens_view_aspect(*view), lens.mX1, lens.mY1, lens.mX2, lens.mY2, x, y, r, b);
        l = lens.mX1, t = lens.mY1, rr = lens.mX2, bb = lens.mY2;
        matrix_transform_point(m, l, t);
        matrix_transform_point(m, rr, bb);
      }
    }
    mapped_box(rs, l, t, rr, bb, e.bbox_l, e.bbox_t, e.bbox_r, e.bbox_b);
  } else if (!is_line(e)) {
    mapped_box(rs, x, y, r, b, e.bbox_l, e.bbox_t, e.bbox_r, e.bbox_b);
  }

  if (own_reflection(e)) {
    const double length = std::trunc(e.dims_dx);
    // With iuse the entry's own span and gap replace those of the composition.
    const double percent = e.iuse ? e.ispn : s.df_rfspan;
    const double span = percent < 1 ? 0 : std::nearbyint(percent / 100.0 * e.dims_dy);
    const double gap = e.iuse ? e.igap : s.df_rflgap;
    // A NaN percentage passes both comparisons with 1, so the finite check is what catches it.
    if (length < 1 || span < 1 || !std::isfinite(span)) {
      e.rbox_l = e.rbox_t = e.rbox_r = e.rbox_b = 0;
    } else {
      // The strip is set below the box in the entry's unturned frame and then mapped, so it turns
      // with the entry. With b = 250, a height of 200, 30 percent and a gap of 5 it spans 255 to
      // 315 before the mapping.
      mapped_box(rs, x, b + gap, r, b + gap + span, e.rbox_l, e.rbox_t, e.rbox_r, e.rbox_b);
    }
  } else if (shared_reflection(e)) {
    // The rbox set below takes no part in the minima and maxima, which read own reflections only;
    // the shared band makes the room for it.
    ++refl_count;
    // Mirrored about the centre of the corrected box, after the placement.
    const double cx = x + (e.dims_dx + e.dcrr_dx) / 2, cy = y + (e.dims_dy + e.dcrr_dy) / 2;
    rAffineMatrix mirror = affine_identity();
    rPlacementMapping mirrored = rs;
    // Shifting the centre to the origin, flipping and shifting back sends y to 2 * cy - y. With y
    // = 100, a height of 50 and dcrr_dy = 10, cy is 130, so an entry without placement gets 110 to
    // 160.
    mirrored.MultiplyAffine({1.0, 0.0, 0.0, 1.0, -cx, -cy});
    mirrored.MultiplyAffine(matrix_scale(mirror, 1, -1));
    mirrored.MultiplyAffine({1.0, 0.0, 0.0, 1.0, cx, cy});
    mapped_box(mirrored, x, y, r, b, e.rbox_l, e.rbox_t, e.rbox_r, e.rbox_b);
  }

  // This has to come last, because it switches off the perspective in rs that the boxes above
  // still need.
  if (e.kind == CAP_ANNOT || e.kind == CAP_TOOL_CALLOUT) {
    // The pointer end is the box's centre as placed, without the perspective: the same
    // affine steps, which do not depend on it.
    rs.perspective = false;
    double px = x + e.dims_dx / 2, py = y + e.dims_dy / 2;
    rs.Transform(px, py);
    e.lnto_x = px, e.lnto_y = py;
  }
}

void entry_ink_box(rCapEntry& e, cEntryInk& ink) {
  rRectD box{};
  e.ink_known = ink.Measure(e, box);
  // On failure the ink fields keep their old values, so readers must test ink_known first.
  if (!e.ink_known) return;
  e.ink_l = box.x1, e.ink_t = box.y1, e.ink_r = box.x2, e.ink_b = box.y2;
}

void compute_output_size(cCapture& capture, const rComposition& s) {
  // Both sides are above 0 from here on, which the divisions below rely on.
  const double w = capture.scene_dx > 0 ? capture.scene_dx : cCapture::cnDefaultSceneWidth;
  const double h = capture.scene_dy > 0 ? capture.scene_dy : cCapture::cnDefaultSceneHeight;
  double ox = w, oy = h;
  // A preset wins over everything, then the percentage, then the custom sides. For a scene of 800
  // x 600, 50 percent gives 400 x 300, and so does a custom width of 400 alone or a custom height
  // of 300 alone.
  if (s.df_resize) {
    if (s.rs_preuse) {
      ox = s.rs_preddx, oy = s.rs_preddy;
    } else if (!s.rs_cstuse) {
      ox = std::nearbyint(w * s.rs_rscale / 100.0);
      oy = std::nearbyint(w * s.rs_rscale / 100.0 * h / w);
    } else if (s.rs_cdxuse && s.rs_cdyuse) {
      ox = s.rs_custdx, oy = s.rs_custdy;
    } else if (s.rs_cdxuse) {
      ox = s.rs_custdx, oy = std::nearbyint(h / w * s.rs_custdx);
    } else {
      oy = s.rs_custdy, ox = std::nearbyint(s.rs_custdy * w / h);
    }
    // Never larger than the scene in both directions when asked so.
    if (s.rs_larger && w < ox && h < oy) ox = w, oy = h;
  }
  capture.output_dx = layout_pixels(ox);
  capture.output_dy = layout_pixels(oy);
}

void apply_margin_aspect(cCapture& capture, const rComposition& s, rSceneLayout& layout, bool take_lock) {
  if (!s.mg_aspuse || !s.df_margin) return;
  double ratio = 0;
  switch (s.mg_aspect) {
    case 0: ratio = 4.0 / 3.0; break;
    case 1: ratio = 3.0 / 2.0; break;
    case 2: ratio = 16.0 / 9.0; break;
    case 3: ratio = s.mg_ascust; break;
    default: return;
  }
  // A custom ratio not above 0 (or not a number) asks for nothing that can be made.
  if (!(ratio > 0) || !std::isfinite(ratio) || capture.scene_dx <= 0 || capture.scene_dy <= 0) return;
  const double current = double(capture.scene_dx) / capture.scene_dy;
  if (std::fabs(current - ratio) < 1e-14) return;
  // Only one side gets room, yet both are added below, so the caller must have set aspect_dx and
  // aspect_dy to 0. For 4:3, a scene of 1600 x 600 gets 300 above and below and becomes 1600 x
  // 1200.
  if (current > ratio)
    layout.aspect_dy = (capture.scene_dx / ratio - capture.scene_dy) / 2;
  else
    layout.aspect_dx = (ratio * capture.scene_dy - capture.scene_dx) / 2;
  capture.scene_dx = layout_pixels(capture.scene_dx + 2 * layout.aspect_dx);
  capture.scene_dy = layout_pixels(capture.scene_dy + 2 * layout.aspect_dy);
  // The margins and the entries use the same rounded shift, so they stay in step even when the
  // room is a fraction: 800 x 800 at 4:3 gets 133.33 on each side, a width of 1067 and a shift of
  // 133.
  const int32_t ax = layout_shift(layout.aspect_dx), ay = layout_shift(layout.aspect_dy);
  layout.margin_x += ax;
  layout.margin_y += ay;
  std::unique_lock<std::recursive_mutex> hold(gCaptureLock, std::defer_lock);
  if (take_lock) hold.lock();
  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) move_entry(*e, ax, ay);
}

rSceneRebuild scene_layout_rebuild(cCapture& capture, const rComposition& s, rSceneLayout& layout) {
  rSceneRebuild result;
  capture.fixed_size = !s.ss_autosz;
  // Kept for the comparison at the end, as the margins are overwritten just below.
  const int32_t old_margin_x = layout.margin_x, old_margin_y = layout.margin_y;
  layout.aspect_dx = layout.aspect_dy = layout.content_dx = layout.content_dy = 0;
  // A scene of fixed size has no margins, whatever df_margin says.
  const bool margins = s.df_margin && s.ss_autosz;
  layout.margin_x = margins ? s.mg_margdx : 0;
  layout.margin_y = margins ? s.mg_margdy : 0;
  layout.refl_count = 0;

  bool empty = true;
  rLayoutMaxima m;
  {
    std::lock_guard<std::recursive_mutex> hold(gCaptureLock);
    cEntryInk ink;
    // These stay infinite when no entry gives a usable coordinate, which the finite check below
    // takes as nothing to move.
    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
    for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) {
      empty = false;
      // Has to run before the reads below, which would otherwise see the boxes and pointer ends of
      // the last layout.
      entry_layout_boxes(*e, s, layout.refl_count);
      entry_ink_box(*e, ink);
      // fmin passes over a NaN, so one broken entry does not throw the others off.
      auto take = [&](double x, double y) { min_x = std::fmin(min_x, x), min_y = std::fmin(min_y, y); };
      if (!is_line(*e)) take(e->bbox_l, e->bbox_t);
      if (e->ink_known) take(e->ink_l, e->ink_t);
      if (own_reflection_shown(*e, s)) take(e->rbox_l, e->rbox_t);
      if (e->kind == CAP_ANNOT || e->kind == CAP_TOOL_CALLOUT || is_line(*e)) take(e->lnfr_x, e->lnfr_y);
      if (is_line(*e)) take(e->lnto_x, e->lnto_y);
      if (entry_numbered(*e)) take(e->num_x, e->num_y);
    }
    const bool automatic = !capture.fixed_size;
    double sx = 0, sy = 0;
    if (automatic && std::isfinite(min_x) && std::isfinite(min_y)) {
      // Rounding down keeps the move in whole pixels and never cuts into the margin. With min_x =
      // -12.4 and a margin of 20, sx is -33 and the content starts at 20.6.
      sx = std::floor(min_x - layout.margin_x);
      sy = std::floor(min_y - layout.margin_y);
    }
    m = collect_maxima(capture, s, automatic && (sx != 0 || sy != 0), sx, sy);
    result.moved_x = -sx, result.moved_y = -sy;
  }

  content_and_scene(capture, s, layout, m);
  // The fixed size replaces the one just derived from the content; an empty list keeps the default
  // size.
  if (!s.ss_autosz && !empty) {
    capture.scene_dx = layout_pixels(s.ss_width);
    capture.scene_dy = layout_pixels(s.ss_height);
  }
  if (!capture.fixed_size) {
    // The margins before the aspect step, so that the difference afterwards is what that step
    // moved the entries by.
    const int32_t content_x = layout.margin_x, content_y = layout.margin_y;
    apply_margin_aspect(capture, s, layout, true);
    result.moved_x += layout.margin_x - content_x, result.moved_y += layout.margin_y - content_y;
    // Follows the aspect step because it reads the widened scene size.
    compute_output_size(capture, s);
    result.automatic = true;
  }
  result.margins_changed = layout.margin_x != old_margin_x || layout.margin_y != old_margin_y;
  return result;
}

bool scene_layout_resize(cCapture& capture, rComposition& s, rSceneLayout& layout, int32_t dx, bool from_left,
                         int32_t dy, bool from_top) {
  if (!capture.FirstEntry() || (dx == 0 && dy == 0)) return false;
  s.ss_autosz = false;
  capture.fixed_size = true;
  // Added as doubles, so a large change cannot overflow int32_t before the limit applies. The size
  // is stored in the settings too, so the next rebuild keeps it.
  s.ss_width = layout_pixels(double(capture.scene_dx) + dx);
  s.ss_height = layout_pixels(double(capture.scene_dy) + dy);
  rLayoutMaxima m;
  {
    std::lock_guard<std::recursive_mutex> hold(gCaptureLock);
    layout.aspect_dx = layout.aspect_dy = layout.content_dx = layout.content_dy = 0;
    // With the margins at 0, the shift below is the only move. collect_maxima subtracts its shift,
    // hence the negated values: 50 more on the left moves the entries 50 to the right.
    layout.margin_x = layout.margin_y = 0;
    // The content keeps its place against the opposite edge.
    m = collect_maxima(capture, s, from_left || from_top, from_left ? -double(dx) : 0, from_top ? -double(dy) : 0);
  }
  // Needed for the content extents and the reflection band, with refl_count as the last rebuild
  // counted it; the scene size it sets is replaced right after.
  content_and_scene(capture, s, layout, m);
  capture.scene_dx = s.ss_width;
  capture.scene_dy = s.ss_height;
  compute_output_size(capture, s);
  return true;
}
