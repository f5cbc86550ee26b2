// What the controls and dialogs take from the program's shell, which fills it at start-up:
// the title, the version and web site, whether the program is closing, the main window, the help-centre folder, and
// bringing a window to the front.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/zef_platform_x11.h"

class QWidget;

// The application title (edition and version), the default caption of dialogs; system
// code page. Set when the main window is made.
extern std::string gAppTitle;

// The program's version and the one web site of ours: the update check, the help centre
// and the consent text all point there.
#define ZEF_PROGRAM_VERSION "3.20"
inline constexpr const char* cnProgramVersion = ZEF_PROGRAM_VERSION;
// The release stamp: every setup program carries it in its bytes, and the update check reads
// the version of a downloaded setup program from it (the signed bytes say which release
// they are, whatever the update information claims).
inline constexpr char cnReleaseStamp[] = "\x01ZEF-RELEASE:" ZEF_PROGRAM_VERSION "\x01";
inline constexpr const char* cnProductSite = "https://pictavon.example.org";
// The news page the help centre's support text links to.
inline constexpr const char* cnProductNewsPage = "https://news.example.org/pictavon";
// The update information document and the help centre's proxy document on it.
inline std::string update_information_address() { return std::string(cnProductSite) + "/Quellon-Pictavon.update"; }
inline std::string help_proxy_address() { return std::string(cnProductSite) + "/Quellon-Pictavon.proxy"; }
// False until the main window's close query decides that the program exits.
extern std::atomic<bool> gAppClosing;
// The help-centre folder: the data folder followed by "HelpCentre/" (file-name bytes).
extern std::string gHelpCentreFolder;

// ---- the request tick's wake-up ----
//
// The tray program's request tick runs only while a request waits for it; whoever raises a
// request wakes it. The program installs the wake-up at start (it must be callable from any
// thread: a check's thread raises its flag there); without one nothing happens.
//
//   request_tick_wake_set([timer] { ...start the tick's timer on the UI thread... });
//   gOpenComposerRequest = true;   // wakes the tick

void request_tick_wake_set(std::function<void()> wake);
void request_tick_wake();

// A request for the tick: read and written as the value it holds, from any thread; writing
// anything but the empty value wakes the tick.
template <typename T>
class tTickRequest {
public:
  constexpr tTickRequest(T value = T{}) : mValue(value) {}
  tTickRequest(const tTickRequest&) = delete;
  tTickRequest& operator=(const tTickRequest&) = delete;
  tTickRequest& operator=(T value) {
    mValue.store(value);
    if (value != T{}) request_tick_wake();
    return *this;
  }
  operator T() const { return mValue.load(); }
  T load() const { return mValue.load(); }

private:
  std::atomic<T> mValue;
};

// Raised while a start-up step runs and while a modal window of the tray is open: no
// composer is opened meanwhile. UI thread.
extern int32_t gShellBusy;
// Raised by every pop-up menu of the program while it is shown (menu_popup_track): the
// capture key does nothing meanwhile. UI thread.
extern int32_t gMenuPopupActive;
// Asks the request tick to open the Image Composer. UI thread.
extern tTickRequest<bool> gOpenComposerRequest;

// Raises gShellBusy for its lifetime.
class cShellBusy {
public:
  cShellBusy() { ++gShellBusy; }
  ~cShellBusy() { --gShellBusy; }
  cShellBusy(const cShellBusy&) = delete;
  cShellBusy& operator=(const cShellBusy&) = delete;
};

// The program's main window (the tray window, or the designer's main window); null until
// the shell sets it and after it is gone.
void main_window_set(QWidget* window);
QWidget* main_window();

// Brings the window to the front: shown, restored when minimised, raised and activated; on
// an X display through the window manager, as a pager asks (_NET_ACTIVE_WINDOW), so focus
// stealing prevention lets it pass. True when it is the active window afterwards.
bool force_foreground_window(QWidget* window);
// The same for a window of any program by its X window id.
bool force_foreground_window(tXWindow window);
// Shows a window made now and activates it once it is on the screen: at once when it is
// there already, else when its map is handled, and then only while no other program's window
// became the active one since the show. On a busy machine that map can be handled long
// after the show; an activation then would take the keyboard from a window the user opened
// meanwhile.
void show_new_window_active(QWidget* window);
// After a modal window ends: when Qt has no window with the focus while the server has the
// keyboard focus on a shown window of the program, that window is told so again, and takes
// keys. Qt hands a window's focus, when it comes while a modal window blocks it, on to the
// modal window; one the program closes before the window manager showed it (a job's box
// after a quick job) never takes it, and the server sends no second notice. True when a
// window was told.
bool focus_follow_server();
