// Screen pixels into bitmaps, and the two image operations of the transparent-window
// capture: alpha from a pair of captures over a white and a black backdrop, and the trim of
// fully transparent borders.
//
//   std::unique_ptr<cBitmap, rBitmapRelease> shot(capture_monitor_at_cursor());
//   cBitmap* white = ...; cBitmap* black = ...;            // the same window over both
//   cBitmap* image = alpha_from_backdrops(black, white);   // white is now null
//   trim_transparent_borders(image);
//
// Every capture is a new opaque px32BGRA bitmap that the caller owns (free it with Release),
// or null; none shows anything. Coordinates are the desktop's (the X root window's); "the
// screen" is the primary monitor, wherever it lies on the root. Each capture stamps the
// next value of gCaptureSerial into its bitmap, so later users tell a new capture from an
// edited one.
#pragma once

#include <atomic>
#include <cstdint>

#include "controls/scenes/qln_commons.h"
#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_x11.h"

class cBitmap;

extern std::atomic<int32_t> gCaptureSerial;

// The desktop's monitors (primary first) and the screen's size: the primary monitor's.
rMonitorLayout capture_monitors();

// The window's rectangle (client_area: its client rectangle, with `rect` in client
// coordinates replacing it when given; else `rect` or the window's frame), clipped to the
// screen's first width_limit x height_limit pixels (0 or less: the screen's width or
// height). Null when nothing is left.
cBitmap* capture_window(tXWindow window, bool client_area, const rRectI* rect, int32_t width_limit,
                        int32_t height_limit);
// The primary monitor.
cBitmap* capture_desktop();
// The rectangle (x2, y2 exclusive); null when empty.
cBitmap* capture_rect(const rRectI& rect);
// The whole root window (widened to any monitor beyond it), transparent where no monitor
// lies.
cBitmap* capture_all_monitors();
// The monitor under the cursor; null when none holds it.
cBitmap* capture_monitor_at_cursor();

// ---- the rules behind them, over any layout ----

// The smallest rectangle holding every monitor; empty without monitors.
rRectI monitors_box(const rMonitorLayout& layout);
// What "All Monitors" captures: the smallest rectangle holding the root and every monitor
// (the root alone when the layout lists none, the monitors' box for an empty root).
rRectI all_monitors_box(const rMonitorLayout& layout, const rRectI& root);
// Sets the alpha of every pixel of the bitmap (a capture of the box) to 0, then to 255
// inside each monitor, counted from the box's corner whatever its sign.
void monitors_alpha(cBitmap* bitmap, const rRectI& box, const rMonitorLayout& layout);
// The rectangle of the first monitor holding the point ([left, right) x [top, bottom));
// false when none does.
bool monitor_rect_at(const rMonitorLayout& layout, int32_t x, int32_t y, rRectI& rect);

// ---- transparent windows ----

// Which code the alpha pass runs: the widest the processor offers (AVX2, else SSE2, for the
// formats with alpha in the fourth byte), SSE2 alone, or a pixel at a time; all give the
// same bytes, and tests run each.
enum class eAlphaPath : uint8_t { best, sse2, plain };

// The white capture with alpha out of the two: where both read the same the pixel stays
// opaque; where red, green and blue each rose by the same d over white, alpha becomes 255 - d
// and the colour the window's own, straight (not pre-multiplied): the black capture's
// divided by the alpha, rounded half up (exact for opaque pixels, 0 for clear ones), so the
// picture shows the window's colours over any background; any other pixel stays as it is.
// Both must be opened 32-bit bitmaps of one size, else null and both stay the caller's. On
// success the white capture is the result and the caller's reference to it is cleared.
cBitmap* alpha_from_backdrops(cBitmap*& black, cBitmap*& white, eAlphaPath path = eAlphaPath::best);
// Crops away the rows and columns of alpha 0 around the picture, in place; a bitmap that is
// transparent throughout, not opened or not 32-bit is left as it is. A crop that fails
// frees the bitmap and clears the reference.
void trim_transparent_borders(cBitmap*& bitmap);
