/*
 * Records a vector outline as AGG vertices, and gives its box and its points at steps of 1 unit.
 * The editing commands hand their work to the AGG storage and then call Changed(), so the next
 * Bounds() flattens the outline again instead of answering the cached box. Sampling is lazy: an
 * rSampler kept in the path between NextSample calls pulls flattened vertices one by one, and goes
 * away when the walk ends. The list of marker commands at the end stands apart from this and
 * shares no state with it.
 */
#include "framework/render/geometry/zef_path.h"

#include <agg_path_storage.h>

#include <cmath>
#include <limits>

#include "framework/core/zef_2D_agg.h"
#include "framework/render/geometry/zef_curves.h"
#include "framework/render/geometry/zef_vertex_source.h"

// Stored commands come from AGG but are also tested with the framework's own constants, so the two
// sets must agree in value.
static_assert(unsigned(PATH_CMD_MOVE_TO) == unsigned(agg::path_cmd_move_to) &&
              unsigned(PATH_CMD_LINE_TO) == unsigned(agg::path_cmd_line_to) &&
              unsigned(PATH_CMD_CURVE3) == unsigned(agg::path_cmd_curve3) &&
              unsigned(PATH_CMD_CURVE4) == unsigned(agg::path_cmd_curve4) &&
              unsigned(PATH_CMD_END_POLY) == unsigned(agg::path_cmd_end_poly) &&
              unsigned(PATH_FLAG_CLOSE) == unsigned(agg::path_flags_close));

namespace {


}  // namespace

// The sampling chain: the flattened outline, its straight pieces cut into steps of 1 unit.
// It behaves as AGG's line segmentator over the curve converter (a closed sub-path of more
// than two vertices is cut back to its start, end-poly gives no sample), except that no
// gap is ever longer than 1 unit and the cutting stays within cnPathMaxCutSamples.
struct cPath::rSampler {
  explicit rSampler(agg::path_storage& vertices) : curve(vertices) { curve.rewind(0); }

  // The next sample, false at the end.
  bool Next(double& x, double& y) {
    // A turn of the loop either gives a sample or only takes in a command: a line or a close sets
    // up a piece, and its samples come out on the following turns.
    for (;;) {
      if (mCutting) {
        if (mNext <= mCuts) {
          const double t = double(mNext++) * mStep;
          x = mFromX + mDx * t;
          y = mFromY + mDy * t;
          return true;
        }
        // The end is given from its stored coordinates and not as t = 1, so rounding cannot move
        // it off the vertex.
        mCutting = false;
        x = mToX;
        y = mToY;
        return true;
      }
      double vx = 0, vy = 0;
      const unsigned command = curve.vertex(&vx, &vy);
      if (command == agg::path_cmd_stop) return false;
      if (agg::is_move_to(command)) {
        mStartX = mLastX = x = vx;
        mStartY = mLastY = y = vy;
        mVertices = 1;
        return true;
      }
      if (agg::is_vertex(command)) {
        ++mVertices;
        BeginPiece(vx, vy);
      } else if (agg::is_end_poly(command) && agg::is_closed(command)) {
        // The way back to the start is cut like any other piece. For a square of four corners it
        // adds the fourth side; a closed single line has only two vertices and gets no way back.
        if (mVertices > 2) BeginPiece(mStartX, mStartY);
        mVertices = 0;
      }
    }
  }

  tCurveConverter<agg::path_storage> curve;

private:
  // Cuts the piece from the last point to (x, y): points 1, 2, ... units along it, then its
  // end exactly; with too few cuts left, as many as are left, evenly spread.
  void BeginPiece(double to_x, double to_y) {
    // The old last point must be read before the next two lines overwrite it with the new end.
    mFromX = mLastX;
    mFromY = mLastY;
    mToX = mLastX = to_x;
    mToY = mLastY = to_y;
    mDx = to_x - mFromX;
    mDy = to_y - mFromY;
    const double length = std::hypot(mDx, mDy);
    // The small margin keeps a whole number of units from giving a point just before the end.
    const double wanted = std::isfinite(length) ? std::ceil(length - 1e-9) - 1.0 : 0.0;
    // A length of 2.5 wants ceil(2.5) - 1 = 2 cuts with a step of 0.4, so t = 0.4 and 0.8 give the
    // points at 1 and 2 before the end at 2.5. A piece of no length wants -1, gets no cuts and
    // still gives its end point.
    mCuts = 0;
    if (wanted >= 1.0 && mBudget > 0) {
      if (wanted <= double(mBudget)) {
        mCuts = int64_t(wanted);
        mStep = 1.0 / length;
      } else {
        // With 3 cuts left and a length of 10, which wants 9, the step is 1/4: points at 2.5, 5
        // and 7.5, then the end.
        mCuts = mBudget;
        mStep = 1.0 / double(mCuts + 1);
      }
      mBudget -= mCuts;
    }
    // Counting starts at 1 because t = 0 is the point the piece before it ended on.
    mNext = 1;
    mCutting = true;
  }

  // Shared by all sub-paths of one walk and never refilled; a new walk has a new sampler and so a
  // full budget.
  int64_t mBudget = cnPathMaxCutSamples;
  int mVertices = 0;  // of the current sub-path, as the segmentator counts them
  double mStartX = 0, mStartY = 0;
  double mLastX = 0, mLastY = 0;
  bool mCutting = false;
  double mFromX = 0, mFromY = 0, mToX = 0, mToY = 0, mDx = 0, mDy = 0, mStep = 0;
  int64_t mNext = 0, mCuts = 0;
};

cPath::cPath() : mVertices(std::make_unique<agg::path_storage>()) {}

cPath::~cPath() = default;

void cPath::Clear() {
  mVertices->remove_all();
  Changed();
}

void cPath::ClosePolygon() {
  mVertices->close_polygon();
  Changed();
}

void cPath::MoveTo(double x, double y) {
  mVertices->move_to(x, y);
  Changed();
}

void cPath::MoveRel(double dx, double dy) {
  mVertices->move_rel(dx, dy);
  Changed();
}

void cPath::LineTo(double x, double y) {
  mVertices->line_to(x, y);
  Changed();
}

void cPath::LineRel(double dx, double dy) {
  mVertices->line_rel(dx, dy);
  Changed();
}

void cPath::HLineTo(double x) {
  mVertices->hline_to(x);
  Changed();
}

void cPath::HLineRel(double dx) {
  mVertices->hline_rel(dx);
  Changed();
}

void cPath::VLineTo(double y) {
  mVertices->vline_to(y);
  Changed();
}

void cPath::VLineRel(double dy) {
  mVertices->vline_rel(dy);
  Changed();
}

void cPath::ArcTo(double rx, double ry, double angle, bool large_arc, bool sweep, double x, double y) {
  // AGG takes the angle in radians, so it is folded in degrees first and converted after: -30
  // becomes 330, about 5.76 radians.
  mVertices->arc_to(rx, ry, angle_normalize(angle) * cnDegToRad, large_arc, sweep, x, y);
  Changed();
}

void cPath::ArcRel(double rx, double ry, double angle, bool large_arc, bool sweep, double dx, double dy) {
  mVertices->arc_rel(rx, ry, angle_normalize(angle) * cnDegToRad, large_arc, sweep, dx, dy);
  Changed();
}

void cPath::Curve3To(double cx, double cy, double x, double y) {
  mVertices->curve3(cx, cy, x, y);
  Changed();
}

void cPath::Curve3Rel(double dcx, double dcy, double dx, double dy) {
  mVertices->curve3_rel(dcx, dcy, dx, dy);
  Changed();
}

void cPath::SmoothCurve3To(double x, double y) {
  // AGG's overload without a control point works one out. After a curve with control (10, 10) and
  // end (20, 0), the next control is (30, -10).
  mVertices->curve3(x, y);
  Changed();
}

void cPath::SmoothCurve3Rel(double dx, double dy) {
  mVertices->curve3_rel(dx, dy);
  Changed();
}

void cPath::Curve4To(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  mVertices->curve4(c1x, c1y, c2x, c2y, x, y);
  Changed();
}

void cPath::Curve4Rel(double dc1x, double dc1y, double dc2x, double dc2y, double dx, double dy) {
  mVertices->curve4_rel(dc1x, dc1y, dc2x, dc2y, dx, dy);
  Changed();
}

void cPath::SmoothCurve4To(double c2x, double c2y, double x, double y) {
  mVertices->curve4(c2x, c2y, x, y);
  Changed();
}

void cPath::SmoothCurve4Rel(double dc2x, double dc2y, double dx, double dy) {
  mVertices->curve4_rel(dc2x, dc2y, dx, dy);
  Changed();
}

void cPath::Transform(const rAffineMatrix& matrix) {
  // Control points are mapped along with end points. For an affine matrix that gives the mapped
  // curve itself, so curves need not be flattened.
  mVertices->transform_all_paths(affine_to_agg(matrix));
  Changed();
}

void cPath::Assign(const cBase* path) {
  // The cast below is valid only after this check of the type.
  if (!is_framework_object(path, cPath::TypeId())) return;
  const auto* other = static_cast<const cPath*>(path);
  if (other != this) *mVertices = *other->mVertices;
  Changed();
}

void cPath::Append(const cBase* path) {
  if (!is_framework_object(path, cPath::TypeId())) return;
  const agg::path_storage& from = *static_cast<const cPath*>(path)->mVertices;
  // By index, so that a path appending itself stops at its own former end.
  const unsigned count = from.total_vertices();
  for (unsigned i = 0; i < count; ++i) {
    double x = 0, y = 0;
    const unsigned command = from.vertex(i, &x, &y);
    // Added with its raw command, since going through line_to or curve3 would need the vertices
    // regrouped and could alter the commands.
    mVertices->vertices().add_vertex(x, y, command);
  }
  Changed();
}

const rRectD& cPath::Bounds() const {
  if (mBounds) return *mBounds;
  rRectD box{};
  tCurveConverter<agg::path_storage> curve(*mVertices);
  curve.rewind(0);
  bool any = false;
  double x = 0, y = 0;
  for (unsigned command = curve.vertex(&x, &y); !agg::is_stop(command); command = curve.vertex(&x, &y)) {
    if (!agg::is_vertex(command)) continue;
    if (!any) {
      // The braces take a y, two x and a y. Starting from the first vertex keeps the origin out:
      // (5, 5) and (9, 7) give x 5 to 9 and y 5 to 7.
      box = rRectD{y, x, x, y};
      any = true;
      continue;
    }
    // Comparisons with a NaN are false, so one in a later vertex changes nothing, while one in the
    // first vertex stays in the box until the test after the loop.
    if (x < box.x1) box.x1 = x;
    if (x > box.x2) box.x2 = x;
    if (y < box.y1) box.y1 = y;
    if (y > box.y2) box.y2 = y;
  }
  // A box that is no box (a coordinate that is not a number) stays all zero.
  if (!(box.x1 <= box.x2 && box.y1 <= box.y2)) box = rRectD{};
  mBounds = box;
  return *mBounds;
}

int32_t cPath::SampleCount() {
  // Takes the place of a walk in progress. The sample matrix is left alone, so the walk that
  // NextSample then restarts is still mapped by it.
  mSampler = std::make_unique<rSampler>(*mVertices);
  int64_t count = 0;
  double x = 0, y = 0;
  while (mSampler->Next(x, y)) ++count;
  mSampler.reset();
  return count > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(count);
}

bool cPath::FirstSample(double& x, double& y, const rAffineMatrix* matrix) {
  // Both are dropped first, so nothing of an earlier walk, its matrix included, reaches this one;
  // NextSample then builds the sampler.
  mSampler.reset();
  mSampleMatrix.reset();
  if (matrix) mSampleMatrix = *matrix;
  return NextSample(x, y);
}

bool cPath::NextSample(double& x, double& y) {
  // No sampler means no walk in progress, so a call after the final false starts over, now without
  // a matrix. A loop must stop at the first false.
  if (!mSampler) mSampler = std::make_unique<rSampler>(*mVertices);
  if (!mSampler->Next(x, y)) {
    mSampler.reset();
    mSampleMatrix.reset();
    return false;
  }
  // Mapped after the cutting, so steps are 1 unit in the path's own coordinates: a matrix that
  // scales by 2 puts the samples 2 apart.
  if (mSampleMatrix) matrix_transform_point(*mSampleMatrix, x, y);
  return true;
}

// ---- marker shapes ----

rCustomPathItem* cCustomPath::Add(uint8_t command, double p1x, double p1y, double p2x, double p2y, double p3x,
                                  double p3y) {
  rCustomPathItem* item = tArray::Add();
  if (item) *item = rCustomPathItem{command, p1x, p1y, p2x, p2y, p3x, p3y};
  return item;
}

bool cCustomPath::CopyTo(cCustomPath& target) const {
  // Clearing the target would empty this list too if both were the same.
  if (&target == this) return true;
  target.Clear();
  for (int32_t i = 1; i <= Count(); ++i) {
    rCustomPathItem* item = target.tArray::Add();
    if (!item) return false;
    *item = *At(i);
  }
  return true;
}
