/*
 * Stores watermark settings in the shared composition record and picks the cheapest refresh that
 * shows them. Most setters compare while storing, pass a change to one of two refresh helpers and
 * then sync the scene profile, whether or not anything changed. One helper redraws with the image
 * already held, the other has the image loaded again first. Replacing or dropping the held image
 * happens under gCaptureLock, because render threads read it.
 */
#include "composer/options/com_scene_watermark.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <tuple>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "elements/model/com_gradient.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "tools/kit/com_color_choice.h"

namespace {

rComposition& watermark_scene(const rWatermarkEdit& e) { return *e.scene.commons.composition; }

void watermark_sync(const rWatermarkEdit& e) { e.scene.composer.SyncSceneProfile(true); }

// Stores value into field; true when that changed it.
template <class T>
bool store(T& field, const T& value) {
  // The comparison must precede the assignment, which overwrites the old value.
  const bool changed = !(field == value);
  field = value;
  return changed;
}

bool store_double(double& field, double value) {
  // A difference float_equal ignores is still stored, but reports no change and so causes no
  // refresh.
  const bool changed = !float_equal(field, value);
  field = value;
  return changed;
}

}  // namespace

void scene_watermark_changed(const rWatermarkEdit& e, int32_t delay_ms) {
  // The test sits here so the setters can store and sync with the section off without asking for a
  // redraw.
  if (!watermark_scene(e).df_waterm) return;
  if (e.requests.OutputView())
    e.requests.RequestRefit(false, delay_ms);
  else
    e.scene.composer.RequestRender(0, false, delay_ms);
}

// For values the loaded image depends on, such as its file or scale; a plain redraw would go on
// using the image made from the old ones.
void scene_watermark_image_changed(const rWatermarkEdit& e, int32_t delay_ms) {
  if (!watermark_scene(e).df_waterm) return;
  if (e.requests.OutputView())
    e.requests.RequestWatermarkRefit(false, delay_ms);
  else
    e.requests.RequestWatermarkRender(false, delay_ms);
}

void scene_set_watermark_layer(const rWatermarkEdit& e, bool over_output) {
  watermark_scene(e).rs_outwtm = over_output;
  scene_watermark_changed(e);
  watermark_sync(e);
}

void scene_set_watermark_kind(const rWatermarkEdit& e, bool text) {
  rComposition& c = watermark_scene(e);
  bool changed = store(c.wm_txtuse, text);
  // store stands left of the || so that it runs even when the first flag changed; the other way
  // round the second flag would stay unwritten. With both flags on and text chosen, the first
  // store reports nothing and this one reports the change.
  changed = store(c.wm_imguse, !text) || changed;
  if (changed) {
    if (text)
      scene_watermark_changed(e);
    else
      scene_watermark_image_changed(e);
  }
  watermark_sync(e);
}

void scene_set_watermark_text(const rWatermarkEdit& e, const std::string& text) {
  if (store(watermark_scene(e).wm_text, text)) scene_watermark_changed(e, cnSceneFileNameDelay);
  watermark_sync(e);
}

void scene_set_watermark_font(const rWatermarkEdit& e, const std::string& face, int32_t size, uint8_t style) {
  rComposition& c = watermark_scene(e);
  bool changed = store(c.wm_fface, face);
  // As with the kind flags, store comes first so that size and style are written after a changed
  // face too.
  changed = store(c.wm_fsize, size) || changed;
  changed = store(c.wm_fattr, style) || changed;
  if (changed) scene_watermark_changed(e);
  watermark_sync(e);
}

void scene_set_watermark_color(const rWatermarkEdit& e, uint32_t argb) {
  if (store(watermark_scene(e).wm_fcolor, argb)) scene_watermark_changed(e);
  watermark_sync(e);
}

void scene_set_watermark_file(const rWatermarkEdit& e, const std::string& typed) {
  rComposition& c = watermark_scene(e);
  // Stored before the test below, which therefore compares the new name with the one the held
  // image was loaded under.
  const bool changed = store(c.wm_imgfnm, typed);
  // The held image stays good only for the very name it was loaded under, or another name
  // of that file.
  if (changed || !scene_same_image_file(c.wm_imgfnm, e.scene.commons.wm_key.image_file))
    scene_watermark_image_changed(e, cnSceneFileNameDelay);
  watermark_sync(e);
}

void scene_set_watermark_opacity_use(const rWatermarkEdit& e, bool on) {
  // Stored without comparing, so setting the same state again still asks for a refresh.
  watermark_scene(e).wm_itruse = on;
  scene_watermark_changed(e);
  watermark_sync(e);
}

void scene_set_watermark_opacity(const rWatermarkEdit& e, double value) {
  // Opacity is applied to the image already held, so a plain redraw is enough. Typing 300 with 255
  // stored is held to 255 and asks for nothing.
  if (store(watermark_scene(e).wm_itrans, scene_int_held(value, 0, 255))) scene_watermark_changed(e);
  watermark_sync(e);
}

void scene_set_watermark_scale_use(const rWatermarkEdit& e, bool on) {
  watermark_scene(e).wm_iscuse = on;
  scene_watermark_image_changed(e);
  watermark_sync(e);
}

void scene_set_watermark_scale(const rWatermarkEdit& e, double value) {
  // The scale goes into the loaded image, hence the reload; 5 is stored as 10.
  if (store(watermark_scene(e).wm_iscale, scene_int_held(value, 10, 999))) scene_watermark_image_changed(e);
  watermark_sync(e);
}

void scene_set_watermark_position(const rWatermarkEdit& e, uint8_t row, uint8_t column) {
  rComposition& c = watermark_scene(e);
  const uint8_t r = row > 4 ? 4 : row, col = column > 2 ? 2 : column;
  bool changed = store(c.wm_alvert, r);
  changed = store(c.wm_alhorz, col) || changed;
  if (changed) scene_watermark_changed(e);
  watermark_sync(e);
}

bool scene_watermark_padding_offered(uint8_t row, uint8_t column) {
  const uint8_t r = row > 4 ? 4 : row, col = column > 2 ? 2 : column;
  // Column 1 with row 2 answers false; column 1 with row 0 or 4 answers true, as the mark then
  // lies at the top or bottom edge.
  return !(col == 1 && r >= 1 && r <= 3);
}

namespace {

// While wm_diff_y is off the Y padding is the X one; true when that changed it.
bool follow_padding(rComposition& c) { return !c.wm_diff_y && store_double(c.wm_padd_y, c.wm_padd_x); }

}  // namespace

bool scene_set_watermark_padding_x(const rWatermarkEdit& e, const rWatermarkEditor& how, double value) {
  rComposition& c = watermark_scene(e);
  const bool x_changed = store_double(c.wm_padd_x, scene_double_held(value, 1, how.padding_maximum));
  // Kept apart from the X store so that it runs whether or not X changed. With X and Y at 10 and
  // wm_diff_y off, setting 25 makes both 25 and causes one refresh.
  const bool y_changed = follow_padding(c);
  if (x_changed || y_changed) scene_watermark_changed(e);
  watermark_sync(e);
  // Tells whether Y is tied to X, not whether it changed, so true also comes back when both values
  // stayed the same.
  return !c.wm_diff_y;
}

bool scene_set_watermark_diff_y(const rWatermarkEdit& e, bool on) {
  rComposition& c = watermark_scene(e);
  c.wm_diff_y = on;
  // Switching on leaves Y at its value, so nothing is redrawn; switching off redraws only if Y
  // differed from X.
  if (follow_padding(c)) scene_watermark_changed(e);
  watermark_sync(e);
  return !on;
}

void scene_set_watermark_padding_y(const rWatermarkEdit& e, const rWatermarkEditor& how, double value) {
  if (store_double(watermark_scene(e).wm_padd_y, scene_double_held(value, 1, how.padding_maximum)))
    scene_watermark_changed(e);
  watermark_sync(e);
}

void scene_reset_watermark(const rWatermarkEdit& e) {
  rComposition& c = watermark_scene(e);
  {
    std::lock_guard hold(gCaptureLock);  // the render threads draw the embedded picture
    // The fresh record is a temporary that lives until this statement ends, long enough for the
    // copy. Settings and held image change under one lock, so a thread holding it can't see new
    // settings with the old picture.
    c.AssignWatermark(rComposition::Create().get());
    e.scene.commons.wm_image.reset();
  }
  // The result is dropped because the refresh below is asked for in any case.
  follow_padding(c);
  scene_watermark_changed(e);
  watermark_sync(e);
}

bool scene_embed_watermark(const rWatermarkEdit& e) {
  rComposition& c = watermark_scene(e);
  std::error_code error;
  // The error code overload makes an unreadable path count as no file instead of throwing.
  if (c.wm_imgfnm.empty() || !std::filesystem::is_regular_file(c.wm_imgfnm, error)) return c.wm_embedded;
  // Decoded before the lock is taken, so the render threads wait only for the pointer swap. A
  // failed load leaves the held image and the flag as they were.
  auto bitmap = bitmap_load_file(c.wm_imgfnm);
  if (!bitmap) return c.wm_embedded;
  {
    std::lock_guard hold(gCaptureLock);  // the render threads draw it
    e.scene.commons.wm_image.reset(bitmap.release());
    c.wm_embedded = true;
  }
  watermark_sync(e);
  return true;
}

void scene_unembed_watermark(const rWatermarkEdit& e) {
  rComposition& c = watermark_scene(e);
  {
    std::lock_guard hold(gCaptureLock);  // the render threads draw it
    e.scene.commons.wm_image.reset();
    c.wm_embedded = false;
  }
  // Both ways out go through a setter that refreshes and syncs, so this routine does neither
  // itself.
  if (c.wm_imgfnm.empty()) {
    scene_set_watermark_kind(e, true);
    return;
  }
  // Forgetting the loaded image's name makes the same name a change: it is read again.
  const std::string name = c.wm_imgfnm;
  c.wm_imgfnm.clear();
  e.scene.commons.wm_key.image_file.clear();
  scene_set_watermark_file(e, name);
}

// The target points into c, so an action writes straight into the settings and c must outlive it.
rColorTarget scene_watermark_color_target(rComposition& c) { return {&c.wm_fcolor, &c.wm_fgrad}; }

void scene_watermark_color_action(const rWatermarkEdit& e,
                                  const std::function<eColorAction(const rColorTarget&)>& action) {
  const rColorTarget target = scene_watermark_color_target(watermark_scene(e));
  // Reads through the target at every call, so a gradient created or replaced by the action is
  // noticed. Edits to the gradient's own stops are not compared; an action that makes them has to
  // answer COLOR_ACTION_CHANGED.
  const auto state = [&target] {
    const rGradient* g = target.gradient->get();
    return std::tuple{*target.color, g != nullptr, g && g->used};
  };
  const auto before = state();
  const eColorAction done = action(target);
  // Leaves before the sync as well, so a cancelled dialog doesn't touch the profile.
  if (done == COLOR_ACTION_NONE) return;
  if (done == COLOR_ACTION_CHANGED || state() != before) scene_watermark_changed(e);
  watermark_sync(e);
}

std::string watermark_browse_folder(const std::string& path_wmfn, const std::string& wm_imgfnm,
                                    const std::string& data_folder) {
  std::error_code error;
  // Returned as stored, with no slash added, unlike the two answers below.
  if (!path_wmfn.empty() && std::filesystem::is_directory(path_wmfn, error)) return path_wmfn;
  // "/pics/logo.png" gives "/pics/"; a bare "logo.png" has no parent and falls through to the data
  // folder.
  const std::filesystem::path current = std::filesystem::path(wm_imgfnm).parent_path();
  if (!current.empty() && std::filesystem::is_directory(current, error)) return current.string() + "/";
  return (std::filesystem::path(data_folder) / "Images").string() + "/";
}
