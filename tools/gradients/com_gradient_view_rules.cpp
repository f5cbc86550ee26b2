#include "tools/gradients/com_gradient_view_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "elements/model/com_gradient.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/geometry/zef_transformations.h"

double grad_view_angle(double x, double y, double cx, double cy) {
  double phi = std::atan2(y - cy, x - cx) * 180 / std::numbers::pi;
  if (phi < 0) phi += 360;
  return angle_normalize(phi + 90);
}

int64_t grad_tran_zoom_extent(double over_x, double over_y) {
  // Far beyond any box a view can show, yet small enough that the steps below stay exact
  // in 64 bits.
  constexpr double cnMostOvershoot = 1e15;
  double over = 1;
  if (!std::isnan(over_x)) over = std::max(over, over_x);
  if (!std::isnan(over_y)) over = std::max(over, over_y);
  over = std::min(over, cnMostOvershoot);
  const int64_t m = int64_t(std::llround(over)) * 2;
  return ((2500 + m - 1) / 2500 + 1) * 2500;
}

rGradDragSaved grad_tran_drag_save(const rGradient& g, uint8_t mode) {
  switch (mode) {
    case GRAD_DRAG_FOCUS: return {g.fx, g.fy};
    case GRAD_DRAG_WIDEN:
    case GRAD_DRAG_HEIGHTEN:
    case GRAD_DRAG_PROPORTIONAL: return {g.szdx, g.szdy};
    case GRAD_DRAG_SKEW_X:
    case GRAD_DRAG_SKEW_Y: return {g.skwx, g.skwy};
    case GRAD_DRAG_ROTATION: return {g.rang, 0};
    case GRAD_DRAG_OFFSET: return {g.ofsx, g.ofsy};
    default: return {};
  }
}

namespace {

// Writes the pair when either value differs from the one held and both are numbers.
bool set_pair(double& a, double& b, double new_a, double new_b) {
  if (!std::isfinite(new_a) || !std::isfinite(new_b)) return false;
  if (float_equal(a, new_a) && float_equal(b, new_b)) return false;
  a = new_a;
  b = new_b;
  return true;
}

bool set_one(double& a, double new_a) {
  double unused = 0;
  return set_pair(a, unused, new_a, 0);
}

}  // namespace

bool grad_tran_drag_apply(rGradient& g, uint8_t mode, const rGradDragSaved& saved, double press_angle,
                          double current_angle, double dx, double dy) {
  bool changed = false;
  switch (mode) {
    case GRAD_DRAG_ROTATION:
      changed = set_one(g.rang, angle_normalize(saved.a + current_angle - press_angle));
      break;
    case GRAD_DRAG_SKEW_X: changed = set_one(g.skwx, saved.a - (current_angle - press_angle) / 66); break;
    case GRAD_DRAG_SKEW_Y:
      changed = set_one(g.skwy,
                        saved.b + (angle_normalize(current_angle + 180) - angle_normalize(press_angle + 180)) / 66);
      break;
    case GRAD_DRAG_WIDEN: changed = set_one(g.szdx, saved.a + dx); break;
    case GRAD_DRAG_HEIGHTEN: changed = set_one(g.szdy, saved.b + dy); break;
    case GRAD_DRAG_PROPORTIONAL: changed = set_pair(g.szdx, g.szdy, saved.a + dx, saved.b + dx); break;
    case GRAD_DRAG_OFFSET: changed = set_pair(g.ofsx, g.ofsy, saved.a + dx, saved.b + dy); break;
    case GRAD_DRAG_FOCUS: changed = set_pair(g.fx, g.fy, saved.a + dx, saved.b + dy); break;
    default: break;
  }
  if (changed) g.DropRenderer();
  return changed;
}

double grad_ramp_offset(double x, double width) {
  if (!(width > 0) || !std::isfinite(width) || std::isnan(x)) return 0;
  return std::clamp(x, 0.0, width) / width;
}

namespace {

// The box scaled about its centre: the part of the view's transformation that decides
// whether the box fits.
rAffineMatrix grad_tran_scale_about_centre(const rGradient& g) {
  rAffineMatrix m = affine_identity();
  matrix_translate(m, -1250, -1250);
  matrix_scale(m, (2500 + g.szdx) / 2500, (2500 + g.szdy) / 2500);
  matrix_translate(m, 1250, 1250);
  return m;
}

// Whether the scaled box's corner lies inside the view's right and bottom margins.
bool grad_tran_corner_fits(const rAffineMatrix& scale, const rGradTranWorld& world, int32_t width,
                           int32_t height, double& x, double& y, rAffineMatrix& combined) {
  combined = scale;
  matrix_multiply(combined, grad_tran_world_matrix(world, width, height));
  x = 2500;
  y = 2500;
  matrix_transform_point(combined, x, y);
  // A corner that is not a number cannot be placed: no zoom helps it.
  return !(x > width - 10) && !(y > height - 10);
}

}  // namespace

rAffineMatrix grad_tran_world_matrix(const rGradTranWorld& world, int32_t width, int32_t height) {
  rAffineMatrix m = affine_identity();
  return matrix_viewport(m, ASPECT_XMID_YMID, world.x1, world.y1, world.x2, world.y2, 50, 50, double(width) - 50,
                         double(height) - 50);
}

rGradTranWorld grad_tran_world(const rGradient& g, int32_t width, int32_t height) {
  const rAffineMatrix scale = grad_tran_scale_about_centre(g);
  rGradTranWorld world;
  double x = 0, y = 0;
  rAffineMatrix combined;
  if (grad_tran_corner_fits(scale, world, width, height, x, y, combined)) return world;
  // The overshoot, mapped back into box units, picks the first step.
  double over_x = x - (width - 10), over_y = y - (height - 10);
  if (!matrix_inverse_transform_point(combined, over_x, over_y))
    over_x = over_y = std::numeric_limits<double>::infinity();
  double e = double(grad_tran_zoom_extent(over_x, over_y));
  world = {2500 - e, 2500 - e, e, e};
  if (grad_tran_corner_fits(scale, world, width, height, x, y, combined)) return world;
  // That step fits a box widened up to about four times. A wider one takes the half side
  // that places its corner on the margin, rounded up to the next step: the view maps the
  // world square's centre (1250, 1250) onto its own centre.
  const double side = std::min(double(width), double(height)) - 100;
  if (!(side > 0) || width <= 20 || height <= 20) return world;
  // The corner lies half the scaled side from the centre.
  const double corner_x = (2500 + g.szdx) / 2, corner_y = (2500 + g.szdy) / 2;
  const double half = std::max(corner_x * side / (width - 20), corner_y * side / (height - 20));
  const double most = double(grad_tran_zoom_extent(std::numeric_limits<double>::infinity(), 0));
  double needed = std::ceil((1250 + half) / 2500) * 2500;
  if (!(needed < most)) needed = most;
  if (needed > e) world = {2500 - needed, 2500 - needed, needed, needed};
  return world;
}

bool grad_tran_to_box(const cTransformations& transformations, double& x, double& y) {
  rAffineMatrix m = affine_identity();
  const cTransformationsStack& list = transformations.List();
  for (int32_t i = 1; i <= list.Count(); ++i) {
    const rTransformEntry* entry = list.Entry(i);
    if (entry->kind != TRANSFORM_AFFINE) return false;
    matrix_multiply(m, entry->affine);
  }
  matrix_multiply(m, transformations.Matrix());
  return matrix_inverse_transform_point(m, x, y);
}
