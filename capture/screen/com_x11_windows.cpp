/*
 * Forwards to the X11 platform layer, falling back to the window's rectangle without frame bounds.
 */
#include "capture/screen/com_x11_windows.h"

bool window_frame_rect(tXWindow window, rRectI& rect) {
  // Keeps partial results out of rect if both lookups fail.
  rRectI found{};
  if (!x11_frame_bounds(window, found) && !x11_window_rect(window, found)) return false;
  rect = found;
  return true;
}

bool update_layered_window(tXWindow window, cBitmap* image, eLayeredInput input) {
  return x11_update_layered(window, image, input);
}
