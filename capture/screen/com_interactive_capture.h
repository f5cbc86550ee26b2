// Interactive window capture: the user keeps working with the desktop while a red frame
// follows the window under the pointer; Enter captures the framed window, Escape gives up,
// whichever window has the keyboard focus.
//
//   gOverlayHeading = "Window or object";
//   interactive_pick_window(main_window, false);
//   if (gCaptureConfirmed) capture_window(gPickedWindow, false, &gPickedRect, 0, 0);
//
// interactive_pick_window shows an overlay over the monitor under the pointer: a frameless
// window above all others that bypasses the window manager and takes no input at all (every
// click goes through to the desktop), showing a picture with per-pixel alpha that holds the
// red frame and the instruction panel. Enter and Escape come from the keyboard-hook library
// (capture/hook/borvath.h), loaded by dlopen from its absolute path (hook_library_file());
// its key grab holds Return, KP_Enter and Escape while the overlay runs, and its post call
// sends WM_CAPTURE_CONFIRM or WM_CAPTURE_CANCEL to the overlay. The routine runs an event
// loop of its own until the overlay ends, so the program's windows and timers go on working
// meanwhile; after every batch of events the overlay is put on top again (WM_CAPTURE_TOPMOST).
// On its 50 ms tick it follows the pointer, and redraws when what it shows changed (the
// framed window, the monitor, the panel's corner) or its pixels were exposed.
//
// When the keys cannot be had (the library, one of its exports, or the grab: another
// program holds Return or Escape) no overlay is shown and the routine returns at once,
// unconfirmed. On every way out (confirm, cancel by key or by capture_overlay_post, an
// exception, a failed start) the grab is released before the overlay goes, and nothing is
// left behind. A second call while an overlay runs returns at once. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_x11.h"

class QWidget;
class cBitmap;
class cComplexText;
class cCustomDraw;
class cFontWinTT;
class cHitTest;
class cRendererSurface;

// Messages of the overlay.
enum : uint32_t {
  WM_CAPTURE_CANCEL = 1124,   // end without capture: the hook on Escape, the tray's cancel
  WM_CAPTURE_CONFIRM = 1125,  // end and capture the framed window: the hook on Enter
  WM_CAPTURE_TOPMOST = 1134,  // put the overlay on top again: the routine's loop
};

// The overlay while it exists (the tray offers its cancel only then), else 0.
extern tXWindow gOverlayWindow;
// The monitor the overlay covers.
extern rRectI gOverlayRect;
// The window framed last and its frame rectangle (the desktop's coordinates).
extern tXWindow gPickedWindow;
extern rRectI gPickedRect;
// The overlay ended with Enter.
extern bool gCaptureConfirmed;
// Heading of the instruction panel (mark-up), set by the caller.
extern std::string gOverlayHeading;
// The keyboard-hook library's file; empty (the default): libBorvath.so in the program
// folder. Tests point it at the build's copy.
extern std::string gHookLibraryFile;

// The file name the library is loaded from; a name that is not absolute (the program
// folder unknown) is never loaded.
std::string hook_library_file();

void interactive_pick_window(QWidget* owner, bool root_windows_only);
// An overlay routine runs.
bool overlay_active();
// Posts the message (WM_CAPTURE_CANCEL or WM_CAPTURE_CONFIRM) to the running overlay; false
// without one. UI thread.
bool capture_overlay_post(uint32_t message);
// The instruction panel stands at the bottom left (it jumps to the other corner when the
// pointer comes onto it).
bool overlay_panel_on_left();

// ---- the picture ----

// What one frame of the overlay shows.
struct rOverlayScene {
  int32_t width = 0, height = 0;  // the overlay's size
  rRectI frame{};                 // the red frame, in the overlay's coordinates
  bool show_panel = true;         // the setting instr_im
  std::string heading{};          // the panel's heading (mark-up)
};

// The painter of one overlay run: the buffer and renderer, the panel's font and
// instruction text (built on the first drawing with a panel), and the hit test that knows
// where the panel was drawn last.
class cOverlayPainter {
public:
  cOverlayPainter();
  ~cOverlayPainter();
  cOverlayPainter(const cOverlayPainter&) = delete;
  cOverlayPainter& operator=(const cOverlayPainter&) = delete;

  // Draws the picture: transparent (alpha 0) everywhere but on the frame (red, 2 wide) and
  // on the panel at its bottom corner. Answers the painter's buffer of that size, kept until
  // the next drawing, or null when it cannot be had.
  cBitmap* Draw(const rOverlayScene& scene);
  // Whether the point (the overlay's coordinates) lies on the panel drawn last.
  bool OnPanel(int32_t x, int32_t y) const;
  // Forgets where the panel was drawn.
  void ClearHit();
  // The panel's box drawn last (x1 > x2 when none was drawn).
  rRectD LastPanel() const { return mLastPanel; }

  bool panel_on_left = false;

private:
  void DrawPanel(cRendererSurface& rs, const rOverlayScene& scene);

  std::unique_ptr<cCustomDraw> mDraw;
  std::unique_ptr<cHitTest> mHit;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<cComplexText> mText;
  bool mTextTried = false;
  rRectD mLastPanel{};
};
