// Small classes on the paged list: an iterator that walks any cArray page by page, a list
// of 8-bit texts, the registry of embedded files and a stack of single bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/zef_base_array.h"

// ---- iterator ----

// Walks a cArray without repeating the index arithmetic on every step. It keeps its place
// by page and slot; when the list changed under it, it finds its place again by index, so
// Next answers the item at the remembered index plus 1.
class cArrayIterator : public cBase {
  ZEF_KIND(cArrayIterator, cBase)

public:
  explicit cArrayIterator(cArray* array = nullptr) : mArray(array) {}

  // Switches to the given array when one is given; drops the position.
  virtual void Reset(cArray* array = nullptr);
  // Position on the first or last item and answer it; null (not positioned) for a missing
  // or empty array.
  virtual void* First();
  virtual void* Last();
  // Position on the item at the 1-based index; null (not positioned) outside 1..Count.
  virtual void* GoTo(int32_t index);
  // Step and answer the new item; null past either end. Next on an iterator that is not
  // positioned answers the first item.
  virtual void* Next();
  virtual void* Prior();
  // The current 1-based index, 0 when not positioned.
  virtual int32_t Index() const { return mIndex; }
  // The array's count, 0 without an array.
  virtual int32_t Count() const;

  cArray* Array() const { return mArray; }

private:
  void Unposition();
  void* Place(int32_t page_index, int32_t slot_index, int32_t index);
  // True when the page, slot and item are still where the iterator left them and the
  // list has not changed since.
  bool Trusted() const;

  cArray* mArray = nullptr;  // not owned
  const cArray::Page* mPage = nullptr;
  int32_t mPageIndex = -1;  // 0-based
  int32_t mSlotIndex = -1;  // 0-based within the page
  void* const* mSlot = nullptr;
  void* mItem = nullptr;
  int32_t mIndex = 0;  // 1-based, 0 when not positioned
  uint32_t mChanges = 0;
};

// ---- owned texts in list items ----

// An 8-bit text owned by a list item. Zero-filled memory is the empty text, so it fits the
// items of a cArray as they are made.
struct rItemText {
  char* data;     // zero-terminated copy from mem_alloc; null for the empty text
  size_t length;  // bytes, NULs included

  std::string_view View() const { return data ? std::string_view(data, length) : std::string_view(); }
};

// Replaces the text with a copy of value; false (text unchanged) when memory is short.
bool item_text_set(rItemText& text, std::string_view value);
// Frees the copy; the text is empty afterwards.
void item_text_free(rItemText& text);

// ---- string list ----

struct rCharStringsItem {
  rCharStringsItem* next;
  rItemText text;
};

// A list of 8-bit texts, sorted and searched with chars_compare; TEXT_IGNORE_CASE in the
// flags compares ignoring ASCII case. It has no stream form: ReadFrom and WriteTo fail.
class cCharStringsList : public cObjectArray {
public:
  cCharStringsList();
  ~cCharStringsList() override { Clear(); }

  using cArray::Sort;

  // Appends an item holding the text; null when the list cannot grow.
  rCharStringsItem* Add(std::string_view text);
  bool Sort(uint32_t flags);
  // The first item, in list order, whose text equals text; with TEXT_IGNORE_CASE both are
  // compared as upper_trimmed keys.
  rCharStringsItem* Find(std::string_view text, uint32_t flags) const;
  // Binary search in a list sorted with the same flags.
  rCharStringsItem* FindSorted(std::string_view text, uint32_t flags) const;

  rCharStringsItem* At(int32_t index) const { return static_cast<rCharStringsItem*>(Item(index)); }
  static std::string_view Text(const rCharStringsItem* item) { return item ? item->text.View() : std::string_view(); }

protected:
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void* source, void* target, int32_t count) override;
  cArray* NewEmptyCopy() const override;
};

// ---- resource registry ----

// One embedded file: its name (a key such as "..\dlg_error.png", never a path) and the
// data, which the registrant owns and keeps alive; the registry never copies or frees it.
struct rResource {
  rResource* next;
  rItemText name;
  const void* data;
  int64_t size;  // bytes
};

class cResources : public cObjectArray {
public:
  cResources();
  ~cResources() override { Clear(); }

  // The first item whose name, as an upper_trimmed key, equals that of name; null when none.
  rResource* FindByName(std::string_view name) const;

protected:
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void* source, void* target, int32_t count) override;
  cArray* NewEmptyCopy() const override;
};

// Registers an embedded file. A name already known answers its item unchanged; else the
// registry is made on first use and a new item answered (null when that fails).
rResource* resource_add(std::string_view name, const void* data, int64_t size);
// Registers each file of a table as zef_embed_files writes it (count names, with their data
// and sizes) by resource_add; false when one could not be registered.
bool resource_add_table(int32_t count, const char* const names[], const unsigned char* const data[],
                        const int64_t sizes[]);
// The registered item of that name (case and trailing blanks ignored); null when none or
// when nothing was ever registered.
rResource* resource_find(std::string_view name);
// The registry, null until the first registration.
cResources* resource_registry();
// Frees the registry (framework shut-down).
void resources_release();

// ---- phase stack ----

// A stack of single bytes.
class cPhaseStack : public cArray {
public:
  cPhaseStack() : cArray(1, 5, ARRAY_PLAIN) {}

  // Pushes the byte (nothing when the list cannot grow).
  void Push(uint8_t value);
  // The last byte, removed; "$" (36) when the stack is empty.
  uint8_t Pop();
};
