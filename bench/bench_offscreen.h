// The start and end the benchmarks of windows and canvases share: Qt's offscreen platform
// over the pinned test fonts (so that every run lays out the same text), the framework and
// the screen metrics started, the registered benchmarks run through a MeanReporter, and
// everything stopped again in reverse order. Needs ZEF_FIXTURES_DIR (bench/CMakeLists.txt
// gives it to every benchmark).
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "bench/bench_support.h"
#include "framework/zef_base_startup.h"
#include "platform/zef_platform_print.h"

namespace zef_bench {

struct rOffscreenRun {
  // Once the application stands, before the benchmarks run (models, data, registrations).
  std::function<void()> start;
  // After the run, from the reporter's means, while the application still stands.
  std::function<void(const MeanReporter&)> summary;
  // Before the application goes (what start set up).
  std::function<void()> end;
};

// Runs the program's registered benchmarks offscreen; the program's exit status (1 for an
// argument the benchmark library does not know).
inline int run_offscreen(int argc, char** argv, const rOffscreenRun& run) {
  // Qt sees the program's name only: the benchmark library has taken its own arguments.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  std::optional<QApplication> application;
  return run_main(argc, argv,
                  {.prepare =
                       [&] {
                         setenv("QT_QPA_PLATFORM", "offscreen", 1);
                         setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
                         framework_startup();
                         application.emplace(qt_argc, qt_argv);
                         platform_ui_startup();
                         if (run.start) run.start();
                         return true;
                       },
                   .summary =
                       [&](const MeanReporter& reporter) {
                         std::printf("\n");
                         if (run.summary) run.summary(reporter);
                       },
                   .end =
                       [&] {
                         if (run.end) run.end();
                         platform_ui_shutdown();
                       }});
}

// The same with a model (Start, End) that lives while the application stands.
template <class tModel>
int run_offscreen_with(tModel& model, int argc, char** argv, std::function<void(const MeanReporter&)> summary) {
  return run_offscreen(argc, argv,
                       {.start = [&] { model.Start(); }, .summary = std::move(summary), .end = [&] { model.End(); }});
}

}  // namespace zef_bench
