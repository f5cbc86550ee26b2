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
// Clipping works with a layer: a clip shape switches clipping on; the next drawing
// rasterises the clip shapes and keeps their scanlines. Solid fills that blend by alpha are
// kept as scanlines too, and the clip's end draws them straight onto the surface where the
// shapes cover pixels fully and mixes them in where the cover is partial. Any other drawing
// (or a hit test) has the shapes rendered into an 8-bit mask and the surface copied into a
// layer buffer; drawing then goes into the layer, and the layer is written back through the
// mask when the clip changes or ends. So only what lies inside the union of the shapes
// reaches the surface, with anti-aliased edges. The buffers are kept while the surfaces
// attached later are not larger.
//
// The context is not thread-safe: each drawing thread uses its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_agg_forward.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/geometry/zef_vertex_source.h"

class cBitmap;
class cFill;
class cFont;
class cGradient;
class cHitTest;
class cSVG;
class cPath;
class cPen;
class cScriptParagraph;
class cScriptText;
class cShadow;
class cSurfaceBitmap;
class cSurfaceBitmapRGBA;
struct rImageResources;
struct rRendererPipeline;
class cPathGroup;
struct rPathGroupItem;
struct rPainterObjects;
// Frees the painters' objects where their type is known.
struct rPainterObjectsFree {
  void operator()(rPainterObjects* objects) const;
};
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
  // Size of the attached surface in pixels; 0 when detached.
  int32_t Width() const;
  int32_t Height() const;

  // The device offset the world matrix adds to everything drawn from the next Attach on
  // (device pixel = drawing coordinate + origin): a scene that renders only the visible
  // part of a large picture sets it to that part's position, negated. Set and reset only
  // while detached (ignored while attached); (0, 0) switches it off.
  void SetOrigin(int32_t dx, int32_t dy);
  void ResetOrigin();
  bool HasOrigin() const { return mOriginSet; }
  void GetOrigin(int32_t& dx, int32_t& dy) const {
    dx = mOriginX;
    dy = mOriginY;
  }

  // Device boxes that the caller will paint over with opaque pixels before anything reads
  // the surface: a picture shrunk through an affine mapping onto the surface (the most
  // costly drawing of a composition of pictures) leaves their pixels out, so what is drawn
  // must truly be covered. Hit tests record as without them. Kept until cleared or the next
  // Attach.
  void SetCoveredBoxes(std::vector<rRectI> boxes) { mCovered = std::move(boxes); }
  void ClearCoveredBoxes() { mCovered.clear(); }
  const std::vector<rRectI>& CoveredBoxes() const { return mCovered; }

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
  bool SetEffect(tEffectCallback callback, double margin);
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

  // ---- pen ----
  // Colours are packed with R in the lowest byte and A in the highest; their alpha is
  // kept as given and scaled by the master alpha while aliased.

  // Stored and given to both strokers; the default marker scale becomes width^0.7.
  void SetLineWidth(double width);
  double MarkerDefaultScale() const { return mState.markerBaseScale; }
  void SetLineCap(int32_t cap);
  void SetLineJoin(int32_t join);
  // The pen paints with the colour (not its gradient); a pen that was off, or of a style
  // past LINE_DASHED, becomes a solid line.
  void StoreLineColor(uint32_t rgba);
  uint32_t GetLineColor() const;
  void ResetLineColor();
  // The gradient (not owned) when it is drawable and of a known kind; the pen then paints
  // with it. Otherwise the pen has no gradient kind.
  void SetPenGradient(cGradient* gradient);
  void ResetPenGradient();
  // Whether a wave or swirl also warps a gradient pen.
  void SetPenDistortion(bool on) { mState.penDistortion = on ? 1 : 0; }
  bool GetPenDistortion() const { return mState.penDistortion != 0; }
  // Line style and kept style LINE_SOLID.
  void ForceSolidLine();
  // The current style is kept, then LINE_SOLID.
  void SetSolidLine();
  bool IsSolidLine() const { return mState.lineStyle == LINE_SOLID; }
  bool HasPen() const { return mState.lineStyle != LINE_NONE; }
  // The current style is kept (so NoPen twice keeps LINE_NONE), then LINE_NONE.
  void NoPen();
  void RestorePen();

  // ---- dashes ----
  // Appends a dash and a gap; the line becomes dashed. A pair that could never end a dash
  // (both lengths 0 or below, or not finite) is not added, and a pattern whose pairs sum
  // to 0 strokes solid (see ApplyPenToStrokers).
  void AddDash(double dash, double gap);
  void SetDashStart(double offset);
  // Empties the pattern; with solid the line becomes solid, else it stays as it is (a
  // dashed line without dashes strokes solid).
  void ClearDashes(bool solid);

  // ---- line ends ----
  // The begin shape is placed at the last vertex of every open line, the final shape at
  // its first; each vertex is a command (eCustomPathCommand) with three points, multiplied
  // by the marker size when one is set (a size of 0 meaning width^0.7).
  void AddBeginMarkerVertex(uint8_t command, double p1x, double p1y, double p2x, double p2y, double p3x,
                            double p3y);
  // The begin marker on; an empty shape becomes the default arrow head.
  void SetDefaultBeginMarker();
  void NoBeginMarker();
  void ResetBeginMarker();
  bool HasBeginMarker() const { return mState.beginMarkerOn != 0; }
  void SetBeginMarkerScale(double scale) { mState.beginMarkerScale = scale; }
  double GetBeginMarkerScale() const { return mState.beginMarkerScale; }
  void AddFinalMarkerVertex(uint8_t command, double p1x, double p1y, double p2x, double p2y, double p3x,
                            double p3y);
  void SetDefaultFinalMarker();
  void NoFinalMarker();
  void ResetFinalMarker();
  bool HasFinalMarker() const { return mState.finalMarkerOn != 0; }
  void SetFinalMarkerScale(double scale) { mState.finalMarkerScale = scale; }
  double GetFinalMarkerScale() const { return mState.finalMarkerScale; }
  void SetMarkerSize(double size);
  void ResetMarkerSize();
  void ResetLineEnds();

  // ---- fill ----
  // Fill mode and kept mode FILL_SOLID.
  void StoreFillColor(uint32_t rgba);
  uint32_t GetFillColor() const;
  void ResetFillColor();
  void SetSolidFill();
  bool IsSolidFill() const { return mState.fillMode == FILL_SOLID; }
  bool HasFill() const { return mState.fillMode != FILL_NONE; }
  void NoFill();
  void RestoreFill();
  // FILL_EVENODD sets the even-odd rule on both drawing rasterisers, anything else the
  // non-zero rule.
  void SetFillRule(uint8_t rule);
  bool IsEvenOdd() const { return mState.fillRule == FILL_EVENODD; }
  // Makes a tile of width x height pixels (at least 1 x 1, at most cnPatternMaxSide a
  // side), cleared to transparent, and has callback draw it through a second context
  // attached to it; the fill then repeats the tile. The fill stays FILL_NONE when the
  // tile cannot be had. The callback runs once, before SetFillPattern returns.
  using tPatternCallback = std::function<void(cRendererSurface* context)>;
  static constexpr int32_t cnPatternMaxSide = 4096;
  void SetFillPattern(int32_t width, int32_t height, const tPatternCallback& callback);
  // The tile unusable, its options at their defaults; with solid the fill becomes solid.
  void ResetFillPattern(bool solid);
  // As SetPenGradient for the fill; a gradient of a known kind makes the fill
  // FILL_GRADIENT.
  void SetFillGradient(cGradient* gradient);
  cGradient* GetFillGradient() const { return mState.fillGradient; }
  void ResetFillGradient();

  // ---- distortion of gradients ----
  void AddWave();
  void AddSwirl();
  void SetDistortionCenter(double x, double y);
  // 0 is taken as 0.01.
  void SetDistortionPeriod(double period);
  void SetDistortionAmplitude(double amplitude);
  void SetDistortionPhase(double phase) { mState.distortionPhase = phase; }
  void NoDistortion() { mState.distortionOn = 0; }
  bool HasDistortion() const { return mState.distortionOn != 0; }
  void ResetDistortion() { mState.ResetDistortion(); }

  // ---- shadow ----
  void SetDropShadow(double distance);
  // Each value that is not 0 replaces the stored one.
  void SetCastShadow(double angle1, double length1, double angle2, double length2, double distance);
  void SetZoomShadow(double size);
  void SetShadowDistance(double value) { mState.shadowDistance = value; }
  double GetShadowDistance() const;
  void SetShadowDirection(uint8_t direction) { mState.shadowDirection = direction; }
  void SetShadowEffect(uint8_t effect) { mState.shadowEffect = effect; }
  // The absolute value is stored.
  void SetShadowBlur(double radius);
  double GetShadowBlur() const { return mState.shadowBlur; }
  void SetShadowFromFill(uint8_t value) { mState.shadowFromFill = value; }
  void StoreShadowColor(uint32_t rgba);
  void ResetShadowColor();
  // A ramp of at least 256 colours colours the shadow through the shadow table (entry i =
  // ramp colour i, or the shadow colour without a table; alpha 4 x i below 64, else 255);
  // anything else leaves the shadow plain.
  void SetShadowGradient(cGradient* ramp);
  // The 256 entries of the shadow table while a shadow gradient is set, else null.
  const rPaintColor* ShadowTable() const { return mState.shadowGradient ? mShadowTable.get() : nullptr; }
  void NoShadow();
  void RestoreShadow();

  // ---- snapshots ----
  // New snapshots of the state's pen, fill and shadow (the caller owns them); and the
  // state's parts set from them (null is ignored).
  std::unique_ptr<cPen> GetPen() const;
  void SetPen(const cPen* pen, bool update);
  std::unique_ptr<cFill> GetFill() const;
  void SetFill(const cFill* fill, bool update);
  std::unique_ptr<cShadow> GetShadow() const;
  void SetShadow(const cShadow* shadow);

  // ---- shapes ----
  // Each builds its outline and draws it with the state: closed shapes are filled and
  // stroked, open ones stroked. hit, when a cHitTest, records the coverage. Angles are
  // degrees; y grows downwards, so growing angles turn clockwise.
  void Line(cBase* hit, double x1, double y1, double x2, double y2);
  // points holds count (x, y) pairs; fewer than 2 points draw nothing.
  void Polyline(const double* points, int32_t count, cBase* hit);
  void Polygon(const double* points, int32_t count, cBase* hit);
  void Triangle(cBase* hit, double x1, double y1, double x2, double y2, double x3, double y3);
  void Rectangle(cBase* hit, double x1, double y1, double x2, double y2);
  // The radii rx, ry of the corners (x1, y1), (x2, y1), (x2, y2), (x1, y2), shrunk to fit.
  void RoundRectCorners(cBase* hit, double x1, double y1, double x2, double y2, double rx1, double ry1, double rx2,
                        double ry2, double rx3, double ry3, double rx4, double ry4);
  // count vertices on the circle from the start angle; fewer than 3 draw nothing.
  void RegularPolygon(int32_t count, cBase* hit, double cx, double cy, double radius, double start);
  // count points of radius r2 from the start angle, with radius r1 half a step later;
  // fewer than 2 draw nothing.
  void Star(int32_t count, cBase* hit, double cx, double cy, double r1, double r2, double start);
  void Circle(cBase* hit, double cx, double cy, double radius);
  void Ellipse(cBase* hit, double cx, double cy, double rx, double ry);
  // The arc covering angle1 up to angle2 (through 360 when angle2 is the smaller).
  void Arc(cBase* hit, double cx, double cy, double rx, double ry, double angle1, double angle2);
  void Chord(cBase* hit, double cx, double cy, double rx, double ry, double angle1, double angle2);
  void Pie(cBase* hit, double cx, double cy, double rx, double ry, double angle1, double angle2);
  // A cPath (anything else is ignored), moved so that its box corner lies at (x, y)
  // unless both are 0.
  void DrawPathAt(cBase* path, cBase* hit, double x, double y);

  // Records every shape drawn from now on into the group (a cPathGroup, else false and
  // nothing changes); record_only paints and hit-tests nothing.
  bool BeginRecording(cBase* group, bool record_only, bool with_transformations);
  void EndRecording();
  bool IsRecording() const { return mRecordGroup != nullptr; }
  // Recording that paints and hit-tests nothing.
  bool IsRecordingOnly() const { return mRecordGroup != nullptr && mRecordOnly; }

  // ---- the shape pipeline ----

  // Paints the current path (SetCurrentPath) by the state: effect layer, recording,
  // culling, shadow, fill, stroke, line-end markers, vertex marks and the hit test. parts
  // is eShapeParts; paint draws the shape, shadow its shadow; color, when given, fills a
  // SHAPE_FILL whatever the fill mode (flat text).
  void RenderShape(uint8_t parts, cHitTest* hit, bool paint, bool shadow, const rPaintColor* color);
  // Values the current path's vertices follow from bit for bit (a glyph's face, code, place
  // and the text's matrix), set while the object lives (null: none). While they are set, the
  // shadow of a fill alone keeps its read through the chain under them instead of under the
  // path's vertices. The object goes before the path changes.
  class cPathMadeFrom {
  public:
    cPathMadeFrom(cRendererSurface& rs, const std::vector<double>* values) : mRs(rs) { rs.mPathMadeFrom = values; }
    ~cPathMadeFrom() { mRs.mPathMadeFrom = nullptr; }
    cPathMadeFrom(const cPathMadeFrom&) = delete;
    cPathMadeFrom& operator=(const cPathMadeFrom&) = delete;

  private:
    cRendererSurface& mRs;
  };
  // What RenderShape(SHAPE_FILL, nullptr, false, true, &color) draws for a path made from
  // these values (as cPathMadeFrom), drawn from the read kept under them without the path.
  // False, having drawn nothing, when the path is needed: nothing kept, or a state the path
  // itself decides (recording, culling, a cast shadow).
  bool ShadowOfPathMadeFrom(const std::vector<double>& values, const rPaintColor& color);
  // Records the coverage of the source (its sub-path path_id) into the hit test in the
  // grey level of the master alpha.
  void RecordHit(rVertexSource& source, unsigned path_id, cHitTest* hit, bool is_fill);
  // Whether a solid fill or stroke that is painted and recorded fills the hit test from its
  // paint's own sweep where that gives the covers the recording would (on by default; tests
  // compare the two).
  void ShareHitSweeps(bool on) { mShareHitSweeps = on; }
  // Whether a stroke's line ends that lie on rows apart are painted and recorded one after
  // the other, each over its own rows, instead of as one outline over the box of all (on by
  // default; tests compare the two).
  void PaintLineEndsApart(bool on) { mLineEndsApart = on; }
  // Whether a solid fill or stroke whose outline has only upright sides on whole pixels (a
  // box, a box's border) is painted and recorded as the boxes of pixels the rasteriser
  // would cover fully, without the rasteriser, and the stroke of a straight line or a box
  // along the axes (dashed or not) painted and recorded from its boxes' corners without
  // cells (on by default; tests compare the two).
  void PaintPixelBoxes(bool on) { mPixelBoxes = on; }
  // Whether a border's outlines, read as boxes of pixels, are kept with the path, pen and
  // mapping they were read from, for the same border drawn again (on by default; tests
  // compare the two).
  void KeepBorderBoxes(bool on) { mKeepBorderBoxes = on; }
  // Whether a shape whose fill records into a hit test before its border lays the mask out
  // for the border's reach at once, instead of growing it when the border records (on by
  // default; tests compare the two).
  void LayOutBorderHitsAhead(bool on) { mBorderHitsAhead = on; }
  // Whether a solid fill or stroke that is painted and recorded keeps its vertices from the
  // walk that finds its box and is painted from them, instead of running its chain (the
  // stroker, the curves) once more for the paint (on by default; tests compare the two).
  void WalkSourcesOnce(bool on) { mWalkOnce = on; }
  // Whether the stroker's outlines of the last paths stroked (without curves) are kept with
  // their input and pen and given again for the same path stroked again, instead of running
  // the stroker (on by default; tests compare the two).
  void KeepStrokes(bool on);
  // While one stands, a solid fill or stroke that is walked once (WalkSourcesOnce) keeps the
  // rows its sweep gave (a few such sweeps), with what decides them: the vertices the
  // rasteriser was given, its clip box, the fill rule and the gamma. A later solid paint
  // that would give the rasteriser all of it again blends the kept rows in its own colour,
  // as its own sweep would, instead of sweeping. The composer draws a shape twice over one
  // outline (the hit pass in the invisible ink, then the styled pass). The last to end
  // forgets the rows, so nothing is kept between drawings that did not ask for it.
  //
  //   cRendererSurface::cSweepsKept keep(rs);
  //   rs.Ellipse(hit, ...);     // sweeps, paints, records, keeps
  //   rs.SetFillColor(...);
  //   rs.Ellipse(nullptr, ...);  // paints the kept rows
  class cSweepsKept {
  public:
    explicit cSweepsKept(cRendererSurface& rs);
    ~cSweepsKept();
    cSweepsKept(const cSweepsKept&) = delete;
    cSweepsKept& operator=(const cSweepsKept&) = delete;

  private:
    cRendererSurface& mRs;
  };
  // Whether cSweepsKept keeps and replays sweeps (on by default; tests compare the two).
  void KeepSweeps(bool on) { mKeepSweeps = on; }
  // Whether a picture whose outline is a rectangle on whole pixels is drawn (and its alpha
  // recorded) over that rectangle's rows without the rasteriser's cells, to the same pixels
  // (on by default; tests compare the two).
  void PictureRectangleRows(bool on) { mPictureRectangleRows = on; }
  // Whether a picture's rows on whole source pixels below a first such row are moved from
  // its source rows without going through the span generator's steps again, to the same
  // pixels (on by default; tests compare the two).
  void PictureWholeRows(bool on) { mPictureWholeRows = on; }
  // Whether, while skipping what is not visible, an ellipse, arc, chord, pie or rounded
  // rectangle first asks with its box whether it is far off and is then left out before its
  // curves are flattened (on by default; tests compare the two).
  void AskWithBoxFirst(bool on) { mBoxFirst = on; }
  // Opens the effect layer for the box (device pixels), or the source's box, or the union
  // of the stroke and marker sources' boxes; EndEffect hands it to the callback and blends
  // it back.
  void BeginEffect(rVertexSource* source, const rRectD* box);
  void EndEffect();
  bool EffectOpen() const { return mEffectBitmap != nullptr; }
  // The device pixel of the layer's corner.
  double EffectX() const { return mEffectX; }
  double EffectY() const { return mEffectY; }
  void PaintVertexMarks(cHitTest* hit, bool paint, bool shadow);
  // Through the list entries of kinds 0 to 3, then the world matrix; and the device
  // length that way.
  void ListTransformPoint(double& x, double& y) const;
  double ListDeviceLength(double length) const;

  // For painters: chooses where the next paint goes (the effect layer, with source moved
  // onto it; the clip layer, built first when due and made ready for drawing into; else the
  // surface), points the pipeline's target base at it and answers false when there is none.
  // A solid fill passes record: it is set when the fill is to be kept for the clip's end
  // instead (the clip layer untouched). EndPaint marks the clip layer as holding drawing.
  bool BeginPaint(rVertexSource*& source, bool* record = nullptr);
  void EndPaint();
  rRendererPipeline& Pipeline() { return *mPipeline; }

  // ---- painters of their own units (zef_paint_*.cpp) ----

  // The gradient of the fill (is_fill) or of the pen over the source.
  void PaintGradient(rVertexSource& source, bool is_fill, unsigned path_id);
  // The shadow of the parts of the current shape, one mask for all of them.
  void PaintShadow(bool stroke, bool fill, bool markers);
  // One-pixel outlines of the source in the colour (null: the line colour); draws the
  // shadow of the given parts first when shadow is asked and shadow_drawn is not yet set.
  void PaintHairline(rVertexSource& source, unsigned path_id, const rPaintColor* color, bool paint, bool shadow,
                     cHitTest* hit, bool shadow_stroke, bool shadow_fill, bool shadow_markers, bool& stroke_iterated,
                     bool& shadow_drawn);
  // The current path as an image-pattern line.
  void PaintPatternLine(bool paint, bool shadow, cHitTest* hit, bool shadow_stroke, bool shadow_fill,
                        bool shadow_markers, bool& stroke_iterated, bool& shadow_drawn);
  // The fill source filled with the pattern tile, repeated from the corner of box (the
  // current path's box, user space); records the hit itself.
  void PaintPattern(rVertexSource& source, const rRectD& box, unsigned path_id, cHitTest* hit);

  // ---- path groups (zef_paint_group.cpp) ----

  // Draws every path of a cPathGroup (anything else is ignored) again with the current
  // style, as one object: one shadow, then the fills, the strokes and line ends (strokes
  // first with the stroke-first switch), then vertex marks. When (x, y) or any item's
  // recorded position is not 0, the group's box corner goes to (x, y) and each item to its
  // recorded position from there; else everything stays where it was recorded. hit, when a
  // cHitTest, records the coverage.
  void DrawPathGroup(cBase* group, cBase* hit, double x, double y);
  // The same at (0, 0).
  void DrawRecordedGroup(cBase* group, cBase* hit);
  // The stroke pass of the group DrawPathGroup draws: strokes, then line ends.
  void DrawPathGroupStrokes(cHitTest* hit);
  // One shadow of every path of the group: one mask, one blur, one blend.
  void PaintGroupShadow(cPathGroup& group);
  // Makes the item the current path, with its move as the shape's move.
  void UseGroupPath(rPathGroupItem& item);

  // ---- what the shadow and line painters share (zef_paint_shadow.cpp, zef_paint_lines.cpp) ----

  // The shadow of the given parts of the current path, or of every item of group: only
  // parts that would be seen, one mask for all of them.
  // pathless: the current path is not the shape's, whose read is found by the values of
  // cPathMadeFrom; false, having drawn nothing, when the shape's path would be read.
  bool ShadowPass(bool stroke, bool fill, bool markers, cPathGroup* group, bool pathless = false);
  // The least width, in user units, of a stroke drawn as one-pixel outlines: 1.6 device
  // pixels.
  double HairlineWidth() const;
  // The start of the hairline and pattern-line painters: the stroke iterated for the line
  // ends, the shadow when asked and not yet drawn; false when paint is off.
  bool LinePainterStart(bool paint, bool shadow, bool shadow_stroke, bool shadow_fill, bool shadow_markers,
                        bool& stroke_iterated, bool& shadow_drawn);
  rPainterObjects& Painters();
  // ---- text state (zef_renderer_text.cpp) ----

  // Selects a cFont (anything else is ignored; the font stays the caller's). A font whose
  // glyph hinting differs from the context's is set to the context's and loads its face
  // again, so its cached outlines follow.
  void SetFont(cBase* font);
  cFont* GetFont() const { return mState.font; }
  // The font a saved state held: a font as SetFont takes it, null as no font.
  void RestoreFont(cFont* font);
  // FLAT: glyphs filled with the text colour only; FULL: filled and stroked with the
  // current fill and pen.
  void SetTextMode(eTextMode mode) { mState.textMode = mode; }
  eTextMode GetTextMode() const { return eTextMode(mState.textMode); }
  // Packed colours: R in the lowest byte, A in the highest; stored with their own alpha
  // by the anti-alias rule, read back as the stored bytes.
  void StoreTextColor(uint32_t rgba) { StoreColor(mState.textColor, mState.textAlpha, rgba); }
  uint32_t GetTextColor() const { return paint_color_pack(mState.textColor); }
  void ResetTextColor() { StoreTextColor(0xFF000000u); }
  void SetTextAlign(eAlign horizontal, eAlign vertical);
  eAlign GetTextAlignH() const { return eAlign(mState.textAlignH); }
  eAlign GetTextAlignV() const { return eAlign(mState.textAlignV); }
  // Degrees, folded into 0..360: -90 is stored as 270. Text turns clockwise on the
  // screen about its anchor (90 runs downwards).
  void SetTextAngle(double angle);
  double GetTextAngle() const { return mState.textAngle; }
  void SetTextScale(double sx, double sy);
  double GetTextScaleX() const { return mState.textScaleX; }
  double GetTextScaleY() const { return mState.textScaleY; }
  // Kept for the rich-text layout; drawing does not read it.
  void SetLineSpacing(double spacing) { mState.lineSpacing = spacing; }
  double GetLineSpacing() const { return mState.lineSpacing; }
  // Kept for the tool text views; drawing does not read it.
  void SetTextGradientMode(eTextGradientMode mode) { mState.textGradientMode = mode; }
  eTextGradientMode GetTextGradientMode() const { return eTextGradientMode(mState.textGradientMode); }
  // Pair kerning between consecutive glyphs of 8-bit text. Script text is shaped with the
  // font's kerning already in its positions, so the flag adds nothing there.
  void SetKerning(bool on) { mState.kerning = on ? 1 : 0; }
  bool GetKerning() const { return mState.kerning != 0; }
  // A box behind the text in this colour; background on.
  void SetTextBackground(uint32_t rgba);
  void NoTextBackground() { mState.textBackgroundOn = 0; }
  bool HasTextBackground() const { return mState.textBackgroundOn != 0; }
  uint32_t GetTextBackgroundColor() const { return paint_color_pack(mState.textBackgroundColor); }
  // Opaque yellow (the background flag stays).
  void ResetTextBackground() { StoreColor(mState.textBackgroundColor, mState.textBackgroundAlpha, 0xFF00FFFFu); }
  // eTextDecoration; words only: a line under (through) each word, not the spaces.
  void SetUnderline(eTextDecoration mode, bool words_only);
  eTextDecoration GetUnderline() const { return eTextDecoration(mState.underline); }
  void SetUnderlineWordsOnly(bool on) { mState.underlineWordsOnly = on ? 1 : 0; }
  bool GetUnderlineWordsOnly() const { return mState.underlineWordsOnly != 0; }
  void SetStrikeout(eTextDecoration mode, bool words_only);
  eTextDecoration GetStrikeout() const { return eTextDecoration(mState.strikeout); }
  void SetStrikeoutWordsOnly(bool on) { mState.strikeoutWordsOnly = on ? 1 : 0; }
  bool GetStrikeoutWordsOnly() const { return mState.strikeoutWordsOnly != 0; }
  // The text settings to their defaults (no font), black text, yellow background.
  void ResetText();

  // ---- text measuring (zef_renderer_text.cpp) ----
  //
  // 8-bit text is read byte by byte as the code points 0 to 255, without character
  // references. Boxes are in user space before the transformations, with the font's y
  // axis; without a font, for an empty text or a script text not laid out they are all
  // zero and widths 0.

  // The sum of the glyphs' advances, with pair kerning when it is on.
  double TextWidth(const std::string& text);
  // The glyph box as a size: (0, 0, x2 + |x1|, y2 + |y1|), the box taken from the first
  // glyph's origin on the baseline.
  void TextExtent(const std::string& text, rRectD& box);
  void TextExtentZ(const char* text, rRectD& box);
  // The glyph box placed as drawing at (x, y) would place it with the current alignment;
  // unless untransformed, while the text is turned or scaled, the bounding box of its
  // four corners turned and scaled about (x, y).
  void TextBounds(const std::string& text, bool untransformed, rRectD& box, double x, double y);
  // The same for a laid-out script text, whose own metrics replace the font's. They also
  // fix each glyph's drawing position (rScriptGlyph::drawX, drawY).
  void ScriptTextExtent(cScriptText* text, rRectD& box);
  void ScriptTextBounds(cScriptText* text, bool untransformed, rRectD& box, double x, double y);
  // The box of the lines from first_line (1-based; 0 = 1), line_count of them (0 = all to
  // the end), one below the other line_spacing apart, placed at (x, y) with the current
  // alignment. height_mode: lines are as high as the largest of their faces (ascent +
  // descent + line gap, or the ink where it reaches further: rParagraphLine), else as their
  // first run's face (ascent + descent + leading). The width is the paragraph's
  // layout width, or its widest line when laid out without one.
  void ParagraphBounds(cScriptParagraph* paragraph, int32_t first_line, rRectD& box, bool untransformed,
                       double line_spacing, bool height_mode, int32_t line_count, double x, double y);

  // ---- text drawing (zef_renderer_text_draw.cpp) ----
  //
  // Glyphs are drawn as shapes: FLAT text filled in the text colour, FULL text filled and
  // stroked with the current fill and pen; underline and strike-out are stroked with the
  // pen; the background box is filled in its colour alone. With a shadow, the shadows of
  // all glyphs are painted before the glyphs. hit: a cHitTest that records the glyphs
  // (anything else is ignored). Nothing without a font or while detached.

  // The text with its anchor at (x, y), aligned, turned and scaled as the text state says.
  void DrawText(const std::string& text, cBase* hit, double x, double y);
  void DrawTextZ(const char* text, cBase* hit, double x, double y);
  // Along a cPath (its start the anchor), or between two (the first the baseline, the
  // second the ascent line); nothing unless they are cPath objects. keep_x_scale: glyphs
  // keep their widths; fit: glyphs starting beyond the path's end are left out, and the
  // background and decorations end with the last drawn; base_length (when
  // use_base_length): the length the path counts as.
  void DrawTextOnPath(cBase* path, const std::string& text, cBase* hit, bool keep_x_scale, bool fit,
                      double base_length, bool use_base_length);
  void DrawTextBetweenPaths(cBase* path1, cBase* path2, cBase* hit, bool keep_x_scale, bool fit, double base_length,
                            bool use_base_length, const std::string& text);
  // The same for a laid-out script text (nothing when it is not laid out).
  void DrawScriptText(cScriptText* text, cBase* hit, double x, double y);
  void DrawScriptTextOnPath(cBase* path, cScriptText* text, cBase* hit, bool keep_x_scale, bool fit,
                            double base_length, bool use_base_length);
  void DrawScriptTextBetweenPaths(cBase* path1, cBase* path2, cBase* hit, bool keep_x_scale, bool fit,
                                  double base_length, bool use_base_length, cScriptText* text);
  // The lines of a laid-out paragraph as ParagraphBounds places them, each aligned in the
  // layout width by line_align: ALIGN_RIGHT, ALIGN_CENTER, ALIGN_JUSTIFY (words spread
  // over the width, the last line of each paragraph ragged) or ALIGN_WIDTH (every line
  // spread). Spreading writes the words' positions back into the layout.
  void DrawParagraph(cScriptParagraph* paragraph, int32_t first_line, cBase* hit, double line_spacing,
                     bool height_mode, eAlign line_align, int32_t line_count, double x, double y);
  // The pipelines under the operations above: a path (base_path, then top_path) bends
  // the run, the anchor then being (0, 0).
  void RenderText(const std::string& text, cBase* hit, double x, double y, cBase* base_path, cBase* top_path,
                  bool use_base_length, double base_length, bool stop_at_end, bool keep_x_scale);
  void RenderScriptText(cScriptText& text, cBase* hit, double x, double y, cBase* base_path, cBase* top_path,
                        bool use_base_length, double base_length, bool stop_at_end, bool keep_x_scale);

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
  // Ignored while attached: every later Attach clips to this device box instead of the
  // whole surface (the setting stays).
  void SetDeviceClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  // Colours in three forms: 0xAARRGGBB; 0xRRGGBB (bits above 23 ignored) with an alpha;
  // four bytes. Each stores as StoreLineColor, StoreFillColor, StoreShadowColor and
  // StoreTextColor do; the text background colour also switches the background on.
  void SetLineColor(uint32_t argb);
  void SetLineColorRGB(uint32_t rgb, uint8_t alpha);
  void SetLineColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void SetFillColor(uint32_t argb);
  void SetFillColorRGB(uint32_t rgb, uint8_t alpha);
  void SetFillColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void SetShadowColor(uint32_t argb);
  void SetShadowColorRGB(uint32_t rgb, uint8_t alpha);
  void SetShadowColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void SetTextColor(uint32_t argb);
  void SetTextColorRGB(uint32_t rgb, uint8_t alpha);
  void SetTextColorRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void SetTextBackgroundColor(uint32_t argb);
  // Both line-end markers on (each with the built-in arrow head unless it has a shape), or
  // both off (their shapes stay); whether either is on.
  void SetDefaultLineEnds();
  void ClearLineEnds();
  bool HasLineEnds() const { return mState.beginMarkerOn != 0 || mState.finalMarkerOn != 0; }
  // Rectangles by position and size, from a record (null: nothing), and rounded: one
  // radius, one x and y radius, the radii of the smaller-y corners (rx1, ry1) and of the
  // larger-y ones (rx2, ry2), or each corner's own (corner 1 at (x, y), then clockwise).
  void RectangleXYWH(cBase* hit, double x, double y, double width, double height);
  void RectangleFromRect(const rRectD* rect, cBase* hit);
  void RoundedRectangleR(cBase* hit, double x1, double y1, double x2, double y2, double r);
  void RoundedRectangleXYWH(cBase* hit, double x, double y, double width, double height, double r);
  void RoundedRectangleRXY(cBase* hit, double x1, double y1, double x2, double y2, double rx, double ry);
  void RoundedRectangleTB(cBase* hit, double x1, double y1, double x2, double y2, double rx2, double ry2, double rx1,
                          double ry1);
  void RoundedRectangleCornersXYWH(cBase* hit, double x, double y, double width, double height, double rx1, double ry1,
                                   double rx2, double ry2, double rx3, double ry3, double rx4, double ry4);
  // A cPath at no offset; a cPathGroup at no offset.
  void DrawPathNoOffset(cBase* path, cBase* hit) { DrawPathAt(path, hit, 0, 0); }
  void DrawPathGroupNoOffset(cBase* group, cBase* hit) { DrawPathGroup(group, hit, 0, 0); }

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
  // Tells the renderer that the straight-alpha bitmap, as it now stands (its buffer and
  // serials), has alpha 255 throughout, as a caller that has just read every pixel knows:
  // the next drawing of it reads it in place without a pass of its own over its alpha.
  // Only for a bitmap the caller has checked whole.
  void NoteOpaqueBitmap(const cBitmap* bitmap);

  // The image painter: the source rectangle of the bitmap (null: the pattern canvas)
  // mapped onto the parallelogram (the user-space images of the rectangle's top-left,
  // top-right and bottom-right corners, x and y each), drawn inside the current path.
  void PaintImage(cBitmap* bitmap, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, const double parallelogram[6],
                  bool premultiplied, cHitTest* hit);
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
  struct rHitShare;
  // With a share, the sweep also fills the hit test's mask when it gives the same covers
  // (share->done tells).
  // walked: the source gives the pipeline's walked vertices, all of them; under a
  // cSweepsKept the sweep is then kept, or a kept one replayed.
  void PaintSolid(rVertexSource& source, bool is_fill, unsigned path_id, const rPaintColor& color,
                  rHitShare* share = nullptr, bool walked = false);

  // ---- clip layer ----

  // Allocates the mask and layer when the surface outgrew them, copies the surface into
  // the layer and renders the clip entries into the mask. Clipping stays off when the
  // buffers cannot be had.
  void BuildClipLayer();
  // Writes a layer holding drawing back onto the surface through the mask.
  void ComposeClipLayer();
  bool ClipLayerPending() const { return mLayerPending; }
  // The mask (one byte a device pixel, rows ClipMaskPitch bytes apart), null before one
  // was built. A build keeps the entries' scanlines; the bytes are made here, or when other
  // drawing or a hit test first needs them.
  const uint8_t* ClipMask();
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
  // Sets up and paints a bitmap operation over the outline in the scratch path.
  void DrawBitmapOutline(cBitmap* bitmap, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, const double parallelogram[6],
                         bool premultiplied, cBase* hit);
  void ResetTextState();
  void ResetStyleGroups();
  void FreeClipBuffers();
  // Renders the scanlines the last build kept into the mask, unless it holds them.
  void MakeClipMask();
  // The surface into the layer where drawing can reach it back.
  void CopyToLayer();
  // Makes the layer ready for drawing into it: the surface copied in (once a build) and the
  // kept solid fills replayed into it.
  void PrepareClipLayer();
  // The clip's end while the layer holds nothing: the kept fills replayed a row at a time
  // into a copy of the surface's row, composed back through the mask.
  void ComposeRecordedFills();
  // The rows' parts the mask touched, while drawing inside the shapes; else null.
  const rRowSpans* MaskSpans(rRowSpans& spans) const;

  bool mAttached = false;
  cSurface* mSurface = nullptr;
  std::vector<rRectI> mCovered;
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
  const std::vector<double>* mPathMadeFrom = nullptr;
  double mShapeX = 0;
  double mShapeY = 0;
  rAffineMatrix mShapeMatrix = affine_identity();
  double mShapeOffsetX = 0;
  double mShapeOffsetY = 0;
  double mApproximationScale = 2.0;
  bool mNonAffine = false;
  // The stroke source was chained through the dasher.
  bool mChainDashed = false;

  // The clip layer: the mask (capacity width bytes a row) and the layer (4 x capacity
  // width bytes a row), the size of the last build, and the flags.
  uint8_t* mMask = nullptr;
  uint8_t* mLayer = nullptr;
  // For each row of the mask, the part the entries touched (x1, then x2, capacity height
  // each): drawing inside the shapes reaches the surface only there; then, inside the
  // shapes, the row's longest run of full coverage (start, then end).
  int32_t* mMaskRows = nullptr;
  int32_t mCapacityWidth = 0;
  int32_t mCapacityHeight = 0;
  int32_t mBuiltWidth = 0;
  int32_t mBuiltHeight = 0;
  bool mLayerPending = false;
  // The layer holds the surface's pixels (copied since the last build): until then solid
  // fills are kept instead of drawn into it.
  bool mLayerCopied = false;
  bool mRebuildBuffers = false;
  rRectI mMaskBox{};
  // The mask holds the last build's entries (else they are kept as scanlines), and whether
  // that build drew inside them.
  bool mMaskMade = false;
  bool mMaskInside = true;

  // Recording into a path group (the shape operations').
  cBase* mRecordGroup = nullptr;
  bool mRecordOnly = false;
  bool mRecordTransformations = false;
  bool mShareHitSweeps = true;
  bool mLineEndsApart = true;
  bool mPixelBoxes = true;
  bool mKeepBorderBoxes = true;
  bool mBorderHitsAhead = true;
  bool mWalkOnce = true;
  bool mKeepSweeps = true;
  int mSweepScopes = 0;  // cSweepsKept standing
  bool mPictureRectangleRows = true;
  bool mPictureWholeRows = true;
  bool mBoxFirst = true;
  // RenderShape only answers, in mBoxFarOff, whether it would leave the current path out
  // as far off (FarOffByBox).
  bool mAskingFarOff = false;
  bool mBoxFarOff = false;

  // Draws the outline built in the scratch path: it becomes the current path without a
  // shape position and goes through RenderShape with shadow and paint.
  void DrawScratch(uint8_t parts, cBase* hit);
  // Whether RenderShape, skipping what is not visible, would leave out as far off a shape
  // drawn so (fill, stroke or both) that lies within the box (the current transformations'
  // space), told by the box's own outline in the scratch path; false when it cannot tell.
  bool FarOffByBox(uint8_t parts, double x1, double y1, double x2, double y2);
  // FarOffByBox for a curve within the ellipse of these radii about (cx, cy); angles that are
  // not numbers leave the curve to RenderShape.
  bool FarOffEllipse(uint8_t parts, double cx, double cy, double rx, double ry, double angle1 = 0, double angle2 = 0);
  // The steps of RenderShape's branches (zef_renderer_shape.cpp).
  struct rKnownBox;
  struct rShapeCall;
  void IterateStroke(rShapeCall& call);
  void ShadowOfParts(rShapeCall& call, bool stroke, bool fill, bool markers);
  // The colour FillPart fills a SHAPE_FILL in when it is given one; null: no fill.
  const rPaintColor* GivenFillColor(const rPaintColor& color) const;
  void Record(rShapeCall& call, rVertexSource& source, unsigned path_id, bool is_fill);
  // PaintSolid and Record of one source, sharing the sweep where they can.
  // known: the source's box as a step before found it, when it did.
  void PaintAndRecord(rShapeCall& call, rVertexSource& source, bool is_fill, const rPaintColor& color,
                      const rKnownBox* known = nullptr);
  // The pixels a fill or stroke of the current path covers, as boxes, when its outline has
  // only a few sides, all upright and on whole pixels (or, for a fill not recorded into a
  // hit test, a rectangle around the whole draw box), and it would be painted into the
  // surface or the clip layer with anti-aliasing: the rasteriser covers those pixels fully
  // and no others. False otherwise (the path is rasterised).
  struct rPixelBoxes;
  bool FindPixelBoxes(rVertexSource& source, bool is_fill, bool recording, rPixelBoxes& boxes);
  // Whether a solid paint is to be tried as upright boxes (cUprightBoxes): the stroke of a
  // straight line or a box (along the axes, when the view is upright).
  bool UprightBoxes(bool is_fill) const;
  // The boxes painted in the colour, and recorded into the hit test, as the rasteriser's
  // spans of their source would be.
  void PaintBoxes(const rPixelBoxes& boxes, const rPaintColor& color);
  // room: device pixels around the box that a later recording may reach, laid out with the
  // mask when it is fresh (0: none).
  void RecordBoxes(const rPixelBoxes& boxes, cHitTest* hit, double room = 0);
  // RecordHit's steps: the mask made ready over the source's box (false: nothing to record),
  // the source rasterised into it, the clip layer applied.
  bool BeginHit(rVertexSource& source, unsigned path_id, cHitTest* hit, rHitShare& share,
                const rKnownBox* known = nullptr, double room = 0);
  // BeginHit for a source whose device box is known.
  bool BeginHitInBox(const rRectD& box, cHitTest* hit, rHitShare& share, double room = 0);
  void RasterizeHit(rVertexSource& source, unsigned path_id, cHitTest* hit, bool is_fill);
  void EndHit(cHitTest* hit);
  // Lays the hit mask out for the line ends as well before the stroke records.
  void ReserveMarkerHits(rShapeCall& call);
  // Has the fill's hit recording lay the mask out for the stroke as well.
  void ReserveStrokeHits(rShapeCall& call);
  // How StrokePart draws the pen of the moment: its stroke's outline in one colour or a
  // gradient, a hairline, a pattern line, or nothing.
  enum class eStrokeWay : uint8_t { none, solid, gradient, hairline, pattern };
  eStrokeWay StrokeWay() const;
  // Whether StrokePart records the stroke's outline into the hit test.
  bool StrokeRecordsOutline() const;
  void InteriorStep(rShapeCall& call);
  void FillPart(rShapeCall& call, bool all_parts);
  void StrokePart(rShapeCall& call, bool all_parts);
  void MarkerPart(rShapeCall& call, bool all_parts);
  // The solid line ends painted and recorded in parts on rows apart; false, having drawn
  // nothing, where they are to be painted as one outline.
  bool LineEndsApart(rShapeCall& call, const rPaintColor& color);
  // Where the stroke source's box lies against the device area, told from the path's own
  // vertices (the stroker does not run): 1 surely outside it, -1 surely meeting it, 0 when
  // only the box itself can tell.
  int StrokeBoxAgainst(const rRectD& area);
  // How far the stroker's outline may reach from the path, in the stroke's space.
  double StrokeReach() const;
  void PaintVertexMark(int32_t& counter, bool last, double px, double py, double qx, double qy, cHitTest* hit,
                       bool paint);
  void DropEffect();
  void AddMarkerVertex(cCustomPath& shape, uint8_t command, const double points[6]);
  void DefaultArrowHead(cCustomPath& shape);
  // The length of one period of the dash pattern as the dasher gets it (lengths below 0 or
  // not finite count as 0).
  double DashPeriod() const;
  // Stores the gradient kind for the pen or the fill.
  uint8_t DrawableGradientKind(cGradient* gradient) const;

  // The effect layer while one is open: the bitmap, a surface over it and its corner.
  cBitmap* mEffectBitmap = nullptr;
  std::unique_ptr<cSurfaceBitmap> mEffectSurface;
  double mEffectX = 0;
  double mEffectY = 0;
  // The shadow colour table (256 entries, made on first use) and the context that draws
  // fill pattern tiles.
  std::unique_ptr<rPaintColor[]> mShadowTable;
  std::unique_ptr<cRendererSurface> mPatternContext;
  // The working copy of the path for strokes without the pen transformation.
  std::unique_ptr<cPath> mWork;

  std::unique_ptr<rRendererPipeline> mPipeline;
  // The line profile and shadow mask of the painters, made on first use.
  std::unique_ptr<rPainterObjects, rPainterObjectsFree> mPainters;
  // The group DrawPathGroup draws.
  cPathGroup* mDrawGroup = nullptr;
  std::unique_ptr<rImageResources> mImage;
  eImageSampler mLastImageSampler = IMAGE_SAMPLER_NONE;
};
