// The placement box: its setters by field and its reading and writing through a table of
// keys.
#include "elements/model/com_skins_placebox.h"

#include "framework/zodizero/zef_parser_zodizero.h"

// Linear search of the kind's table: the first key with the field wins, and the pointer leads into
// that table, which the box only views.
const rPlaceKey* rPlaceBox::Key(uint8_t field) const {
  for (const rPlaceKey& key : mKeys)
    if (key.field == field) return &key;
  return nullptr;
}

// The key test comes first, so a field missing from the table answers false before its value is
// touched.
bool rPlaceBox::Set(ePlace field, std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return Key(field) && mValues[field].SetExpression(text, root, list);
}

bool rPlaceBox::SetNumber(ePlace field, rSkinObject* root, double number) {
  const rPlaceKey* key = Key(field);
  if (!key) return false;
  // Only a position goes through SetConstant; any other use is set as a size.
  return key->use == VALUE_USE_POSITION ? mValues[field].SetConstant(root, number)
                                        : mValues[field].SetSize(root, number);
}

void rPlaceBox::Clear() {
  for (rAValue& value : mValues) value = rAValue();
}

void rPlaceBox::Invalidate() {
  for (rAValue& value : mValues) value.Invalidate(0);
}

void rPlaceBox::Rebind(rSkinObject* root, const cDrawEntries* list) {
  for (rAValue& value : mValues) value.Rebind(root, list);
}

void rPlaceBox::Assign(const rPlaceBox& source) {
  for (size_t i = 0; i < cnPlaceCount; ++i) mValues[i].Assign(source.mValues[i]);
}

ePlaceRead rPlaceBox::Read(const rTCProperty* property, rSkinObject* root, const cDrawEntries* list, uint8_t& seen,
                           bool raise) {
  return Read(mKeys, property, root, list, seen, raise);
}

ePlaceRead rPlaceBox::Read(tPlaceKeys keys, const rTCProperty* property, rSkinObject* root, const cDrawEntries* list,
                           uint8_t& seen, bool raise) {
  if (!property) return PLACE_READ_OTHER;
  for (size_t i = 0; i < keys.size(); ++i) {
    const rPlaceKey& key = keys[i];
    // The range test keeps a key's field from indexing past mValues; such a key is skipped even
    // when its word matches.
    if (key.field >= cnPlaceCount || !zodizero_names_same(property->name, key.word)) continue;
    // The bit number is the key's place in this table, not its field: in a table of width, then x,
    // the word x passes 1 although PLACE_X is 0. Two tables read with one seen therefore share bit
    // numbers.
    const int32_t result = value_property_set(property, mValues[key.field], eValueUse(key.use), uint8_t(i), seen,
                                              root, list);
    if (result >= 0) return PLACE_READ_SET;
    // -1 picks the expression's tag, any other negative result the number's.
    const std::string_view tag = result == -1 ? key.text_tag : key.number_tag;
    if (raise && !tag.empty()) reader_fail(tag);
    return PLACE_READ_FAILED;
  }
  return PLACE_READ_OTHER;
}

std::string rPlaceBox::Text(ePlace field) const {
  const rPlaceKey* key = Key(field);
  return key ? value_property_text(std::string(";").append(key->word), mValues[field]) : std::string();
}

std::string rPlaceBox::Text(tPlaceKeys keys) const {
  std::string text;
  // Table order decides the text's order, and an unset field adds nothing.
  for (const rPlaceKey& key : keys)
    if (key.field < cnPlaceCount) text += value_property_text(std::string(";").append(key.word), mValues[key.field]);
  return text;
}
