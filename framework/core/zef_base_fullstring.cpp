/*
 * Creates, resizes, reads and frees length-prefixed blocks of 32-bit characters, while a list
 * ordered by block address records each block's capacity. Creation enters a block in that list;
 * resizing, setting the length and freeing look it up there first, so a pointer that was not
 * entered is refused. These calls share one lock and fail until the registry has been created.
 * Single characters and the length are read straight from the block, without lock or registry.
 * Growing can move a block, so the caller's pointer is updated through the reference parameter and
 * older copies of it become stale.
 */
#include "framework/core/zef_base_fullstring.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"

namespace {

// Render threads make and free full strings too: every registry operation holds the lock.
std::mutex gFullStringsLock;
cFullStringEntry* gFullStrings = nullptr;


int32_t compare_addresses(const tFullChar* a, const tFullChar* b) {
  // std::less gives a total order even for pointers into unrelated blocks, which the built-in <
  // does not promise; sorting and binary search both depend on it.
  const std::less<const tFullChar*> less;
  return less(a, b) ? -1 : less(b, a) ? 1 : 0;
}

// Bytes of a block with room for capacity characters: the length cell, the characters and
// the terminator.
int64_t block_bytes(int32_t capacity) { return (int64_t(capacity) + 2) * int64_t(sizeof(tFullChar)); }

tFullChar* block_of(const tFullChar* value) { return const_cast<tFullChar*>(value) - 1; }

// A failed sort switches Find to scanning. Once that has happened the order no longer matters, so
// no further sort is tried.
void resort(cFullStringEntry& registry) {
  if (!registry.Unsorted() && !registry.SortByAddress()) registry.SetUnsorted();
}

// fullstring_resize with the lock held.
bool resize_locked(tFullChar*& value, int32_t capacity) {
  if (!value || !gFullStrings || capacity < 0) return false;
  int32_t index = 0;
  rFullStringItem* item = gFullStrings->Find(block_of(value), index);
  if (!item) return false;
  tFullChar* block = block_of(value);
  // Kept as an integer because the old pointer value may not be used once the reallocation has
  // moved the block.
  const auto old_address = reinterpret_cast<uintptr_t>(block);
  if (!mem_realloc(block, block_bytes(capacity))) return false;
  item->capacity = capacity;
  // The length must never exceed the capacity. Cutting a string of length 10 to capacity 4 leaves
  // 6 cells: cell 0 becomes 4 and cell 5, the last one, becomes the terminator.
  if (block[0] > capacity) {
    block[0] = capacity;
    block[capacity + 1] = 0;
  }
  // Only a changed address can break the list's order; a new capacity alone needs no sort.
  if (reinterpret_cast<uintptr_t>(block) != old_address) {
    item->block = block;
    resort(*gFullStrings);
  }
  value = block + 1;
  return true;
}

}  // namespace

// ---- cFullStringEntry ----

cFullStringEntry::cFullStringEntry() : cArray(static_cast<int32_t>(sizeof(rFullStringItem)), 6, ARRAY_PLAIN) {}

// The new item goes to the end whatever its address, so the caller has to call resort before the
// next binary search.
rFullStringItem* cFullStringEntry::Add(tFullChar* block, int32_t capacity) {
  auto* item = static_cast<rFullStringItem*>(Append(1));
  if (!item) return nullptr;
  item->block = block;
  item->capacity = capacity;
  return item;
}

bool cFullStringEntry::SortByAddress() {
  // Between sorts at most one item is out of place, so insertion sort runs in linear time.
  return SortInsertion([](const void* a, const void* b) {
    return compare_addresses(static_cast<const rFullStringItem*>(a)->block,
                             static_cast<const rFullStringItem*>(b)->block);
  });
}

rFullStringItem* cFullStringEntry::Find(const tFullChar* block, int32_t& index) const {
  index = 0;
  if (mUnsorted) {
    for (int32_t i = 1; i <= Count(); ++i) {
      rFullStringItem* item = At(i);
      if (item->block == block) {
        index = i;
        return item;
      }
    }
    return nullptr;
  }
  // The bounds are 0-based while At counts from 1, hence the + 1. With 5 items the first probe is
  // middle 2, item 3.
  int32_t lo = 0;
  int32_t hi = Count() - 1;
  while (lo <= hi) {
    const int32_t middle = lo + (hi - lo) / 2;
    rFullStringItem* item = At(middle + 1);
    const int32_t order = compare_addresses(block, item->block);
    if (order == 0) {
      index = middle + 1;
      return item;
    }
    if (order < 0) {
      hi = middle - 1;
    } else {
      lo = middle + 1;
    }
  }
  return nullptr;
}

// ---- the registry ----

void fullstring_registry_create() {
  const std::lock_guard<std::mutex> lock(gFullStringsLock);
  if (!gFullStrings) gFullStrings = new cFullStringEntry();
}

void fullstring_registry_free() {
  const std::lock_guard<std::mutex> lock(gFullStringsLock);
  if (!gFullStrings) return;
  // A dead item left by a failed removal holds a null block, which mem_free passes over.
  for (int32_t i = 1; i <= gFullStrings->Count(); ++i) mem_free(gFullStrings->At(i)->block);
  delete gFullStrings;
  gFullStrings = nullptr;
}

// ---- full strings ----

tFullChar* fullstring_create(int32_t capacity) {
  const std::lock_guard<std::mutex> lock(gFullStringsLock);
  if (!gFullStrings || capacity < 0) return nullptr;
  tFullChar* block = nullptr;
  if (!mem_alloc(block, block_bytes(capacity))) return nullptr;
  const bool entered = zef_guarded(nullptr, false, [&] {
    if (!gFullStrings->Add(block, capacity)) raise_error(errNEnoughMem, "{gFullStrings.Append}");
    return true;
  });
  // A block missing from the registry could never be resized or freed through these functions, so
  // it is released at once.
  if (!entered) {
    mem_free(block);
    return nullptr;
  }
  resort(*gFullStrings);
  // Capacity 0 still gives two cells, exactly enough for the length and the terminator.
  block[0] = 0;
  block[1] = 0;
  return block + 1;
}

bool fullstring_resize(tFullChar*& value, int32_t capacity) {
  const std::lock_guard<std::mutex> lock(gFullStringsLock);
  return resize_locked(value, capacity);
}

int32_t fullstring_length(const tFullChar* value) { return value ? value[-1] : -1; }

// The -1 cannot be confused with a character, since fullstring_set refuses negative ones.
tFullChar fullstring_get(const tFullChar* value, int32_t index) {
  if (!value || index < 1 || index > value[-1]) return -1;
  return value[index - 1];
}

bool fullstring_set(tFullChar* value, int32_t index, tFullChar character) {
  if (!value || index < 1 || index > value[-1] || character < 0) return false;
  value[index - 1] = character;
  return true;
}

bool fullstring_setlength(tFullChar*& value, int32_t length, int32_t step) {
  const std::lock_guard<std::mutex> lock(gFullStringsLock);
  // A negative length would put the terminator in front of the block.
  if (!value || !gFullStrings || length < 0) return false;
  int32_t index = 0;
  const rFullStringItem* item = gFullStrings->Find(block_of(value), index);
  if (!item) return false;
  if (item->capacity < length) {
    // Calls resize_locked because the lock is already held and std::mutex is not recursive;
    // fullstring_resize would lock it again.
    const bool grown = zef_guarded(nullptr, false, [&] {
      if (step < 1) raise_error(errRunTime, "{inc_by<1}");
      // Leaves room up to the next multiple of step, less one: with step 8, length 10 gives 15 and
      // length 16 gives 23. The sum is done in 64 bits and then capped, so a huge length cannot
      // overflow.
      const int64_t wanted = (int64_t(length) / step + 1) * step - 1;
      const auto capacity = static_cast<int32_t>(std::min<int64_t>(wanted, std::numeric_limits<int32_t>::max()));
      if (!resize_locked(value, capacity)) raise_error(errZEFCall, "{fullstring_resize}");
      return true;
    });
    if (!grown) return false;
  }
  // Has to run before the length cell is overwritten, as it starts at the old length. Going from 3
  // to 5 fills value[3] and value[4]; when shrinking, the loop does nothing.
  for (int32_t i = value[-1]; i < length; ++i) value[i] = cnSpace;
  value[length] = 0;
  value[-1] = length;
  return true;
}

bool fullstring_free(tFullChar*& value) {
  const std::lock_guard<std::mutex> lock(gFullStringsLock);
  if (!value || !gFullStrings) return false;
  int32_t index = 0;
  rFullStringItem* item = gFullStrings->Find(block_of(value), index);
  if (!item) return false;
  // Removing an item keeps the others in order; a removal that fails leaves a dead item.
  if (!gFullStrings->Delete(index, 1)) {
    // The null block is out of address order, so the list must be marked unsorted or binary search
    // could miss live strings.
    item->block = nullptr;
    item->capacity = 0;
    gFullStrings->SetUnsorted();
  }
  tFullChar* block = block_of(value);
  mem_free(block);
  value = nullptr;
  return true;
}
