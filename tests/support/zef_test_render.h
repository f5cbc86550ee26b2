// Helpers for tests of the drawing context: the fields of a graphics state and of its
// snapshots as named texts (so defaults, resets and copies are compared as tables), pixels
// read back from a bitmap whatever its channel order, a context on a bitmap of its own, and
// the colours, rectangles and quadrilateral the drawing tests share.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "framework/core/zef_2D.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "support/zef_test_image.h"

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

// Colours as the context takes them: red in the lowest byte, alpha in the highest.
constexpr uint32_t cnRed = 0xFF0000FFu;
constexpr uint32_t cnGreen = 0xFF00FF00u;
constexpr uint32_t cnBlue = 0xFFFF0000u;

struct rRGBA {
  uint8_t r, g, b, a;
};
// "r,g,b,a", for failure messages.
inline std::ostream& operator<<(std::ostream& out, const rRGBA& p) {
  return out << int(p.r) << ',' << int(p.g) << ',' << int(p.b) << ',' << int(p.a);
}
// The pixel at (x, y) of a 24- or 32-bit bitmap (alpha 255 for 24 bits).
rRGBA pixel_at(cBitmap& bitmap, int32_t x, int32_t y);

// Every byte of a hit test's mask as its readers see it, row by row (those no drawing
// wrote as 0), read without writing the mask; none while it is invalid.
std::vector<uint8_t> mask_bytes(const rCoverageMask& mask);

// A quadrilateral that a 100 x 100 square is seen as in perspective.
constexpr double cnQuad[8] = {10, 20, 130, 0, 150, 140, 0, 110};

// A rectangle from its corners.
inline rRectD rect_d(double x1, double y1, double x2, double y2) {
  rRectD r{};
  r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2;
  return r;
}

// A closed rectangle from (x1, y1) round to (x2, y2) added to a path of AGG's form or to the
// renderer's own (cPath), through the path's own calls.
template <class Path>
void add_square(Path& path, double x1, double y1, double x2, double y2) {
  const double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
  constexpr bool aggs = requires { path.move_to(0.0, 0.0); };
  for (int i = 0; i < 4; ++i) {
    if constexpr (aggs) {
      i == 0 ? path.move_to(xs[i], ys[i]) : path.line_to(xs[i], ys[i]);
    } else {
      i == 0 ? path.MoveTo(xs[i], ys[i]) : path.LineTo(xs[i], ys[i]);
    }
  }
  if constexpr (aggs) {
    path.close_polygon();
  } else {
    path.ClosePolygon();
  }
}

// A drawing context attached to a bitmap of its own, every pixel one colour (opaque white
// unless told), with the state of a fresh context.
struct rCanvas {
  rCanvas(int32_t width, int32_t height, int32_t selector = bmf_32BGRA, uint32_t argb = 0xFFFFFFFFu);
  rRGBA At(int32_t x, int32_t y) { return pixel_at(*bitmap, x, y); }
  // Whether the pixel is white; whether it is the colour (red in the low byte), alpha aside.
  bool IsWhite(int32_t x, int32_t y);
  bool Is(int32_t x, int32_t y, uint32_t rgba);
  // Every pixel as R, G, B, A bytes, row by row.
  std::vector<uint8_t> Pixels();
  // How many pixels are not white.
  int32_t ChangedPixels();
  // Whether the pixel is dark (a black pen or text passed there); how many are.
  bool Inked(int32_t x, int32_t y) { return At(x, y).r < 128; }
  int32_t Ink();
  // Whether every channel but alpha of every pixel is within the tolerance of the other's.
  bool Same(rCanvas& other, int tolerance = 2);

  BitmapPtr bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
};

// Covers of a span in patterns around a blend's steps of `step` pixels (whole steps full or
// zero, or one short of that; at half with one just below; runs of four; mixed), for tests of
// span blends against AGG's per-pixel ones.
struct rCoverPattern {
  const char* name;
  uint8_t (*cover)(unsigned i, unsigned step);
};
inline constexpr rCoverPattern cnCoverPatterns[] = {
    {"all full", [](unsigned, unsigned) { return uint8_t(255); }},
    {"all zero", [](unsigned, unsigned) { return uint8_t(0); }},
    {"steps full and partial", [](unsigned i, unsigned step) { return uint8_t((i / step) % 2 ? 255 : 17 + i); }},
    {"steps full and zero", [](unsigned i, unsigned step) { return uint8_t((i / step) % 2 ? 0 : 255); }},
    {"a step full but its last", [](unsigned i, unsigned step) { return uint8_t(i % step == step - 1 ? 254 : 255); }},
    {"a step zero but its last", [](unsigned i, unsigned step) { return uint8_t(i % step == step - 1 ? 1 : 0); }},
    {"a step at half but its last just below",
     [](unsigned i, unsigned step) { return uint8_t(i % step == step - 1 ? 127 : 128); }},
    {"three full, one not", [](unsigned i, unsigned) { return uint8_t(i % 4 == 3 ? 254 : 255); }},
    {"full but one zero", [](unsigned i, unsigned) { return uint8_t(i == 5 ? 0 : 255); }},
    {"fours full and partial", [](unsigned i, unsigned) { return uint8_t(i % 8 < 4 ? 255 : 200); }},
    {"mixed", [](unsigned i, unsigned) { return uint8_t(i * 37 + 11); }},
};

// The surface formats and accessors a blend through cPixelAccess is checked in: every
// format plainly, some pre-multiplied, and the compositing accessor under a few of its
// operations (mode: the operation, for ACCESSOR_COMPOSE only).
struct rAccessorKind {
  int32_t selector;
  int32_t accessor;
  uint8_t mode;
};
inline constexpr rAccessorKind cnAccessorKinds[] = {
    {bmf_24RGB, ACCESSOR_PLAIN, 0},
    {bmf_24BGR, ACCESSOR_PLAIN, 0},
    {bmf_32RGBA, ACCESSOR_PLAIN, 0},
    {bmf_32BGRA, ACCESSOR_PLAIN, 0},
    {bmf_32ARGB, ACCESSOR_PLAIN, 0},
    {bmf_32ABGR, ACCESSOR_PLAIN, 0},
    {bmf_24RGB, ACCESSOR_PRE, 0},
    {bmf_32BGRA, ACCESSOR_PRE, 0},
    {bmf_32ABGR, ACCESSOR_PRE, 0},
    {bmf_32BGRA, ACCESSOR_COMPOSE, COMPOSITION_SRC_OVER},
    {bmf_32RGBA, ACCESSOR_COMPOSE, COMPOSITION_SRC},
    {bmf_32ARGB, ACCESSOR_COMPOSE, COMPOSITION_CLEAR},
    {bmf_32ABGR, ACCESSOR_COMPOSE, COMPOSITION_XOR},
    {bmf_32BGRA, ACCESSOR_COMPOSE, COMPOSITION_DIFFERENCE},
};

// Pixels of every value in every channel, alpha included (for bitmap_of).
inline uint32_t busy_pixel(int32_t x, int32_t y) {
  const uint32_t v = uint32_t(x * 37 + y * 101) * 2654435761u;
  return color_rgba(uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24), uint8_t(v >> 3));
}

}  // namespace zef_test
