// The renderer's curve converter: AGG's conv_curve (curve3 and curve4 vertices become line
// pieces, everything else passes through) with a bound on the work one curve can make.
//
// AGG subdivides a curve until its pieces lie within 0.5 / scale units of it, down to 32
// levels deep, and keeps every point. A curve thousands of times larger than the
// tolerance, a scale that is not a positive number, or a control point that is not a
// number would make it subdivide to the last level: 2^32 points, in effect a hang. Here:
// - a curve is flattened as finely as if its control box were no wider or taller than
//   cnCurveMaxUnits tolerance units (2^20, about 2,300 points for a circle's arc), so a
//   larger curve or scale gets a coarser tolerance;
// - a curve with a control point that is not finite or lies beyond cnCurveMaxCoordinate
//   on either axis, one whose control box is no wider or taller than cnCurveMinExtent, or
//   one with no positive scale, becomes one straight piece to its end point. (On so small a
//   curve AGG's squared distances underflow to 0, its tolerance test never holds and it
//   subdivides to the last level.)
// Curves of ordinary sizes at ordinary scales come out exactly as from conv_curve.
//
// Include it from .cpp files only: it brings in AGG's curve headers.
#pragma once

#include <agg_basics.h>
#include <agg_curves.h>

#include <algorithm>
#include <cmath>

// Beyond this, squares of coordinate differences inside AGG's tests could overflow.
inline constexpr double cnCurveMaxCoordinate = 1e60;
inline constexpr double cnCurveMaxUnits = 1048576.0;
inline constexpr double cnCurveMinExtent = 1e-100;

// The scale to flatten a curve with these control points at (start point included); 0
// when it is to be drawn as one straight piece.
inline double curve_flattening_scale(double scale, const double* xs, const double* ys, int count) {
  if (!(scale > 0)) return 0;
  double x1 = xs[0], y1 = ys[0], x2 = xs[0], y2 = ys[0];
  for (int i = 0; i < count; ++i) {
    // Written so that NaN fails the test too.
    if (!(std::fabs(xs[i]) <= cnCurveMaxCoordinate && std::fabs(ys[i]) <= cnCurveMaxCoordinate)) return 0;
    x1 = std::min(x1, xs[i]);
    x2 = std::max(x2, xs[i]);
    y1 = std::min(y1, ys[i]);
    y2 = std::max(y2, ys[i]);
  }
  const double extent = std::max(x2 - x1, y2 - y1);
  if (extent <= cnCurveMinExtent) return 0;  // nothing to bend, or too small to measure
  return std::min(scale, cnCurveMaxUnits / extent);
}

template <class VertexSource>
class tCurveConverter {
public:
  explicit tCurveConverter(VertexSource& source) : mSource(&source) {}
  tCurveConverter(const tCurveConverter&) = delete;
  tCurveConverter& operator=(const tCurveConverter&) = delete;

  void attach(VertexSource& source) { mSource = &source; }
  VertexSource& source() const { return *mSource; }
  void approximation_scale(double scale) { mScale = scale; }
  double approximation_scale() const { return mScale; }
  void angle_tolerance(double value) {
    mCurve3.angle_tolerance(value);
    mCurve4.angle_tolerance(value);
  }
  void cusp_limit(double value) { mCurve4.cusp_limit(value); }

  void rewind(unsigned path_id) {
    mSource->rewind(path_id);
    mLastX = 0.0;
    mLastY = 0.0;
    mCurve3.reset();
    mCurve4.reset();
  }

  unsigned vertex(double* x, double* y) {
    if (!agg::is_stop(mCurve3.vertex(x, y)) || !agg::is_stop(mCurve4.vertex(x, y))) {
      mLastX = *x;
      mLastY = *y;
      return agg::path_cmd_line_to;
    }
    unsigned command = mSource->vertex(x, y);
    if (command == agg::path_cmd_curve3) {
      double end_x = 0, end_y = 0;
      mSource->vertex(&end_x, &end_y);
      const double xs[] = {mLastX, *x, end_x};
      const double ys[] = {mLastY, *y, end_y};
      const double scale = curve_flattening_scale(mScale, xs, ys, 3);
      if (scale > 0) {
        mCurve3.approximation_scale(scale);
        mCurve3.init(mLastX, mLastY, *x, *y, end_x, end_y);
        mCurve3.vertex(x, y);  // the start point, which was given already
        mCurve3.vertex(x, y);
      } else {
        *x = end_x;
        *y = end_y;
      }
      command = agg::path_cmd_line_to;
    } else if (command == agg::path_cmd_curve4) {
      double c2_x = 0, c2_y = 0, end_x = 0, end_y = 0;
      mSource->vertex(&c2_x, &c2_y);
      mSource->vertex(&end_x, &end_y);
      const double xs[] = {mLastX, *x, c2_x, end_x};
      const double ys[] = {mLastY, *y, c2_y, end_y};
      const double scale = curve_flattening_scale(mScale, xs, ys, 4);
      if (scale > 0) {
        mCurve4.approximation_scale(scale);
        mCurve4.init(mLastX, mLastY, *x, *y, c2_x, c2_y, end_x, end_y);
        mCurve4.vertex(x, y);
        mCurve4.vertex(x, y);
      } else {
        *x = end_x;
        *y = end_y;
      }
      command = agg::path_cmd_line_to;
    }
    mLastX = *x;
    mLastY = *y;
    return command;
  }

private:
  VertexSource* mSource;
  double mScale = 1.0;
  double mLastX = 0.0;
  double mLastY = 0.0;
  agg::curve3_div mCurve3;
  agg::curve4_div mCurve4;
};
