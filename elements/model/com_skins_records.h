// tRecordList: a paged list of records that own memory, joined by a next link, for the
// small parsed lists of the element model (mask items, text chunks, chunk parameters) and
// the settings' lists (profiles, skin files, accounts).
//
// Each item is the list's next link followed by one record of type T, constructed in place
// when the item is made and destroyed, with everything it owns, when it is removed. There is
// no stream form: the lists are rebuilt from their texts.
//
//   tRecordList<rStrMaskItem> items;
//   rStrMaskItem* item = items.Add();   // null when memory is short
//   for (rStrMaskItem* i = items.FirstRecord(); i; i = items.NextRecord(i)) ...
#pragma once

#include <cstdint>
#include <new>

#include "framework/core/zef_base_array.h"

template <class T>
class tRecordList : public cObjectArray {
  // The record follows the link word; items are laid end to end, so both keep their alignment.
  static_assert(alignof(T) <= alignof(void*) && sizeof(T) % alignof(void*) == 0);

public:
  // Size class 5 by default: these lists hold a handful of records.
  explicit tRecordList(int32_t size_class = 5)
      : cObjectArray(static_cast<int32_t>(sizeof(void*) + sizeof(T)), size_class, ARRAY_NEXT) {}
  ~tRecordList() override { Clear(); }

  T* Add() { return RecordOf(Append(1)); }
  T* FirstRecord() const { return RecordOf(First()); }
  T* LastRecord() const { return RecordOf(Last()); }
  T* NextRecord(const T* record) const { return record ? RecordOf(Next(ItemOf(record))) : nullptr; }
  // The record at a 1-based index; null for none.
  T* RecordAt(int32_t index) const { return RecordOf(Item(index)); }
  // Removes the record's item, destroying the record; false when it is not in the list.
  bool Remove(const T* record) {
    const int32_t index = record ? IndexOf(ItemOf(record)) : 0;
    return index > 0 && Delete(index, 1);
  }

protected:
  void InitializeItems(void* first, int32_t count) override {
    // New items come one at a time, before the list links them.
    if (count == 1) new (RecordOf(first)) T();
  }
  void FinalizeItems(void* first, int32_t count) override {
    void* item = first;
    for (int32_t i = 0; i < count && item; ++i) {
      void* next = *static_cast<void**>(item);
      RecordOf(item)->~T();
      item = next;
    }
  }
  bool CopyItems(const void*, void*, int32_t) override { return false; }
  cArray* NewEmptyCopy() const override { return nullptr; }

private:
  static T* RecordOf(void* item) {
    return item ? reinterpret_cast<T*>(static_cast<char*>(item) + sizeof(void*)) : nullptr;
  }
  static void* ItemOf(const T* record) {
    return const_cast<char*>(reinterpret_cast<const char*>(record)) - sizeof(void*);
  }
};
