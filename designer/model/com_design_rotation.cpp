/*
 * Converts canvas angles to and from control values, and counts the ticks of a deferred rotation.
 */
#include "designer/model/com_design_rotation.h"

#include <cmath>

#include "framework/core/zef_2D.h"

int32_t rotation_from_control(double value) {
  const double folded = angle_normalize(value);
  if (!std::isfinite(folded)) return 0;
  const int32_t whole = int32_t(std::trunc(folded));
  return whole >= 360 ? 0 : whole;
}

int32_t rotation_shown(int32_t angle, bool input_was_minus_180) {
  if (angle <= 180) return angle == 180 && input_was_minus_180 ? -180 : angle;
  return angle - 360;
}

int32_t rotation_quarter_on(int32_t angle) { return (angle / 90 + 1) * 90 % 360; }

// Taking 1 off first lets an exact multiple step back too: 90 gives 0, 91 gives 90.
int32_t rotation_quarter_back(int32_t angle) { return angle <= 0 ? 270 : (angle - 1) / 90 * 90; }

bool rotation_deferral_tick(rRotationDeferral& deferral) {
  if (deferral.state == 2) {
    deferral.state = 0;
    return false;
  }
  if (deferral.state != 1) return false;
  // The count is not reset here, so a new deferral must start with ticks at 0 to wait for the
  // second tick.
  if (++deferral.ticks > 1) {
    deferral.state = 2;
    return true;
  }
  return false;
}
