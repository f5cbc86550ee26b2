// The drawing operations of the canvas's scroll bars: circles, strokes, dashed strokes and
// rounded rectangles, anti-aliased, each recording what it covers into an optional hit
// test. The operations carry the names and arguments of the drawing context's
// (cRendererSurface), so the bars are drawn by one template over either; the context
// will take this painter's place, and with it the bars' shadows and inverted mode, which
// this painter leaves out.
//
//   cBarPainter painter;
//   if (painter.Attach(&surface)) { painter.SetLineColor(0xFFC0C0C0); painter.Circle(&hit, 30, 30, 10); }
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/zef_base.h"

class cSurface;
class cHitTest;

class cBarPainter {
public:
  cBarPainter() = default;
  cBarPainter(const cBarPainter&) = delete;
  cBarPainter& operator=(const cBarPainter&) = delete;

  // Draws on a bound surface until Detach, which leaves it bound (the drawing context
  // attached to it unbinds it); false for a null or unbound surface. Attach sets the
  // defaults: width 1, opaque black line, opaque white fill, no dashes.
  bool Attach(cSurface* surface);
  void Detach();

  void SetLineWidth(double width) { mLineWidth = width; }
  // Framework colours (0xAARRGGBB); a colour of alpha 0 paints nothing.
  void SetLineColor(uint32_t color) { mLineColor = color; }
  void SetFillColor(uint32_t color) { mFillColor = color; }
  void AddDash(double dash, double gap);
  void ClearDashes(bool) { mDashes.clear(); }

  // Kept for the drawing context's sake; this painter draws no shadow and no composition
  // mode.
  void SetZoomShadow(double) {}
  void SetShadowEffect(int32_t) {}
  void SetShadowBlur(double) {}
  void SetShadowColor(uint32_t) {}
  void NoShadow() {}
  void RestoreShadow() {}
  void SetCompositionMode(int32_t) {}

  // Filled and stroked.
  void Circle(cHitTest* hit, double cx, double cy, double radius);
  void RoundedRectangleXYWH(cHitTest* hit, double x, double y, double width, double height, double radius);
  // Stroked: the points as x, y pairs; fewer than 2 draw nothing.
  void Polyline(const double* points, int32_t count, cHitTest* hit);
  void Line(cHitTest* hit, double x1, double y1, double x2, double y2);

private:
  struct rShape;
  void Paint(rShape& shape, bool fill, cHitTest* hit);

  cSurface* mSurface = nullptr;
  double mLineWidth = 1;
  uint32_t mLineColor = 0xFF000000u;
  uint32_t mFillColor = 0xFFFFFFFFu;
  std::vector<double> mDashes;  // dash, gap, dash, gap ...
};
