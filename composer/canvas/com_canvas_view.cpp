#include "composer/canvas/com_canvas_view.h"

#include <algorithm>
#include <cmath>

rViewExtent canvas_view_extent(int32_t scene_width, int32_t scene_height) {
  rViewExtent extent;
  extent.margin = int32_t(std::nearbyint(std::min(scene_width, scene_height) * 8.0 / 84.0));
  extent.width = scene_width + 2 * extent.margin;
  extent.height = scene_height + 2 * extent.margin;
  return extent;
}

rViewChoice canvas_view_choose(const rViewExtent& extent, int32_t client_width, int32_t client_height) {
  rViewChoice choice;
  if (client_width < extent.width || client_height < extent.height || client_width <= 0) {
    choice.fit = true;
    choice.view_width = client_width;
    choice.view_height = client_height;
    return choice;
  }
  choice.zoom = int32_t(std::nearbyint(extent.width / (client_width / 100.0)));
  choice.view_width = extent.width;
  choice.view_height = extent.height;
  choice.margin = extent.margin;
  return choice;
}
