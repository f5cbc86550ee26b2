/*
 * Runs in-place bitmap filters on small generated pictures and compares the resulting bytes with
 * values worked out separately. A test usually builds the same picture twice, filters one copy and
 * keeps the other as the record of the old values, since the filter overwrites its input. Besides
 * pixels, the tests follow the bitmap's serial, which goes up by one after a completed run unless
 * BF_KEEP_SERIAL is passed, and the progress callback, whose false answer stops the run. The last
 * test covers a separate operation that scales the alpha of each row by one column of a mask.
 */
#include "framework/render/paint/zef_bitmap_filters.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/zef_base_codes.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "tests/support/zef_test_image.h"

namespace {

using zef_test::BitmapPtr;

// Channel c (0 red, 1 green, 2 blue, 3 alpha) of pixel (x, y).
uint8_t channel(const cBitmap& bitmap, int32_t x, int32_t y, int c) {
  // Order() turns the channel number into a byte offset inside the pixel, so the tests can ask for
  // red or alpha without knowing the layout. Channel 3 may be asked for on 32-bit bitmaps only,
  // because a 24-bit pixel has no fourth byte.
  return bitmap.Data()[y * bitmap.Stride() + x * bitmap.PixelGeometry()->bytes_per_unit + bitmap.Order()[c]];
}

// A picture with every channel varying, alpha included.
BitmapPtr rgba_picture(int32_t width, int32_t height, int32_t selector) {
  return zef_test::bitmap_of(width, height, selector, [](int32_t x, int32_t y) {
    // The casts wrap in larger pictures: blue at (5, 5) is 9 * 25 + 40 = 265, stored as 9. This
    // does no harm, as expected values are computed from the stored bytes and not from these
    // formulas.
    return color_rgba(uint8_t(17 * x + 3 * y), uint8_t(250 - 31 * y), uint8_t(9 * x * y + 40), uint8_t(60 + 20 * x + 7 * y));
  });
}

using tFilter = std::function<bool(cBitmap*, uint8_t, const tBitmapProgress&)>;

// Pairs a filter call with an independent formula for its result, so one loop can check all of
// them on every layout.
struct rColourFilter {
  const char* name;
  tFilter run;
  // The new value of channel c (0..2) of a pixel holding r, g, b.
  std::function<int(int c, const int rgb[3])> expected;
};

std::vector<rColourFilter> colour_filters() {
  auto keep = [](int which, double factor) {
    // Both values are captured by copy because the returned lambda lives on in the table after
    // keep's parameters are gone.
    return [which, factor](int c, const int rgb[3]) {
      if (c != which) return 0;
      // nearbyint rounds halves to the even number in the default rounding mode: green 219 * 0.5 =
      // 109.5 gives 110, while 157 * 0.5 = 78.5 gives 78. The limits are applied before the cast,
      // so a factor of 3 or -1 cannot wrap around.
      const double v = std::nearbyint(rgb[c] * factor);
      return v < 0 ? 0 : v > 255 ? 255 : int(v);
    };
  };
  // The integer divisions truncate, and darkness divides by 255 but lightness by 256. For a
  // channel of 250, darkness 100 gives 250 - 98 = 152, lightness 190 gives 250 + 3 = 253 and
  // lightness -60 gives 250 - 58 = 192. INT_MIN has no positive counterpart in an int, so the
  // filter cannot simply negate it; it must end in black just as -256 does.
  return {
      {"keep red 1", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_keep_red(b, 1, f, p); }, keep(0, 1)},
      {"keep green 0.5", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_keep_green(b, 0.5, f, p); },
       keep(1, 0.5)},
      {"keep blue 3 (held at 255)", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_keep_blue(b, 3, f, p); },
       keep(2, 3)},
      {"keep red -1 (held at 0)", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_keep_red(b, -1, f, p); },
       keep(0, -1)},
      {"invert", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_invert(b, f, p); },
       [](int c, const int rgb[3]) { return 255 - rgb[c]; }},
      {"darkness 0", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_darkness(b, 0, f, p); },
       [](int c, const int rgb[3]) { return rgb[c]; }},
      {"darkness 100", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_darkness(b, 100, f, p); },
       [](int c, const int rgb[3]) { return rgb[c] - rgb[c] * 100 / 255; }},
      {"darkness 255", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_darkness(b, 255, f, p); },
       [](int, const int[3]) { return 0; }},
      {"lightness 190", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_lightness(b, 190, f, p); },
       [](int c, const int rgb[3]) { return rgb[c] + (255 - rgb[c]) * 190 / 256; }},
      {"lightness -60", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_lightness(b, -60, f, p); },
       [](int c, const int rgb[3]) { return rgb[c] - 60 * rgb[c] / 256; }},
      {"lightness 256", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_lightness(b, 256, f, p); },
       [](int, const int[3]) { return 255; }},
      {"lightness -256", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_lightness(b, -256, f, p); },
       [](int, const int[3]) { return 0; }},
      {"lightness INT_MIN", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_lightness(b, INT_MIN, f, p); },
       [](int, const int[3]) { return 0; }},
  };
}

TEST(BitmapFilters, ColourFiltersPixelByPixelAlphaUntouched) {
  // The same formulas must hold for each byte order, which catches a filter that assumes red comes
  // first or treats alpha as a colour.
  for (int32_t selector : {bmf_24RGB, bmf_24BGR, bmf_32RGBA, bmf_32BGRA, bmf_32ARGB, bmf_32ABGR}) {
    for (const rColourFilter& filter : colour_filters()) {
      SCOPED_TRACE(std::string(filter.name) + " selector " + std::to_string(selector));
      BitmapPtr before = rgba_picture(6, 5, selector);
      BitmapPtr after = rgba_picture(6, 5, selector);
      const int32_t serial = after->Serial();
      ASSERT_TRUE(filter.run(after.get(), 0, nullptr));
      // One completed run counts as one change, however many pixels it wrote.
      EXPECT_EQ(after->Serial(), serial + 1);
      for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
          const int rgb[3] = {channel(*before, x, y, 0), channel(*before, x, y, 1), channel(*before, x, y, 2)};
          // All three old channels are handed over, but each formula depends just on channel c, or
          // gives 0 for a channel that is not kept.
          for (int c = 0; c < 3; ++c) ASSERT_EQ(channel(*after, x, y, c), filter.expected(c, rgb)) << x << "," << y << " c" << c;
          if (after->Is32Bit()) {
            ASSERT_EQ(channel(*after, x, y, 3), channel(*before, x, y, 3));
          }
        }
      }
    }
  }
}

// 255 - (255 - v) = v, so two runs must give back each byte. Both pictures are built the same way
// and therefore start with equal serials, which BF_KEEP_SERIAL must leave alone.
TEST(BitmapFilters, InvertTwiceRestores) {
  BitmapPtr before = rgba_picture(9, 4, bmf_32BGRA);
  BitmapPtr after = rgba_picture(9, 4, bmf_32BGRA);
  ASSERT_TRUE(bf_invert(after.get(), BF_KEEP_SERIAL, nullptr));
  ASSERT_TRUE(bf_invert(after.get(), BF_KEEP_SERIAL, nullptr));
  EXPECT_EQ(after->Serial(), before->Serial());
  EXPECT_EQ(std::vector<uint8_t>(after->Data(), after->Data() + after->DataSize()),
            std::vector<uint8_t>(before->Data(), before->Data() + before->DataSize()));
}

// Each pixel becomes the average of its four diagonal neighbours at the given distance, cut down
// by the shift. The pass has no second buffer, so neighbours in rows above are new values and
// those in rows below are old ones. The expectations mix both pictures accordingly, and a version
// working from a copy would fail them.
TEST(BitmapFilters, SplitPassReadsInPlace) {
  for (int32_t selector : {bmf_24BGR, bmf_32RGBA}) {
    SCOPED_TRACE(selector);
    BitmapPtr before = rgba_picture(4, 4, selector);
    BitmapPtr after = rgba_picture(4, 4, selector);
    ASSERT_TRUE(bf_split_blur(after.get(), 1, 0, nullptr));
    // Alpha is blurred along with the colours, unlike in the colour filters.
    const int channels = after->Is32Bit() ? 4 : 3;
    for (int c = 0; c < channels; ++c) {
      auto old = [&](int32_t x, int32_t y) { return int(channel(*before, x, y, c)); };
      // (0, 0): beyond the left and top edges x - 1 and y - 1 read the pixel's own column
      // and row, which hold old values still.
      EXPECT_EQ(channel(*after, 0, 0, c), (old(1, 1) + old(1, 0) + old(0, 1) + old(0, 0)) >> 2) << c;
      // (2, 2): the row above was written by this pass already.
      const int above = int(channel(*after, 1, 1, c)) + channel(*after, 3, 1, c);
      // The row below is still to come, so (1, 3) and (3, 3) are taken from the untouched picture.
      EXPECT_EQ(channel(*after, 2, 2, c), (above + old(1, 3) + old(3, 3)) >> 2) << c;
      // (3, 1): x + 1 beyond the last column reads column width - x = 1.
      const int left = int(channel(*after, 2, 0, c)) + channel(*after, 1, 0, c);
      // Column 4 does not exist, and 4 - 3 = 1 is read in its place. Row 0 is already new here,
      // row 2 still old.
      EXPECT_EQ(channel(*after, 3, 1, c), (left + old(2, 2) + old(1, 2)) >> 2) << c;
    }
  }
}

// Distances beyond the size, negative ones and bitmaps of one row or column read only
// inside the bitmap (the sanitizer build sees any read outside): a bitmap of one colour
// keeps it, whatever the distance.
TEST(BitmapFilters, SplitBlurStaysInsideTheBitmap) {
  const int32_t sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {5, 3}};
  // The list holds distances inside, at and far beyond the sizes. INT_MIN is the special one,
  // since its absolute value does not fit in 32 bits.
  const int32_t distances[] = {0, 1, 2, 3, 7, 100, -1, -6, INT_MAX, INT_MIN};
  for (const auto& size : sizes) {
    for (int32_t selector : {bmf_24RGB, bmf_32ABGR}) {
      for (int32_t d : distances) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " d " + std::to_string(d));
        // Averaging four equal values changes nothing, for example 4 * 77 = 308 and 308 >> 2 = 77.
        // A changed pixel therefore means that some byte from elsewhere was mixed in.
        BitmapPtr bitmap = zef_test::bitmap_of(size[0], size[1], selector, [](int32_t, int32_t) { return color_rgba(10, 200, 77, 130); });
        ASSERT_TRUE(bf_split_blur(bitmap.get(), d, 0, nullptr));
        for (int32_t y = 0; y < size[1]; ++y) {
          for (int32_t x = 0; x < size[0]; ++x) {
            ASSERT_EQ(channel(*bitmap, x, y, 0), 10);
            ASSERT_EQ(channel(*bitmap, x, y, 1), 200);
            ASSERT_EQ(channel(*bitmap, x, y, 2), 77);
            if (bitmap->Is32Bit()) {
              ASSERT_EQ(channel(*bitmap, x, y, 3), 130);
            }
          }
        }
      }
    }
  }
  // A negative distance is its absolute value.
  BitmapPtr minus = rgba_picture(6, 6, bmf_32RGBA);
  BitmapPtr plus = rgba_picture(6, 6, bmf_32RGBA);
  // The picture varies in every channel here, so a different choice of neighbours would show,
  // which the single colour above cannot reveal.
  ASSERT_TRUE(bf_split_blur(minus.get(), -2, 0, nullptr));
  ASSERT_TRUE(bf_split_blur(plus.get(), 2, 0, nullptr));
  EXPECT_EQ(std::vector<uint8_t>(minus->Data(), minus->Data() + minus->DataSize()),
            std::vector<uint8_t>(plus->Data(), plus->Data() + plus->DataSize()));
}

TEST(BitmapFilters, GaussianBlurIsClampedSplitPasses) {
  // One clamped pass of distance 1 on a 3 x 1 row 0, 100, 200: each pixel averages its
  // neighbours held to the edges, twice (both rows are row 0), left ones already new.
  BitmapPtr row = zef_test::bitmap_of(3, 1, bmf_24RGB, [](int32_t x, int32_t) { return color_rgb(uint8_t(100 * x), 0, 0); });
  ASSERT_TRUE(bf_gaussian_blur(row.get(), 1, 0, nullptr));
  // The three results are 50, 125 and 162, the last cut down from 162.5. Each one feeds the next,
  // so the order from left to right matters.
  EXPECT_EQ(channel(*row, 0, 0, 0), (0 + 0 + 100 + 100) >> 2);  // x - 1 held at 0
  EXPECT_EQ(channel(*row, 1, 0, 0), (50 + 50 + 200 + 200) >> 2);
  EXPECT_EQ(channel(*row, 2, 0, 0), (125 + 125 + 200 + 200) >> 2);  // x + 1 held at 2

  // Radius 0 changes nothing, reports 100 and bumps the serial.
  BitmapPtr before = rgba_picture(5, 5, bmf_32BGRA);
  BitmapPtr after = rgba_picture(5, 5, bmf_32BGRA);
  std::vector<double> reports;
  // With no passes to run, the closing report is the only one.
  ASSERT_TRUE(bf_gaussian_blur(after.get(), 0, 0, [&](cBitmap*, double p) { reports.push_back(p); return true; }));
  EXPECT_EQ(reports, std::vector<double>{100});
  EXPECT_EQ(after->Serial(), before->Serial() + 1);
  EXPECT_EQ(std::vector<uint8_t>(after->Data(), after->Data() + after->DataSize()),
            std::vector<uint8_t>(before->Data(), before->Data() + before->DataSize()));

  reports.clear();
  // Radius 4 makes four passes and so four reports in steps of 25. The second 100 is the closing
  // question that follows in every completed run.
  ASSERT_TRUE(bf_gaussian_blur(after.get(), 4, 0, [&](cBitmap*, double p) { reports.push_back(p); return true; }));
  EXPECT_EQ(reports, (std::vector<double>{25, 50, 75, 100, 100}));
}

// Four rows make each share an exact double, so the reports can be compared without a tolerance.
// The colour filter starts at 0 and counts the rows finished so far, while the split blur starts
// at 25 and counts in the row it is about to do. Both end with a separate 100.
TEST(BitmapFilters, ProgressReportsAndStops) {
  std::vector<double> reports;
  auto record = [&](cBitmap*, double p) { reports.push_back(p); return true; };
  BitmapPtr bitmap = rgba_picture(3, 4, bmf_24RGB);
  ASSERT_TRUE(bf_invert(bitmap.get(), 0, record));
  EXPECT_EQ(reports, (std::vector<double>{0, 25, 50, 75, 100}));
  reports.clear();
  ASSERT_TRUE(bf_split_blur(bitmap.get(), 1, 0, record));
  EXPECT_EQ(reports, (std::vector<double>{25, 50, 75, 100, 100}));

  struct Case {
    // The text that the log record of a stopped run must carry; it names the filter, so each one
    // has to report under its own name.
    const char* tag;
    tFilter run;
  } cases[] = {
      {"{bf_split_blur}", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_split_blur(b, 1, f, p); }},
      {"{bf_gaussian_blur}", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_gaussian_blur(b, 2, f, p); }},
      {"{bf_keep_red}", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_keep_red(b, 1, f, p); }},
      {"{bf_keep_green}", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_keep_green(b, 1, f, p); }},
      {"{bf_keep_blue}", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_keep_blue(b, 1, f, p); }},
      {"{bf_invert}", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_invert(b, f, p); }},
      {"{bf_darkness}", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_darkness(b, 100, f, p); }},
      {"{bf_lightness}", [](cBitmap* b, uint8_t f, const tBitmapProgress& p) { return bf_lightness(b, 100, f, p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    BitmapPtr before = rgba_picture(4, 4, bmf_32RGBA);
    BitmapPtr stopped = rgba_picture(4, 4, bmf_32RGBA);
    // Stopped at the first question: nothing changed, the serial kept, 297 logged.
    EXPECT_FALSE(c.run(stopped.get(), 0, [](cBitmap*, double) { return false; }));
    EXPECT_EQ(stopped->Serial(), before->Serial());
    EXPECT_TRUE(zef_test::has_record(*stopped, errProgressBreak, c.tag)) << zef_test::log_text(*stopped);
    EXPECT_EQ(std::vector<uint8_t>(stopped->Data(), stopped->Data() + stopped->DataSize()),
              std::vector<uint8_t>(before->Data(), before->Data() + before->DataSize()));

    // Without order: closed bitmaps refuse with 279; null answers false.
    cBitmap closed(4, 4, bmf_32RGBA);
    EXPECT_FALSE(c.run(&closed, 0, nullptr));
    EXPECT_TRUE(zef_test::has_record(closed, errPreCondition, "{not bitmap_has_order}")) << zef_test::log_text(closed);
    // There is no bitmap to log to in this case, so the false answer is the only sign of the
    // refusal.
    EXPECT_FALSE(c.run(nullptr, 0, nullptr));

    // Stopped at the last question (100): the work is done, but the answer is false and
    // the serial kept.
    BitmapPtr late = rgba_picture(4, 4, bmf_32RGBA);
    // Just the answer and the serial are checked here, not the pixels. Where 100 is reported
    // twice, the first of the two already stops the run.
    EXPECT_FALSE(c.run(late.get(), 0, [](cBitmap*, double p) { return p < 100; }));
    EXPECT_EQ(late->Serial(), before->Serial());
  }
}

TEST(BitmapFilters, MaskAlphaRows) {
  // Column 3 carries a different alpha in each row, and the other columns hold 7, so reading a
  // neighbouring column gives wrong results in all rows. The mask and the target also differ in
  // byte order and width; only their heights have to agree.
  BitmapPtr mask = zef_test::bitmap_of(5, 3, bmf_32BGRA, [](int32_t x, int32_t y) {
    return color_rgba(1, 2, 3, x == 3 ? uint8_t(y == 0 ? 0 : y == 1 ? 128 : 255) : 7);
  });
  BitmapPtr target = zef_test::bitmap_of(4, 3, bmf_32RGBA, [](int32_t x, int32_t y) {
    return color_rgba(uint8_t(x), uint8_t(y), 9, uint8_t(x == 0 ? 255 : x == 1 ? 1 : x == 2 ? 200 : 0));
  });
  ASSERT_TRUE(bitmap_mask_alpha_rows(mask.get(), target.get(), 3));
  // These repeat the alphas set above: one per target column, and one per mask row.
  const int alpha[4] = {255, 1, 200, 0};
  const int m[3] = {0, 128, 255};
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      // A mask value of 255 keeps the alpha, 0 clears it, and values between scale it. Adding 0.5
      // before floor rounds halves up, unlike the rounding to even in the keep filters.
      const int expected = int(std::floor(alpha[x] * m[y] / 255.0 + 0.5));  // half up
      EXPECT_EQ(channel(*target, x, y, 3), expected) << x << "," << y;
      EXPECT_EQ(channel(*target, x, y, 0), x);
      EXPECT_EQ(channel(*target, x, y, 2), 9);
    }
  }
  // 1 x 128 / 255 = 0.502 rounds up to 1; 200 x 128 / 255 = 100.39 to 100.
  EXPECT_EQ(channel(*target, 1, 1, 3), 1);
  EXPECT_EQ(channel(*target, 2, 1, 3), 100);

  // Each of these bitmaps breaks one condition and fits otherwise: this one has the right height
  // but no alpha, the next has alpha but one row too many, and the third was never opened.
  BitmapPtr rgb = zef_test::bitmap_of(5, 3, bmf_24RGB, [](int32_t, int32_t) { return color_rgb(1, 1, 1); });
  BitmapPtr tall = zef_test::bitmap_of(5, 4, bmf_32RGBA, [](int32_t, int32_t) { return color_rgb(1, 1, 1); });
  cBitmap closed(5, 3, bmf_32RGBA);
  struct Case {
    const char* name;
    const cBitmap* mask;
    cBitmap* target;
    // Valid columns run from 0 to the mask's width less one, here 4, so 5 is the first one too
    // far.
    int32_t column;
  } refused[] = {
      {"column -1", mask.get(), target.get(), -1},
      {"column = width", mask.get(), target.get(), 5},
      {"24-bit mask", rgb.get(), target.get(), 0},
      {"24-bit target", mask.get(), rgb.get(), 0},
      {"heights differ", mask.get(), tall.get(), 0},
      {"closed mask", &closed, target.get(), 0},
      {"null target", mask.get(), nullptr, 0},
      {"null mask", nullptr, target.get(), 0},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // The copy is taken anew for each case, so a refusal that wrote anything to the target is
    // pinned to the case that did it.
    const std::vector<uint8_t> kept(target->Data(), target->Data() + target->DataSize());
    EXPECT_FALSE(bitmap_mask_alpha_rows(c.mask, c.target, c.column));
    EXPECT_EQ(std::vector<uint8_t>(target->Data(), target->Data() + target->DataSize()), kept);
  }
}

}  // namespace
