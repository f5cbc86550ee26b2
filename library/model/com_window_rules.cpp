/*
 * Maps window state to captions, key codes and a small text file. key_route only names an action
 * and a code; carrying it out is left to the caller. The layout file has three lines in fixed
 * order, heading, version and base64 state, and window_layout_write and window_layout_read must
 * keep to the same form, since the reader checks each line by its position.
 */
#include "library/model/com_window_rules.h"

#include <Qt>

#include <vector>

#include "framework/core/zef_base64.h"
#include "framework/system/zef_platform_file.h"

namespace {

constexpr const char* cnLayoutHeading = "[Quellon-Pictavon]";
constexpr const char* cnLayoutVersionKey = "version=";
constexpr const char* cnLayoutStateKey = "state=";
// A tool-bar and dock state is a few kilobytes; anything far larger is no layout file.
constexpr int64_t cnLayoutMaxBytes = 1 << 20;

// One key line of the file: the text after the key, or false when the line is not it.
bool layout_value(std::string_view line, std::string_view key, std::string_view& value) {
  if (line.substr(0, key.size()) != key) return false;
  value = line.substr(key.size());
  return true;
}

}  // namespace

rFileNameCaption file_name_caption(std::string_view file_name, bool modified, std::string_view untitled) {
  const std::string shown(file_name.empty() ? untitled : file_name);
  return {std::string(modified ? "[ *" : "[ ") + shown + " ]", modified};
}

rKeyRoute key_route(int32_t qt_key, bool keypad, bool canvas_focused) {
  switch (qt_key) {
    case Qt::Key_Escape: return {KEY_ESCAPE, 0};
    case Qt::Key_Space: return {KEY_PANE, ' '};
    case Qt::Key_PageUp: return {KEY_PANE, 'd'};
    case Qt::Key_PageDown: return {KEY_PANE, 'c'};
    case Qt::Key_End: return {KEY_PANE, 'z'};
    case Qt::Key_Home: return {KEY_PANE, 'a'};
    case Qt::Key_Left: return {uint8_t(canvas_focused ? KEY_CANVAS : KEY_PANE), 'q'};
    case Qt::Key_Up: return {uint8_t(canvas_focused ? KEY_CANVAS : KEY_PANE), 'w'};
    case Qt::Key_Right: return {uint8_t(canvas_focused ? KEY_CANVAS : KEY_PANE), 'e'};
    case Qt::Key_Down: return {uint8_t(canvas_focused ? KEY_CANVAS : KEY_PANE), 's'};
    // Delete and Page Up share the code 'd' and are told apart by the action alone, so a receiver
    // must look at the action first.
    case Qt::Key_Delete: return canvas_focused ? rKeyRoute{KEY_CANVAS, 'd'} : rKeyRoute{KEY_SWALLOW, 0};
    // Only the keypad's *, + and - are commands; the same characters from the main keys pass on,
    // so they can still be typed.
    case Qt::Key_Asterisk: return keypad ? rKeyRoute{KEY_PANE, '*'} : rKeyRoute{};
    case Qt::Key_Plus: return keypad ? rKeyRoute{KEY_PANE, '+'} : rKeyRoute{};
    case Qt::Key_Minus: return keypad ? rKeyRoute{KEY_PANE, '-'} : rKeyRoute{};
    case Qt::Key_F1: return {KEY_HELP, 0};
    case Qt::Key_F2: return {KEY_SAVE_IMAGE, 0};
    case Qt::Key_F3: return {KEY_SEND_ALL, 0};
    default: return {};
  }
}

bool window_layout_write(const std::string& file, std::string_view state) {
  std::string text = std::string(cnLayoutHeading) + "\n" + cnLayoutVersionKey +
                     std::to_string(cnWindowLayoutVersion) + "\n" + cnLayoutStateKey +
                     base64_encode(state.data(), int64_t(state.size())) + "\n";
  return file_write_whole(file, text);
}

bool window_layout_read(const std::string& file, std::string& state) {
  // Cleared first and assigned only after the last check, so every failing path leaves the state
  // empty.
  state.clear();
  std::string bytes;
  if (!file_read_whole(file, bytes, cnLayoutMaxBytes)) return false;
  std::vector<std::string_view> lines;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without this break a last line lacking its newline would loop forever: npos + 1 wraps to 0
    // and remove_prefix would take nothing away.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::string_view version, encoded;
  // The version is compared as text, so "01" does not match 1. Lines after the third are ignored.
  if (lines.size() < 3 || lines[0] != cnLayoutHeading || !layout_value(lines[1], cnLayoutVersionKey, version) ||
      version != std::to_string(cnWindowLayoutVersion) || !layout_value(lines[2], cnLayoutStateKey, encoded) ||
      encoded.empty())
    return false;
  // The buffer is sized for the most the text can decode to, then cut to the size actually
  // decoded.
  std::string decoded(size_t(base64_decoded_max(int64_t(encoded.size()))), '\0');
  int64_t size = 0;
  if (!base64_decode(encoded, decoded.data(), int64_t(decoded.size()), size) || size <= 0) return false;
  decoded.resize(size_t(size));
  state = std::move(decoded);
  return true;
}
