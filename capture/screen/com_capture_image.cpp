#include "capture/screen/com_capture_image.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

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

// Both pictures of the window through the compositing manager.
bool thumbnail_pair(tXWindow window, tImageHold& white, tImageHold& black) {
  rThumbCapture thumb{.source_window = window};
  rThumbRelease unregister{thumb};
  if (!thumbnail_register(thumb)) return false;
  const int32_t m = cnPhotographMargin;
  const int32_t w = thumb.source_width, h = thumb.source_height;
  thumb.source_x = -m;
  thumb.source_y = -m;
  thumb.source_width = w + 2 * m;
  thumb.source_height = h + 2 * m;
  thumb.destination_width = w + 2 * m;
  thumb.destination_height = h + 2 * m;
  if (!thumbnail_update(thumb)) return false;
  white.reset(thumbnail_capture(thumb, cnBackdropWhite));
  black.reset(thumbnail_capture(thumb, cnBackdropBlack));
  return white && black;
}

// Both pictures of the window on screen over a backdrop window.
bool classic_pair(tXWindow window, tImageHold& white, tImageHold& black) {
  rRectI rect{};
  if (!x11_window_rect(window, rect)) return false;
  const bool was_above = x11_window_above(window);
  {
    cX11Backdrop backdrop;
    if (!backdrop.Show(rect, cnBackdropWhite)) return false;
    x11_set_window_above(window, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(cnClassicWaitMs));
    white.reset(capture_rect(rect));
    if (backdrop.SetColor(cnBackdropBlack)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(cnClassicWaitMs));
      black.reset(capture_rect(rect));
    }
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
    if (!thumbnail_pair(window, white, black)) return nullptr;
  } else if (!classic_pair(window, white, black)) {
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
