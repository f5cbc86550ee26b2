#include "framework/core/zef_base_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(Memory, AllocRefusesWhatItCannotGive) {
  struct Row {
    int64_t size;
    bool ok;
  } rows[] = {
      {1, true},
      {4096, true},
      {0, false},
      {-1, false},
      // Once the low 32 bits of this were taken, it became a 16-byte block.
      {(int64_t(1) << 62) + 16, false},
      {std::numeric_limits<int64_t>::max(), false},
  };
  for (const Row& row : rows) {
    void* block = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(mem_alloc(block, row.size), row.ok) << row.size;
    EXPECT_EQ(block != nullptr, row.ok) << row.size;
    if (block) {
      EXPECT_TRUE(mem_free(block));
    }
    EXPECT_EQ(block, nullptr);
  }
}

TEST(Memory, FreeOfNullAnswersFalse) {
  void* block = nullptr;
  EXPECT_FALSE(mem_free(block));
  uint32_t* typed = nullptr;
  ASSERT_TRUE(mem_alloc(typed, 40));
  typed[9] = 7;
  EXPECT_TRUE(mem_free(typed));
  EXPECT_EQ(typed, nullptr);
  EXPECT_FALSE(mem_free(typed));
}

TEST(Memory, ReallocKeepsTheContentOrTheBlock) {
  uint32_t* block = nullptr;
  EXPECT_FALSE(mem_realloc(block, 16));
  ASSERT_TRUE(mem_alloc(block, 4 * sizeof(uint32_t)));
  for (uint32_t i = 0; i < 4; ++i) block[i] = i + 1;
  ASSERT_TRUE(mem_realloc(block, 100000 * sizeof(uint32_t)));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(block[i], i + 1);
  // Refused sizes leave the block as it was.
  uint32_t* const kept = block;
  for (int64_t size : {int64_t(0), int64_t(-8), std::numeric_limits<int64_t>::max()}) {
    EXPECT_FALSE(mem_realloc(block, size)) << size;
    EXPECT_EQ(block, kept) << size;
  }
  ASSERT_TRUE(mem_realloc(block, 2 * sizeof(uint32_t)));
  EXPECT_EQ(block[1], 2u);
  EXPECT_TRUE(mem_free(block));
}

}  // namespace

namespace {

TEST(Memory, LargeBlocksHoldTheirSizeAndAreKeptForTheNextRequest) {
  for (int64_t size : {int64_t(0), int64_t(-1), std::numeric_limits<int64_t>::max()}) {
    void* block = reinterpret_cast<void*>(0x1);
    EXPECT_FALSE(mem_alloc_large(block, size)) << size;
    EXPECT_EQ(block, nullptr) << size;
  }
  void* none = nullptr;
  EXPECT_FALSE(mem_free_large(none));
  EXPECT_EQ(mem_large_size(nullptr), 0);

  // Small blocks are ordinary ones of their size.
  uint8_t* small = nullptr;
  ASSERT_TRUE(mem_alloc_large(small, 100));
  EXPECT_EQ(mem_large_size(small), 100);
  small[99] = 1;
  EXPECT_TRUE(mem_free_large(small));
  EXPECT_EQ(small, nullptr);

  // A large one fills its last huge page, all of which is the caller's; released, it serves
  // the next request it can hold instead of fresh memory.
  constexpr int64_t cnMiB = int64_t(1) << 20;
  uint8_t* large = nullptr;
  ASSERT_TRUE(mem_alloc_large(large, 5 * cnMiB));
  const int64_t size = mem_large_size(large);
  EXPECT_GE(size, 5 * cnMiB);
  EXPECT_LT(size, 6 * cnMiB);
  large[0] = 1;
  large[size - 1] = 2;
  uint8_t* const first = large;
  EXPECT_TRUE(mem_free_large(large));
  uint8_t* again = nullptr;
  ASSERT_TRUE(mem_alloc_large(again, 4 * cnMiB));
  EXPECT_EQ(again, first);
  EXPECT_EQ(mem_large_size(again), size);
  uint8_t* other = nullptr;
  ASSERT_TRUE(mem_alloc_large(other, 5 * cnMiB));
  EXPECT_NE(other, first);
  EXPECT_TRUE(mem_free_large(other));
  EXPECT_TRUE(mem_free_large(again));
}

}  // namespace
