#include "capture/screen/com_capture_image.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "capture/screen/com_compositor_capture.h"
#include "capture/screen/com_x11_grab.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

using tImageHold = std::unique_ptr<cBitmap, rBitmapRelease>;

constexpr uint32_t cnBackdropWhite = 0xFFFFFF;
constexpr uint32_t cnBackdropBlack = 0x000000;

// Releases the binding of a successful dwm_acquire, also when a step fails.
struct rDwmRelease {
  ~rDwmRelease() { dwm_release(); }
};

struct rThumbRelease {
  rThumbCapture& thumb;
  ~rThumbRelease() { thumbnail_unregister(thumb); }
};

// The screen shows the backdrop's colour in a corner of the area outside the window (the
// compositing manager paints it when it gets to it); true at once when no corner lies
// outside the window. A corner counts by its brightness alone: a shadow's faint edge may
// reach it.
bool backdrop_shown(const rRectI& area, const rRectI& frame, uint32_t color) {
  const bool light = (color & 0xFF) >= 0x80;
  bool outside = false;
  for (const auto& [x, y] : {std::pair{area.x1, area.y1}, {area.x2 - 1, area.y1}, {area.x1, area.y2 - 1},
                             {area.x2 - 1, area.y2 - 1}}) {
    if (x >= frame.x1 && x < frame.x2 && y >= frame.y1 && y < frame.y2) continue;
    outside = true;
    tImageHold pixel(x11_grab_rect({.y1 = y, .x1 = x, .x2 = x + 1, .y2 = y + 1}));
    if (pixel && ((pixel->GetPixel(0, 0) & 0xFF) >= 0x80) == light) return true;
  }
  return !outside;
}

// Reads the area once the backdrop shows the colour: after the classic wait, and while a
// compositing manager has not painted it yet, up to cnBackdropLimitMs longer.
cBitmap* capture_over(const rRectI& area, const rRectI& frame, uint32_t color) {
  std::this_thread::sleep_for(std::chrono::milliseconds(cnClassicWaitMs));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(cnBackdropLimitMs);
  while (!backdrop_shown(area, frame, color) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return capture_rect(area);
}

// Both pictures of the window on screen: a backdrop window over the window's frame widened
// by the margin (within the root), the window kept above it while the screen is read over
// each colour, and the window's above state given back afterwards. What the window manager
// or the compositing manager draws around the window (a shadow) falls on the backdrop.
bool screen_pair(tXWindow window, int32_t margin, tImageHold& white, tImageHold& black) {
  rRectI frame{}, root{};
  if (!x11_window_rect(window, frame)) return false;
  rRectI area{.y1 = frame.y1 - margin, .x1 = frame.x1 - margin, .x2 = frame.x2 + margin, .y2 = frame.y2 + margin};
  if (margin > 0 && x11_client_rect(x11_root_window(), root)) {
    area = {.y1 = std::max(area.y1, root.y1), .x1 = std::max(area.x1, root.x1), .x2 = std::min(area.x2, root.x2),
            .y2 = std::min(area.y2, root.y2)};
  }
  if (area.x1 >= area.x2 || area.y1 >= area.y2) return false;
  const bool was_above = x11_window_above(window);
  {
    cX11Backdrop backdrop;
    if (!backdrop.Show(area, cnBackdropWhite)) return false;
    x11_set_window_above(window, true);
    white.reset(capture_over(area, frame, cnBackdropWhite));
    if (backdrop.SetColor(cnBackdropBlack)) black.reset(capture_over(area, frame, cnBackdropBlack));
  }
  if (!was_above) x11_set_window_above(window, false);
  return white && black;
}

}  // namespace

cBitmap* capture_transparent_window(tXWindow window) {
  if (!window) return nullptr;
  tImageHold white, black;
  if (dwm_acquire()) {
    rDwmRelease release;
    // Compositing must still be on, and the window shown: else nothing is captured (no
    // fallback to the classic way).
    rThumbCapture thumb{.source_window = window};
    rThumbRelease unregister{thumb};
    if (!thumbnail_register(thumb) || !screen_pair(window, cnPhotographMargin, white, black)) return nullptr;
  } else if (!screen_pair(window, 0, white, black)) {
    return nullptr;
  }
  cBitmap* black_capture = black.get();
  cBitmap* white_capture = white.get();
  cBitmap* image = alpha_from_backdrops(black_capture, white_capture);
  if (!image) return nullptr;
  white.release();  // the image is the white capture now
  trim_transparent_borders(image);
  return image;
}

cBitmap* capture_image(uint8_t kind, tXWindow window, const rRectI* rect) {
  switch (kind) {
    case CAPTURE_KIND_ALL_MONITORS:
      return capture_all_monitors();
    case CAPTURE_KIND_MONITOR_AT_CURSOR:
      return capture_monitor_at_cursor();
    case CAPTURE_KIND_TRANSPARENT:
      return capture_transparent_window(window ? window : x11_foreground_window());
    case CAPTURE_KIND_WINDOW: {
      rRectI area{};
      if (window) {
        if (rect) {
          area = *rect;
        } else if (!x11_window_rect(window, area)) {
          return nullptr;
        }
      } else {
        const tXWindow under = x11_window_under_pointer();
        if (!under || !x11_window_rect(under, area)) return nullptr;
      }
      return capture_rect(area);
    }
    default:
      return nullptr;
  }
}

namespace {

std::string size_text(int64_t width, int64_t height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

std::string monitor_failure_text(uint8_t kind, const rMonitorLayout& layout, const rRectI& root,
                                 const rScreenPoint* pointer) {
  if (kind == CAPTURE_KIND_ALL_MONITORS) {
    const rRectI box = all_monitors_box(layout, root);
    std::string text = "The capture of All Monitors";
    if (box.x1 < box.x2 && box.y1 < box.y2)
      text += " (" + size_text(int64_t(box.x2) - box.x1, int64_t(box.y2) - box.y1) + " pixels)";
    return text + " was unsuccessful. Try again, or capture the Current Monitor. ";
  }
  if (kind != CAPTURE_KIND_MONITOR_AT_CURSOR) return {};
  if (!pointer || layout.monitors.empty())
    return "The capture of the Current Monitor was unsuccessful: the cursor or the monitors cannot be read. Try "
           "again, or capture All Monitors. ";
  rScreenPoint point = *pointer;
  rScreenRect area;
  if (!monitor_at_point_in(layout, point, area))
    return "The capture of the Current Monitor was unsuccessful: no monitor lies under the cursor at " +
           std::to_string(pointer->x) + ", " + std::to_string(pointer->y) +
           ". Move the cursor onto a monitor and try again, or capture All Monitors. ";
  size_t number = 1;
  for (const rScreenRect& m : layout.monitors) {
    if (m.left == area.left && m.top == area.top && m.width == area.width && m.height == area.height) break;
    ++number;
  }
  return "The capture of Monitor " + std::to_string(number) + " of " + std::to_string(layout.monitors.size()) + " (" +
         size_text(area.width, area.height) + " at " + std::to_string(area.left) + ", " + std::to_string(area.top) +
         "), the monitor under the cursor, was unsuccessful. Try again, or capture All Monitors. ";
}

std::string capture_failure_text(uint8_t kind) {
  if (kind != CAPTURE_KIND_ALL_MONITORS && kind != CAPTURE_KIND_MONITOR_AT_CURSOR) return {};
  rRectI root{};
  if (!x11_client_rect(x11_root_window(), root)) root = {};
  rScreenPoint pointer;
  const bool known = x11_pointer(pointer.x, pointer.y);
  return monitor_failure_text(kind, capture_monitors(), root, known ? &pointer : nullptr);
}
