// tRecordList: a paged list of records that own memory, joined by a next link, for the
// small parsed lists of the element model (mask items, text chunks, chunk parameters).
//
// A record type begins with `void* next` (the list keeps it) and is standard-layout; the
// list constructs each record in place when it is made and destroys it, with everything it
// owns, when it is removed. There is no stream form: the lists are rebuilt from their texts.
//
//   tRecordList<rStrMaskItem> items;
//   rStrMaskItem* item = items.Add();   // null when memory is short
//   for (rStrMaskItem* i = items.FirstRecord(); i; i = items.NextRecord(i)) ...
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "framework/core/zef_base_array.h"

template <class T>
class tRecordList : public cObjectArray {
  static_assert(std::is_standard_layout_v<T>, "a record's next link must lie at offset 0");

public:
  // Size class 5: these lists hold a handful of records.
  tRecordList() : cObjectArray(static_cast<int32_t>(sizeof(T)), 5, ARRAY_NEXT) {}
  ~tRecordList() override { Clear(); }

  T* Add() { return static_cast<T*>(Append(1)); }
  T* FirstRecord() const { return static_cast<T*>(First()); }
  T* LastRecord() const { return static_cast<T*>(Last()); }
  static T* NextRecord(const T* record) { return static_cast<T*>(record->next); }

protected:
  void InitializeItems(void* first, int32_t count) override {
    // New items come one at a time, before the list links them.
    if (count == 1) new (first) T();
  }
  void FinalizeItems(void* first, int32_t count) override {
    void* item = first;
    for (int32_t i = 0; i < count && item; ++i) {
      T* record = static_cast<T*>(item);
      item = record->next;
      record->~T();
    }
  }
  bool CopyItems(const void*, void*, int32_t) override { return false; }
  cArray* NewEmptyCopy() const override { return nullptr; }
};
