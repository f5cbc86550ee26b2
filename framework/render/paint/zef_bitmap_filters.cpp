/*
 * Rewrites the pixels of a bitmap in its own memory, either by averaging diagonal neighbours or by
 * recomputing each colour byte on its own. A filter enters through run_filter, takes one snapshot
 * of the pixel layout with pixels_of, then hands its work to split_pass for blurs or each_pixel
 * for colour changes. Both report through ask, which leaves the filter by raising an error, so the
 * serial is bumped only after a complete run. The alpha mask at the end stands apart: it checks
 * its two bitmaps itself and reports only through its result.
 */
#include "framework/render/paint/zef_bitmap_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/core/zef_base_error.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

// What a filter reads of the bitmap.
struct rPixels {
  uint8_t* data;
  int64_t width;
  int64_t height;
  int64_t stride;
  int64_t bytes;  // per pixel
  // Byte offsets inside a pixel: red, green, blue, then alpha, which has a meaning only where
  // alpha is set.
  uint8_t order[4];
  bool alpha;  // a 32-bit format
};

rPixels pixels_of(cBitmap* bitmap) {
  rPixels p{};
  if (!bitmap_has_order(bitmap, p.order)) raise_contract_error(errPreCondition, "{not bitmap_has_order}");
  p.data = bitmap->Data();
  p.width = bitmap->Width();
  p.height = bitmap->Height();
  p.stride = bitmap->Stride();
  p.bytes = bitmap->PixelGeometry()->bytes_per_unit;
  p.alpha = bitmap->Is32Bit();
  return p;
}

// An empty callback counts as consent. A refusal raises, so no caller has to test a result.
void ask(cBitmap* bitmap, const tBitmapProgress& progress, double percent, const char* tag) {
  if (progress && !progress(bitmap, percent)) raise_error(errProgressBreak, tag);
}

// Runs a filter guarded: failures into the bitmap's log, the serial bumped on success
// unless the flags keep it.
template <class F>
bool run_filter(cBitmap* bitmap, uint8_t flags, F&& body) {
  if (!bitmap) return false;
  return zef_guarded(bitmap, false, [&] {
    body();
    // Reached only when the body returned normally; a stopped filter keeps the old serial even
    // though some rows have changed.
    if (!(flags & BF_KEEP_SERIAL)) bitmap->IncSerial();
    return true;
  });
}

// The row or column a split pass reads at index + d (or index - d) for a pixel at index.
// Unclamped, beyond the last it reads n - index and below 0 the index itself; either way
// the result is held inside 0..n - 1.
int64_t split_plus(int64_t index, int64_t d, int64_t n, bool clamp) {
  int64_t v = index + d;
  // With n = 10 and d = 3, index 8 gives 11, which is past 9: clamped it reads 9, unclamped 10 - 8
  // = 2. Index 0 with d = 12 gives 10 unclamped, which the final clamp brings to 9.
  if (v > n - 1) v = clamp ? n - 1 : n - index;
  return std::clamp<int64_t>(v, 0, n - 1);
}
int64_t split_minus(int64_t index, int64_t d, int64_t n, bool clamp) {
  int64_t v = index - d;
  if (v < 0) v = clamp ? 0 : index;
  return std::clamp<int64_t>(v, 0, n - 1);
}

void split_pass(cBitmap* bitmap, const rPixels& p, int64_t d, bool clamp, const tBitmapProgress* progress,
                const char* tag) {
  // Each byte is averaged with bytes at the same offset in other pixels, so the channel order does
  // not matter here.
  const int64_t channels = p.alpha ? 4 : 3;
  const int64_t bytes = p.bytes;
  for (int64_t y = 0; y < p.height; ++y) {
    if (progress) ask(bitmap, *progress, double(y + 1) / (double(p.height) / 100.0), tag);
    uint8_t* row = p.data + y * p.stride;
    // Rows already passed hold new values and later rows old ones, so the direction of the walk is
    // part of the result; reversing or parallelising it would change the picture.
    const uint8_t* below = p.data + split_plus(y, d, p.height, clamp) * p.stride;
    const uint8_t* above = p.data + split_minus(y, d, p.height, clamp) * p.stride;
    for (int64_t x = 0; x < p.width; ++x) {
      const int64_t right = split_plus(x, d, p.width, clamp) * bytes;
      const int64_t left = split_minus(x, d, p.width, clamp) * bytes;
      uint8_t* pixel = row + x * bytes;
      for (int64_t c = 0; c < channels; ++c) {
        const unsigned sum = unsigned(below[right + c]) + below[left + c] + above[right + c] + above[left + c];
        // Four bytes sum to at most 1020, so the shifted value fits a byte; the fraction is
        // dropped, 1023 never arising.
        pixel[c] = uint8_t(sum >> 2);
      }
    }
  }
}

// Runs op(pixel) on every pixel, asking progress before each row with the row's offset
// into the pixel data over the total.
template <class Op>
void each_pixel(cBitmap* bitmap, const rPixels& p, const tBitmapProgress& progress, const char* tag, Op op) {
  const double total = double(p.stride) * double(p.height);
  for (int64_t y = 0; y < p.height; ++y) {
    if (progress) ask(bitmap, progress, double(y * p.stride) / (total / 100.0), tag);
    uint8_t* pixel = p.data + y * p.stride;
    // Stepping by pixel size for width pixels leaves any padding at the end of a row untouched.
    for (int64_t x = 0; x < p.width; ++x, pixel += p.bytes) op(pixel);
  }
  // A refusal here still fails the run, though every row is already done.
  ask(bitmap, progress, 100.0, tag);
}

uint8_t held(int64_t value) { return uint8_t(std::clamp<int64_t>(value, 0, 255)); }

uint8_t scaled_channel(uint8_t value, double factor) {
  // A tie goes to the even number: 5 x 0.5 = 2.5 gives 2, 7 x 0.5 = 3.5 gives 4. The range is
  // tested before the cast because converting an out-of-range double to a byte is undefined.
  const double v = std::nearbyint(double(value) * factor);
  if (!(v > 0)) return 0;  // NaN too
  return v >= 255 ? 255 : uint8_t(v);
}

bool keep_channel(cBitmap* bitmap, int channel, double factor, uint8_t flags, const tBitmapProgress& progress,
                  const char* tag) {
  return run_filter(bitmap, flags, [&] {
    const rPixels p = pixels_of(bitmap);
    const uint8_t keep = p.order[channel];
    // Wrapping modulo 3 finds the other two colours, for channel 2 these are 0 and 1, and never
    // reaches the alpha entry at 3.
    const uint8_t drop1 = p.order[(channel + 1) % 3];
    const uint8_t drop2 = p.order[(channel + 2) % 3];
    each_pixel(bitmap, p, progress, tag, [&](uint8_t* pixel) {
      pixel[keep] = scaled_channel(pixel[keep], factor);
      pixel[drop1] = 0;
      pixel[drop2] = 0;
    });
  });
}

// Runs table[c] over red, green and blue.
bool map_colours(cBitmap* bitmap, const uint8_t (&table)[256], uint8_t flags, const tBitmapProgress& progress,
                 const char* tag) {
  return run_filter(bitmap, flags, [&] {
    const rPixels p = pixels_of(bitmap);
    const uint8_t r = p.order[0], g = p.order[1], b = p.order[2];
    each_pixel(bitmap, p, progress, tag, [&](uint8_t* pixel) {
      pixel[r] = table[pixel[r]];
      pixel[g] = table[pixel[g]];
      pixel[b] = table[pixel[b]];
    });
  });
}

}  // namespace

bool bf_split_blur(cBitmap* bitmap, int32_t distance, uint8_t flags, const tBitmapProgress& progress) {
  return run_filter(bitmap, flags, [&] {
    const rPixels p = pixels_of(bitmap);
    // Widened before taking the absolute value, since that of the lowest int32_t does not fit in
    // 32 bits.
    split_pass(bitmap, p, std::llabs(int64_t(distance)), false, &progress, "{bf_split_blur}");
    ask(bitmap, progress, 100.0, "{bf_split_blur}");
  });
}

bool bf_gaussian_blur(cBitmap* bitmap, int32_t radius, uint8_t flags, const tBitmapProgress& progress) {
  return run_filter(bitmap, flags, [&] {
    const rPixels p = pixels_of(bitmap);
    for (int32_t i = 1; i <= radius; ++i) {
      ask(bitmap, progress, double(i) / (double(radius) / 100.0), "{bf_gaussian_blur}");
      // Each pass blurs the result of the one before, and progress is asked only between passes,
      // so a stop leaves whole passes behind. With no passes to run, the final progress call and
      // the serial bump still happen.
      split_pass(bitmap, p, i, true, nullptr, "{bf_gaussian_blur}");
    }
    ask(bitmap, progress, 100.0, "{bf_gaussian_blur}");
  });
}

bool bf_keep_red(cBitmap* bitmap, double factor, uint8_t flags, const tBitmapProgress& progress) {
  return keep_channel(bitmap, 0, factor, flags, progress, "{bf_keep_red}");
}

bool bf_keep_green(cBitmap* bitmap, double factor, uint8_t flags, const tBitmapProgress& progress) {
  return keep_channel(bitmap, 1, factor, flags, progress, "{bf_keep_green}");
}

bool bf_keep_blue(cBitmap* bitmap, double factor, uint8_t flags, const tBitmapProgress& progress) {
  return keep_channel(bitmap, 2, factor, flags, progress, "{bf_keep_blue}");
}

bool bf_invert(cBitmap* bitmap, uint8_t flags, const tBitmapProgress& progress) {
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
  return map_colours(bitmap, table, flags, progress, "{bf_invert}");
}

bool bf_darkness(cBitmap* bitmap, int32_t amount, uint8_t flags, const tBitmapProgress& progress) {
  uint8_t table[256];
  // The 64-bit index keeps the product from overflowing for any amount. Amount 51 takes 100 to 100
  // - 5100 / 255 = 80.
  for (int64_t i = 0; i < 256; ++i) table[i] = held(i - i * amount / 255);
  return map_colours(bitmap, table, flags, progress, "{bf_darkness}");
}

bool bf_lightness(cBitmap* bitmap, int32_t amount, uint8_t flags, const tBitmapProgress& progress) {
  uint8_t table[256];
  const int64_t a = amount;
  // Amount 190 takes 100 to 100 + 155 x 190 / 256 = 215. Dividing by 256 stops just short of the
  // ends: 255 takes 0 to 254, and -255 takes 255 to 1.
  for (int64_t i = 0; i < 256; ++i) table[i] = held(a >= 0 ? i + (255 - i) * a / 256 : i - (-a) * i / 256);
  return map_colours(bitmap, table, flags, progress, "{bf_lightness}");
}

bool bitmap_mask_alpha_rows(const cBitmap* mask, cBitmap* target, int32_t column) {
  uint8_t mask_order[4], target_order[4];
  if (!bitmap_has_order(mask, mask_order) || !bitmap_has_order(target, target_order)) return false;
  if (!mask->Is32Bit() || !target->Is32Bit() || mask->Height() != target->Height()) return false;
  if (column < 0 || column >= mask->Width()) return false;
  // One mask byte per row serves the whole target row; both pointers advance by their own bitmap's
  // stride, as the two may differ.
  const uint8_t* mask_pixel = mask->Data() + int64_t(column) * 4 + mask_order[3];
  uint8_t* target_row = target->Data() + target_order[3];
  for (int64_t y = 0; y < target->Height(); ++y, mask_pixel += mask->Stride(), target_row += target->Stride()) {
    const unsigned m = *mask_pixel;
    for (int64_t x = 0; x < target->Width(); ++x) {
      uint8_t& a = target_row[x * 4];
      // Doubling both sides rounds in whole numbers: alpha 1 under mask 128 gives 511 / 510 = 1,
      // under mask 127 it gives 509 / 510 = 0.
      a = uint8_t((2u * a * m + 255u) / 510u);
    }
  }
  return true;
}
