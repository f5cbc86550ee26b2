// The designer window's import of a library item into the open tool (TFormDesigner's
// ImportLibraryItem and its starts, bodies in com_designer_import.cpp): the item loaded in the
// caller's thread, a working copy of the document made under its root's lock, the mode from
// the rules (designer/model/com_designer_import.h) or from the choice pop-up at the cursor,
// the merge, and the merged copy put in the document's place through the document slot, so
// that a render pass still drawing the old root keeps it until it lets go. Every failure
// leaves the document as it was: an item that does not load, or whose copies cannot be made,
// shows "Import Failure"; a merge that would give two entries of one name in one list shows
// "Cannot Import" with the name; a choice dismissed does nothing.
//
// Its starts are the library pane's thumbnails: a double click imports the current item at
// once (ImportCurrentLibraryItem), a drop on the canvas panel 100 ms later, once the drag has
// ended (DropLibraryItem).
//
// UI thread only.
#pragma once

#include <functional>
#include <string>

#include "designer/model/com_designer_import.h"

// The keys the import reads when it starts (Shift and Ctrl held); the desktop's, unless a
// test puts its own (none: the desktop's again).
void import_keys_reader_set(std::function<rImportKeys()> reader);
rImportKeys import_keys_now();

// The texts of the import's boxes.
std::string import_failure_text(const std::string& caption, const std::string& reason);
std::string import_duplicate_text(const std::string& name, const std::string& reason);
