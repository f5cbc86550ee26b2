// The rules of the designer's import of a library item into the open tool: which mode the
// item merges in, and the merge itself, as plain functions over two roots (the document's
// working copy and the loaded item). The window's flow (designer/window/com_designer_import.h)
// loads the item, makes the working copy, asks when the rules leave the mode open, and puts
// the merged copy in the document's place only when the merge answered IMPORT_MERGED.
//
//   rImportPlan plan = import_mode(*working, *item, {.shift = shift, .ctrl = ctrl});
//   if (plan.mode == IMPORT_ASK) plan.mode = ...the user's choice...;
//   rImportResult merged = import_merge(*working, *item, plan);
//   if (merged.outcome == IMPORT_DUPLICATE) ...refuse, naming merged.name...
//
// Modes: 1 inserts the item's entries at the bottom of the drawing (before everything the
// list holds), 3 appends them on top (at its end), both skipping a named entry whose name the
// list holds already; 2 replaces: the part between two "marker_" variables, the document's
// groups of the item groups' roles (what stands around an item group goes with it), or, for an
// item that is no set of elements, whole lists. Names are compared as upper_trimmed keys,
// through a set, so an item of many entries merges in linear time.
//
// The merge copies what it takes (deep copies through the entries' text), so the item stays
// whole, except in the whole-list mode, where the item's list itself moves into the document
// and the item gets an empty one. The caller holds neither root's lock: both are its own.
#pragma once

#include <cstdint>
#include <string>

class rSkinSingleRoot;
struct rDrawEntry;

// The item an import takes: its file, its name for messages and the header line of its
// library's files.
struct rImportItem {
  std::string file;
  std::string caption;
  std::string header;
};

enum eImportMode : uint8_t { IMPORT_ASK = 0, IMPORT_INSERT = 1, IMPORT_REPLACE = 2, IMPORT_APPEND = 3 };

// The keys held when the import starts.
struct rImportKeys {
  bool shift = false;  // whole lists, without asking
  bool ctrl = false;   // markers ignored
};

// The two "marker_" variables of the item and the document's two of the same names, in the
// list of that id; entries of the two roots the plan was made for.
struct rImportMarkers {
  uint8_t list_id = 0;
  rDrawEntry* item_first = nullptr;
  rDrawEntry* item_second = nullptr;
  rDrawEntry* target_first = nullptr;
  rDrawEntry* target_second = nullptr;
};

struct rImportPlan {
  uint8_t mode = IMPORT_ASK;
  // The item merges as a set of elements (its IsElements; off under Shift).
  bool elements = false;
  // The marker replacement of mode 2 (list_id 0: none).
  rImportMarkers markers;
  bool HasMarkers() const { return markers.list_id != 0; }
};

// The mode the rules give: Shift replaces whole lists; else the item's first list that is not
// empty meeting an empty list of its id in the document gives mode 2, and so do markers of an
// elements item without Ctrl (the item's first list with two variables named "marker_...",
// the document's list of that id holding variables of both names, at its top level, the
// second after the first); else the mode stays IMPORT_ASK.
rImportPlan import_mode(rSkinSingleRoot& document, rSkinSingleRoot& item, const rImportKeys& keys);

enum eImportOutcome : uint8_t {
  IMPORT_NOTHING = 0,    // no mode, or a copy that could not be made: the document may be half merged
  IMPORT_MERGED = 1,     // merged, every top-level name unique in each list
  IMPORT_DUPLICATE = 2,  // merged, but two entries of one list share a name: not to be kept
};

struct rImportResult {
  uint8_t outcome = IMPORT_NOTHING;
  // IMPORT_DUPLICATE: the name as the later entry writes it (trimmed).
  std::string name;
  // IMPORT_NOTHING after a failed copy: its reading errors, when it had any.
  std::string message;
};

// Merges the item into the document by the plan's mode (1 to 3), then checks the names.
// Anything but IMPORT_MERGED leaves the document not to be used.
rImportResult import_merge(rSkinSingleRoot& document, rSkinSingleRoot& item, const rImportPlan& plan);

// The first name that two different entries of one list share at its top level (non-empty
// upper_trimmed keys), as the later entry writes it, trimmed; empty when every name is unique.
std::string import_duplicate_name(rSkinSingleRoot& document);
