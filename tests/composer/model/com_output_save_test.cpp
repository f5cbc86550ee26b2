// The write step of the outputs: the formats written and read back, the record of the last
// output and the counter, and a write broken at every byte keeping the earlier file.
#include "composer/model/com_output_save.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "framework/codecs/zef_jng.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_platform_file_flow.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_flow.h"

namespace {

using tImage = std::unique_ptr<cBitmap, rBitmapRelease>;

// Left half red, right half blue, opaque: a codec that swaps channels or halves shows.
tImage two_colour_image(int32_t width, int32_t height) {
  tImage image(new cBitmap(width, height, bmf_32BGRA));
  image->Allocate(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) image->SetPixel(x, y, x < width / 2 ? 0xFFD02020 : 0xFF2020D0);
  return image;
}

// A PNG file without its tIME chunk, which holds the second of writing.
std::string without_time(std::string png) {
  const size_t type = png.find("tIME");
  if (type != std::string::npos && type >= 4) png.erase(type - 4, 4 + 4 + 7 + 4);
  return png;
}

// The width, height and two probes of a written file: through the framework's reader, or
// through Qt's for the write-only BMP.
struct rReadBack {
  int32_t width = 0, height = 0;
  uint32_t left = 0, right = 0;
};
rReadBack read_back(const std::string& file, std::unique_ptr<cImage> reader) {
  rReadBack read;
  if (!reader) {
    const QImage image(QString::fromStdString(file));
    if (image.isNull()) return read;
    return {image.width(), image.height(), uint32_t(image.pixel(3, 8)), uint32_t(image.pixel(28, 8))};
  }
  cFileFlow flow(file, cnFileModeRead);
  if (!flow.Open() || !reader->Open(&flow)) return read;
  cBitmap* bitmap = reader->Bitmap(0);
  if (!bitmap) return read;
  return {reader->Width(), reader->Height(), bitmap->GetPixel(3, 8), bitmap->GetPixel(28, 8)};
}

std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool near(uint32_t colour, uint32_t expected, int32_t tolerance) {
  for (int32_t shift : {0, 8, 16, 24}) {
    const int32_t a = int32_t((colour >> shift) & 0xFF), b = int32_t((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

class OutputSave : public ::testing::Test {
protected:
  void SetUp() override {
    gLastImageFile.clear();
    gLastOutputName.clear();
    commons.of_fnkind = FILE_NAME_INCR;
    commons.inc_count = 7;
  }
  void TearDown() override {
    gLastImageFile.clear();
    gLastOutputName.clear();
  }

  zef_test::TempDir dir;
  rCaptureCommons commons;
};

TEST_F(OutputSave, EachFormatIsWrittenAndReadsBack) {
  struct rCase {
    uint8_t format;
    const char* file;
    std::unique_ptr<cImage> (*reader)();
    int32_t tolerance;  // JPEG is lossy
  } const cases[] = {
      {OUTPUT_JPG, "a.jpg", [] { return std::unique_ptr<cImage>(new cImageJPEG()); }, 24},
      {OUTPUT_PNG, "a.png", [] { return std::unique_ptr<cImage>(new cImagePNG()); }, 0},
      {OUTPUT_BMP, "a.bmp", [] { return std::unique_ptr<cImage>(); }, 0},  // read by Qt
      {OUTPUT_JNG, "a.jng", [] { return std::unique_ptr<cImage>(new cImageJNG()); }, 24},
      // A code the composer never offers, from the settings: written as JNG.
      {OUTPUT_GIF, "b.jng", [] { return std::unique_ptr<cImage>(new cImageJNG()); }, 24},
  };
  const tImage image = two_colour_image(32, 16);
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.file);
    commons.of_format = c.format;
    commons.out_fname = dir / c.file;
    ASSERT_EQ(save_as_image(commons, image.get()), OUTPUT_SAVED);
    EXPECT_EQ(gLastImageFile, commons.out_fname);
    const rReadBack read = read_back(commons.out_fname, c.reader());
    EXPECT_EQ(read.width, 32);
    EXPECT_EQ(read.height, 16);
    EXPECT_TRUE(near(read.left, 0xFFD02020, c.tolerance)) << std::hex << read.left;
    EXPECT_TRUE(near(read.right, 0xFF2020D0, c.tolerance)) << std::hex << read.right;
  }
}

TEST_F(OutputSave, SuccessRecordsTheOutputAndCountsAnIncrementalNaming) {
  struct rCase {
    uint8_t kind;
    int32_t count_after;
  } const cases[] = {{FILE_NAME_INCR, 8}, {FILE_NAME_DIRECT, 7}, {FILE_NAME_AUTO, 7}};
  const tImage image = two_colour_image(8, 8);
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    commons.of_fnkind = c.kind;
    commons.inc_count = 7;
    commons.of_format = OUTPUT_PNG;
    commons.out_fname = dir / "sub/folder/shot007.png";  // the folder is made
    ASSERT_EQ(save_as_image(commons, image.get()), OUTPUT_SAVED);
    EXPECT_EQ(commons.inc_count, c.count_after);
    EXPECT_EQ(gLastOutputName, commons.out_fname);
    EXPECT_EQ(gLastImageFile, commons.out_fname);
  }
  // A relative name is recorded with its full path.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  commons.out_fname = "relative.png";
  EXPECT_EQ(save_as_image(commons, image.get()), OUTPUT_SAVED);
  std::filesystem::current_path(here);
  EXPECT_EQ(gLastImageFile, dir / "relative.png");
  EXPECT_EQ(gLastOutputName, "relative.png");
}

TEST_F(OutputSave, NothingToWriteTriesNothing) {
  const tImage image = two_colour_image(8, 8);
  commons.out_fname = dir / "x.png";
  EXPECT_EQ(save_as_image(commons, nullptr), OUTPUT_NO_TARGET);
  commons.out_fname.clear();
  EXPECT_EQ(save_as_image(commons, image.get()), OUTPUT_NO_TARGET);
  EXPECT_EQ(commons.inc_count, 7);
  EXPECT_TRUE(folder_entries(dir.path()).empty());
  EXPECT_TRUE(gLastImageFile.empty());
}

// The write breaks after every possible number of bytes of a small PNG: the earlier file
// stands byte for byte, no temporary file is left, nothing is recorded or counted.
TEST_F(OutputSave, AWriteBrokenAtAnyByteKeepsTheEarlierFile) {
  const tImage image = two_colour_image(6, 4);
  std::string encoded;
  {
    zef_test::VectorFlow memory;
    ASSERT_TRUE(encode_image_file(image.get(), OUTPUT_PNG, memory));
    encoded.assign(memory.bytes.begin(), memory.bytes.end());
  }
  ASSERT_GT(encoded.size(), 40u);
  commons.of_format = OUTPUT_PNG;
  commons.out_fname = dir / "shot007.png";
  std::ofstream(commons.out_fname, std::ios::binary) << "earlier picture";
  gLastImageFile = "/earlier/file.png";
  gLastOutputName = "earlier";
  for (size_t offset = 0; offset < encoded.size(); ++offset) {
    SCOPED_TRACE(offset);
    // The file gets the first offset bytes of the picture, then the write fails.
    const tImageFileWriter broken = [&encoded, offset](cBitmap*, uint8_t, cFlow& flow) {
      if (offset > 0) flow.Write(encoded.data(), int32_t(offset));
      return false;
    };
    ASSERT_EQ(save_as_image(commons, image.get(), broken), OUTPUT_FAILED);
    ASSERT_EQ(zef_test::read_file(commons.out_fname), "earlier picture");
    ASSERT_EQ(folder_entries(dir.path()), std::vector<std::string>{"shot007.png"}) << "no temporary file";
  }
  EXPECT_EQ(commons.inc_count, 7);
  EXPECT_EQ(gLastImageFile, "/earlier/file.png");
  EXPECT_EQ(gLastOutputName, "earlier");
  // The unbroken writer replaces the file.
  EXPECT_EQ(save_as_image(commons, image.get()), OUTPUT_SAVED);
  EXPECT_EQ(without_time(zef_test::read_file(commons.out_fname)), without_time(encoded));
  EXPECT_EQ(commons.inc_count, 8);
}

TEST_F(OutputSave, ATargetThatCannotBeReplacedFails) {
  const tImage image = two_colour_image(8, 8);
  commons.of_format = OUTPUT_PNG;
  // A folder stands where the file should go: the rename is refused.
  commons.out_fname = dir / "taken.png";
  std::filesystem::create_directory(commons.out_fname);
  EXPECT_EQ(save_as_image(commons, image.get()), OUTPUT_FAILED);
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"taken.png"});
  EXPECT_TRUE(std::filesystem::is_directory(commons.out_fname));
  // A folder that cannot be made (a file in its place).
  std::ofstream(dir / "plain", std::ios::binary) << "x";
  commons.out_fname = dir / "plain/shot.png";
  EXPECT_EQ(save_as_image(commons, image.get()), OUTPUT_FAILED);
  EXPECT_EQ(commons.inc_count, 7);
  EXPECT_TRUE(gLastImageFile.empty());
}

}  // namespace
