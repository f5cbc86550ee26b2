// What the composer's scene panel shows for the scene settings: each sheet's values,
// choices and enabling, the scene-size group and the "Clear All" button, as plain answers
// the window copies into its controls. A stored record may hold any value (a document or
// profile from elsewhere): every enumeration falls back to its last choice, nothing divides.
//
//   rMarginSheet m = scene_margin_sheet(commons.composition);  // may copy mg_margdx
//   margY->setEnabled(m.height_enabled);
//   rClearAllButton b = clear_all_button(commons.composition, mRevert);
//
// Two fills change the settings, as the panel always did: while "Different" is off the
// height margin and the watermark's Y padding take the width's value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct rComposition;
class cPredSz;

// ---- the enumerations as the controls show them ----

// mg_aspect: 0 "4:3 (1.33:1)", 1 "3:2 (1.50:1)", 2 "16:9 (1.78:1)", any other 3 "Custom".
uint8_t scene_shown_aspect(uint8_t aspect);
const char* scene_aspect_caption(uint8_t aspect);
// bc_imgapp's caption ("Stretch" ... any other value "Center Fill").
const char* scene_placement_caption(uint8_t placement);
// The alignment boxes' index: "Left"/"Top" 0, "Center"/"Middle" 1 (ALIGN_CENTER), any other 2.
int32_t scene_align_index(uint8_t align, bool vertical);
// The format radios: "JPEG" 0, "PNG" 1, "JNG" 2, any other code "BMP" 3.
int32_t scene_format_radio(uint8_t format);
// The name-kind radios: "Incremental" 0, "Direct" 1, any other "Auto" 2.
int32_t scene_name_kind_radio(uint8_t kind);
// The watermark position grid: row wm_alvert (0..4) by column wm_alhorz (0..2), index
// row * 3 + column; -1 (no box checked) for a value beyond the grid.
int32_t scene_watermark_cell(uint8_t vertical, uint8_t horizontal);

// ---- the sheets ----

struct rMarginSheet {
  bool height_enabled = false;   // margY: with mg_diffdy
  bool diff_enabled = false;     // "Different Margin for Height (px)": without mg_aspuse
  bool aspects_enabled = false;  // the four aspect radios: with mg_aspuse
  bool ratio_enabled = false;    // margARVal and ": 1": with mg_aspuse on the custom ratio
  uint8_t aspect = 0;            // the radio checked
  std::string ratio_text;        // mg_ascust with two decimals
  bool height_copied = false;    // mg_margdy took mg_margdx
};
rMarginSheet scene_margin_sheet(rComposition& c);

struct rBackgroundSheet {
  bool color_enabled = false;    // backSolClr: with bc_useclr
  bool name_enabled = false;     // backImgFN: with the image, not embedded
  bool name_shown = false;       // it shows bc_imgfnm (else it is empty)
  bool image_enabled = false;    // the fill radios, "Image Transparency" with its spin, "Embed"
  bool scale_enabled = false;    // "Image Scale (%)" and backScale: Tile, Tile Reflect, Center
  bool offset_enabled = false;   // "Tile Offset X:Y (px)": Tile, Tile Reflect
  uint8_t placement = 0;         // the fill radio checked (0..5)
};
rBackgroundSheet scene_background_sheet(const rComposition& c);

struct rWatermarkSheet {
  bool over_output = false;      // "Watermark over Output Image" (else "... Composition")
  bool text_enabled = false;     // wmrkText, "Font", wmrkTextClr
  bool name_enabled = false;     // wmrkImgFN: with the image, not embedded
  bool name_shown = false;
  bool image_enabled = false;    // "Image Transparency", "Image Scale (%)", "Embed"
  bool opacity_enabled = false;  // wmrkTransp: also with wm_itruse
  bool scale_enabled = false;    // wmrkScale: also with wm_iscuse
  bool padd_y_enabled = false;   // wmrkPaddY: with wm_diff_y
  int32_t cell = -1;             // scene_watermark_cell
  bool padd_y_copied = false;    // wm_padd_y took wm_padd_x
};
rWatermarkSheet scene_watermark_sheet(rComposition& c);

struct rResizeSheet {
  bool preset_enabled = false;   // the predefined-size box
  bool custom_enabled = false;   // "Width (X)" and "Height (Y)"
  bool width_enabled = false;    // reszCWidth with its "px"
  bool height_enabled = false;   // reszCHeight with its "px"
  bool scale_enabled = false;    // reszScale
  bool border_enabled = false;   // reszOutBorder and reszOutBClr
  bool filter_enabled = false;   // with rs_method
  int32_t align_x = 2, align_y = 2;
  int32_t filter = 0;            // the filter box's entry
};
rResizeSheet scene_resize_sheet(const rComposition& c);

// A predefined size as its box entry: "640 x 480  (4:3 VGA)", "80 x 60  (4:3)", a size
// without a known ratio alone, a 0 x 0 entry its caption as it is.
std::string scene_preset_entry(int32_t width, int32_t height, std::string_view caption);
// The entry of the last preset of the size; 0 when none is (or the size is 0 x 0).
int32_t scene_preset_index(const cPredSz& presets, int32_t width, int32_t height);

// ---- the scene size and "Clear All" ----

struct rSceneSizeGroup {
  bool automatic = false;        // "Autocompute Scene Size " checked
  bool box_enabled = false;      // only while the composition holds objects
  bool edits_enabled = false;    // the two spins with "Width", "Height"
  std::string width, height;     // empty while computed
};
rSceneSizeGroup scene_size_group(const rComposition& c, bool has_objects);

struct rClearAllButton {
  bool enabled = false;
  const char* caption = "Clear All";  // or "Revert"
};
// revert: "Clear All" switched the sections off and keeps the old ones.
rClearAllButton clear_all_button(const rComposition& c, bool revert);

// ---- the scene profiles ----

// What a scene profile stores of the settings, copied into form: every field but the two
// embedded flags (documents set those; a profile never holds a picture), so settings with
// an embedded picture still match the profile they came from instead of "<Last>".
void scene_profile_form(const rComposition& settings, rComposition& form);

// ---- navigation ----

// The pages of the panel's page stack, chosen by three tab rows: "Scene" and "Rotation &&
// Reflection" (pages 0, 1), "Background", "Margin", "Border" (2..4), "Watermark" and
// "Resizing" (5, 6).
inline constexpr int32_t cnScenePages = 7;
struct rSceneTabs {
  int32_t row[3] = {-1, -1, -1};  // the item each row marks; -1 none
  int32_t page = 0;               // the page shown (a page beyond the stack shows 0)
};
rSceneTabs scene_tabs(int32_t page);
// The pixels a wheel turn moves a page's scroll box: the delta / 3 truncated toward zero,
// up for a positive delta (40 for a notch of 120).
int32_t scene_wheel_pixels(int32_t angle_delta);
