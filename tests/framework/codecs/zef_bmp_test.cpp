/*
 * Saves small generated pictures through the BMP writer into in-memory flows and compares the
 * bytes, progress calls and log records with values worked out by hand. The byte layout comes
 * first, followed by a read-back with a Python script, and later tests stop the writer through its
 * callback or through flows that refuse a write or a seek. The writer puts the pixels behind room
 * for the headers and goes back to fill these in, which is why flow positions and the bytes left
 * after a failure are checked too.
 */
#include "framework/codecs/zef_bmp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_colors.h"
#include "support/zef_test.h"
#include "support/zef_test_flow.h"
#include "support/zef_test_image.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::Bytes;
using zef_test::flow_bytes;
using zef_test::image_of;
using zef_test::last_message;
using zef_test::saved_bytes;

// Gives neighbouring pixels different colours, so swapped channels, rows or columns show up in the
// bytes. Pixel (0, 1) is red 1, green 51, blue 199. The alpha of 77 must leave no trace in a
// 24-bit file.
uint32_t coded(int32_t x, int32_t y) { return color_rgba(uint8_t(10 * x + 1), uint8_t(50 + y), uint8_t(200 - x - y), 77); }

// The smallest file: 54 header bytes plus one row of 3 pixel bytes padded to 4, which makes 58.
TEST(Bmp, OnePixelFileHasTheExactLayout) {
  auto image = image_of(1, 1, bmf_32RGBA, [](int32_t, int32_t) { return color_rgba(10, 20, 30, 40); });
  cImageBMP writer;
  const Bytes file = saved_bytes(writer, *image);
  ASSERT_EQ(file.size(), 58u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  struct Field {
    const char* name;
    size_t offset;
    int size;
    uint32_t value;
  } fields[] = {
      {"file size", 2, 4, 58}, {"reserved", 6, 4, 0},     {"pixel offset", 10, 4, 54}, {"header size", 14, 4, 40},
      {"width", 18, 4, 1},     {"height", 22, 4, 1},      {"planes", 26, 2, 1},        {"bits", 28, 2, 24},
      {"compression", 30, 4, 0}, {"image size", 34, 4, 4}, {"x resolution", 38, 4, 2835},
      {"y resolution", 42, 4, 2835}, {"colours used", 46, 4, 0}, {"important", 50, 4, 0},
  };
  // BMP numbers are little-endian. The two fields of size 2 need the 16-bit read, since a 32-bit
  // read at offset 26 would take in the bit count as well.
  for (const Field& f : fields)
    EXPECT_EQ(f.size == 4 ? get_le32(&file[f.offset]) : get_le16(&file[f.offset]), f.value) << f.name;
  // The pixel is stored blue, green, red, so (10, 20, 30) becomes 0x1E, 0x14, 0x0A. The fourth
  // byte is padding and not the alpha of 40.
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()), (Bytes{0x1E, 0x14, 0x0A, 0x00}));
}

TEST(Bmp, RowsBottomUpWithPaddingAndTheSameFileFromEveryFormat) {
  Bytes first;
  for (int32_t selector : {bmf_24RGB, bmf_24BGR, bmf_32RGBA, bmf_32BGRA, bmf_32ARGB, bmf_32ABGR}) {
    auto image = image_of(3, 2, selector, coded);
    cImageBMP writer;
    const Bytes file = saved_bytes(writer, *image);
    // A row of 3 pixels takes 9 bytes and is padded to 12; two rows make 24, and with the 54
    // header bytes 78.
    ASSERT_EQ(file.size(), 78u) << selector;
    EXPECT_EQ(get_le32(&file[2]), 78u);
    EXPECT_EQ(get_le32(&file[34]), 24u);
    // Read as signed because a negative height would mean rows stored from the top down. The
    // positive 2 goes with the bottom-up order checked next.
    EXPECT_EQ(int32_t(get_le32(&file[22])), 2);
    // The first stored row is the bottom one, blue first, then 3 zero bytes.
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 57), (Bytes{uint8_t(200 - 1), 51, 1}));
    EXPECT_EQ(Bytes(file.begin() + 63, file.begin() + 66), (Bytes{0, 0, 0}));
    EXPECT_EQ(file[66], 200) << "top row, blue of (0, 0)";
    // The file of the first format becomes the reference for the later ones, so the channel order
    // in memory must not reach the file.
    if (first.empty()) first = file;
    EXPECT_EQ(file, first) << selector;
  }
}

TEST(Bmp, WritesFromTheFlowsPositionAndCountsFromThere) {
  auto image = image_of(3, 2, bmf_24BGR, coded);
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  const uint8_t lead[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  // Ten bytes ahead of the picture shift the places of the fields, not their values: the size
  // field moves from 2 to 12 and still says 78, and the pixel offset moves from 10 to 20 and still
  // says 54. The final position is 10 + 78 = 88, the end of the picture, although the headers are
  // written last.
  ASSERT_TRUE(flow.Write(lead, 10));
  cImageBMP writer;
  ASSERT_TRUE(writer.SaveFrom(&flow, image.get()));
  EXPECT_EQ(flow.Curr(), 88);
  const Bytes file = flow_bytes(flow);
  ASSERT_EQ(file.size(), 88u);
  EXPECT_EQ(file[9], 9);
  EXPECT_EQ(file[10], 'B');
  EXPECT_EQ(get_le32(&file[12]), 78u);
  EXPECT_EQ(get_le32(&file[20]), 54u);
}

// The file read back by a reader of our own making that knows nothing of this code.
TEST(Bmp, IndependentReaderSeesTheSamePixels) {
  if (!zef_test::python_available()) GTEST_SKIP() << "python3 is not installed";
  auto image = image_of(3, 2, bmf_32BGRA, coded);
  cImageBMP writer;
  const Bytes file = saved_bytes(writer, *image);
  zef_test::TempDir dir;
  const std::string bmp = dir / "picture.bmp", reader = dir / "reader.py", out = dir / "pixels.txt";
  // These streams are temporaries, so both files are flushed and closed at the end of their
  // statements, before the command below reads them.
  std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  std::ofstream(reader) << R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:2] == b'BM'
size, r1, r2, offset = struct.unpack_from('<IHHI', data, 2)
header, width, height, planes, bits, compression = struct.unpack_from('<IiiHHI', data, 14)
assert (size, r1, r2, header, planes, bits, compression) == (len(data), 0, 0, 40, 1, 24, 0)
row = (width * 3 + 3) // 4 * 4
for y in range(height):
    line = data[offset + (height - 1 - y) * row:]
    print(' '.join('%d,%d,%d' % (line[3 * x + 2], line[3 * x + 1], line[3 * x]) for x in range(width)))
)";
  const std::string command = "python3 '" + reader + "' '" + bmp + "' > '" + out + "'";
  // A failed assert in the script ends Python with a non-zero status, so a wrong header field is
  // caught here and wrong pixels by the text comparison below.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ostringstream expected;
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      uint8_t r, g, b;
      // Built from the top row down, as the script prints it. The first line is "1,50,200
      // 11,50,199 21,50,198".
      color_split_rgb(coded(x, y), r, g, b);
      expected << (x ? " " : "") << int(r) << "," << int(g) << "," << int(b);
    }
    expected << "\n";
  }
  std::ifstream result(out);
  std::stringstream text;
  text << result.rdbuf();
  EXPECT_EQ(text.str(), expected.str());
}

TEST(Bmp, ProgressIsReportedAndCanStopTheWriter) {
  auto image = image_of(4, 3, bmf_24RGB, coded);
  std::vector<double> reported;
  cImageBMP writer([&](cImage* codec, double percent) {
    EXPECT_NE(codec, nullptr);
    reported.push_back(percent);
    return true;
  });
  saved_bytes(writer, *image);
  // One call before the rows, one after each of the three rows with the percentage rounded to a
  // whole number (33.3 to 33, 66.7 to 67), and a closing 100.
  EXPECT_EQ(reported, (std::vector<double>{0.0, 33.0, 67.0, 100.0, 100.0}));

  // Rows done below half a percent are reported as -1.
  reported.clear();
  // With 300 rows the first is 0.33 percent, which rounds to nothing and is reported as -1, while
  // the second is 0.67 percent and gives 1.
  auto tall = image_of(1, 300, bmf_24RGB, coded);
  saved_bytes(writer, *tall);
  ASSERT_GE(reported.size(), 3u);
  EXPECT_EQ(reported[1], -1.0);
  EXPECT_EQ(reported[2], 1.0);
  EXPECT_EQ(reported.back(), 100.0);

  // A clone asks the same callback.
  reported.clear();
  std::unique_ptr<cImage> clone(writer.Clone(false, nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->Identify(cImageBMP::TypeId()));
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  ASSERT_TRUE(clone->SaveFrom(&flow, image.get()));
  EXPECT_EQ(reported.size(), 5u);

  // A row of 4 pixels takes 12 bytes without padding. Stopping at 67 leaves the header room and
  // two rows, 78 bytes; stopping at 100 happens at the call after the third row, so three rows are
  // there. A stop at 0 comes before the first write.
  struct Row {
    double stop_at;
    int64_t flow_size;  // what the stopped writer left in the flow
  } stops[] = {{0.0, 0}, {67.0, 54 + 2 * 12}, {100.0, 54 + 3 * 12}};
  for (const Row& row : stops) {
    cImageBMP stopping([&](cImage*, double percent) { return percent != row.stop_at; });
    cMemoryFlow target;
    ASSERT_TRUE(target.Open());
    EXPECT_FALSE(stopping.SaveFrom(&target, image.get())) << row.stop_at;
    EXPECT_EQ(stopping.LastErrorCode(), errProgressBreak);
    EXPECT_EQ(last_message(stopping), "{cImageBMP.SaveFrom}");
    EXPECT_EQ(target.Size(), row.flow_size) << row.stop_at;
  }
}

// A flow that cannot go back.
class ForwardOnlyFlow : public zef_test::VectorFlow {
public:
  // Seeking to the current position still works, so the writer gets through the pixels and fails
  // when it returns to the start for the headers.
  bool Seek(int64_t offset) override { return offset == position && VectorFlow::Seek(offset); }
};

TEST(Bmp, FailuresAreRecordedWithTheirTags) {
  auto image = image_of(3, 2, bmf_24RGB, coded);
  cImageBMP writer;
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  cMemoryFlow closed;
  cImage empty(0, 0, 0);
  struct Row {
    const char* what;
    cFlow* flow;
    cImage* image;
    int32_t code;
    const char* tag;
  } rows[] = {
      {"no flow", nullptr, image.get(), errPreCondition, "{flow=NIL}"},
      {"closed flow", &closed, image.get(), errPreCondition, "{not flow.IsOpened}"},
      {"no image", &flow, nullptr, errPreCondition, "{from=NIL}"},
      {"closed image", &flow, &empty, errPreCondition, "{not from.IsOpened}"},
  };
  for (const Row& row : rows) {
    EXPECT_FALSE(writer.SaveFrom(row.flow, row.image)) << row.what;
    EXPECT_EQ(writer.LastErrorCode(), row.code) << row.what;
    EXPECT_EQ(last_message(writer), row.tag) << row.what;
  }
  // Two of the rows above passed this open flow, and neither may have put a byte into it before
  // being refused.
  EXPECT_EQ(flow.Size(), 0);

  // Short writes and a flow that cannot seek back are the unit's own failures.
  for (int64_t fail_after : {0, 13, 54, 60}) {
    // The limits fall at the start, inside the header bytes, right behind them and inside the
    // first pixel row.
    zef_test::VectorFlow failing;
    failing.fail_after = fail_after;
    EXPECT_FALSE(writer.SaveFrom(&failing, image.get())) << fail_after;
    EXPECT_EQ(writer.LastErrorCode(), errBMPError) << fail_after;
    EXPECT_EQ(last_message(writer), "{flow.Write}") << fail_after;
    EXPECT_EQ(writer.Log()->LastRecord()->provider, &bmp_error_string);
  }
  ForwardOnlyFlow forward;
  EXPECT_FALSE(writer.SaveFrom(&forward, image.get()));
  EXPECT_EQ(writer.LastErrorCode(), errBMPError);
  EXPECT_EQ(last_message(writer), "{flow.Seek}");
  EXPECT_EQ(forward.bytes.size(), 78u);  // the pixels are written, the headers still zero-sized
  // Byte 2 is the low byte of the file size, which would be 78 had the headers been filled in.
  EXPECT_EQ(forward.bytes[2], 0);

  const auto text = bmp_error_string(errBMPError);
  EXPECT_TRUE(text->valid);
  EXPECT_EQ(text->name, "errBMPError");
  EXPECT_EQ(text->message, "BMP processing failure.");
  const auto base = bmp_error_string(errProgressBreak);
  EXPECT_EQ(base->name, "errProgressBreak");
}

// A picture whose file would pass 4 GiB cannot be described by the 32-bit size fields.
TEST(Bmp, FilesBeyondTheSizeFieldsAreRefusedBeforeWriting) {
  // 40000 x 35800 at 3 bytes a pixel (rows need no padding): 4,296,000,054 bytes. A blank
  // bitmap's pixels are never touched, so the memory is only reserved, except under the
  // address sanitizer, which writes half a gigabyte of shadow for it.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "too large for the address sanitizer";
#endif
  BitmapPtr small(new cBitmap(4, 4, bmf_24RGB));
  ASSERT_TRUE(small->Allocate(0, 0));
  // Clone makes a blank bitmap of the new size from the small one, and null means that the memory
  // could not be had, which skips the test.
  BitmapPtr huge(small->Clone(40000, 35800, bm_blank, 0, 0, 0, 0));
  if (!huge) GTEST_SKIP() << "4.3 GB of address space are not available";
  cImage image(0, 0, 0);
  ASSERT_TRUE(image.AdoptBitmap(huge.release()));
  cImageBMP writer;
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  EXPECT_FALSE(writer.SaveFrom(&flow, &image));
  EXPECT_EQ(writer.LastErrorCode(), errBMPError);
  EXPECT_EQ(last_message(writer), "{file_size>4GiB}");
  EXPECT_EQ(flow.Size(), 0);
}

TEST(Bmp, OpenReadsNothing) {
  cImageBMP writer;
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory("BM", 2);
  ASSERT_TRUE(flow.Open());
  EXPECT_FALSE(writer.Open(&flow));
  EXPECT_FALSE(writer.Open(nullptr));
  // Not even the null flow leaves a record: a refused Open creates no log, unlike SaveFrom without
  // a flow.
  EXPECT_EQ(writer.Log(), nullptr);
  EXPECT_EQ(flow.Curr(), 0);
  EXPECT_FALSE(writer.IsOpened());
}

}  // namespace
