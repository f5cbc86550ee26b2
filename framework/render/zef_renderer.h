// The drawing context: what every control, scene, element and exporter draws with.
//
//   cSurfaceBitmap surface;
//   surface.Bind(bitmap, true);
//   cRendererSurface rs;              // made once, kept across drawing passes
//   if (!rs.Attach(&surface)) ...     // its log says why (code 279)
//   rs.Translate(10, 0);
//   rs.Scale(2, 2);                   // x maps to (x + 10) x 2
//   rs.ClipToEllipse(50, 50, 40, 40);
//   ... draw ...
//   rs.Detach();                      // composes the clip layer back
//
// A context is attached to a surface for one drawing pass. Attach resets the whole
// graphics state (zef_graphics_state.h), so nothing set before it survives; Detach writes
// back what clipping held and unbinds a bitmap surface (an RGBA surface stays bound).
//
// Transformations: user space maps to the device through the transformation list (affine
// entries, and the perspective and other kinds, each in list order) and then the world
// matrix. Consecutive affine changes multiply into the last list entry, each acting after
// what is already there; after a perspective a new affine entry begins. The inverse walks
// the world matrix back, then the entries from the last to the first, so it inverts the
// forward mapping for any list. Clip shapes are placed by the viewports (the state matrix)
// and the world matrix only.
//
// Clipping works with a layer: a clip shape switches clipping on; the next drawing copies
// the surface into a layer buffer and renders every clip shape into an 8-bit mask; drawing
// then goes into the layer, and the layer is written back through the mask when the clip
// changes or ends. So only what lies inside the union of the shapes reaches the surface,
// with anti-aliased edges. The buffers are kept while the surfaces attached later are not
// larger.
//
// The context is not thread-safe: each drawing thread uses its own.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_agg_forward.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/zef_graphics_state.h"
#include "framework/render/zef_vertex_source.h"

class cBitmap;
class cHitTest;
class cSVG;
class cPath;
struct rImageResources;
struct rRendererPipeline;
class cSurface;
class cTransformations;
struct rRowSpans;

// The interpolation of bitmap drawing. Other values are kept as given and sample as 0.
enum eImageFilter : uint8_t {
  IMAGE_FILTER_BILINEAR = 0,
  IMAGE_FILTER_BILINEAR_ONLY = 1,  // bilinear even when shrinking
  IMAGE_FILTER_HANNING = 2,
  IMAGE_FILTER_HERMITE = 3,
  IMAGE_FILTER_QUADRIC = 4,
  IMAGE_FILTER_BICUBIC = 5,
  IMAGE_FILTER_CATROM = 6,
  IMAGE_FILTER_SPLINE16 = 7,
  IMAGE_FILTER_SPLINE36 = 8,
  IMAGE_FILTER_BLACKMAN = 9,
  IMAGE_FILTER_LANCZOS = 10,
  IMAGE_FILTER_HAMMING = 11,
  IMAGE_FILTER_KAISER = 12,
  IMAGE_FILTER_MITCHELL = 13,
  IMAGE_FILTER_GAUSSIAN = 14,
  IMAGE_FILTER_BESSEL = 15,
  IMAGE_FILTER_SINC = 16,
};

// How the last image was sampled (for tests and diagnostics).
enum eImageSampler : uint8_t {
  IMAGE_SAMPLER_NONE = 0,  // nothing was drawn
  IMAGE_SAMPLER_NEAREST = 1,
  IMAGE_SAMPLER_BILINEAR = 2,
  IMAGE_SAMPLER_RESAMPLE = 3,    // the filter kernel over every source pixel under one (shrinking)
  IMAGE_SAMPLER_FILTER_2X2 = 4,  // a kernel of diameter 2
  IMAGE_SAMPLER_FILTER = 5,      // any other kernel
};

// The approximation scale as the pipeline takes it: a value that is not a positive finite
// number becomes 1. (Curves and ellipses bound their own work whatever the scale.)
double approximation_scale_valid(double scale);

class cRendererSurface : public cException {
public:
  // Not attached, the state at its defaults, the pipeline built.
  cRendererSurface();
  ~cRendererSurface() override;
  cRendererSurface(const cRendererSurface&) = delete;
  cRendererSurface& operator=(const cRendererSurface&) = delete;

  // ---- attach and detach ----

  // Attaches a bound surface and resets the whole state. False, and not attached, with
  // code 279 in the log: a null surface "{surface=NIL}", an object that is no cSurface
  // "{not surface.Identify(id_cSurface )}", a surface not bound "{not surface.IsAssigned}".
  bool Attach(cBase* surface);
  // Composes a pending clip layer, switches clipping off (the entries stay until the next
  // Attach) and unbinds the surface.
  void Detach();
  bool IsAttached() const { return mAttached; }
  cSurface* Surface() const { return mSurface; }
  // (0, 0, width, height) of the attached surface.
  const rRectD& VisibleArea() const { return mVisible; }

  // The device clip box: the whole surface unless one was set. ApplyClipBox sets it to the
  // surface when none was set and hands it to the rasterisers; RestoreClipBox hands it to
  // the drawing rasterisers again after a painter used another box.
  void ApplyClipBox();
  void RestoreClipBox();
  const rRectI& DeviceClip() const { return mDeviceClip; }

  // Every pixel of the surface becomes the colour (R in the lowest byte, A in the
  // highest), through the composition mode; neither clipping nor the device clip box
  // applies. Nothing while detached.
  void FillSurface(uint32_t rgba);

  rGraphicsState& State() { return mState; }
  const rGraphicsState& State() const { return mState; }

  // ---- transformations ----

  // Multiplies the mapping of the world rectangle onto the device rectangle into the state
  // matrix and into the list.
  void SetViewport(uint8_t aspect, double world_x1, double world_y1, double world_x2, double world_y2,
                   double device_x1, double device_y1, double device_x2, double device_y2);
  void Translate(double dx, double dy);
  // Degrees, folded into 0..360 first: 450 turns by 90, -90 by 270.
  void Rotate(double angle);
  void Scale(double sx, double sy);
  // Shear factors tan(ax) and tan(ay); the angles are radians.
  void Skew(double ax, double ay);
  // Appends a perspective entry that maps the rectangle onto the quadrilateral (four x, y
  // pairs for the corners (x1, y1), (x2, y1), (x2, y2), (x1, y2)); one that cannot be made
  // is appended as the identity.
  void Perspective(const double quad[8], double x1, double y1, double x2, double y2);

  // User space to device: each list entry in order (perspective and the other non-affine
  // kinds only with all), then the world matrix.
  void TransformPoint(double& x, double& y, bool all) const;
  // Device to user space: the inverse world matrix, then each entry from the last back.
  // A point an entry cannot map back stays where that entry found it.
  void InverseTransformPoint(double& x, double& y, bool all) const;
  // The device length of a user length: the distance between the mapped (0, 0) and
  // (length, length), affine entries only, times 0.7071068.
  double DeviceLength(double length) const;
  // The same back from device to user space.
  double UserLength(double length) const;
  void WorldTransformPoint(double& x, double& y) const;
  void WorldInverseTransformPoint(double& x, double& y) const;
  double WorldDeviceLength(double length) const;

  // Empties the list and sets the state matrix to the identity; with update also the
  // approximation scale follows.
  void ResetTransformations(bool update);
  // The world matrix becomes the matrix (followed by the origin's translation when an
  // origin is set).
  void SetWorldMatrix(const rAffineMatrix& matrix, bool update);
  void ResetWorldMatrix(bool update);
  const rAffineMatrix& WorldMatrix() const { return mWorld; }
  // A copy of the list entries of kinds 0 to 3 and of the world matrix.
  std::unique_ptr<cTransformations> GetTransformations() const;
  // Replaces the list by copies of the entries of kinds 0 to 3 of transformations and the
  // world matrix by its matrix; null is ignored.
  void SetTransformations(const cTransformations* transformations, bool update);

  // ---- clipping ----

  // Each composes a pending layer, adds a clip entry (user space, placed by the state and
  // world matrices), switches clipping on and has the mask built at the next drawing.
  void ClipToRect(double x1, double y1, double x2, double y2);
  void ClipToEllipse(double cx, double cy, double rx, double ry);
  // One path entry for each item of a cPathGroup (anything else is ignored), each a copy
  // of the item's path moved as the group would be drawn at (dx, dy): by (dx + item dx -
  // group x1, dy + item dy - group y1) when any of these is not 0, else not at all.
  void ClipToPaths(cBase* group, double dx, double dy);
  // Composes a pending layer and switches clipping off; the entries stay, so a later clip
  // entry clips to the union of the old ones and the new one.
  void EndClip();
  // Composes a pending layer (compose) or drops what it holds, removes every entry and
  // switches clipping off.
  void ResetClip(bool compose);
  bool IsClipping() const { return mState.clipOn != 0; }

  // ---- render options ----

  // Re-applies gamma, master alpha and the colours for the new mode.
  void SetAntiAlias(bool on);
  void SetGamma(double gamma);
  // Values above 255 count as 255, below 0 as 0.
  void SetAlpha(int32_t alpha);
  void SetSkipInvisible(bool on);
  // Every vertex x becomes floor(x) + fx when 0 < fx < 1, likewise y (0.5, 0.5 gives crisp
  // one-pixel lines).
  void SetPixelSnap(double fx, double fy);
  void PixelSnapOff();
  // eCompositionMode: 0 blends by alpha, n from 1 to 28 composes with operation n - 1 on a
  // surface that has a compositing accessor (32-bit). Anything else, a mode outside 0..28
  // included, blends by alpha.
  void SetCompositionMode(uint8_t mode);
  // With a callback and a margin of at least 0 the effect is on and the answer true; else
  // it is off and the answer false.
  bool SetEffect(tEffectCallback callback, double margin, void* data);
  void ClearEffect();
  // Anti-aliasing on, skip-invisible off, alpha blending, master alpha 255, gamma 1, pixel
  // snap off, effect off, no tint colour.
  void ResetRenderOptions();
  void ResetTintColor();
  // The colour that replaces the colours of SVG images, R in the lowest byte; its alpha is
  // kept as given and scaled by the master alpha while aliased.
  void StoreSvgColor(uint32_t rgba);
  void ResetSvgColor();

  // The whole state to its defaults: render options, transformations, world matrix, clip
  // (a pending layer is dropped), image, text, pen, fill, shadow and SVG colour.
  void Reset();
  // The same, but the transformation list, the state matrix, the world matrix and the SVG
  // colour stay.
  void ResetStyles();

  // The pen with its dashes and line ends, the fill with its pattern, gradient and
  // distortion, and the shadow to their defaults, handed to the strokers and rasterisers.
  void ResetPen();
  void ResetFill();
  void ResetShadow();

  // ---- conveniences ----

  // Every pixel of the surface the colour 0xAARRGGBB (or four bytes; 0, 0, 0, 0 clears to
  // transparent), through the composition mode, whatever the clip. Nothing while detached.
  void Clear(uint32_t argb);
  void ClearRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  // The colour that replaces the colours of SVG images while its alpha is not 0: 0xAARRGGBB,
  // or 0xRRGGBB (bits above 23 ignored) with an alpha.
  void SetSvgColor(uint32_t argb);
  void SetSvgColorRGB(uint32_t rgb, uint8_t alpha);
  // The master alpha from an opacity 0..1: trunc(opacity x 255 + 0.5).
  void SetOpacity(double opacity);
  // The attached surface's size; 0 while detached.
  int32_t Width() const;
  int32_t Height() const;
  // Ignored while attached: every later Attach clips to this device box instead of the
  // whole surface (the setting stays).
  void SetDeviceClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Ignored while attached: a device offset added to everything drawn from the next
  // Attach on; (0, 0) switches it off.
  void SetOrigin(int32_t dx, int32_t dy);
  void GetOrigin(int32_t& dx, int32_t& dy) const {
    dx = mOriginX;
    dy = mOriginY;
  }
  bool HasOrigin() const { return mOriginSet; }
  void ResetOrigin();

  // ---- images ----

  // The filter of bitmap drawing (eImageFilter); a value outside the table is kept and
  // samples as bilinear.
  void SetImageFilter(uint8_t filter);
  uint8_t ImageFilter() const { return mState.imageFilter; }
  // 1: an image magnified more than 1 / 0.35 times in x or y is sampled by nearest pixel;
  // 0 (the default): always filtered.
  void SetPixelZoom(uint8_t mode) { mState.pixelZoomMode = mode; }
  uint8_t GetPixelZoom() const { return mState.pixelZoomMode; }
  // The image tint colour back to opaque black (no tint).
  void ResetImageTint();
  // Filter 0, tint mode DST (none), pixel zoom 0 with its limits, and the tint colour.
  void ResetImageOptions();

  // Each draws a source rectangle (whole pixels, cut to the bitmap) of a bitmap of the six
  // formats, mapped onto the destination rectangle or stretched over the path's box and
  // cut to the path, through the transformations, clip, effect, composition mode and
  // image filter. premultiplied: the bitmap's colours are pre-multiplied by alpha. hit,
  // when a cHitTest, records the image's alpha inside the outline. Images cast no shadow,
  // are not recorded into path groups and are not culled. Nothing for a bitmap that
  // cannot be converted, an empty source or a degenerate destination.
  void DrawBitmap(cBitmap* bitmap, bool premultiplied, cBase* hit, double x1, double y1, double x2, double y2);
  void DrawBitmapRect(cBitmap* bitmap, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, bool premultiplied,
                      cBase* hit, double x1, double y1, double x2, double y2);
  // path: a cPath (anything else draws nothing); it is copied, not changed.
  void DrawWholeBitmapInPath(cBitmap* bitmap, cBase* path, cBase* hit, bool premultiplied);
  void DrawBitmapRectInPath(cBitmap* bitmap, cBase* path, cBase* hit, bool premultiplied, int32_t sx1, int32_t sy1,
                            int32_t sx2, int32_t sy2);
  // The same with the path moved first so that its box's corner lies at (x, y).
  void DrawBitmapRectInPathAt(cBitmap* bitmap, cBase* path, cBase* hit, bool premultiplied, int32_t sx1, int32_t sy1,
                              int32_t sx2, int32_t sy2, double x, double y);
  void DrawBitmapXYWH(cBitmap* bitmap, double x, double y, double width, double height, bool premultiplied,
                      cBase* hit);
  void DrawBitmapPart(cBitmap* bitmap, int32_t src_x, int32_t src_y, int32_t src_w, int32_t src_h, double x, double y,
                      double width, double height, bool premultiplied, cBase* hit);
  void DrawBitmapPartInPath(cBitmap* bitmap, cBase* path, int32_t src_x, int32_t src_y, int32_t src_w, int32_t src_h,
                            bool premultiplied, cBase* hit);
  void DrawBitmapPartInPathAt(cBitmap* bitmap, double x, double y, cBase* path, int32_t src_x, int32_t src_y,
                              int32_t src_w, int32_t src_h, bool premultiplied, cBase* hit);
  // Copies the top-left width x height pixels of the bitmap to device pixel (x, y) of the
  // surface, cut to both, with no transformation, clip, hit test or master alpha; channels
  // matched by name between any 24- and 32-bit orders. Without blend (or unless both are
  // 32-bit) colours are copied, and alpha when both are 32-bit. With blend, between 32-bit
  // pixels, the source is taken as pre-multiplied: alpha 255 copies, else each colour
  // becomes (255 - a) x destination shr 8 + source and alpha 255 - (255 - destination
  // alpha) x (255 - a) shr 8, 0 when that is 0 or 1. Nothing while detached.
  void BlitBitmap(cBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height, bool blend);

  // The image painter: the source rectangle of the bitmap (null: the pattern canvas)
  // mapped onto the parallelogram (the user-space images of the rectangle's top-left,
  // top-right and bottom-right corners, x and y each), drawn inside the current path.
  void PaintImage(cBitmap* bitmap, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, const double parallelogram[6],
                  bool premultiplied, cHitTest* hit);
  // The fill source filled with the pattern tile over box (the current path's box, user
  // space); records the hit itself.
  void PaintPattern(rVertexSource& source, const rRectD& box, unsigned path_id, cHitTest* hit);
  eImageSampler LastImageSampler() const { return mLastImageSampler; }

  // ---- SVG images ----

  // Draws a loaded SVG image with its box's top-left corner at (x, y): every element filled
  // and stroked with its own colours, gradients, line attributes and transform (then the
  // extra matrix when given), through the transformations, master alpha, SVG colour
  // override, clip and effect; hit, when a cHitTest, records every painted part. Nothing
  // for null or an image not opened.
  void DrawSVG(cSVG* svg, const rAffineMatrix* extra, cBase* hit, double x, double y);
  // The same scaled to width x height; one of them 0 keeps the aspect ratio. Without a
  // size matrix (see SVGSizeMatrix) at the natural size.
  void DrawSVGSized(cSVG* svg, cBase* hit, double width, double height, double x, double y);
  // The matrix that scales the image about its box's top-left corner to width x height
  // (one of them 0: from the other, keeping the aspect ratio). False, and no matrix, when
  // the sizes come to 0, or the image has no box, or its box has no width or no height.
  bool SVGSizeMatrix(cSVG* svg, rAffineMatrix& matrix, double width, double height);
  // The box DrawSVGSized covers, without the transformations; empty without a size matrix.
  void SVGBoundsSized(cSVG* svg, rRectD& box, double width, double height, double x, double y);
  // The box DrawSVG covers (the image's box through the extra matrix, moved to (x, y)),
  // through the transformations when transformed; empty for null or an image not opened.
  void SVGBounds(cSVG* svg, const rAffineMatrix* extra, rRectD& box, bool transformed, double x, double y);

  // ---- pipeline routines (for the drawing operations; public for their painters) ----

  // Multiplies the matrix into the last list entry when it is affine (entry first, then
  // the matrix), else into a new affine entry; with update the approximation scale
  // follows.
  void MultiplyAffine(const rAffineMatrix& matrix, bool update);
  // Maps every vertex of the path in place through the list entries of kinds 0 to 3.
  void ApplyTransformList(agg::path_storage& path) const;
  // Makes the path (null: none) the source of the pipeline at the shape position (x, y):
  // when x or y is not 0 the path is moved so that the corner of its flattened box lies
  // at (x, y), else it is not moved.
  void SetCurrentPath(agg::path_storage* path, double x, double y);
  agg::path_storage* CurrentPath() const { return mCurrentPath; }
  double ShapeX() const { return mShapeX; }
  double ShapeY() const { return mShapeY; }
  // The per-shape move of the current path.
  const rAffineMatrix& ShapeMatrix() const { return mShapeMatrix; }
  double ShapeOffsetX() const { return mShapeOffsetX; }
  double ShapeOffsetY() const { return mShapeOffsetY; }
  // Chains the fill, stroke and marker sources through the shape's move, the list entries
  // of kinds 0 to 3 and the world matrix, and chooses the dashed stroke for LINE_DASHED.
  void RebuildPipeline();
  // The approximation scale 2 x DeviceLength(1) for curves, strokes and markers.
  void UpdateApproximationScale();
  double ApproximationScale() const { return mApproximationScale; }
  // Gives both drawing rasterisers the gamma of gamma, master alpha and anti-aliasing.
  void ApplyGamma();
  // Sets the alpha of the fill, pen, vertex-marker, shadow, text and text-background
  // colours from their own alphas.
  void ApplyAlphaToColours();
  // The object when it is a cHitTest, else null.
  static cHitTest* ValidHitTest(cBase* object);
  // Through the state matrix, then the world matrix; and the device length that way.
  void StateTransformPoint(double& x, double& y) const;
  double StateDeviceLength(double length) const;
  // The three final sources: the path filled, stroked, and its line-end markers, in
  // device pixels. Valid until the next RebuildPipeline.
  rVertexSource& FillSource() const;
  rVertexSource& StrokeSource() const;
  rVertexSource& MarkerSource() const;
  // Hands the state's cap, join, miter limit and width to both strokers and its dash list
  // to the dasher, after the pen fields changed.
  void ApplyPenToStrokers();
  // A perspective or other non-affine entry is in the list.
  bool HasNonAffine() const { return mNonAffine; }
  // The context's own path, which shape operations build their outlines in.
  cPath& ScratchPath() { return *mScratch; }

  // Fills the source (its sub-path path_id) in the colour as the rasteriser's fill rule
  // says: into the clip layer while clipping is on (built first when due, and marked as
  // holding drawing), else onto the surface. Nothing while detached.
  void PaintSolid(rVertexSource& source, bool is_fill, unsigned path_id, const rPaintColor& color);

  // ---- clip layer ----

  // Allocates the mask and layer when the surface outgrew them, copies the surface into
  // the layer and renders the clip entries into the mask. Clipping stays off when the
  // buffers cannot be had.
  void BuildClipLayer();
  // Writes a layer holding drawing back onto the surface through the mask.
  void ComposeClipLayer();
  bool ClipLayerPending() const { return mLayerPending; }
  // The mask (one byte a device pixel, rows ClipMaskPitch bytes apart), null before one
  // was built.
  const uint8_t* ClipMask() const { return mMask; }
  int32_t ClipMaskPitch() const { return mCapacityWidth; }
  // Width and height the buffers were allocated for.
  int32_t ClipCapacityWidth() const { return mCapacityWidth; }
  int32_t ClipCapacityHeight() const { return mCapacityHeight; }
  // The device pixels outside which the mask holds 0 (the whole surface while drawing
  // outside the shapes).
  const rRectI& ClipMaskBox() const { return mMaskBox; }

private:
  // Binds the renderer bases to the accessors of the composition mode.
  void BindBases();
  // Stores a packed colour with its own alpha by the anti-alias rule.
  void StoreColor(rPaintColor& color, uint8_t& own, uint32_t rgba) const {
    color = paint_color_packed(rgba);
    own = color.a;
    color.a = paint_alpha(own, mState.masterAlpha, mState.antiAlias);
  }
  void ApplyFillRule();
  void ResetImageState();
  // The image buffers, made on first use, with the kernel of the state's filter.
  rImageResources& ImageResources();
  // Records the coverage of the outline into the hit test in the master alpha's grey.
  void RecordOutlineHit(rVertexSource& source, unsigned path_id, cHitTest* hit);
  // Sets up and paints a bitmap operation over the outline in the scratch path.
  void DrawBitmapOutline(cBitmap* bitmap, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, const double parallelogram[6],
                         bool premultiplied, cBase* hit);
  void ResetTextState();
  void ResetStyleGroups();
  void FreeClipBuffers();
  // The surface into the layer where drawing can reach it back.
  void CopyToLayer();
  // The rows' parts the mask touched, while drawing inside the shapes; else null.
  const rRowSpans* MaskSpans(rRowSpans& spans) const;

  bool mAttached = false;
  cSurface* mSurface = nullptr;
  rRectI mDeviceClip{};
  bool mDeviceClipSet = false;
  int32_t mOriginX = 0;
  int32_t mOriginY = 0;
  bool mOriginSet = false;
  rGraphicsState mState;
  rRectD mVisible{};
  rAffineMatrix mWorld = affine_identity();

  std::unique_ptr<cPath> mScratch;
  agg::path_storage* mCurrentPath = nullptr;
  double mShapeX = 0;
  double mShapeY = 0;
  rAffineMatrix mShapeMatrix = affine_identity();
  double mShapeOffsetX = 0;
  double mShapeOffsetY = 0;
  double mApproximationScale = 2.0;
  bool mNonAffine = false;

  // The clip layer: the mask (capacity width bytes a row) and the layer (4 x capacity
  // width bytes a row), the size of the last build, and the flags.
  uint8_t* mMask = nullptr;
  uint8_t* mLayer = nullptr;
  // For each row of the mask, the part the entries touched (x1, then x2, capacity height
  // each): drawing inside the shapes reaches the surface only there.
  int32_t* mMaskRows = nullptr;
  int32_t mCapacityWidth = 0;
  int32_t mCapacityHeight = 0;
  int32_t mBuiltWidth = 0;
  int32_t mBuiltHeight = 0;
  bool mLayerPending = false;
  bool mRebuildBuffers = false;
  rRectI mMaskBox{};

  // Recording into a path group (the shape operations').
  cBase* mRecordGroup = nullptr;
  bool mRecordOnly = false;
  bool mRecordTransformations = false;

  std::unique_ptr<rRendererPipeline> mPipeline;
  std::unique_ptr<rImageResources> mImage;
  eImageSampler mLastImageSampler = IMAGE_SAMPLER_NONE;
};
