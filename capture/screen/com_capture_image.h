// The image half of a capture request: one bitmap of all monitors, the monitor under the
// cursor, a transparent window with its shadow, or a window or screen rectangle.
//
//   std::unique_ptr<cBitmap, rBitmapRelease> image(capture_image(CAPTURE_KIND_TRANSPARENT, 0, nullptr));
//   if (!image) ...  // "No Source"
//
// A transparent window is photographed twice, once over white and once over black, and the
// pair becomes one image with alpha (alpha_from_backdrops), its transparent margins trimmed:
// - with a compositing manager, off screen: the manager's picture of the window's frame,
//   with a margin of 35 pixels on every side that brings along any shadow the window draws,
//   composed over each colour. When compositing has ended by the time the picture is asked
//   for, nothing is captured (no fallback to the classic way);
// - without one, on screen (classic): a backdrop window over the window's frame, the window
//   kept above it while the screen is read twice, 200 ms after each colour is painted, and
//   the window's above state given back afterwards.
// The classic way blocks the calling thread for 400 ms.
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

// Margin around a window photographed through the compositing manager.
inline constexpr int32_t cnPhotographMargin = 35;
// Waits of the classic transparent capture after each backdrop colour.
inline constexpr int32_t cnClassicWaitMs = 200;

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
