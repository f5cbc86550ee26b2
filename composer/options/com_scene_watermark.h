// The watermark's field routines, shared by the scene panel's "Watermark" page and the
// watermark options window: each stores one value held to its range, asks the composer for
// the refresh the value needs and syncs the scene profile. While the composer shows the
// final output image a change refits it instead of rendering the composition; a value the
// watermark image is made from (its file, its scale, the image chosen) asks for the image to
// be loaded again. Nothing is asked while the watermark section (df_waterm) is off.
//
//   rWatermarkEdit edit{{commons, composer}, requests};
//   scene_set_watermark_scale(edit, 150);        // "watermark render 100", "sync mark"
//   if (scene_set_watermark_padding_x(edit, kPanelWatermark, 25)) paddY->SetValue(25);
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "composer/options/com_scene_fields.h"

struct rComposition;

// What the watermark editors ask of the composer besides iSceneRequests.
class iWatermarkRequests {
public:
  virtual ~iWatermarkRequests() = default;
  // The "Final Output Image" tab is shown.
  virtual bool OutputView() const = 0;
  virtual void RequestRefit(bool now, int32_t delay_ms) = 0;
  // The watermark image loaded again, then the composition rendered or the output refitted.
  virtual void RequestWatermarkRender(bool now, int32_t delay_ms) = 0;
  virtual void RequestWatermarkRefit(bool now, int32_t delay_ms) = 0;
};

struct rWatermarkEdit {
  rSceneEdit scene;
  iWatermarkRequests& requests;
};

// How the two editors differ: the page's padding spins reach 999, the window's 99.
struct rWatermarkEditor {
  double padding_maximum = 999;
};
inline constexpr rWatermarkEditor kPanelWatermark{999};
inline constexpr rWatermarkEditor kWindowWatermark{99};

// The two refreshes, each only while df_waterm is on: a render (a refit in the output view),
// or the image loaded again first.
void scene_watermark_changed(const rWatermarkEdit& e, int32_t delay_ms = cnSceneRequestDelay);
void scene_watermark_image_changed(const rWatermarkEdit& e, int32_t delay_ms = cnSceneRequestDelay);

// rs_outwtm; always refreshes.
void scene_set_watermark_layer(const rWatermarkEdit& e, bool over_output);
// Text or image (the other goes off); refreshes when a flag changed, the image kind with the
// image loaded again.
void scene_set_watermark_kind(const rWatermarkEdit& e, bool text);
// Each keystroke: stored, a render after 1000 ms when it changed.
void scene_set_watermark_text(const rWatermarkEdit& e, const std::string& text);
// What the font panel or the font dialog gave; refreshes when one of the three changed.
void scene_set_watermark_font(const rWatermarkEdit& e, const std::string& face, int32_t size, uint8_t style);
// After the colour dialog's OK.
void scene_set_watermark_color(const rWatermarkEdit& e, uint32_t argb);
// The typed name as it stands; the image is asked for after 1000 ms unless the name is
// unchanged and names the file the held image was loaded from.
void scene_set_watermark_file(const rWatermarkEdit& e, const std::string& typed);
void scene_set_watermark_opacity_use(const rWatermarkEdit& e, bool on);
void scene_set_watermark_opacity(const rWatermarkEdit& e, double value);
void scene_set_watermark_scale_use(const rWatermarkEdit& e, bool on);
void scene_set_watermark_scale(const rWatermarkEdit& e, double value);
// wm_alvert and wm_alhorz (a row above 4 counts as 4, a column above 2 as 2).
void scene_set_watermark_position(const rWatermarkEdit& e, uint8_t row, uint8_t column);
// The padding is offered unless the watermark sits in the middle of the picture (centre
// column, rows 1 to 3).
bool scene_watermark_padding_offered(uint8_t row, uint8_t column);
// The padding; while wm_diff_y is off the Y padding follows. True when the Y padding took
// the value (show it).
bool scene_set_watermark_padding_x(const rWatermarkEdit& e, const rWatermarkEditor& how, double value);
// Off: the Y padding takes the X one (true: show it).
bool scene_set_watermark_diff_y(const rWatermarkEdit& e, bool on);
void scene_set_watermark_padding_y(const rWatermarkEdit& e, const rWatermarkEditor& how, double value);
// The section's values of a fresh record (df_waterm kept); the Y padding follows the X one.
void scene_reset_watermark(const rWatermarkEdit& e);

// "Embed Watermark Image" checked: the picture of wm_imgfnm held as the embedded one; a
// missing or unreadable file changes nothing. Answers whether it is embedded now.
bool scene_embed_watermark(const rWatermarkEdit& e);
// Un-checked (after a Yes when scene_unembed_asks): the held picture goes; with a file name
// the image is asked from the file again, without one the watermark becomes the text.
void scene_unembed_watermark(const rWatermarkEdit& e);

// The text colour's buttons: the colour and gradient the pop-up, the mixer and the gradient
// editor work on.
struct rColorTarget;
rColorTarget scene_watermark_color_target(rComposition& c);
// What a colour action did: nothing (no sync), a change to find by comparing, or a change.
enum eColorAction : uint8_t { COLOR_ACTION_NONE = 0, COLOR_ACTION_COMPARE = 1, COLOR_ACTION_CHANGED = 2 };
// Runs the action on the text colour; refreshes when it changed the colour or the use of the
// gradient (or says it changed), then syncs.
void scene_watermark_color_action(const rWatermarkEdit& e, const std::function<eColorAction(const rColorTarget&)>& action);

// Where "..." browses from: path_wmfn when it is a folder, else the folder of the current
// file when that exists, else "Images/" of the data folder.
std::string watermark_browse_folder(const std::string& path_wmfn, const std::string& wm_imgfnm,
                                    const std::string& data_folder);
