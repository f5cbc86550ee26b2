// The graphics state: everything a drawing context (cRendererSurface, zef_renderer.h) paints
// with, in one record. Render options, the transformation list, clipping, the pen with its
// dashes and line-end markers, the fill with its pattern, gradient and distortion, the
// shadow, the image settings and the text settings.
//
//   rGraphicsState state;             // every field at its default
//   state.lineWidth = 8;
//   state.ResetPen();                 // width 1 and marker scale 1 again
//
// The fields are grouped by the reset that gives them their defaults (ResetPen, ResetFill,
// ...). The groups only store values: rebuilding the drawing pipeline, applying gamma or
// handing the fill rule to the rasterisers after a reset is the drawing context's work.
//
// The lists the state holds (clip entries, dashes, the three marker shapes, the
// transformation list, the pattern tile) are its own; the gradients and the font it refers
// to belong to the caller that set them and must outlive their use.
//
// Colours are rPaintColor records, each followed by an alpha byte: the caller's alpha
// ("own alpha"). The alpha inside the record is what drawing uses: the own alpha while
// anti-aliasing is on (the master alpha then works through the rasteriser's gamma), and
// own x master / 255 while it is off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_array.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_transformations.h"

class cBitmap;
class cFont;
class cGradient;
class cGradientColorRamp;
class rRGBABuffer;
struct rLinePatternSet;

// ---- enumerations of the state ----

// LINE_PATTERN strokes with the pen's image-line pattern (while imageLineOn).
enum eLineStyle : uint8_t { LINE_NONE = 0, LINE_SOLID = 1, LINE_DASHED = 2, LINE_PATTERN = 3 };
// Any other value strokes as CAP_BUTT, JOIN_MITER.
enum eLineCap : int32_t { CAP_BUTT = 0, CAP_SQUARE = 1, CAP_ROUND = 2 };
enum eLineJoin : int32_t { JOIN_MITER = 0, JOIN_ROUND = 1, JOIN_BEVEL = 2 };
enum eFillMode : uint8_t { FILL_NONE = 0, FILL_SOLID = 1, FILL_PATTERN = 2, FILL_GRADIENT = 3 };
enum eFillRule : uint8_t { FILL_NONZERO = 0, FILL_EVENODD = 1 };
enum eShadowMode : uint8_t { SHADOW_NONE = 0, SHADOW_DROP = 1, SHADOW_CAST = 2, SHADOW_ZOOM = 3 };
// y grows downwards: SE is below and to the right.
enum eShadowDirection : uint8_t {
  SHADOW_NW = 0,
  SHADOW_NE = 1,
  SHADOW_SW = 2,
  SHADOW_SE = 3,
  SHADOW_N = 4,
  SHADOW_W = 5,
  SHADOW_E = 6,
  SHADOW_S = 7,
};
enum eShadowEffect : uint8_t { SHADOW_SOLID = 0, SHADOW_BLUR = 1 };
// The parts of a shape the shape pipeline paints.
enum eShapeParts : uint8_t { SHAPE_FILL = 1, SHAPE_STROKE = 2, SHAPE_FILL_STROKE = 3 };
// How the pen, the fill and the shadow paint (penPaintMode, fillPaintMode,
// shadowPaintMode): normally; PAINT_PLAIN without gradients; PAINT_OUTLINE and
// PAINT_CENTERLINE as one-pixel wire frames. PAINT_NONE paints as PAINT_NORMAL, except that
// a shadow is not drawn.
enum ePaintMode : uint8_t {
  PAINT_NONE = 0,
  PAINT_NORMAL = 1,
  PAINT_PLAIN = 2,
  PAINT_OUTLINE = 3,
  PAINT_CENTERLINE = 4,
};
enum eTextMode : uint8_t { TEXT_FLAT = 0, TEXT_FULL = 1 };
enum eTextGradientMode : uint8_t { TEXT_GRADIENT_LETTER = 0, TEXT_GRADIENT_GROUP = 1 };
enum eTextDecoration : uint8_t { DECOR_NONE = 0, DECOR_SINGLE = 1, DECOR_DOUBLE = 2 };
// Alignments of text against its anchor (horizontal and vertical), of paragraph lines, and
// of rich-text pieces and tags.
enum eAlign : uint8_t {
  ALIGN_NONE = 0,
  ALIGN_LEFT = 1,
  ALIGN_RIGHT = 2,
  ALIGN_CENTER = 3,
  ALIGN_TOP = 4,
  ALIGN_BOTTOM = 5,
  ALIGN_JUSTIFY = 6,
  ALIGN_WIDTH = 7,
};

// ---- colours ----

// A colour of the state: v is its grey level, (77 r + 150 g + 29 b) >> 8.
struct rPaintColor {
  bool Visible() const { return a != 0; }
  uint8_t v, r, g, b, a;
};

// The record of r, g, b, a with its grey level.
constexpr rPaintColor paint_color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return {uint8_t((77 * r + 150 * g + 29 * b) >> 8), r, g, b, a};
}
// The same from a packed colour, R in the lowest byte and A in the highest.
constexpr rPaintColor paint_color_packed(uint32_t rgba) {
  return paint_color(uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24));
}
// The colour packed that way.
constexpr uint32_t paint_color_pack(const rPaintColor& color) {
  return uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(color.a) << 24;
}
constexpr bool operator==(const rPaintColor& a, const rPaintColor& b) {
  return a.v == b.v && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
// The alpha drawing uses for an own alpha: the own alpha while anti-aliased or at master
// alpha 255, else round(own / 255 x master / 255 x 255) with halves up.
constexpr uint8_t paint_alpha(uint8_t own, uint8_t master, bool anti_alias) {
  if (anti_alias || master == 255) return own;
  return uint8_t((2 * unsigned(own) * master + 255) / 510);
}

// ---- dash pattern ----

struct rDashSegment {
  double dash;  // length of the drawn part
  double gap;   // length of the gap after it
};

// The dash pattern: dash and gap pairs in order, and the offset at which the pattern starts.
class cDashSegments : public tArray<rDashSegment> {
public:
  cDashSegments() : tArray<rDashSegment>(5) {}

  // Appends a pair; null when the list cannot grow.
  rDashSegment* Add(double dash, double gap);
  // Clears target, copies the start and appends a copy of every pair in order; false when
  // target cannot grow (it then holds the pairs copied so far).
  bool CopyTo(cDashSegments& target) const;
  void SetStart(double value) { mStart = value; }
  double Start() const { return mStart; }

private:
  double mStart = 0;
};

// ---- clip entries ----

enum eClipKind : uint8_t {
  CLIP_RECT = 0,      // a, b, c, d = x1, y1, x2, y2
  CLIP_RECT_XYWH = 1, // a, b, c, d = x, y, width, height
  CLIP_ELLIPSE = 2,   // a, b, c, d = centre x, centre y, radius x, radius y
  CLIP_PATH = 3,      // path, moved by (a, b)
};

struct rClipSegment {
  rClipSegment() = default;
  // A deep copy: the path too.
  rClipSegment(const rClipSegment& other);
  rClipSegment& operator=(const rClipSegment& other);

  uint8_t kind = CLIP_RECT;  // eClipKind
  std::unique_ptr<cPath> path;
  double a = 0, b = 0, c = 0, d = 0;
};

// The clip shapes of a drawing context, in the order they were added. Paths are owned and
// freed with their entry.
class cClipSegments : public tArray<rClipSegment> {
public:
  cClipSegments() : tArray<rClipSegment>(5) {}

  // Appends an entry of the kind with its four values; null when the list cannot grow.
  rClipSegment* Add(uint8_t kind, double a, double b, double c, double d);
};

// ---- the state ----

// The per-primitive effect: it gets the bitmap the primitive was drawn into, may change it,
// and sets keep to take the bitmap over (it then frees it with Release). It is called once
// a primitive, not per pixel: what it needs it captures.
using tEffectCallback = std::function<void(cBitmap* bitmap, bool& keep)>;

struct rGraphicsState {
  // Init: every list made empty and every group at its defaults.
  rGraphicsState();
  // Done: frees what the state owns; gradients and the font stay the caller's.
  ~rGraphicsState();
  rGraphicsState(const rGraphicsState&) = delete;
  rGraphicsState& operator=(const rGraphicsState&) = delete;

  // ---- General ----
  uint8_t antiAlias;
  uint8_t skipInvisible;
  uint8_t compositionMode;  // eCompositionMode
  uint8_t masterAlpha;
  double gamma;
  uint8_t pixelSnapOn;
  double pixelSnapX;  // -1 = off
  double pixelSnapY;
  uint8_t effectOn;
  tEffectCallback effectCallback;
  double effectMargin;  // user-space length

  // Reserved paint modes; no operation stores other than 1 (Pen, Fill, Shadow groups).
  uint8_t penPaintMode;
  uint8_t fillPaintMode;
  uint8_t shadowPaintMode;

  // ---- Tint, SvgColor ----
  rPaintColor tintColor;
  uint8_t tintAlpha;
  rPaintColor svgColor;  // replaces the colours of SVG images while its alpha is not 0
  uint8_t svgAlpha;

  // ---- Transformations ----
  cTransformationsStack transformations;
  rAffineMatrix stateMatrix;  // the product of the viewports set since the last reset

  // ---- Clip ----
  uint8_t clipOn;
  uint8_t clipDirty;      // the mask is to be built before the next drawing
  uint8_t clipInside;     // 1 = draw inside the shapes, 0 = outside
  uint8_t clipEachEntry;  // 1 = each entry on its own into the mask (union)
  cClipSegments clipEntries;
  uint8_t clipReserved;

  // ---- Pen ----
  uint8_t keptLineStyle;
  uint8_t lineStyle;  // eLineStyle
  uint8_t penGradientOn;
  rPaintColor penColor;  // PenColor group
  uint8_t penAlpha;
  int32_t lineCap;   // eLineCap
  int32_t lineJoin;  // eLineJoin
  uint8_t penReserved1;
  double miterLimit;
  double lineWidth;
  double markerBaseScale;  // lineWidth ^ 0.7
  uint8_t pipelineTransforms;  // 1: strokes are transformed with the shape
  uint8_t penReserved3;
  uint8_t penDistortion;
  uint8_t penReserved4;
  cDashSegments dashes;  // Dashes group

  // ---- line-end markers (MarkerScales, BeginMarker, FinalMarker) ----
  uint8_t markersOn;  // beginMarkerOn or finalMarkerOn
  uint8_t beginMarkerOn;
  uint8_t finalMarkerOn;
  double markerSize;  // factor of marker vertices added afterwards (0 = markerBaseScale)
  uint8_t markerSizeOn;
  double beginMarkerScale;
  double finalMarkerScale;
  cCustomPath beginMarker;
  cCustomPath finalMarker;

  // ---- vertex markers (VertexMarkers, VertexMarkerColor, VertexMarkerValues) ----
  uint8_t vertexMarkersOn;
  int32_t vertexMarkerValue1;
  int32_t vertexMarkerValue2;
  uint8_t vertexMarkerValue3;
  cCustomPath vertexMarker;
  uint8_t vertexMarkerAtFirst;
  uint8_t vertexMarkerAtLast;
  uint8_t vertexMarkerRotate;
  rPaintColor vertexMarkerColor;
  uint8_t vertexMarkerAlpha;

  // ---- line pattern (LinePattern) ----
  // The two pattern filters and the image-line pattern on the one antiAlias selects.
  std::unique_ptr<rLinePatternSet> linePattern;
  uint8_t imageLineOn;
  uint8_t imageLineSettings[16];
  double imageLineValue1;
  double imageLineValue2;

  // ---- PenGradient ----
  uint8_t penGradientKind;  // eGradientKind
  cGradient* penGradient;

  // ---- Fill ----
  uint8_t keptFillMode;
  uint8_t fillMode;  // eFillMode
  rPaintColor fillColor;  // FillColor group
  uint8_t fillAlpha;
  uint8_t fillRule;  // eFillRule
  std::unique_ptr<rRGBABuffer> fillPattern;  // the tile of FILL_PATTERN
  uint8_t patternOn;  // FillPattern group: a tile was made
  uint8_t patternOption1;
  int32_t patternValue1;
  int32_t patternValue2;
  uint8_t patternOption2;
  uint8_t fillGradientKind;  // FillGradient group
  cGradient* fillGradient;

  // ---- Distortion ----
  uint8_t distortionOn;
  int32_t waveOrder;   // 0 none, 1 applied first, 2 second
  int32_t swirlOrder;
  double distortionCenterX;
  double distortionCenterY;
  double distortionPeriod;
  double distortionAmplitude;
  double distortionPhase;

  // ---- Shadow ----
  uint8_t keptShadowMode;
  uint8_t shadowMode;  // eShadowMode
  uint8_t shadowEffect;  // eShadowEffect
  uint8_t shadowDirection;  // eShadowDirection
  rPaintColor shadowColor;  // ShadowColor group
  uint8_t shadowAlpha;
  double shadowBlur;
  double shadowDistance;
  double shadowCast[5];  // angle 1, length 1 (%), angle 2, length 2 (%), distance
  uint8_t shadowFromFill;
  cGradientColorRamp* shadowGradient;

  // ---- Image, ImageTint ----
  uint8_t imageFilter;  // eImageFilter
  uint8_t imageTintMode;
  rPaintColor imageTintColor;
  uint8_t pixelZoomMode;
  double pixelZoomLimitX;
  double pixelZoomLimitY;

  // ---- Text, TextColor, TextBackground ----
  uint8_t textMode;  // eTextMode
  rPaintColor textColor;
  uint8_t textAlpha;
  cFont* font;
  uint8_t textAlignH;  // eAlign: ALIGN_LEFT
  uint8_t textAlignV;  // eAlign: ALIGN_BOTTOM
  double textAngle;    // degrees
  double textScaleX;
  double textScaleY;
  double lineSpacing;
  uint8_t textGradientMode;
  uint8_t glyphHinting;
  uint8_t kerning;
  uint8_t textBackgroundOn;
  uint8_t textBackgroundReserved;
  rPaintColor textBackgroundColor;
  uint8_t textBackgroundAlpha;
  uint8_t underline;  // eTextDecoration
  uint8_t underlineWordsOnly;
  uint8_t underlinePercent;
  void* underlineReserved;
  uint8_t strikeout;
  uint8_t strikeoutWordsOnly;
  uint8_t strikeoutPercent;
  void* strikeoutReserved;

  // ---- the pen's switches that no operation sets (snapshots carry them) ----
  // One-pixel outlines instead of LINE_SOLID and LINE_DASHED strokes.
  bool Hairline() const { return penReserved1 != 0; }
  // With fill and stroke, the stroke below the fill.
  bool StrokeFirst() const { return penReserved3 != 0; }
  // The fill rule of the stroke polygon (eFillRule).
  uint8_t PenFillRule() const { return penReserved4; }
  // LINE_PATTERN can paint: its pattern has an image; where it starts along the line and
  // the image's height in pixels.
  bool LinePatternOn() const { return imageLineOn != 0; }
  double LinePatternStart() const { return imageLineValue1; }
  double LinePatternHeight() const { return imageLineValue2; }

  // ---- the reset groups ----
  void ResetGeneral();
  void ResetTint();
  void ResetSvgColor();
  void ResetTransformations();
  void ResetClip();
  void ResetPen();
  void ResetPenColor();
  void ResetPenGradient();
  void ResetDashes();
  void ResetMarkerScales();
  void ResetBeginMarker();
  void ResetFinalMarker();
  void ResetVertexMarkers();
  void ResetVertexMarkerColor();
  void ResetVertexMarkerValues();
  // The line pattern made again, empty, on the filter antiAlias selects.
  void RebuildLinePattern();
  void ResetLinePattern();
  void ResetFill();
  void ResetFillColor();
  void ResetFillGradient();
  void ResetFillPattern();
  void ResetDistortion();
  void ResetShadow();
  void ResetShadowColor();
  void ResetImage();
  void ResetImageTint();
  void ResetText();
  void ResetTextColor();
  void ResetTextBackground();
};
