// The placement box of an element: where it stands, how large it is and how far it is
// turned, each a value (rAValue), with one setter pair for all of them.
//
// An element kind declares the fields its box has in a table of keys: the field, the word
// documents name it by, whether a number given for it is a position (scaled and shifted by
// the root) or a size (scaled only), and the tags its reader raises when setting it fails.
// The kind's reader and writer walk that table, and so can the designer's property pages;
// the kind names no value one by one.
//
//   constexpr rPlaceKey cnImageKeys[] = {{PLACE_X, "x", VALUE_USE_POSITION, "PE76", "PE77"}, ...};
//   rPlaceBox box{cnImageKeys};
//   box.SetNumber(PLACE_X, root, 10);            // a constant position, as the table says
//   box.Set(PLACE_WIDTH, "scdx/2", root, list);  // an expression over the root and the list
//   double width = box.Get(PLACE_WIDTH);
//   line += box.Text();                          // ";x=10;width=\"scdx / 2\"" ...
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_reader.h"

// The fields of a box. What a kind calls them differs: the width is a rectangle's dx, an
// image's width, a circle's radius or an end point's distance from its point; the height
// a rectangle's dy or an ellipse's second radius.
enum ePlace : uint8_t {
  PLACE_X = 0,
  PLACE_Y = 1,
  PLACE_WIDTH = 2,
  PLACE_HEIGHT = 3,
  PLACE_ANGLE = 4,
};
constexpr size_t cnPlaceCount = 5;

// One field of a kind's box as documents keep it.
struct rPlaceKey {
  uint8_t field = PLACE_X;  // ePlace
  std::string_view word;    // the property's name in documents
  uint8_t use = VALUE_USE_POSITION;  // eValueUse: how a number is set
  // The tags the reader raises when the expression's (the number's) setter fails; a key
  // without them lets the reader answer the failure instead.
  std::string_view text_tag;
  std::string_view number_tag;
};
// A kind's table of keys, or a part of it (one form of the box in documents).
using tPlaceKeys = std::span<const rPlaceKey>;

// What reading a property into a box did.
enum ePlaceRead : uint8_t {
  PLACE_READ_OTHER = 0,   // the property is none of the table's
  PLACE_READ_SET = 1,     // its value was set, or it held no text or number and set nothing
  PLACE_READ_FAILED = 2,  // a setter failed, and the reader was not to raise
};

class rPlaceBox {
public:
  explicit rPlaceBox(tPlaceKeys keys) : mKeys(keys) {}

  // The kind's table, in the order documents write the fields.
  tPlaceKeys Keys() const { return mKeys; }
  // The key of a field; null when the kind's box has no such field.
  const rPlaceKey* Key(uint8_t field) const;

  rAValue& Value(ePlace field) { return mValues[field]; }
  const rAValue& Value(ePlace field) const { return mValues[field]; }
  // The field as it reads now (the animation's value while one drives it); 0 while unset.
  double Get(ePlace field) { return mValues[field].Value(); }

  // An expression over the root, parsed against the list; a constant, a position or a size
  // as the field's key says. False for a field the kind does not have and when the value's
  // setter fails (a constant without a root, or a root that cannot tell its scale).
  bool Set(ePlace field, std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetNumber(ePlace field, rSkinObject* root, double number);

  // Every field unset.
  void Clear();
  // Every field's cached expression value dropped, so that the next read evaluates it.
  void Invalidate();
  // Every field's expression parsed again against the list (after a copy or a move).
  void Rebind(rSkinObject* root, const cDrawEntries* list);
  // Deep copies of the source's values; the table and any animations stay.
  void Assign(const rPlaceBox& source);

  // Reads the property when its name is the word of one of the keys (case ignored): a text
  // becomes an expression, a number a constant, and the key's index in the table joins
  // seen as a bit. With raise, a setter that fails raises error 294 with the key's tag
  // (reader_fail); a key without tags, or a read without raise, answers FAILED instead.
  ePlaceRead Read(const rTCProperty* property, rSkinObject* root, const cDrawEntries* list, uint8_t& seen,
                  bool raise = true);
  // The same over another table of this box's fields (another form of the box).
  ePlaceRead Read(tPlaceKeys keys, const rTCProperty* property, rSkinObject* root, const cDrawEntries* list,
                  uint8_t& seen, bool raise = true);

  // ";word=value" of a field as documents write it (value_property_text); empty for a field
  // the kind does not have and for an unset one.
  std::string Text(ePlace field) const;
  // The same of every key of the table (of the kind's own), in its order.
  std::string Text(tPlaceKeys keys) const;
  std::string Text() const { return Text(mKeys); }

private:
  tPlaceKeys mKeys;
  std::array<rAValue, cnPlaceCount> mValues;
};
