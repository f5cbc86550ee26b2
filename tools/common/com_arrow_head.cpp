/*
 * Works out the head at one end of an arrow line and hands it to the renderer as a line marker.
 * arrow_head finds where the line must stop and fixes four vertices in a frame anchored there;
 * arrow_head_point turns one of them into scene coordinates, and arrow_head_marker feeds them to
 * the renderer as path commands. arrow_head_place chains the calculation and the marker for a
 * caller that then draws the line to the moved end.
 */
#include "tools/common/com_arrow_head.h"

#include <algorithm>
#include <cmath>

#include "framework/render/context/zef_renderer.h"

namespace {

// The unit vector from E back toward F; along +y for a line of no length.
// Commands of the line-end marker's vertices.
constexpr uint8_t cnHeadMove = 0, cnHeadLine = 1, cnHeadClose = 4;

void arrow_back_axis(double ex, double ey, double fx, double fy, double& ux, double& uy) {
  const double len = std::hypot(fx - ex, fy - ey);
  if (len > 0) {
    ux = (fx - ex) / len;
    uy = (fy - ey) / len;
  } else {
    ux = 0;
    uy = 1;
  }
}

}  // namespace

rArrowHead arrow_head(double ex, double ey, double fx, double fy, double size) {
  rArrowHead head;
  if (!std::isfinite(ex) || !std::isfinite(ey) || !std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(size))
    return head;
  const double s = size / 100;
  double ux, uy;
  arrow_back_axis(ex, ey, fx, fy, ux, uy);
  double p;
  // At size 200, s is 2: a line of 12 or more gives up 12 at E, and the tip at -12 reaches back
  // out to E. A shorter line keeps its end, and p = 6 puts the tip at 0 instead.
  if (std::hypot(fx - ex, fy - ey) >= 6 * s) {
    head.end_x = ex + ux * 6 * s;
    head.end_y = ey + uy * 6 * s;
    p = 0;
  } else {
    head.end_x = ex;
    head.end_y = ey;
    p = 6;
  }
  const double vx[4] = {0, -3 * s, 0, 3 * s};
  const double vy[4] = {(p - 6) * s, (p + 2) * s, p * s, (p + 2) * s};
  for (int i = 0; i < 4; ++i) {
    head.vx[i] = vx[i];
    head.vy[i] = vy[i];
  }
  head.valid = true;
  return head;
}

// Takes the same E and F that arrow_head was given, since the head stores no direction; index runs
// from 0 to 3.
void arrow_head_point(const rArrowHead& head, double ex, double ey, double fx, double fy, int index, double& x,
                      double& y) {
  double ux, uy;
  arrow_back_axis(ex, ey, fx, fy, ux, uy);
  // The across axis is the back axis turned by a quarter.
  const double ax = -uy, ay = ux;
  x = head.end_x + head.vx[index] * ax + head.vy[index] * ux;
  y = head.end_y + head.vx[index] * ay + head.vy[index] * uy;
}

void arrow_head_marker(cRendererSurface& rs, const rArrowHead& head, bool begin) {
  if (!head.valid) return;
  // The renderer's marker frame runs back along the line first, then across it.
  for (int i = 0; i <= 4; ++i) {
    const uint8_t command = i == 0 ? cnHeadMove : i < 4 ? cnHeadLine : cnHeadClose;
    // The closing command has no vertex of its own, so index 4 must not reach the arrays.
    const double along = i < 4 ? head.vy[i] : 0, across = i < 4 ? head.vx[i] : 0;
    if (begin)
      rs.AddBeginMarkerVertex(command, along, across, 0, 0, 0, 0);
    else
      rs.AddFinalMarkerVertex(command, along, across, 0, 0, 0, 0);
  }
}

void arrow_head_place(cRendererSurface& rs, double& ex, double& ey, double fx, double fy, double size, bool begin) {
  // Written as a negation so that a NaN size is turned away too.
  if (!(size > 0)) return;
  const rArrowHead head = arrow_head(ex, ey, fx, fy, std::min(size, cnArrowHeadMaxSize));
  if (!head.valid) return;
  ex = head.end_x;
  ey = head.end_y;
  arrow_head_marker(rs, head, begin);
}
