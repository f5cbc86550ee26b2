// The value work of the field kinds: the converters and the query helpers every record
// writer and reader of the system uses, behind the light header.
#include "framework/zodizero/zef_record_fields.h"

#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_colors.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace zef_fields_detail {

void write_flag(std::string& line, bool on, bool true_false) {
  // bool_to_text writes "true"/"false" for any style it has no name for.
  line += bool_to_text(on, true_false ? 0 : BOOL_YES_NO);
}

void write_integer(std::string& line, int64_t value) { line += int_to_text(0, 0, value); }

void write_decimals(std::string& line, int32_t decimals, double value) {
  line += float_to_text(decimals, 0, 0, value);
}

void write_color(std::string& line, uint32_t color) { line += color_to_text(color); }

void write_quoted(std::string& line, std::string_view text) { line += zodizero_quoted(text); }

void write_word(std::string& line, std::string_view text) { line += zodizero_word_or_quoted(text); }

bool read_flag(const rTCProperty& property, bool& on) { return tblocks_property_boolean(&property, on); }

bool read_integer(const rTCProperty& property, int32_t& value) { return tblocks_property_integer(&property, value); }

bool read_real(const rTCProperty& property, double& value) { return tblocks_property_float(&property, value); }

bool read_color(const rTCProperty& property, uint32_t& color) { return tblocks_property_color(&property, color); }

bool read_text(const rTCProperty& property, std::string& text) { return tblocks_property_text(&property, text); }

// A missing list reads like an empty one, so callers can loop without a check of their own.
const rTCProperty* first_property(const cTCProperties* properties) {
  return properties ? properties->First() : nullptr;
}

const rTCProperty* next_property(const rTCProperty& property) { return property.next; }

// A property marked variable does not match, whatever its name is.
bool property_is(const rTCProperty& property, std::string_view key) {
  return !property.variable && zodizero_names_same(property.name, key);
}

// Gives the name without trailing spaces and NULs, so "width  " is seen as "width". Only the view
// is shortened, not the property's own name. For a variable property the result is false and name
// keeps its old value.
bool property_key_name(const rTCProperty& property, std::string_view& name) {
  if (property.variable) return false;
  name = property.name;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return true;
}

void write_line(cWriteFlow& flow, const std::string& line) { flow.WriteLine(line); }

// Builds the opening of a tag up to and including "<", for the caller to continue. With '[', "box"
// and "main" it gives "~[box@main <"; with an empty label the "@" goes too, which leaves "~[box
// <".
std::string head_of(char opening, std::string_view name, std::string_view label) {
  std::string head{'~', opening};
  head += name;
  if (!label.empty()) {
    head += '@';
    head += label;
  }
  head += " <";
  return head;
}

// properties is written on a match alone, so after false it still holds what the caller put there.
bool structure_opens(const rTCToken* token, std::string_view name, std::string_view label,
                     const cTCProperties*& properties) {
  if (!tblocks_structure_match(token, name, label, nullptr)) return false;
  properties = tblocks_token_properties(token);
  return true;
}

bool entry_is(const rTCToken* token, std::string_view name, std::string_view label, const cTCProperties*& properties) {
  if (!tblocks_entry_match(token, tc_meta_kinds(TCM_PROPERTIES), name, label, nullptr)) return false;
  properties = tblocks_token_properties(token);
  return true;
}

// Steps the cursor through a structure; start it at the opening token, which must not be null and
// is itself skipped because the move comes first. On false the cursor stands on the closing token,
// or is null when the tokens ran out, so a caller can tell a closed structure from a cut one.
bool structure_next(const rTCToken*& cursor, const rTCToken* start) {
  if (!cursor) return false;
  cursor = cursor->next;
  if (!cursor) return false;
  // The match tblocks_structure_match made of the start, made again: a walk needs no state
  // beyond its start.
  const rTCMatch match{start->type, start->pair, start->structure ? start->structure->partner : nullptr};
  return !tblocks_closes(cursor, &match);
}

}  // namespace zef_fields_detail
