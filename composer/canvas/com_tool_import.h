// A tool file dropped on the canvas becomes a composition entry: the file is loaded by its
// kind (the extension), laid out by its kind's view, and appended to the composition with
// the view and root, placed around the drop point.
//
//   rToolImport import{.file = item, .x = scene_x, .y = scene_y, .number = next_number};
//   rToolImportResult done = tool_import_dropped(*gCapture, import);
//   if (done.result == TOOL_IMPORT_FAILED) box("Import Failure", tool_import_failure_text(item, done.error));
//
// Placement by kind: a callout's body is centred on the drop point and its target lies at
// the drop point plus the tool's own pointer offset; a text, a shape, an ellipse, a
// rectangle and a magnifier lens are centred on it; a line keeps its own direction and
// length, centred on it. Tool files are outside input: an entry is added only when its
// boxes are finite and lie within cnPlacementLimit of the origin, else the import fails.
// The composition is edited only under gCaptureLock; the caller rebuilds and re-renders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class cCapture;
class cWorker;
struct rCapEntry;

// Tool files above this many bytes load behind the composer's progress box.
inline constexpr int64_t cnToolImportInlineBytes = 500000;

struct rToolImport {
  std::string file;
  double x = 0, y = 0;  // the drop point in composition coordinates
  int32_t number = 1;   // the next automatic number, for a callout
  // Runs a large file's load job behind the progress box with the text; null: inline.
  std::function<void(cWorker& job, const std::string& text)> run_behind_box;
};

enum eToolImport : uint8_t {
  TOOL_IMPORT_IGNORED = 0,  // empty, missing, or no tool kind's extension: nothing to say
  TOOL_IMPORT_ADDED,        // the entry was appended
  TOOL_IMPORT_FAILED,       // not loaded, not laid out, or out of bounds: "Import Failure"
  TOOL_IMPORT_CANCELLED,    // the user cancelled the load: nothing to say
};

struct rToolImportResult {
  eToolImport result = TOOL_IMPORT_IGNORED;
  int32_t kind = 0;            // 1 to 7 once the extension matched
  rCapEntry* entry = nullptr;  // the entry added
  std::string error;           // the load job's message, when it gave one
};

// The kind (1 to 7) whose extension the file has (letter case and blanks ignored); 0 for none.
int32_t tool_import_kind(const std::string& file);
rToolImportResult tool_import_dropped(cCapture& capture, const rToolImport& import);
// The text of "Import Failure".
std::string tool_import_failure_text(const std::string& file, const std::string& error);
