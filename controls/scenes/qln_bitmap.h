// Platform bitmaps and colours: the pictures that scenes render and windows show, and the
// conversions between the platform's colour values and the framework's.
//
// A platform bitmap is a cBitmap of one of two formats: px24BGR (three bytes a pixel) or
// px32BGRA (four, alpha last, the memory layout of a pre-multiplied ARGB32 picture).
// Scenes create them, the renderer draws into them, and a window shows them with
// bitmap_paint, which reads the pixels in place.
//
// Colours: a framework colour is 0xAARRGGBB. A platform colour is 0x00BBGGRR, or, with
// the top bit set, a system colour whose index (the low byte) names a role of the desktop's
// colour scheme (15 the face of buttons, 5 the background of windows, ...).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/raster/zef_bitmaps.h"

class QPainter;

using tPlatformBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// px24BGR and px32BGRA.
bool platform_format_valid(uint8_t format);
// An opened bitmap of width x height pixels in the format, every byte 0; null for a size
// below 1, any other format, or a size that cannot be had.
tPlatformBitmap platform_bitmap_create(uint8_t format, int32_t width, int32_t height);
// Gives an opened platform bitmap new pixels of that size, every byte 0, when its size
// differs; the same size keeps the pixels. False for a null bitmap, a size below 1 or
// memory that cannot be had, which leaves the bitmap closed.
bool platform_bitmap_set_size(cBitmap* bitmap, int32_t width, int32_t height);
// Opened, in a platform format.
bool platform_bitmap_usable(const cBitmap* bitmap);

// Platform colour to framework colour: a system colour resolves to the scheme's colour
// (QPalette, read on the UI thread; other threads get what it read last); the answer is
// opaque.
uint32_t color_from_tcolor(uint32_t tcolor);
// Framework colour to platform colour: red in the low byte, then green, then blue; alpha
// is dropped.
uint32_t color_to_tcolor(uint32_t color);

// Every pixel becomes the framework colour: blue, green, red in memory and, in px32BGRA,
// the colour's alpha. Nothing for a null, closed or non-platform bitmap.
void bitmap_fill(cBitmap* bitmap, uint32_t color);

// Draws source with its top-left corner at (layer_x - scroll_x, layer_y - scroll_y) of
// target, cut to both bitmaps; false when nothing overlaps or either is not a usable
// platform bitmap. A px24BGR source and source pixels of alpha 255 are copied (a px32BGRA
// target's alpha becomes 255); other px32BGRA pixels are blended as pre-multiplied
// colour: with k = 256 - alpha, each channel becomes (k x target) shr 8 + source, at most
// 255, and a 32-bit target's alpha 255 - (((255 - alpha) x k) shr 8). steps: the widest the
// processor has (AVX2, eight pixels), or SSE2's alone, which tests set to check those where
// the wider ones run.
enum class eComposeSteps { widest, sse2 };
bool bitmap_compose(cBitmap* target, int32_t scroll_x, int32_t scroll_y, cBitmap* source, int32_t layer_x,
                    int32_t layer_y, eComposeSteps steps = eComposeSteps::widest);

// A box of pixels: x1, y1 the first inside, x2, y2 the first past it; empty when x1 >= x2 or
// y1 >= y2.
struct rPixelBox {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool Empty() const { return x1 >= x2 || y1 >= y2; }
  bool operator==(const rPixelBox&) const = default;
};
// The smallest box holding both; an empty one adds nothing.
rPixelBox pixel_box_join(const rPixelBox& a, const rPixelBox& b);
// The part of a inside b (empty when none).
rPixelBox pixel_box_cut(const rPixelBox& a, const rPixelBox& b);
// The box of a usable platform bitmap's own size.
rPixelBox bitmap_box(const cBitmap* bitmap);

// bitmap_compose, changing only target pixels inside box.
bool bitmap_compose_in(cBitmap* target, const rPixelBox& box, int32_t scroll_x, int32_t scroll_y, cBitmap* source,
                       int32_t layer_x, int32_t layer_y, eComposeSteps steps = eComposeSteps::widest);
// The smallest box holding every pixel that has a byte other than 0: what a layer drawn on
// transparent pixels changes when composed. Empty for a bitmap all 0 or not usable.
rPixelBox bitmap_drawn_box(const cBitmap* bitmap);
// Sets every byte of the box's pixels (cut to the bitmap) to 0.
void bitmap_clear_box(cBitmap* bitmap, const rPixelBox& box);
// Copies the box's pixels (cut to both) from source to the same place of target; false
// unless both are usable and of one format.
bool bitmap_copy_box(cBitmap* target, const cBitmap* source, const rPixelBox& box);

// Draws a usable platform bitmap at (x, y) of the painter's device as a window shows it:
// colours only (alpha is not blended), read in place without a copy. Nothing otherwise.
void bitmap_paint(QPainter& painter, int32_t x, int32_t y, cBitmap* bitmap);
