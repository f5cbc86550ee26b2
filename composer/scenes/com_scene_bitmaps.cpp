#include "composer/scenes/com_scene_bitmaps.h"

#include "capture/screen/win_capture_gdi.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"

// One counter for every bitmap the program stamps, so that a serial never repeats.
int32_t next_bitmap_serial() { return gCaptureSerial.fetch_add(1) + 1; }

bool bitmap_allowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width * height <= cnSceneBitmapPixelLimit;
}

std::unique_ptr<cBitmap, rBitmapRelease> scene_bitmap(int32_t width, int32_t height) {
  if (!bitmap_allowed(width, height)) return nullptr;
  std::unique_ptr<cBitmap, rBitmapRelease> made(new cBitmap(width, height, bmf_32BGRA));
  if (!made->Allocate(width, height) || !made->IsOpened()) return nullptr;
  made->SetSerial(next_bitmap_serial());
  return made;
}

cAttached::cAttached(cSurfaceBitmap& surface, cRendererSurface& rs, cBitmap* bitmap) : mRs(rs) {
  mOn = bitmap && bitmap->IsOpened() && surface.Bind(bitmap, true) && rs.Attach(&surface);
}

cAttached::~cAttached() {
  if (mOn) mRs.Detach();
}
