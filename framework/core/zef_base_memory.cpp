#include "framework/core/zef_base_memory.h"

#include <cstdlib>
#include <limits>

bool mem_alloc(void*& pointer, int64_t size) {
  pointer = nullptr;
  // The whole size counts: a request is never narrowed into a smaller block.
  if (size <= 0 || static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max()) return false;
  pointer = std::malloc(static_cast<size_t>(size));
  return pointer != nullptr;
}

bool mem_realloc(void*& pointer, int64_t size) {
  if (!pointer || size <= 0 || static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max()) return false;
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
