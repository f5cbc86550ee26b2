// The scene settings of a composition: how the captured picture is framed before output.
// Seven sections, each with its switch: rotation, margin (with a fixed aspect option),
// background (colour, gradient or image), scene border, reflection, watermark (text and/or
// image) and output resize; and the scene size. The settings, every composition of a
// document and the composition profiles keep it as the block
//
//   ~[composition <df_rotuse = no;df_rangle = 0.00;...;ss_height = 0>]
//     ~[gradient@bc_bckgrd <...>] ... ~]   background, border, watermark text and outer
//     ...                                  border gradients (bo_grad, wm_fgrad,
//                                          rs_brdgrd), each when held
//   ~]
//
// by the conventions of com_attr_blocks.h. bo_rnduse is the one switch written "true" or
// "false"; the two embedded flags are no keys (documents set them) and a Read leaves them.
//
//   settings.AssignWatermark(profile);   // one section of a profile, its switch left alone
//
// rCompositionSwitches keeps the seven switches while the composer's "Clear All" has turned
// them off, to turn the same ones on again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class cWriteFlow;
struct rGradient;
struct rTCToken;

// bc_imgapp: how the background picture fills the scene.
enum eImagePlacement : uint8_t {
  IMG_STRETCH = 0,
  IMG_FILL = 1,
  IMG_TILE = 2,
  IMG_TILE_REFLECT = 3,
  IMG_CENTER = 4,
  IMG_CENTER_FILL = 5,  // and any other value
};
// The placements that draw the picture at its own, scaled size: the two tilings and CENTER.
inline bool placement_scales(int32_t placement) {
  return placement == IMG_TILE || placement == IMG_TILE_REFLECT || placement == IMG_CENTER;
}
// The placements that repeat the picture from an offset.
inline bool placement_tiles(int32_t placement) { return placement == IMG_TILE || placement == IMG_TILE_REFLECT; }

struct rComposition {
  static constexpr std::string_view cnTag = "composition";  // its block

  bool df_rotuse = false;           // rotation section
  double df_rangle = 0.0;           // rotation angle, degrees
  bool df_margin = true;            // margin section
  int32_t mg_margdx = 20;           // margin, pixels
  int32_t mg_margdy = 20;           // margin for the height, pixels
  bool mg_diffdy = false;           // mg_margdy used for the height
  bool mg_aspuse = false;           // a fixed aspect ratio for the margin
  uint8_t mg_aspect = 0;            // which: "_43" 0, "_32" 1, "_169" 2, "_CUSTOM" 3
  double mg_ascust = 1.0;           // the custom ratio (width : 1)
  bool df_backgr = true;            // background section
  uint32_t df_bckclr = 0xFFFFFFFF;  // solid background colour, 0xAARRGGBB
  std::unique_ptr<rGradient> bc_bckgrd;  // background gradient, or none
  bool bc_ibonly = false;           // only the area inside the scene border filled
  bool bc_useclr = true;            // the solid colour used
  bool bc_useimg = false;           // an image used
  std::string bc_imgfnm;            // the background image file
  bool bc_embedded = false;         // the background image kept in the document (no key)
  uint8_t bc_imgapp = 1;            // eImagePlacement: FILL
  bool bc_iscuse = false;           // the image scaled
  int32_t bc_iscale = 100;          // by percent
  bool bc_itruse = false;           // the image translucent
  int32_t bc_imgtrn = 255;          // its opacity
  bool bc_iofuse = false;           // the image offset
  int32_t bc_ioffsx = 0;            // by pixels
  int32_t bc_ioffsy = 0;
  bool df_border = false;           // scene border section
  uint32_t bo_color = 0xFFFF0000;   // border colour
  std::unique_ptr<rGradient> bo_grad;  // border gradient, or none
  int32_t bo_width = 3;             // border width, pixels
  bool bo_rnduse = false;           // rounded corners
  int32_t bo_rndpxs = 20;           // their radius, pixels
  bool df_reflec = true;            // reflection section
  double df_rflgap = 0.0;           // reflection gap, pixels
  int32_t df_rfspan = 50;           // reflection span, percent
  bool df_waterm = true;            // watermark section
  bool wm_txtuse = false;           // a watermark text
  std::string wm_text;              // the text: a short notice at first
  std::string wm_fface = "Arial";   // its font face
  int32_t wm_fsize = 16;            // font size
  uint8_t wm_fattr;                 // sTextStyle: TEXT_BOLD at first
  uint32_t wm_fcolor = 0x64FFFFFF;  // text colour
  std::unique_ptr<rGradient> wm_fgrad;  // text gradient, or none
  bool wm_imguse = true;            // a watermark image
  std::string wm_imgfnm = "Images/ovs300.png";  // the image file
  bool wm_embedded = false;         // the watermark image kept in the document (no key)
  bool wm_itruse = false;           // the image translucent
  int32_t wm_itrans = 255;          // its opacity
  bool wm_iscuse = false;           // the image scaled
  int32_t wm_iscale = 100;          // by percent
  uint8_t wm_alhorz = 2;            // column: "_000" 0 left, "_050" 1, "_100" 2 right
  uint8_t wm_alvert = 4;            // row: "_000" 0 top ... "_100" 4 bottom
  double wm_padd_x = 10.0;          // padding, pixels
  double wm_padd_y = 0.0;           // vertical padding when wm_diff_y is on
  bool wm_diff_y = false;
  bool df_resize = true;            // output resize section
  bool rs_larger = false;           // only the output image resized
  bool rs_preuse = true;            // a predefined size
  int32_t rs_preddx = 640;
  int32_t rs_preddy = 480;
  bool rs_cstuse = false;           // a custom size
  bool rs_cdxuse = true;            // its width used
  int32_t rs_custdx = 640;
  bool rs_cdyuse = false;           // its height used
  int32_t rs_custdy = 480;
  bool rs_scluse = false;           // scaled instead
  int32_t rs_rscale = 100;          // by percent
  uint8_t rs_alhorz;                // eAlign of the picture when the aspect differs:
  uint8_t rs_alvert;                // ALIGN_CENTER both at first
  bool rs_method = true;            // resampled to the output size (else rendered at it)
  uint8_t rs_filter = 12;           // the renderer's eImageFilter: Kaiser
  bool rs_brduse = false;           // an outer border
  int32_t rs_outbrd = 1;            // its width, pixels
  uint32_t rs_brdclr = 0xFF000000;  // its colour
  std::unique_ptr<rGradient> rs_brdgrd;  // its gradient, or none
  bool rs_outwtm = true;            // the watermark over the output image (else the scene)
  bool ss_autosz = true;            // the scene size computed
  int32_t ss_width = 0;             // else this size
  int32_t ss_height = 0;

  rComposition();
  ~rComposition();
  rComposition(const rComposition&) = delete;
  rComposition& operator=(const rComposition&) = delete;

  // A new record with the defaults: no gradients.
  static std::unique_ptr<rComposition> Create();
  // Lets go of the four gradients.
  void FreeParts();
  // All seven section switches off.
  bool IsPlain() const;
  // Turns the seven section switches off and changes nothing else.
  void SwitchAllOff();

  // One section of the source, its switch left alone; nothing for no source. Gradients are
  // cloned (none where the source has none).
  void AssignMargins(const rComposition* source);
  void AssignBackground(const rComposition* source);  // bc_embedded included
  void AssignBorder(const rComposition* source);
  void AssignReflection(const rComposition* source);
  void AssignWatermark(const rComposition* source);   // wm_embedded and rs_outwtm included
  void AssignResize(const rComposition* source);      // rs_outwtm not

  // Every field, the gradients cloned; nothing for no source.
  void Assign(const rComposition* source);
  // False for none; else every field but the gradients equal (texts exactly, doubles by
  // float_equal, the embedded flags included) and EqualsSceneSize.
  bool Equals(const rComposition* other) const;
  // False for none or when one size is computed and the other not; true when both are
  // computed; else the sizes equal.
  bool EqualsSceneSize(const rComposition* other) const;

  void Write(cWriteFlow& flow, std::string_view indentation) const;
  // Lets go of the gradients first, so a block without one leaves none.
  bool Read(const rTCToken*& cursor);
};

struct rCompositionSwitches {
  bool rotation = false;
  bool margin = false;
  bool background = false;
  bool border = false;
  bool reflection = false;
  bool watermark = false;
  bool resize = false;
  bool kept = false;  // the seven hold a composition's switches

  // Takes the composition's seven switches and sets kept; nothing for none.
  void Store(const rComposition* composition);
  // Gives the seven back to the composition and clears kept; nothing for none.
  void Restore(rComposition* composition);
};
