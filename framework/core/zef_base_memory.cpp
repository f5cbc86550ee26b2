/*
 * Wraps the C heap in calls that report failure as false, and adds a second allocator for large
 * blocks. Each large block has a header in front of the caller's part, so it must be released with
 * mem_free_large, not mem_free. Freed blocks of at least cnHugePage bytes go to a capped list
 * under a lock, and later requests of that size try the list first. A reused block still holds its
 * old contents.
 */
#include "framework/core/zef_base_memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>

#include <sys/mman.h>

bool mem_alloc(void*& pointer, int64_t size) {
  pointer = nullptr;
  // The whole size counts: a request is never narrowed into a smaller block.
  if (size <= 0 || static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max()) return false;
  pointer = std::malloc(static_cast<size_t>(size));
  return pointer != nullptr;
}

bool mem_realloc(void*& pointer, int64_t size) {
  if (!pointer || size <= 0 || static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max()) return false;
  // The result goes into a separate variable because a failed realloc leaves the old block
  // allocated, and pointer must still refer to it.
  void* moved = std::realloc(pointer, static_cast<size_t>(size));
  if (!moved) return false;
  pointer = moved;
  return true;
}

bool mem_free(void*& pointer) {
  if (!pointer) return false;
  std::free(pointer);
  pointer = nullptr;
  return true;
}

void mem_advise_huge(void* pointer, int64_t size) {
#ifdef MADV_HUGEPAGE
  if (!pointer || size <= 0) return;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(pointer);
  // The start is rounded up and the end down, so only whole huge pages inside the block are
  // advised. If cnHugePage were 100, address 150 with size 300 would give 200 to 400.
  const uintptr_t first = (begin + cnHugePage - 1) / cnHugePage * cnHugePage;
  const uintptr_t last = (begin + static_cast<uint64_t>(size)) / cnHugePage * cnHugePage;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)pointer, (void)size;
#endif
}

// ---- large blocks ----

namespace {

// What precedes the caller's part of a large block: its link in the kept list and the
// caller's part's size; a multiple of every alignment malloc gives.
struct alignas(std::max_align_t) rLargeHeader {
  rLargeHeader* next;
  size_t size;
};

constexpr size_t cnKeptBytes = size_t(64) << 20;

std::mutex gKeptLock;
rLargeHeader* gKept = nullptr;  // newest first
size_t gKeptBytes = 0;

// The smallest kept block that holds size bytes, taken off the list; null when none does.
rLargeHeader* take_kept(size_t size) {
  std::lock_guard<std::mutex> lock(gKeptLock);
  // Points at the link leading to the block rather than at the block, so the head and later
  // entries are unlinked alike.
  rLargeHeader** best = nullptr;
  for (rLargeHeader** link = &gKept; *link; link = &(*link)->next) {
    if ((*link)->size >= size && (!best || (*link)->size < (*best)->size)) best = link;
  }
  if (!best) return nullptr;
  rLargeHeader* block = *best;
  *best = block->next;
  gKeptBytes -= block->size;
  return block;
}

}  // namespace

bool mem_alloc_large(void*& pointer, int64_t size) {
  pointer = nullptr;
  if (size <= 0 || static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max() - cnHugePage) return false;
  const size_t wanted = static_cast<size_t>(size);
  rLargeHeader* block = wanted >= cnHugePage ? take_kept(wanted) : nullptr;
  if (!block) {
    const size_t bytes = sizeof(rLargeHeader) + wanted;
    void* memory = nullptr;
    size_t granted = wanted;
    if (wanted < cnHugePage) {
      memory = std::malloc(bytes);
    } else {
      // Rounded up because aligned_alloc expects a multiple of the alignment; the surplus is
      // passed on in granted, so mem_large_size can exceed the request.
      const size_t rounded = (bytes + cnHugePage - 1) / cnHugePage * cnHugePage;
      memory = std::aligned_alloc(cnHugePage, rounded);
      mem_advise_huge(memory, static_cast<int64_t>(rounded));
      granted = rounded - sizeof(rLargeHeader);
    }
    if (!memory) return false;
    block = static_cast<rLargeHeader*>(memory);
    block->size = granted;
  }
  block->next = nullptr;
  pointer = block + 1;
  return true;
}

bool mem_free_large(void*& pointer) {
  if (!pointer) return false;
  rLargeHeader* block = static_cast<rLargeHeader*>(pointer) - 1;
  pointer = nullptr;
  if (block->size >= cnHugePage) {
    std::lock_guard<std::mutex> lock(gKeptLock);
    // A block that would push the total over the cap goes back to the heap instead, after the lock
    // is released.
    if (gKeptBytes + block->size <= cnKeptBytes) {
      block->next = gKept;
      gKept = block;
      gKeptBytes += block->size;
      return true;
    }
  }
  std::free(block);
  return true;
}

int64_t mem_large_size(const void* pointer) {
  return pointer ? static_cast<int64_t>((static_cast<const rLargeHeader*>(pointer) - 1)->size) : 0;
}
