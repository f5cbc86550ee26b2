#include "designer/model/com_document_slot.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_copy.h"

std::mutex gDocumentLock;
std::unique_ptr<cDrawEntries> gElementCopyBuffer;

cDocumentSlot::~cDocumentSlot() {
  mRetired.clear();
  mRoot.reset();
}

std::shared_ptr<rSkinSingleRoot> cDocumentSlot::Current() const {
  std::lock_guard hold(gDocumentLock);
  return mRoot;
}

void cDocumentSlot::Replace(std::shared_ptr<rSkinSingleRoot> root) {
  {
    std::lock_guard hold(gDocumentLock);
    mRoot.swap(root);
  }
  // root now holds the old document, outside the lock: freeing it may take a while.
  if (root && root.use_count() > 1) mRetired.push_back(std::move(root));
  root.reset();
  FreeRetired();
}

int32_t cDocumentSlot::FreeRetired() {
  for (auto it = mRetired.begin(); it != mRetired.end();) {
    // The slot gave out its last copy before it retired the root, so a count of 1 stays
    // 1. The fence pairs with the release of the pass's own decrement: what the pass did
    // to the root happens before the free.
    if (it->use_count() == 1) {
      std::atomic_thread_fence(std::memory_order_acquire);
      it = mRetired.erase(it);
    } else {
      ++it;
    }
  }
  return int32_t(mRetired.size());
}

void document_unit_end() { gElementCopyBuffer.reset(); }

// ---- the copy buffer ----

std::unique_ptr<cDrawEntries> copy_buffer_make(rSkinObject& root, cDrawEntries& list, int32_t position) {
  std::vector<rDrawEntry*> sources;
  if (position > 0) {
    if (rDrawEntry* entry = list.EntryAt(position)) sources.push_back(entry);
  } else {
    for (rDrawEntry* entry = list.FirstEntry(); entry; entry = entry->Next())
      if (entry->show) sources.push_back(entry);
  }
  // The buffer belongs to no list: it is pasted into whichever.
  if (sources.empty()) return std::make_unique<cDrawEntries>(nullptr, list.list_id, list.role);
  const cDrawEntries unbound(nullptr, list.list_id, list.role);
  std::string message;
  return entries_copy_by_text(root, sources, unbound, message);
}

rDrawEntry* copy_buffer_insert(rSkinObject& root, const cDrawEntries& buffer, cDrawEntries& list, int32_t index) {
  std::vector<rDrawEntry*> sources;
  for (rDrawEntry* entry = buffer.FirstEntry(); entry; entry = entry->Next()) sources.push_back(entry);
  std::string message;
  std::unique_ptr<cDrawEntries> copies = sources.empty() ? nullptr : entries_copy_by_text(root, sources, list, message);
  return copies ? entries_move_into(*copies, list, index, &root) : nullptr;
}
