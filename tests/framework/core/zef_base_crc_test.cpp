/*
 * Checks the running CRC-32 and the XOR scrambler against known values, against zlib and against
 * their own algebra. The CRC tests use the register form of crc32_update: the caller starts from
 * 0xFFFFFFFF and inverts the answer at the end. Random data comes from a seeded generator, so a
 * failure repeats with the same bytes. The scrambler tests rest on XOR undoing itself when the
 * same key is applied twice.
 */
#include "framework/core/zef_base_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kCheck[] = "123456789";

TEST(Crc32, CheckValuesOfBothForms) {
  // The function leaves the final inversion to its caller, so the answer is the raw register:
  // 0x340BC6D9 ^ 0xFFFFFFFF gives 0xCBF43926. The length 9 leaves out the terminating zero of
  // kCheck.
  const uint32_t reg = crc32_update(0xFFFFFFFFu, kCheck, 9);
  EXPECT_EQ(reg ^ 0xFFFFFFFFu, 0xCBF43926u) << "standard, inverted";
  EXPECT_EQ(reg, 0x340BC6D9u) << "register form";
}

TEST(Crc32, EmptyOrNegativeLengthAnswersTheStartValue) {
  EXPECT_EQ(crc32_update(0x12345678u, kCheck, 0), 0x12345678u);
  EXPECT_EQ(crc32_update(0x12345678u, kCheck, -5), 0x12345678u);
  EXPECT_EQ(crc32_update(0x12345678u, nullptr, 0), 0x12345678u);
}

TEST(Crc32, TableIsTheStandardOne) {
  const auto& table = crc32_make_table();
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x77073096u);
  // Index 128 has just its top bit set, which reaches bit 0 after seven shifts; the eighth step
  // then XORs in the reflected polynomial, so this entry is the polynomial itself.
  EXPECT_EQ(table[128], 0xEDB88320u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
}

std::vector<uint8_t> random_bytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

TEST(Crc32, PiecesGiveTheCrcOfTheWhole) {
  const auto data = random_bytes(5000, 1);
  const uint32_t whole = crc32_update(0xFFFFFFFFu, data.data(), int64_t(data.size()));
  // Cuts on both sides of the lengths where the wide paths take over.
  for (size_t cut : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(63), size_t(64), size_t(127),
                     size_t(128), size_t(129), size_t(1000), size_t(4999), size_t(5000)}) {
    uint32_t crc = crc32_update(0xFFFFFFFFu, data.data(), int64_t(cut));
    // The first answer goes in as the next start without an inversion between, because it is the
    // register itself. The cuts at 0 and 5000 make one piece empty, and that piece must hand the
    // register through.
    crc = crc32_update(crc, data.data() + cut, int64_t(data.size() - cut));
    EXPECT_EQ(crc, whole) << "cut at " << cut;
  }
}

// Every length up to a few blocks and some long ones, at every offset within 16 bytes,
// against zlib, which inverts inside: ours inverted equals zlib's from 0.
TEST(Crc32, AgreesWithZlibOverLengthsAndAlignments) {
  const auto data = random_bytes(70000, 2);
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (size_t n : {511, 512, 513, 575, 767, 768, 1023, 1024, 2047, 2049, 4095, 4096, 4097, 65535, 65536, 69983})
    lengths.push_back(n);
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t length : lengths) {
      const uint8_t* p = data.data() + offset;
      const uint32_t ours = crc32_update(0xFFFFFFFFu, p, int64_t(length)) ^ 0xFFFFFFFFu;
      const uint32_t theirs = static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(length)));
      ASSERT_EQ(ours, theirs) << "offset " << offset << ", length " << length;
    }
  }
}

TEST(Crc32, ContinuesFromAnyStartValue) {
  const auto data = random_bytes(1000, 3);
  for (uint32_t start : {0u, 1u, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    for (size_t length : {size_t(7), size_t(200), size_t(1000)}) {
      const uint32_t ours = crc32_update(start, data.data(), int64_t(length));
      // zlib inverts its start value on entry and its answer on exit, so both are inverted here to
      // compare registers. For the start 0xFFFFFFFF zlib is given 0.
      const uint32_t theirs = static_cast<uint32_t>(crc32(start ^ 0xFFFFFFFFu, data.data(), uInt(length)));
      EXPECT_EQ(ours, theirs ^ 0xFFFFFFFFu) << std::hex << start << std::dec << ", length " << length;
    }
  }
}

TEST(Crc32, SameAnswersFromSeveralThreadsAtOnce) {
  const auto data = random_bytes(100000, 4);
  const uint32_t expected = static_cast<uint32_t>(crc32(0, data.data(), uInt(data.size())));
  // Sized before the threads start, because each thread holds a reference to its own element and
  // growing the vector could move the elements.
  std::vector<uint32_t> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&data, &result] {
      result = crc32_update(0xFFFFFFFFu, data.data(), int64_t(data.size())) ^ 0xFFFFFFFFu;
    });
  }
  for (auto& t : threads) t.join();
  for (uint32_t result : results) EXPECT_EQ(result, expected);
}

TEST(Scramble, KeyRepeatsOverTheBuffer) {
  uint8_t buffer[7] = {0, 0, 0, 0, 0, 0, 0};
  xor_buffer(buffer, 7, "\x01\x02\x03");
  const uint8_t expected[7] = {1, 2, 3, 1, 2, 3, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(buffer[i], expected[i]) << "byte " << i;
}

TEST(Scramble, TwiceGivesTheTextBack) {
  struct Row {
    std::string text;
    std::string key;
  } rows[] = {
      {"a secret text", "key"},
      {std::string("with\0zero", 9), "k\xFF"},
      {"short", "a key longer than the text"},
      {"", "key"},
  };
  for (const Row& row : rows) {
    std::string scrambled;
    xor_text(row.text, row.key, scrambled);
    EXPECT_EQ(scrambled.size(), row.text.size()) << row.text;
    if (!row.text.empty()) {
      EXPECT_NE(scrambled, row.text) << row.text;
    }
    std::string back;
    xor_text(scrambled, row.key, back);
    EXPECT_EQ(back, row.text);
  }
}

TEST(Scramble, EmptyKeyLeavesTheTextUnchanged) {
  std::string out = "old";
  xor_text("plain", "", out);
  EXPECT_EQ(out, "plain");
  // The out text may be the text itself.
  std::string same = "abc";
  xor_text(same, "\x01", same);
  // 'a' is 0x61 and becomes 0x60, the backquote; 'b' (0x62) and 'c' (0x63) differ just in the
  // lowest bit, so they change places.
  EXPECT_EQ(same, "`cb");
}

}  // namespace
