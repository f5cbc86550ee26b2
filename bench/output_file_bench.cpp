// The output job's temporary file against Qt 6's QImage::save: the same 1920 x 1080
// screenshot-like picture (flat areas, title-bar gradients, text-like ink, a photo-like
// patch) as a file in the same folder, written and removed per iteration, in JPEG at
// quality 95, PNG, BMP and JNG. Both sides in their fast configuration: PNG at zlib level
// 1 (the framework's writer; Qt's quality 85 maps to level 1), JPEG at 95 on both. Qt has
// no JNG writer: its peer is Qt's JPEG of the same pixels at the JNG codec's quality (85),
// the colour stream an opaque JNG holds. Ends with a "ratio framework/qt" line per format (Qt's time over the
// framework's; above 1 the framework is faster) with both file sizes, and the clipboard
// job's time (BMP file, read back and placed on the clipboard) against a 16 ms frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <unistd.h>

#include "bench/bench_screenshot.h"
#include "bench/bench_support.h"
#include "capture/settings/com_dest_fn.h"
#include "capture/settings/com_installs.h"
#include "framework/raster/zef_bitmaps.h"
#include "online/jobs/com_output_jobs.h"

namespace {

namespace fs = std::filesystem;

struct rBench {
  fs::path root;
  std::string data;  // the data folder, where both sides write
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap;
  std::unique_ptr<QImage> image;  // the same pixels, not copied
};

rBench* gBench = nullptr;

struct rFormat {
  const char* name;
  uint8_t output_format;
  const char* qt_format;  // what Qt writes as the peer
  int qt_quality;
};

constexpr rFormat cnFormats[] = {
    {"jpeg95", OUTPUT_JPG, "JPEG", 95},
    {"png", OUTPUT_PNG, "PNG", 85},
    {"bmp", OUTPUT_BMP, "BMP", -1},
    {"jng", OUTPUT_JNG, "JPEG", 85},  // the JNG codec's own quality
};

void BM_framework(benchmark::State& state, rFormat format) {
  cWorkerImage job(gBench->bitmap.get(), "shot", "", format.output_format);
  double bytes = 0;
  for (auto _ : state) {
    std::string path;
    if (!job.RenderToFile(false, path)) {
      state.SkipWithError("RenderToFile failed");
      break;
    }
    bytes = double(fs::file_size(path));
    job.DeleteTempFile();
  }
  state.counters["file_bytes"] = bytes;
}

void BM_qt(benchmark::State& state, rFormat format) {
  const std::string path = gBench->data + "qt-peer.~";
  double bytes = 0;
  for (auto _ : state) {
    if (!gBench->image->save(QString::fromStdString(path), format.qt_format, format.qt_quality)) {
      state.SkipWithError("QImage::save failed");
      break;
    }
    bytes = double(fs::file_size(path));
    fs::remove(path);
  }
  state.counters["file_bytes"] = bytes;
}

void BM_clipboard(benchmark::State& state) {
  for (auto _ : state) {
    auto job = make_worker<cWorkerClip>(gBench->bitmap.get(), "shot.png", "");
    if (!job->Start(false)) {
      state.SkipWithError("the clipboard job failed");
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int qt_argc = 1;
  char name[] = "output_file_bench";
  char* qt_argv[] = {name, nullptr};
  std::optional<QGuiApplication> application;
  rBench bench;
  zef_bench::rMainRun run;
  run.prepare = [&] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    application.emplace(qt_argc, qt_argv);

    bench.root = fs::temp_directory_path() / ("output_file_bench." + std::to_string(getpid()));
    fs::create_directories(bench.root / "prog/Data");
    installs_settle((bench.root / "prog/Quellon-Pictavon").string());
    bench.data = data_folder();
    bench.bitmap = zef_bench::screenshot();
    bench.image = std::make_unique<QImage>(bench.bitmap->Data(), bench.bitmap->Width(), bench.bitmap->Height(),
                                           qsizetype(bench.bitmap->Stride()), QImage::Format_BGR888);
    gBench = &bench;

    for (const rFormat& format : cnFormats) {
      const std::string n = format.name;
      benchmark::RegisterBenchmark(("write/framework/" + n).c_str(), BM_framework, format)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("write/qt/" + n).c_str(), BM_qt, format)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("clipboard/framework", BM_clipboard)->Unit(benchmark::kMillisecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    for (const rFormat& format : cnFormats) {
      const std::string ours = std::string("write/framework/") + format.name;
      const std::string theirs = std::string("write/qt/") + format.name;
      char sizes[96];
      std::snprintf(sizes, sizeof sizes, ", bytes framework %.0f qt %.0f%s", reporter.Counter(ours, "file_bytes"),
                    reporter.Counter(theirs, "file_bytes"), format.output_format == OUTPUT_JNG ? " (qt: JPEG 85)" : "");
      zef_bench::print_time_ratio(reporter, std::string("write ") + format.name, ours, theirs, "qt", "ms", sizes);
    }
    const double clip = reporter.MeanTime("clipboard/framework");
    if (clip > 0) std::printf("clipboard job: %.2f ms, %.2f of a 16 ms frame\n", clip, clip / 16.0);

    gBench = nullptr;
    installs_settle("");
    fs::remove_all(bench.root);
  };
  return zef_bench::run_main(argc, argv, run);
}
