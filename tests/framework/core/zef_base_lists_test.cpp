/*
 * Checks the array iterator and three lists built on cArray: texts linked in list order, named
 * resources and a stack of bytes. The iterator tests fill plain lists with ids equal to their
 * first positions, so an id shows which item survived a delete or was reached by a move, and index
 * access through Item serves as the reference. The list tests look at ownership of the texts, at
 * lookups that ignore case and at what a clone shares. The resource functions work on one registry
 * for the process, so that test releases it before and after use.
 */
#include "framework/core/zef_base_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "support/zef_test_flow.h"

namespace {

using namespace std::string_literals;

// ---- iterator ----

// Plain items carrying an int32 id.
int32_t id_at(const void* item) {
  // Items are raw bytes, so the id is copied out instead of being read through a cast pointer,
  // which would assume alignment and type.
  int32_t id;
  std::memcpy(&id, item, sizeof id);
  return id;
}

// Item i carries id i, so id and index agree until the list is changed. The size class sets the
// page layout: class 5 has pages of 4 and is full at 16 items.
std::unique_ptr<cArray> numbered(int32_t size_class, int32_t count) {
  auto list = std::make_unique<cArray>(4, size_class, ARRAY_PLAIN);
  for (int32_t i = 1; i <= count; ++i) {
    void* item = list->Append(1);
    std::memcpy(item, &i, sizeof i);
  }
  return list;
}

// Reads by index and without an iterator, so it can be held against what the iterator delivers.
std::vector<int32_t> ids_by_index(const cArray& list) {
  std::vector<int32_t> ids;
  for (int32_t i = 1; i <= list.Count(); ++i) ids.push_back(id_at(list.Item(i)));
  return ids;
}

TEST(Lists, IteratorKindAndStartUpOrder) {
  cArrayIterator iterator;
  EXPECT_TRUE(iterator.Identify(cArrayIterator::TypeId()));
  EXPECT_TRUE(iterator.Identify(cBase::TypeId()));
  EXPECT_FALSE(iterator.Identify(cArray::TypeId()));
  EXPECT_TRUE(is_framework_object(&iterator, cArrayIterator::TypeId()));
  // Start-up takes the iterator's id right after the list's.
  EXPECT_EQ(cArrayIterator::TypeId(), cArray::TypeId() + 1);
  // Type ids follow the order in which types are registered at start-up. Registering another type
  // between these would shift the numbers and break both checks.
  EXPECT_EQ(cExceptionString::TypeId(), cArrayIterator::TypeId() + 1);

  cCharStringsList strings;
  cResources resources;
  cPhaseStack stack;
  // The casts give the three different list types one common pointer type, which the braced list
  // needs.
  for (const cArray* list : {static_cast<const cArray*>(&strings), static_cast<const cArray*>(&resources),
                             static_cast<const cArray*>(&stack)}) {
    EXPECT_TRUE(list->Identify(cArray::TypeId()));
    EXPECT_TRUE(list->Identify(cBase::TypeId()));
    EXPECT_FALSE(list->Identify(cArrayIterator::TypeId()));
  }
}

TEST(Lists, IteratorWithoutItems) {
  // An iterator without an array acts like one on an empty array: each move returns null and the
  // index stays 0.
  cArrayIterator none;
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(none.First(), nullptr);
  EXPECT_EQ(none.Last(), nullptr);
  EXPECT_EQ(none.Next(), nullptr);
  EXPECT_EQ(none.Prior(), nullptr);
  EXPECT_EQ(none.GoTo(1), nullptr);
  EXPECT_EQ(none.Index(), 0);

  cArray empty(4, 6, ARRAY_PLAIN);
  cArrayIterator iterator(&empty);
  EXPECT_EQ(iterator.First(), nullptr);
  EXPECT_EQ(iterator.Last(), nullptr);
  EXPECT_EQ(iterator.Next(), nullptr);
  EXPECT_EQ(iterator.Index(), 0);
}

TEST(Lists, IteratorNextOnAFreshIteratorWalksOnceThenStops) {
  auto list = numbered(6, 3);
  cArrayIterator iterator(list.get());
  EXPECT_EQ(iterator.Count(), 3);
  for (int32_t want = 1; want <= 3; ++want) {
    // Without a position, Next acts as First. After the end it returns null and drops the
    // position, so a loop that ignores the null would begin again at item 1.
    void* item = iterator.Next();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(id_at(item), want);
    EXPECT_EQ(iterator.Index(), want);
  }
  EXPECT_EQ(iterator.Next(), nullptr);
  EXPECT_EQ(iterator.Index(), 0);
  // Not positioned again: Next starts over.
  EXPECT_EQ(id_at(iterator.Next()), 1);
}

// Lists with pages of 4 whose used slots are uneven: empty pages between, half pages.
TEST(Lists, IteratorWalksEveryLayoutInListOrder) {
  // The deletes of a row run one after another, so later indexes refer to the already shortened
  // list. In "holes in every page" they remove the ids 2, then 5 and 6, then 10, then 13. That
  // takes something from each page of 4 and leaves 11 items.
  struct Row {
    const char* name;
    int32_t size_class, count;
    std::vector<std::pair<int32_t, int32_t>> deletes;  // (index, n) applied in order
    int32_t insert_at, insert_n;
  } rows[] = {
      {"one page", 6, 5, {}, 0, 0},
      {"full pages", 5, 12, {}, 0, 0},
      {"emptied page in the middle", 5, 12, {{5, 4}}, 0, 0},
      {"emptied first page", 5, 12, {{1, 4}}, 0, 0},
      {"holes in every page", 5, 16, {{2, 1}, {4, 2}, {7, 1}, {9, 1}}, 0, 0},
      {"gap opened by an insert", 5, 10, {}, 3, 5},
      {"only the last item left", 5, 16, {{1, 15}}, 0, 0},
  };
  for (const Row& row : rows) {
    auto list = numbered(row.size_class, row.count);
    for (auto [index, n] : row.deletes) ASSERT_TRUE(list->Delete(index, n)) << row.name;
    if (row.insert_n > 0) {
      void* first = list->Insert(row.insert_at, row.insert_n);
      ASSERT_NE(first, nullptr) << row.name;
      // Inserted items get ids from 100 up, so they stand apart from the numbered ones. The insert
      // row reads 1, 2, 100 to 104, 3 to 10.
      for (int32_t i = 0; i < row.insert_n; ++i) {
        const int32_t id = 100 + i;
        std::memcpy(list->Item(row.insert_at + i), &id, sizeof id);
      }
    }
    const std::vector<int32_t> want = ids_by_index(*list);

    cArrayIterator iterator(list.get());
    std::vector<int32_t> forward;
    for (void* item = iterator.First(); item; item = iterator.Next()) {
      forward.push_back(id_at(item));
      EXPECT_EQ(iterator.Index(), static_cast<int32_t>(forward.size())) << row.name;
    }
    EXPECT_EQ(forward, want) << row.name;

    std::vector<int32_t> backward;
    for (void* item = iterator.Last(); item; item = iterator.Prior()) {
      // Inserting at the front turns the backward walk into list order, so it can be compared with
      // the same expected ids.
      backward.insert(backward.begin(), id_at(item));
      // The index counts down from the end. With 11 items, the first step gives 11 - 1 + 1 = 11
      // and the last one gives 1.
      EXPECT_EQ(iterator.Index(), list->Count() - static_cast<int32_t>(backward.size()) + 1) << row.name;
    }
    EXPECT_EQ(backward, want) << row.name;
    EXPECT_EQ(iterator.Index(), 0) << row.name;

    // Starts at 0 and ends one past the count, so both sides out of range are tried. There GoTo
    // returns null and leaves the iterator without a position.
    for (int32_t i = 0; i <= list->Count() + 1; ++i) {
      void* item = iterator.GoTo(i);
      EXPECT_EQ(item, list->Item(i)) << row.name << " GoTo " << i;
      EXPECT_EQ(iterator.Index(), item ? i : 0) << row.name << " GoTo " << i;
    }
  }
}

TEST(Lists, IteratorPriorAtTheStart) {
  auto list = numbered(6, 3);
  cArrayIterator iterator(list.get());
  // Unlike Next, Prior does not start a walk when there is no position. It returns null.
  EXPECT_EQ(iterator.Prior(), nullptr);  // not positioned
  ASSERT_NE(iterator.First(), nullptr);
  // Stepping back from the first item loses the position, so the test has to use GoTo before it
  // can move again.
  EXPECT_EQ(iterator.Prior(), nullptr);
  EXPECT_EQ(iterator.Index(), 0);
  ASSERT_NE(iterator.GoTo(2), nullptr);
  EXPECT_EQ(id_at(iterator.Prior()), 1);
}

TEST(Lists, IteratorRefindsItsPlaceByIndexAfterChanges) {
  // The iterator keeps an index, not an item. Deleting id 4 while standing at 5 leaves 1, 2, 3, 5,
  // 6, 7, 8, and Next goes to index 6, which is id 7. Id 6 has moved to index 5 and is passed
  // over. Code that deletes at or before the position while walking must allow for this.
  struct Row {
    const char* name;
    int32_t size_class, count, position;
    int32_t delete_index;  // item removed while the iterator stands at position
    int32_t want_next_id;  // the item now at position + 1
  } rows[] = {
      // The slot no longer holds the current item.
      {"item before, same page", 6, 8, 5, 4, 7},
      {"current item", 6, 8, 5, 5, 7},
      // The current item's slot is untouched, but its index moved.
      {"item before, earlier page", 5, 8, 5, 4, 7},
      {"item after", 6, 8, 5, 7, 6},
  };
  for (const Row& row : rows) {
    auto list = numbered(row.size_class, row.count);
    cArrayIterator iterator(list.get());
    ASSERT_NE(iterator.GoTo(row.position), nullptr) << row.name;
    ASSERT_TRUE(list->Delete(row.delete_index, 1)) << row.name;
    void* next = iterator.Next();
    ASSERT_NE(next, nullptr) << row.name;
    EXPECT_EQ(id_at(next), row.want_next_id) << row.name;
    EXPECT_EQ(iterator.Index(), row.position + 1) << row.name;
    // Besides the id, the address must be the one the list gives for that index, so the iterator
    // cannot have returned a stale slot.
    EXPECT_EQ(next, list->Item(iterator.Index())) << row.name;
  }
}

TEST(Lists, IteratorSurvivesGrowthAndClear) {
  auto list = numbered(5, 16);  // a full class-5 list: the next append rebuilds it
  cArrayIterator iterator(list.get());
  ASSERT_NE(iterator.GoTo(10), nullptr);
  ASSERT_NE(list->Append(1), nullptr);
  EXPECT_EQ(list->SizeClass(), 6);
  // The rebuild may have moved the items, so the iterator has to find index 10 again before it can
  // step to 11.
  EXPECT_EQ(id_at(iterator.Next()), 11);
  EXPECT_EQ(id_at(iterator.Prior()), 10);

  list->Clear();
  EXPECT_EQ(iterator.Next(), nullptr);
  EXPECT_EQ(iterator.Index(), 0);
  EXPECT_EQ(iterator.Count(), 0);

  // Reset switches arrays and drops the position; a null keeps the array.
  auto other = numbered(6, 2);
  iterator.Reset(other.get());
  EXPECT_EQ(iterator.Array(), other.get());
  EXPECT_EQ(iterator.Index(), 0);
  // Moves to the last item so that there is a position to lose. Otherwise the index of 0 after
  // Reset would prove nothing.
  ASSERT_NE(iterator.Last(), nullptr);
  iterator.Reset();
  EXPECT_EQ(iterator.Array(), other.get());
  EXPECT_EQ(iterator.Index(), 0);
  EXPECT_EQ(id_at(iterator.Next()), 1);
}

// ---- string list ----

std::vector<std::string> texts_of(const cCharStringsList& list) {
  // Follows the next links instead of asking for each index, so a sort that reorders the items but
  // leaves old links behind shows up here.
  std::vector<std::string> texts;
  for (auto* item = list.At(1); item; item = item->next) texts.emplace_back(cCharStringsList::Text(item));
  return texts;
}

TEST(Lists, StringListSortOrders) {
  // Without flags the order goes by character code, which puts capitals before small letters: AB,
  // B, a. Ignoring case, "a" comes before "AB" because it is the shorter text with the same start.
  struct Row {
    uint32_t flags;
    std::vector<std::string> want;
  } rows[] = {
      {0, {"AB", "B", "a"}},
      {TEXT_IGNORE_CASE, {"a", "AB", "B"}},
  };
  for (const Row& row : rows) {
    cCharStringsList list;
    for (const char* text : {"B", "a", "AB"}) ASSERT_NE(list.Add(text), nullptr);
    ASSERT_TRUE(list.Sort(row.flags));
    EXPECT_EQ(texts_of(list), row.want) << row.flags;  // the links follow the new order
    // Index access must agree with the links checked above.
    for (size_t i = 0; i < row.want.size(); ++i)
      EXPECT_EQ(cCharStringsList::Text(list.At(static_cast<int32_t>(i + 1))), row.want[i]);
  }
}

TEST(Lists, StringListFind) {
  cCharStringsList list;
  rCharStringsItem* hello = list.Add("Hello");
  list.Add("hello");
  rCharStringsItem* spaced = list.Add("World  ");
  // The s suffix makes a std::string of three characters. A plain literal would end at the
  // embedded zero and add only "a".
  list.Add("a\0b"s);
  // When case is ignored, trailing blanks do not count on either side: "HELLO  " finds "Hello" and
  // "world" finds "World  ". A trailing zero is ignored as well, but a zero inside the text is
  // part of it, so "a" does not find "a\0b".
  struct Row {
    std::string text;
    uint32_t flags;
    rCharStringsItem* want;
  } rows[] = {
      {"Hello", 0, hello},
      {"HELLO  ", 0, nullptr},
      {"HELLO  ", TEXT_IGNORE_CASE, hello},  // the first in list order
      {"HELLO\0"s, TEXT_IGNORE_CASE, hello},
      {"world", 0, nullptr},
      {"world", TEXT_IGNORE_CASE, spaced},
      {"World  ", 0, spaced},
      {"  Hello", TEXT_IGNORE_CASE, nullptr},  // leading blanks count
      {"a\0b"s, 0, list.At(4)},
      {"a", 0, nullptr},
      {"", 0, nullptr},
  };
  // Compares item pointers, not texts, because "Hello" and "hello" both match when case is ignored
  // and only the earlier one is right.
  for (const Row& row : rows) EXPECT_EQ(list.Find(row.text, row.flags), row.want) << row.text << " " << row.flags;
  EXPECT_EQ(cCharStringsList::Text(list.At(4)), "a\0b"s);
}

TEST(Lists, StringListFindSorted) {
  const std::vector<std::string> words = {"pear", "Apple", "fig", "apple", "Banana", "kiwi", "date", "cherry",
                                          "Grape", "lime", "mango", "", "\xE4pfel"};
  // FindSorted relies on the order made by Sort, so both normally get the same flags.
  for (uint32_t flags : {0u, TEXT_IGNORE_CASE}) {
    cCharStringsList list;
    for (const std::string& word : words) list.Add(word);
    ASSERT_TRUE(list.Sort(flags));
    for (const std::string& word : words) {
      rCharStringsItem* found = list.FindSorted(word, flags);
      ASSERT_NE(found, nullptr) << word << " " << flags;
      // "Apple" and "apple" are equal when case is ignored and the search may land on either, so
      // the text is compared and not the item.
      EXPECT_TRUE(chars_equal(cCharStringsList::Text(found), word, flags)) << word;
    }
    EXPECT_EQ(list.FindSorted("plum", flags), nullptr);
    EXPECT_EQ(list.FindSorted("zzz", flags), nullptr);
    // No word is spelled in capitals, so the exact lookup must fail in both rounds, even in the
    // list sorted without regard to case.
    EXPECT_EQ(list.FindSorted("APPLE", 0), nullptr);
  }
  cCharStringsList list;
  for (const std::string& word : words) list.Add(word);
  list.Sort(TEXT_IGNORE_CASE);
  EXPECT_NE(list.FindSorted("CHERRY", TEXT_IGNORE_CASE), nullptr);
  cCharStringsList empty;
  EXPECT_EQ(empty.FindSorted("a", 0), nullptr);
}

TEST(Lists, StringListOwnsItsTexts) {
  // Removal, clearing and destruction free the texts (the leak checker watches); a clone
  // has copies of its own.
  auto list = std::make_unique<cCharStringsList>();
  for (int i = 0; i < 2000; ++i) ASSERT_NE(list->Add("text " + std::to_string(i)), nullptr);
  EXPECT_EQ(list->Count(), 2000);
  // Texts count from 0 and indexes from 1, so item 1500 is "text 1499".
  EXPECT_EQ(cCharStringsList::Text(list->At(1500)), "text 1499");
  ASSERT_TRUE(list->Delete(10, 100));
  // The delete removed the items 10 to 109, which are "text 9" to "text 108". "text 109" moves up
  // to index 10 and 1900 items remain.
  EXPECT_EQ(cCharStringsList::Text(list->At(10)), "text 109");

  // Clone returns a plain cArray pointer that the caller must free. The object behind it is still
  // a string list, as the cast below confirms.
  std::unique_ptr<cArray> clone(list->Clone());
  ASSERT_NE(clone, nullptr);
  auto* copy = dynamic_cast<cCharStringsList*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->At(1)->text.data, list->At(1)->text.data);
  // The original goes first. If the clone shared its texts, the reads below would touch freed
  // memory.
  list.reset();
  EXPECT_EQ(copy->Count(), 1900);
  EXPECT_EQ(cCharStringsList::Text(copy->At(1)), "text 0");
  EXPECT_EQ(cCharStringsList::Text(copy->At(1900)), "text 1999");

  // A recycled item starts as the empty text.
  ASSERT_TRUE(copy->DeleteLast(1));
  // The slot just given up held "text 1999". Appending must not bring that text or its pointer
  // back.
  void* recycled = copy->Append(1);
  ASSERT_NE(recycled, nullptr);
  EXPECT_EQ(cCharStringsList::Text(static_cast<rCharStringsItem*>(recycled)), "");
  copy->Clear();
  EXPECT_EQ(copy->Count(), 0);
  EXPECT_NE(copy->Add(""), nullptr);
  EXPECT_EQ(cCharStringsList::Text(copy->At(1)), "");
}

TEST(Lists, StringListHasNoStreamForm) {
  cCharStringsList list;
  list.Add("one");
  zef_test::VectorFlow flow;
  // An item holds a pointer to its text, which means nothing outside the process, so writing is
  // refused with an error instead of storing addresses.
  EXPECT_FALSE(list.WriteTo(&flow));
  EXPECT_EQ(list.LastError(), errArrayWrite);

  // A stream that claims items never puts foreign pointers into the list.
  zef_test::VectorFlow input;
  // The first four bytes are the count 2, lowest byte first. Enough 0xAB bytes for two items
  // follow, so the refusal cannot come from a stream that is too short. Taken over as items, they
  // would become wild pointers that the list later tries to free.
  input.bytes = {2, 0, 0, 0};
  input.bytes.resize(4 + 2 * (sizeof(rItemText)), 0xAB);
  EXPECT_FALSE(list.ReadFrom(&input));
  EXPECT_EQ(cCharStringsList::Text(list.At(1)), "one");
  EXPECT_EQ(cCharStringsList::Text(list.At(2)), "");
}

// ---- resource registry ----

TEST(Lists, ResourceRegistry) {
  // The registry outlives single tests, so it is emptied here to make the checks for a missing one
  // hold.
  resources_release();
  EXPECT_EQ(resource_find("..\\dlg_error.png"), nullptr);
  EXPECT_EQ(resource_registry(), nullptr);  // finding makes no registry

  // The arrays are static because the registry keeps the pointer it is given and makes no copy of
  // the data.
  static const unsigned char png[] = {0x89, 'P', 'N', 'G'};
  static const unsigned char other[] = {1, 2};
  rResource* first = resource_add("..\\dlg_error.png", png, sizeof png);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(resource_registry(), nullptr);
  EXPECT_EQ(first->name.View(), "..\\dlg_error.png");

  // The same name in capitals with trailing blanks registers nothing new.
  EXPECT_EQ(resource_add("..\\DLG_ERROR.PNG  ", other, sizeof other), first);
  EXPECT_EQ(resource_registry()->Count(), 1);
  // The first registration wins: a repeated name returns the existing entry and leaves its data
  // and size alone.
  EXPECT_EQ(first->data, png);
  EXPECT_EQ(first->size, 4);

  rResource* second = resource_add("logo.png", other, sizeof other);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // Names match without regard to case, trailing blanks or a trailing zero. Leading blanks count,
  // and slashes are not converted.
  struct Row {
    std::string name;
    rResource* want;
  } rows[] = {
      {"..\\dlg_error.png", first},
      {"..\\Dlg_Error.PNG   ", first},
      {"..\\dlg_error.png\0"s, first},
      {"../dlg_error.png", nullptr},  // a key, not a path
      {" ..\\dlg_error.png", nullptr},
      {"LOGO.PNG", second},
      {"unknown.png", nullptr},
      {"", nullptr},
  };
  for (const Row& row : rows) EXPECT_EQ(resource_find(row.name), row.want) << row.name;

  // Releasing ends the life of the entries, so first and second must not be used after this.
  resources_release();
  EXPECT_EQ(resource_registry(), nullptr);
  EXPECT_EQ(resource_find("logo.png"), nullptr);
}

TEST(Lists, ResourcesCloneCopiesNamesNotData) {
  cResources resources;
  static const char data[] = "payload";
  auto* item = static_cast<rResource*>(resources.Append(1));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item_text_set(item->name, "Icon.png"));
  item->data = data;
  item->size = sizeof data;
  std::unique_ptr<cArray> clone(resources.Clone());
  auto* copy = dynamic_cast<cResources*>(clone.get());
  ASSERT_NE(copy, nullptr);
  rResource* found = copy->FindByName("ICON.PNG");
  ASSERT_NE(found, nullptr);
  // The name is a copy with its own memory, while the data pointer is shared. The data must
  // therefore outlive both lists.
  EXPECT_NE(found->name.data, item->name.data);
  EXPECT_EQ(found->data, data);
  // The size includes the terminating zero of the literal: 7 letters and the zero make 8.
  EXPECT_EQ(found->size, static_cast<int64_t>(sizeof data));
}

// ---- phase stack ----

TEST(Lists, PhaseStack) {
  cPhaseStack stack;
  // An empty stack answers '$' instead of failing. A pushed '$' looks the same, so only Count
  // tells the two apart.
  EXPECT_EQ(stack.Pop(), '$');
  EXPECT_EQ(stack.Count(), 0);
  // The values include 0, 255 and '$' itself, so both ends of the byte range and the empty marker
  // must come back unchanged.
  for (uint8_t value : {uint8_t('a'), uint8_t(0), uint8_t(255), uint8_t('$')}) stack.Push(value);
  EXPECT_EQ(stack.Count(), 4);
  EXPECT_EQ(stack.Pop(), '$');
  EXPECT_EQ(stack.Pop(), 255);
  EXPECT_EQ(stack.Pop(), 0);
  EXPECT_EQ(stack.Pop(), 'a');
  // This '$' is the answer of the empty stack, unlike the first one, which had been pushed.
  EXPECT_EQ(stack.Pop(), '$');
  EXPECT_EQ(stack.Count(), 0);
  // Deep stacks grow past the first size class.
  for (int i = 0; i < 100; ++i) stack.Push(static_cast<uint8_t>(i));
  // Popping gives 99 down to 0, so growing must have kept both the values and their order.
  for (int i = 99; i >= 0; --i) ASSERT_EQ(stack.Pop(), i);
}

}  // namespace
