/*
 * Checks the JNG codec by writing generated pictures, taking the streams apart into chunks, and
 * feeding the reader streams put together again in other orders or with one part damaged. Colour
 * is compared with what the JPEG codec or libjpeg makes of the same data, because JPEG is lossy,
 * while alpha has to come back exactly. The helpers at the top work as a pair: one splits a saved
 * file and checks its CRCs, the others build chunks with valid CRCs and join them, so that a
 * damaged stream fails for the intended reason. Later tests cover progress, write failures, kept
 * chunks and clones.
 */
#include "framework/codecs/zef_jng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <zlib.h>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_colors.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png_data.h"
#include "support/zef_test_flow.h"
#include "support/zef_test_image.h"
#include "support/zef_test_jpeg.h"
#include "support/zef_test_png.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::Bytes;
using zef_test::flow_bytes;
using zef_test::has_record;
using zef_test::log_text;
using zef_test::noisy;
using zef_test::open_bytes;
using zef_test::png_chunk;
using zef_test::png_scanlines;
using zef_test::png_zlib;
using zef_test::PngPicture;
using zef_test::rBrokenStream;
using zef_test::same_pixels;
using zef_test::saved_bytes;
using zef_test::smooth;

// ---- pictures ----

// Every alpha value, in no smooth order.
uint8_t alpha_at(int32_t x, int32_t y) { return uint8_t(x * 37 + y * 101 + (x * y) % 7); }

// Alpha that deflate cannot shrink.
uint8_t noisy_alpha(int32_t x, int32_t y) {
  // Multiplying and folding high bits into low ones makes neighbouring values look unrelated, so
  // deflate finds nothing to repeat. The arithmetic is unsigned, where overflow wraps by
  // definition. The chunk tests depend on this to get an alpha stream longer than one IDAT chunk.
  uint32_t h = uint32_t(x) * 7919u + uint32_t(y) * 104729u;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return uint8_t(h);
}

// An image of one bitmap whose pixel (x, y) is colour(x, y) with alpha(x, y) in 32-bit
// formats.
std::unique_ptr<cImage> painted_image(int32_t width, int32_t height, int32_t selector,
                                      const std::function<uint32_t(int32_t, int32_t)>& colour = smooth,
                                      const std::function<uint8_t(int32_t, int32_t)>& alpha = alpha_at) {
  // The top byte of the colour is cleared before the alpha goes in, so whatever alpha the colour
  // function supplies cannot mix with the wanted one.
  return zef_test::image_of(width, height, selector, [&](int32_t x, int32_t y) {
    return (colour(x, y) & 0x00FFFFFFu) | uint32_t(alpha(x, y)) << 24;
  });
}

// The default quality equals that of save_jpeg below. Tests that compare JDAT data or decoded
// pixels with the JPEG codec need both at the same value.
Bytes save_jng(cImage& image, int32_t quality = 85) {
  cImageJNG writer;
  writer.SetQuality(quality);
  return saved_bytes(writer, image);
}

// The JPEG codec's file of the image.
Bytes save_jpeg(cImage& image, int32_t quality = 85) {
  cImageJPEG writer(0, quality);
  return saved_bytes(writer, image);
}

// ---- streams ----

struct Chunk {
  // A chunk without its framing: the four letters of the type and the data, with length and CRC
  // already dropped.
  std::string type;
  Bytes data;
};

// The chunks of a JNG stream; a test failure when the signature or a CRC is wrong.
std::vector<Chunk> chunks_of(const Bytes& file) {
  std::vector<Chunk> chunks;
  // The size is tested first so that the comparison does not run past a short file. EXPECT is used
  // because the ASSERT macros return without a value, which a function returning a vector cannot
  // do.
  EXPECT_TRUE(file.size() >= 8 && std::equal(cnJNG_Signature, cnJNG_Signature + 8, file.begin()));
  size_t at = 8;
  // A chunk is 4 bytes of length, 4 of type, the data and 4 of CRC, so 12 bytes are the least that
  // can follow; an empty IEND takes exactly that. A length reaching past the end breaks the loop,
  // and the position check after it then reports the leftover bytes.
  while (at + 12 <= file.size()) {
    const uint32_t n = png_get32(file.data() + at);
    if (at + 12 + n > file.size()) break;
    Chunk chunk{std::string(reinterpret_cast<const char*>(file.data() + at + 4), 4),
                Bytes(file.begin() + long(at + 8), file.begin() + long(at + 8 + n))};
    // The CRC covers the type and the data but not the length.
    EXPECT_EQ(png_get32(file.data() + at + 8 + n), png_chunk_crc(chunk.type.c_str(), chunk.data.data(), n))
        << chunk.type;
    chunks.push_back(std::move(chunk));
    at += 12 + n;
  }
  EXPECT_EQ(at, file.size());
  return chunks;
}

// Puts the signature in front of finished chunks. They must already carry length and CRC, since
// nothing is added here, and their order is not checked, which lets tests build streams with
// misplaced chunks.
Bytes jng_file(const std::vector<Bytes>& chunks) {
  Bytes file(cnJNG_Signature, cnJNG_Signature + 8);
  for (const Bytes& c : chunks) file.insert(file.end(), c.begin(), c.end());
  return file;
}

// Builds the 16 data bytes of a JHDR with width and height big-endian, so 400 is stored as 0, 0,
// 1, 144. The fixed bytes after the colour type are the 8-bit colour depth, compression 8 for JPEG
// and no interlacing. An alpha compression of 0 stands for PNG data in IDAT chunks and 8 for JPEG
// data in JDAA chunks.
Bytes jhdr(uint32_t width, uint32_t height, uint8_t color_type, uint8_t alpha_depth, uint8_t alpha_compression = 0) {
  Bytes data = {uint8_t(width >> 24),  uint8_t(width >> 16),  uint8_t(width >> 8),  uint8_t(width),
                uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                color_type,            8,                     8,                    0,
                alpha_depth,           alpha_compression,     0,                    0};
  return png_chunk("JHDR", data);
}

// The data cut into chunks of the type of at most piece bytes each.
std::vector<Bytes> cut(const std::string& type, const Bytes& data, size_t piece) {
  // The last piece takes what is left: 450 bytes in pieces of 200 give 200, 200 and 50. Empty data
  // gives no chunk at all, so a test that wants an empty chunk has to build it itself.
  std::vector<Bytes> chunks;
  for (size_t at = 0; at < data.size(); at += piece) {
    chunks.push_back(
        png_chunk(type, Bytes(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + piece)))));
  }
  return chunks;
}

// The data of all chunks of the type, joined.
Bytes joined(const std::vector<Chunk>& chunks, const std::string& type) {
  // Chunks of other types in between are passed over, so this also joins runs that are
  // interleaved.
  Bytes data;
  for (const Chunk& c : chunks) {
    if (c.type == type) data.insert(data.end(), c.data.begin(), c.data.end());
  }
  return data;
}

// The alpha channel as PNG grey image data of the depth, rows filtered in turn with the
// five filters.
Bytes alpha_data(uint32_t width, uint32_t height, uint8_t depth,
                 const std::function<uint16_t(uint32_t, uint32_t)>& sample) {
  // Samples must be added row by row, because the scanline builder takes them in that order.
  // Colour type 0 is grey, one sample per pixel, and after the fifth row the filters start again
  // at 0.
  PngPicture picture{width, height, depth, 0, {}};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) picture.samples.push_back(sample(x, y));
  return png_zlib(png_scanlines(picture, false, {0, 1, 2, 3, 4}));
}

// ---- reading back what was written ----

// The colour is what the JPEG codec reads from the JPEG the JNG carries, and so within
// the JPEG bounds of quality 85; the alpha comes back exactly.
TEST(Jng, WrittenImagesReadBackWithExactAlpha) {
  struct Row {
    int32_t selector;
    uint8_t read_format;
  } rows[] = {{bmf_32BGRA, px32BGRA}, {bmf_32RGBA, px32BGRA}, {bmf_32ARGB, px32BGRA},
              {bmf_32ABGR, px32BGRA}, {bmf_24BGR, px24BGR},   {bmf_24RGB, px24BGR}};
  for (const Row& row : rows) {
    // Neither 61 nor 47 is a multiple of 8, so the JPEG blocks at the right and bottom edges are
    // partly filled and have to be cut off when read.
    auto original = painted_image(61, 47, row.selector);
    const Bytes file = save_jng(*original);
    cImageJNG reader;
    ASSERT_TRUE(open_bytes(reader, file)) << row.selector << "\n" << log_text(reader);
    cBitmap* bitmap = reader.Bitmap(0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelGeometry()->pixel_format, row.read_format) << row.selector;
    ASSERT_EQ(bitmap->Width(), 61);
    ASSERT_EQ(bitmap->Height(), 47);
    EXPECT_EQ(bitmap->Palette(), nullptr);
    EXPECT_EQ(reader.JHDR(), nullptr) << "the chunks are not kept";
    EXPECT_EQ(reader.Chunks(), nullptr);

    // The same picture saved and read by the JPEG codec at the same quality. Both readers decode
    // identical JPEG data, so their colours can be compared for equality even though neither
    // equals the original.
    cImageJPEG jpeg;
    ASSERT_TRUE(open_bytes(jpeg, save_jpeg(*original)));
    double total = 0;
    int worst = 0;
    for (int32_t y = 0; y < 47; ++y) {
      for (int32_t x = 0; x < 61; ++x) {
        ASSERT_EQ(bitmap->GetPixel(x, y) & 0xFFFFFF, jpeg.Bitmap(0)->GetPixel(x, y) & 0xFFFFFF) << x << "," << y;
        if (bitmap->Is32Bit()) {
          ASSERT_EQ(bitmap->GetAlpha(x, y), alpha_at(x, y)) << x << "," << y;
        }
        // Measures the loss against the original picture over its 61 * 47 * 3 = 8601 channel
        // values. The average catches a general shift and the worst value a single bad block,
        // which the average would hide.
        uint8_t a[3], b[3];
        color_split_rgb(smooth(x, y), a[0], a[1], a[2]);
        color_split_rgb(bitmap->GetPixel(x, y), b[0], b[1], b[2]);
        for (int c = 0; c < 3; ++c) {
          total += std::abs(a[c] - b[c]);
          worst = std::max(worst, std::abs(a[c] - b[c]));
        }
      }
    }
    EXPECT_LT(total / (61 * 47 * 3), 2.0) << row.selector;
    EXPECT_LE(worst, 16) << row.selector;
  }
}

TEST(Jng, WriterChunkOrderAndContents) {
  struct Row {
    const char* name;
    int32_t selector;
    int32_t width, height;
    bool noise;
    uint8_t color_type, alpha_depth;
  } rows[] = {
      {"24-bit", bmf_24BGR, 20, 10, false, 10, 0},
      {"32-bit", bmf_32BGRA, 20, 10, false, 14, 8},
      {"32-bit, several chunks of each", bmf_32RGBA, 400, 300, true, 14, 8},
  };
  for (const Row& row : rows) {
    // The noisy picture has 401 * 300 = 120,300 bytes of filtered alpha rows, and they hardly
    // shrink, so the alpha cannot fit into one chunk of 65,520 bytes. The smooth pictures cover
    // the case of a single chunk.
    auto original = row.noise ? painted_image(row.width, row.height, row.selector, noisy, noisy_alpha)
                              : painted_image(row.width, row.height, row.selector);
    const std::vector<Chunk> chunks = chunks_of(save_jng(*original));
    ASSERT_GE(chunks.size(), 3u) << row.name;
    // JHDR, the IDAT run (32-bit only), the JDAT run, IEND.
    std::string order;
    // A type is added only when it differs from the last four letters, so a run counts once: JHDR,
    // IDAT, IDAT, JDAT, IEND becomes "JHDRIDATJDATIEND". A second run of IDAT after the JDAT
    // chunks would appear again and fail the comparison.
    for (const Chunk& c : chunks) {
      if (order.size() < 4 || order.substr(order.size() - 4) != c.type) order += c.type;
    }
    EXPECT_EQ(order, row.alpha_depth ? "JHDRIDATJDATIEND" : "JHDRJDATIEND") << row.name;
    const Bytes expected_jhdr = jhdr(uint32_t(row.width), uint32_t(row.height), row.color_type, row.alpha_depth);
    EXPECT_EQ(png_chunk("JHDR", chunks[0].data), expected_jhdr) << row.name;
    EXPECT_TRUE(chunks.back().data.empty());
    // Full chunks of 65,520 bytes, the rest in the last one.
    for (const char* type : {"IDAT", "JDAT"}) {
      std::vector<size_t> sizes;
      for (const Chunk& c : chunks)
        if (c.type == type) sizes.push_back(c.data.size());
      // The bound is written as i + 1 < size because size - 1 would wrap around for the 24-bit
      // row, which has no IDAT chunks.
      for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], size_t(cnPNGIDATSize)) << row.name << type;
      if (!sizes.empty()) {
        EXPECT_GT(sizes.back(), 0u) << row.name << type;
        EXPECT_LE(sizes.back(), size_t(cnPNGIDATSize)) << row.name << type;
      }
      if (row.noise) {
        EXPECT_GE(sizes.size(), 2u) << type;
      }
    }
    // The colour is the JPEG codec's file at the same quality, byte for byte.
    EXPECT_EQ(joined(chunks, "JDAT"), save_jpeg(*original)) << row.name;
    if (row.alpha_depth) {
      // The alpha inflates to filtered rows of one byte per pixel.
      const Bytes z = joined(chunks, "IDAT");
      // A stored row is one filter byte followed by one alpha byte per pixel.
      const size_t stride = size_t(row.width + 1);
      Bytes raw(stride * size_t(row.height));
      uLongf size = uLongf(raw.size());
      ASSERT_EQ(uncompress(raw.data(), &size, z.data(), uLong(z.size())), Z_OK);
      ASSERT_EQ(size, raw.size());
      // The first row has no row above it, and the PNG filters then count the missing neighbours
      // as zero.
      const Bytes zeros(stride, 0);
      for (int32_t y = 0; y < row.height; ++y) {
        uint8_t* line = raw.data() + y * stride;
        // Rows are restored in place from the top down, since a filter may refer to the finished
        // row above. That row begins at line + 1 - stride, which steps over its filter byte.
        png_unfilter_row(line[0], line + 1, y > 0 ? line + 1 - stride : zeros.data(), row.width, 1);
        for (int32_t x = 0; x < row.width; ++x) {
          ASSERT_EQ(line[1 + x], row.noise ? noisy_alpha(x, y) : alpha_at(x, y)) << row.name << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(Jng, QualityAndCompressionSettingsAreUsed) {
  auto original = painted_image(64, 48, bmf_32BGRA);
  // Quality 40 differs from the helpers' default of 85, so a writer that ignored the setting would
  // produce other JPEG data.
  EXPECT_EQ(joined(chunks_of(save_jng(*original, 40)), "JDAT"), save_jpeg(*original, 40));
  cImageJNG writer;
  writer.Settings().no_filter = true;
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  ASSERT_TRUE(writer.SaveFrom(&flow, original.get()));
  const Bytes z = joined(chunks_of(flow_bytes(flow)), "IDAT");
  // 48 rows of one filter byte and 64 alpha bytes.
  Bytes raw(65 * 48);
  uLongf size = uLongf(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &size, z.data(), uLong(z.size())), Z_OK);
  for (int y = 0; y < 48; ++y) {
    ASSERT_EQ(raw[size_t(y * 65)], 0) << "row " << y << " unfiltered";
    // With filter 0 the bytes are the alpha values themselves, so column 5 can be read without
    // undoing anything.
    ASSERT_EQ(raw[size_t(y * 65 + 1 + 5)], alpha_at(5, y));
  }
}

// ---- the order of the runs ----

TEST(Jng, AlphaAndColourRunsReadTheSameInAnyOrder) {
  auto original = painted_image(33, 29, bmf_32BGRA);
  const std::vector<Chunk> chunks = chunks_of(save_jng(*original));
  const Bytes head = png_chunk("JHDR", chunks[0].data);
  const Bytes iend = png_chunk("IEND", {});
  const Bytes alpha = joined(chunks, "IDAT");
  const Bytes colour = joined(chunks, "JDAT");
  // Such small pieces end at arbitrary places in the deflate and JPEG data, so both decoders have
  // to carry their state over from one chunk to the next, also when a chunk of the other run lies
  // between.
  const std::vector<Bytes> idats = cut("IDAT", alpha, 40);
  const std::vector<Bytes> jdats = cut("JDAT", colour, 200);
  const Bytes jdaa = png_chunk("JDAA", {1, 2, 3});

  // Alternating small chunks of both runs, from the first run given.
  auto interleave = [&](const std::vector<Bytes>& first, const std::vector<Bytes>& second) {
    // When one run is shorter, the rest of the other follows without a partner: three IDAT and two
    // JDAT chunks give IDAT, JDAT, IDAT, JDAT, IDAT.
    std::vector<Bytes> out{head};
    for (size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
      if (i < first.size()) out.push_back(first[i]);
      if (i < second.size()) out.push_back(second[i]);
    }
    out.push_back(iend);
    return jng_file(out);
  };
  // The first list is taken by value, so the caller's list stays as it was and can be used in
  // several rows.
  auto concat = [&](std::vector<Bytes> out, const std::vector<Bytes>& more) {
    out.insert(out.end(), more.begin(), more.end());
    return out;
  };
  std::vector<Bytes> with_jdaa;
  // A JDAA chunk follows each JDAT chunk. The JHDR announces alpha in IDAT chunks, so the JDAA
  // bytes 1, 2, 3 must be skipped without ending the colour run.
  for (const Bytes& jdat : jdats) with_jdaa.insert(with_jdaa.end(), {jdat, jdaa});
  struct Row {
    const char* name;
    Bytes file;
  } rows[] = {
      {"IDAT before JDAT", jng_file(concat(concat({head}, idats), concat(jdats, {iend})))},
      {"JDAT before IDAT", jng_file(concat(concat({head}, jdats), concat(idats, {iend})))},
      {"interleaved, IDAT first", interleave(idats, jdats)},
      {"interleaved, JDAT first", interleave(jdats, idats)},
      {"JDAA between JDAT chunks, JSEP after",
       jng_file(concat(concat({head}, with_jdaa), concat(idats, {png_chunk("JSEP", {}), iend})))},
  };
  // The reference holds the same data with one chunk per run. Since nothing but the cutting and
  // the order differs, the pixels have to match exactly.
  cImageJNG usual;
  ASSERT_TRUE(open_bytes(usual, jng_file({head, png_chunk("IDAT", alpha), png_chunk("JDAT", colour), iend})));
  for (const Row& row : rows) {
    cImageJNG reader;
    ASSERT_TRUE(open_bytes(reader, row.file)) << row.name << "\n" << log_text(reader);
    EXPECT_TRUE(same_pixels(usual.Bitmap(0), reader.Bitmap(0))) << row.name;
  }
}

// Only the first run of JDAT chunks is the colour: what follows JSEP (the 12-bit
// picture) is never read.
TEST(Jng, ColourAfterJSEPIsNeverRead) {
  auto original = painted_image(16, 16, bmf_24BGR);
  const std::vector<Chunk> chunks = chunks_of(save_jng(*original));
  const Bytes colour = joined(chunks, "JDAT");
  // These bytes are no JPEG data, but png_chunk gives them a valid CRC. A reader that went on to
  // decode them would therefore meet bad picture data and not merely a bad checksum.
  Bytes garbage(300, 0x5A);
  const Bytes file = jng_file({png_chunk("JHDR", chunks[0].data), png_chunk("JDAT", colour), png_chunk("JSEP", {}),
                               png_chunk("JDAT", garbage), png_chunk("IEND", {})});
  cImageJNG reader;
  ASSERT_TRUE(open_bytes(reader, file)) << log_text(reader);
  cImageJNG plain;
  ASSERT_TRUE(open_bytes(plain, save_jng(*original)));
  EXPECT_TRUE(same_pixels(plain.Bitmap(0), reader.Bitmap(0)));
}

// ---- alpha depths ----

TEST(Jng, AlphaDepthsOneAndEight) {
  constexpr uint32_t width = 13, height = 9;  // 1-bit rows end inside a byte
  auto original = painted_image(int32_t(width), int32_t(height), bmf_24BGR);
  const Bytes colour = joined(chunks_of(save_jng(*original)), "JDAT");
  // The first function gives the stored sample and the second the alpha expected from it: a 1-bit
  // sample spreads to 0 or 255, an 8-bit one stays as it is.
  struct Row {
    uint8_t depth;
    std::function<uint16_t(uint32_t, uint32_t)> sample;
    std::function<uint8_t(uint16_t)> alpha;
  } rows[] = {
      {1, [](uint32_t x, uint32_t y) { return uint16_t((x * 3 + y * 5 + x * y) % 3 == 0); },
       [](uint16_t s) { return uint8_t(s ? 255 : 0); }},
      {8, [](uint32_t x, uint32_t y) { return uint16_t(alpha_at(int32_t(x), int32_t(y))); },
       [](uint16_t s) { return uint8_t(s); }},
  };
  for (const Row& row : rows) {
    // The same three-component JPEG serves both colour types. The test looks at the alpha and the
    // pixel format, which must be 32-bit for either.
    for (uint8_t color_type : {cnJNG_ColorAlpha, cnJNG_GreyAlpha}) {
      const Bytes file = jng_file({jhdr(width, height, color_type, row.depth),
                                   png_chunk("IDAT", alpha_data(width, height, row.depth, row.sample)),
                                   png_chunk("JDAT", colour), png_chunk("IEND", {})});
      cImageJNG reader;
      ASSERT_TRUE(open_bytes(reader, file)) << int(row.depth) << "\n" << log_text(reader);
      cBitmap& bitmap = *reader.Bitmap(0);
      ASSERT_EQ(bitmap.PixelGeometry()->pixel_format, px32BGRA);
      for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
          ASSERT_EQ(bitmap.GetAlpha(int32_t(x), int32_t(y)), row.alpha(row.sample(x, y)))
              << "depth " << int(row.depth) << " at " << x << "," << y;
        }
      }
    }
  }

  // Without a colour type with alpha the samples are read and dropped; with its alpha
  // coded as JDAA the alpha stays opaque.
  const Bytes alpha = png_chunk("IDAT", alpha_data(width, height, 8, [](uint32_t, uint32_t) { return 7; }));
  // The stored alpha is 7 throughout, so a value of 255 shows that these samples did not reach the
  // bitmap. In the JDAA row the alpha data is not even a JPEG, and the picture still has to open.
  struct Opaque {
    const char* name;
    Bytes file;
    uint8_t format;
  } opaque[] = {
      {"colour type 10 with IDAT",
       jng_file({jhdr(width, height, 10, 8), alpha, png_chunk("JDAT", colour), png_chunk("IEND", {})}), px24BGR},
      {"JDAA alpha",
       jng_file({jhdr(width, height, 14, 8, 8), png_chunk("JDAT", colour), png_chunk("JDAA", {1, 2}),
                 png_chunk("IEND", {})}),
       px32BGRA},
  };
  for (const Opaque& row : opaque) {
    cImageJNG reader;
    ASSERT_TRUE(open_bytes(reader, row.file)) << row.name << "\n" << log_text(reader);
    EXPECT_EQ(reader.Bitmap(0)->PixelGeometry()->pixel_format, row.format) << row.name;
    EXPECT_EQ(reader.Bitmap(0)->GetAlpha(4, 4), 255) << row.name;
  }
}

// ---- grey ----

TEST(Jng, GreyPicturesReadThroughAGreyPalette) {
  const zef_test::rPlainJpeg plain =
      zef_test::plain_of(19, 11, 1, [](int x, int y, int) { return uint8_t(x * 12 + y * 3); });
  const Bytes grey = zef_test::library_write(plain, 90, false);
  // JPEG changes the levels slightly, so what libjpeg decodes is the reference, not the formula
  // above. The single component is asserted because the samples are later found at y * 19 + x.
  const zef_test::rPlainJpeg decoded = zef_test::library_read(grey);
  ASSERT_EQ(decoded.components, 1);
  // A gAMA of 1.0 maps every level through the sample table 255 * (i / 255)^(1 / 2.2).
  auto gamma = [](int i) { return int(std::nearbyint(255.0 * std::pow(i / 255.0, 1 / 2.2))); };
  // The gAMA value is stored times 100,000: the bytes 0, 1, 0x86, 0xA0 are 100,000, or 1.0. By the
  // formula above level 128 then becomes 186, while the rows without gAMA keep 128.
  struct Row {
    const char* name;
    uint8_t color_type;
    std::vector<Bytes> before;
    std::function<int(int)> level;
  } rows[] = {
      {"grey", cnJNG_Grey, {}, [](int i) { return i; }},
      {"grey with gAMA", cnJNG_Grey, {png_chunk("gAMA", {0, 1, 0x86, 0xA0})}, gamma},
      {"grey with alpha", cnJNG_GreyAlpha, {}, [](int i) { return i; }},
  };
  for (const Row& row : rows) {
    // Without an alpha channel the depth is 0 and no IDAT chunk is added, so header and chunks
    // agree.
    std::vector<Bytes> chunks{jhdr(19, 11, row.color_type, row.color_type == cnJNG_GreyAlpha ? 8 : 0)};
    chunks.insert(chunks.end(), row.before.begin(), row.before.end());
    if (row.color_type == cnJNG_GreyAlpha) {
      chunks.push_back(png_chunk("IDAT", alpha_data(19, 11, 8, [](uint32_t x, uint32_t) { return uint16_t(x * 10); })));
    }
    chunks.push_back(png_chunk("JDAT", grey));
    chunks.push_back(png_chunk("IEND", {}));
    cImageJNG reader;
    ASSERT_TRUE(open_bytes(reader, jng_file(chunks))) << row.name << "\n" << log_text(reader);
    cBitmap& bitmap = *reader.Bitmap(0);
    EXPECT_EQ(bitmap.Is32Bit(), row.color_type == cnJNG_GreyAlpha) << row.name;
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 19; ++x) {
        const uint8_t level = uint8_t(row.level(decoded.samples[size_t(y * 19 + x)]));
        ASSERT_EQ(bitmap.GetPixel(x, y) & 0xFFFFFF, color_rgb(level, level, level) & 0xFFFFFF) << row.name;
        if (bitmap.Is32Bit()) {
          ASSERT_EQ(bitmap.GetAlpha(x, y), x * 10) << row.name;
        }
      }
    }
    const cPalette* palette = bitmap.Palette();
    ASSERT_NE(palette, nullptr) << row.name;
    ASSERT_EQ(palette->Count(), 256);
    // Palette entries count from 1, so level 128 is found at entry 129 and the 256 levels fill
    // entries 1 to 256.
    EXPECT_EQ(palette->Entry(129)->red, row.level(128)) << row.name;
  }
}

// A grey background is an 8-bit sample like the colour, whatever the alpha depth.
TEST(Jng, BackgroundIsTakenAtTheColourDepth) {
  auto original = painted_image(8, 4, bmf_24BGR);
  const Bytes colour = joined(chunks_of(save_jng(*original)), "JDAT");
  // A grey bKGD is a 16-bit big-endian number, here 200. Under alpha depth 1 a sample can be no
  // more than 1, so a reader using that depth would lose the 200. The alpha samples of 0 and 1 fit
  // both depths.
  for (uint8_t depth : {1, 8}) {
    const Bytes file = jng_file({jhdr(8, 4, cnJNG_GreyAlpha, depth), png_chunk("bKGD", {0, 200}),
                                 png_chunk("IDAT", alpha_data(8, 4, depth, [](uint32_t x, uint32_t) { return x & 1; })),
                                 png_chunk("JDAT", colour), png_chunk("IEND", {})});
    cImageJNG reader;
    ASSERT_TRUE(open_bytes(reader, file)) << log_text(reader);
    EXPECT_EQ(reader.Bitmap(0)->Background(), color_rgb(200, 200, 200)) << int(depth);
  }
}

// ---- broken streams ----

// Where the read of a run ends when something inside it fails.
const std::string cnAlphaFailed = "{IDAT.LoadChunk}";
const std::string cnColourFailed = "{JDAT.LoadChunk}";
const std::string cnBuildFailed = "{BuildBitmap}";
const std::string cnLoadFailed = "{entry.cobj.LoadChunk}";

// Builds one damaged stream per case from a good 12 x 10 picture. Chunks that are changed on
// purpose get a fresh CRC, except where the CRC itself is the subject, so the reader reaches the
// intended check. The results are used by the test that follows.
std::vector<rBrokenStream> broken_jng_streams() {
  auto original = painted_image(12, 10, bmf_32BGRA);
  const Bytes good = save_jng(*original);
  const std::vector<Chunk> chunks = chunks_of(good);
  const Bytes head = png_chunk("JHDR", chunks[0].data);
  const Bytes alpha = joined(chunks, "IDAT");
  const Bytes colour = joined(chunks, "JDAT");
  const Bytes idat = png_chunk("IDAT", alpha);
  const Bytes jdat = png_chunk("JDAT", colour);
  const Bytes iend = png_chunk("IEND", {});
  // Position of the IDAT chunk: 8 bytes of signature and 28 of JHDR, so 36. The comparison below
  // proves that the writer made one IDAT and one JDAT chunk here, without which these offsets
  // would point to the wrong bytes.
  const size_t idat_at = 8 + head.size();
  const size_t jdat_at = idat_at + idat.size();
  EXPECT_EQ(good, jng_file({head, idat, jdat, iend}));
  std::vector<rBrokenStream> cases;
  // An error inside a chunk is recorded first and its callers add records of their own, so a case
  // names the original error and the message that comes last. An empty last means that the error
  // itself is the final record, and code 0 that the stream must open.
  auto add = [&](std::string name, Bytes file, int32_t code, std::string tag, std::string last = {}) {
    cases.push_back({std::move(name), std::move(file), code, std::move(tag), std::move(last)});
  };

  Bytes signature = good;
  signature[0] = 0x89;
  add("PNG signature", signature, errInvariant, "{jngh<>cnJNG_Signature}");
  add("empty", {}, errPNGFlowCorrupted, "{flow.Read}");
  add("only IEND", jng_file({iend}), errJNGJHDRNotFound, "{JHDR=NIL}");
  add("missing JHDR", jng_file({idat, jdat, iend}), errJNGJHDRNotFound, "{JHDR=NIL}", cnBuildFailed);
  add("missing JHDR, JDAT first", jng_file({jdat, idat, iend}), errJNGJHDRNotFound, "{JHDR=NIL}", cnBuildFailed);
  add("JHDR not first", jng_file({png_chunk("tEXt", {'a', 0}), head, idat, jdat, iend}), errJNGJHDRNotFirst,
      "{mChunks.Count>0}");
  add("second JHDR", jng_file({head, head, idat, jdat, iend}), errJNGMultipleJHDR, "{JHDR<>NIL}");
  add("missing JDAT", jng_file({head, iend}), errJNGReadingJPEG, "{JDAT=NIL}");
  add("missing JDAT, alpha present", jng_file({head, idat, iend}), errJNGReadingJPEG, "{JDAT=NIL}");
  add("colour type 9", jng_file({jhdr(12, 10, 9, 8), idat, jdat, iend}), errJNGInvalidCType, "{mData.ctype}",
      cnLoadFailed);
  // One byte short of the 16 a JHDR needs, but with a valid CRC, so the length is what fails.
  add("short JHDR", jng_file({png_chunk("JHDR", Bytes(15, 0)), jdat, iend}), errPNGFlowCorrupted, "{Self.Read}",
      cnLoadFailed);
  add("width beyond 2^31-1", jng_file({jhdr(0x80000000u, 10, 14, 8), idat, jdat, iend}), errPNGInvalidImageDims,
      "{dx or dy > 2^31-1}", cnLoadFailed);
  add("zero width", jng_file({jhdr(0, 10, 14, 8), idat, jdat, iend}), errPNGInvalidImageDims, "{dx or dy = 0}",
      cnBuildFailed);
  // 60000 * 60000 is 3.6 billion pixels. With alpha the size is weighed against the length of the
  // stream; the next case has no alpha and is held back by the pixel limit when the bitmap is to
  // be made.
  add("huge alpha in a small file", jng_file({jhdr(60000, 60000, 14, 8), idat, jdat, iend}), errPNGInvalidImageDims,
      "{dx*dy>flow.Size}");
  add("huge colour in a small file", jng_file({jhdr(60000, 60000, 10, 0), jdat, iend}), errNEnoughMem,
      "{width*height>MaxPixels}", cnBuildFailed);
  add("alpha depth 4", jng_file({jhdr(12, 10, 14, 4), idat, jdat, iend}), errJNGInvalidDepth, "{decode=NIL}",
      cnAlphaFailed);
  // Compression 8 says that the alpha is JPEG data, which IDAT chunks contradict.
  add("alpha compression 8 with IDAT", jng_file({jhdr(12, 10, 14, 8, 8), idat, jdat, iend}), errInvariant,
      "{cImageJNG(mPng).JHDR.mData.acompr<>0}", cnAlphaFailed);
  // The header asks for 11 rows and the JPEG has 10. The colour run comes first here because the
  // alpha also has 10 rows and would otherwise fail before the sizes are compared.
  add("JPEG of another size", jng_file({jhdr(12, 11, 14, 8), jdat, idat, iend}), errPNGInvalidImageDims,
      "{cinfo:dims<>mPng.Bitmap:dims}", cnColourFailed);

  Bytes bad = good;
  // After the signature and the chunk's length and type, the fourth data byte is the low byte of
  // the width, so 12 becomes 13. The final record is the CRC error, with none from loading the
  // chunk.
  bad[8 + 8 + 3] ^= 1;
  add("bad CRC in JHDR", bad, errPNGInvalidCRC, "{lcrc<>ccrc}");
  bad = good;
  bad[idat_at + 8 + 5] ^= 1;
  add("bad CRC in IDAT", bad, errPNGInvalidCRC, "{lcrc<>ccrc}", cnAlphaFailed);
  bad = good;
  bad[jdat_at + 8 + 100] ^= 1;
  add("bad CRC in JDAT", bad, errPNGInvalidCRC, "{lcrc<>ccrc}", cnColourFailed);
  const std::vector<Bytes> halves = cut("JDAT", colour, colour.size() - 3);
  bad = jng_file({head, idat, halves[0], halves[1], iend});
  // IEND takes the last 12 bytes, so this is the last CRC byte of the chunk before it. The picture
  // data stays intact, and the checksum alone can give the damage away. The cases below use the
  // same position.
  bad[bad.size() - 12 - 1] ^= 1;
  add("bad CRC in the last JDAT", bad, errPNGInvalidCRC, "{lcrc<>ccrc}", cnColourFailed);
  // Bytes after the end of the JPEG data are read into the chunk's CRC all the same.
  Bytes trailing = colour;
  // The JPEG decoder is done before these 9000 zero bytes. The reader still has to run them
  // through the CRC, or the flipped byte would go unnoticed.
  trailing.resize(colour.size() + 9000, 0);
  bad = jng_file({head, idat, png_chunk("JDAT", trailing), iend});
  bad[bad.size() - 12 - 1] ^= 1;
  add("bad CRC of a JDAT with bytes after the JPEG data", bad, errPNGInvalidCRC, "{lcrc<>ccrc}", cnColourFailed);
  bad = jng_file({head, idat, jdat, png_chunk("JDAA", {}), iend});
  bad[bad.size() - 12 - 1] ^= 1;
  // The one case that must open: the CRC of a chunk whose content is skipped is not compared.
  add("bad CRC in a skipped chunk", bad, 0, "");

  // Cuts after the 8 bytes of length and type and 12 bytes of alpha data.
  add("truncated inside IDAT", Bytes(good.begin(), good.begin() + long(idat_at + 20)), errPNGFlowCorrupted, "{f.Read}",
      cnAlphaFailed);
  add("truncated inside JDAT", Bytes(good.begin(), good.begin() + long(jdat_at + 200)), errPNGFlowCorrupted,
      "{mFlow.Read}", cnColourFailed);
  // Colour and alpha are complete, yet a stream without IEND is refused.
  add("truncated before IEND", Bytes(good.begin(), good.end() - 12), errPNGFlowCorrupted, "{flow.Read}");
  // Ten bytes do not complete the alpha, so the run has to go on. A JDAT chunk may come between,
  // as the tests of the order show, but not a tEXt chunk.
  add("alpha run broken by tEXt",
      jng_file(
          {head, png_chunk("IDAT", Bytes(alpha.begin(), alpha.begin() + 10)), png_chunk("tEXt", {'a', 0}), jdat, iend}),
      errPNGInvalidChunkType, "{\"tEXt\"}", cnAlphaFailed);
  add("alpha run ends at IEND",
      jng_file({head, jdat, png_chunk("IDAT", Bytes(alpha.begin(), alpha.begin() + 10)), iend}), errPNGInvalidChunkType,
      "{\"IEND\"}", cnAlphaFailed);
  // A complete deflate stream with 9 rows for a picture of 10. Nothing is wrong with the
  // compressed data, so the error comes from the row that cannot be loaded.
  const Bytes nine_rows = png_scanlines(PngPicture{12, 9, 8, 0, std::vector<uint16_t>(12 * 9, 3)}, false);
  add("alpha stream ends before the last row", jng_file({head, png_chunk("IDAT", png_zlib(nine_rows)), jdat, iend}),
      errPNGLoadRow, "{Self.LoadRow}", cnAlphaFailed);
  // The tag holds libjpeg's own message and code. The number is taken from its header, so the case
  // does not depend on how that library numbers its errors.
  add("empty JDAT", jng_file({head, idat, png_chunk("JDAT", {}), iend}), errJPEGError,
      "{Empty input file(Code:" + std::to_string(JERR_INPUT_EMPTY) + ")}", cnColourFailed);
  const Bytes cmyk = zef_test::library_write(
      zef_test::plain_of(12, 10, 4, [](int x, int y, int c) { return uint8_t(x * 20 + y * 5 + c * 40); }), 90, false);
  add("CMYK JDAT", jng_file({head, idat, png_chunk("JDAT", cmyk), iend}), errJPEGError,
      "{Unsupported color conversion request(Code:" + std::to_string(JERR_CONVERSION_NOTIMPL) + ")}", cnColourFailed);
  // A capital first letter marks a chunk as critical, so a reader that does not know it may not
  // skip it. With a small first letter it would be ancillary.
  add("unknown critical chunk", jng_file({head, png_chunk("ZZZZ", {}), idat, jdat, iend}), errPNGUnknownCriticalChunk,
      "{not flags.ancillary}");
  add("type with a digit", jng_file({head, png_chunk("JD4T", {}), jdat, iend}), errPNGInvalidChunkType, "{CheckType}");
  Bytes long_chunk = good;
  // The first byte of a chunk is the highest of its length, and 0x80 there makes the length at
  // least 2^31.
  long_chunk[jdat_at] = 0x80;
  add("JDAT length beyond 2^31-1", long_chunk, errPNGInvalidChunkSize, "{dt_size>2^31-1}");
  // A JDAA chunk inside the colour run that claims more bytes than the stream has.
  const std::vector<Bytes> parts = cut("JDAT", colour, colour.size() / 2);
  Bytes past_end = jng_file({head, idat, parts[0], png_chunk("JDAA", {}), parts[1], iend});
  // Here the length becomes 0x10000000, about 268 million. That is below 2^31 and passes the size
  // check, so the failure comes from skipping beyond the end of the stream.
  past_end[jdat_at + parts[0].size()] = 0x10;
  add("JDAA longer than the stream", past_end, errZEFCall, "{mFlow.Seek}", cnColourFailed);
  return cases;
}

TEST(Jng, BrokenStreamsAreRefusedWithTheirCodes) {
  for (const rBrokenStream& c : broken_jng_streams()) {
    cImageJNG reader;
    const bool opened = open_bytes(reader, c.file);
    if (c.code == 0) {
      EXPECT_TRUE(opened) << c.name << "\n" << log_text(reader);
      continue;
    }
    EXPECT_FALSE(opened) << c.name;
    // The original error may lie anywhere in the log, while the comparison below pins down the
    // last record. Together they check that the cause is kept and that the failure was passed up
    // to the expected level.
    EXPECT_TRUE(has_record(reader, c.code, c.tag)) << c.name << "\n" << log_text(reader);
    ASSERT_NE(reader.Log(), nullptr) << c.name;
    EXPECT_EQ(reader.Log()->LastRecord()->Message(), c.last.empty() ? c.tag : c.last) << c.name << "\n"
                                                                                      << log_text(reader);
  }
}

TEST(Jng, MaxPixelsIsWeighedBeforeTheBitmapIsMade) {
  auto original = painted_image(30, 20, bmf_32BGRA);
  const Bytes file = save_jng(*original);
  // The picture has 30 * 20 = 600 pixels, so the limit is inclusive: 600 opens and 599 does not.
  for (int64_t max_pixels : {599, 600}) {
    cImageJNG reader;
    reader.SetMaxPixels(max_pixels);
    EXPECT_EQ(open_bytes(reader, file), max_pixels == 600);
    EXPECT_EQ(reader.IsOpened(), max_pixels == 600);
  }
}

TEST(Jng, OpenChecksItsArgumentsAndKeepsTheBitmapOfAFailedRead) {
  auto original = painted_image(6, 5, bmf_32BGRA);
  const Bytes good = save_jng(*original);
  cImageJNG reader;
  EXPECT_FALSE(reader.Open(nullptr));
  EXPECT_TRUE(has_record(reader, errPreCondition, "{flow=NIL}"));
  ASSERT_TRUE(open_bytes(reader, good));
  // A second Open on an opened codec is refused and leaves the first picture in place, which the
  // colour comparison at the end of this test uses.
  EXPECT_FALSE(open_bytes(reader, good));
  EXPECT_TRUE(has_record(reader, errInvariant, "{IsOpened}"));

  // The colour is read, the alpha run is cut short: the bitmap stays with the colour.
  const std::vector<Chunk> chunks = chunks_of(good);
  const Bytes alpha = joined(chunks, "IDAT");
  // The JDAT chunk stands before the IDAT chunk so that the colour is finished when the alpha
  // breaks off after 6 bytes.
  const Bytes broken = jng_file({png_chunk("JHDR", chunks[0].data), png_chunk("JDAT", joined(chunks, "JDAT")),
                                 png_chunk("IDAT", Bytes(alpha.begin(), alpha.begin() + 6)), png_chunk("IEND", {})});
  cImageJNG failed;
  EXPECT_FALSE(open_bytes(failed, broken));
  ASSERT_NE(failed.CommonBitmap(), nullptr);
  EXPECT_EQ(failed.CommonBitmap()->GetPixel(3, 3) & 0xFFFFFF, reader.Bitmap(0)->GetPixel(3, 3) & 0xFFFFFF);
  EXPECT_NE(failed.Chunks(), nullptr) << "the chunks read so far are kept";
}

// ---- progress ----

// A read of a 32-bit image 200 rows high reports 0, -99.99 before each of the 200 alpha
// rows, 1 to 100 over the colour rows, and 100; a write reports 0, 1 to 100 over the
// alpha rows, 1 to 100 over the colour rows, and 100.
TEST(Jng, ProgressAnsweringFalseStopsWith297) {
  auto original = painted_image(10, 200, bmf_32BGRA);
  const Bytes file = save_jng(*original);
  // Calls count from 1. When reading, call 1 is the 0, calls 2 to 201 are the alpha rows and 202
  // to 301 the colour percentages, so 50 percent is call 251 and the closing 100 is call 302. When
  // writing, both runs take 100 calls, which puts their 50 percent at calls 51 and 151 and the end
  // at 202.
  struct Row {
    bool save;
    int stop_at;  // the call that answers false
    double percent;
    const char* tag;
  } rows[] = {
      {false, 1, 0.0, "{cImageJNG.Open}"},           {false, 2, -99.99, "{cJNG_IDAT.LoadChunk}"},
      {false, 251, 50.0, "{cJNG_JDAT.LoadChunk}"},   {false, 302, 100.0, "{cImageJNG.Open}"},
      {true, 1, 0.0, "{cImageJNG.SaveFrom}"},        {true, 51, 50.0, "{cJNG_IDAT.SaveChunk}"},
      {true, 151, 50.0, "{cJNG_JDAT.SaveChunk}"},    {true, 202, 100.0, "{cImageJNG.SaveFrom}"},
  };
  for (const Row& row : rows) {
    int calls = 0;
    // A value outside the reported range, so a callback that was not reached cannot pass for a
    // stop.
    double stopped_at = -1000;
    cImageJNG codec([&](cImage* codec, double percent) {
      EXPECT_NE(codec, nullptr);
      if (++calls != row.stop_at) return true;
      stopped_at = percent;
      return false;
    });
    if (row.save) {
      cMemoryFlow flow;
      ASSERT_TRUE(flow.Open());
      EXPECT_FALSE(codec.SaveFrom(&flow, original.get())) << row.tag;
      if (row.stop_at == 1) {
        EXPECT_EQ(flow.Size(), 0) << "nothing is written";
      }
    } else {
      EXPECT_FALSE(open_bytes(codec, file)) << row.tag;
    }
    // A further call after the refusal would raise the count, so equality also shows that the
    // codec stopped asking.
    EXPECT_EQ(calls, row.stop_at) << row.tag;
    EXPECT_EQ(stopped_at, row.percent) << row.tag;
    EXPECT_TRUE(has_record(codec, errProgressBreak, row.tag)) << row.tag << "\n" << log_text(codec);
  }

  std::vector<double> seen;
  cImageJNG codec([&](cImage*, double percent) {
    seen.push_back(percent);
    return true;
  });
  ASSERT_TRUE(open_bytes(codec, file));
  // The 200 colour rows give 100 reports, one per whole percent, while the 200 alpha rows are
  // reported one by one. Indices into this list are one less than the call numbers in the table
  // above.
  ASSERT_EQ(seen.size(), 1u + 200u + 100u + 1u);
  EXPECT_EQ(seen[1], -99.99);
  EXPECT_EQ(seen[200], -99.99);
  EXPECT_EQ(seen[201], 1.0);
  EXPECT_EQ(seen[300], 100.0);
  EXPECT_EQ(seen[301], 100.0);
}

// ---- writing failures ----

TEST(Jng, WriteFailuresAreReported) {
  auto original = painted_image(300, 300, bmf_32BGRA, noisy, noisy_alpha);
  const Bytes file = save_jng(*original);
  const std::vector<Chunk> chunks = chunks_of(file);
  // Finds where the first JDAT chunk begins by adding up the chunks before it, with 12 bytes of
  // framing for each. The number of IDAT chunks depends on how well the alpha packs, so the offset
  // is not fixed.
  size_t first_jdat = 8;
  for (const Chunk& c : chunks) {
    if (c.type == "JDAT") break;
    first_jdat += 12 + c.data.size();
  }
  // The limits fall in the signature, in the JHDR chunk, in the first IDAT chunk (which begins at
  // 36), two bytes into the JPEG data and in the CRC of IEND. The JPEG position appears twice
  // because one failure leaves two records, the failed write and the flush that reports it.
  struct Row {
    int64_t fail_after;
    int32_t code;
    const char* tag;
  } rows[] = {
      {0, errPNGFlowWrite, "{flow.Write}"},
      {10, errPNGFlowWrite, "{f.Write}"},
      {40, errPNGSaveIDAT, "{Self.SaveIDAT}"},
      {int64_t(first_jdat) + 10, errPNGFlowWrite, "{mFlow.Write}"},
      {int64_t(first_jdat) + 10, errSubFnCall, "{FlushOut}"},
      {int64_t(file.size()) - 4, errPNGFlowWrite, "{flow.Write}"},
  };
  for (const Row& row : rows) {
    zef_test::VectorFlow flow;
    flow.fail_after = row.fail_after;
    cImageJNG writer;
    EXPECT_FALSE(writer.SaveFrom(&flow, original.get())) << row.tag;
    EXPECT_TRUE(has_record(writer, row.code, row.tag)) << row.fail_after << "\n" << log_text(writer);
  }
  zef_test::VectorFlow flow;
  cImageJNG writer;
  ASSERT_TRUE(writer.SaveFrom(&flow, original.get()));
  EXPECT_EQ(flow.bytes, file) << "the same bytes through another flow";
}

// ---- chunk list ----

TEST(Jng, KeptChunksAndClones) {
  auto original = painted_image(7, 5, bmf_32BGRA);
  const std::vector<Chunk> chunks = chunks_of(save_jng(*original));
  const Bytes file = jng_file({png_chunk("JHDR", chunks[0].data), png_chunk("tEXt", {'k', 0, 'v'}),
                               png_chunk("IDAT", joined(chunks, "IDAT")), png_chunk("JDAT", joined(chunks, "JDAT")),
                               png_chunk("IEND", {})});
  cImageJNG reader;
  // Has to be set before the read, because chunks are otherwise dropped and JHDR() gives null
  // afterwards.
  reader.Settings().keep_chunks = true;
  reader.SetQuality(70);
  reader.SetDctMethod(1);
  reader.SetMaxPixels(4321);
  ASSERT_TRUE(open_bytes(reader, file)) << log_text(reader);
  const cJNG_JHDR* head = reader.JHDR();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->width, 7u);
  EXPECT_EQ(head->height, 5u);
  EXPECT_EQ(head->color_type, cnJNG_ColorAlpha);
  EXPECT_EQ(head->alpha_depth, 8);
  ASSERT_NE(reader.Chunks(), nullptr);
  EXPECT_EQ(reader.Chunks()->Count(), 3) << "JHDR, tEXt and IEND: the runs are not kept";
  // The alpha is handled as PNG image data, which needs an IHDR. The stream has none, so the
  // list's IHDR points at a header inside the JHDR object and is valid as long as that object. It
  // is not an entry of its own, hence the count of 3.
  const cPNG_IHDR& alpha = head->AlphaHeader();
  EXPECT_EQ(reader.Chunks()->IHDR, &alpha);
  EXPECT_EQ(alpha.width, 7u);
  EXPECT_EQ(alpha.bit_depth, 8);
  EXPECT_EQ(alpha.color_type, cnCM_RGB);

  std::unique_ptr<cImage> clone(reader.Clone(false, nullptr));
  ASSERT_NE(clone, nullptr);
  ASSERT_TRUE(clone->Identify(cImageJNG::TypeId()));
  EXPECT_TRUE(clone->Identify(cImagePNG::TypeId()));
  // The cast relies on the Identify check just above. A JNG codec also identifies itself as a PNG
  // codec, so code that must tell them apart has to ask for the JNG type.
  auto* copy = static_cast<cImageJNG*>(clone.get());
  EXPECT_EQ(copy->Quality(), 70);
  EXPECT_EQ(copy->DctMethod(), 1);
  EXPECT_EQ(copy->MaxPixels(), 4321);
  EXPECT_TRUE(copy->Settings().keep_chunks);
  ASSERT_NE(copy->JHDR(), nullptr);
  EXPECT_NE(copy->JHDR(), head);
  EXPECT_EQ(copy->JHDR()->width, 7u);
  // Cloning must point IHDR at the clone's own JHDR. A pointer copied as it is would still lead
  // into the first codec's chunks and dangle once that codec is destroyed. The same goes for the
  // mPng back pointers checked next.
  EXPECT_EQ(copy->Chunks()->IHDR, &copy->JHDR()->AlphaHeader()) << "the clone's header is its own";
  EXPECT_EQ(copy->JHDR()->AlphaHeader().mPng, copy);
  EXPECT_EQ(copy->Chunks()->EntryAt(1)->cobj->mPng, copy);
  EXPECT_EQ(copy->Bitmap(0), reader.Bitmap(0)) << "a shallow clone shares the bitmap";
}

TEST(Jng, ErrorProviderNamesTheUnitsCodes) {
  const struct {
    int32_t code;
    const char* name;
    const char* message;
  } rows[] = {
      {errJNGJHDRNotFirst, "errJNGJHDRNotFirst", "JHDR chunk is not first."},
      {errJNGMultipleJHDR, "errJNGMultipleJHDR", "Multiple occurences of JHDR chunk is not allowed."},
      {errJNGBuildBitmap, "errJNGBuildBitmap", "Failed to initialize the internal bitmap."},
      {errJNGReadingJPEG, "errJNGReadingJPEG", "Failed reading internal JPEG stream."},
      {errJNGJHDRNotFound, "errJNGJHDRNotFound", "JHDR chunk not found."},
      {errJNGInvalidCType, "errJNGInvalidCType", "Encountered invalid Color Type."},
      {errJNGInvalidDepth, "errJNGInvalidDepth", "Encountered invalid Bit Depth."},
  };
  // Names and messages are compared letter for letter, so a changed wording in the unit has to be
  // changed in this table too.
  for (const auto& row : rows) {
    const auto text = jng_error_string(row.code);
    EXPECT_TRUE(text->valid);
    EXPECT_EQ(text->name, row.name);
    EXPECT_EQ(text->message, row.message);
  }
  EXPECT_EQ(jng_error_string(errProgressBreak)->name, "errProgressBreak");
  cImageJNG reader;
  EXPECT_FALSE(open_bytes(reader, jng_file({png_chunk("IEND", {})})));
  // The record keeps the function that turns its code into text. It must be the JNG one, even
  // though much of the reading is shared with PNG, or the JNG codes would not get their names.
  EXPECT_EQ(reader.Log()->LastRecord()->provider, &jng_error_string);
}

}  // namespace
