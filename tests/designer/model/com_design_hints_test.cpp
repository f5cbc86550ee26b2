// The canvas's cursor and status hint as tables: by tool, handle under the mouse, Shift with
// and without zoom history, a start tile; by tool, handle held and element kind.
#include "designer/model/com_design_hints.h"

#include <gtest/gtest.h>

namespace {

// Checks two lookups that share the tool and handle codes: canvas_cursor turns a pointer state
// into a cursor id plus a fallback id, and canvas_status_hint turns a tool, a held handle and an
// element kind into a sentence. Each test walks a table of inputs and expected results, with a
// trace naming the failing row. The calls depend only on their arguments here, so rows can be
// added or reordered freely.
TEST(CanvasHints, CursorByToolHoverAndKeys) {
  struct rCase {
    const char* what;
    rCanvasPointer p;
    int32_t id, fallback;
  };
  // The third field says a document is open; without it a tile row would win over the handle code.
  auto edit = [](uint8_t code) { return rCanvasPointer{DESIGN_TOOL_EDIT, code, true}; };
  // After the document flag come tile, Shift, zoom history and foreground, by position, so a new
  // field in the middle of rCanvasPointer would shift these rows. Zooming out needs both Shift and
  // history; either alone keeps CURSOR_ZOOM_IN. Code 24 is just past the last handle, 23, and
  // gives the arrow.
  const rCase cases[] = {
      {"tile without document", {DESIGN_TOOL_EDIT, 0, false, true}, CURSOR_HREF, CURSOR_HAND_POINT},
      {"tile flag with a document is ignored", {DESIGN_TOOL_EDIT, 0, true, true}, CURSOR_ARROW, CURSOR_ARROW},
      {"edit, nothing", edit(0), CURSOR_ARROW, CURSOR_ARROW},
      {"edit 1", edit(1), CURSOR_SIZE_ALL, CURSOR_ARROW},
      {"edit 4", edit(4), CURSOR_SIZE_ALL, CURSOR_ARROW},
      {"edit 2", edit(2), CURSOR_POINT_MOVE, CURSOR_ARROW},
      {"edit 8", edit(8), CURSOR_POINT_MOVE, CURSOR_ARROW},
      {"edit 9", edit(9), CURSOR_SIZE_VER, CURSOR_ARROW},
      {"edit 12", edit(12), CURSOR_SIZE_VER, CURSOR_ARROW},
      {"edit 10", edit(10), CURSOR_SIZE_HOR, CURSOR_ARROW},
      {"edit 13", edit(13), CURSOR_POINT_EDIT, CURSOR_ARROW},
      {"edit 20", edit(20), CURSOR_POINT_EDIT, CURSOR_ARROW},
      {"edit 21", edit(21), CURSOR_ROTATE, CURSOR_ARROW},
      {"edit 22", edit(22), CURSOR_SKEW_HOR, CURSOR_ARROW},
      {"edit 23", edit(23), CURSOR_SKEW_VER, CURSOR_ARROW},
      {"edit 24 (none)", edit(24), CURSOR_ARROW, CURSOR_ARROW},
      {"pan in the foreground", {DESIGN_TOOL_PAN, 0, true, false, false, false, true}, CURSOR_PAN_WAIT, CURSOR_ARROW},
      {"pan behind", {DESIGN_TOOL_PAN, 0, true}, CURSOR_ARROW, CURSOR_ARROW},
      {"zoom", {DESIGN_TOOL_ZOOM, 0, true}, CURSOR_ZOOM_IN, CURSOR_CROSS},
      {"zoom, Shift, empty history", {DESIGN_TOOL_ZOOM, 0, true, false, true, false}, CURSOR_ZOOM_IN, CURSOR_CROSS},
      {"zoom, Shift, history", {DESIGN_TOOL_ZOOM, 0, true, false, true, true}, CURSOR_ZOOM_OUT, CURSOR_CROSS},
      {"zoom, history, no Shift", {DESIGN_TOOL_ZOOM, 0, true, false, false, true}, CURSOR_ZOOM_IN, CURSOR_CROSS},
      {"no tool", {DESIGN_TOOL_NONE, 3, true}, CURSOR_ARROW, CURSOR_ARROW},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    const rCanvasCursor cursor = canvas_cursor(c.p);
    EXPECT_EQ(cursor.id, c.id);
    EXPECT_EQ(cursor.fallback, c.fallback);
  }
}

TEST(CanvasHints, StatusHintByToolHandleAndKind) {
  // The general Edit sentence, expected when no handle is held and also when the handle and kind
  // have no sentence of their own, as with handle 4 on kind 6.
  const std::string edit = "Edit Tool - Click object to select or Click and hold anchor to edit ...";
  struct rCase {
    uint8_t tool, drag, kind;
    // A std::string makes EXPECT_EQ compare the text, not pointers.
    std::string hint;
  };
  // The handle picks the action and the kind its wording: handle 4 moves an ellipse for kind 2 but
  // translates for kind 38. Pan ignores both, as its row with handle 4 and kind 3 shows.
  const rCase cases[] = {
      {DESIGN_TOOL_NONE, 0, 0, "Drawing Scene - Click to Select Object ..."},
      {DESIGN_TOOL_PAN, 4, 3, "Click and hold to Pan Scene around ..."},
      {DESIGN_TOOL_ZOOM, 0, 0, "Left Click to zoom in, SHIFT Left Click to zoom out ..."},
      {DESIGN_TOOL_EDIT, 0, 3, edit},
      {DESIGN_TOOL_EDIT, 4, 0, edit},
      {DESIGN_TOOL_EDIT, 4, 2, "Hold click to move ellipse around, SHIFT to lock Y axis, CTRL to lock X axis"},
      {DESIGN_TOOL_EDIT, 4, 8, "Hold click to move SVG around, SHIFT to lock Y axis, CTRL to lock X axis"},
      {DESIGN_TOOL_EDIT, 4, 38, "Hold click to translate position, SHIFT to lock Y axis, CTRL to lock X axis"},
      {DESIGN_TOOL_EDIT, 4, 6, edit},
      {DESIGN_TOOL_EDIT, 5, 3,
       "Hold click to resize rectangle, Hold SHIFT to resize around center, Hold CTRL to resize proportionally"},
      {DESIGN_TOOL_EDIT, 12, 7,
       "Hold click to resize image, Hold SHIFT to resize around center, Hold CTRL to resize proportionally"},
      {DESIGN_TOOL_EDIT, 9, 38, "Hold click to scale transformation, Hold CTRL to scale proportionally"},
      {DESIGN_TOOL_EDIT, 13, 3, edit},
      {DESIGN_TOOL_EDIT, 2, 1, "Hold click to move point around, SHIFT to lock Y axis, CTRL to lock X axis"},
      {DESIGN_TOOL_EDIT, 3, 2, "Hold click and move around to set new angle"},
      {DESIGN_TOOL_EDIT, 3, 5, edit},
  };
  for (const rCase& c : cases) {
    // The casts print numbers; a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << int(c.tool) << " " << int(c.drag) << " " << int(c.kind));
    EXPECT_EQ(canvas_status_hint(c.tool, c.drag, c.kind), c.hint);
  }
}

}  // namespace
