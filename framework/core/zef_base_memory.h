// Memory helpers: take and release raw blocks, reporting failure as a result so that
// callers raise the framework error of their choice ("{mem_alloc}").
#pragma once

#include <cstddef>
#include <cstdint>

// Sets pointer to a new, uncleared block of size bytes. For a size of 0 or below, a size
// the process cannot address, or exhausted memory, pointer is null and the answer false.
bool mem_alloc(void*& pointer, int64_t size);
// Resizes a block of mem_alloc to size bytes; the content up to the smaller size moves with
// it. On failure (size 0 or below included) the answer is false and the block stays as it was.
bool mem_realloc(void*& pointer, int64_t size);
// False for a null pointer; else frees the block, sets pointer to null and answers true.
bool mem_free(void*& pointer);

// Large working buffers that live for one operation (an image's rows while it is coded, a
// parse's pool): fresh memory costs a page fault and a cleared page for every 4 KiB, often
// more than the work done in it. Blocks of 2 MiB and more come in huge pages where the
// system offers them, and released ones are kept, up to 64 MiB in all (no more than the C
// library keeps of memory freed below its trim threshold), for the next request they can
// hold. Smaller blocks are ordinary ones. Any thread may call.
// The size of a huge page, the unit in which large blocks are rounded.
constexpr size_t cnHugePage = size_t(2) << 20;

// Sets pointer to a new, uncleared block of at least size bytes; false as mem_alloc.
bool mem_alloc_large(void*& pointer, int64_t size);
// False for a null pointer; else releases a block of mem_alloc_large (kept or freed), sets
// pointer to null and answers true.
bool mem_free_large(void*& pointer);
// The bytes a block of mem_alloc_large holds, at least its size: a large block fills its
// last huge page, and a kept one may be larger than the request it serves.
int64_t mem_large_size(const void* pointer);

// Asks for huge pages over the whole huge pages inside a block of size bytes (of mem_alloc),
// where the system offers them: a large block that lives long and is written whole (a
// picture's pixels) then costs a page fault for every 2 MiB instead of every 4 KiB, and
// keeps no more memory than its own pages. Nothing for a block smaller than a huge page.
void mem_advise_huge(void* pointer, int64_t size);

// Typed forms, so callers need no casts.
template <class T>
bool mem_alloc(T*& pointer, int64_t size) {
  void* raw = nullptr;
  const bool ok = mem_alloc(raw, size);
  pointer = static_cast<T*>(raw);
  return ok;
}
template <class T>
bool mem_realloc(T*& pointer, int64_t size) {
  void* raw = const_cast<void*>(static_cast<const void*>(pointer));
  const bool ok = mem_realloc(raw, size);
  pointer = static_cast<T*>(raw);
  return ok;
}
template <class T>
bool mem_free(T*& pointer) {
  void* raw = const_cast<void*>(static_cast<const void*>(pointer));
  const bool ok = mem_free(raw);
  pointer = static_cast<T*>(raw);
  return ok;
}
template <class T>
bool mem_alloc_large(T*& pointer, int64_t size) {
  void* raw = nullptr;
  const bool ok = mem_alloc_large(raw, size);
  pointer = static_cast<T*>(raw);
  return ok;
}
template <class T>
bool mem_free_large(T*& pointer) {
  void* raw = const_cast<void*>(static_cast<const void*>(pointer));
  const bool ok = mem_free_large(raw);
  pointer = static_cast<T*>(raw);
  return ok;
}
