/*
 * Changes section switches, rotation and fixed size in the shared composition record and asks the
 * composer or its window for the refresh that fits. The toggle, rotation and size routines store
 * first, request next and sync the profile after that, so a request finds the new value in place.
 * Work on the capture list runs under gCaptureLock, which is released before a relayout or rebuild
 * is asked for.
 */
#include "composer/options/com_scene_switches.h"

#include <mutex>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "composer/commands/com_compose_status.h"
#include "framework/core/zef_base_text.h"

// SWITCH_RESIZE leaves the switch for the last return, so a path without a case still yields a
// valid reference.
bool& scene_switch(rComposition& c, eSceneSwitch which) {
  switch (which) {
    case SWITCH_ROTATION: return c.df_rotuse;
    case SWITCH_MARGIN: return c.df_margin;
    case SWITCH_BACKGROUND: return c.df_backgr;
    case SWITCH_BORDER: return c.df_border;
    case SWITCH_REFLECTION: return c.df_reflec;
    case SWITCH_WATERMARK: return c.df_waterm;
    case SWITCH_RESIZE: break;
  }
  return c.df_resize;
}

bool scene_toggle_switch(const rSceneEdit& e, iSceneSwitchCalls& window, eSceneSwitch which) {
  rComposition& c = *e.commons.composition;
  bool& flag = scene_switch(c, which);
  flag = !flag;
  // The answer and the later tests use this copy, not the setting the requests may work on.
  const bool on = flag;
  switch (which) {
    case SWITCH_ROTATION:
      // With no entry's angle changed the layout is still right, so no relayout is asked.
      if (window.ApplySceneRotation()) e.composer.RequestRelayout(true, cnSceneRequestDelay);
      break;
    case SWITCH_MARGIN:
    case SWITCH_REFLECTION:
      e.composer.RequestRelayout(true, cnSceneRequestDelay);
      break;
    case SWITCH_BACKGROUND:
      if (on && e.commons.HasBackgroundImage())
        e.composer.RequestBackgroundRender(cnRenderSampling, false, 1);
      else
        e.composer.RequestRender(cnRenderSampling, true, cnSceneRequestDelay);
      break;
    case SWITCH_BORDER:
      e.composer.RequestRender(0, true, cnSceneRequestDelay);
      break;
    case SWITCH_WATERMARK:
      if (window.OutputView())
        window.RequestRefit(true, cnSceneRequestDelay);
      else
        e.composer.RequestRender(0, true, cnSceneRequestDelay);
      break;
    case SWITCH_RESIZE:
      // The size is computed before the sync; the refit waits until after it and is asked only
      // when resizing was switched on in the output view.
      window.UpdateOutputSize();
      break;
  }
  window.ClearRevertState();
  e.composer.SyncSceneProfile(true);
  if (which == SWITCH_RESIZE && on && window.OutputView()) window.RequestRefit(true, cnSceneRequestDelay);
  return on;
}

bool scene_apply_rotation(cCapture* list, double angle) {
  if (!list) return false;
  std::lock_guard hold(gCaptureLock);
  bool changed = false;
  for (rCapEntry* entry = list->FirstEntry(); entry; entry = list->NextEntry(entry)) {
    // Entries with edit set keep their angle and don't count as a change.
    if (entry->edit) continue;
    if (!float_equal(entry->rang, angle)) changed = true;
    entry->rang = angle;
  }
  return changed;
}

void scene_set_rotation(const rSceneEdit& e, cCapture* list, double value, double minimum, double maximum) {
  rComposition& c = *e.commons.composition;
  c.df_rangle = scene_double_held(value, minimum, maximum);
  // With the rotation off, the && stops before the entries are touched: only df_rangle is stored.
  if (c.df_rotuse && scene_apply_rotation(list, scene_rotation(true, c.df_rangle)))
    e.composer.RequestRelayout(false, cnSceneRequestDelay);
  e.composer.SyncSceneProfile(true);
}

bool scene_clear_all(rComposition& c, rCompositionSwitches& kept) {
  if (kept.kept) {
    kept.Restore(&c);
    return false;
  }
  // Saving must come before SwitchAllOff, or "Revert" would bring back switches that are all off.
  kept.Store(&c);
  c.SwitchAllOff();
  return true;
}

bool scene_set_autocompute(const rSceneEdit& e, iSceneSwitchCalls& window, cCapture* list, bool checked,
                           const std::function<bool()>& confirm) {
  // An empty confirm counts as a refusal; unchecking asks nothing.
  if (checked && !(confirm && confirm())) return false;
  rComposition& c = *e.commons.composition;
  {
    std::lock_guard hold(gCaptureLock);
    c.ss_autosz = checked;
    if (list) {
      list->fixed_size = !checked;
      if (!checked) {
        c.ss_width = list->scene_dx;
        c.ss_height = list->scene_dy;
      }
    }
  }
  if (checked) window.RebuildScene();
  e.composer.SyncSceneProfile(true);
  return checked;
}

void scene_set_size(const rSceneEdit& e, iSceneSwitchCalls& window, bool height, double value, int32_t minimum,
                    int32_t maximum) {
  rComposition& c = *e.commons.composition;
  int32_t& field = height ? c.ss_height : c.ss_width;
  const int32_t old = field;
  field = scene_int_held(value, minimum, maximum);
  // The held value is compared: with 2000 stored and a maximum of 2000, typing 2500 asks for no
  // resize.
  if (field != old) window.RequestFixedSceneSize(false, cnSceneRequestDelay);
  e.composer.SyncSceneProfile(true);
}
