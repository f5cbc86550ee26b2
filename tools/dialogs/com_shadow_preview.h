// The shadow dialog's preview: the edited shadow under the picture it belongs to (an
// image object's image, or the default shadow's sample picture), or under a rectangle in
// the current shape tool's colours (a magnifier), on the checker pattern, framed.
//
//   draw_shadow_preview(rs, 259, 252, shadow, picture, nullptr);   // the context attached
//
// Plain drawing, without widgets: the dialog's scene (form_set_shadow.h) calls it.
#pragma once

#include <cstdint>
#include <memory>

class cBitmap;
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

// The picture as it lands in the view, kept between renders: scaling a large picture down
// is most of a render, and while the dialog is open only the shadow changes. It is drawn
// once into a transparent bitmap of the view's size (its colours pre-multiplied by alpha,
// as drawing onto a transparent bitmap leaves them) and laid over the view from then on;
// made again when the picture (another object, buffer, size or serial) or the view size
// changes. One cache serves one view.
class cShadowPreviewCache {
public:
  cShadowPreviewCache();
  ~cShadowPreviewCache();
  cShadowPreviewCache(const cShadowPreviewCache&) = delete;
  cShadowPreviewCache& operator=(const cShadowPreviewCache&) = delete;

  // Draws the picture into the box of a view of width x height through the kept bitmap;
  // false when it cannot be kept (the caller then draws the picture itself).
  bool DrawPicture(cRendererSurface& rs, int32_t width, int32_t height, cBitmap* picture, const rShadowPreviewBox& box);
  // Lets the next render make the bitmap again: for a caller that changed the picture's
  // pixels in place without raising its serial.
  void Forget();
  // How often the bitmap was made, for tests.
  int32_t Made() const { return mMade; }

private:
  bool Holds(const cBitmap* picture, int32_t width, int32_t height) const;
  bool Make(int32_t width, int32_t height, cBitmap* picture, const rShadowPreviewBox& box);

  std::unique_ptr<cBitmap> mLayer;  // the covered part of the view, from (mLeft, mTop)
  int32_t mLeft = 0, mTop = 0;
  const cBitmap* mPicture = nullptr;
  uint64_t mBuffer = 0;
  int32_t mSerial = 0, mPictureW = 0, mPictureH = 0, mViewW = 0, mViewH = 0;
  int32_t mMade = 0;
};

// Draws the preview into the attached context. With a picture the shadow is cast by an
// almost transparent rectangle (or its outline) and the picture drawn over it; without one
// the rectangle is drawn in the shape's fill and border and casts the shadow itself. A
// cache, when given, keeps the picture between renders.
void draw_shadow_preview(cRendererSurface& rs, int32_t width, int32_t height, const rShadowAttr& shadow,
                         cBitmap* picture, const rTShapeAttr* shape, cShadowPreviewCache* cache = nullptr);
