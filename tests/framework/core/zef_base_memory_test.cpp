#include "framework/core/zef_base_memory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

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

// The mapping of this process that holds the address: its first and end address and whether
// it carries the huge-page advice ("hg" among its VmFlags).
struct rMapping {
  uintptr_t begin = 0, end = 0;
  bool huge = false;
};
rMapping mapping_at(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  rMapping found;
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t begin = 0, end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (line.find(':') > line.find(' ') && (head >> std::hex >> begin >> dash >> end) && dash == '-') {
      inside = at >= begin && at < end;
      if (inside) found = {begin, end, false};
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      found.huge = line.find(" hg") != std::string::npos;
    }
  }
  return found;
}

// The advice covers exactly the whole huge pages inside the block: never a byte outside it,
// and nothing for a block holding no whole huge page.
TEST(Memory, HugePageAdviceStaysInsideTheBlock) {
  constexpr size_t cnRegion = 16 * cnHugePage;
  void* raw = mmap(nullptr, cnRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(raw, MAP_FAILED);
  const uintptr_t region = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (region + cnHugePage - 1) / cnHugePage * cnHugePage;
  // Advice on a whole aligned page first: where the system has no huge pages, nothing to see.
  mem_advise_huge(reinterpret_cast<void*>(aligned + 12 * cnHugePage), int64_t(cnHugePage));
  if (!mapping_at(reinterpret_cast<void*>(aligned + 12 * cnHugePage)).huge) {
    munmap(raw, cnRegion);
    GTEST_SKIP() << "no huge-page advice on this system";
  }
  struct Case {
    const char* name;
    uintptr_t offset;  // from the first aligned address
    int64_t size;
    uintptr_t huge_begin, huge_end;  // offsets; equal: no advice
  };
  const Case cases[] = {
      {"aligned both ends", 0, int64_t(2 * cnHugePage), 0, 2 * cnHugePage},
      {"a page in, ends short", 4096 + 4 * cnHugePage, int64_t(3 * cnHugePage), 5 * cnHugePage, 7 * cnHugePage},
      {"less than one whole page", 100 + 9 * cnHugePage, int64_t(cnHugePage), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t* block = reinterpret_cast<uint8_t*>(aligned + c.offset);
    mem_advise_huge(block, c.size);
    const rMapping first = mapping_at(block), last = mapping_at(block + c.size - 1);
    if (c.huge_begin == c.huge_end) {
      EXPECT_FALSE(first.huge);
      EXPECT_FALSE(last.huge);
      continue;
    }
    const rMapping advised = mapping_at(reinterpret_cast<void*>(aligned + c.huge_begin));
    EXPECT_TRUE(advised.huge);
    EXPECT_EQ(advised.begin, aligned + c.huge_begin);
    EXPECT_EQ(advised.end, aligned + c.huge_end);
    if (c.offset < c.huge_begin) EXPECT_FALSE(first.huge) << "before the first whole page";
    if (c.offset + uintptr_t(c.size) > c.huge_end) EXPECT_FALSE(last.huge) << "after the last whole page";
  }
  mem_advise_huge(nullptr, int64_t(cnHugePage));
  munmap(raw, cnRegion);
}

}  // namespace
