/*
 * Recognises tokens by name and label, finds the token that closes a matched one, and reads typed
 * results out of values. A match function hands out the token's kind, its pair and its partner
 * record in an rTCMatch, and tblocks_closes later holds further tokens against that match. The
 * value readers test the kind before they touch the result; the property forms mostly check for
 * null and pass their value on to them. A wrong kind or a null argument is answered with false or
 * a null pointer, while an empty word read as a colour raises an error.
 */
#include "framework/zodizero/zef_parser_zodizero_query.h"

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_colors.h"

namespace {

// A name and a label as a match function compares them; label "~" when any label will do.
bool name_label_equal(std::string_view name, std::string_view label, std::string_view want_name,
                      std::string_view want_label, bool any_label) {
  // The "~" wildcard works only where any_label is set, which the section match alone does. For
  // structures and entries a wanted "~" is compared like an ordinary label.
  return zodizero_names_same(name, want_name) && ((any_label && want_label == "~") || zodizero_names_same(label, want_label));
}

// A null match is allowed, for callers that want only the yes or no. The pair is copied as it
// stands now, so a pair set later does not reach this match.
void fill(rTCMatch* match, const rTCToken* token, const void* partner) {
  if (!match) return;
  match->kind = token->type;
  match->closing = token->pair;
  match->partner = partner;
}

// The colour-name table knows words that walk a family instead of naming a colour; a
// document names colours only.
bool html_color(std::string_view word, uint32_t& color) {
  // The trimmed capitals serve only these checks; the lookup gets the word as written. A key that
  // fills the name field or exceeds it is refused before the lookup.
  const std::string key = upper_trimmed(word);
  if (key.empty() || key.size() >= sizeof(rColorFind::name) || key == "ENUM_BY_NAME" || key == "ENUM_BY_COLOR")
    return false;
  rColorFind cf{};
  if (!color_find_by_name(&cf, word, "html")) return false;
  color = cf.color;
  return true;
}

// An integer from 0 to 255 of a colour list.
bool color_byte(const rTCEntry* entry, uint8_t& byte) {
  // The range is tested before the narrowing, so 256 is refused instead of turning into 0. A null
  // entry is refused too, which is how a list that is too short shows up.
  if (!entry || entry->value.kind != TCV_INTEGER || entry->value.integer < 0 || entry->value.integer > 255) return false;
  byte = static_cast<uint8_t>(entry->value.integer);
  return true;
}

}  // namespace

// ---- matching elements ----

bool tblocks_section_match(const rTCToken* token, std::string_view name, std::string_view label, rTCMatch* match) {
  if (!token || token->type != TCT_SECTION || !token->section) return false;
  const rTCT_SECTION* record = token->section;
  if (!name_label_equal(record->name, record->label, name, label, true)) return false;
  fill(match, token, record->partner);
  return true;
}

bool tblocks_structure_match(const rTCToken* token, std::string_view name, std::string_view label,
                             rTCMatch* match) {
  if (!token || token->type != TCT_STRUCTURE || !token->structure) return false;
  const rTCT_STRUCTURE* record = token->structure;
  if (!name_label_equal(record->name, record->label, name, label, false)) return false;
  fill(match, token, record->partner);
  return true;
}

bool tblocks_entry_match(const rTCToken* token, uint8_t kinds, std::string_view name, std::string_view label,
                         rTCMatch* match) {
  if (!token || token->type != TCT_METADATA || !token->metadata) return false;
  const rTCT_METADATA* record = token->metadata;
  // kinds is a bit mask indexed by the record's kind: 5 (binary 101) accepts kinds 0 and 2. It has
  // eight bits, so a kind above 7 cannot be asked for.
  if (record->kind > 7 || !(kinds >> record->kind & 1)) return false;
  if (!name_label_equal(record->name, record->label, name, label, false)) return false;
  fill(match, token, record->partner);
  return true;
}

// With duplicate names the first in list order wins. When none fits, property keeps its former
// value.
bool tblocks_property_find(const rTCToken* token, std::string_view name, const rTCProperty*& property) {
  if (!token || token->type != TCT_PROPERTIES || !token->properties) return false;
  for (const rTCProperty* p = token->properties->First(); p; p = p->next) {
    if (!zodizero_names_same(p->name, name)) continue;
    property = p;
    return true;
  }
  return false;
}

bool tblocks_closes(const rTCToken* token, const rTCMatch* match) {
  if (!token || !match) return false;
  switch (match->kind) {
    case TCT_SECTION:
      // Either the paired token itself or an end token that points to the same record closes the
      // section. The null test on partner keeps two missing records from counting as equal.
      return token->type == TCT_SECTION_END &&
             (token == match->closing || (match->partner && match->partner == token->section));
    case TCT_PROPERTIES:
      if (token->type != TCT_PROPERTIES_END) return false;
      if (token == match->closing) return true;
      if (!match->partner || !token->properties) return false;
      // One closing token can carry several properties, so the partner, here the address of an
      // rTCProperty, is looked for in its whole list.
      for (const rTCProperty* p = token->properties->First(); p; p = p->next)
        if (p == match->partner) return true;
      return false;
    case TCT_METADATA:
      // For entries the pair is not consulted: without a partner record nothing closes the match.
      return token->type == TCT_METADATA_END && match->partner && match->partner == token->metadata;
    case TCT_STRUCTURE:
      return token->type == TCT_STRUCTURE_END &&
             (token == match->closing || (match->partner && match->partner == token->structure));
    default:
      return false;
  }
}

const cTCProperties* tblocks_token_properties(const rTCToken* token) {
  if (!token) return nullptr;
  if (token->type == TCT_STRUCTURE && token->structure) return token->structure->properties;
  // Other entry kinds give null, as does a TCT_PROPERTIES token, whose own list
  // tblocks_property_find searches.
  if (token->type == TCT_METADATA && token->metadata && token->metadata->kind == TCM_PROPERTIES)
    return token->metadata->properties;
  return nullptr;
}

// ---- reading values ----

bool tblocks_value_text(const rTCValue* value, std::string& text) {
  // Cleared first, so that a false result leaves no text from an earlier call.
  text.clear();
  if (!value) return false;
  switch (value->kind) {
    // A null data pointer still counts as text: the result is true with an empty string.
    case TCV_DATA:
      // TextPoints above 255 have no 8-bit form: the text stays empty.
      if (value->data) value->data->CharString(text);
      return true;
    case TCV_WORD:
    case TCV_LABEL:
    case TCV_WORD_LABEL:
      text.assign(value->text);
      return true;
    case TCV_REFERENCE:
      // The mark tells a reference from a plain word: a reference to abc reads "#abc" here, but
      // "abc" from tblocks_property_reference.
      text = "#";
      text += value->text;
      return true;
    default:
      return false;
  }
}

bool tblocks_property_text(const rTCProperty* property, std::string& text) {
  if (!property) {
    text.clear();
    return false;
  }
  return tblocks_value_text(&property->value, text);
}

bool tblocks_property_reference(const rTCProperty* property, std::string& name) {
  name.clear();
  if (!property || property->value.kind != TCV_REFERENCE) return false;
  name.assign(property->value.text);
  return true;
}

bool tblocks_value_integer(const rTCValue* value, int32_t& result) {
  if (!value || value->kind != TCV_INTEGER) return false;
  // Only the low 32 bits are kept, without a range check: 4294967295 comes out as -1, and the
  // result is still true.
  result = static_cast<int32_t>(static_cast<uint32_t>(value->integer));
  return true;
}

bool tblocks_property_integer(const rTCProperty* property, int32_t& value) {
  return property && tblocks_value_integer(&property->value, value);
}

bool tblocks_value_float(const rTCValue* value, double& result) {
  if (!value) return false;
  if (value->kind == TCV_INTEGER) {
    result = static_cast<double>(value->integer);
    return true;
  }
  if (value->kind == TCV_REAL) {
    result = value->real;
    return true;
  }
  return false;
}

bool tblocks_property_float(const rTCProperty* property, double& value) {
  return property && tblocks_value_float(&property->value, value);
}

bool tblocks_property_flag(const rTCProperty* property, bool& value) {
  if (!property) return false;
  // A property without a value is a set flag: its presence alone means true.
  if (property->value.kind == TCV_NONE) {
    value = true;
    return true;
  }
  if (property->value.kind == TCV_BOOLEAN) {
    value = property->value.boolean != 0;
    return true;
  }
  return false;
}

// Works on the text form, so numbers, TCV_NONE and TCV_BOOLEAN give false and leave value alone;
// the latter two are read by tblocks_property_flag.
bool tblocks_property_boolean(const rTCProperty* property, bool& value) {
  std::string text;
  if (!tblocks_property_text(property, text)) return false;
  value = text_to_bool(text);
  return true;
}

bool tblocks_value_color(const rTCValue* value, uint32_t& color) {
  if (!value) return false;
  if (value->kind == TCV_WORD) {
    if (value->text.empty()) raise_error(errRunTime, "{tblocks_property_color.ET_ID.ename=NIL}");
    // The colour table is asked first; "none" is tried only when it has no such colour.
    if (html_color(value->text, color)) return true;
    if (!zodizero_names_same(value->text, "none")) return false;
    color = rgb_none;
    return true;
  }
  if (value->kind != TCV_LIST || !value->list) return false;
  const rTCEntry* entry = value->list->First();
  uint8_t red, green, blue, alpha;
  if (!color_byte(entry, red)) return false;
  // entry is not null here, because color_byte has just accepted it; the same holds for each later
  // step along the list.
  entry = entry->next;
  if (!color_byte(entry, green)) return false;
  entry = entry->next;
  if (!color_byte(entry, blue)) return false;
  // Alpha is optional: 10, 20, 30 gives an alpha of 255, and so does a fourth element that is not
  // an integer from 0 to 255. Elements after the fourth are ignored.
  if (!color_byte(entry->next, alpha)) alpha = 255;
  color = color_rgba(red, green, blue, alpha);
  return true;
}

bool tblocks_property_color(const rTCProperty* property, uint32_t& color) {
  return property && tblocks_value_color(&property->value, color);
}
