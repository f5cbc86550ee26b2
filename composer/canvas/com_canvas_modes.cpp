/*
 * Chooses the cursor for a canvas mode and hover part, and finds, names, loads and replaces the
 * tool a drawing mode uses. The cursor half depends on its arguments alone. The tool half works on
 * gCanvasTools, whose rows are handed out by pointer, so a change to a row is seen by everyone who
 * uses that mode. A load tries the user's file in the given folder first and then the embedded
 * resource. Making an item current changes only the files and the row, so the new tool appears
 * with the next load.
 */
#include "composer/canvas/com_canvas_modes.h"

#include "composer/canvas/com_canvas_composer.h"
#include "controls/jobs/qln_worker.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins_object.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_lists.h"
#include "framework/system/zef_platform_file.h"

namespace {

// Numbers of the cursor table (controls/scenes/qln_cursors.cpp).
enum : int32_t {
  C_PAN_WAIT = 1,
  C_ZOOM_IN = 3,
  C_EDIT = 5,
  C_SIZE_ALL = 8,
  C_SIZE_HOR = 9,
  C_SIZE_VER = 10,
  C_SIZE_PROP = 11,
  C_ROTATE = 12,
  C_ANNOTATE = 21,
  C_ADD_IMAGE = 22,
  C_ADD_TEXT = 24,
  C_DRAW_ELLIPSE = 25,
  C_DRAW_RRECT = 27,
  C_DRAW_LINE = 28,
  C_POINT_MOVE = 29,
  C_TOOL_MAGN = 35,
  C_TOOL_SHAPE = 36,
  C_HREF = 99,
};

constexpr rCanvasCursor program(int32_t number, uint8_t standard = STD_ARROW) { return {number, standard}; }
constexpr rCanvasCursor standard(uint8_t shape) { return {0, shape}; }

}  // namespace

// CM_ADD_IMAGE is 5 and sits among the tool modes, so one range from 4 to 11 would take it in by
// mistake. The upper range relies on CM_TEXT to CM_MAGNIFIER staying consecutive in the enum.
bool canvas_tool_mode(int32_t mode) { return mode == CM_CALLOUT || (mode >= CM_TEXT && mode <= CM_MAGNIFIER); }

rCanvasCursor canvas_part_cursor(int32_t part, bool hovered_is_selected) {
  switch (part) {
    case HP_BODY:
    case HP_PERSP_AREA:
      return program(hovered_is_selected ? C_SIZE_ALL : C_EDIT);
    case HP_POINTER:
    case HP_DELETE:
    case HP_MENU:
      return program(C_EDIT);
    case HP_ROTATE: return program(C_ROTATE);
    case HP_RESIZE: return program(C_SIZE_PROP);
    case HP_SIDE_LEFT:
    case HP_SIDE_RIGHT:
      return program(C_SIZE_HOR);
    case HP_SIDE_TOP:
    case HP_SIDE_BOTTOM:
      return program(C_SIZE_VER);
    case HP_CROP_TOP:
    case HP_CROP_BOTTOM:
    case HP_SCENE_TOP:
    case HP_SCENE_BOTTOM:
      return standard(STD_SIZE_NS);
    case HP_CROP_LEFT:
    case HP_CROP_RIGHT:
    case HP_SCENE_LEFT:
    case HP_SCENE_RIGHT:
      return standard(STD_SIZE_WE);
    case HP_CROP_AREA: return standard(STD_SIZE_ALL);
    case HP_CROP_TL:
    case HP_CROP_BR:
      return standard(STD_SIZE_NWSE);
    case HP_CROP_TR:
    case HP_CROP_BL:
      return standard(STD_SIZE_NESW);
    case HP_LINE_START:
    case HP_LINE_END:
    case HP_CALLOUT_LEFT:
    case HP_CALLOUT_RIGHT:
    case HP_CALLOUT_CURVE:
      return program(C_POINT_MOVE);
    case HP_ZOOM_IN:
    case HP_ZOOM_OUT:
      return program(C_HREF, STD_HAND);
    default:
      // Parts 31 to 38, the corners and edges. HP_PERSP_AREA is 39 and was already answered
      // together with the body.
      if (part >= HP_PERSP_C1 && part <= HP_PERSP_TOP) return program(C_EDIT);
      return standard(STD_ARROW);
  }
}

rCanvasCursor canvas_cursor(int32_t mode, int32_t part, const rCursorState& state) {
  // These two tests come first, so a held scroll bar shows the arrow even while a start tile is
  // hovered.
  if (!state.check || state.bar_pressed) return standard(STD_ARROW);
  if (state.start_tile) return program(C_HREF, STD_HAND);
  switch (mode) {
    // HP_NONE goes in here too and ends in the default case as the arrow.
    case CM_EDIT: return canvas_part_cursor(part, state.hovered_is_selected);
    case CM_PAN: return state.foreground ? program(C_PAN_WAIT) : standard(STD_ARROW);
    case CM_ZOOM: return program(C_ZOOM_IN, STD_CROSS);
    case CM_ADD_IMAGE: return program(C_ADD_IMAGE, STD_CROSS);
    default: break;
  }
  if (!canvas_tool_mode(mode)) return standard(STD_ARROW);
  // A hovered part wins over the drawing cursor, because LeftDown starts a drawing only over
  // HP_NONE. In CM_TEXT, for example, the rotate handle shows 12 and the empty canvas 24.
  if (part != HP_NONE) return canvas_part_cursor(part, state.hovered_is_selected);
  switch (mode) {
    case CM_CALLOUT: return program(C_ANNOTATE);
    case CM_TEXT: return program(C_ADD_TEXT, STD_CROSS);
    case CM_SHAPE: return program(C_TOOL_SHAPE, STD_CROSS);
    case CM_LINE: return program(C_DRAW_LINE, STD_CROSS);
    case CM_ELLIPSE: return program(C_DRAW_ELLIPSE, STD_CROSS);
    case CM_RECTANGLE: return program(C_DRAW_RRECT, STD_CROSS);
    // Only CM_MAGNIFIER gets this far: the tool mode test has let through 4 and 6 to 11, and the
    // others have their own case.
    default: return program(C_TOOL_MAGN, STD_CROSS);
  }
}

// ---- the built-in tools ----

rCanvasToolRow gCanvasTools[cnCanvasToolCount] = {
    {CM_LINE, TOOL_TYPE, TYPE_TOOL_LINE, "tool-line", "Line", "Lines", "..\\embed_line1.tool", {}, 0, 0},
    {CM_ELLIPSE, TOOL_TYPE, TYPE_TOOL_ELLIPSE, "tool-ellipse", "Ellipse", "Ellipses", "..\\embed_ellipse1.tool", {}, 1, 1},
    {CM_RECTANGLE, TOOL_TYPE, TYPE_TOOL_RECTANGLE, "tool-rectangle", "Rectangle", "Rectangles", "..\\embed_rect1.tool",
     {}, 2, 2},
    {CM_SHAPE, TOOL_TYPE, TYPE_TOOL_SHAPE, "tool-shape", "Shape", "Shapes", "..\\embed_shape1.tool", {}, 3, 3},
    {CM_TEXT, TOOL_TYPE, TYPE_TOOL_TEXT, "tool-text", "Text", "Text", "..\\embed_text1.tool", {}, 4, 4},
    {CM_CALLOUT, TOOL_TEXT, 0, "tool-callout", "Callout", "Callouts", "..\\embed_callout1.tool", {}, 5, 5},
    {CM_MAGNIFIER, TOOL_MAGNIFIER, 0, "tool-magnifier", "Magnifier", "Magnifiers", "..\\embed_magn1.tool", {}, 6, 6},
};

// Searches by the mode field because the table is not in mode order: CM_LINE is 8 but has row 0.
rCanvasToolRow* canvas_tool_row(int32_t mode) {
  for (rCanvasToolRow& row : gCanvasTools)
    if (row.mode == mode) return &row;
  return nullptr;
}

// The folder is put in front as it is, so it must end with its separator: "data/" gives
// "data/tool-line.current".
std::string canvas_tool_current_file(const rCanvasToolRow& row, const std::string& folder) {
  return folder + row.base_name + ".current";
}

std::string canvas_tool_settings_file(const rCanvasToolRow& row, const std::string& folder) {
  return folder + row.base_name + ".settings";
}

bool canvas_tool_make_current(rCanvasToolRow& row, const std::string& folder, const std::string& item) {
  // file_copy with overwrite writes a temporary file beside the target and renames it over
  // the target once complete.
  if (!file_copy(item, canvas_tool_current_file(row, folder), cnFileOverwrite)) return false;
  file_remove(canvas_tool_settings_file(row, folder));
  row.tool_source = item;
  row.attrs_changed = false;
  return true;
}

std::string canvas_tool_header(const rCanvasToolRow& row) { return tool_file_header(row.kind, row.subtype); }
std::string canvas_tool_extension(const rCanvasToolRow& row) { return tool_file_extension(row.kind, row.subtype); }

namespace {

// Runs the load job inline, or behind the wait box when the document is large and a
// composer can show the box; the root when the job ended done.
std::unique_ptr<rSkinSingleRoot> run_tool_load(cLoadSkin& job, int64_t size, const std::string& shown_name,
                                               iCanvasComposer* composer) {
  // A document of exactly 500000 bytes still loads inline.
  if (size > cnToolLoadInlineBytes && composer) {
    composer->RunJobBehindBox(job, "Loading Annotation Tool ...~(p)~<ct=green>" + shown_name + "~>");
    job.Abort(false);  // the box may close (Escape) before the job has ended
  } else {
    job.Start(false);
  }
  // A cancelled or failed job ends in another state and gives null, which sends canvas_tool_load
  // on to its next source.
  if (job.State() != JOB_DONE) return nullptr;
  return job.TakeRoot();
}

}  // namespace

std::unique_ptr<rSkinSingleRoot> canvas_tool_load(rCanvasToolRow& row, const std::string& folder,
                                                  iCanvasComposer* composer) {
  const std::string header = canvas_tool_header(row);
  const std::string current = canvas_tool_current_file(row, folder);
  // A current file that exists but does not load falls through to the built-in tool, and
  // from_builtin then changes from false to true.
  if (file_exists(current)) {
    row.from_builtin = false;
    // Shared, so that the wait box can run a large file on a thread of its own.
    auto job = make_worker<cLoadSkin>(current, header, row.kind, row.subtype, nullptr);
    if (auto root = run_tool_load(*job, file_size_by_name(current), current, composer)) return root;
  }
  const rResource* item = resource_find(row.embedded);
  if (!item) return nullptr;
  row.from_builtin = true;
  // The flow is declared before the job that points to it, so the job is destroyed first and never
  // holds a dead flow.
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(item->data, item->size);
  if (!flow.Open()) return nullptr;
  cLoadSkin job(row.embedded, header, row.kind, row.subtype, &flow);
  return run_tool_load(job, int64_t(item->size), row.embedded, composer);
}

std::vector<rLibraryType> library_kinds() {
  std::vector<rLibraryType> kinds;
  // A kind's place in the result equals its row's index field, so moving a table row also
  // renumbers the kinds.
  for (const rCanvasToolRow& row : gCanvasTools)
    kinds.push_back({row.plural, canvas_tool_extension(row), canvas_tool_header(row)});
  return kinds;
}
