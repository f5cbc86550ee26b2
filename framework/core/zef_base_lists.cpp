/*
 * Provides an iterator over paged arrays, heap-copied texts owned by list items, a searchable list
 * of such texts, a registry of named data and a byte stack. The iterator caches its page, slot and
 * index with the array's change counter, and falls back to a lookup by index when the cache no
 * longer matches. The two lists that hold texts release them in FinalizeItems and duplicate them
 * in CopyItems, while the base array manages the items themselves. The registry comes into being
 * with the first resource_add and lasts until resources_release.
 */
#include "framework/core/zef_base_lists.h"

#include <cstring>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"

namespace {

cResources* gResources = nullptr;

}  // namespace

// ---- iterator ----

void cArrayIterator::Reset(cArray* array) {
  if (array) mArray = array;
  Unposition();
}

void cArrayIterator::Unposition() {
  mPage = nullptr;
  mPageIndex = -1;
  mSlotIndex = -1;
  mSlot = nullptr;
  mItem = nullptr;
  mIndex = 0;
}

int32_t cArrayIterator::Count() const { return mArray ? mArray->Count() : 0; }

// The indexes must already be valid, as nothing is checked here. Storing the array's change
// counter is what lets Trusted accept this position later.
void* cArrayIterator::Place(int32_t page_index, int32_t slot_index, int32_t index) {
  mPage = &mArray->mPages[static_cast<size_t>(page_index)];
  mPageIndex = page_index;
  mSlotIndex = slot_index;
  mSlot = mPage->slots + slot_index;
  mItem = *mSlot;
  mIndex = index;
  mChanges = mArray->mChanges;
  return mItem;
}

// The order of the tests matters: mPage is only dereferenced once it is known to be the address of
// a current page, and mSlot only once it is known to lie in that page's used part.
bool cArrayIterator::Trusted() const {
  if (!mArray || mPageIndex < 0 || mIndex <= 0) return false;
  const auto& pages = mArray->mPages;
  if (static_cast<size_t>(mPageIndex) >= pages.size() || &pages[static_cast<size_t>(mPageIndex)] != mPage) return false;
  if (mSlotIndex < 0 || mSlotIndex >= mPage->used || mPage->slots + mSlotIndex != mSlot) return false;
  if (*mSlot != mItem) return false;
  // Items added or removed on an earlier page leave the slot as it was but move the index.
  return mChanges == mArray->mChanges;
}

void* cArrayIterator::First() { return GoTo(1); }

void* cArrayIterator::Last() { return GoTo(Count()); }

void* cArrayIterator::GoTo(int32_t index) {
  // Dropping the position first means that every failure below leaves the iterator unpositioned.
  Unposition();
  if (!mArray || index <= 0 || index > mArray->Count()) return nullptr;
  int32_t page, slot;
  mArray->Locate(index, page, slot);
  return page < 0 ? nullptr : Place(page, slot, index);
}

void* cArrayIterator::Next() {
  // Saved first because Unposition and GoTo reset mIndex to 0.
  const int32_t index = mIndex;
  // If the list changed, the step goes by number: standing on item 3 when item 1 is removed, Next
  // answers the new item 4, which was item 5 before.
  if (Trusted()) {
    if (mSlotIndex + 1 < mPage->used) return Place(mPageIndex, mSlotIndex + 1, index + 1);
    const auto& pages = mArray->mPages;
    // Empty pages hold no items, so skipping them still moves the index by exactly one.
    for (size_t p = static_cast<size_t>(mPageIndex) + 1; p < pages.size(); ++p)
      if (pages[p].used > 0) return Place(static_cast<int32_t>(p), 0, index + 1);
    Unposition();
  }
  // Past the last item this answers null and leaves index 0, so a further Next starts again at the
  // first item.
  return GoTo(index + 1);
}

void* cArrayIterator::Prior() {
  const int32_t index = mIndex;
  if (Trusted()) {
    if (mSlotIndex > 0) return Place(mPageIndex, mSlotIndex - 1, index - 1);
    const auto& pages = mArray->mPages;
    for (int32_t p = mPageIndex - 1; p >= 0; --p)
      if (pages[static_cast<size_t>(p)].used > 0) return Place(p, pages[static_cast<size_t>(p)].used - 1, index - 1);
    Unposition();
  }
  // From item 1, or when not positioned, the index falls below 1 and GoTo answers null.
  return GoTo(index - 1);
}

// ---- owned texts ----

bool item_text_set(rItemText& text, std::string_view value) {
  // The copy is finished before the old text is freed. A failed allocation therefore leaves the
  // text intact, and value may even be a view into the text being replaced.
  char* copy = nullptr;
  if (!value.empty()) {
    if (!mem_alloc(copy, static_cast<int64_t>(value.size()) + 1)) return false;
    std::memcpy(copy, value.data(), value.size());
    copy[value.size()] = '\0';
  }
  item_text_free(text);
  text.data = copy;
  text.length = value.size();
  return true;
}

void item_text_free(rItemText& text) {
  if (text.data) mem_free(text.data);
  text.data = nullptr;
  text.length = 0;
}

// ---- string list ----

cCharStringsList::cCharStringsList() : cObjectArray(static_cast<int32_t>(sizeof(rCharStringsItem)), 4, ARRAY_NEXT) {}

rCharStringsItem* cCharStringsList::Add(std::string_view text) {
  auto* item = static_cast<rCharStringsItem*>(Append(1));
  if (!item) return nullptr;
  // New items are zero-filled, so there is no old text to free here. If the copy fails the item is
  // taken off again, so no blank entry stays in the list.
  if (!item_text_set(item->text, text)) {
    DeleteLast(1);
    SetLastError(errNEnoughMem);
    return nullptr;
  }
  return item;
}

bool cCharStringsList::Sort(uint32_t flags) {
  // Other flag bits are dropped, here and in FindSorted, so that sorting and searching compare by
  // the same rule.
  const uint32_t compare_flags = flags & TEXT_IGNORE_CASE;
  return cArray::Sort([compare_flags](const void* a, const void* b) {
    return chars_compare(static_cast<const rCharStringsItem*>(a)->text.View(),
                         static_cast<const rCharStringsItem*>(b)->text.View(), compare_flags);
  });
}

rCharStringsItem* cCharStringsList::Find(std::string_view text, uint32_t flags) const {
  const bool keys = (flags & TEXT_IGNORE_CASE) != 0;
  for (auto* item = static_cast<rCharStringsItem*>(First()); item; item = item->next) {
    const std::string_view candidate = item->text.View();
    if (keys ? same_key(candidate, text) : candidate == text) return item;
  }
  return nullptr;
}

// Among equal texts the answer is whichever the halving meets first, not necessarily the first in
// order: in a, b, b, b, c a search for b answers item 3.
rCharStringsItem* cCharStringsList::FindSorted(std::string_view text, uint32_t flags) const {
  const uint32_t compare_flags = flags & TEXT_IGNORE_CASE;
  int32_t low = 1, high = Count();
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    auto* item = At(middle);
    const int32_t order = chars_compare(text, item->text.View(), compare_flags);
    if (order == 0) return item;
    if (order < 0) high = middle - 1;
    else low = middle + 1;
  }
  return nullptr;
}

// Follows the next links from the first item for at most count items. Only the texts are freed;
// the items' memory is not touched.
void cCharStringsList::FinalizeItems(void* first, int32_t count) {
  auto* item = static_cast<rCharStringsItem*>(first);
  for (int32_t i = 0; i < count && item; ++i, item = item->next) item_text_free(item->text);
}

// Both chains must already be linked, since next is followed but not written. On failure the texts
// copied so far stay in the target items.
bool cCharStringsList::CopyItems(const void* source, void* target, int32_t count) {
  auto* from = static_cast<const rCharStringsItem*>(source);
  auto* to = static_cast<rCharStringsItem*>(target);
  for (int32_t i = 0; i < count; ++i, from = from->next, to = to->next) {
    if (!from || !to || !item_text_set(to->text, from->text.View())) return false;
  }
  return true;
}


cArray* cCharStringsList::NewEmptyCopy() const { return new (std::nothrow) cCharStringsList(); }

// ---- resource registry ----

cResources::cResources() : cObjectArray(static_cast<int32_t>(sizeof(rResource)), 6, ARRAY_NEXT) {}

rResource* cResources::FindByName(std::string_view name) const {
  for (auto* item = static_cast<rResource*>(First()); item; item = item->next)
    if (same_key(item->name.View(), name)) return item;
  return nullptr;
}

void cResources::FinalizeItems(void* first, int32_t count) {
  auto* item = static_cast<rResource*>(first);
  for (int32_t i = 0; i < count && item; ++i, item = item->next) item_text_free(item->name);
}

bool cResources::CopyItems(const void* source, void* target, int32_t count) {
  auto* from = static_cast<const rResource*>(source);
  auto* to = static_cast<rResource*>(target);
  for (int32_t i = 0; i < count; ++i, from = from->next, to = to->next) {
    if (!from || !to || !item_text_set(to->name, from->name.View())) return false;
    // Only the name is duplicated; both items then point to the same data, which neither list
    // frees.
    to->data = from->data;
    to->size = from->size;
  }
  return true;
}


cArray* cResources::NewEmptyCopy() const { return new (std::nothrow) cResources(); }

rResource* resource_add(std::string_view name, const void* data, int64_t size) {
  // The first registration wins: adding a known name again ignores the new data and size and still
  // counts as success.
  if (rResource* known = resource_find(name)) return known;
  if (!gResources) {
    gResources = new (std::nothrow) cResources();
    if (!gResources) return nullptr;
  }
  auto* item = static_cast<rResource*>(gResources->Append(1));
  if (!item) return nullptr;
  if (!item_text_set(item->name, name)) {
    gResources->DeleteLast(1);
    return nullptr;
  }
  item->data = data;
  item->size = size;
  return item;
}

bool resource_add_table(int32_t count, const char* const names[], const unsigned char* const data[],
                        const int64_t sizes[]) {
  bool all = true;
  // Carries on after a failure, so one entry that cannot be registered does not keep the later
  // ones out.
  for (int32_t i = 0; i < count; ++i)
    if (!resource_add(names[i], data[i], sizes[i])) all = false;
  return all;
}

rResource* resource_find(std::string_view name) { return gResources ? gResources->FindByName(name) : nullptr; }

cResources* resource_registry() { return gResources; }

// Every rResource pointer handed out before is invalid afterwards. Resetting the pointer to null
// lets a later resource_add build a new registry.
void resources_release() {
  delete gResources;
  gResources = nullptr;
}

// ---- phase stack ----

void cPhaseStack::Push(uint8_t value) {
  if (auto* item = static_cast<uint8_t*>(Append(1))) *item = value;
}

uint8_t cPhaseStack::Pop() {
  const auto* item = static_cast<const uint8_t*>(Last());
  if (!item) return '$';
  // Copied before DeleteLast, because the item may not be read once it has been removed.
  const uint8_t value = *item;
  DeleteLast(1);
  return value;
}
