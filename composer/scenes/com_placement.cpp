#include "composer/scenes/com_placement.h"

#include <cmath>
#include <initializer_list>

#include "composer/model/com_capture.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"

namespace {

bool placement_value_ok(double value) { return std::isfinite(value) && std::fabs(value) <= cnPlacementLimit; }

}  // namespace

bool capture_entry_placeable(const rCapEntry& e) {
  for (double v : {e.offs_x, e.offs_y, e.dims_dx, e.dims_dy, e.dcrr_dx, e.dcrr_dy, e.rang}) {
    if (!std::isfinite(v)) return false;
  }
  if (!(e.dims_dx > 0) || !(e.dims_dy > 0)) return false;
  if (!(e.dims_dx + e.dcrr_dx > 0) || !(e.dims_dy + e.dcrr_dy > 0)) return false;
  for (double v : {e.offs_x, e.offs_y, e.offs_x + e.dims_dx, e.offs_y + e.dims_dy, e.offs_x + e.dims_dx + e.dcrr_dx,
                   e.offs_y + e.dims_dy + e.dcrr_dy}) {
    if (!placement_value_ok(v)) return false;
  }
  if (e.puse) {
    for (double v : {e.p1x, e.p1y, e.p2x, e.p2y, e.p3x, e.p3y, e.p4x, e.p4y}) {
      if (!placement_value_ok(v)) return false;
    }
  }
  return true;
}

bool capture_place_entry(cRendererSurface& rs, const rCapEntry& e, uint8_t filter) {
  return capture_place_perspective(rs, e, filter) && capture_place_affine(rs, e, filter);
}

bool capture_place_perspective(cRendererSurface& rs, const rCapEntry& e, uint8_t filter) {
  if (!capture_entry_placeable(e)) return false;
  if (!e.puse) return true;
  const double x = e.offs_x, y = e.offs_y, r = x + e.dims_dx, b = y + e.dims_dy;
  // Clockwise from the top left; the stored points run p1, p2, p3, p4 counter-clockwise.
  const double quad[8] = {x + e.p1x, y + e.p1y, r + e.p4x, y + e.p4y, r + e.p3x, b + e.p3y, x + e.p2x, b + e.p2y};
  rs.Perspective(quad, x, y, r, b);
  if (filter != 0xFF) rs.SetImageFilter(filter);
  return true;
}

bool capture_place_affine(cRendererSurface& rs, const rCapEntry& e, uint8_t filter) {
  if (!capture_entry_placeable(e)) return false;
  const double x = e.offs_x, y = e.offs_y, w = e.dims_dx, h = e.dims_dy;
  if (!float_equal(e.dcrr_dx, 0) || !float_equal(e.dcrr_dy, 0)) {
    rs.Translate(-x, -y);
    rs.Scale((w + e.dcrr_dx) / w, (h + e.dcrr_dy) / h);
    rs.Translate(x, y);
  }
  if (!float_equal(e.rang, 0)) {
    const double cx = x + (w + e.dcrr_dx) / 2;
    const double cy = y + (h + e.dcrr_dy) / 2;
    rs.Translate(-cx, -cy);
    rs.Rotate(e.rang);
    rs.Translate(cx, cy);
    if (filter != 0xFF) rs.SetImageFilter(filter);
  }
  return true;
}
