#include "capture/screen/com_capture_image.h"

#include <chrono>
#include <memory>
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
