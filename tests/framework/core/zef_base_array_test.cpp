/*
 * Checks the paged item list by comparing it with plain vectors that receive the same edits. A
 * test writes int32 ids into item payloads through set_id and then calls expect_order, which
 * compares the list with the expected ids by index and along whichever links the mode keeps.
 * Growth, random edits, the sort runners, cloning and the stream form are covered this way, most
 * of them over several link modes. Two further tests follow item lifetime, one through hooks that
 * count and one through a typed list of strings. Indexes are 1-based throughout, while the vectors
 * are 0-based, hence the many "+ 1" and "- 1".
 */
#include "framework/core/zef_base_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "support/zef_test_flow.h"

namespace {

// Items carry an int32 id after their links.
int32_t id_of(const cArray& list, const void* item) {
  // Copying the bytes asks nothing of the payload's alignment or of the type stored there.
  int32_t id;
  std::memcpy(&id, list.Payload(item), sizeof id);
  return id;
}
void set_id(cArray& list, void* item, int32_t id) { std::memcpy(list.Payload(item), &id, sizeof id); }

// Compares instead of subtracting, so ids far apart cannot overflow into the wrong sign.
int32_t compare_ids(const cArray& list, const void* a, const void* b) {
  const int32_t x = id_of(list, a), y = id_of(list, b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Checks order by index and, where the mode has them, the links in both directions.
void expect_order(const cArray& list, const std::vector<int32_t>& ids, const char* where) {
  // A failed ASSERT leaves only this helper and the calling test goes on, so "where" has to tell
  // which call it was. The count goes first because the index loop below relies on both sides
  // being equally long.
  ASSERT_EQ(list.Count(), static_cast<int32_t>(ids.size())) << where;
  for (size_t i = 0; i < ids.size(); ++i)
    ASSERT_EQ(id_of(list, list.Item(static_cast<int32_t>(i + 1))), ids[i]) << where << " at " << i + 1;
  // Both neighbours of the valid range 1..Count answer null.
  EXPECT_EQ(list.Item(0), nullptr);
  EXPECT_EQ(list.Item(list.Count() + 1), nullptr);
  const uint8_t mode = list.LinkMode();
  // The walk must end in null after exactly as many steps as there are ids, so a chain cut short
  // is caught by the check on i after the loop.
  if (mode == ARRAY_NEXT || mode == ARRAY_NEXT_PREV) {
    size_t i = 0;
    for (void* item = list.First(); item; item = list.Next(item), ++i)
      ASSERT_EQ(id_of(list, item), ids[i]) << where << " next walk at " << i;
    EXPECT_EQ(i, ids.size()) << where;
  }
  if (mode == ARRAY_PREV || mode == ARRAY_NEXT_PREV) {
    size_t i = ids.size();
    for (void* item = list.Last(); item; item = list.Prev(item)) {
      // Stops a chain that is too long before --i would wrap below zero.
      ASSERT_GT(i, 0u) << where;
      ASSERT_EQ(id_of(list, item), ids[--i]) << where << " prev walk";
    }
    EXPECT_EQ(i, 0u) << where;
  }
}

// Size classes 4 and 12 both come out as 6. Capacity is the square of the items per page: 4 * 4 =
// 16 in class 5, 65535 * 65535 = 4294836225 in class 11. A block holds a whole number of items and
// may be smaller than a page: with 1000-byte items it is 65 items, 65000 bytes, not 256 items. An
// item of 70000 bytes gets a block to itself.
TEST(Array, SettingsFollowTheSizeClass) {
  struct Row {
    int32_t item_size, size_class;
    int32_t want_class, per_page;
    uint32_t capacity;
    int32_t block_bytes;
  } rows[] = {
      {8, 4, 6, 32, 1024, 256},
      {8, 12, 6, 32, 1024, 256},
      {8, 5, 5, 4, 16, 32},
      {1000, 7, 7, 256, 65536, 65000},
      {70000, 7, 7, 256, 65536, 70000},
      {4, 11, 11, 65535, 4294836225u, 65520},
  };
  for (const Row& row : rows) {
    cArray list(row.item_size, row.size_class, ARRAY_PLAIN);
    EXPECT_EQ(list.SizeClass(), row.want_class) << row.item_size << "/" << row.size_class;
    EXPECT_EQ(list.ItemsPerPage(), row.per_page);
    EXPECT_EQ(list.Capacity(), row.capacity);
    EXPECT_EQ(list.BlockBytes(), row.block_bytes);
  }
}

// Callers may hold item pointers while the list grows. Class 5 is full at 16 items, so the 17th
// forces class 6, and the first 16 must still be found at their old addresses.
TEST(Array, GrowthKeepsItemAddresses) {
  cArray list(8, 5, ARRAY_PLAIN);
  std::vector<void*> addresses;
  for (int32_t i = 0; i < 16; ++i) {
    void* item = list.Append(1);
    ASSERT_NE(item, nullptr);
    set_id(list, item, i);
    addresses.push_back(item);
  }
  EXPECT_EQ(list.SizeClass(), 5);
  ASSERT_NE(list.Append(1), nullptr);
  EXPECT_EQ(list.SizeClass(), 6);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(list.Item(i + 1), addresses[i]);

  // On through several classes in larger steps.
  while (list.Count() < 70000) {
    // Starting from 17 items, 71 steps of 997 give 70804, which is more than the 65536 of class 7,
    // so the list ends in class 8.
    void* first = list.Append(997);
    ASSERT_NE(first, nullptr);
  }
  EXPECT_EQ(list.SizeClass(), 8);
  for (int32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(list.Item(i + 1), addresses[i]);
    EXPECT_EQ(id_of(list, addresses[i]), i);
  }
  // Clear also drops the grown size class and returns to the one given at construction.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.SizeClass(), 5);
}

TEST(Array, NewItemsAreZeroFilled) {
  cArray list(24, 5, ARRAY_NEXT_PREV);
  void* item = list.Append(3);
  ASSERT_NE(item, nullptr);
  // Dirties an item before it is deleted, so that if Append hands out the same storage again,
  // leftover bytes would show.
  std::memset(list.Payload(list.Item(2)), 0xAB, static_cast<size_t>(list.PayloadSize()));
  ASSERT_TRUE(list.Delete(2, 1));
  void* fresh = list.Append(1);
  const auto* bytes = static_cast<const unsigned char*>(list.Payload(fresh));
  for (int32_t i = 0; i < list.PayloadSize(); ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(Array, DeleteInTheMiddleRelinksNeighbours) {
  cArray list(24, 6, ARRAY_NEXT_PREV);
  // Append returns the first of the new items; the other two are fetched by index.
  void* a = list.Append(3);
  void* b = list.Item(2);
  void* c = list.Item(3);
  set_id(list, a, 'A');
  set_id(list, b, 'B');
  set_id(list, c, 'C');
  ASSERT_TRUE(list.Delete(2, 1));
  EXPECT_EQ(list.Next(a), c);
  EXPECT_EQ(list.Prev(c), a);
  EXPECT_EQ(list.Prev(a), nullptr);
  EXPECT_EQ(list.Next(c), nullptr);
  // b is used only as an address here. An item no longer in the list has index 0, and c has moved
  // up from 3 to 2.
  EXPECT_EQ(list.IndexOf(b), 0);
  EXPECT_EQ(list.IndexOf(c), 2);
}

// Asking for nothing is not an error: Append(0) and an insert at index 0 return null and leave
// LastError at 0. DeleteLast(0) succeeds on an empty list but fails once there are items.
TEST(Array, BoundaryAnswers) {
  cArray list(8, 6, ARRAY_PLAIN);
  EXPECT_TRUE(list.DeleteLast(0));  // empty list
  EXPECT_TRUE(list.DeleteAll());
  EXPECT_EQ(list.Append(0), nullptr);
  EXPECT_EQ(list.LastError(), 0);
  EXPECT_EQ(list.Insert(0, 2), nullptr);
  EXPECT_EQ(list.LastError(), 0);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  ASSERT_NE(list.Append(2), nullptr);
  EXPECT_FALSE(list.DeleteLast(0));
  EXPECT_FALSE(list.Delete(0, 1));
  EXPECT_FALSE(list.Delete(3, 1));
  EXPECT_FALSE(list.Delete(1, 0));
  void* appended = list.Insert(3, 1);  // Count + 1 appends
  EXPECT_EQ(list.Last(), appended);
  EXPECT_TRUE(list.Delete(2, 100));  // cut to what exists
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.DeleteLast(5));
  EXPECT_EQ(list.Count(), 0);
}

// Random inserts, appends and deletes against a plain vector, in every link mode and in
// a small class so that pages fill, compact and grow.
TEST(Array, EditsKeepOrderAndLinksInEveryMode) {
  for (uint8_t mode : {ARRAY_PLAIN, ARRAY_NEXT, ARRAY_PREV, ARRAY_NEXT_PREV}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // 16 bytes leave room for two links, so even the mode with both has 8 bytes of payload for the
    // id.
    cArray list(8 + 16, 5, mode);
    std::vector<int32_t> model;
    std::vector<void*> addresses;  // address of each id, to check nothing moved
    // A fixed seed per mode makes a failing run repeatable.
    std::mt19937 random(1234 + mode);
    int32_t next_id = 0;
    for (int step = 0; step < 3000; ++step) {
      // Four in ten steps append, three insert and three delete. That adds roughly two items a
      // step, so the list outgrows the 16 items of class 5 early and goes on growing.
      const int op = static_cast<int>(random() % 10);
      const int32_t count = list.Count();
      if (op < 4) {
        const int32_t n = 1 + static_cast<int32_t>(random() % 7);
        void* first = list.Append(n);
        ASSERT_NE(first, nullptr);
        for (int32_t i = 0; i < n; ++i) {
          // Ids are handed out in the same order as addresses are pushed, here and in the insert
          // branch, so addresses[id] is where that item was first seen.
          void* item = list.Item(count + 1 + i);
          set_id(list, item, next_id);
          model.push_back(next_id++);
          addresses.push_back(item);
        }
        EXPECT_EQ(first, list.Item(count + 1));
      } else if (op < 7) {
        // The range is 1..count + 1, so inserting behind the last item and into an empty list are
        // drawn too.
        const int32_t index = 1 + static_cast<int32_t>(random() % (count + 1));
        const int32_t n = 1 + static_cast<int32_t>(random() % 9);
        void* first = list.Insert(index, n);
        ASSERT_NE(first, nullptr) << "insert " << index << "," << n << " into " << count;
        EXPECT_EQ(first, list.Item(index));
        for (int32_t i = 0; i < n; ++i) {
          void* item = list.Item(index + i);
          set_id(list, item, next_id);
          model.insert(model.begin() + (index - 1 + i), next_id++);
          addresses.push_back(item);
        }
      } else if (count > 0) {
        const int32_t index = 1 + static_cast<int32_t>(random() % count);
        const int32_t n = 1 + static_cast<int32_t>(random() % 5);
        ASSERT_TRUE(list.Delete(index, n));
        // The list cuts a delete that runs past its end, and the model must do the same: with 10
        // items, index 9 and n 5, the end is min(10, 13) = 10 and two ids go.
        model.erase(model.begin() + (index - 1), model.begin() + std::min<size_t>(model.size(), index - 1 + n));
      }
      if (step % 50 == 0) expect_order(list, model, "during");
    }
    expect_order(list, model, "end");
    // Looks each item up by its id, which proves that inserts and deletes around it never moved
    // it.
    for (int32_t i = 1; i <= list.Count(); ++i) EXPECT_EQ(list.Item(i), addresses[id_of(list, list.Item(i))]);
  }
}

// Input shapes that are known to push a simple quicksort towards quadratic time, at a size where
// that would be felt. The organ pipe rises to 50000 and falls back to 1.
TEST(Array, SortsOrderedReversedAndEqualInput) {
  constexpr int32_t n = 100000;
  struct Row {
    const char* name;
    std::function<int32_t(int32_t)> id;
  } rows[] = {
      {"ordered", [](int32_t i) { return i; }},
      {"reversed", [](int32_t i) { return n - i; }},
      {"all equal", [](int32_t) { return 7; }},
      {"organ pipe", [](int32_t i) { return i < n / 2 ? i : n - i; }},
  };
  for (const Row& row : rows) {
    cArray list(16 + 8, 6, ARRAY_NEXT_PREV);
    ASSERT_NE(list.Append(n), nullptr);
    int32_t i = 0;
    // Ids are set along the Next chain and the model is built by counter, so both start in the
    // same order.
    for (void* item = list.First(); item; item = list.Next(item)) set_id(list, item, row.id(i++));
    std::vector<int32_t> model;
    for (int32_t k = 0; k < n; ++k) model.push_back(row.id(k));
    std::sort(model.begin(), model.end());
    ASSERT_TRUE(list.Sort([&](const void* a, const void* b) { return compare_ids(list, a, b); })) << row.name;
    expect_order(list, model, row.name);
  }
}

TEST(Array, EveryRunnerSortsRangesAndRelinks) {
  using Runner = bool (cArray::*)(const cArray::tCompare&, int32_t, int32_t);
  // All the runners share one signature, so a member pointer lets the same checks run on each.
  const Runner runners[] = {&cArray::Sort, &cArray::SortInsertion, &cArray::SortShell, &cArray::SortQuick,
                            &cArray::SortHeap};
  for (uint8_t mode : {ARRAY_PLAIN, ARRAY_NEXT, ARRAY_PREV, ARRAY_NEXT_PREV}) {
    for (Runner runner : runners) {
      for (int32_t count : {1, 2, 9, 50, 257}) {
        cArray list(16 + 8, 5, mode);
        std::mt19937 random(count);
        std::vector<int32_t> model;
        ASSERT_NE(list.Append(count), nullptr);
        for (int32_t i = 1; i <= count; ++i) {
          // Only 50 different ids, so a list of 257 must contain duplicates. Equal ids look alike
          // to expect_order, so the order among equals is not tested.
          model.push_back(static_cast<int32_t>(random() % 50));
          set_id(list, list.Item(i), model.back());
        }
        auto compare = [&](const void* a, const void* b) { return compare_ids(list, a, b); };
        // Only items 2..count-1 are sorted; the ends stay where they are.
        const int32_t first = count > 2 ? 2 : 0, last = count > 2 ? count - 1 : 0;
        // The range is inclusive, and 0, 0 means the whole list. With 9 items, 2..8 is sorted,
        // which is begin() + 1 up to end() - 1 in the model.
        ASSERT_TRUE((list.*runner)(compare, first, last));
        if (count > 2) std::sort(model.begin() + 1, model.end() - 1);
        else std::sort(model.begin(), model.end());
        expect_order(list, model, "sorted range");
      }
    }
  }
}

// With five items, a first of 6, a last of 6 and a range running backwards are refused, while a
// single item is a valid range. Sorting an empty list succeeds; a null compare function does not.
TEST(Array, SortRefusesBadRanges) {
  cArray list(8 + 8, 6, ARRAY_NEXT);
  auto compare = [&](const void* a, const void* b) { return compare_ids(list, a, b); };
  EXPECT_TRUE(list.Sort(compare));  // empty
  ASSERT_NE(list.Append(5), nullptr);
  struct Row {
    int32_t first, last;
    bool ok;
  } rows[] = {{0, 0, true}, {3, 3, true}, {6, 0, false}, {4, 2, false}, {1, 6, false}, {2, 5, true}};
  for (const Row& row : rows) EXPECT_EQ(list.Sort(compare, row.first, row.last), row.ok) << row.first << ".." << row.last;
  EXPECT_FALSE(list.Sort(nullptr));
}

TEST(Array, StreamFormRoundTripsByteForByte) {
  for (uint8_t mode : {ARRAY_PLAIN, ARRAY_NEXT, ARRAY_PREV, ARRAY_NEXT_PREV}) {
    const int32_t links = mode == ARRAY_PLAIN ? 0 : mode == ARRAY_NEXT_PREV ? 16 : 8;
    cArray list(links + 6, 5, mode);
    const int32_t count = 40;
    ASSERT_NE(list.Append(count), nullptr);
    // The stream starts with the count as four bytes, lowest first, followed by the bare payloads.
    // Links are left out, so every mode gives the same 4 + 40 * 6 = 244 bytes.
    std::vector<unsigned char> expected = {count, 0, 0, 0};
    for (int32_t i = 1; i <= count; ++i) {
      auto* payload = static_cast<unsigned char*>(list.Payload(list.Item(i)));
      for (int b = 0; b < 6; ++b) {
        payload[b] = static_cast<unsigned char>(i * 7 + b);
        expected.push_back(payload[b]);
      }
    }
    zef_test::VectorFlow flow;
    ASSERT_TRUE(list.WriteTo(&flow));
    EXPECT_EQ(flow.bytes, expected) << static_cast<int>(mode);

    // The copy has another size class and too many items; reading must bring it down to 40 without
    // the class affecting the result.
    cArray copy(links + 6, 6, mode);
    ASSERT_NE(copy.Append(55), nullptr);  // more items than the stream holds
    flow.Seek(0);
    ASSERT_TRUE(copy.ReadFrom(&flow));
    EXPECT_EQ(copy.Count(), count);
    zef_test::VectorFlow again;
    ASSERT_TRUE(copy.WriteTo(&again));
    EXPECT_EQ(again.bytes, expected);
  }
}

TEST(Array, StreamFailuresSetTheirCodes) {
  cArray list(8, 6, ARRAY_PLAIN);
  ASSERT_NE(list.Append(3), nullptr);
  // A null flow counts as a broken precondition and gets errInvariant, while failures of a real
  // flow get the write or read code.
  EXPECT_FALSE(list.WriteTo(nullptr));
  EXPECT_EQ(list.LastError(), errInvariant);
  EXPECT_FALSE(list.ReadFrom(nullptr));
  EXPECT_EQ(list.LastError(), errInvariant);

  zef_test::VectorFlow failing;
  failing.fail_after = 10;
  EXPECT_FALSE(list.WriteTo(&failing));
  EXPECT_EQ(list.LastError(), errArrayWrite);

  // A count of 3 followed by three payloads shrinks a list of 5 to 3.
  cArray five(8, 6, ARRAY_PLAIN);
  ASSERT_NE(five.Append(5), nullptr);
  zef_test::VectorFlow good;
  ASSERT_TRUE(list.WriteTo(&good));
  good.Seek(0);
  ASSERT_TRUE(five.ReadFrom(&good));
  EXPECT_EQ(five.Count(), 3);

  // A count far beyond what the stream holds is refused without growing the list.
  zef_test::VectorFlow absurd;
  // The count reads as 0x7FFFFFFF items with only three bytes behind it. The list must keep its
  // three items.
  absurd.bytes = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  EXPECT_FALSE(five.ReadFrom(&absurd));
  EXPECT_EQ(five.LastError(), errArrayRead);
  EXPECT_EQ(five.Count(), 3);

  // A truncated payload fails with the read code.
  zef_test::VectorFlow truncated;
  // A count of 2 needs 16 payload bytes but 9 follow, so the data ends one byte into the second
  // item.
  truncated.bytes = {2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_FALSE(five.ReadFrom(&truncated));
  EXPECT_EQ(five.LastError(), errArrayRead);
}

TEST(Array, CloneCopiesPayloadsAndKeepsOwnLinks) {
  for (uint8_t mode : {ARRAY_PLAIN, ARRAY_NEXT_PREV}) {
    cArray list(24, 5, mode);
    ASSERT_NE(list.Append(30), nullptr);
    for (int32_t i = 1; i <= 30; ++i) set_id(list, list.Item(i), i * 3);
    // The caller owns a clone made without a target.
    std::unique_ptr<cArray> copy(list.Clone());
    ASSERT_TRUE(copy);
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= 30; ++i) ids.push_back(i * 3);
    expect_order(*copy, ids, "clone");
    EXPECT_NE(copy->First(), list.First());

    cArray target(24, 5, mode);
    ASSERT_NE(target.Append(3), nullptr);
    // With a target, Clone returns that same object, and its three old items give way to the 30
    // copied ones.
    EXPECT_EQ(list.Clone(&target), &target);
    expect_order(target, ids, "clone into target");
  }
}

// Counts the hooks, to check that every item made is finalised exactly once.
class cCountingArray : public cArray {
public:
  explicit cCountingArray(uint8_t mode) : cArray(16 + 8, 5, mode) {}
  // Clear has to run here: once the base destructor is reached, virtual calls no longer arrive at
  // this class's hooks and the remaining items would go uncounted.
  ~cCountingArray() override { Clear(); }
  int64_t initialized = 0;
  int64_t finalized = 0;

protected:
  void InitializeItems(void*, int32_t count) override { initialized += count; }
  void FinalizeItems(void* first, int32_t count) override {
    int32_t walked = 0;
    // Items being finalised must still be reachable from first through Next, in plain mode as
    // well. A single item is counted without asking for its successor.
    for (void* item = first; item && walked < count; item = count > 1 ? Next(item) : nullptr) ++walked;
    EXPECT_EQ(walked, count);
    finalized += count;
  }
};

TEST(Array, EveryItemIsFinalizedOnce) {
  for (uint8_t mode : {ARRAY_PLAIN, ARRAY_NEXT_PREV}) {
    cCountingArray list(mode);
    ASSERT_NE(list.Append(20), nullptr);
    ASSERT_NE(list.Insert(3, 7), nullptr);
    ASSERT_TRUE(list.Delete(2, 9));
    EXPECT_EQ(list.finalized, 9);
    ASSERT_TRUE(list.DeleteLast(2));
    list.Clear();
    // 20 + 7 = 27 items are made; 9 and 2 go by deletion and Clear finalises the remaining 16.
    EXPECT_EQ(list.initialized, 27);
    EXPECT_EQ(list.finalized, 27);
  }
}

TEST(Array, TypedListsConstructAndDestroyTheirObjects) {
  tArray<std::string> list(5);
  // Strings of 100 characters normally own heap memory, so a missed or repeated destructor call
  // has real consequences.
  for (int i = 0; i < 40; ++i) *list.Add() = std::string(100, static_cast<char>('a' + i % 26));
  ASSERT_TRUE(list.Delete(3, 10));
  // Items 3 to 12 are gone, so the former item 13, made with i = 12, is now third.
  EXPECT_EQ(list.At(3)->front(), 'a' + 12);
  *list.Add() = "short";  // reuses a recycled item
  std::unique_ptr<cArray> copy(list.Clone());
  ASSERT_TRUE(copy);
  // 40 - 10 + 1 leaves 31 items, the last being the short string. Clone returns the untyped base,
  // hence the cast.
  EXPECT_EQ(*static_cast<std::string*>(copy->Item(31)), "short");
}

}  // namespace
