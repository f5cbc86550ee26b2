// The raw thumbnail header over bytes and files, and the loader of kind 1 (container first).
#include "tools/browser/com_thumb_header.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_platform_file_flow.h"
#include "support/zef_test.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"
#include "tests/tools/browser/com_test_thumbs.h"

namespace {

using tBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// The reader hands over a bitmap that the caller must release, or null on a fault; the pointer
// type takes care of the release.
tBitmap read_raw(const std::string& bytes) { return tBitmap(thumb_header_read(bytes.data(), int64_t(bytes.size()))); }

TEST(ThumbHeader, EachPixelOrderReadsTheFixture) {
  struct rCase {
    const char* file;
    uint8_t format;
    bool alpha;
  };
  const rCase cases[] = {
      {"raw_rgb.thumb", px24RGB, false},   {"raw_bgr.thumb", px24BGR, false},   {"raw_rgba.thumb", px32RGBA, true},
      {"raw_bgra.thumb", px32BGRA, true}, {"raw_argb.thumb", px32ARGB, true}, {"raw_abgr.thumb", px32ABGR, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.file);
    // The signature fits none of these files, so the container is refused and the loader goes on
    // to the raw header.
    tBitmap bitmap(thumb_load_file(zef_test::fixture(std::string("thumbs/") + c.file), "no container"));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->PixelGeometry()->pixel_format, c.format);
    // The size is asserted, not just expected, so that a wrong one ends the test before the loops
    // read pixels outside the bitmap.
    ASSERT_EQ(bitmap->Width(), 4);
    ASSERT_EQ(bitmap->Height(), 3);
    // Red by column, green by row, blue 200; alpha 128 at (1, 1) where the order keeps it.
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        // Pixels come back as red, green, blue and alpha whatever the stored order, so one formula
        // serves all six files: (2, 1) must read 90, 80, 200. An order mixed up in the reader
        // would swap red with blue or shift the alpha.
        const zef_test::rRGBA p = zef_test::pixel_at(*bitmap, x, y);
        EXPECT_EQ(p.r, 40 * x + 10) << x << "," << y;
        EXPECT_EQ(p.g, 60 * y + 20) << x << "," << y;
        EXPECT_EQ(p.b, 200);
        EXPECT_EQ(p.a, c.alpha && x == 1 && y == 1 ? 128 : 255);
      }
  }
}

TEST(ThumbHeader, FaultsGiveNoBitmap) {
  struct rCase {
    const char* name;
    com_test::rRawThumb thumb;
  };
  // Starts from a thumbnail that reads well and changes just what the case names, so a refusal can
  // be put down to that fault.
  auto with = [&](auto change) {
    com_test::rRawThumb changed;
    change(changed);
    return changed;
  };
  // Where one fault would bring a second with it, the case evens out the second. The zero sizes
  // still carry 16 bytes of pixels, so the data is not empty. The large one has 5000 * 4000 =
  // 20,000,000 pixels, above 2^24 = 16,777,216, and its dtsz_delta of 80,000,000 is what they take
  // at 4 bytes each, so the size field agrees and the pixel limit has to refuse it.
  const rCase cases[] = {
      {"bad crc", with([](auto& c) { c.crc_delta = 1; })},
      {"no } within 255 bytes", with([](auto& c) { c.padding = ";pad=" + std::string(200, 'x'); })},
      {"unknown geo", with([](auto& c) { c.geo = "XRGB"; })},
      {"default geo", with([](auto& c) { c.geo = "DEFAULT"; })},
      {"zero width", with([](auto& c) { c.dx = 0, c.pixels_delta = 16; })},
      {"zero height", with([](auto& c) { c.dy = 0, c.pixels_delta = 16; })},
      {"short base64 block", with([](auto& c) { c.cut = 4, c.tail = ""; })},
      {"block claims more than the file", with([](auto& c) { c.blsz_delta = 1000, c.tail = ""; })},
      {"decoded length differs", with([](auto& c) { c.bfsz_delta = -1; })},
      {"decoded length one short of bfsz", with([](auto& c) { c.bfsz_delta = 1; })},
      {"inflated length differs", with([](auto& c) { c.pixels_delta = -4; })},
      {"inflates beyond dtsz", with([](auto& c) { c.pixels_delta = 4; })},
      {"dtsz not the bitmap's", with([](auto& c) { c.pixels_delta = 4, c.dtsz_delta = 4; })},
      {"rgb with the size of rgba", with([](auto& c) { c.geo = "RGB"; })},
      {"more than 2^24 pixels",
       with([](auto& c) { c.dx = 5000, c.dy = 4000, c.pixel_size = 0, c.pixels_delta = 16, c.dtsz_delta = 80000000; })},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = com_test::raw_thumb_bytes(c.thumb);
    // Empty input would be refused as well, so a builder that failed would let the case pass for
    // the wrong reason.
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(read_raw(bytes));
  }
  // The same builder without a fault reads.
  EXPECT_TRUE(read_raw(com_test::raw_thumb_bytes({})));
}

TEST(ThumbHeader, ParseTakesSpacesSignedCrcAndUnknownKeys) {
  const std::string good = com_test::raw_thumb_bytes({});
  rThumbHeader header;
  ASSERT_TRUE(thumb_header_parse(good.data(), int64_t(good.size()), header));
  EXPECT_EQ(header.block.dx, 4);
  EXPECT_EQ(header.block.geo, bmf_32BGRA);
  // The offset points at the first byte after the closing brace, where the data starts.
  EXPECT_EQ(good[size_t(header.data_offset) - 1], '}');

  // The same crc written as a signed 32-bit value, blanks around the keys, a key of its own.
  std::string other = good;
  // The value lies between "crc=" (4 characters) and the next semicolon.
  const size_t from = other.find("crc=") + 4, to = other.find(';', from);
  // Read as 64 bits, since an unsigned 32-bit value can be too large for a signed one.
  const int64_t crc = std::stoll(other.substr(from, to - from));
  // The same 32 bits under another sign: 4294967295 would become -1. The new text also changes the
  // header's length, so the data no longer starts where it did.
  other.replace(from, to - from, std::to_string(int32_t(uint32_t(crc))) + " ; note = 1 ");
  tBitmap bitmap(thumb_header_read(other.data(), int64_t(other.size())));
  EXPECT_TRUE(bitmap);

  // In turn: nothing at all, no block, a misspelt name, no closing brace, a value that is not a
  // number, a crc beyond 32 bits (at most 4294967295), and a key without a value.
  for (const char* bad : {"", "~{bitmap@thumbnail", "~{bitmap@thumbnai <dx=1>}", "~{bitmap@thumbnail <dx=1>",
                          "~{bitmap@thumbnail <dx=x1>}", "~{bitmap@thumbnail <crc=99999999999>}",
                          "~{bitmap@thumbnail <dx>}"})
    EXPECT_FALSE(thumb_header_parse(bad, int64_t(std::string(bad).size()), header)) << bad;
}

TEST(ThumbHeader, ContainerThumbnailComesFirst) {
  zef_test::TempDir dir;
  const std::string signature = "LIBRARY ITEM 1.0";
  // A container whose thumbnail is red, followed by nothing else.
  auto red = zef_test::bitmap_of(8, 6, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFF0000u; });
  {
    // The flow is declared before the container that points to it, so it is destroyed after it.
    // Both are gone at the end of the block, before the loader opens the file.
    cFileFlow flow(dir / "item.tool", cnFileModeReadWrite);
    ASSERT_TRUE(flow.Rewrite());
    cXFile file;
    ASSERT_TRUE(file.OpenWrite(&flow, signature));
    ASSERT_TRUE(file.AddThumbnail(red.get(), true, false));
    ASSERT_TRUE(file.Close());
  }
  tBitmap from_container(thumb_load_file(dir / "item.tool", signature));
  ASSERT_TRUE(from_container);
  // Size and colour are those of the bitmap stored above, which shows that the picture came out of
  // the container.
  EXPECT_EQ(from_container->Width(), 8);
  EXPECT_EQ(zef_test::pixel_at(*from_container, 1, 1).r, 255);
  // Another view's signature: not its container, and no raw header either.
  EXPECT_FALSE(tBitmap(thumb_load_file(dir / "item.tool", "OTHER")));
  // A missing file.
  EXPECT_FALSE(tBitmap(thumb_load_file(dir / "missing.tool", signature)));
  // A raw header file read with a signature: the container fails, the header reads.
  com_test::write_file(dir / "raw.tool", com_test::raw_thumb_bytes({}));
  // A signature that does not match is no reason to give up: the same call that reads containers
  // has to read plain header files too.
  EXPECT_TRUE(tBitmap(thumb_load_file(dir / "raw.tool", signature)));
}

}  // namespace
