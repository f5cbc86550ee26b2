// The zoom rules both editing canvases follow: the steps of "+" and "-", the zoom box's
// caption, and up to which zoom a placed tool keeps its shadows on a canvas.
//
//   int32_t next = zoom_step(250, true);                        // 290
//   std::string caption = zoom_caption(false, 2.5);             // "250 %"
//   bool shadows = placed_tool_shadows_at(double(zoom));        // up to 500 % inclusive
//
// Pure routines.
#pragma once

#include <cstdint>
#include <string>

// The bounds of a canvas's "+" and "-": the lowest percent, and where steps of 40 give way
// to steps of 100 (the composer: 20 and 600; the designer: 10 and 1000).
struct rZoomStepBounds {
  int32_t lowest = 20;
  int32_t fine_below = 600;
};
inline constexpr int32_t cnZoomHighest = 900000;
// The zoom after "+" (plus) or "-" from zoom percent: steps of 5 below 100, 40 up to
// fine_below, 100 to 1999, 500 from 2000, within lowest to 900000; the zoom itself when
// already at the bound.
int32_t zoom_step(int32_t zoom, bool plus, const rZoomStepBounds& bounds = {});
// The zoom box's caption, one rule for the composer and the designer: "Fit" while the view
// is fitted, else the real scale (view pixels per scene unit) in per cent, rounded and at
// least 1: "250 %", "100 %" at 1:1. A scale that is no positive number reads as fitted.
std::string zoom_caption(bool fitted, double scale);

// At this canvas zoom (percent) and above a canvas casts no shadows of its own objects.
inline constexpr double cnShadowZoomLimit = 500;
// Whether a placed tool keeps its shadows on a canvas at the zoom (percent): up to and
// including cnShadowZoomLimit, one step further than the composition's own objects.
bool placed_tool_shadows_at(double zoom);
