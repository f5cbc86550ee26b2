#include "tools/gradients/com_gradient_view_rules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "elements/model/com_gradient.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"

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
