/*
 * Turns a shape's kind, its box and a radius rule into one renderer call, with the pen and fill
 * left as the caller set them. Rectangles and ellipses span the box, while circles, polygons and
 * stars take its centre and a single radius from the rule. Drawing does not clamp the outline, so
 * a caller that wants the dialog ranges passes it through the holding function first.
 */
#include "tools/common/com_object_shapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "capture/records/com_capture_names.h"
#include "framework/render/context/zef_renderer.h"

rShapeOutline shape_outline_held(const rShapeOutline& shape) {
  // NaN is replaced before the clamp, which would not turn it into a bound. Angles are held, not
  // wrapped: 400 becomes 360.
  const auto held = [](double v, double low, double high) { return std::clamp(std::isnan(v) ? 0.0 : v, low, high); };
  rShapeOutline out = shape;
  out.shp_round = held(shape.shp_round, 0, 999);
  out.shp_angle = held(shape.shp_angle, -360, 360);
  out.shp_corns = std::clamp(shape.shp_corns, 2, 99);
  out.shp_rlong = std::clamp(shape.shp_rlong, 5, 100);
  out.shp_rshrt = std::clamp(shape.shp_rshrt, 5, 100);
  out.shp_sides = std::clamp(shape.shp_sides, 3, 20);
  return out;
}

// A box 20 wide and 60 high gives 10 by half width, 10 or 30 by shp_small, and 30 otherwise,
// unknown rules included.
double shape_radius(const rShapeOutline& shape, double w, double h, uint8_t rule) {
  switch (rule) {
    case SHAPE_RADIUS_HALF_WIDTH:
      return w / 2;
    case SHAPE_RADIUS_BY_SMALL:
      return (shape.shp_small ? std::min(w, h) : std::max(w, h)) / 2;
    default:
      return std::max(w, h) / 2;
  }
}

void capture_draw_shape(cRendererSurface& rs, const rShapeOutline& shape, double x, double y, double w, double h,
                        uint8_t rule, cBase* hit) {
  // An infinite size would pass the test for a positive box below.
  for (double v : {x, y, w, h, shape.shp_round, shape.shp_angle}) {
    if (!std::isfinite(v)) return;
  }
  if (!(w > 0) || !(h > 0)) return;
  const double cx = x + w / 2, cy = y + h / 2;
  const double r = shape_radius(shape, w, h, rule);
  switch (shape.shp_kind) {
    case SHAPE_KIND_RECTANGLE:
      if (shape.shp_rcorn)
        rs.RoundedRectangleXYWH(hit, x, y, w, h, shape.shp_round);
      else
        rs.RectangleXYWH(hit, x, y, w, h);
      break;
    case SHAPE_KIND_ELLIPSE:
      if (shape.shp_circl)
        rs.Circle(hit, cx, cy, r);
      else
        rs.Ellipse(hit, cx, cy, w / 2, h / 2);
      break;
    case SHAPE_KIND_POLYGON:
      if (shape.shp_sides >= 3 && shape.shp_sides <= cnShapeVertexLimit)
        rs.RegularPolygon(shape.shp_sides, hit, cx, cy, r, shape.shp_angle);
      break;
    case SHAPE_KIND_STAR:
      // The points at the start angle lie on the short radius, the long ones half a step later.
      if (shape.shp_corns >= 2 && shape.shp_corns <= cnShapeVertexLimit)
        rs.Star(shape.shp_corns, hit, cx, cy, r * shape.shp_rlong / 100.0, r * shape.shp_rshrt / 100.0, shape.shp_angle);
      break;
    default:
      break;
  }
}
