// Reading a parsed ZodiZero document: every reader walks the token list of a
// cParserZodiZero from First along the next links with these helpers. It matches a token
// against the section, structure or entry it looks for (filling an rTCMatch), finds the
// properties it knows in the spans, reads their values as text, numbers, booleans or
// colours, and stops at the token for which tblocks_closes answers true.
//
// Names and labels compare as zodizero_names_same does: without regard to ASCII case and
// trailing blanks. Every helper
// answers false for a null token, property or value and for one of another kind; only
// tblocks_value_color (and tblocks_property_color) can raise, for a word value without
// text, which the parser never makes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/zodizero/zef_parser_zodizero.h"

// The element a match function found, for tblocks_closes.
struct rTCMatch {
  uint8_t kind = TCT_NONE;           // TCT_SECTION, TCT_PROPERTIES, TCT_METADATA or TCT_STRUCTURE
  const rTCToken* closing = nullptr;  // the token's pair, null while unpaired
  // The record's partner (rTCT_SECTION, rTCT_STRUCTURE, rTCT_METADATA) of a pair by name;
  // for a property span, the closing rTCProperty the caller looks for. Null when none.
  const void* partner = nullptr;
};

// A set of eTCMetaKind values for tblocks_entry_match: bit 1 << kind.
constexpr uint8_t tc_meta_kinds() { return 0; }
template <class... Kinds>
constexpr uint8_t tc_meta_kinds(eTCMetaKind kind, Kinds... more) {
  return static_cast<uint8_t>(1u << kind | tc_meta_kinds(more...));
}

// ---- matching elements ----

// A section start "~\name@label\"; the label "~" matches any label. Fills match (may be
// null) with the kind, the closing token and the partner.
bool tblocks_section_match(const rTCToken* token, std::string_view name, std::string_view label, rTCMatch* match);
// A structure start "~[name@label ...]"; an empty label matches a structure without one.
bool tblocks_structure_match(const rTCToken* token, std::string_view name, std::string_view label,
                             rTCMatch* match);
// An entry, variable or declaration "~{...}" whose kind is in the set (tc_meta_kinds).
bool tblocks_entry_match(const rTCToken* token, uint8_t kinds, std::string_view name, std::string_view label,
                         rTCMatch* match);
// The first property of that name in a property span; property is left alone otherwise.
bool tblocks_property_find(const rTCToken* token, std::string_view name, const rTCProperty*& property);
// True when the token ends the element of the match.
bool tblocks_closes(const rTCToken* token, const rTCMatch* match);
// The own properties of an entry or variable with a property list, or of a structure's
// head; null for any other token and for one without properties.
const cTCProperties* tblocks_token_properties(const rTCToken* token);

// ---- reading values ----
// A property reads its value; a list element (rTCEntry) is read through &entry->value.
// The text functions clear the text first; the others leave their target alone when they
// answer false.

// A data sequence as 8-bit text (empty when a TextPoint is above 255, still true), a word,
// label or word with label as written, a reference as "#" and its name.
bool tblocks_property_text(const rTCProperty* property, std::string& text);
bool tblocks_value_text(const rTCValue* value, std::string& text);
// A reference "#name": the name.
bool tblocks_property_reference(const rTCProperty* property, std::string& name);
// An integer: its low 32 bits.
bool tblocks_property_integer(const rTCProperty* property, int32_t& value);
bool tblocks_value_integer(const rTCValue* value, int32_t& result);
// An integer or a real.
bool tblocks_property_float(const rTCProperty* property, double& value);
bool tblocks_value_float(const rTCValue* value, double& result);
// A property written without value ("~<b>") is on; "*" and "!" are on and off.
bool tblocks_property_flag(const rTCProperty* property, bool& value);
// The text form read as a boolean: "true", "on" or "yes" in any case are true, any other
// text false; false without a text form.
bool tblocks_property_boolean(const rTCProperty* property, bool& value);
// A colour 0xAARRGGBB: a name of the "html" colour family, "none" (0), or a list of
// red, green, blue and an optional alpha, each an integer from 0 to 255 (alpha 255 when
// not given).
bool tblocks_property_color(const rTCProperty* property, uint32_t& color);
bool tblocks_value_color(const rTCValue* value, uint32_t& color);
