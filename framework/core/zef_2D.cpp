#include "framework/core/zef_2D.h"

#include <cmath>
#include <limits>

#include "framework/core/zef_base_text.h"

namespace {

constexpr double cnDegToRad = 0.017453292519943295;
constexpr double cnRadToDeg = 57.29577951308232;

}  // namespace

void polar_to_xy(double cx, double cy, double angle, double radius, double& x, double& y) {
  double dx = 0.0;
  double dy = 0.0;
  // The quadrant is chosen first so that each offset comes from an angle below 90 degrees.
  if ((angle >= 0.0 && angle < 90.0) || angle == 360.0) {
    const double b = angle * cnDegToRad;
    dx = radius * std::cos(b);
    dy = radius * std::sin(b);
  } else if (angle >= 90.0 && angle < 180.0) {
    const double b = (angle - 90.0) * cnDegToRad;
    dx = -radius * std::sin(b);
    dy = radius * std::cos(b);
  } else if (angle >= 180.0 && angle < 270.0) {
    const double b = (angle - 180.0) * cnDegToRad;
    dx = -radius * std::cos(b);
    dy = -radius * std::sin(b);
  } else if (angle >= 270.0 && angle < 360.0) {
    const double b = (angle - 270.0) * cnDegToRad;
    dx = radius * std::sin(b);
    dy = -radius * std::cos(b);
  }
  x = cx + dx;
  y = cy + dy;
}

bool segment_intersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                          double& x, double& y) {
  // Bounding boxes first: most pairs are rejected before any product is formed.
  const double ax = x2 - x1;
  const double bx = x3 - x4;
  double lo = ax < 0 ? x2 : x1;
  double hi = ax < 0 ? x1 : x2;
  if (bx > 0) {
    if (hi < x4 || x3 < lo) return false;
  } else if (hi < x3 || x4 < lo) {
    return false;
  }
  const double ay = y2 - y1;
  const double by = y3 - y4;
  lo = ay < 0 ? y2 : y1;
  hi = ay < 0 ? y1 : y2;
  if (by > 0) {
    if (hi < y4 || y3 < lo) return false;
  } else if (hi < y3 || y4 < lo) {
    return false;
  }
  const double cx = x1 - x3;
  const double cy = y1 - y3;
  const double d = by * cx - bx * cy;
  const double f = ay * bx - ax * by;
  if (f > 0) {
    if (d < 0 || d > f) return false;
  } else if (d > 0 || d < f) {
    return false;
  }
  const double e = ax * cy - ay * cx;
  if (f > 0) {
    if (e < 0 || e > f) return false;
  } else if (e > 0 || e < f) {
    return false;
  }
  if (!float_equal(f, 0.0)) {
    const double t = d / f;
    x = x1 + t * ax;
    y = y1 + t * ay;
  } else {
    // The segments lie on one line and overlap: answer a point of the overlap, the second
    // segment's start when it lies on the first, else its end, else the first's start
    // (the second then covers the whole first segment).
    const auto on_first = [&](double px, double py) {
      return px >= std::fmin(x1, x2) && px <= std::fmax(x1, x2) && py >= std::fmin(y1, y2) && py <= std::fmax(y1, y2);
    };
    if (on_first(x3, y3)) {
      x = x3;
      y = y3;
    } else if (on_first(x4, y4)) {
      x = x4;
      y = y4;
    } else {
      x = x1;
      y = y1;
    }
  }
  return true;
}

double angle_normalize(double angle) {
  if (std::isinf(angle)) return std::numeric_limits<double>::quiet_NaN();
  // fmod is exact, so this equals stepping by 360 one turn at a time, without the
  // endless loop that stepping would make of a huge angle.
  if (angle > 360.0) {
    const double folded = std::fmod(angle, 360.0);
    return folded == 0.0 ? 360.0 : folded;
  }
  if (angle < 0.0) {
    const double folded = std::fmod(angle, 360.0);
    return folded < 0.0 ? folded + 360.0 : 0.0;  // a remainder of -0 is a whole number of turns
  }
  return angle;
}

double vector_angle(double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  double a = float_equal(dx, 0.0) ? 270.0 : std::atan2(dy, dx) * cnRadToDeg;
  if (a < 0) a += 360.0;
  return angle_normalize(a + 90.0);
}
