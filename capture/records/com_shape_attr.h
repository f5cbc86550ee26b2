// The settings of the shape tool (a filled, optionally bordered rectangle, ellipse, polygon
// or star; by default a translucent yellow highlighter box), also the badge behind a
// number (rTNumbering), and of the line tool (a line with optional arrows at its ends).
// Settings, profiles and composition documents keep them as the blocks
//
//   ~[tool_shape <shp_usebo = no;shp_borsz = 2.00;...;shp_bgclr = [255,255,0,100]>]
//     ~{shadow_attr <...>}                 the shadow, when held
//     ~[gradient@shp_bogrd <...>] ... ~]   the border gradient, when held
//     ~[gradient@shp_bggrd <...>] ... ~]   the fill gradient, when held
//   ~]
//   ~[tool_line <pen_width = 2.00;...;pen_toasz = 300>]
//     ~[gradient@pen_grad <...>] ... ~]    the line gradient, when held
//     ~{shadow_attr <...>}                 the shadow, when held
//   ~]
//
// by the conventions of com_attr_blocks.h: Read answers false, changing nothing, for a token
// that does not open its block; else it lets go of the shadow and the gradients, reads the
// keys the block has (the others keep their values) and what it holds, and leaves the
// cursor on the block's close.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_shadow_attr.h"

class cWriteFlow;
struct rGradient;
struct rTCToken;

struct rTShapeAttr {
  static constexpr std::string_view cnTag = "tool_shape";  // its block

  bool shp_usebo = false;           // a border ("Use Shape Border (px)")
  double shp_borsz = 2.0;           // its width, pixels
  uint32_t shp_boclr = 0xFF000000;  // its colour, 0xAARRGGBB
  std::unique_ptr<rGradient> shp_bogrd;  // its gradient, or none
  uint8_t shp_kind = SHAPE_KIND_RECTANGLE;  // eShapeKind
  bool shp_rcorn = false;           // rounded rectangle corners
  double shp_round = 10.0;          // their rounding, pixels
  bool shp_circl = false;           // the ellipse drawn as a circle
  bool shp_small = false;           // circle, polygon and star radius from the smaller side
  double shp_angle = 18.0;          // polygon and star rotation, degrees
  int32_t shp_corns = 5;            // star corners
  int32_t shp_rlong = 100;          // outer star radius, percent of the radius
  int32_t shp_rshrt = 40;           // inner star radius, percent
  int32_t shp_sides = 6;            // polygon sides
  uint32_t shp_bgclr = 0x64FFFF00;  // fill colour
  std::unique_ptr<rGradient> shp_bggrd;  // fill gradient, or none
  std::unique_ptr<rShadowAttr> shadow;

  rTShapeAttr();
  ~rTShapeAttr();
  rTShapeAttr(const rTShapeAttr&) = delete;
  rTShapeAttr& operator=(const rTShapeAttr&) = delete;

  // A new record with the defaults: no gradients, no shadow.
  static std::unique_ptr<rTShapeAttr> Create();
  // Lets go of the gradients and the shadow.
  void FreeParts();
  // Every value of the source, clones of its gradients and a copy of its shadow (none
  // where it has none); nothing for no source.
  void Assign(const rTShapeAttr* source);
  // False for none; else every value equal (the doubles by float_equal) and the shadows
  // alike. Gradients do not count.
  bool Equals(const rTShapeAttr* other) const;
  void Write(cWriteFlow& flow, std::string_view indentation) const;
  bool Read(const rTCToken*& cursor);
};

struct rTLineAttr {
  static constexpr std::string_view cnTag = "tool_line";  // its block

  double pen_width = 2.0;           // line width, pixels
  uint32_t pen_color = 0xFFFF0000;  // line colour
  std::unique_ptr<rGradient> pen_grad;  // line gradient, or none
  bool pen_frarr = true;            // arrow at the start
  bool pen_toarr = false;           // arrow at the end
  int32_t pen_frasz = 300;          // start arrow size, percent
  int32_t pen_toasz = 300;          // end arrow size, percent
  std::unique_ptr<rShadowAttr> shadow;

  rTLineAttr();
  ~rTLineAttr();
  rTLineAttr(const rTLineAttr&) = delete;
  rTLineAttr& operator=(const rTLineAttr&) = delete;

  // As those of rTShapeAttr.
  static std::unique_ptr<rTLineAttr> Create();
  void FreeParts();
  void Assign(const rTLineAttr* source);
  bool Equals(const rTLineAttr* other) const;
  void Write(cWriteFlow& flow, std::string_view indentation) const;
  bool Read(const rTCToken*& cursor);
};
