// The shape operations of the drawing context: each builds its outline in the context's
// own path and hands it to the shape pipeline (RenderShape). And path recording.
#include <agg_basics.h>
#include <agg_path_storage.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/core/zef_2D.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"

namespace {


double radians(double degrees) { return angle_normalize(degrees) * std::numbers::pi / 180.0; }

// An elliptic arc as AGG's arc makes it: from start to end in steps that keep it within
// 0.125 / scale of the curve, clockwise on the screen (ccw) or against it, the end point
// exact. AGG's own loops forever when its step rounds to 0 (a huge radius or scale) or is
// not a number, and when an angle is huge; here the step is at least a
// cnEllipseMaxSteps-th of a turn and angles that are not finite give no arc.
void append_arc(agg::path_storage& path, double cx, double cy, double rx, double ry, double start, double end,
                bool ccw, double scale, bool first_moves) {
  if (!std::isfinite(start) || !std::isfinite(end)) return;
  const double ra = (std::fabs(rx) + std::fabs(ry)) / 2;
  double step = std::acos(ra / (ra + 0.125 / scale)) * 2;
  const double least = 2 * std::numbers::pi / cnEllipseMaxSteps;
  if (!(step >= least)) step = least;
  // Angles come folded into one turn or two; these loops take at most a few steps.
  if (ccw) {
    while (end < start) end += 2 * std::numbers::pi;
  } else {
    while (start < end) start += 2 * std::numbers::pi;
    step = -step;
  }
  bool move = first_moves;
  auto add = [&](double angle) {
    const double x = cx + std::cos(angle) * rx;
    const double y = cy + std::sin(angle) * ry;
    if (move) {
      path.move_to(x, y);
      move = false;
    } else {
      path.line_to(x, y);
    }
  };
  double angle = start;
  // (angle < end - step / 4) == ccw decides as AGG's arc does whether to go on.
  for (int32_t i = 0; i <= int32_t(cnEllipseMaxSteps) && (angle < end - step / 4) == ccw; ++i) {
    add(angle);
    angle += step;
  }
  add(end);
}

}  // namespace

void cRendererSurface::DrawScratch(uint8_t parts, cBase* hit) {
  cPath& path = *mScratch;
  path.Changed();
  SetCurrentPath(&path.Vertices(), 0, 0);
  RenderShape(parts, ValidHitTest(hit), true, true, nullptr);
}

bool cRendererSurface::FarOffByBox(uint8_t parts, double x1, double y1, double x2, double y2) {
  // The box's outline is what RenderShape first looks at for the shape: its vertices bound
  // the shape's, and through affine mappings their images bound the shape's images. Dashes
  // are measured on the path itself, so dashed shapes are not asked for.
  if (!mBoxFirst || !mState.skipInvisible || !mAttached || mRecordGroup || mNonAffine ||
      mState.lineStyle == LINE_DASHED)
    return false;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // A little more than the rounding of the shape's own points can take them beyond it.
  const double slack = 1e-9 * (1 + std::max({std::fabs(x1), std::fabs(x2), std::fabs(y1), std::fabs(y2)}));
  cPath& path = *mScratch;
  path.Clear();
  path.MoveTo(x1 - slack, y1 - slack);
  path.LineTo(x2 + slack, y1 - slack);
  path.LineTo(x2 + slack, y2 + slack);
  path.LineTo(x1 - slack, y2 + slack);
  path.ClosePolygon();
  path.Changed();
  SetCurrentPath(&path.Vertices(), 0, 0);
  mAskingFarOff = true;
  mBoxFarOff = false;
  RenderShape(parts, nullptr, true, true, nullptr);
  mAskingFarOff = false;
  return mBoxFarOff;
}

bool cRendererSurface::FarOffEllipse(uint8_t parts, double cx, double cy, double rx, double ry, double angle1,
                                     double angle2) {
  return std::isfinite(angle1) && std::isfinite(angle2) &&
         FarOffByBox(parts, cx - std::fabs(rx), cy - std::fabs(ry), cx + std::fabs(rx), cy + std::fabs(ry));
}

void cRendererSurface::Line(cBase* hit, double x1, double y1, double x2, double y2) {
  cPath& path = *mScratch;
  path.Clear();
  path.MoveTo(x1, y1);
  path.LineTo(x2, y2);
  DrawScratch(SHAPE_STROKE, hit);
}

void cRendererSurface::Polyline(const double* points, int32_t count, cBase* hit) {
  if (!points || count < 2) return;
  cPath& path = *mScratch;
  path.Clear();
  path.MoveTo(points[0], points[1]);
  for (int32_t i = 1; i < count; ++i) path.LineTo(points[2 * i], points[2 * i + 1]);
  DrawScratch(SHAPE_STROKE, hit);
}

void cRendererSurface::Polygon(const double* points, int32_t count, cBase* hit) {
  if (!points || count < 2) return;
  cPath& path = *mScratch;
  path.Clear();
  path.MoveTo(points[0], points[1]);
  for (int32_t i = 1; i < count; ++i) path.LineTo(points[2 * i], points[2 * i + 1]);
  path.ClosePolygon();
  DrawScratch(SHAPE_FILL_STROKE, hit);
}

void cRendererSurface::Triangle(cBase* hit, double x1, double y1, double x2, double y2, double x3, double y3) {
  cPath& path = *mScratch;
  path.Clear();
  path.MoveTo(x1, y1);
  path.LineTo(x2, y2);
  path.LineTo(x3, y3);
  path.ClosePolygon();
  DrawScratch(SHAPE_FILL_STROKE, hit);
}

void cRendererSurface::Rectangle(cBase* hit, double x1, double y1, double x2, double y2) {
  cPath& path = *mScratch;
  path.Clear();
  path.MoveTo(x1, y1);
  path.LineTo(x2, y1);
  path.LineTo(x2, y2);
  path.LineTo(x1, y2);
  path.ClosePolygon();
  DrawScratch(SHAPE_FILL_STROKE, hit);
}

// As AGG's rounded_rect: the corners ordered, the radii scaled down together until they
// fit the sides (AGG measures the x radii against the height and the y radii against the
// width, and so does this), then the four corner arcs joined.
void cRendererSurface::RoundRectCorners(cBase* hit, double x1, double y1, double x2, double y2, double rx1,
                                        double ry1, double rx2, double ry2, double rx3, double ry3, double rx4,
                                        double ry4) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const double dx = std::fabs(y2 - y1);
  const double dy = std::fabs(x2 - x1);
  double k = 1.0;
  const double t[4] = {dx / (rx1 + rx2), dx / (rx3 + rx4), dy / (ry1 + ry2), dy / (ry3 + ry4)};
  for (double v : t) {
    if (v < k) k = v;
  }
  if (k < 1.0) {
    rx1 *= k, ry1 *= k, rx2 *= k, ry2 *= k, rx3 *= k, ry3 *= k, rx4 *= k, ry4 *= k;
  }
  if (rx1 >= 0 && ry1 >= 0 && rx2 >= 0 && ry2 >= 0 && rx3 >= 0 && ry3 >= 0 && rx4 >= 0 && ry4 >= 0) {
    // Each corner's arc stays within its ellipse's box, which may reach past the sides
    // where the radii outgrow them.
    const double bx1 = std::min({x1, x2 - 2 * rx2, x2 - 2 * rx3}), bx2 = std::max({x2, x1 + 2 * rx1, x1 + 2 * rx4});
    const double by1 = std::min({y1, y2 - 2 * ry3, y2 - 2 * ry4}), by2 = std::max({y2, y1 + 2 * ry1, y1 + 2 * ry2});
    if (FarOffByBox(SHAPE_FILL_STROKE, bx1, by1, bx2, by2)) return;
  }
  const double scale = approximation_scale_valid(DeviceLength(1) * 2.0);
  cPath& path = *mScratch;
  path.Clear();
  agg::path_storage& v = path.Vertices();
  append_arc(v, x1 + rx1, y1 + ry1, rx1, ry1, std::numbers::pi, std::numbers::pi + std::numbers::pi * 0.5, true, scale, true);
  append_arc(v, x2 - rx2, y1 + ry2, rx2, ry2, std::numbers::pi + std::numbers::pi * 0.5, 0.0, true, scale, false);
  append_arc(v, x2 - rx3, y2 - ry3, rx3, ry3, 0.0, std::numbers::pi * 0.5, true, scale, false);
  append_arc(v, x1 + rx4, y2 - ry4, rx4, ry4, std::numbers::pi * 0.5, std::numbers::pi, true, scale, false);
  v.end_poly(agg::path_flags_close | agg::path_flags_ccw);
  DrawScratch(SHAPE_FILL_STROKE, hit);
}

void cRendererSurface::RegularPolygon(int32_t count, cBase* hit, double cx, double cy, double radius, double start) {
  if (count < 3) return;
  // Beyond this many vertices a polygon is a circle to any eye; its work stays bounded.
  if (count > int32_t(cnEllipseMaxSteps)) count = int32_t(cnEllipseMaxSteps);
  const double first = radians(start);
  const double step = 2 * std::numbers::pi / count;
  cPath& path = *mScratch;
  path.Clear();
  for (int32_t i = 0; i < count; ++i) {
    const double a = first + step * i;
    const double x = cx + radius * std::cos(a);
    const double y = cy + radius * std::sin(a);
    if (i == 0) {
      path.MoveTo(x, y);
    } else {
      path.LineTo(x, y);
    }
  }
  path.ClosePolygon();
  DrawScratch(SHAPE_FILL_STROKE, hit);
}

void cRendererSurface::Star(int32_t count, cBase* hit, double cx, double cy, double r1, double r2, double start) {
  if (count < 2) return;
  if (count > int32_t(cnEllipseMaxSteps)) count = int32_t(cnEllipseMaxSteps);
  const double first = radians(start);
  const double step = 2 * std::numbers::pi / count;
  cPath& path = *mScratch;
  path.Clear();
  for (int32_t i = 0; i < count; ++i) {
    const double a = first + step * i;
    const double b = a + step / 2;
    if (i == 0) {
      path.MoveTo(cx + r2 * std::cos(a), cy + r2 * std::sin(a));
    } else {
      path.LineTo(cx + r2 * std::cos(a), cy + r2 * std::sin(a));
    }
    path.LineTo(cx + r1 * std::cos(b), cy + r1 * std::sin(b));
  }
  path.ClosePolygon();
  DrawScratch(SHAPE_FILL_STROKE, hit);
}

void cRendererSurface::Circle(cBase* hit, double cx, double cy, double radius) { Ellipse(hit, cx, cy, radius, radius); }

void cRendererSurface::Ellipse(cBase* hit, double cx, double cy, double rx, double ry) {
  if (FarOffEllipse(SHAPE_FILL_STROKE, cx, cy, rx, ry)) return;
  const double scale = approximation_scale_valid(DeviceLength(1) * 2.0);
  cPath& path = *mScratch;
  path.Clear();
  append_arc(path.Vertices(), cx, cy, rx, ry, 2 * std::numbers::pi, 0, false, scale, true);
  path.ClosePolygon();
  DrawScratch(SHAPE_FILL_STROKE, hit);
}

// The arc from angle 2 back to angle 1, so it covers angle 1 up to angle 2 (through 360
// when angle 2 is the smaller).
void cRendererSurface::Arc(cBase* hit, double cx, double cy, double rx, double ry, double angle1, double angle2) {
  if (FarOffEllipse(SHAPE_STROKE, cx, cy, rx, ry, angle1, angle2)) return;
  const double scale = approximation_scale_valid(DeviceLength(1) * 2.0);
  cPath& path = *mScratch;
  path.Clear();
  append_arc(path.Vertices(), cx, cy, rx, ry, radians(angle2), radians(angle1), false, scale, true);
  DrawScratch(SHAPE_STROKE, hit);
}

void cRendererSurface::Chord(cBase* hit, double cx, double cy, double rx, double ry, double angle1, double angle2) {
  if (FarOffEllipse(SHAPE_FILL_STROKE, cx, cy, rx, ry, angle1, angle2)) return;
  const double scale = approximation_scale_valid(DeviceLength(1) * 2.0);
  cPath& path = *mScratch;
  path.Clear();
  append_arc(path.Vertices(), cx, cy, rx, ry, radians(angle2), radians(angle1), false, scale, true);
  path.ClosePolygon();
  DrawScratch(SHAPE_FILL_STROKE, hit);
}

void cRendererSurface::Pie(cBase* hit, double cx, double cy, double rx, double ry, double angle1, double angle2) {
  if (FarOffEllipse(SHAPE_FILL_STROKE, cx, cy, rx, ry, angle1, angle2)) return;
  const double scale = approximation_scale_valid(DeviceLength(1) * 2.0);
  cPath& path = *mScratch;
  path.Clear();
  append_arc(path.Vertices(), cx, cy, rx, ry, radians(angle2), radians(angle1), false, scale, true);
  if (path.Vertices().total_vertices() == 0) return;
  path.LineTo(cx, cy);
  path.ClosePolygon();
  DrawScratch(SHAPE_FILL_STROKE, hit);
}

void cRendererSurface::DrawPathAt(cBase* path, cBase* hit, double x, double y) {
  if (!path || !path->Identify(cPath::TypeId())) return;
  cPath* outline = static_cast<cPath*>(path);
  SetCurrentPath(&outline->Vertices(), x, y);
  RenderShape(SHAPE_FILL_STROKE, ValidHitTest(hit), true, true, nullptr);
  // The path is the caller's and may go: the pipeline must not keep reading it.
  SetCurrentPath(nullptr, 0, 0);
}

// ---- recording ----

bool cRendererSurface::BeginRecording(cBase* group, bool record_only, bool with_transformations) {
  if (!group || !group->Identify(cPathGroup::TypeId())) return false;
  mRecordGroup = group;
  mRecordOnly = record_only;
  mRecordTransformations = with_transformations;
  return true;
}

void cRendererSurface::EndRecording() {
  mRecordGroup = nullptr;
  mRecordOnly = false;
  mRecordTransformations = false;
}
