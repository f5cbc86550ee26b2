// The compositing manager as the capture sees it, shared by its users with a use count
// under a lock, and thumbnails: the composited picture of another program's window, which
// the transparent-window capture photographs over a white and a black background.
//
//   if (dwm_acquire()) {                     // a compositing manager runs
//     rThumbCapture thumb{.source_window = window};
//     if (thumbnail_register(thumb)) { ... thumbnail_update(thumb); thumbnail_capture(thumb, 0xFFFFFF); ... }
//     thumbnail_unregister(thumb);
//     dwm_release();
//   }
//
// "Bound" means a compositing manager runs: the first acquisition that finds one binds, and
// the binding holds until the count returns to 0. An acquisition raises the count also when
// it finds none; callers release only after one that answered true. A thumbnail is the
// pixmap the compositing manager keeps of the window's frame (XComposite); registering it
// fails when compositing has ended meanwhile.
#pragma once

#include <cstdint>

#include "platform/zef_platform_x11.h"

class cBitmap;

// Under the lock: raises the count; binds when a compositing manager runs. True when bound.
bool dwm_acquire();
// Under the lock: lowers the count when above 0; unbinds at 0.
void dwm_release();
// A compositing manager runs now (false while unbound).
bool dwm_composition_enabled();
// Acquisitions not yet released (tests).
int32_t dwm_use_count();

struct rThumbCapture {
  uint32_t thumbnail = 0;  // the frame's pixmap; 0 when none
  tXWindow source_window = 0;
  tXWindow destination_window = 0;  // not used: the picture is composed off screen
  // The part of the source shown, in the frame's coordinates; width and height are set to
  // the frame's size by thumbnail_register.
  int32_t source_x = 0, source_y = 0, source_width = 0, source_height = 0;
  // Where it lands in the picture thumbnail_capture makes.
  int32_t destination_x = 0, destination_y = 0, destination_width = 0, destination_height = 0;
  rX11WindowPixmap pixmap{};
};

// Clears the thumbnail; with compositing on, takes the pixmap of the window's frame and its
// size. False when compositing is off or the window is not shown (nothing is held then).
bool thumbnail_register(rThumbCapture& thumb);
// With a thumbnail: checks the two rectangles (sizes above 0); true when they can be shown.
bool thumbnail_update(rThumbCapture& thumb);
// With a thumbnail: frees the pixmap and clears it; false without one.
bool thumbnail_unregister(rThumbCapture& thumb);
// A new opaque bitmap of the destination size in the colour (0xRRGGBB) with the source
// rectangle composed over it at the destination position; null without a thumbnail.
cBitmap* thumbnail_capture(const rThumbCapture& thumb, uint32_t color);
