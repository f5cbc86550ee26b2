/*
 * Exercises full strings, 32-bit character arrays handed around as a pointer to the first
 * character, and the registry of blocks that stands behind them. The cell in front of the pointer
 * holds the length and a zero follows the last character, so the tests read both directly.
 * Capacity is not readable this way, so has_room_for probes it. Indexes start at 1. Creating,
 * growing, resizing and freeing depend on a registry shared by the whole process, so the test that
 * takes it down must put it back.
 */
#include "framework/core/zef_base_fullstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The characters of a full string as a text (one byte per character, for ASCII tests).
std::string text_of(const tFullChar* value) {
  // A null value has length -1, so the loop does not run and the text is empty.
  std::string text;
  for (int32_t i = 1; i <= fullstring_length(value); ++i) text += static_cast<char>(fullstring_get(value, i));
  return text;
}

// Starts from capacity 0, so a non-empty text must grow the string first. "abc" with step 16 ends
// with room for 15 characters. The caller owns the result and frees it.
tFullChar* make(const std::string& text, int32_t step = 16) {
  tFullChar* value = fullstring_create(0);
  EXPECT_NE(value, nullptr);
  EXPECT_TRUE(fullstring_setlength(value, static_cast<int32_t>(text.size()), step));
  for (size_t i = 0; i < text.size(); ++i) EXPECT_TRUE(fullstring_set(value, int32_t(i + 1), text[i]));
  return value;
}

// Whether the string has room for length characters without growing: a step of 0 fails
// exactly when it would have to grow.
bool has_room_for(tFullChar*& value, int32_t length) {
  // The probe changes the length for a moment and then restores it. Ask only for a length at or
  // above the current one: a shorter one would cut the tail, and going back would fill it with
  // spaces.
  const int32_t old = fullstring_length(value);
  if (!fullstring_setlength(value, length, 0)) return false;
  EXPECT_TRUE(fullstring_setlength(value, old, 0));
  return true;
}

TEST(FullString, CreateMakesAnEmptyTerminatedString) {
  for (int32_t capacity : {0, 1, 10, 5000}) {
    tFullChar* value = fullstring_create(capacity);
    ASSERT_NE(value, nullptr) << capacity;
    EXPECT_EQ(fullstring_length(value), 0) << capacity;
    EXPECT_EQ(value[-1], 0) << capacity;
    EXPECT_EQ(value[0], 0) << capacity;
    // Together the two probes pin the capacity exactly: room for the requested count, and none for
    // one more.
    EXPECT_TRUE(has_room_for(value, capacity)) << capacity;
    EXPECT_FALSE(has_room_for(value, capacity + 1)) << capacity;
    EXPECT_TRUE(fullstring_free(value)) << capacity;
    EXPECT_EQ(value, nullptr) << capacity;
    // The first free set the pointer to null, so this second call gets a null and reports failure
    // instead of freeing twice.
    EXPECT_FALSE(fullstring_free(value)) << capacity;
  }
  EXPECT_EQ(fullstring_create(-1), nullptr);
}

TEST(FullString, SetLengthPadsWithSpacesAndGrowsBySteps) {
  // Growth gives (length / step + 1) * step - 1 characters, with integer division. Length 20 with
  // step 16 gives 2 * 16 - 1 = 31, and length 32 gives 3 * 16 - 1 = 47. The capacity stays as it
  // is when the new length already fits.
  struct Row {
    const char* name;
    int32_t capacity;
    std::string before;
    int32_t length, step;
    std::string after;
    int32_t capacity_after;
  } rows[] = {
      {"pad within the capacity", 10, "", 3, 16, "   ", 10},
      {"grow to the next step", 10, "", 20, 16, std::string(20, ' '), 31},
      {"a multiple of the step goes one step up", 10, "ab", 32, 16, "ab" + std::string(30, ' '), 47},
      {"the encodings' step", 0, "", 1, 32, " ", 31},
      {"shrink keeps the head", 10, "abcde", 2, 16, "ab", 10},
      {"same length", 10, "abc", 3, 0, "abc", 10},
      {"to nothing", 10, "abc", 0, 0, "", 10},
  };
  for (const Row& row : rows) {
    tFullChar* value = fullstring_create(row.capacity);
    ASSERT_NE(value, nullptr) << row.name;
    ASSERT_TRUE(fullstring_setlength(value, static_cast<int32_t>(row.before.size()), 1)) << row.name;
    for (size_t i = 0; i < row.before.size(); ++i) fullstring_set(value, int32_t(i + 1), row.before[i]);
    ASSERT_TRUE(fullstring_setlength(value, row.length, row.step)) << row.name;
    EXPECT_EQ(text_of(value), row.after) << row.name;
    // Character i sits at value[i - 1], so the terminator of a string of this length is at
    // value[length].
    EXPECT_EQ(value[row.length], 0) << row.name << ": terminator";
    EXPECT_TRUE(has_room_for(value, row.capacity_after)) << row.name;
    EXPECT_FALSE(has_room_for(value, row.capacity_after + 1)) << row.name;
    EXPECT_TRUE(fullstring_free(value)) << row.name;
  }
}

TEST(FullString, SetLengthRefusesWhatItCannotDo) {
  tFullChar* value = make("abc");
  // Growth may move the block and change the pointer, so a refused call is checked for leaving
  // both the pointer and the text alone.
  tFullChar* const before = value;
  // Growth needs a step of 1 or more.
  EXPECT_FALSE(fullstring_setlength(value, 40, 0));
  EXPECT_FALSE(fullstring_setlength(value, 40, -3));
  // A negative length would write in front of the block.
  EXPECT_FALSE(fullstring_setlength(value, -1, 16));
  EXPECT_EQ(value, before);
  EXPECT_EQ(text_of(value), "abc");
  tFullChar* none = nullptr;
  EXPECT_FALSE(fullstring_setlength(none, 1, 16));
  EXPECT_TRUE(fullstring_free(value));
}

TEST(FullString, ResizeKeepsTheContentAndCutsTheLength) {
  tFullChar* value = make("abcdefgh");
  ASSERT_TRUE(fullstring_resize(value, 100000));  // moves the block, most likely
  EXPECT_EQ(text_of(value), "abcdefgh");
  EXPECT_TRUE(has_room_for(value, 100000));
  // Cutting the capacity below the length shortens the text too: eight characters become five. The
  // new capacity is exactly 5, so a sixth character does not fit.
  ASSERT_TRUE(fullstring_resize(value, 5));
  EXPECT_EQ(text_of(value), "abcde");
  EXPECT_EQ(value[5], 0);
  EXPECT_FALSE(has_room_for(value, 6));
  ASSERT_TRUE(fullstring_resize(value, 0));
  EXPECT_EQ(fullstring_length(value), 0);
  EXPECT_EQ(value[0], 0);

  EXPECT_FALSE(fullstring_resize(value, -1));
  tFullChar* none = nullptr;
  EXPECT_FALSE(fullstring_resize(none, 10));
  EXPECT_TRUE(fullstring_free(value));
}

TEST(FullString, GetAndSetStayWithinTheLength) {
  tFullChar* value = make("abc");
  struct Row {
    int32_t index;
    tFullChar get;
    bool set;
  } rows[] = {{0, -1, false}, {1, 'a', true}, {3, 'c', true}, {4, -1, false}, {-1, -1, false}};
  for (const Row& row : rows) {
    // The read has to come before the write, because an accepted write replaces the character this
    // row expects.
    EXPECT_EQ(fullstring_get(value, row.index), row.get) << row.index;
    EXPECT_EQ(fullstring_set(value, row.index, 0x1F600), row.set) << row.index;
  }
  // Negative characters are refused, which keeps -1 free as the failure result of fullstring_get.
  // The rows wrote only to 1 and 3, so 2 still holds 'b'.
  EXPECT_FALSE(fullstring_set(value, 2, -5));
  EXPECT_EQ(fullstring_get(value, 2), 'b');
  EXPECT_EQ(fullstring_get(value, 1), 0x1F600);
  // This cell would be index 4. The refused write there must not have touched the terminator.
  EXPECT_EQ(value[3], 0);

  EXPECT_EQ(fullstring_length(nullptr), -1);
  EXPECT_EQ(fullstring_get(nullptr, 1), -1);
  EXPECT_FALSE(fullstring_set(nullptr, 1, 'a'));
  EXPECT_TRUE(fullstring_free(value));
}

TEST(FullString, CellsThatAreNotAFullStringAreRefused) {
  // Laid out like a full string, but never made by fullstring_create.
  tFullChar cells[] = {2, 'h', 'i', 0};
  tFullChar* value = cells + 1;
  // Shrinking from 2 to 1 would need no new memory, yet it is refused because the address is not
  // registered. The length cell still holding 2 shows that nothing was written.
  EXPECT_FALSE(fullstring_setlength(value, 1, 16));
  EXPECT_FALSE(fullstring_resize(value, 10));
  EXPECT_FALSE(fullstring_free(value));
  EXPECT_EQ(value, cells + 1);
  EXPECT_EQ(cells[0], 2);
}

TEST(FullString, WithoutRegistryEveryFunctionFails) {
  tFullChar* kept = make("kept");
  // Taking the registry down releases the strings still entered; the sanitizer build
  // checks that none leaks.
  fullstring_registry_free();
  EXPECT_EQ(fullstring_create(4), nullptr);
  // The string behind kept is already released, so the pointer is only passed to calls that must
  // refuse it. Reading its text here would touch freed memory.
  EXPECT_FALSE(fullstring_resize(kept, 10));
  EXPECT_FALSE(fullstring_setlength(kept, 2, 16));
  EXPECT_FALSE(fullstring_free(kept));
  // Other tests make strings without creating the registry themselves, so it has to exist again
  // before this test ends.
  fullstring_registry_create();
  fullstring_registry_create();  // a second call keeps the registry
  tFullChar* value = make("again");
  EXPECT_EQ(text_of(value), "again");
  EXPECT_TRUE(fullstring_free(value));
}

TEST(FullStringEntry, FindsBySearchWhileSortedAndByScanAfterwards) {
  // Only the addresses of these cells matter. Even cells are registered and odd ones serve as
  // misses, with the offset stored as capacity so that a found item can be recognised.
  tFullChar cells[64] = {};
  std::vector<int> order(32);
  for (int i = 0; i < 32; ++i) order[size_t(i)] = i * 2;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  cFullStringEntry registry;
  for (int cell : order) ASSERT_NE(registry.Add(cells + cell, cell), nullptr);
  ASSERT_TRUE(registry.SortByAddress());
  for (int i = 0; i < 32; ++i) {
    int32_t index = -1;
    const rFullStringItem* item = registry.Find(cells + i * 2, index);
    ASSERT_NE(item, nullptr) << i;
    // The index is the position in address order, counted from 1. For i = 5 the address is cells +
    // 10, the index 6 and the capacity 10.
    EXPECT_EQ(index, i + 1);
    EXPECT_EQ(item->capacity, i * 2);
    EXPECT_EQ(registry.Find(cells + i * 2 + 1, index), nullptr) << i;
    EXPECT_EQ(index, 0);
  }
  // Once unsorted, items out of order are still found.
  registry.SetUnsorted();
  ASSERT_NE(registry.Add(cells + 1, 100), nullptr);
  // By address the new item belongs second, but it was appended as number 33. A binary search
  // relies on order and could miss it, so Find has to scan.
  int32_t index = 0;
  const rFullStringItem* item = registry.Find(cells + 1, index);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(index, 33);
  EXPECT_EQ(item->capacity, 100);
  EXPECT_TRUE(registry.Unsorted());
}

// Render threads make and free full strings at the same time; a registry without its lock
// loses or corrupts entries here, which the sanitizer build reports.
TEST(FullString, ManyThreadsMakeGrowAndFreeStrings) {
  constexpr int cnThreads = 4;
  constexpr int cnRounds = 3000;
  // Atomic because all four threads count into it. It is read only after they are joined.
  std::atomic<int> failures{0};
  auto work = [&](int seed) {
    std::mt19937 random(static_cast<uint32_t>(seed));
    // Each thread keeps its own strings, so the registry is what the threads share.
    std::vector<tFullChar*> live;
    auto check = [&](bool ok) {
      if (!ok) ++failures;
    };
    for (int round = 0; round < cnRounds; ++round) {
      const uint32_t pick = random() % 10;
      // Of ten picks, four create, four grow and two free. An empty list always creates, so the
      // modulo by live.size() below never divides by zero.
      if (pick < 4 || live.empty()) {
        tFullChar* value = fullstring_create(static_cast<int32_t>(random() % 8));
        check(value != nullptr);
        if (value) live.push_back(value);
      } else if (pick < 8) {
        // Grow by the encodings' step, then fill with this thread's mark.
        tFullChar*& value = live[random() % live.size()];
        // The variable is a reference into live because growing may move the block, and the slot
        // must then receive the new pointer.
        const int32_t length = fullstring_length(value) + static_cast<int32_t>(random() % 40);
        check(fullstring_setlength(value, length, 32));
        for (int32_t i = 1; i <= length; ++i) check(fullstring_set(value, i, seed * 1000 + i));
      } else {
        const size_t at = random() % live.size();
        tFullChar* value = live[at];
        // A string is either still empty or was filled completely after its last growth, so each
        // character must carry this thread's mark. For thread 2, character 5 is 2005.
        for (int32_t i = 1; i <= fullstring_length(value); ++i) check(fullstring_get(value, i) == seed * 1000 + i);
        check(fullstring_free(value));
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
    for (tFullChar*& value : live) {
      // Passing the slot by reference lets the free set it to null, which the next two checks rely
      // on.
      check(fullstring_free(value));
      check(value == nullptr);
      check(!fullstring_free(value));
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t <= cnThreads; ++t) threads.emplace_back(work, t);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
