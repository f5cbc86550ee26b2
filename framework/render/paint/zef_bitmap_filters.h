// In-place filters on a cBitmap, from which the controls derive icon variants (a blurred
// glow, a greyed or recoloured icon) and the composition its output image:
//
//   bf_gaussian_blur(icon, 2, 0, nullptr);   // two split passes, edges clamped
//   bf_lightness(icon, 190, 0, nullptr);     // towards white
//
// Every filter works on an opened bitmap of the six formats, on red, green and blue
// through the bitmap's channel order; only the blurs touch alpha, and only in the 32-bit
// formats. Rows are visited from the first in memory to the last, in place, without
// allocating.
//
// Each answers true on success. A failure (no bitmap: false at once; a bitmap without a
// channel order: 279 "{not bitmap_has_order}"; a progress callback that answered false:
// 297 with the filter's tag, "{bf_invert}" and so on) goes to the bitmap's log and is
// answered false. A stopped filter leaves the rows it did changed.
//
// flags: BF_KEEP_SERIAL keeps the bitmap's change serial; without it a successful run
// bumps it. progress, when given, is asked before each row or pass with the percentage
// done and once more with 100 at the end.
#pragma once

#include <cstdint>
#include <functional>

class cBitmap;

using tBitmapProgress = std::function<bool(cBitmap* bitmap, double percent)>;

enum : uint8_t {
  BF_KEEP_SERIAL = 4,
};

// One split pass: each pixel becomes the average (sum shifted right by 2) of the four at
// (x + d, y + d), (x + d, y - d), (x - d, y + d), (x - d, y - d), read in place, so rows
// above read this pass's new values. Outside the bitmap x + d reads column width - x, x - d
// column x, and the same for rows, each then held inside the bitmap (so 1-pixel-wide or
// -high bitmaps and distances beyond the size stay inside); a negative distance counts
// as its absolute value. Progress per row: (y + 1) / (height / 100).
bool bf_split_blur(cBitmap* bitmap, int32_t distance, uint8_t flags, const tBitmapProgress& progress);
// Split passes with distances 1, 2, ..., radius, coordinates held to the edges; progress
// before pass i: i / (radius / 100). A radius of 0 or below changes nothing.
bool bf_gaussian_blur(cBitmap* bitmap, int32_t radius, uint8_t flags, const tBitmapProgress& progress);

// The channel times the factor, rounded (half to even) and held to 0..255; the other two
// channels 0. Progress per row: 100 y / height.
bool bf_keep_red(cBitmap* bitmap, double factor, uint8_t flags, const tBitmapProgress& progress);
bool bf_keep_green(cBitmap* bitmap, double factor, uint8_t flags, const tBitmapProgress& progress);
bool bf_keep_blue(cBitmap* bitmap, double factor, uint8_t flags, const tBitmapProgress& progress);
// c = 255 - c.
bool bf_invert(cBitmap* bitmap, uint8_t flags, const tBitmapProgress& progress);
// c = c - c x amount div 255, held to 0..255 (callers pass 0..255).
bool bf_darkness(cBitmap* bitmap, int32_t amount, uint8_t flags, const tBitmapProgress& progress);
// For amount a >= 0, c = c + (255 - c) a div 256; below 0, c = c - |a| c div 256; held to
// 0..255 (callers pass -255..255).
bool bf_lightness(cBitmap* bitmap, int32_t amount, uint8_t flags, const tBitmapProgress& progress);

// Multiplies the alpha of every pixel of target's row y by the alpha of mask's pixel
// (column, y): A = A x M / 255, rounded half up. Both opened and 32-bit, of equal height,
// and 0 <= column < mask width; else false and nothing changes.
bool bitmap_mask_alpha_rows(const cBitmap* mask, cBitmap* target, int32_t column);
