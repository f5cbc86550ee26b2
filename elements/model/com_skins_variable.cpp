// The variable element: setters, the guarded walk along references, the text form and the
// reading of a variable span.
#include "elements/model/com_skins_variable.h"

#include "elements/model/com_skins_reader.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// The kind is tested before the cast, and the cast itself gives null for an entry without an
// element, so callers need only one null test.
rObjVariable* variable_of_entry(const rDrawEntry* entry) {
  if (!entry || entry->kind != DK_VARIABLE) return nullptr;
  return dynamic_cast<rObjVariable*>(entry->Element());
}

// Since the kind stays, each setter must store a new one after calling this. Until then the kind
// may promise a value that is gone, which is why readers test the pointer too.
void rObjVariable::Clear() {
  mValue.reset();
  mReference.reset();
}

// The text must not be a view into this variable's own value, because Clear frees that before the
// text is parsed. The parser's answer is dropped: the kind becomes VALUE whatever the text holds.
bool rObjVariable::SetExpression(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  Clear();
  mValue = std::make_unique<rAValue>();
  mValue->SetExpression(text, root, list);
  mKind = VARIABLE_VALUE;
  return true;
}

bool rObjVariable::SetValue(std::string_view text, rSkinObject* root, const cDrawEntries* list) {
  return SetExpression(text, root, list);
}

// When the root refuses the number, the new value object stays allocated, but kind NONE keeps the
// readers away from it.
bool rObjVariable::SetNumber(rSkinObject* root, double number) {
  Clear();
  mValue = std::make_unique<rAValue>();
  const bool done = mValue->SetSize(root, number);
  mKind = done ? VARIABLE_VALUE : VARIABLE_NONE;
  return done;
}

bool rObjVariable::SetText(std::string_view text) {
  Clear();
  mValue = std::make_unique<rAValue>();
  mValue->SetText(text);
  mKind = VARIABLE_TEXT;
  return true;
}

// A failed lookup keeps the reference object while the kind turns to NONE, so Write then gives
// "=0" and not the name.
bool rObjVariable::SetReference(std::string_view name, const cDrawEntries* list) {
  Clear();
  mReference = std::make_unique<rObjRefByName>();
  mReference->Resolve(name, list);
  const bool done = variable_of_entry(mReference->entry) != nullptr;
  mKind = done ? VARIABLE_REFERENCE : VARIABLE_NONE;
  return done;
}

bool rObjVariable::SetFlag(uint8_t value) {
  Clear();
  mKind = VARIABLE_FILLRULE;
  mFlag = value;
  return true;
}

// For A to B to C with C a value, the first round takes fast to C and slow to B, and the second
// round returns C. For A to B and back to A, fast stands on A after each round; slow reaches B,
// then A, where they meet and the answer is null.
const rObjVariable* rObjVariable::ChainEnd() const {
  // A document or the designer may make references go round; two walkers of different
  // pace meet on such a loop without keeping a list of the variables passed.
  auto step = [](const rObjVariable* variable) -> const rObjVariable* {
    const rObjRefByName* reference = variable->mReference.get();
    return reference ? variable_of_entry(reference->entry) : nullptr;
  };
  const rObjVariable* slow = this;
  const rObjVariable* fast = this;
  for (;;) {
    for (int i = 0; i < 2; ++i) {
      // Testing before each single step stops fast on the end itself, or on null after a step that
      // did not resolve.
      if (!fast || fast->mKind != VARIABLE_REFERENCE) return fast;
      fast = step(fast);
    }
    // Slow only crosses references that fast has already followed, so it cannot become null here
    // and a null fast cannot be taken for a meeting.
    slow = step(slow);
    if (fast == slow) return nullptr;
  }
}

// These answers are not the stored codes: FILLRULE is stored as 4 and answered as 3. The default
// branch serves NONE, as a chain never ends in a reference.
uint8_t rObjVariable::Kind() const {
  const rObjVariable* end = ChainEnd();
  if (!end) return 0;
  switch (end->mKind) {
    case VARIABLE_VALUE:
      return 1;
    case VARIABLE_TEXT:
      return 2;
    case VARIABLE_FILLRULE:
      return 3;
    default:
      return 0;
  }
}

// The chain is walked again on each call, so a change to a variable further along shows at once.
double rObjVariable::Value() const {
  const rObjVariable* end = ChainEnd();
  if (!end || end->mKind != VARIABLE_VALUE || !end->mValue) return 0;
  return end->mValue->Value();
}

// Unlike Kind and Value this does not follow references: for a reference to a text, Kind gives 2
// while this gives an empty string.
std::string rObjVariable::Text() const {
  return mKind == VARIABLE_TEXT && mValue ? mValue->Text() : std::string();
}

// Only the variable's own kind counts, so StoreCurrent refuses a reference and cannot write
// through it into its target.
bool rObjVariable::HoldsConstant() const {
  return mKind == VARIABLE_VALUE && mValue && mValue->kind == VALUE_CONSTANT;
}

bool rObjVariable::StoreCurrent(double number) {
  if (!HoldsConstant()) return false;
  mValue->current = number;
  return true;
}

// A reference keeps its own flag untouched; the captured rule lies in the variable that ChainEnd
// gives.
void rObjVariable::Capture(const cRendererSurface& surface) {
  if (mKind == VARIABLE_FILLRULE) mFlag = surface.IsEvenOdd() ? 1 : 0;
}

void rObjVariable::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  std::string text(indentation);
  text += "~<#";
  text += entry.name;
  switch (mKind) {
    case VARIABLE_VALUE:
      if (mValue) text += value_property_text("", *mValue);
      break;
    case VARIABLE_TEXT:
      text += ":text=";
      text += zodizero_quoted(mValue ? mValue->Text() : std::string());
      break;
    case VARIABLE_REFERENCE:
      text += "=#";
      // The entry's present name comes before the name the reference was set with, so a renamed
      // target is written under its new name.
      if (mReference) text += mReference->entry ? mReference->entry->name : mReference->name;
      break;
    case VARIABLE_FILLRULE:
      // The captured flag is not written. Reading the word back starts the flag at 0 until the
      // next Capture.
      text += "=fillrule";
      break;
    default:
      // A variable without a kind is written as zero and therefore reads back as a constant.
      text += "=0";
      break;
  }
  text += ">";
  flow.WriteLine(text);
}

bool rObjVariable::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjVariable::ResetExpressions() {
  if (mKind == VARIABLE_VALUE && mValue) mValue->Invalidate(0);
}

void rObjVariable::Reparse(rSkinObject* root, const cDrawEntries* list) {
  if (mKind == VARIABLE_VALUE && mValue) mValue->Rebind(root, list);
}

// On false the caller's number is left untouched.
bool rObjVariable::NumericValue(double& value) {
  if (Kind() != 1) return false;
  value = Value();
  return true;
}

void variable_read_property(rObjVariable& variable, const rTCProperty* property, rSkinObject* root,
                            const cDrawEntries* list) {
  double number = 0;
  std::string text;
  // Numbers are tried first, then references, and plain text last. What fits none of these falls
  // through without a fault.
  if (tblocks_property_float(property, number)) {
    if (!variable.SetNumber(root, number)) reader_fail("PE158");
  } else if (property->value.kind == TCV_REFERENCE) {
    // A reference is a variable of its own kind, not an expression of the text "#name"
    // (which could not parse): it keeps its kind through a save.
    if (!tblocks_property_reference(property, text) || !variable.SetReference(text, list)) reader_fail("PE161");
  } else if (tblocks_property_text(property, text)) {
    if (upper_trimmed(text) == "FILLRULE") {
      if (!variable.SetFlag(0)) reader_fail("PE159");
    } else if (property->type && upper_trimmed(property->type->name) == "TEXT") {
      if (!variable.SetText(text)) reader_fail("PE160b");
    } else if (!variable.SetExpression(text, root, list)) {
      reader_fail("PE160");
    }
  }
}
