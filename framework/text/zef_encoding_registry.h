// The process-wide registry of encoding classes. Each class is registered under its key,
// the text by which documents and settings name it ("~{cp<#Windows1252>}"), and optionally
// under alias keys. The registry hands out an id per key, makes instances by id or key,
// keeps a default encoding and recognises the key at the start of a text.
//
// Ids: the low 16 bits are the class's UID (1, 2, ... in registration order), the high 16
// bits the key's ordinal (1 for the class's key, 2, 3, ... for its aliases); 0 is none.
//
// The registry is made by framework_startup and filled on the main thread at program start;
// it is read without locks afterwards. Registrations are never removed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class cEncoding;
class cExceptionLog;
class cFlow;

// A class-level text: the key, the name, or the description (through the translation point).
using tEncodingTextGetter = std::function<void(std::string& text)>;
// A new, unassociated instance of the class.
using tEncodingFactory = std::function<std::unique_ptr<cEncoding>()>;
// The next byte of a text being recognised: 0..255, -2 after the last byte, -5 when a read
// fails, -1 without source.
using tEncodingByteReader = std::function<int32_t()>;

constexpr uint32_t cnMaxEncodingUIDs = 65535;

// A chain of alias keys handed to a registration, which frees it.
struct rEncodingSignature {
  std::unique_ptr<rEncodingSignature> next;
  std::string signature;
};

// A new record in front of next; next unchanged when the record cannot be made.
std::unique_ptr<rEncodingSignature> encoding_signature_add(std::string_view text,
                                                           std::unique_ptr<rEncodingSignature> next);

// Makes the empty registry (only when there is none) and frees it.
void encodings_init();
void encodings_done();

// Registers a class under the key its key getter yields, and its aliases. When the key is
// already a class's key, only the aliases are added to that class. An alias that is already
// a key is skipped and, with a log, recorded there as -10 with the alias text. Answers the
// number of keys registered, or -8 (no registry, the key is an alias, a list failed), -1
// (no key getter, or a new key without name, description or factory), -9 (no UID left).
int32_t encoding_register(std::unique_ptr<rEncodingSignature> aliases, cExceptionLog* log, tEncodingFactory factory,
                          tEncodingTextGetter name, tEncodingTextGetter description, tEncodingTextGetter key);

// Registers class T, which provides static ClassKey, ClassName and ClassDescription
// (void(std::string&)) and a constructor without arguments.
template <class T>
int32_t encoding_register_class(std::unique_ptr<rEncodingSignature> aliases = nullptr, cExceptionLog* log = nullptr) {
  return encoding_register(
      std::move(aliases), log, [] { return std::unique_ptr<cEncoding>(new T()); }, &T::ClassName,
      &T::ClassDescription, &T::ClassKey);
}

// The key's id; 0 when it is not registered, -8 without registry. Keys compare byte by
// byte, case-sensitively; with expand, character references in the key are expanded first.
int64_t encoding_find(std::string_view key, bool expand);
// A new instance of the id's class (aliases make the same class); null for an unknown id.
std::unique_ptr<cEncoding> encoding_create(uint32_t id);
// The process-wide default encoding: 0 clears it. False without registry or for an unknown
// id. Set once at start-up; a text read for a while without the default takes a
// cNoDefaultEncoding instead of clearing it here.
bool encoding_set_default(uint32_t id);
// The default the calling thread reads texts with: 0 while a cNoDefaultEncoding lives on
// this thread, else the process-wide default.
uint32_t encoding_get_default();

// Clears the default encoding for the calling thread while the object lives, so that a text
// is read through its locale's encoding alone. Other threads (a render thread laying out a
// tool while the user-interface thread draws a preview) keep reading with the process-wide
// default, which is never touched; scopes nest.
class cNoDefaultEncoding {
public:
  cNoDefaultEncoding();
  ~cNoDefaultEncoding();
  cNoDefaultEncoding(const cNoDefaultEncoding&) = delete;
  cNoDefaultEncoding& operator=(const cNoDefaultEncoding&) = delete;

private:
  bool mOuter;  // whether the thread was inside another scope
};

// Recognises a registered key at the start of a text, from its first byte and a reader of
// the bytes after it. Answers a new instance of that key's class and the key's length, or
// null and 0. Of two keys where one begins the other, the longer one that matches wins.
std::unique_ptr<cEncoding> encoding_detect(int32_t first_byte, const tEncodingByteReader& reader,
                                           int32_t& key_length);

// An encoding attached to the text (which must outlive it): of the key's class when a key
// is given, else of the key the text begins with (the text then starts after it), else of
// the default encoding, else a plain cEncoding. Null with the failure in code: -15 for an
// unknown key, -2 for an empty text without key, -8 without registry, -16 when no instance
// could be made, or the attach's code.
std::unique_ptr<cEncoding> encoding_attach(const std::string& text, std::string_view key, int32_t& code);
std::unique_ptr<cEncoding> encoding_attach(std::string&& text, std::string_view key, int32_t& code) = delete;
// The same over a whole flow, read in units of unit_width bytes from its beginning.
std::unique_ptr<cEncoding> encoding_attach_flow(cFlow* flow, int32_t unit_width, std::string_view key,
                                                int32_t& code);

// The TextPoints of the encoding as one byte each; empty when one of them does not fit a
// byte or cannot be read, and for a null, unassociated or empty encoding.
void encoding_to_charstring(cEncoding* encoding, std::string& text);
