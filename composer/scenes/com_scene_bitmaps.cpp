#include "composer/scenes/com_scene_bitmaps.h"

#include "capture/screen/win_capture_gdi.h"

// One counter for every bitmap the program stamps, so that a serial never repeats.
int32_t next_bitmap_serial() { return gCaptureSerial.fetch_add(1) + 1; }
