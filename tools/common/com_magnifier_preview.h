// The live sample of the magnifier tool: a lens over a picture, drawn on a canvas pattern
// by the magnifier's settings dialog (over the object's image, or a generated checker) and
// by the composer's tool hint (pattern 5, no image).
//
//   rMagnifierSlots slots;                          // kept between renders by the caller
//   draw_magnifier_preview(rs, font, 300, 250, attributes, CANVAS_PATTERN_CHECKER, sample, slots);
//
// The first render fixes the lens: over a sample image, the whole image, centred; without
// one, a checker picture of the view less 32 pixels a side at (32, 32), made once and kept
// in the slots. A lens that leaves less than 30 pixels to the view's edges is scaled into
// it with 30-pixel margins, centred, and its position stays (0.01, 0.01) from then on. The
// lens shows the centre of the picture enlarged by the factor, then the glass effect, the
// border and the view's one-pixel frame.
//
// Any record draws: a factor not above 0 or not finite shows no picture; glass stops whose
// offsets fall outside 0..1 are left out; a lens of no width or height draws nothing but
// the pattern and the frame. When the checker picture cannot be made, the lens shows no
// picture and the next render tries again. Nothing is reported.
//
// The magnified picture is kept in the slots as it lands in the view (resampling it is
// most of a render): a render that changes only the shadow, glass, border or colours lays
// the kept one over the view; another picture, view size, lens, factor, filter, shape or
// rounding makes it again.
#pragma once

#include <cstdint>
#include <memory>

class cBitmap;
class cFont;
class cKeptLayer;
class cPath;
class cRendererSurface;
struct rTMagnAttr;

struct rMagnifierSlots {
  std::unique_ptr<cBitmap> generated;  // the checker picture, when one was made
  cBitmap* current = nullptr;          // the picture under the lens: the sample or the generated
  double x = 0, y = 0;                 // the lens position
  double w = 0, h = 0;                 // the lens size
  std::unique_ptr<cKeptLayer> kept;    // the magnified picture as last drawn
  bool keep = true;                    // false: the picture is magnified afresh every render

  rMagnifierSlots();
  ~rMagnifierSlots();
  rMagnifierSlots(const rMagnifierSlots&) = delete;
  rMagnifierSlots& operator=(const rMagnifierSlots&) = delete;
};

// The context is attached to a view of width x height pixels; pattern is a canvas pattern
// code (eCanvasPattern); the sample, when given, stays the caller's.
void draw_magnifier_preview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height,
                            const rTMagnAttr& attributes, uint8_t pattern, cBitmap* sample, rMagnifierSlots& slots);

// ---- the lens pieces the composition's magnifier objects draw with too ----

// The lens outline with its box at the origin: the rectangle, the rounded rectangle of
// radius mag_round (held to half the shorter side), or for CIRC and any other shape the
// ellipse inscribed in the box.
void magnifier_lens_outline(cPath& path, const rTMagnAttr& a, double w, double h);
// What the lens enlarges: a picture of straight alpha laid over what lies below (a preview's
// sample), or the scene's own pixels below the lens, which take the lens's place
// (views/com_lens_sample.h).
enum class eLensSample : uint8_t { picture, scene };
// The source rectangle r (x, y, width, height in the picture's pixels) stretched over the
// lens at (x, y): through the filter mag_filtr, or with mag_filtr 0 by nearest pixels.
// Nothing for an empty rectangle or a closed picture.
void magnifier_draw_part(cRendererSurface& rs, const rTMagnAttr& a, cBitmap* picture, cPath& lens, double x, double y,
                         const int32_t r[4], eLensSample sample = eLensSample::picture);
// The lens's shadow (outline or filled, in invisible ink), when the record has one.
void magnifier_draw_shadow(cRendererSurface& rs, const rTMagnAttr& a, cPath& lens, double x, double y);
// The glass effect (WLENS or DEEP) over the lens; nothing for NONE. Stops that the
// dilation puts outside 0..1 are left out; DEEP never divides by a dilation not above 0.
void magnifier_draw_glass(cRendererSurface& rs, const rTMagnAttr& a, cPath& lens, double x, double y);
// The border, when mag_usebo is on: width mag_borsz, its gradient in use or mag_boclr.
void magnifier_draw_border(cRendererSurface& rs, const rTMagnAttr& a, cPath& lens, double x, double y);
