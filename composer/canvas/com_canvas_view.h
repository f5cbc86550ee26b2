// The canvas's view geometry: how large the view of a scene is at 1:1 (with a margin that
// makes the scene cover 84 % of the shorter side, as the fitted view does), whether a
// client area shows it fitted or at 1:1, and where the scene lies inside the view.
//
//   rViewExtent extent = canvas_view_extent(scene_w, scene_h);
//   rViewChoice choice = canvas_view_choose(extent, client_w, client_h);
//   rViewPlace place = canvas_fit_place(scene_w, scene_h, view_w, view_h);
#pragma once

#include <cstdint>

#include "composer/scenes/com_view_place.h"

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
