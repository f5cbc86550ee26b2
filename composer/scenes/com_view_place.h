// Where the scene lies in the canvas's view, fitted or at 1:1: one rule for the canvas (its
// extent and scrolling) and the composition scene's render thread (its view matrix).
//
//   rViewPlace place = canvas_fit_place(scene_w, scene_h, view_w, view_h);
//   if (place.mapped) ... map (0, 0)-(scene_w, scene_h) onto (x1, y1)-(x2, y2) ...
#pragma once

#include <cstdint>

#include "framework/core/zef_2D.h"

// Where the scene lies in the view: a rectangle, and whether the mapping onto it is made
// (only above 10 pixels each way; else the view stays the identity).
struct rViewPlace {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool mapped = false;
};

// The scene inside the view with 8 % margins: by width at the top margin, or by height
// centred horizontally, whichever fits (a wide view tries the height first).
rViewPlace canvas_fit_place(double scene_width, double scene_height, double view_width, double view_height);
// The scene at 1:1 after the margin, moved by (shift_x, shift_y) where the canvas keeps the
// scene where it showed before a new layout.
rViewPlace canvas_actual_place(double scene_width, double scene_height, int32_t margin, int32_t shift_x = 0,
                               int32_t shift_y = 0);

// Scene units to view pixels for the place: (0, 0)-(scene_w, scene_h) stretched onto its
// rectangle; the identity when the place is not mapped or the scene is empty. The overlay
// draws with it and the canvas maps the pointer back through it, so both agree.
rAffineMatrix canvas_view_matrix(const rViewPlace& place, double scene_width, double scene_height);
