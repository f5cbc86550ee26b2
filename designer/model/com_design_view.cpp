#include "designer/model/com_design_view.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounding halves to even, whatever the thread's rounding mode.
double round_half_even(double v) {
  const double down = std::floor(v);
  const double rest = v - down;
  if (rest > 0.5) return down + 1;
  if (rest < 0.5) return down;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

// Turns m by the view's angle about the view's middle plus the pan.
void turn_about_middle(rAffineMatrix& m, const rDesignView& view, double view_width, double view_height) {
  if (!std::isfinite(view.angle) || float_equal(view.angle, 0)) return;
  const double cx = view_width / 2 + view.pan_x, cy = view_height / 2 + view.pan_y;
  matrix_translate(m, -cx, -cy);
  matrix_rotate(m, view.angle);
  matrix_translate(m, cx, cy);
}

rAffineMatrix finite_or_identity(const rAffineMatrix& m) { return matrix_is_finite(m) ? m : affine_identity(); }

}  // namespace

double design_size_hold(double size, double fallback) {
  if (!std::isfinite(size) || size <= 0) return fallback;
  return round_half_even(std::clamp(size, cnDesignMinSize, cnDesignMaxSize));
}

rDesignExtent design_one_to_one_extent(double design_width, double design_height) {
  const double w = design_size_hold(design_width, cnDesignDefaultWidth);
  const double h = design_size_hold(design_height, cnDesignDefaultHeight);
  const int32_t margin = int32_t(round_half_even(std::min(w, h) / 90 * 5));
  return {int32_t(w) + 2 * margin, int32_t(h) + 2 * margin, margin};
}

int32_t design_square_side(int32_t size) {
  return std::clamp(size, cnDesignMinSquare, int32_t(cnDesignMaxSize));
}

rRectD design_fit_rect(double vw, double vh, double w, double h, int32_t pan_x, int32_t pan_y) {
  w = design_size_hold(w, cnDesignDefaultWidth);
  h = design_size_hold(h, cnDesignDefaultHeight);
  rRectD r{};
  bool tried_a = false, tried_b = false;
  bool by_width = !(vh < vw);
  for (;;) {
    if (by_width) {
      const double m = vw * 0.05, iw = vw - 2 * m, ih = h / w * iw;
      tried_a = true;
      if (vh >= 2 * m + ih || tried_b) {
        r = {m, m, m + iw, m + ih};
        break;
      }
    } else {
      const double m = vh * 0.05, ih = vh - 2 * m, iw = w / h * ih;
      tried_b = true;
      if (vw >= 2 * m + iw || tried_a) {
        const double x = (vw - iw) / 2;
        r = {m, x, x + iw, m + ih};
        break;
      }
    }
    by_width = !by_width;
  }
  r.x1 += pan_x;
  r.x2 += pan_x;
  r.y1 += pan_y;
  r.y2 += pan_y;
  return r;
}

bool design_rect_shown(const rRectD& rect) {
  return rect.x2 - rect.x1 > cnDesignMinShown && rect.y2 - rect.y1 > cnDesignMinShown;
}

rAffineMatrix design_fit_view(const rDesignView& view, double view_width, double view_height, rRectD& rect) {
  rect = design_fit_rect(view_width, view_height, view.design_width, view.design_height, view.pan_x, view.pan_y);
  rAffineMatrix m = affine_identity();
  if (!design_rect_shown(rect)) return m;
  const double w = design_size_hold(view.design_width, cnDesignDefaultWidth);
  const double h = design_size_hold(view.design_height, cnDesignDefaultHeight);
  matrix_viewport(m, ASPECT_STRETCH, 0, 0, w, h, rect.x1, rect.y1, rect.x2, rect.y2);
  turn_about_middle(m, view, view_width, view_height);
  return finite_or_identity(m);
}

rAffineMatrix design_one_to_one_view(const rDesignView& view, double view_width, double view_height, rRectD& rect) {
  const double w = design_size_hold(view.design_width, cnDesignDefaultWidth);
  const double h = design_size_hold(view.design_height, cnDesignDefaultHeight);
  const double margin = view.margin;
  rect = {margin + view.pan_y, margin + view.pan_x, margin + w + view.pan_x, margin + h + view.pan_y};
  rAffineMatrix m = affine_identity();
  matrix_viewport(m, ASPECT_STRETCH, 0, 0, w, h, rect.x1, rect.y1, rect.x2, rect.y2);
  turn_about_middle(m, view, view_width, view_height);
  return finite_or_identity(m);
}

rAffineMatrix design_view_matrix(const rDesignView& view, double view_width, double view_height, rRectD& rect) {
  return view.one_to_one ? design_one_to_one_view(view, view_width, view_height, rect)
                         : design_fit_view(view, view_width, view_height, rect);
}

rDesignLayout design_layout(double design_width, double design_height, bool refit, int32_t client_width,
                            int32_t client_height) {
  rDesignLayout out;
  out.view.design_width = design_size_hold(design_width, cnDesignDefaultWidth);
  out.view.design_height = design_size_hold(design_height, cnDesignDefaultHeight);
  const rDesignExtent one = design_one_to_one_extent(out.view.design_width, out.view.design_height);
  int32_t ew = one.width, eh = one.height;
  if (refit || client_width < ew || client_height < eh) {
    const rRectD r = design_fit_rect(client_width, client_height, out.view.design_width, out.view.design_height);
    const auto whole = [](double v) {
      return std::isfinite(v) ? int32_t(std::clamp(round_half_even(v), 0.0, 1e9)) : 0;
    };
    ew = whole(r.x2 - r.x1);
    eh = whole(r.y2 - r.y1);
    out.reference_width = ew;
    out.reference_height = eh;
    out.view.zoom = 100;
  } else {
    out.reference_width = client_width;
    out.reference_height = client_height;
    out.view.zoom = int32_t(round_half_even(double(ew) / (std::max(client_width, 1) / 100.0)));
    out.view.one_to_one = true;
    out.view.margin = one.margin;
  }
  out.extent_width = out.view.extent_width = ew;
  out.extent_height = out.view.extent_height = eh;
  out.view.pan_x = ew < client_width ? (client_width - ew) / 2 : 0;
  out.view.pan_y = eh < client_height ? (client_height - eh) / 2 : 0;
  out.layer_width = std::max(ew, client_width);
  out.layer_height = std::max(eh, client_height);
  return out;
}

std::string design_zoom_label(const rDesignView& view) {
  return view.one_to_one ? std::string("1 : 1") : std::to_string(view.zoom) + " %";
}
