// The X display as the capture routines see it: screen pixels, monitors, the pointer, the
// windows of other programs (their frames, titles, stacking and activation), the
// compositing manager's window pixmaps, the plain windows the capture shows itself (the
// backdrop) and shaped windows.
//
//   std::unique_ptr<cBitmap, rBitmapRelease> shot(x11_grab_rect({.y1 = 0, .x1 = 0, .x2 = 640, .y2 = 480}));
//   tXWindow active = x11_foreground_window();
//   rRectI frame;
//   if (active && x11_frame_bounds(active, frame)) ...
//
// Coordinates are the root window's. Windows are X window ids (0: none); a window of
// another program may vanish at any moment, and every routine then reports failure: an X
// error met by a routine makes it fail, never ends the program.
//
// The unit keeps one connection of its own to the display named by DISPLAY, opened on first
// use and shared under a lock, so the routines may be called from any thread; the program's
// widgets keep theirs. Without a display every routine fails (bitmaps null, windows 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/zef_base_text.h"

class cBitmap;

using tXWindow = uint32_t;

// Whether a display can be reached.
bool x11_available();
// The root window (the desktop); 0 without a display.
tXWindow x11_root_window();

// ---- pixels and monitors ----

// A new px32BGRA bitmap of the rectangle (x2, y2 exclusive), opaque; what lies outside the
// root window is opaque black. Shared memory when the server offers it, else a plain image
// request. Null for an empty rectangle or without a display.
cBitmap* x11_grab_rect(const rRectI& rect);

// The monitors (the primary first), each its rectangle: RandR's, or Xinerama's heads when
// Xinerama tells of more (monitors_of); the whole root when the server lists none. False
// without a display.
bool x11_monitors(std::vector<rRectI>& monitors);
// The rule behind it: RandR's monitors (the primary first), unless Xinerama lists more
// heads; then the heads in Xinerama's order, with RandR's primary moved first when it is one
// of them.
std::vector<rRectI> monitors_of(const std::vector<rRectI>& randr, const std::vector<rRectI>& xinerama);

// The pointer's position on the root window.
bool x11_pointer(int32_t& x, int32_t& y);

// ---- windows ----

// The deepest window under the pointer (the pointer query descended to the last child).
tXWindow x11_window_under_pointer();
// The window the window manager calls active (_NET_ACTIVE_WINDOW), 0 when none or without
// a window manager that says.
tXWindow x11_foreground_window();
// The window itself or its nearest ancestor that the window manager manages (WM_STATE); the
// window itself when none has it. 0 for a window that does not exist.
tXWindow x11_window_root(tXWindow window);
// The managed client (a window with WM_STATE) that holds the window, or whose
// window-manager frame holds it (the frame's title bar and borders count as the client's);
// 0 for a window of no managed client (the root, a window that bypasses the window manager)
// or one that is gone. inside, when given: the window is the client or lies within it.
tXWindow x11_managed_client(tXWindow window, bool* inside = nullptr);
// The top-level frame: for a managed window the outermost window holding it (the frame the
// window manager draws); for any other window its own rectangle.
bool x11_window_rect(tXWindow window, rRectI& rect);
// The client area: a managed window's own rectangle without its frame; for the root the
// whole root; any other window its own rectangle.
bool x11_client_rect(tXWindow window, rRectI& rect);
// What the user sees of a managed window: its client rectangle widened by the frame the
// window manager draws (_NET_FRAME_EXTENTS) and narrowed by the shadow margins a client
// draws itself (_GTK_FRAME_EXTENTS). Other windows: their own rectangle.
bool x11_frame_bounds(tXWindow window, rRectI& rect);
// The widths of the frame the window manager gives the window (_NET_FRAME_EXTENTS: left,
// right, top, bottom); for a window not yet mapped asked for first (_NET_REQUEST_FRAME_EXTENTS)
// and waited for up to timeout_ms. False without a window manager that answers.
struct rFrameExtents {
  int32_t left = 0, right = 0, top = 0, bottom = 0;
};
bool x11_frame_extents(tXWindow window, rFrameExtents& extents, int32_t timeout_ms);
// _NET_WM_NAME, else WM_NAME, as UTF-8; empty when neither is set.
std::string x11_window_title(tXWindow window);
// Shown and not minimised.
bool x11_window_viewable(tXWindow window);
// Minimised (WM_STATE iconic).
bool x11_window_minimized(tXWindow window);
// _NET_WM_STATE_ABOVE on the managed window.
bool x11_window_above(tXWindow window);
// Asks the window manager to set or clear _NET_WM_STATE_ABOVE, and raises the window when
// set; without a window manager a raise or nothing. Waits until the server has it.
bool x11_set_window_above(tXWindow window, bool above);
// Asks the window manager to activate the window (_NET_ACTIVE_WINDOW, as a pager does, so
// focus stealing prevention lets it pass), which also restores a minimised one, and waits
// up to timeout_ms for it to become active. True when it is the active window afterwards.
// Without a window manager: mapped, raised and given the input focus.
bool x11_activate_window(tXWindow window, int32_t timeout_ms);

// The window that has the keyboard focus on the server (what keys go to), which may differ
// from what the window manager calls active; 0 when the focus is on none, on PointerRoot or
// on the root window.
tXWindow x11_input_focus();
// Sends the window's client a FocusIn event for the window (detail Nonlinear, mode Normal), as
// the server sends when the focus comes to it: for a client of ours whose record of the focus
// missed the server's own event. Nothing changes on the server.
bool x11_send_focus_in(tXWindow window);

// ---- compositing ----

// A compositing manager runs on the screen (it owns _NET_WM_CM_S<screen>).
bool x11_compositing();

// The composited image of a managed window's frame: the pixmap the compositing manager
// keeps of it (with the frame's true alpha and whatever shadow the client draws itself).
// Released by x11_window_pixmap_free.
struct rX11WindowPixmap {
  uint32_t pixmap = 0;
  tXWindow frame = 0;
  int32_t width = 0, height = 0;
};
// False, holding nothing, without a compositing manager or for a window not shown.
bool x11_window_pixmap(tXWindow window, rX11WindowPixmap& pixmap);
void x11_window_pixmap_free(rX11WindowPixmap& pixmap);
// A new opaque px32BGRA bitmap of width x height filled with the colour (0xRRGGBB) over
// which the pixmap's rectangle (source_x, source_y, width, height) is composed (parts
// outside the pixmap add nothing). Null on failure.
cBitmap* x11_compose_pixmap(const rX11WindowPixmap& pixmap, int32_t source_x, int32_t source_y, int32_t width,
                            int32_t height, uint32_t color);

// ---- windows of our own ----

// A plain borderless window in one colour, kept above the others (the backdrop of a
// capture). Its colour is painted and the server flushed before each call returns, so a
// capture that follows sees it.
class cX11Backdrop {
public:
  cX11Backdrop() = default;
  ~cX11Backdrop();
  cX11Backdrop(const cX11Backdrop&) = delete;
  cX11Backdrop& operator=(const cX11Backdrop&) = delete;

  // Creates (once) and shows the window over the rectangle in the colour (0xRRGGBB); waits
  // until it is mapped and placed.
  bool Show(const rRectI& rect, uint32_t color);
  bool SetColor(uint32_t color);
  tXWindow Window() const { return mWindow; }

private:
  tXWindow mWindow = 0;
};

// Shows a window's picture with per-pixel alpha, as a layered window does: the pixels go
// into the window (its visual's depth), and without a compositing manager the window's
// shape becomes the pixels of alpha above 0, so what is transparent lets the desktop and
// the pointer through. image: a 32-bit bitmap at the window's size. With LAYERED_INPUT_NONE
// no pixel takes the pointer (an overlay the user works through).
enum class eLayeredInput { LAYERED_INPUT_VISIBLE, LAYERED_INPUT_NONE };
bool x11_update_layered(tXWindow window, cBitmap* image, eLayeredInput input = eLayeredInput::LAYERED_INPUT_VISIBLE);
