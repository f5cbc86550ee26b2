// The framework's CRC-32 against zlib's over the same 64 MiB buffer; prints the ratio of
// their throughputs at the end (above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "framework/core/zef_base_crc.h"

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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  buffer();  // made before timing starts
  zef_bench::MeanReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  zef_bench::print_rate_ratio(reporter, "BM_framework_crc32", "BM_zlib_crc32", "zlib", 1e9, "GB/s", 2);
  return 0;
}
