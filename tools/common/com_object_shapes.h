// The shape rule every object shape follows: a SHAPE entry, the box of a text or
// annotation, and their number badges, on the canvas and in the tools' previews. One
// routine serves the canvas build, which records the hit area into the caller's hit test,
// the output build and the previews, which pass none.
//
//   rs.SetFillColor(...); rs.NoPen();                  // the caller's style
//   capture_draw_shape(rs, *entry->tool_shape, x, y, w, h, SHAPE_RADIUS_HALF_WIDTH, hit);
#pragma once

#include <cstdint>

class cBase;
class cRendererSurface;

// Where the radius of a circle, polygon or star comes from.
enum eShapeRadius : uint8_t {
  SHAPE_RADIUS_HALF_WIDTH = 0,  // a SHAPE object: w / 2
  SHAPE_RADIUS_BY_SMALL = 1,    // a text or annotation box: the smaller half side with shp_small, else the larger
  SHAPE_RADIUS_LARGER = 2,      // a badge: the larger half side
};

// More polygon sides or star corners than this draw nothing: no picture needs them, and a
// document could otherwise ask for any amount of work.
inline constexpr int32_t cnShapeVertexLimit = 1000;

// The outline keys of a shape, whichever record holds them: the shape tool's, a text's or
// annotation's box, a badge.
struct rShapeOutline {
  uint8_t shp_kind = 0;
  bool shp_rcorn = false;
  double shp_round = 0;
  bool shp_circl = false;
  bool shp_small = false;
  double shp_angle = 0;
  int32_t shp_corns = 0, shp_rlong = 0, shp_rshrt = 0, shp_sides = 0;
};

template <class R>
rShapeOutline shape_outline(const R& r) {
  return {r.shp_kind,  r.shp_rcorn, r.shp_round, r.shp_circl, r.shp_small, r.shp_angle,
          r.shp_corns, r.shp_rlong, r.shp_rshrt, r.shp_sides};
}

// The outline with its values held to the ranges the tool dialogs offer (rounding 0 to
// 999, angle -360 to 360, 3 to 20 polygon sides, 2 to 99 star corners, radii 5 to 100 %;
// a value that is not a number counts as 0): what the previews draw.
rShapeOutline shape_outline_held(const rShapeOutline& shape);

// The radius the rule gives the box.
double shape_radius(const rShapeOutline& shape, double w, double h, uint8_t rule);
template <class R>
double shape_radius(const R& record, double w, double h, uint8_t rule) {
  return shape_radius(shape_outline(record), w, h, rule);
}

// Draws the shape of the box (x, y, w, h) with the pen and fill the caller set. Nothing for
// shp_kind NONE or an unknown kind, for a box that is empty or not finite, for fewer than
// 3 polygon sides or 2 star corners, or more than cnShapeVertexLimit.
void capture_draw_shape(cRendererSurface& rs, const rShapeOutline& shape, double x, double y, double w, double h,
                        uint8_t rule, cBase* hit);
template <class R>
void capture_draw_shape(cRendererSurface& rs, const R& record, double x, double y, double w, double h, uint8_t rule,
                        cBase* hit) {
  capture_draw_shape(rs, shape_outline(record), x, y, w, h, rule, hit);
}
