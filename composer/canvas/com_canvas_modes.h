// The editing canvas's modes and hover parts, the cursor each shows, and the table of the
// seven built-in tools with the loading of a tool mode's tool.
//
//   rCanvasCursor c = canvas_cursor(CM_EDIT, HP_ROTATE, {});   // C_ROTATE
//   rCanvasToolRow* row = canvas_tool_row(CM_TEXT);            // row 5
//   auto root = canvas_tool_load(*row, data_folder(), composer);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class iCanvasComposer;
class rSkinSingleRoot;
struct rLibraryType;

enum eCanvasMode : uint8_t {
  CM_NONE = 0,
  CM_EDIT = 1,
  CM_PAN = 2,
  CM_ZOOM = 3,
  CM_CALLOUT = 4,
  CM_ADD_IMAGE = 5,
  CM_TEXT = 6,
  CM_SHAPE = 7,
  CM_LINE = 8,
  CM_ELLIPSE = 9,
  CM_RECTANGLE = 10,
  CM_MAGNIFIER = 11,
};

// Modes 4 and 6 to 11 draw new objects with a vector tool.
bool canvas_tool_mode(int32_t mode);

enum eHitPart : uint8_t {
  HP_NONE = 0,
  HP_BODY = 1,
  HP_POINTER = 2,
  HP_ROTATE = 3,
  HP_DELETE = 4,
  HP_RESIZE = 5,
  HP_MENU = 6,
  HP_SIDE_LEFT = 7,
  HP_SIDE_TOP = 8,
  HP_SIDE_RIGHT = 9,
  HP_SIDE_BOTTOM = 10,
  HP_CROP_TOP = 11,
  HP_CROP_LEFT = 12,
  HP_CROP_RIGHT = 13,
  HP_CROP_BOTTOM = 14,
  HP_CROP_AREA = 15,
  HP_CROP_TL = 16,
  HP_CROP_TR = 17,
  HP_CROP_BL = 18,
  HP_CROP_BR = 19,
  HP_SCENE_TOP = 20,
  HP_SCENE_LEFT = 21,
  HP_SCENE_RIGHT = 22,
  HP_SCENE_BOTTOM = 23,
  HP_LINE_START = 24,
  HP_LINE_END = 25,
  HP_CALLOUT_LEFT = 26,
  HP_CALLOUT_RIGHT = 27,
  HP_CALLOUT_CURVE = 28,
  HP_ZOOM_IN = 29,
  HP_ZOOM_OUT = 30,
  HP_PERSP_C1 = 31,
  HP_PERSP_C2 = 32,
  HP_PERSP_C3 = 33,
  HP_PERSP_C4 = 34,
  HP_PERSP_LEFT = 35,
  HP_PERSP_BOTTOM = 36,
  HP_PERSP_RIGHT = 37,
  HP_PERSP_TOP = 38,
  HP_PERSP_AREA = 39,
};
// Parts 3 to 39 have a hit region of the canvas; 1 and 2 use the entries' own.
inline constexpr int32_t cnFirstRegionPart = HP_ROTATE;
inline constexpr int32_t cnLastRegionPart = HP_PERSP_AREA;
inline constexpr int32_t cnRegionCount = cnLastRegionPart - cnFirstRegionPart + 1;  // 37

// The desktop's standard cursors a canvas cursor falls back to.
enum eStandardCursor : uint8_t {
  STD_ARROW = 0,
  STD_CROSS,
  STD_SIZE_NS,
  STD_SIZE_WE,
  STD_SIZE_ALL,
  STD_SIZE_NWSE,
  STD_SIZE_NESW,
  STD_HAND,
};

// A program cursor (its number in the cursor table, 0 for none) and the standard cursor
// shown when the table lacks it.
struct rCanvasCursor {
  int32_t number = 0;
  uint8_t standard = STD_ARROW;
  bool operator==(const rCanvasCursor&) const = default;
};

// What the cursor depends on besides the mode and the part.
struct rCursorState {
  bool check = true;              // false: the arrow
  bool bar_pressed = false;       // a scroll-bar part is held
  bool start_tile = false;        // the composition is empty and a start tile is hovered
  bool foreground = false;        // the composer is the active window
  bool hovered_is_selected = false;  // the hovered entry is the selection
};
rCanvasCursor canvas_cursor(int32_t mode, int32_t part, const rCursorState& state);
// The cursor of a hover part alone; codes the table does not list show the arrow.
rCanvasCursor canvas_part_cursor(int32_t part, bool hovered_is_selected);

// One row of the built-in tool table: shared by every composer window for the program's
// life, its root slot mirroring the loaded tool of the last control that loaded it.
struct rCanvasToolRow {
  int32_t mode;
  uint8_t kind;     // '7' type tool, '5' text tool, '6' magnifier tool
  uint8_t subtype;
  const char* base_name;  // "tool-line": the ".current" and ".settings" files
  const char* caption;
  const char* plural;
  const char* embedded;   // the built-in tool's registered name
  std::string tool_source;
  int32_t index;          // 0 to 6
  int32_t image_index;    // the picture of the kind's folder in the tools library tree
  bool from_builtin = true;    // the last source tried was the built-in tool
  bool attrs_changed = false;  // the user changed the tool's attributes
  rSkinSingleRoot* root = nullptr;  // not owned
};
inline constexpr int32_t cnCanvasToolCount = 7;
extern rCanvasToolRow gCanvasTools[cnCanvasToolCount];

// The row of a tool mode; null for the other modes.
rCanvasToolRow* canvas_tool_row(int32_t mode);
// The row's header and extension (".VectorLineTool" ...).
std::string canvas_tool_header(const rCanvasToolRow& row);
std::string canvas_tool_extension(const rCanvasToolRow& row);

// The user's own files of the row in the folder: base name + ".current" (the chosen tool)
// and + ".settings" (its attribute values).
std::string canvas_tool_current_file(const rCanvasToolRow& row, const std::string& folder);
std::string canvas_tool_settings_file(const rCanvasToolRow& row, const std::string& folder);
// Makes a library item the row's current tool: the item is copied over the ".current" file
// through a temporary file (a failed copy keeps the previous tool), the attribute values of
// the previous tool are dropped and the item becomes the tool's source. False when the
// copy failed; the row is then as it was.
bool canvas_tool_make_current(rCanvasToolRow& row, const std::string& folder, const std::string& item);

// Documents above this many bytes load behind the composer's wait box.
inline constexpr int64_t cnToolLoadInlineBytes = 500000;

// Loads the row's tool: the user's current tool file (folder + base name + ".current")
// when it exists and loads, else the built-in tool. Sets the row's from_builtin to the
// source tried last; null when neither loads (also after "Cancel" in the wait box, which
// the composer shows; without a composer every document loads on this thread).
std::unique_ptr<rSkinSingleRoot> canvas_tool_load(rCanvasToolRow& row, const std::string& folder,
                                                  iCanvasComposer* composer);

// The kinds of the composer's tool table in its order (1 to 7): the plural caption, the
// file extension and the container signature of each.
std::vector<rLibraryType> library_kinds();
