// The rules of the gradient editor's transformation view and colour ramp as plain
// functions: the angle of a pointer around the view's centre, the zoom-out step that keeps
// a widened box in view, what a dragged handle does to the gradient, and where on the ramp
// a pointer column lies.
//
//   double a = grad_view_angle(x, y, cx, cy);            // 0 straight above, clockwise
//   grad_tran_drag_apply(g, GRAD_DRAG_ROTATION, saved, {}, press_angle, a, dx, dy);
#pragma once

#include <cstdint>

#include "framework/core/zef_2D.h"

struct rGradient;
class cTransformations;

// The handles of the transformation view, in the numbers the view keeps as its drag mode.
enum eGradDragMode : uint8_t {
  GRAD_DRAG_NONE = 0,
  GRAD_DRAG_ROTATION = 1,
  GRAD_DRAG_SKEW_X = 2,
  GRAD_DRAG_SKEW_Y = 3,
  GRAD_DRAG_WIDEN = 4,
  GRAD_DRAG_HEIGHTEN = 5,
  GRAD_DRAG_PROPORTIONAL = 6,
  GRAD_DRAG_OFFSET = 7,
  GRAD_DRAG_FOCUS = 8,
};

// The angle in degrees of the point (x, y) around the centre (cx, cy) on a screen whose y
// grows downwards: 0 (or 360) straight above, 90 to the right, 180 below, 270 to the left,
// in (0, 360]. Every direction is measured, the centre's own column too, so that a drag
// through straight above or below turns smoothly. The centre itself is 90.
double grad_view_angle(double x, double y, double cx, double cy);

// The side e of the world square (2500 - e, 2500 - e)..(e, e) the transformation view
// shows once the scaled box overshoots the view by (over_x, over_y) box units: steps of
// 2500 units, at least 5000. Huge values saturate instead of overflowing; a value that is
// not a number counts as no overshoot.
int64_t grad_tran_zoom_extent(double over_x, double over_y);

// The values a handle changes, saved at the press: (fx, fy), (szdx, szdy), (skwx, skwy),
// (rang, -) or (ofsx, ofsy).
struct rGradDragSaved {
  double a = 0, b = 0;
};
// The values of the handle's mode saved from the gradient.
rGradDragSaved grad_tran_drag_save(const rGradient& g, uint8_t mode);
// A drag step: the handle's values from the saved ones, the pointer's angles at the press
// and now (grad_view_angle) and its movement (dx, dy) in box units. A value is written only
// when it differs from the one held; true when anything changed (the renderer gradient is
// then dropped). Movements and results that are not finite change nothing.
bool grad_tran_drag_apply(rGradient& g, uint8_t mode, const rGradDragSaved& saved, double press_angle,
                          double current_angle, double dx, double dy);

// The offset of a pointer column on a ramp of that width: x clamped into 0..width, divided
// by width; 0 for a width of 0 or less (or not finite) or a column that is not a number.
double grad_ramp_offset(double x, double width);

// ---- the transformation view's geometry ----

// The world rectangle the transformation view maps onto the device rectangle (50, 50)..
// (w - 50, h - 50), aspect kept and centred: (0, 0)..(2500, 2500) while the box, scaled
// about its centre by the two factors, keeps its corner (2500, 2500) within 10 pixels of
// the right and bottom edges; else (2500 - e, 2500 - e)..(e, e), zoomed out in steps of
// 2500 units around the box's centre until the corner fits. Huge, negative and non-finite
// sizes never overflow: the steps saturate, and a corner that cannot be placed needs none.
struct rGradTranWorld {
  double x1 = 0, y1 = 0, x2 = 2500, y2 = 2500;
};
rGradTranWorld grad_tran_world(const rGradient& g, int32_t width, int32_t height);
// The world matrix of that rectangle on a view of that size.
rAffineMatrix grad_tran_world_matrix(const rGradTranWorld& world, int32_t width, int32_t height);

// Maps a device point back into box coordinates through the view's transformation (its
// affine entries, then its matrix): false, the point as it was, when the transformation has
// no inverse (a scale of 0, values that are not finite) or holds an entry of another kind.
bool grad_tran_to_box(const cTransformations& transformations, double& x, double& y);
