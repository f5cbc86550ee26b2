/*
 * Computes points, directions and segment crossings in the plane, and builds, combines and inverts
 * affine matrices. The matrix builders change the caller's matrix and return it, so calls chain; a
 * new rAffineMatrix has no set values, so a chain starts with matrix_identity. Translate, scale
 * and rotate write their product out directly, while skew and viewport build a matrix and hand it
 * to matrix_multiply. Routines that answer false leave their outputs untouched.
 */
#include "framework/core/zef_2D.h"

#include <cmath>
#include <limits>

#include "framework/core/zef_2D_inline.h"
#include "framework/core/zef_base_text.h"

namespace {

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
    // Taking off the quarter turn keeps the axis exact: at 90, b is 0, so dx is 0 and dy is the
    // whole radius, where cos of a rounded pi/2 would leave a tiny dx.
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
  // The second direction is taken backwards, from end to start, so bx > 0 means that x4 is the
  // smaller end. The comparisons below are strict, which lets boxes that only touch go on to the
  // exact test.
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
  // Solves for the share t = d / f along the first segment and e / f along the second. For
  // (0,0)-(4,4) and (0,4)-(4,0), f is -32 and d and e are both -16, so both shares are 0.5 and the
  // point is (2, 2).
  const double d = by * cx - bx * cy;
  const double f = ay * bx - ax * by;
  // Checks that the share lies in 0..1 without dividing, so the comparisons flip with the sign of
  // f. Parallel segments have f = 0 and take the second branch, which then passes only d = 0, that
  // is, segments on one line.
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
      // A box test is enough here because the points tested already lie on the first segment's
      // line.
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
    // 725 becomes 5, while 720 leaves a remainder of 0 and is answered as 360. NaN fails both
    // range comparisons and is returned as it came.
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
  // Adding 90 moves the zero direction from right to up. The sum can pass 360 and is folded again:
  // up and to the right gives 315 + 90 = 405, so 45.
  return angle_normalize(a + 90.0);
}

double point_distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

void point_along_line(double x1, double y1, double x2, double y2, double distance, double& x, double& y) {
  const double length = point_distance(x1, y1, x2, y2);
  // The negated comparison also catches a NaN length. An infinite length would make the share 0
  // and multiply it by an infinite difference, giving NaN.
  if (!(length > 0) || !std::isfinite(length)) {
    x = x1;
    y = y1;
    return;
  }
  // The share is not limited to 1: from (0,0) towards (3,4), distance 10 gives share 2 and the
  // point (6, 8), beyond the second point.
  const double share = distance / length;
  x = x1 + (x2 - x1) * share;
  y = y1 + (y2 - y1) * share;
}

// ---- matrix routines ----

rAffineMatrix& matrix_identity(rAffineMatrix& m) {
  m = affine_identity();
  return m;
}

rAffineMatrix& matrix_translate(rAffineMatrix& m, double dx, double dy) {
  m.tx += dx;
  m.ty += dy;
  return m;
}

rAffineMatrix& matrix_rotate(rAffineMatrix& m, double angle) {
  const double a = angle_normalize(angle) * cnDegToRad;
  const double c = std::cos(a);
  const double s = std::sin(a);
  // Each result mixes two old fields, so the old matrix must be kept until all six are written.
  const rAffineMatrix o = m;
  m.sx = o.sx * c - o.shy * s;
  m.shy = o.sx * s + o.shy * c;
  m.shx = o.shx * c - o.sy * s;
  m.sy = o.shx * s + o.sy * c;
  m.tx = o.tx * c - o.ty * s;
  m.ty = o.tx * s + o.ty * c;
  return m;
}

rAffineMatrix& matrix_scale(rAffineMatrix& m, double kx, double ky) {
  m.sx *= kx;
  m.shx *= kx;
  m.tx *= kx;
  m.shy *= ky;
  m.sy *= ky;
  m.ty *= ky;
  return m;
}

rAffineMatrix& matrix_skew(rAffineMatrix& m, double ax, double ay) {
  // The fields run sx, shy, shx, sy, so tan(ay) comes before tan(ax): ax shifts x in proportion to
  // y.
  const rAffineMatrix skew{1.0, std::tan(ay), std::tan(ax), 1.0, 0.0, 0.0};
  return matrix_multiply(m, skew);
}

// n must not be m itself: only m is copied beforehand, and n is still read after m's first fields
// have changed.
rAffineMatrix& matrix_multiply(rAffineMatrix& m, const rAffineMatrix& n) { return matrix_multiply_inline(m, n); }

rAffineMatrix& matrix_viewport(rAffineMatrix& m, uint8_t aspect, double world_x1, double world_y1, double world_x2,
                               double world_y2, double device_x1, double device_y1, double device_x2,
                               double device_y2) {
  // The alignment fractions of the nine keep-aspect options, in their order.
  static constexpr double cnAlign[9][2] = {{0, 0},   {0.5, 0},   {1, 0},   {0, 0.5}, {0.5, 0.5},
                                           {1, 0.5}, {0, 1},     {0.5, 1}, {1, 1}};
  constexpr double cnEpsilon = 1e-30;
  double kx = 1.0;
  double ky = 1.0;
  if (std::fabs(world_x2 - world_x1) < cnEpsilon || std::fabs(world_y2 - world_y1) < cnEpsilon ||
      std::fabs(device_x2 - device_x1) < cnEpsilon || std::fabs(device_y2 - device_y1) < cnEpsilon) {
    // Nothing to scale by: world (x1, y1) lands on device (x1, y1) at scale 1.
  } else {
    if (aspect >= ASPECT_XMIN_YMIN && aspect <= ASPECT_XMAX_YMAX) {
      // Meet: the axis with the larger factor gets the smaller one by widening the world
      // rectangle along it, the free margin split by the alignment.
      kx = (device_x2 - device_x1) / (world_x2 - world_x1);
      ky = (device_y2 - device_y1) / (world_y2 - world_y1);
      const double* align = cnAlign[aspect - 1];
      if (kx < ky) {
        // World 200 x 100 onto device 100 x 100 gives kx 0.5 and ky 1, so the height grows to d =
        // 200. With the middle alignment, world y becomes -50..150.
        const double d = (world_y2 - world_y1) * ky / kx;
        world_y1 += (world_y2 - world_y1 - d) * align[1];
        world_y2 = world_y1 + d;
      } else {
        const double d = (world_x2 - world_x1) * kx / ky;
        world_x1 += (world_x2 - world_x1 - d) * align[0];
        world_x2 = world_x1 + d;
      }
    }
    // Taken from the rectangle as widened above, so both factors agree when the aspect is kept.
    kx = (device_x2 - device_x1) / (world_x2 - world_x1);
    ky = (device_y2 - device_y1) / (world_y2 - world_y1);
  }
  const rAffineMatrix mapping{kx, 0.0, 0.0, ky, device_x1 - world_x1 * kx, device_y1 - world_y1 * ky};
  return matrix_multiply(m, mapping);
}

bool matrix_is_finite(const rAffineMatrix& m) {
  return std::isfinite(m.sx) && std::isfinite(m.shy) && std::isfinite(m.shx) && std::isfinite(m.sy) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

bool matrix_invert(const rAffineMatrix& m, rAffineMatrix& inverse) {
  if (!matrix_is_finite(m)) return false;
  const double determinant = m.sx * m.sy - m.shy * m.shx;
  if (!(determinant != 0) || !std::isfinite(determinant)) return false;
  const double d = 1.0 / determinant;
  // Built in a local so that a late failure leaves inverse alone, and so that inverse may be the
  // same object as m.
  rAffineMatrix result;
  result.sx = m.sy * d;
  result.shy = -m.shy * d;
  result.shx = -m.shx * d;
  result.sy = m.sx * d;
  result.tx = -m.tx * result.sx - m.ty * result.shx;
  result.ty = -m.tx * result.shy - m.ty * result.sy;
  // A tiny determinant passes the test above, yet its reciprocal can overflow; 1e-310 does.
  if (!matrix_is_finite(result)) return false;
  inverse = result;
  return true;
}

void matrix_transform_point(const rAffineMatrix& m, double& x, double& y) { matrix_transform_point_inline(m, x, y); }

bool matrix_inverse_transform_point(const rAffineMatrix& m, double& x, double& y) {
  // A determinant of 0 gives an infinite or NaN reciprocal, which the next line refuses.
  const double d = 1.0 / (m.sx * m.sy - m.shy * m.shx);
  if (!std::isfinite(d)) return false;
  const double a = (x - m.tx) * d;
  const double b = (y - m.ty) * d;
  x = a * m.sy - b * m.shx;
  y = b * m.sx - a * m.shy;
  return true;
}

bool matrix_is_identity(const rAffineMatrix& m) {
  return float_equal(m.sx, 1.0) && float_equal(m.shy, 0.0) && float_equal(m.shx, 0.0) && float_equal(m.sy, 1.0) &&
         float_equal(m.tx, 0.0) && float_equal(m.ty, 0.0);
}
