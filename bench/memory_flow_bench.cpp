// Composing a document line by line in a write flow, and reading it back in 4 KiB blocks, at
// 1, 4, 16 and 32 MiB: the time per byte must stay flat as the stream grows (a write flow's
// chunks grow from 1 KiB to 64 KiB). The peer is a std::string: appended to line by line (the same
// 50-byte lines, CR LF included), and read back by copying the same 4 KiB blocks out of it.
// Ends with a line per size and step with "ratio framework/std::string" (the string's time
// over the flow's, above 1: the flow is faster) and the time per MiB of each side.
//
// Memory that the C library hands back to the system and takes again costs page faults that
// on a loaded or virtual machine outweigh the copying, and which side pays them depended on
// what the side before it left free (a string run after the flow's small blocks found them
// free; after the flow's large pieces it did not, and ran 100 times slower). So freed memory
// stays with the process for the whole run (mallopt: no trimming, nothing below 32 MiB
// mapped on its own): both sides reuse warm memory, as in a program that has been running.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <string>

#include "bench/bench_support.h"

#include "framework/core/zef_base_flow.h"

namespace {

const std::string cnLine(48, 'x');
constexpr int64_t cnBlock = 4096;
const char* const cnSizes[] = {"1", "4", "16", "32"};

void compose(cWriteFlow& flow, int64_t size) {
  flow.Rewrite();
  while (flow.Curr() < size) flow.WriteLine(cnLine);
}

void compose(std::string& text, int64_t size) {
  while (int64_t(text.size()) < size) text.append(cnLine).append("\r\n");
}

void BM_write_flow(benchmark::State& state) {
  const int64_t size = state.range(0) << 20;
  for (auto _ : state) {
    cWriteFlow flow;
    compose(flow, size);
    benchmark::DoNotOptimize(flow.Curr());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_write_string(benchmark::State& state) {
  const int64_t size = state.range(0) << 20;
  for (auto _ : state) {
    std::string text;
    compose(text, size);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_read_flow(benchmark::State& state) {
  const int64_t size = state.range(0) << 20;
  cWriteFlow flow;
  compose(flow, size);
  char block[cnBlock];
  for (auto _ : state) {
    flow.Seek(0);
    for (int64_t left = flow.Size(); left > 0; left -= cnBlock) flow.Read(block, int32_t(std::min(left, cnBlock)));
    benchmark::DoNotOptimize(block);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_read_string(benchmark::State& state) {
  const int64_t size = state.range(0) << 20;
  std::string text;
  compose(text, size);
  char block[cnBlock];
  for (auto _ : state) {
    for (int64_t at = 0; at < int64_t(text.size()); at += cnBlock)
      std::memcpy(block, text.data() + at, size_t(std::min(int64_t(text.size()) - at, cnBlock)));
    benchmark::DoNotOptimize(block);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace

BENCHMARK(BM_write_flow)->Arg(1)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_string)->Arg(1)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_flow)->Arg(1)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_string)->Arg(1)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    for (const char* step : {"write", "read"}) {
      for (const char* mib : cnSizes) {
        const std::string ours = std::string("BM_") + step + "_flow/" + mib;
        const std::string theirs = std::string("BM_") + step + "_string/" + mib;
        const double mebibytes = std::stod(mib);
        char note[96];
        std::snprintf(note, sizeof note, " (per MiB: framework %.3f ms, std::string %.3f ms)",
                      reporter.MeanTime(ours) / mebibytes, reporter.MeanTime(theirs) / mebibytes);
        zef_bench::print_time_ratio(reporter, std::string(step) + " " + mib + " MiB", ours, theirs, "std::string", "ms",
                                    note);
      }
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
