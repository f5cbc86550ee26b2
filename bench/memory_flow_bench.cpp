// Composing a document line by line in a write flow and reading it back in blocks, at
// growing sizes: the time per byte must stay flat as the stream grows (the flow is a list
// of 1 KiB chunks, and a walk from the first chunk on every transfer made it quadratic).
// The peer is a std::string grown the same way. Ends with a line per size with
// "ratio framework/std::string" (the string's time over the flow's, above 1: the flow is
// faster).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"

#include "framework/core/zef_base_flow.h"

namespace {

const std::string cnLine(48, 'x');

void BM_write_flow(benchmark::State& state) {
  const int64_t size = state.range(0) << 20;
  char block[4096];
  for (auto _ : state) {
    cWriteFlow flow;
    flow.Rewrite();
    while (flow.Curr() < size) flow.WriteLine(cnLine);
    flow.Seek(0);
    for (int64_t left = flow.Size(); left > 0; left -= int64_t(sizeof block))
      flow.Read(block, int32_t(left < int64_t(sizeof block) ? left : int64_t(sizeof block)));
    benchmark::DoNotOptimize(block);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_string(benchmark::State& state) {
  const int64_t size = state.range(0) << 20;
  for (auto _ : state) {
    std::string text;
    while (int64_t(text.size()) < size) text.append(cnLine).append("\r\n");
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace

BENCHMARK(BM_write_flow)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_string)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zef_bench::MeanReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* mib : {"1", "4", "16"}) {
    zef_bench::print_time_ratio(reporter, std::string(mib) + " MiB", std::string("BM_write_flow/") + mib,
                                std::string("BM_string/") + mib, "std::string", "ms");
  }
  return 0;
}
