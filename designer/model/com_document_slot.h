// The designer's open document: the root of the tool being edited, shared between the UI
// thread, which opens, replaces and closes it, and the render passes of the canvas, which
// draw it on their own threads.
//
// Threading contract:
// - Only the UI thread calls Replace and FreeRetired. Any thread may call Current.
// - A render pass takes its copy with Current() when it starts and drops it when it ends;
//   what it reads of the root in between it reads under the root's own lock (Lock and
//   Unlock), which guards drawing against edits.
// - gDocumentLock covers only the copy in Current and the swap in Replace: a pass never
//   holds it while it draws, so a swap never waits for a slow pass.
// - A root is never freed while a holder has it. Replace frees the old root at once when
//   nobody else holds it; a root a pass still holds is retired, and the UI thread frees it
//   at the first Replace or FreeRetired after the last pass let it go. So a root is always
//   freed on the UI thread: its image elements own web-image timers, which live there.
//
//   cDocumentSlot slot;                              // the window's mDocument
//   slot.Replace(std::move(loaded));                 // UI thread: open (empty: close)
//   std::shared_ptr<rSkinSingleRoot> root = slot.Current();   // render thread, pass start
//   if (root) { root->Lock(); ...draw...; root->Unlock(); }
//   root.reset();                                    // pass end
//   slot.FreeRetired();                              // UI thread, on its tick
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class cDrawEntries;
class rSkinObject;
class rSkinSingleRoot;
struct rDrawEntry;

// The document lock: held only while a slot copies or swaps its root.
extern std::mutex gDocumentLock;

// The element copy buffer of the tree's Copy and Paste: null until something is copied.
// UI thread only; freed by document_unit_end.
extern std::unique_ptr<cDrawEntries> gElementCopyBuffer;

class cDocumentSlot {
public:
  cDocumentSlot() = default;
  // Frees the root and every retired root: the caller has stopped the passes first.
  ~cDocumentSlot();
  cDocumentSlot(const cDocumentSlot&) = delete;
  cDocumentSlot& operator=(const cDocumentSlot&) = delete;

  // The open root, shared; empty when no document is open. Any thread.
  std::shared_ptr<rSkinSingleRoot> Current() const;

  // Puts root in place of the open one (an empty root closes the document). The old root
  // is freed here when nobody else holds it, else retired until the last holder lets go.
  // Retired roots whose holders have all let go are freed too. UI thread only.
  void Replace(std::shared_ptr<rSkinSingleRoot> root);
  // Frees the retired roots that no pass holds any more; the count of those still held.
  // UI thread only.
  int32_t FreeRetired();
  // Retired roots not yet freed.
  int32_t RetiredCount() const { return int32_t(mRetired.size()); }

private:
  std::shared_ptr<rSkinSingleRoot> mRoot;              // under gDocumentLock
  std::vector<std::shared_ptr<rSkinSingleRoot>> mRetired;  // UI thread only
};

// Frees the element copy buffer; the end of the run.
void document_unit_end();

// The kind the window's insert routine reads as "the copy buffer's entries".
inline constexpr uint8_t cnPasteKind = 63;

// A new copy buffer: a deep copy of the entry at the position (from 1) of the list, or, with
// position 0, of every entry of the list whose show flag is set, in order; an empty buffer
// when there is no such entry. Null only when a copy could not be made. The caller holds the
// root's lock.
std::unique_ptr<cDrawEntries> copy_buffer_make(rSkinObject& root, cDrawEntries& list, int32_t position);

// Inserts deep copies of every entry of the buffer into the list before the index (from 1;
// beyond the count: at the end); the buffer stays as it is. The first copy; null when the
// buffer is empty or the copy failed. The caller holds the root's lock.
rDrawEntry* copy_buffer_insert(rSkinObject& root, const cDrawEntries& buffer, cDrawEntries& list, int32_t index);
