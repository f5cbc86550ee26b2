// The tool kinds the designer's browse pane can show alone, and the "All Tools" row that
// shows every kind. One table for everyone who names a filter: the browse pane's filter
// menu lists the rows in order, the settings keep the chosen row's index (curr_filt, 1 to
// 7; any other value shows all tools), and the pane matches each file's kind and subtype
// against the chosen row.
//
//   const rFileFilter& filter = browse_filter(commons.curr_filt);  // "All Tools" unless 1..7
//   if (filter.kind == 0 || (filter.kind == kind && filter.subtype == subtype)) ...
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// One row: the document kind ('5' callout, '6' magnifier, '7' type tool; 0 for every
// kind), the type tool's subtype (0 for the other kinds) and the menu caption.
struct rFileFilter {
  char kind;
  uint8_t subtype;
  std::string_view caption;
};

// The rows in the menu's order; the settings count them from 1.
inline constexpr std::array<rFileFilter, 8> cnBrowseFilters = {{
    {'5', 0, "Callouts"},
    {'7', 1, "Lines"},
    {'7', 2, "Ellipses"},
    {'7', 3, "Rectangles"},
    {'7', 4, "Shapes"},
    {'7', 5, "Text"},
    {'6', 0, "Magnifiers"},
    {0, 0, "All Tools"},
}};

// The row the settings' index chooses: 1 to 7 their own row, any other index the last,
// "All Tools".
constexpr const rFileFilter& browse_filter(int32_t index) {
  return index >= 1 && index <= 7 ? cnBrowseFilters[size_t(index - 1)] : cnBrowseFilters.back();
}
