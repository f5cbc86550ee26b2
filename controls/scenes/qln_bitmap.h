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
// 255, and a 32-bit target's alpha 255 - (((255 - alpha) x k) shr 8).
bool bitmap_compose(cBitmap* target, int32_t scroll_x, int32_t scroll_y, cBitmap* source, int32_t layer_x,
                    int32_t layer_y);

// Draws a usable platform bitmap at (x, y) of the painter's device as a window shows it:
// colours only (alpha is not blended), read in place without a copy. Nothing otherwise.
void bitmap_paint(QPainter& painter, int32_t x, int32_t y, cBitmap* bitmap);
