// The tail of a speech-bubble callout: a wedge from its base point B, where it leaves the
// body, to the target T it points at. Its base is perpendicular to B T: the corner L lies
// lwide to one side of B, R rwide to the other. With a curve, each side bows by it at its
// midpoint; without, the tail is the triangle T, L, R. The tools' previews and the
// composition draw it alike.
//
//   const rCalloutTail tail = callout_tail(bx, by, tx, ty, a.cll_lwide, a.cll_rwide, a.cll_curve);
//   draw_callout_tail(rs, tail, hit);   // with the caller's pen and fill
#pragma once

class cBase;
class cRendererSurface;

struct rCalloutTail {
  double tx = 0, ty = 0;    // the target
  double lx = 0, ly = 0;    // base corners
  double rx = 0, ry = 0;
  double clx = 0, cly = 0;  // curve controls of the sides L T and T R
  double crx = 0, cry = 0;
  bool curved = false;      // the curve is not 0
};

rCalloutTail callout_tail(double bx, double by, double tx, double ty, double lwide, double rwide, double curve);

// The triangle, or the closed path L, curve through CL to T, curve through CR to R.
void draw_callout_tail(cRendererSurface& rs, const rCalloutTail& tail, cBase* hit);
