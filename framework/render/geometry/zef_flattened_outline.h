// An outline's curves flattened as tCurveConverter flattens them (zef_curves.h), kept with
// the tests AGG's subdivision made on the way, so that the outline asked for again at another
// approximation scale is given from what was kept while every one of those tests comes out as
// it did: the subdivision then takes the same steps and makes the same points, bit for bit.
// A glyph shown at a new zoom in every frame (a window being resized) has its curves
// flattened once instead of in every frame; checking its tests (a product and a comparison
// each) costs a fraction of subdividing again.
//
// The subdivision is AGG's curve3_div at its default angle tolerance (0, as tCurveConverter
// leaves it): every test it makes that depends on the scale compares a distance with the
// square of 0.5 / scale, a curve's own scale being the approximation scale below the
// curve's bound (curve_flattening_scale). Outlines with cubic curves (CFF faces) are not
// kept: Flatten answers false and the caller flattens them as before.
//
//   cFlattenedOutline kept;                   // one per outline
//   if (kept.Holds(scale) || kept.Flatten(source, scale)) {
//     agg::conv_transform<cFlattenedOutline, agg::trans_affine> shown(kept, device);
//     rasterizer.add_path(shown);             // as tCurveConverter over source at scale
//   }
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_basics.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/render/geometry/zef_curves.h"

class cFlattenedOutline {
public:
  // Flattens source's curves at scale, keeping the vertices tCurveConverter would give and
  // the subdivision's tests; false, with nothing kept, when source has a cubic curve.
  template <class VertexSource>
  bool Flatten(VertexSource& source, double scale);

  // Whether flattening the same source at scale gives the kept vertices.
  bool Holds(double scale) const;
  // Whether the last Flatten refused the source (a cubic curve).
  bool Refused() const { return mRefused; }

  // The memory the outline takes.
  size_t Bytes() const {
    return mCommands.capacity() + mPoints.capacity() * sizeof(rPoint) +
           (mStops.capacity() + mGoes.capacity()) * sizeof(rTest);
  }

  // The kept vertices, as a vertex source.
  void rewind(unsigned) { mAt = 0; }
  unsigned vertex(double* x, double* y) {
    if (mAt == mCommands.size()) return agg::path_cmd_stop;
    *x = mPoints[mAt].x;
    *y = mPoints[mAt].y;
    return mCommands[mAt++];
  }

private:
  struct rPoint {
    double x, y;
  };
  // A regular step's test: whether distance <= tolerance * length.
  struct rTest {
    double distance, length;
  };

  void Clear();
  void Push(unsigned command, double x, double y) {
    mCommands.push_back(uint8_t(command));
    mPoints.push_back({x, y});
  }
  // The curve from the last point through (x2, y2) to (x3, y3).
  void Curve(double x1, double y1, double x2, double y2, double x3, double y3, double scale);
  void Subdivide(double x1, double y1, double x2, double y2, double x3, double y3, unsigned level);

  std::vector<uint8_t> mCommands;
  std::vector<rPoint> mPoints;
  size_t mAt = 0;
  // The scale flattened at (not a number: nothing kept), and the least of the curves' bounds
  // on their scale: a scale past it flattens some curve more coarsely than asked.
  double mScale = NAN;
  double mBound = HUGE_VAL;
  double mTolerance = 0;  // the square distance of the curve being subdivided
  // Regular steps that stopped and that went on; the collinear steps' distances, the largest
  // of those that stopped (below the tolerance) and the least of those that went on.
  std::vector<rTest> mStops, mGoes;
  double mNearStop = -HUGE_VAL, mNearGo = HUGE_VAL;
  bool mRefused = false;
};

template <class VertexSource>
bool cFlattenedOutline::Flatten(VertexSource& source, double scale) {
  Clear();
  source.rewind(0);
  // tCurveConverter's last point: the source's last vertex, whatever its command.
  double last_x = 0, last_y = 0;
  for (;;) {
    double x = 0, y = 0;
    const unsigned command = source.vertex(&x, &y);
    if (agg::is_stop(command)) break;
    if (command == agg::path_cmd_curve4) {
      Clear();
      mRefused = true;
      return false;
    }
    if (command == agg::path_cmd_curve3) {
      double end_x = 0, end_y = 0;
      source.vertex(&end_x, &end_y);
      Curve(last_x, last_y, x, y, end_x, end_y, scale);
      x = end_x, y = end_y;
      Push(agg::path_cmd_line_to, x, y);
    } else {
      Push(command, x, y);
    }
    last_x = x, last_y = y;
  }
  mScale = scale;
  // No scale flattens every curve as one piece: no test was made that another would pass.
  if (!(scale > 0)) mBound = 0;
  return true;
}
