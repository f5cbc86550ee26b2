// The scene panel's seven section switches, the scene rotation and "Clear All" as routines
// over the settings, beside the field routines of com_scene_fields.h: each switch flips its
// flag, asks for the request its section needs, leaves the "Revert" state and syncs the
// scene profile. The window checks the two boxes of a switch from the answer.
//
//   bool on = scene_toggle_switch(edit, *this, SWITCH_BORDER);  // RequestRender(0, now)
//   useBorder->SetChecked(on); quickBorder->SetChecked(on);      // under the guard
#pragma once

#include <cstdint>
#include <functional>

#include "composer/options/com_scene_fields.h"
#include "composer/options/com_scene_resize.h"

class cCapture;
struct rComposition;
struct rCompositionSwitches;

// What a switch asks of the composer window besides iSceneRequests (the output size and
// refit calls as the resize routines ask them).
class iSceneSwitchCalls : public iOutputSizeCalls {
public:
  // Gives the scene angle to the entries without their own rotation; true when one changed.
  virtual bool ApplySceneRotation() = 0;
  // "Clear All" leaves its "Revert" state.
  virtual void ClearRevertState() = 0;
  // The scene resized to ss_width x ss_height (0x12) after delay_ms, or now.
  virtual void RequestFixedSceneSize(bool now, int32_t delay_ms) = 0;
  // The scene laid out, rendered and shown again (the size computed).
  virtual void RebuildScene() = 0;
};

enum eSceneSwitch : uint8_t {
  SWITCH_ROTATION = 0,
  SWITCH_MARGIN,
  SWITCH_BACKGROUND,
  SWITCH_BORDER,
  SWITCH_REFLECTION,
  SWITCH_WATERMARK,
  SWITCH_RESIZE,
};
inline constexpr int32_t cnSceneSwitches = 7;

// The switch's flag in the settings.
bool& scene_switch(rComposition& c, eSceneSwitch which);
// Flips the switch and makes its request (now; a background image held is made again
// queued after 1 ms); answers the new value.
bool scene_toggle_switch(const rSceneEdit& e, iSceneSwitchCalls& window, eSceneSwitch which);

// Gives angle to every entry of the list whose own rotation is off, under gCaptureLock;
// true when an angle changed. Nothing for no list.
bool scene_apply_rotation(cCapture* list, double angle);
// The rotation spin: df_rangle := value held to the spin's limits; with the rotation on,
// the entries take it (scene_apply_rotation) and a change relays out after 100 ms; then
// the profile sync. The revert state stays.
void scene_set_rotation(const rSceneEdit& e, cCapture* list, double value, double minimum, double maximum);

// "Clear All": switches saved in kept come back (kept cleared); else the seven are saved
// and switched off. Answers whether the button now reads "Revert".
bool scene_clear_all(rComposition& c, rCompositionSwitches& kept);

// "Autocompute Scene Size " changed to checked: confirm asks "Enable Autocompute ?" first
// and anything but Yes changes nothing. The list's fixed size follows; a fixed size takes
// the list's current scene size, a computed one rebuilds the scene; then the profile sync.
// Answers the box state.
bool scene_set_autocompute(const rSceneEdit& e, iSceneSwitchCalls& window, cCapture* list, bool checked,
                           const std::function<bool()>& confirm);
// The fixed scene width or height (the spin's value held to its limits): a change resizes
// the scene after 100 ms; the profile is synced always.
void scene_set_size(const rSceneEdit& e, iSceneSwitchCalls& window, bool height, double value, int32_t minimum,
                    int32_t maximum);
