// A 1920 x 1080 screen grab (shared memory when the server offers it) and the alpha pass of
// the transparent-window capture over two 1920 x 1080 captures, each beside a memcpy of the
// same frame (8 MiB of 32-bit pixels), the least any copy of a frame costs. The goal is at
// most twice the memcpy's time ("ratio framework/memcpy" of 0.5 or more).
//
// The grab needs an X display of at least 1920 x 1080; run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/capture_bench
// Without one only the alpha pass and the memcpy run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "capture/screen/com_x11_grab.h"
#include "framework/raster/zef_bitmaps.h"
#include "platform/zef_platform_x11.h"

namespace {

constexpr int32_t cnFrameWidth = 1920;
constexpr int32_t cnFrameHeight = 1080;

using tBenchBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// A frame of a desktop: mostly the same over both backdrops, with a window's shadow and a
// half-transparent band over white that reads darker over black.
cBitmap* frame(bool over_white) {
  auto* bitmap = new cBitmap(cnFrameWidth, cnFrameHeight, bmf_32BGRA);
  bitmap->Allocate(cnFrameWidth, cnFrameHeight);
  for (int32_t y = 0; y < cnFrameHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap->ScanLine(y));
    for (int32_t x = 0; x < cnFrameWidth; ++x) {
      const bool margin = x < 35 || y < 35 || x >= cnFrameWidth - 35 || y >= cnFrameHeight - 35;
      const bool glass = y > 500 && y < 600;
      uint32_t pixel = 0xFF000000u | (uint32_t(x * 7 + y * 3) & 0xFFFFFFu);
      if (margin) pixel = over_white ? 0xFFFFFFFFu : 0xFF000000u;
      if (glass) pixel = over_white ? 0xFF7F7FFFu : 0xFF000080u;
      row[x] = pixel;
    }
  }
  return bitmap;
}

void BM_framework_grab(benchmark::State& state) {
  std::vector<rRectI> monitors;
  if (!x11_monitors(monitors) || monitors[0].x2 - monitors[0].x1 < cnFrameWidth ||
      monitors[0].y2 - monitors[0].y1 < cnFrameHeight) {
    state.SkipWithError("needs an X display of 1920 x 1080 or more");
    return;
  }
  for (auto _ : state) {
    tBenchBitmap shot(capture_rect({.y1 = 0, .x1 = 0, .x2 = cnFrameWidth, .y2 = cnFrameHeight}));
    benchmark::DoNotOptimize(shot.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnFrameWidth * cnFrameHeight * 4);
}

void BM_framework_alpha(benchmark::State& state) {
  tBenchBitmap black(frame(false));
  tBenchBitmap white_source(frame(true));
  tBenchBitmap image;
  for (auto _ : state) {
    // A fresh copy of the white capture each time, made and freed outside the measure: the
    // pass changes it.
    state.PauseTiming();
    image.reset();
    cBitmap* white = white_source->Clone(cnFrameWidth, cnFrameHeight, bm_auto, 0, 0, 0, 0);
    state.ResumeTiming();
    cBitmap* black_capture = black.get();
    image.reset(alpha_from_backdrops(black_capture, white));
    benchmark::DoNotOptimize(image.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnFrameWidth * cnFrameHeight * 4);
}

void BM_memcpy_frame(benchmark::State& state) {
  std::vector<uint8_t> source(size_t(cnFrameWidth) * cnFrameHeight * 4, 0x5A), target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

BENCHMARK(BM_framework_grab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_alpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memcpy_frame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, "grab 1920x1080", "BM_framework_grab", "BM_memcpy_frame", "memcpy", "ms");
    zef_bench::print_time_ratio(reporter, "alpha_from_backdrops 1920x1080", "BM_framework_alpha", "BM_memcpy_frame",
                                "memcpy", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
