/*
 * Applies edits from the option editors to the scene settings. A typical setter remembers the old
 * value, stores the new one cut to its range, asks the composer for a delayed relayout or render
 * if the stored value changed and the feature is switched on, and then syncs the scene profile
 * whether or not anything is redrawn. Margin and reflection edits ask for a relayout, border edits
 * for a render, and background edits for a render or a new background image. Several functions
 * return what the scene now holds, so that an editor can correct its controls.
 */
#include "composer/options/com_scene_fields.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "elements/model/com_gradient.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "tools/kit/com_color_choice.h"

namespace {

rComposition& scene_of(const rSceneEdit& e) { return *e.commons.composition; }

void sync_profile(const rSceneEdit& e) { e.composer.SyncSceneProfile(true); }

// With the margin switched off the new value is only stored; no relayout is requested.
void relayout_if(const rSceneEdit& e, bool when) {
  if (when && scene_of(e).df_margin) e.composer.RequestRelayout(false, cnSceneRequestDelay);
}

void border_render(const rSceneEdit& e) { e.composer.RequestRender(0, false, cnSceneRequestDelay); }

// The background's change action: a held generated image must be made again.
void background_changed(const rSceneEdit& e, const rBackgroundEditor& how, bool by_use) {
  // A background that is switched off needs no redraw. Only the image switch passes by_use as
  // true; the colour edits and the inside-only switch pass false.
  if (!scene_of(e).df_backgr) return;
  const bool image = by_use ? e.commons.UsesBackgroundImage() : e.commons.HasBackgroundImage();
  if (image)
    e.composer.RequestBackgroundRender(how.extra, false, cnSceneRequestDelay);
  else
    e.composer.RequestRender(how.extra, false, cnSceneRequestDelay);
}

// Leading blanks stay, and a text of nothing but spaces and tabs becomes empty.
std::string trimmed_right(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(0, end);
}

// Member pointers let one setter serve four settings: the value, the switch that goes with it, and
// the range the value is held to.
struct rBackValueField {
  int32_t rComposition::*value;
  bool rComposition::*on;
  int32_t minimum, maximum;
};

rBackValueField back_field(eBackgroundValue which) {
  switch (which) {
    case BACK_SCALE: return {&rComposition::bc_iscale, &rComposition::bc_iscuse, 10, 999};
    case BACK_OPACITY: return {&rComposition::bc_imgtrn, &rComposition::bc_itruse, 0, 255};
    // Both offsets share the switch bc_iofuse, so turning either one on or off does so for both.
    case BACK_OFFSET_X: return {&rComposition::bc_ioffsx, &rComposition::bc_iofuse, -9999, 9999};
    default: return {&rComposition::bc_ioffsy, &rComposition::bc_iofuse, -9999, 9999};
  }
}

}  // namespace

// Drops the fraction toward zero, then limits: for 1 to 99, 12.9 gives 12, 0.7 gives 1 and 150
// gives 99. The limits are tested while the value is still a double, since casting one outside the
// int32_t range is undefined.
int32_t scene_int_held(double value, int32_t minimum, int32_t maximum) {
  // NaN fails every comparison and would reach the cast, so it is handled first.
  if (std::isnan(value)) return minimum;
  const double cut = std::trunc(value);
  if (cut <= minimum) return minimum;
  if (cut >= maximum) return maximum;
  return static_cast<int32_t>(cut);
}

// The same limits as above, but the fraction is kept.
double scene_double_held(double value, double minimum, double maximum) {
  if (std::isnan(value)) return minimum;
  return value < minimum ? minimum : value > maximum ? maximum : value;
}

// ---- border ----

void scene_set_border_width(const rSceneEdit& e, double value) {
  rComposition& c = scene_of(e);
  const int32_t old = c.bo_width;
  c.bo_width = scene_int_held(value, 1, 99);
  // The comparison uses the stored value, not the typed one: at width 99 an entry of 150 is cut to
  // 99 again and causes no render.
  if (c.bo_width != old && c.df_border) border_render(e);
  sync_profile(e);
}

void scene_set_border_color(const rSceneEdit& e, uint32_t argb) {
  rComposition& c = scene_of(e);
  const uint32_t old = c.bo_color;
  c.bo_color = argb;
  if (argb != old && c.df_border) border_render(e);
  sync_profile(e);
}

void scene_set_border_round_use(const rSceneEdit& e, bool on) {
  rComposition& c = scene_of(e);
  c.bo_rnduse = on;
  // The background follows the rounded outline too.
  if (c.df_border || c.df_backgr) border_render(e);
  sync_profile(e);
}

void scene_set_border_radius(const rSceneEdit& e, double value) {
  rComposition& c = scene_of(e);
  const int32_t old = c.bo_rndpxs;
  c.bo_rndpxs = scene_int_held(value, 1, 999);
  // The radius shows only while rounding is on and there is a border or a background to round.
  if (c.bo_rndpxs != old && (c.df_border || c.df_backgr) && c.bo_rnduse) border_render(e);
  sync_profile(e);
}

// ---- margin ----

bool scene_sync_height_margin(rCaptureCommons& commons) {
  rComposition& c = *commons.composition;
  // With mg_diffdy on, the height margin is independent and stays. Otherwise it is overwritten,
  // and true is returned even if both were equal already.
  if (c.mg_diffdy) return false;
  c.mg_margdy = c.mg_margdx;
  return true;
}

rMarginChange scene_set_margin_x(const rSceneEdit& e, double value) {
  rComposition& c = scene_of(e);
  const int32_t old_x = c.mg_margdx, old_y = c.mg_margdy;
  c.mg_margdx = scene_int_held(value, 0, 999);
  rMarginChange change{scene_sync_height_margin(e.commons)};
  // Both margins are compared because the copy can change the height margin too: going from 10 to
  // 20 with mg_diffdy off sets both to 20.
  relayout_if(e, c.mg_margdx != old_x || c.mg_margdy != old_y);
  sync_profile(e);
  return change;
}

// Switching off discards a separate height margin by copying the width margin over it; switching
// on keeps the present height as the starting value.
rMarginChange scene_set_margin_diff_y(const rSceneEdit& e, bool on) {
  scene_of(e).mg_diffdy = on;
  rMarginChange change{scene_sync_height_margin(e.commons)};
  relayout_if(e, true);
  sync_profile(e);
  return change;
}

void scene_set_margin_y(const rSceneEdit& e, double value) {
  rComposition& c = scene_of(e);
  const int32_t old = c.mg_margdy;
  c.mg_margdy = scene_int_held(value, 0, 999);
  relayout_if(e, c.mg_margdy != old);
  sync_profile(e);
}

rMarginChange scene_set_aspect_use(const rSceneEdit& e, bool on) {
  rComposition& c = scene_of(e);
  c.mg_aspuse = on;
  rMarginChange change;
  if (on) {
    // A fixed aspect excludes a separate height margin, so this must be cleared before the sync,
    // which would otherwise copy nothing. Switching the aspect off does not set mg_diffdy again.
    c.mg_diffdy = false;
    change.height_copied = scene_sync_height_margin(e.commons);
  }
  relayout_if(e, true);
  sync_profile(e);
  return change;
}

void scene_set_aspect(const rSceneEdit& e, uint8_t choice) {
  rComposition& c = scene_of(e);
  const uint8_t old = c.mg_aspect;
  c.mg_aspect = choice;
  relayout_if(e, choice != old);
  sync_profile(e);
}

rRatioChange scene_set_custom_ratio(const rSceneEdit& e, const std::string& text) {
  rComposition& c = scene_of(e);
  const double typed = text_to_float(text, TYPE_DOUBLE_RANGE, 0);
  rRatioChange change;
  // Zero, near-zero and non-finite entries leave the scene untouched, and the profile is not
  // synced either; the caller learns it from the ignored flag.
  if (!std::isfinite(typed) || std::fabs(typed) < 1e-14) {
    change.ignored = true;
    return change;
  }
  const double old = c.mg_ascust;
  c.mg_ascust = scene_double_held(typed, 0.01, 10.0);
  // Tells the caller that the stored ratio differs from the typed one: 25 is stored as 10, and -2
  // as 0.01.
  change.clamped = c.mg_ascust != typed;
  relayout_if(e, !float_equal(c.mg_ascust, old));
  sync_profile(e);
  return change;
}

std::string scene_ratio_text(double ratio) { return float_to_text(2, 0, 0, ratio); }

// ---- reflection ----

void scene_set_reflection_gap(const rSceneEdit& e, double value) {
  rComposition& c = scene_of(e);
  const double old = c.df_rflgap;
  c.df_rflgap = scene_double_held(value, -99, 999);
  // Asks for the relayout directly, since relayout_if depends on the margin switch and a
  // reflection must follow its gap without a margin as well.
  if (!float_equal(c.df_rflgap, old) && c.df_reflec) e.composer.RequestRelayout(false, cnSceneRequestDelay);
  sync_profile(e);
}

void scene_set_reflection_span(const rSceneEdit& e, double value) {
  rComposition& c = scene_of(e);
  const int32_t old = c.df_rfspan;
  c.df_rfspan = scene_int_held(value, 0, 100);
  if (c.df_rfspan != old && c.df_reflec) e.composer.RequestRelayout(false, cnSceneRequestDelay);
  sync_profile(e);
}

// ---- background ----

rBackgroundFill scene_set_background_color_use(const rSceneEdit& e, const rBackgroundEditor& how, bool on) {
  rComposition& c = scene_of(e);
  // With the image off, a request to switch the colour off leaves it on. With the image on, the
  // colour may be either, so both can be on together.
  c.bc_useclr = on || !c.bc_useimg;  // one of the two stays on
  background_changed(e, how, false);
  sync_profile(e);
  return {c.bc_useclr, c.bc_useimg};
}

rBackgroundFill scene_set_background_image_use(const rSceneEdit& e, const rBackgroundEditor& how, bool on) {
  rComposition& c = scene_of(e);
  c.bc_useimg = on;
  // After this call exactly one of the two is on, as the colour always takes the opposite state of
  // the image.
  if (on) c.bc_useclr = false;
  if (!c.bc_useimg) c.bc_useclr = true;
  background_changed(e, how, true);
  sync_profile(e);
  return {c.bc_useclr, c.bc_useimg};
}

void scene_set_background_color(const rSceneEdit& e, const rBackgroundEditor& how, uint32_t argb) {
  rComposition& c = scene_of(e);
  const uint32_t old = c.df_bckclr;
  c.df_bckclr = argb;
  if (argb != old) background_changed(e, how, false);
  sync_profile(e);
}

void scene_set_background_inside_only(const rSceneEdit& e, const rBackgroundEditor& how, bool on) {
  scene_of(e).bc_ibonly = on;
  background_changed(e, how, false);
  sync_profile(e);
}

// Different spellings of a path can name one file, so unequal names are compared on disk. If that
// lookup fails, for instance because a file does not exist, they count as different.
bool scene_same_image_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.empty() || b.empty()) return false;
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}

void scene_set_background_file(const rSceneEdit& e, const rBackgroundEditor& how, const std::string& typed) {
  rComposition& c = scene_of(e);
  const std::string old = c.bc_imgfnm;
  c.bc_imgfnm = trimmed_right(typed);
  // A new name for the picture already held is stored without loading it again. The request has
  // its own delay constant, apart from the one the other edits use.
  if (c.bc_imgfnm != old && !scene_same_image_file(c.bc_imgfnm, e.commons.bg_key.image_file))
    e.composer.RequestBackgroundRender(how.extra, false, cnSceneFileNameDelay);
  sync_profile(e);
}

void scene_set_background_placement(const rSceneEdit& e, const rBackgroundEditor& how, uint8_t placement) {
  rComposition& c = scene_of(e);
  const uint8_t old = c.bc_imgapp;
  c.bc_imgapp = placement;
  if (placement != old && c.df_backgr) e.composer.RequestBackgroundRender(how.extra, false, cnSceneRequestDelay);
  sync_profile(e);
}

void scene_set_background_switch(const rSceneEdit& e, const rBackgroundEditor& how, eBackgroundValue which, bool on) {
  rComposition& c = scene_of(e);
  // The member access binds before the pointer-to-member operator, so this reads as
  // c.*(back_field(which).on).
  c.*back_field(which).on = on;
  if (c.df_backgr) e.composer.RequestBackgroundRender(how.extra, false, cnSceneRequestDelay);
  sync_profile(e);
}

void scene_set_background_value(const rSceneEdit& e, const rBackgroundEditor& how, eBackgroundValue which,
                                double value) {
  rComposition& c = scene_of(e);
  const rBackValueField field = back_field(which);
  const int32_t old = c.*field.value;
  c.*field.value = scene_int_held(value, field.minimum, field.maximum);
  // An editor that sets value_needs_switch gets a new image only while the value's switch is on;
  // for others any change counts. A scale of 5 is held at 10, so it changes nothing if the scale
  // was 10 already.
  if (c.*field.value != old && c.df_backgr && (!how.value_needs_switch || c.*field.on))
    e.composer.RequestBackgroundRender(how.extra, false, cnSceneRequestDelay);
  sync_profile(e);
}

// Placements 0 to 4 are shown as they are, and anything higher shares entry 5.
uint8_t scene_shown_placement(uint8_t placement) { return placement > 4 ? 5 : placement; }

// ---- the embedded background ----

bool scene_unembed_asks(const std::string& file_name) {
  if (file_name.empty()) return true;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file_name, error)) return true;
  std::ifstream file(file_name, std::ios::binary);
  return !file.good();
}

// Only fills in the options; showing the box is left to the caller. The default result is No,
// because Yes cannot be undone.
rMessageBoxOptions scene_discard_question(const std::string& picture, QWidget* owner) {
  return {.kind = 3,
          .title = "Discard Image ?",
          .text = "By unchecking this option the embedded image will be permanently discarded.~(p) "
                  "~<ct=green>Do you wish to discard the embedded " +
                  picture + " Image ?~>",
          .buttons = DLG_BIT_YES | DLG_BIT_NO,
          .width = 380,
          .height = 240,
          .owner_form = owner,
          .position = PLACE_CENTER,
          .default_result = DLG_RESULT_NO};
}

bool scene_embed_background(const rSceneEdit& e) {
  rComposition& c = scene_of(e);
  std::error_code error;
  // On failure the earlier embedded picture stays, so the result can still be true: it tells
  // whether one is embedded, not whether this call loaded it.
  if (c.bc_imgfnm.empty() || !std::filesystem::is_regular_file(c.bc_imgfnm, error)) return c.bc_embedded;
  // Loaded before the lock is taken, so that the render threads do not wait for the disk.
  auto bitmap = bitmap_load_file(c.bc_imgfnm);
  if (!bitmap) return c.bc_embedded;
  {
    std::lock_guard hold(gCaptureLock);  // the render threads draw it
    // Ownership passes from the local pointer to the commons, and the picture held before is freed
    // under the lock.
    e.commons.embedded_background.reset(bitmap.release());
    c.bc_embedded = true;
  }
  sync_profile(e);
  return true;
}

rBackgroundFill scene_unembed_background(const rSceneEdit& e, const rBackgroundEditor& how) {
  rComposition& c = scene_of(e);
  {
    std::lock_guard hold(gCaptureLock);  // the render threads draw it
    e.commons.embedded_background.reset();
    c.bc_embedded = false;
  }
  // Without a file name there is no picture to go back to, so the background falls back to its
  // colour.
  if (c.bc_imgfnm.empty()) return scene_set_background_image_use(e, how, false);
  // Forgetting the held picture's name makes the same name a change: it is read again.
  const std::string name = c.bc_imgfnm;
  // Both names must go: the first makes the restored name differ from the old one, the second
  // keeps it from matching the held picture. Either test alone would suppress the request.
  c.bc_imgfnm.clear();
  e.commons.bg_key.image_file.clear();
  scene_set_background_file(e, how, name);
  return {c.bc_useclr, c.bc_useimg};
}

// ---- the colour buttons ----

namespace {

// The target points into the composition, so whatever is written through it changes the scene
// itself.
rColorTarget scene_color_target(rComposition& c, eSceneColor which) {
  if (which == SCENE_COLOR_BORDER) return {&c.bo_color, &c.bo_grad};
  return {&c.df_bckclr, &c.bc_bckgrd};
}

// A copy of the values taken before an edit, as the target's pointers show only the present state.
struct rColorState {
  uint32_t color;
  bool gradient, used;
};

rColorState color_state(const rColorTarget& t) {
  const rGradient* g = t.gradient->get();
  return {*t.color, g != nullptr, g && g->used};
}

void color_changed(const rSceneEdit& e, const rBackgroundEditor& how, eSceneColor which) {
  if (which == SCENE_COLOR_BORDER) {
    if (scene_of(e).df_border) border_render(e);
  } else {
    background_changed(e, how, false);
  }
}

// A colour stored by the mixer or the palette: a change of the colour, or a used gradient
// switched off.
void color_stored(const rSceneEdit& e, const rBackgroundEditor& how, eSceneColor which, const rColorState& before) {
  const rColorState after = color_state(scene_color_target(scene_of(e), which));
  // Picking the same colour again still redraws if it switched a used gradient off; with no
  // gradient in use it only syncs the profile.
  if (after.color != before.color || (before.used && !after.used)) color_changed(e, how, which);
  sync_profile(e);
}

}  // namespace

void scene_color_mixed(const rSceneEdit& e, const rBackgroundEditor& how, eSceneColor which, uint32_t chosen) {
  const rColorTarget t = scene_color_target(scene_of(e), which);
  const rColorState before = color_state(t);
  color_target_mixer_ok(t, chosen);
  color_stored(e, how, which, before);
}

void scene_color_picked(const rSceneEdit& e, const rBackgroundEditor& how, eSceneColor which, uint32_t picked) {
  const rColorTarget t = scene_color_target(scene_of(e), which);
  const rColorState before = color_state(t);
  color_target_pick(t, picked);
  color_stored(e, how, which, before);
}

int32_t scene_color_edit_gradient(const rSceneEdit& e, const rBackgroundEditor& how, eSceneColor which, int32_t x,
                                  int32_t y) {
  const rColorTarget t = scene_color_target(scene_of(e), which);
  // Read before the call, because afterwards a removed gradient can no longer be told from one
  // that never existed.
  const bool existed = *t.gradient != nullptr;
  const int32_t result = color_target_edit_gradient(t, e.commons, x, y);
  // Zero means nothing to store, so neither a redraw nor a sync follows; the other results sync
  // the profile even when no redraw is needed.
  if (result == 0) return 0;
  // Use marks the gradient used; Remove drops it, a change only for one held before.
  if (result == 1 || (result == 3 && existed)) color_changed(e, how, which);
  sync_profile(e);
  return result;
}

void scene_color_use_gradient(const rSceneEdit& e, const rBackgroundEditor& how, eSceneColor which) {
  // If the toggle reports false, the scene and the profile are left alone.
  if (!color_target_toggle_gradient(scene_color_target(scene_of(e), which))) return;
  color_changed(e, how, which);
  sync_profile(e);
}
