/*
 * Fills the drawing settings with their defaults, one group at a time, and copies the dash list
 * and clip entries. The constructor allocates the two owned helper objects, then runs the resets
 * in turn, so a new state and a reset one hold the same values. Most groups are independent plain
 * stores. The exceptions are the line pattern, which follows antiAlias, and the two line-end
 * markers, which share the markersOn flag.
 */
#include "framework/render/context/zef_graphics_state.h"

#include <cmath>
#include <cstring>

#include "framework/render/context/zef_graphics_state_agg.h"
#include "framework/render/context/zef_surface.h"

// ---- cDashSegments ----

rDashSegment* cDashSegments::Add(double dash, double gap) {
  // The base class's Add is named in full because the two-argument Add hides it.
  rDashSegment* item = tArray<rDashSegment>::Add();
  if (item) *item = {dash, gap};
  return item;
}

// The self test must come before Clear, which would otherwise empty the list about to be read.
bool cDashSegments::CopyTo(cDashSegments& target) const {
  if (&target == this) return true;
  target.Clear();
  target.mStart = mStart;
  // At counts from 1, so the last pair is At(Count()).
  for (int32_t i = 1; i <= Count(); ++i) {
    if (!target.Add(At(i)->dash, At(i)->gap)) return false;
  }
  return true;
}

// ---- clip entries ----

rClipSegment::rClipSegment(const rClipSegment& other) { *this = other; }

// Also serves the copy constructor, where path starts out null. The new path is built in full
// before it replaces the old one.
rClipSegment& rClipSegment::operator=(const rClipSegment& other) {
  if (this == &other) return *this;
  kind = other.kind;
  a = other.a;
  b = other.b;
  c = other.c;
  d = other.d;
  if (other.path) {
    auto copy = std::make_unique<cPath>();
    copy->Assign(other.path.get());
    path = std::move(copy);
  } else {
    // An entry without a path must drop the one it held, or a rectangle copied over a path entry
    // would keep the old shape.
    path.reset();
  }
  return *this;
}

// The path is not set here, so for CLIP_PATH the caller has to put it into the returned entry.
rClipSegment* cClipSegments::Add(uint8_t kind, double a, double b, double c, double d) {
  rClipSegment* item = tArray<rClipSegment>::Add();
  if (!item) return nullptr;
  item->kind = kind;
  item->a = a;
  item->b = b;
  item->c = c;
  item->d = d;
  return item;
}

// ---- rGraphicsState ----

rGraphicsState::rGraphicsState()
    : linePattern(std::make_unique<rLinePatternSet>()), fillPattern(std::make_unique<rRGBABuffer>()) {
  // The marker resets read each other's flag.
  beginMarkerOn = 0;
  finalMarkerOn = 0;
  // Has to precede RebuildLinePattern, which picks its filter from the antiAlias value set here.
  ResetGeneral();
  RebuildLinePattern();
  ResetTint();
  ResetSvgColor();
  ResetTransformations();
  ResetClip();
  ResetImage();
  ResetImageTint();
  ResetPen();
  ResetDashes();
  ResetPenColor();
  ResetPenGradient();
  ResetMarkerScales();
  ResetBeginMarker();
  ResetFinalMarker();
  ResetVertexMarkers();
  ResetVertexMarkerColor();
  ResetVertexMarkerValues();
  ResetLinePattern();
  ResetFill();
  ResetFillColor();
  ResetFillGradient();
  ResetFillPattern();
  ResetDistortion();
  ResetShadow();
  ResetShadowColor();
  ResetText();
  ResetTextColor();
  ResetTextBackground();
}

// Defined here because the header merely declares rLinePatternSet and rRGBABuffer, and unique_ptr
// needs the complete types to delete them.
rGraphicsState::~rGraphicsState() = default;

// Stores antiAlias and masterAlpha without updating what is derived from them. The line pattern
// waits for RebuildLinePattern, and the alphas inside the colour records stay as they were: an own
// alpha of 255 drawn at master 128 without anti-aliasing keeps its 128.
void rGraphicsState::ResetGeneral() {
  antiAlias = 1;
  skipInvisible = 0;
  compositionMode = 0;
  masterAlpha = 255;
  gamma = 1.0;
  pixelSnapOn = 0;
  pixelSnapX = -1.0;
  pixelSnapY = -1.0;
  effectOn = 0;
  effectCallback = nullptr;
  effectMargin = 0;
}

void rGraphicsState::ResetTint() {
  tintColor = paint_color(0, 0, 0, 0);
  tintAlpha = 0;
}

void rGraphicsState::ResetSvgColor() {
  svgColor = paint_color(0, 0, 0, 0);
  svgAlpha = 0;
}

void rGraphicsState::ResetTransformations() {
  if (transformations.Count() > 0) transformations.Clear();
  // The matrix goes back together with the list, so that no viewport outlives the reset.
  matrix_identity(stateMatrix);
}

void rGraphicsState::ResetClip() {
  clipOn = 0;
  // With the entries gone there is no mask left to build.
  clipDirty = 0;
  clipInside = 1;
  clipEachEntry = 1;
  clipReserved = 0;
  if (clipEntries.Count() > 0) clipEntries.Clear();
}

void rGraphicsState::ResetPen() {
  penPaintMode = 1;
  keptLineStyle = LINE_SOLID;
  lineStyle = LINE_SOLID;
  penGradientOn = 0;
  lineCap = CAP_BUTT;
  lineJoin = JOIN_MITER;
  penReserved1 = 0;
  miterLimit = 4.0;
  lineWidth = 1.0;
  // Derived from lineWidth, so it must follow it: width 1 gives 1, width 8 about 4.29. Code that
  // changes the width has to work this out again.
  markerBaseScale = std::pow(lineWidth, 0.7);
  pipelineTransforms = 1;
  penReserved3 = 0;
  penDistortion = 0;
  // PenFillRule() reads this 0 as FILL_NONZERO; the zeros in penReserved1 and penReserved3 turn
  // Hairline() and StrokeFirst() off.
  penReserved4 = 0;
}

void rGraphicsState::ResetPenColor() {
  penColor = paint_color(0, 0, 0, 255);
  penAlpha = 255;
}

void rGraphicsState::ResetPenGradient() {
  penGradientKind = 0;
  // Just forgets the pointer, as the gradient is the caller's. The switch penGradientOn belongs to
  // ResetPen.
  penGradient = nullptr;
}

void rGraphicsState::ResetDashes() {
  if (dashes.Count() > 0) dashes.Clear();
  dashes.SetStart(0);
}

void rGraphicsState::ResetMarkerScales() {
  markerSize = 0;
  markerSizeOn = 0;
  beginMarkerScale = 1.0;
  finalMarkerScale = 1.0;
}

void rGraphicsState::ResetBeginMarker() {
  beginMarkerOn = 0;
  // With this marker off, the other's flag alone decides: if both were on, markersOn stays 1 here
  // and drops to 0 once the final marker is reset too.
  markersOn = finalMarkerOn;
  if (beginMarker.Count() > 0) beginMarker.Clear();
}

void rGraphicsState::ResetFinalMarker() {
  finalMarkerOn = 0;
  markersOn = beginMarkerOn;
  if (finalMarker.Count() > 0) finalMarker.Clear();
}

void rGraphicsState::ResetVertexMarkers() {
  vertexMarkersOn = 0;
  vertexMarkerAtFirst = 0;
  vertexMarkerAtLast = 0;
  vertexMarkerRotate = 1;
  if (vertexMarker.Count() > 0) vertexMarker.Clear();
}

void rGraphicsState::ResetVertexMarkerColor() {
  vertexMarkerColor = paint_color(0, 0, 255, 255);
  vertexMarkerAlpha = 255;
}

void rGraphicsState::ResetVertexMarkerValues() {
  vertexMarkerValue1 = 0;
  vertexMarkerValue2 = 0;
  vertexMarkerValue3 = 0;
}

void rGraphicsState::RebuildLinePattern() { linePattern->Rebuild(antiAlias != 0); }

void rGraphicsState::ResetLinePattern() {
  imageLineOn = 0;
  std::memset(imageLineSettings, 0, sizeof imageLineSettings);
  imageLineValue1 = 0;
  imageLineValue2 = 1.0;
  // Does nothing when the pattern already sits on the filter for antiAlias, as in the
  // constructor's second call.
  RebuildLinePattern();
}

void rGraphicsState::ResetFill() {
  fillPaintMode = 1;
  keptFillMode = FILL_SOLID;
  fillMode = FILL_SOLID;
  fillRule = FILL_NONZERO;
}

void rGraphicsState::ResetFillColor() {
  // The grey weights add up to 256, so white gets a grey level of exactly 255.
  fillColor = paint_color(255, 255, 255, 255);
  fillAlpha = 255;
}

void rGraphicsState::ResetFillGradient() {
  fillGradientKind = 0;
  fillGradient = nullptr;
}

void rGraphicsState::ResetFillPattern() {
  // Clears the flag and the options; the tile buffer in fillPattern is left as it is.
  patternOn = 0;
  patternOption1 = 1;
  patternValue1 = 0;
  patternValue2 = 0;
  patternOption2 = 1;
}

void rGraphicsState::ResetDistortion() {
  distortionOn = 0;
  waveOrder = 0;
  swirlOrder = 0;
  distortionCenterX = 0;
  distortionCenterY = 0;
  distortionPeriod = 1.0;
  distortionAmplitude = 10.0;
  distortionPhase = 0;
}

void rGraphicsState::ResetShadow() {
  shadowPaintMode = 1;
  keptShadowMode = SHADOW_NONE;
  shadowMode = SHADOW_NONE;
  shadowEffect = SHADOW_BLUR;
  shadowDirection = SHADOW_SE;
  shadowBlur = 5.0;
  shadowDistance = 5.0;
  for (double& value : shadowCast) value = 0;
  shadowFromFill = 1;
  shadowGradient = nullptr;
}

void rGraphicsState::ResetShadowColor() {
  shadowColor = paint_color(127, 127, 127, 255);
  shadowAlpha = 255;
}

void rGraphicsState::ResetImage() {
  imageFilter = 0;
  imageTintMode = 3;
  pixelZoomMode = 0;
  pixelZoomLimitX = 0.35;
  pixelZoomLimitY = 0.35;
}

void rGraphicsState::ResetImageTint() { imageTintColor = paint_color(0, 0, 0, 255); }

void rGraphicsState::ResetText() {
  textMode = TEXT_FLAT;
  font = nullptr;
  // These are eAlign values: 1 is ALIGN_LEFT and 5, below, ALIGN_BOTTOM.
  textAlignH = 1;
  textAlignV = 5;
  textAngle = 0;
  textScaleX = 1.0;
  textScaleY = 1.0;
  lineSpacing = 5.0;
  textGradientMode = TEXT_GRADIENT_LETTER;
  glyphHinting = 0;
  kerning = 0;
  textBackgroundOn = 0;
  textBackgroundReserved = 0;
  underline = DECOR_NONE;
  underlineWordsOnly = 0;
  underlinePercent = 30;
  underlineReserved = nullptr;
  strikeout = DECOR_NONE;
  strikeoutWordsOnly = 0;
  strikeoutPercent = 50;
  strikeoutReserved = nullptr;
}

void rGraphicsState::ResetTextColor() {
  textColor = paint_color(0, 0, 0, 255);
  textAlpha = 255;
}

void rGraphicsState::ResetTextBackground() {
  textBackgroundColor = paint_color(255, 255, 0, 255);
  textBackgroundAlpha = 255;
}
