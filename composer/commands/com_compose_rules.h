// The composer window's rules that need no window: the file-name status, where a key of
// the window's key preview goes, the tool Escape switches to, the width a dock panel takes
// when its selector shows it, and the tool-bar and dock layout file.
//
//   rFileNameCaption c = file_name_caption(gCaptureFileName, gCaptureModified);  // "[ *New Composition ]", bold
//   rComposeKey k = compose_key_route(Qt::Key_Left, false, canvas_focused);     // 'q' to the canvas
//   int32_t w = selector_width(panels, 2);                                      // the width to give panel 2
//
// Pure routines; the layout file is read and written here, its bytes kept by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---- the file-name status ----

struct rFileNameCaption {
  std::string caption;
  bool bold = false;
};
// "[ *" + path + " ]" bold, "[ " + path + " ]", "[ *New Composition ]" bold or
// "[ New Composition ]". The tools designer names its new documents by kind (untitled).
rFileNameCaption file_name_caption(std::string_view file_name, bool modified);
rFileNameCaption file_name_caption(std::string_view file_name, bool modified, std::string_view untitled);
// The caption as it fits width (measure gives a text's width): whole when it fits; else the
// path loses its folders from the start ("[ *.../folder/name.Screenshot ]"), never the "*"
// or the file name, which stay even when they alone are wider.
std::string file_name_caption_fit(std::string_view file_name, bool modified, int32_t width,
                                  const std::function<int32_t(std::string_view text)>& measure);

// ---- the key preview ----

enum eComposeKeyAction : uint8_t {
  KEY_PASS = 0,      // the key goes on unchanged
  KEY_ESCAPE,        // the selection or the tool (escape_next_mode); swallowed
  KEY_CANVAS,        // code to the canvas (a letter of its own keys)
  KEY_PANE,          // code to the focused thumbnail pane, when one is
  KEY_SWALLOW,       // nothing happens (Delete without the canvas's focus)
  KEY_HELP,          // F1
  KEY_SAVE_IMAGE,    // F2
  KEY_SEND_ALL,      // F3
};

struct rComposeKey {
  uint8_t action = KEY_PASS;
  int32_t code = 0;  // the browser's code ('q', 'd', 32 ...); the canvas takes it upper-cased
  bool operator==(const rComposeKey&) const = default;
};
// qt_key: the Qt key; keypad: it came from the numeric keypad; canvas_focused: the canvas
// has the keyboard focus.
rComposeKey compose_key_route(int32_t qt_key, bool keypad, bool canvas_focused);

// Escape without a selection: in the output view pan becomes zoom and any other mode pan;
// outside it edit becomes pan and any other mode edit.
int32_t escape_next_mode(int32_t mode, bool output_view);

// ---- the panel selectors ----

// One panel of a selector group as the rule sees it, in the group's order.
struct rSelectorPanel {
  bool visible = false;
  int32_t dock = 0;    // the dock (area) it sits in
  int32_t width = 0;
};
// The width the panel at index takes when its selector shows it: -1 (keep its own) while
// it is visible; else the width of the last other visible panel of its dock whose width is
// above 0, or -1 when none.
int32_t selector_width(const std::vector<rSelectorPanel>& panels, size_t index);

// ---- the layout file ----

// The layout file's name in the data folder.
inline constexpr const char* cnComposeLayoutFile = "Quellon-Pictavon.ini";
// The version written with the state; a file of another version is ignored.
inline constexpr int32_t cnComposeLayoutVersion = 1;
// Writes the window state bytes with the version, through a temporary file renamed over
// the file; false when it could not be written (the old file stays).
bool compose_layout_write(const std::string& file, std::string_view state);
// The state bytes of a well-formed file of this version; false (state empty) for a missing,
// broken or foreign file.
bool compose_layout_read(const std::string& file, std::string& state);

