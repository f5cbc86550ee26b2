/*
 * Stores edits of the output resizing and decides for each whether the output must be made again.
 * Most setters note the old value, write the new one into the composition and end in size_changed
 * or look_changed, which call resize_apply for a change and then sync the scene profile.
 * resize_apply serves two kinds of editor: without a notify record it goes by the view and
 * df_resize, with one it follows apply_immediately and marks a change pending. The mixer and
 * palette routines compare the border's look before and after instead.
 */
#include "composer/options/com_scene_resize.h"

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_resize_preview.h"
#include "controls/jobs/qln_commons_names.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_graphics_state.h"
#include "tools/kit/com_color_choice.h"

namespace {

// A reference into the live settings, taken without a test: the commons must hold a composition.
rComposition& resize_scene(const rResizeEdit& e) { return *e.scene.commons.composition; }

void resize_sync(const rResizeEdit& e) { e.scene.composer.SyncSceneProfile(true); }

void apply_if(const rResizeEdit& e, bool changed) {
  if (changed) resize_apply(e);
}

// A value that can change the output size: computed again before the comparison.
void size_changed(const rResizeEdit& e, bool changed) {
  // Runs even when the value stayed the same, and ahead of any refit request.
  e.output.UpdateOutputSize();
  apply_if(e, changed);
  resize_sync(e);
}

// A value the output size does not follow.
void look_changed(const rResizeEdit& e, bool changed) {
  apply_if(e, changed);
  resize_sync(e);
}

struct rPresetSize {
  int32_t width, height;
  const char* caption;
};
constexpr rPresetSize cnPresetSizes[cnResizePresets] = {
    {80, 60, ""}, {160, 120, ""}, {320, 240, "4:3 QVGA"}, {640, 480, "4:3 VGA"}, {720, 480, "3:2 NTSC"},
    {768, 576, "4:3 PAL"}, {800, 600, "4:3 SVGA"}, {854, 480, "16:9 WVGA"}, {1024, 768, "4:3 XGA"},
    {1280, 720, "16:9 HD 720"}, {1280, 1024, "5:4 SXGA"}, {1440, 960, ""}, {1600, 1200, "4:3 UXGA"},
    {1920, 1080, "16:9 HD 1080"}, {0, 0, ""}, {0, 0, "[Ad Rectangles and Pop-Ups]"}, {0, 0, ""},
    {180, 150, "*Rectangle"}, {240, 400, "Vertical Rectangle"}, {250, 250, "Square Pop-Up"},
    {300, 100, "3:1 Rectangle"}, {300, 250, "*Medium Rectangle"}, {336, 280, "Large Rectangle"},
    {720, 300, "Pop-Under"}, {0, 0, ""}, {0, 0, "[Ad Banners and Buttons]"}, {0, 0, ""}, {88, 31, "Micro Bar"},
    {120, 60, "Button 2"}, {120, 90, "Button 1"}, {120, 240, "Vertical Banner"}, {125, 125, "Square Button"},
    {234, 60, "Half Banner"}, {468, 60, "Full Banner"}, {728, 90, "*Leaderboard"}, {0, 0, ""},
    {0, 0, "[Ad Skyscrapers]"}, {0, 0, ""}, {120, 600, "*Skyscraper"}, {160, 600, "Wide Skyscraper"},
    {300, 600, "Half Page Ad"},
};

}  // namespace

void resize_apply(const rResizeEdit& e) {
  if (!e.notify) {
    // The page: the shown output follows at once; otherwise it is made when next shown.
    if (e.output.OutputView() && resize_scene(e).df_resize) e.output.RequestRefit(true, cnSceneRequestDelay);
    return;
  }
  if (e.output.OutputView() && e.notify->apply_immediately) e.output.RequestRefit(false, cnSceneRequestDelay);
  // Set even when a refit was just requested; in these routines only resize_set_apply_immediately
  // clears it.
  e.notify->change_pending = true;
}

void resize_set_apply_immediately(const rResizeEdit& e, bool on) {
  if (!e.notify) return;
  e.notify->apply_immediately = on;
  if (on && e.notify->change_pending) resize_apply(e);
  // Must come last, because resize_apply sets the flag again.
  e.notify->change_pending = false;
}

// ---- the predefined sizes ----

void resize_fill_presets(cPredSz& sizes) {
  sizes.Clear();
  for (const rPresetSize& size : cnPresetSizes) sizes.Add(size.width, size.height, size.caption);
}

// The first match wins here and a miss gives -1, while scene_preset_index takes the last match and
// answers 0 for a miss.
int32_t resize_preset_first(const cPredSz& sizes, int32_t width, int32_t height) {
  int32_t index = 0;
  // A separator or heading is no size to show.
  if (width == 0 && height == 0) return -1;
  for (const rPredSz* size = sizes.FirstSize(); size; size = size->next, ++index)
    if (size->width == width && size->height == height) return index;
  return -1;
}

rPresetChoice resize_choose_preset(const rResizeEdit& e, const cPredSz& sizes, int32_t line) {
  rComposition& c = resize_scene(e);
  rPresetChoice choice;
  // Looked up before anything is stored, since a separator sends the list back to this line; -1
  // when the stored size is no preset.
  const int32_t current = resize_preset_first(sizes, c.rs_preddx, c.rs_preddy);
  const rPredSz* chosen = line >= 0 && line < sizes.Count() ? sizes.Size(line + 1) : nullptr;  // 1-based
  if (chosen && (chosen->width != 0 || chosen->height != 0)) {
    const bool changed = chosen->width != c.rs_preddx || chosen->height != c.rs_preddy;
    c.rs_preddx = chosen->width;
    c.rs_preddy = chosen->height;
    choice.stored = true;
    choice.line = line;
    size_changed(e, changed);
    return choice;
  }
  // A separator or heading is no size: the list goes back to the current one.
  choice.line = current;
  resize_sync(e);
  return choice;
}

// ---- the size ----

void resize_set_mode(const rResizeEdit& e, eResizeMode mode) {
  rComposition& c = resize_scene(e);
  // The order must match the values of eResizeMode, because mode indexes this array and must be 0
  // to 2. The loop then leaves exactly one flag on.
  bool* flags[3] = {&c.rs_preuse, &c.rs_cstuse, &c.rs_scluse};
  const bool was = *flags[mode];
  for (int32_t i = 0; i < 3; ++i) *flags[i] = i == mode;
  size_changed(e, !was);
}

void resize_set_larger(const rResizeEdit& e, bool on) {
  resize_scene(e).rs_larger = on;
  // Passed as a change without comparing, so storing the same value also goes through
  // resize_apply.
  size_changed(e, true);
}

rSidesUsed resize_set_side_use(const rResizeEdit& e, bool height, bool on) {
  rComposition& c = resize_scene(e);
  const bool old_x = c.rs_cdxuse, old_y = c.rs_cdyuse;
  bool& own = height ? c.rs_cdyuse : c.rs_cdxuse;
  bool& other = height ? c.rs_cdxuse : c.rs_cdyuse;
  own = on;
  rSidesUsed sides;
  // One side must stay in use: with only the width on, switching it off turns the height on, and
  // other_switched tells the caller to show that.
  if (!own && !other) {
    other = true;
    sides.other_switched = true;
  }
  sides.width = c.rs_cdxuse;
  sides.height = c.rs_cdyuse;
  size_changed(e, c.rs_cdxuse != old_x || c.rs_cdyuse != old_y);
  return sides;
}

void resize_set_side(const rResizeEdit& e, bool height, double value) {
  rComposition& c = resize_scene(e);
  int32_t& side = height ? c.rs_custdy : c.rs_custdx;
  const int32_t old = side;
  // 0 stores 1, 640.9 stores 640 and 12000 stores 9999. The held value is what gets compared, so
  // 12000 typed over 9999 is no change.
  side = scene_int_held(value, 1, 9999);
  size_changed(e, side != old);
}

void resize_set_scale(const rResizeEdit& e, double value) {
  rComposition& c = resize_scene(e);
  const int32_t old = c.rs_rscale;
  c.rs_rscale = scene_int_held(value, 1, 999);
  size_changed(e, c.rs_rscale != old);
}

// ---- placement, border, method ----

void resize_set_align(const rResizeEdit& e, bool vertical, int32_t line) {
  rComposition& c = resize_scene(e);
  uint8_t& align = vertical ? c.rs_alvert : c.rs_alhorz;
  const uint8_t old = align;
  // A line other than 0 and 1, even -1, stores the bottom or right edge; resize_align_line
  // likewise answers 2 for a code it does not know.
  if (vertical)
    align = line == 0 ? ALIGN_TOP : line == 1 ? ALIGN_CENTER : ALIGN_BOTTOM;
  else
    align = line == 0 ? ALIGN_LEFT : line == 1 ? ALIGN_CENTER : ALIGN_RIGHT;
  look_changed(e, align != old);
}

int32_t resize_align_line(uint8_t code, bool vertical) {
  if (code == ALIGN_CENTER) return 1;
  if (code == (vertical ? ALIGN_TOP : ALIGN_LEFT)) return 0;
  return 2;
}

void resize_set_border_use(const rResizeEdit& e, bool on) {
  resize_scene(e).rs_brduse = on;
  look_changed(e, true);
}

void resize_set_border_width(const rResizeEdit& e, double value) {
  rComposition& c = resize_scene(e);
  const int32_t old = c.rs_outbrd;
  c.rs_outbrd = scene_int_held(value, 1, 99);
  look_changed(e, c.rs_outbrd != old);
}

void resize_set_border_color(const rResizeEdit& e, bool ok, uint32_t argb) {
  rComposition& c = resize_scene(e);
  const uint32_t old = c.rs_brdclr;
  // Without OK nothing is stored or synced, and the comparison below finds equal colours.
  if (ok) {
    c.rs_brdclr = argb;
    resize_sync(e);
  }
  apply_if(e, c.rs_brdclr != old);
}

namespace {

// Points into the live settings, so the colour helpers write there directly; a snapshot for
// border_stored must be taken before they run.
rColorTarget border_target(const rResizeEdit& e) {
  rComposition& c = resize_scene(e);
  return {&c.rs_brdclr, &c.rs_brdgrd};
}

struct rBorderLook {
  uint32_t color;
  bool used;  // a gradient held and in use
};

rBorderLook border_look(const rResizeEdit& e) {
  const rComposition& c = resize_scene(e);
  return {c.rs_brdclr, c.rs_brdgrd && c.rs_brdgrd->used};
}

void border_stored(const rResizeEdit& e, const rBorderLook& before) {
  const rBorderLook after = border_look(e);
  resize_sync(e);
  // A used gradient that went off changes the look even when the plain colour stayed the same.
  apply_if(e, after.color != before.color || (before.used && !after.used));
}

}  // namespace

void resize_color_mixed(const rResizeEdit& e, uint32_t chosen) {
  const rBorderLook before = border_look(e);
  color_target_mixer_ok(border_target(e), chosen);
  border_stored(e, before);
}

void resize_color_picked(const rResizeEdit& e, uint32_t picked) {
  const rBorderLook before = border_look(e);
  color_target_pick(border_target(e), picked);
  border_stored(e, before);
}

int32_t resize_color_edit_gradient(const rResizeEdit& e, int32_t x, int32_t y) {
  // Read before the editor runs, because after Remove there is no gradient left to tell by.
  const bool existed = resize_scene(e).rs_brdgrd != nullptr;
  const int32_t result = color_target_edit_gradient(border_target(e), e.scene.commons, x, y);
  if (result == 0) return 0;
  // Use marks the gradient used; Remove drops it, a change only for one held before.
  apply_if(e, result == 1 || (result == 3 && existed));
  resize_sync(e);
  return result;
}

void resize_color_use_gradient(const rResizeEdit& e) {
  // False means no gradient was flipped, so there is nothing to apply or sync.
  if (!color_target_toggle_gradient(border_target(e))) return;
  resize_apply(e);
  resize_sync(e);
}

void resize_set_method(const rResizeEdit& e, bool resample) {
  rComposition& c = resize_scene(e);
  const bool old = c.rs_method;
  c.rs_method = resample;
  look_changed(e, resample != old);
}

// ---- the filters ----

uint8_t resize_filter_code(int32_t line) {
  uint8_t code = 0;
  std::string name, description;
  resample_filter_by_index(line + 1, code, name, description);
  return code;
}

std::string resize_filter_caption(int32_t line) {
  uint8_t code = 0;
  std::string name, description;
  resample_filter_by_index(line + 1, code, name, description);
  return name;
}

// Inverts resize_filter_code by trying each line; a code that no line has shows the first.
int32_t resize_filter_line(uint8_t code) {
  for (int32_t line = 0; line < cnResizeFilters; ++line)
    if (resize_filter_code(line) == code) return line;
  return 0;
}

void resize_set_filter(const rResizeEdit& e, int32_t line) {
  resize_scene(e).rs_filter = resize_filter_code(line);
  look_changed(e, true);
}

void resize_reset(const rResizeEdit& e) {
  // The defaults come from a fresh composition that lives until this statement ends; AssignResize
  // takes over the resize settings alone.
  resize_scene(e).AssignResize(rComposition::Create().get());
  size_changed(e, true);
}
