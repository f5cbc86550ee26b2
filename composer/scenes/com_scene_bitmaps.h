// What every bitmap the composition scenes make shares: a size limit and a serial; and the
// renderer attached to such a bitmap for one scope (cAttached, zef_renderer_attached.h).
//
//   tCapBitmap picture = scene_bitmap(width, height);   // cleared, stamped; null: none
//   cAttached drawing(surface, rs, picture.get());
//   if (drawing) rs.DrawBitmap(...);                     // detached at the scope's end
#pragma once

#include <cstdint>
#include <memory>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer_attached.h"

// A bitmap sized from the composition above this many pixels counts as an allocation
// failure: nothing is drawn.
inline constexpr int64_t cnSceneBitmapPixelLimit = int64_t(16384) * 16384;

// The next value of the program's bitmap serial counter, for a bitmap a scene makes.
int32_t next_bitmap_serial();

// Whether a bitmap of that size may be made.
bool bitmap_allowed(int64_t width, int64_t height);
// What the pixels of a new scene bitmap hold: the bitmap's background (opaque black), or
// transparent (every byte zero) for a picture that is drawn from nothing. The second saves
// the renderer's Clear(0) after the allocation, a second pass over the whole picture.
// Unfilled leaves them as they come, for a caller that writes every byte at once.
enum class eScenePixels { background, transparent, unfilled };
// A new 32-bit bitmap with the next serial, or null when it cannot be had.
std::unique_ptr<cBitmap, rBitmapRelease> scene_bitmap(int32_t width, int32_t height,
                                                      eScenePixels pixels = eScenePixels::background);
