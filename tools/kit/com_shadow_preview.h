// The shadow dialog's preview: the edited shadow under the picture it belongs to (an
// image object's image, or the default shadow's sample picture), or under a rectangle in
// the current shape tool's colours (a magnifier), on the checker pattern, framed.
//
//   draw_shadow_preview(rs, 259, 252, shadow, picture, nullptr);   // the context attached
//
// Plain drawing, without widgets: the dialog's scene (form_set_shadow.h) calls it.
#pragma once

#include <cstdint>

class cBitmap;
class cKeptLayer;
class cRendererSurface;
struct rShadowAttr;
struct rTShapeAttr;

// Where the picture goes in a view of width x height: centred at its own size, or, when
// that leaves less than 20 px around it, fitted into the view less 20 px keeping its
// aspect (fitted: drawn at (0, 0) through the mapping of (0, 0, width, height) onto
// (20, 20, view width - 20, view height - 20)).
struct rShadowPreviewBox {
  double x = 0, y = 0, width = 0, height = 0;
  bool fitted = false;
};
// Without a picture its size follows the shadow: 0.8 of the view with the shadow off, 0.5
// for a 3D shadow, 0.6 for every other kind (drop, zoom, and kinds no dialog sets).
rShadowPreviewBox shadow_preview_box(int32_t view_width, int32_t view_height, const cBitmap* picture,
                                     const rShadowAttr& shadow);

// Draws the preview into the attached context. With a picture the shadow is cast by an
// almost transparent rectangle (or its outline) and the picture drawn over it; without one
// the rectangle is drawn in the shape's fill and border and casts the shadow itself.
// kept, when given, keeps the picture as it lands in the view between renders (scaling a
// large picture down is most of a render, and while the dialog is open only the shadow
// changes); it is made again when the picture or the view size changes.
void draw_shadow_preview(cRendererSurface& rs, int32_t width, int32_t height, const rShadowAttr& shadow,
                         cBitmap* picture, const rTShapeAttr* shape, cKeptLayer* kept = nullptr);
