/*
 * Copies the pen, fill and shadow parts of a graphics state into standalone objects, one
 * assignment per field. Each constructor either leaves the fields at their initial zeros or builds
 * a temporary default state and runs it through the same Capture that callers use later. Capture
 * can be repeated on one object: owned parts are dropped or refilled, everything else is
 * overwritten. Data flows only from state to snapshot here.
 */
#include "framework/render/context/zef_style_snapshots.h"

#include <cstring>

#include "framework/render/context/zef_graphics_state_agg.h"
#include "framework/render/context/zef_surface.h"

// ---- cPen ----

cPen::cPen(bool with_defaults) {
  if (!with_defaults) return;
  // This state dies with the constructor, so whatever the pen must keep from it has to be copied
  // by Capture, not pointed to.
  const rGraphicsState defaults;
  Capture(defaults);
}

// Defined here because the header only forward-declares rLinePatternCopy, and destroying the
// unique_ptr needs the complete type.
cPen::~cPen() = default;

// Nothing resets the fields beforehand, so a pen field added to the class also needs a line here,
// or a second capture would keep its old value.
void cPen::Capture(const rGraphicsState& state) {
  penPaintMode = state.penPaintMode;
  keptLineStyle = state.keptLineStyle;
  lineStyle = state.lineStyle;
  penGradientOn = state.penGradientOn;
  penColor = state.penColor;
  penAlpha = state.penAlpha;
  lineCap = state.lineCap;
  lineJoin = state.lineJoin;
  penReserved1 = state.penReserved1;
  miterLimit = state.miterLimit;
  lineWidth = state.lineWidth;
  markerBaseScale = state.markerBaseScale;
  pipelineTransforms = state.pipelineTransforms;
  penReserved3 = state.penReserved3;
  penDistortion = state.penDistortion;
  penReserved4 = state.penReserved4;
  state.dashes.CopyTo(dashes);
  markersOn = state.markersOn;
  beginMarkerOn = state.beginMarkerOn;
  finalMarkerOn = state.finalMarkerOn;
  markerSize = state.markerSize;
  markerSizeOn = state.markerSizeOn;
  beginMarkerScale = state.beginMarkerScale;
  finalMarkerScale = state.finalMarkerScale;
  state.beginMarker.CopyTo(beginMarker);
  state.finalMarker.CopyTo(finalMarker);
  vertexMarkersOn = state.vertexMarkersOn;
  vertexMarkerValue1 = state.vertexMarkerValue1;
  vertexMarkerValue2 = state.vertexMarkerValue2;
  vertexMarkerValue3 = state.vertexMarkerValue3;
  state.vertexMarker.CopyTo(vertexMarker);
  vertexMarkerAtFirst = state.vertexMarkerAtFirst;
  vertexMarkerAtLast = state.vertexMarkerAtLast;
  vertexMarkerRotate = state.vertexMarkerRotate;
  vertexMarkerColor = state.vertexMarkerColor;
  vertexMarkerAlpha = state.vertexMarkerAlpha;
  // The earlier copy goes before the new one is made.
  linePattern.reset();
  // Pointer and flag change together: if CopyFrom fails, the local copy is freed, linePattern
  // stays null and the flag stays 0, while the remaining fields are still captured.
  linePatternCopied = 0;
  if (state.linePattern) {
    auto copy = std::make_unique<rLinePatternCopy>();
    if (copy->CopyFrom(*state.linePattern)) {
      linePattern = std::move(copy);
      linePatternCopied = 1;
    }
  }
  imageLineOn = state.imageLineOn;
  std::memcpy(imageLineSettings, state.imageLineSettings, sizeof imageLineSettings);
  imageLineValue1 = state.imageLineValue1;
  imageLineValue2 = state.imageLineValue2;
  penGradientKind = state.penGradientKind;
  penGradient = state.penGradient;
}

// ---- cFill ----

cFill::cFill(bool with_defaults) {
  if (!with_defaults) return;
  const rGraphicsState defaults;
  Capture(defaults);
}

cFill::~cFill() = default;

void cFill::Capture(const rGraphicsState& state) {
  fillPaintMode = state.fillPaintMode;
  keptFillMode = state.keptFillMode;
  fillMode = state.fillMode;
  fillColor = state.fillColor;
  fillAlpha = state.fillAlpha;
  fillRule = state.fillRule;
  fillPattern.reset();
  // The tests run left to right, so a null tile is never dereferenced. Clone answers null when its
  // buffer cannot be reserved.
  if (state.patternOn && state.fillPattern && state.fillPattern->IsValid()) fillPattern = state.fillPattern->Clone();
  // Copied whatever became of the tile, so a patternOn of 1 does not prove that fillPattern is
  // set; test the pointer.
  patternOn = state.patternOn;
  patternOption1 = state.patternOption1;
  patternValue1 = state.patternValue1;
  patternValue2 = state.patternValue2;
  patternOption2 = state.patternOption2;
  fillGradientKind = state.fillGradientKind;
  fillGradient = state.fillGradient;
  distortionOn = state.distortionOn;
  waveOrder = state.waveOrder;
  swirlOrder = state.swirlOrder;
  distortionCenterX = state.distortionCenterX;
  distortionCenterY = state.distortionCenterY;
  distortionPeriod = state.distortionPeriod;
  distortionAmplitude = state.distortionAmplitude;
  distortionPhase = state.distortionPhase;
}

// ---- cShadow ----

cShadow::cShadow(bool with_defaults) {
  if (!with_defaults) return;
  const rGraphicsState defaults;
  Capture(defaults);
}

// The shadow owns nothing, so plain assignments suffice and no destructor is defined.
void cShadow::Capture(const rGraphicsState& state) {
  shadowPaintMode = state.shadowPaintMode;
  keptShadowMode = state.keptShadowMode;
  shadowMode = state.shadowMode;
  shadowEffect = state.shadowEffect;
  shadowDirection = state.shadowDirection;
  shadowColor = state.shadowColor;
  shadowAlpha = state.shadowAlpha;
  shadowBlur = state.shadowBlur;
  shadowDistance = state.shadowDistance;
  for (int i = 0; i < 5; ++i) shadowCast[i] = state.shadowCast[i];
  shadowFromFill = state.shadowFromFill;
  shadowGradient = state.shadowGradient;
}
