// Snapshots of a graphics state's pen, fill and shadow: detached copies that callers keep
// to save and restore a style around drawing, or to hold a style per element. The drawing
// context hands out new snapshots of its state and restores its state from them.
//
//   cPen pen(true);            // the default pen
//   pen.Capture(state);        // or a copy of a state's pen part
//   state.lineWidth = 9;       // the snapshot keeps its own copy: pen.lineWidth stays
//
// A snapshot owns its lists (dashes, marker shapes), its line pattern and its fill tile;
// gradients are referred to, not owned, and must outlive every snapshot that refers to them.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/zef_base.h"
#include "framework/render/context/zef_graphics_state.h"

struct rLinePatternCopy;

class cPen : public cBase {
public:
  // Empty lists and every field 0; with defaults, the pen of a freshly made state.
  explicit cPen(bool with_defaults);
  ~cPen() override;
  cPen(const cPen&) = delete;
  cPen& operator=(const cPen&) = delete;

  // Copies the pen part of the state: every field below, the lists item by item (each
  // cleared first, so a second capture holds one copy), the line pattern as a deep copy
  // and the gradient as a reference.
  void Capture(const rGraphicsState& state);

  uint8_t penPaintMode = 0;
  uint8_t keptLineStyle = 0;
  uint8_t lineStyle = 0;
  uint8_t penGradientOn = 0;
  rPaintColor penColor{};
  uint8_t penAlpha = 0;
  int32_t lineCap = 0;
  int32_t lineJoin = 0;
  uint8_t penReserved1 = 0;
  double miterLimit = 0;
  double lineWidth = 0;
  double markerBaseScale = 0;
  uint8_t pipelineTransforms = 0;
  uint8_t penReserved3 = 0;
  uint8_t penDistortion = 0;
  uint8_t penReserved4 = 0;
  cDashSegments dashes;
  uint8_t markersOn = 0;
  uint8_t beginMarkerOn = 0;
  uint8_t finalMarkerOn = 0;
  double markerSize = 0;
  uint8_t markerSizeOn = 0;
  double beginMarkerScale = 0;
  double finalMarkerScale = 0;
  cCustomPath beginMarker;
  cCustomPath finalMarker;
  uint8_t vertexMarkersOn = 0;
  int32_t vertexMarkerValue1 = 0;
  int32_t vertexMarkerValue2 = 0;
  uint8_t vertexMarkerValue3 = 0;
  cCustomPath vertexMarker;
  uint8_t vertexMarkerAtFirst = 0;
  uint8_t vertexMarkerAtLast = 0;
  uint8_t vertexMarkerRotate = 0;
  rPaintColor vertexMarkerColor{};
  uint8_t vertexMarkerAlpha = 0;
  // The copy of the state's line pattern; linePatternCopied is 1 while it holds one.
  std::unique_ptr<rLinePatternCopy> linePattern;
  uint8_t imageLineOn = 0;
  uint8_t linePatternCopied = 0;
  uint8_t imageLineSettings[16] = {};
  double imageLineValue1 = 0;
  double imageLineValue2 = 0;
  uint8_t penGradientKind = 0;
  cGradient* penGradient = nullptr;
};

class cFill : public cBase {
public:
  // No tile and every field 0; with defaults, the fill of a freshly made state.
  explicit cFill(bool with_defaults);
  ~cFill() override;
  cFill(const cFill&) = delete;
  cFill& operator=(const cFill&) = delete;

  // Copies the fill part of the state; the tile becomes a deep copy of the state's while
  // the state has one (patternOn), else none. The gradient is copied as a reference.
  void Capture(const rGraphicsState& state);

  uint8_t fillPaintMode = 0;
  uint8_t keptFillMode = 0;
  uint8_t fillMode = 0;
  rPaintColor fillColor{};
  uint8_t fillAlpha = 0;
  uint8_t fillRule = 0;
  std::unique_ptr<rRGBABuffer> fillPattern;
  uint8_t patternOn = 0;
  uint8_t patternOption1 = 0;
  int32_t patternValue1 = 0;
  int32_t patternValue2 = 0;
  uint8_t patternOption2 = 0;
  uint8_t fillGradientKind = 0;
  cGradient* fillGradient = nullptr;
  uint8_t distortionOn = 0;
  int32_t waveOrder = 0;
  int32_t swirlOrder = 0;
  double distortionCenterX = 0;
  double distortionCenterY = 0;
  double distortionPeriod = 0;
  double distortionAmplitude = 0;
  double distortionPhase = 0;
};

class cShadow : public cBase {
public:
  // Every field 0; with defaults, the shadow of a freshly made state.
  explicit cShadow(bool with_defaults);
  cShadow(const cShadow&) = delete;
  cShadow& operator=(const cShadow&) = delete;

  // Copies the shadow part of the state, the ramp as a reference.
  void Capture(const rGraphicsState& state);

  uint8_t shadowPaintMode = 0;
  uint8_t keptShadowMode = 0;
  uint8_t shadowMode = 0;
  uint8_t shadowEffect = 0;
  uint8_t shadowDirection = 0;
  rPaintColor shadowColor{};
  uint8_t shadowAlpha = 0;
  double shadowBlur = 0;
  double shadowDistance = 0;
  double shadowCast[5] = {};
  uint8_t shadowFromFill = 0;
  cGradientColorRamp* shadowGradient = nullptr;
};
