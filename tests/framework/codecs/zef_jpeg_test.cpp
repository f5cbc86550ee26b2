#include "framework/codecs/zef_jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_colors.h"
#include "framework/system/zef_platform_file_flow.h"
#include "support/zef_test.h"
#include "support/zef_test_flow.h"
#include "support/zef_test_image.h"
#include "support/zef_test_jpeg.h"

namespace {

using zef_test::bitmap_of;
using zef_test::BitmapPtr;
using zef_test::Bytes;
using zef_test::flow_bytes;
using zef_test::image_of;
using zef_test::last_message;
using zef_test::library_read;
using zef_test::library_write;
using zef_test::noisy;
using zef_test::open_bytes;
using zef_test::plain_of;
using zef_test::rPlainJpeg;
using zef_test::smooth;

bool log_holds(const cException& object, const std::string& tag) {
  const cExceptionLog* log = object.Log();
  for (int32_t i = 1; log && i <= log->Count(); ++i) {
    if (log->Record(i)->Message() == tag) return true;
  }
  return false;
}

// The tag of a library error: its message and its code.
std::string library_tag(const std::string& message, int code) {
  return "{" + message + "(Code:" + std::to_string(code) + ")}";
}

Bytes save(cImage& image, int32_t quality = 85) {
  cImageJPEG writer(0, quality);
  return zef_test::saved_bytes(writer, image);
}

// Offset of the first marker FF code at or after from; npos when there is none.
size_t find_marker(const Bytes& file, uint8_t code, size_t from = 0) {
  for (size_t i = from; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == code) return i;
  }
  return std::string::npos;
}

// ---- reading back what was written ----

TEST(Jpeg, WrittenPicturesReadBackCloseToTheOriginal) {
  struct Row {
    int32_t quality;
    double mean_bound;  // mean absolute error per channel
    int max_bound;      // largest error of any channel
  } rows[] = {{85, 2.0, 16}, {95, 1.2, 10}};
  double previous_mean = 1e9;
  for (const Row& row : rows) {
    auto original = image_of(64, 48, bmf_24BGR, smooth);
    const Bytes file = save(*original, row.quality);
    cImageJPEG reader;
    ASSERT_TRUE(open_bytes(reader, file)) << last_message(reader);
    cBitmap* bitmap = reader.Bitmap(0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelGeometry()->pixel_format, px24BGR);
    EXPECT_EQ(bitmap->Width(), 64);
    EXPECT_EQ(bitmap->Height(), 48);
    EXPECT_EQ(reader.Width(), 64);
    EXPECT_EQ(reader.CanvasHeight(), 48);
    EXPECT_EQ(reader.CurrentFrame(), 1);
    EXPECT_EQ(bitmap->Palette(), nullptr);
    // The library's trace messages are kept in the log; they do not make a failure.
    EXPECT_TRUE(log_holds(reader, "{Start of Image(MsgLevel:1)}"));
    double total = 0;
    int worst = 0;
    for (int32_t y = 0; y < 48; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        uint8_t a[3], b[3];
        color_split_rgb(smooth(x, y), a[0], a[1], a[2]);
        color_split_rgb(bitmap->GetPixel(x, y), b[0], b[1], b[2]);
        for (int c = 0; c < 3; ++c) {
          const int error = std::abs(a[c] - b[c]);
          total += error;
          worst = std::max(worst, error);
        }
      }
    }
    const double mean = total / (64 * 48 * 3);
    EXPECT_LT(mean, row.mean_bound) << row.quality;
    EXPECT_LE(worst, row.max_bound) << row.quality;
    EXPECT_LT(mean, previous_mean) << "a higher quality keeps the picture closer: " << row.quality;
    previous_mean = mean;
  }
}

// Our writer against the library driven directly with the same settings: the same bytes
// from every pixel format (alpha dropped), and our reader against the library's reader.
TEST(Jpeg, SameBytesAsTheLibraryAndTheSamePixels) {
  struct Picture {
    const char* name;
    int32_t width, height;
    uint32_t (*colour)(int32_t x, int32_t y);
    size_t more_than;  // bytes of the file at either quality
  };
  const Picture pictures[] = {
      {"within one block of output", 21, 13, smooth, 0},
      // A stream of several blocks: the write function's blocks are put together again.
      {"across blocks of output", 401, 303, noisy, size_t(cJPEGWriter::cnBlockSize)},
  };
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    const int32_t w = picture.width, h = picture.height;
    const rPlainJpeg plain = plain_of(w, h, 3, [&](int x, int y, int c) {
      uint8_t rgb[3];
      color_split_rgb(picture.colour(x, y), rgb[0], rgb[1], rgb[2]);
      return rgb[c];
    });
    for (int32_t quality : {85, 95}) {
      const Bytes expected = library_write(plain, quality, false);
      ASSERT_FALSE(expected.empty());
      ASSERT_GT(expected.size(), picture.more_than);
      for (int32_t selector : {bmf_24RGB, bmf_24BGR, bmf_32RGBA, bmf_32BGRA, bmf_32ARGB, bmf_32ABGR}) {
        // Alpha varies from pixel to pixel and must not change a byte.
        auto image = image_of(w, h, selector, [&](int32_t x, int32_t y) {
          return color_with_alpha(picture.colour(x, y), uint8_t(1 + x * 11 + y));
        });
        EXPECT_EQ(save(*image, quality), expected) << "quality " << quality << ", selector " << selector;
      }
      const rPlainJpeg decoded = library_read(expected);
      cImageJPEG reader;
      ASSERT_TRUE(open_bytes(reader, expected));
      cBitmap* bitmap = reader.Bitmap(0);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint8_t* s = &decoded.samples[size_t(y * w + x) * 3];
          ASSERT_EQ(bitmap->GetPixel(x, y), color_rgb(s[0], s[1], s[2])) << x << "," << y;
        }
      }
      // Into bitmaps of every layout: the same colours, and the alpha a bitmap held (a JNG's
      // alpha may come first) left as it was.
      for (int32_t selector : {bmf_24RGB, bmf_24BGR, bmf_32RGBA, bmf_32BGRA, bmf_32ARGB, bmf_32ABGR}) {
        BitmapPtr target = bitmap_of(w, h, selector, [](int32_t x, int32_t y) { return uint32_t(x + y) << 24; });
        cException owner;
        cJPEGReader direct(&owner, jpeg_memory_read(expected.data(), int64_t(expected.size())));
        direct.ReadHeader(0);
        direct.Decode(*target, nullptr, nullptr);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const uint8_t* s = &decoded.samples[size_t(y * w + x) * 3];
            ASSERT_EQ(target->GetPixel(x, y) & 0xFFFFFF, color_rgb(s[0], s[1], s[2]) & 0xFFFFFF)
                << "selector " << selector << " at " << x << "," << y;
            if (target->Is32Bit()) ASSERT_EQ(target->GetAlpha(x, y), uint8_t(x + y)) << "selector " << selector;
          }
        }
      }
    }
  }
}

// Forced baseline: 8-bit quantisation tables even where the quality asks for more.
TEST(Jpeg, WritesBaselineWithTheTablesOfTheQuality) {
  auto image = image_of(16, 16, bmf_24BGR, smooth);
  struct Row {
    int32_t quality;
    uint8_t first_luminance;  // 16 scaled by the quality, limited to 255
  } rows[] = {{1, 255}, {50, 16}, {85, 5}, {95, 2}, {100, 1}};
  for (const Row& row : rows) {
    const Bytes file = save(*image, row.quality);
    ASSERT_GT(file.size(), 20u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
    EXPECT_EQ(Bytes(file.begin() + 6, file.begin() + 11), (Bytes{'J', 'F', 'I', 'F', 0})) << row.quality;
    EXPECT_NE(find_marker(file, 0xC0), std::string::npos) << "sequential baseline frame";
    EXPECT_EQ(find_marker(file, 0xC2), std::string::npos);
    const size_t dqt = find_marker(file, 0xDB);
    ASSERT_NE(dqt, std::string::npos);
    EXPECT_EQ(file[dqt + 4] >> 4, 0) << "8-bit table at quality " << row.quality;
    EXPECT_EQ(file[dqt + 5], row.first_luminance) << row.quality;
  }
}

// ---- grey and CMYK ----

TEST(Jpeg, GreyPicturesReadWithTheGreyPalette) {
  const rPlainJpeg plain = plain_of(19, 11, 1, [](int x, int y, int) { return uint8_t(x * 12 + y * 3); });
  const Bytes file = library_write(plain, 90, false);
  const rPlainJpeg decoded = library_read(file);
  ASSERT_EQ(decoded.components, 1);
  cImageJPEG reader;
  ASSERT_TRUE(open_bytes(reader, file)) << last_message(reader);
  cBitmap* bitmap = reader.Bitmap(0);
  EXPECT_EQ(bitmap->PixelGeometry()->pixel_format, px24BGR);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 19; ++x) {
      const uint8_t level = decoded.samples[size_t(y * 19 + x)];
      ASSERT_EQ(bitmap->GetPixel(x, y), color_rgb(level, level, level)) << x << "," << y;
    }
  }
  const cPalette* palette = bitmap->Palette();
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(palette->Count(), 256);
  for (int i = 0; i < 256; ++i) {
    const rPaletteEntry* entry = palette->Entry(i + 1);
    ASSERT_EQ(entry->red, i);
    ASSERT_EQ(entry->green, i);
    ASSERT_EQ(entry->blue, i);
    ASSERT_EQ(entry->reserved, 0);
  }
}

TEST(Jpeg, CmykPicturesAreRefused) {
  const rPlainJpeg plain = plain_of(8, 8, 4, [](int x, int y, int c) { return uint8_t(x * 20 + y * 5 + c * 40); });
  const Bytes file = library_write(plain, 90, false);
  ASSERT_FALSE(file.empty());
  cImageJPEG reader;
  EXPECT_FALSE(open_bytes(reader, file));
  EXPECT_EQ(reader.LastErrorCode(), errJPEGError);
  EXPECT_EQ(reader.Log()->LastRecord()->provider, &jpeg_error_string);
  EXPECT_EQ(last_message(reader), library_tag("Unsupported color conversion request", JERR_CONVERSION_NOTIMPL));
  EXPECT_FALSE(reader.IsOpened()) << "refused before a bitmap is made";
}

// ---- damaged input ----

TEST(Jpeg, DamagedFilesGiveTheLibrarysCodes) {
  auto image = image_of(40, 40, bmf_24BGR, noisy);
  const Bytes good = save(*image, 90);
  const size_t scan = find_marker(good, 0xDA);
  ASSERT_NE(scan, std::string::npos);

  // An empty flow, and a flow that is not a JPEG at all.
  cImageJPEG empty;
  EXPECT_FALSE(open_bytes(empty, {}));
  EXPECT_EQ(empty.LastErrorCode(), errJPEGError);
  EXPECT_EQ(last_message(empty), library_tag("Empty input file", JERR_INPUT_EMPTY));
  cImageJPEG png;
  EXPECT_FALSE(open_bytes(png, {0x89, 'P', 'N', 'G', 13, 10, 26, 10}));
  EXPECT_EQ(last_message(png), library_tag("Not a JPEG file: starts with 0x89 0x50", JERR_NO_SOI));

  // Cut inside the entropy-coded data: the rest is made up and the reader warns.
  cImageJPEG cut;
  const Bytes half(good.begin(), good.begin() + long(scan + (good.size() - scan) / 2));
  EXPECT_TRUE(open_bytes(cut, half)) << last_message(cut);
  EXPECT_TRUE(log_holds(cut, "{Warning:Premature end of JPEG file(MsgLevel:-1)}"));
  EXPECT_EQ(cut.Bitmap(0)->Height(), 40);

  // Cut anywhere, or damaged anywhere: never a crash, and a refusal is the library's 299.
  for (size_t length = 0; length < good.size(); length += 7) {
    cImageJPEG reader;
    if (!open_bytes(reader, Bytes(good.begin(), good.begin() + long(length)))) {
      EXPECT_EQ(reader.LastErrorCode(), errJPEGError) << "cut at " << length;
      EXPECT_NE(last_message(reader).find("(Code:"), std::string::npos) << last_message(reader);
    }
  }
  for (size_t at = 2; at < good.size(); at += 5) {
    Bytes damaged = good;
    damaged[at] ^= 0x5A;
    cImageJPEG reader;
    if (!open_bytes(reader, damaged)) {
      const int32_t code = reader.LastErrorCode();
      EXPECT_TRUE(code == errJPEGError || code == errNEnoughMem) << "damage at " << at << ": " << last_message(reader);
    }
  }
}

TEST(Jpeg, SizesAreWeighedBeforeMemoryIsTaken) {
  auto image = image_of(30, 20, bmf_24BGR, smooth);
  const Bytes file = save(*image);
  struct Row {
    int64_t max_pixels;
    bool opens;
  } rows[] = {{599, false}, {600, true}};
  for (const Row& row : rows) {
    cImageJPEG reader;
    reader.SetMaxPixels(row.max_pixels);
    EXPECT_EQ(open_bytes(reader, file), row.opens) << row.max_pixels;
    EXPECT_EQ(reader.IsOpened(), row.opens);
    if (!row.opens) {
      EXPECT_EQ(reader.LastErrorCode(), errNEnoughMem);
      EXPECT_EQ(last_message(reader), "{width*height>MaxPixels}");
    }
  }

  // A header that claims 65000 x 65000 pixels (12 GB of bitmap) is refused at once.
  Bytes huge = file;
  const size_t frame = find_marker(huge, 0xC0);
  ASSERT_NE(frame, std::string::npos);
  for (size_t at : {frame + 5, frame + 7}) {
    huge[at] = 65000 >> 8;
    huge[at + 1] = 65000 & 0xFF;
  }
  cImageJPEG reader;
  EXPECT_EQ(reader.MaxPixels(), cImageJPEG::cnDefaultMaxPixels);
  EXPECT_FALSE(open_bytes(reader, huge));
  EXPECT_EQ(reader.LastErrorCode(), errNEnoughMem);
  EXPECT_FALSE(reader.IsOpened());
}

// A stream of a thousand scans and more is stopped, and the flood of warnings its
// repeated scans raise is not all recorded.
TEST(Jpeg, EndlessScansAreStopped) {
  const rPlainJpeg plain = plain_of(16, 16, 1, [](int x, int y, int) { return uint8_t(x * y); });
  const Bytes progressive = library_write(plain, 80, true);
  // The last scan: from its SOS marker to the EOI marker.
  size_t last = std::string::npos;
  for (size_t at = find_marker(progressive, 0xDA); at != std::string::npos; at = find_marker(progressive, 0xDA, at + 2)) {
    last = at;
  }
  ASSERT_NE(last, std::string::npos);
  const Bytes scan(progressive.begin() + long(last), progressive.end() - 2);

  cImageJPEG few;
  ASSERT_TRUE(open_bytes(few, progressive)) << last_message(few);

  Bytes many(progressive.begin(), progressive.end() - 2);
  for (int i = 0; i < cJPEGCoder::cnScanLimit; ++i) many.insert(many.end(), scan.begin(), scan.end());
  many.push_back(0xFF);
  many.push_back(0xD9);
  cImageJPEG reader;
  EXPECT_FALSE(open_bytes(reader, many));
  EXPECT_EQ(reader.LastErrorCode(), errJPEGError);
  EXPECT_EQ(last_message(reader), "{input_scan_number>" + std::to_string(cJPEGCoder::cnScanLimit) + "}");
  EXPECT_LE(reader.Log()->Count(), cJPEGCoder::cnMessageLimit + 1);
}

// ---- progress and cancel ----

TEST(Jpeg, ProgressIsReportedToTheEnd) {
  auto image = image_of(16, 8, bmf_24RGB, smooth);
  std::vector<double> reported;
  auto record = [&](cImage* codec, double percent) {
    EXPECT_NE(codec, nullptr);
    reported.push_back(percent);
    return true;
  };
  const std::vector<double> rows = {0.0, 12.5, 25.0, 37.5, 50.0, 62.5, 75.0, 87.5, 100.0};

  cImageJPEG writer(0, 85, record);
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  ASSERT_TRUE(writer.SaveFrom(&flow, image.get()));
  EXPECT_EQ(reported, rows);

  reported.clear();
  cImageJPEG reader(0, 85, record);
  ASSERT_TRUE(flow.Seek(0));
  ASSERT_TRUE(reader.Open(&flow));
  EXPECT_EQ(reported, rows);

  // A clone reports to the same callback.
  reported.clear();
  std::unique_ptr<cImage> clone(writer.Clone(false, nullptr));
  ASSERT_NE(clone, nullptr);
  cMemoryFlow other;
  ASSERT_TRUE(other.Open());
  ASSERT_TRUE(clone->SaveFrom(&other, image.get()));
  EXPECT_EQ(reported, rows);
  EXPECT_EQ(flow_bytes(other), flow_bytes(flow));
}

TEST(Jpeg, CancelStopsTheCodecWith297) {
  auto small = image_of(16, 16, bmf_24BGR, smooth);
  auto large = image_of(512, 512, bmf_24BGR, noisy);
  const Bytes file = save(*large, 95);
  // Whole blocks are written before the stop half way.
  ASSERT_GT(file.size(), size_t(3 * cJPEGWriter::cnBlockSize));

  struct Row {
    double stop_at;  // the first percentage answered with false
  } rows[] = {{0.0}, {50.0}};
  for (const Row& row : rows) {
    auto stop = [&](cImage*, double percent) { return percent < row.stop_at; };

    // Writing: nothing of an unfinished block reaches the flow, so a stop at the first
    // report leaves it untouched.
    cImageJPEG writer(0, 95, stop);
    cMemoryFlow target;
    ASSERT_TRUE(target.Open());
    EXPECT_FALSE(writer.SaveFrom(&target, large.get()));
    EXPECT_EQ(writer.LastErrorCode(), errProgressBreak);
    EXPECT_EQ(last_message(writer), "{cImageJPEG.SaveFrom}");
    EXPECT_EQ(target.Size() % cJPEGWriter::cnBlockSize, 0) << row.stop_at;
    EXPECT_LT(target.Size(), int64_t(file.size()));
    EXPECT_EQ(target.Size() > 0, row.stop_at > 0.0) << row.stop_at;

    // Reading: the image keeps the bitmap it made.
    cImageJPEG reader(0, 85, stop);
    EXPECT_FALSE(open_bytes(reader, file));
    EXPECT_EQ(reader.LastErrorCode(), errProgressBreak);
    EXPECT_EQ(last_message(reader), "{cImageJPEG.Open}");
    EXPECT_TRUE(reader.IsOpened());
    EXPECT_EQ(reader.Bitmap(0)->Width(), 512);
  }

  // A multi-scan stream is read whole before its first row: a stop there is not put off
  // until the rows.
  const rPlainJpeg plain = plain_of(64, 64, 3, [](int x, int y, int c) { return uint8_t(x * y + c); });
  const Bytes progressive = library_write(plain, 90, true);
  int calls = 0;
  cImageJPEG early(0, 85, [&](cImage*, double) { return ++calls < 2; });
  EXPECT_FALSE(open_bytes(early, progressive));
  EXPECT_EQ(last_message(early), "{cImageJPEG.Open}");
  EXPECT_EQ(calls, 2);

  // An error raised by the callback itself comes back as it was raised.
  cImageJPEG failing(0, 85, [](cImage*, double percent) -> bool {
    if (percent > 10) raise_error(errCallbackCall, "{callback}");
    return true;
  });
  EXPECT_FALSE(open_bytes(failing, file));
  EXPECT_EQ(failing.LastErrorCode(), errCallbackCall);
  EXPECT_EQ(last_message(failing), "{callback}");
  cMemoryFlow target;
  ASSERT_TRUE(target.Open());
  EXPECT_FALSE(failing.SaveFrom(&target, small.get()));
  EXPECT_EQ(last_message(failing), "{callback}");
}

// A decode stopped or failed part way leaves each row either as the whole decode gives it or
// as the background (black), the undecoded ones below the decoded: never the memory the
// bitmap came in, however it was used before. A file whose data ends early is read to its
// end: the decoder itself gives the rows past its data, the grey of blocks without data.
TEST(Jpeg, RowsADecodeDidNotReachAreTheBackground) {
  auto large = image_of(256, 256, bmf_24BGR, noisy);
  const Bytes file = save(*large, 95);
  const size_t scan = find_marker(file, 0xDA);
  ASSERT_NE(scan, std::string::npos);
  cImageJPEG whole;
  ASSERT_TRUE(open_bytes(whole, file));
  cBitmap& full = *whole.Bitmap(0);
  const size_t row_bytes = size_t(full.Width()) * 3;

  struct Case {
    const char* name;
    double stop_at;   // the first percentage the progress answers with false
    bool raise;       // the progress raises an error instead
    size_t cut;       // the file cut to this many bytes; 0: the whole file
    bool some_rows;   // rows decoded before the stop
    uint8_t rest;     // the level of the rows below the decoded ones
    int32_t between;  // rows between the two that are neither: where the data ends
  };
  const Case cases[] = {
      {"stopped before the first row", 0.0, false, 0, false, 0, 0},
      {"stopped half way", 50.0, false, 0, true, 0, 0},
      {"an error raised a third of the way", 30.0, true, 0, true, 0, 0},
      // The MCU row the data ends in, and a row on either side that its colour blends into.
      {"cut half way through its data", 101.0, false, scan + (file.size() - scan) / 2, true, 128, 16 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Memory of the bitmap's size, used and freed just before: what a fresh one may get.
    for (int i = 0; i < 4; ++i) {
      uint8_t* used = nullptr;
      ASSERT_TRUE(mem_alloc(used, full.DataSize()));
      std::memset(used, 0xA5, size_t(full.DataSize()));
      mem_free(used);
    }
    cImageJPEG reader(0, 85, [&](cImage*, double percent) -> bool {
      if (c.raise && percent >= c.stop_at) raise_error(errCallbackCall, "{callback}");
      return percent < c.stop_at;
    });
    const Bytes input = c.cut > 0 ? Bytes(file.begin(), file.begin() + long(c.cut)) : file;
    EXPECT_EQ(open_bytes(reader, input), c.cut > 0) << last_message(reader);
    ASSERT_TRUE(reader.IsOpened());
    cBitmap& part = *reader.Bitmap(0);
    const std::vector<uint8_t> rest(row_bytes, c.rest);
    int32_t decoded = 0, between = 0, below = 0;
    for (int32_t y = 0; y < part.Height(); ++y) {
      const bool as_whole = std::memcmp(part.ScanLine(y), full.ScanLine(y), row_bytes) == 0;
      const bool as_rest = std::memcmp(part.ScanLine(y), rest.data(), row_bytes) == 0;
      if (as_whole && !as_rest) {
        ASSERT_EQ(decoded, y) << "a decoded row below an undecoded one";
        decoded = y + 1;
      } else if (as_rest) {
        ++below;
      } else {
        ASSERT_EQ(below, 0) << "row " << y << " is neither the decode's nor the rest's";
        ++between;
      }
    }
    EXPECT_LE(between, c.between);
    EXPECT_EQ(decoded > 0, c.some_rows);
    EXPECT_GT(below, 0);
  }
}

// ---- flows ----

TEST(Jpeg, WritesAndReadsThroughFileAndMemoryFlows) {
  auto image = image_of(33, 17, bmf_32BGRA, smooth);
  const Bytes expected = save(*image);

  zef_test::TempDir dir;
  const std::string path = dir / "picture.jpg";
  {
    cFileFlow file(path, cnFileModeReadWrite);
    ASSERT_TRUE(file.Rewrite());
    cImageJPEG writer;
    ASSERT_TRUE(writer.SaveFrom(&file, image.get())) << last_message(writer);
    EXPECT_EQ(flow_bytes(file), expected);
  }
  cFileFlow file(path, cnFileModeRead);
  ASSERT_TRUE(file.Open());
  cImageJPEG from_file;
  ASSERT_TRUE(from_file.Open(&file)) << last_message(from_file);

  // At the flow's position, after bytes that are not the picture's.
  cMemoryFlow memory;
  ASSERT_TRUE(memory.Open());
  const uint8_t lead[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(memory.Write(lead, 10));
  cImageJPEG writer;
  ASSERT_TRUE(writer.SaveFrom(&memory, image.get()));
  const Bytes written = flow_bytes(memory);
  EXPECT_EQ(Bytes(written.begin() + 10, written.end()), expected);
  ASSERT_TRUE(memory.Seek(10));
  cImageJPEG from_memory;
  ASSERT_TRUE(from_memory.Open(&memory)) << last_message(from_memory);

  for (int32_t y = 0; y < 17; ++y) {
    for (int32_t x = 0; x < 33; ++x) {
      ASSERT_EQ(from_file.Bitmap(0)->GetPixel(x, y), from_memory.Bitmap(0)->GetPixel(x, y));
    }
  }
}

TEST(Jpeg, FailedWritesAreTheLibrarysWriteError) {
  auto small = image_of(8, 8, bmf_24BGR, smooth);      // one block, written at the end
  auto large = image_of(512, 512, bmf_24BGR, noisy);  // full blocks written on the way
  ASSERT_GT(save(*large).size(), size_t(2 * cJPEGWriter::cnBlockSize));
  constexpr int64_t block = cJPEGWriter::cnBlockSize;
  const std::string tag = library_tag("Output file write error --- out of disk space?", JERR_FILE_WRITE);
  struct Row {
    const char* what;
    cImage* image;
    int64_t fail_after;
    size_t written;  // what reached the flow
  } rows[] = {
      {"small, at once", small.get(), 0, 0},
      {"small, the last block", small.get(), 300, 0},
      {"large, at once", large.get(), 0, 0},
      {"large, the first block", large.get(), block - 1, 0},
      {"large, the second block", large.get(), block + 1000, size_t(block)},
      {"large, the third block", large.get(), 2 * block + 1, size_t(2 * block)},
  };
  for (const Row& row : rows) {
    zef_test::VectorFlow flow;
    flow.fail_after = row.fail_after;
    cImageJPEG writer;
    EXPECT_FALSE(writer.SaveFrom(&flow, row.image)) << row.what;
    EXPECT_EQ(writer.LastErrorCode(), errJPEGError) << row.what;
    EXPECT_EQ(last_message(writer), tag) << row.what;
    EXPECT_EQ(flow.bytes.size(), row.written) << row.what;
  }
}

// ---- the coders on their own: what the JNG codec builds on ----

TEST(JpegCoder, ReadsFromMemoryAndFromARangeOfAFlow) {
  auto first = image_of(12, 10, bmf_24BGR, smooth);
  auto second = image_of(7, 5, bmf_24BGR, noisy);
  const Bytes a = save(*first), b = save(*second);

  // From a memory block.
  cException owner;
  cJPEGReader memory(&owner, jpeg_memory_read(a.data(), int64_t(a.size())));
  memory.ReadHeader(0);
  EXPECT_EQ(memory.Width(), 12);
  EXPECT_EQ(memory.Height(), 10);
  EXPECT_EQ(memory.Components(), 3);
  BitmapPtr bitmap(new cBitmap(12, 10, bmf_32RGBA));
  ASSERT_TRUE(bitmap->Allocate(0, 0));
  bitmap->Clear(color_rgba(1, 2, 3, 77), 255, nullptr, 0);
  bitmap->SetAlpha(0, 0, 77);
  memory.Decode(*bitmap, nullptr, nullptr);
  cImageJPEG whole;
  ASSERT_TRUE(open_bytes(whole, a));
  EXPECT_EQ(bitmap->GetPixel(5, 5), whole.Bitmap(0)->GetPixel(5, 5));
  EXPECT_EQ(bitmap->GetAlpha(0, 0), 77) << "alpha is left as it was";

  // Two streams back to back: each reader stays inside its range.
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  ASSERT_TRUE(flow.Write(a.data(), int32_t(a.size())));
  ASSERT_TRUE(flow.Write(b.data(), int32_t(b.size())));
  ASSERT_TRUE(flow.Seek(0));
  cJPEGReader range_a(&owner, jpeg_flow_read(&flow, int64_t(a.size())));
  range_a.ReadHeader(0);
  EXPECT_EQ(range_a.Width(), 12);
  EXPECT_EQ(flow.Curr(), int64_t(a.size()));
  cJPEGReader range_b(&owner, jpeg_flow_read(&flow, int64_t(b.size())));
  range_b.ReadHeader(0);
  EXPECT_EQ(range_b.Width(), 7);
  EXPECT_EQ(range_b.Height(), 5);

  // A range that ends inside the entropy-coded data ends the stream early.
  const size_t scan = find_marker(a, 0xDA);
  ASSERT_NE(scan, std::string::npos);
  const int64_t range = int64_t(scan + 14 + (a.size() - scan - 14) / 2);
  ASSERT_TRUE(flow.Seek(0));
  cException cut_owner;
  cJPEGReader cut(&cut_owner, jpeg_flow_read(&flow, range));
  cut.ReadHeader(0);
  BitmapPtr target(new cBitmap(12, 10, bmf_24BGR));
  ASSERT_TRUE(target->Allocate(0, 0));
  cut.Decode(*target, nullptr, nullptr);
  EXPECT_EQ(flow.Curr(), range);
  EXPECT_TRUE(log_holds(cut_owner, "{Warning:Premature end of JPEG file(MsgLevel:-1)}"));
}

TEST(JpegCoder, GreyLevelsAreMappedThroughTheCallersTable) {
  const rPlainJpeg plain = plain_of(9, 6, 1, [](int x, int y, int) { return uint8_t(x * 25 + y); });
  const Bytes file = library_write(plain, 95, false);
  const rPlainJpeg decoded = library_read(file);
  uint8_t inverse[256];
  for (int i = 0; i < 256; ++i) inverse[i] = uint8_t(255 - i);
  cException owner;
  cJPEGReader reader(&owner, jpeg_memory_read(file.data(), int64_t(file.size())));
  reader.ReadHeader(0);
  EXPECT_EQ(reader.Components(), 1);
  BitmapPtr bitmap(new cBitmap(9, 6, bmf_32BGRA));
  ASSERT_TRUE(bitmap->Allocate(0, 0));
  std::vector<int64_t> rows;
  reader.Decode(*bitmap, inverse, [&](int64_t done, int64_t total) {
    EXPECT_EQ(total, 6);
    rows.push_back(done);
  });
  EXPECT_EQ(rows, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6}));
  const uint8_t level = uint8_t(255 - decoded.samples[2 * 9 + 4]);
  EXPECT_EQ(bitmap->GetPixel(4, 2), color_rgb(level, level, level));
  ASSERT_NE(bitmap->Palette(), nullptr);
  EXPECT_EQ(bitmap->Palette()->Entry(1)->red, 255);
  EXPECT_EQ(bitmap->Palette()->Entry(256)->blue, 0);
}

// Errors raised by the caller's byte source, byte sink or row hook pass through the
// library untouched.
TEST(JpegCoder, ErrorsOfTheCallersFunctionsComeBackAsRaised) {
  // Larger than the reader's buffer, so that it reads a second time.
  auto image = image_of(320, 320, bmf_24BGR, noisy);
  const Bytes file = save(*image, 95);
  ASSERT_GT(file.size(), 65536u);
  cException owner;

  int32_t calls = 0;
  cJPEGReader reader(&owner, [&](uint8_t* buffer, int32_t size) -> int32_t {
    if (++calls == 2) raise_error(errZEFCall, "{JDAT.Read}");
    const int32_t n = std::min<int32_t>(size, int32_t(file.size()));
    std::copy(file.begin(), file.begin() + n, buffer);
    return n;
  });
  BitmapPtr bitmap(new cBitmap(320, 320, bmf_24BGR));
  ASSERT_TRUE(bitmap->Allocate(0, 0));
  try {
    reader.ReadHeader(0);
    reader.Decode(*bitmap, nullptr, nullptr);
    ADD_FAILURE() << "the source's error was lost";
  } catch (const exError& e) {
    EXPECT_EQ(e.Code(), errZEFCall);
    EXPECT_EQ(e.Message(), "{JDAT.Read}");
  }

  cJPEGWriter writer(&owner, [](const uint8_t*, int32_t) -> bool { raise_error(errZEFCall, "{FlushOut}"); });
  try {
    writer.Encode(*image->Bitmap(0), 85, nullptr);
    ADD_FAILURE() << "the sink's error was lost";
  } catch (const exError& e) {
    EXPECT_EQ(e.Message(), "{FlushOut}");
  }

  Bytes out;
  cJPEGWriter stopped(&owner, [&](const uint8_t* data, int32_t size) {
    out.insert(out.end(), data, data + size);
    return true;
  });
  try {
    stopped.Encode(*image->Bitmap(0), 85, [](int64_t done, int64_t) {
      if (done == 3) raise_error(errProgressBreak, "{cJNG_JDAT.SaveChunk}");
    });
    ADD_FAILURE() << "the hook's error was lost";
  } catch (const exError& e) {
    EXPECT_EQ(e.Code(), errProgressBreak);
  }
  EXPECT_TRUE(out.empty());
}

// ---- read in place and rows at once: what the buffered read row by row gives ----

// What an Open left: its answer, its log and the bitmap it made, byte for byte.
struct rOpened {
  bool opened = false;
  std::string log;
  int32_t width = 0, height = 0, format = 0;
  Bytes rows;
  Bytes palette;
};

rOpened opened_by(cImageJPEG& codec, cFlow& flow) {
  rOpened o;
  o.opened = codec.Open(&flow);
  o.log = zef_test::log_text(codec);
  cBitmap* bitmap = codec.IsOpened() ? codec.Bitmap(0) : nullptr;
  if (!bitmap) return o;
  o.width = bitmap->Width();
  o.height = bitmap->Height();
  o.format = bitmap->PixelGeometry()->pixel_format;
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    const uint8_t* row = bitmap->ScanLine(y);
    o.rows.insert(o.rows.end(), row, row + size_t(bitmap->Width()) * 3);
  }
  if (const cPalette* palette = bitmap->Palette()) {
    for (int32_t i = 1; i <= palette->Count(); ++i) {
      const rPaletteEntry* e = palette->Entry(i);
      o.palette.insert(o.palette.end(), {e->red, e->green, e->blue, e->reserved});
    }
  }
  return o;
}

void expect_same(const rOpened& got, const rOpened& expected, const char* way) {
  SCOPED_TRACE(way);
  EXPECT_EQ(got.opened, expected.opened);
  EXPECT_EQ(got.log, expected.log);
  EXPECT_EQ(got.width, expected.width);
  EXPECT_EQ(got.height, expected.height);
  EXPECT_EQ(got.format, expected.format);
  EXPECT_TRUE(got.rows == expected.rows) << "the decoded rows differ";
  EXPECT_EQ(got.palette, expected.palette);
}

// A memory flow opened on the bytes.
struct rBlockFlow {
  explicit rBlockFlow(const Bytes& bytes) : flow(cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()))) {
    EXPECT_TRUE(flow.Open());
  }
  cMemoryFlow flow;
};

// A memory flow opened on the bytes before split, with the rest appended: two blocks that
// are not one run of memory.
struct rSplitFlow {
  rSplitFlow(const Bytes& bytes, size_t split)
      : flow(cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(std::min(split, bytes.size())))) {
    EXPECT_TRUE(split > 0 ? flow.Open() : flow.Rewrite());
    EXPECT_TRUE(flow.Seek(flow.Size()));
    if (split < bytes.size()) EXPECT_TRUE(flow.Write(bytes.data() + split, int32_t(bytes.size() - split)));
    EXPECT_TRUE(flow.Seek(0));
  }
  cMemoryFlow flow;
};

// Every way Open reads a file: in place from a memory flow (from its start and from a
// position after other bytes) and through the reader's buffer (any other flow, a memory
// flow in two blocks), each with rows asked of the library several at a time (no progress
// callback) and one at a time (a callback). All give what the buffered read row by row
// gives: the answer, the log, every byte of the bitmap.
TEST(Jpeg, ReadInPlaceAndRowsAtOnceAreTheBufferedReadRowByRow) {
  const auto colour = [](int w, int h, uint32_t (*f)(int32_t, int32_t)) {
    return plain_of(w, h, 3, [f](int x, int y, int c) {
      uint8_t rgb[3];
      color_split_rgb(f(x, y), rgb[0], rgb[1], rgb[2]);
      return rgb[c];
    });
  };
  const auto grey = [](int w, int h) {
    return plain_of(w, h, 1, [](int x, int y, int) { return uint8_t(x * 7 + y * 13); });
  };
  const Bytes large = library_write(colour(641, 479, noisy), 95, false);
  ASSERT_GT(large.size(), size_t(3 * 65536)) << "the buffered read refills several times";
  const Bytes restarts = library_write(colour(61, 47, noisy), 90, false, 1);
  ASSERT_NE(find_marker(restarts, 0xD0), std::string::npos);
  const size_t scan = find_marker(large, 0xDA);
  ASSERT_NE(scan, std::string::npos);
  Bytes damaged = large;
  damaged[scan + (large.size() - scan) / 3] ^= 0x5A;

  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"one pixel", library_write(colour(1, 1, smooth), 85, false)},
      {"7 x 5", library_write(colour(7, 5, noisy), 85, false)},
      {"17 x 9", library_write(colour(17, 9, smooth), 85, false)},
      {"16 x 16", library_write(colour(16, 16, noisy), 85, false)},
      {"one row of 37", library_write(colour(37, 1, noisy), 85, false)},
      {"one column of 37", library_write(colour(1, 37, noisy), 85, false)},
      {"641 x 479, past the buffer", large},
      {"grey 19 x 11", library_write(grey(19, 11), 90, false)},
      {"progressive 37 x 23", library_write(colour(37, 23, noisy), 90, true)},
      {"progressive grey 23 x 37", library_write(grey(23, 37), 90, true)},
      {"restart markers", restarts},
      {"cut half way through its data", Bytes(large.begin(), large.begin() + long(scan + (large.size() - scan) / 2))},
      {"cut in the header", Bytes(large.begin(), large.begin() + long(scan / 2))},
      {"a byte of its data damaged", damaged},
      {"CMYK", library_write(plain_of(9, 7, 4, [](int x, int y, int c) { return uint8_t(x * 20 + y * 5 + c * 40); }),
                             90, false)},
      {"empty", {}},
      {"not a JPEG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}},
  };
  const auto watch = [](cImage*, double) { return true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zef_test::VectorFlow vector;
    vector.bytes = c.file;
    cImageJPEG reference(0, 85, watch);
    const rOpened expected = opened_by(reference, vector);

    for (bool watched : {false, true}) {
      SCOPED_TRACE(watched ? "row by row" : "rows at once");
      rBlockFlow block(c.file);
      EXPECT_NE(jpeg_flow_view(&block.flow), nullptr);
      cImageJPEG in_place(0, 85, watched ? tImageProgress(watch) : nullptr);
      expect_same(opened_by(in_place, block.flow), expected, "in place");
      if (expected.opened) EXPECT_EQ(block.flow.Curr(), int64_t(c.file.size())) << "the flow stands after the file";

      Bytes led = {1, 2, 3, 4, 5, 6, 7};
      led.insert(led.end(), c.file.begin(), c.file.end());
      rBlockFlow after(led);
      ASSERT_TRUE(after.flow.Seek(7));
      cImageJPEG from_position(0, 85, watched ? tImageProgress(watch) : nullptr);
      expect_same(opened_by(from_position, after.flow), expected, "in place from a position");

      zef_test::VectorFlow other;
      other.bytes = c.file;
      cImageJPEG buffered(0, 85, watched ? tImageProgress(watch) : nullptr);
      expect_same(opened_by(buffered, other), expected, "buffered");

      rSplitFlow split(c.file, c.file.size() / 2);
      if (c.file.size() > 1) EXPECT_EQ(jpeg_flow_view(&split.flow), nullptr) << "two runs of memory";
      cImageJPEG split_read(0, 85, watched ? tImageProgress(watch) : nullptr);
      expect_same(opened_by(split_read, split.flow), expected, "memory flow in two blocks");
    }
  }
  zef_test::VectorFlow not_memory;
  EXPECT_EQ(jpeg_flow_view(&not_memory), nullptr);
}

// A decode that fails with rows asked several at a time: the rows it counts as done are
// the whole decode's.
TEST(JpegCoder, RowsDoneAreTheWholeDecodesAfterAFailure) {
  constexpr int32_t side = 512;
  auto image = image_of(side, side, bmf_24BGR, noisy);
  const Bytes file = save(*image, 95);
  ASSERT_GT(file.size(), size_t(3 * 65536));
  cImageJPEG whole;
  ASSERT_TRUE(open_bytes(whole, file));
  const size_t row_bytes = side * 3;
  for (int failing_call : {2, 3, 4}) {
    SCOPED_TRACE(failing_call);
    cException owner;
    int calls = 0;
    tJPEGRead inner = jpeg_memory_read(file.data(), int64_t(file.size()));
    cJPEGReader reader(&owner, [&](uint8_t* buffer, int32_t size) -> int32_t {
      if (++calls == failing_call) raise_error(errZEFCall, "{JDAT.Read}");
      return inner(buffer, size);
    });
    reader.ReadHeader(0);
    BitmapPtr bitmap(new cBitmap(side, side, bmf_24BGR));
    ASSERT_TRUE(bitmap->Allocate(0, 0));
    EXPECT_THROW(reader.Decode(*bitmap, nullptr, nullptr), exError);
    const int32_t done = reader.RowsDone();
    EXPECT_GT(done, 0);
    EXPECT_LT(done, side);
    for (int32_t y = 0; y < done; ++y) {
      ASSERT_EQ(std::memcmp(bitmap->ScanLine(y), whole.Bitmap(0)->ScanLine(y), row_bytes), 0) << "row " << y;
    }
  }
  cException owner;
  cJPEGReader reader(&owner, jpeg_memory_view(file.data(), int64_t(file.size())));
  reader.ReadHeader(0);
  BitmapPtr bitmap(new cBitmap(side, side, bmf_24BGR));
  ASSERT_TRUE(bitmap->Allocate(0, 0));
  reader.Decode(*bitmap, nullptr, nullptr);
  EXPECT_EQ(reader.RowsDone(), side);
}

// Rows given to the library several at a time (no hook) make the bytes that rows given
// one at a time make, for every size and layout the library reads as it lies.
TEST(JpegCoder, RowsAtOnceWriteTheBytesOfRowByRow) {
  struct Size {
    int32_t width, height;
  } sizes[] = {{1, 1}, {37, 1}, {1, 37}, {7, 5}, {15, 17}, {16, 16}, {333, 257}};
  for (const Size& size : sizes) {
    for (int32_t selector : {bmf_24RGB, bmf_24BGR, bmf_32RGBA, bmf_32BGRA, bmf_32ARGB, bmf_32ABGR}) {
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", selector " +
                   std::to_string(selector));
      BitmapPtr bitmap = bitmap_of(size.width, size.height, selector, noisy);
      const auto encode = [&](const tJPEGRowHook& hook) {
        Bytes out;
        cException owner;
        cJPEGWriter writer(&owner, [&](const uint8_t* data, int32_t count) {
          out.insert(out.end(), data, data + count);
          return true;
        });
        writer.Encode(*bitmap, 85, hook);
        return out;
      };
      const Bytes one_by_one = encode([](int64_t, int64_t) {});
      ASSERT_FALSE(one_by_one.empty());
      EXPECT_TRUE(encode(nullptr) == one_by_one);
    }
  }
}

// ---- settings, contract and provider ----

TEST(Jpeg, DctMethodsOfTheOption) {
  auto image = image_of(24, 24, bmf_24BGR, smooth);
  const Bytes file = save(*image, 90);
  cImageJPEG accurate(0);
  ASSERT_TRUE(open_bytes(accurate, file));
  for (uint8_t option : {1, 2}) {
    cImageJPEG reader(option);
    ASSERT_TRUE(open_bytes(reader, file)) << int(option);
    uint8_t a[3], b[3];
    color_split_rgb(accurate.Bitmap(0)->GetPixel(11, 7), a[0], a[1], a[2]);
    color_split_rgb(reader.Bitmap(0)->GetPixel(11, 7), b[0], b[1], b[2]);
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(a[c] - b[c]), 4) << int(option);
  }
  cImageJPEG unknown(9);
  EXPECT_FALSE(open_bytes(unknown, file));
  EXPECT_EQ(unknown.LastErrorCode(), errJPEGError);
}

TEST(Jpeg, ContractChecksAndClone) {
  auto image = image_of(4, 4, bmf_24BGR, smooth);
  const Bytes file = save(*image);
  cMemoryFlow closed;
  cImageJPEG codec(1, 95);
  EXPECT_FALSE(codec.Open(nullptr));
  EXPECT_EQ(codec.LastErrorCode(), errPreCondition);
  EXPECT_EQ(last_message(codec), "{flow=NIL}");
  EXPECT_FALSE(codec.Open(&closed));
  EXPECT_EQ(last_message(codec), "{not flow.IsOpened}");
  ASSERT_TRUE(open_bytes(codec, file));
  EXPECT_FALSE(open_bytes(codec, file));
  EXPECT_EQ(codec.LastErrorCode(), errInvariant);
  EXPECT_EQ(last_message(codec), "{IsOpened}");

  cImage empty(0, 0, 0);
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  EXPECT_FALSE(codec.SaveFrom(&flow, &empty));
  EXPECT_EQ(last_message(codec), "{not from.IsOpened}");
  EXPECT_FALSE(codec.SaveFrom(&flow, nullptr));
  EXPECT_EQ(last_message(codec), "{from=NIL}");

  codec.SetMaxPixels(1234);
  std::unique_ptr<cImage> clone(codec.Clone(false, nullptr));
  ASSERT_NE(clone, nullptr);
  ASSERT_TRUE(clone->Identify(cImageJPEG::TypeId()));
  auto* copy = static_cast<cImageJPEG*>(clone.get());
  EXPECT_EQ(copy->Option(), 1);
  EXPECT_EQ(copy->Quality(), 95);
  EXPECT_EQ(copy->MaxPixels(), 1234);
  EXPECT_EQ(copy->Bitmap(0), codec.Bitmap(0)) << "a shallow clone shares the bitmap";

  const auto text = jpeg_error_string(errJPEGError);
  EXPECT_TRUE(text->valid);
  EXPECT_EQ(text->name, "errJPEGError");
  EXPECT_EQ(text->message, "JPEGLib processing failure.");
  EXPECT_EQ(jpeg_error_string(errProgressBreak)->name, "errProgressBreak");
}

}  // namespace
