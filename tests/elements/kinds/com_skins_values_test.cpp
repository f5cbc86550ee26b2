// Element values and their expressions, references by name, and the value and head writers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::add_element;
using zef_test::add_entry;
using zef_test::add_reference;
using zef_test::add_variable;
using zef_test::ParsedProperty;
using zef_test::TestRoot;
using zef_test::write_text;

// An expression value parsed in the list: its text form and its value.
struct Parsed {
  bool valid;
  std::string text;
  double value;
};

Parsed parse(std::string_view source, rSkinObject* root, const cDrawEntries* list) {
  rAValue value;
  EXPECT_TRUE(value.SetExpression(source, root, list));
  std::string text;
  EXPECT_FALSE(value.AsText(text));
  return {value.valid == 1, text, value.Value()};
}

// A list with the numeric variables a = 3 and b = 4, and a circle c.
class Expressions : public ::testing::Test {
protected:
  Expressions() {
    add_variable(list, "a", &root, "3");
    add_variable(list, "b", &root, "4");
    add_element(list, DK_CIRCLE, "c");
  }
  TestRoot root;  // 350 x 350
  cDrawEntries list{nullptr, '5', ROLE_NONE};
};

TEST_F(Expressions, EvaluateFromLeftToRightAndFormatCanonically) {
  struct Row {
    const char* source;
    const char* text;
    double value;
  } rows[] = {
      {"2+3*4", "2 + 3 * 4", 20},
      {"2*(3+4)", "2 * (3 + 4)", 14},
      {"scdx/2", "scdx / 2", 175},
      {"scdx - scdy / 2", "scdx - scdy / 2", 0},
      {"1+", "1 + ", 1},
      {"-5", "-5", -5},
      {"0-5", "-5", -5},
      {"-(1+2)*2", "-(1 + 2) * 2", -6},
      {"a*(b+2)", "a * (b + 2)", 18},
      {"10-5/2", "10 - 5 / 2", 2.5},
      {"1.25+0.00001", "1.25 + 0", 1.25001},
      {"((2))", "((2))", 2},
      {"  a  +  b ", "a + b", 7},
      {"scfx+scfy+blen", "scfx + scfy + blen", 1},
      {"1/0", "1 / 0", 0},
      {"4/(a-3)", "4 / (a - 3)", 0},
      {"c+1", " + 1", 0},
      {"1+c", "1 + ", 0},
      // Runs of numbers before a name, groups of numbers only, and names inside groups.
      {"2*3+a", "2 * 3 + a", 9},
      {"1+2+(a*2)+3", "1 + 2 + (a * 2) + 3", 12},
      {"a+(1+2)*b", "a + (1 + 2) * b", 24},
      {"(1+(a*(2-1)))*2", "(1 + (a * (2 - 1))) * 2", 8},
      {"((((a))))-1", "((((a)))) - 1", 2},
      {"1/0+a", "1 / 0 + a", 0},
      {"a+(2/0)", "a + (2 / 0)", 0},
      {"a*(b-4)/(0)", "a * (b - 4) / (0)", 0},
  };
  for (const Row& row : rows) {
    const Parsed parsed = parse(row.source, &root, &list);
    EXPECT_TRUE(parsed.valid) << row.source;
    EXPECT_EQ(parsed.text, row.text) << row.source;
    EXPECT_DOUBLE_EQ(parsed.value, row.value) << row.source;
  }
}

// The canonical text drops a name whose entry holds no variable, which would leave "c"
// with nothing to write and turn "1+c" (which reads 0) into "1 + " (which reads 1). A
// document keeps the name, so the expression reads back as it was.
TEST_F(Expressions, DocumentsKeepNamesOfEntriesThatHoldNoVariable) {
  struct Row {
    const char* source;
    const char* written;
  } rows[] = {
      {"c", "x=\"c\""},
      {"1+c", "x=\"1 + c\""},
      {"c*(2+a)/(c)", "x=\"c * (2 + a) / (c)\""},
      {"a+b", "x=\"a + b\""},
  };
  for (const Row& row : rows) {
    rAValue value;
    value.SetExpression(row.source, &root, &list);
    const std::string written = value_property_text("x", value);
    EXPECT_EQ(written, row.written) << row.source;
    zef_test::ParsedProperty property("~<" + written + ">");
    std::string text;
    ASSERT_TRUE(tblocks_property_text(property.Get(), text));
    rAValue again;
    again.SetExpression(text, &root, &list);
    EXPECT_TRUE(again.valid) << row.source;
    EXPECT_EQ(value_property_text("x", again), written) << row.source;
    EXPECT_EQ(again.Value(), value.Value()) << row.source;
  }
}

TEST_F(Expressions, TextsThatDoNotParseAreKeptAsWrittenAndReadZero) {
  const char* const sources[] = {
      "", "   ", "2*-3", "X+1", "(1+2", "()", "1+(", "--1", "2 3x", "1)", "a(2)", "(1)2", "d+1", "1;2", "1e5", "a b",
  };
  for (const char* source : sources) {
    const Parsed parsed = parse(source, &root, &list);
    EXPECT_FALSE(parsed.valid) << source;
    EXPECT_EQ(parsed.text, source);
    EXPECT_EQ(parsed.value, 0) << source;
  }
  // Blanks go before parsing: "a b" names ab, which a list with ab finds.
  add_variable(list, "ab", &root, "5");
  EXPECT_EQ(parse("a b", &root, &list).value, 5);
  EXPECT_EQ(parse("a b", &root, &list).text, "ab");
}

TEST_F(Expressions, WithoutAListOnlyTheGeometryNamesResolve) {
  EXPECT_EQ(parse("scdy-10", &root, nullptr).value, 340);
  EXPECT_FALSE(parse("a+1", &root, nullptr).valid);
  // Without a root the geometry cannot be asked: the value fails and reads 0.
  EXPECT_EQ(parse("scdx+1", nullptr, nullptr).value, 0);
  EXPECT_EQ(parse("2+1", nullptr, nullptr).value, 3);
}

TEST_F(Expressions, GroupsNestUpToTheBound) {
  auto nested = [](int depth) { return std::string(size_t(depth), '(') + "1+2" + std::string(size_t(depth), ')'); };
  const Parsed deepest = parse(nested(cMathsOps::cnMaxNesting), &root, &list);
  EXPECT_TRUE(deepest.valid);
  EXPECT_EQ(deepest.value, 3);
  const std::string deeper = nested(cMathsOps::cnMaxNesting + 1);
  const Parsed refused = parse(deeper, &root, &list);
  EXPECT_FALSE(refused.valid);
  EXPECT_EQ(refused.text, deeper);
  EXPECT_FALSE(parse("(((1)+(" + nested(cMathsOps::cnMaxNesting) + ")))", &root, &list).valid);
}

TEST_F(Expressions, NamesKeepTheirWrittenSpellingSoTheTextParsesAgain) {
  add_variable(list, "Width ", &root, "20");
  const Parsed parsed = parse("width*2", &root, &list);
  EXPECT_EQ(parsed.text, "width * 2");
  EXPECT_EQ(parsed.value, 40);
  EXPECT_EQ(parse(parsed.text, &root, &list).value, 40);
}

TEST_F(Expressions, NamesResolveAgainstTheListAsItStandsUntilParsedAgain) {
  rAValue value;
  value.SetExpression("later*2", &root, &list);
  EXPECT_EQ(value.valid, 0);
  EXPECT_EQ(value.Value(), 0);
  add_variable(list, "later", &root, "21");
  value.Rebind(&root, &list);
  EXPECT_EQ(value.valid, 1);
  EXPECT_EQ(value.Value(), 42);
}

TEST_F(Expressions, ValuesStayCachedUntilInvalidated) {
  auto* a = static_cast<zef_test::TestVariable*>(list.FirstEntry()->value.element);
  rAValue value;
  value.SetExpression("a+1", &root, &list);
  EXPECT_EQ(value.Value(), 4);
  a->value.SetExpression("10", &root, &list);
  EXPECT_EQ(value.Value(), 4);
  value.Invalidate(0);
  EXPECT_EQ(value.Value(), 11);
}

TEST_F(Expressions, RebindPointsACopiedExpressionIntoTheNewList) {
  rAValue value;
  value.SetExpression("a*10", &root, &list);
  rAValue copy;
  copy.Assign(value);
  EXPECT_EQ(copy.Value(), 30);

  cDrawEntries other(nullptr, '5', ROLE_NONE);
  add_variable(other, "A", &root, "7");
  copy.Rebind(&root, &other);
  copy.Invalidate(0);
  EXPECT_EQ(copy.Value(), 70);
  std::string text;
  copy.AsText(text);
  EXPECT_EQ(text, "a * 10");
  // The source still reads its own list.
  value.Invalidate(0);
  EXPECT_EQ(value.Value(), 30);
}

TEST_F(Expressions, LoopsAndLongChainsOfVariablesEndInsteadOfRunningTheStackOut) {
  // x and y name each other once both are parsed again against the whole list.
  auto* x = add_variable(list, "x", &root, "y+1");
  auto* y = add_variable(list, "y", &root, "x+1");
  x->value.Rebind(&root, &list);
  EXPECT_EQ(x->value.valid, 1);
  EXPECT_EQ(x->value.Value(), 0);
  EXPECT_EQ(y->value.Value(), 0);
  // The loop broken, both read again.
  y->value.SetExpression("5", &root, &list);
  EXPECT_EQ(x->value.Value(), 6);

  cDrawEntries chain(nullptr, '5', ROLE_NONE);
  zef_test::TestVariable* last = add_variable(chain, "v0", &root, "1");
  const int length = cMathsOps::cnMaxEvaluationDepth * 4;
  for (int i = 1; i < length; ++i)
    last = add_variable(chain, "v" + std::to_string(i), &root, "v" + std::to_string(i - 1) + "+1");
  EXPECT_EQ(last->value.Value(), 0);
  // Read from the front, each step is cached and the chain gets its value.
  for (rDrawEntry* entry = chain.FirstEntry(); entry; entry = entry->Next())
    static_cast<zef_test::TestVariable*>(entry->value.element)->value.Value();
  last->value.Invalidate(0);
  EXPECT_EQ(last->value.Value(), length);
}

// A chain v0 = 1, v1 = v0+1, ... read from its far end nests one computation per link:
// the bound lets exactly cnMaxEvaluationDepth of them run.
TEST_F(Expressions, ChainsEvaluateUpToTheDepthBound) {
  struct Row {
    int length;
    double value;
  } rows[] = {
      {2, 2},
      {cMathsOps::cnMaxEvaluationDepth - 1, cMathsOps::cnMaxEvaluationDepth - 1},
      {cMathsOps::cnMaxEvaluationDepth, cMathsOps::cnMaxEvaluationDepth},
      {cMathsOps::cnMaxEvaluationDepth + 1, 0},
  };
  for (const Row& row : rows) {
    cDrawEntries chain(nullptr, '5', ROLE_NONE);
    zef_test::TestVariable* last = add_variable(chain, "v0", &root, "1");
    for (int i = 1; i < row.length; ++i)
      last = add_variable(chain, "v" + std::to_string(i), &root, "v" + std::to_string(i - 1) + "+1");
    EXPECT_EQ(last->value.Value(), row.value) << row.length;
    // A failed chain caches nothing, so the next read from the far end fails again.
    last->value.Invalidate(0);
    EXPECT_EQ(last->value.Value(), row.value) << row.length;
  }
}

// A link with nothing to compute (a text that did not parse) reads 0 wherever it stands in a
// chain: it is not a computation, so it does not count against the depth bound; the link
// that names it does.
TEST_F(Expressions, ALinkWithNothingToComputeIsNotCountedAgainstTheDepthBound) {
  constexpr int cnBound = cMathsOps::cnMaxEvaluationDepth;
  struct Row {
    int length;
    double value;
  } rows[] = {
      {2, 1},
      {cnBound, cnBound - 1},
      {cnBound + 1, cnBound},  // the text read from depth cnBound
      {cnBound + 2, 0},        // the link that names it computed at depth cnBound
  };
  for (const Row& row : rows) {
    cDrawEntries chain(nullptr, '5', ROLE_NONE);
    zef_test::TestVariable* last = add_variable(chain, "v0", &root, "(");
    ASSERT_EQ(last->value.valid, 0);
    for (int i = 1; i < row.length; ++i)
      last = add_variable(chain, "v" + std::to_string(i), &root, "v" + std::to_string(i - 1) + "+1");
    for (int read = 0; read < 2; ++read) {
      for (rDrawEntry* entry = chain.FirstEntry(); entry; entry = entry->Next())
        static_cast<zef_test::TestVariable*>(entry->value.element)->value.Invalidate(0);
      EXPECT_EQ(last->value.Value(), row.value) << row.length << " read " << read;
    }
  }
}

// A loop of variables fails every computation under way when it is met, and none after
// them: a table of loops met at once, through groups, after other names and inside a chain
// fails on every read, the rows that meet none compute, and after each read a chain as
// deep as the bound evaluates (the thread's depth and abort are as they were).
TEST_F(Expressions, LoopsFailTheComputationsUnderWayAndNoneAfterThem) {
  // Each text parsed once every name is in the list.
  const struct {
    const char* name;
    const char* text;
  } variables[] = {{"s", "a+s"}, {"x", "y*2"}, {"y", "(x+1)/a"}, {"via", "b-(1+x)"}, {"ok", "a*b"}};
  std::vector<zef_test::TestVariable*> added;
  for (const auto& variable : variables) added.push_back(add_variable(list, variable.name, &root, "0"));
  for (size_t i = 0; i < added.size(); ++i) added[i]->value.SetExpression(variables[i].text, &root, &list);
  cDrawEntries chain(nullptr, '5', ROLE_NONE);
  zef_test::TestVariable* last = add_variable(chain, "v0", &root, "1");
  for (int i = 1; i < cMathsOps::cnMaxEvaluationDepth; ++i)
    last = add_variable(chain, "v" + std::to_string(i), &root, "v" + std::to_string(i - 1) + "+1");

  const struct Row {
    const char* source;
    bool computes;
    double value;
  } rows[] = {
      {"s", false, 0},         {"x", false, 0},      {"y", false, 0},         {"ok+x", false, 0},
      {"(ok*(2+y))", false, 0}, {"via", false, 0},   {"1/(a-3)+x", false, 0}, {"ok-1", true, 11},
      {"ok/(b-4)", false, 0},  {"a*(ok/2)", true, 18},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    rAValue value;
    value.SetExpression(row.source, &root, &list);
    ASSERT_TRUE(value.valid);
    for (int read = 0; read < 3; ++read) {
      value.Invalidate(0);
      EXPECT_EQ(value.Value(), row.value) << "read " << read;
      EXPECT_EQ(value.expression->Evaluated(), row.computes) << "read " << read;
      value.Invalidate(0);
      EXPECT_EQ(value.RawValue(), row.value) << "read " << read;
      for (rDrawEntry* entry = chain.FirstEntry(); entry; entry = entry->Next())
        static_cast<zef_test::TestVariable*>(entry->value.element)->value.Invalidate(0);
      EXPECT_EQ(last->value.Value(), cMathsOps::cnMaxEvaluationDepth) << "read " << read;
    }
  }
}

// ---- evaluation against a walk of the parsed items ----

// What an expression means, read off its parsed items alone: strictly left to right, a
// group by recursion, each name through its element's NumericValue and the geometry names
// through the root. False where the evaluation must fail (a division by zero, a name that
// holds no number, no root). The evaluator compiles the items and combines numbers before
// reading; it must give these results to the bit.
bool walk_items(const cMathsOps& ops, const rSkinObject* root, double& result) {
  double accumulator = 0;
  uint8_t op = MATHS_NO_OP;
  bool first = true;
  for (const rMathsOperand& item : ops.Items()) {
    double value = 0;
    switch (item.kind) {
      case MATHS_NUMBER: value = item.number; break;
      case MATHS_NAMED:
        if (!item.variable || !item.variable->NumericValue(value)) return false;
        break;
      case MATHS_GROUP:
        if (!item.group || !walk_items(*item.group, root, value)) return false;
        break;
      default: {
        if (!root) return false;
        const double geometry[] = {root->ScaleX(), root->ScaleY(), root->Width(), root->Height(), root->ValueScale()};
        value = geometry[item.kind - MATHS_SCFX];
        break;
      }
    }
    if (first) {
      accumulator = value;
    } else if (op == MATHS_ADD) {
      accumulator += value;
    } else if (op == MATHS_SUB) {
      accumulator -= value;
    } else if (op == MATHS_MUL) {
      accumulator *= value;
    } else if (op == MATHS_DIV) {
      if (value == 0) return false;
      accumulator /= value;
    }
    first = false;
    op = item.op;
  }
  result = accumulator;
  return !ops.Items().empty();
}

uint64_t bits_of(double number) { return std::bit_cast<uint64_t>(number); }

// A root with every geometry name its own number, and an offset for the values.
class GeometryRoot : public TestRoot {
public:
  GeometryRoot() : TestRoot(350, 250, 2, 0.375) {}
  double ScaleX() const override { return 1.5; }
  double ScaleY() const override { return 0.3; }
};

// The same geometry on a root that keeps rSkinObject's own ValueOffset (0), as the tool
// roots do: expressions take that offset without asking the root.
class NeutralOffsetRoot : public rSkinObject {
public:
  double ScaleX() const override { return 1.5; }
  double ScaleY() const override { return 0.3; }
  double Width() const override { return 350; }
  double Height() const override { return 250; }
  double ValueScale() const override { return 2; }
};

// Variables of every kind an expression reads: a stand-in element (a), the variable
// element's constant (k, 0.1 scaled by 2), expression (e), reference (r), text (t), the
// infinities and NaN (inf, nan), a negative zero (nz), and a circle (c) that holds none.
class ExpressionsAgainstItems : public ::testing::Test {
protected:
  ExpressionsAgainstItems() {
    add_variable(list, "a", &root, "3");
    add_number(list, "k", 0.1);
    add_number(list, "inf", std::numeric_limits<double>::infinity());
    add_number(list, "nan", std::numeric_limits<double>::quiet_NaN());
    add_number(list, "nz", -0.0);
    add_object(list, "e")->SetExpression("scdx/3+k", &root, &list);
    add_object(list, "r")->SetReference("k", &list);
    zef_test::add_text_variable(list, "t", "text");
    add_element(list, DK_CIRCLE, "c");
  }
  static rObjVariable* add_object(cDrawEntries& to, std::string_view name) {
    auto* variable = new rObjVariable;
    add_entry(to, DK_VARIABLE, name)->value.element = variable;
    return variable;
  }
  void add_number(cDrawEntries& to, std::string_view name, double number) {
    EXPECT_TRUE(add_object(to, name)->SetNumber(&root, number));
  }
  GeometryRoot root;
  NeutralOffsetRoot neutral;
  cDrawEntries list{nullptr, '5', ROLE_NONE};
};

TEST_F(ExpressionsAgainstItems, EveryResultAndFailureIsTheWalksToTheBit) {
  const std::string huge = "1" + std::string(300, '0');
  // 2 to the power of -1070, a subnormal number whose reciprocal is beyond the largest.
  std::string tiny = "(1";
  for (int i = 0; i < 10; ++i) tiny += "/1267650600228229401496703205376";
  tiny += "/1180591620717411303424)";
  const std::string sources[] = {
      // numbers alone, which are combined before reading
      "0.1+0.2+0.3", "0.1*3/7-1", "1/3*3", "-0.1-0.2", "-(0.1+0.2)*3", "0.7/(0.1+0.2)", "((0.1))+((0.2))",
      "(0.1+(0.2+(0.3)))", "1+", "7", huge + "*" + huge, huge + "*" + huge + "-" + huge + "*" + huge,
      "1/" + huge + "/" + huge, "0*1", "-0",
      // numbers around names and groups
      "k+0.1+0.2", "0.1+0.2+k", "(0.1+0.2)*(0.3+k)", "(0.1+(0.2+(0.3)))/k", "k*(0.1+0.2)", "k*(0.1+k)-(0.2)",
      "(k)+(0.1)*3", "-k", "-(k)", "k*", "(k)+", "((((k))))*((2))", "a*(k+(0.1*(a-(k/3))))/7",
      // the geometry and every kind of name
      "scdx/3*3-scdx", "scfx*scfy/blen", "scdx - scdy / 2", "e*3-scdx", "r+k", "a*(e+2)", "(scdx-20)/2+a",
      "scdx/2-a*0.7071+(k-4)/2", "blen*(scfx+scfy+4)",
      // failures: a division by zero, a name without a number, at any depth
      "1/0", "1/(0.1-0.1)", "k/(0)", "a/(k-k)", "2/(a-3)*5", "1+t", "t", "c*2", "(1+c)", "k*(a+(1/(k-k)))", "0/0",
      // the infinities, NaN and the signed zero
      "nan/nan", "inf-inf", "inf*0", "1/inf", "-1/inf", "nz*1", "0-nz", "nz+nz", "(inf)/(inf)", "nan/0", "1/nz",
      "k/nan", "inf/(k-k)", "(nz)*(-1)",
      // divisions by powers of two, which are multiplications by their reciprocals, and by
      // numbers that are none, down to the subnormal numbers
      "k/2", "k/0.5", "(k+1)/0.125", "k/(0-2)", "k/1152921504606846976", "nan/2", "inf/4", "nz/2", "-inf/8", "k/3",
      "k/0.1", "a/4/(1/2)", "k/" + huge + "/" + huge + "/2", "k*0.5/" + huge + "/" + huge + "/1024",
      "k/(" + huge + "*" + huge + ")", "nz+" + tiny + "/" + tiny,
  };
  const struct {
    rSkinObject* root;
    const char* trace;
  } roots[] = {{&root, ""}, {&neutral, " on the neutral root"}, {nullptr, " without a root"}};
  for (const auto& [expression_root, trace] : roots) {
    const double offset = expression_root ? expression_root->ValueOffset() : 0;
    for (const std::string& source : sources) {
      SCOPED_TRACE(source + trace);
      rAValue value;
      value.SetExpression(source, expression_root, &list);
      ASSERT_TRUE(value.valid);
      double walked = 0;
      const bool computes = walk_items(*value.expression, expression_root, walked);
      const double raw = computes ? walked : 0;
      // The first read compiles, the next ones run what it compiled.
      for (int read = 0; read < 3; ++read) {
        value.Invalidate(0);
        EXPECT_EQ(bits_of(value.Value()), bits_of(raw + offset)) << "read " << read;
        EXPECT_EQ(value.expression->Evaluated(), computes) << "read " << read;
        value.Invalidate(0);
        EXPECT_EQ(bits_of(value.RawValue()), bits_of(raw)) << "read " << read;
      }
    }
  }
}

// A root's own ValueOffset is asked on every evaluation: one that changes between reads is
// followed, a signed zero included, by expressions whose results are zeros of either sign.
TEST(ExpressionOffsets, AnOverriddenOffsetIsAskedOnEveryEvaluation) {
  class MovingRoot : public TestRoot {
  public:
    double ValueOffset() const override { return offset; }
    double offset = 0;
  };
  MovingRoot root;
  for (const char* source : {"scdx/2", "0*(0-1)", "0-0"}) {
    rAValue value;
    value.SetExpression(source, &root, nullptr);
    const double raw = value.RawValue();
    for (double offset : {0.0, -0.0, 5.0, -7.25, 1.0, -0.0}) {
      SCOPED_TRACE(std::string(source) + " offset " + std::to_string(offset));
      root.offset = offset;
      value.Invalidate(0);
      EXPECT_EQ(bits_of(value.Value()), bits_of(raw + offset));
    }
  }
}

// A copy reads over its source's root and so adds what the source adds: the root's offset
// when the source's root asks for it, whatever root the copy was made with.
TEST(ExpressionOffsets, ACopyAddsTheOffsetItsSourceAdds) {
  TestRoot asked(350, 250, 1, 0.375);
  rSkinSingleRoot tool;
  tool.width = 350;
  tool.height = 250;
  const struct {
    rSkinObject* root;
    const char* name;
  } roots[] = {{&asked, "asked"}, {&tool, "tool"}, {nullptr, "none"}};
  for (const char* text : {"0*(0-1)", "scdx/4"}) {
    for (const auto& from : roots) {
      cMathsOps source(from.root);
      ASSERT_TRUE(source.Parse(text, nullptr));
      const double value = source.Value();
      source.SetEvaluated(0);
      const double raw = source.RawValue();
      for (const auto& made_with : roots) {
        SCOPED_TRACE(std::string(text) + " over " + from.name + ", copied into one over " + made_with.name);
        cMathsOps copy(made_with.root);
        copy.Assign(source);
        copy.SetEvaluated(0);
        EXPECT_EQ(bits_of(copy.Value()), bits_of(value));
        copy.SetEvaluated(0);
        EXPECT_EQ(bits_of(copy.RawValue()), bits_of(raw));
      }
    }
  }
}

// The tool root declares its offset neutral, so expressions over it add 0 without asking:
// every result, failure and cache flag is the one of a root of the same geometry that is
// asked, to the bit (a negative zero becomes +0 with the offset and stays -0 without it).
// Constants, single references, chains, a loop, divisions by zero, NaN and the infinities.
TEST(ExpressionOffsets, ADeclaredNeutralOffsetGivesWhatAskingGives) {
  rSkinSingleRoot tool;
  tool.width = 350;
  tool.height = 250;
  TestRoot asked(350, 250, 1, 0);
  ASSERT_TRUE(tool.HasNeutralOffset());
  ASSERT_FALSE(asked.HasNeutralOffset());

  TestRoot names;
  cDrawEntries list{nullptr, '5', ROLE_NONE};
  add_variable(list, "a", &names, "3");
  add_variable(list, "nz", &names, "0*(0-1)");
  add_variable(list, "e", &names, "a*2+scdx");
  add_variable(list, "x", &names, "y+1");
  add_variable(list, "y", &names, "x+1");
  for (rDrawEntry* entry = list.FirstEntry(); entry; entry = entry->Next())
    static_cast<zef_test::TestVariable*>(entry->value.element)->value.Rebind(&names, &list);

  const std::string huge = "1" + std::string(300, '0');
  add_variable(list, "inf", &names, huge + "*" + huge);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct Row {
    std::string source;
    bool computes;
    double raw;  // NaN: any NaN, the asked root's to the bit
  } rows[] = {
      {"7", true, 7},
      {"0*(0-1)", true, -0.0},
      {"-0", true, 0},
      {"a", true, 3},
      {"nz", true, 0},  // a variable's expression reads with its offset: +0
      {"e", true, 356},
      {"e-a*2", true, 706},
      {"(scdx-e)/2+a", true, 0},
      {"scdx/scdy", true, 1.4},
      {"nz*0-a*0", true, -0.0},
      {"a/2", true, 1.5},
      {"inf", true, inf},
      {"0-inf*a", true, -inf},
      {"inf-inf", true, nan},
      {"x", false, 0},
      {"a+y*2", false, 0},
      {"1/0", false, 0},
      {"a/(a-3)", false, 0},
      {"0/0", false, 0},
      {"1/nz", false, 0},
      {"inf/(nz)", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    const bool any_nan = std::isnan(row.raw);
    rAValue over_tool;
    over_tool.SetExpression(row.source, &tool, &list);
    rAValue over_asked;
    over_asked.SetExpression(row.source, &asked, &list);
    ASSERT_TRUE(over_tool.valid);
    for (int read = 0; read < 3; ++read) {
      over_tool.Invalidate(0);
      over_asked.Invalidate(0);
      const double value = over_tool.Value();
      EXPECT_EQ(bits_of(value), bits_of(over_asked.Value())) << "read " << read;
      if (any_nan)
        EXPECT_TRUE(std::isnan(value)) << "read " << read;
      else
        EXPECT_EQ(bits_of(value), bits_of(row.raw + 0.0)) << "read " << read;
      EXPECT_EQ(over_tool.expression->Evaluated(), row.computes) << "read " << read;
      EXPECT_EQ(over_asked.expression->Evaluated(), row.computes) << "read " << read;
      over_tool.Invalidate(0);
      over_asked.Invalidate(0);
      const double raw = over_tool.RawValue();
      EXPECT_EQ(bits_of(raw), bits_of(over_asked.RawValue())) << "read " << read;
      if (!any_nan) EXPECT_EQ(bits_of(raw), bits_of(row.raw)) << "read " << read;
    }
  }
}

// An exception out of a root's geometry passes out of the read, and leaves the expression
// and the thread's bookkeeping as they were before it: the expression reads again (it is not
// taken for a loop), and a chain as long as the depth bound still evaluates.
TEST(ExpressionGuards, AnExceptionFromTheRootLeavesNothingBusy) {
  class ThrowingRoot : public TestRoot {
  public:
    double Width() const override {
      if (failing) throw std::runtime_error("no width");
      return TestRoot::Width();
    }
    bool failing = false;
  };
  ThrowingRoot throwing;
  TestRoot root;
  cDrawEntries list{nullptr, '5', ROLE_NONE};
  add_variable(list, "w", &throwing, "scdx+1");
  rAValue direct;
  direct.SetExpression("scdx/2", &throwing, &list);
  rAValue nested;
  nested.SetExpression("w*2", &root, &list);
  rAValue* const values[] = {&direct, &nested, &direct};
  const double expected[] = {175, 702, 175};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    throwing.failing = true;
    values[i]->Invalidate(0);
    EXPECT_THROW(values[i]->Value(), std::runtime_error);
    throwing.failing = false;
    EXPECT_EQ(values[i]->Value(), expected[i]);
    EXPECT_TRUE(values[i]->expression->Evaluated());
  }

  cDrawEntries chain(nullptr, '5', ROLE_NONE);
  zef_test::TestVariable* last = add_variable(chain, "v0", &root, "1");
  for (int i = 1; i < cMathsOps::cnMaxEvaluationDepth; ++i)
    last = add_variable(chain, "v" + std::to_string(i), &root, "v" + std::to_string(i - 1) + "+1");
  EXPECT_EQ(last->value.Value(), cMathsOps::cnMaxEvaluationDepth);
}

// ---- constants and the other kinds ----

TEST(ElementValues, ConstantsAreTheirNumbersScaledByTheRoot) {
  TestRoot root;
  rAValue value;
  EXPECT_TRUE(value.SetConstant(&root, 10));
  EXPECT_EQ(value.Value(), 10);
  EXPECT_EQ(value.RawValue(), 10);

  TestRoot scaled(350, 350, 2, 5);
  EXPECT_TRUE(value.SetConstant(&scaled, 10));
  EXPECT_EQ(value.Value(), 25);
  EXPECT_TRUE(value.SetSize(&scaled, 10));
  EXPECT_EQ(value.Value(), 20);
  std::string text;
  EXPECT_TRUE(value.AsText(text));
  EXPECT_EQ(text, "10");

  // Expressions add the offset to what they compute; the raw value does not.
  rAValue expression;
  expression.SetExpression("blen*10", &scaled, nullptr);
  EXPECT_EQ(expression.RawValue(), 20);
  expression.Invalidate(0);
  EXPECT_EQ(expression.Value(), 25);

  EXPECT_FALSE(value.SetConstant(nullptr, 3));
  EXPECT_EQ(value.Value(), 20);
}

TEST(ElementValues, EveryKindGivesItsTextForm) {
  TestRoot root;
  struct Row {
    const char* name;
    rAValue value;
    bool constant;
    const char* text;
  };
  Row rows[5];
  rows[0] = {"none", {}, true, ""};
  rows[1].name = "constant";
  rows[1].value.SetConstant(&root, 2.123456);
  rows[1].constant = true;
  rows[1].text = "2.1235";
  rows[2].name = "expression";
  rows[2].value.SetExpression("scdx/3", &root, nullptr);
  rows[2].constant = false;
  rows[2].text = "scdx / 3";
  rows[3].name = "unparsed";
  rows[3].value.SetExpression("Scdx/3", &root, nullptr);
  rows[3].constant = false;
  rows[3].text = "Scdx/3";
  rows[4].name = "text";
  rows[4].value.SetText("hello");
  rows[4].constant = true;
  rows[4].text = "";
  for (Row& row : rows) {
    std::string text = "stale";
    EXPECT_EQ(row.value.AsText(text), row.constant) << row.name;
    EXPECT_EQ(text, row.text) << row.name;
  }
  EXPECT_EQ(rows[4].value.Text(), "hello");
  EXPECT_EQ(rows[4].value.Value(), 0);
  EXPECT_EQ(rows[2].value.Text(), "");
}

// Documents read a bare whole number as a 32-bit integer (0 beyond that), so a constant
// is written in a form that reads back as the same number.
TEST(ElementValues, ConstantsAreWrittenAsTextsThatReadBackAsTheirNumbers) {
  TestRoot root;
  struct Row {
    double number;
    const char* text;
  } rows[] = {
      {10, "10"},
      {-2.5, "-2.5"},
      {0.00001, "0"},
      {-0.0, "0"},
      {-0.00001, "0"},
      {2147483647, "2147483647"},
      {-2147483648.0, "-2147483648"},
      {2147483648.0, "2147483648.0"},
      {2147483647.99999, "2147483648.0"},
      {-3e9, "-3000000000.0"},
      {1e20, "100000000000000000000.0"},
      {3000000000.25, "3000000000.25"},
  };
  for (const Row& row : rows) {
    rAValue value;
    ASSERT_TRUE(value.SetConstant(&root, row.number));
    std::string text;
    EXPECT_TRUE(value.AsText(text));
    EXPECT_EQ(text, row.text) << row.number;
    zef_test::ParsedProperty property("~<x=" + text + ">");
    double back = -1;
    ASSERT_TRUE(tblocks_property_float(property.Get(), back)) << text;
    EXPECT_NEAR(back, row.number, std::fabs(row.number) * 1e-15 + 0.00005) << text;
  }
}

TEST(ElementValues, AssignCopiesDeeply) {
  TestRoot root;
  rAValue source;
  source.SetExpression("(scdx+(1*2))/2", &root, nullptr);
  rAValue copy;
  copy.Assign(source);
  source.SetText("gone");
  std::string text;
  copy.AsText(text);
  EXPECT_EQ(text, "(scdx + (1 * 2)) / 2");
  EXPECT_EQ(copy.Value(), 176);
}

// ---- writing values and heads ----

TEST(ElementValues, PropertiesWriteConstantsBareAndExpressionsQuoted) {
  TestRoot root;
  struct Row {
    const char* name;
    rAValue value;
    const char* text;
  };
  Row rows[6];
  rows[0].name = "constant";
  rows[0].value.SetConstant(&root, 10);
  rows[0].text = ";x1=10";
  rows[5].name = "empty expression, written so that the entry reads back";
  rows[5].value.SetExpression("", &root, nullptr);
  rows[5].text = ";x1=\"\"";
  rows[1].name = "expression";
  rows[1].value.SetExpression("10", &root, nullptr);
  rows[1].text = ";x1=\"10\"";
  rows[2].name = "unparsed with a quote";
  rows[2].value.SetExpression("a\"b", &root, nullptr);
  rows[2].text = ";x1=\"a\"\"b\"";
  rows[3].name = "text";
  rows[3].value.SetText("t");
  rows[3].text = "";
  rows[4].name = "none";
  rows[4].text = "";
  for (Row& row : rows) {
    EXPECT_EQ(value_property_text(";x1", row.value), row.text) << row.name;
    EXPECT_EQ(write_text([&](cWriteFlow& flow) { value_property_write(flow, ";x1", row.value); }), row.text)
        << row.name;
  }
}

TEST(ElementValues, ValuePropertiesReadAsTextOrNumber) {
  struct Row {
    const char* markup;
    int32_t result;
    const char* text;
    double number;
  } rows[] = {
      {"~<x=\"scdx/2\">", 1, "scdx/2", -1},
      {"~<x=plain>", 1, "plain", -1},
      {"~<x=#var>", 1, "#var", -1},
      {"~<x=10>", 2, "", 10},
      {"~<x=2.5>", 2, "", 2.5},
      {"~<x=[1,2]>", 0, "", -1},
      {"~<x=*>", 0, "", -1},
  };
  for (const Row& row : rows) {
    ParsedProperty property(row.markup);
    std::string text;
    double number = -1;
    uint8_t seen = 0x10;
    EXPECT_EQ(value_property_read(property.Get(), text, number, 2, seen), row.result) << row.markup;
    EXPECT_EQ(text, row.text) << row.markup;
    EXPECT_EQ(number, row.number) << row.markup;
    EXPECT_EQ(seen, row.result ? 0x14 : 0x10) << row.markup;
  }
}

TEST(ElementValues, EntryHeadsQuoteTheirNamesWithInnerQuotesDoubled) {
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  struct Row {
    const char* name;
    uint8_t role;
    const char* head;
  } rows[] = {
      {"", ROLE_NONE, "entry"},
      {"hand", ROLE_NONE, "entry;name=\"hand\""},
      {"", ROLE_HOUR, "entry;type=HOUR"},
      {"say \"hi\"", ROLE_THUMBBOX, "entry;name=\"say \"\"hi\"\"\";type=THUMBBOX"},
  };
  for (const Row& row : rows) {
    rDrawEntry* entry = add_entry(list, DK_LINE, row.name, row.role);
    EXPECT_EQ(write_text([&](cWriteFlow& flow) { entry_head_write(flow, *entry); }), row.head) << row.name;
  }
}

// ---- references ----

TEST(ElementReferences, ResolveByNameAndKeepTheNameWhileUnresolved) {
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  rDrawEntry* gradient = add_entry(list, DK_GRADIENT, "Sky  ");
  add_entry(*zef_test::add_group(list, ROLE_TEXTSHAPE), DK_GRADIENT, "deep");

  rObjRefByName reference;
  EXPECT_TRUE(reference.Resolve("SKY", &list));
  EXPECT_EQ(reference.entry, gradient);
  EXPECT_EQ(reference.Kind(), DK_GRADIENT);
  EXPECT_EQ(reference.Target(), gradient);
  EXPECT_EQ(reference.CurrentName(), "Sky  ");

  EXPECT_FALSE(reference.Resolve("deep", &list));  // only the list's own entries
  EXPECT_EQ(reference.entry, nullptr);
  EXPECT_EQ(reference.Kind(), 0);
  EXPECT_EQ(reference.Target(), nullptr);
  EXPECT_EQ(reference.CurrentName(), "deep");
  EXPECT_FALSE(reference.Resolve("", &list));
  EXPECT_FALSE(reference.Resolve("sky", nullptr));
}

TEST(ElementReferences, TargetsFollowGradientCommandsAndStopAtLoops) {
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  rDrawEntry* gradient = add_entry(list, DK_GRADIENT, "g");
  add_reference(list, DK_FILL_GRADIENT, "g", "f1");
  add_reference(list, DK_PEN_GRADIENT, "f1", "p1");
  add_reference(list, DK_PEN_GRADIENT, "nowhere", "p2");
  rObjRefByName* loop_a = add_reference(list, DK_FILL_GRADIENT, "", "la");
  rObjRefByName* loop_b = add_reference(list, DK_FILL_GRADIENT, "la", "lb");
  loop_a->Resolve("lb", &list);
  rObjRefByName* self = add_reference(list, DK_PEN_GRADIENT, "", "s");
  self->Resolve("s", &list);

  struct Row {
    const char* name;
    rDrawEntry* target;
  } rows[] = {{"g", gradient}, {"f1", gradient}, {"p1", gradient}, {"p2", nullptr}, {"la", nullptr},
              {"lb", nullptr}, {"s", nullptr}};
  for (const Row& row : rows) {
    rObjRefByName reference;
    reference.Resolve(row.name, &list);
    EXPECT_EQ(reference.Target(), row.target) << row.name;
  }
  (void)loop_b;
}

TEST(ElementReferences, WritersQuoteTheCurrentName) {
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  rDrawEntry* gradient = add_entry(list, DK_GRADIENT, "sky");
  rObjRefByName reference;
  reference.Resolve("SKY", &list);
  gradient->SetName("my \"sky\"");
  EXPECT_EQ(write_text([&](cWriteFlow& flow) { reference_write(flow, reference); }), "\"my \"\"sky\"\"\"");
  rObjRefByName unresolved;
  unresolved.Resolve("lost", &list);
  EXPECT_EQ(write_text([&](cWriteFlow& flow) {
              reference_property_write(flow, unresolved, "fillgradient", "    ");
            }),
            "    ~<fillgradient=\"lost\">\r\n");
}

}  // namespace
