// A desktop for the capture tests on a real X display (Xvfb): a window manager and a
// compositing manager started by the test and ended by it, and plain X windows of known
// colours, shapes and transparency, made directly with Xlib as another program would.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/zef_base_text.h"
#include "tests/journeys/support/zef_journey_desktop.h"
#include "tests/journeys/support/zef_journey_screen.h"

class cBitmap;

namespace zef_test {

// A program of the desktop (openbox, xcompmgr) started for the test and ended by its id
// when the object goes (the journeys' process). Usable() is false when the program is not
// installed or did not come up (the test then skips).
class cDesktopProgram {
public:
  // ready: what the program has done once it is up, asked every 20 ms for up to 5 s.
  cDesktopProgram(const char* program, std::vector<std::string> arguments, bool (*ready)());
  bool Usable() const { return mUsable; }

private:
  zef_journey::cJourneyProcess mProcess;
  bool mUsable = false;
};

// A display is named and the capture routines reach it.
bool desktop_display_usable();
// openbox, started once for the test program and ended with it; not usable (the test then
// skips) without openbox.
const cDesktopProgram* desktop_openbox();
// Writes the picture as a PNG where a person can look at it: ZEF_SCREENSHOT_DIR (ctest sets
// it), else the temporary folder.
void save_screenshot(const char* name, cBitmap* bitmap);

// A window manager runs (_NET_SUPPORTING_WM_CHECK names a live window); a compositing
// manager runs (it owns _NET_WM_CM_S0).
using zef_journey::window_manager_up;
inline bool compositing_up() { return zef_journey::compositor_up(); }
inline bool compositing_down() { return !zef_journey::compositor_up(); }

struct rTestWindowOptions {
  int32_t left = 100, top = 100, width = 200, height = 150;
  uint32_t color = 0xFF0000;  // 0xAARRGGBB with alpha only for ARGB windows
  bool argb = false;          // a 32-bit window whose pixels carry alpha (premultiplied)
  rRectI hole{};              // a rectangle cut out of the window's shape (client coordinates)
  const char* title = "Capture target";
  rRectI child{};             // a child window in black (client coordinates); none when empty
  bool keys = false;          // receives key presses (KeysReceived counts them)
};

// A top-level window of another "program" on its own connection; mapped, under a window
// manager framed (WM_STATE set), and at the asked size with its frame at the asked place
// before the constructor returns (else not Ready()).
class cTestWindow {
public:
  explicit cTestWindow(const rTestWindowOptions& options);
  ~cTestWindow();
  cTestWindow(const cTestWindow&) = delete;
  cTestWindow& operator=(const cTestWindow&) = delete;
  bool Ready() const { return mReady; }
  uint32_t Id() const { return uint32_t(mWindow); }
  uint32_t ChildId() const { return uint32_t(mChild); }
  // Presses of the key (a keysym) the window or its child received so far.
  int32_t KeysReceived(unsigned long keysym);

private:
  bool HasGeometry(const rTestWindowOptions& options);

  Display* mDisplay = nullptr;
  Window mWindow = 0;
  Window mChild = 0;
  std::vector<unsigned long> mKeys;
  bool mReady = false;
};

// Lets the window manager and the compositing manager catch up.
void desktop_settle(int32_t ms = 300);

}  // namespace zef_test
