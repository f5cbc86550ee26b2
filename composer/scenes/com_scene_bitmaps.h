// What every bitmap the composition scenes make shares: a size limit and a serial; and the
// renderer attached to such a bitmap for one scope.
//
//   tCapBitmap picture = scene_bitmap(width, height);   // cleared, stamped; null: none
//   cAttached drawing(surface, rs, picture.get());
//   if (drawing) rs.DrawBitmap(...);                     // detached at the scope's end
#pragma once

#include <cstdint>
#include <memory>

#include "framework/raster/zef_bitmaps.h"

class cRendererSurface;
class cSurfaceBitmap;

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

// Keeps a renderer attached to a bitmap only for a scope, also when the drawing raises.
class cAttached {
public:
  cAttached(cSurfaceBitmap& surface, cRendererSurface& rs, cBitmap* bitmap);
  ~cAttached();
  cAttached(const cAttached&) = delete;
  cAttached& operator=(const cAttached&) = delete;
  explicit operator bool() const { return mOn; }

private:
  cRendererSurface& mRs;
  bool mOn = false;
};
