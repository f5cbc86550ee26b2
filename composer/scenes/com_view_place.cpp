/*
 * Computes the rectangle the scene takes in the view, fitted or at its own size, and turns it into
 * a matrix. A place from either of the first two functions goes into canvas_view_matrix, which
 * gives the identity unless the place is mapped.
 */
#include "composer/scenes/com_view_place.h"

#include <algorithm>
#include <cmath>

rViewPlace canvas_fit_place(double scene_w, double scene_h, double view_w, double view_h) {
  rViewPlace place;
  if (!(scene_w > 0) || !(scene_h > 0)) return place;
  double iw = 0, ih = 0;
  // Each attempt refuses when the other direction does not fit, unless it is the last one. A
  // refused attempt leaves iw and ih changed, but the next sets both again.
  auto by_width = [&](bool last) {
    const double m = 0.08 * view_w;
    iw = view_w - 2 * m;
    ih = scene_h / scene_w * iw;
    if (!last && view_h < 2 * m + ih) return false;
    place = {m, m, m + iw, m + ih, false};
    return true;
  };
  auto by_height = [&](bool last) {
    const double m = 0.08 * view_h;
    ih = view_h - 2 * m;
    iw = scene_w / scene_h * ih;
    if (!last && view_w < 2 * m + iw) return false;
    const double left = (view_w - iw) / 2;
    place = {left, m, left + iw, m + ih, false};
    return true;
  };
  // A 400 x 300 scene in a 1000 x 500 view goes by height: m = 40, ih = 420, iw = 560, left = 220.
  // A 4000 x 300 scene would need iw = 5600, so it falls back to the width.
  if (view_h < view_w) {
    if (!by_height(false)) by_width(true);
  } else {
    if (!by_width(false)) by_height(true);
  }
  place.mapped = iw > 10 && ih > 10;
  return place;
}

// The 10-pixel minimum of the fitted place does not apply here; a scene with any positive size is
// mapped.
rViewPlace canvas_actual_place(double scene_w, double scene_h, int32_t margin, int32_t shift_x, int32_t shift_y) {
  const double left = double(margin) + shift_x, top = double(margin) + shift_y;
  return {left, top, left + scene_w, top + scene_h, scene_w > 0 && scene_h > 0};
}

rAffineMatrix canvas_view_matrix(const rViewPlace& place, double scene_w, double scene_h) {
  rAffineMatrix m;
  matrix_identity(m);
  if (place.mapped && scene_w > 0 && scene_h > 0)
    matrix_viewport(m, 0, 0, 0, scene_w, scene_h, place.x1, place.y1, place.x2, place.y2);
  return m;
}
