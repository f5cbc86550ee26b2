// One frame of the interactive capture's overlay, measured against its 50 ms tick rather
// than against another library: no other program draws this picture, and the tick is what
// a user would hold it to (a frame that takes longer makes the red frame lag the pointer).
// The aim is a fifth of the tick.
//
// A frame is what the overlay draws on every tick: the whole picture cleared to transparent,
// the red frame around a window, and the instruction panel with its gradient box, the logo
// and the laid-out text, at 1920 x 1080 and 3840 x 2160 (the overlay is one pixel less high
// than the monitor). The painter is kept from frame to frame as the overlay keeps it: its
// buffer and its instruction text are made on the first frame. Pushing the picture to the
// X server is not part of it (that needs a display).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "capture/screen/com_interactive_capture.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_main_startup.h"
#include "framework/zef_base_startup.h"

namespace {

constexpr double cnTickMs = 50;

void BM_overlay_frame(benchmark::State& state) {
  const auto width = int32_t(state.range(0)), height = int32_t(state.range(1));
  cOverlayPainter painter;
  const rOverlayScene scene{.width = width,
                            .height = height - 1,
                            .frame = {.y1 = height / 4, .x1 = width / 5, .x2 = width / 2, .y2 = height / 2},
                            .show_panel = true,
                            .heading = "Window or object"};
  if (!painter.Draw(scene)) state.SkipWithError("the overlay does not draw");
  for (auto _ : state) benchmark::DoNotOptimize(painter.Draw(scene));
}
BENCHMARK(BM_overlay_frame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // The pinned fonts of the tests, so that the text measures the same everywhere.
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  framework_startup();
  main_startup_prepare();
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    for (const char* size : {"1920/1080", "3840/2160"}) {
      const double frame = reporter.MeanTime(std::string("BM_overlay_frame/") + size);
      if (frame > 0)
        std::printf("overlay frame at %s: %.2f ms of the %.0f ms tick (%.0f %%; the aim is 20 %%)\n", size, frame,
                    cnTickMs, 100 * frame / cnTickMs);
    }
    main_startup_release();
  };
  return zef_bench::run_main(argc, argv, run);
}
