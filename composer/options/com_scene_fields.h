// One routine per scene field for every editor of the scene settings (the composer's scene
// panel and the floating option windows): store the value held to its range, compare with
// the old one, ask the composer for the request the section needs, sync the scene profile.
// Where the panel and a window differ the caller passes it (the extra render bits, whether
// a flag must be on before a value renders). The routines touch no widget; the caller shows
// what they report (a held value, a copied height margin).
//
//   rSceneEdit edit{commons, composer};
//   scene_set_border_width(edit, spin->Value());        // 0 stores 1, requests, syncs
//   if (scene_set_margin_x(edit, 30).height_copied) margY->SetValue(30);
#pragma once

#include <cstdint>
#include <string>

class QWidget;
struct rCaptureCommons;
struct rMessageBoxOptions;

// What the scene editors ask of the composer (the composer window implements it; tests
// record the calls).
class iSceneRequests {
public:
  virtual ~iSceneRequests() = default;
  virtual void RequestRender(uint32_t extra, bool now, int32_t delay_ms) = 0;
  virtual void RequestRelayout(bool now, int32_t delay_ms) = 0;
  virtual void RequestBackgroundRender(uint32_t extra, bool now, int32_t delay_ms) = 0;
  // Selects the profile equal to the settings (else stores them in the built-in one); with
  // mark on, a composition holding objects becomes modified.
  virtual void SyncSceneProfile(bool mark_modified) = 0;
};

struct rSceneEdit {
  rCaptureCommons& commons;
  iSceneRequests& composer;
};

// The extra bit that also re-renders the sampling surface magnifiers read.
inline constexpr uint32_t cnRenderSampling = 0x80;
inline constexpr int32_t cnSceneRequestDelay = 100;
inline constexpr int32_t cnSceneFileNameDelay = 1000;

// The value held to [minimum, maximum], truncated toward zero first (the spins' integers).
int32_t scene_int_held(double value, int32_t minimum, int32_t maximum);
double scene_double_held(double value, double minimum, double maximum);

// ---- border ----
void scene_set_border_width(const rSceneEdit& e, double value);
// After the colour dialog's OK.
void scene_set_border_color(const rSceneEdit& e, uint32_t argb);
void scene_set_border_round_use(const rSceneEdit& e, bool on);
void scene_set_border_radius(const rSceneEdit& e, double value);

// ---- margin ----
struct rMarginChange {
  bool height_copied = false;  // mg_margdy took mg_margdx (show it in both spins)
};
// While mg_diffdy is off, mg_margdy := mg_margdx; true when that changed a value or must
// be shown.
bool scene_sync_height_margin(rCaptureCommons& commons);
rMarginChange scene_set_margin_x(const rSceneEdit& e, double value);
rMarginChange scene_set_margin_diff_y(const rSceneEdit& e, bool on);
void scene_set_margin_y(const rSceneEdit& e, double value);
// On: also switches mg_diffdy off and copies the width margin.
rMarginChange scene_set_aspect_use(const rSceneEdit& e, bool on);
void scene_set_aspect(const rSceneEdit& e, uint8_t choice);
struct rRatioChange {
  bool ignored = false;  // 0, empty or not a number: nothing stored, requested or synced
  bool clamped = false;  // show mg_ascust again with two decimals
};
rRatioChange scene_set_custom_ratio(const rSceneEdit& e, const std::string& text);
// mg_ascust as the ratio edit shows it ("1.00").
std::string scene_ratio_text(double ratio);

// ---- reflection ----
void scene_set_reflection_gap(const rSceneEdit& e, double value);
void scene_set_reflection_span(const rSceneEdit& e, double value);

// ---- background ----
// How the background editors differ: the window renders with the sampling bit and asks
// for a background render on every image value; the panel's scale, opacity and offset
// values render only while their own switch is on.
struct rBackgroundEditor {
  uint32_t extra = cnRenderSampling;
  bool value_needs_switch = false;
};
// Both answer the box states after the change (one of the two stays on).
struct rBackgroundFill {
  bool use_color = true;
  bool use_image = false;
};
rBackgroundFill scene_set_background_color_use(const rSceneEdit& e, const rBackgroundEditor& how, bool on);
rBackgroundFill scene_set_background_image_use(const rSceneEdit& e, const rBackgroundEditor& how, bool on);
void scene_set_background_color(const rSceneEdit& e, const rBackgroundEditor& how, uint32_t argb);
void scene_set_background_inside_only(const rSceneEdit& e, const rBackgroundEditor& how, bool on);
// The typed name without trailing blanks; a background render after 1000 ms when it changed
// and names another file than the held image was built from.
void scene_set_background_file(const rSceneEdit& e, const rBackgroundEditor& how, const std::string& typed);
// The same file: equal names, or two names of one existing file (letter case counts).
bool scene_same_image_file(const std::string& a, const std::string& b);
void scene_set_background_placement(const rSceneEdit& e, const rBackgroundEditor& how, uint8_t placement);
enum eBackgroundValue : uint8_t { BACK_SCALE = 0, BACK_OPACITY = 1, BACK_OFFSET_X = 2, BACK_OFFSET_Y = 3 };
void scene_set_background_switch(const rSceneEdit& e, const rBackgroundEditor& how, eBackgroundValue which, bool on);
void scene_set_background_value(const rSceneEdit& e, const rBackgroundEditor& how, eBackgroundValue which,
                                double value);
// Checking "Embed Background Image": the picture of bc_imgfnm is read and held as the
// embedded one (replacing one held before), the profile synced; a missing or unreadable
// file changes nothing. Answers whether the picture is embedded now.
bool scene_embed_background(const rSceneEdit& e);
// Un-checking "Embed Background Image" asks "Discard Image ?" first when the picture could
// not be read again from its file: no name, or a name that is no readable regular file.
bool scene_unembed_asks(const std::string& file_name);
// That question for the embedded picture named ("Background", "Watermark"): Yes and No,
// No the default, centred on owner.
rMessageBoxOptions scene_discard_question(const std::string& picture, QWidget* owner);
// Un-checking it (after a Yes when asked): the embedded picture goes. With a file name the
// picture is asked from the file again (the held one is forgotten); without one the image
// is switched off and the colour back on. Answers the box states.
rBackgroundFill scene_unembed_background(const rSceneEdit& e, const rBackgroundEditor& how);

// ---- the colour buttons of the scene panel ----
// The border and background buttons with their gradients: what the colour pop-up, the
// mixer and the gradient editor did goes through these, which request (border: a render
// with the border on; background: its change action with the background on) only when
// the colour changed or a used gradient went off, and sync the profile.
enum eSceneColor : uint8_t { SCENE_COLOR_BORDER = 0, SCENE_COLOR_BACKGROUND = 1 };
// After the mixer's OK.
void scene_color_mixed(const rSceneEdit& e, const rBackgroundEditor& how, eSceneColor which, uint32_t chosen);
// A palette cell: its red, green and blue with the old alpha.
void scene_color_picked(const rSceneEdit& e, const rBackgroundEditor& how, eSceneColor which, uint32_t picked);
// The gradient editor (gGradientEditorHook) on the button's gradient, made for the call
// when there is none; answers its result (0: no editor, nothing changed or synced).
int32_t scene_color_edit_gradient(const rSceneEdit& e, const rBackgroundEditor& how, eSceneColor which, int32_t x,
                                  int32_t y);
// "Use Gradient": flips a held gradient; nothing without one.
void scene_color_use_gradient(const rSceneEdit& e, const rBackgroundEditor& how, eSceneColor which);

// The placement as the six fill-mode boxes show it: values above 4 show "Center Fill".
uint8_t scene_shown_placement(uint8_t placement);
