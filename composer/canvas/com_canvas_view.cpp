/*
 * Stateless geometry that places a scene, or a tool's preview, in a view. The extent computed from
 * the scene size is passed on to the choice between a fitted and a 1:1 view, and two scroll
 * helpers keep one point still when a layer changes size. The preview functions pick the part of a
 * tool to show and where it goes.
 */
#include "composer/canvas/com_canvas_view.h"

#include <algorithm>
#include <cmath>

rViewExtent canvas_view_extent(int32_t scene_width, int32_t scene_height) {
  rViewExtent extent;
  // A 1000 x 840 scene gives 840 x 8 / 84 = 80, so the extent is 1160 x 1000.
  extent.margin = int32_t(std::nearbyint(std::min(scene_width, scene_height) * 8.0 / 84.0));
  extent.width = scene_width + 2 * extent.margin;
  extent.height = scene_height + 2 * extent.margin;
  return extent;
}

rViewChoice canvas_view_choose(const rViewExtent& extent, int32_t client_width, int32_t client_height) {
  rViewChoice choice;
  // The last test keeps a zero width out of the division below, even for an empty extent.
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

int32_t zoom_anchored_scroll(int32_t scroll, int32_t anchor, int32_t old_layer, int32_t new_layer) {
  if (old_layer <= 0) return scroll;
  const double kept = double(scroll) + anchor;
  return int32_t(std::nearbyint(double(new_layer) * kept / old_layer)) - anchor;
}

int32_t zoom_centred_scroll(int32_t scroll, int32_t client, int32_t old_layer, int32_t new_layer) {
  return zoom_anchored_scroll(scroll, client / 2, old_layer, new_layer);
}

rViewPlace tool_preview_place(double box_w, double box_h, double scene_w, double scene_h) {
  rViewPlace place;
  // The negated comparisons also turn away NaN, which fails every ordering test.
  if (!(box_w > 0) || !(box_h > 0) || !std::isfinite(box_w) || !std::isfinite(box_h)) return place;
  if (scene_w >= box_w && scene_h >= box_h) {
    const double x = (scene_w - box_w) / 2, y = (scene_h - box_h) / 2;
    place = {x, y, x + box_w, y + box_h, true};
  } else {
    place = {0, 0, scene_w, scene_h, scene_w > 0 && scene_h > 0};
  }
  return place;
}

rToolPreviewBox tool_preview_box(double tool_w, double tool_h, bool has_area, double ax, double ay, double aw,
                                 double ah) {
  const bool inside = has_area && std::isfinite(ax) && std::isfinite(ay) && std::isfinite(aw) && std::isfinite(ah) &&
                      ax >= 0 && ay >= 0 && ax + aw <= tool_w && ay + ah <= tool_h;
  const bool all = ax == 0 && ay == 0 && aw == tool_w && ah == tool_h;
  if (!inside || all) return {0, 0, tool_w, tool_h, true};
  return {ax, ay, std::max(aw, 32.0), std::max(ah, 32.0), false};
}
