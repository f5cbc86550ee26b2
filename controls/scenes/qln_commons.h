// Window placement and small window services shared by every window of the programs:
// monitors, placing a window on its monitor with fixed margins or relative to its owner,
// the folder dialog, synthetic key strokes and the help viewer's window type.
//
// The placement rules are pure routines over a list of monitors (the *_in forms), which the
// tests drive with any layout; the plain forms read the monitors from the desktop
// (QGuiApplication::screens(), primary first) and move or size a window. Coordinates are
// the desktop's; a window's size includes its frame.
//
//   window_move_onscreen(dialog, -1, -1);               // centred on the screen
//   window_place_relative(dialog, owner, PLACE_CENTER); // centred on its owner
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zef_platform_keys.h"

class QDialog;
class QWidget;

struct rScreenPoint {
  int32_t x = 0, y = 0;
};

struct rScreenRect {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// The desktop: its monitors in the platform's order, and the size of the screen (the
// primary monitor), which stands in where no monitor holds a point.
struct rMonitorLayout {
  std::vector<rScreenRect> monitors;
  int32_t screen_width = 0, screen_height = 0;
};

// The desktop now; empty without an application object.
rMonitorLayout monitors_current();

// The first monitor whose area [left, left + width) x [top, top + height) holds the point
// gives the area, and the point becomes relative to its top-left corner; with none, the
// area is (0, 0, screen width, screen height) and the point stays. True when a monitor held it.
bool monitor_at_point_in(const rMonitorLayout& layout, rScreenPoint& point, rScreenRect& area);
bool monitor_at_point(rScreenPoint& point, rScreenRect& area);
// The same for the cursor's position.
bool monitor_at_cursor(rScreenPoint& point, rScreenRect& area);

// Modes of window_place_relative.
enum : int32_t {
  PLACE_CENTER = 1,
  PLACE_BOTTOM_LEFT = 2,
  PLACE_TOP_LEFT = 3,
  PLACE_BOTTOM_RIGHT = 4,
  PLACE_TOP_RIGHT = 5,
};

// Where a window goes relative to its owner (the owner's rectangle) or, without one, to the
// monitor holding the window's top-left corner: centred, or 20 pixels in from a corner.
// Any other mode leaves the window where it is.
rScreenPoint window_place_relative_in(const rMonitorLayout& layout, const rScreenRect& window,
                                      const rScreenRect* owner, int32_t mode);
// Where a window of that size asked to go to (left, top) goes: kept 10 pixels inside its
// monitor's right edge and 35 above its bottom, and at least 1 from the desktop's left and
// top; (-1, -1) centres it on the screen.
rScreenPoint window_move_onscreen_in(const rMonitorLayout& layout, int32_t width, int32_t height, int32_t left,
                                     int32_t top);
// The size a window gets: -1 keeps its width or height; at most its monitor's size less
// 10 x 35 (the monitor holding its top-left corner, raised to 0).
rScreenRect window_size_onscreen_in(const rMonitorLayout& layout, const rScreenRect& window, int32_t width,
                                    int32_t height);

// Where a window goes that names no place of its own: centred on its owner when the owner is
// shown and larger than the window both ways, else centred on the monitor holding the
// pointer (the screen where none does). Over the owner it is kept on screen as
// window_move_onscreen_in keeps a window.
rScreenPoint window_place_default_in(const rMonitorLayout& layout, const rScreenRect& window,
                                     const rScreenRect* visible_owner, rScreenPoint pointer);

// Where a window goes back to from a stored placement: the frame's outer rectangle
// (left, top, width, height) and its client size. The frame lands on the monitor that holds
// most of the stored frame, whole when it fits; the client is the stored one, no larger than
// that monitor leaves room for beside the frame. A placement unset, off every monitor or with
// a client below 1 pixel gives the designed client size centred on the screen (stored says
// which of the two happened).
struct rRestoredPlace {
  int32_t left = 0, top = 0;                   // the frame's top-left corner
  int32_t client_width = 0, client_height = 0;  // the window's own size
  bool stored = false;
};
struct rStoredPlace {
  int32_t x = -1, y = -1, w = -1, h = -1;  // the frame
  int32_t cw = -1, ch = -1;                // the client
};
rRestoredPlace window_restore_in(const rMonitorLayout& layout, const rStoredPlace& stored, int32_t designed_width,
                                 int32_t designed_height);

// The same on windows; a null window changes nothing.
void window_place_relative(QWidget* window, QWidget* owner, int32_t mode);
void window_move_onscreen(QWidget* window, int32_t left, int32_t top);
// window_place_default_in with the owner's window when it is shown, and the pointer.
void window_place_default(QWidget* window, QWidget* owner);
void window_size_onscreen(QWidget* window, int32_t width, int32_t height);

inline bool is_assigned(const void* pointer) { return pointer != nullptr; }

// Where a file or folder dialog starts: the folder when it exists, else its nearest existing
// parent, else (empty, relative or nothing left) the home folder; never the working folder,
// which is the program's. A start of a save dialog that names a file keeps its name:
// file_dialog_start_file.
std::string file_dialog_start_folder(std::string_view folder);
std::string file_dialog_start_file(std::string_view file);

// The folder dialog (owned by the main window when there is one) with the title (system
// code page), starting on initial_folder when given; the new-folder button only when
// asked. folder becomes the chosen folder, empty when cancelled. Folders are file-name
// bytes.
void browse_for_folder(std::string_view title, std::string_view initial_folder, bool new_folder_button,
                       std::string& folder);
// The folder dialog while one is open, else null: the main window rejects it when the
// program must close its modal windows.
extern QDialog* gFolderDialogWindow;

// Shift state of send_key_stroke.
enum : uint8_t {
  KEY_SHIFT = 1,
  KEY_ALT = 2,
  KEY_CTRL = 4,
};

// The events of a stroke: the modifiers pressed in the order Ctrl, Shift, Alt, the key
// pressed and released, the modifiers released in reverse order.
std::vector<rKeyEvent> key_stroke_events(uint8_t virtual_key, uint8_t shift_state);
// Sends that stroke to the window with the keyboard focus. On X the key code says which
// key it is, so extended has nothing to add. False when it could not be sent.
bool send_key_stroke(uint8_t virtual_key, uint8_t shift_state, bool extended);

// The help viewer's window type: its name ("quellon-help" until the program sets its own)
// and whether it was registered.
extern std::string gHelpWindowType;
extern bool gHelpWindowRegistered;
// Where the help window goes on a desktop of that size: 700 pixels wide, two thirds of
// its height, centred.
rScreenRect help_window_rect(int32_t desktop_width, int32_t desktop_height);
// Registers the help window type and gives the suffix ">" + type name for help paths.
// There is no help viewer here: the suffix stays empty and nothing is registered.
void help_window_register(std::string& suffix);
