// The framework's CRC-32 against zlib's over the same 64 MiB buffer; prints the ratio of
// their throughputs at the end (above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/zef_base_crc.h"

namespace {

const std::vector<uint8_t>& buffer() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> bytes(size_t(64) << 20);
    std::mt19937_64 random(1);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
  }();
  return data;
}

void BM_framework_crc32(benchmark::State& state) {
  const auto& data = buffer();
  for (auto _ : state) {
    uint32_t crc = crc32_update(0xFFFFFFFFu, data.data(), int64_t(data.size())) ^ 0xFFFFFFFFu;
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_zlib_crc32(benchmark::State& state) {
  const auto& data = buffer();
  for (auto _ : state) {
    uLong crc = crc32(0, data.data(), uInt(data.size()));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK(BM_framework_crc32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zlib_crc32)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's bytes per second, the mean over repetitions,
// for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto found = run.counters.find("bytes_per_second");
      if (run.run_type != Run::RT_Iteration || run.error_occurred || found == run.counters.end()) continue;
      Rate& rate = mRates[run.run_name.function_name];
      rate.sum += found->second;
      ++rate.count;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Mean(const std::string& name) const {
    const auto found = mRates.find(name);
    return found == mRates.end() ? 0 : found->second.sum / found->second.count;
  }

private:
  struct Rate {
    double sum = 0;
    int count = 0;
  };
  std::map<std::string, Rate> mRates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  buffer();  // made before timing starts
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double ours = reporter.Mean("BM_framework_crc32");
  const double theirs = reporter.Mean("BM_zlib_crc32");
  if (ours > 0 && theirs > 0) {
    std::printf("framework %.2f GB/s, zlib %.2f GB/s, ratio framework/zlib %.2f\n", ours / 1e9, theirs / 1e9,
                ours / theirs);
  }
  return 0;
}
