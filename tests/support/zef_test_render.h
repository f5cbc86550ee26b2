// Helpers for tests of the drawing context: the fields of a graphics state and of its
// snapshots as named texts (so defaults, resets and copies are compared as tables), and
// pixels read back from a bitmap whatever its channel order.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "framework/raster/zef_bitmaps.h"

struct rGraphicsState;
class cPen;
class cFill;
class cShadow;

namespace zef_test {

using tFields = std::map<std::string, std::string>;

// Every field of the state by name. A colour is "r,g,b,a/own alpha" ("!v" appended when
// its grey level is not that of r, g, b); a list is its count; pointers are "null" or
// "set"; related numbers share one entry ("distortion", "textAlign", "underline", ...).
tFields state_fields(const rGraphicsState& state);
// The fields of a snapshot under the names the state uses for them.
tFields pen_fields(const cPen& pen);
tFields fill_fields(const cFill& fill);
tFields shadow_fields(const cShadow& shadow);

struct rRGBA {
  uint8_t r, g, b, a;
};
// The pixel at (x, y) of a 24- or 32-bit bitmap (alpha 255 for 24 bits).
rRGBA pixel_at(cBitmap& bitmap, int32_t x, int32_t y);

}  // namespace zef_test
