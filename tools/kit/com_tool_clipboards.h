// The program-wide clipboards of one shadow and one numbering badge, shared by every tool
// and shadow dialog: "Copy Shadow" in one dialog enables "Paste Shadow" in the next one that
// opens. Empty (null) at start; each copy replaces the one before.
//
//   shadow_clipboard_copy(*working.text_shadow);
//   if (shadow_clipboard_paste(*working.arrow_shadow, true)) ...   // reload the group
//
// UI thread only.
#pragma once

#include <memory>

#include "capture/records/com_numbering_attr.h"
#include "capture/records/com_shadow_attr.h"

extern std::unique_ptr<rShadowAttr> gShadowClipboard;
extern std::unique_ptr<rTNumbering> gNumberingClipboard;

// Replaces the held shadow with a copy of the given one.
void shadow_clipboard_copy(const rShadowAttr& shadow);
// Copies the held shadow into target; with as_drop the target becomes a drop shadow
// whatever the held one is (a line's shadow has no zoom). False, changing nothing, while
// the clipboard is empty.
bool shadow_clipboard_paste(rShadowAttr& target, bool as_drop);

// Replaces the held numbering with a deep copy of the given one (gradient, badge with its
// gradients and shadow, text shadow).
void numbering_clipboard_copy(const rTNumbering& numbering);
// Deep-copies the held numbering into target; false, changing nothing, while empty.
bool numbering_clipboard_paste(rTNumbering& target);
