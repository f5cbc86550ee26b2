// The program's key-name table: the keys the capture key may be, named for the user by their
// system virtual-key numbers, in the order the capture-key options list them (F1..F12,
// A..Z, 0..9, the number pad, then the named keys; 80 in all). One table serves the
// capture-key options, the empty canvas's hint and the tray.
//
//   std::string text;
//   if (!virtual_key_describe(capture_hot_key(*gCaptureCommons), text)) text = "No Virtual Key";
//
// The table is filled on its first use, which the program makes at start-up; it is only
// read after that, so any thread may read it.
#pragma once

#include <string>

#include "controls/widgets/qln_menus.h"

struct rCaptureCommons;

inline constexpr int32_t cnVirtualKeyCount = 80;

cVirtualKeys& virtual_keys();
// The settings' capture key (code, the four modifiers, the active flag, the id).
rHotKey capture_hot_key(const rCaptureCommons& commons);
// The key as cHotKeys::Describe writes it ("Alt+Ctrl+F9"); false, text empty, when its code
// is not in the table.
bool virtual_key_describe(const rHotKey& key, std::string& text);
