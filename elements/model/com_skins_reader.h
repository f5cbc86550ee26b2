// The tree reader's shared conventions, for the element readers: how a tag fails, how an
// entry's properties are walked and how a value property reaches its element's setters.
// The walk itself is rSkinObject::ReadTree (com_skins_object.h); the entry head is
// cDrawEntries::AppendFromHead (com_skins.h).
//
// Every fault in a tool document raises error 294 (errRunTime) with a short tag as its
// text ("PE9"); the reader stops at the first, and the root that asked for the read
// catches it, logs it and answers false. The entries appended before the fault stay in the
// list.
#pragma once

#include <cstdint>
#include <string_view>

#include "elements/model/com_skins.h"

// Raises error 294 with the tag as its text.
[[noreturn]] void reader_fail(std::string_view tag);

// The first property of the token whose name it is (declared properties skipped); null
// when none.
const rTCProperty* token_property(const rTCToken* token, std::string_view name);

// How a value property's number reaches its value: as a position (scaled and shifted by
// the root) or as a size, radius, angle or length (scaled only).
enum eValueUse : uint8_t { VALUE_USE_POSITION = 0, VALUE_USE_SIZE = 1 };

// Reads a value property into the value: a text (a reference #name as "#name") becomes an
// expression over the root resolved against the list, a number a constant; the bit joins
// seen before the setter runs. Answers 1 when it was set, 0 for any other value (passed
// over, no bit), -1 when the expression's setter failed and -2 when the number's did.
int32_t value_property_set(const rTCProperty* property, rAValue& value, eValueUse use, uint8_t bit, uint8_t& seen,
                           rSkinObject* root, const cDrawEntries* list);
// The same, raising text_tag (expression) or number_tag (number) when a setter fails.
void reader_value(const rTCProperty* property, rAValue& value, eValueUse use, uint8_t bit, uint8_t& seen,
                  rSkinObject* root, const cDrawEntries* list, std::string_view text_tag,
                  std::string_view number_tag);
