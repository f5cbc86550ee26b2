// What every branch of the tree reader shares: failing with a tag, a token's property by
// name, value properties, and the entry head. The walk is in com_skins_tree.cpp.
#include <string>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_reader.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// ---- shared conventions ----

void reader_fail(std::string_view tag) { raise_error(errRunTime, tag); }

// The first match ends the search, so a later property of the same name is not looked at.
const rTCProperty* token_property(const rTCToken* token, std::string_view name) {
  const cTCProperties* properties = tblocks_token_properties(token);
  // A token without a property list starts the loop at null, so it makes no pass and the answer is
  // null.
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next)
    if (!property->variable && zodizero_names_same(property->name, name)) return property;
  return nullptr;
}

int32_t value_property_set(const rTCProperty* property, rAValue& value, eValueUse use, uint8_t bit, uint8_t& seen,
                           rSkinObject* root, const cDrawEntries* list) {
  std::string text;
  double number = 0;
  // Answer 1 leaves the value in text and 2 leaves it in number. The bit is set inside this call,
  // so a property whose setter then fails is still marked as seen.
  switch (value_property_read(property, text, number, bit, seen)) {
    case 1:
      return value.SetExpression(text, root, list) ? 1 : -1;
    case 2:
      return (use == VALUE_USE_POSITION ? value.SetConstant(root, number) : value.SetSize(root, number)) ? 1 : -2;
    default:
      return 0;
  }
}

void reader_value(const rTCProperty* property, rAValue& value, eValueUse use, uint8_t bit, uint8_t& seen,
                  rSkinObject* root, const cDrawEntries* list, std::string_view text_tag,
                  std::string_view number_tag) {
  // A result of 0 or 1 passes without a fault, so a value of another kind leaves the element as it
  // was and the reader goes on.
  const int32_t result = value_property_set(property, value, use, bit, seen, root, list);
  if (result == -1) reader_fail(text_tag);
  if (result == -2) reader_fail(number_tag);
}

// ---- the entry head ----

rDrawEntry* cDrawEntries::AppendFromHead(const rTCToken* token) {
  // The entry joins the list before its properties are read, so it is already there if its
  // element's reader fails later.
  rDrawEntry* entry = AppendEntry();
  if (!entry) raise_error(errRunTime, "{AppendEntry=NIL}");
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    std::string text;
    bool flag = false;
    if (zodizero_names_same(property->name, "name")) {
      if (!tblocks_property_text(property, text)) continue;
      entry->name = text;
      // The prefixes only ever set their flag.
      const std::string prefix = upper_trimmed(std::string_view(text).substr(0, 7));
      // Both prefixes are seven characters long, which is why seven are cut: "hidden_face" gives
      // "HIDDEN_". A shorter name is compared whole and matches neither.
      if (prefix == "HIDDEN_")
        entry->hidden = 1;
      else if (prefix == "IFTRUE_")
        entry->conditional = 1;
    } else if (zodizero_names_same(property->name, "type")) {
      // The keyword is compared as written, so "shape" in lower case gives ROLE_NONE. A type that
      // is no text leaves the role alone.
      if (tblocks_property_text(property, text)) entry->role = role_from_keyword(text);
    } else if (zodizero_names_same(property->name, "show")) {
      // A value that does not read as a boolean keeps what AppendEntry put there.
      if (tblocks_property_boolean(property, flag)) entry->show = flag ? 1 : 0;
    } else if (zodizero_names_same(property->name, "isok")) {
      if (tblocks_property_boolean(property, flag)) entry->isok = flag ? 1 : 0;
    }
  }
  return entry;
}
