// The framework's CRC-32 against libdeflate's (libdeflate_crc32, the fastest CRC a user of
// a C library picks: carry-less multiplication where the processor has it), on the same
// buffers of 4 KiB (a chunk of a file, in cache) and 64 MiB (memory); zlib's crc32 (as
// Debian builds it, tables only) is timed beside them as a second peer. All three give the
// same standard CRC, checked before timing. Ends with a line per size and peer with both
// throughputs and "ratio framework/<peer>" (above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/core/zef_base_crc.h"

namespace {

const int64_t cnSizes[] = {int64_t(4) << 10, int64_t(64) << 20};

const std::vector<uint8_t>& buffer() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> bytes(size_t(64) << 20);
    std::mt19937_64 random(1);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
  }();
  return data;
}

uint32_t framework_crc(const uint8_t* data, int64_t size) { return crc32_update(0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu; }
uint32_t libdeflate_crc(const uint8_t* data, int64_t size) { return libdeflate_crc32(0, data, size_t(size)); }
uint32_t zlib_crc(const uint8_t* data, int64_t size) { return uint32_t(crc32(0, data, uInt(size))); }

template <uint32_t (*crc)(const uint8_t*, int64_t)>
void BM_crc(benchmark::State& state) {
  const auto& data = buffer();
  const int64_t size = state.range(0);
  for (auto _ : state) {
    uint32_t value = crc(data.data(), size);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

BENCHMARK_TEMPLATE(BM_crc, framework_crc)->Name("BM_framework_crc32")->Arg(cnSizes[0])->Arg(cnSizes[1]);
BENCHMARK_TEMPLATE(BM_crc, libdeflate_crc)->Name("BM_libdeflate_crc32")->Arg(cnSizes[0])->Arg(cnSizes[1]);
BENCHMARK_TEMPLATE(BM_crc, zlib_crc)->Name("BM_zlib_crc32")->Arg(cnSizes[0])->Arg(cnSizes[1]);

bool same_crcs() {
  for (const int64_t size : cnSizes) {
    const uint8_t* data = buffer().data();
    const uint32_t ours = framework_crc(data, size);
    if (ours != libdeflate_crc(data, size) || ours != zlib_crc(data, size)) {
      std::fprintf(stderr, "crc32_bench: the CRCs of %lld bytes differ\n", (long long)size);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [] { return same_crcs(); };  // also makes the buffer before timing starts
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    for (const int64_t size : cnSizes) {
      const std::string arg = "/" + std::to_string(size);
      const char* what = size < (int64_t(1) << 20) ? "4 KiB" : "64 MiB";
      for (const char* peer : {"libdeflate", "zlib"}) {
        zef_bench::print_rate_ratio(reporter, what, "BM_framework_crc32" + arg,
                                    std::string("BM_") + peer + "_crc32" + arg, peer, 1e9, "GB/s", 2);
      }
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
