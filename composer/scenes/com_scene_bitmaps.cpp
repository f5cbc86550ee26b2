#include "composer/scenes/com_scene_bitmaps.h"

#include "capture/screen/com_x11_grab.h"

// One counter for every bitmap the program stamps, so that a serial never repeats.
int32_t next_bitmap_serial() { return gCaptureSerial.fetch_add(1) + 1; }

bool bitmap_allowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width * height <= cnSceneBitmapPixelLimit;
}

std::unique_ptr<cBitmap, rBitmapRelease> scene_bitmap(int32_t width, int32_t height, eScenePixels pixels) {
  if (!bitmap_allowed(width, height)) return nullptr;
  std::unique_ptr<cBitmap, rBitmapRelease> made(new cBitmap(width, height, bmf_32BGRA));
  // The allocation clears to the background: a transparent one for the while, so that the
  // bitmap keeps its usual background afterwards.
  const uint32_t background = made->Background();
  if (pixels == eScenePixels::transparent) made->SetBackground(0);
  const bool allocated =
      pixels == eScenePixels::unfilled ? made->AllocateUnfilled(width, height) : made->Allocate(width, height);
  made->SetBackground(background);
  if (!allocated || !made->IsOpened()) return nullptr;
  made->SetSerial(next_bitmap_serial());
  return made;
}
