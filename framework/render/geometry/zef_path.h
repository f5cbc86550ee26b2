// Paths: cPath, one vector outline of sub-paths built by commands in the manner of SVG path
// data, and cCustomPath, the marker-shape commands from which the drawing context builds
// the shapes at the ends of lines.
//
// A cPath keeps its vertices in an AGG path storage (declared forward here; a unit that
// walks it includes <agg_path_storage.h>). Quadratic segments are stored as two curve3
// vertices (control, end), cubic ones as three curve4 vertices (control 1, control 2,
// end), arcs as the curve vertices AGG's arc-to makes of them.
//
//   cPath path;
//   path.MoveTo(0, 0);
//   path.LineTo(100, 0);
//   path.Curve4To(100, 50, 50, 100, 0, 100);
//   path.ClosePolygon();
//   const rRectD& box = path.Bounds();  // box of the flattened outline
//
// Relative and smooth commands follow AGG's rules: an offset is taken from the last stored
// vertex when that is a vertex (after a close it is taken from the origin), and the smooth
// forms add nothing to an empty path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_agg_forward.h"
#include "framework/core/zef_base.h"
#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_text.h"

// Sampling cuts the straight pieces of a flattened outline into steps of 1 unit; to keep a
// walk finite whatever the coordinates, one walk cuts at most this many points. After that
// each further piece gives only its end point, and a piece of infinite or undefined length
// gives only its end point from the start.
inline constexpr int64_t cnPathMaxCutSamples = int64_t(1) << 20;

class cPath : public cBase {
  ZEF_KIND(cPath, cBase)

public:
  cPath();
  ~cPath() override;
  cPath(const cPath&) = delete;
  cPath& operator=(const cPath&) = delete;

  // The vertex storage itself, for drawing. An edit made through it must be followed by
  // Changed(), or Bounds answers the box from before.
  agg::path_storage& Vertices() const { return *mVertices; }
  // Forgets the cached bounds after an edit through Vertices(). Every command below does
  // it itself.
  void Changed() { mBounds.reset(); }

  void Clear();
  // Appends end-poly with the close flag when the last stored vertex is a vertex; so a
  // second ClosePolygon in a row adds nothing.
  void ClosePolygon();
  void MoveTo(double x, double y);
  void MoveRel(double dx, double dy);
  void LineTo(double x, double y);
  void LineRel(double dx, double dy);
  void HLineTo(double x);
  void HLineRel(double dx);
  void VLineTo(double y);
  void VLineRel(double dy);
  // An elliptic arc to (x, y) as SVG draws one from its end points. The angle of the x axis
  // is in degrees, folded into 0..360 first, so -30 and 330 store the same vertices.
  void ArcTo(double rx, double ry, double angle, bool large_arc, bool sweep, double x, double y);
  void ArcRel(double rx, double ry, double angle, bool large_arc, bool sweep, double dx, double dy);
  void Curve3To(double cx, double cy, double x, double y);
  void Curve3Rel(double dcx, double dcy, double dx, double dy);
  // The control point is the previous one reflected through the last vertex when the
  // vertex before it is a curve vertex, else the last vertex itself.
  void SmoothCurve3To(double x, double y);
  void SmoothCurve3Rel(double dx, double dy);
  void Curve4To(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void Curve4Rel(double dc1x, double dc1y, double dc2x, double dc2y, double dx, double dy);
  // The first control point is reflected as for SmoothCurve3To.
  void SmoothCurve4To(double c2x, double c2y, double x, double y);
  void SmoothCurve4Rel(double dc2x, double dc2y, double dx, double dy);

  // Maps every vertex that carries a point by the matrix, in place.
  void Transform(const rAffineMatrix& matrix);
  // The vertices become a copy of path's, commands kept. Anything that is not a cPath
  // (null included) is ignored.
  void Assign(const cBase* path);
  // Adds path's vertices after these, commands kept: its first sub-path is not joined to
  // the last one here. A path may append itself. Ignored as Assign.
  void Append(const cBase* path);

  // The box of the flattened outline (curves as drawn, not their control points), cached
  // until the next edit; all zero for a path without a vertex. The record stays the
  // path's.
  const rRectD& Bounds() const;

  // Samples: every point of the flattened outline after its straight pieces are cut into
  // steps of 1 unit (the first sample of a sub-path is its move-to point, the last of a
  // line exactly its end point), from sub-path 0 on, within cnPathMaxCutSamples.
  //
  // SampleCount counts them afresh; a walk in progress restarts from the first sample at
  // the next NextSample. FirstSample starts a new walk, mapping each sample by the matrix
  // when one is given (it is copied), and answers the first; NextSample answers the next
  // and false, ending the walk, after the last.
  int32_t SampleCount();
  bool FirstSample(double& x, double& y, const rAffineMatrix* matrix);
  bool NextSample(double& x, double& y);

private:
  struct rSampler;

  std::unique_ptr<agg::path_storage> mVertices;
  mutable std::optional<rRectD> mBounds;
  std::unique_ptr<rSampler> mSampler;  // the walk in progress
  std::optional<rAffineMatrix> mSampleMatrix;
};

// ---- marker shapes ----

// Commands of a marker shape.
enum eCustomPathCommand : uint8_t {
  CUSTOM_MOVE_TO = 0,  // to p1
  CUSTOM_LINE_TO = 1,  // to p1
  CUSTOM_CURVE3 = 2,   // control p1, end p2
  CUSTOM_CURVE4 = 3,   // controls p1 and p2, end p3
  CUSTOM_CLOSE = 4,
};

struct rCustomPathItem {
  uint8_t command;  // eCustomPathCommand
  double p1x, p1y;
  double p2x, p2y;
  double p3x, p3y;
};

// The commands of one marker shape, in order.
class cCustomPath : public tArray<rCustomPathItem> {
public:
  cCustomPath() = default;

  // Appends a command with its points (the ones it does not use are kept as given); null
  // when the list cannot grow.
  rCustomPathItem* Add(uint8_t command, double p1x = 0, double p1y = 0, double p2x = 0, double p2y = 0,
                       double p3x = 0, double p3y = 0);
  // Clears target, then appends a copy of every command in order; false when it cannot
  // grow (target then holds the commands copied so far).
  bool CopyTo(cCustomPath& target) const;
};
