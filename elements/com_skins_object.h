// rSkinObject: the abstract document of a vector tool. It owns the display lists of the
// tool (the tool roots derive from it) and answers the numbers that element values are
// computed against: the document's size and the scale and offset of constants.
//
// Expressions read the geometry through the variables scfx (ScaleX), scfy (ScaleY), scdx
// (Width), scdy (Height) and blen (ValueScale); a constant of a position value is its
// number times ValueScale plus ValueOffset, a constant of a size the number times
// ValueScale. The neutral answers make a constant its own number: ValueScale 1 and
// ValueOffset 0. (A scale of 0 would turn every number written bare in a tool document,
// x1=10 or a radius, into 0, although the writers write every constant bare.)
#pragma once

#include "framework/core/zef_base_error.h"

class rSkinObject : public cException {
  ZEF_KIND(rSkinObject, cException)

public:
  rSkinObject() = default;

  // ---- geometry that values read ----

  // Horizontal and vertical scale factor (expression variables scfx and scfy); 0.
  virtual double ScaleX() const { return 0; }
  virtual double ScaleY() const { return 0; }
  // The document's width and height (scdx and scdy); 0.
  virtual double Width() const { return 0; }
  virtual double Height() const { return 0; }
  // What constants of position values are shifted by; 0.
  virtual double ValueOffset() const { return 0; }
  // What constants of position and size values are multiplied by (blen); 1.
  virtual double ValueScale() const { return 1; }
};
