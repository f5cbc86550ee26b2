// The geometry of the thumbnail grid and its scroll bar, as plain values: what the browser
// lays out on every resize, what the scene draws from and what the mouse is tested against.
//
//   rThumbLayout grid = thumb_layout(control_width, thumb_size, item_count);
//   if (grid.Empty()) ... the empty text ...
//   rThumbScrollBar bar = thumb_scroll_bar(control_width, control_height, grid.content_height, scroll);
//
// Positions in the grid count from 1; content coordinates run from the top of the grid, the
// control's are content less the scroll offset.
#pragma once

#include <cstdint>

// Margins of the grid and the size limits of a thumbnail.
inline constexpr int32_t cnThumbMargin = 10;
inline constexpr int32_t cnThumbSizeMin = 16;
inline constexpr int32_t cnThumbSizeMax = 160;
inline constexpr int32_t cnThumbSizeDefault = 64;
// The scroll bar: its size, its margin from the edge, and the step of an arrow.
inline constexpr int32_t cnThumbBarSize = 20;
inline constexpr int32_t cnThumbBarMargin = 5;
inline constexpr int32_t cnThumbScrollStep = 20;

struct rThumbLayout {
  int32_t columns = 0, rows = 0;
  int32_t margin_top = cnThumbMargin, margin_bottom = cnThumbMargin, margin_left = cnThumbMargin;
  int32_t cell_width = 0, cell_height = 0;
  // The thumbnail box inside a cell.
  int32_t pad_left = 0, pad_right = 0, pad_top = 10;
  int32_t box_width = 0, box_height = 0;
  int32_t caption_height = 20;
  int32_t row_width = 0;       // cell width x columns
  int32_t content_height = 0;  // cell height x rows + 20

  // No rows: the control shows the empty text.
  bool Empty() const { return rows <= 0 || columns <= 0; }
  // Row and column of the item at index (from 1), as the keys count them; the index of a
  // row and column.
  int32_t RowOf(int32_t index) const;
  int32_t ColumnOf(int32_t index) const;
  int32_t IndexAt(int32_t row, int32_t column) const { return (row - 1) * columns + column; }
  // Content y of a row's top (row from 1).
  int32_t RowTop(int32_t row) const { return margin_top + (row - 1) * cell_height; }
};

// The grid for a control width, thumbnail size (16..160) and item count. The usable width
// is width - 40; with 14 usable pixels or fewer, or no items, the grid is empty.
rThumbLayout thumb_layout(int32_t width, int32_t thumb_size, int32_t items);

// The largest scroll offset: content height - control height, at least 0.
int32_t thumb_scroll_max(const rThumbLayout& layout, int32_t height);

// Parts of the scroll bar, as the hover and the press name them.
enum eThumbBarPart : uint8_t {
  THUMB_BAR_NONE = 0,
  THUMB_BAR_UP = 2,
  THUMB_BAR_THUMB = 3,
  THUMB_BAR_DOWN = 4,
};

struct rThumbScrollBar {
  bool shown = false;  // the content is taller than the control and the thumb can travel
  double center_x = 0;            // of the arrows' circles and the thumb
  double up_y = 0, down_y = 0;    // centres of the two arrow circles (diameter 20)
  double track_top = 0;           // the track runs between the circles
  double track = 0;               // its length: control height - 10 - 40
  double thumb_length = 0;        // track x control height / content height, at least 2/3 of 20
  double travel = 0;              // track - thumb length
  double thumb_offset = 0;        // from the track's top
  double pixels_per_travel = 0;   // scroll pixels per pixel of thumb travel
  // The thumb's rectangle (16 wide).
  double ThumbTop() const { return track_top + thumb_offset; }
  double ThumbLeft() const { return center_x - 8; }
};

// The bar of a control of that size over content of that height at the scroll offset.
rThumbScrollBar thumb_scroll_bar(int32_t width, int32_t height, int32_t content_height, int32_t scroll);
// The part of a shown bar under the point (control coordinates): the arrows' circles and the
// thumb's rounded rectangle; THUMB_BAR_NONE elsewhere and for a bar not shown.
uint8_t thumb_scroll_bar_part(const rThumbScrollBar& bar, double x, double y);
