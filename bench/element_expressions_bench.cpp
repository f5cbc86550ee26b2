// Expressions of element values against muParser 2.3 (libmuparser-dev, mu::Parser with its
// byte code optimiser on, the default) on the same table of tool expressions (names, groups,
// every operator), one parser per expression as a user keeps them:
// - evaluated again, the headline: each parsed expression computed anew (ours invalidated
//   and read, as after a variable changed; muParser's Eval on its stored byte code);
// - cold: parse and evaluate each text.
// Reading the value an expression stored is timed alone (no peer: muParser stores none).
// Ours computes strictly left to right, muParser with precedence: each row gives muParser
// the same computation with that order written out in parentheses, and the program checks
// before timing that both sides give the same number for every row. The variables are the
// model's own variable elements. Prints the ratio of muParser's time to ours for each
// (above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_variable.h"

namespace {

struct rExpression {
  const char* ours;
  const char* muparser;  // the same order of operations
};
const rExpression cnExpressions[] = {
    {"scdx/2", "scdx/2"},
    {"scdx - scdy / 2", "(scdx - scdy) / 2"},
    {"a*(b+2)", "a*(b+2)"},
    {"10-5/2", "(10-5)/2"},
    {"(scdx-20)/2+a", "(scdx-20)/2+a"},
    {"scdy*0.75-(b*2+a/3)", "scdy*0.75-(b*2+a)/3"},
    {"blen*(scfx+scfy+4)", "blen*(scfx+scfy+4)"},
    {"((a+b)*(scdx-b))/(scdy+1)", "((a+b)*(scdx-b))/(scdy+1)"},
    {"radius*2+offset_x", "radius*2+offset_x"},
    {"-5+a", "-5+a"},
    {"(radius-offset_x)*(radius+offset_x)/scdx", "(radius-offset_x)*(radius+offset_x)/scdx"},
    {"scdx/2-radius*0.7071+(offset_x-4)/2", "((scdx/2-radius)*0.7071+(offset_x-4))/2"},
};
constexpr int cnCount = int(std::size(cnExpressions));

// Keeps the neutral offset as the tool root does: declared, so expressions do not ask for it.
class BenchRoot : public rSkinObject {
public:
  BenchRoot() { DeclareNeutralOffset(); }
  double ValueOffset() const final { return 0; }
  double ScaleX() const override { return 1.5; }
  double ScaleY() const override { return 0.5; }
  double Width() const override { return 350; }
  double Height() const override { return 250; }
};

struct rTool {
  BenchRoot root;
  cDrawEntries list{nullptr, '5', ROLE_NONE};
  rTool() {
    const struct {
      const char* name;
      double number;
    } variables[] = {{"a", 3}, {"b", 4}, {"radius", 120}, {"offset_x", 12.5}};
    for (const auto& v : variables) {
      rDrawEntry* entry = list.AppendEntry();
      entry->kind = DK_VARIABLE;
      entry->SetName(v.name);
      auto* variable = new rObjVariable;
      variable->SetNumber(&root, v.number);
      entry->value.element = variable;
    }
  }
};

// muParser with the same names as variables.
struct rMuVariables {
  double a = 3, b = 4, radius = 120, offset_x = 12.5, scdx = 350, scdy = 250, scfx = 1.5, scfy = 0.5, blen = 1;
  void Define(mu::Parser& parser) {
    parser.DefineVar("a", &a);
    parser.DefineVar("b", &b);
    parser.DefineVar("radius", &radius);
    parser.DefineVar("offset_x", &offset_x);
    parser.DefineVar("scdx", &scdx);
    parser.DefineVar("scdy", &scdy);
    parser.DefineVar("scfx", &scfx);
    parser.DefineVar("scfy", &scfy);
    parser.DefineVar("blen", &blen);
  }
};

void BM_framework_cold(benchmark::State& state) {
  rTool tool;
  for (auto _ : state) {
    for (const rExpression& expression : cnExpressions) {
      rAValue value;
      value.SetExpression(expression.ours, &tool.root, &tool.list);
      benchmark::DoNotOptimize(value.Value());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * cnCount);
}

void BM_muparser_cold(benchmark::State& state) {
  rMuVariables variables;
  mu::Parser parser;
  variables.Define(parser);
  for (auto _ : state) {
    for (const rExpression& expression : cnExpressions) {
      parser.SetExpr(expression.muparser);
      benchmark::DoNotOptimize(parser.Eval());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * cnCount);
}

void BM_framework_cached(benchmark::State& state) {
  rTool tool;
  std::vector<rAValue> values(cnCount);
  for (int i = 0; i < cnCount; ++i) values[size_t(i)].SetExpression(cnExpressions[i].ours, &tool.root, &tool.list);
  for (auto _ : state)
    for (rAValue& value : values) benchmark::DoNotOptimize(value.Value());
  state.SetItemsProcessed(int64_t(state.iterations()) * cnCount);
}

void BM_framework_again(benchmark::State& state) {
  rTool tool;
  std::vector<rAValue> values(cnCount);
  for (int i = 0; i < cnCount; ++i) values[size_t(i)].SetExpression(cnExpressions[i].ours, &tool.root, &tool.list);
  for (auto _ : state)
    for (rAValue& value : values) {
      value.Invalidate(0);
      benchmark::DoNotOptimize(value.Value());
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * cnCount);
}

// muParser keeps each parsed expression as byte code; Eval computes it anew each time.
void BM_muparser_again(benchmark::State& state) {
  rMuVariables variables;
  std::vector<std::unique_ptr<mu::Parser>> parsers;
  for (const rExpression& expression : cnExpressions) {
    parsers.push_back(std::make_unique<mu::Parser>());
    variables.Define(*parsers.back());
    parsers.back()->SetExpr(expression.muparser);
    parsers.back()->Eval();
  }
  for (auto _ : state)
    for (auto& parser : parsers) benchmark::DoNotOptimize(parser->Eval());
  state.SetItemsProcessed(int64_t(state.iterations()) * cnCount);
}

BENCHMARK(BM_framework_cold);
BENCHMARK(BM_muparser_cold);
BENCHMARK(BM_framework_cached);
BENCHMARK(BM_framework_again);
BENCHMARK(BM_muparser_again);

void print_ratio(const zef_bench::MeanReporter& reporter, const char* measure, const std::string& ours,
                 const std::string& theirs) {
  const double our_time = reporter.MeanTime(ours);
  const double their_time = reporter.MeanTime(theirs);
  if (our_time <= 0 || their_time <= 0) return;
  std::printf("%s: framework %.1f ns, muparser %.1f ns per expression, ratio framework/muparser %.2f\n", measure,
              our_time / cnCount, their_time / cnCount, their_time / our_time);
}

}  // namespace

// Both sides must compute the same numbers, or the times compare different work.
bool same_results() {
  rTool tool;
  rMuVariables variables;
  mu::Parser parser;
  variables.Define(parser);
  bool same = true;
  for (const rExpression& expression : cnExpressions) {
    rAValue value;
    value.SetExpression(expression.ours, &tool.root, &tool.list);
    const double ours = value.Value();
    parser.SetExpr(expression.muparser);
    const double theirs = parser.Eval();
    if (!value.valid || !(std::fabs(ours - theirs) <= 1e-12 * std::fmax(1, std::fabs(theirs)))) {
      std::fprintf(stderr, "%s gives %.17g, muparser's %s gives %.17g\n", expression.ours, ours, expression.muparser,
                   theirs);
      same = false;
    }
  }
  return same;
}

int main(int argc, char** argv) {
  if (!same_results()) return 1;
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    const double stored = reporter.MeanTime("BM_framework_cached");
    if (stored > 0) std::printf("reading a stored value (no peer): framework %.1f ns per expression\n", stored / cnCount);
    print_ratio(reporter, "cold (parse and evaluate)", "BM_framework_cold", "BM_muparser_cold");
    print_ratio(reporter, "evaluated again (parsed expressions computed anew)", "BM_framework_again",
                "BM_muparser_again");
  };
  return zef_bench::run_main(argc, argv, run);
}
