// Full strings: the framework's Unicode text. A full string is a block of 32-bit cells:
// cell 0 holds the length, the characters follow, then a 0 cell. Its value is the address
// of the first character, so the length sits in the cell before it. Every live full string
// is entered in one process-wide registry that knows its capacity, so strings can grow in
// place. The registry is made by framework_startup and is safe to use from any thread;
// one string belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "framework/core/zef_base_array.h"

// One character: a Unicode code point, never negative in a string.
using tFullChar = int32_t;

// One registry item: the block (cell 0 of a full string) and its capacity in characters.
struct rFullStringItem {
  tFullChar* block;
  int32_t capacity;
};

// The registry's list. While it is sorted, items stay in ascending order of block address
// and are found by binary search; once a re-sort or a removal has failed it is unsorted
// for good and lookups scan.
class cFullStringEntry : public cArray {
public:
  cFullStringEntry();

  // The new item, or null when the list cannot grow.
  rFullStringItem* Add(tFullChar* block, int32_t capacity);
  bool SortByAddress();
  // The item of the block and its 1-based index; null (index 0) when it is not entered.
  rFullStringItem* Find(const tFullChar* block, int32_t& index) const;
  rFullStringItem* At(int32_t index) const { return static_cast<rFullStringItem*>(Item(index)); }

  bool Unsorted() const { return mUnsorted; }
  void SetUnsorted() { mUnsorted = true; }

private:
  bool mUnsorted = false;
};

// Makes and frees the registry; framework_startup and framework_shutdown call them. Freeing
// it releases the strings still entered. Without a registry the functions below answer
// their failure values.
void fullstring_registry_create();
void fullstring_registry_free();

// A new full string of length 0; null without registry, for a capacity below 0, or when
// memory is short.
tFullChar* fullstring_create(int32_t capacity);
// Gives the string room for capacity characters; the string may move (value is updated).
// A length above the new capacity is cut. False leaves the string as it was.
bool fullstring_resize(tFullChar*& value, int32_t capacity);
// -1 for null.
int32_t fullstring_length(const tFullChar* value);
// The character at a 1-based index; -1 for null or an index outside 1..length.
tFullChar fullstring_get(const tFullChar* value, int32_t index);
// False for null, an index outside 1..length or a negative character.
bool fullstring_set(tFullChar* value, int32_t index, tFullChar character);
// Sets the length; new characters are spaces. When the capacity is too small it grows to
// ((length div step) + 1) * step - 1 (step 1 or more). The string may move.
bool fullstring_setlength(tFullChar*& value, int32_t length, int32_t step);
// Releases the string and sets value to null; false for null or a string not entered.
bool fullstring_free(tFullChar*& value);
