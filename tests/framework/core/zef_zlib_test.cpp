/*
 * Packs and unpacks byte blocks through zlib_compress, zlib_decompress and zlib_decompress_into
 * and checks the results against zlib itself. Most tests build a block, pack it with compressed(),
 * then unpack it whole, cut, altered or under a size limit. The first two functions hand out a
 * buffer that the Block struct frees, while the third writes into memory the caller supplies. On
 * failure the tests want false and a data pointer that is still null.
 */
#include "framework/core/zef_zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/core/zef_base_memory.h"

namespace {

// Repeats a 45-character sentence to fill the size; sizeof counts the closing zero byte, so 1 is
// taken off to keep it out of the text. The repetition makes the block compress very well, which
// the growth and limit tests need.
std::vector<uint8_t> text_block(size_t size) {
  static const char kLine[] = "The quick brown fox jumps over the lazy dog. ";
  std::vector<uint8_t> block(size);
  for (size_t i = 0; i < size; ++i) block[i] = static_cast<uint8_t>(kLine[i % (sizeof kLine - 1)]);
  return block;
}

// The generator and the seed fix the bytes, so a failure can be repeated. Such data hardly
// compresses, so the packed form stays about as long as the input and leaves many places to
// damage.
std::vector<uint8_t> random_block(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> block(size);
  for (auto& b : block) b = static_cast<uint8_t>(random());
  return block;
}

// A block owned by the test, freed with mem_free as callers do.
struct Block {
  void* data = nullptr;
  // No successful call can give -1, so a test can tell an untouched size from one that was
  // written. bytes() needs a successful call first, because it uses size as a length.
  int64_t size = -1;
  ~Block() { mem_free(data); }
  std::vector<uint8_t> bytes() const {
    const auto* p = static_cast<const uint8_t*>(data);
    return {p, p + size};
  }
};

std::vector<uint8_t> compressed(const std::vector<uint8_t>& block) {
  Block packed;
  // EXPECT is used because the ASSERT macros of GoogleTest return without a value, which a
  // function returning a vector cannot do.
  EXPECT_TRUE(zlib_compress(block.data(), int64_t(block.size()), packed.data, packed.size, 9));
  return packed.bytes();
}

TEST(Zlib, RoundTripGivesTheBlockBack) {
  struct Row {
    const char* name;
    std::vector<uint8_t> block;
  } rows[] = {
      {"one byte", {0x42}},
      {"random, incompressible", random_block(100000, 1)},
      {"text", text_block(30000)},
  };
  for (const Row& row : rows) {
    Block packed;
    ASSERT_TRUE(zlib_compress(row.block.data(), int64_t(row.block.size()), packed.data, packed.size, 9)) << row.name;
    ASSERT_NE(packed.data, nullptr);
    // zlib format: a header zlib itself reads back, and the same bytes zlib makes at level 9.
    uLongf expected_size = compressBound(uLong(row.block.size()));
    std::vector<uint8_t> expected(expected_size);
    ASSERT_EQ(compress2(expected.data(), &expected_size, row.block.data(), uLong(row.block.size()), 9), Z_OK);
    // compress2 reads expected_size as the room it has and overwrites it with the length it used,
    // so the vector, first made compressBound long, is cut before it is compared.
    expected.resize(expected_size);
    EXPECT_EQ(packed.bytes(), expected) << row.name;

    Block unpacked;
    ASSERT_TRUE(zlib_decompress(packed.data, packed.size, unpacked.data, unpacked.size)) << row.name;
    EXPECT_EQ(unpacked.size, int64_t(row.block.size())) << row.name;
    EXPECT_EQ(unpacked.bytes(), row.block) << row.name;
  }
}

TEST(Zlib, OutputFarLargerThanTheInputGrowsTheBufferAndKeepsTheExactSize) {
  // Text of 4 MB compresses about a thousandfold, so the work buffer grows many times.
  const auto block = text_block(4 << 20);
  const auto packed = compressed(block);
  // Guards the premise: the 4194304 bytes must pack into at most 41943, or the output would not be
  // much larger than the input.
  ASSERT_LT(packed.size() * 100, block.size());
  Block unpacked;
  ASSERT_TRUE(zlib_decompress(packed.data(), int64_t(packed.size()), unpacked.data, unpacked.size));
  EXPECT_EQ(unpacked.size, int64_t(block.size()));
  EXPECT_EQ(unpacked.bytes(), block);
}

TEST(Zlib, NothingToWorkOnAnswersFalse) {
  const uint8_t byte = 0;
  struct Row {
    const char* name;
    const void* data;
    int64_t size;
  } rows[] = {
      {"empty block", &byte, 0},
      {"null data", nullptr, 10},
      {"negative size", &byte, -1},
  };
  for (const Row& row : rows) {
    Block out;
    EXPECT_FALSE(zlib_compress(row.data, row.size, out.data, out.size, 9)) << row.name;
    EXPECT_FALSE(zlib_decompress(row.data, row.size, out.data, out.size)) << row.name;
    EXPECT_EQ(out.data, nullptr) << row.name;
    EXPECT_EQ(out.size, -1) << row.name << ": out size untouched";
  }
}

TEST(Zlib, BadLevelAnswersFalse) {
  const auto block = text_block(100);
  Block out;
  EXPECT_FALSE(zlib_compress(block.data(), int64_t(block.size()), out.data, out.size, 42));
  EXPECT_EQ(out.data, nullptr);
}

TEST(Zlib, DamagedBlocksAnswerFalse) {
  const auto block = random_block(20000, 2);
  const auto packed = compressed(block);
  struct Row {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Row> rows;
  // The lengths cut the stream at its weak points: half of the two-byte header, the header alone,
  // the middle of the data, just before the four-byte checksum, and one byte short of its end.
  for (size_t keep : {size_t(1), size_t(2), packed.size() / 2, packed.size() - 4, packed.size() - 1}) {
    rows.push_back({"cut to " + std::to_string(keep), {packed.begin(), packed.begin() + std::ptrdiff_t(keep)}});
  }
  auto flipped = [&](size_t at, uint8_t mask) {
    auto bytes = packed;
    bytes[at] ^= mask;
    return bytes;
  };
  // The low four bits of the first byte name the compression method, 8 for deflate; flipping them
  // gives 7, which zlib does not know.
  rows.push_back({"header", flipped(0, 0x0F)});
  rows.push_back({"trailer (Adler-32)", flipped(packed.size() - 1, 0x01)});
  rows.push_back({"not zlib at all", random_block(5000, 3)});
  for (const Row& row : rows) {
    Block out;
    EXPECT_FALSE(zlib_decompress(row.bytes.data(), int64_t(row.bytes.size()), out.data, out.size)) << row.name;
    EXPECT_EQ(out.data, nullptr) << row.name;
  }
  // Corruption inside the data must never crash, whatever zlib makes of it.
  for (size_t at = 2; at < packed.size(); at += 97) {
    const auto bytes = flipped(at, 0x5A);
    Block out;
    if (zlib_decompress(bytes.data(), int64_t(bytes.size()), out.data, out.size)) {
      EXPECT_EQ(out.bytes(), block) << "flip at " << at;  // only when the checksum agrees
    }
  }
}

TEST(Zlib, StreamAskingForADictionaryAnswersFalse) {
  const auto block = text_block(1000);
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, 9), Z_OK);
  const char dictionary[] = "quick brown fox";
  // The dictionary must be set after deflateInit and before the first deflate. It marks the
  // header, so a reader that supplies no dictionary cannot go on.
  ASSERT_EQ(deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary), sizeof dictionary), Z_OK);
  // With deflateBound bytes of room, one deflate call with Z_FINISH completes the stream, which
  // the assertion on Z_STREAM_END relies on.
  std::vector<uint8_t> packed(deflateBound(&z, uLong(block.size())));
  z.next_in = const_cast<Bytef*>(block.data());
  z.avail_in = uInt(block.size());
  z.next_out = packed.data();
  z.avail_out = uInt(packed.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  packed.resize(z.total_out);
  deflateEnd(&z);

  Block out;
  EXPECT_FALSE(zlib_decompress(packed.data(), int64_t(packed.size()), out.data, out.size));
  EXPECT_EQ(out.data, nullptr);
}

// The limit is inclusive: exactly the block's size passes and one byte less fails. 0 and -1 are
// real limits that nothing fits, not other ways to write zlib_unlimited.
TEST(Zlib, MaximumSizeBoundsTheOutput) {
  const auto block = text_block(1 << 20);
  const auto packed = compressed(block);
  const int64_t size = int64_t(block.size());
  struct Row {
    int64_t max_size;
    bool ok;
  } rows[] = {
      {zlib_unlimited, true}, {size, true}, {size + 1, true}, {size - 1, false}, {1000, false}, {0, false}, {-1, false},
  };
  for (const Row& row : rows) {
    Block out;
    EXPECT_EQ(zlib_decompress(packed.data(), int64_t(packed.size()), out.data, out.size, row.max_size), row.ok)
        << row.max_size;
    if (row.ok) {
      EXPECT_EQ(out.size, size) << row.max_size;
    } else {
      EXPECT_EQ(out.data, nullptr) << row.max_size;
    }
  }
}

TEST(Zlib, TrailingBytesAfterTheStreamAreIgnored) {
  const auto block = text_block(500);
  auto packed = compressed(block);
  packed.insert(packed.end(), {1, 2, 3});
  Block out;
  ASSERT_TRUE(zlib_decompress(packed.data(), int64_t(packed.size()), out.data, out.size));
  EXPECT_EQ(out.bytes(), block);
}

TEST(Zlib, DecompressIntoTheCallersBuffer) {
  const auto block = text_block(100000);
  const auto packed = compressed(block);
  auto cut = packed;
  cut.resize(cut.size() / 2);
  auto damaged = packed;
  damaged[damaged.size() / 2] ^= 0x55;
  const int64_t size = int64_t(block.size());
  struct Row {
    const char* name;
    const std::vector<uint8_t>* input;
    int64_t capacity;
    bool ok;
  } rows[] = {
      {"exact", &packed, size, true},        {"larger buffer", &packed, size + 10, true},
      {"one byte short", &packed, size - 1, false}, {"no room", &packed, 0, false},
      {"cut short", &cut, size, false},      {"damaged", &damaged, size, false},
  };
  for (const Row& row : rows) {
    // The vector holds at least one byte even for capacity 0, so its pointer is not null and the
    // "no room" row fails because of the capacity alone.
    std::vector<uint8_t> out(size_t(std::max<int64_t>(row.capacity, 1)));
    int64_t written = -1;
    EXPECT_EQ(zlib_decompress_into(row.input->data(), int64_t(row.input->size()), out.data(), row.capacity, written),
              row.ok)
        << row.name;
    // On failure neither written nor the buffer is checked, so callers should not count on what
    // they hold then.
    if (row.ok) {
      EXPECT_EQ(written, size) << row.name;
      EXPECT_TRUE(std::equal(block.begin(), block.end(), out.begin())) << row.name;
    }
  }
  int64_t written = 0;
  uint8_t one = 0;
  EXPECT_FALSE(zlib_decompress_into(nullptr, 4, &one, 1, written));
  EXPECT_FALSE(zlib_decompress_into(packed.data(), 0, &one, 1, written));
}

}  // namespace
