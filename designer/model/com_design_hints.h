// What the design canvas tells the user about a click: the cursor for the tool and what lies
// under the mouse, and the status bar's hint for the tool and the handle held.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "designer/model/com_designer_rules.h"

// Cursor ids: the program's screen cursors (positive) and standard ones (negative).
enum : int32_t {
  CURSOR_ARROW = -2,
  CURSOR_CROSS = -3,
  CURSOR_HAND_POINT = -21,
  CURSOR_PAN_WAIT = 1,
  CURSOR_ZOOM_IN = 3,
  CURSOR_ZOOM_OUT = 4,
  CURSOR_SIZE_ALL = 8,
  CURSOR_SIZE_HOR = 9,
  CURSOR_SIZE_VER = 10,
  CURSOR_ROTATE = 12,
  CURSOR_SKEW_HOR = 19,
  CURSOR_SKEW_VER = 20,
  CURSOR_POINT_MOVE = 29,
  CURSOR_POINT_EDIT = 30,
  CURSOR_HREF = 99,
};

// The handle codes of the edit overlay: 1 line body, 2 and 3 points or arc angles, 4 body,
// 5 to 8 corners, 9 to 12 sides, 13 to 20 corner radii or path points, 21 rotation, 22 and
// 23 skews.
inline constexpr int32_t cnHandleCodes = 23;
// The order the canvas asks the handles in: where they overlap, the first hit wins (points
// before radii, corners, sides, rotation and skews, the bodies last).
inline constexpr std::array<uint8_t, cnHandleCodes> cnHandleHoverOrder = {
    2, 3, 13, 14, 15, 16, 17, 18, 19, 20, 5, 6, 7, 8, 9, 10, 11, 12, 21, 22, 23, 1, 4};

// What lies under the mouse and around it.
struct rCanvasPointer {
  uint8_t tool = DESIGN_TOOL_NONE;  // eDesignTool
  uint8_t hover_code = 0;  // the handle under the mouse, 0 .. 23
  bool has_document = false;
  bool tile_hovered = false;  // a start tile (only without a document)
  bool shift = false;
  bool zoom_history = false;  // the zoom history is not empty
  bool foreground = false;    // the designer is the foreground window
};

// The cursor, and the one shown when the program lacks it.
struct rCanvasCursor {
  int32_t id = CURSOR_ARROW;
  int32_t fallback = CURSOR_ARROW;
};
rCanvasCursor canvas_cursor(const rCanvasPointer& pointer);

// The status hint with a document open: by tool, and for the Edit tool by the handle held
// (drag code) and the selected element's kind (0: none selected).
std::string canvas_status_hint(uint8_t tool, uint8_t drag_code, uint8_t element_kind);
