/*
 * Looks up what the canvas tells the user: a cursor with its fallback, and a status text. Nothing
 * is stored between calls, so the same input gives the same answer. For the Edit tool both answers
 * depend on the handle code, read as the hovered handle for the cursor and as the held one for the
 * hint, where the element's kind then picks the wording.
 */
#include "designer/model/com_design_hints.h"

namespace {

// The sides do not pair up in sequence: 9 and 12 resize vertically, 10 and 11 horizontally. Code
// 0, no handle, ends as the arrow.
int32_t edit_cursor(uint8_t hover_code) {
  switch (hover_code) {
    case 1: case 4: return CURSOR_SIZE_ALL;
    case 2: case 3: case 5: case 6: case 7: case 8: return CURSOR_POINT_MOVE;
    case 9: case 12: return CURSOR_SIZE_VER;
    case 10: case 11: return CURSOR_SIZE_HOR;
    case 21: return CURSOR_ROTATE;
    case 22: return CURSOR_SKEW_HOR;
    case 23: return CURSOR_SKEW_VER;
    default: return hover_code >= 13 && hover_code <= 20 ? CURSOR_POINT_EDIT : CURSOR_ARROW;
  }
}

// The element's name in the move and resize hints; null for a kind without one.
const char* element_word(uint8_t kind) {
  switch (kind) {
    case 2: return "ellipse";
    case 3: return "rectangle";
    case 5: return "path";
    case 7: return "image";
    case 8: return "SVG";
    default: return nullptr;
  }
}

}  // namespace

rCanvasCursor canvas_cursor(const rCanvasPointer& p) {
  // Tested before the tool, so a hovered start tile shows the hand whichever tool is chosen.
  if (!p.has_document && p.tile_hovered) return {CURSOR_HREF, CURSOR_HAND_POINT};
  switch (p.tool) {
    case DESIGN_TOOL_EDIT: return {edit_cursor(p.hover_code), CURSOR_ARROW};
    case DESIGN_TOOL_PAN: return p.foreground ? rCanvasCursor{CURSOR_PAN_WAIT, CURSOR_ARROW} : rCanvasCursor{};
    case DESIGN_TOOL_ZOOM:
      // SHIFT changes the cursor only while there is an earlier view to go back to.
      return {p.shift && p.zoom_history ? CURSOR_ZOOM_OUT : CURSOR_ZOOM_IN, CURSOR_CROSS};
    default: return {};
  }
}

std::string canvas_status_hint(uint8_t tool, uint8_t drag_code, uint8_t kind) {
  switch (tool) {
    case DESIGN_TOOL_PAN: return "Click and hold to Pan Scene around ...";
    case DESIGN_TOOL_ZOOM: return "Left Click to zoom in, SHIFT Left Click to zoom out ...";
    case DESIGN_TOOL_EDIT: break;
    default: return "Drawing Scene - Click to Select Object ...";
  }
  const std::string lock_axes = ", SHIFT to lock Y axis, CTRL to lock X axis";
  if (drag_code == 4) {
    if (kind == 38) return "Hold click to translate position" + lock_axes;
    // A kind without a word leaves the chain and gets the general Edit hint at the end; drag code
    // 4 with kind 0 does so.
    if (const char* word = element_word(kind)) return std::string("Hold click to move ") + word + " around" + lock_axes;
  } else if (drag_code >= 5 && drag_code <= 12) {
    if (kind == 38) return "Hold click to scale transformation, Hold CTRL to scale proportionally";
    if (const char* word = element_word(kind))
      return std::string("Hold click to resize ") + word +
             ", Hold SHIFT to resize around center, Hold CTRL to resize proportionally";
  } else if (drag_code == 2 || drag_code == 3) {
    if (kind == 1) return "Hold click to move point around" + lock_axes;
    if (kind == 2) return "Hold click and move around to set new angle";
  }
  return "Edit Tool - Click object to select or Click and hold anchor to edit ...";
}
