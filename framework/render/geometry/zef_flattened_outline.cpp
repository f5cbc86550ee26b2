/*
 * Flattens quadratic curves into points and judges from the recorded tests whether those points
 * still fit another scale. Curve fixes a squared tolerance for one curve and Subdivide halves it
 * recursively, appending inner points and tests; the curve's end point is left to the caller of
 * Curve. Holds later reads those tests without touching the points.
 */
#include "framework/render/geometry/zef_flattened_outline.h"

#include <algorithm>

namespace {

// AGG's bounds of curve3_div's subdivision (agg_curves.cpp).
constexpr double cnCollinearity = 1e-30;
constexpr unsigned cnRecursionLimit = 32;

double square_distance(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  return dx * dx + dy * dy;
}

}  // namespace

void cFlattenedOutline::Clear() {
  mCommands.clear();
  mPoints.clear();
  mStops.clear();
  mGoes.clear();
  mAt = 0;
  // A NaN scale makes Holds refuse; clearing the vectors keeps their capacity, which Bytes still
  // counts.
  mScale = NAN;
  mBound = HUGE_VAL;
  mNearStop = -HUGE_VAL;
  mNearGo = HUGE_VAL;
  mRefused = false;
}

bool cFlattenedOutline::Holds(double scale) const {
  if (std::isnan(mScale)) return false;  // nothing kept
  if (scale == mScale) return true;
  // Up to mBound no curve has its scale capped, so one tolerance serves every recorded test.
  if (!(scale > 0) || !(scale <= mBound)) return false;
  double tolerance = 0.5 / scale;
  tolerance *= tolerance;
  // Scale 1 gives 0.25: with a stop at 0.2 and a go at 0.3, scale 0.95 (about 0.277) holds, scale
  // 2 (0.0625) does not.
  if (!(mNearStop < tolerance) || mNearGo < tolerance) return false;
  for (const rTest& t : mStops) {
    if (!(t.distance <= tolerance * t.length)) return false;
  }
  for (const rTest& t : mGoes) {
    if (t.distance <= tolerance * t.length) return false;
  }
  return true;
}

void cFlattenedOutline::Curve(double x1, double y1, double x2, double y2, double x3, double y3, double scale) {
  const double xs[] = {x1, x2, x3};
  const double ys[] = {y1, y2, y3};
  // The curve's own bound (0: one piece whatever the scale), and its scale: tCurveConverter's.
  const double bound = curve_flattening_scale(HUGE_VAL, xs, ys, 3);
  if (bound > 0) mBound = std::min(mBound, bound);
  const double own = curve_flattening_scale(scale, xs, ys, 3);
  if (!(own > 0)) return;
  // curve3_div::init.
  mTolerance = 0.5 / own;
  mTolerance *= mTolerance;
  Subdivide(x1, y1, x2, y2, x3, y3, 0);
}

// curve3_div::recursive_bezier at an angle tolerance of 0, step for step, each test on the
// tolerance written down with its outcome.
void cFlattenedOutline::Subdivide(double x1, double y1, double x2, double y2, double x3, double y3, unsigned level) {
  if (level > cnRecursionLimit) return;
  const double x12 = (x1 + x2) / 2;
  const double y12 = (y1 + y2) / 2;
  const double x23 = (x2 + x3) / 2;
  const double y23 = (y2 + y3) / 2;
  const double x123 = (x12 + x23) / 2;
  const double y123 = (y12 + y23) / 2;
  const double dx = x3 - x1;
  const double dy = y3 - y1;
  // Chord length times the control point's distance from the chord, so squaring avoids a division.
  // For (0,0), (1,1), (2,0), d is 2 and the test 4 <= tolerance * 4: scale 1 goes on, scale 0.5
  // stops.
  double d = std::fabs((x2 - x3) * dy - (y2 - y3) * dx);
  if (d > cnCollinearity) {
    const rTest test{d * d, dx * dx + dy * dy};
    if (test.distance <= mTolerance * test.length) {
      mStops.push_back(test);
      Push(agg::path_cmd_line_to, x123, y123);
      return;
    }
    mGoes.push_back(test);
  } else {
    const double da = dx * dx + dy * dy;
    if (da == 0) {
      d = square_distance(x1, y1, x2, y2);
    } else {
      d = ((x2 - x1) * dx + (y2 - y1) * dy) / da;
      // 1---2---3: the ends alone.
      if (d > 0 && d < 1) return;
      if (d <= 0) {
        d = square_distance(x2, y2, x1, y1);
      } else if (d >= 1) {
        d = square_distance(x2, y2, x3, y3);
      } else {
        d = square_distance(x2, y2, x1 + d * dx, y1 + d * dy);
      }
    }
    if (d < mTolerance) {
      mNearStop = std::max(mNearStop, d);
      Push(agg::path_cmd_line_to, x2, y2);
      return;
    }
    // A distance that is not a number goes on whatever the tolerance.
    if (d == d) mNearGo = std::min(mNearGo, d);
  }
  // First half first, so points are appended in path order; the shared midpoint is not pushed.
  Subdivide(x1, y1, x12, y12, x123, y123, level + 1);
  Subdivide(x123, y123, x23, y23, x3, y3, level + 1);
}
