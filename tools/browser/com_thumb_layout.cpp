/*
 * Computes the grid and scroll bar from plain sizes, with no state kept between calls.
 * thumb_layout settles the columns first, then the cell, the box and the rows; its content height
 * feeds the scroll limit and the bar, whose geometry the hit test then reads.
 */
#include "tools/browser/com_thumb_layout.h"

#include <algorithm>
#include <cmath>

// With 4 columns, item 5 is in row (5 - 1) / 4 + 1 = 2 and column 5 - 1 * 4 = 1. An empty grid
// answers row 0 instead of dividing by zero.
int32_t rThumbLayout::RowOf(int32_t index) const { return columns > 0 ? (index - 1) / columns + 1 : 0; }

int32_t rThumbLayout::ColumnOf(int32_t index) const { return index - (RowOf(index) - 1) * columns; }

rThumbLayout thumb_layout(int32_t width, int32_t thumb_size, int32_t items) {
  rThumbLayout g;
  const int32_t usable = width - 40;
  if (usable <= 14 || items < 1) return g;
  thumb_size = std::clamp(thumb_size, cnThumbSizeMin, cnThumbSizeMax);
  // Each thumbnail needs 5 pixels of padding per side. Width 400 and size 64 leave 360 usable: 4
  // columns of 90, box 64, padding 13 and 13; 10 items then take 3 rows of 94, 302 high in all.
  g.columns = std::max(1, usable / (thumb_size + 10));
  g.cell_width = usable / g.columns;
  g.pad_left = g.pad_right = 5;
  g.box_width = g.cell_width - 10;
  if (g.box_width < thumb_size && g.box_width < 5) {
    g.box_width = 5;
    g.pad_left = (g.cell_width - 5) / 2;
    g.pad_right = g.cell_width - 5 - g.pad_left;
  } else if (thumb_size < g.box_width) {
    g.box_width = thumb_size;
    g.pad_left = (g.cell_width - g.box_width) / 2;
    g.pad_right = g.cell_width - g.box_width - g.pad_left;
  }
  g.box_height = g.box_width;
  g.cell_width = g.pad_left + g.box_width + g.pad_right;
  g.cell_height = g.box_height + 30;
  g.rows = (items - 1) / g.columns + 1;
  g.row_width = g.cell_width * g.columns;
  g.content_height = g.cell_height * g.rows + 20;
  return g;
}

int32_t thumb_scroll_max(const rThumbLayout& layout, int32_t height) {
  return std::max(0, layout.content_height - height);
}

rThumbScrollBar thumb_scroll_bar(int32_t width, int32_t height, int32_t content_height, int32_t scroll) {
  rThumbScrollBar bar;
  if (content_height <= height || height <= 0) return bar;
  const double size = cnThumbBarSize;
  bar.center_x = width - cnThumbBarMargin - size / 2;
  bar.up_y = cnThumbBarMargin + size / 2;
  bar.down_y = height - cnThumbBarMargin - size / 2;
  bar.track_top = cnThumbBarMargin + size;
  bar.track = height - 10 - 40;
  bar.thumb_length = std::max(bar.track * height / content_height, 2.0 * size / 3.0);
  bar.travel = bar.track - bar.thumb_length;
  // A control 63 pixels high or less has no room for the shortest thumb to travel; leaving here
  // also avoids dividing by zero below.
  if (bar.travel <= 0) return bar;
  const double range = content_height - height;
  bar.thumb_offset = bar.travel * std::min<double>(std::max(scroll, 0), range) / range;
  bar.pixels_per_travel = range / bar.travel;
  bar.shown = true;
  return bar;
}

uint8_t thumb_scroll_bar_part(const rThumbScrollBar& bar, double x, double y) {
  if (!bar.shown) return THUMB_BAR_NONE;
  const double r = cnThumbBarSize / 2.0;
  auto in_circle = [&](double cy) { return (x - bar.center_x) * (x - bar.center_x) + (y - cy) * (y - cy) <= r * r; };
  // The circles are tested first, so the point where the upper one touches the track counts as the
  // arrow.
  if (in_circle(bar.up_y)) return THUMB_BAR_UP;
  if (in_circle(bar.down_y)) return THUMB_BAR_DOWN;
  if (x >= bar.ThumbLeft() && x <= bar.ThumbLeft() + 16 && y >= bar.ThumbTop() && y <= bar.ThumbTop() + bar.thumb_length)
    return THUMB_BAR_THUMB;
  return THUMB_BAR_NONE;
}
