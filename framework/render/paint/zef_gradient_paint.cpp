/*
 * Works out the matrices that carry a device point back into a gradient's space, and turns wave
 * and swirl settings into a distortion object. The mapping first finds which rectangle of gradient
 * space the reference box covers, then ties the transformed corners to that rectangle, and last
 * undoes the gradient's own matrix. Each inversion can fail, and the mapping is filled in only
 * once all have succeeded.
 */
#include "framework/render/paint/zef_gradient_paint.h"

#include <cmath>

#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/geometry/zef_agg_extensions.h"

// A range test, so the centred kinds must stay contiguous in the enumeration.
bool gradient_kind_centred(uint8_t kind) { return kind >= GRADIENT_RADIAL && kind <= GRADIENT_RADIAL_FOCUS; }

namespace {

// The matrix taking the unit square's (0, 0), (1, 0), (1, 1) to the three points, as AGG's
// parallelogram matrices do.
rAffineMatrix parallelogram_matrix(const double p[6]) {
  // For (10, 20), (110, 20), (110, 70) this gives 100, 0, 0, 50, 10, 20, which takes (1, 1) to
  // (110, 70).
  return rAffineMatrix{p[2] - p[0], p[3] - p[1], p[4] - p[2], p[5] - p[3], p[0], p[1]};
}

}  // namespace

bool gradient_mapping(const cGradient& gradient, uint8_t kind, const rRectD& box, const double corners[8],
                      bool non_affine, rGradientMapping& mapping) {
  // Reset first, so a false answer leaves the identity mapping.
  mapping = rGradientMapping{};
  const double w = box.x2 - box.x1;
  const double h = box.y2 - box.y1;
  const bool centred = gradient_kind_centred(kind);
  const double cx = centred ? w / 2 : 0.0;
  const double cy = centred ? h / 2 : 0.0;

  // Gradient space to box-relative space, and back.
  rAffineMatrix m = affine_identity();
  if (gradient.FitTo()) {
    const double ex = gradient.ExtentX();
    const double ey = gradient.ExtentY();
    const double fx = (centred ? w / 2 : w) / (ex > 0 ? ex : 1.0);
    const double fy = (centred ? h / 2 : h) / (ey > 0 ? ey : 1.0);
    matrix_scale(m, ex > 0 ? fx : 0.0001, ey > 0 ? fy : 0.0001);
  }
  // Moved after scaling, so the offset stays in box units. A centred 200 x 100 box with extents of
  // 50 scales by 2 and 1, and its corners map back to (-50, -50) and (50, 50).
  matrix_translate(m, cx, cy);
  rAffineMatrix back;
  // A box without width or height under fit-to scales by 0: no gradient space to map to.
  if (!matrix_invert(m, back)) return false;
  double gx1 = 0, gy1 = 0, gx2 = w, gy2 = h;
  matrix_transform_point(back, gx1, gy1);
  matrix_transform_point(back, gx2, gy2);

  rAffineMatrix own;
  if (!matrix_invert(gradient.GetMatrix(), own)) return false;

  if (non_affine) {
    rPerspectiveMatrix quad;
    if (!perspective_quad_to_rect(corners, gx1, gy1, gx2, gy2, quad) || !perspective_is_invertible(quad, 1e-14)) {
      return false;
    }
    mapping.perspective = true;
    mapping.quad = quad;
    // Kept separate because Transform applies the perspective first and this matrix second.
    mapping.affine = own;
    return true;
  }
  // The device parallelogram back onto the unit square, then onto the gradient rectangle.
  rAffineMatrix device_to_unit;
  if (!matrix_invert(parallelogram_matrix(corners), device_to_unit)) return false;
  // Same corner order as the device points, so each corner meets its counterpart.
  const double rect[6] = {gx1, gy1, gx2, gy1, gx2, gy2};
  rAffineMatrix result = device_to_unit;
  matrix_multiply(result, parallelogram_matrix(rect));
  matrix_multiply(result, own);
  if (!matrix_is_finite(result)) return false;
  mapping.affine = result;
  return true;
}

bool gradient_distortion(const rGraphicsState& state, rPeriodicDistortion& distortion) {
  if (!state.distortionOn) return false;
  const bool wave = state.waveOrder != 0;
  const bool swirl = state.swirlOrder != 0;
  uint8_t kind;
  if (wave && swirl) {
    // With both on, a wave order of 1 puts the wave first; any other nonzero value puts the swirl
    // first.
    kind = state.waveOrder == 1 ? DISTORTION_WAVE_SWIRL : DISTORTION_SWIRL_WAVE;
  } else if (wave) {
    kind = DISTORTION_WAVE;
  } else if (swirl) {
    kind = DISTORTION_SWIRL;
  } else {
    return false;
  }
  distortion.Init(kind);
  distortion.SetCenter(state.distortionCenterX, state.distortionCenterY);
  distortion.SetPeriod(state.distortionPeriod);
  distortion.SetAmplitude(state.distortionAmplitude);
  distortion.SetPhase(state.distortionPhase);
  return true;
}
