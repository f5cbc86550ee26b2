// Typed text into its stored form: 64 Ki characters of mixed-script text (Latin with
// accents, Cyrillic, Greek, Han, symbols and a few characters beyond U+FFFF) written into
// Windows-1252 with a character reference for each run of characters the page lacks
// (cStoredTextPage::Write), against ICU's converter with its escape callback
// (ucnv_fromUChars with UCNV_FROM_U_CALLBACK_ESCAPE, which escapes each such character),
// the peer a program would call for the same job, over the same text; each writes into an
// output buffer it keeps across iterations. Prints the ratio of
// their throughputs in input characters (above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/text/zef_stored_text.h"

namespace {

constexpr size_t cnCharacters = size_t(64) << 10;

// Words of each script, as a user's annotations mix them.
const std::u32string& text() {
  static const std::u32string data = [] {
    const std::u32string words[] = {U"café", U"naïve", U"€5", U"Привет", U"мир", U"Καλημέρα", U"漢字",
                                    U"東京", U"✓", U"→", U"😀", U"Notes", U"the", U"window", U"2024"};
    std::u32string text;
    std::mt19937 random(7);
    while (text.size() < cnCharacters) {
      text += words[random() % std::size(words)];
      text += random() % 8 == 0 ? U'|' : U' ';
    }
    text.resize(cnCharacters);
    return text;
  }();
  return data;
}

const std::u16string& text16() {
  static const std::u16string data = [] {
    std::u16string units;
    for (const char32_t c : text()) {
      if (c > 0xFFFF) {
        units += char16_t(0xD800 + ((c - 0x10000) >> 10));
        units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        units += char16_t(c);
      }
    }
    return units;
  }();
  return data;
}

void BM_framework_stored(benchmark::State& state) {
  const cStoredTextPage& page = cStoredTextPage::ForLocale("en", "US", "");
  // One output buffer kept across iterations, as ICU's side keeps its own.
  std::string stored;
  for (auto _ : state) {
    stored.clear();
    page.Write(text(), stored);
    benchmark::DoNotOptimize(stored.data());
  }
  state.counters["stored bytes"] = double(stored.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}

void BM_icu_escape(benchmark::State& state) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-1252", &error);
  if (U_FAILURE(error)) {
    state.SkipWithError("no windows-1252 converter");
    return;
  }
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_ESCAPE, nullptr, nullptr, nullptr, &error);
  const std::u16string& units = text16();
  // Every character escaped as "%UXXXX" or "%UXXXX%UXXXX" at most.
  std::vector<char> out(units.size() * 12 + 1);
  int32_t bytes = 0;
  for (auto _ : state) {
    error = U_ZERO_ERROR;
    bytes = ucnv_fromUChars(converter, out.data(), int32_t(out.size()), units.data(), int32_t(units.size()), &error);
    if (U_FAILURE(error)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out.data());
  }
  ucnv_close(converter);
  state.counters["stored bytes"] = double(bytes);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}

BENCHMARK(BM_framework_stored)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_icu_escape)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    text16();  // made before timing starts
    cStoredTextPage::System();
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_rate_ratio(reporter, "64 Ki characters into the stored form", "BM_framework_stored",
                                "BM_icu_escape", "ICU", 1e6, "M characters/s", 1);
  };
  return zef_bench::run_main(argc, argv, run);
}
