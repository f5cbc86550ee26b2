/*
 * Turns an entry's stored box, corner offsets, size correction and angle into transformations,
 * either appended to a renderer or collected in an rPlacementMapping. Both ways build the
 * quadrilateral and the affine steps with the same two helpers, which keeps their geometry equal.
 * capture_entry_placeable guards each of them and must pass first, since the helpers divide by the
 * box size without checking it.
 */
#include "composer/scenes/com_placement.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "composer/model/com_capture.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"

namespace {

// The limit itself still passes: 1e6 is accepted in either direction.
bool placement_value_ok(double value) { return std::isfinite(value) && std::fabs(value) <= cnPlacementLimit; }

// Step 1's quadrilateral, clockwise from the top left; the stored points run p1, p2, p3, p4
// counter-clockwise.
void placement_quad(const rCapEntry& e, double quad[8]) {
  // Stored points 4 and 2 swap places to turn the order clockwise. With the box (10, 20) sized 100
  // x 50, p3 = (5, -5) puts the bottom right corner at (115, 65).
  const double x = e.offs_x, y = e.offs_y, r = x + e.dims_dx, b = y + e.dims_dy;
  const double corners[8] = {x + e.p1x, y + e.p1y, r + e.p4x, y + e.p4y, r + e.p3x, b + e.p3y, x + e.p2x, b + e.p2y};
  std::copy(corners, corners + 8, quad);
}

rAffineMatrix translation(double dx, double dy) { return {1.0, 0.0, 0.0, 1.0, dx, dy}; }

// Steps 2 and 3 as the matrices a context multiplies onto its last entry, in order, each
// with whether the context updates its approximation scale after it (its Scale does). True
// when the rotation applies.
template <class tMultiply>
bool placement_affine_steps(const rCapEntry& e, tMultiply&& multiply) {
  const double x = e.offs_x, y = e.offs_y, w = e.dims_dx, h = e.dims_dy;
  // Moving the top-left corner to the origin and back keeps it fixed while scaling. With x = 10, w
  // = 100 and dcrr_dx = 20 the factor is 1.2, and the right edge goes from 110 to 130.
  if (!float_equal(e.dcrr_dx, 0) || !float_equal(e.dcrr_dy, 0)) {
    rAffineMatrix scale = affine_identity();
    multiply(translation(-x, -y), false);
    multiply(matrix_scale(scale, (w + e.dcrr_dx) / w, (h + e.dcrr_dy) / h), true);
    multiply(translation(x, y), false);
  }
  if (float_equal(e.rang, 0)) return false;
  // The centre is that of the corrected box because points are already scaled when they reach the
  // rotation: x = 10, w = 100 and dcrr_dx = 20 give cx = 70.
  const double cx = x + (w + e.dcrr_dx) / 2;
  const double cy = y + (h + e.dcrr_dy) / 2;
  rAffineMatrix rotation = affine_identity();
  multiply(translation(-cx, -cy), false);
  multiply(matrix_rotate(rotation, e.rang), false);
  multiply(translation(cx, cy), false);
  return true;
}

}  // namespace

bool capture_entry_placeable(const rCapEntry& e) {
  for (double v : {e.offs_x, e.offs_y, e.dims_dx, e.dims_dy, e.dcrr_dx, e.dcrr_dy, e.rang}) {
    if (!std::isfinite(v)) return false;
  }
  if (!(e.dims_dx > 0) || !(e.dims_dy > 0)) return false;
  // A correction may shrink the box but not use it up: a width of 100 with dcrr_dx = -100 is
  // refused.
  if (!(e.dims_dx + e.dcrr_dx > 0) || !(e.dims_dy + e.dcrr_dy > 0)) return false;
  for (double v : {e.offs_x, e.offs_y, e.offs_x + e.dims_dx, e.offs_y + e.dims_dy, e.offs_x + e.dims_dx + e.dcrr_dx,
                   e.offs_y + e.dims_dy + e.dcrr_dy}) {
    if (!placement_value_ok(v)) return false;
  }
  // Corner offsets matter only with puse, so bad values in an entry without it do no harm.
  if (e.puse) {
    for (double v : {e.p1x, e.p1y, e.p2x, e.p2y, e.p3x, e.p3y, e.p4x, e.p4y}) {
      if (!placement_value_ok(v)) return false;
    }
  }
  return true;
}

// The perspective has to be appended first, as the affine steps work on its result. Both calls
// make the same check on the same entry, so a refusal comes before anything is appended.
bool capture_place_entry(cRendererSurface& rs, const rCapEntry& e, uint8_t filter) {
  return capture_place_perspective(rs, e, filter) && capture_place_affine(rs, e, filter);
}

bool capture_place_perspective(cRendererSurface& rs, const rCapEntry& e, uint8_t filter) {
  if (!capture_entry_placeable(e)) return false;
  if (!e.puse) return true;
  double quad[8];
  placement_quad(e, quad);
  rs.Perspective(quad, e.offs_x, e.offs_y, e.offs_x + e.dims_dx, e.offs_y + e.dims_dy);
  if (filter != 0xFF) rs.SetImageFilter(filter);
  return true;
}

bool capture_place_affine(cRendererSurface& rs, const rCapEntry& e, uint8_t filter) {
  if (!capture_entry_placeable(e)) return false;
  const bool rotated =
      placement_affine_steps(e, [&](const rAffineMatrix& step, bool update) { rs.MultiplyAffine(step, update); });
  if (rotated && filter != 0xFF) rs.SetImageFilter(filter);
  return true;
}

// The first step starts from the identity whatever matrix held before, which lets a mapping be
// used again.
void rPlacementMapping::MultiplyAffine(const rAffineMatrix& step) {
  if (!affine) {
    matrix = affine_identity();
    affine = true;
  }
  matrix_multiply_inline(matrix, step);
}

bool capture_entry_mapping(const rCapEntry& e, rPlacementMapping& mapping, bool with_perspective) {
  // Clearing the flags is enough to empty the mapping: Transform then leaves points as they are,
  // and old matrix values are not read.
  mapping.perspective = mapping.affine = false;
  if (!capture_entry_placeable(e)) return false;
  if (e.puse && with_perspective) {
    double quad[8];
    placement_quad(e, quad);
    // A quadrilateral without a mapping leaves the identity, which the context applies too.
    perspective_rect_to_quad(quad, e.offs_x, e.offs_y, e.offs_x + e.dims_dx, e.offs_y + e.dims_dy,
                             mapping.projection);
    mapping.perspective = true;
  }
  // The update flag is dropped because it concerns a context's approximation scale, which a plain
  // mapping does not have.
  placement_affine_steps(e, [&](const rAffineMatrix& step, bool) { mapping.MultiplyAffine(step); });
  return true;
}
