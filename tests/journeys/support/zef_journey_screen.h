// The X display as a journey sees it: the top-level windows the window manager lists
// (_NET_CLIENT_LIST), told apart by WM_CLASS and title, mapped or not, their frames with
// the manager's extents; the tray icons embedded in the tray host's panel; pop-up menus; and
// the screen's pixels, in which a control is found by its own picture.
//
// One connection of the test process serves every routine here; the driver refuses to run
// without a display (journey_display_check).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/journeys/support/zef_journey_files.h"

namespace zef_journey {

using tJourneyWindow = unsigned long;

// False, with a test failure, when no X display can be opened.
bool journey_display_check();

// The top-level client windows in the window manager's order.
std::vector<tJourneyWindow> client_windows();
// The class part of WM_CLASS ("Quellon-Pictavon"), the title (_NET_WM_NAME, else WM_NAME)
// and the process (_NET_WM_PID, 0 when unknown).
std::string window_class(tJourneyWindow window);
std::string window_title(tJourneyWindow window);
int32_t window_pid(tJourneyWindow window);
// The window's first _NET_WM_WINDOW_TYPE, without its prefix ("NORMAL", "DIALOG"); empty
// when it names none.
std::string window_type(tJourneyWindow window);
// The first client window of the class whose title holds `title` (any title when empty);
// 0 when there is none. Viewable or not.
tJourneyWindow find_window(std::string_view wm_class, std::string_view title = {});
// Mapped and viewable.
bool window_viewable(tJourneyWindow window);
// The client area on the root, and the frame around it (the window manager's
// _NET_FRAME_EXTENTS added); empty when the window is gone.
rJourneyRect window_client(tJourneyWindow window);
rJourneyRect window_frame(tJourneyWindow window);
// The window manager's active window (_NET_ACTIVE_WINDOW), 0 when none.
tJourneyWindow active_window();
// The window that has the keyboard focus on the server, 0 when none (PointerRoot, the
// root). A busy window manager may still name a window active for a moment after the
// focus left it.
tJourneyWindow input_focus();
// Asks the window manager to activate the window, as a pager does.
void activate_window(tJourneyWindow window);
// Asks for the window's client at the place and size (a configure request, which the window
// manager handles as the user's own move and resize).
void move_resize_window(tJourneyWindow window, rJourneyRect client);

// Viewable override-redirect windows of the class on the root: menus and pop-ups.
std::vector<tJourneyWindow> popup_windows(std::string_view wm_class);

// What the desktop's programs announce once they serve.
bool window_manager_up();    // _NET_SUPPORTING_WM_CHECK names a live window
bool compositor_up();        // _NET_WM_CM_S0 has an owner
bool tray_host_up();         // _NET_SYSTEM_TRAY_S0 has an owner
// The tray icon of the class: a viewable window of that class inside the tray host's panel
// (a client of class "trayer"); 0 when none is embedded.
tJourneyWindow tray_icon(std::string_view wm_class);

// The pixels of the screen (the root, as composited), or of a part of it.
rJourneyImage grab_screen();
rJourneyImage grab_rect(rJourneyRect rect);

// The pointer's picture as the server shows it now (XFixes), straight alpha.
rJourneyImage cursor_image();

// A picture from the tree's resources/ ("embedded/tool_line.png").
rJourneyImage resource_picture(const std::string& name);
// Where the picture is shown on the screen, matched pixel for pixel: each of its opaque
// pixels has its colour there (transparent and partly transparent ones match any colour,
// since they blend with what lies under them). Every place, left to right, top to bottom,
// inside `within` (the whole image when empty).
std::vector<rJourneyPoint> find_picture(const rJourneyImage& screen, const rJourneyImage& picture,
                                        rJourneyRect within = {});

// Writes the screen, or a part of it, for a person to look at (screenshot_path).
void save_screenshot(const std::string& name, rJourneyRect part = {});

}  // namespace zef_journey
