// The zoom history of the editing canvas: each zoom band pushes the view it leaves, each
// zoom-back takes the newest one back, and the composer's own zoom commands clear it.
//
//   canvas.mZoomEntries.Push({.scroll_x = 0, .scroll_y = 0, .layer_width = 800,
//                             .layer_height = 600, .zoom = 100});
//   rZoomEntry back;
//   if (canvas.mZoomEntries.Pop(back)) ... restore back ...
#pragma once

#include <cstdint>

#include "framework/core/zef_base_array.h"

// One view: the scroll position, the layer size and the zoom in percent (five int32, in
// this order: the list's items are these 20 bytes).
struct rZoomEntry {
  int32_t scroll_x = 0, scroll_y = 0;
  int32_t layer_width = 0, layer_height = 0;
  int32_t zoom = 0;

  bool operator==(const rZoomEntry&) const = default;
};
static_assert(sizeof(rZoomEntry) == 20);

class cZoomEntries : public cArray {
  ZEF_KIND(cZoomEntries, cArray)

public:
  // Plain items of 20 bytes, size class 5.
  cZoomEntries();

  // False when the list cannot grow (the view is then not kept).
  bool Push(const rZoomEntry& view);
  // The newest view, removed from the list; false when the list is empty.
  bool Pop(rZoomEntry& view);
  // The view at a 1-based index; a zero view for an index out of range.
  rZoomEntry At(int32_t index) const;
};
