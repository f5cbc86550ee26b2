// The settings of the annotation tool (a text in a shape joined to the picture by an
// annotation line: an arrow, a speech or thought bubble tail, or an over/under pointer) and
// of the text tool (the same text in an optional shape, without a line). Both have a text
// locale, font, alignment, padding and spacing, the shape's border and fill, a numbering
// badge that is always there and optional shadows. Settings, profiles and composition
// documents keep them as the blocks
//
//   ~[tool_annot <loc_lang = "en";...;cll_kind  = "ARROW";...;shift_y = 0.00>]
//     ~[numbering <...>] ... ~]               the badge, always
//     ~[gradient@txt_grad <...>] ... ~]       text, border, fill, line-body and line
//     ...                                     gradients (shp_bogrd, shp_bggrd, cll_bggrd,
//                                             pen_grad), each when held
//     ~{shadow_attr@text <...>}               text, shape and line shadows (@shape,
//     ...                                     @arrow), each when held
//   ~]
//   ~[tool_text <...;shp_using = yes;...>] ... ~]   the same without the line's keys, its
//                                                   two gradients and the @arrow shadow
//
// by the conventions of com_attr_blocks.h: Read answers false, changing nothing, for a token
// that does not open its block; else it lets go of the shadows and gradients, reads the
// keys the block has (a missing one keeps its value: a fresh record's locale is the
// system's) and what it holds, and leaves the cursor on the block's close. The text and
// shape keys have the same names, kinds and meanings in both records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_numbering_attr.h"
#include "capture/records/com_shadow_attr.h"

class cWriteFlow;
struct rGradient;
struct rTCToken;

struct rTAnnotAttr {
  static constexpr std::string_view cnTag = "tool_annot";  // its block

  std::string loc_lang;             // text locale: language, the system's at first
  std::string loc_cntr;             // country, the system's at first
  std::string loc_vrnt;             // variant
  std::string txt_fface = "Arial";  // font face
  int32_t txt_fsize = 12;           // font size
  uint8_t txt_fattr = 0;            // sTextStyle
  uint32_t txt_color = 0xFF000000;  // text colour, 0xAARRGGBB
  std::unique_ptr<rGradient> txt_grad;  // text gradient, or none
  uint8_t txt_align;                // eAlign: ALIGN_CENTER at first
  double txt_padng = 10.0;          // padding, pixels
  double txt_spcng = 5.0;           // spacing, pixels
  bool txt_singl = false;           // the text gradient spans the text as a whole
  bool txt_jnumb = false;           // only the numbering badge is shown
  bool shp_usebo = true;            // a shape border
  double shp_borsz = 2.0;           // its width, pixels
  uint32_t shp_boclr = 0xFFFF0000;  // its colour
  std::unique_ptr<rGradient> shp_bogrd;  // its gradient, or none
  uint8_t shp_kind = SHAPE_KIND_RECTANGLE;  // eShapeKind
  bool shp_rcorn = true;            // rounded rectangle corners
  double shp_round = 10.0;          // their rounding, pixels
  bool shp_circl = false;           // the ellipse drawn as a circle
  bool shp_small = false;           // radius from the smaller side of the box
  double shp_angle = 18.0;          // polygon and star rotation, degrees
  int32_t shp_corns = 5;            // star corners
  int32_t shp_rlong = 100;          // outer star radius, percent
  int32_t shp_rshrt = 40;           // inner star radius, percent
  int32_t shp_sides = 6;            // polygon sides
  uint32_t shp_bgclr = 0xFFFFFFFF;  // fill colour
  std::unique_ptr<rGradient> shp_bggrd;  // fill gradient, or none
  uint8_t cll_kind = CALLOUT_ARROW; // eCalloutKind
  bool cll_bouse = true;            // the line's body outlined with the line pen
  uint32_t cll_bgclr = 0xFFFFFFFF;  // fill colour of the line's body
  std::unique_ptr<rGradient> cll_bggrd;  // its gradient, or none
  double cll_rwide = 15.0;          // right widening, pixels
  double cll_lwide = 15.0;          // left widening, pixels
  double cll_curve = 0.0;           // the line's curve
  double cll_radfr = 5.0;           // radius at the start
  double cll_radto = 25.0;          // radius at the end
  double cll_mingp = 5.0;           // minimal gap
  bool cll_lcomb = false;           // the line combined with a cloud shape
  bool cll_ltran = false;           // the line in 3D perspective
  double cll_toshx = 0.0;           // shift of the line's target point
  double cll_toshy = 0.0;
  double pen_width = 2.0;           // line width, pixels
  uint32_t pen_color = 0xFFFF0000;  // line colour
  std::unique_ptr<rGradient> pen_grad;  // line gradient, or none
  bool pen_frarr = true;            // the arrow drawn
  int32_t pen_arrsz = 300;          // arrow size, percent
  double shift_x = 0.0;             // text shift, pixels
  double shift_y = 0.0;
  rTNumbering numbering;            // the badge
  std::unique_ptr<rShadowAttr> text_shadow;   // shadows of the text, the shape and the
  std::unique_ptr<rShadowAttr> shape_shadow;  // line, each or none
  std::unique_ptr<rShadowAttr> arrow_shadow;

  rTAnnotAttr();
  ~rTAnnotAttr();
  rTAnnotAttr(const rTAnnotAttr&) = delete;
  rTAnnotAttr& operator=(const rTAnnotAttr&) = delete;

  // A new record with the defaults: the system's locale, a default badge, no gradients and
  // no shadows.
  static std::unique_ptr<rTAnnotAttr> Create();
  // Lets go of the gradients, the shadows and the badge's parts.
  void FreeParts();
  // Texts and values of the source, clones of its gradients (none where it has none), its
  // badge by rTNumbering::Assign and its shadows copied; nothing for no source.
  void Assign(const rTAnnotAttr* source);
  // False for none; else texts exactly, values (doubles by float_equal, the shifts
  // included), badges and shadows alike. Gradients do not count.
  bool Equals(const rTAnnotAttr* other) const;
  void Write(cWriteFlow& flow, std::string_view indentation) const;
  bool Read(const rTCToken*& cursor);
};

struct rTTextAttr {
  static constexpr std::string_view cnTag = "tool_text";  // its block

  std::string loc_lang;             // as those of rTAnnotAttr
  std::string loc_cntr;
  std::string loc_vrnt;
  std::string txt_fface = "Arial";
  int32_t txt_fsize = 12;
  uint8_t txt_fattr = 0;
  uint32_t txt_color = 0xFF000000;
  std::unique_ptr<rGradient> txt_grad;
  uint8_t txt_align;
  double txt_padng = 10.0;
  double txt_spcng = 5.0;
  bool txt_singl = false;
  bool txt_jnumb = false;
  bool shp_using = true;            // the text drawn inside a shape
  bool shp_usebo = true;
  double shp_borsz = 2.0;
  uint32_t shp_boclr = 0xFFFF0000;
  std::unique_ptr<rGradient> shp_bogrd;
  uint8_t shp_kind = SHAPE_KIND_RECTANGLE;
  bool shp_rcorn = false;           // square corners at first, unlike the annotation's
  double shp_round = 10.0;
  bool shp_circl = false;
  bool shp_small = false;
  double shp_angle = 18.0;
  int32_t shp_corns = 5;
  int32_t shp_rlong = 100;
  int32_t shp_rshrt = 40;
  int32_t shp_sides = 6;
  uint32_t shp_bgclr = 0xFFFFFFFF;
  std::unique_ptr<rGradient> shp_bggrd;
  double shift_x = 0.0;             // text shift: kept and written, never compared
  double shift_y = 0.0;
  rTNumbering numbering;
  std::unique_ptr<rShadowAttr> text_shadow;
  std::unique_ptr<rShadowAttr> shape_shadow;

  rTTextAttr();
  ~rTTextAttr();
  rTTextAttr(const rTTextAttr&) = delete;
  rTTextAttr& operator=(const rTTextAttr&) = delete;

  // As those of rTAnnotAttr, except that Equals leaves the shifts out.
  static std::unique_ptr<rTTextAttr> Create();
  void FreeParts();
  void Assign(const rTTextAttr* source);
  bool Equals(const rTTextAttr* other) const;
  void Write(cWriteFlow& flow, std::string_view indentation) const;
  bool Read(const rTCToken*& cursor);
};
