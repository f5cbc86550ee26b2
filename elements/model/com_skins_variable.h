// The variable element (draw entries of kind 39): a named value of a document that
// expressions of other elements read, conditions test and digits take their settings from.
// It draws nothing and is written as a declared property span:
//
//   ~<#size=12>                 a value (a constant; an expression is written quoted)
//   ~<#label:text="say ""hi""">  a text
//   ~<#width=#size>              a reference to another variable
//   ~<#rule=fillrule>            the fill rule in force where the walk last passed
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"

class cRendererSurface;
struct rTCProperty;

enum eVariableKind : uint8_t {
  VARIABLE_NONE = 0,
  VARIABLE_VALUE = 1,
  VARIABLE_TEXT = 2,
  VARIABLE_REFERENCE = 3,
  VARIABLE_FILLRULE = 4,
};

class rObjVariable : public rElementRoutines {
public:
  rObjVariable() = default;

  // Frees the value and the reference; the kind stays.
  void Clear();
  // An expression over the root parsed against the list: VALUE, always true. SetValue is the
  // same (the designer's page calls it).
  bool SetExpression(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  bool SetValue(std::string_view text, rSkinObject* root, const cDrawEntries* list);
  // A constant of the number scaled by the root (no offset): VALUE, or NONE when the root
  // cannot be asked.
  bool SetNumber(rSkinObject* root, double number);
  bool SetZero(rSkinObject* root) { return SetNumber(root, 0); }
  bool SetText(std::string_view text);
  // Resolves the name in the list: REFERENCE and true when it names a variable entry with
  // its element, else NONE and false.
  bool SetReference(std::string_view name, const cDrawEntries* list);
  bool SetFlag(uint8_t value);
  bool SetFillRule() { return SetFlag(0); }

  uint8_t StoredKind() const { return mKind; }
  uint8_t Flag() const { return mFlag; }
  const rAValue* StoredValue() const { return mValue.get(); }
  const rObjRefByName* StoredReference() const { return mReference.get(); }

  // VALUE 1, TEXT 2, FILLRULE 3, NONE 0; a reference gives the kind of the variable its
  // chain ends in, 0 when a step no longer resolves or the chain comes round to itself.
  uint8_t Kind() const;
  // VALUE: its value; a reference whose chain ends in a value: that value; else 0.
  double Value() const;
  // TEXT: its text; everything else (a reference too) empty.
  std::string Text() const;
  // Where a chain of references ends: the first variable on it that is no reference; null
  // when a step does not resolve to a variable or the chain returns to a variable on it.
  const rObjVariable* ChainEnd() const;
  // True for a VALUE variable whose value is a constant (not an expression): the kind an
  // end point can store into.
  bool HoldsConstant() const;
  // Makes the number the constant's current value; false unless HoldsConstant.
  bool StoreCurrent(double number);
  // At the walk's pass: a fill-rule variable takes the surface's rule (1 even-odd).
  void Capture(const cRendererSurface& surface);

  void Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const override;
  // The tree reader builds variables itself: false.
  bool Read(const rTCToken*& cursor, rSkinObject* root, rDrawEntry& entry, cDrawEntries* list) override;
  void ResetExpressions() override;
  void Reparse(rSkinObject* root, const cDrawEntries* list) override;
  // True with the value for a variable whose chain ends in a value.
  bool NumericValue(double& value) override;
  // The value NumericValue reads for a VALUE variable that holds one; null for every other
  // kind (a reference among them), which only NumericValue answers. Expressions read their
  // variables through it on every evaluation, so it is never kept.
  rAValue* NumericSlot() const { return mKind == VARIABLE_VALUE ? mValue.get() : nullptr; }

private:
  uint8_t mKind = VARIABLE_NONE;
  uint8_t mFlag = 0;
  std::unique_ptr<rAValue> mValue;
  std::unique_ptr<rObjRefByName> mReference;
};

// The variable element of an entry, or null.
rObjVariable* variable_of_entry(const rDrawEntry* entry);

// Reads a variable span's declared property (~<#name=...>) into the variable: a number is
// a constant, fillrule the fill-rule flag, a text cast (:text=) a text, a reference #name a
// reference, any other text an expression. Raises "PE158", "PE159", "PE160b", "PE161" or
// "PE160" when the setter fails; any other value leaves the variable as it was.
void variable_read_property(rObjVariable& variable, const rTCProperty* property, rSkinObject* root,
                            const cDrawEntries* list);
