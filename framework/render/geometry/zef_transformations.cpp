/*
 * Maps points forward and back through single transformer entries, through an ordered list of
 * them, and through that list followed by an affine matrix. Each call hands the point down:
 * cTransformations to its list, the list to the entries that qualify, and an entry to the function
 * its kind selects. The inverse takes the same path in the opposite order. Paths are mapped
 * instead by pulling: a chain of adaptors, one per entry, asks its source for a vertex and
 * transforms it on the way out. Setters must have filled in an entry's transformer before points
 * go through it, or it acts in its starting state.
 */
#include "framework/render/geometry/zef_transformations.h"

#include <agg_simul_eq.h>
#include <agg_trans_perspective.h>
#include <agg_trans_warp_magnifier.h>

#include <cmath>
#include <limits>

namespace {

// The struct keeps its fields in the order of AGG's nine-value constructor, so the values go over
// one for one. Braced lists of nine values elsewhere rely on the same order.
agg::trans_perspective perspective_to_agg(const rPerspectiveMatrix& m) {
  return agg::trans_perspective(m.sx, m.shy, m.w0, m.shx, m.sy, m.w1, m.tx, m.ty, m.w2);
}

agg::trans_warp_magnifier warp_to_agg(const rWarpMagnifier& w) {
  agg::trans_warp_magnifier agg_warp;
  agg_warp.center(w.cx, w.cy);
  agg_warp.magnification(w.magnification);
  agg_warp.radius(w.radius);
  return agg_warp;
}

// The square of the distance from (x, y) to the box (0 inside it).
double box_distance2(const double box[4], double x, double y) {
  // For the box (0, 0)-(10, 10) and the point (13, -4), dx is 3 and dy is 4, so the answer is 25.
  const double dx = x < box[0] ? box[0] - x : (x > box[2] ? x - box[2] : 0.0);
  const double dy = y < box[1] ? box[1] - y : (y > box[3] ? y - box[3] : 0.0);
  return dx * dx + dy * dy;
}

// The roots of qa t^2 + qb t + qc = 0 (as a linear equation when qa is 0); the second is the
// one that tends to -qc / qb as qa goes to 0. Answers how many there are (0, 1 or 2).
int quadratic_roots(double qa, double qb, double qc, double& r1, double& r2) {
  if (qa == 0) {
    if (qb == 0) return 0;
    r1 = r2 = -qc / qb;
    return 1;
  }
  const double disc = qb * qb - 4 * qa * qc;
  // Written as a negation so that a NaN discriminant also counts as no root.
  if (!(disc >= 0)) return 0;
  // The stable form: no difference of nearly equal numbers.
  const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
  // With 1, -3, 2 the discriminant is 1 and q is -0.5 * (-3 - 1) = 2, giving r1 = 2 and r2 = 1. q
  // is 0 only when qb and qc both vanish; both roots are then 0, and the test below avoids 0 / 0.
  r1 = q / qa;
  r2 = q != 0 ? qc / q : r1;
  return 2;
}

// Inverse of the bilinear mapping at (x, y); false when no point maps there. Of two points
// that do, the one nearer the source box wins, and on a tie the one that continues the
// affine answer.
bool bilinear_inverse(const rBilinearMapping& b, double& x, double& y) {
  const double a1 = b.m[1][0], a2 = b.m[2][0], a3 = b.m[3][0];
  const double b1 = b.m[1][1], b2 = b.m[2][1], b3 = b.m[3][1];
  // Taking off the constant terms leaves X = a1 u v + a2 u + a3 v and Y = b1 u v + b2 u + b3 v to
  // solve for u and v.
  const double X = x - b.m[0][0];
  const double Y = y - b.m[0][1];
  double ux = 0, uy = 0;
  // Without xy terms the mapping is affine, and Cramer's rule solves the two linear equations.
  if (a1 == 0 && b1 == 0) {
    const double det = a2 * b3 - a3 * b2;
    if (det == 0) return false;
    ux = (X * b3 - a3 * Y) / det;
    uy = (a2 * Y - b2 * X) / det;
  } else {
    // b1 (x-equation) - a1 (y-equation) drops the xy term: A u + B v = C.
    const double A = a2 * b1 - b2 * a1;
    const double B = a3 * b1 - b3 * a1;
    const double C = X * b1 - Y * a1;
    // The equation with the larger xy coefficient, k1 u v + k2 u + k3 v = R.
    const bool first = std::fabs(a1) >= std::fabs(b1);
    // A and B are differences weighted by a1 and b1, so at least one of these is non-zero here,
    // and k1 with it.
    const double k1 = first ? a1 : b1, k2 = first ? a2 : b2, k3 = first ? a3 : b3, R = first ? X : Y;
    double r1 = 0, r2 = 0;
    double cand[2][2];
    int count = 0;
    // Dividing by the larger of A and B keeps the division well scaled. For x' = u v + u, y' = v
    // and the point (4, 1): A = 0, B = -1, C = -1, so the quadratic shrinks to -2 u + 4 = 0, u = 2
    // and v = 1.
    if (std::fabs(B) >= std::fabs(A) && B != 0) {
      // v = (C - A u) / B
      count = quadratic_roots(-k1 * A, k1 * C + k2 * B - k3 * A, k3 * C - R * B, r1, r2);
      // r2 goes first, so it is candidate 0, which the strict comparison below keeps on a tie.
      const double roots[2] = {r2, r1};
      for (int i = 0; i < count; ++i) {
        cand[i][0] = roots[i];
        cand[i][1] = (C - A * roots[i]) / B;
      }
    } else if (A != 0) {
      // u = (C - B v) / A
      count = quadratic_roots(-k1 * B, k1 * C - k2 * B + k3 * A, k2 * C - R * A, r1, r2);
      const double roots[2] = {r2, r1};
      for (int i = 0; i < count; ++i) {
        cand[i][0] = (C - B * roots[i]) / A;
        cand[i][1] = roots[i];
      }
    }
    // Also reached when A and B are both 0, since neither branch then ran.
    if (count == 0) return false;
    int best = 0;
    if (count == 2 && box_distance2(b.box, cand[1][0], cand[1][1]) < box_distance2(b.box, cand[0][0], cand[0][1])) {
      best = 1;
    }
    ux = cand[best][0];
    uy = cand[best][1];
  }
  // x and y are written only past this test, so a caller may ignore the answer and still have its
  // point unchanged on failure.
  if (!std::isfinite(ux) || !std::isfinite(uy)) return false;
  x = ux;
  y = uy;
  return true;
}

}  // namespace

// ---- rTransformAdaptor ----

void rTransformAdaptor::rewind(unsigned path_id) {
  if (mSource) mSource->rewind(path_id);
}

unsigned rTransformAdaptor::vertex(double* x, double* y) {
  // An unbound adaptor reads as an empty path.
  if (!mSource) return PATH_CMD_STOP;
  const unsigned command = mSource->vertex(x, y);
  // Commands that are not vertices, such as the end of a polygon, carry no point to map and pass
  // through as they are.
  if (mEntry && path_cmd_is_vertex(command)) mEntry->Transform(*x, *y);
  return command;
}

// ---- rTransformEntry ----

rTransformEntry::rTransformEntry() {
  // Gives all four transformers defined values, whichever kind is used later. Reset also sets
  // kind, which therefore has to be put back to affine afterwards.
  for (uint8_t k = TRANSFORM_AFFINE; k <= TRANSFORM_WARP_MAGNIFIER; ++k) Reset(k);
  kind = TRANSFORM_AFFINE;
}

void rTransformEntry::Reset(uint8_t new_kind) {
  kind = new_kind;
  switch (new_kind) {
    case TRANSFORM_AFFINE:
      affine = affine_identity();
      break;
    case TRANSFORM_PERSPECTIVE:
      perspective = rPerspectiveMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
      break;
    case TRANSFORM_BILINEAR:
      bilinear = rBilinearMapping{};
      break;
    case TRANSFORM_WARP_MAGNIFIER:
      warp = rWarpMagnifier{0, 0, 1, 1};
      break;
    default:
      break;
  }
}

// Like the other setters, this fills in the transformer but leaves kind alone; Transform uses the
// result only while kind is the matching one.
bool rTransformEntry::SetPerspective(const double quad[8], double x1, double y1, double x2, double y2) {
  return perspective_rect_to_quad(quad, x1, y1, x2, y2, perspective);
}

bool perspective_rect_to_quad(const double quad[8], double x1, double y1, double x2, double y2,
                              rPerspectiveMatrix& m) {
  m = rPerspectiveMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  agg::trans_perspective p;
  if (!p.rect_to_quad(x1, y1, x2, y2, quad)) return false;
  m = rPerspectiveMatrix{p.sx, p.shy, p.w0, p.shx, p.sy, p.w1, p.tx, p.ty, p.w2};
  return true;
}

bool perspective_quad_to_rect(const double quad[8], double x1, double y1, double x2, double y2,
                              rPerspectiveMatrix& m) {
  m = rPerspectiveMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  agg::trans_perspective p;
  if (!p.quad_to_rect(quad, x1, y1, x2, y2)) return false;
  m = rPerspectiveMatrix{p.sx, p.shy, p.w0, p.shx, p.sy, p.w1, p.tx, p.ty, p.w2};
  return true;
}

bool perspective_is_valid(const rPerspectiveMatrix& m, double epsilon) {
  return std::fabs(m.sx) > epsilon && std::fabs(m.sy) > epsilon && std::fabs(m.w2) > epsilon;
}

bool perspective_is_invertible(const rPerspectiveMatrix& m, double epsilon) {
  for (double v : {m.sx, m.shy, m.w0, m.shx, m.sy, m.w1, m.tx, m.ty, m.w2}) {
    if (!std::isfinite(v)) return false;
  }
  // The determinant shows what the diagonal alone cannot: with shx = shy = w2 = 1 and the rest 0
  // it is -1, so the matrix passes here though sx and sy are 0.
  const double determinant = m.sx * (m.sy * m.w2 - m.w1 * m.ty) - m.shx * (m.shy * m.w2 - m.w0 * m.ty) +
                             m.tx * (m.shy * m.w1 - m.w0 * m.sy);
  // Finite entries can still overflow in the products, hence the second finiteness test.
  return std::isfinite(determinant) && std::fabs(determinant) > epsilon;
}

bool rTransformEntry::SetBilinear(const double source[8], const double target[8]) {
  // AGG's quad_to_quad: four equations per axis in 1, x y, x and y.
  double left[4][4];
  double right[4][2];
  for (int i = 0; i < 4; ++i) {
    const double sx = source[2 * i];
    const double sy = source[2 * i + 1];
    // One row per corner: (2, 3) gives 1, 6, 2, 3. Both axes share these rows, and the two columns
    // of right yield the two columns of m.
    left[i][0] = 1.0;
    left[i][1] = sx * sy;
    left[i][2] = sx;
    left[i][3] = sy;
    right[i][0] = target[2 * i];
    right[i][1] = target[2 * i + 1];
  }
  // Clears valid first, so a failed solve cannot leave an earlier mapping in force.
  bilinear = rBilinearMapping{};
  if (!agg::simul_eq<4, 2>::solve(left, right, bilinear.m)) {
    bilinear = rBilinearMapping{};
    return false;
  }
  bilinear.box[0] = bilinear.box[2] = source[0];
  bilinear.box[1] = bilinear.box[3] = source[1];
  for (int i = 1; i < 4; ++i) {
    bilinear.box[0] = std::fmin(bilinear.box[0], source[2 * i]);
    bilinear.box[2] = std::fmax(bilinear.box[2], source[2 * i]);
    bilinear.box[1] = std::fmin(bilinear.box[1], source[2 * i + 1]);
    bilinear.box[3] = std::fmax(bilinear.box[3], source[2 * i + 1]);
  }
  bilinear.valid = true;
  return true;
}

bool rTransformEntry::SetBilinear(double x1, double y1, double x2, double y2, const double target[8]) {
  // The corners run round the rectangle, and target must list its own in the same order.
  const double source[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
  return SetBilinear(source, target);
}

void rTransformEntry::SetWarpMagnifier(double cx, double cy, double magnification, double radius) {
  warp = rWarpMagnifier{cx, cy, magnification, radius};
}

void rTransformEntry::Transform(double& x, double& y) const {
  switch (kind) {
    case TRANSFORM_AFFINE:
      matrix_transform_point(affine, x, y);
      break;
    case TRANSFORM_PERSPECTIVE:
      perspective_to_agg(perspective).transform(&x, &y);
      break;
    case TRANSFORM_BILINEAR:
      if (bilinear.valid) {
        // AGG's trans_bilinear::transform.
        const double xy = x * y;
        // x is overwritten before y is worked out, so the old value is kept for the second
        // formula.
        const double ox = x;
        x = bilinear.m[0][0] + bilinear.m[1][0] * xy + bilinear.m[2][0] * ox + bilinear.m[3][0] * y;
        y = bilinear.m[0][1] + bilinear.m[1][1] * xy + bilinear.m[2][1] * ox + bilinear.m[3][1] * y;
      }
      break;
    case TRANSFORM_WARP_MAGNIFIER:
      warp_to_agg(warp).transform(&x, &y);
      break;
    default:
      break;
  }
}

void rTransformEntry::InverseTransform(double& x, double& y) const {
  switch (kind) {
    case TRANSFORM_AFFINE:
      matrix_inverse_transform_point(affine, x, y);
      break;
    case TRANSFORM_PERSPECTIVE:
      // Unchanged when the matrix cannot be inverted.
      perspective_to_agg(perspective).inverse_transform(&x, &y);
      break;
    case TRANSFORM_BILINEAR:
      if (bilinear.valid) bilinear_inverse(bilinear, x, y);
      break;
    case TRANSFORM_WARP_MAGNIFIER:
      warp_to_agg(warp).inverse_transform(&x, &y);
      break;
    default:
      break;
  }
}

// ---- cTransformationsStack ----

namespace {

// The list walkers share this test, so forward and inverse pass over the same entries for the same
// value of all.
bool applies(uint8_t kind, bool all) { return kind == TRANSFORM_AFFINE || (all && kind <= TRANSFORM_WARP_MAGNIFIER); }

}  // namespace

rTransformEntry* cTransformationsStack::Add(uint8_t kind) {
  rTransformEntry* entry = tArray::Add();
  if (entry) entry->Reset(kind);
  return entry;
}

bool cTransformationsStack::CopyFrom(const cTransformationsStack& source) {
  // Without this, Clear would empty the source before it was read.
  if (&source == this) return true;
  Clear();
  for (int32_t i = 1; i <= source.Count(); ++i) {
    const rTransformEntry* from = source.At(i);
    if (from->kind > TRANSFORM_WARP_MAGNIFIER) continue;
    rTransformEntry* to = Add(from->kind);
    // The assignment that follows brings over kind and the transformers, while the adaptors keep
    // the target's own bindings.
    if (!to) return false;
    *to = *from;
  }
  return true;
}

void cTransformationsStack::Transform(double& x, double& y, bool all) const {
  for (int32_t i = 1; i <= Count(); ++i) {
    const rTransformEntry* entry = At(i);
    if (applies(entry->kind, all)) entry->Transform(x, y);
  }
}

void cTransformationsStack::InverseTransform(double& x, double& y, bool all) const {
  // Last entry first: each undoes the mapping that was applied after the ones before it.
  for (int32_t i = Count(); i >= 1; --i) {
    const rTransformEntry* entry = At(i);
    if (applies(entry->kind, all)) entry->InverseTransform(x, y);
  }
}

// Entries of the non-affine kinds are always linked in, as there is no all flag here. For an
// affine entry followed by a perspective one, the perspective adaptor is returned and reads from
// the affine one, which reads from source. Another call with the same slot rebinds the same
// adaptors, so an earlier chain through that slot changes too; source must not be part of such a
// chain, or it would read from itself.
rVertexSource* cTransformationsStack::ChainAdaptors(rVertexSource* source, int32_t slot) {
  if (!source || slot < 0 || slot > 3) return nullptr;
  rVertexSource* last = source;
  for (int32_t i = 1; i <= Count(); ++i) {
    rTransformEntry* entry = At(i);
    if (entry->kind > TRANSFORM_WARP_MAGNIFIER) continue;
    entry->adaptors[slot].Bind(entry, last);
    last = &entry->adaptors[slot];
  }
  return last;
}

// ---- cTransformations ----

cTransformations::cTransformations() : mMatrix(affine_identity()) {}

bool cTransformations::Assign(const cTransformations& other) {
  if (&other == this) return true;
  // The matrix is copied before the list, so it is already other's when the list copy fails.
  mMatrix = other.mMatrix;
  return mList.CopyFrom(other.mList);
}

void cTransformations::Transform(double& x, double& y, bool all) const {
  mList.Transform(x, y, all);
  if (!matrix_is_identity(mMatrix)) matrix_transform_point(mMatrix, x, y);
}

void cTransformations::InverseTransform(double& x, double& y, bool all) const {
  // The matrix was applied last and is undone first. With an entry that moves x by 10 and a matrix
  // that doubles, (1, 1) goes to (11, 1) and (22, 2); back, halving comes before the move.
  if (!matrix_is_identity(mMatrix)) matrix_inverse_transform_point(mMatrix, x, y);
  mList.InverseTransform(x, y, all);
}
