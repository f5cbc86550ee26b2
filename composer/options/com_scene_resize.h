// The output resize settings' field routines, shared by the scene panel's "Resize" page and
// the "Output Image Resize Settings" window: each stores its value held to its range,
// recomputes the output size when the value can change it, applies the change, and syncs
// the scene profile. How a change is applied is the one thing the two editors differ in:
// the page refits the output view at once (while resizing is on); the window only asks for
// a refit when its "Apply changes ... immediately" box is ticked, and otherwise remembers
// that a change is pending.
//
//   rResizeEdit edit{{commons, composer}, output};            // the page
//   rResizeEdit edit{{commons, composer}, output, &mNotify};  // the window
//   resize_set_scale(edit, spin->Value());                    // 0 stores 1
//   rSidesUsed sides = resize_set_side_use(edit, false, false);
//   if (sides.other_switched) reszCUseY->SetChecked(true);    // never both off
#pragma once

#include <cstdint>
#include <string>

#include "composer/options/com_scene_fields.h"

class cPredSz;

// What a resize change asks of the composer besides the profile sync.
class iOutputSizeCalls {
public:
  virtual ~iOutputSizeCalls() = default;
  virtual void RequestRefit(bool now, int32_t delay_ms) = 0;
  // The output size computed again from the settings and shown in the size information.
  virtual void UpdateOutputSize() = 0;
  // The "Final Output Image" tab is shown.
  virtual bool OutputView() const = 0;
};

// The window's two flags (neither is stored in the settings).
struct rResizeNotify {
  bool apply_immediately = false;
  bool change_pending = false;
};

struct rResizeEdit {
  rSceneEdit scene;
  iOutputSizeCalls& output;
  // Null for the page; the window's flags make a change a notification.
  rResizeNotify* notify = nullptr;
};

// The apply step after a change: the page refits the output view now while df_resize is
// on; the window refits after 100 ms only in the output view with apply-immediately on,
// and marks a change pending in every case.
void resize_apply(const rResizeEdit& e);
// The window's "Apply changes ... immediately" box: ticking it with a change pending
// applies it once; the pending mark is cleared either way. No profile sync.
void resize_set_apply_immediately(const rResizeEdit& e, bool on);

// ---- the predefined sizes ----

// Fills the list with the 41 predefined output sizes (separators and group headings are
// 0 x 0 entries).
void resize_fill_presets(cPredSz& sizes);
inline constexpr int32_t cnResizePresets = 41;
// The line of the first entry of the size; -1 when none is.
int32_t resize_preset_first(const cPredSz& sizes, int32_t width, int32_t height);

// Answers the line the list must show after a choice.
struct rPresetChoice {
  bool stored = false;   // a size was chosen (even the current one)
  int32_t line = -1;     // the line to select; -1: none
};
// A sized line stores its size; a separator or heading stores nothing and answers the
// line of the current size (the first of it), -1 when it is not listed.
rPresetChoice resize_choose_preset(const rResizeEdit& e, const cPredSz& sizes, int32_t line);

// ---- the size ----

enum eResizeMode : uint8_t { RESIZE_PREDEFINED = 0, RESIZE_CUSTOM = 1, RESIZE_SCALE = 2 };
// Exactly one of rs_preuse, rs_cstuse, rs_scluse on.
void resize_set_mode(const rResizeEdit& e, eResizeMode mode);
void resize_set_larger(const rResizeEdit& e, bool on);

// The two custom sides after a click of "Width (X)" (height false) or "Height (Y)".
struct rSidesUsed {
  bool width = false, height = false;
  bool other_switched = false;  // the other side was switched back on: show it
};
rSidesUsed resize_set_side_use(const rResizeEdit& e, bool height, bool on);
// A custom side held to 1..9999.
void resize_set_side(const rResizeEdit& e, bool height, double value);
// The scale in percent held to 1..999.
void resize_set_scale(const rResizeEdit& e, double value);

// ---- placement, border, method ----

// The alignment lists' lines: vertical Top, Middle, Bottom; horizontal Left, Center, Right.
void resize_set_align(const rResizeEdit& e, bool vertical, int32_t line);
// The lines the lists show for the stored codes (an unknown code shows the last line).
int32_t resize_align_line(uint8_t code, bool vertical);
void resize_set_border_use(const rResizeEdit& e, bool on);
// The outer border width held to 1..99.
void resize_set_border_width(const rResizeEdit& e, double value);
// The colour dialog's result: stored and synced on OK; applied when it changed.
void resize_set_border_color(const rResizeEdit& e, bool ok, uint32_t argb);
// The page's outer-border button through the scene panel's colour pop-up: the mixer and
// a palette cell sync, then apply when the colour changed or a used gradient went off;
// the gradient editor applies when it changed something and "Use Gradient" always, then
// the profile sync. The editor answers its result (0: none, nothing changed or synced).
void resize_color_mixed(const rResizeEdit& e, uint32_t chosen);
void resize_color_picked(const rResizeEdit& e, uint32_t picked);
int32_t resize_color_edit_gradient(const rResizeEdit& e, int32_t x, int32_t y);
void resize_color_use_gradient(const rResizeEdit& e);
// True: resampled to the output size ("Resize to Output"); false: rendered at it.
void resize_set_method(const rResizeEdit& e, bool resample);

// ---- the filters ----

inline constexpr int32_t cnResizeFilters = 10;
// The filter list's line and caption ("None" ... "Bicubic (slowest)"); a line out of range
// gives code 0 and an empty caption.
uint8_t resize_filter_code(int32_t line);
std::string resize_filter_caption(int32_t line);
// The line of a stored code; an unknown code shows the first line.
int32_t resize_filter_line(uint8_t code);
void resize_set_filter(const rResizeEdit& e, int32_t line);

// "Reset": every resize value back to a fresh record's (df_resize and the watermark layer
// kept), the output size computed again, applied and synced.
void resize_reset(const rResizeEdit& e);
