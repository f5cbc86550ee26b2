// The pen, dash, line-end, fill, pattern, distortion and shadow operations of the drawing
// context, and its pen, fill and shadow snapshots.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_graphics_state_agg.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_style_snapshots.h"
#include "framework/render/context/zef_surface.h"

// ---- pen ----

void cRendererSurface::SetLineWidth(double width) {
  mState.lineWidth = width;
  // The scale for line ends without a size of their own grows more slowly than the line: width 1
  // gives 1, width 10 gives about 5.01. Only vertices added later use it, since AddMarkerVertex
  // scales them as they go in.
  mState.markerBaseScale = std::pow(width, 0.7);
  ApplyPenToStrokers();
}

void cRendererSurface::SetLineCap(int32_t cap) {
  mState.lineCap = cap;
  ApplyPenToStrokers();
}

void cRendererSurface::SetLineJoin(int32_t join) {
  mState.lineJoin = join;
  ApplyPenToStrokers();
}

// A plain colour switches the pen gradient off. Dashes survive it, but a missing line or a style
// numbered past LINE_DASHED becomes solid so that the colour shows. ForceSolidLine also replaces
// the kept style, so a later RestorePen does not undo this.
void cRendererSurface::StoreLineColor(uint32_t rgba) {
  StoreColor(mState.penColor, mState.penAlpha, rgba);
  mState.penGradientOn = 0;
  if (mState.lineStyle == LINE_NONE || mState.lineStyle > LINE_DASHED) ForceSolidLine();
}

uint32_t cRendererSurface::GetLineColor() const { return paint_color_pack(mState.penColor); }

// Unlike StoreLineColor, this leaves the gradient switch and the line style as they are.
void cRendererSurface::ResetLineColor() { StoreColor(mState.penColor, mState.penAlpha, 0xFF000000u); }

// Folds a null gradient and one that cannot be drawn into GRADIENT_NONE, so the two setters need a
// single test.
uint8_t cRendererSurface::DrawableGradientKind(cGradient* gradient) const {
  if (!gradient || !gradient->IsDrawable()) return GRADIENT_NONE;
  return gradient_kind(gradient);
}

// The kind is cleared first, so a refused gradient leaves GRADIENT_NONE behind. StrokeWay asks for
// both the switch and a kind, so solid and dashed lines then fall back to the pen colour even if
// penGradientOn is still set.
void cRendererSurface::SetPenGradient(cGradient* gradient) {
  mState.penGradientKind = GRADIENT_NONE;
  const uint8_t kind = DrawableGradientKind(gradient);
  if (kind == GRADIENT_NONE) return;
  mState.penGradientKind = kind;
  mState.penGradient = gradient;
  mState.penGradientOn = 1;
}

void cRendererSurface::ResetPenGradient() { mState.ResetPenGradient(); }

// The chain differs for dashed lines only: it is rebuilt when that changes.
void cRendererSurface::ForceSolidLine() {
  const bool dashed = mState.lineStyle == LINE_DASHED;
  mState.lineStyle = LINE_SOLID;
  mState.keptLineStyle = LINE_SOLID;
  if (dashed) RebuildPipeline();
}

// Unlike ForceSolidLine, this keeps the former style: on a dashed line keptLineStyle becomes
// LINE_DASHED, and RestorePen brings the dashes back.
void cRendererSurface::SetSolidLine() {
  const bool dashed = mState.lineStyle == LINE_DASHED;
  mState.keptLineStyle = mState.lineStyle;
  mState.lineStyle = LINE_SOLID;
  if (dashed) RebuildPipeline();
}

// The stroke chain is not rebuilt here, even when a dashed line is hidden; RenderShape compares
// the style with the chain before it draws and rebuilds it then.
void cRendererSurface::NoPen() {
  mState.keptLineStyle = mState.lineStyle;
  mState.lineStyle = LINE_NONE;
}

void cRendererSurface::RestorePen() {
  const bool dashed = mState.lineStyle == LINE_DASHED;
  mState.lineStyle = mState.keptLineStyle;
  // Only a change into or out of dashes alters the chain. After NoPen on a dashed line the style
  // goes from LINE_NONE to LINE_DASHED, so it is rebuilt; going from none to solid costs nothing.
  if (dashed != (mState.lineStyle == LINE_DASHED)) RebuildPipeline();
}

// ---- dashes ----

void cRendererSurface::AddDash(double dash, double gap) {
  mState.dashes.Add(dash, gap);
  ApplyPenToStrokers();
  // Read before the style is overwritten: the first dash switches the chain to the dasher, while
  // further dashes find it in place and only pass their values to the strokers.
  const bool dashed = mState.lineStyle == LINE_DASHED;
  mState.lineStyle = LINE_DASHED;
  mState.keptLineStyle = LINE_DASHED;
  if (!dashed) RebuildPipeline();
}

void cRendererSurface::SetDashStart(double offset) {
  mState.dashes.SetStart(offset);
  ApplyPenToStrokers();
}

void cRendererSurface::ClearDashes(bool solid) {
  mState.ResetDashes();
  ApplyPenToStrokers();
  // Without solid the style stays as it was, so a caller can clear the dashes and add new ones
  // without rebuilding the chain twice.
  if (solid) ForceSolidLine();
}

// ---- line ends ----

void cRendererSurface::AddMarkerVertex(cCustomPath& shape, uint8_t command, const double points[6]) {
  double p[6];
  std::memcpy(p, points, sizeof p);
  if (mState.markerSizeOn) {
    // A marker size of zero means "follow the line width". With size 3 the point (-4, 0) is stored
    // as (-12, 0); with size 0 and a line width of 10 the factor is about 5.01. The factor is
    // baked into the stored vertex, so the size has to be set before the vertices are added.
    const double factor = float_equal(mState.markerSize, 0) ? mState.markerBaseScale : mState.markerSize;
    for (double& v : p) v *= factor;
  }
  shape.Add(command, p[0], p[1], p[2], p[3], p[4], p[5]);
}

// Appends to the outline already there and switches the marker on; ResetBeginMarker is the call to
// make before a new shape. Coordinates that a command does not use are passed as zeros, which
// scaling leaves alone.
void cRendererSurface::AddBeginMarkerVertex(uint8_t command, double p1x, double p1y, double p2x, double p2y,
                                            double p3x, double p3y) {
  const double points[6] = {p1x, p1y, p2x, p2y, p3x, p3y};
  AddMarkerVertex(mState.beginMarker, command, points);
  mState.beginMarkerOn = 1;
  mState.markersOn = 1;
}

void cRendererSurface::AddFinalMarkerVertex(uint8_t command, double p1x, double p1y, double p2x, double p2y,
                                            double p3x, double p3y) {
  const double points[6] = {p1x, p1y, p2x, p2y, p3x, p3y};
  AddMarkerVertex(mState.finalMarker, command, points);
  mState.finalMarkerOn = 1;
  mState.markersOn = 1;
}

// A notched arrow whose point lies 4 s behind the line end, along the line; a set marker
// size is applied as the vertices are added, else s is width^0.7.
void cRendererSurface::DefaultArrowHead(cCustomPath& shape) {
  // With a set size the head goes in at unit scale, because AddMarkerVertex multiplies it; using
  // the base scale here too would scale it twice. With no size and a width of 10, s is about 5.01
  // and the head runs from about -20 to 20 along the line.
  const double s = mState.markerSizeOn ? 1.0 : mState.markerBaseScale;
  // The order walks the outline once round: the point, one barb, the notch at 2 s, the other barb.
  // The close command below joins the last barb to the point.
  const double head[4][2] = {{-4 * s, 0}, {4 * s, -3 * s}, {2 * s, 0}, {4 * s, 3 * s}};
  for (int i = 0; i < 4; ++i) {
    const double points[6] = {head[i][0], head[i][1], 0, 0, 0, 0};
    AddMarkerVertex(shape, i == 0 ? CUSTOM_MOVE_TO : CUSTOM_LINE_TO, points);
  }
  const double none[6] = {};
  AddMarkerVertex(shape, CUSTOM_CLOSE, none);
}

void cRendererSurface::SetDefaultBeginMarker() {
  mState.beginMarkerOn = 1;
  mState.markersOn = 1;
  // An outline that already has vertices is kept, so this also switches a custom marker back on
  // after NoBeginMarker. The default head takes its scale from the width and size in force at this
  // moment.
  if (mState.beginMarker.Count() == 0) DefaultArrowHead(mState.beginMarker);
}

void cRendererSurface::SetDefaultFinalMarker() {
  mState.finalMarkerOn = 1;
  mState.markersOn = 1;
  if (mState.finalMarker.Count() == 0) DefaultArrowHead(mState.finalMarker);
}

// The outline stays stored and only its flag goes off. markersOn has to stay true while either end
// is on, so it takes the other end's flag.
void cRendererSurface::NoBeginMarker() {
  mState.beginMarkerOn = 0;
  mState.markersOn = mState.finalMarkerOn;
}

void cRendererSurface::NoFinalMarker() {
  mState.finalMarkerOn = 0;
  mState.markersOn = mState.beginMarkerOn;
}

void cRendererSurface::ResetBeginMarker() { mState.ResetBeginMarker(); }
void cRendererSurface::ResetFinalMarker() { mState.ResetFinalMarker(); }

// Affects only vertices added after this call; outlines already stored keep the scale they were
// added with.
void cRendererSurface::SetMarkerSize(double size) {
  mState.markerSize = size;
  mState.markerSizeOn = 1;
}

void cRendererSurface::ResetMarkerSize() { mState.ResetMarkerScales(); }

void cRendererSurface::ResetLineEnds() {
  ResetMarkerSize();
  ResetBeginMarker();
  ResetFinalMarker();
}

// ---- fill ----

void cRendererSurface::StoreFillColor(uint32_t rgba) {
  // A colour makes the fill solid and also replaces the kept mode, so NoFill followed by
  // RestoreFill returns to this colour and not to an earlier pattern or gradient.
  StoreColor(mState.fillColor, mState.fillAlpha, rgba);
  mState.fillMode = FILL_SOLID;
  mState.keptFillMode = FILL_SOLID;
}

uint32_t cRendererSurface::GetFillColor() const { return paint_color_pack(mState.fillColor); }

// Only the colour changes: a pattern or gradient fill stays selected.
void cRendererSurface::ResetFillColor() { StoreColor(mState.fillColor, mState.fillAlpha, 0xFFFFFFFFu); }

void cRendererSurface::SetSolidFill() {
  mState.fillMode = FILL_SOLID;
  mState.keptFillMode = FILL_SOLID;
}

// Remembers the mode for RestoreFill; the colour, pattern and gradient themselves stay in the
// state.
void cRendererSurface::NoFill() {
  mState.keptFillMode = mState.fillMode;
  mState.fillMode = FILL_NONE;
}

void cRendererSurface::RestoreFill() { mState.fillMode = mState.keptFillMode; }

void cRendererSurface::SetFillRule(uint8_t rule) {
  // Any value other than FILL_EVENODD counts as non-zero winding, so the state holds one of the
  // two rules the rasteriser knows.
  mState.fillRule = rule == FILL_EVENODD ? FILL_EVENODD : FILL_NONZERO;
  ApplyFillRule();
}

void cRendererSurface::SetFillPattern(int32_t width, int32_t height, const tPatternCallback& callback) {
  // The fill is switched off before anything can fail. If the tile cannot be allocated, the shape
  // stays unfilled, and the former mode waits in keptFillMode for RestoreFill.
  mState.keptFillMode = mState.fillMode;
  mState.fillMode = FILL_NONE;
  mState.patternOn = 0;
  // A side of 0 or less becomes 1 and one that is too large becomes cnPatternMaxSide, so the tile
  // has at least one pixel.
  width = std::clamp(width, 1, cnPatternMaxSide);
  height = std::clamp(height, 1, cnPatternMaxSide);
  if (!mState.fillPattern) mState.fillPattern = std::make_unique<rRGBABuffer>();
  if (!mState.fillPattern->Allocate(width, height)) return;
  if (callback) {
    // Made on first use and then reused for later patterns. Creating it along with every context
    // would never end, as it is a context of the same class.
    if (!mPatternContext) mPatternContext = std::make_unique<cRendererSurface>();
    cSurfaceBitmapRGBA tile;
    if (tile.Bind(mState.fillPattern.get()) && mPatternContext->Attach(&tile)) {
      callback(mPatternContext.get());
      // The tile surface is a local object, so the context must let go of it before this block
      // ends.
      mPatternContext->Detach();
    }
  }
  // The pattern becomes the fill only now, with its buffer allocated and the callback finished.
  mState.fillMode = FILL_PATTERN;
  mState.keptFillMode = FILL_PATTERN;
  mState.patternOn = 1;
}

void cRendererSurface::ResetFillPattern(bool solid) {
  mState.ResetFillPattern();
  if (solid) SetSolidFill();
}

// A refused gradient leaves the fill mode untouched but the kind at GRADIENT_NONE; if the mode was
// already FILL_GRADIENT, FillPart then paints no gradient.
void cRendererSurface::SetFillGradient(cGradient* gradient) {
  mState.fillGradientKind = GRADIENT_NONE;
  const uint8_t kind = DrawableGradientKind(gradient);
  if (kind == GRADIENT_NONE) return;
  mState.fillGradientKind = kind;
  mState.fillGradient = gradient;
  mState.fillMode = FILL_GRADIENT;
  mState.keptFillMode = FILL_GRADIENT;
}

void cRendererSurface::ResetFillGradient() { mState.ResetFillGradient(); }

// ---- distortion ----

void cRendererSurface::AddWave() {
  // The order numbers record which distortion came first: AddWave followed by AddSwirl gives wave
  // 1 and swirl 2, the reverse gives swirl 1 and wave 2.
  mState.waveOrder = mState.swirlOrder != 0 ? 2 : 1;
  mState.distortionOn = 1;
}

void cRendererSurface::AddSwirl() {
  mState.swirlOrder = mState.waveOrder != 0 ? 2 : 1;
  mState.distortionOn = 1;
}

void cRendererSurface::SetDistortionCenter(double x, double y) {
  mState.distortionCenterX = x;
  mState.distortionCenterY = y;
}

void cRendererSurface::SetDistortionPeriod(double period) {
  // A period that float_equal takes for zero is stored as 0.01, so this setter does not put a zero
  // into the state; the amplitude below is treated alike.
  mState.distortionPeriod = float_equal(period, 0) ? 0.01 : period;
}

void cRendererSurface::SetDistortionAmplitude(double amplitude) {
  mState.distortionAmplitude = float_equal(amplitude, 0) ? 0.01 : amplitude;
}

// ---- shadow ----

void cRendererSurface::SetDropShadow(double distance) {
  mState.shadowMode = SHADOW_DROP;
  mState.keptShadowMode = SHADOW_DROP;
  // Drop and zoom shadows share this field, so setting one replaces the other's value. A cast
  // shadow keeps its distance apart, in shadowCast[4].
  mState.shadowDistance = distance;
}

void cRendererSurface::SetCastShadow(double angle1, double length1, double angle2, double length2, double distance) {
  mState.shadowMode = SHADOW_CAST;
  mState.keptShadowMode = SHADOW_CAST;
  const double values[5] = {angle1, length1, angle2, length2, distance};
  for (int i = 0; i < 5; ++i) {
    // A zero argument means "leave as it is": with (0, 2, 0, 0, 5) only the first length and the
    // distance change, and both angles and the second length keep their earlier values.
    if (!float_equal(values[i], 0)) mState.shadowCast[i] = values[i];
  }
}

void cRendererSurface::SetZoomShadow(double size) {
  mState.shadowMode = SHADOW_ZOOM;
  mState.keptShadowMode = SHADOW_ZOOM;
  mState.shadowDistance = size;
}

double cRendererSurface::GetShadowDistance() const {
  return mState.shadowMode == SHADOW_CAST ? mState.shadowCast[4] : mState.shadowDistance;
}

// The sign is dropped, so a radius of -3 blurs like 3.
void cRendererSurface::SetShadowBlur(double radius) { mState.shadowBlur = std::fabs(radius); }

void cRendererSurface::StoreShadowColor(uint32_t rgba) { StoreColor(mState.shadowColor, mState.shadowAlpha, rgba); }

void cRendererSurface::ResetShadowColor() { StoreColor(mState.shadowColor, mState.shadowAlpha, 0xFF7F7F7Fu); }

void cRendererSurface::SetShadowGradient(cGradient* ramp) {
  // Cleared first, so a null ramp, a gradient of another type or one with fewer than 256 colours
  // leaves the shadow without a gradient.
  mState.shadowGradient = nullptr;
  // The type test is what makes the static_cast at the end valid, and the count keeps the loop's
  // index within the ramp's colours.
  if (!ramp || !ramp->Identify(cGradientColorRamp::TypeId()) || ramp->ColorCount() < 256) return;
  if (!mShadowTable) mShadowTable = std::make_unique<rPaintColor[]>(256);
  const bool table = ramp->ColorTable() != nullptr;
  for (uint32_t i = 0; i < 256; ++i) {
    const uint8_t* c = table ? ramp->Color(i) : nullptr;
    // Opacity climbs by 4 a step over the first quarter and then stays full: entry 10 gets 40,
    // entry 63 gets 252, and entries from 64 on get 255.
    const uint8_t alpha = uint8_t(i < 64 ? 4 * i : 255);
    // Without a colour table the entries take the shadow colour of this moment. A later
    // StoreShadowColor does not reach the table, so the colour has to be set before the ramp.
    mShadowTable[i] = c ? paint_color(c[0], c[1], c[2], alpha)
                        : paint_color(mState.shadowColor.r, mState.shadowColor.g, mState.shadowColor.b, alpha);
  }
  mState.shadowGradient = static_cast<cGradientColorRamp*>(ramp);
}

void cRendererSurface::NoShadow() {
  // Only a real mode is remembered, so calling this twice in a row still lets RestoreShadow bring
  // the shadow back.
  if (mState.shadowMode != SHADOW_NONE) mState.keptShadowMode = mState.shadowMode;
  mState.shadowMode = SHADOW_NONE;
}

void cRendererSurface::RestoreShadow() { mState.shadowMode = mState.keptShadowMode; }

// ---- snapshots ----

std::unique_ptr<cPen> cRendererSurface::GetPen() const {
  // The snapshot belongs to the caller and is filled by Capture from the current state; SetPen
  // puts such a snapshot back.
  auto pen = std::make_unique<cPen>(false);
  pen->Capture(mState);
  return pen;
}

void cRendererSurface::SetPen(const cPen* pen, bool update) {
  if (!pen) return;
  rGraphicsState& s = mState;
  // Must be read before lineStyle is overwritten below, or the comparison at the end would miss a
  // change into or out of dashes.
  const bool dashed = s.lineStyle == LINE_DASHED;
  s.penPaintMode = pen->penPaintMode;
  s.keptLineStyle = pen->keptLineStyle;
  s.lineStyle = pen->lineStyle;
  s.penGradientOn = pen->penGradientOn;
  s.penColor = pen->penColor;
  s.penAlpha = pen->penAlpha;
  s.lineCap = pen->lineCap;
  s.lineJoin = pen->lineJoin;
  s.penReserved1 = pen->penReserved1;
  s.miterLimit = pen->miterLimit;
  s.lineWidth = pen->lineWidth;
  // Taken from the snapshot together with the width, so it need not be worked out again as
  // SetLineWidth does.
  s.markerBaseScale = pen->markerBaseScale;
  s.pipelineTransforms = pen->pipelineTransforms;
  s.penReserved3 = pen->penReserved3;
  s.penDistortion = pen->penDistortion;
  s.penReserved4 = pen->penReserved4;
  pen->dashes.CopyTo(s.dashes);
  s.markersOn = pen->markersOn;
  s.beginMarkerOn = pen->beginMarkerOn;
  s.finalMarkerOn = pen->finalMarkerOn;
  s.markerSize = pen->markerSize;
  s.markerSizeOn = pen->markerSizeOn;
  s.beginMarkerScale = pen->beginMarkerScale;
  s.finalMarkerScale = pen->finalMarkerScale;
  pen->beginMarker.CopyTo(s.beginMarker);
  pen->finalMarker.CopyTo(s.finalMarker);
  s.vertexMarkersOn = pen->vertexMarkersOn;
  s.vertexMarkerValue1 = pen->vertexMarkerValue1;
  s.vertexMarkerValue2 = pen->vertexMarkerValue2;
  s.vertexMarkerValue3 = pen->vertexMarkerValue3;
  pen->vertexMarker.CopyTo(s.vertexMarker);
  s.vertexMarkerAtFirst = pen->vertexMarkerAtFirst;
  s.vertexMarkerAtLast = pen->vertexMarkerAtLast;
  s.vertexMarkerRotate = pen->vertexMarkerRotate;
  s.vertexMarkerColor = pen->vertexMarkerColor;
  s.vertexMarkerAlpha = pen->vertexMarkerAlpha;
  // The line pattern is carried over only when the snapshot holds its own copy and both sides have
  // a pattern to copy between; otherwise the state's present pattern stays.
  if (pen->linePatternCopied && pen->linePattern && pen->linePattern->pattern && s.linePattern &&
      s.linePattern->pattern) {
    line_pattern_copy(&*pen->linePattern->pattern, &*s.linePattern->pattern);
  }
  s.imageLineOn = pen->imageLineOn;
  std::memcpy(s.imageLineSettings, pen->imageLineSettings, sizeof s.imageLineSettings);
  s.imageLineValue1 = pen->imageLineValue1;
  s.imageLineValue2 = pen->imageLineValue2;
  s.penGradientKind = pen->penGradientKind;
  s.penGradient = pen->penGradient;
  // The strokers are fed once all pen fields and dashes are in place. The chain is rebuilt after
  // that, either because the caller asks for it or because dashing changed.
  ApplyPenToStrokers();
  if (update || dashed != (s.lineStyle == LINE_DASHED)) RebuildPipeline();
  if (update) UpdateApproximationScale();
}

std::unique_ptr<cFill> cRendererSurface::GetFill() const {
  auto fill = std::make_unique<cFill>(false);
  fill->Capture(mState);
  return fill;
}

// A null snapshot changes nothing. With update false the fill rule is still applied, but the
// pipeline and the curve approximation scale stay as they are, which suits a caller that refreshes
// them itself.
void cRendererSurface::SetFill(const cFill* fill, bool update) {
  if (!fill) return;
  rGraphicsState& s = mState;
  s.fillPaintMode = fill->fillPaintMode;
  s.keptFillMode = fill->keptFillMode;
  s.fillMode = fill->fillMode;
  s.fillColor = fill->fillColor;
  s.fillAlpha = fill->fillAlpha;
  s.fillRule = fill->fillRule;
  // The tile is cloned, so the snapshot keeps its own pixels and can be applied again, even after
  // SetFillPattern draws into the state's buffer.
  s.fillPattern = fill->fillPattern ? fill->fillPattern->Clone() : std::make_unique<rRGBABuffer>();
  // If the clone fails, an empty buffer takes its place, so the pointer is not null afterwards.
  if (!s.fillPattern) s.fillPattern = std::make_unique<rRGBABuffer>();
  s.patternOn = fill->patternOn;
  s.patternOption1 = fill->patternOption1;
  s.patternValue1 = fill->patternValue1;
  s.patternValue2 = fill->patternValue2;
  s.patternOption2 = fill->patternOption2;
  s.fillGradientKind = fill->fillGradientKind;
  s.fillGradient = fill->fillGradient;
  s.distortionOn = fill->distortionOn;
  s.waveOrder = fill->waveOrder;
  s.swirlOrder = fill->swirlOrder;
  s.distortionCenterX = fill->distortionCenterX;
  s.distortionCenterY = fill->distortionCenterY;
  s.distortionPeriod = fill->distortionPeriod;
  s.distortionAmplitude = fill->distortionAmplitude;
  s.distortionPhase = fill->distortionPhase;
  ApplyFillRule();
  if (s.fillGradient) SetFillGradient(s.fillGradient);
  if (update) {
    RebuildPipeline();
    UpdateApproximationScale();
  }
}

std::unique_ptr<cShadow> cRendererSurface::GetShadow() const {
  auto shadow = std::make_unique<cShadow>(false);
  shadow->Capture(mState);
  return shadow;
}

void cRendererSurface::SetShadow(const cShadow* shadow) {
  if (!shadow) return;
  rGraphicsState& s = mState;
  s.shadowPaintMode = shadow->shadowPaintMode;
  s.keptShadowMode = shadow->keptShadowMode;
  s.shadowMode = shadow->shadowMode;
  s.shadowEffect = shadow->shadowEffect;
  s.shadowDirection = shadow->shadowDirection;
  s.shadowColor = shadow->shadowColor;
  s.shadowAlpha = shadow->shadowAlpha;
  s.shadowBlur = shadow->shadowBlur;
  s.shadowDistance = shadow->shadowDistance;
  for (int i = 0; i < 5; ++i) s.shadowCast[i] = shadow->shadowCast[i];
  s.shadowFromFill = shadow->shadowFromFill;
  // Goes last because the ramp's table may be built from the shadow colour restored above. The
  // table belongs to this context, not to the snapshot, so it is filled anew here.
  SetShadowGradient(shadow->shadowGradient);
}
