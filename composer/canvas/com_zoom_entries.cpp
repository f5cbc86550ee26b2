/*
 * Keeps the zoom views as a stack in the array's items, copying each record bytewise in and out.
 */
#include "composer/canvas/com_zoom_entries.h"

#include <cstring>

cZoomEntries::cZoomEntries() : cArray(int32_t(sizeof(rZoomEntry)), 5, ARRAY_PLAIN) {}

bool cZoomEntries::Push(const rZoomEntry& view) {
  void* item = Append(1);
  if (!item) return false;
  std::memcpy(Payload(item), &view, sizeof view);
  return true;
}

bool cZoomEntries::Pop(rZoomEntry& view) {
  const void* item = Last();
  if (!item) return false;
  // Copied before DeleteLast removes the item; with an empty list the caller's view stays
  // untouched.
  std::memcpy(&view, Payload(item), sizeof view);
  return DeleteLast(1);
}

rZoomEntry cZoomEntries::At(int32_t index) const {
  rZoomEntry view;
  if (const void* item = Item(index)) std::memcpy(&view, Payload(item), sizeof view);
  return view;
}
