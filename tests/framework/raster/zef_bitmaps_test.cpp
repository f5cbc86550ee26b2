/*
 * Exercises cBitmap and cImage: pixel formats and strides, allocation, pixel access, scaling,
 * cropping, tiling, blending, filling, pre-multiplying, conversion and shared ownership. Most
 * tests paint a small bitmap from a function of x and y, run one operation, and compare pixels
 * with values worked out by hand or by a slower walk. Bitmaps carry a use count, and images hold
 * either one common bitmap or a list of frames, so the later tests also check who owns a bitmap
 * after each call. A refused call is recognised by its return value and by the tag that
 * last_message reads from the object.
 */
#include "framework/raster/zef_bitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/raster/zef_colors.h"
#include "support/zef_test_image.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::last_message;
// An opened bitmap whose pixel (x, y) is pixel(x, y) (a colour with alpha).
using zef_test::bitmap_of;

// A distinct opaque colour for each position of a small bitmap.
uint32_t coded_rgb(int32_t x, int32_t y) { return color_rgb(uint8_t(10 + x), uint8_t(100 + y), 7); }

// Pixel (x, y) with alpha for every format.
uint32_t argb_at(cBitmap& bitmap, int32_t x, int32_t y) {
  // A 24-bit bitmap answers alpha 255, so a colour expected from one must carry 255 here, whatever
  // alpha it was painted with.
  return color_with_alpha(bitmap.GetPixel(x, y), bitmap.GetAlpha(x, y));
}

// The 24-bit selectors come first. Some tests below take selector >= bmf_32RGBA to mean that alpha
// is stored, so they depend on the numeric order of these constants as well as on this list.
constexpr int32_t kSelectors[] = {bmf_24RGB, bmf_24BGR, bmf_32RGBA, bmf_32BGRA, bmf_32ARGB, bmf_32ABGR};

// ---- formats ----

TEST(Bitmaps, FormatsOrdersAndStrides) {
  // order gives the byte offset of red, green, blue and alpha within a pixel: px32ARGB has {1, 2,
  // 3, 0} because alpha comes first. In the 24-bit rows the fourth entry is a plain 0, with no
  // alpha byte behind it. Strides of 24-bit rows round up to a multiple of 4: widths 1 to 5 need
  // 3, 6, 9, 12 and 15 bytes and get 4, 8, 12, 12 and 16.
  struct Row {
    int32_t selector;
    uint8_t code;
    const char* name;
    uint8_t bytes;
    uint8_t align;
    uint8_t order[4];
    int64_t strides[5];  // widths 1 to 5
  } rows[] = {
      {bmf_24RGB, px24RGB, "px24RGB", 3, 4, {0, 1, 2, 0}, {4, 8, 12, 12, 16}},
      {bmf_24BGR, px24BGR, "px24BGR", 3, 4, {2, 1, 0, 0}, {4, 8, 12, 12, 16}},
      {bmf_32RGBA, px32RGBA, "px32RGBA", 4, 0, {0, 1, 2, 3}, {4, 8, 12, 16, 20}},
      {bmf_32BGRA, px32BGRA, "px32BGRA", 4, 0, {2, 1, 0, 3}, {4, 8, 12, 16, 20}},
      {bmf_32ARGB, px32ARGB, "px32ARGB", 4, 0, {1, 2, 3, 0}, {4, 8, 12, 16, 20}},
      {bmf_32ABGR, px32ABGR, "px32ABGR", 4, 0, {3, 2, 1, 0}, {4, 8, 12, 16, 20}},
      {bmf_default, px24BGR, "px24BGR", 3, 4, {2, 1, 0, 0}, {4, 8, 12, 12, 16}},
  };
  for (const Row& row : rows) {
    for (int32_t width = 1; width <= 5; ++width) {
      cBitmap bitmap(width, 3, row.selector);
      // A size of 0 in Allocate keeps the one given to the constructor, which is why the stride
      // checked below follows width.
      ASSERT_TRUE(bitmap.Allocate(0, 0)) << row.name;
      const rPixelGeometry* geometry = bitmap.PixelGeometry();
      EXPECT_EQ(geometry->pixel_format, row.code) << row.name;
      EXPECT_STREQ(geometry->name, row.name);
      EXPECT_EQ(geometry->bytes_per_unit, row.bytes) << row.name;
      EXPECT_EQ(geometry->pixels_per_unit, 1) << row.name;
      EXPECT_EQ(geometry->row_align, row.align) << row.name;
      EXPECT_EQ(bitmap.Stride(), row.strides[width - 1]) << row.name << " width " << width;
      EXPECT_EQ(bitmap.DataSize(), bitmap.Stride() * 3) << row.name;
      ASSERT_NE(bitmap.Order(), nullptr);
      EXPECT_EQ(std::memcmp(bitmap.Order(), row.order, 4), 0) << row.name;
      uint8_t order[4];
      EXPECT_TRUE(bitmap_has_order(&bitmap, order));
    }
  }
  // The pixel lands in memory in the order the format names.
  BitmapPtr bgra = bitmap_of(1, 1, bmf_32BGRA, [](int32_t, int32_t) { return color_rgba(10, 20, 30, 40); });
  EXPECT_EQ((std::vector<int>(bgra->Data(), bgra->Data() + 4)), (std::vector<int>{30, 20, 10, 40}));
}

// The expected strides are width x bytes_per_unit / pixels_per_unit, rounded up to a whole byte
// and then to row_align. For px12YUV_4_2_0 that is 5 x 6 / 4 = 7.5, so 8, and not the 12 that two
// whole units would take; for px36RGB it is 5 x 5 = 25, aligned to 28.
TEST(Bitmaps, CatalogueRowsAndStrideArithmetic) {
  struct Row {
    uint8_t code;
    const char* name;
    uint8_t values[8];  // channels .. row_align
    int64_t stride_of_5;
  } rows[] = {
      {px1BW, "px1BW", {1, 1, 1, 0, 0, 1, 8, 0}, 1},
      {px2LUT, "px2LUT", {1, 2, 2, 0, 0, 1, 4, 0}, 2},
      {px4LUT, "px4LUT", {1, 4, 4, 0, 0, 1, 2, 0}, 3},
      {px8GRAY, "px8GRAY", {1, 8, 8, 0, 0, 1, 1, 0}, 5},
      {px12YUV_4_2_0, "px12YUV_4_2_0", {3, 8, 12, 0, 4, 6, 4, 4}, 8},
      {px16RGB_5_5_5, "px16RGB_5_5_5", {3, 5, 15, 1, 0, 2, 1, 0}, 10},
      {px16RGB_5_6_5, "px16RGB_5_6_5", {3, 5, 16, 0, 0, 2, 1, 0}, 10},
      {px32RGBW, "px32RGBW", {3, 8, 24, 8, 0, 4, 1, 0}, 20},
      {px36RGB, "px36RGB", {3, 12, 36, 4, 0, 5, 1, 4}, 28},
      {px48RGB, "px48RGB", {3, 16, 48, 0, 0, 6, 1, 4}, 32},
      {px64RGBA, "px64RGBA", {4, 16, 64, 0, 0, 8, 1, 0}, 40},
      {px136PixelCMYKA, "px136PixelCMYKA", {5, 32, 136, 0, 0, 17, 1, 0}, 85},
  };
  for (const Row& row : rows) {
    rPixelGeometry g;
    pixel_geometry_fill(row.code, g);
    EXPECT_EQ(g.pixel_format, row.code);
    EXPECT_STREQ(g.name, row.name);
    const uint8_t values[8] = {g.channels, g.channel_bits, g.pixel_bits, g.pad_bits,
                               g.extra_bits, g.bytes_per_unit, g.pixels_per_unit, g.row_align};
    EXPECT_EQ(std::memcmp(values, row.values, 8), 0) << row.name;
    int64_t size = 0, stride = 0;
    EXPECT_TRUE(pixel_geometry_stride(&g, 5, 7, size, stride));
    EXPECT_EQ(stride, row.stride_of_5) << row.name;
    EXPECT_EQ(size, stride * 7) << row.name;
  }
  rPixelGeometry unknown;
  pixel_geometry_fill(200, unknown);
  EXPECT_EQ(unknown.pixel_format, 200);
  EXPECT_EQ(unknown.bytes_per_unit, 0);
  EXPECT_EQ(unknown.name[0], '\0');
  // Both start at 1 so that the zeros afterwards prove that the failing call wrote them.
  int64_t size = 1, stride = 1;
  EXPECT_FALSE(pixel_geometry_stride(&unknown, 5, 5, size, stride));
  EXPECT_EQ(size + stride, 0);
  EXPECT_FALSE(pixel_geometry_stride(nullptr, 5, 5, size, stride));

  // A size beyond 64 bits is refused, not wrapped.
  rPixelGeometry big;
  pixel_geometry_fill(px136PixelCMYKA, big);
  const int64_t most = std::numeric_limits<int32_t>::max();
  // One row of 2147483647 pixels at 17 bytes needs 36507221999 bytes, which no longer fits 32 bits
  // but is a valid stride. The next call asks for a width near 2^62, where the product with 17
  // leaves the 64-bit range.
  EXPECT_TRUE(pixel_geometry_stride(&big, most, 1, size, stride));
  EXPECT_EQ(stride, most * 17);
  EXPECT_FALSE(pixel_geometry_stride(&big, most * most, most, size, stride));
  EXPECT_EQ(size, 0);
}

TEST(Bitmaps, CreateAllocateAndSizesThatCannotBeHad) {
  cBitmap bitmap(0, 0, bmf_none);
  EXPECT_FALSE(bitmap.IsOpened());
  EXPECT_EQ(bitmap.Order(), nullptr);
  // With no size and no format of its own, the bitmap opens as 1 x 1 in the default 24-bit BGR
  // format and is filled with opaque black.
  ASSERT_TRUE(bitmap.Allocate(0, 0));
  EXPECT_EQ(bitmap.Width(), 1);
  EXPECT_EQ(bitmap.Height(), 1);
  EXPECT_EQ(bitmap.PixelGeometry()->pixel_format, px24BGR);
  EXPECT_EQ(bitmap.Stride(), 4);
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF000000u);
  EXPECT_FALSE(bitmap.Allocate(2, 2));
  EXPECT_EQ(last_message(bitmap), "{IsOpened}");
  EXPECT_FALSE(bitmap.SetFormat(bmf_32RGBA));
  ASSERT_TRUE(bitmap.Close());
  // Size and format are fixed while the bitmap is open: Allocate and SetFormat are refused until
  // Close, and a second Close is an error too. After Close the same object can be set up and
  // allocated again.
  EXPECT_FALSE(bitmap.Close());
  EXPECT_EQ(last_message(bitmap), "{not IsOpened}");
  EXPECT_TRUE(bitmap.SetFormat(bmf_32RGBA));
  // The background must be set before Allocate, because Allocate fills the new pixels with it, its
  // alpha of 4 included.
  bitmap.SetBackground(color_rgba(1, 2, 3, 4));
  ASSERT_TRUE(bitmap.Allocate(-4, 3));
  EXPECT_EQ(bitmap.Width(), 1);
  EXPECT_EQ(bitmap.Height(), 3);
  EXPECT_EQ(argb_at(bitmap, 0, 2), color_rgba(1, 2, 3, 4));

  // Negative sizes at creation become 1 too.
  cBitmap negative(-5, -7, bmf_32RGBA);
  EXPECT_EQ(negative.Width(), 1);
  EXPECT_EQ(negative.Height(), 1);
  EXPECT_EQ(negative.DataSize(), 4);

  // Sizes whose byte count overflows, or that no machine can hold, are refused.
  const int32_t most = std::numeric_limits<int32_t>::max();
  struct Row {
    int32_t width, height;
  } huge[] = {{most, most}, {most, 1 << 20}};
  for (const Row& row : huge) {
    cBitmap big(row.width, row.height, bmf_32RGBA);
    // The two rows fail for different reasons. most x most x 4 is close to 2^64 and leaves the
    // signed 64-bit range, while most x 2^20 x 4 is about 2^53 bytes, a valid number that only the
    // memory allocation can refuse. Either way the bitmap stays closed.
    EXPECT_FALSE(big.Allocate(0, 0)) << row.width << " x " << row.height;
    EXPECT_EQ(big.LastErrorCode(), errNEnoughMem);
    EXPECT_EQ(last_message(big), "{mem_alloc}");
    EXPECT_FALSE(big.IsOpened());
    EXPECT_FALSE(big.AllocateUnfilled(0, 0)) << row.width << " x " << row.height;
    EXPECT_FALSE(big.IsOpened());
  }

  // Unfilled: the size and format as Allocate takes them, fresh serials, and only once.
  cBitmap unfilled(3, 2, bmf_32BGRA);
  // A serial of 9 is set first so that the 0 read after AllocateUnfilled shows that allocation
  // starts the count again. The zero height keeps the constructor's 2, while the width 5 replaces
  // its 3.
  unfilled.SetSerial(9);
  ASSERT_TRUE(unfilled.AllocateUnfilled(5, 0));
  EXPECT_EQ(unfilled.Width(), 5);
  EXPECT_EQ(unfilled.Height(), 2);
  EXPECT_EQ(unfilled.Stride(), 20);
  EXPECT_EQ(unfilled.Serial(), 0);
  EXPECT_NE(unfilled.BufferId(), 0u);
  EXPECT_FALSE(unfilled.AllocateUnfilled(1, 1));
  EXPECT_EQ(last_message(unfilled), "{IsOpened}");
}

// Walks each format through the pixel calls, then checks what a refused call leaves behind.
// SetAlpha on a 24-bit bitmap changes nothing, SetPixel keeps the stored alpha, and rows lie one
// stride apart from the start of Data.
TEST(Bitmaps, PixelAccessAndItsChecks) {
  for (int32_t selector : kSelectors) {
    BitmapPtr bitmap = bitmap_of(3, 2, selector, coded_rgb);
    EXPECT_EQ(bitmap->GetPixel(2, 1), coded_rgb(2, 1)) << selector;
    bitmap->SetAlpha(1, 1, 77);
    EXPECT_EQ(bitmap->GetAlpha(1, 1), bitmap->Is32Bit() ? 77 : 255) << selector;
    bitmap->SetPixel(1, 1, color_rgba(1, 2, 3, 9));  // red, green and blue only
    EXPECT_EQ(argb_at(*bitmap, 1, 1), color_rgba(1, 2, 3, bitmap->Is32Bit() ? 77 : 255)) << selector;
    EXPECT_EQ(bitmap->ScanLine(1), bitmap->Data() + bitmap->Stride());
  }
  BitmapPtr bitmap = bitmap_of(3, 2, bmf_32RGBA, coded_rgb);
  // A refused read still returns a value: GetPixel gives 0, GetAlpha gives 255 and ScanLine gives
  // null. The tag names only the upper bound, yet a negative coordinate reports the same one, so
  // it does not tell on which side the coordinate fell. Writing rgb_none is refused because it
  // stands for no colour.
  struct Row {
    const char* what;
    std::function<void(cBitmap&)> call;
    const char* tag;
  } rows[] = {
      {"GetPixel x -1", [](cBitmap& b) { EXPECT_EQ(b.GetPixel(-1, 0), 0u); }, "{x>mWidth-1}"},
      {"GetPixel x 3", [](cBitmap& b) { EXPECT_EQ(b.GetPixel(3, 0), 0u); }, "{x>mWidth-1}"},
      {"GetPixel y 2", [](cBitmap& b) { EXPECT_EQ(b.GetPixel(0, 2), 0u); }, "{y>mHeight-1}"},
      {"GetAlpha y -1", [](cBitmap& b) { EXPECT_EQ(b.GetAlpha(0, -1), 255); }, "{y>mHeight-1}"},
      {"SetPixel none", [](cBitmap& b) { b.SetPixel(0, 0, rgb_none); }, "{clr=rgb_none}"},
      {"SetAlpha x", [](cBitmap& b) { b.SetAlpha(7, 0, 1); }, "{x>mWidth-1}"},
      {"ScanLine", [](cBitmap& b) { EXPECT_EQ(b.ScanLine(2), nullptr); }, "{y>mHeight-1}"},
  };
  for (const Row& row : rows) {
    row.call(*bitmap);
    EXPECT_EQ(last_message(*bitmap), row.tag) << row.what;
  }
  cBitmap closed(2, 2, bmf_32RGBA);
  EXPECT_EQ(closed.GetPixel(0, 0), 0u);
  EXPECT_EQ(last_message(closed), "{not IsOpened}");
}

// ---- clone, resize and the fillers ----

TEST(Bitmaps, ClonePlainCopyAndOperationChoice) {
  BitmapPtr source = bitmap_of(3, 2, bmf_32ARGB, coded_rgb);
  // The test hands the palette to the bitmap with SetPalette and does not delete it itself. The
  // copy made below must have a palette object of its own.
  auto* palette = new cPalette();
  const rPaletteEntry entries[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  palette->Open(entries, 2);
  source->SetPalette(palette);
  source->SetBackground(0xFF112233u);
  source->SetTransparentColor(0xFF445566u);
  source->SetSerial(5);

  BitmapPtr copy(source->Clone(0, 0, bm_auto, 0, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Width(), 3);
  EXPECT_EQ(copy->PixelGeometry()->pixel_format, px32ARGB);
  EXPECT_EQ(std::memcmp(copy->Data(), source->Data(), size_t(source->DataSize())), 0);
  ASSERT_NE(copy->Palette(), nullptr);
  EXPECT_NE(copy->Palette(), source->Palette());
  // Entry counts from 1, so Entry(2) is entries[1], whose green is 5; the array from Entries(),
  // used in a later test, counts from 0.
  EXPECT_EQ(copy->Palette()->Entry(2)->green, 5);
  EXPECT_EQ(copy->Background(), 0xFF112233u);
  EXPECT_EQ(copy->TransparentColor(), 0xFF445566u);
  EXPECT_EQ(copy->Serial(), 5);

  // Scaling copies no palette; nearest at the same size is a plain copy.
  BitmapPtr scaled(source->Clone(6, 4, bm_nearest, 0, 0, 0, 0));
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->Palette(), nullptr);
  BitmapPtr same(source->Clone(3, 2, bm_nearest, 0, 0, 0, 0));
  ASSERT_NE(same, nullptr);
  EXPECT_NE(same->Palette(), nullptr);

  // Clone needs an operation bit: 0, or flags that only align or keep the serial, are refused,
  // whereas Resize takes the same 0 as bilinear. Zero sizes mean the source's size for bm_auto, as
  // above, but bm_blank and the scaling operations refuse them.
  struct Row {
    int32_t width, height;
    uint16_t flags;
    const char* tag;
  } failures[] = {
      {5, 5, 0, "{wrong_resize_operation}"},
      {5, 5, bm_keep_serial | bm_align_left, "{wrong_resize_operation}"},
      {0, 5, bm_bilinear, "{width<1}"},
      {5, -1, bm_nearest, "{height<1}"},
      {0, 0, bm_blank, "{width<1}"},
  };
  for (const Row& row : failures) {
    EXPECT_EQ(source->Clone(row.width, row.height, row.flags, 0, 0, 0, 0), nullptr) << row.tag;
    EXPECT_EQ(last_message(*source), row.tag);
  }
  BitmapPtr blank(source->Clone(7, 1, bm_blank, 0, 0, 0, 0));
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->Width(), 7);
}

TEST(Bitmaps, NearestNeighbourEnlargesAndShrinks) {
  for (int32_t selector : kSelectors) {
    BitmapPtr source = bitmap_of(2, 2, selector, coded_rgb);
    BitmapPtr large(source->Clone(4, 6, bm_nearest, 0, 0, 0, 0));
    ASSERT_NE(large, nullptr);
    for (int32_t y = 0; y < 6; ++y) {
      // Going from 2 x 2 to 4 x 6 shows each source pixel as a block 2 wide and 3 high, hence x /
      // 2 and y / 3.
      for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(large->GetPixel(x, y), coded_rgb(x / 2, y / 3)) << x << "," << y;
    }
    BitmapPtr grid = bitmap_of(6, 4, selector, coded_rgb);
    BitmapPtr small(grid->Clone(3, 2, bm_nearest, 0, 0, 0, 0));
    ASSERT_NE(small, nullptr);
    for (int32_t y = 0; y < 2; ++y) {
      // Halving takes the first pixel of each 2 x 2 group and mixes nothing in.
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(small->GetPixel(x, y), coded_rgb(2 * x, 2 * y)) << x << "," << y;
    }
    // Shrinking one way and growing the other takes the fixed-point path for both.
    BitmapPtr mixed(grid->Clone(2, 8, bm_nearest, 0, 0, 0, 0));
    ASSERT_NE(mixed, nullptr);
    // From 6 x 4 to 2 x 8 the steps are 3 columns and half a row: column 1 reads 1 x 3 = 3, and
    // row 7 reads 7 x 0.5 = 3.5, cut to 3.
    EXPECT_EQ(mixed->GetPixel(1, 7), coded_rgb(3, 3));
  }
}

TEST(Bitmaps, BilinearInterpolatesEveryChannel) {
  // A 2 x 1 ramp to 3 x 1: weights 0, 10922 and 21844 of 32768 towards the right pixel.
  for (int32_t selector : kSelectors) {
    BitmapPtr ramp = bitmap_of(2, 1, selector,
                          [](int32_t x, int32_t) { return x == 0 ? color_rgba(0, 0, 255, 0) : color_rgba(255, 255, 0, 255); });
    BitmapPtr wide(ramp->Clone(3, 1, bm_bilinear, 0, 0, 0, 0));
    ASSERT_NE(wide, nullptr);
    const bool alpha = wide->Is32Bit();
    EXPECT_EQ(argb_at(*wide, 0, 0), color_rgba(0, 0, 255, alpha ? 0 : 255)) << selector;
    // Red is 255 x 10922 / 32768 = 84.99, cut to 84, and blue is what remains, 170.005, cut to
    // 170. A third of the fixed-point unit is itself cut to 10922, which is why red does not reach
    // 85.
    EXPECT_EQ(argb_at(*wide, 1, 0), color_rgba(84, 84, 170, alpha ? 84 : 255)) << selector;
    // The last column lies at two thirds of the way, not at the end: 255 x 21844 / 32768 = 169.99
    // gives 169. So the right-hand source pixel is approached but not reproduced when a picture is
    // enlarged this way.
    EXPECT_EQ(argb_at(*wide, 2, 0), color_rgba(169, 169, 85, alpha ? 169 : 255)) << selector;
  }
  // A uniform picture stays uniform at any size, one-row and one-column sources included.
  for (auto [w, h] : {std::pair{1, 1}, {1, 5}, {5, 1}, {4, 3}}) {
    BitmapPtr flat = bitmap_of(w, h, bmf_24RGB, [](int32_t, int32_t) { return color_rgb(9, 99, 199); });
    BitmapPtr scaled(flat->Clone(7, 5, bm_bilinear, 0, 0, 0, 0));
    ASSERT_NE(scaled, nullptr);
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(scaled->GetPixel(x, y), color_rgb(9, 99, 199)) << w << "x" << h;
    }
  }
}

// Without alignment bits the source is centred: (10 - 4) / 2 = 3 gives the pixel (3, 3) at the
// corner, and aligned right and bottom 10 - 4 = 6 gives (6, 6). A crop size of 0 takes what the
// source has left from x and y. A start beyond the source is not an error; the result is all fill.
TEST(Bitmaps, CropPlacesTheRectangle) {
  struct Row {
    const char* what;
    int32_t width, height;
    uint16_t flags;
    int32_t x, y, crop_width, crop_height;
    int32_t first_x, first_y;  // source pixel at destination (0, 0); -1 for fill
  } rows[] = {
      {"centred 4 x 4 of 10 x 10", 4, 4, bm_crop, 0, 0, 0, 0, 3, 3},
      {"top left", 4, 4, bm_crop | bm_align_left | bm_align_top, 0, 0, 0, 0, 0, 0},
      {"bottom right", 4, 4, bm_crop | bm_align_right | bm_align_bottom, 0, 0, 0, 0, 6, 6},
      {"rectangle from (5, 2)", 4, 4, bm_crop | bm_align_left | bm_align_top, 5, 2, 3, 3, 5, 2},
      {"x beyond the source", 4, 4, bm_crop | bm_align_left | bm_align_top, 50, 0, 0, 0, -1, -1},
  };
  BitmapPtr source = bitmap_of(10, 10, bmf_32BGRA, [](int32_t x, int32_t y) { return color_rgba(uint8_t(x), uint8_t(y), 50, 200); });
  // The fill has alpha 99 and the source pixels 200, so a wrong placement cannot pass for the
  // right one.
  source->SetBackground(color_rgba(1, 1, 1, 99));
  for (const Row& row : rows) {
    BitmapPtr crop(source->Clone(row.width, row.height, row.flags, row.x, row.y, row.crop_width, row.crop_height));
    ASSERT_NE(crop, nullptr) << row.what;
    const uint32_t expected =
        row.first_x < 0 ? color_rgba(1, 1, 1, 99) : color_rgba(uint8_t(row.first_x), uint8_t(row.first_y), 50, 200);
    EXPECT_EQ(argb_at(*crop, 0, 0), expected) << row.what;
  }
  // A 3 x 3 rectangle into 4 x 4 at the top left leaves fill on the right and below.
  BitmapPtr part(source->Clone(4, 4, bm_crop | bm_align_left | bm_align_top, 5, 2, 3, 3));
  // Destination (2, 2) is the last pixel of the rectangle, source (5 + 2, 2 + 2) = (7, 4); column
  // 3 and row 3 are the first ones it does not cover.
  EXPECT_EQ(argb_at(*part, 2, 2), color_rgba(7, 4, 50, 200));
  EXPECT_EQ(argb_at(*part, 3, 0), color_rgba(1, 1, 1, 99));
  EXPECT_EQ(argb_at(*part, 0, 3), color_rgba(1, 1, 1, 99));

  // A small source centred in a larger destination, the fill made transparent.
  BitmapPtr small = bitmap_of(2, 2, bmf_32BGRA, [](int32_t x, int32_t y) { return color_rgba(uint8_t(x), uint8_t(y), 50, 200); });
  small->SetBackground(color_rgba(1, 1, 1, 99));
  // The 2 x 2 source sits one pixel in from each edge, (4 - 2) / 2 = 1. bm_clear_transparent turns
  // the alpha of the fill from 99 to 0 but keeps its colour, and the placed pixels keep their
  // alpha of 200.
  BitmapPtr framed(small->Clone(4, 4, bm_crop | bm_clear_transparent, 0, 0, 0, 0));
  ASSERT_NE(framed, nullptr);
  EXPECT_EQ(argb_at(*framed, 1, 1), color_rgba(0, 0, 50, 200));
  EXPECT_EQ(argb_at(*framed, 2, 2), color_rgba(1, 1, 50, 200));
  EXPECT_EQ(argb_at(*framed, 0, 0), color_rgba(1, 1, 1, 0));
  EXPECT_EQ(argb_at(*framed, 3, 1), color_rgba(1, 1, 1, 0));
}

// The start wraps to a remainder that is not negative: -1 in a width of 3 is column 2, and 3 in a
// height of 2 is row 1. The last row takes the smallest 32-bit number, which cannot be negated in
// 32 bits; it is 1 above a multiple of 3, so column 1 comes first.
TEST(Bitmaps, TileRepeatsFromAnyStart) {
  BitmapPtr source = bitmap_of(3, 2, bmf_24RGB, coded_rgb);
  struct Row {
    int32_t x, y;
    int32_t column, row;  // the source pixel at destination (0, 0)
  } rows[] = {{0, 0, 0, 0}, {1, -1, 1, 1}, {-1, 3, 2, 1}, {-3, -4, 0, 0}, {std::numeric_limits<int32_t>::min(), 5, 1, 1}};
  for (const Row& row : rows) {
    BitmapPtr tiled(source->Clone(7, 5, bm_tile, row.x, row.y, 0, 0));
    ASSERT_NE(tiled, nullptr);
    for (int32_t j = 0; j < 5; ++j) {
      for (int32_t i = 0; i < 7; ++i) {
        ASSERT_EQ(tiled->GetPixel(i, j), coded_rgb((row.column + i) % 3, (row.row + j) % 2)) << row.x << "," << row.y;
      }
    }
  }
}

TEST(Bitmaps, ResizeInPlace) {
  BitmapPtr bitmap = bitmap_of(4, 4, bmf_24BGR, coded_rgb);
  const std::vector<uint8_t> before(bitmap->Data(), bitmap->Data() + bitmap->DataSize());
  // A crop to the size the bitmap already has does no work, so the pixels and the size serial both
  // stay.
  EXPECT_TRUE(bitmap->Resize(4, 4, bm_crop, 0, 0, 0, 0));
  EXPECT_EQ(std::vector<uint8_t>(bitmap->Data(), bitmap->Data() + bitmap->DataSize()), before);
  EXPECT_EQ(bitmap->SizeSerial(), 0);

  EXPECT_FALSE(bitmap->Resize(0, 4, bm_nearest, 0, 0, 0, 0));
  EXPECT_EQ(last_message(*bitmap), "{width<1}");
  // A size no machine can hold fails and keeps the pixels.
  EXPECT_FALSE(bitmap->Resize(std::numeric_limits<int32_t>::max(), 1 << 20, bm_blank, 0, 0, 0, 0));
  EXPECT_EQ(bitmap->LastErrorCode(), errNEnoughMem);
  EXPECT_EQ(bitmap->Width(), 4);
  EXPECT_EQ(std::vector<uint8_t>(bitmap->Data(), bitmap->Data() + bitmap->DataSize()), before);

  // No operation bit scales bilinearly, like bm_auto.
  BitmapPtr expected(bitmap->Clone(8, 2, bm_bilinear, 0, 0, 0, 0));
  // The expected picture is cloned before this call, because Resize replaces the pixels it would
  // be made from. The new stride is 8 x 3 = 24 bytes, already a multiple of 4.
  ASSERT_TRUE(bitmap->Resize(8, 2, 0, 0, 0, 0, 0));
  EXPECT_EQ(bitmap->Width(), 8);
  EXPECT_EQ(bitmap->Stride(), 24);
  EXPECT_EQ(std::memcmp(bitmap->Data(), expected->Data(), size_t(expected->DataSize())), 0);
  EXPECT_EQ(bitmap->SizeSerial(), 1);
  // The size does change here, but bm_keep_serial holds the size serial at 1, so code that watches
  // the serial will not notice this resize.
  ASSERT_TRUE(bitmap->Resize(3, 3, bm_nearest | bm_keep_serial, 0, 0, 0, 0));
  EXPECT_EQ(bitmap->SizeSerial(), 1);
  EXPECT_EQ(bitmap->PixelGeometry()->pixel_format, px24BGR);
}

// Resize fills the new buffer exactly as Clone does with the same arguments, whichever
// operation the flags choose: the first operation bit that is set wins, and bm_auto (or no
// bit) scales bilinearly.
TEST(Bitmaps, ResizeInPlaceMatchesCloneForEveryOperation) {
  struct Row {
    const char* what;
    uint16_t flags;    // given to Resize
    uint16_t clone;    // the Clone operation that gives the same pixels
    int32_t x, y, crop_width, crop_height;
  } rows[] = {
      {"nearest", bm_nearest, bm_nearest, 0, 0, 0, 0},
      {"bilinear", bm_bilinear, bm_bilinear, 0, 0, 0, 0},
      {"auto", bm_auto, bm_bilinear, 0, 0, 0, 0},
      {"crop", bm_crop | bm_align_right, bm_crop | bm_align_right, 1, 1, 3, 2},
      {"tile", bm_tile, bm_tile, -2, 1, 0, 0},
      {"auto before nearest", bm_auto | bm_nearest, bm_bilinear, 0, 0, 0, 0},
      {"nearest before bilinear", bm_nearest | bm_bilinear, bm_nearest, 0, 0, 0, 0},
      {"bilinear before crop", bm_bilinear | bm_crop, bm_bilinear, 1, 1, 3, 2},
      {"crop before tile", bm_crop | bm_tile | bm_align_right, bm_crop | bm_align_right, 1, 1, 3, 2},
      {"tile before blank", bm_tile | bm_blank, bm_tile, -2, 1, 0, 0},
  };
  // Colour and alpha both vary with x and y, so a shifted or wrongly scaled picture differs in
  // some pixel. The alpha reaches at most 40 x 4 + 9 x 3 = 187 and does not wrap round.
  auto painted = [](int32_t x, int32_t y) {
    return color_with_alpha(coded_rgb(x * 7, y * 11), uint8_t(40 * x + 9 * y));
  };
  auto pixels = [](cBitmap& b) {
    std::vector<uint32_t> all;
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) all.push_back(argb_at(b, x, y));
    return all;
  };
  for (int32_t selector : {bmf_24RGB, bmf_32ABGR}) {
    // The operations give different pictures here, so a wrong choice shows.
    std::vector<std::vector<uint32_t>> distinct;
    for (const Row& row : rows) {
      BitmapPtr bitmap = bitmap_of(5, 4, selector, painted);
      bitmap->SetBackground(color_rgba(1, 2, 3, 4));
      // Clone has to run before Resize, since both start from the same 5 x 4 pixels and Resize
      // overwrites them.
      BitmapPtr expected(bitmap->Clone(7, 3, row.clone, row.x, row.y, row.crop_width, row.crop_height));
      ASSERT_NE(expected, nullptr) << row.what;
      ASSERT_TRUE(bitmap->Resize(7, 3, row.flags, row.x, row.y, row.crop_width, row.crop_height)) << row.what;
      EXPECT_EQ(bitmap->Width(), 7) << row.what;
      EXPECT_EQ(bitmap->Height(), 3) << row.what;
      EXPECT_EQ(bitmap->Stride(), expected->Stride()) << row.what;
      EXPECT_EQ(bitmap->SizeSerial(), 1) << row.what;
      EXPECT_EQ(pixels(*bitmap), pixels(*expected)) << row.what << ", selector " << selector;
      // Only rows whose flags equal their clone operation are kept: nearest, bilinear, crop and
      // tile. That is the 4 asserted below; adding another such row means changing that number,
      // and its picture must differ from the rest.
      if (row.flags == row.clone) distinct.push_back(pixels(*expected));
    }
    ASSERT_EQ(distinct.size(), 4u);
    for (size_t i = 0; i < distinct.size(); ++i)
      for (size_t j = i + 1; j < distinct.size(); ++j) EXPECT_NE(distinct[i], distinct[j]) << i << " and " << j;

    // A blank buffer of the new size, in the same format.
    BitmapPtr blank = bitmap_of(5, 4, selector, painted);
    ASSERT_TRUE(blank->Resize(7, 3, bm_blank, 0, 0, 0, 0));
    EXPECT_EQ(blank->Width(), 7);
    EXPECT_EQ(blank->DataSize(), blank->Stride() * 3);
    EXPECT_EQ(blank->Is32Bit(), selector == bmf_32ABGR);
  }

  // Clone with bm_auto: a plain copy at the same size, bilinear at another.
  BitmapPtr source = bitmap_of(5, 4, bmf_32RGBA, painted);
  BitmapPtr automatic(source->Clone(7, 3, bm_auto, 0, 0, 0, 0));
  BitmapPtr bilinear(source->Clone(7, 3, bm_bilinear, 0, 0, 0, 0));
  ASSERT_NE(automatic, nullptr);
  ASSERT_NE(bilinear, nullptr);
  EXPECT_EQ(pixels(*automatic), pixels(*bilinear));
  BitmapPtr same(source->Clone(5, 4, bm_auto, 0, 0, 0, 0));
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(pixels(*same), pixels(*source));
}

// ---- copying and blending ----

TEST(Bitmaps, CopyBitmapClipsAndBlends) {
  // Makes a fresh destination on each call, so that one copy does not show through in the next
  // check.
  auto destination = [] { return bitmap_of(4, 3, bmf_32RGBA, [](int32_t, int32_t) { return color_rgba(200, 100, 0, 50); }); };
  BitmapPtr source = bitmap_of(5, 2, bmf_32BGRA, [](int32_t x, int32_t) { return color_rgba(uint8_t(x * 10), 0, 100, 128); });

  // dstX = -3 starts at source column 3.
  BitmapPtr d = destination();
  ASSERT_TRUE(d->CopyBitmap(source.get(), -3, 1, 255, 0, 0, 0, 0));
  // Source column 3 has red 3 x 10 = 30 and lands in column 0, and column 4 lands in column 1.
  // Nothing is left for column 2, which keeps the old colour. With opacity 255 the source alpha of
  // 128 is copied as well.
  EXPECT_EQ(argb_at(*d, 0, 1), color_rgba(30, 0, 100, 128));
  EXPECT_EQ(argb_at(*d, 1, 2), color_rgba(40, 0, 100, 128));
  EXPECT_EQ(argb_at(*d, 2, 1), color_rgba(200, 100, 0, 50));
  EXPECT_EQ(argb_at(*d, 0, 0), color_rgba(200, 100, 0, 50));

  // Constant opacity 0 leaves the destination; a constant blend keeps its alpha.
  d = destination();
  ASSERT_TRUE(d->CopyBitmap(source.get(), 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(argb_at(*d, 1, 1), color_rgba(200, 100, 0, 50));
  ASSERT_TRUE(d->CopyBitmap(source.get(), 0, 0, 128, 0, 0, 0, 0));
  // d = s + ((256 - 128) * (d - s)) shr 8
  EXPECT_EQ(argb_at(*d, 1, 0), color_rgba(105, 50, 50, 50));

  // Per-pixel alpha from a 32-bit source; a 24-bit source with -255 copies.
  d = destination();
  // The source alpha is 128 in each pixel, so -255 gives the same colours as the constant 128
  // above.
  ASSERT_TRUE(d->CopyBitmap(source.get(), 0, 0, -255, 0, 0, 0, 0));
  EXPECT_EQ(argb_at(*d, 1, 0), color_rgba(105, 50, 50, 50));
  BitmapPtr rgb = bitmap_of(2, 2, bmf_24RGB, [](int32_t, int32_t) { return color_rgb(1, 2, 3); });
  d = destination();
  ASSERT_TRUE(d->CopyBitmap(rgb.get(), 1, 1, -255, 0, 0, 0, 0));
  EXPECT_EQ(argb_at(*d, 2, 2), color_rgba(1, 2, 3, 50));  // 24-bit source: alpha stays

  // The colour key skips its pixels in every mode.
  source->SetTransparentColor(color_rgb(20, 0, 100));
  d = destination();
  ASSERT_TRUE(d->CopyBitmap(source.get(), 0, 0, 255, 0, 0, 0, 0));
  EXPECT_EQ(argb_at(*d, 1, 0), color_rgba(10, 0, 100, 128));
  EXPECT_EQ(argb_at(*d, 2, 0), color_rgba(200, 100, 0, 50));
  // The key has to be cleared here: the copy at the end of the table expects the pixel (20, 0,
  // 100), which is the key colour and would otherwise be skipped.
  source->SetTransparentColor(rgb_none);

  // Runs that reach past either bitmap are cut; runs wholly outside copy nothing.
  struct Row {
    const char* what;
    int32_t dst_x, dst_y;
    uint32_t src_x, src_y, width, height;
  } outside[] = {
      {"placed right of the destination", 4, 0, 0, 0, 0, 0},
      {"shifted left beyond the run", -100, 0, 0, 0, 5, 0},
      {"source column past the end", 0, 0, 5, 0, 0, 0},
      {"source column near 2^32", 0, 0, 0xFFFFFFF0u, 0, 0, 0},
      {"width near 2^32 shifted left", -2, 0, 0, 0, 1, 1},
  };
  for (const Row& row : outside) {
    d = destination();
    const std::vector<uint8_t> before(d->Data(), d->Data() + d->DataSize());
    EXPECT_TRUE(d->CopyBitmap(source.get(), row.dst_x, row.dst_y, 255, row.src_x, row.src_y, row.width, row.height))
        << row.what;
    EXPECT_EQ(std::vector<uint8_t>(d->Data(), d->Data() + d->DataSize()), before) << row.what;
  }
  d = destination();
  // Sizes of 2^32 - 1 are cut to what both bitmaps have. The copy starts at source column 1 and
  // destination column 2, so destination column 3 receives source column 2, whose red is 20.
  ASSERT_TRUE(d->CopyBitmap(source.get(), 2, 2, 255, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu));
  EXPECT_EQ(argb_at(*d, 3, 2), color_rgba(20, 0, 100, 128));

  EXPECT_FALSE(d->CopyBitmap(nullptr, 0, 0, 255, 0, 0, 0, 0));
  EXPECT_EQ(last_message(*d), "{from=NIL}");
  cBitmap closed(2, 2, bmf_24RGB);
  EXPECT_FALSE(d->CopyBitmap(&closed, 0, 0, 255, 0, 0, 0, 0));
  EXPECT_EQ(last_message(*d), "{not from.IsOpened}");
}

TEST(Bitmaps, CopyOntoItselfReadsTheOldPixels) {
  BitmapPtr row = bitmap_of(5, 1, bmf_24RGB, coded_rgb);
  // Moving four pixels one column to the right overlaps the source. A plain copy from left to
  // right would read column 1 after overwriting it and spread column 0 along the row, so the old
  // pixels must be used.
  ASSERT_TRUE(row->CopyBitmap(row.get(), 1, 0, 255, 0, 0, 4, 1));
  for (int32_t x = 1; x < 5; ++x) EXPECT_EQ(row->GetPixel(x, 0), coded_rgb(x - 1, 0)) << x;
  // Source column 1 goes back to column 0, and the zero width takes the four columns that are
  // left, which restores the first four colours. A 24-bit source has no alpha, so the negative
  // opacity copies here.
  ASSERT_TRUE(row->CopyBitmap(row.get(), 0, 0, -1, 1, 0, 0, 0));
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(row->GetPixel(x, 0), coded_rgb(x, 0)) << x;
}

TEST(Bitmaps, ClearWithRectangleAndOpacity) {
  BitmapPtr bitmap = bitmap_of(4, 4, bmf_32ABGR, [](int32_t, int32_t) { return color_rgba(100, 100, 100, 100); });
  const rRectI rect{3, 5, 1, 1};  // y1, x1, x2, y2: normalised to rows 1..2, columns 1..4
  // -255 writes the colour together with its alpha, while 255 below writes only the colours. The
  // end row and column of the rectangle are not included, so row 3 keeps its pixels, and column 4,
  // outside the bitmap, is cut off. Each change adds 1 to the serial unless bm_keep_serial is
  // given.
  ASSERT_TRUE(bitmap->Clear(color_rgba(10, 20, 30, 40), -255, &rect, 0));
  EXPECT_EQ(argb_at(*bitmap, 1, 1), color_rgba(10, 20, 30, 40));
  EXPECT_EQ(argb_at(*bitmap, 3, 2), color_rgba(10, 20, 30, 40));
  EXPECT_EQ(argb_at(*bitmap, 0, 1), color_rgba(100, 100, 100, 100));
  EXPECT_EQ(argb_at(*bitmap, 1, 3), color_rgba(100, 100, 100, 100));
  EXPECT_EQ(bitmap->Serial(), 1);

  ASSERT_TRUE(bitmap->Clear(color_rgba(10, 20, 30, 40), 255, nullptr, bm_keep_serial));
  EXPECT_EQ(argb_at(*bitmap, 0, 0), color_rgba(10, 20, 30, 100));  // alpha kept
  EXPECT_EQ(bitmap->Serial(), 1);
  ASSERT_TRUE(bitmap->Clear(color_rgb(110, 20, 30), 128, nullptr, 0));
  // Red goes from 10 to 110 + ((128 x (10 - 110)) shr 8) = 110 - 50 = 60. Green and blue already
  // have the fill's values, so they stay at 20 and 30.
  EXPECT_EQ(argb_at(*bitmap, 0, 0), color_rgba(60, 20, 30, 100));
  // 0 means the background colour.
  bitmap->SetBackground(color_rgba(7, 7, 7, 7));
  ASSERT_TRUE(bitmap->Clear(rgb_none, -255, nullptr, 0));
  EXPECT_EQ(argb_at(*bitmap, 3, 3), color_rgba(7, 7, 7, 7));
}

// A fill whose bytes are all alike (transparent black, opaque white) is set row by row; it
// must cover what the general fill covers, in every format, and only that. (Colour 0 names
// the background, here a transparent one, as a new scene picture has it.)
TEST(Bitmaps, ClearOfAlikeBytesCoversWhatAnyFillCovers) {
  // Three of the colours have four equal bytes and two do not: (9, 9, 9, 200) and opaque black. In
  // a 24-bit format alpha is not stored, so all five are made of equal bytes there.
  const uint32_t colours[] = {color_rgba(0, 0, 0, 0), color_rgba(255, 255, 255, 255), color_rgba(9, 9, 9, 9),
                              color_rgba(9, 9, 9, 200), color_rgba(0, 0, 0, 255)};
  const rRectI rect{1, 1, 4, 3};
  for (int32_t selector : kSelectors) {
    for (uint32_t colour : colours) {
      for (const rRectI* area : {static_cast<const rRectI*>(nullptr), &rect}) {
        SCOPED_TRACE(testing::Message() << "format " << selector << ", colour " << std::hex << colour
                                        << (area ? ", rectangle" : ", whole"));
        BitmapPtr b = bitmap_of(5, 4, selector, [](int32_t x, int32_t y) { return color_with_alpha(coded_rgb(x, y), 33); });
        b->SetSerial(0);
        // A bitmap's background is opaque black unless it is set, so it is made 0 here; otherwise
        // the fill with colour 0 would give alpha 255 and not the 0 expected in the 32-bit
        // formats.
        b->SetBackground(0);
        ASSERT_TRUE(b->Clear(colour, -255, area, 0));
        EXPECT_EQ(b->Serial(), 1);
        const bool alpha = selector >= bmf_32RGBA;
        for (int32_t y = 0; y < 4; ++y) {
          for (int32_t x = 0; x < 5; ++x) {
            // The rectangle is written as y1, x1, x2, y2, so {1, 1, 4, 3} means columns 1 to 3 and
            // rows 1 to 2.
            const bool inside = !area || (x >= 1 && x < 4 && y >= 1 && y < 3);
            const uint32_t before = color_with_alpha(coded_rgb(x, y), alpha ? 33 : 255);
            const uint32_t after = alpha ? colour : color_with_alpha(colour, 255);
            EXPECT_EQ(argb_at(*b, x, y), inside ? after : before) << x << ", " << y;
          }
        }
      }
    }
  }
}

// Each channel becomes (alpha v + 255) >> 8 (0 without alpha) for every value and alpha,
// the opaque pixels (left as they are) included.
TEST(Bitmaps, PremultiplyEveryValue) {
  for (const int alpha : {0, 1, 127, 128, 254, 255}) {
    BitmapPtr b = bitmap_of(256, 1, bmf_32BGRA, [alpha](int32_t x, int32_t) {
      return color_rgba(uint8_t(x), uint8_t(255 - x), uint8_t(x ^ 0x5A), uint8_t(alpha));
    });
    ASSERT_TRUE(b->Premultiply(0));
    for (int32_t x = 0; x < 256; ++x) {
      // Adding 255 before the shift rounds up, so a channel that is not 0 stays above 0 for any
      // alpha from 1: with alpha 1 the value 1 gives 256 >> 8 = 1. With alpha 255 the sum is 255 x
      // (v + 1), which shifts back to v, so leaving opaque pixels alone agrees with the formula.
      auto times = [alpha](int v) { return alpha > 0 ? uint8_t((alpha * v + 255) >> 8) : uint8_t(0); };
      ASSERT_EQ(argb_at(*b, x, 0), color_rgba(times(x), times(255 - x), times(x ^ 0x5A), uint8_t(alpha)))
          << "alpha " << alpha << ", value " << x;
    }
  }
}

// Runs of opaque pixels (passed four at a time) broken by translucent ones at every place in
// a group, in every 32-bit byte order: only the translucent pixels change.
TEST(Bitmaps, PremultiplyOpaqueRunsInEveryOrder) {
  for (int32_t selector : kSelectors) {
    auto colour = [](int32_t x, int32_t y) {
      // A translucent pixel comes every seven columns and moves one to the left in each row. As 7
      // is not a multiple of 4, they fall on different places in a group of four: columns 3, 10
      // and 17 in row 0 are places 3, 2 and 1, and column 16 in row 1 is place 0.
      const uint8_t alpha = (x + y) % 7 == 3 ? uint8_t(90 + x) : 255;
      return color_rgba(uint8_t(x * 9), uint8_t(200 - x), uint8_t(x ^ y), alpha);
    };
    BitmapPtr b = bitmap_of(23, 4, selector, colour);
    // Premultiply refuses bitmaps without alpha, so the 24-bit selectors are passed over.
    if (!b->Is32Bit()) continue;
    ASSERT_TRUE(b->Premultiply(0));
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 23; ++x) {
        // The colour holds alpha in its top byte, then red, green and blue. The shifts below bring
        // one channel down, and times cuts off what still stands above it.
        const uint32_t c = colour(x, y);
        const int alpha = int(c >> 24);
        auto times = [alpha](uint32_t v) { return alpha == 255 ? uint8_t(v) : uint8_t((alpha * int(v & 0xFF) + 255) >> 8); };
        ASSERT_EQ(argb_at(*b, x, y), color_rgba(times(c >> 16), times(c >> 8), times(c), uint8_t(alpha)))
            << "selector " << selector << " at " << x << ", " << y;
      }
    }
  }
}

// A frame made in one pass gives the bytes of the slow way (a cleared destination, the rows
// copied in, the whole pre-multiplied) for every byte of the destination, over a
// destination full of other bytes before; and it tells opacity only of what it placed.
TEST(Bitmaps, FrameInOnePassIsClearCopyAndPremultiply) {
  enum eAlpha { opaque, translucent, one_clear_pixel };
  struct Case {
    const char* name;
    int32_t selector;
    int32_t sw, sh, dw, dh, x, y;
    eAlpha alpha;
    bool premultiply;
  };
  const Case cases[] = {
      {"opaque, a frame of 2", bmf_32BGRA, 13, 5, 17, 9, 2, 2, opaque, true},
      {"every alpha, pre-multiplied", bmf_32BGRA, 23, 4, 27, 8, 2, 2, translucent, true},
      {"every alpha, kept straight", bmf_32BGRA, 23, 4, 27, 8, 2, 2, translucent, false},
      {"one clear pixel in an opaque run", bmf_32BGRA, 9, 3, 13, 7, 2, 2, one_clear_pixel, true},
      {"RGBA order, off centre", bmf_32RGBA, 7, 6, 12, 9, 4, 1, translucent, true},
      {"ARGB order, in a corner", bmf_32ARGB, 5, 5, 8, 6, 0, 0, opaque, true},
      {"one pixel", bmf_32BGRA, 1, 1, 5, 5, 2, 2, translucent, true},
      {"no frame at all", bmf_32ABGR, 6, 3, 6, 3, 0, 0, translucent, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapPtr source = bitmap_of(c.sw, c.sh, c.selector, [&](int32_t x, int32_t y) {
      // The translucent pattern steps by 37 across and 11 down, modulo 256, and gives 0 at (0, 0),
      // so fully clear pixels are covered too. The single clear pixel lies at (5, 1), inside an
      // otherwise opaque run.
      const uint8_t a = c.alpha == opaque                             ? 255
                        : c.alpha == one_clear_pixel                  ? (x == 5 && y == 1 ? 0 : 255)
                                                                      : uint8_t((x * 37 + y * 11) & 255);
      return color_rgba(uint8_t(x * 9 + y), uint8_t(200 - x), uint8_t(x ^ (y * 5)), a);
    });
    BitmapPtr expected = bitmap_of(c.dw, c.dh, c.selector, [](int32_t, int32_t) { return 0u; });
    // The whole buffer is zeroed, so the border outside the placed source is expected to be clear
    // in the result as well.
    std::memset(expected->Data(), 0, size_t(expected->DataSize()));
    for (int32_t y = 0; y < c.sh; ++y)
      std::memcpy(expected->ScanLine(c.y + y) + 4 * c.x, source->ScanLine(y), size_t(c.sw) * 4);
    if (c.premultiply) ASSERT_TRUE(expected->Premultiply(0));

    BitmapPtr framed = bitmap_of(c.dw, c.dh, c.selector, [](int32_t, int32_t) { return 0u; });
    // The bytes start as 0xA5 and not 0, so any border byte that bitmap_frame leaves unwritten
    // shows as a difference.
    std::memset(framed->Data(), 0xA5, size_t(framed->DataSize()));
    // The flag starts as the opposite of the expected answer, so the check below passes only if
    // the call writes it, for true and for false.
    bool was_opaque = !(c.alpha == opaque && c.premultiply);
    ASSERT_TRUE(bitmap_frame(source.get(), framed.get(), c.x, c.y, c.premultiply, &was_opaque));
    EXPECT_EQ(was_opaque, c.alpha == opaque && c.premultiply);
    for (int32_t y = 0; y < c.dh; ++y)
      ASSERT_EQ(std::memcmp(framed->ScanLine(y), expected->ScanLine(y), size_t(c.dw) * 4), 0) << "row " << y;
  }

  // Nothing written where the frame cannot be made.
  BitmapPtr source = bitmap_of(4, 4, bmf_32BGRA, coded_rgb);
  BitmapPtr other = bitmap_of(8, 8, bmf_32RGBA, coded_rgb);
  BitmapPtr rgb = bitmap_of(8, 8, bmf_24RGB, coded_rgb);
  BitmapPtr target = bitmap_of(8, 8, bmf_32BGRA, coded_rgb);
  const std::vector<uint8_t> before(target->Data(), target->Data() + target->DataSize());
  EXPECT_FALSE(bitmap_frame(source.get(), other.get(), 2, 2, true, nullptr)) << "another order";
  EXPECT_FALSE(bitmap_frame(rgb.get(), rgb.get(), 0, 0, true, nullptr)) << "24-bit";
  // A source 4 wide at column 5 would end at 9 in a target 8 wide. It is refused and not clipped,
  // unlike in CopyBitmap, and the target must keep every byte.
  EXPECT_FALSE(bitmap_frame(source.get(), target.get(), 5, 2, true, nullptr)) << "past the right";
  EXPECT_FALSE(bitmap_frame(source.get(), target.get(), 2, -1, true, nullptr)) << "above the top";
  EXPECT_FALSE(bitmap_frame(nullptr, target.get(), 0, 0, true, nullptr));
  EXPECT_EQ(std::vector<uint8_t>(target->Data(), target->Data() + target->DataSize()), before);
}

TEST(Bitmaps, PremultiplyConvertAndTransparency) {
  BitmapPtr bitmap = bitmap_of(3, 1, bmf_32BGRA, [](int32_t x, int32_t) {
    return x == 0 ? color_rgba(200, 100, 50, 128) : x == 1 ? color_rgba(200, 100, 50, 0) : color_rgba(255, 0, 1, 255);
  });
  ASSERT_TRUE(bitmap->Premultiply(0));
  // With alpha 128 each channel halves: (128 x 200 + 255) >> 8 = 100. Alpha 0 clears the colours
  // altogether, and alpha 255 leaves them alone.
  EXPECT_EQ(argb_at(*bitmap, 0, 0), color_rgba(100, 50, 25, 128));
  EXPECT_EQ(argb_at(*bitmap, 1, 0), color_rgba(0, 0, 0, 0));
  EXPECT_EQ(argb_at(*bitmap, 2, 0), color_rgba(255, 0, 1, 255));
  EXPECT_EQ(bitmap->Serial(), 1);
  BitmapPtr rgb = bitmap_of(1, 1, bmf_24RGB, coded_rgb);
  EXPECT_FALSE(rgb->Premultiply(0));
  EXPECT_EQ(last_message(*rgb), "{pixel_format<>px32}");

  // Every format to every other keeps the colours; alpha becomes 255 from a 24-bit source.
  for (int32_t from : kSelectors) {
    for (int32_t to : kSelectors) {
      BitmapPtr b = bitmap_of(3, 2, from, [](int32_t x, int32_t y) { return color_with_alpha(coded_rgb(x, y), 33); });
      b->SetSerial(4);
      ASSERT_TRUE(b->Convert(to)) << from << " to " << to;
      EXPECT_EQ(b->Serial(), 4);
      // Only a 32-bit source has an alpha to keep, 33 here. Going through a 24-bit format loses
      // it, and the pixels then count as opaque.
      const bool alpha_kept = from >= bmf_32RGBA;
      for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
          EXPECT_EQ(b->GetPixel(x, y), coded_rgb(x, y)) << from << " to " << to;
          if (b->Is32Bit()) {
            EXPECT_EQ(b->GetAlpha(x, y), alpha_kept ? 33 : 255) << from << " to " << to;
          }
        }
      }
    }
  }

  // The colour key becomes alpha 0 within its tolerance, and the key is cleared.
  BitmapPtr keyed = bitmap_of(4, 1, bmf_24BGR, [](int32_t x, int32_t) { return color_rgb(uint8_t(98 + x), 50, 50); });
  EXPECT_FALSE(keyed->ConvertTransparencyToAlpha(0, 0, 0));
  EXPECT_EQ(last_message(*keyed), "{mTransparentColor=rgb_none}");
  keyed->SetTransparentColor(color_rgb(100, 50, 50));
  // The key's red is 100 and the pixels have 98, 99, 100 and 101. A tolerance of 1 takes in the
  // last three, so only 98 stays opaque. The conversion adds an alpha byte but keeps the colour
  // order, BGR to BGRA here and RGB to RGBA below.
  ASSERT_TRUE(keyed->ConvertTransparencyToAlpha(1, 1, 0));
  EXPECT_EQ(keyed->PixelGeometry()->pixel_format, px32BGRA);
  EXPECT_EQ(keyed->TransparentColor(), rgb_none);
  EXPECT_EQ((std::vector<int>{keyed->GetAlpha(0, 0), keyed->GetAlpha(1, 0), keyed->GetAlpha(2, 0), keyed->GetAlpha(3, 0)}),
            (std::vector<int>{255, 0, 0, 0}));
  BitmapPtr exact = bitmap_of(2, 1, bmf_24RGB, [](int32_t x, int32_t) { return color_rgb(uint8_t(x), 0, 0); });
  // The top byte is set so that black is not the value 0, which Clear above takes as no colour; a
  // key of 0 would count as no key at all.
  exact->SetTransparentColor(color_rgb(0, 0, 0) | 0xFF000000u);
  ASSERT_TRUE(exact->ConvertTransparencyToAlpha(0, 0, 0));
  EXPECT_EQ(exact->PixelGeometry()->pixel_format, px32RGBA);
  EXPECT_EQ(exact->GetAlpha(0, 0), 0);
  EXPECT_EQ(exact->GetAlpha(1, 0), 255);
}

TEST(Bitmaps, AlphaMaskByColumnFadesRowByRow) {
  // Mask alpha in column 1 falls by row: 255, 128, 0; the other columns would give 0.
  BitmapPtr mask = bitmap_of(3, 3, bmf_32RGBA, [](int32_t x, int32_t y) {
    return color_rgba(1, 2, 3, x == 1 ? uint8_t(y == 0 ? 255 : y == 1 ? 128 : 0) : 0);
  });
  BitmapPtr target = bitmap_of(2, 3, bmf_32BGRA, [](int32_t x, int32_t) { return color_rgba(9, 8, 7, x ? 200 : 255); });
  ASSERT_TRUE(alpha_mask_by_column(mask.get(), target.get(), 1));
  // trunc(a x m / 255 + 0.5); the colours stay.
  const int want[3][2] = {{255, 200}, {128, 100}, {0, 0}};
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 2; ++x) {
      EXPECT_EQ(target->GetAlpha(x, y), want[y][x]) << x << ", " << y;
      EXPECT_EQ(target->GetPixel(x, y), color_rgb(9, 8, 7));
    }
  }
  // Refused, changing nothing: a column outside the mask, heights that differ, no bitmap,
  // a 24-bit target.
  BitmapPtr other = bitmap_of(2, 2, bmf_32BGRA, [](int32_t, int32_t) { return color_rgba(0, 0, 0, 99); });
  BitmapPtr flat = bitmap_of(2, 3, bmf_24BGR, coded_rgb);
  // Columns count from 0, so in a mask 3 wide column 3 is the first one outside.
  EXPECT_FALSE(alpha_mask_by_column(mask.get(), target.get(), 3));
  EXPECT_FALSE(alpha_mask_by_column(mask.get(), target.get(), -1));
  EXPECT_FALSE(alpha_mask_by_column(mask.get(), other.get(), 1));
  EXPECT_FALSE(alpha_mask_by_column(nullptr, target.get(), 0));
  EXPECT_FALSE(alpha_mask_by_column(mask.get(), flat.get(), 1));
  EXPECT_EQ(other->GetAlpha(0, 0), 99);
  EXPECT_EQ(target->GetAlpha(0, 0), 255);
}

// Whether a box is opaque, as a pixel-by-pixel walk of the box cut to the bitmap answers it,
// for one translucent pixel at every place of rows of 1 to 41 pixels (before, within and
// after the eight-pixel steps, and in the steps' every lane), boxes that hold it, end at it,
// start past it or reach beyond the bitmap, and empty boxes; alpha 254 and 0 under colours of
// full bytes and of none, in both 32-bit orders; and refused for other formats.
TEST(Bitmaps, AlphaOpaqueAnswersAsEveryPixelOfTheBox) {
  // The plain reference answer: the box is cut to the bitmap, its right and bottom edges are not
  // included, and an empty box is not opaque.
  auto walked = [](cBitmap& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, b.Width()), y2 = std::min(y2, b.Height());
    if (x1 >= x2 || y1 >= y2) return false;
    for (int32_t y = y1; y < y2; ++y)
      for (int32_t x = x1; x < x2; ++x)
        if (b.GetAlpha(x, y) != 255) return false;
    return true;
  };
  int translucent_found = 0;
  for (const int32_t selector : {bmf_32RGBA, bmf_32BGRA}) {
    for (int32_t w = 1; w <= 41; ++w) {
      for (int32_t at = -1; at < w; ++at) {  // -1: none translucent
        // Taking the alpha from at modulo 2 and the channel from at modulo 3 yields all four
        // pairings of alpha 254 or 0 with full or empty colour bytes. A test that looked at the
        // wrong byte of a pixel would be misled by one of them.
        const uint8_t alpha = at % 2 == 0 ? 254 : 0, channel = at % 3 == 0 ? 0 : 255;
        BitmapPtr b = bitmap_of(w, 3, selector, [&](int32_t x, int32_t y) {
          return color_rgba(channel, uint8_t(255 - x), channel, x == at && y == 1 ? alpha : 255);
        });
        // Some boxes hold the translucent pixel, and others stop just before it or start just
        // after it. The single-row boxes pass above it, below it and through it; {at, 0, at, 3} is
        // empty and {w, 0, w + 4, 3} lies wholly outside.
        const int32_t boxes[][4] = {{0, 0, w, 3},       {-7, -2, w + 9, 5},  {at, 0, w, 3},  {at + 1, 0, w, 3},
                                    {0, 0, at, 3},      {0, 0, at + 1, 3},   {at, 1, at + 1, 2}, {0, 0, w, 1},
                                    {0, 2, w, 3},       {at, 0, at, 3},      {w, 0, w + 4, 3}, {0, 1, w, 1}};
        for (const auto& box : boxes) {
          const bool want = walked(*b, box[0], box[1], box[2], box[3]);
          ASSERT_EQ(bitmap_alpha_opaque(b.get(), box[0], box[1], box[2], box[3]), want)
              << "selector " << selector << " width " << w << " translucent at " << at << " box " << box[0] << ", "
              << box[1] << " - " << box[2] << ", " << box[3];
          translucent_found += at >= 0 && !want && box[2] > box[0] && box[3] > box[1];
        }
      }
    }
  }
  // Checks the loops themselves. There are 861 bitmaps with a translucent pixel for each order,
  // 1722 in all, and the box around just that pixel counts once for each, so a smaller total means
  // that the cases were not produced.
  EXPECT_GT(translucent_found, 1000);
  BitmapPtr argb = bitmap_of(9, 2, bmf_32ARGB, [](int32_t, int32_t) { return color_rgba(1, 2, 3, 255); });
  BitmapPtr rgb = bitmap_of(9, 2, bmf_24RGB, coded_rgb);
  // These pixels are all opaque, so the refusal comes from the byte order alone: false can also
  // mean that the question does not apply, and a caller must not read it as proof of a translucent
  // pixel.
  EXPECT_FALSE(bitmap_alpha_opaque(argb.get(), 0, 0, 9, 2));
  EXPECT_FALSE(bitmap_alpha_opaque(rgb.get(), 0, 0, 9, 2));
  EXPECT_FALSE(bitmap_alpha_opaque(nullptr, 0, 0, 9, 2));
}

TEST(Bitmaps, CountColorsAndPaletteInFirstSeenOrder) {
  const uint32_t colours[] = {color_rgb(5, 5, 5), color_rgb(1, 2, 3), color_rgb(5, 5, 5), color_rgb(9, 9, 9)};
  BitmapPtr bitmap = bitmap_of(2, 2, bmf_32RGBA, [&](int32_t x, int32_t y) { return colours[y * 2 + x]; });
  // The pixel at (0, 1) repeats the first colour. If alpha counted, it would become a fourth
  // colour.
  bitmap->SetAlpha(0, 1, 0);  // alpha plays no part
  EXPECT_EQ(bitmap->CountColors(), 3);
  ASSERT_TRUE(bitmap->BuildPalette());
  ASSERT_NE(bitmap->Palette(), nullptr);
  ASSERT_EQ(bitmap->Palette()->Count(), 3);
  const rPaletteEntry* e = bitmap->Palette()->Entries();
  // The entries follow the pixels row by row, so red reads 5, 1, 9; the second 5 adds no entry.
  EXPECT_EQ((std::vector<int>{e[0].red, e[1].red, e[2].red, e[1].blue, e[2].reserved}), (std::vector<int>{5, 1, 9, 3, 0}));
  cBitmap closed(1, 1, bmf_24RGB);
  EXPECT_EQ(closed.CountColors(), -1);
}

TEST(Bitmaps, MapCopiesOrConvertsRows) {
  // Same format: rows copied as they are.
  BitmapPtr source = bitmap_of(3, 2, bmf_24RGB, coded_rgb);
  cBitmap same(0, 0, bmf_24RGB);
  // With the same format on both sides no importer and no work buffer are needed, so both may be
  // null.
  ASSERT_TRUE(same.Map(source->Data(), nullptr, 3, 2, source->PixelGeometry(), nullptr, nullptr, 0));
  EXPECT_EQ(same.Width(), 3);
  EXPECT_EQ(std::memcmp(same.Data(), source->Data(), size_t(source->DataSize())), 0);
  EXPECT_EQ(same.Serial(), 0);

  // Another format goes through the importer: 8-bit grey here.
  const uint8_t grey[2][2] = {{0, 255}, {51, 102}};
  rPixelGeometry g;
  pixel_geometry_fill(px8GRAY, g);
  // Called once for each row, it turns a row of source pixels into floats from 0 to 1. The user
  // pointer is handed through from Map, and here it counts the calls.
  auto import = [](int32_t width, const void* row, rRGBAFloat* floats, void* user) {
    ++*static_cast<int*>(user);
    for (int32_t i = 0; i < width; ++i) {
      const float v = static_cast<const uint8_t*>(row)[i] / 255.0f;
      floats[i] = {v, v, v, 0.5f};
    }
  };
  int rows = 0;
  // One float pixel for each of the two columns: the buffer needs room for a single row, as the
  // rows are converted one after another.
  rRGBAFloat work[2];
  cBitmap mapped(0, 0, bmf_32ARGB);
  ASSERT_TRUE(mapped.Map(grey, &rows, 2, 2, &g, import, work, sizeof work));
  EXPECT_EQ(rows, 2);
  // The alpha of 0.5 becomes 127.5 of 255 and rounds to 128; the grey 51 comes back as 51 in the
  // next check.
  EXPECT_EQ(argb_at(mapped, 1, 0), color_rgba(255, 255, 255, 128));
  EXPECT_EQ(argb_at(mapped, 0, 1), color_rgba(51, 51, 51, 128));

  struct Row {
    const char* tag;
    const void* data;
    int32_t width;
    const rPixelGeometry* geometry;
    tPixelImport import;
  } failures[] = {
      {"{map_data=NIL}", nullptr, 2, &g, import},
      {"{map_pixel=NIL}", grey, 2, nullptr, import},
      {"{map_width<1}", grey, 0, &g, import},
      {"{map_import=NIL}", grey, 2, &g, nullptr},
  };
  for (const Row& row : failures) {
    cBitmap target(0, 0, bmf_32ARGB);
    // Each row spoils one argument and leaves the rest valid, and a fresh bitmap is used because
    // Map works only on a closed one.
    EXPECT_FALSE(target.Map(row.data, nullptr, row.width, 2, row.geometry, row.import, nullptr, 0)) << row.tag;
    EXPECT_EQ(last_message(target), row.tag);
    EXPECT_FALSE(target.IsOpened());
  }
  EXPECT_FALSE(mapped.Map(grey, nullptr, 2, 2, &g, import, nullptr, 0));
  EXPECT_EQ(last_message(mapped), "{IsOpened}");
}

// ---- sharing ----

TEST(Bitmaps, CopyOnWriteWithTwoOwners) {
  cBitmap* first = bitmap_of(2, 2, bmf_32BGRA, coded_rgb).release();
  // Share returns the same object and adds 1 to its count. The count holds the owners beyond the
  // first, so a sole owner reads 0.
  cBitmap* second = first->Share();
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->UseCount(), 1);

  // The second owner wants to change it: it gets its own copy; the first keeps the original.
  cBitmap* own = second->Unshare();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, first);
  EXPECT_EQ(first->UseCount(), 0);
  own->SetPixel(0, 0, color_rgb(1, 1, 1));
  EXPECT_EQ(first->GetPixel(0, 0), coded_rgb(0, 0));
  EXPECT_EQ(own->GetPixel(1, 1), coded_rgb(1, 1));
  // A sole owner changes the bitmap itself.
  EXPECT_EQ(first->Unshare(), first);
  own->Release();
  first->Release();

  // Shares and releases from many threads keep the count exact.
  cBitmap* shared = bitmap_of(1, 1, bmf_24RGB, coded_rgb).release();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([shared] {
      // Each thread takes all its shares before it gives any back, so the count cannot fall below
      // its starting 0 and the bitmap is not freed while threads still use it. The 40000 shares
      // and 40000 releases cancel out.
      for (int i = 0; i < 5000; ++i) shared->Share();
      for (int i = 0; i < 5000; ++i) shared->Release();
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(shared->UseCount(), 0);
  shared->Release();
}

// ---- images ----

// An image of one 3 x 2 bitmap.
std::unique_ptr<cImage> image_holding(cBitmap* bitmap) {
  auto image = std::make_unique<cImage>(0, 0, 0);
  // The image takes over the bitmap, so callers pass a pointer they have let go of with release().
  EXPECT_TRUE(image->AdoptBitmap(bitmap));
  return image;
}

TEST(Images, CreateAllocateAdoptAndDetach) {
  // Zero and negative sizes both become 1, and a background of 0 becomes opaque black. Until a
  // bitmap is allocated or adopted there is no frame, and the current frame is -1.
  cImage empty(0, -3, 0);
  EXPECT_FALSE(empty.IsOpened());
  EXPECT_EQ(empty.FramesCount(), 0);
  EXPECT_EQ(empty.CurrentFrame(), -1);
  EXPECT_EQ(empty.Width(), 1);
  EXPECT_EQ(empty.Height(), 1);
  EXPECT_EQ(empty.Background(), 0xFF000000u);
  EXPECT_EQ(empty.Options(), cImage::cnKeepOriginals);
  EXPECT_EQ(empty.Bitmap(0), nullptr);
  EXPECT_EQ(last_message(empty), "{not IsOpened}");

  cImage allocated(4, 3, color_rgb(9, 8, 7));
  ASSERT_TRUE(allocated.Allocate());
  EXPECT_EQ(allocated.CanvasWidth(), 4);
  cBitmap* common = allocated.Bitmap(0);
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(common->PixelGeometry()->pixel_format, px24BGR);
  EXPECT_EQ(common->GetPixel(3, 2), color_rgb(9, 8, 7));
  EXPECT_FALSE(allocated.Allocate());
  EXPECT_EQ(last_message(allocated), "{IsOpened}");

  cImage image(0, 0, color_rgb(1, 2, 3));
  EXPECT_FALSE(image.AdoptBitmap(nullptr));
  EXPECT_EQ(last_message(image), "{bm=NIL}");
  // A refused bitmap remains the caller's. This one lives on the stack, so an image that kept or
  // released it would do harm.
  cBitmap closed(2, 2, bmf_24RGB);
  EXPECT_FALSE(image.AdoptBitmap(&closed));
  EXPECT_EQ(last_message(image), "{not bm.IsOpened}");

  cBitmap* bitmap = bitmap_of(3, 2, bmf_32RGBA, coded_rgb).release();
  ASSERT_TRUE(image.AdoptBitmap(bitmap));
  // Adopting replaces the bitmap's own background with the image's, and the image takes its size
  // from the bitmap.
  EXPECT_EQ(bitmap->Background(), color_rgb(1, 2, 3));
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.CanvasHeight(), 2);
  EXPECT_EQ(image.FramesCount(), 1);
  // Index 0 means the current bitmap, and frames count from 1, so with one frame both name the
  // same bitmap while 2 and -1 are refused.
  EXPECT_EQ(image.Bitmap(0), bitmap);
  EXPECT_EQ(image.Bitmap(1), bitmap);
  EXPECT_EQ(image.Bitmap(2), nullptr);
  EXPECT_EQ(last_message(image), "{index<>0..FramesCount}");
  EXPECT_EQ(image.Bitmap(-1), nullptr);

  // Adopting into an opened image fails and changes nothing.
  BitmapPtr other = bitmap_of(5, 5, bmf_24RGB, coded_rgb);
  EXPECT_FALSE(image.AdoptBitmap(other.get()));
  EXPECT_EQ(last_message(image), "{IsOpened}");
  EXPECT_EQ(image.Bitmap(0), bitmap);
  EXPECT_EQ(image.Width(), 3);

  // Detaching hands ownership back to the caller and closes the image, so a further Detach or
  // Close reports that it is not open.
  BitmapPtr detached(image.DetachBitmap());
  EXPECT_EQ(detached.get(), bitmap);
  EXPECT_FALSE(image.IsOpened());
  EXPECT_EQ(image.CurrentFrame(), -1);
  EXPECT_EQ(image.CanvasWidth(), 0);
  EXPECT_EQ(image.DetachBitmap(), nullptr);
  EXPECT_EQ(last_message(image), "{not IsOpened}");
  EXPECT_FALSE(image.Close());
  EXPECT_EQ(last_message(image), "{not IsOpened}");
}

// The base class has no codec, so Open and SaveFrom fail before they look at their null arguments,
// and the message names the class and the method.
TEST(Images, BaseCodecOperationsAreAbstract) {
  cImage image(0, 0, 0);
  EXPECT_FALSE(image.Open(nullptr));
  EXPECT_EQ(image.LastErrorCode(), errAbstractCall);
  EXPECT_EQ(last_message(image), "{cImage.Open}");
  EXPECT_FALSE(image.SaveFrom(nullptr, nullptr));
  EXPECT_EQ(image.LastErrorCode(), errAbstractCall);
  EXPECT_EQ(last_message(image), "{cImage.SaveFrom}");
}

TEST(Images, CloneSharesOrCopiesTheBitmap) {
  auto image = image_holding(bitmap_of(3, 2, bmf_24RGB, coded_rgb).release());
  cBitmap* bitmap = image->Bitmap(0);

  // A shallow clone holds the same bitmap and adds 1 to its use count; a deep one has its own
  // pixels and leaves the count alone.
  std::unique_ptr<cImage> shallow(image->Clone(false, nullptr));
  ASSERT_NE(shallow, nullptr);
  EXPECT_EQ(shallow->Bitmap(0), bitmap);
  EXPECT_EQ(bitmap->UseCount(), 1);
  EXPECT_EQ(shallow->Width(), 3);
  EXPECT_EQ(shallow->CanvasHeight(), 2);
  // Freeing either image leaves the other's bitmap intact.
  image.reset();
  EXPECT_EQ(bitmap->UseCount(), 0);
  EXPECT_EQ(shallow->Bitmap(0)->GetPixel(2, 1), coded_rgb(2, 1));

  std::unique_ptr<cImage> deep(shallow->Clone(true, nullptr));
  ASSERT_NE(deep, nullptr);
  EXPECT_NE(deep->Bitmap(0), bitmap);
  EXPECT_EQ(bitmap->UseCount(), 0);
  EXPECT_EQ(deep->Bitmap(0)->GetPixel(2, 1), coded_rgb(2, 1));

  // Cloning into an opened target replaces what it held.
  auto target = image_holding(bitmap_of(1, 1, bmf_24RGB, coded_rgb).release());
  // The target itself is returned, so the result must not be freed a second time. Its old 1 x 1
  // bitmap gives way to the shared one.
  EXPECT_EQ(shallow->Clone(false, target.get()), target.get());
  EXPECT_EQ(target->Bitmap(0), bitmap);
  EXPECT_EQ(bitmap->UseCount(), 1);
}

TEST(Images, ResizeTurnsTheImageIntoFrames) {
  auto image = image_holding(bitmap_of(4, 2, bmf_32BGRA, coded_rgb).release());
  cBitmap* original = image->Bitmap(0);

  // Nothing changes visibly, but the image now holds one frame.
  ASSERT_TRUE(image->Resize(0, 0, 0, 0, 0, 0, 0));
  ASSERT_NE(image->Frames(), nullptr);
  EXPECT_EQ(image->FramesCount(), 1);
  EXPECT_EQ(image->CommonBitmap(), nullptr);
  EXPECT_EQ(image->Bitmap(0), original);
  EXPECT_EQ(image->Width(), 4);

  // Keeping originals: the frame shows a resized copy, the original stays as it was.
  original->SetSerial(7);
  // The copy takes over the original's serial of 7 and has a size serial of 1. Width follows the
  // copy and becomes 8, but the canvas stays 4, so the two must not be taken for each other once
  // an image has been resized.
  ASSERT_TRUE(image->Resize(8, 4, bm_nearest, 0, 0, 0, 0));
  cBitmap* shown = image->Bitmap(0);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, original);
  EXPECT_EQ(shown->Width(), 8);
  EXPECT_EQ(shown->GetPixel(7, 3), coded_rgb(3, 1));
  EXPECT_EQ(shown->Serial(), 7);
  EXPECT_EQ(shown->SizeSerial(), 1);
  EXPECT_EQ(original->Width(), 4);
  EXPECT_EQ(image->Width(), 8);
  EXPECT_EQ(image->CanvasWidth(), 4);
  // A second resize works on the modified copy.
  ASSERT_TRUE(image->Resize(2, 1, bm_nearest, 0, 0, 0, 0));
  EXPECT_EQ(image->Bitmap(0)->Width(), 2);
  EXPECT_EQ(original->Width(), 4);

  EXPECT_FALSE(image->Resize(-1, 3, bm_nearest, 0, 0, 0, 0));
  EXPECT_EQ(last_message(*image), "{width<1}");

  // Frames clone with the image: shared originals, copied modified bitmaps.
  std::unique_ptr<cImage> copy(image->Clone(false, nullptr));
  ASSERT_NE(copy, nullptr);
  // In a shallow clone the original is shared, which gives the count of 1, but the modified bitmap
  // is copied, so a later resize of one image does not show in the other. The deep clone copies
  // the original too, and the count stays at 1.
  const rBitmapFrame* frame = copy->Frames()->Frame(1);
  EXPECT_EQ(frame->original_bitmap, original);
  EXPECT_EQ(original->UseCount(), 1);
  EXPECT_NE(frame->modified_bitmap, image->Frames()->Frame(1)->modified_bitmap);
  EXPECT_EQ(frame->current, frame->modified_bitmap);
  std::unique_ptr<cImage> deep(image->Clone(true, nullptr));
  ASSERT_NE(deep, nullptr);
  EXPECT_NE(deep->Frames()->Frame(1)->original_bitmap, original);
  EXPECT_EQ(original->UseCount(), 1);
}

TEST(Images, ResizeWithoutKeepingOriginalsCopiesASharedBitmapFirst) {
  auto image = image_holding(bitmap_of(4, 2, bmf_24RGB, coded_rgb).release());
  // Clearing the options drops cnKeepOriginals, so a resize now replaces the frame's original and
  // makes no modified copy.
  image->SetOptions(0);
  cBitmap* original = image->Bitmap(0);
  // This extra share stands for another user of the same pixels; without it the resize would work
  // directly on the bitmap that the test still looks at.
  BitmapPtr other_holder(original->Share());

  ASSERT_TRUE(image->Resize(2, 1, bm_nearest, 0, 0, 0, 0));
  const rBitmapFrame* frame = image->Frames()->Frame(1);
  cBitmap* resized = frame->original_bitmap;
  EXPECT_NE(resized, original);
  EXPECT_EQ(resized->Width(), 2);
  EXPECT_EQ(frame->current, resized);
  EXPECT_EQ(image->Width(), 2);
  // The other holder's bitmap is untouched and now its own.
  EXPECT_EQ(original->Width(), 4);
  EXPECT_EQ(original->UseCount(), 0);

  // A sole owner is resized in place.
  ASSERT_TRUE(image->Resize(6, 3, bm_nearest, 0, 0, 0, 0));
  // The frame pointer read before this call is still used after it, so the test also relies on a
  // resize leaving the frame record where it is.
  EXPECT_EQ(frame->original_bitmap, resized);
  EXPECT_EQ(resized->Width(), 6);
  EXPECT_EQ(image->Bitmap(0), resized);
}

TEST(Images, FramesOffTheCanvasAreComposed) {
  auto image = image_holding(bitmap_of(4, 4, bmf_24RGB, coded_rgb).release());
  image->SetOptions(0);
  // A crop changes the image even at the same size; the frame's original becomes 2 x 2
  // while the canvas stays 4 x 4, so the next look composes it onto the canvas.
  ASSERT_TRUE(image->Resize(2, 2, bm_crop | bm_align_left | bm_align_top, 1, 1, 2, 2));
  cBitmap* cropped = image->Frames()->Frame(1)->original_bitmap;
  EXPECT_EQ(cropped->Width(), 2);
  EXPECT_EQ(cropped->GetPixel(0, 0), coded_rgb(1, 1));
  ASSERT_TRUE(image->Resize(0, 0, 0, 0, 0, 0, 0));
  cBitmap* composed = image->Bitmap(1);
  ASSERT_NE(composed, nullptr);
  EXPECT_EQ(composed->Width(), 4);
  // The 2 x 2 crop lies at the top left of the canvas, so canvas (1, 1) is its last pixel, which
  // was (1 + 1, 1 + 1) = (2, 2) in the first picture. Once it is composed, the image's width is
  // the canvas width of 4 again.
  EXPECT_EQ(composed->GetPixel(1, 1), coded_rgb(2, 2));
  EXPECT_EQ(composed->GetPixel(3, 3), 0xFF000000u);  // the frame's background
  EXPECT_EQ(image->Width(), 4);
}

}  // namespace
