/*
 * Keeps one process-wide, counted binding to the compositing manager and turns a window's
 * composited pixmap into a bitmap. Registering needs an earlier dwm_acquire that bound, since the
 * unbound state answers false without a query. From then on a nonzero thumbnail gates update,
 * capture and unregister.
 */
#include "capture/screen/com_compositor_capture.h"

#include <mutex>

#include "framework/raster/zef_bitmaps.h"

namespace {

struct rDwmBinding {
  std::mutex lock;
  int32_t use_count = 0;
  bool bound = false;
};

rDwmBinding& dwm_binding() {
  static rDwmBinding binding;
  return binding;
}

}  // namespace

bool dwm_acquire() {
  rDwmBinding& binding = dwm_binding();
  std::lock_guard<std::mutex> guard(binding.lock);
  ++binding.use_count;
  // Once bound, later acquisitions skip the query, so true can outlast the manager;
  // dwm_composition_enabled asks afresh.
  if (!binding.bound) binding.bound = x11_compositing();
  return binding.bound;
}

void dwm_release() {
  rDwmBinding& binding = dwm_binding();
  std::lock_guard<std::mutex> guard(binding.lock);
  if (binding.use_count > 0) --binding.use_count;
  if (binding.bound && binding.use_count == 0) binding.bound = false;
}

bool dwm_composition_enabled() {
  rDwmBinding& binding = dwm_binding();
  {
    std::lock_guard<std::mutex> guard(binding.lock);
    if (!binding.bound) return false;
  }
  return x11_compositing();
}

int32_t dwm_use_count() {
  rDwmBinding& binding = dwm_binding();
  std::lock_guard<std::mutex> guard(binding.lock);
  return binding.use_count;
}

bool thumbnail_register(rThumbCapture& thumb) {
  thumb.thumbnail = 0;
  thumb.pixmap = {};
  // On failure thumbnail stays 0, so a later thumbnail_unregister frees nothing.
  if (!dwm_composition_enabled() || !x11_window_pixmap(thumb.source_window, thumb.pixmap)) return false;
  thumb.thumbnail = thumb.pixmap.pixmap;
  thumb.source_width = thumb.pixmap.width;
  thumb.source_height = thumb.pixmap.height;
  return true;
}

bool thumbnail_update(rThumbCapture& thumb) {
  return thumb.thumbnail != 0 && thumb.source_width > 0 && thumb.source_height > 0 && thumb.destination_width > 0 &&
         thumb.destination_height > 0;
}

bool thumbnail_unregister(rThumbCapture& thumb) {
  if (!thumb.thumbnail) return false;
  x11_window_pixmap_free(thumb.pixmap);
  // Zeroing the handle makes a second call answer false instead of freeing the pixmap again.
  thumb.thumbnail = 0;
  return true;
}

// The offset is source minus destination: source_x 0 with destination_x 5 passes -5, so picture
// column 5 shows pixmap column 0.
cBitmap* thumbnail_capture(const rThumbCapture& thumb, uint32_t color) {
  if (!thumb.thumbnail) return nullptr;
  // The destination shows the source rectangle one to one; the parts of the destination
  // before its position show the background.
  return x11_compose_pixmap(thumb.pixmap, thumb.source_x - thumb.destination_x, thumb.source_y - thumb.destination_y,
                            thumb.destination_width, thumb.destination_height, color);
}
