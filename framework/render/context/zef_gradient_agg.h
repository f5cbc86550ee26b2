// The gradient function of a gradient object, for the span generators of the drawing
// pipeline: gradient_function_visit hands the function object of the gradient's kind
// (zef_agg_extensions.h), wrapped for its pattern, to a generic callable, so that the span
// loop is compiled for each kind's own function.
//
//   gradient_function_visit(gradient, [&](const auto& function) {
//     rGradientSpan<Interpolator, std::decay_t<decltype(function)>> span(
//         interpolator, function, *gradient.ColorTable(), gradient_subpixels(gradient.D1()),
//         gradient_subpixels(gradient.D2()));
//     ...
//   });
//
// Include it from .cpp files only: it brings in AGG's headers.
#pragma once

#include <cmath>

#include "framework/render/context/zef_gradient.h"
#include "framework/render/geometry/zef_agg_extensions.h"

namespace zef_gradient_detail {

// Calls visit with the function as it is (pad), or in the repeat or reflect adaptor.
template <class Function, class Visit>
void visit_with_pattern(uint8_t pattern, const Function& function, Visit& visit) {
  switch (pattern) {
    case GRADIENT_REPEAT: visit(checked_gradient_repeat_adaptor<Function>(function)); break;
    case GRADIENT_REFLECT: visit(checked_gradient_reflect_adaptor<Function>(function)); break;
    default: visit(function); break;
  }
}

}  // namespace zef_gradient_detail

// Calls visit(function) with the function object of the gradient's kind (gradient_kind):
// for the radial focus the variant chooses (1 AGG's formula, any other the inside-focus
// one), for the contour kinds the contour map as it is (the caller rebuilds an
// auto-contour's map first), for the image kind the image gradient, which the pattern
// never wraps. False, visit not called, for a gradient without a kind. scale is the factor
// by which the caller has scaled gradient space (gradient_precision_scale); the radial
// focus's radius and focus are scaled with it.
template <class Visit>
bool gradient_function_visit(cGradient& gradient, Visit&& visit, double scale = 1) {
  using zef_gradient_detail::visit_with_pattern;
  const uint8_t pattern = gradient.Pattern();
  switch (gradient_kind(&gradient)) {
    case GRADIENT_LINEAR_X: visit_with_pattern(pattern, checked_gradient_x(), visit); return true;
    case GRADIENT_LINEAR_Y: visit_with_pattern(pattern, checked_gradient_y(), visit); return true;
    case GRADIENT_RADIAL: visit_with_pattern(pattern, checked_gradient_radial(), visit); return true;
    case GRADIENT_CONIC: visit_with_pattern(pattern, checked_gradient_conic(), visit); return true;
    case GRADIENT_CONIC_ANGLE: visit_with_pattern(pattern, gradient_conic_angle(), visit); return true;
    case GRADIENT_DIAMOND: visit_with_pattern(pattern, checked_gradient_diamond(), visit); return true;
    case GRADIENT_XY: visit_with_pattern(pattern, checked_gradient_xy(), visit); return true;
    case GRADIENT_XY_SQRT: visit_with_pattern(pattern, checked_gradient_sqrt_xy(), visit); return true;
    case GRADIENT_RADIAL_FOCUS: {
      const auto& focus = static_cast<const cGradientRadialFocus&>(gradient);
      if (focus.Variant() == 1) {
        checked_gradient_radial_focus function;
        function.init(focus.Radius() * scale, focus.FocusX() * scale, focus.FocusY() * scale);
        visit_with_pattern(pattern, function, visit);
      } else {
        gradient_radial_inside_focus function;
        function.init(focus.Radius() * scale, focus.FocusX() * scale, focus.FocusY() * scale);
        visit_with_pattern(pattern, function, visit);
      }
      return true;
    }
    case GRADIENT_CONTOUR:
    case GRADIENT_AUTO_CONTOUR:
      visit_with_pattern(pattern, *static_cast<const cGradientContour&>(gradient).Contour(), visit);
      return true;
    case GRADIENT_BITMAP: visit(*static_cast<const cGradientBitmap&>(gradient).Image()); return true;
    default: return false;
  }
}

// The power of two (1 to 4096) by which gradient space is scaled for the span generator, so
// that a gradient's range d1..d2 spans about 2^16 of AGG's 1/16 subpixels whatever its
// length: a gradient a few units long under a large scale then keeps sub-pixel precision
// instead of banding, and a repeated period does not drift. The kinds whose functions read
// maps in their own units (contour, image) and distorted gradients (their distortion is set
// in gradient units) keep 1.
inline double gradient_precision_scale(const cGradient& gradient, uint8_t kind, bool distorted) {
  if (distorted || kind == GRADIENT_CONTOUR || kind == GRADIENT_AUTO_CONTOUR || kind == GRADIENT_BITMAP) return 1;
  const double range = std::fmax(std::fabs(gradient.D1()), std::fabs(gradient.D2())) * cnGradientSubpixels;
  double scale = 1;
  while (scale < 4096 && range * scale * 2 <= 65536) scale *= 2;
  return scale;
}
