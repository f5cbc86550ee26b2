// Records described once. A record type lists its fields in one constant table: the key
// each is written under, the kind of its value, the member that holds it. Its writer,
// reader, copy and comparison all run from that table, so a key list, a reader, a copy and
// a comparison can no longer drift apart.
//
//   struct rShadow { uint8_t used = 0; uint8_t kind = 1; double radius = 3; uint32_t color = 0xFF000000; };
//
//   constexpr tRecordField<rShadow> cnShadowFields[] = {
//       field_flag<&rShadow::used>("shd_using = "),
//       field_named<&rShadow::kind, shadow_kind_to_name, shadow_kind_from_name>(";shd_type  = "),
//       field_decimals<&rShadow::radius, 2>(";shd_radix = "),
//       field_color<&rShadow::color>(";shd_shclr = "),
//   };
//
//   std::string line = "~{shadow_attr <";
//   record_write_keys(shadow, cnShadowFields, line);  // shd_using = no;shd_type  = SHADOW_DROP;...
//   line += ">}";
//   record_read_properties(shadow, cnShadowFields, properties);  // an entry's parsed properties
//   record_copy(target, shadow, cnShadowFields);
//   if (record_equal(a, b, cnShadowFields)) ...
//
// The contract the functions keep:
// - Writing: each key field in table order, its literal verbatim (the ";" between keys and
//   any blanks before " = " are part of it), then its value's text.
// - Reading: the key is the literal without ";", blanks and what follows the name. A
//   property whose name is that key (compared as zodizero_names_same: ASCII case and
//   trailing blanks ignored) is read by the field's kind; "#" properties and unknown names
//   are passed over, a key given twice takes its last value, a missing key leaves its
//   field. A value of the wrong type leaves the field as it was (a text field is emptied
//   first, so it is left empty) and is "refused"; a field may carry a tag that a reader
//   which fails on such a value raises.
// - Copying: every field, key or not. Comparing: every field not marked NotCompared.
// - A key marked OmittedWhenEmpty is not written at all (neither literal nor value) while its
//   member equals a value-initialised one (0, an empty text): for keys a document leaves out
//   unless set.
//
// Kinds (what a field's value is, how it is written and read):
//   field_flag      bool or byte: "yes"/"no" (or "true"/"false"); read true from the texts
//                   "true", "on", "yes" in any case, false from any other text
//   field_integer   any integer type: decimal; read only from an integer value (its low
//                   32 bits, converted to the member's type)
//   field_decimals  double: N fixed decimals; read from an integer or real; compared by
//                   float_equal
//   field_color     0xAARRGGBB: "[r,g,b,a]" or "none"; read as tblocks_property_color
//   field_text      std::string: in double quotes (zodizero_quoted); read from a text
//   field_kept_text the same, but a value of the wrong type leaves the text as it was
//   field_word      std::string: bare when it reads back as a word, else in double quotes
//                   (zodizero_word_or_quoted); read from a text
//   field_named     an enumeration through the unit's name table: its name (bare or
//                   quoted); read from a text by the table's reader (exact names and its
//                   fallback), a value that is no text leaves the field
//   field_of        a kind of the record's own unit (below)
//   field_unkeyed   not a key: a run-time value or an owned part that is only copied and
//                   compared
//
// A kind of one's own is a class with static functions over the member's type M:
//   void Write(std::string& line, const M& value);     // appends the value's text
//   bool Read(const rTCProperty& property, M& value);  // false: the wrong type, kept
//   void Copy(M& target, const M& source);             // optional: assignment
//   bool Equal(const M& a, const M& b);                // optional: ==
// Write and Read are needed only for a key. The record units write such kinds for what
// only they know: a text style set, an owned part (a shadow, a gradient, a stop list).
//
// Parts. A record written as a block holds, after its line of keys, parts on lines of their
// own: owned gradients, shadows, nested records. field_part<&R::m, Kind>(name) makes such a
// field; its kind has, besides the optional Copy and Equal above:
//   void WritePart(cWriteFlow& flow, std::string_view indentation, std::string_view name,
//                  const M& value);          // its lines, each after indentation; none
//                                            // for a part the record does not hold
//   bool ReadPart(const rTCToken*& cursor, std::string_view name, M& value);
//                                            // false, changing nothing, unless the cursor
//                                            // opens the part; else reads it and leaves
//                                            // the cursor on its last token (null when
//                                            // the tokens end first)
//   void Drop(M& value);                     // optional: an optional part is let go
//
// Blocks. record_write_block writes a record as a structure:
//   indentation "~[" name ("@" label) " <" the keys ">]"
//   indentation "  " each part in table order
//   indentation "~]"
// and record_read_block reads one back: false, with the record and the cursor untouched,
// unless the cursor opens a structure of that name and label (compared as names are; an
// empty label is a structure without one). Then it drops the parts that can be dropped (so
// a part comes back only when the block holds it), reads the head's keys, and walks the
// tokens up to the structure's close, offering each to the parts in table order; a part
// that takes a token reads on from it, and tokens no part takes are passed over. Every
// token is visited once by the walk (or by the part that took it), so a read is linear in
// the block. The cursor is left on the close, or null when the tokens end first.
// record_write_entry and record_read_entry do the same for a record that is one entry
// "~{name@label <keys>}" with no parts; reading an entry moves no cursor. A block that is a
// list rather than one record (items, names) is read by record_walk_block, which hands each
// token inside to the caller as record_read_block hands them to the parts.
//
// Tables share runs of rows: record_fields_join puts runs made by functions over the
// record type into one table, and record_fields_between answers a run of a table (a section
// that is copied on its own).
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/core/zef_base_text.h"

class cTCProperties;
class cWriteFlow;
struct rTCProperty;
struct rTCToken;

// The key a reader looks for under a literal: ";shd_type  = " reads "shd_type".
constexpr std::string_view record_key_of(std::string_view literal) {
  const size_t begin = literal.find_first_not_of("; ");
  if (begin == std::string_view::npos) return {};
  const size_t end = literal.find_first_of(" =", begin);
  return literal.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

// What a key search compares before the names themselves: a trimmed name's length and its
// first, second, second last and last letters, ASCII case ignored. Names that
// zodizero_names_same finds equal have equal signatures; most others differ.
constexpr uint64_t record_key_signature(std::string_view name) {
  auto upper = [](char c) { return uint64_t(uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c)); };
  const size_t n = name.size();
  uint64_t signature = uint64_t(n) << 32;
  if (n > 0) signature |= upper(name[0]) << 24 | upper(name[n - 1]);
  if (n > 1) signature |= upper(name[1]) << 16 | upper(name[n - 2]) << 8;
  return signature;
}

// One field of a record R: made by the field_* helpers below, never by hand.
template <class R>
struct tRecordField {
  std::string_view literal;  // written before the value; empty for a field that is no key
  std::string_view key;      // record_key_of(literal)
  uint64_t key_signature = 0;  // record_key_signature(key)
  std::string_view tag;      // raised by a reader that fails on a refused value; empty: none
  bool compared = true;      // record_equal looks at it
  bool omit_empty = false;   // record_write_keys leaves the key out while empty says so
  void (*write)(const R& record, std::string& line) = nullptr;  // null for no key
  bool (*empty)(const R& record) = nullptr;  // the member equals a value-initialised one
  bool (*read)(R& record, const rTCProperty& property) = nullptr;  // false: refused
  void (*copy)(R& target, const R& source) = nullptr;
  bool (*equal)(const R& a, const R& b) = nullptr;
  // A part (field_part): its name, and its kind's work; null for every other field.
  std::string_view part;
  void (*write_part)(const R& record, cWriteFlow& flow, std::string_view indentation, std::string_view name) = nullptr;
  bool (*read_part)(R& record, const rTCToken*& cursor, std::string_view name) = nullptr;
  void (*drop_part)(R& record) = nullptr;

  // The same field, left out of record_equal (a reference number set just before writing).
  constexpr tRecordField NotCompared() const {
    tRecordField field = *this;
    field.compared = false;
    return field;
  }
  // The same key, not written while its value is empty (0, an empty text).
  constexpr tRecordField OmittedWhenEmpty() const {
    tRecordField field = *this;
    field.omit_empty = true;
    return field;
  }
  // The same field with the tag a failing reader raises for a value of the wrong type.
  constexpr tRecordField Tagged(std::string_view value) const {
    tRecordField field = *this;
    field.tag = value;
    return field;
  }
};

template <class R>
using tRecordFields = std::span<const tRecordField<R>>;

// One table from several in order: records that share runs of keys (the text and shape keys
// of the tool records) make each run once, by a function over the record type.
template <class R, size_t... N>
constexpr std::array<tRecordField<R>, (N + ... + 0)> record_fields_join(const std::array<tRecordField<R>, N>&... runs) {
  std::array<tRecordField<R>, (N + ... + 0)> joined{};
  size_t at = 0;
  ((std::copy(runs.begin(), runs.end(), joined.begin() + at), at += N), ...);
  return joined;
}

// The run of a table from the field named first to the one named last, both included (a
// field's name is its key, or its part's name): a section of a record that is copied on its
// own. Not a constant expression unless both are there, first not after last.
template <class R>
constexpr tRecordFields<R> record_fields_between(tRecordFields<R> fields, std::string_view first,
                                                 std::string_view last) {
  size_t begin = fields.size(), end = fields.size();
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string_view name = fields[i].part.empty() ? fields[i].key : fields[i].part;
    if (name.empty()) continue;
    if (name == first && begin == fields.size()) begin = i;
    if (name == last) end = i;
  }
  if (begin == fields.size() || end == fields.size() || end < begin) throw "record_fields_between: no such run";
  return fields.subspan(begin, end - begin + 1);
}

// ---- the kinds' work, out of line so that this header needs no parser ----

namespace zef_fields_detail {

void write_flag(std::string& line, bool on, bool true_false);
void write_integer(std::string& line, int64_t value);
void write_decimals(std::string& line, int32_t decimals, double value);
void write_color(std::string& line, uint32_t color);
void write_quoted(std::string& line, std::string_view text);
void write_word(std::string& line, std::string_view text);
bool read_flag(const rTCProperty& property, bool& on);
bool read_integer(const rTCProperty& property, int32_t& value);
bool read_real(const rTCProperty& property, double& value);
bool read_color(const rTCProperty& property, uint32_t& color);
bool read_text(const rTCProperty& property, std::string& text);

// Walking a property list without the parser's header.
const rTCProperty* first_property(const cTCProperties* properties);
const rTCProperty* next_property(const rTCProperty& property);
// True when the property is no "#" property and its name is the key.
bool property_is(const rTCProperty& property, std::string_view key);
// The name a key is looked up by, without its trailing blanks and NULs; false for a "#"
// property, which no key names.
bool property_key_name(const rTCProperty& property, std::string_view& name);
// Blocks and entries without the parser's header.
void write_line(cWriteFlow& flow, const std::string& line);
// The head of "~[" or "~{" name ("@" label) " <".
std::string head_of(char opening, std::string_view name, std::string_view label);
// The head's properties (null for none) when the token opens a structure of the name and
// label; false otherwise.
bool structure_opens(const rTCToken* token, std::string_view name, std::string_view label,
                     const cTCProperties*& properties);
// The entry's properties when the token is an entry of the name and label with a property
// list; false otherwise.
bool entry_is(const rTCToken* token, std::string_view name, std::string_view label, const cTCProperties*& properties);
// Moves the cursor to the next token inside the structure that start opens: false, with
// the cursor on the close or null, when there is none.
bool structure_next(const rTCToken*& cursor, const rTCToken* start);

template <class T>
struct tMemberOf;
template <class R, class M>
struct tMemberOf<M R::*> {
  using Record = R;
  using Value = M;
};

}  // namespace zef_fields_detail

// ---- kinds ----

enum eFlagWords : uint8_t { FLAG_YES_NO, FLAG_TRUE_FALSE };

template <eFlagWords Words>
struct tFlagKind {
  template <class M>
  static void Write(std::string& line, const M& value) {
    zef_fields_detail::write_flag(line, value != 0, Words == FLAG_TRUE_FALSE);
  }
  template <class M>
  static bool Read(const rTCProperty& property, M& value) {
    bool on = false;
    if (!zef_fields_detail::read_flag(property, on)) return false;
    value = static_cast<M>(on);
    return true;
  }
};

struct rIntegerKind {
  template <class M>
  static void Write(std::string& line, const M& value) {
    zef_fields_detail::write_integer(line, static_cast<int64_t>(value));
  }
  template <class M>
  static bool Read(const rTCProperty& property, M& value) {
    int32_t number = 0;
    if (!zef_fields_detail::read_integer(property, number)) return false;
    value = static_cast<M>(number);
    return true;
  }
};

template <int32_t Decimals>
struct tDecimalsKind {
  static void Write(std::string& line, double value) { zef_fields_detail::write_decimals(line, Decimals, value); }
  static bool Read(const rTCProperty& property, double& value) { return zef_fields_detail::read_real(property, value); }
  static bool Equal(double a, double b) { return float_equal(a, b); }
};

struct rColorKind {
  static void Write(std::string& line, uint32_t color) { zef_fields_detail::write_color(line, color); }
  static bool Read(const rTCProperty& property, uint32_t& color) {
    return zef_fields_detail::read_color(property, color);
  }
};

struct rTextKind {
  static void Write(std::string& line, const std::string& text) { zef_fields_detail::write_quoted(line, text); }
  static bool Read(const rTCProperty& property, std::string& text) {
    text.clear();
    return zef_fields_detail::read_text(property, text);
  }
};

// A text that a value of the wrong type leaves as it was: for files whose readers keep a
// field when its value is refused (the main program's settings).
struct rKeptTextKind {
  static void Write(std::string& line, const std::string& text) { zef_fields_detail::write_quoted(line, text); }
  static bool Read(const rTCProperty& property, std::string& text) {
    std::string value;
    if (!zef_fields_detail::read_text(property, value)) return false;
    text = std::move(value);
    return true;
  }
};

// Codes a document writes bare where it can (locale codes): quoted only when no word.
struct rWordKind {
  static void Write(std::string& line, const std::string& text) { zef_fields_detail::write_word(line, text); }
  static bool Read(const rTCProperty& property, std::string& text) { return rTextKind::Read(property, text); }
};

enum eNameForm : uint8_t { NAME_BARE, NAME_QUOTED };

// ToName(code) answers a name (std::string or std::string_view); FromName(text) a code.
template <auto ToName, auto FromName, eNameForm Form>
struct tNamedKind {
  template <class M>
  static void Write(std::string& line, const M& value) {
    if constexpr (Form == NAME_QUOTED)
      zef_fields_detail::write_quoted(line, ToName(value));
    else
      line += ToName(value);
  }
  template <class M>
  static bool Read(const rTCProperty& property, M& value) {
    std::string name;
    if (!zef_fields_detail::read_text(property, name)) return false;
    value = static_cast<M>(FromName(name));
    return true;
  }
};

// Copied by assignment and compared exactly; never written.
struct rPlainKind {};

// ---- making fields ----

namespace zef_fields_detail {

// A field copied and compared by the kind (assignment and == where it has no Copy, Equal).
template <auto Member, class Kind>
constexpr auto unkeyed_field() {
  using R = typename tMemberOf<decltype(Member)>::Record;
  using M = typename tMemberOf<decltype(Member)>::Value;
  tRecordField<R> field;
  field.copy = [](R& target, const R& source) {
    if constexpr (requires(M& a, const M& b) { Kind::Copy(a, b); })
      Kind::Copy(target.*Member, source.*Member);
    else
      target.*Member = source.*Member;
  };
  field.equal = [](const R& a, const R& b) -> bool {
    if constexpr (requires(const M& x) { Kind::Equal(x, x); })
      return Kind::Equal(a.*Member, b.*Member);
    else
      return a.*Member == b.*Member;
  };
  return field;
}

}  // namespace zef_fields_detail

template <auto Member, class Kind>
constexpr auto field_of(std::string_view literal) {
  using R = typename zef_fields_detail::tMemberOf<decltype(Member)>::Record;
  using M = typename zef_fields_detail::tMemberOf<decltype(Member)>::Value;
  static_assert(requires(std::string& line, const M& value, M& target, const rTCProperty& property) {
    Kind::Write(line, value);
    { Kind::Read(property, target) } -> std::same_as<bool>;
  }, "a key's kind writes and reads its value");
  tRecordField<R> field = zef_fields_detail::unkeyed_field<Member, Kind>();
  field.literal = literal;
  field.key = record_key_of(literal);
  field.key_signature = record_key_signature(field.key);
  field.write = [](const R& record, std::string& line) { Kind::Write(line, record.*Member); };
  field.read = [](R& record, const rTCProperty& property) { return Kind::Read(property, record.*Member); };
  if constexpr (requires(const M& value) { { value == M{} } -> std::convertible_to<bool>; })
    field.empty = [](const R& record) -> bool { return record.*Member == M{}; };
  return field;
}

template <auto Member, eFlagWords Words = FLAG_YES_NO>
constexpr auto field_flag(std::string_view literal) {
  return field_of<Member, tFlagKind<Words>>(literal);
}
template <auto Member>
constexpr auto field_integer(std::string_view literal) {
  return field_of<Member, rIntegerKind>(literal);
}
template <auto Member, int32_t Decimals>
constexpr auto field_decimals(std::string_view literal) {
  return field_of<Member, tDecimalsKind<Decimals>>(literal);
}
template <auto Member>
constexpr auto field_color(std::string_view literal) {
  return field_of<Member, rColorKind>(literal);
}
template <auto Member>
constexpr auto field_text(std::string_view literal) {
  return field_of<Member, rTextKind>(literal);
}
template <auto Member>
constexpr auto field_kept_text(std::string_view literal) {
  return field_of<Member, rKeptTextKind>(literal);
}
template <auto Member>
constexpr auto field_word(std::string_view literal) {
  return field_of<Member, rWordKind>(literal);
}
template <auto Member, auto ToName, auto FromName, eNameForm Form = NAME_BARE>
constexpr auto field_named(std::string_view literal) {
  return field_of<Member, tNamedKind<ToName, FromName, Form>>(literal);
}
template <auto Member, class Kind = rPlainKind>
constexpr auto field_unkeyed() {
  return zef_fields_detail::unkeyed_field<Member, Kind>();
}
// A part written on lines of its own under the name (see Parts above).
template <auto Member, class Kind>
constexpr auto field_part(std::string_view name) {
  using R = typename zef_fields_detail::tMemberOf<decltype(Member)>::Record;
  using M = typename zef_fields_detail::tMemberOf<decltype(Member)>::Value;
  static_assert(requires(cWriteFlow& flow, std::string_view text, const M& value, M& target, const rTCToken*& cursor) {
    Kind::WritePart(flow, text, text, value);
    { Kind::ReadPart(cursor, text, target) } -> std::same_as<bool>;
  }, "a part's kind writes and reads its lines");
  tRecordField<R> field = zef_fields_detail::unkeyed_field<Member, Kind>();
  field.part = name;
  field.write_part = [](const R& record, cWriteFlow& flow, std::string_view indentation, std::string_view part) {
    Kind::WritePart(flow, indentation, part, record.*Member);
  };
  field.read_part = [](R& record, const rTCToken*& cursor, std::string_view part) {
    return Kind::ReadPart(cursor, part, record.*Member);
  };
  if constexpr (requires(M& value) { Kind::Drop(value); })
    field.drop_part = [](R& record) { Kind::Drop(record.*Member); };
  return field;
}

// ---- what a table drives ----
// The table is the record type's own (the record's type is taken from the record).

// Appends each key field: its literal, then its value (an empty one marked OmittedWhenEmpty
// not at all).
template <class R>
void record_write_keys(const R& record, std::type_identity_t<tRecordFields<R>> fields, std::string& line) {
  for (const tRecordField<R>& field : fields)
    if (field.write && !(field.omit_empty && field.empty && field.empty(record))) {
      line += field.literal;
      field.write(record, line);
    }
}

// The key field the property names; null for none.
template <class R>
const tRecordField<R>* record_field_find(std::type_identity_t<tRecordFields<R>> fields, const rTCProperty& property) {
  // The keys' signatures were made with the table: one of the name here passes over most
  // keys without a call.
  std::string_view name;
  if (!zef_fields_detail::property_key_name(property, name)) return nullptr;
  const uint64_t signature = record_key_signature(name);
  for (const tRecordField<R>& field : fields)
    if (field.read && field.key_signature == signature && zef_fields_detail::property_is(property, field.key))
      return &field;
  return nullptr;
}

enum class eFieldRead : uint8_t {
  Unknown,  // no key field has the name (or a "#" property): passed over
  Taken,    // the value was stored
  Refused,  // a value of the wrong type: the field kept its value (a text field is empty)
};

// Reads one property into the field its name chooses; found (may be null) gets that field.
template <class R>
eFieldRead record_read_property(R& record, std::type_identity_t<tRecordFields<R>> fields,
                                const rTCProperty& property, const tRecordField<R>** found = nullptr) {
  const tRecordField<R>* field = record_field_find<R>(fields, property);
  if (found) *found = field;
  if (!field) return eFieldRead::Unknown;
  return field->read(record, property) ? eFieldRead::Taken : eFieldRead::Refused;
}

// Reads a property list (null: none) in its order. Stops at the first value refused by a
// tagged field and answers that tag; empty when it read every property.
template <class R>
std::string_view record_read_properties(R& record, std::type_identity_t<tRecordFields<R>> fields,
                                        const cTCProperties* properties) {
  for (const rTCProperty* property = zef_fields_detail::first_property(properties); property;
       property = zef_fields_detail::next_property(*property)) {
    const tRecordField<R>* field = nullptr;
    if (record_read_property<R>(record, fields, *property, &field) == eFieldRead::Refused && !field->tag.empty())
      return field->tag;
  }
  return {};
}

// Copies every field, key or not.
template <class R>
void record_copy(R& target, const R& source, std::type_identity_t<tRecordFields<R>> fields) {
  for (const tRecordField<R>& field : fields) field.copy(target, source);
}

// True when every compared field is equal.
template <class R>
bool record_equal(const R& a, const R& b, std::type_identity_t<tRecordFields<R>> fields) {
  for (const tRecordField<R>& field : fields)
    if (field.compared && !field.equal(a, b)) return false;
  return true;
}

// ---- parts, blocks and entries ----

// Writes every part in table order.
template <class R>
void record_write_parts(const R& record, std::type_identity_t<tRecordFields<R>> fields, cWriteFlow& flow,
                        std::string_view indentation) {
  for (const tRecordField<R>& field : fields)
    if (field.write_part) field.write_part(record, flow, indentation, field.part);
}

// Lets go of every part that can be let go (an optional part).
template <class R>
void record_drop_parts(R& record, std::type_identity_t<tRecordFields<R>> fields) {
  for (const tRecordField<R>& field : fields)
    if (field.drop_part) field.drop_part(record);
}

// Offers the token to the parts in table order: true when one took it (the cursor then on
// the part's last token, or null).
template <class R>
bool record_read_part(R& record, std::type_identity_t<tRecordFields<R>> fields, const rTCToken*& cursor) {
  for (const tRecordField<R>& field : fields)
    if (field.read_part && field.read_part(record, cursor, field.part)) return true;
  return false;
}

namespace zef_fields_detail {

// indentation "~[" or "~{" name ("@" label) " <" the keys ">]" or ">}".
template <class R>
std::string head_line(const R& record, tRecordFields<R> fields, std::string_view indentation, char opening,
                      std::string_view name, std::string_view label) {
  std::string line(indentation);
  line += head_of(opening, name, label);
  record_write_keys<R>(record, fields, line);
  line += opening == '[' ? ">]" : ">}";
  return line;
}

}  // namespace zef_fields_detail

template <class R>
void record_write_block(const R& record, std::type_identity_t<tRecordFields<R>> fields, cWriteFlow& flow,
                        std::string_view indentation, std::string_view name, std::string_view label = {}) {
  zef_fields_detail::write_line(flow, zef_fields_detail::head_line<R>(record, fields, indentation, '[', name, label));
  record_write_parts<R>(record, fields, flow, std::string(indentation) + "  ");
  zef_fields_detail::write_line(flow, std::string(indentation) + "~]");
}

// A block read as a whole: false, the cursor untouched, unless the cursor opens a structure
// of the name and label; else head(properties) with the head's properties (null for none),
// then visit(cursor) for each token up to the structure's close, where visit may move the
// cursor on inside the block (to the close of a nested block it read). The cursor is left
// on the close, or null when the tokens end first. Lists written as one block (profiles,
// accounts) read themselves this way.
template <class Head, class Visit>
bool record_walk_block(const rTCToken*& cursor, std::string_view name, std::string_view label, Head&& head,
                       Visit&& visit) {
  const cTCProperties* properties = nullptr;
  if (!zef_fields_detail::structure_opens(cursor, name, label, properties)) return false;
  head(properties);
  const rTCToken* start = cursor;
  while (zef_fields_detail::structure_next(cursor, start)) visit(cursor);
  return true;
}

template <class R>
bool record_read_block(R& record, std::type_identity_t<tRecordFields<R>> fields, const rTCToken*& cursor,
                       std::string_view name, std::string_view label = {}) {
  return record_walk_block(
      cursor, name, label,
      [&](const cTCProperties* properties) {
        record_drop_parts<R>(record, fields);
        record_read_properties<R>(record, fields, properties);
      },
      [&](const rTCToken*& token) { record_read_part<R>(record, fields, token); });
}

template <class R>
void record_write_entry(const R& record, std::type_identity_t<tRecordFields<R>> fields, cWriteFlow& flow,
                        std::string_view indentation, std::string_view name, std::string_view label = {}) {
  zef_fields_detail::write_line(flow, zef_fields_detail::head_line<R>(record, fields, indentation, '{', name, label));
}

// False, changing nothing, unless the token is an entry of the name and label with a
// property list; else reads its keys.
template <class R>
bool record_read_entry(R& record, std::type_identity_t<tRecordFields<R>> fields, const rTCToken* token,
                       std::string_view name, std::string_view label = {}) {
  const cTCProperties* properties = nullptr;
  if (!zef_fields_detail::entry_is(token, name, label, properties)) return false;
  record_read_properties<R>(record, fields, properties);
  return true;
}
