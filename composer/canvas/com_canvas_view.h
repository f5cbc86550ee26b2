// The canvas's view geometry: how large the view of a scene is at 1:1 (with a margin that
// makes the scene cover 84 % of the shorter side, as the fitted view does), whether a
// client area shows it fitted or at 1:1, and where the scene lies inside the view.
//
//   rViewExtent extent = canvas_view_extent(scene_w, scene_h);
//   rViewChoice choice = canvas_view_choose(extent, client_w, client_h);
//   rViewPlace place = canvas_fit_place(scene_w, scene_h, view_w, view_h);
#pragma once

#include <cstdint>
#include <string>

#include "composer/scenes/com_view_place.h"
#include "library/model/com_view_zoom.h"

struct rViewExtent {
  int32_t width = 0, height = 0, margin = 0;
};

// The scene with a margin of round(min(w, h) x 8 / 84) on every side.
rViewExtent canvas_view_extent(int32_t scene_width, int32_t scene_height);

struct rViewChoice {
  bool fit = false;  // the view fits the client area (zoom 100); else it is 1:1
  int32_t zoom = 100;
  int32_t view_width = 0, view_height = 0;
  int32_t margin = 0;  // of the 1:1 view
};

// A client area smaller than the extent in either direction shows the view fitted at the
// client size; else 1:1, the zoom being the extent's width in percent of the client's.
rViewChoice canvas_view_choose(const rViewExtent& extent, int32_t client_width, int32_t client_height);

// The scroll position along one axis that keeps the layer pixel under the client point
// anchor in place when the layer goes from old_layer to new_layer pixels: round(new_layer x
// (scroll + anchor) / old_layer) - anchor; the scroll itself for an empty old layer.
int32_t zoom_anchored_scroll(int32_t scroll, int32_t anchor, int32_t old_layer, int32_t new_layer);
// The same about the view's centre: the anchor client div 2.
int32_t zoom_centred_scroll(int32_t scroll, int32_t client, int32_t old_layer, int32_t new_layer);

// The tool preview's placing of a box of box_w x box_h (the tool's extent widened by 10, or
// its preview rectangle): at its own size centred in the scene when it fits, else the whole
// scene (mapped with the aspect kept and centred). Not mapped for a box that is empty or
// not finite.
rViewPlace tool_preview_place(double box_w, double box_h, double scene_w, double scene_h);

// Which part of a tool (not a callout or text tool) the preview shows: its own preview
// rectangle, at least 32 x 32, when that lies inside the tool's full size and is not all of
// it; else the whole tool (whole set).
struct rToolPreviewBox {
  double x = 0, y = 0, w = 0, h = 0;
  bool whole = true;
};
rToolPreviewBox tool_preview_box(double tool_w, double tool_h, bool has_area, double ax, double ay, double aw,
                                 double ah);
