// Element values, references by name, and how both are read from and written into tool
// documents.
#include <cstdlib>
#include <exception>

#include "elements/kinds/com_skins_animation.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// ---- rAValue ----

bool rAValue::SetExpression(std::string_view source, rSkinObject* root, const cDrawEntries* list) {
  expression = std::make_unique<cMathsOps>(root);
  kind = VALUE_EXPRESSION;
  const bool parsed = expression->Parse(source, list);
  valid = parsed ? 1 : 0;
  if (parsed)
    text.clear();
  else
    text.assign(source);
  return true;
}

namespace {

// number * scale + offset as the root gives them; false without a root or when asking it
// fails.
bool scaled(rSkinObject* root, double number, bool with_offset, double& result) {
  if (!root) return false;
  try {
    result = number * root->ValueScale() + (with_offset ? root->ValueOffset() : 0);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool rAValue::SetConstant(rSkinObject* root, double number) {
  double result = 0;
  if (!scaled(root, number, true, result)) return false;
  expression.reset();
  text.clear();
  kind = VALUE_CONSTANT;
  given = number;
  current = result;
  valid = 1;
  return true;
}

bool rAValue::SetSize(rSkinObject* root, double number) {
  double result = 0;
  if (!scaled(root, number, false, result)) return false;
  expression.reset();
  text.clear();
  kind = VALUE_CONSTANT;
  given = number;
  current = result;
  valid = 1;
  return true;
}

bool rAValue::SetText(std::string_view source) {
  expression.reset();
  kind = VALUE_TEXT;
  valid = 1;
  text.assign(source);
  return true;
}

namespace {

// A constant as documents write it, so that it reads back as the same number: at most 4
// decimals, no sign on zero (a lone "-" would be written for -0), and a whole number
// beyond 32 bits with ".0" after it, as documents read bare whole numbers as 32-bit
// integers (and as 0 beyond them).
std::string constant_text(double number) {
  std::string text = float_to_text(4, NUM_CHOOSE_DECIMALS, 0, number == 0 ? 0.0 : number);
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return text;
  if (text == "-") return "0";
  const double whole = std::strtod(text.c_str(), nullptr);
  if (whole > 2147483647.0 || whole < -2147483648.0) text += ".0";
  return text;
}

}  // namespace

bool rAValue::AsText(std::string& out) const {
  switch (kind) {
    case VALUE_CONSTANT:
      out = constant_text(given);
      return true;
    case VALUE_EXPRESSION:
      if (valid && expression)
        out = expression->Format();
      else
        out = text;
      return false;
    default:
      out.clear();
      return true;
  }
}

bool rAValue::DocumentText(std::string& out) const {
  if (kind == VALUE_EXPRESSION && valid && expression) {
    out = expression->DocumentText();
    return false;
  }
  return AsText(out);
}

double rAValue::DrivenOrComputedValue() {
  if (animated && animation) return animation->Current();
  if (kind == VALUE_CONSTANT) return current;
  if (kind == VALUE_EXPRESSION && expression) return expression->Value();
  return 0;
}

double rAValue::RawValue() {
  if (kind == VALUE_CONSTANT) return current;
  if (kind == VALUE_EXPRESSION && expression) return expression->RawValue();
  return 0;
}

void rAValue::Rebind(rSkinObject* root, const cDrawEntries* list) {
  if (kind != VALUE_EXPRESSION) return;
  std::string source;
  if (!AsText(source)) SetExpression(source, root, list);
}

void rAValue::Assign(const rAValue& source) {
  if (&source == this) return;
  kind = source.kind;
  if (source.expression) {
    auto copy = std::make_unique<cMathsOps>(source.expression->Root());
    copy->Assign(*source.expression);
    expression = std::move(copy);
  } else {
    expression.reset();
  }
  given = source.given;
  current = source.current;
  valid = source.valid;
  text = source.text;
}

// ---- rObjRefByName ----

bool rObjRefByName::Resolve(std::string_view wanted, const cDrawEntries* list) {
  entry = entry_find_by_name(list, wanted);
  if (!entry) name.assign(wanted);
  return entry != nullptr;
}

rDrawEntry* rObjRefByName::Target() const {
  // Gradient commands refer on to other entries; a document may make them go round in a
  // loop, which the two walkers of different pace find without keeping a list.
  auto follows = [](const rDrawEntry* e) { return draw_kind_is_reference(e->kind); };
  auto step = [](const rDrawEntry* e) -> rDrawEntry* {
    const rObjRefByName* reference = e->value.reference;
    return reference ? reference->entry : nullptr;
  };
  const rDrawEntry* slow = entry;
  rDrawEntry* fast = entry;
  for (;;) {
    for (int i = 0; i < 2; ++i) {
      if (!fast || !follows(fast)) return fast;
      fast = step(fast);
    }
    slow = step(slow);
    if (fast == slow) return nullptr;
  }
}

uint8_t rObjRefByName::Kind() const { return entry ? entry->kind : uint8_t(DK_NONE); }

std::string_view rObjRefByName::CurrentName() const { return entry ? std::string_view(entry->name) : name; }

void reference_write(cWriteFlow& flow, const rObjRefByName& reference) {
  flow.WriteText(zodizero_quoted(reference.CurrentName()));
}

void reference_property_write(cWriteFlow& flow, const rObjRefByName& reference, std::string_view property,
                              std::string_view indentation, bool shown) {
  std::string line(indentation);
  line += "~<";
  line += property;
  line += '=';
  line += zodizero_quoted(reference.CurrentName());
  if (!shown) line += ";show=" + bool_to_text(false, BOOL_YES_NO);
  line += '>';
  flow.WriteLine(line);
}

// ---- value properties ----

int32_t value_property_read(const rTCProperty* property, std::string& text, double& number, uint8_t bit,
                            uint8_t& seen) {
  int32_t result = 0;
  if (tblocks_property_text(property, text))
    result = 1;
  else if (tblocks_property_float(property, number))
    result = 2;
  if (result != 0 && bit < 8) seen = static_cast<uint8_t>(seen | 1u << bit);
  return result;
}

std::string value_property_text(std::string_view property, const rAValue& value) {
  std::string text;
  const bool constant = value.DocumentText(text);
  // An expression left empty is written too: without it the entry would lack a property it
  // was read with, and might no longer read at all.
  if (text.empty() && value.kind != VALUE_EXPRESSION) return text;
  std::string out(property);
  out += '=';
  out += constant ? text : zodizero_quoted(text);
  return out;
}

std::string property_list_text(std::string_view items) {
  if (!items.empty() && items.front() == ';') items.remove_prefix(1);
  std::string out("<");
  out += items;
  out += '>';
  return out;
}

void value_property_write(cWriteFlow& flow, std::string_view property, const rAValue& value) {
  const std::string text = value_property_text(property, value);
  if (!text.empty()) flow.WriteText(text);
}

void entry_head_write(cWriteFlow& flow, const rDrawEntry& entry) {
  std::string head = "entry";
  if (!entry.name.empty()) head += ";name=" + zodizero_quoted(entry.name);
  if (entry.role != ROLE_NONE) {
    head += ";type=";
    head += role_to_keyword(entry.role);
  }
  // An element the user hid stays hidden when the whole tree is written (the reader reads it).
  if (!entry.show) head += ";show=" + bool_to_text(false, BOOL_YES_NO);
  flow.WriteText(head);
}
