// Code-page-932 text to code points: the framework's Shift_JIS encoding, walked character
// by character, against ICU's converter over the same 16 MiB; prints the ratio of their
// throughputs at the end (above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/text/zef_encoding_cjk.h"

namespace {

// Japanese text as it comes: mostly two-byte kana and kanji, with ASCII words, digits and
// spaces and a few half-width katakana.
const std::string& text() {
  // Built by the first call and kept for the life of the program, so both benchmarks convert the
  // same bytes.
  static const std::string data = [] {
    const cCodePageMap& map = codepage_map<cnCodePage932>();
    std::vector<int32_t> double_byte;
    std::vector<int32_t> katakana;
    for (int32_t i = 0; i < map.Count(); ++i) {
      const int32_t code = map.CodeAt(i);
      // Codes above 0xFF take two bytes; 0xA1 to 0xDF are the single-byte half-width katakana.
      if (code > 0xFF) double_byte.push_back(code);
      if (code >= 0xA1 && code <= 0xDF) katakana.push_back(code);
    }
    std::string bytes;
    const size_t size = size_t(16) << 20;
    // A two-byte character begun at the last free byte ends one past the target, so the string may
    // be one byte over 16 MiB.
    bytes.reserve(size + 2);
    // The fixed seed gives the same text on every run.
    std::mt19937 random(1);
    while (bytes.size() < size) {
      const uint32_t pick = random() % 100;
      // Of 100 picks, 65 give a two-byte character, 5 a katakana, 10 a space and 20 a lowercase
      // letter.
      if (pick < 65) {
        const int32_t code = double_byte[random() % double_byte.size()];
        // Lead byte first, then the low byte: 0x82A0 is stored as 82 A0.
        bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code);
      } else if (pick < 70) {
        bytes += static_cast<char>(katakana[random() % katakana.size()]);
      } else {
        bytes += static_cast<char>(pick < 80 ? ' ' : 'a' + random() % 26);
      }
    }
    return bytes;
  }();
  return data;
}

void BM_framework_932(benchmark::State& state) {
  const std::string& data = text();
  // One slot per source byte is enough, as a character takes at least one byte.
  std::vector<int32_t> points(data.size());
  cEncodingShiftJIS encoding;
  encoding.AttachCharString(data, 0);
  size_t count = 0;
  for (auto _ : state) {
    count = 0;
    // First restarts the walk on each pass over the text attached once above; a negative value
    // ends it.
    for (tTextPoint t = encoding.First(); t >= 0; t = encoding.Next()) points[count++] = t;
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["characters"] = double(count);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_icu_932(benchmark::State& state) {
  const std::string& data = text();
  // UTF-16 units never outnumber the source bytes here, so the result fits.
  std::vector<UChar> units(data.size());
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-932", &error);
  if (U_FAILURE(error)) {
    state.SkipWithError("no windows-932 converter");
    return;
  }
  int32_t count = 0;
  for (auto _ : state) {
    // ICU calls do nothing when handed a failure code, so it is cleared before each pass.
    error = U_ZERO_ERROR;
    count = ucnv_toUChars(converter, units.data(), int32_t(units.size()), data.data(), int32_t(data.size()), &error);
    if (U_FAILURE(error)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(units.data());
  }
  ucnv_close(converter);
  state.counters["characters"] = double(count);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK(BM_framework_932)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_icu_932)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    text();  // made before timing starts
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    // Both names must match the functions registered with BENCHMARK above.
    zef_bench::print_rate_ratio(reporter, "BM_framework_932", "BM_icu_932", "ICU", 1e6, "MB/s", 0);
  };
  return zef_bench::run_main(argc, argv, run);
}
