// ZodiZero: the mark-up of every settings file, document, profile and message of the
// system. cParserZodiZero reads a document into one flat list of tokens (cZodiZeroTokens);
// readers walk it from First along the next links. A tag's inner structure (properties,
// values, types, paths) hangs off its token; the tags that open and close one element are
// tied by pair and partner links, which own nothing.
//
// Everything a token list holds lives in the list's pool and is released with the list:
// records, property and value lists, strings and texts. The strings are views into that
// pool and stay valid as long as the parser that made them.
//
// There is no writer class: writers write their lines with cWriteFlow::WriteLine. The
// helpers at the end write the lines every document shares.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/zef_base_error.h"

class cEncoding;
class cFlow;
class cWriteFlow;
struct rDate;
struct rTime;

using tTextPoint = int32_t;  // as the encodings define it

// ---- errors ----

enum : int32_t {
  errZodiZeroParser = 299,         // resources, and the encoding's failures
  errZodiZeroSyntaxError = 300,    // a TextPoint no rule of the current state accepts
  errZodiZeroUnfinishedTag = 301,  // the input ends inside a tag
};

// Names and messages of 299..301; every other code goes to the base provider.
std::unique_ptr<cExceptionString> zodizero_error_string(int32_t code);

// ---- token model ----

enum eTCTokenType : uint8_t {
  TCT_NONE = 0,             // an empty tag, or an empty declaration after ";"
  TCT_CONTROL = 1,          // a run of TextPoints below 32: control
  TCT_TEXT = 2,             // a text run, and a "~" kept as text: text
  TCT_SPACES = 3,           // a run of spaces: count
  TCT_NBSPACES = 4,         // a run of no-break spaces (160): count
  TCT_SECTION = 5,          // "~\" ... "\": section
  TCT_SECTION_END = 6,      // "~\\" (no record) or "~\~" name "\": section
  TCT_PROPERTIES = 7,       // "~<...>": properties
  TCT_PROPERTIES_END = 8,   // "~>" (no list) or "~<~...>": properties (the closing names)
  TCT_METADATA = 9,         // "~{...}": an entry, variable or type declaration: metadata
  TCT_METADATA_END = 10,    // "~{~" name "}": metadata
  TCT_STRUCTURE = 11,       // "~[" ... "]": structure
  TCT_STRUCTURE_END = 12,   // "~]" (no record) or "~[~" name "]": structure
  TCT_INSERTABLE = 13,      // one item of "~(...)": insertable
  TCT_INSERTABLE_END = 14,  // "~)"
  TCT_BRACE_END = 15,       // "~}"
  TCT_EMBEDDED = 16,        // raw data after an entry with a "delimiter" property: embedded
  TCT_DELIMITER = 17,       // follows raw data that ended at a text delimiter: delimiter
};

enum eTCControlKind : uint8_t {
  TCC_MIXED = 0,  // count: characters
  TCC_TABS = 1,
  TCC_CR = 2,
  TCC_LF = 3,
  TCC_CRLF = 4,  // count: CR LF pairs
};

enum eTCMetaKind : uint8_t {
  TCM_PLAIN = 0,       // entry without list or values, every entry end
  TCM_PROPERTIES = 1,  // entry or variable with a property list: properties
  TCM_LIST = 2,        // entry or variable with a value list: entries
  TCM_VALUE = 3,       // variable with "=" value: value
  TCM_TYPE = 4,        // "&" name "=" type (the type is in the record's type field)
  TCM_ENUM = 5,        // "&" name "=" "(" ... ")": properties, the members
};

enum eTCInsertKind : uint8_t {
  TCI_NAMED = 1,   // name ["@" label], or "#" name (reference set): properties or null
  TCI_CAST = 2,    // "&" name "(" ... ")": cast
  TCI_DEREF = 3,   // "#" name and a path: deref; the name is the path's first name
  TCI_DATA = 4,    // a data sequence: data
  TCI_TILDES = 5,  // "~" repeated: tildes
};

enum eTCValueKind : uint8_t {
  TCV_NONE = 0,
  TCV_INTEGER = 1,     // integer (flag 1 when written in hex)
  TCV_REAL = 2,        // real
  TCV_BOOLEAN = 3,     // boolean: "*" true, "!" false
  TCV_DATA = 4,        // data
  TCV_WORD = 5,        // text: the name
  TCV_LABEL = 6,       // text: the label without "@"
  TCV_WORD_LABEL = 7,  // text: "name@label"
  TCV_REFERENCE = 8,   // text: the name without "#"
  TCV_DEREF = 9,       // deref
  TCV_LIST = 10,       // list: "[" ... "]", or a cast with several values
  TCV_RECORD = 11,     // record: "(" ... ")" (unnamed fields have an empty name)
  TCV_CAST = 12,       // cast
};

class cTCProperties;
class cTCEntries;
class cTCDeref;
class cTCIndex;
class cTCSize;
class cTCTagMapEntries;
struct rTCCast;
struct rTCType;

// A list whose items begin with their next link; the items live in the token list's pool.
template <class Item>
class tTCList {
public:
  Item* First() const { return mFirst; }
  Item* Last() const { return mLast; }
  int32_t Count() const { return mCount; }
  void Append(Item* item) {
    item->next = nullptr;
    if (mLast)
      mLast->next = item;
    else
      mFirst = item;
    mLast = item;
    ++mCount;
  }

private:
  Item* mFirst = nullptr;
  Item* mLast = nullptr;
  int32_t mCount = 0;
};

// A text the token list holds (a text run, a data sequence, a tag map, a delimiter): its
// TextPoints as units of 1, 2 or 4 bytes, little-endian, in the narrowest width that holds
// them all. A reader that wants a cEncoding attaches one to it; tokens hold no encoding
// object of their own, as a document has a text for nearly every word.
struct rTCText {
  int32_t count = 0;  // TextPoints
  uint8_t unit_width = 1;

  rTCText() = default;
  // The units follow the record in the same piece of memory.
  rTCText(const rTCText&) = delete;
  rTCText& operator=(const rTCText&) = delete;

  const unsigned char* Units() const { return reinterpret_cast<const unsigned char*>(this + 1); }
  int32_t Length() const { return count; }
  // The TextPoint at a 1-based index; -2 outside the text.
  tTextPoint Get(int32_t index) const;
  // The TextPoints one byte each; false (and the text empty) when one is 256 or more.
  bool CharString(std::string& text) const;
  // Attaches the encoding to the units, by reference: it reads the text while the token
  // list lives. Answers the encoding's Length or its negative code.
  int32_t AttachTo(cEncoding& encoding) const;
};

// One value: of a property, a list element, a cast, a variable.
struct rTCValue {
  rTCValue() : text() {}

  uint8_t kind = TCV_NONE;  // eTCValueKind
  uint8_t flag = 0;         // 1: an integer written in hexadecimal
  union {
    int64_t integer;
    double real;
    uint8_t boolean;
    rTCText* data;
    std::string_view text;
    cTCDeref* deref;
    cTCEntries* list;
    cTCProperties* record;
    rTCCast* cast;
  };
};

struct rTCProperty {
  rTCProperty* next = nullptr;
  std::string_view name;  // without "#"
  rTCType* type = nullptr;
  uint8_t variable = 0;  // 1 for "#"
  rTCValue value;
  // On an open span's property the closing property of a "~<~name>"; on the closing
  // property the one it closed.
  rTCProperty* partner = nullptr;
};
class cTCProperties : public tTCList<rTCProperty> {};

struct rTCEntry {
  rTCEntry* next = nullptr;
  rTCValue value;
};
class cTCEntries : public tTCList<rTCEntry> {};

struct rTCCast {
  std::string_view name;  // the type name
  rTCValue value;         // one value, or a list when the cast held several
};

struct rTCIndexItem {
  rTCIndexItem* next = nullptr;
  uint8_t kind = 0;  // 0 a number, 1 a nested path
  int32_t index = 0;
  cTCDeref* path = nullptr;
};
class cTCIndex : public tTCList<rTCIndexItem> {};

struct rTCDerefStep {
  rTCDerefStep* next = nullptr;
  std::string_view name;
  cTCIndex* indexes = nullptr;
};
class cTCDeref : public tTCList<rTCDerefStep> {};

struct rTCSizeItem {
  rTCSizeItem* next = nullptr;
  int32_t dimension = 0;
};
class cTCSize : public tTCList<rTCSizeItem> {};

struct rTCType {
  std::string_view name;
  std::string_view label;   // the identifier of "&" name "(" identifier ")"
  uint8_t cast = 0;         // 1 when written with "&"
  cTCSize* dimensions = nullptr;  // null without "[", empty for "[]"
};

struct rTCTagMapEntry {
  rTCTagMapEntry* next = nullptr;
  uint8_t category = 0;  // the syntactic role of the characters
  int32_t start = 0;     // 1-based position in the map's text
  int32_t count = 0;
};
class cTCTagMapEntries : public tTCList<rTCTagMapEntry> {};

// Only with the map flag: every TextPoint of a tag as written, from its "~" on, and the
// runs of characters of one syntactic role.
struct rTCTagMap {
  rTCText* text = nullptr;
  cTCTagMapEntries* entries = nullptr;
};

struct rTCT_CONTROL {
  uint8_t kind = TCC_MIXED;  // eTCControlKind
  std::string_view text;     // the raw characters, one byte each
  int32_t count = 0;         // tabs, CRs, LFs, CR LF pairs, or characters of a mixed run
};

struct rTCT_SECTION {
  std::string_view name;
  std::string_view label;
  cTCProperties* properties = nullptr;
  rTCT_SECTION* partner = nullptr;  // the other tag of a pair by name
};

struct rTCT_METADATA {
  rTCT_METADATA() : data(nullptr) {}

  uint8_t kind = TCM_PLAIN;  // eTCMetaKind
  std::string_view name;
  std::string_view label;  // an entry's "@" label, or a declaration's "(" alias ")"
  rTCType* type = nullptr;
  uint8_t variable = 0;  // 1 for a "#" variable
  rTCT_METADATA* partner = nullptr;  // the entry end, or the entry it ends
  union {
    void* data;
    cTCProperties* properties;  // TCM_PROPERTIES, TCM_ENUM
    cTCEntries* entries;        // TCM_LIST
    rTCValue* value;            // TCM_VALUE
  };
};

struct rTCT_STRUCTURE {
  std::string_view name;
  std::string_view label;
  uint8_t reference = 0;  // 1 for "~[#name"
  cTCProperties* properties = nullptr;
  rTCT_STRUCTURE* partner = nullptr;
};

struct rTCT_INSERTABLE {
  rTCT_INSERTABLE() : data(nullptr) {}

  uint8_t kind = TCI_NAMED;  // eTCInsertKind
  std::string_view name;
  std::string_view label;
  uint8_t reference = 0;  // 1 for "#" name
  union {
    void* data;
    cTCProperties* properties;  // TCI_NAMED
    rTCCast* cast;              // TCI_CAST
    cTCDeref* deref;            // TCI_DEREF
    rTCText* text;              // TCI_DATA
    int32_t tildes;             // TCI_TILDES
  };
};

// One token. New tokens are zero-filled, so every field starts empty. A token's tag map,
// kept only with the map flag, is asked of the parser (cParserZodiZero::Map): documents
// have a token for every few characters, and no reader of the system keeps maps.
struct rTCToken {
  rTCToken* next;
  rTCToken* pair;  // the token that opens or closes the same element
  union {
    void* data;
    int32_t count;                // TCT_SPACES, TCT_NBSPACES
    rTCT_CONTROL* control;        // TCT_CONTROL
    rTCText* text;                // TCT_TEXT
    rTCT_SECTION* section;        // TCT_SECTION, TCT_SECTION_END (null for "~\\")
    cTCProperties* properties;    // TCT_PROPERTIES, TCT_PROPERTIES_END (null for "~>")
    rTCT_METADATA* metadata;      // TCT_METADATA, TCT_METADATA_END
    rTCT_STRUCTURE* structure;    // TCT_STRUCTURE, TCT_STRUCTURE_END (null for "~]")
    rTCT_INSERTABLE* insertable;  // TCT_INSERTABLE
    cWriteFlow* embedded;         // TCT_EMBEDDED: the raw bytes, positioned at the start
    rTCText* delimiter;           // TCT_DELIMITER: the text that ended the raw data
  };
  uint8_t type;  // eTCTokenType
};
static_assert(std::is_trivially_default_constructible_v<rTCToken>, "tokens are zero-filled list items");

// The memory of one token list: everything is allocated in large blocks and released at
// once, so a document of many small tags costs no allocation per tag. Objects with a
// destructor (such as flows) are destroyed, newest first, when the pool is released.
class cZodiZeroPool {
public:
  cZodiZeroPool() = default;
  ~cZodiZeroPool() { Release(); }
  cZodiZeroPool(const cZodiZeroPool&) = delete;
  cZodiZeroPool& operator=(const cZodiZeroPool&) = delete;

  // Raises std::bad_alloc when memory is exhausted. Alignments are powers of two. In place
  // wherever it is called: a token or a word's text is a few instructions, and GCC would
  // otherwise call it for each.
  [[gnu::always_inline]] void* Allocate(size_t size, size_t alignment) {
    const size_t skip = (0 - reinterpret_cast<uintptr_t>(mFree)) & (alignment - 1);
    if (mFree && skip + size <= mLeft) {
      unsigned char* at = mFree + skip;
      mFree = at + size;
      mLeft -= skip + size;
      return at;
    }
    return AllocateInNewBlock(size, alignment);
  }
  // As Allocate, with at least slack bytes free after what it hands out, which the caller may
  // write (whole sixteen bytes of a shorter copy) until the next allocation takes them.
  [[gnu::always_inline]] void* AllocateWithSlack(size_t size, size_t alignment, size_t slack) {
    void* at = Allocate(size + slack, alignment);
    mFree -= slack;
    mLeft += slack;
    return at;
  }
  template <class T, class... Args>
  T* New(Args&&... args) {
    return Emplace<T>([&](void* at) { return new (at) T(std::forward<Args>(args)...); });
  }
  // An object that a function answers by value, for kinds that cannot be moved (flows).
  template <class T, class Make>
  T* NewMade(Make&& make) {
    return Emplace<T>([&](void* at) { return new (at) T(make()); });
  }
  // A copy of the text that lives as long as the pool (empty views need no memory).
  std::string_view Copy(std::string_view text);
  void Release();

  // A block of memory; named here for the list of blocks kept between parses.
  struct rBlock;

private:
  template <class T, class Construct>
  T* Emplace(Construct&& construct) {
    if constexpr (std::is_trivially_destructible_v<T>) {
      return construct(Allocate(sizeof(T), alignof(T)));
    } else {
      // The object follows a record that destroys it when the pool is released.
      constexpr size_t offset = (sizeof(rDestroy) + alignof(T) - 1) / alignof(T) * alignof(T);
      void* memory = Allocate(offset + sizeof(T), std::max(alignof(T), alignof(rDestroy)));
      T* object = construct(static_cast<unsigned char*>(memory) + offset);
      auto* record = static_cast<rDestroy*>(memory);
      record->next = mDestroy;
      record->object = object;
      record->destroy = [](void* o) { static_cast<T*>(o)->~T(); };
      mDestroy = record;
      return object;
    }
  }
  void* AllocateInNewBlock(size_t size, size_t alignment);
  static rBlock* NewBlock(size_t size);
  static void FreeBlock(rBlock* block);

  struct rDestroy {
    rDestroy* next;
    void* object;
    void (*destroy)(void*);
  };

  rBlock* mBlocks = nullptr;
  unsigned char* mFree = nullptr;  // next free byte of the newest block
  size_t mLeft = 0;                // bytes left there
  rDestroy* mDestroy = nullptr;    // newest first
};

// The token list. Only the parser appends to it; readers walk it from FirstToken along the
// next links and treat it as read-only.
class cZodiZeroTokens : public cBase {
  ZEF_KIND(cZodiZeroTokens, cBase)

public:
  cZodiZeroTokens() = default;
  ~cZodiZeroTokens() override { Clear(); }
  cZodiZeroTokens(const cZodiZeroTokens&) = delete;
  cZodiZeroTokens& operator=(const cZodiZeroTokens&) = delete;

  rTCToken* FirstToken() const { return mList.First(); }
  int32_t Count() const { return mList.Count(); }
  // A new empty token at the end; raises std::bad_alloc when memory is exhausted.
  rTCToken* Append() {
    auto* token = new (mPool.Allocate(sizeof(rTCToken), alignof(rTCToken))) rTCToken();
    mList.Append(token);
    return token;
  }
  // Releases every token with everything it holds.
  void Clear();
  cZodiZeroPool& Pool() { return mPool; }
  // The tag map of a token; null without one.
  rTCTagMap* Map(const rTCToken* token) const;
  void SetMap(const rTCToken* token, rTCTagMap* map);

private:
  cZodiZeroPool mPool;
  std::unordered_map<const rTCToken*, rTCTagMap*> mMaps;
  tTCList<rTCToken> mList;
};

// ---- the parser ----

class cParserZodiZero : public cException {
  ZEF_KIND(cParserZodiZero, cException)

public:
  // Asked with the percent of the input read; false stops the parse (error 297).
  using tProgress = std::function<bool(cParserZodiZero* parser, double percent)>;

  // With map_flag every tag token keeps an rTCTagMap of its characters.
  explicit cParserZodiZero(bool map_flag = false);
  ~cParserZodiZero() override;

  // Parses a whole opened flow; its encoding is chosen by a byte-order mark or an encoding
  // key at its start, else the default encoding. True at once when already opened.
  bool Open(cFlow* flow, const tProgress& progress = {});
  // Parses from an associated encoding, which stays the caller's. Its data-feeding session
  // is used, so one encoding is parsed once.
  bool OpenEncoding(cEncoding* encoding, const tProgress& progress = {});

  // The first token; null for an empty document or before a parse.
  rTCToken* First() const { return mTokens->FirstToken(); }
  // The tag map of a token (with the map flag); null without one.
  rTCTagMap* Map(const rTCToken* token) const { return mTokens->Map(token); }
  cZodiZeroTokens* Tokens() const { return mTokens.get(); }
  bool IsOpened() const { return mOpened; }
  bool MapFlag() const { return mMapFlag; }
  // The 1-based number of the TextPoint being read when a parse failed; 0 until then.
  int32_t FailurePosition() const { return mFailurePosition; }

  // Exact, case-sensitive equality: how the parser pairs names.
  static bool NamesEqual(std::string_view a, std::string_view b) { return a == b; }

private:
  friend class cZodiZeroParse;

  bool mOpened = false;
  std::unique_ptr<cZodiZeroTokens> mTokens;
  bool mMapFlag = false;
  int32_t mFailurePosition = 0;
};

// Equal without regard to ASCII case once trailing blanks and NULs are dropped: how
// readers compare names and labels, and how the parser finds a "delimiter" property.
bool zodizero_names_same(std::string_view a, std::string_view b);

// ---- writing ----
// Every document the system writes: the header, one section, its body of one setting per
// line (spans never closed), the section's end; each line ended by CR LF. Values are given
// as their mark-up text (zodizero_quoted for texts, bool_to_text, int_to_text, ...).

// "~}", "~{#ZodiZero = 1.00 }", the content line with the description in double quotes,
// the save line "D;T" of the date and time, and an empty line.
void zodizero_write_header(cWriteFlow& flow, std::string_view content, const rDate& date, const rTime& time);
// The same header with the publisher's lines, "~{#Author   = ... }" and "~{#HTTP     = [home,
// support] }", between the content and the save line: the header of the documents users keep
// and share (settings, gradients).
void zodizero_write_publisher_header(cWriteFlow& flow, std::string_view content, const rDate& date,
                                     const rTime& time);
// "~\name@label\" and an empty line; without label "~\name\".
void zodizero_write_section_start(cWriteFlow& flow, std::string_view name, std::string_view label);
// "~\\".
void zodizero_write_section_end(cWriteFlow& flow);
// "  ~<key = value >": one setting as a property span, indented by two blanks.
void zodizero_write_setting(cWriteFlow& flow, std::string_view key, std::string_view value);
// The text in double quotes with every double quote doubled; a control character (below
// 32), which a quoted part cannot hold, is written as a code joined to the parts around it
// ("a"+$09+"b").
std::string zodizero_quoted(std::string_view text);
// Rich-text mark-up that shows the text exactly as it is: a quoted data sequence "~(...)"
// (empty for an empty text), for names and messages set into a message of mark-up.
std::string zodizero_literal(std::string_view text);
// The same for characters of any script: the runs the system code page holds as
// zodizero_literal, each other character as its reference "~($6F22)" (a value that is no
// character shows as U+FFFD).
std::string zodizero_literal_of(std::u32string_view characters);
// The text bare when it reads back as a word (a letter or "_", then letters, digits and
// "_"), else zodizero_quoted: for names that documents write bare where they can.
std::string zodizero_word_or_quoted(std::string_view text);
