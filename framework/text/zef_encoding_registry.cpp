/*
 * Keeps registered encodings in two lists over the same records: gEncodings, sorted by key text,
 * owns the records, and gHandles, sorted by id, points into it. encodings_init has to run first;
 * registration then enters each key into both lists and sorts them again, because the lookups by
 * key and by id are binary searches. Opening a text goes through attach_by_key, which picks a
 * record by given key, by a key recognised in the first bytes or by the default id, makes an
 * instance and lets the caller's lambda attach it.
 */
#include "framework/text/zef_encoding_registry.h"

#include <exception>
#include <new>
#include <string>

#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/text/zef_encoding.h"

namespace {

// One registered key. The key of a class is asked once, when it registers: key getters
// yield a fixed text.
struct rEncodingEntry {
  std::string key;
  tEncodingTextGetter name;
  tEncodingTextGetter description;
  tEncodingFactory factory;
  uint16_t uid = 0;
  uint16_t ordinal = 0;

  // UID 3 with ordinal 2 gives 0x00020003. UIDs start at 1, so no registered key gets the id 0,
  // which stands for none.
  uint32_t Id() const { return uint32_t(uid) | uint32_t(ordinal) << 16; }
};

// An id and its key. Entries never move in their list, so the reference stays valid while
// the lists are sorted.
struct rHandleEntry {
  uint32_t id = 0;
  // Not owned: it points into gEncodings, so a handle has to go before its entry does.
  rEncodingEntry* entry = nullptr;
};

// The keys, sorted by key text.
class cEncodingEntry : public tArray<rEncodingEntry> {
public:
  cEncodingEntry() : tArray<rEncodingEntry>(7) {}
};

// The ids, sorted by id.
class cHandleEntry : public tArray<rHandleEntry> {
public:
  cHandleEntry() : tArray<rHandleEntry>(7) {}
};

std::unique_ptr<cEncodingEntry> gEncodings;
std::unique_ptr<cHandleEntry> gHandles;
// Wider than the 16-bit UID it supplies, so that it can step to 65536 and be refused instead of
// wrapping to 0.
uint32_t gNextEncodingUID = 1;
uint32_t gDefaultEncoding = 0;
// Set while a cNoDefaultEncoding lives on the thread.
thread_local bool tNoDefault = false;

// The search functions below use the lists without a test, so the public functions ask this before
// they search.
bool has_registry() { return gEncodings && gHandles; }

int32_t compare_keys(const void* a, const void* b) {
  // Has to order keys exactly as the string_view comparison in lower_bound_key does, or the binary
  // search misses keys. Both compare bytes as unsigned values.
  return static_cast<const rEncodingEntry*>(a)->key.compare(static_cast<const rEncodingEntry*>(b)->key);
}

int32_t compare_ids(const void* a, const void* b) {
  const uint32_t x = static_cast<const rHandleEntry*>(a)->id;
  const uint32_t y = static_cast<const rHandleEntry*>(b)->id;
  // Compared rather than subtracted: the difference of two unsigned 32-bit ids need not fit the
  // signed result.
  return x < y ? -1 : x > y ? 1 : 0;
}

// 1-based index of the first key not below text (Count + 1 when none).
int32_t lower_bound_key(std::string_view text) {
  int32_t lo = 1;
  // The range is half-open, so hi starts one past the last key. With keys a, c, e and text d, the
  // middle 2 (c) moves lo to 3, the middle 3 (e) moves hi to 3, and 3 is the answer.
  int32_t hi = gEncodings->Count() + 1;
  while (lo < hi) {
    const int32_t middle = lo + (hi - lo) / 2;
    if (std::string_view(gEncodings->At(middle)->key) < text) {
      lo = middle + 1;
    } else {
      hi = middle;
    }
  }
  return lo;
}

rEncodingEntry* find_key(std::string_view text) {
  // The index may be Count + 1, which the null test on the entry covers. A lower bound is merely
  // the nearest key from above, so the text still has to be compared for equality.
  rEncodingEntry* entry = gEncodings->At(lower_bound_key(text));
  return entry && entry->key == text ? entry : nullptr;
}

rHandleEntry* find_id(uint32_t id) {
  int32_t lo = 1;
  // Here the range includes hi, unlike in lower_bound_key. An empty list gives hi 0 and the loop
  // does not run.
  int32_t hi = gHandles->Count();
  while (lo <= hi) {
    const int32_t middle = lo + (hi - lo) / 2;
    rHandleEntry* handle = gHandles->At(middle);
    if (handle->id == id) return handle;
    if (handle->id < id) {
      lo = middle + 1;
    } else {
      hi = middle - 1;
    }
  }
  return nullptr;
}

// Enters a key into both lists; false (and nothing entered) when a list fails.
bool add_key(const std::string& key, const rEncodingEntry& from, uint16_t uid, uint16_t ordinal) {
  rEncodingEntry* entry = gEncodings->Add();
  // Both slots are taken before either is filled, so a failure of the second list has just one
  // blank entry to take back.
  rHandleEntry* handle = entry ? gHandles->Add() : nullptr;
  if (!handle) {
    if (entry) gEncodings->Delete(gEncodings->IndexOf(entry), 1);
    return false;
  }
  entry->key = key;
  entry->name = from.name;
  entry->description = from.description;
  entry->factory = from.factory;
  entry->uid = uid;
  entry->ordinal = ordinal;
  // Id() reads uid and ordinal, so they must be set before this line.
  handle->id = entry->Id();
  handle->entry = entry;
  // The lists must be in order again before the next search. When the first sort fails the second
  // is not tried, and both are sorted again after the removal below.
  if (!gEncodings->Sort(compare_keys) || !gHandles->Sort(compare_ids)) {
    gHandles->Delete(gHandles->IndexOf(handle), 1);
    gEncodings->Delete(gEncodings->IndexOf(entry), 1);
    // A failed sort may have left either list out of order.
    gEncodings->Sort(compare_keys);
    gHandles->Sort(compare_ids);
    return false;
  }
  return true;
}

void log_rejected_alias(cExceptionLog* log, const std::string& alias) {
  if (!log) return;
  // The error is built and logged but not thrown, so registration goes on with the next alias. An
  // alias skipped for lack of an ordinal or because add_key failed is logged with this same code.
  const exError error(errEncoding_SignatureExists, encoding_error_string, alias, nullptr, 0);
  exception_log_append(&error, log, nullptr);
}

std::unique_ptr<cEncoding> make_instance(const rEncodingEntry& entry) {
  // Calling an empty std::function would throw, so an empty factory answers null. A factory may
  // itself throw, which is why the callers wrap this in a try block.
  return entry.factory ? entry.factory() : nullptr;
}

}  // namespace

std::unique_ptr<rEncodingSignature> encoding_signature_add(std::string_view text,
                                                           std::unique_ptr<rEncodingSignature> next) {
  auto* record = new (std::nothrow) rEncodingSignature();
  if (!record) return next;
  try {
    record->signature = text;
  } catch (const std::exception&) {
    delete record;
    return next;
  }
  // next is moved last, after all that can fail, so the failure paths above can still hand the
  // chain back whole. New records go in front: adding A and then B gives the chain B, A, and B
  // gets the lower ordinal.
  record->next = std::move(next);
  return std::unique_ptr<rEncodingSignature>(record);
}

void encodings_init() {
  // A second call keeps the existing registry with its keys and its default.
  if (gEncodings || gHandles) return;
  gEncodings = std::make_unique<cEncodingEntry>();
  gHandles = std::make_unique<cHandleEntry>();
  gNextEncodingUID = 1;
  gDefaultEncoding = 0;
}

void encodings_done() {
  // The handles point into the entries, so they are freed first. A later encodings_init restarts
  // the UIDs at 1, so an id kept from before may then name another class.
  gHandles.reset();
  gEncodings.reset();
  gDefaultEncoding = 0;
}

int32_t encoding_register(std::unique_ptr<rEncodingSignature> aliases, cExceptionLog* log, tEncodingFactory factory,
                          tEncodingTextGetter name, tEncodingTextGetter description, tEncodingTextGetter key) {
  if (!has_registry()) return errEncoding_SystemFailure;
  if (!key) return errEncoding_WrongInputParameters;
  try {
    std::string key_text;
    key(key_text);
    rEncodingEntry from;
    uint16_t uid = 0;
    // Ordinal 1 belongs to the class's own key. For a class that already has aliases 2 and 3, the
    // search below stops at 4. The 32-bit type lets the value reach 0x10000, which means that no
    // ordinal is left.
    uint32_t ordinal = 2;
    int32_t count = 0;
    if (const rEncodingEntry* existing = find_key(key_text)) {
      // A class can be extended through its own key but not through one of its aliases.
      if (existing->ordinal != 1) return errEncoding_SystemFailure;  // "{primary.signature<>1}"
      from = *existing;
      uid = existing->uid;
      while (ordinal <= 0xFFFF && find_id(uid | ordinal << 16)) ++ordinal;
    } else {
      if (!name || !description || !factory) return errEncoding_WrongInputParameters;  // "{Wrong Parameters}"
      if (gNextEncodingUID > cnMaxEncodingUIDs) return errEncoding_ExhaustedUID;
      from.name = std::move(name);
      from.description = std::move(description);
      from.factory = std::move(factory);
      uid = static_cast<uint16_t>(gNextEncodingUID);
      if (!add_key(key_text, from, uid, 1)) return errEncoding_SystemFailure;
      // Counted up after add_key succeeded, so a failed registration does not use up a UID.
      ++gNextEncodingUID;
      count = 1;
    }
    for (const rEncodingSignature* alias = aliases.get(); alias; alias = alias->next.get()) {
      // Each alias is entered before the next is looked up, so a repeat within the chain is
      // rejected too, as is an alias equal to the class's key. The ordinal is tested before the
      // cast, which would cut 0x10000 down to 0.
      if (find_key(alias->signature) || ordinal > 0xFFFF ||
          !add_key(alias->signature, from, uid, static_cast<uint16_t>(ordinal))) {
        log_rejected_alias(log, alias->signature);  // "{log.existing.signature}"
        continue;
      }
      ++count;
      // Moves on success alone, so rejected aliases leave no gaps. A new key with three aliases,
      // one of them taken, gets ordinals 1 to 3 and answers 3.
      ++ordinal;
    }
    return count;
  } catch (const std::exception&) {
    return errEncoding_SystemFailure;
  }
}

int64_t encoding_find(std::string_view key, bool expand) {
  if (!has_registry()) return errEncoding_SystemFailure;
  try {
    // Declared outside the block because key becomes a view into it and is used after the block
    // ends.
    std::string expanded;
    if (expand && !key.empty()) {
      teml_charstring(std::string(key), expanded);
      key = expanded;
    }
    const rEncodingEntry* entry = find_key(key);
    // An id with an ordinal from 0x8000 up would be negative in 32 bits and look like an error
    // code; 64 bits keep the two apart.
    return entry ? int64_t(entry->Id()) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

std::unique_ptr<cEncoding> encoding_create(uint32_t id) {
  if (!has_registry()) return nullptr;
  const rHandleEntry* handle = find_id(id);
  if (!handle) return nullptr;
  try {
    return make_instance(*handle->entry);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool encoding_set_default(uint32_t id) {
  if (!has_registry()) return false;
  // Id 0 is in no list, so it skips the lookup and clears the default.
  if (id != 0 && !find_id(id)) return false;
  gDefaultEncoding = id;
  return true;
}

uint32_t encoding_get_default() { return tNoDefault ? 0 : gDefaultEncoding; }

cNoDefaultEncoding::cNoDefaultEncoding() : mOuter(tNoDefault) { tNoDefault = true; }

// Restores the saved value instead of writing false, so an inner scope that ends leaves the outer
// one in force. Scopes have to end in reverse order on the thread that opened them.
cNoDefaultEncoding::~cNoDefaultEncoding() { tNoDefault = mOuter; }

std::unique_ptr<cEncoding> encoding_detect(int32_t first_byte, const tEncodingByteReader& reader,
                                           int32_t& key_length) {
  key_length = 0;
  if (!has_registry() || first_byte < 0 || first_byte > 0xFF) return nullptr;
  try {
    std::string candidate(1, static_cast<char>(first_byte));
    const rEncodingEntry* best = nullptr;
    // With keys ab and abcd and the text abcx, ab is noted as best, abc still leads to abcd, and
    // abcx matches nothing. The answer is ab with length 2, although the reader has given out
    // bytes beyond it.
    for (;;) {
      // Keys that begin with the candidate follow each other; the candidate itself, when
      // it is a key, comes first.
      const int32_t index = lower_bound_key(candidate);
      const rEncodingEntry* entry = gEncodings->At(index);
      if (!entry || !std::string_view(entry->key).starts_with(candidate)) break;
      if (entry->key.size() == candidate.size()) {
        best = entry;
        // Looks ahead in the list so that no further byte is read when no longer key can match.
        const rEncodingEntry* longer = gEncodings->At(index + 1);
        if (!longer || !std::string_view(longer->key).starts_with(candidate)) break;
      }
      const int32_t byte = reader ? reader() : int32_t(errEncoding_WrongInputParameters);
      // The end of the text or a read failure just ends the search; a key found so far still
      // counts.
      if (byte < 0 || byte > 0xFF) break;
      candidate += static_cast<char>(byte);
    }
    if (!best) return nullptr;
    std::unique_ptr<cEncoding> encoding = make_instance(*best);
    if (encoding) key_length = static_cast<int32_t>(best->key.size());
    return encoding;
  } catch (const std::exception&) {
    key_length = 0;
    return nullptr;
  }
}

namespace {

// The shared steps of encoding_attach and encoding_attach_flow: choose the encoding by key,
// by recognition or by default, then attach it with the key's length as start.
template <class Attach>
std::unique_ptr<cEncoding> attach_by_key(std::string_view key, const tEncodingByteReader& reader, int32_t& code,
                                         Attach&& attach) {
  code = 0;
  try {
    std::unique_ptr<cEncoding> encoding;
    // Stays 0 when the caller names the key: the text is then not searched for one and is attached
    // from its start.
    int32_t key_length = 0;
    if (!key.empty()) {
      if (!has_registry()) {
        code = errEncoding_SystemFailure;
        return nullptr;
      }
      const rEncodingEntry* entry = find_key(key);
      if (!entry) {
        code = errEncoding_NotFound;
        return nullptr;
      }
      encoding = make_instance(*entry);
    } else {
      const int32_t first = reader();
      if (first < 0) {
        // The reader's own code is passed on, so an empty text reports that it has no data.
        code = first;
        return nullptr;
      }
      encoding = encoding_detect(first, reader, key_length);
      if (!encoding) {
        // encoding_detect answers null both without a registry and when no key matches, so the two
        // cases are told apart here.
        if (!has_registry()) {
          code = errEncoding_SystemFailure;
          return nullptr;
        }
        const uint32_t fallback = encoding_get_default();
        if (const rHandleEntry* handle = fallback ? find_id(fallback) : nullptr)
          encoding = make_instance(*handle->entry);
        if (!encoding) encoding = std::make_unique<cEncoding>();
      }
    }
    if (!encoding) {
      code = errEncoding_CantCreate;
      return nullptr;
    }
    const int32_t result = attach(*encoding, key_length);
    if (result < 0) {
      code = result;
      return nullptr;
    }
    return encoding;
  } catch (const exError& error) {
    // An exError keeps its own code; other standard exceptions become a system failure below.
    code = error.Code();
    return nullptr;
  } catch (const std::exception&) {
    code = errEncoding_SystemFailure;
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<cEncoding> encoding_attach(const std::string& text, std::string_view key, int32_t& code) {
  size_t at = 0;
  const tEncodingByteReader reader = [&]() -> int32_t {
    // The cast keeps bytes from 0x80 up positive. Where char is signed, 0xE9 would otherwise
    // arrive as -23 and be taken for a failure instead of 233.
    return at < text.size() ? int32_t(static_cast<unsigned char>(text[at++])) : int32_t(errEncoding_NoDataAtThatPosition);
  };
  return attach_by_key(key, reader, code, [&](cEncoding& encoding, int32_t key_length) {
    return encoding.AttachCharString(text, key_length);
  });
}

std::unique_ptr<cEncoding> encoding_attach_flow(cFlow* flow, int32_t unit_width, std::string_view key,
                                                int32_t& code) {
  int64_t at = 0;
  // A negative size marks a flow not yet examined. The checks run at the first read, so with a
  // given key they are not made here and the flow goes straight to AttachFlow.
  int64_t size = -1;
  const tEncodingByteReader reader = [&]() -> int32_t {
    if (size < 0) {
      // The first byte: the flow must be readable from its beginning.
      if (!flow || !flow->IsOpened() || !flow->IsReadable() || !flow->Seek(0)) return errEncoding_WrongInputParameters;
      size = flow->Size();
      if (size < 0) return errEncoding_WrongInputParameters;
    }
    if (at >= size) return errEncoding_NoDataAtThatPosition;
    unsigned char byte = 0;
    if (!flow->Read(&byte, 1)) return errEncoding_DataReadFailure;
    ++at;
    return byte;
  };
  return attach_by_key(key, reader, code, [&](cEncoding& encoding, int32_t key_length) {
    return encoding.AttachFlow(flow, unit_width, key_length);
  });
}

void encoding_to_charstring(cEncoding* encoding, std::string& text) {
  text.clear();
  if (!encoding || !encoding->IsAssociated()) return;
  const int32_t length = encoding->Length();
  if (length <= 0) return;
  // Collected apart from text, so that giving up halfway leaves the caller with an empty text and
  // not with a part of one.
  std::string bytes;
  bytes.reserve(size_t(length));
  for (int32_t i = 1; i <= length; ++i) {
    const tTextPoint text_point = i == 1 ? encoding->First() : encoding->Next();
    if (text_point < 0 || text_point > 0xFF) return;  // 294: no byte for it
    bytes += static_cast<char>(text_point);
  }
  text = std::move(bytes);
}
