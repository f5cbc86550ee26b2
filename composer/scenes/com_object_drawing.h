// How one object of the composition is drawn: images (with their own reflection), callouts
// with their pointer, body, text and badge, text boxes, shapes and lines. The canvas
// picture and the output image run this same code; the canvas build records hit areas into
// the entry's hit tests and casts shadows only below a zoom of 500 percent, the output build
// records none. Magnifiers and placed tools are drawn by com_tool_drawing, called from here.
//
//   rObjectDrawing d{.rs = &rs, .canvas = true, .zoom = 250, .scene = composition, .font = font};
//   for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) capture_draw_entry(d, *e);
//
// Every entry is drawn in its own box through the object placement; the pointer of a
// callout and a line are drawn before it, in scene coordinates. Hit areas and outline
// shadows are painted in white at alpha 1: the renderer records their coverage or casts
// their shadow, and they stay practically invisible. An entry whose values cannot be drawn
// (a size of 0 or not finite, a far-off point, no attributes, an unknown shape) draws
// nothing of what they concern.
#pragma once

#include <cstdint>
#include <string>

#include "library/model/com_view_zoom.h"

class cFont;
class cRendererSurface;
class cSurfaceBitmap;
struct rCapEntry;
struct rComposition;
struct rTAnnotAttr;
struct rTNumbering;
struct rTTextAttr;
class cBitmap;
class cViewMagnifier;
struct rRectI;

// Where a magnifier takes its sample: a part of the sampling surface, owned by the caller,
// or null.
class cSampleSource {
public:
  virtual cBitmap* CopySamplingArea(double x, double y, double width, double height) = 0;

protected:
  ~cSampleSource() = default;
};

// Practically invisible: the ink of hit passes and outline-shadow passes.
inline constexpr uint32_t cnInvisibleInk = 0x01FFFFFFu;

struct rObjectDrawing {
  cRendererSurface* rs = nullptr;
  bool canvas = false;  // the canvas build: hit tests, shadows limited by the zoom
  double zoom = 100;    // the canvas zoom, percent
  // The scene settings (reflection, background colour); none: no individual reflection.
  const rComposition* scene = nullptr;
  cFont* font = nullptr;  // the scene font the texts are drawn with; none: no texts
  // The drawing pair an image's reflection and fade strip are made on; none: no reflection.
  cSurfaceBitmap* pair_surface = nullptr;
  cRendererSurface* pair_renderer = nullptr;
  // The image filter set after the placement's perspective and rotation (0xFF: none).
  uint8_t place_filter = 0xFF;
  // Where magnifiers without a sample take one; none: they stay without.
  cSampleSource* samples = nullptr;
};

// Draws the entry: its pass in scene coordinates (a callout's pointer, a line), then its
// body through the placement; the transformations are reset afterwards.
void capture_draw_entry(const rObjectDrawing& d, rCapEntry& entry);

// ---- the texts of callouts and text boxes ----
// The edit overlay's outlines draw the texts where the drawing does through these.

// The face, style and size on the font, with the script faces of the entry's text, selected
// on the renderer; false without a font.
bool capture_select_face(cRendererSurface& rs, cFont* font, const rCapEntry& e, const std::string& face,
                         uint8_t style, int32_t size);

// Where a text is rendered, aligned left and top.
struct rTextOrigin {
  double x = 0, y = 0;
};
// The text block's: the box's corner moved by the padding and the shift, and up by the line
// spacing and half the descent of the face selected for it.
rTextOrigin capture_text_block_origin(const rCapEntry& e, const rTAnnotAttr& a, double descent);
rTextOrigin capture_text_block_origin(const rCapEntry& e, const rTTextAttr& a, double descent);
// The badge's number: the badge box's corner moved by the numbering's padding and shift.
rTextOrigin capture_badge_origin(const rCapEntry& e, const rTNumbering& n);

// A reflection's fade strip on an attached 5 x height surface: the colour's alpha 127 over
// the top tenth, fading to 0 at the bottom (only the alpha is ever used).
void capture_paint_fade_strip(cRendererSurface& rs, uint32_t argb, int32_t height);

// Whether the drawing casts shadows.
bool object_shadows_on(const rObjectDrawing& d);

// An image's picture into the box, the best prepared copy first: the reduced copy or the
// display picture without their 2-pixel margins (pre-multiplied), else the source
// picture whole (straight alpha). with_reduced: whether the reduced copy counts.
void capture_draw_picture(cRendererSurface& rs, const rCapEntry& e, double x, double y, double w, double h,
                          bool with_reduced);
// The device box (whole pixels) in which capture_draw_picture, drawing the entry's picture in
// its box on the context as it stands (the transformations of the canvas), leaves every pixel
// opaque whatever lay below: the inner part of an opaque picture placed upright without
// perspective, kept clear of its edges by the filters' reach. False when there is none. The
// context is not changed; the entry notes whether its picture is opaque.
bool capture_picture_cover(const cRendererSurface& rs, rCapEntry& e, rRectI& box);
// An image's shadow, cast by its box (never by the picture): from the outline with
// shd_sfout, else by a box filled with the invisible ink. Nothing without a shadow that is
// drawn; the shadow is reset afterwards.
void capture_draw_image_shadow(cRendererSurface& rs, const rCapEntry& e);

// ---- magnifiers and placed tools (com_object_drawing_tools.cpp) ----
// Drawn after the placement like the other bodies. Placed tools keep their shadows up to
// and including a canvas zoom of 500 percent, one step further than the built-in kinds.

// The MAGN body: hit pass, shadow, the centre of its sample enlarged by mag_factr inside
// the lens, the glass effect and the border. Without a sample (no sampling surface) only
// shadow, glass and border; a factor not above 0 shows no sample.
void capture_draw_magnifier(const rObjectDrawing& d, rCapEntry& entry);
// The placed tool of kinds TOOL_LINE to TOOL_MAGNIF through its view; nothing without a
// tool root or a view of the kind, and a TOOL_MAGNIF of no width or height draws nothing.
void capture_draw_placed_tool(const rObjectDrawing& d, rCapEntry& entry);
// Whether the drawing gives placed tools their shadows.
bool placed_tool_shadows_on(const rObjectDrawing& d);
// Whether a placed tool keeps its proportions: an ellipse, rectangle or shape tool whose
// root answers the proportion query (a circle, a shape kept proportional), a magnifier
// whose lens allows only proportional scaling. Such a tool has no side handles, and a lens
// keeps its aspect on its box.
bool placed_tool_keeps_aspect(rCapEntry& entry);
// How a magnifier view's lens box is mapped onto a box (eViewportAspect): centred with its
// aspect kept when the lens allows only proportional scaling, else stretched.
uint8_t lens_view_aspect(cViewMagnifier& view);
