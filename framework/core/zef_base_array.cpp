/*
 * Keeps an ordered list of equal-sized items, numbered from 1, behind a two-level table: pages of
 * slots, where a slot points to an item carved from a memory block. An item keeps its address
 * while it is in the list; inserting, deleting, sorting and rebuilding move slot pointers and then
 * mend the optional next and previous links at the start of the items. Append and Insert look for
 * free slots, rebuild the table when there are too few, and place new items only after every
 * allocation has succeeded. Deleted items big enough to hold a link go to a recycle list, which
 * NewItem uses before the blocks; the blocks themselves are freed only by ReleaseAll.
 */
#include "framework/core/zef_base_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_codes.h"

// Item memory is carved from blocks chained newest first. The data follows the header at
// a 16-byte boundary so items of any ordinary type are aligned.
struct cArray::Block {
  Block* next;
  // Both size and used count bytes of data only, without the header, so size - used is what
  // NewItem can still hand out.
  size_t size;
  size_t used;
  // Declared with one byte but allocated longer: NewItem asks malloc for offsetof(Block, data)
  // plus the block's data bytes.
  alignas(16) unsigned char data[1];
};

namespace {

constexpr int32_t cnMinClass = 5;
constexpr int32_t cnMaxClass = 11;
constexpr int32_t cnMaxBlockBytes = 65520;

enum { RUN_INSERTION, RUN_SHELL, RUN_QUICK, RUN_HEAP };

// Links are read and written bytewise: an item's size need not be a multiple of the
// pointer's alignment.
void* load_link(const void* at) {
  void* link;
  std::memcpy(&link, at, sizeof link);
  return link;
}
void store_link(void* at, void* link) { std::memcpy(at, &link, sizeof link); }
// With both links present the previous link sits behind the next link; in ARRAY_PREV mode it is
// the item's first field.
void* prev_at(void* item, uint8_t mode) { return static_cast<char*>(item) + (mode == ARRAY_NEXT_PREV ? sizeof(void*) : 0); }

}  // namespace

// A table has as many pages as a page has slots, so class 5 holds 4 * 4 = 16 items and class 6
// holds 32 * 32 = 1024. Class 11 gives 65535 * 65535 = 4294836225, which still fits uint32_t;
// 65536 squared would wrap to 0.
uint32_t cArray::ClassCapacity(int32_t size_class) {
  const int64_t ipp = ClassItemsPerPage(size_class);
  return static_cast<uint32_t>(ipp * ipp);
}

int32_t cArray::ClassItemsPerPage(int32_t size_class) {
  switch (size_class) {
    case 5: return 4;
    case 6: return 32;
    case 7: return 256;
    case 8: return 2048;
    case 9: return 16384;
    case 10: return 32768;
    case 11: return 65535;
    default: return 0;
  }
}

// Bad arguments are replaced, not refused: an unknown link mode becomes ARRAY_PLAIN, a size class
// outside 5 to 11 becomes 6, and an item size too small for the links is raised to hold them. The
// size is at least 1, because ApplyClass divides by it.
cArray::cArray(int32_t item_size, int32_t size_class, uint8_t link_mode) {
  mLinkMode = link_mode <= ARRAY_NEXT_PREV ? link_mode : uint8_t(ARRAY_PLAIN);
  mLinkBytes = mLinkMode == ARRAY_PLAIN ? 0 : (mLinkMode == ARRAY_NEXT_PREV ? 2 * cnLinkSize : cnLinkSize);
  mItemSize = std::max(item_size, mLinkBytes);
  if (mItemSize <= 0) mItemSize = 1;
  if (size_class < cnMinClass || size_class > cnMaxClass) size_class = 6;
  mInitialSizeClass = static_cast<uint8_t>(size_class);
  ApplyClass(size_class);
}

// By now a derived part of the object is gone, so Clear reaches the empty FinalizeItems of cArray.
// A derived class whose items own something must call Clear in its own destructor.
cArray::~cArray() { Clear(); }

// Sets the fields that depend on the class. A block holds one page's worth of items, cut to the
// whole items that fit in cnMaxBlockBytes, but at least one item. With 24-byte items, class 6
// gives 32 * 24 = 768 bytes, while class 9 would need 393216 and is cut to 2730 * 24 = 65520.
void cArray::ApplyClass(int32_t size_class) {
  mSizeClass = static_cast<uint8_t>(size_class);
  mItemsPerPage = ClassItemsPerPage(size_class);
  mCapacity = ClassCapacity(size_class);
  const int64_t by_page = int64_t(mItemsPerPage) * mItemSize;
  const int64_t by_limit = int64_t(cnMaxBlockBytes / mItemSize) * mItemSize;
  mBlockBytes = static_cast<int32_t>(std::max<int64_t>(std::min(by_page, by_limit), mItemSize));
}

void* cArray::Next(const void* item) const {
  if (!item || !LinksNext()) return nullptr;
  return load_link(item);
}

void* cArray::Prev(const void* item) const {
  if (!item || (mLinkMode != ARRAY_PREV && mLinkMode != ARRAY_NEXT_PREV)) return nullptr;
  return load_link(prev_at(const_cast<void*>(item), mLinkMode));
}

// Walks the pages, adding up their used counts, so the cost grows with the page number. Pages may
// be partly filled or empty: with used counts 4, 0, 3, index 5 gives page 2, slot 0. The index
// must be at least 1; one past the end gives -1 for both.
void cArray::Locate(int32_t index, int32_t& page, int32_t& slot) const {
  int32_t before = 0;
  for (page = 0; page < static_cast<int32_t>(mPages.size()); ++page) {
    const int32_t used = mPages[page].used;
    if (index <= before + used) {
      slot = index - before - 1;
      return;
    }
    before += used;
  }
  page = -1;
  slot = -1;
}

// Index 0 and the index after the last item answer null, and Insert, Delete and Relink use that to
// get a missing neighbour at either end.
void* cArray::Item(int32_t index) const {
  if (index <= 0 || index > mCount) return nullptr;
  int32_t page, slot;
  Locate(index, page, slot);
  return page < 0 ? nullptr : mPages[page].slots[slot];
}

void* cArray::Last() const {
  if (mCount == 0 || mLastPage < 0) return nullptr;
  const Page& page = mPages[mLastPage];
  return page.slots[page.used - 1];
}

// Searches slot by slot for the address, not the content; 0 means not found, since indexes start
// at 1.
int32_t cArray::IndexOf(const void* item) const {
  if (!item) return 0;
  int32_t index = 0;
  for (const Page& page : mPages) {
    for (int32_t i = 0; i < page.used; ++i) {
      ++index;
      if (page.slots[i] == item) return index;
    }
  }
  return 0;
}

// Keeps mLastPage on the last page that holds items, or -1 when there are none. Last and Append
// depend on it, so it must be refreshed after slots are removed or the table is replaced.
void cArray::UpdateLastPage() {
  int32_t q = static_cast<int32_t>(mPages.size()) - 1;
  while (q >= 0 && mPages[q].used == 0) --q;
  mLastPage = q;
}

bool cArray::EnsurePageTable() {
  if (!mPages.empty()) return true;
  try {
    mPages.assign(mItemsPerPage, Page{});
  } catch (const std::bad_alloc&) {
    mLastError = errNEnoughMem;
    return false;
  }
  mLastPage = -1;
  return true;
}

// Slot arrays are made when a page first needs one, so the unused pages of a large class cost only
// their table entry.
bool cArray::EnsureSlots(Page& page) {
  if (page.slots) return true;
  page.slots = new (std::nothrow) void*[mItemsPerPage]();
  if (!page.slots) {
    mLastError = errNEnoughMem;
    return false;
  }
  return true;
}

// Takes the newest recycled item, else the next piece of the newest block, else a new block. Null
// means out of memory; mLastError is left to the caller.
void* cArray::NewItem() {
  void* item = nullptr;
  if (mRecycle) {
    item = mRecycle;
    // The link must be read here, before the memset below wipes the item's first bytes.
    mRecycle = load_link(item);
  } else {
    if (!mBlocks || mBlocks->size - mBlocks->used < static_cast<size_t>(mItemSize)) {
      const size_t bytes = offsetof(Block, data) + static_cast<size_t>(mBlockBytes);
      Block* block = static_cast<Block*>(std::malloc(bytes));
      if (!block) return nullptr;
      block->next = mBlocks;
      block->size = static_cast<size_t>(mBlockBytes);
      block->used = 0;
      mBlocks = block;
    }
    item = mBlocks->data + mBlocks->used;
    mBlocks->used += static_cast<size_t>(mItemSize);
  }
  // Recycled memory still holds old content, so it is zeroed as well; InitializeItems can count on
  // a zeroed item.
  std::memset(item, 0, static_cast<size_t>(mItemSize));
  InitializeItems(item, 1);
  return item;
}

void cArray::Recycle(void* item) {
  // The recycle link takes the item's first bytes; smaller items stay in their block.
  if (mItemSize < cnLinkSize) return;
  store_link(item, mRecycle);
  mRecycle = item;
}

// Takes back items that were made but never placed, so a failed Append or Insert leaves the count
// and the order as they were.
void cArray::DiscardNewItems(std::vector<void*>& items) {
  for (void* item : items) {
    FinalizeItems(item, 1);
    Recycle(item);
  }
  items.clear();
}

// Makes two items neighbours in whichever links the mode has. Either may be null: a null after
// ends the next chain, and a null before starts the previous chain.
void cArray::LinkPair(void* before, void* after) {
  if (mLinkMode == ARRAY_PLAIN) return;
  if (LinksNext() && before) store_link(before, after);
  if ((mLinkMode == ARRAY_PREV || mLinkMode == ARRAY_NEXT_PREV) && after) store_link(prev_at(after, mLinkMode), before);
}

// Pages a layout needs: `before` items packed from the first page, then a gap of
// `gap` free slots (the rest of the current page and as many empty pages as needed), then
// `after` items from the start of the next page.
static int64_t layout_pages(int64_t before, int64_t gap, int64_t after, int64_t ipp) {
  // Example with 4 slots per page, before 5, gap 6, after 3: one full page, one page with 1 item
  // and 3 gap slots, one page for the other 3 gap slots and one for the items after, so 4 pages.
  if (gap <= 0) return (before + after + ipp - 1) / ipp;
  int64_t pages = before / ipp;
  const int64_t rest = before % ipp;
  int64_t remaining = gap;
  if (rest > 0) {
    remaining -= ipp - rest;
    ++pages;
  }
  if (remaining > 0) pages += (remaining + ipp - 1) / ipp;
  return pages + (after + ipp - 1) / ipp;
}

// Finds the smallest class, from the current one upward, that can hold the layout; 0 means none
// can. The table never shrinks here.
int32_t cArray::ClassForLayout(int64_t count, int32_t gap_index, int32_t gap_count) const {
  const int64_t before = gap_count > 0 ? gap_index - 1 : count;
  const int64_t after = gap_count > 0 ? count - before : 0;
  for (int32_t c = mSizeClass; c <= cnMaxClass; ++c) {
    const int64_t ipp = ClassItemsPerPage(c);
    // Capacity alone does not decide, as a gap can leave slots unused. In class 5, 8 items with a
    // gap of 8 before item 6 total 16, yet the layout takes 5 pages and only 4 exist, so class 6
    // is chosen.
    if (count + gap_count > int64_t(ClassCapacity(c))) continue;
    if (layout_pages(before, gap_count, after, ipp) <= ipp) return c;
  }
  return 0;
}

// Packs the slot pointers into a new table, leaving gap_count free slots before item gap_index
// when a gap is asked for. The old table stays untouched until the new one is complete, so a
// failure changes nothing. Items do not move, and their links stay valid. With the same class and
// no gap it simply closes the holes left by deletions.
bool cArray::Rebuild(int32_t size_class, int32_t gap_index, int32_t gap_count) {
  const int32_t ipp = ClassItemsPerPage(size_class);
  std::vector<Page> pages;
  try {
    pages.assign(ipp, Page{});
  } catch (const std::bad_alloc&) {
    mLastError = errNEnoughMem;
    return false;
  }
  auto release = [&pages] {
    for (Page& page : pages) delete[] page.slots;
  };
  int32_t dest = 0;
  int32_t index = 0;
  bool ok = true;
  // After the gap the item at gap_index opens a page, even if the gap ends in the middle of the
  // page before. That lets Insert fill the gap without shifting that item's page.
  auto reserve_gap = [&] {
    int64_t remaining = gap_count;
    if (pages[dest].used > 0) {
      remaining -= ipp - pages[dest].used;
      ++dest;
    }
    while (remaining > 0) {
      remaining -= ipp;
      ++dest;
    }
  };
  for (Page& page : mPages) {
    for (int32_t i = 0; i < page.used && ok; ++i) {
      ++index;
      if (gap_count > 0 && index == gap_index) reserve_gap();
      if (dest < ipp && pages[dest].used == ipp) ++dest;
      if (dest >= ipp) {
        mLastError = errArrayNullChunk;
        ok = false;
        break;
      }
      Page& target = pages[dest];
      if (!target.slots) {
        target.slots = new (std::nothrow) void*[ipp]();
        if (!target.slots) {
          mLastError = errNEnoughMem;
          ok = false;
          break;
        }
      }
      target.slots[target.used++] = page.slots[i];
    }
  }
  if (!ok) {
    release();
    return false;
  }
  for (Page& page : mPages) delete[] page.slots;
  mPages = std::move(pages);
  ++mChanges;
  ApplyClass(size_class);
  UpdateLastPage();
  return true;
}

// Adds n zeroed items at the end and returns the first of them, or null with nothing added.
void* cArray::Append(int32_t n) {
  mLastError = 0;
  if (n <= 0) return nullptr;
  if (int64_t(mCount) + n > int64_t(mCapacity)) {
    const int32_t size_class = ClassForLayout(int64_t(mCount) + n, 0, 0);
    if (size_class == 0) {
      mLastError = errArrayNullChunk;
      return nullptr;
    }
    if (!Rebuild(size_class, 0, 0)) return nullptr;
  }
  if (!EnsurePageTable()) return nullptr;

  // Free slots count only from the last used page onward; holes in earlier pages cannot take items
  // without breaking the order. With mLastPage at -1 this yields the whole table.
  int64_t room = int64_t(mItemsPerPage - 1 - mLastPage) * mItemsPerPage;
  if (mLastPage >= 0) room += mItemsPerPage - mPages[mLastPage].used;
  // The capacity was checked above, so packing the pages in the same class is bound to make enough
  // room.
  if (room < n && !Rebuild(mSizeClass, 0, 0)) return nullptr;

  // Lists that grow one item at a time (token lists, logs) append without a heap list of
  // the new items.
  std::vector<void*> items;
  void* single = nullptr;
  if (n > 1) {
    try {
      items.reserve(n);
    } catch (const std::bad_alloc&) {
      mLastError = errNEnoughMem;
      return nullptr;
    }
  }
  auto discard = [&] {
    if (single) {
      FinalizeItems(single, 1);
      Recycle(single);
      single = nullptr;
    }
    DiscardNewItems(items);
  };
  for (int32_t i = 0; i < n; ++i) {
    void* item = NewItem();
    if (!item) {
      discard();
      mLastError = errArrayNoDataSpace;
      return nullptr;
    }
    if (n == 1)
      single = item;
    else
      items.push_back(item);
  }
  void* const* const first_new = n == 1 ? &single : items.data();
  // Slot arrays for every page the items go to, before anything is placed.
  int32_t page = mLastPage < 0 ? 0 : mLastPage;
  // This cannot step off the table, because room for at least one more item has been established.
  if (mPages[page].used == mItemsPerPage) ++page;
  for (int32_t p = page, left = n; left > 0; ++p) {
    if (!EnsureSlots(mPages[p])) {
      discard();
      return nullptr;
    }
    left -= mItemsPerPage - mPages[p].used;
  }
  // Read before the first placement, while it is still the old last item, to which the first new
  // one is linked.
  void* previous = Last();
  for (int32_t i = 0; i < n; ++i) {
    void* const item = first_new[i];
    while (mPages[page].used == mItemsPerPage) ++page;
    Page& target = mPages[page];
    target.slots[target.used++] = item;
    LinkPair(previous, item);
    previous = item;
  }
  mCount += n;
  ++mChanges;
  mLastPage = page;
  return first_new[0];
}

// Puts n new items before the item at index and returns the first of them; an index past the end
// appends. An index of 0 or less is refused.
void* cArray::Insert(int32_t index, int32_t n) {
  if (index > mCount) return Append(n);
  mLastError = 0;
  if (index <= 0 || n <= 0) return nullptr;

  int32_t page, slot;
  // Free slots reachable at the position: in the item's own page by shifting, and when the
  // item opens its page, the tail of the page before and any empty pages between.
  auto room_at = [&]() -> int64_t {
    // Also sets page and slot for the code below. After a Rebuild the old values are stale, which
    // is why room_at has to run again.
    Locate(index, page, slot);
    int64_t room = mItemsPerPage - mPages[page].used;
    if (slot == 0) {
      int32_t q = page - 1;
      while (q >= 0 && mPages[q].used == 0) {
        room += mItemsPerPage;
        --q;
      }
      if (q >= 0) room += mItemsPerPage - mPages[q].used;
    }
    return room;
  };
  if (int64_t(mCount) + n > int64_t(mCapacity) || room_at() < n) {
    const int32_t size_class = ClassForLayout(mCount, index, n);
    if (size_class == 0) {
      mLastError = errArrayNullChunk;
      return nullptr;
    }
    if (!Rebuild(size_class, index, n)) return nullptr;
    if (room_at() < n) {
      mLastError = errArrayNullChunk;
      return nullptr;
    }
  }

  std::vector<void*> items;
  try {
    items.reserve(n);
  } catch (const std::bad_alloc&) {
    mLastError = errNEnoughMem;
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) {
    void* item = NewItem();
    if (!item) {
      DiscardNewItems(items);
      mLastError = errArrayNoDataSpace;
      return nullptr;
    }
    items.push_back(item);
  }

  // Plan: how many go into the tail of the page before, into each empty page between, and
  // into the head of the item's own page (shifting its slots up).
  struct Fill {
    int32_t page;
    int32_t at;     // first slot to fill
    int32_t count;  // items placed there
  };
  std::vector<Fill> plan;
  int32_t left = n;
  if (slot == 0) {
    int32_t q = page - 1;
    while (q >= 0 && mPages[q].used == 0) --q;
    if (q >= 0 && mPages[q].used < mItemsPerPage && left > 0) {
      const int32_t take = std::min(left, mItemsPerPage - mPages[q].used);
      plan.push_back({q, mPages[q].used, take});
      left -= take;
    }
    for (int32_t e = q + 1; e < page && left > 0; ++e) {
      const int32_t take = std::min(left, mItemsPerPage);
      plan.push_back({e, 0, take});
      left -= take;
    }
  }
  // What remains goes in front of the item in its own page. It fits, because room_at counted the
  // free slots of the same pages.
  if (left > 0) plan.push_back({page, slot, left});
  for (const Fill& fill : plan) {
    if (!EnsureSlots(mPages[fill.page])) {
      DiscardNewItems(items);
      return nullptr;
    }
  }

  // Both neighbours are fetched before slots shift; afterwards Item(index) would find a new item
  // instead of the one that follows.
  void* before = index > 1 ? Item(index - 1) : nullptr;
  void* after = Item(index);
  size_t next = 0;
  for (const Fill& fill : plan) {
    Page& target = mPages[fill.page];
    void** slots = target.slots;
    // Opens the hole in the item's own page. For the tail of the page before, at equals used, and
    // for an empty page both are 0, so nothing moves there.
    std::memmove(slots + fill.at + fill.count, slots + fill.at, sizeof(void*) * size_t(target.used - fill.at));
    for (int32_t i = 0; i < fill.count; ++i) slots[fill.at + i] = items[next++];
    target.used += fill.count;
  }
  void* previous = before;
  for (void* item : items) {
    LinkPair(previous, item);
    previous = item;
  }
  LinkPair(previous, after);
  mCount += n;
  ++mChanges;
  UpdateLastPage();
  return items.front();
}

// With next links the run is passed as its first item and a count, and recycling is left to
// Delete, which needs the chain intact. Without them items can't be walked, so each is finalized
// and recycled alone.
void cArray::FinalizeRun(void** slots, int32_t count) {
  if (count <= 0) return;
  if (LinksNext()) {
    FinalizeItems(slots[0], count);
  } else {
    for (int32_t i = 0; i < count; ++i) {
      FinalizeItems(slots[i], 1);
      Recycle(slots[i]);
    }
  }
}

// Removes up to n items from index on; a larger n is cut at the end of the list. Blocks are kept
// and emptied pages stay in the table, to be reused by Insert or closed up by Rebuild.
bool cArray::Delete(int32_t index, int32_t n) {
  mLastError = 0;
  if (index <= 0 || index > mCount || n <= 0) return false;
  n = std::min(n, mCount - index + 1);
  // All four items are looked up first, as the indexes change once slots close up.
  void* before = Item(index - 1);
  void* first_removed = Item(index);
  void* last_removed = Item(index + n - 1);
  void* after = Item(index + n);

  int32_t page, slot;
  Locate(index, page, slot);
  int32_t remaining = n;
  while (remaining > 0) {
    if (page < 0 || page >= static_cast<int32_t>(mPages.size())) {
      mLastError = errArrayNullChunk;
      UpdateLastPage();
      return false;
    }
    Page& source = mPages[page];
    // Takes the part of the range in this page. With full pages of 4, deleting 5 items from index
    // 3 takes 2 from the first page and 3 from the second; an empty page gives 0 and is passed
    // over.
    const int32_t take = std::min(remaining, source.used - slot);
    if (take > 0) {
      FinalizeRun(source.slots + slot, take);
      std::memmove(source.slots + slot, source.slots + slot + take, sizeof(void*) * size_t(source.used - slot - take));
      std::memset(source.slots + source.used - take, 0, sizeof(void*) * size_t(take));
      source.used -= take;
      mCount -= take;
      ++mChanges;
      remaining -= take;
    }
    ++page;
    slot = 0;
  }
  LinkPair(before, after);
  if (LinksNext()) {
    // The removed run is still linked in order: hang it in front of the recycle list.
    store_link(last_removed, mRecycle);
    mRecycle = first_removed;
  }
  UpdateLastPage();
  return true;
}

// An empty list answers true for every n, before n is checked.
bool cArray::DeleteLast(int32_t n) {
  if (mCount == 0) return true;
  if (n <= 0) return false;
  n = std::min(n, mCount);
  return Delete(mCount - n + 1, n);
}

// Keeps the table and the blocks for the next items, unlike Clear, which frees them and returns to
// the initial class.
bool cArray::DeleteAll() {
  if (mCount == 0) return true;
  return Delete(1, mCount);
}

// Frees memory without finalizing the items, so Clear must finalize them first.
void cArray::ReleaseAll() {
  for (Page& page : mPages) delete[] page.slots;
  mPages.clear();
  mPages.shrink_to_fit();
  while (mBlocks) {
    Block* next = mBlocks->next;
    std::free(mBlocks);
    mBlocks = next;
  }
  mRecycle = nullptr;
  mLastPage = -1;
  mCount = 0;
}

void cArray::Clear() {
  mLastError = 0;
  ++mChanges;
  ForEachRun([this](void* first, int32_t count) {
    FinalizeItems(first, count);
    return true;
  });
  ReleaseAll();
  ApplyClass(mInitialSizeClass);
}

void cArray::FinalizeItems(void*, int32_t) {}
void cArray::InitializeItems(void*, int32_t) {}

int32_t cArray::StreamItemMinBytes() const { return PayloadSize(); }

// Starts in the initial class, not the grown one, and is a plain cArray whatever the type of this
// object.
cArray* cArray::NewEmptyCopy() const { return new (std::nothrow) cArray(mItemSize, mInitialSizeClass, mLinkMode); }

// Copies payloads only, so target items keep their own links. It moves along both lists by next
// links, which is why a count above 1 is refused when there are none.
bool cArray::CopyItems(const void* source, void* target, int32_t count) {
  if (count > 1 && !LinksNext()) return false;
  const size_t payload = static_cast<size_t>(PayloadSize());
  for (int32_t i = 0; i < count; ++i) {
    if (!source || !target) return false;
    std::memcpy(Payload(target), Payload(source), payload);
    source = Next(source);
    target = Next(target);
  }
  return true;
}

// Copies into target after clearing it, or into a new array that the caller then owns. Errors are
// recorded in this array, not in the copy.
cArray* cArray::Clone(cArray* target) {
  mLastError = 0;
  cArray* copy = target;
  if (copy) {
    copy->Clear();
  } else {
    copy = NewEmptyCopy();
    if (!copy) {
      mLastError = errArrayCloneNew;
      return nullptr;
    }
  }
  if (mCount == 0) return copy;
  auto fail = [&](int32_t code) -> cArray* {
    mLastError = code;
    // Only an array made here is deleted; one passed in remains the caller's, possibly with some
    // of the items copied.
    if (!target) delete copy;
    return nullptr;
  };
  // All items are made at once, so the copy has its full length and its links before any payload
  // arrives.
  if (!copy->Append(mCount)) return fail(errArrayCloneAppend);
  int32_t copied = 0;
  const bool ok = ForEachRun([&](void* first, int32_t count) {
    void* target = copy->Item(copied + 1);
    copied += count;
    return CopyItems(first, target, count);
  });
  if (!ok) return fail(errArrayCloneCopy);
  return copy;
}

// ---- sorting ----

namespace {

using Compare = cArray::tCompare;

// Moves an element only past strictly greater ones, so equal items keep their order.
void sort_insertion(void** a, int64_t n, const Compare& compare) {
  for (int64_t i = 1; i < n; ++i) {
    void* v = a[i];
    int64_t j = i;
    while (j > 0 && compare(a[j - 1], v) > 0) {
      a[j] = a[j - 1];
      --j;
    }
    a[j] = v;
  }
}

void sort_shell(void** a, int64_t n, const Compare& compare) {
  // The gaps run 3, 1, then 0, which ends the loop. The pass with gap 1 is a full insertion sort
  // and guarantees the result; the first pass only shortens its moves.
  for (int64_t gap = 3; gap > 0; gap = gap == 1 ? 0 : (gap == 3 ? 1 : gap / 2)) {
    for (int64_t i = gap; i < n; ++i) {
      void* v = a[i];
      int64_t j = i;
      while (j >= gap && compare(a[j - gap], v) > 0) {
        a[j] = a[j - gap];
        j -= gap;
      }
      a[j] = v;
    }
  }
}

void sift_down(void** a, int64_t k, int64_t n, const Compare& compare) {
  // 1-based heap positions over a[0..n-1].
  void* v = a[k - 1];
  while (2 * k <= n) {
    int64_t child = 2 * k;
    // Positions count from 1 and the array from 0, so a[child] is the right sibling of a[child -
    // 1]. The check child < n skips a sibling that does not exist.
    if (child < n && compare(a[child], a[child - 1]) > 0) ++child;
    if (compare(v, a[child - 1]) >= 0) break;
    a[k - 1] = a[child - 1];
    k = child;
  }
  a[k - 1] = v;
}

void sort_heap(void** a, int64_t n, const Compare& compare) {
  // Positions above n / 2 have no children, so building the heap starts at the last parent.
  for (int64_t k = n / 2; k >= 1; --k) sift_down(a, k, n, compare);
  while (n > 1) {
    std::swap(a[0], a[n - 1]);
    --n;
    sift_down(a, 1, n, compare);
  }
}

// Quicksort with the hole method. The pivot is the median of the first, middle and last
// elements, the smaller part is sorted first and the larger looped on, and a range that
// still partitions badly after 2 log2(n) levels is finished by heap sort: ordered input
// neither recurses deeply nor goes quadratic.
void sort_quick(void** a, int64_t lo, int64_t hi, int depth_left, const Compare& compare) {
  while (hi - lo > 0) {
    // Many equal items partition badly, as the scan from the right passes all of them. With 1000
    // equal items a level settles one; SortWith allows 2 * 9 + 2 = 20 levels, then the other 980
    // go to heap sort.
    if (depth_left-- <= 0) {
      sort_heap(a + lo, hi - lo + 1, compare);
      return;
    }
    const int64_t mid = lo + (hi - lo) / 2;
    if (compare(a[mid], a[lo]) < 0) std::swap(a[mid], a[lo]);
    if (compare(a[hi], a[lo]) < 0) std::swap(a[hi], a[lo]);
    if (compare(a[hi], a[mid]) < 0) std::swap(a[hi], a[mid]);
    std::swap(a[lo], a[mid]);  // median to the hole
    // Saving the pivot makes a[lo] the hole. Each copy below fills the hole and opens a new one at
    // the other end, until the scans meet and the pivot drops in.
    void* pivot = a[lo];
    int64_t l = lo, r = hi;
    while (l < r) {
      while (l < r && compare(a[r], pivot) >= 0) --r;
      if (l != r) a[l++] = a[r];
      while (l < r && compare(a[l], pivot) <= 0) ++l;
      if (l != r) a[r--] = a[l];
    }
    a[l] = pivot;
    if (l - lo < hi - l) {
      if (l - 1 > lo) sort_quick(a, lo, l - 1, depth_left, compare);
      lo = l + 1;
    } else {
      if (hi > l + 1) sort_quick(a, l + 1, hi, depth_left, compare);
      hi = l - 1;
    }
  }
}

}  // namespace

// Sorts items first to last, where 0 stands for the first or the last item of the list. Slot
// pointers are gathered in a flat vector, sorted, written back to the same slots and relinked, so
// pointers to items held elsewhere stay valid. A null compare or a bad range answers false; an
// empty list answers true.
bool cArray::SortWith(int runner, const tCompare& compare, int32_t first, int32_t last) {
  if (!compare) return false;
  mLastError = 0;
  if (mCount == 0) return true;
  if (first == 0) first = 1;
  if (first > mCount || first < 0) return false;
  if (last == 0) last = mCount;
  if (last > mCount || last < first) return false;
  if (last == first) return true;

  const int64_t n = int64_t(last) - first + 1;
  std::vector<void*> refs;
  try {
    refs.reserve(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    mLastError = errNEnoughMem;
    return false;
  }
  int32_t page, slot;
  Locate(first, page, slot);
  for (int32_t p = page, s = slot; static_cast<int64_t>(refs.size()) < n; ++p, s = 0)
    for (; s < mPages[p].used && static_cast<int64_t>(refs.size()) < n; ++s) refs.push_back(mPages[p].slots[s]);

  switch (runner) {
    case RUN_INSERTION: sort_insertion(refs.data(), n, compare); break;
    case RUN_SHELL: sort_shell(refs.data(), n, compare); break;
    case RUN_QUICK: {
      int depth = 0;
      // Counts floor(log2(n)), so 1000 gives 9.
      for (int64_t m = n; m > 1; m >>= 1) ++depth;
      sort_quick(refs.data(), 0, n - 1, 2 * depth + 2, compare);
      break;
    }
    default: sort_heap(refs.data(), n, compare); break;
  }

  size_t next = 0;
  // Must visit the slots in the same order as the gathering loop above.
  for (int32_t p = page, s = slot; next < refs.size(); ++p, s = 0)
    for (; s < mPages[p].used && next < refs.size(); ++s) mPages[p].slots[s] = refs[next++];
  ++mChanges;
  Relink(first, last);
  return true;
}

// Rewrites the links inside the range and those to the items on either side. At the ends of the
// list the outer link is set to null, since the item there may still carry a link from its old
// place.
void cArray::Relink(int32_t first, int32_t last) {
  if (mLinkMode == ARRAY_PLAIN) return;
  void* previous = first > 1 ? Item(first - 1) : nullptr;
  int32_t page, slot;
  Locate(first, page, slot);
  int32_t index = first;
  for (int32_t p = page, s = slot; index <= last; ++p, s = 0) {
    for (; s < mPages[p].used && index <= last; ++s, ++index) {
      void* item = mPages[p].slots[s];
      if (previous) LinkPair(previous, item);
      else if (mLinkMode == ARRAY_PREV || mLinkMode == ARRAY_NEXT_PREV) store_link(prev_at(item, mLinkMode), nullptr);
      previous = item;
    }
  }
  void* after = Item(last + 1);
  if (after) LinkPair(previous, after);
  else if (LinksNext()) store_link(previous, nullptr);
}

// The method depends on the size of the whole list, not of the range. Equal items are sure to keep
// their order only below 10 items, where insertion sort runs.
bool cArray::Sort(const tCompare& compare, int32_t first, int32_t last) {
  const int runner = mCount < 10 ? RUN_INSERTION : mCount < 100 ? RUN_SHELL : mCount < 1000000 ? RUN_QUICK : RUN_HEAP;
  return SortWith(runner, compare, first, last);
}
bool cArray::SortInsertion(const tCompare& compare, int32_t first, int32_t last) {
  return SortWith(RUN_INSERTION, compare, first, last);
}
bool cArray::SortShell(const tCompare& compare, int32_t first, int32_t last) {
  return SortWith(RUN_SHELL, compare, first, last);
}
bool cArray::SortQuick(const tCompare& compare, int32_t first, int32_t last) {
  return SortWith(RUN_QUICK, compare, first, last);
}
bool cArray::SortHeap(const tCompare& compare, int32_t first, int32_t last) {
  return SortWith(RUN_HEAP, compare, first, last);
}
