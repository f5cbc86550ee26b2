#include "designer/model/com_document_slot.h"

#include <atomic>
#include <utility>

#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"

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
