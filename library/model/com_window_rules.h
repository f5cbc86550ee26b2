// The editor windows' rules that need no window, one for the composer and the tools
// designer: the file-name status, where a key of the window's key preview goes, the length
// of the "Reopen" list, and the tool-bar and dock layout file.
//
//   rFileNameCaption c = file_name_caption(file, modified, "New Composition");  // "[ *New Composition ]", bold
//   rKeyRoute k = key_route(Qt::Key_Left, false, canvas_focused);              // 'q' to the canvas
//   window_layout_write(data_folder() + layout_file, window_state);
//
// Pure routines; the layout file is read and written here, its bytes kept by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---- the file-name status ----

struct rFileNameCaption {
  std::string caption;
  bool bold = false;
};
// "[ *" + path + " ]" bold, "[ " + path + " ]", "[ *" + untitled + " ]" bold or
// "[ " + untitled + " ]": each editor names its new documents (untitled).
rFileNameCaption file_name_caption(std::string_view file_name, bool modified, std::string_view untitled);

// ---- the key preview ----

enum eKeyRouteAction : uint8_t {
  KEY_PASS = 0,      // the key goes on unchanged
  KEY_ESCAPE,        // the selection or the tool; swallowed
  KEY_CANVAS,        // code to the canvas (a letter of its own keys)
  KEY_PANE,          // code to the focused thumbnail pane, when one is
  KEY_SWALLOW,       // nothing happens (Delete without the canvas's focus)
  KEY_HELP,          // F1
  KEY_SAVE_IMAGE,    // F2
  KEY_SEND_ALL,      // F3
};

struct rKeyRoute {
  uint8_t action = KEY_PASS;
  int32_t code = 0;  // the browser's code ('q', 'd', 32 ...); the canvas takes it upper-cased
  bool operator==(const rKeyRoute&) const = default;
};
// qt_key: the Qt key; keypad: it came from the numeric keypad; canvas_focused: the canvas
// has the keyboard focus.
rKeyRoute key_route(int32_t qt_key, bool keypad, bool canvas_focused);

// ---- the "Reopen" list: newest first, at most cnReopenCount names, no name twice ----

inline constexpr int32_t cnReopenCount = 10;

// ---- the layout file ----

// The version written with the state; a file of another version is ignored.
inline constexpr int32_t cnWindowLayoutVersion = 1;
// Writes the window state bytes with the version, through a temporary file renamed over
// the file; false when it could not be written (the old file stays).
bool window_layout_write(const std::string& file, std::string_view state);
// The state bytes of a well-formed file of this version; false (state empty) for a missing,
// broken or foreign file.
bool window_layout_read(const std::string& file, std::string& state);
