// The variable element: every kind read from a document and written back, references and
// their chains (cycles included), and the faults the reader raises for a variable span.
#include "elements/model/com_skins_variable.h"

#include <gtest/gtest.h>

#include <string>

#include "elements/model/com_skins.h"
#include "framework/core/zef_base_codes.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::body;
using zef_test::line_of;
using zef_test::read_tree;
using zef_test::TestRoot;

// The downcast is unchecked, so the list must hold rDrawEntry objects. Call this only once a read
// has left an entry, because the tests use the result straight away.
rDrawEntry* last_entry(cDrawEntries& list) { return static_cast<rDrawEntry*>(list.Last()); }

// Each row makes two trips: the document is read and its last variable checked, then the line that
// variable writes replaces the last span and is read again. The second trip shows that the reader
// accepts the writer's normalised form, such as scdx / 2 for scdx/2.
TEST(VariableElement, EachKindReadsBackToItsKind) {
  struct Row {
    const char* name;
    std::string document;  // the last span is the variable under test
    // This is what the variable itself holds, whereas Kind() looks through references. When b
    // refers to the text t, b stores VARIABLE_REFERENCE while its Kind() is 2, that of the text.
    uint8_t stored;        // eVariableKind
    uint8_t kind;          // Kind()
    // Kinds without a number expect 0. The geometry row expects 175 because scdx evaluates to 350
    // under the default root.
    double value;
    std::string text;
    std::string line;  // what it writes, without its line end
  } rows[] = {
      {"a bare number is a constant", "~<#a=12>", VARIABLE_VALUE, 1, 12, "", "~<#a=12>"},
      {"a real number", "~<#a=10.5>", VARIABLE_VALUE, 1, 10.5, "", "~<#a=10.5>"},
      {"a quoted number is an expression", "~<#a=\"12\">", VARIABLE_VALUE, 1, 12, "", "~<#a=\"12\">"},
      {"an expression over the geometry", "~<#a=\"scdx/2\">", VARIABLE_VALUE, 1, 175, "", "~<#a=\"scdx / 2\">"},
      {"an expression naming a variable", "~<#a=4>~<#b=\"a*3\">", VARIABLE_VALUE, 1, 12, "", "~<#b=\"a * 3\">"},
      {"fillrule", "~<#r=fillrule>", VARIABLE_FILLRULE, 3, 0, "", "~<#r=fillrule>"},
      {"fillrule in any case", "~<#r=\"FillRule \">", VARIABLE_FILLRULE, 3, 0, "", "~<#r=fillrule>"},
      {"a text", "~<#t:text=\"hello\">", VARIABLE_TEXT, 2, 0, "hello", "~<#t:text=\"hello\">"},
      {"a text with a doubled quote", "~<#t:text=\"say \"\"hi\"\"\">", VARIABLE_TEXT, 2, 0, "say \"hi\"",
       "~<#t:text=\"say \"\"hi\"\"\">"},
      {"a reference to a value", "~<#a=4>~<#b=#a>", VARIABLE_REFERENCE, 1, 4, "", "~<#b=#a>"},
      {"a reference to a reference", "~<#a=4>~<#b=#a>~<#c=#b>", VARIABLE_REFERENCE, 1, 4, "", "~<#c=#b>"},
      {"a reference to a text has its kind, not its text", "~<#t:text=\"x\">~<#b=#t>", VARIABLE_REFERENCE, 2, 0,
       "", "~<#b=#t>"},
      {"a reference to a fill rule", "~<#r=fillrule>~<#b=#r>", VARIABLE_REFERENCE, 3, 0, "", "~<#b=#r>"},
      {"a value of another type leaves it NONE", "~<#a=[1,2]>", VARIABLE_NONE, 0, 0, "", "~<#a=0>"},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    const auto read = read_tree(root, list, body(row.document));
    ASSERT_TRUE(read.answer) << row.name << ": " << read.tag;
    rDrawEntry* entry = last_entry(list);
    ASSERT_EQ(entry->kind, DK_VARIABLE) << row.name;
    rObjVariable* variable = variable_of_entry(entry);
    ASSERT_NE(variable, nullptr) << row.name;
    EXPECT_EQ(variable->StoredKind(), row.stored) << row.name;
    EXPECT_EQ(variable->Kind(), row.kind) << row.name;
    EXPECT_DOUBLE_EQ(variable->Value(), row.value) << row.name;
    EXPECT_EQ(variable->Text(), row.text) << row.name;
    const std::string line = line_of(*entry);
    EXPECT_EQ(line, row.line) << row.name;

    // The line reads back to the same kind and the same line.
    std::string again = row.document;
    // rfind picks the start of the last span and npos cuts to the end, so earlier spans stay. With
    // a=4 followed by b=#a, only b is replaced and a is still there for the reference to find.
    again.replace(again.rfind("~<#"), std::string::npos, line);
    TestRoot root2;
    cDrawEntries list2(nullptr, 1, ROLE_NONE);
    ASSERT_TRUE(read_tree(root2, list2, body(again)).answer) << row.name;
    rObjVariable* reread = variable_of_entry(last_entry(list2));
    ASSERT_NE(reread, nullptr) << row.name;
    // A variable with no value is written as 0, and a bare 0 reads as a constant, so this one row
    // changes kind on the way back.
    const uint8_t expected = row.stored == VARIABLE_NONE ? uint8_t(VARIABLE_VALUE) : row.stored;
    EXPECT_EQ(reread->StoredKind(), expected) << row.name << " (read back)";
    EXPECT_EQ(line_of(*last_entry(list2)), row.stored == VARIABLE_NONE ? "~<#a=0>" : row.line) << row.name;
  }
}

TEST(VariableElement, ReaderRaisesForFailingSetters) {
  struct Row {
    const char* name;
    std::string document;
    const char* tag;
    // Reading stops at the fault, so in the later-variable row a is never added and the count is
    // 1. In the group row the two entries are the group and b; a sits inside the group and is not
    // counted.
    size_t entries;  // the failing variable stays in the list
  } rows[] = {
      {"a reference to a missing name", "~<#b=#missing>", "PE161", 1},
      {"a reference to a line", "~{draw_line <entry;name=l;x1=0;y1=0;x2=1;y2=1>}~<#b=#l>", "PE161", 2},
      {"a reference to a later variable", "~<#b=#a>~<#a=1>", "PE161", 1},
      {"a reference into a group is not found", "~[foreach<group>]~<#a=1>~]~<#b=#a>", "PE161", 2},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    const auto read = read_tree(root, list, body(row.document));
    EXPECT_EQ(read.code, 294) << row.name;
    EXPECT_EQ(read.tag, row.tag) << row.name;
    EXPECT_EQ(size_t(list.Count()), row.entries) << row.name;
    rObjVariable* variable = variable_of_entry(last_entry(list));
    ASSERT_NE(variable, nullptr) << row.name;
    EXPECT_EQ(variable->StoredKind(), VARIABLE_NONE) << row.name;
    // The name it was given survives for the writer.
    EXPECT_EQ(line_of(*last_entry(list)), "~<#b=0>") << row.name;
  }
}

// The chain is built intact first, then only a is retargeted. Since b still refers to a and c to
// b, pointing a at any of the three closes a loop. SetReference accepts this and returns true; it
// is reading that has to end without a value.
TEST(VariableElement, ReferenceCyclesReadZero) {
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  ASSERT_TRUE(read_tree(root, list, body("~<#a=5>~<#b=#a>~<#c=#b>~<#e=\"c+1\">")).answer);
  rObjVariable* a = variable_of_entry(entry_find_by_name(&list, "a"));
  rObjVariable* b = variable_of_entry(entry_find_by_name(&list, "b"));
  rObjVariable* c = variable_of_entry(entry_find_by_name(&list, "c"));
  rObjVariable* e = variable_of_entry(entry_find_by_name(&list, "e"));
  ASSERT_TRUE(a && b && c && e);
  EXPECT_DOUBLE_EQ(c->Value(), 5);
  EXPECT_DOUBLE_EQ(e->Value(), 6);

  struct Row {
    const char* name;
    rObjVariable* variable;
    const char* target;
  } rows[] = {
      {"a variable naming itself", a, "a"},
      {"a loop of two", a, "c"},
      {"a loop of three", a, "b"},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(row.variable->SetReference(row.target, &list)) << row.name;
    for (rObjVariable* on : {a, b, c}) {
      EXPECT_EQ(on->Kind(), 0) << row.name;
      EXPECT_DOUBLE_EQ(on->Value(), 0) << row.name;
      // The returned false tells a missing number apart from a genuine 0, which Value() alone
      // cannot do.
      double value = 1;
      EXPECT_FALSE(on->NumericValue(value)) << row.name;
    }
    // The reset makes e evaluate c+1 against the new chain. The result is 0, not 1: an operand
    // without a number fails the whole expression instead of counting as 0.
    e->ResetExpressions();
    EXPECT_DOUBLE_EQ(e->Value(), 0) << row.name;
  }
  // Breaking the loop gives the values back.
  ASSERT_TRUE(a->SetNumber(&root, 7));
  e->ResetExpressions();
  EXPECT_DOUBLE_EQ(c->Value(), 7);
  EXPECT_DOUBLE_EQ(e->Value(), 8);
}

// Expressions read a variable's value straight from the variable on every evaluation: each
// setter frees the value it replaces, so one read through a kept pointer would read freed
// memory (the sanitizer build catches that) or a kind the variable no longer has.
TEST(VariableElement, ExpressionsReadTheVariableAsItStandsWhenEvaluated) {
  TestRoot root;  // 350 x 350
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  ASSERT_TRUE(read_tree(root, list, body("~<#a=5>~<#r=#a>~<#e=\"a*2+r\">")).answer);
  rObjVariable* a = variable_of_entry(entry_find_by_name(&list, "a"));
  rObjVariable* e = variable_of_entry(entry_find_by_name(&list, "e"));
  ASSERT_TRUE(a && e);
  EXPECT_DOUBLE_EQ(e->Value(), 15);

  using Change = bool (*)(rObjVariable& a, rSkinObject* root, const cDrawEntries* list);
  struct Row {
    const char* change;
    // The setters take different arguments, so one signature carries all they may need. The
    // lambdas must stay without captures to convert to this plain function pointer.
    Change apply;
    // Because r follows a, a*2+r is three times a: 7 gives 21, and scdx/10 is 35 and gives 105.
    // Where a has no number, or its value leads back to itself, the result is 0.
    double e;
  } rows[] = {
      {"another number", [](rObjVariable& v, rSkinObject* r, const cDrawEntries*) { return v.SetNumber(r, 7); },
       21},
      {"an expression",
       [](rObjVariable& v, rSkinObject* r, const cDrawEntries* l) { return v.SetExpression("scdx/10", r, l); }, 105},
      {"a text", [](rObjVariable& v, rSkinObject*, const cDrawEntries*) { return v.SetText("t"); }, 0},
      {"a number again", [](rObjVariable& v, rSkinObject* r, const cDrawEntries*) { return v.SetNumber(r, 2); }, 6},
      {"the fill rule", [](rObjVariable& v, rSkinObject*, const cDrawEntries*) { return v.SetFlag(0); }, 0},
      {"an expression naming e",
       [](rObjVariable& v, rSkinObject* r, const cDrawEntries* l) { return v.SetExpression("e+1", r, l); }, 0},
      {"a reference to itself",
       [](rObjVariable& v, rSkinObject*, const cDrawEntries* l) { return v.SetReference("a", l); }, 0},
      {"a number once more", [](rObjVariable& v, rSkinObject* r, const cDrawEntries*) { return v.SetNumber(r, 1); },
       3},
      {"nothing", [](rObjVariable& v, rSkinObject*, const cDrawEntries*) { return !v.SetNumber(nullptr, 1); }, 0},
  };
  // The rows share one a and run in order, so each setter replaces what the previous row left, for
  // example a text over an expression. Reordering them changes which replacements are exercised.
  for (const Row& row : rows) {
    // The last row negates its result, because SetNumber is expected to fail without a root and
    // leave a with no value.
    ASSERT_TRUE(row.apply(*a, &root, &list)) << row.change;
    a->ResetExpressions();
    e->ResetExpressions();
    EXPECT_DOUBLE_EQ(e->Value(), row.e) << row.change;
  }
}

TEST(VariableElement, SettersReplaceWhatWasThere) {
  // Scale 2 and offset 5 tell the two effects apart: 12 must become 24, and an applied offset
  // would show as another number.
  TestRoot root(350, 350, 2, 5);
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rObjVariable variable;
  // A number is scaled by the root, without the offset of a position.
  ASSERT_TRUE(variable.SetNumber(&root, 12));
  EXPECT_DOUBLE_EQ(variable.Value(), 24);
  EXPECT_FALSE(variable.SetReference("nothing", &list));
  // A failed setter does not keep the old value: the 24 is gone and the variable ends as NONE.
  EXPECT_EQ(variable.StoredKind(), VARIABLE_NONE);
  EXPECT_EQ(variable.StoredValue(), nullptr);
  ASSERT_TRUE(variable.SetText("t"));
  EXPECT_EQ(variable.Kind(), 2);
  EXPECT_DOUBLE_EQ(variable.Value(), 0);
  ASSERT_TRUE(variable.SetFlag(1));
  EXPECT_EQ(variable.Flag(), 1);
  EXPECT_EQ(variable.StoredValue(), nullptr);
  EXPECT_EQ(variable.Text(), "");
  EXPECT_FALSE(variable.SetNumber(nullptr, 3));
  EXPECT_EQ(variable.StoredKind(), VARIABLE_NONE);
}

}  // namespace
