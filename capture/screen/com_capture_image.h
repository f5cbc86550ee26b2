// The image half of a capture request: one bitmap of all monitors, the monitor under the
// cursor, a transparent window with its shadow, or a window or screen rectangle.
//
//   std::unique_ptr<cBitmap, rBitmapRelease> image(capture_image(CAPTURE_KIND_TRANSPARENT, 0, nullptr));
//   if (!image) ...  // "No Source"
//
// A transparent window is photographed twice, once over white and once over black, and the
// pair becomes one image with alpha and the window's own colours (alpha_from_backdrops), its
// transparent margins trimmed. Both times a backdrop window covers the window's frame and the
// window is kept above it while the screen is read; the window's above state is given back
// afterwards:
// - with a compositing manager, the backdrop reaches 35 pixels beyond the frame on every
//   side (within the desktop), which brings along the shadow the window manager, the
//   compositing manager or the window draws. When compositing has ended by the time the
//   window is registered, nothing is captured (no fallback to the classic way);
// - without one (classic), the backdrop covers the frame alone.
// Each colour is read 200 ms after it is painted, and while a compositing manager has not
// yet shown it on screen, up to a second longer; the capture blocks the calling thread for
// that long.
#pragma once

#include <cstdint>
#include <string>

#include "controls/scenes/qln_commons.h"
#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_x11.h"

class cBitmap;

enum eCaptureKind : uint8_t {
  CAPTURE_KIND_ALL_MONITORS = 0,
  CAPTURE_KIND_MONITOR_AT_CURSOR = 1,
  CAPTURE_KIND_TRANSPARENT = 2,  // the window given, else the active window, with its shadow
  CAPTURE_KIND_WINDOW = 3,       // the rectangle given, else the window's frame, else the window under the cursor
};

// Margin around a window photographed under a compositing manager.
inline constexpr int32_t cnPhotographMargin = 35;
// Waits of the transparent capture after each backdrop colour, and how much longer it waits
// at most for a compositing manager to show the colour.
inline constexpr int32_t cnClassicWaitMs = 200;
inline constexpr int32_t cnBackdropLimitMs = 1000;

// A new bitmap (the caller releases it) of the request; null when the capture failed or the
// kind is none of the four.
cBitmap* capture_image(uint8_t kind, tXWindow window, const rRectI* rect);

// What "No Source" says when a capture of a monitor kind failed: "All Monitors" with the
// desktop's size, the monitor under the cursor by its number (the primary is 1), size and
// place, or that no monitor lies under the cursor. Empty for the window kinds, whose failure
// has the window's text. Reads the desktop as it is now.
std::string capture_failure_text(uint8_t kind);
// The same over a desktop given: its monitors, the root window and the pointer (null when
// it cannot be read).
std::string monitor_failure_text(uint8_t kind, const rMonitorLayout& layout, const rRectI& root,
                                 const rScreenPoint* pointer);
// The transparent capture of the window (kind 2); null on failure.
cBitmap* capture_transparent_window(tXWindow window);
