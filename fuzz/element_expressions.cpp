// Expressions of element values come from tool documents and from what the user types: any
// text must parse or fail quickly, and what the canonical text of a parsed expression says
// must parse again to itself. Evaluating, copying and re-binding must not crash or hang,
// whatever loops the variables of the list form.
// Seeds reach: cMathsOps::Run
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"

namespace {

class FuzzRoot : public rSkinObject {
public:
  double Width() const override { return 350; }
  double Height() const override { return 200; }
};

class FuzzVariable : public rElementRoutines {
public:
  bool NumericValue(double& result) override {
    result = value.Value();
    return true;
  }
  rAValue value;
};

FuzzRoot gRoot;

rDrawEntry* add(cDrawEntries& list, uint8_t kind, std::string_view name) {
  rDrawEntry* entry = list.AppendEntry();
  entry->kind = kind;
  entry->SetName(name);
  return entry;
}

FuzzVariable* add_variable(cDrawEntries& list, std::string_view name, std::string_view expression) {
  auto* variable = new FuzzVariable;
  add(list, DK_VARIABLE, name)->value.element = variable;
  variable->value.SetExpression(expression, &gRoot, &list);
  return variable;
}

// Variables a, b (which names a), "Width " and x, y naming each other, and a circle c that
// expressions can name but not read.
void fill(cDrawEntries& list) {
  add_variable(list, "a", "12.5");
  add_variable(list, "b", "a*2-scdx");
  add_variable(list, "Width ", "(scdy)");
  FuzzVariable* x = add_variable(list, "x", "y+1");
  add_variable(list, "y", "x/2");
  x->value.Rebind(&gRoot, &list);
  add(list, DK_CIRCLE, "c");
}

// True when every name of the expression found a variable, so that its text keeps them all.
bool names_bound(const cMathsOps& ops) {
  for (const rMathsOperand& item : ops.Items()) {
    if (item.kind == MATHS_NAMED && !item.variable) return false;
    if (item.group && !names_bound(*item.group)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static cDrawEntries* list = [] {
    auto* made = new cDrawEntries(nullptr, '5', ROLE_NONE);
    fill(*made);
    return made;
  }();
  static cDrawEntries* other = [] {
    auto* made = new cDrawEntries(nullptr, '5', ROLE_NONE);
    fill(*made);
    return made;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  rAValue value;
  value.SetExpression(text, &gRoot, list);
  value.Value();
  value.RawValue();
  std::string written;
  value.AsText(written);
  if (!value.valid) {
    if (written != text) std::abort();  // kept as given
    return 0;
  }

  // The canonical text parses again; after at most one round ("0 - 5" becomes "-5") it
  // writes itself.
  rAValue again;
  again.SetExpression(written, &gRoot, list);
  again.Value();
  if (names_bound(*value.expression)) {
    if (!again.valid) std::abort();
    std::string second, third;
    again.AsText(second);
    rAValue stable;
    stable.SetExpression(second, &gRoot, list);
    stable.AsText(third);
    if (!stable.valid || third != second) std::abort();
  }

  rAValue copy;
  copy.Assign(value);
  copy.Rebind(&gRoot, other);
  copy.Invalidate(0);
  copy.Value();
  value.Invalidate(0);
  value.Value();
  return 0;
}
