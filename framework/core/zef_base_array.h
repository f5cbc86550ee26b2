// cArray: the framework's paged list of fixed-size, zero-filled items counted from 1.
// Items never move while they are in the list: only the page slots that refer to them do.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/zef_base.h"

class cFlow;

// Link modes: the first bytes of each item are intrusive links the list keeps up to date.
enum : uint8_t {
  ARRAY_PLAIN = 0,      // no links
  ARRAY_NEXT = 1,       // next link at offset 0
  ARRAY_PREV = 2,       // previous link at offset 0
  ARRAY_NEXT_PREV = 3,  // next link at offset 0, previous link after it
};

class cArray : public cBase {
  ZEF_KIND(cArray, cBase)

public:
  // Below 0 when a goes before b, 0 when equal, above 0 when a goes after b.
  using tCompare = std::function<int32_t(const void* a, const void* b)>;

  static constexpr int32_t cnLinkSize = static_cast<int32_t>(sizeof(void*));

  // size_class 5..11 (any other value becomes 6); link_mode 0..3.
  cArray(int32_t item_size, int32_t size_class, uint8_t link_mode);
  ~cArray() override;
  cArray(const cArray&) = delete;
  cArray& operator=(const cArray&) = delete;

  int32_t Count() const { return mCount; }
  // Item at a 1-based index; null for 0 or an index above Count.
  void* Item(int32_t index) const;
  void* First() const { return Item(1); }
  void* Last() const;
  // 1-based index of the item, 0 when it is not in the list.
  int32_t IndexOf(const void* item) const;

  // Adds n zero-filled items at the end; answers the first new one or null.
  void* Append(int32_t n);
  // Adds n zero-filled items before index (above Count appends); first new one or null.
  void* Insert(int32_t index, int32_t n);
  bool Delete(int32_t index, int32_t n);
  bool DeleteLast(int32_t n);
  bool DeleteAll();
  // Removes every item, frees all memory and returns to the initial size class.
  void Clear();

  // Sorts items first..last (0 means 1 and Count); the runner is chosen by Count.
  bool Sort(const tCompare& compare, int32_t first = 0, int32_t last = 0);
  bool SortInsertion(const tCompare& compare, int32_t first = 0, int32_t last = 0);
  bool SortShell(const tCompare& compare, int32_t first = 0, int32_t last = 0);
  bool SortQuick(const tCompare& compare, int32_t first = 0, int32_t last = 0);
  bool SortHeap(const tCompare& compare, int32_t first = 0, int32_t last = 0);

  // Copy of the list: into target when given (cleared first), else into a new list of the
  // same kind that the caller owns. Null on failure.
  virtual cArray* Clone(cArray* target = nullptr);
  // Stream form: the count as 32-bit little-endian, then every payload in list order.
  virtual bool ReadFrom(cFlow* flow);
  virtual bool WriteTo(cFlow* flow);

  int32_t LastError() const { return mLastError; }
  int32_t ItemSize() const { return mItemSize; }
  uint8_t LinkMode() const { return mLinkMode; }
  int32_t LinkBytes() const { return mLinkBytes; }
  int32_t PayloadSize() const { return mItemSize - mLinkBytes; }
  uint8_t SizeClass() const { return mSizeClass; }
  uint8_t InitialSizeClass() const { return mInitialSizeClass; }
  int32_t ItemsPerPage() const { return mItemsPerPage; }
  uint32_t Capacity() const { return mCapacity; }
  int32_t BlockBytes() const { return mBlockBytes; }

  // The neighbours an item links to (null in modes without that link).
  void* Next(const void* item) const;
  void* Prev(const void* item) const;
  // The item's bytes after its links.
  void* Payload(void* item) const { return static_cast<char*>(item) + mLinkBytes; }
  const void* Payload(const void* item) const { return static_cast<const char*>(item) + mLinkBytes; }

  // Capacity and items per page of a size class (0 beyond class 11).
  static uint32_t ClassCapacity(int32_t size_class);
  static int32_t ClassItemsPerPage(int32_t size_class);

protected:
  // A class that overrides FinalizeItems must call Clear() in its own destructor: by the
  // time ~cArray runs, the override is gone.
  //
  // Hooks over a run of items: with count above 1 they walk the next links (modes 1 and 3).
  // Called before items are released.
  virtual void FinalizeItems(void* first, int32_t count);
  // Copies payloads from source items to target items.
  virtual bool CopyItems(const void* source, void* target, int32_t count);
  virtual bool ReadItems(void* first, int32_t count, cFlow* flow);
  virtual bool WriteItems(const void* first, int32_t count, cFlow* flow);
  // Called for each new zero-filled item before it is handed out, so lists of C++ objects
  // can construct them in place; does nothing here.
  virtual void InitializeItems(void* first, int32_t count);
  // The fewest bytes one item takes in the stream form; ReadFrom refuses a count that
  // the rest of the stream cannot hold. Lists with their own item form override it.
  virtual int32_t StreamItemMinBytes() const;
  // An empty list of the same kind and settings, for Clone; null when memory is short.
  virtual cArray* NewEmptyCopy() const;

  void SetLastError(int32_t code) { mLastError = code; }

private:
  friend class cArrayIterator;  // walks the pages directly

  struct Page {
    void** slots = nullptr;  // ItemsPerPage references; the used ones come first
    int32_t used = 0;
  };
  struct Block;

  // Next links join the items (modes 1 and 3), so the hooks take whole runs.
  bool LinksNext() const { return mLinkMode == ARRAY_NEXT || mLinkMode == ARRAY_NEXT_PREV; }
  // Calls run(first, count) over every item in list order: once for the whole list when
  // next links join the items, else once for each item; false at the first run that fails.
  template <class F>
  bool ForEachRun(F&& run) const;
  void ApplyClass(int32_t size_class);
  // Smallest class, not below the current one, whose pages can hold the items with a gap
  // of gap_count free slots before gap_index (gap_count 0: no gap). 0 when none can.
  int32_t ClassForLayout(int64_t count, int32_t gap_index, int32_t gap_count) const;
  // Moves the slot references into a new page table of the class, optionally leaving a
  // gap; items stay where they are. Sets last error and answers false on failure.
  bool Rebuild(int32_t size_class, int32_t gap_index, int32_t gap_count);
  bool EnsureSlots(Page& page);
  bool EnsurePageTable();
  // A new zero-filled, initialised item from the recycle list or a block; null without memory.
  void* NewItem();
  // Finalises and recycles items that were made but never entered the list.
  void DiscardNewItems(std::vector<void*>& items);
  void Recycle(void* item);
  void FinalizeRun(void** slots, int32_t count);
  // Page and slot of a 1-based index (which must exist).
  void Locate(int32_t index, int32_t& page, int32_t& slot) const;
  void UpdateLastPage();
  void LinkPair(void* before, void* after);
  void Relink(int32_t first, int32_t last);
  void ReleaseAll();
  bool SortWith(int runner, const tCompare& compare, int32_t first, int32_t last);

  int32_t mLastError = 0;
  uint8_t mInitialSizeClass = 6;
  uint8_t mSizeClass = 6;
  uint8_t mLinkMode = 0;
  int32_t mLinkBytes = 0;
  int32_t mItemSize = 0;
  int32_t mItemsPerPage = 0;
  int32_t mBlockBytes = 0;
  uint32_t mCapacity = 0;
  Block* mBlocks = nullptr;       // chain, newest first
  std::vector<Page> mPages;       // empty until the first item
  int32_t mLastPage = -1;         // last page that holds items
  void* mRecycle = nullptr;       // removed items waiting for reuse
  int32_t mCount = 0;
  // Counts every change of the slots (items added, removed, moved or reordered), so an
  // iterator can tell whether the position it holds is still where it left it.
  uint32_t mChanges = 0;
};

// A list whose items hold objects or pointers: it has no stream form, so ReadFrom and
// WriteTo fail once there is an item.
class cObjectArray : public cArray {
public:
  using cArray::cArray;

protected:
  bool ReadItems(void*, int32_t, cFlow*) override { return false; }
  bool WriteItems(const void*, int32_t, cFlow*) override { return false; }
};

// A paged list of C++ objects of type T (mode 0): items are constructed in place when they
// are made and destroyed when they are released; addresses stay stable like any cArray item.
template <class T>
class tArray : public cArray {
public:
  explicit tArray(int32_t size_class = 6) : cArray(static_cast<int32_t>(sizeof(T)), size_class, ARRAY_PLAIN) {}
  ~tArray() override { Clear(); }

  T* At(int32_t index) const { return static_cast<T*>(Item(index)); }
  T* Add() { return static_cast<T*>(Append(1)); }

protected:
  void InitializeItems(void* first, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) new (static_cast<T*>(first) + i) T();
  }
  void FinalizeItems(void* first, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) (static_cast<T*>(first) + i)->~T();
  }
  bool CopyItems(const void* source, void* target, int32_t count) override {
    if (!source || !target || count != 1) return false;
    *static_cast<T*>(target) = *static_cast<const T*>(source);
    return true;
  }
  bool ReadItems(void* first, int32_t count, cFlow* flow) override {
    if constexpr (std::is_trivially_copyable_v<T>) return cArray::ReadItems(first, count, flow);
    return false;
  }
  bool WriteItems(const void* first, int32_t count, cFlow* flow) override {
    if constexpr (std::is_trivially_copyable_v<T>) return cArray::WriteItems(first, count, flow);
    return false;
  }
  cArray* NewEmptyCopy() const override { return new (std::nothrow) tArray<T>(InitialSizeClass()); }
};

// Defined here because the stream form (zef_base_array_stream.cpp) walks the runs too.
template <class F>
inline bool cArray::ForEachRun(F&& run) const {
  if (mCount == 0) return true;
  if (LinksNext()) return run(First(), mCount);
  for (const Page& page : mPages)
    for (int32_t i = 0; i < page.used; ++i)
      if (!run(page.slots[i], 1)) return false;
  return true;
}
