// The shape rule every object shape follows: a SHAPE entry, the box of a text or
// annotation, and their number badges. One routine serves the canvas build, which records
// the hit area into the caller's hit test, and the output build, which passes none.
//
//   rs.SetFillColor(...); rs.NoPen();                  // the caller's style
//   capture_draw_shape(rs, *entry->tool_shape, x, y, w, h, SHAPE_RADIUS_HALF_WIDTH, hit);
#pragma once

#include <cstdint>

class cBase;
class cRendererSurface;
struct rTShapeAttr;

// Where the radius of a circle, polygon or star comes from.
enum eShapeRadius : uint8_t {
  SHAPE_RADIUS_HALF_WIDTH = 0,  // a SHAPE object: w / 2
  SHAPE_RADIUS_BY_SMALL = 1,    // a text or annotation box: the smaller half side with shp_small, else the larger
  SHAPE_RADIUS_LARGER = 2,      // a badge: the larger half side
};

// More polygon sides or star corners than this draw nothing: no picture needs them, and a
// document could otherwise ask for any amount of work.
inline constexpr int32_t cnShapeVertexLimit = 1000;

// The radius the rule gives the box.
double shape_radius(const rTShapeAttr& shape, double w, double h, uint8_t rule);

// Draws the shape of the box (x, y, w, h) with the pen and fill the caller set. Nothing for
// shp_kind NONE or an unknown kind, for a box that is empty or not finite, for fewer than
// 3 polygon sides or 2 star corners, or more than cnShapeVertexLimit.
void capture_draw_shape(cRendererSurface& rs, const rTShapeAttr& shape, double x, double y, double w, double h,
                        uint8_t rule, cBase* hit);
