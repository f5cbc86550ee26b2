// How a gradient is laid onto a drawn shape: its reference box, carried through the same
// transformations as the shape, is mapped onto the gradient's own space, so the gradient
// turns, scales and bends with the shape.
//
//   rGradientMapping mapping;
//   if (gradient_mapping(gradient, kind, box, corners, non_affine, mapping)) {
//     double x = device_x, y = device_y;
//     mapping.Transform(x, y);  // where the device point lies in the gradient's space
//   }
//
// The span painting itself (AGG, anti-aliased always) is in zef_gradient_paint_agg.h.
#pragma once

#include <cstdint>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/geometry/zef_transformations.h"

class cGradient;
struct rGraphicsState;
class rPeriodicDistortion;

// The kinds laid out from the middle of the reference box: radial, conic, full-turn conic,
// diamond, the two x-y kinds and the focal radial.
bool gradient_kind_centred(uint8_t kind);

// Device pixels to the gradient's own space: an affine matrix, or a perspective followed
// by an affine matrix (for shapes drawn through a perspective or other non-affine entry).
struct rGradientMapping {
  bool perspective = false;
  rPerspectiveMatrix quad{1, 0, 0, 0, 1, 0, 0, 0, 1};
  rAffineMatrix affine = affine_identity();

  void Transform(double& x, double& y) const {
    if (perspective) perspective_transform(quad, x, y);
    const double tx = x;
    x = tx * affine.sx + y * affine.shx + affine.tx;
    y = tx * affine.shy + y * affine.sy + affine.ty;
  }
  // AGG's transformer protocol.
  void transform(double* x, double* y) const { Transform(*x, *y); }
};

// The mapping of a gradient of the kind (eGradientKind) tied to the reference box (its
// corners before the transformations) whose corners (x1, y1), (x2, y1), (x2, y2), (x1, y2)
// the transformations took to the device points corners (x, y pairs); non_affine when a
// perspective or other non-affine entry took them.
//
// The box-relative rectangle (0, 0)-(W, H) is the gradient's space scaled by W / extent x and
// H / extent y when fit-to is on (half of W and H for the centred kinds; a factor 0.0001 for
// an extent not above 0), moved to the box's middle for the centred kinds; the gradient's
// own matrix acts in its space before that.
//
// False when the mapping cannot be undone, and nothing is to be painted: a box of zero width
// or height under fit-to, corners that collapse onto a line, a gradient matrix without an
// inverse, or values that are not finite numbers.
bool gradient_mapping(const cGradient& gradient, uint8_t kind, const rRectD& box, const double corners[8],
                      bool non_affine, rGradientMapping& mapping);

// The wave and swirl of the state as a distortion of gradient fills: wave alone, swirl alone,
// or both in the order they were switched on. False when the state has none (distortion off,
// or neither wave nor swirl on).
bool gradient_distortion(const rGraphicsState& state, rPeriodicDistortion& distortion);
