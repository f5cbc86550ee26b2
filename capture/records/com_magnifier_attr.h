// The settings of the magnifier tool: a lens showing an enlarged part of the captured
// image, with its magnification, shape and rounding, border, glass effect, dilation, the
// filter that enlarges, and a shadow that is on from the start. Kept as the block
//
//   ~[tool_magn <mag_factr = 2.00;...;mag_filtr = KAISER>]
//     ~[gradient@mag_bogrd <...>] ... ~]   the border gradient, when held
//     ~{shadow_attr <...>}                 the lens shadow, when held
//   ~]
//
// by the conventions of com_attr_blocks.h: a block without a shadow entry leaves the lens
// without a shadow, even a fresh record's.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_shadow_attr.h"

class cWriteFlow;
struct rGradient;
struct rTCToken;

struct rTMagnAttr {
  static constexpr std::string_view cnTag = "tool_magn";  // its block

  double mag_factr = 2.0;           // magnification ("Magnification (x)")
  bool mag_usebo = true;            // a lens border
  double mag_borsz = 1.0;           // its width, pixels
  uint32_t mag_boclr = 0xFF5A5A5A;  // its colour, 0xAARRGGBB
  std::unique_ptr<rGradient> mag_bogrd;  // its gradient, or none
  uint8_t mag_shape = LENS_CIRC;    // eLensShape
  double mag_round = 10.0;          // corner rounding, pixels
  uint8_t mag_gleff = GLASS_WLENS;  // eGlassEffect
  double mag_efdil = 1.0;           // dilation
  uint8_t mag_filtr = 12;           // the renderer's eImageFilter that enlarges: Kaiser
  std::unique_ptr<rShadowAttr> shadow;  // the lens shadow: a drop shadow, on, at first

  rTMagnAttr();
  ~rTMagnAttr();
  rTMagnAttr(const rTMagnAttr&) = delete;
  rTMagnAttr& operator=(const rTMagnAttr&) = delete;

  // A new record with the defaults, shadow included.
  static std::unique_ptr<rTMagnAttr> Create();
  // Lets go of the gradient and the shadow.
  void FreeParts();
  // Values of the source, a clone of its gradient (or none) and a copy of its shadow (none
  // where it has none); nothing for no source.
  void Assign(const rTMagnAttr* source);
  // False for none; else values equal (doubles by float_equal) and the shadows alike. The
  // gradient does not count.
  bool Equals(const rTMagnAttr* other) const;
  void Write(cWriteFlow& flow, std::string_view indentation) const;
  bool Read(const rTCToken*& cursor);
};
