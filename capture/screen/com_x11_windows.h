// Small window operations the capture shell and the composer need of the desktop: the
// visible frame of a window and a picture with per-pixel alpha shown in a window.
// Bringing a window to the front is force_foreground_window (controls/scenes/qln_shell.h).
#pragma once

#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_x11.h"

class cBitmap;

// What the user sees of the window, on the desktop: the client widened by the window
// manager's frame and narrowed by the shadow margins the client draws itself; for a window
// that no window manager frames, its own rectangle. False, the rectangle unchanged, for a
// window that is gone.
bool window_frame_rect(tXWindow window, rRectI& rect);

// Shows the 32-bit picture in the window with its alpha: composed by the compositing
// manager when one runs and the window has an alpha channel, else cut to the shape of the
// pixels whose alpha is above 0. False without a display, for a window that is gone or for a
// picture that is not 32-bit. input: which pixels take the pointer (the opaque ones, or none).
bool update_layered_window(tXWindow window, cBitmap* image,
                           eLayeredInput input = eLayeredInput::LAYERED_INPUT_VISIBLE);
