/*
 * Works out the corners and curve controls of a callout's tail and draws it as a triangle or as a
 * closed path with two curved sides.
 */
#include "tools/common/com_callout_tail.h"

#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"

rCalloutTail callout_tail(double bx, double by, double tx, double ty, double lwide, double rwide, double curve) {
  rCalloutTail tail;
  tail.tx = tx;
  tail.ty = ty;
  // vector_angle already turns the direction of T seen from B by a quarter: across the tail.
  const double across = vector_angle(tx, ty, bx, by);
  polar_to_xy(bx, by, across, lwide, tail.lx, tail.ly);
  // The negative distance along the same angle puts R on the far side of B from L.
  polar_to_xy(bx, by, across, -rwide, tail.rx, tail.ry);
  tail.curved = !float_equal(curve, 0);
  if (tail.curved) {
    // Both controls start at their side's midpoint and use the same sign and angle order, so the
    // two sides bend the same way instead of mirroring each other.
    polar_to_xy((tail.lx + tx) / 2, (tail.ly + ty) / 2, vector_angle(tx, ty, tail.lx, tail.ly), -curve, tail.clx,
                tail.cly);
    polar_to_xy((tail.rx + tx) / 2, (tail.ry + ty) / 2, vector_angle(tx, ty, tail.rx, tail.ry), -curve, tail.crx,
                tail.cry);
  }
  return tail;
}

void draw_callout_tail(cRendererSurface& rs, const rCalloutTail& tail, cBase* hit) {
  if (!tail.curved) {
    rs.Triangle(hit, tail.tx, tail.ty, tail.lx, tail.ly, tail.rx, tail.ry);
    return;
  }
  cPath path;
  path.MoveTo(tail.lx, tail.ly);
  path.Curve3To(tail.clx, tail.cly, tail.tx, tail.ty);
  path.Curve3To(tail.crx, tail.cry, tail.rx, tail.ry);
  path.ClosePolygon();
  rs.DrawPathAt(&path, hit, 0, 0);
}
