/*
 * Writes containers with cXFile into memory or file flows, reads them back, and compares the
 * result with the source objects, with hand-written bytes, or with an expected error tag.
 * OpenWrite puts down a length byte and the signature, the Add calls only queue the caller's
 * objects, and Close encodes them into chunks and ends with xEND. OpenRead steps through the
 * chunks to build a directory, and the Read calls then check and decode single chunks on demand.
 * The damage tests depend on this split: they alter the bytes of a good container and check
 * whether the open or a later read refuses it. The helpers at the top parse the chunk layout on
 * their own, so that cXFile is not judged by its own reader.
 */
#include "framework/container/com_xfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_flow.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"
#include "support/zef_test_flow.h"
#include "support/zef_test_image.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::Bytes;
using zef_test::same_pixels;

// The text is 54 bytes long, so a container with this signature starts with the byte 0x36 and its
// first tag stands at offset 55.
const std::string kSignature = "~{ZodiZero <format=\"Pictavon Screenshot\";version=1.0>}";

// ---- building blocks ----

// A bitmap whose every byte differs from its neighbours, so a shifted or swapped byte shows.
BitmapPtr make_bitmap(int32_t width, int32_t height, int32_t selector, uint8_t seed) {
  BitmapPtr bitmap(new cBitmap(width, height, selector));
  EXPECT_TRUE(bitmap->Allocate(0, 0));
  // Only the bytes that hold pixels are filled; a scan line may be longer than width times pixel
  // size.
  const int64_t row_bytes = int64_t(width) * bitmap->PixelGeometry()->bytes_per_unit;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int64_t i = 0; i < row_bytes; ++i) row[i] = uint8_t(seed + i * 7 + y * 13);
  }
  return bitmap;
}

// A small document as the system writes them.
std::unique_ptr<cWriteFlow> make_document() {
  auto document = std::make_unique<cWriteFlow>();
  EXPECT_TRUE(document->Rewrite());
  rDate date;
  // A fixed date and time keep the document's bytes the same from run to run.
  date.day = 24, date.month = 3, date.year = 2024;
  rTime time;
  time.hour = 9, time.minute = 41;
  zodizero_write_header(*document, "Quellon Pictavon composition", date, time);
  zodizero_write_section_start(*document, "image", "composition");
  // Forty nearly equal lines make the text shrink clearly under deflate, which the test of the
  // compressed form relies on.
  for (int i = 0; i < 40; ++i) zodizero_write_setting(*document, "line" + std::to_string(i), "\"same text again\"");
  zodizero_write_section_end(*document);
  return document;
}

// Takes the whole content from offset 0, whatever the current position, and leaves the flow at its
// end. A test that needs the flow rewound afterwards has to seek or ask the container for it
// again.
std::string flow_text(cWriteFlow* flow) {
  std::string text(size_t(flow->BytesWritten()), '\0');
  EXPECT_TRUE(flow->Seek(0));
  EXPECT_TRUE(flow->Read(text.data(), int32_t(text.size())));
  return text;
}

// Offset of the first chunk with the tag (its tag field), or npos.
size_t find_chunk(const Bytes& bytes, std::string_view tag) {
  size_t at = 1 + bytes[0];
  while (at + 4 <= bytes.size()) {
    // The end tag has neither size nor CRC, so it must stop the walk before a size is read behind
    // it.
    if (std::memcmp(&bytes[at], "xEND", 4) == 0) break;
    if (std::memcmp(&bytes[at], tag.data(), 4) == 0) return at;
    at += 8 + size_t(get_le32(&bytes[at + 4])) + 4;
  }
  return std::string::npos;
}

// Recomputes the stored CRC of the chunk at the offset after its payload was changed.
void fix_crc(Bytes& bytes, size_t chunk) {
  const auto size = size_t(get_le32(&bytes[chunk + 4]));
  const uint32_t crc = ~crc32_update(0xFFFFFFFFu, &bytes[chunk + 8], int64_t(size));
  put_le32(&bytes[chunk + 8 + size], crc);
}

// Takes lowercase hex digits, and skips spaces so that fields can be set apart. Two digits make a
// byte: for "7e" the value is 7, then 7 * 16 + 14 = 0x7E. A single digit left over at the end is
// dropped.
Bytes from_hex(std::string_view text) {
  Bytes bytes;
  int nibbles = 0;
  unsigned value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    value = value << 4 | unsigned(c <= '9' ? c - '0' : c - 'a' + 10);
    if (++nibbles == 2) bytes.push_back(uint8_t(value)), nibbles = 0, value = 0;
  }
  return bytes;
}

// The container of the round trip: a thumbnail, a document, two images and a data block.
struct Sample {
  BitmapPtr thumbnail = make_bitmap(16, 12, bmf_24BGR, 1);
  std::unique_ptr<cWriteFlow> document = make_document();
  BitmapPtr image1 = make_bitmap(33, 17, bmf_32BGRA, 50);
  BitmapPtr image2 = make_bitmap(7, 40, bmf_24BGR, 99);
  // The length is given because the text holds a zero byte, at which a plain C string would end:
  // 10 + 1 + 11 = 22 bytes.
  std::string data = std::string("data block\0with a zero", 22);
  zef_test::VectorFlow flow;

  // The order of the Add calls fixes the order of the chunks, which other tests rely on: the data
  // block comes last, right before xEND. A failed ASSERT leaves only this method, and the calling
  // test goes on.
  void Write(bool compress = true) {
    cXFile x;
    ASSERT_TRUE(x.OpenWrite(&flow, kSignature));
    ASSERT_TRUE(x.AddThumbnail(thumbnail.get(), true, false));
    ASSERT_TRUE(x.AddDocument(document.get(), compress));
    ASSERT_EQ(x.AddImage(image1.get()), 1);
    ASSERT_EQ(x.AddImage(image2.get()), 2);
    ASSERT_EQ(x.AddData(data.data(), int32_t(data.size())), 1);
    ASSERT_TRUE(x.Close()) << x.LastTag();
    // The two sizes agree because the flow was empty and stood at 0 when writing began; otherwise
    // ContainerSize leaves out what stood before the container.
    ASSERT_EQ(x.ContainerSize(), flow.Size());
  }
};

bool open_read(cXFile& x, zef_test::VectorFlow& flow, const std::string& signature = kSignature) {
  // OpenRead expects the container at the current position, and writing has left the flow
  // somewhere else, so it is put back to the start first.
  flow.position = 0;
  return x.OpenRead(&flow, signature);
}

// ---- round trip ----

TEST(XFile, RoundTripOfThumbnailDocumentImagesAndData) {
  Sample sample;
  sample.Write();

  cXFile x;
  ASSERT_TRUE(open_read(x, sample.flow)) << x.LastTag();
  EXPECT_EQ(x.Mode(), xmRead);
  EXPECT_TRUE(x.HasDocument());
  EXPECT_EQ(x.ImageCount(), 2);
  EXPECT_EQ(x.DataCount(), 1);

  // It starts with the opposite of the expected answer, so the check fails if ReadThumbnail leaves
  // it untouched.
  bool alternate = true;
  EXPECT_TRUE(same_pixels(sample.thumbnail.get(), x.ReadThumbnail(false, alternate)));
  EXPECT_FALSE(alternate);
  cWriteFlow* document = x.ReadDocument(false);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(flow_text(document), flow_text(sample.document.get()));
  EXPECT_TRUE(same_pixels(sample.image1.get(), x.ReadImage(1, false)));
  EXPECT_TRUE(same_pixels(sample.image2.get(), x.ReadImage(2, false)));
  // Keys run from 1 without gaps, so with two images key 3 is the first that must find nothing;
  // the same holds for data key 2 below.
  EXPECT_EQ(x.ReadImage(3, false), nullptr);
  void* data = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(x.ReadData(1, false, data, length));
  EXPECT_EQ(std::string(static_cast<char*>(data), size_t(length)), sample.data);
  EXPECT_FALSE(x.ReadData(2, false, data, length));

  // The directory keeps the headers the writer stored.
  const rXEntry* image = x.Entries().Find(xkIMG, 1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->image.width, 33);
  EXPECT_EQ(image->image.height, 17);
  EXPECT_TRUE(x.Close());
  EXPECT_EQ(x.Mode(), xmClosed);
  EXPECT_EQ(x.ImageCount(), 0);
}

TEST(XFile, ChunksStandInQueueOrderWithTheirSizesAndCRCs) {
  Sample sample;
  sample.Write();
  const Bytes& bytes = sample.flow.bytes;
  ASSERT_EQ(bytes[0], kSignature.size());
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 1 + long(kSignature.size())), kSignature);
  std::vector<std::string> tags;
  size_t at = 1 + kSignature.size();
  // This walk checks each CRC against its payload and collects the tags. It trusts the stored
  // sizes: a wrong one would lead it to a place where no tag stands.
  while (std::memcmp(&bytes[at], "xEND", 4) != 0) {
    tags.emplace_back(reinterpret_cast<const char*>(&bytes[at]), 4);
    const auto size = size_t(get_le32(&bytes[at + 4]));
    const uint32_t crc = ~crc32_update(0xFFFFFFFFu, &bytes[at + 8], int64_t(size));
    EXPECT_EQ(get_le32(&bytes[at + 8 + size]), crc) << tags.back();
    at += 8 + size + 4;
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"xTHL", "xDOC", "xIMG", "xIMG", "xDAT"}));
  // Nothing may follow the four bytes of the end tag.
  EXPECT_EQ(at + 4, bytes.size());
  // Image headers: width, height, key; then a whole PNG stream.
  const size_t image2 = find_chunk(bytes, "xIMG") + 8 + size_t(get_le32(&bytes[find_chunk(bytes, "xIMG") + 4])) + 4;
  EXPECT_EQ(get_le32(&bytes[image2 + 8]), 7u);
  EXPECT_EQ(get_le32(&bytes[image2 + 12]), 40u);
  EXPECT_EQ(get_le32(&bytes[image2 + 16]), 2u);
  EXPECT_EQ(bytes[image2 + 20], 0x89);
  EXPECT_EQ(bytes[image2 + 21], 'P');
}

TEST(XFile, ReadsWithoutDetachShareWithDetachHandOver) {
  Sample sample;
  sample.Write();
  cXFile x;
  ASSERT_TRUE(open_read(x, sample.flow));

  // Without detach the container keeps the bitmap and gives out the same pointer on each call.
  // With detach the kept object itself passes to the caller, and the next read has to decode the
  // chunk anew. Both objects are alive when their addresses are compared, so a reused address
  // cannot hide a mistake.
  cBitmap* kept = x.ReadImage(1, false);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(x.ReadImage(1, false), kept);
  BitmapPtr taken(x.ReadImage(1, true));
  EXPECT_EQ(taken.get(), kept);
  BitmapPtr again(x.ReadImage(1, true));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again.get(), taken.get());
  EXPECT_TRUE(same_pixels(taken.get(), again.get()));

  // The detached document now belongs to this pointer, so the next read must make another one for
  // the container to keep.
  std::unique_ptr<cWriteFlow> document(x.ReadDocument(true));
  ASSERT_NE(document, nullptr);
  cWriteFlow* fresh = x.ReadDocument(false);
  EXPECT_NE(fresh, document.get());
  // A kept document is handed out rewound, whatever the last reader left.
  char first;
  // Reading one byte moves the kept flow away from 0, which gives the rewind something to undo.
  ASSERT_TRUE(fresh->Read(&first, 1));
  EXPECT_EQ(x.ReadDocument(false)->Curr(), 0);

  void* block = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(x.ReadData(1, true, block, length));
  void* other = nullptr;
  ASSERT_TRUE(x.ReadData(1, false, other, length));
  EXPECT_NE(block, other);
  // A detached block belongs to the caller and is released with mem_free; the one in other stays
  // with the container.
  mem_free(block);
  // What was read without detach is freed by Close (the sanitizer build sees leaks).
  EXPECT_TRUE(x.Close());
}

TEST(XFile, QueuedObjectsStayTheCallersAndUnchanged) {
  Sample sample;
  // The background is set to a value that stands out, so a writer that changes it while encoding
  // and does not restore it is noticed.
  sample.image1->SetBackground(0x11223344u);
  sample.Write();
  EXPECT_EQ(sample.image1->Background(), 0x11223344u);
  EXPECT_EQ(sample.image1->UseCount(), 0);
  EXPECT_TRUE(sample.image1->IsOpened());
  EXPECT_TRUE(sample.document->IsOpened());
}

// A smooth picture, which JPEG keeps close.
BitmapPtr make_gradient(int32_t width, int32_t height, int32_t selector) {
  BitmapPtr bitmap(new cBitmap(width, height, selector));
  EXPECT_TRUE(bitmap->Allocate(0, 0));
  const int32_t bytes = bitmap->PixelGeometry()->bytes_per_unit;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      for (int32_t c = 0; c < bytes; ++c) row[x * bytes + c] = uint8_t(40 + 4 * x + 3 * y + 20 * c);
    }
  }
  return bitmap;
}

// Same size and format, every byte within the tolerance.
::testing::AssertionResult close_pixels(cBitmap* expected, cBitmap* actual, int tolerance) {
  if (!actual) return ::testing::AssertionFailure() << "no bitmap";
  if (actual->Width() != expected->Width() || actual->Height() != expected->Height() ||
      actual->PixelGeometry()->pixel_format != expected->PixelGeometry()->pixel_format) {
    return ::testing::AssertionFailure() << "size or format";
  }
  const int64_t row_bytes = int64_t(expected->Width()) * expected->PixelGeometry()->bytes_per_unit;
  for (int32_t y = 0; y < expected->Height(); ++y) {
    for (int64_t i = 0; i < row_bytes; ++i) {
      if (std::abs(int(expected->ScanLine(y)[i]) - int(actual->ScanLine(y)[i])) > tolerance) {
        return ::testing::AssertionFailure() << "row " << y << " byte " << i;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The two flags choose one of four tags: lossless gives an L at the end and lossy an M, while
// alternate turns the T after the x into an S.
TEST(XFile, ThumbnailKindsByLosslessAndAlternate) {
  struct Case {
    bool lossless, alternate;
    int32_t selector;
    const char* tag;
  };
  // Lossless thumbnails are PNG and read back exactly, lossy ones JNG (JPEG colour, and
  // the alpha of a 32-bit bitmap kept exactly).
  for (const Case& c : {Case{true, false, bmf_24BGR, "xTHL"}, Case{true, true, bmf_32BGRA, "xSHL"},
                        Case{false, false, bmf_24BGR, "xTHM"}, Case{false, true, bmf_32BGRA, "xSHM"}}) {
    SCOPED_TRACE(c.tag);
    zef_test::VectorFlow flow;
    BitmapPtr thumbnail = make_gradient(24, 16, c.selector);
    cXFile w;
    ASSERT_TRUE(w.OpenWrite(&flow, kSignature));
    ASSERT_TRUE(w.AddThumbnail(thumbnail.get(), c.lossless, c.alternate));
    ASSERT_TRUE(w.Close()) << w.LastTag();
    const size_t chunk = find_chunk(flow.bytes, c.tag);
    ASSERT_NE(chunk, std::string::npos);
    // Image header with key 0, then the codec's signature.
    EXPECT_EQ(get_le32(&flow.bytes[chunk + 8]), 24u);
    EXPECT_EQ(get_le32(&flow.bytes[chunk + 12]), 16u);
    EXPECT_EQ(get_le32(&flow.bytes[chunk + 16]), 0u);
    // The payload starts at +8 and its image header takes 12 bytes, so the picture begins at +20.
    // Its second byte is P in a PNG and J in a JNG signature.
    EXPECT_EQ(flow.bytes[chunk + 21], c.lossless ? 'P' : 'J');

    cXFile x;
    ASSERT_TRUE(open_read(x, flow));
    // Starting from the wrong value proves that the read sets the flag from the tag it found.
    bool alternate = !c.alternate;
    cBitmap* read = x.ReadThumbnail(false, alternate);
    EXPECT_TRUE(c.lossless ? same_pixels(thumbnail.get(), read) : close_pixels(thumbnail.get(), read, 8));
    // The colour bytes may differ by up to 8, but the alpha is held to equality, checked in column
    // 5 of each row.
    if (read && read->Is32Bit()) {
      for (int32_t y = 0; y < 16; ++y) EXPECT_EQ(read->GetAlpha(5, y), thumbnail->GetAlpha(5, y));
    }
    EXPECT_EQ(alternate, c.alternate);
    EXPECT_FALSE(x.HasDocument());
  }
}

TEST(XFile, DocumentStoredVerbatimOrDeflatedAtLevel9) {
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress);
    Sample sample;
    sample.Write(compress);
    const size_t chunk = find_chunk(sample.flow.bytes, "xDOC");
    ASSERT_NE(chunk, std::string::npos);
    const std::string text = flow_text(sample.document.get());
    const Bytes& bytes = sample.flow.bytes;
    // The first payload byte tells the form: 1 for a zlib stream, 0 for plain text. The document
    // itself starts at +9.
    EXPECT_EQ(bytes[chunk + 8], compress ? 1 : 0);
    if (compress) {
      // 0x78 0xDA is the zlib header for a 32K window at the highest compression level.
      EXPECT_EQ(bytes[chunk + 9], 0x78);
      EXPECT_EQ(bytes[chunk + 10], 0xDA);
      EXPECT_LT(size_t(get_le32(&bytes[chunk + 4])), text.size());
    } else {
      // The stored size counts the flag byte as well as the text.
      EXPECT_EQ(size_t(get_le32(&bytes[chunk + 4])), 1 + text.size());
      EXPECT_EQ(std::string(bytes.begin() + long(chunk) + 9, bytes.begin() + long(chunk) + 9 + long(text.size())), text);
    }
    cXFile x;
    ASSERT_TRUE(open_read(x, sample.flow));
    cWriteFlow* document = x.ReadDocument(false);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->BytesWritten(), int32_t(text.size()));
    EXPECT_EQ(flow_text(document), text);
  }
}

// A container may sit behind other data. Its size and the reader's start are both taken from the
// position the flow had when it was opened, here 4.
TEST(XFile, ContainerStartsWhereTheStreamStood) {
  zef_test::VectorFlow flow;
  flow.bytes = {'h', 'e', 'a', 'd'};
  flow.position = 4;
  const char data[] = "xyz";
  cXFile w;
  ASSERT_TRUE(w.OpenWrite(&flow, "~{T}"));
  ASSERT_EQ(w.AddData(data, 3), 1);
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(w.ContainerSize(), flow.Size() - 4);

  flow.position = 4;
  cXFile x;
  ASSERT_TRUE(x.OpenRead(&flow, "~{T}"));
  void* block = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(x.ReadData(1, false, block, length));
  EXPECT_EQ(std::string(static_cast<char*>(block), size_t(length)), "xyz");
}

TEST(XFile, RoundTripThroughAFileSavedBesideTheTarget) {
  zef_test::TempDir dir;
  const std::string path = dir / "shot.Screenshot";
  Sample sample;
  {
    cFileFlow file(path, cnFileModeReadWrite);
    ASSERT_TRUE(file.RewriteTemporary());
    cXFile w;
    ASSERT_TRUE(w.OpenWrite(&file, kSignature));
    ASSERT_TRUE(w.AddDocument(sample.document.get(), true));
    ASSERT_EQ(w.AddImage(sample.image1.get()), 1);
    ASSERT_TRUE(w.Close()) << w.LastTag();
    // The commit has to come after the container's Close, since the chunks reach the file only in
    // Close; an earlier commit would publish a file without them.
    ASSERT_TRUE(file.Commit());
  }
  cFileFlow file(path, cnFileModeRead);
  ASSERT_TRUE(file.Open());
  cXFile x;
  ASSERT_TRUE(x.OpenRead(&file, kSignature)) << x.LastTag();
  EXPECT_TRUE(same_pixels(sample.image1.get(), x.ReadImage(1, false)));
  ASSERT_NE(x.ReadDocument(false), nullptr);
  EXPECT_EQ(flow_text(x.ReadDocument(false)), flow_text(sample.document.get()));
}

// ---- goldens ----

TEST(XFile, GoldenEmptyContainer) {
  zef_test::VectorFlow flow;
  cXFile w;
  ASSERT_TRUE(w.OpenWrite(&flow, kSignature));
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(flow.bytes, from_hex("36"
                                 "7e7b5a6f64695a65726f203c666f726d61743d225069637461766f6e2053637265656e73686f7422"
                                 "3b76657273696f6e3d312e303e7d"
                                 "78454e44"));
  cXFile x;
  ASSERT_TRUE(open_read(x, flow));
  bool alternate = false;
  EXPECT_EQ(x.ReadThumbnail(false, alternate), nullptr);
  EXPECT_FALSE(x.HasDocument());
  EXPECT_EQ(x.ReadDocument(false), nullptr);
  EXPECT_EQ(x.ImageCount(), 0);
  EXPECT_EQ(x.DataCount(), 0);
}

TEST(XFile, GoldenTinyContainer) {
  // Sizes count the payload only: 1 flag byte and 4 text bytes make 5, and 8 header bytes with 2
  // data bytes make 10. Numbers are little-endian. Uncompressed text is used here, so the bytes do
  // not depend on the deflate implementation.
  const Bytes golden = from_hex(
      "04 7e7b547d"                                             // length, "~{T}"
      "78444f43 05000000 00 7e7d0d0a e24c9044"                  // xDOC: size 5, flag 0, "~}" CR LF, CRC
      "78444154 0a000000 02000000 01000000 6162 7c3179f3"       // xDAT: size 10, length 2, key 1, "ab", CRC
      "78454e44");                                              // xEND
  cWriteFlow document;
  ASSERT_TRUE(document.Rewrite());
  // WriteLine adds the CR LF that the golden bytes show after the text.
  document.WriteLine("~}");
  zef_test::VectorFlow flow;
  cXFile w;
  ASSERT_TRUE(w.OpenWrite(&flow, "~{T}"));
  ASSERT_TRUE(w.AddDocument(&document, false));
  ASSERT_EQ(w.AddData("ab", 2), 1);
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(flow.bytes, golden);

  // The reader gets the golden bytes and not the writer's output, so this half still tests the
  // fixed format when the comparison above has failed.
  flow.bytes = golden;
  cXFile x;
  ASSERT_TRUE(open_read(x, flow, "~{T}"));
  ASSERT_NE(x.ReadDocument(false), nullptr);
  EXPECT_EQ(flow_text(x.ReadDocument(false)), "~}\r\n");
}

// ---- damage ----

TEST(XFile, FlippedByteMakesOnlyItsChunkUnreadable) {
  Sample sample;
  sample.Write();
  // One byte inside the PNG stream of image 1, one inside the header of the data block.
  for (const auto& [tag, offset] : {std::tuple{"xIMG", size_t(40)}, std::tuple{"xIMG", size_t(16)},
                                    std::tuple{"xDAT", size_t(12)}, std::tuple{"xDOC", size_t(20)},
                                    std::tuple{"xTHL", size_t(30)}}) {
    SCOPED_TRACE(std::string(tag) + " +" + std::to_string(offset));
    Bytes bytes = sample.flow.bytes;
    // For the keys this turns 1 into 1 ^ 0x20 = 33. The directory then lists the chunk under 33,
    // and a search for key 1 finds nothing.
    bytes[find_chunk(bytes, tag) + offset] ^= 0x20;
    zef_test::VectorFlow flow;
    flow.bytes = bytes;
    cXFile x;
    // Damage is found when the chunk is read, not at open.
    ASSERT_TRUE(open_read(x, flow));
    const std::string_view which(tag);
    bool alternate = false;
    void* data = nullptr;
    int32_t length = 0;
    EXPECT_EQ(x.ReadThumbnail(false, alternate) != nullptr, which != "xTHL");
    EXPECT_EQ(x.ReadDocument(false) != nullptr, which != "xDOC");
    EXPECT_EQ(x.ReadImage(1, false) != nullptr, which != "xIMG");
    EXPECT_TRUE(same_pixels(sample.image2.get(), x.ReadImage(2, false)));
    EXPECT_EQ(x.ReadData(1, false, data, length), which != "xDAT");
    // Each failed read is the container's own failure, and it stays failed.
    cXFile again;
    ASSERT_TRUE(open_read(again, flow));
    if (which == "xIMG") {
      EXPECT_EQ(again.ReadImage(1, false), nullptr);
      EXPECT_EQ(again.LastError(), errRunTime);
      // Offset 16 is the key in the image header: the directory has a wrong key for it.
      EXPECT_EQ(again.LastTag(), offset == 16 ? "{no image}" : "{CRC}");
      EXPECT_EQ(again.ReadImage(1, false), nullptr);
    }
  }
}

TEST(XFile, ChunkOfUnknownTagIsSteppedOver) {
  Sample sample;
  sample.Write();
  Bytes bytes = sample.flow.bytes;
  // The CRC does not cover the tag, so the chunk stays valid in itself and only its kind is
  // unknown. The image and data reads below show that the reader still used its size to reach the
  // next chunk.
  std::memcpy(&bytes[find_chunk(bytes, "xDOC")], "xQQQ", 4);
  zef_test::VectorFlow flow;
  flow.bytes = bytes;
  cXFile x;
  ASSERT_TRUE(open_read(x, flow)) << x.LastTag();
  EXPECT_FALSE(x.HasDocument());
  EXPECT_EQ(x.ImageCount(), 2);
  EXPECT_TRUE(same_pixels(sample.image2.get(), x.ReadImage(2, false)));
  void* data = nullptr;
  int32_t length = 0;
  EXPECT_TRUE(x.ReadData(1, false, data, length));
}

// The length stands at +8 and the key at +12 of the data chunk. Only the length is changed, so the
// lookup by key 1 still succeeds and the length check is what refuses the block.
TEST(XFile, HeadersThatContradictTheChunkAreRefused) {
  // A data length other than the bytes the chunk holds (CRC made to fit, so only the
  // header is wrong), and chunks too small for their header.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    bool opens;
  };
  const Case cases[] = {
      {"data length larger",
       [](Bytes& b) {
         const size_t at = find_chunk(b, "xDAT");
         put_le32(&b[at + 8], 1000000);
         fix_crc(b, at);
       },
       true},
      {"data length negative",
       [](Bytes& b) {
         const size_t at = find_chunk(b, "xDAT");
         // Read as a signed 32-bit number this is -16, which a check against an upper bound alone
         // would let through.
         put_le32(&b[at + 8], 0xFFFFFFF0u);
         fix_crc(b, at);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample sample;
    sample.Write();
    zef_test::VectorFlow flow;
    flow.bytes = sample.flow.bytes;
    c.damage(flow.bytes);
    cXFile x;
    ASSERT_EQ(open_read(x, flow), c.opens);
    void* data = nullptr;
    // The value -1 is one that no successful read gives, so finding it again shows that a refused
    // read leaves the caller's length untouched.
    int32_t length = -1;
    EXPECT_FALSE(x.ReadData(1, false, data, length));
    EXPECT_EQ(x.LastError(), errRunTime);
    EXPECT_EQ(x.LastTag(), "{data length}");
    EXPECT_EQ(length, -1);
    EXPECT_TRUE(same_pixels(sample.image1.get(), x.ReadImage(1, false)));
  }
}

TEST(XFile, SmallChunksAndEmptyTextsDoNotRead) {
  // Hand-made chunks with payloads shorter than their headers need.
  auto chunk = [](std::string_view tag, const Bytes& payload) {
    Bytes bytes(tag.begin(), tag.end());
    bytes.resize(8);
    put_le32(&bytes[4], uint32_t(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.resize(bytes.size() + 4);
    put_le32(&bytes[bytes.size() - 4], ~crc32_update(0xFFFFFFFFu, payload.data(), int64_t(payload.size())));
    return bytes;
  };
  Bytes file = {4, '~', '{', 'T', '}'};
  // The thumbnail holds just its 12 header bytes, the document just its flag, the image a third of
  // its header, and the data block its 8 header bytes with length 0 and key 1. None of them has a
  // byte of content, yet the open accepts them all.
  for (const Bytes& part : {chunk("xTHL", Bytes(12, 0)), chunk("xDOC", Bytes{0}), chunk("xIMG", Bytes{1, 0, 0, 0}),
                            chunk("xDAT", Bytes{0, 0, 0, 0, 1, 0, 0, 0})}) {
    file.insert(file.end(), part.begin(), part.end());
  }
  file.insert(file.end(), {'x', 'E', 'N', 'D'});
  zef_test::VectorFlow flow;
  flow.bytes = file;
  cXFile x;
  ASSERT_TRUE(open_read(x, flow, "~{T}")) << x.LastTag();
  bool alternate = false;
  EXPECT_EQ(x.ReadThumbnail(false, alternate), nullptr);
  EXPECT_EQ(x.LastTag(), "{chunk size}");
  // HasDocument answers from the directory alone, so it can be true although the document cannot
  // be read.
  EXPECT_TRUE(x.HasDocument());
  EXPECT_EQ(x.ReadDocument(false), nullptr);
  EXPECT_EQ(x.LastTag(), "{chunk size}");
  // The image's header did not fit: it has no key.
  EXPECT_EQ(x.ImageCount(), 1);
  EXPECT_EQ(x.ReadImage(1, false), nullptr);
  void* data = nullptr;
  int32_t length = 0;
  EXPECT_FALSE(x.ReadData(1, false, data, length));
  EXPECT_EQ(x.LastTag(), "{chunk size}");
}

// Each shorter prefix is tried, from an empty stream to one that lacks only the last byte of xEND.
// A refused open must also leave the object closed, with later reads answering null.
TEST(XFile, TruncatedContainersAreRefused) {
  Sample sample;
  sample.Write();
  const Bytes& whole = sample.flow.bytes;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    zef_test::VectorFlow flow;
    flow.bytes.assign(whole.begin(), whole.begin() + long(cut));
    cXFile x;
    ASSERT_FALSE(open_read(x, flow)) << cut;
    ASSERT_EQ(x.LastError(), errRunTime) << cut;
    ASSERT_FALSE(x.IsOpened());
    ASSERT_EQ(x.Mode(), xmClosed);
    ASSERT_EQ(x.ReadImage(1, false), nullptr);
  }
}

TEST(XFile, AbsurdSizesAreRefusedBeforeUse) {
  struct Case {
    const char* name;
    std::function<uint32_t(uint32_t left)> size;  // from the bytes after the size field
    const char* tag;
  };
  // A size is refused unless payload and CRC lie within the stream; one that swallows the
  // rest leaves no end tag.
  const Case cases[] = {
      {"negative", [](uint32_t) { return 0xFFFFFFFFu; }, "{chunk size}"},
      {"most negative", [](uint32_t) { return 0x80000000u; }, "{chunk size}"},
      {"largest", [](uint32_t) { return 0x7FFFFFFFu; }, "{chunk size}"},
      {"leaves no CRC", [](uint32_t left) { return left - 2; }, "{chunk size}"},
      {"one beyond", [](uint32_t left) { return left - 3; }, "{chunk size}"},
      {"swallows the end", [](uint32_t left) { return left - 4; }, "{xEND}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample sample;
    sample.Write();
    zef_test::VectorFlow flow;
    flow.bytes = sample.flow.bytes;
    const size_t at = find_chunk(flow.bytes, "xDAT");
    // The data block is the last chunk: its payload is 8 + 22 = 30 bytes, and with CRC and end tag
    // 38 bytes are left. A size fits if size + 4 is at most 38, so 34 is accepted and ends exactly
    // at the end of the stream, where xEND is then missing. 35 is one too many.
    put_le32(&flow.bytes[at + 4], c.size(uint32_t(flow.bytes.size() - (at + 8))));
    cXFile x;
    EXPECT_FALSE(open_read(x, flow));
    EXPECT_EQ(x.LastError(), errRunTime);
    EXPECT_EQ(x.LastTag(), c.tag);
    EXPECT_FALSE(x.IsOpened());
  }
}

// The wrong signatures are one character short, one too long, different in case only, and
// different in text. A comparison of just the common beginning would accept the first or the
// second.
TEST(XFile, SignatureMustMatchExactly) {
  zef_test::VectorFlow flow;
  cXFile w;
  ASSERT_TRUE(w.OpenWrite(&flow, "~{ZodiZero <format=\"Tool\">}"));
  ASSERT_TRUE(w.Close());
  for (const std::string signature : {"~{ZodiZero <format=\"Tool\">", "~{ZodiZero <format=\"Tool\">}x",
                                      "~{ZodiZero <format=\"tool\">}", "~{ZodiZero <format=\"Pictavon\">}"}) {
    SCOPED_TRACE(signature);
    cXFile x;
    EXPECT_FALSE(open_read(x, flow, signature));
    EXPECT_EQ(x.LastError(), errRunTime);
    EXPECT_EQ(x.LastTag(), "{signature}");
    EXPECT_FALSE(x.IsOpened());
  }
  cXFile x;
  EXPECT_TRUE(open_read(x, flow, "~{ZodiZero <format=\"Tool\">}"));
}

// The length is stored in one byte, so 1 to 255 is the valid range; 256 would not fit. The same
// refusals hold for writing and reading.
TEST(XFile, OpeningIsRefusedForBadArguments) {
  zef_test::VectorFlow flow;
  cMemoryFlow closed;
  const std::string long_signature(256, 's');
  struct Case {
    const char* name;
    cFlow* stream;
    std::string signature;
    const char* tag;
  };
  const Case cases[] = {
      {"empty signature", &flow, "", "{signature length}"},
      {"signature of 256", &flow, long_signature, "{signature length}"},
      {"no stream", nullptr, "~{T}", "{stream=NIL or not IsOpened}"},
      {"closed stream", &closed, "~{T}", "{stream=NIL or not IsOpened}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cXFile x;
    EXPECT_FALSE(x.OpenWrite(c.stream, c.signature));
    EXPECT_EQ(x.LastTag(), c.tag);
    EXPECT_FALSE(x.OpenRead(c.stream, c.signature));
    EXPECT_EQ(x.LastTag(), c.tag);
    EXPECT_EQ(x.Mode(), xmClosed);
  }
  // The refusals came before anything was written, so the flow is still empty.
  EXPECT_TRUE(flow.bytes.empty());
  cXFile x;
  ASSERT_TRUE(x.OpenWrite(&flow, std::string(255, 's')));
  // A second open must not disturb the container in progress: it fails and the mode stays xmWrite.
  EXPECT_FALSE(x.OpenWrite(&flow, "~{T}"));
  EXPECT_FALSE(x.OpenRead(&flow, "~{T}"));
  EXPECT_EQ(x.LastTag(), "{IsOpened}");
  EXPECT_EQ(x.Mode(), xmWrite);
}

// ---- writing ----

TEST(XFile, QueueingRefusals) {
  zef_test::VectorFlow flow;
  BitmapPtr bitmap = make_bitmap(4, 4, bmf_24BGR, 0);
  cBitmap unopened(4, 4, bmf_24BGR);
  cWriteFlow document;
  ASSERT_TRUE(document.Rewrite());
  cWriteFlow closed_document;

  cXFile closed;
  EXPECT_FALSE(closed.AddThumbnail(bitmap.get(), true, false));
  EXPECT_EQ(closed.AddImage(bitmap.get()), 0);
  EXPECT_EQ(closed.AddData("a", 1), 0);
  EXPECT_FALSE(closed.AddDocument(&document, true));
  EXPECT_EQ(closed.LastTag(), "{not open for writing}");

  cXFile x;
  ASSERT_TRUE(x.OpenWrite(&flow, "~{T}"));
  EXPECT_FALSE(x.AddThumbnail(nullptr, true, false));
  EXPECT_FALSE(x.AddThumbnail(&unopened, true, false));
  EXPECT_EQ(x.AddImage(nullptr), 0);
  EXPECT_EQ(x.AddImage(&unopened), 0);
  EXPECT_FALSE(x.AddDocument(nullptr, true));
  EXPECT_FALSE(x.AddDocument(&closed_document, true));
  EXPECT_EQ(x.AddData(nullptr, 1), 0);
  EXPECT_EQ(x.AddData("a", 0), 0);
  EXPECT_EQ(x.AddData("a", -1), 0);
  EXPECT_EQ(x.Entries().Count(), 0);

  EXPECT_TRUE(x.AddThumbnail(bitmap.get(), false, true));
  // One thumbnail is allowed in all, not one of each kind: after the lossy alternate one, the
  // other three combinations are refused too.
  for (bool lossless : {false, true}) {
    for (bool alternate : {false, true}) EXPECT_FALSE(x.AddThumbnail(bitmap.get(), lossless, alternate));
  }
  EXPECT_EQ(x.LastTag(), "{thumbnail exists}");
  EXPECT_TRUE(x.AddDocument(&document, false));
  EXPECT_FALSE(x.AddDocument(&document, true));
  EXPECT_EQ(x.LastTag(), "{document exists}");
  EXPECT_EQ(x.AddImage(bitmap.get()), 1);
  EXPECT_EQ(x.AddImage(bitmap.get()), 2);
  EXPECT_EQ(x.AddData("a", 1), 1);
  EXPECT_EQ(x.AddData("b", 1), 2);
  // One thumbnail, one document, two images and two data blocks. Images and data blocks count
  // their keys separately, so both have a 1 and a 2.
  EXPECT_EQ(x.Entries().Count(), 6);

  // Keys start again at 1 in the next container.
  cXFile next;
  zef_test::VectorFlow other;
  ASSERT_TRUE(next.OpenWrite(&other, "~{T}"));
  EXPECT_EQ(next.AddData("c", 1), 1);
  EXPECT_EQ(next.AddImage(bitmap.get()), 1);

  // Reading operations answer nothing while writing.
  bool alternate = false;
  void* data = nullptr;
  int32_t length = 0;
  EXPECT_EQ(x.ReadThumbnail(false, alternate), nullptr);
  EXPECT_EQ(x.ReadDocument(false), nullptr);
  EXPECT_EQ(x.ReadImage(1, false), nullptr);
  EXPECT_FALSE(x.ReadData(1, false, data, length));
  EXPECT_EQ(x.LastTag(), "{not open for reading}");
}

TEST(XFile, ProgressIsAskedPerEntryAndAfterEachEncoding) {
  Sample sample;
  std::vector<std::pair<int32_t, int32_t>> calls;
  cXFile x;
  ASSERT_TRUE(x.OpenWrite(&sample.flow, kSignature));
  ASSERT_TRUE(x.AddThumbnail(sample.thumbnail.get(), true, false));
  ASSERT_TRUE(x.AddDocument(sample.document.get(), true));
  ASSERT_EQ(x.AddData("a", 1), 1);
  ASSERT_EQ(x.AddImage(sample.image1.get()), 1);
  ASSERT_TRUE(x.Close([&](int32_t index, int32_t count, bool&) { calls.emplace_back(index, count); }));
  // The index starts at 1. The thumbnail, the compressed document and the image are each reported
  // twice, before the entry and after its encoding; the data block is entry 3 and needs no
  // encoding, so it is reported once.
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}, {1, 4}, {2, 4}, {2, 4}, {3, 4}, {4, 4}, {4, 4}}));
}

TEST(XFile, StopFromProgressFailsCloseAndKeepsTheQueue) {
  // The image is queued first, so call 1 comes before it, call 2 after its encoding and call 3
  // before the document.
  for (int stop_at : {1, 2, 3}) {
    SCOPED_TRACE(stop_at);
    Sample sample;
    cXFile x;
    ASSERT_TRUE(x.OpenWrite(&sample.flow, kSignature));
    ASSERT_EQ(x.AddImage(sample.image1.get()), 1);
    ASSERT_TRUE(x.AddDocument(sample.document.get(), true));
    int calls = 0;
    EXPECT_FALSE(x.Close([&](int32_t, int32_t, bool& stop) { stop = ++calls == stop_at; }));
    EXPECT_EQ(x.LastError(), errRunTime);
    EXPECT_EQ(x.LastTag(), "{progress stop}");
    if (stop_at == 1) {
      // OpenWrite has already written the length byte and the signature, 55 bytes; a stop at the
      // first call comes before the first chunk.
      EXPECT_EQ(sample.flow.Size(), int64_t(1 + kSignature.size()));
    }
    EXPECT_TRUE(x.IsOpened());
    EXPECT_EQ(x.Mode(), xmWrite);
    EXPECT_EQ(x.Entries().Count(), 2);

    // A second Close writes the whole container over the partial one.
    ASSERT_TRUE(x.Close());
    cXFile r;
    ASSERT_TRUE(open_read(r, sample.flow));
    EXPECT_TRUE(same_pixels(sample.image1.get(), r.ReadImage(1, false)));
  }
}

TEST(XFile, FailingWritesFailCloseWithoutHarm) {
  Sample sample;
  sample.Write();
  const auto total = int64_t(sample.flow.bytes.size());
  // Every write budget short of the whole container fails somewhere in OpenWrite or Close.
  for (int64_t budget = 0; budget < total; budget += (budget < 200 ? 1 : 97)) {
    zef_test::VectorFlow flow;
    flow.fail_after = budget;
    cXFile x;
    bool written = x.OpenWrite(&flow, kSignature);
    if (written) {
      x.AddThumbnail(sample.thumbnail.get(), true, false);
      x.AddDocument(sample.document.get(), true);
      x.AddImage(sample.image1.get());
      x.AddImage(sample.image2.get());
      x.AddData(sample.data.data(), int32_t(sample.data.size()));
      written = x.Close();
      // A failed Close leaves the container open with its mode and queue, so only a successful one
      // may end it.
      EXPECT_EQ(x.IsOpened(), !written);
    }
    ASSERT_FALSE(written) << budget;
    ASSERT_EQ(x.LastError(), errRunTime) << budget;
  }
}

// AddDocument accepts an open document without content; the emptiness comes to light only when
// Close prepares the text.
TEST(XFile, EmptyDocumentFailsClose) {
  zef_test::VectorFlow flow;
  cWriteFlow document;
  ASSERT_TRUE(document.Rewrite());
  cXFile x;
  ASSERT_TRUE(x.OpenWrite(&flow, "~{T}"));
  ASSERT_TRUE(x.AddDocument(&document, true));
  EXPECT_FALSE(x.Close());
  EXPECT_EQ(x.LastTag(), "{mem_alloc}");
}

TEST(XFile, DocumentsBeyondTheLimitAreNotDeflatedNorInflated) {
  auto document = make_document();
  const int32_t size = document->BytesWritten();
  // The writer refuses to deflate what its reader would refuse to inflate.
  {
    zef_test::VectorFlow flow;
    // The limit applies to the size before compression and is inclusive: a document of exactly
    // that size passes, while one byte less refuses it.
    cXFile w(size - 1);
    ASSERT_TRUE(w.OpenWrite(&flow, "~{T}"));
    ASSERT_TRUE(w.AddDocument(document.get(), true));
    EXPECT_FALSE(w.Close());
    EXPECT_EQ(w.LastTag(), "{document size}");
  }
  zef_test::VectorFlow flow;
  cXFile w;
  ASSERT_TRUE(w.OpenWrite(&flow, "~{T}"));
  ASSERT_TRUE(w.AddDocument(document.get(), true));
  ASSERT_TRUE(w.Close());
  for (int64_t limit : {int64_t(size) - 1, int64_t(size)}) {
    cXFile x(limit);
    // Opening does not look at the document's inflated size, so it succeeds under both limits and
    // ReadDocument is the call that refuses.
    ASSERT_TRUE(open_read(x, flow, "~{T}"));
    EXPECT_EQ(x.ReadDocument(false) != nullptr, limit == size);
    if (limit < size) {
      EXPECT_EQ(x.LastTag(), "{zlib_decompress}");
    }
  }
  EXPECT_EQ(cXFile().DocumentLimit(), cnXFileDocumentLimit);
}

TEST(XFile, WriteOnlyStreamCannotTakePictures) {
  // Each encoded picture is read back for its CRC.
  zef_test::TempDir dir;
  const std::string path = dir / "out";
  zef_test::write_file(path, "");
  cFileFlow file(path, cnFileModeWrite);
  ASSERT_TRUE(file.Open());
  BitmapPtr bitmap = make_bitmap(3, 3, bmf_24BGR, 5);
  cXFile x;
  // OpenWrite succeeds because putting down the signature needs no reading; the missing read
  // access is felt only in Close.
  ASSERT_TRUE(x.OpenWrite(&file, "~{T}"));
  ASSERT_EQ(x.AddImage(bitmap.get()), 1);
  EXPECT_FALSE(x.Close());
  EXPECT_EQ(x.LastTag(), "{stream.Read}");
}

TEST(XFile, CloseAndStates) {
  cXFile x;
  EXPECT_FALSE(x.Close());
  EXPECT_EQ(x.LastTag(), "{not IsOpened}");
  Sample sample;
  sample.Write();
  ASSERT_TRUE(open_read(x, sample.flow));
  EXPECT_TRUE(x.IsOpened());
  EXPECT_TRUE(x.Close());
  // A successful Close clears the error and tag left by the failed call above.
  EXPECT_EQ(x.LastError(), 0);
  EXPECT_EQ(x.LastTag(), "");
  EXPECT_FALSE(x.Close());
  // A closed container opens again, for either direction.
  ASSERT_TRUE(open_read(x, sample.flow));
  EXPECT_EQ(x.ImageCount(), 2);
}

// ---- directory and image list ----

TEST(XFile, DirectoryFindsByKindAndKey) {
  cXEntries entries;
  rXEntry* thumbnail = entries.Add(xkTHL);
  rXEntry* first = entries.Add(xkIMG);
  first->image.key = 1;
  rXEntry* second = entries.Add(xkIMG);
  second->image.key = 2;
  rXEntry* data = entries.Add(xkDAT);
  data->data.key = 2;
  // A thumbnail has no key of its own, so Find matches it by kind alone and ignores the 77. That
  // the pointers from Add still match also shows that entries do not move when later ones are
  // added.
  EXPECT_EQ(entries.Find(xkTHL, 77), thumbnail);
  EXPECT_EQ(entries.Find(xkIMG, 2), second);
  EXPECT_EQ(entries.Find(xkIMG, 3), nullptr);
  // Key 1 exists, but only for an image; keys count within their kind.
  EXPECT_EQ(entries.Find(xkDAT, 1), nullptr);
  EXPECT_EQ(entries.Find(xkDAT, 2), data);
  EXPECT_EQ(std::string_view(second->tag, 4), "xIMG");
  EXPECT_EQ(entries.CountKind(xkIMG), 2);

  // The loop needs the thumbnail, document, image and data kinds to be numbered in one run from
  // xkTHM to xkSHL, and it checks that tag and kind translate back and forth without loss.
  for (uint8_t kind = xkTHM; kind <= xkSHL; ++kind) EXPECT_EQ(xfile_kind(xfile_tag(kind).data()), kind);
  EXPECT_EQ(xfile_kind("xEND"), xkNone);
  EXPECT_EQ(xfile_kind("XIMG"), xkNone);
}

TEST(XFile, ImageListOwnsWhatItHolds) {
  cImageList list;
  rImageListItem* item = list.Add(3);
  ASSERT_NE(item, nullptr);
  // release gives the bitmap to the item, so the list becomes its only owner. The block likewise
  // comes from mem_alloc and is not freed here.
  item->image = make_bitmap(2, 2, bmf_24BGR, 0).release();
  ASSERT_TRUE(mem_alloc(item->data, 16));
  item->data_length = 16;
  list.Add(3);
  // A key may be added twice; Find then answers with the earlier item.
  EXPECT_EQ(list.Find(3), item);
  EXPECT_EQ(list.Find(4), nullptr);
  // The bitmap and the block go with the list (the sanitizer build sees leaks).
}

// ---- fuzz seeds ----

TEST(XFile, SeedCorpusReads) {
  // Seeds made by the writer read whole; a seed named "damaged..." has one chunk that
  // does not read.
  const std::filesystem::path corpus =
      std::filesystem::path(ZEF_FIXTURES_DIR).parent_path().parent_path() / "fuzz" / "corpus" / "xfile_reader";
  ASSERT_TRUE(std::filesystem::is_directory(corpus));
  int seeds = 0;
  for (const auto& file : std::filesystem::directory_iterator(corpus)) {
    const std::string name = file.path().filename().string();
    SCOPED_TRACE(name);
    const std::string content = zef_test::read_file(file.path().string());
    zef_test::VectorFlow flow;
    flow.bytes.assign(content.begin(), content.end());
    cXFile x;
    // A damaged seed must open too, since its fault lies in a chunk and is met only when that
    // chunk is read.
    ASSERT_TRUE(open_read(x, flow)) << x.LastTag();
    int failed = 0;
    for (const rXEntry* entry = x.Entries().FirstEntry(); entry; entry = x.Entries().NextEntry(entry)) {
      bool alternate = false;
      void* data = nullptr;
      int32_t length = 0;
      bool read = true;
      switch (entry->kind) {
        case xkDOC: read = x.ReadDocument(false) != nullptr; break;
        case xkIMG: read = x.ReadImage(entry->image.key, false) != nullptr; break;
        case xkDAT: read = x.ReadData(entry->data.key, false, data, length); break;
        // The remaining kinds are the thumbnails, which are read without a key.
        default: read = x.ReadThumbnail(false, alternate) != nullptr; break;
      }
      failed += read ? 0 : 1;
    }
    EXPECT_EQ(failed, name.starts_with("damaged") ? 1 : 0);
    ++seeds;
  }
  // An empty corpus directory would pass the loop without testing anything; this minimum makes it
  // fail.
  EXPECT_GE(seeds, 3);
}

}  // namespace
