/*
 * Checks the PNG codec by building streams in memory, running them through cImagePNG and comparing
 * pixels, chunks and log records with values worked out here without the codec. Decoding tests
 * start from a PngPicture of known samples, encode it with the test support code and read the
 * bitmap back through pixel(). Writing tests go the other way: an image is saved to bytes, which
 * are taken apart chunk by chunk, inflated with zlib or read back. Many cases run twice, since a
 * whole_stream_limit of 0 makes the codec work on the zlib data in pieces and cpu_path picks the
 * row code; both ways must agree. Random data comes from generators with fixed seeds, and tests
 * share no codec, so they can run in any order.
 */
#include "framework/codecs/zef_png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_colors.h"
#include "framework/codecs/zef_png_data.h"
#include "support/zef_test.h"
#include "support/zef_test_flow.h"
#include "support/zef_test_image.h"
#include "support/zef_test_png.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::Bytes;
using zef_test::has_record;
using zef_test::log_text;
using zef_test::open_bytes;
using zef_test::png_chunk;
using zef_test::png_encode;
using zef_test::png_file;
using zef_test::png_idats;
using zef_test::png_ihdr;
using zef_test::png_scanlines;
using zef_test::png_zlib;
using zef_test::PngOptions;
using zef_test::PngPicture;
using zef_test::rBrokenStream;

// True for a codec without a log as well as for one whose records all carry the non-consecutive
// IDAT code. A single record with another code gives false, so a decoder that opens a file but
// logs a real error still fails the test.
bool only_warnings(const cException& object) {
  const cExceptionLog* log = object.Log();
  // Records are counted from 1 up to and including Count(). The test of log in the condition ends
  // the loop at once when the codec has no log.
  for (int32_t i = 1; log && i <= log->Count(); ++i) {
    if (log->Record(i)->code != errPNGNonConsecutiveIDAT) return false;
  }
  return true;
}

// Red, green, blue and alpha of a pixel in memory order of the bitmap's channels.
struct rPixel {
  // Held as int rather than uint8_t so that the values print as numbers and expected values can be
  // computed in int without casts.
  int r, g, b, a;
  bool operator==(const rPixel&) const = default;
};
// GoogleTest prints a failed comparison through this operator, and decoded_text() uses it to turn
// a whole bitmap into text.
std::ostream& operator<<(std::ostream& out, const rPixel& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Reads a pixel whatever the channel order of the bitmap, so that a BGR and an RGBA bitmap can be
// compared directly. A bitmap without an alpha channel gives 255, which makes opaque pixels equal
// in 24-bit and 32-bit formats.
rPixel pixel(cBitmap& bitmap, int32_t x, int32_t y) {
  // The column is widened to 64 bits before it is multiplied by the bytes per pixel, so the offset
  // is not computed in 32 bits.
  const uint8_t* p = bitmap.ScanLine(y) + int64_t(x) * bitmap.PixelGeometry()->bytes_per_unit;
  // Order() gives the byte offset of red, green, blue and alpha inside a pixel. The fourth offset
  // is read for 32-bit bitmaps alone, because a 24-bit pixel has no byte for it.
  const uint8_t* o = bitmap.Order();
  return {p[o[0]], p[o[1]], p[o[2]], bitmap.Is32Bit() ? p[o[3]] : 255};
}

// The four bytes of a value with the highest first, as PNG stores integers: 100000 is 0x000186A0
// and gives 00 01 86 A0.
Bytes u32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// A picture of pseudo-random samples.
PngPicture random_picture(uint32_t width, uint32_t height, uint8_t color_type, uint8_t depth, uint32_t seed,
                          int max_value = -1) {
  // The output of std::mt19937 is fixed by the standard, and the plain remainder below avoids the
  // library's distributions, whose results may differ between implementations. One seed therefore
  // gives one picture everywhere.
  PngPicture p{width, height, depth, color_type, {}};
  std::mt19937 random(seed);
  // Samples run from 0 to top inclusive. Depth 2 gives 0..3 and depth 16 gives 0..65535, which
  // still fits the uint16_t samples; a max_value of 0 or more replaces the limit that follows from
  // the depth.
  const int top = max_value >= 0 ? max_value : (1 << depth) - 1;
  p.samples.resize(size_t(width) * height * zef_test::png_channels(color_type));
  for (auto& s : p.samples) s = uint16_t(random() % (top + 1));
  return p;
}

// A palette chunk of n entries with distinct colours.
Bytes palette_chunk(int n) {
  Bytes data;
  // Green is 255 - i, which alone keeps the entries distinct up to n = 256, while red and blue may
  // wrap. Entry 2 is (15, 253, 26) and entry 37 has red 37 * 7 + 1 = 260, stored as 4.
  for (int i = 0; i < n; ++i) data.insert(data.end(), {uint8_t(i * 7 + 1), uint8_t(255 - i), uint8_t(i * 13)});
  return png_chunk("PLTE", data);
}

// The colour the reader gives a pixel of the picture (no gAMA, no tRNS).
rPixel expected_pixel(const PngPicture& p, uint32_t x, uint32_t y, const Bytes& plte) {
  // Brings a sample to eight bits: depth 16 keeps the high byte, depth 8 stays, and lower depths
  // are stretched to 0..255. The stretch has no remainder since 255 is divisible by 1, 3 and 15:
  // sample 1 becomes 85 at depth 2 and 17 at depth 4.
  auto eight = [&](uint16_t v) { return p.depth == 16 ? v >> 8 : p.depth < 8 ? v * 255 / ((1 << p.depth) - 1) : v; };
  switch (p.color_type) {
    case 0: {
      const int g = eight(p.at(x, y, 0));
      return {g, g, g, 255};
    }
    case 2: return {eight(p.at(x, y, 0)), eight(p.at(x, y, 1)), eight(p.at(x, y, 2)), 255};
    case 3: {
      // The argument plte is a complete chunk, so the entries start after 4 bytes of length and 4
      // of type. Index 2 reads from byte 8 + 6 = 14. The caller must pass a palette that covers
      // the indices of the picture.
      const size_t i = 8 + 3 * p.at(x, y, 0);
      return {plte[i], plte[i + 1], plte[i + 2], 255};
    }
    case 4: {
      const int g = eight(p.at(x, y, 0));
      // Alpha exists in the file only at depths 8 and 16, so the shift is 0 or 8 and is not
      // negative. The colour is expected as stored, which holds for files without a bKGD chunk;
      // with one, the reader blends by default.
      return {g, g, g, p.at(x, y, 1) >> (p.depth - 8)};
    }
    default: return {eight(p.at(x, y, 0)), eight(p.at(x, y, 1)), eight(p.at(x, y, 2)), p.at(x, y, 3) >> (p.depth - 8)};
  }
}

// ---- decoding ----

struct rDepthCase {
  uint8_t color_type;
  uint8_t depth;
};

// Carries no state of its own; it exists so that the depth cases below can be given to the test as
// parameters.
class PngDecodeMatrix : public ::testing::TestWithParam<rDepthCase> {};

// Every colour type and depth, with and without Adam7, at sizes that leave Adam7 passes
// empty or partial, through all five filters and over IDAT chunks of a few bytes; palette
// images also with a tRNS chunk that gives alphas to the lower half of the indices.
TEST_P(PngDecodeMatrix, DecodesEverySample) {
  const rDepthCase c = GetParam();
  // The cap at 8 keeps the palette at 256 entries for depth 16, where it is built but not put into
  // the file. For palette images the count covers each index the depth can express, so no pixel
  // falls outside PLTE.
  const int entries = 1 << std::min<int>(c.depth, 8);
  const Bytes plte = palette_chunk(entries);
  Bytes alphas;
  // The chunk is shorter than the palette from depth 2 on: 3 alphas for 4 entries, 129 for 256. At
  // depth 1 both entries get one. The values wrap as bytes, so the first four are 3, 100, 197 and
  // 38.
  for (int i = 0; i < entries / 2 + 1; ++i) alphas.push_back(uint8_t(i * 97 + 3));
  for (bool trns : {false, true}) {
    // A tRNS chunk of a list of alphas has that meaning for palette images; for grey and RGB it
    // would be read as a colour key, which other tests cover.
    if (trns && c.color_type != 3) continue;
    for (bool adam7 : {false, true}) {
      // At 1x1 Adam7 puts the single pixel into its first pass and leaves the other six empty. At
      // 2x2 passes 1, 6 and 7 hold pixels. A row of 33 pixels at depth 1 takes 5 bytes with 7 bits
      // left over.
      for (auto [width, height] : {std::pair<uint32_t, uint32_t>{1, 1}, {2, 2}, {13, 11}, {33, 3}}) {
        SCOPED_TRACE("type " + std::to_string(c.color_type) + " depth " + std::to_string(c.depth) + " tRNS " +
                     std::to_string(trns) + " adam7 " + std::to_string(adam7) + " size " + std::to_string(width) + "x" +
                     std::to_string(height));
        // The seed follows from the size, so 13x11 uses 414 on each run and a failure can be
        // repeated from the trace alone.
        const PngPicture picture = random_picture(width, height, c.color_type, c.depth, width * 31 + height);
        PngOptions options;
        options.adam7 = adam7;
        options.filters = {0, 1, 2, 3, 4};
        options.idat_piece = 5;
        if (c.color_type == 3) options.before_idat = {plte};
        // Appended after the palette because PNG wants tRNS behind PLTE: its alphas belong to
        // entries that must already be known.
        if (trns) options.before_idat.push_back(png_chunk("tRNS", alphas));
        cImagePNG codec;
        ASSERT_TRUE(open_bytes(codec, png_encode(picture, options))) << log_text(codec);
        cBitmap* bitmap = codec.Bitmap(0);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_EQ(bitmap->Width(), int32_t(width));
        ASSERT_EQ(bitmap->Height(), int32_t(height));
        // The pixel format follows from the file: an alpha channel or a tRNS chunk gives 32 bits,
        // anything else in this matrix 24.
        EXPECT_EQ(bitmap->Is32Bit(), c.color_type == 4 || c.color_type == 6 || trns);
        for (uint32_t y = 0; y < height; ++y) {
          for (uint32_t x = 0; x < width; ++x) {
            rPixel expected = expected_pixel(picture, x, y, plte);
            const uint16_t index = picture.at(x, y, 0);
            // Indices past the end of the tRNS chunk keep the opaque 255 from expected_pixel(). At
            // depth 2, indices 0 to 2 take their alphas and index 3 stays at 255.
            if (trns && index < alphas.size()) expected.a = alphas[index];
            ASSERT_EQ(pixel(*bitmap, int32_t(x), int32_t(y)), expected) << x << "," << y;
          }
        }
        // IDAT chunks after the one that ends the rows only leave warnings.
        EXPECT_TRUE(only_warnings(codec)) << log_text(codec);
      }
    }
  }
}

// These fifteen pairs are the combinations of colour type and depth that PNG permits.
INSTANTIATE_TEST_SUITE_P(Png, PngDecodeMatrix,
                         ::testing::Values(rDepthCase{0, 1}, rDepthCase{0, 2}, rDepthCase{0, 4}, rDepthCase{0, 8},
                                           rDepthCase{0, 16}, rDepthCase{2, 8}, rDepthCase{2, 16}, rDepthCase{3, 1},
                                           rDepthCase{3, 2}, rDepthCase{3, 4}, rDepthCase{3, 8}, rDepthCase{4, 8},
                                           rDepthCase{4, 16}, rDepthCase{6, 8}, rDepthCase{6, 16}),
                         [](const auto& info) {
                           // GoogleTest accepts letters, digits and underscores in the name of a
                           // parameterised test, and the names must differ. Type 0 at depth 16
                           // becomes type0_depth16.
                           return "type" + std::to_string(info.param.color_type) + "_depth" +
                                  std::to_string(info.param.depth);
                         });

TEST(Png, GreyOfLowDepthsReachesWhite) {
  for (uint8_t depth : {1, 2, 4}) {
    // The picture is one row that holds each grey level once. At depth 2 it is 4 pixels wide with
    // samples 0, 1, 2 and 3, so column top carries the brightest level.
    const int top = (1 << depth) - 1;
    PngPicture picture{uint32_t(top + 1), 1, depth, 0, {}};
    for (int v = 0; v <= top; ++v) picture.samples.push_back(uint16_t(v));
    cImagePNG codec;
    ASSERT_TRUE(open_bytes(codec, png_encode(picture))) << log_text(codec);
    cBitmap& bitmap = *codec.Bitmap(0);
    EXPECT_EQ(pixel(bitmap, 0, 0).r, 0) << int(depth);
    EXPECT_EQ(pixel(bitmap, top, 0), (rPixel{255, 255, 255, 255})) << int(depth);
    if (depth > 1) {
      // One step of grey is 255 / 3 = 85 at depth 2 and 255 / 15 = 17 at depth 4. Filling the low
      // bits with zeros instead would give 64 and 16 and would leave white short of 255.
      EXPECT_EQ(pixel(bitmap, 1, 0).r, depth == 2 ? 85 : 17);
    }
  }
}

TEST(Png, UnknownFilterTypeTakesTheRowAsItIs) {
  PngPicture picture = random_picture(6, 3, 2, 8, 5);
  PngOptions options;
  // PNG defines filter types 0 to 4, so 7 and 9 are unknown. The row checked is the middle one, of
  // type 2: it adds the row above, so it comes out right only if the row of type 7 was taken
  // unchanged.
  options.filters = {7, 2, 9};
  cImagePNG codec;
  ASSERT_TRUE(open_bytes(codec, png_encode(picture, options))) << log_text(codec);
  for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(pixel(*codec.Bitmap(0), int32_t(x), 1), expected_pixel(picture, x, 1, {}));
}

TEST(Png, ColourKeysBecomeAlpha) {
  struct Case {
    const char* name;
    PngPicture picture;
    Bytes trns;
    rPixel key_pixel;  // what pixel (0, 0), which carries the key, decodes to
  };
  // The two pixels differ by 1 in blue alone, so a key compared on fewer than three channels would
  // also hit the second pixel and fail the check of its alpha.
  PngPicture rgb{2, 1, 8, 2, {10, 20, 30, 10, 20, 31}};
  PngPicture rgb16{2, 1, 16, 2, {0x0A00, 0x1400, 0x1E00, 0x0A00, 0x1400, 0x1F00}};
  PngPicture grey2{2, 1, 2, 0, {2, 3}};
  PngPicture grey16{2, 1, 16, 0, {0x8000, 0x9000}};
  // tRNS stores a key sample in two bytes at any depth, which is why 8-bit 10 is written as 0, 10.
  // The key pixel keeps its colour and gets alpha 0; grey 2 at depth 2 is scaled to 2 * 85 = 170
  // and grey 0x8000 becomes 128.
  const Case cases[] = {
      {"rgb 8", rgb, {0, 10, 0, 20, 0, 30}, {10, 20, 30, 0}},
      {"rgb 16 by the high bytes", rgb16, {0x0A, 0, 0x14, 0, 0x1E, 0}, {10, 20, 30, 0}},
      {"grey 2 scaled", grey2, {0, 2}, {170, 170, 170, 0}},
      {"grey 16 by the high byte", grey16, {0x80, 0}, {128, 128, 128, 0}},
  };
  for (const Case& c : cases) {
    PngOptions options;
    options.before_idat = {png_chunk("tRNS", c.trns)};
    cImagePNG codec;
    ASSERT_TRUE(open_bytes(codec, png_encode(c.picture, options))) << c.name << log_text(codec);
    cBitmap& bitmap = *codec.Bitmap(0);
    EXPECT_TRUE(bitmap.Is32Bit()) << c.name;
    // The key has been turned into alpha values, so the bitmap must not carry it a second time as
    // a transparent colour.
    EXPECT_EQ(bitmap.TransparentColor(), rgb_none) << c.name;
    EXPECT_EQ(pixel(bitmap, 0, 0), c.key_pixel) << c.name;
    EXPECT_EQ(pixel(bitmap, 1, 0).a, 255) << c.name;
  }
}

// A key is matched against the samples as the file has them: colours that gamma or the
// loss of a 16-bit sample's low byte map onto the key's stay opaque.
TEST(Png, ColourKeysMatchTheSamplesAtTheirFullDepth) {
  // In each case the two samples are neighbours that look alike once decoded, so matching after
  // the conversion to eight bits would make both pixels transparent. Grey 0 and 1 at depth 16 both
  // become 0, and 254 through the gamma table is 254.5, rounded to 255.
  struct Case {
    const char* name;
    PngPicture picture;  // pixel (0, 0) carries the key, pixel (1, 0) a sample next to it
    Bytes trns;
    bool gamma;  // a gAMA of 1.0, whose table maps both samples onto 255
  } cases[] = {
      {"grey 8 through gamma", {2, 1, 8, 0, {255, 254}}, {0, 255}, true},
      {"grey 16 key 0", {2, 1, 16, 0, {0x0000, 0x0001}}, {0, 0}, false},
      {"rgb 16 low bytes",
       {2, 1, 16, 2, {0x1234, 0x5678, 0x9ABC, 0x1235, 0x5678, 0x9ABC}},
       {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC},
       false},
      {"rgb 8 through gamma", {2, 1, 8, 2, {255, 0, 255, 254, 0, 254}}, {0, 255, 0, 0, 0, 255}, true},
  };
  for (const Case& c : cases) {
    // A limit of 0 sends the image data through the inflater in pieces, so the key is tested in
    // both decoding paths.
    for (int64_t whole : {cnPNGWholeStreamLimit, int64_t(0)}) {
      SCOPED_TRACE(std::string(c.name) + (whole ? "" : ", in pieces"));
      PngOptions options;
      // gAMA holds the gamma times 100000, so this is 1.0. It stands before the image data because
      // the table has to exist when the rows are decoded.
      if (c.gamma) options.before_idat.push_back(png_chunk("gAMA", u32(100000)));
      options.before_idat.push_back(png_chunk("tRNS", c.trns));
      options.adam7 = whole == 0;  // the passes put the samples apart
      cImagePNG codec;
      codec.Settings().whole_stream_limit = whole;
      ASSERT_TRUE(open_bytes(codec, png_encode(c.picture, options))) << log_text(codec);
      cBitmap& bitmap = *codec.Bitmap(0);
      EXPECT_TRUE(bitmap.Is32Bit());
      EXPECT_EQ(bitmap.TransparentColor(), rgb_none);
      EXPECT_EQ(pixel(bitmap, 0, 0).a, 0);
      EXPECT_EQ(pixel(bitmap, 1, 0).a, 255);
      if (c.gamma) {
        EXPECT_EQ(pixel(bitmap, 1, 0).r, 255);  // the same colour as the key's
      }
    }
  }
  // A key beyond a grey depth matches nothing, and the image stays 24-bit.
  PngOptions options;
  // At depth 2 samples end at 3, so 4 cannot occur. Sample 0 is in the picture, and a key cut down
  // to two bits would turn 4 into 0 and match it.
  options.before_idat = {png_chunk("tRNS", {0, 4})};
  cImagePNG codec;
  ASSERT_TRUE(open_bytes(codec, png_encode(PngPicture{2, 1, 2, 0, {0, 3}}, options))) << log_text(codec);
  EXPECT_FALSE(codec.Bitmap(0)->Is32Bit());
  // A tRNS chunk after the image data is matched against the decoded colours, as before.
  PngOptions late;
  // Here the rows are finished before the key is known. Grey 7 at depth 8 is the same before and
  // after decoding, so the late match gives the expected result.
  late.after_idat = {png_chunk("tRNS", {0, 7})};
  cImagePNG after;
  ASSERT_TRUE(open_bytes(after, png_encode(PngPicture{2, 1, 8, 0, {7, 8}}, late))) << log_text(after);
  EXPECT_EQ(pixel(*after.Bitmap(0), 0, 0).a, 0);
  EXPECT_EQ(pixel(*after.Bitmap(0), 1, 0).a, 255);
}

TEST(Png, PaletteAlphasGoToTheirIndicesOnly) {
  // Index 4 has entry 0's colour: only index 0 takes entry 0's alpha.
  Bytes plte = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 10, 20, 30};
  // The first list covers index 0 alone, the second indices 0 to 3. In both, index 4 lies past the
  // list, so an alpha applied by colour instead of by index would show up there.
  for (const Bytes& alphas : {Bytes{77}, Bytes{77, 0, 128, 255}}) {
    // Index 15 is allowed at depth 4 but lies outside the five entries of the palette; it must
    // decode to a defined colour instead of failing.
    PngPicture picture{6, 1, 4, 3, {0, 1, 2, 3, 4, 15}};
    PngOptions options;
    options.before_idat = {png_chunk("PLTE", plte), png_chunk("tRNS", alphas)};
    cImagePNG codec;
    ASSERT_TRUE(open_bytes(codec, png_encode(picture, options))) << log_text(codec);
    cBitmap& bitmap = *codec.Bitmap(0);
    ASSERT_TRUE(bitmap.Is32Bit());
    EXPECT_EQ(pixel(bitmap, 0, 0), (rPixel{10, 20, 30, 77}));
    for (int i = 1; i < 4; ++i) {
      // With one alpha, indices 1 to 3 stay at 255. With four they become 0, 128 and 255, so an
      // alpha of 0 in the middle of the list is not mistaken for a missing one.
      EXPECT_EQ(pixel(bitmap, i, 0).a, i < int(alphas.size()) ? alphas[i] : 255) << i;
    }
    EXPECT_EQ(pixel(bitmap, 4, 0), (rPixel{10, 20, 30, 255}));
    // Beyond the entries of the PLTE chunk the palette is black.
    EXPECT_EQ(pixel(bitmap, 5, 0), (rPixel{0, 0, 0, 255}));
  }
}

TEST(Png, AlphaIsBlendedOverTheBackgroundByDividingBy255) {
  // The four pixels have alphas 255, 0, 128 and 1: the two ends of the range, a value that needs
  // rounding and the smallest alpha that is not fully transparent.
  PngPicture picture{4, 1, 8, 6, {255, 0, 0, 255, 0, 0, 0, 0, 200, 100, 50, 128, 255, 255, 255, 1}};
  PngOptions options;
  // For RGB and RGBA images bKGD has three samples of two bytes. Each is 0, 255 here, so the
  // background is white.
  options.before_idat = {png_chunk("bKGD", {0, 255, 0, 255, 0, 255})};
  cImagePNG codec;
  ASSERT_TRUE(open_bytes(codec, png_encode(picture, options))) << log_text(codec);
  cBitmap& bitmap = *codec.Bitmap(0);
  EXPECT_EQ(bitmap.Background(), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(bitmap, 0, 0), (rPixel{255, 0, 0, 255}));
  // At alpha 0 the background replaces the stored black completely, yet the alpha itself stays 0.
  // Blending changes the colours and leaves the alpha channel for later use.
  EXPECT_EQ(pixel(bitmap, 1, 0), (rPixel{255, 255, 255, 0}));
  EXPECT_EQ(pixel(bitmap, 2, 0), (rPixel{227, 177, 152, 128}));  // 255 + (c - 255) * 128 / 255, rounded
  EXPECT_EQ(pixel(bitmap, 3, 0), (rPixel{255, 255, 255, 1}));

  cImagePNG plain;
  // Without blending the stored colours come through unchanged, although the same bKGD chunk is in
  // the file.
  plain.Settings().blend_over_background = false;
  ASSERT_TRUE(open_bytes(plain, png_encode(picture, options)));
  EXPECT_EQ(pixel(*plain.Bitmap(0), 2, 0), (rPixel{200, 100, 50, 128}));
}

TEST(Png, BackgroundOfAnOpaqueImageFillsNothingButIsKept) {
  PngPicture picture = random_picture(3, 2, 0, 4, 9);
  PngOptions options;
  // The background is given in the depth of the image: 15 is the top level at depth 4 and is
  // scaled to 255, which gives white.
  options.before_idat = {png_chunk("bKGD", {0, 15})};
  cImagePNG codec;
  ASSERT_TRUE(open_bytes(codec, png_encode(picture, options))) << log_text(codec);
  EXPECT_EQ(codec.Bitmap(0)->Background(), 0xFFFFFFFFu);
  EXPECT_FALSE(codec.Bitmap(0)->Is32Bit());
}

TEST(Png, GammaBuildsTheSampleTable) {
  PngPicture picture{3, 1, 8, 2, {0, 1, 128, 2, 3, 255, 128, 128, 128}};
  // 45455 is about 1 / 2.2 times 100000, so the exponent comes out at 1 and samples stay as they
  // are. With 100000 the exponent is 1 / 2.2: 1 becomes 20.5, rounded to 21, and 128 becomes 186.
  for (auto [gamma, one, mid] : {std::tuple{45455u, 1, 128}, std::tuple{100000u, 21, 186}}) {
    PngOptions options;
    options.before_idat = {png_chunk("gAMA", u32(gamma))};
    cImagePNG codec;
    // The chunk records are inspected after the file has been read, so the codec is told to keep
    // them.
    codec.Settings().keep_chunks = true;
    ASSERT_TRUE(open_bytes(codec, png_encode(picture, options))) << log_text(codec);
    EXPECT_EQ(pixel(*codec.Bitmap(0), 0, 0), (rPixel{0, one, mid, 255})) << gamma;
    ASSERT_NE(codec.Chunks(), nullptr);
    ASSERT_NE(codec.Chunks()->gAMA, nullptr);
    EXPECT_EQ(codec.Chunks()->gAMA->gamma, gamma);
    if (gamma == 100000u) {
      // The table built for the gAMA chunk is held by the IHDR record, where the test looks for
      // it.
      const uint8_t* table = codec.Chunks()->IHDR->sample_table;
      EXPECT_EQ((std::vector<int>{table[0], table[1], table[2], table[3]}), (std::vector<int>{0, 21, 28, 34}));
    }
  }
}

// A gAMA chunk corrects every sample the decoder makes: palette entries read after it, the
// grey levels of every depth and the colour of grey+alpha and 16-bit samples; alpha stays.
TEST(Png, GammaCorrectsPaletteGreyLevelsAndColourButNotAlpha) {
  // The same curve as for gamma 1.0, on an eight-bit level: 255 * (i / 255) ^ (1 / 2.2), rounded
  // to the nearest integer. It maps 0 to 0 and 255 to 255, so the ends of the range do not move.
  auto gamma = [](int i) { return int(std::nearbyint(255.0 * std::pow(i / 255.0, 1 / 2.2))); };
  // Samples reach eight bits first and go through the curve afterwards: grey 1 at depth 2 is
  // looked up as 85 and 0x40FF as 64. The alphas 128 and 0x20 are expected without the curve.
  struct Case {
    const char* name;
    PngPicture picture;
    std::vector<Bytes> after_gamma;
    rPixel expected;  // pixel (0, 0)
  } cases[] = {
      {"palette", {1, 1, 8, 3, {1}}, {png_chunk("PLTE", {0, 0, 0, 1, 128, 255})}, {gamma(1), gamma(128), 255, 255}},
      {"grey 2", {1, 1, 2, 0, {1}}, {}, {gamma(85), gamma(85), gamma(85), 255}},
      {"grey 4", {1, 1, 4, 0, {14}}, {}, {gamma(238), gamma(238), gamma(238), 255}},
      {"grey 8", {1, 1, 8, 0, {128}}, {}, {gamma(128), gamma(128), gamma(128), 255}},
      {"grey 16", {1, 1, 16, 0, {0x40FF}}, {}, {gamma(64), gamma(64), gamma(64), 255}},
      {"grey and alpha", {1, 1, 8, 4, {1, 128}}, {}, {gamma(1), gamma(1), gamma(1), 128}},
      {"RGBA 16", {1, 1, 16, 6, {0x8000, 0x0100, 0xFF00, 0x2000}}, {}, {gamma(128), gamma(1), 255, 0x20}},
  };
  for (const Case& c : cases) {
    PngOptions options;
    options.before_idat = {png_chunk("gAMA", u32(100000))};
    // PLTE goes behind gAMA on purpose: the entries are corrected as they are read, so the table
    // has to be there first.
    options.before_idat.insert(options.before_idat.end(), c.after_gamma.begin(), c.after_gamma.end());
    cImagePNG codec;
    ASSERT_TRUE(open_bytes(codec, png_encode(c.picture, options))) << c.name << log_text(codec);
    EXPECT_EQ(pixel(*codec.Bitmap(0), 0, 0), c.expected) << c.name;
  }
}

TEST(Png, AZeroGammaIsIgnored) {
  PngPicture picture{1, 1, 8, 2, {1, 128, 255}};
  PngOptions options;
  // A gamma of 0 would put a zero into the divisor of the exponent. The samples come out as stored
  // instead, and the file still opens.
  options.before_idat = {png_chunk("gAMA", u32(0))};
  cImagePNG codec;
  ASSERT_TRUE(open_bytes(codec, png_encode(picture, options))) << log_text(codec);
  EXPECT_EQ(pixel(*codec.Bitmap(0), 0, 0), (rPixel{1, 128, 255, 255}));
}

// The compressed stream of a file with one IDAT chunk of the given data.
Bytes one_idat_file(const Bytes& ihdr, const Bytes& data, const std::vector<Bytes>& more = {}) {
  std::vector<Bytes> chunks{ihdr, png_chunk("IDAT", data)};
  chunks.insert(chunks.end(), more.begin(), more.end());
  chunks.push_back(png_chunk("IEND", {}));
  return png_file(chunks);
}

TEST(Png, StreamThatEndsBeforeTheLastRowFailsInsteadOfWaiting) {
  const PngPicture picture = random_picture(8, 4, 2, 8, 3);
  Bytes raw = png_scanlines(picture, false);
  // A row takes 1 filter byte and 8 * 3 bytes of samples, 25 in all. Of the 100 raw bytes 50
  // remain, so rows 0 and 1 are complete.
  raw.resize(raw.size() - 25 * 2);  // two rows short
  Bytes compressed = png_zlib(raw);
  // Bytes after the end of the zlib stream, still inside the chunk, must not keep it going.
  compressed.insert(compressed.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  cImagePNG codec;
  EXPECT_FALSE(open_bytes(codec, one_idat_file(png_ihdr(8, 4, 8, 2), compressed)));
  // The failure is logged where it happens, in the loading of a row, and again by the caller that
  // gives up the chunk. The last code is therefore the outer one, and the inner one has to be
  // looked up in the log.
  EXPECT_TRUE(has_record(codec, errPNGLoadRow, "{LoadRow}")) << log_text(codec);
  EXPECT_EQ(codec.LastErrorCode(), errPNGLoadChunkFailed);
  // The rows decoded so far stay in the image.
  ASSERT_NE(codec.CommonBitmap(), nullptr);
  EXPECT_EQ(pixel(*codec.CommonBitmap(), 0, 1), expected_pixel(picture, 0, 1, {}));
}

TEST(Png, LastIDATLongerThanTheReadBufferIsReadToItsEnd) {
  // A stored zlib stream of 65,523 bytes: the rows are complete before the last three
  // bytes of the chunk (part of the Adler-32 trailer) are read.
  const PngPicture picture = random_picture(8188, 8, 0, 8, 4);
  const Bytes compressed = png_zlib(png_scanlines(picture, false), 0);
  // Guards the premise of the test: cnSafeBlock is 65,520, so three bytes are left after one full
  // block. If the constant or the layout of the stream changes, this fails first instead of the
  // test passing without meaning.
  ASSERT_EQ(compressed.size(), size_t(cnSafeBlock + 3));
  cImagePNG codec;
  ASSERT_TRUE(open_bytes(codec, one_idat_file(png_ihdr(8188, 8, 8, 0), compressed))) << log_text(codec);
  EXPECT_EQ(pixel(*codec.Bitmap(0), 8187, 7), expected_pixel(picture, 8187, 7, {}));
  // Not even a warning is expected. The three bytes left over belong to the same chunk, and
  // leaving them unread would put the reader at the wrong place for the next chunk.
  EXPECT_EQ(codec.Log(), nullptr) << log_text(codec);
}

TEST(Png, ZeroLengthIDATChunksInsideTheRunArePassedOver) {
  const PngPicture picture = random_picture(5, 5, 6, 8, 6);
  const Bytes compressed = png_zlib(png_scanlines(picture, false));
  const Bytes half1(compressed.begin(), compressed.begin() + long(compressed.size() / 2));
  const Bytes half2(compressed.begin() + long(compressed.size() / 2), compressed.end());
  // One empty chunk opens the run and another separates the two halves of the zlib stream. The
  // reader has to go on to the next IDAT in both places; taking length 0 as the end of the data
  // would lose rows.
  const Bytes file = png_file({png_ihdr(5, 5, 8, 6), png_chunk("IDAT", {}), png_chunk("IDAT", half1),
                               png_chunk("IDAT", {}), png_chunk("IDAT", half2), png_chunk("IEND", {})});
  cImagePNG codec;
  ASSERT_TRUE(open_bytes(codec, file)) << log_text(codec);
  EXPECT_EQ(pixel(*codec.Bitmap(0), 4, 4), expected_pixel(picture, 4, 4, {}));
}

TEST(Png, LaterIDATChunksAreSkippedWithAWarning) {
  const PngPicture picture = random_picture(4, 4, 2, 8, 7);
  const Bytes compressed = png_zlib(png_scanlines(picture, false));
  // The four rows are 52 raw bytes, so a piece size of 1000 puts the whole stream into the first
  // chunk. The two later IDAT chunks then find the rows complete, one directly behind and one
  // after a tEXt chunk, and each leaves one warning.
  const Bytes file = png_file({png_ihdr(4, 4, 8, 2), png_idats(compressed, 1000), png_chunk("IDAT", {1, 2, 3}),
                               png_chunk("tEXt", {'a', 0, 'b'}), png_chunk("IDAT", {9, 9}), png_chunk("IEND", {})});
  cImagePNG codec;
  ASSERT_TRUE(open_bytes(codec, file)) << log_text(codec);
  ASSERT_NE(codec.Log(), nullptr);
  EXPECT_EQ(codec.Log()->Count(), 2);
  EXPECT_TRUE(has_record(codec, errPNGNonConsecutiveIDAT, "[warning]"));
}

TEST(Png, LeadingPrivateCriticalChunkAndUnknownAncillaryChunks) {
  const PngPicture picture = random_picture(3, 3, 2, 8, 8);
  const Bytes compressed = png_zlib(png_scanlines(picture, false));
  // Byte 9 of a chunk is the second byte of its data, after 4 bytes of length and 4 of type.
  // Flipping a bit there breaks the CRC while length and type stay readable.
  Bytes skipped = png_chunk("prVt", {1, 2, 3});
  skipped[9] ^= 1;  // a bad CRC in a chunk that is skipped does not matter
  // CgBI has an upper-case first letter and so counts as critical, and it stands in front of IHDR.
  // The reader is expected to accept it there, although other chunks before IHDR are refused.
  const Bytes file = png_file({png_chunk("CgBI", {0, 1, 2, 3}), png_ihdr(3, 3, 8, 2), skipped,
                               png_chunk("IDAT", compressed), png_chunk("IEND", {})});
  cImagePNG codec;
  ASSERT_TRUE(open_bytes(codec, file)) << log_text(codec);
  EXPECT_EQ(pixel(*codec.Bitmap(0), 2, 2), expected_pixel(picture, 2, 2, {}));
}

TEST(Png, TextChunksAreKeptWhenAsked) {
  const PngPicture picture = random_picture(2, 2, 2, 8, 9);
  const Bytes z = png_zlib(Bytes{'z', 'i', 'p'});
  // After the keyword and its zero byte comes the compression method 0, then the zlib stream.
  Bytes ztxt{'Z', 'k', 0, 0};
  ztxt.insert(ztxt.end(), z.begin(), z.end());
  // The keyword and its zero are followed by the compression flag 1, method 0, the language tag
  // and the translated keyword, both ended by a zero, and then the compressed text.
  Bytes itxt{'I', 0, 1, 0, 'e', 'n', 0, 'T', 'k', 0};
  itxt.insert(itxt.end(), z.begin(), z.end());
  PngOptions options;
  // The year takes two bytes: 0x07E8 is 2024. The date is 29 February, a day that exists in that
  // year.
  options.before_idat = {png_chunk("tEXt", {'K', 'e', 'y', 0, 'v', 'a', 'l'}), png_chunk("zTXt", ztxt),
                         png_chunk("iTXt", itxt), png_chunk("tIME", {0x07, 0xE8, 2, 29, 23, 59, 58})};
  cImagePNG codec;
  codec.Settings().keep_chunks = true;
  ASSERT_TRUE(open_bytes(codec, png_encode(picture, options))) << log_text(codec);
  const cPNG_Entry& list = *codec.Chunks();
  ASSERT_EQ(list.Count(), 6);  // IHDR, three texts, tIME, IEND: the reader keeps no IDAT record
  // Entries are counted from 1 and IHDR is the first, so the texts are 2 to 4. A record of the
  // wrong class gives null here, which the assertion after the casts catches before anything is
  // read through the pointers.
  auto* text = dynamic_cast<cPNG_tEXt*>(list.EntryAt(2)->cobj);
  auto* ztext = dynamic_cast<cPNG_zTXt*>(list.EntryAt(3)->cobj);
  auto* itext = dynamic_cast<cPNG_iTXt*>(list.EntryAt(4)->cobj);
  ASSERT_TRUE(text && ztext && itext);
  EXPECT_EQ(text->keyword, "Key");
  EXPECT_EQ(text->text, "val");
  EXPECT_EQ(ztext->keyword, "Zk");
  EXPECT_EQ(ztext->text, "zip");
  EXPECT_EQ(itext->language, "en");
  EXPECT_EQ(itext->translated_keyword, "Tk");
  EXPECT_EQ(itext->text, "zip");
  ASSERT_NE(list.tIME, nullptr);
  EXPECT_EQ(list.tIME->year, 2024);
  EXPECT_EQ(list.tIME->second, 58);
}

// ---- the image data in one call and in pieces ----

// A zlib stream with the given window, as encoders make for small images.
Bytes zlib_with_window(const Bytes& raw, int window_bits) {
  // The result is checked with EXPECT because an ASSERT needs a function that returns void. A
  // window_bits of 9 gives a window of 512 bytes, 15 one of 32 KiB.
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound() gives a size that suffices for deflating in one call, so the single call with
  // Z_FINISH can be expected to end the stream. The buffer is cut to the bytes written afterwards.
  Bytes out(deflateBound(&z, uLong(raw.size())));
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = uInt(raw.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// What a codec made of a stream: whether it opened, its bitmap's pixels, the records of its
// log that are not warnings.
std::string decoded_text(const Bytes& file, int64_t whole_stream_limit, ePNGCpuPath path) {
  cImagePNG codec;
  codec.Settings().whole_stream_limit = whole_stream_limit;
  codec.Settings().cpu_path = path;
  std::ostringstream out;
  out << (open_bytes(codec, file) ? "opened" : "refused");
  // CommonBitmap() is there for refused files too if decoding had begun, so rows decoded before an
  // error are compared as well.
  if (cBitmap* bitmap = codec.CommonBitmap()) {
    out << " " << bitmap->Width() << "x" << bitmap->Height() << "x" << bitmap->PixelGeometry()->bytes_per_unit;
    for (int32_t y = 0; y < bitmap->Height(); ++y)
      for (int32_t x = 0; x < bitmap->Width(); ++x) out << " " << pixel(*bitmap, x, y);
  }
  for (int32_t i = 1; codec.Log() && i <= codec.Log()->Count(); ++i) {
    const rExceptionLog* record = codec.Log()->Record(i);
    if (record->code != errPNGNonConsecutiveIDAT) out << "\n" << record->code << " " << record->Message();
  }
  return out.str();
}

// The same files decoded with the image data inflated in one call and in pieces, with the
// processor's code and the plain code: every colour type and depth, Adam7, every filter,
// IDAT chunks of every size, small zlib windows, and streams that stop early or say more.
TEST(PngWholeStream, OneCallAndPiecesDecodeAlike) {
  const rDepthCase depths[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                               {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  int files = 0;
  for (const rDepthCase& d : depths) {
    for (bool adam7 : {false, true}) {
      // With a piece size of 1 each byte of the zlib stream has a chunk of its own, 7 cuts it at
      // odd places, and 1 << 20 is longer than these streams and leaves one chunk.
      for (size_t piece : {size_t(1), size_t(7), size_t(1) << 20}) {
        const PngPicture picture = random_picture(37, 9, d.color_type, d.depth, uint32_t(d.depth * 7 + piece));
        const Bytes raw = png_scanlines(picture, adam7, {0, 1, 2, 3, 4, 4, 1});
        std::vector<Bytes> before;
        if (d.color_type == 3) before.push_back(palette_chunk(1 << d.depth));
        Bytes short_raw = raw;
        // Three bytes are missing from the end, so the last row cannot be completed and the file
        // has to fail in the same way on each path.
        short_raw.resize(raw.size() - 3);
        Bytes long_raw = raw;
        // Forty zero bytes follow the last row inside the compressed data: more output than the
        // image needs.
        long_raw.insert(long_raw.end(), 40, 0);
        // Without its Adler-32 the stream still holds every row: zlib may have read the
        // last bytes before it gives the last rows out.
        Bytes no_trailer = png_zlib(raw);
        no_trailer.resize(no_trailer.size() - 4);
        // The order matters: the check below picks out the stream without a trailer by its place,
        // index 5. A new stream belongs at the end, and the count after the loops has to follow.
        const Bytes streams[] = {png_zlib(raw), zlib_with_window(raw, 9), png_zlib(short_raw), png_zlib(long_raw),
                                 png_zlib(raw, 0), no_trailer};
        for (const Bytes& z : streams) {
          std::vector<Bytes> chunks{png_ihdr(37, 9, d.depth, d.color_type, adam7 ? 1 : 0)};
          chunks.insert(chunks.end(), before.begin(), before.end());
          chunks.push_back(png_idats(z, piece));
          chunks.push_back(png_chunk("IEND", {}));
          const Bytes file = png_file(chunks);
          const std::string whole = decoded_text(file, cnPNGWholeStreamLimit, ePNGCpuPath::best);
          // Comparing only the paths would also pass if all of them refused the file. For the
          // stream without its Adler-32 the test demands that it opens.
          if (&z == &streams[5]) {
            ASSERT_EQ(whole.rfind("opened", 0), 0u) << whole;
          }
          // First the two ways to inflate are compared on the same processor path, then the row
          // code on the same way to inflate. A mismatch therefore points to one of the two.
          ASSERT_EQ(whole, decoded_text(file, 0, ePNGCpuPath::best))
              << "type " << int(d.color_type) << " depth " << int(d.depth) << " adam7 " << adam7 << " piece " << piece;
          ASSERT_EQ(whole, decoded_text(file, cnPNGWholeStreamLimit, ePNGCpuPath::plain));
          ASSERT_EQ(whole, decoded_text(file, cnPNGWholeStreamLimit, ePNGCpuPath::sse41));
          ASSERT_EQ(whole, decoded_text(file, cnPNGWholeStreamLimit, ePNGCpuPath::avx2));
          ++files;
        }
      }
    }
  }
  // 14 types, 2 interlace settings, 3 piece sizes and 6 streams make 504 files. The count shows
  // that no loop ended early or ran empty.
  EXPECT_EQ(files, 14 * 2 * 3 * 6);
}

// A run of equal bytes ends the data in one long match: zlib reads the last input bytes
// before it gives the last rows out, and asking for more input then finds no chunk.
TEST(PngWholeStream, RowsCompleteBeforeTheAdlerTrailerOpenInPieces) {
  for (uint32_t width : {11u, 100u, 3000u}) {
    // Two rows of width + 1 bytes, all with the value 4. The first byte of a row is its filter
    // type, so 4 also selects the Paeth filter. At width 11 the data is 24 bytes.
    const Bytes raw(size_t(width + 1) * 2, 4);
    Bytes z = png_zlib(raw, 9);
    // Removes the four bytes of the Adler-32, so the input ends with the last bits of the deflate
    // data.
    z.resize(z.size() - 4);
    for (size_t piece : {size_t(1), size_t(7), z.size()}) {
      const Bytes file = png_file({png_ihdr(width, 2, 8, 0), png_idats(z, piece), png_chunk("IEND", {})});
      const std::string pieces = decoded_text(file, 0, ePNGCpuPath::plain);
      // Being alike on both paths is not enough here, since both could refuse the file. The
      // piecewise path is checked for success first and then compared with the one call.
      EXPECT_EQ(pieces.rfind("opened", 0), 0u) << "width " << width << " piece " << piece << ": " << pieces;
      EXPECT_EQ(pieces, decoded_text(file, cnPNGWholeStreamLimit, ePNGCpuPath::plain));
    }
  }
}

TEST(PngWholeStream, InflateInOneCallTakesOnlyExactStreams) {
  // The values rise by 1 or 2 per byte and wrap at 256, which gives data that compresses but is
  // not constant.
  Bytes raw(3000);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 / 5);
  const Bytes z = png_zlib(raw);
  // One byte larger than the data, because a row of the table below asks for 3001 bytes into the
  // same buffer.
  Bytes out(raw.size() + 1);
  int64_t end = -1;
  ASSERT_TRUE(png_inflate_whole(z.data(), int64_t(z.size()), out.data(), int64_t(raw.size()), &end));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + long(raw.size())), raw);
  // The end position is given relative to the start of the stream and lies before the trailer, so
  // a caller can tell how much of the input was used.
  EXPECT_EQ(end, int64_t(z.size()) - 4) << "the Adler-32 follows the deflate data";
  // The Adler-32 is not checked, as in pieces.
  Bytes bad_check = z;
  // The last byte of the stream belongs to the Adler-32. The call succeeds although the checksum
  // no longer fits the data.
  bad_check.back() ^= 1;
  EXPECT_TRUE(png_inflate_whole(bad_check.data(), int64_t(bad_check.size()), out.data(), int64_t(raw.size())));

  // The size must be the exact length of the result: 3000 is taken, 2999 and 3001 are not. A
  // window of 512 bytes is accepted for 500 bytes of data and refused for 3000. The header 0x78BB
  // is 30907 = 31 * 997 and passes the header check, so the dictionary bit is what refuses it.
  struct Row {
    const char* name;
    Bytes stream;
    int64_t size;
    bool taken;
  } rows[] = {
      {"one byte more asked", z, int64_t(raw.size()) + 1, false},
      {"one byte less asked", z, int64_t(raw.size()) - 1, false},
      {"cut short", Bytes(z.begin(), z.end() - 10), int64_t(raw.size()), false},
      {"window of 512 bytes, data of 3000", zlib_with_window(raw, 9), int64_t(raw.size()), false},
      {"window of 512 bytes, data of 500", zlib_with_window(Bytes(raw.begin(), raw.begin() + 500), 9), 500, true},
      {"window of 32 KiB", zlib_with_window(raw, 15), int64_t(raw.size()), true},
      {"preset dictionary", {0x78, 0xBB, 0, 0, 0, 1, 3, 0}, 1, false},
      {"not deflate", {0x79, 0x9C, 3, 0}, 1, false},
      {"window beyond 32 KiB", {0x88, 0x98, 3, 0}, 1, false},
      {"bad header check", {0x78, 0x9D, 3, 0}, 1, false},
      {"empty", {}, 1, false},
  };
  for (const Row& row : rows) {
    // A refusal is a plain false here, not a logged error, so that a caller can fall back on
    // inflating in pieces.
    EXPECT_EQ(png_inflate_whole(row.stream.data(), int64_t(row.stream.size()), out.data(), row.size), row.taken)
        << row.name;
  }
}

// ---- broken streams ----

std::vector<rBrokenStream> broken_png_streams() {
  // Three rows of 13 bytes are 39 raw bytes of noise, which hardly compress. The stream is long
  // enough for several IDAT chunks of 10 bytes, as the damage to the second one requires.
  const PngPicture picture = random_picture(4, 3, 2, 8, 10);
  const Bytes z = png_zlib(png_scanlines(picture, false));
  const Bytes ihdr = png_ihdr(4, 3, 8, 2);
  const Bytes iend = png_chunk("IEND", {});
  const Bytes good = png_file({ihdr, png_idats(z, 10), iend});
  std::vector<rBrokenStream> cases;
  // A case names the record expected in the log by its code and its tag. The tag tells apart
  // failures that share a code, such as the three reasons for invalid image dimensions.
  auto add = [&](const char* name, Bytes file, int32_t code, const char* tag) {
    cases.push_back({name, std::move(file), code, tag, ""});
  };
  Bytes bad_signature = good;
  bad_signature[1] = 'Q';
  add("bad signature", bad_signature, errInvariant, "{pngh<>cnPNG_Signature}");
  add("empty", {}, errPNGFlowCorrupted, "{flow.Read}");
  Bytes bad_ihdr_crc = good;
  // The signature takes 8 bytes, length and type 8 more, and offset 12 is the last of the 13 data
  // bytes of IHDR. The damaged byte is the interlace method, yet the CRC is what must be reported.
  bad_ihdr_crc[8 + 8 + 12] ^= 0x40;
  add("bad CRC in IHDR", bad_ihdr_crc, errPNGInvalidCRC, "{lcrc<>ccrc}");
  Bytes bad_idat = good;
  // 8 bytes of signature, 25 of IHDR and 22 of the first IDAT (12 around 10 of data) come before
  // the second IDAT; after its 8 bytes of length and type, offset 3 is inside the data.
  bad_idat[8 + 25 + 22 + 8 + 3] ^= 1;  // data of the second IDAT chunk
  add("bad CRC in an IDAT", bad_idat, errPNGInvalidCRC, "{lcrc<>ccrc}");
  Bytes bad_last_crc = good;
  bad_last_crc[good.size() - 12 - 1] ^= 1;  // CRC of the last IDAT chunk
  add("bad CRC in the last IDAT", bad_last_crc, errPNGInvalidCRC, "{lcrc<>ccrc}");
  add("missing IHDR", png_file({png_chunk("IDAT", z), iend}), errPNGIHDRNotFound, "{mChunks.IHDR=NIL}");
  add("IHDR not first", png_file({png_chunk("tEXt", {'a', 0}), ihdr, png_chunk("IDAT", z), iend}),
      errPNGIHDRNotFirst, "{mChunks.Count>0}");
  add("no image data", png_file({ihdr, iend}), errPNGMissingNextIDAT, "{IDAT=NIL}");
  add("only a zero-length IDAT", png_file({ihdr, png_chunk("IDAT", {}), iend}), errPNGMissingNextIDAT,
      "{chnk.ch_type<>cnCT_IDAT}");
  add("IDAT run ends before the rows", png_file({ihdr, png_chunk("IDAT", Bytes(z.begin(), z.begin() + 10)), iend}),
      errPNGMissingNextIDAT, "{chnk.ch_type<>cnCT_IDAT}");
  // The first IDAT ends at 8 + 25 + 22 = 55, so 60 bytes cut the file inside the length and type
  // of the second one.
  add("truncated inside IDAT", Bytes(good.begin(), good.begin() + 60), errPNGFlowCorrupted, "");
  add("truncated before IEND", Bytes(good.begin(), good.end() - 12), errPNGFlowCorrupted, "{flow.Read}");
  add("zero width", png_file({png_ihdr(0, 3, 8, 2), png_chunk("IDAT", z), iend}), errPNGInvalidImageDims,
      "{dx or dy = 0}");
  add("width beyond 2^31-1", png_file({png_ihdr(0x80000000u, 1, 8, 2), png_chunk("IDAT", z), iend}),
      errPNGInvalidImageDims, "{dx or dy > 2^31-1}");
  // Both sides are at the largest value a single dimension may have, so the check of the
  // dimensions themselves passes and the comparison of the area with the size of the stream has to
  // stop it.
  add("huge image in a small file", png_file({png_ihdr(0x7FFFFFFF, 0x7FFFFFFF, 8, 6), png_chunk("IDAT", z), iend}),
      errPNGInvalidImageDims, "{dx*dy>flow.Size}");
  add("100000 x 100000 in a small file", png_file({png_ihdr(100000, 100000, 1, 0), png_chunk("IDAT", z), iend}),
      errPNGInvalidImageDims, "{dx*dy>flow.Size}");
  Bytes long_chunk = png_file({ihdr, png_chunk("tEXt", {'a', 0}), png_chunk("IDAT", z), iend});
  long_chunk[8 + 25] = 0x80;  // length of tEXt: 2^31 + 2
  add("chunk length beyond 2^31-1", long_chunk, errPNGInvalidChunkSize, "{dt_size>2^31-1}");
  Bytes past_end = long_chunk;
  past_end[8 + 25] = 0;
  // The first two length bytes are now 00 10, so the length reads 0x00100002, which is 1,048,578.
  // That is a legal chunk length but far more than the stream holds.
  past_end[8 + 25 + 1] = 0x10;
  add("chunk longer than the stream", past_end, errPNGInvalidChunkSize, "{aloc>flow.Size}");
  Bytes big_text{'k', 0};
  // The data is really in the stream, so the chunk is not longer than the file. The limit on the
  // memory for a single chunk refuses it.
  big_text.resize(700000, 'x');
  add("700,000-byte tEXt", png_file({ihdr, png_chunk("tEXt", big_text), png_chunk("IDAT", z), iend}),
      errPNGTooBigMemRequirement, "{aloc>cnSafeBlock*cnPNG_MAXSAFE}");
  add("unknown interlace method", png_file({png_ihdr(4, 3, 8, 2, 2), png_chunk("IDAT", z), iend}), errInvariant,
      "{interlace<>0..1}");
  // Colour type 2 and depth 4 both exist in PNG, but not together. The pair has no decoder, which
  // is the same record that the unknown type 5 gives.
  add("colour type 2 of depth 4", png_file({png_ihdr(4, 3, 4, 2), png_chunk("IDAT", z), iend}),
      errPNGInvalidCTypeDepth, "{decode=NIL}");
  add("colour type 5", png_file({png_ihdr(4, 3, 8, 5), png_chunk("IDAT", z), iend}), errPNGInvalidCTypeDepth,
      "{decode=NIL}");
  add("palette without PLTE", png_file({png_ihdr(4, 3, 8, 3), png_chunk("IDAT", z), iend}), errPNGPaletteChunkNF,
      "{mPalette=NIL}");
  // The upper-case first letter makes the chunk critical. A reader that does not know it cannot
  // show the image correctly, so it stops, while unknown chunks with a lower-case first letter are
  // passed over.
  add("unknown critical chunk", png_file({ihdr, png_chunk("ZZZZ", {}), png_chunk("IDAT", z), iend}),
      errPNGUnknownCriticalChunk, "{not flags.ancillary}");
  add("type with a digit", png_file({ihdr, png_chunk("tE5t", {}), png_chunk("IDAT", z), iend}),
      errPNGInvalidChunkType, "{CheckType}");
  // A well-formed tIME chunk, so the first one is accepted. The second is refused because the list
  // takes one record of this kind.
  const Bytes time = png_chunk("tIME", {7, 232, 1, 1, 0, 0, 0});
  add("second tIME", png_file({ihdr, time, time, png_chunk("IDAT", z), iend}), errPNGInvalidChunkType,
      "{entry=NIL}");
  add("second IHDR", png_file({ihdr, ihdr, png_chunk("IDAT", z), iend}), errPNGIHDRNotFirst, "{mChunks.Count>0}");
  // 78 01 is a valid zlib header. The lowest three bits of the 0xFF after it ask for the reserved
  // block type 3, so the error comes from inflating and not from the header.
  add("corrupt zlib data", png_file({ihdr, png_chunk("IDAT", {0x78, 0x01, 0xFF, 0xFF, 0xFF}), iend}), errZLibCall, "");
  add("PLTE not a multiple of 3", png_file({png_ihdr(4, 3, 8, 3), png_chunk("PLTE", {1, 2, 3, 4}), iend}),
      errInvariant, "{mHdr.dt_size div 3 > 256}");
  add("PLTE of length 0", png_file({png_ihdr(4, 3, 8, 3), png_chunk("PLTE", {}), iend}), errPNGFlowCorrupted,
      "{inherited.Read}");
  // A palette has at most 256 entries, so a list of 257 alphas is refused by its length, whatever
  // the number of entries in PLTE.
  add("tRNS of 257 alphas", png_file({png_ihdr(4, 3, 8, 3), palette_chunk(4), png_chunk("tRNS", Bytes(257, 1)), iend}),
      errPNGInvalidPaletteTrans, "{mHdr.dt_size>256}");
  add("short gAMA", png_file({ihdr, png_chunk("gAMA", {0, 1}), png_chunk("IDAT", z), iend}), errPNGFlowCorrupted,
      "{inherited.Read}");
  return cases;
}

TEST(Png, BrokenStreamsAreRefusedWithTheirCodes) {
  for (const rBrokenStream& c : broken_png_streams()) {
    cImagePNG codec;
    EXPECT_FALSE(open_bytes(codec, c.file)) << c.name;
    // Both conditions matter: the open has to fail, and for the stated reason. A stream refused by
    // an earlier check would otherwise hide that the intended one is gone.
    EXPECT_TRUE(has_record(codec, c.code, c.tag)) << c.name << "\n" << log_text(codec);
  }
}

// Whatever the one-call inflate cannot take goes to the inflater in pieces: the same
// records in the same order as when the data is read in pieces from the start.
TEST(PngWholeStream, BrokenStreamsAreRefusedAlikeInOneCallAndInPieces) {
  for (const rBrokenStream& c : broken_png_streams()) {
    // Two fresh codecs with the same file, so their logs differ only if the path does. The first
    // keeps the default limit, the second is forced to work in pieces.
    cImagePNG whole, pieces;
    pieces.Settings().whole_stream_limit = 0;
    EXPECT_FALSE(open_bytes(whole, c.file)) << c.name;
    EXPECT_FALSE(open_bytes(pieces, c.file)) << c.name;
    EXPECT_EQ(log_text(whole), log_text(pieces)) << c.name;
  }
}

TEST(Png, ABitmapIsOnlyMadeForTheSizeTheHeaderDeclares) {
  // 100000 x 100000 would take 30 GB; the reader must refuse before allocating.
  cImagePNG codec;
  // The compressed data is a single run of zeros and very small. The size of the stream gives no
  // support for the dimensions in the header.
  const Bytes z = png_zlib(Bytes(100001, 0), 9);
  EXPECT_FALSE(open_bytes(codec, png_file({png_ihdr(100000, 100000, 8, 2), png_chunk("IDAT", z), png_chunk("IEND", {})})));
  // The absence of a bitmap shows that the refusal came before one was made, which the failed open
  // alone would not prove.
  EXPECT_EQ(codec.CommonBitmap(), nullptr);
}

TEST(Png, OpenChecksItsArguments) {
  cImagePNG codec;
  // A null stream is refused with a record, and the codec can still be used: the next open on the
  // same object succeeds.
  EXPECT_FALSE(codec.Open(nullptr));
  EXPECT_TRUE(has_record(codec, errPreCondition, "{flow=NIL}"));
  const Bytes file = png_encode(random_picture(2, 2, 2, 8, 1));
  ASSERT_TRUE(open_bytes(codec, file));
  // A codec that already holds an image does not take a second one, even if the stream is good.
  EXPECT_FALSE(open_bytes(codec, file));
  EXPECT_TRUE(has_record(codec, errInvariant, "{IsOpened}"));
}

TEST(Png, ProgressCanStopTheRead) {
  const Bytes file = png_encode(random_picture(4, 300, 2, 8, 1));
  std::vector<double> seen;
  cImagePNG codec([&](cImage*, double percent) {
    seen.push_back(percent);
    // Returning false asks the codec to stop. The first value that is not below 50 does so.
    return percent < 50.0;
  });
  EXPECT_FALSE(open_bytes(codec, file));
  EXPECT_TRUE(has_record(codec, errProgressBreak, "{cPNG_IDAT.LoadNI}")) << log_text(codec);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], 0.0);
  EXPECT_EQ(seen[1], 1.0);
  // The last value seen is the one that was answered with false, so no further call came after the
  // request to stop.
  EXPECT_EQ(seen.back(), 50.0);
}

TEST(Png, SkipSignatureReadsFromTheFirstChunk) {
  const PngPicture picture = random_picture(2, 2, 2, 8, 2);
  Bytes file = png_encode(picture);
  // Removes the 8 bytes of the signature, so the stream begins with the length of IHDR.
  file.erase(file.begin(), file.begin() + 8);
  cImagePNG codec;
  codec.Settings().skip_signature_on_read = true;
  ASSERT_TRUE(open_bytes(codec, file)) << log_text(codec);
}

TEST(Png, ExternalPaletteServesAStreamWithoutOne) {
  PngPicture picture{3, 1, 2, 3, {0, 1, 2}};
  // The record belongs to no codec. It is declared before the codec, which holds a pointer to it,
  // and so is destroyed after it.
  cPNG_PLTE palette(nullptr, rPNGChunkHeader{0, {'P', 'L', 'T', 'E'}});
  palette.count = 3;
  const uint8_t entries[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // Copies nine bytes as three triples of red, green and blue; count tells how many of the entries
  // are valid. Index 2 is then (7, 8, 9).
  std::memcpy(palette.entries, entries, sizeof entries);
  cImagePNG codec;
  codec.Settings().external_plte = &palette;
  ASSERT_TRUE(open_bytes(codec, png_encode(picture))) << log_text(codec);
  EXPECT_EQ(pixel(*codec.Bitmap(0), 2, 0), (rPixel{7, 8, 9, 255}));
}

// ---- chunk list ----

TEST(PngChunks, SingleInstanceKindsAreRefusedTwiceAndClonesRelink) {
  cPNG_Entry list;
  rPNGChunkFlags flags{};
  // Two tEXt entries are accepted because texts may repeat. The last type is unknown and gets an
  // entry without a record, so the list keeps its place in the order.
  for (const char* type : {"IHDR", "gAMA", "PLTE", "tEXt", "tEXt", "abcD"}) {
    rPNGChunkHeader header{0, {}};
    ASSERT_NE(list.AddChunk(header, nullptr, nullptr, type, flags), nullptr) << type;
  }
  rPNGChunkHeader header{0, {}};
  // The refused second gAMA returns null and leaves the list as it was, with six entries.
  EXPECT_EQ(list.AddChunk(header, nullptr, nullptr, "gAMA", flags), nullptr);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.EntryAt(6)->cobj, nullptr);  // unknown kind without a record
  ASSERT_NE(list.gAMA, nullptr);
  std::unique_ptr<cPNG_Entry> copy(static_cast<cPNG_Entry*>(list.Clone()));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->Count(), 6);
  // The shortcuts of the copy must lead to the copy's own records. If they still pointed into the
  // original, they would dangle once the original list is gone.
  EXPECT_EQ(static_cast<cPNG_Chunk*>(copy->IHDR), copy->EntryAt(1)->cobj);
  EXPECT_EQ(static_cast<cPNG_Chunk*>(copy->gAMA), copy->EntryAt(2)->cobj);
  EXPECT_EQ(static_cast<cPNG_Chunk*>(copy->PLTE), copy->EntryAt(3)->cobj);
  EXPECT_NE(copy->IHDR, list.IHDR);
  // The second text, at place 5, has kept its class, so the copy was not reduced to the base
  // record.
  EXPECT_NE(dynamic_cast<cPNG_tEXt*>(copy->EntryAt(5)->cobj), nullptr);
  cPNG_IHDR outside(nullptr, rPNGChunkHeader{13, {'I', 'H', 'D', 'R'}});
  // The shortcut now points to an object on the stack that is not in the list. Clear() has to
  // reset the pointer without deleting that object; the list's own IHDR record is still reached
  // through its entry.
  list.IHDR = &outside;
  list.Clear();
  EXPECT_EQ(list.IHDR, nullptr);
  EXPECT_EQ(list.gAMA, nullptr);
}

TEST(PngChunks, RecordReadFailsAtTheEndOfItsData) {
  cPNG_Chunk record(nullptr, rPNGChunkHeader{3, {'a', 'b', 'c', 'd'}});
  const uint8_t data[3] = {1, 2, 3};
  ASSERT_TRUE(record.LoadChunk(nullptr, data, nullptr, 3));
  uint8_t out[4] = {};
  // A read that asks for more than is left fails as a whole and uses nothing up: the next read
  // still gets all three bytes. At the end even a read of 0 bytes fails.
  EXPECT_FALSE(record.Read(out, 4));
  EXPECT_TRUE(record.Read(out, 3));
  EXPECT_EQ(out[2], 3);
  EXPECT_FALSE(record.Read(out, 0));
}

TEST(PngChunks, CheckTypeGivesTheLetterFlags) {
  rPNGChunkFlags flags;
  EXPECT_TRUE(cImagePNG::CheckType(rPNGChunkHeader{0, {'t', 'E', 'X', 't'}}, flags));
  // A flag holds the bit with value 32 of its letter, which is set in lower-case letters: 't' is
  // 0x74 and gives 32, 'E' is 0x45 and gives 0. Code should test for non-zero rather than compare
  // with 1.
  EXPECT_EQ(flags.ancillary, 32);
  EXPECT_EQ(flags.private_bit, 0);
  EXPECT_EQ(flags.safe_to_copy, 32);
  EXPECT_TRUE(cImagePNG::CheckType(rPNGChunkHeader{0, {'C', 'g', 'B', 'I'}}, flags));
  EXPECT_EQ(flags.ancillary, 0);
  EXPECT_EQ(flags.private_bit, 32);
  // '@' is 0x40, directly below 'A' at 0x41, so this checks the lower edge of the permitted
  // letters.
  EXPECT_FALSE(cImagePNG::CheckType(rPNGChunkHeader{0, {'I', 'D', 'A', '@'}}, flags));
}

TEST(PngChunks, CodecCloneKeepsSettingsAndChunks) {
  cImagePNG codec;
  codec.Settings().keep_chunks = true;
  codec.Settings().compression_level = 7;
  PngOptions options;
  options.before_idat = {png_chunk("gAMA", u32(100000))};
  ASSERT_TRUE(open_bytes(codec, png_encode(random_picture(2, 2, 2, 8, 3), options)));
  std::unique_ptr<cImage> copy(codec.Clone(false, nullptr));
  auto* png = dynamic_cast<cImagePNG*>(copy.get());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->Settings().compression_level, 7);
  ASSERT_NE(png->Chunks(), nullptr);
  ASSERT_NE(png->Chunks()->gAMA, nullptr);
  // The copy has its own chunk record, and its mPng leads to the copy and not to the codec it came
  // from. The sample table went along, with 1 still mapped to 21.
  EXPECT_NE(png->Chunks()->gAMA, codec.Chunks()->gAMA);
  EXPECT_EQ(png->Chunks()->gAMA->mPng, png);
  EXPECT_EQ(png->Chunks()->IHDR->sample_table[1], 21);
  // Clone(false, ...) leaves the pixels where they are, so changing them through one codec would
  // show in the other.
  EXPECT_EQ(png->Bitmap(0), codec.Bitmap(0));  // shared
}

// ---- writing ----

// Random colours and alphas, row by row.
std::unique_ptr<cImage> random_image(int32_t width, int32_t height, int32_t selector, uint32_t seed) {
  // The generator lives for this one call and is captured by reference, so it advances from pixel
  // to pixel.
  std::mt19937 random(seed);
  return zef_test::image_of(width, height, selector, [&](int32_t, int32_t) { return uint32_t(random()); });
}

Bytes save_png(cImage& image, cImagePNG& writer) {
  zef_test::VectorFlow flow;
  // A failed save is reported here, and the bytes written so far are returned anyway. Callers that
  // index into the result depend on the save having worked.
  EXPECT_TRUE(writer.SaveFrom(&flow, &image)) << log_text(writer);
  return flow.bytes;
}

// Data of every chunk of the type, in order.
std::vector<Bytes> chunk_data(const Bytes& file, std::string_view type) {
  std::vector<Bytes> out;
  // Starts behind the 8 bytes of the signature, so a file written without one must get it back
  // before it is passed in. Each step is 12 bytes of length, type and CRC plus the data.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t n = png_get32(file.data() + at);
    if (std::string_view(reinterpret_cast<const char*>(file.data() + at + 4), 4) == type) {
      out.emplace_back(file.begin() + long(at + 8), file.begin() + long(at + 8 + n));
    }
    at += 12 + n;
  }
  return out;
}

Bytes inflate_all(const std::vector<Bytes>& idats) {
  Bytes z;
  for (const Bytes& b : idats) z.insert(z.end(), b.begin(), b.end());
  // The result may have at most 1 MiB, or uncompress() fails. The largest image passed in here,
  // 300 x 260 with 4 bytes per pixel, gives 312,260 bytes. The call also checks the Adler-32,
  // which the codec's own one-call inflate does not.
  uLongf size = 1 << 20;
  Bytes out(size);
  EXPECT_EQ(uncompress(out.data(), &size, z.data(), uLong(z.size())), Z_OK);
  out.resize(size);
  return out;
}

TEST(PngWriter, OnePixelGivesTheChunksInOrder) {
  auto image = random_image(1, 1, bmf_24BGR, 1);
  cImagePNG writer;
  const Bytes file = save_png(*image, writer);
  std::vector<std::string> types;
  ASSERT_TRUE(zef_test::png_chunk_types(file, types));
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "tIME", "IDAT", "IEND"}));
  // 8 bytes of signature and 25 of IHDR. The bytes are written out here, CRC included, so a
  // mistake shared by the writer and the reader cannot go unnoticed.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 33),
            (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1,
                   8, 2, 0, 0, 0, 0x90, 0x77, 0x53, 0xDE}));
  EXPECT_EQ(Bytes(file.end() - 12, file.end()), (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
  // The compressed stream is zlib at level 1: header 78 01.
  const std::vector<Bytes> idat = chunk_data(file, "IDAT");
  ASSERT_EQ(idat.size(), 1u);
  EXPECT_EQ(idat[0][0], 0x78);
  EXPECT_EQ(idat[0][1], 0x01);
  // One row: filter type 0, then red, green and blue.
  const rPixel p = pixel(*image->Bitmap(0), 0, 0);
  // The bitmap stores blue first, but the file must have red first, so the writer has to swap the
  // channels.
  EXPECT_EQ(inflate_all(idat), (Bytes{0, uint8_t(p.r), uint8_t(p.g), uint8_t(p.b)}));
  EXPECT_EQ(chunk_data(file, "tIME")[0].size(), 7u);
  EXPECT_EQ(writer.Chunks(), nullptr);
}

TEST(PngWriter, TransparentColourOfA24BitBitmapBecomesTRNS) {
  for (int32_t selector : {bmf_24BGR, bmf_24RGB, bmf_32BGRA}) {
    auto image = random_image(2, 2, selector, 2);
    // Opaque red. In the file each channel takes two bytes, which gives 0, FF, 0, 0, 0, 0.
    image->Bitmap(0)->SetTransparentColor(0xFFFF0000u);
    cImagePNG writer;
    const Bytes file = save_png(*image, writer);
    const std::vector<Bytes> trns = chunk_data(file, "tRNS");
    // A 32-bit image is written with an alpha channel, and PNG does not permit tRNS beside one.
    if (selector == bmf_32BGRA) {
      EXPECT_TRUE(trns.empty());
      continue;
    }
    ASSERT_EQ(trns.size(), 1u);
    EXPECT_EQ(trns[0], (Bytes{0, 0xFF, 0, 0, 0, 0}));
    std::vector<std::string> types;
    ASSERT_TRUE(zef_test::png_chunk_types(file, types));
    // The key stands directly behind IHDR and so before the image data, where a reader needs it.
    EXPECT_EQ(types[1], "tRNS");
  }
}

TEST(PngWriter, EveryFormatReadsBackTheSame) {
  for (int32_t selector : {bmf_24RGB, bmf_24BGR, bmf_32RGBA, bmf_32BGRA, bmf_32ARGB, bmf_32ABGR}) {
    auto image = random_image(37, 19, selector, uint32_t(selector));
    cBitmap& source = *image->Bitmap(0);
    cImagePNG writer;
    const Bytes file = save_png(*image, writer);
    // Byte 9 of the IHDR data, after width, height and depth, is the colour type: 6 for RGBA and 2
    // for RGB.
    EXPECT_EQ(chunk_data(file, "IHDR")[0][9], source.Is32Bit() ? 6 : 2) << selector;
    cImagePNG reader;
    ASSERT_TRUE(open_bytes(reader, file)) << log_text(reader);
    cBitmap& back = *reader.Bitmap(0);
    EXPECT_EQ(back.Is32Bit(), source.Is32Bit());
    // The reader may choose another channel order than the source. The comparison goes through
    // pixel(), which evens that out.
    for (int32_t y = 0; y < 19; ++y)
      for (int32_t x = 0; x < 37; ++x) ASSERT_EQ(pixel(back, x, y), pixel(source, x, y)) << selector << " " << x << "," << y;
  }
}

// What the writer makes, read by a decoder that shares nothing with the framework and by
// the framework itself: the same pixels, a transparent colour as alpha 0 in both, and a
// stream of several IDAT chunks joined the same way.
TEST(PngWriter, IndependentDecoderSeesTheSamePixels) {
  if (!zef_test::python_available()) GTEST_SKIP() << "python3 is not installed";
  struct Case {
    const char* name;
    int32_t selector;
    int32_t width, height;
    bool keyed;  // pixel (0, 0)'s colour, which every fifth pixel repeats, is the transparent colour
    size_t idats;
  } cases[] = {
      {"24-bit", bmf_24BGR, 9, 7, false, 1},
      {"32-bit", bmf_32RGBA, 9, 7, false, 1},
      {"24-bit with a transparent colour", bmf_24RGB, 9, 7, true, 1},
      {"several IDAT chunks", bmf_32BGRA, 200, 200, false, 3},
  };
  for (const Case& c : cases) {
    auto image = random_image(c.width, c.height, c.selector, 11);
    cBitmap& source = *image->Bitmap(0);
    // The alpha is forced to opaque so that the key is a plain colour. The comparisons further
    // down do the same, because the alpha a pixel happens to have must not decide whether it
    // matches.
    const uint32_t key = source.GetPixel(0, 0) | 0xFF000000u;
    if (c.keyed) {
      for (int32_t i = 0; i < c.width * c.height; i += 5) source.SetPixel(i % c.width, i / c.width, key);
      source.SetTransparentColor(key);
    }
    cImagePNG writer;
    const Bytes file = save_png(*image, writer);
    // The 200 x 200 case has 200 * 801 = 160,200 bytes of rows that random colours keep from
    // shrinking, which needs three chunks of up to 65,520 bytes.
    ASSERT_EQ(chunk_data(file, "IDAT").size(), c.idats) << c.name;
    bool failed = false;
    const std::string text = zef_test::python_png_pixels(file, failed);
    ASSERT_FALSE(failed) << c.name << "\n" << text;
    cImagePNG reader;
    ASSERT_TRUE(open_bytes(reader, file)) << c.name << log_text(reader);
    cBitmap& back = *reader.Bitmap(0);
    std::ostringstream expected, framework;
    expected << c.width << " " << c.height << "\n";
    framework << c.width << " " << c.height << "\n";
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        rPixel e = pixel(source, x, y);
        // Decided by colour and not by position: a random pixel that happens to equal the key is
        // transparent in the file too.
        if (c.keyed && (source.GetPixel(x, y) | 0xFF000000u) == key) e.a = 0;
        const rPixel f = pixel(back, x, y);
        expected << (x ? " " : "") << e.r << "," << e.g << "," << e.b << "," << e.a;
        framework << (x ? " " : "") << f.r << "," << f.g << "," << f.b << "," << f.a;
      }
      expected << "\n";
      framework << "\n";
    }
    // Compared inside EXPECT_TRUE, so a mismatch prints the name of the case and not two texts of
    // up to 40,000 pixels.
    EXPECT_TRUE(text == expected.str()) << c.name << ": the independent decoder differs";
    EXPECT_TRUE(framework.str() == expected.str()) << c.name << ": the framework differs";
  }
}

TEST(PngWriter, LongStreamsAreCutIntoIDATChunksOf65520Bytes) {
  auto image = random_image(300, 300, bmf_32BGRA, 5);  // random bytes: the stream stays longer than 3 x 65,520
  cImagePNG writer;
  const Bytes file = save_png(*image, writer);
  const std::vector<Bytes> idat = chunk_data(file, "IDAT");
  ASSERT_GE(idat.size(), 4u);
  // The last chunk is left out here since it takes the rest. The rows are 300 * 1201 = 360,300
  // bytes, so there are several full chunks before it.
  for (size_t i = 0; i + 1 < idat.size(); ++i) EXPECT_EQ(idat[i].size(), size_t(cnPNGIDATSize)) << i;
  EXPECT_GT(idat.back().size(), 0u);
  EXPECT_LE(idat.back().size(), size_t(cnPNGIDATSize));
  cImagePNG reader;
  ASSERT_TRUE(open_bytes(reader, file)) << log_text(reader);
  EXPECT_EQ(pixel(*reader.Bitmap(0), 299, 299), pixel(*image->Bitmap(0), 299, 299));
}

TEST(PngWriter, FilterChoiceAndTheNoFilterSetting) {
  // Row 0: one value (type 0 wins the tie); row 1: a ramp (Sub makes it constant);
  // row 2: row 1 again (Up makes it all zeros).
  auto* bitmap = new cBitmap(16, 3, bmf_24BGR);
  ASSERT_TRUE(bitmap->Allocate(0, 0));
  for (int32_t x = 0; x < 16; ++x) {
    const uint8_t v = uint8_t(x * 10);
    bitmap->SetPixel(x, 0, 0xFF505050u);
    bitmap->SetPixel(x, 1, color_rgb(v, v, v));
    bitmap->SetPixel(x, 2, color_rgb(v, v, v));
  }
  cImage image(0, 0, 0);
  ASSERT_TRUE(image.AdoptBitmap(bitmap));
  cImagePNG writer;
  const Bytes raw = inflate_all(chunk_data(save_png(image, writer), "IDAT"));
  // A row has 1 filter byte and 16 * 3 bytes of pixels, so the filter types stand at 0, 49 and 98.
  ASSERT_EQ(raw.size(), 3u * 49);
  EXPECT_EQ(raw[0], 0);
  EXPECT_EQ(raw[49], 1);
  EXPECT_EQ(raw[2 * 49], 2);

  cImagePNG plain;
  plain.Settings().no_filter = true;
  const Bytes unfiltered = inflate_all(chunk_data(save_png(image, plain), "IDAT"));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(unfiltered[size_t(row) * 49], 0) << row;
  // Row 1 starts at 49; after its filter byte and the three bytes of pixel 0 comes pixel 1 with 1
  // * 10. The Sub filter would also leave 10 there, so the filter types above are what show that
  // filtering is off.
  EXPECT_EQ(unfiltered[49 + 1 + 3], 10);
}

// The deflate level shows in the zlib header's level bits; without a signature the stream
// starts at IHDR and reads back when the reader skips the signature too.
TEST(PngWriter, CompressionLevelAndSignatureSettings) {
  auto image = random_image(40, 30, bmf_32BGRA, 8);
  struct Case {
    int32_t level;
    bool skip_signature;
    // Together with 0x78 the byte forms the two-byte header of zlib. Its top two bits give the
    // level class: 0 for 0x01, 2 for 0x9C and 3 for 0xDA.
    uint8_t zlib_flags;  // second byte of the zlib header
  } cases[] = {{1, false, 0x01}, {6, false, 0x9C}, {9, false, 0xDA}, {1, true, 0x01}};
  for (const Case& c : cases) {
    cImagePNG writer;
    writer.Settings().compression_level = c.level;
    writer.Settings().skip_signature_on_write = c.skip_signature;
    Bytes file = save_png(*image, writer);
    // The type of the first chunk follows its 4 bytes of length: at 12 behind a signature, at 4
    // without one.
    EXPECT_EQ(Bytes(file.begin() + (c.skip_signature ? 4 : 12), file.begin() + (c.skip_signature ? 8 : 16)),
              (Bytes{'I', 'H', 'D', 'R'}))
        << c.level;
    cImagePNG reader;
    reader.Settings().skip_signature_on_read = c.skip_signature;
    ASSERT_TRUE(open_bytes(reader, file)) << c.level << log_text(reader);
    EXPECT_EQ(pixel(*reader.Bitmap(0), 39, 29), pixel(*image->Bitmap(0), 39, 29)) << c.level;
    // chunk_data() skips 8 bytes, so the signature is put back. This has to wait until the reader
    // has seen the file as it was written.
    if (c.skip_signature) file.insert(file.begin(), cnPNG_Signature, cnPNG_Signature + 8);
    const std::vector<Bytes> idat = chunk_data(file, "IDAT");
    ASSERT_FALSE(idat.empty());
    EXPECT_EQ(idat[0][0], 0x78) << c.level;
    EXPECT_EQ(idat[0][1], c.zlib_flags) << c.level;
  }
}

TEST(PngWriter, RowFilterScoresBytesTwoToTheEnd) {
  cPNGRowFilter filter;
  // Rows of 6 bytes with a distance of 1 byte to the pixel on the left. No row has been seen yet,
  // so the row above counts as zeros.
  filter.Setup(6, 1);
  const uint8_t ramp[6] = {0, 1, 2, 3, 4, 5};
  std::copy(ramp, ramp + 6, filter.Raw());
  int32_t type = -1;
  const uint8_t* row = filter.Choose(false, type);
  EXPECT_EQ(type, 1);
  // The result starts with the filter type. Sub turns the ramp into its differences: 0 and then
  // five ones.
  EXPECT_EQ(Bytes(row, row + 7), (Bytes{1, 0, 1, 1, 1, 1, 1}));
  // The same row again: Up gives zeros, Sub the same ones; the lower type wins.
  std::copy(ramp, ramp + 6, filter.Raw());
  // Up gives six zeros and Sub gives 0, 1, 1, 1, 1, 1. The two differ in how the row begins, so
  // the tie expected here means that the first byte has no say in the score.
  row = filter.Choose(false, type);
  EXPECT_EQ(type, 1);
  // Unique bytes: nothing scores, so type 0.
  const uint8_t spread[6] = {0, 50, 7, 200, 13, 99};
  std::copy(spread, spread + 6, filter.Raw());
  row = filter.Choose(false, type);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(Bytes(row + 1, row + 7), Bytes(spread, spread + 6));
}

// The filters undone byte by byte as PNG defines them.
void reference_unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t n, size_t bpp) {
  for (size_t i = 0; i < n; ++i) {
    // The row is restored in place from left to right, so a is a byte that has already been
    // restored. Bytes before the start of the row count as 0; prior must hold the restored row
    // above.
    const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // All predictions are computed in int, so (a + b) / 2 does not lose the carry. Paeth takes the
    // neighbour nearest to a + b - c and prefers a, then b, on a tie: 10, 20 and 12 give 18, and b
    // = 20 is nearest.
    const int predicted[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
    if (type <= 4) row[i] = uint8_t(row[i] + predicted[type]);
  }
}

TEST(PngFilters, UnfilteringMatchesTheDefinitionForEveryDistance) {
  std::mt19937 random(12);
  // These are the byte distances PNG formats have: 1 for grey 8 and below, 2 for grey with alpha,
  // 3 and 4 for RGB and RGBA, 6 and 8 for the same at 16 bits.
  for (int32_t bpp : {1, 2, 3, 4, 6, 8}) {
    // The lengths cover an empty row, a single pixel without a left neighbour and rows long enough
    // for code that handles many bytes at once, with a remainder.
    for (size_t n : {size_t(0), size_t(bpp), size_t(bpp * 5), size_t(bpp * 17), size_t(bpp * 40)}) {
      // Type 5 does not exist. The reference leaves such a row unchanged, and the codec must do
      // the same.
      for (uint8_t type = 0; type <= 5; ++type) {
        Bytes row(n), prior(n);
        for (auto& b : row) b = uint8_t(random());
        for (auto& b : prior) b = uint8_t(random());
        Bytes expected = row;
        reference_unfilter(type, expected.data(), prior.data(), n, size_t(bpp));
        png_unfilter_row(type, row.data(), prior.data(), int64_t(n), bpp);
        ASSERT_EQ(row, expected) << "bpp " << bpp << " n " << n << " type " << int(type);
      }
    }
  }
}

TEST(PngFilters, ChosenRowsUnfilterToTheRawRows) {
  std::mt19937 random(13);
  for (int32_t bpp : {3, 4}) {
    for (int64_t width : {1, 5, 6, 21, 64}) {
      const int64_t n = width * bpp;
      cPNGRowFilter filter;
      filter.Setup(n, bpp);
      Bytes prior(size_t(n), 0);
      std::vector<int32_t> types;
      for (int row = 0; row < 12; ++row) {
        // The cast is written out because Bytes raw(size_t(n)) would declare a function named raw.
        // The vector prior above escapes that by its second argument.
        Bytes raw(static_cast<size_t>(n));
        // Rows that favour different filters: noise, ramps, repeats of the row above.
        for (int64_t i = 0; i < n; ++i) {
          // A third of the rows is noise, a third is a ramp whose slope is the row number, and a
          // third is the row above plus 1, which the Up filter turns into ones.
          raw[size_t(i)] = row % 3 == 0 ? uint8_t(random()) : row % 3 == 1 ? uint8_t(i * row) : uint8_t(prior[size_t(i)] + 1);
        }
        std::copy(raw.begin(), raw.end(), filter.Raw());
        int32_t type = -1;
        const uint8_t* chosen = filter.Choose(false, type);
        ASSERT_EQ(chosen[0], type);
        types.push_back(type);
        Bytes back(chosen + 1, chosen + 1 + n);
        png_unfilter_row(uint8_t(type), back.data(), prior.data(), n, bpp);
        ASSERT_EQ(back, raw) << "bpp " << bpp << " width " << width << " row " << row << " type " << type;
        // Filters refer to the unfiltered row above, so the raw row is kept, not the filtered one.
        // The filter object has to keep the same history by itself.
        prior = raw;
      }
      // Short rows may lead to the same choice each time. From 21 pixels on more than one type
      // must appear, or the test would say little about the filters.
      if (width >= 21) {
        EXPECT_GT(std::set<int32_t>(types.begin(), types.end()).size(), 1u);
      }
    }
  }
}

TEST(PngWriter, ProgressAndWriteFailures) {
  auto image = random_image(4, 4, bmf_24BGR, 3);
  {
    // Stops at the first report, 0 percent. No byte may have reached the stream by then, not even
    // the signature.
    cImagePNG writer([](cImage*, double percent) { return percent != 0.0; });
    zef_test::VectorFlow flow;
    EXPECT_FALSE(writer.SaveFrom(&flow, image.get()));
    EXPECT_TRUE(flow.bytes.empty());
    EXPECT_TRUE(has_record(writer, errProgressBreak, "{cImagePNG.SaveFrom}"));
  }
  {
    // The rows report 100 first; the second 100 is the writer's own after IEND.
    int hundreds = 0;
    // The counter moves only when percent is 100, because the right side of the condition is not
    // evaluated otherwise. The first 100 is accepted and the second refused, so the save fails
    // although the file is complete up to IEND.
    cImagePNG writer([&](cImage*, double percent) { return percent != 100.0 || ++hundreds < 2; });
    zef_test::VectorFlow flow;
    EXPECT_FALSE(writer.SaveFrom(&flow, image.get()));
    std::vector<std::string> types;
    EXPECT_TRUE(zef_test::png_chunk_types(flow.bytes, types));
    EXPECT_EQ(types.back(), "IEND");
  }
  {
    cImagePNG writer;
    zef_test::VectorFlow flow;
    // Signature, IHDR and tIME take 8 + 25 + 19 = 52 bytes, so a failure at 60 hits the first IDAT
    // chunk. The log then holds the failed write, the failed IDAT and, last, the failed chunk.
    flow.fail_after = 60;
    EXPECT_FALSE(writer.SaveFrom(&flow, image.get()));
    EXPECT_TRUE(has_record(writer, errPNGFlowWrite, "{f.Write}")) << log_text(writer);
    EXPECT_TRUE(has_record(writer, errPNGSaveIDAT, "{SaveIDAT}"));
    EXPECT_EQ(writer.LastErrorCode(), errPNGSaveChunkFailed);
  }
  {
    cImagePNG writer;
    zef_test::VectorFlow flow;
    EXPECT_FALSE(writer.SaveFrom(&flow, nullptr));
    EXPECT_TRUE(has_record(writer, errPreCondition, "{from=NIL}"));
  }
}

// A screenshot-like picture: flat areas, lines of text, a gradient and noise.
std::unique_ptr<cImage> screenshot_of(int32_t width, int32_t height, int32_t selector) {
  std::mt19937 random(21);
  return zef_test::image_of(width, height, selector, [&](int32_t x, int32_t y) -> uint32_t {
    // At the largest width used here, 300, red ends at 109 and green at 95, so the gradient does
    // not wrap.
    if (y < 12) return color_rgb(uint8_t(10 + x / 3), uint8_t(36 + x / 5), 160);
    // The last 29 columns are noise; in an image 20 wide this takes in all columns below the
    // gradient. The order in which the three random values are drawn is up to the compiler, so the
    // tests compare with the image itself and not with stored bytes.
    if (x > width - 30) return color_rgb(uint8_t(random()), uint8_t(random()), uint8_t(random())) | 0xFF000000u;
    // Lines of text are 3 rows high and repeat after 15 rows; 4 of each 28 columns stay empty as
    // gaps. Inside, about a third of the pixels is ink.
    const bool ink = (y / 3) % 5 == 1 && (x / 4) % 7 != 3 && random() % 3 == 0;
    return ink ? 0xFF202020u : 0xFFFFFFFFu;
  });
}

// The whole stream deflated in one call and zlib in pieces write the same pixels, in IDAT
// chunks of 65,520 bytes after the same chunks, at every level; the one call's files are
// no larger than zlib's at the same level.
TEST(PngWriter, OneCallAndPiecesWriteTheSamePixels) {
  for (int32_t selector : {bmf_24BGR, bmf_32BGRA}) {
    auto image = screenshot_of(300, 260, selector);
    // Level 0 stores without compressing, and -1 stands for zlib's default level.
    for (int32_t level : {0, 1, 6, 9, -1}) {
      SCOPED_TRACE("selector " + std::to_string(selector) + " level " + std::to_string(level));
      cImagePNG whole, pieces, plain;
      whole.Settings().compression_level = pieces.Settings().compression_level = level;
      plain.Settings().compression_level = level;
      pieces.Settings().whole_stream_limit = 0;
      plain.Settings().cpu_path = ePNGCpuPath::plain;
      const Bytes one = save_png(*image, whole);
      const Bytes many = save_png(*image, pieces);
      // The same image data (the tIME chunk holds the second of writing).
      EXPECT_EQ(chunk_data(save_png(*image, plain), "IDAT"), chunk_data(one, "IDAT")) << "the plain code";
      // The same chunks in the same order, only the number of IDAT chunks may differ.
      auto kinds = [](const Bytes& file) {
        std::vector<std::string> types, kinds;
        EXPECT_TRUE(zef_test::png_chunk_types(file, types));
        // Runs of IDAT are folded into one name, while other types are kept even if they repeat.
        // IDAT, IDAT, IEND becomes IDAT, IEND.
        for (const std::string& type : types)
          if (kinds.empty() || type != "IDAT" || kinds.back() != "IDAT") kinds.push_back(type);
        return kinds;
      };
      EXPECT_EQ(kinds(one), (std::vector<std::string>{"IHDR", "tIME", "IDAT", "IEND"}));
      EXPECT_EQ(kinds(one), kinds(many));
      const std::vector<Bytes> idat = chunk_data(one, "IDAT");
      ASSERT_FALSE(idat.empty());
      for (size_t i = 0; i + 1 < idat.size(); ++i) EXPECT_EQ(idat[i].size(), size_t(cnPNGIDATSize)) << i;
      // zlib's header for the level: its FLEVEL bits, and the same in both.
      const std::vector<Bytes> idat_many = chunk_data(many, "IDAT");
      EXPECT_EQ(Bytes(idat[0].begin(), idat[0].begin() + 2), Bytes(idat_many[0].begin(), idat_many[0].begin() + 2));
      // The inflated rows include the filter types, so this also shows that the choice of filters
      // does not depend on the way of deflating.
      EXPECT_EQ(inflate_all(idat), inflate_all(idat_many));
      EXPECT_LE(one.size(), many.size());
      cImagePNG reader;
      ASSERT_TRUE(open_bytes(reader, one)) << log_text(reader);
      // A sample of the pixels: steps of 7 rows and 3 columns still touch the gradient, the text
      // and the noise.
      for (int32_t y = 0; y < 260; y += 7)
        for (int32_t x = 0; x < 300; x += 3) ASSERT_EQ(pixel(*reader.Bitmap(0), x, y), pixel(*image->Bitmap(0), x, y));
    }
  }
  // Levels zlib does not have are refused either way.
  auto image = screenshot_of(20, 20, bmf_24BGR);
  for (int64_t whole : {cnPNGWholeStreamLimit, int64_t(0)}) {
    cImagePNG writer;
    // zlib's levels end at 9. The one-call path must report the same record as zlib's own
    // initialisation, so callers see no difference.
    writer.Settings().compression_level = 10;
    writer.Settings().whole_stream_limit = whole;
    zef_test::VectorFlow flow;
    EXPECT_FALSE(writer.SaveFrom(&flow, image.get()));
    EXPECT_TRUE(has_record(writer, errZLibCall, "{deflateInit:}")) << log_text(writer);
  }
}

// The processor's code and the plain code filter, score and unfilter rows alike.
TEST(PngFilters, PlainAndProcessorCodeGiveTheSameRows) {
  std::mt19937 random(31);
  for (int32_t bpp : {1, 2, 3, 4, 6, 8}) {
    for (size_t n : {size_t(bpp), size_t(bpp * 2), size_t(bpp * 17), size_t(bpp * 101)}) {
      for (uint8_t type = 0; type <= 4; ++type) {
        Bytes row(n), prior(n);
        // About three bytes in four lie between 128 and 135. Such large values make the additions
        // pass 255 often: 130 + 200 = 330 is stored as 74, and each path has to wrap in the same
        // way.
        for (auto& b : row) b = uint8_t(random() % 4 == 0 ? random() : 128 + random() % 8);
        for (auto& b : prior) b = uint8_t(random());
        Bytes expected = row;
        reference_unfilter(type, expected.data(), prior.data(), n, size_t(bpp));
        for (const ePNGCpuPath path : {ePNGCpuPath::plain, ePNGCpuPath::best, ePNGCpuPath::sse41, ePNGCpuPath::avx2}) {
          // Unfiltering overwrites its input, so each path gets a fresh copy of the row.
          Bytes got = row;
          png_unfilter_row(type, got.data(), prior.data(), int64_t(n), bpp, path);
          ASSERT_EQ(got, expected) << "path " << int(path) << ", bpp " << bpp << " n " << n << " type " << int(type);
        }
      }
    }
  }
  for (int32_t bpp : {3, 4}) {
    const int64_t n = 333 * bpp;
    cPNGRowFilter plain, best;
    plain.Setup(n, bpp, ePNGCpuPath::plain);
    best.Setup(n, bpp, ePNGCpuPath::best);
    for (int row = 0; row < 20; ++row) {
      for (int64_t i = 0; i < n; ++i) {
        // Odd rows are noise; even rows are ramps with a jitter of 0 to 2, where several filters
        // score close to each other. Both filters get identical bytes.
        const uint8_t v = uint8_t(row % 2 ? random() : i * row + random() % 3);
        plain.Raw()[i] = best.Raw()[i] = v;
      }
      // The start values differ on purpose: if neither call set its type, the comparison below
      // would fail instead of passing.
      int32_t plain_type = -1, best_type = -2;
      const uint8_t* a = plain.Choose(false, plain_type);
      const uint8_t* b = best.Choose(false, best_type);
      ASSERT_EQ(plain_type, best_type) << row;
      // The length n + 1 includes the filter byte in front of the row.
      ASSERT_EQ(Bytes(a, a + n + 1), Bytes(b, b + n + 1)) << row;
    }
  }
}

TEST(Png, ErrorProviderNamesTheUnitsCodes) {
  auto text = png_error_string(errPNGInvalidCRC);
  // Stops the test before the result is dereferenced if no text was found.
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->valid);
  EXPECT_EQ(text->name, "errPNGInvalidCRC");
  EXPECT_EQ(text->message, "Encountered invalid CRC checksum - data may be corrupted.");
  EXPECT_EQ(png_error_string(errPNGFailedCreatingAlpha)->name, "errPNGFailedCreatingAlpha");
  // A code that is not one of the errPNG codes also gives a result, which carries that code.
  EXPECT_EQ(png_error_string(errNEnoughMem)->code, errNEnoughMem);
}

}  // namespace
