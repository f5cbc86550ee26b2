/*
 * Holds the canvas zoom arithmetic, in which each result depends on the arguments alone.
 */
#include "library/model/com_view_zoom.h"

#include <algorithm>
#include <cmath>

int32_t zoom_step(int32_t zoom, bool plus, const rZoomStepBounds& bounds) {
  if (plus ? zoom >= cnZoomHighest : zoom <= bounds.lowest) return zoom;
  // The zoom before the move picks the step: "+" from 95 gives 100, but "-" from 100 gives 60.
  const int32_t step = zoom < 100 ? 5 : zoom < bounds.fine_below ? 40 : zoom < 2000 ? 100 : 500;
  return plus ? std::min(zoom + step, cnZoomHighest) : std::max(zoom - step, bounds.lowest);
}

std::string zoom_caption(bool fitted, double scale) {
  if (fitted || !(scale > 0) || !std::isfinite(scale)) return "Fit";
  return std::to_string(int64_t(std::clamp(std::nearbyint(scale * 100), 1.0, 1e12))) + " %";
}

bool placed_tool_shadows_at(double zoom) { return zoom <= cnShadowZoomLimit; }
