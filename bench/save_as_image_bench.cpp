// "Save As Image" against Qt 6's QImage::save: the same 1920 x 1080 output image
// (screenshot-like, 32-bit with opaque alpha as the composer renders it) written over an
// existing file in the same folder, as PNG and as JPEG at quality 95. The framework side is
// the whole write step (a temporary file beside the target, the codec, the rename over the
// target, the record of the last output); Qt truncates the file and writes it in place.
// The framework's commit syncs the file and its folder to disk (what makes the rename a
// safe replacement) and Qt does not, so wall time carries that cost and CPU time shows the
// encoders and writes alone.
// PNG levels: the framework writes at its default zlib level 1 (deflated by libdeflate's
// level 2), Qt at quality 85, which it maps to zlib level 1. Ends with a "ratio
// framework/qt" line per format (Qt's time over the framework's; above 1 the framework is
// faster) with both file sizes.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/bench_offscreen.h"
#include "bench/bench_screenshot.h"
#include "bench/bench_support.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/model/com_output_save.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

namespace fs = std::filesystem;

struct rBench {
  fs::path root;
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap;  // BGRA, opaque
  std::unique_ptr<QImage> image;                    // the same pixels, not copied
};

rBench* gBench = nullptr;

struct rFormat {
  const char* name;
  uint8_t output_format;
  const char* qt_format;
  int qt_quality;
};

constexpr rFormat cnFormats[] = {
    {"png", OUTPUT_PNG, "PNG", 85},
    {"jpeg95", OUTPUT_JPG, "JPEG", 95},
};

// The screenshot picture as the composer's 32-bit output.
std::unique_ptr<cBitmap, rBitmapRelease> output_image() {
  const auto rgb = zef_bench::screenshot();
  std::unique_ptr<cBitmap, rBitmapRelease> bgra(new cBitmap(rgb->Width(), rgb->Height(), bmf_32BGRA));
  bgra->Allocate(0, 0);
  for (int32_t y = 0; y < rgb->Height(); ++y) {
    const uint8_t* in = rgb->ScanLine(y);
    uint8_t* out = bgra->ScanLine(y);
    for (int32_t x = 0; x < rgb->Width(); ++x) {
      std::memcpy(out + x * 4, in + x * 3, 3);
      out[x * 4 + 3] = 0xFF;
    }
  }
  return bgra;
}

void BM_framework(benchmark::State& state, rFormat format) {
  rCaptureCommons commons;
  commons.of_fnkind = FILE_NAME_DIRECT;
  commons.of_format = format.output_format;
  commons.out_fname = (gBench->root / (std::string("framework.") + format.name)).string();
  double bytes = 0;
  for (auto _ : state) {
    if (save_as_image(commons, gBench->bitmap.get()) != OUTPUT_SAVED) {
      state.SkipWithError("save_as_image failed");
      break;
    }
  }
  if (fs::exists(commons.out_fname)) bytes = double(fs::file_size(commons.out_fname));
  state.counters["file_bytes"] = bytes;
}

void BM_qt(benchmark::State& state, rFormat format) {
  const std::string path = (gBench->root / (std::string("qt.") + format.name)).string();
  double bytes = 0;
  for (auto _ : state) {
    if (!gBench->image->save(QString::fromStdString(path), format.qt_format, format.qt_quality)) {
      state.SkipWithError("QImage::save failed");
      break;
    }
  }
  if (fs::exists(path)) bytes = double(fs::file_size(path));
  state.counters["file_bytes"] = bytes;
}

}  // namespace

int main(int argc, char** argv) {
  rBench bench;
  return zef_bench::run_offscreen(
      argc, argv,
      {.start =
           [&] {
             bench.root = fs::temp_directory_path() / ("save_as_image_bench." + std::to_string(getpid()));
             fs::create_directories(bench.root);
             bench.bitmap = output_image();
             bench.image = std::make_unique<QImage>(bench.bitmap->Data(), bench.bitmap->Width(),
                                                    bench.bitmap->Height(), qsizetype(bench.bitmap->Stride()),
                                                    QImage::Format_ARGB32);
             gBench = &bench;
             for (const rFormat& format : cnFormats) {
               const std::string n = format.name;
               benchmark::RegisterBenchmark(("save/framework/" + n).c_str(), BM_framework, format)
                   ->Unit(benchmark::kMillisecond);
               benchmark::RegisterBenchmark(("save/qt/" + n).c_str(), BM_qt, format)->Unit(benchmark::kMillisecond);
             }
           },
       .summary =
           [](const zef_bench::MeanReporter& reporter) {
             for (const rFormat& format : cnFormats) {
               const std::string ours = std::string("save/framework/") + format.name;
               const std::string theirs = std::string("save/qt/") + format.name;
               char sizes[80];
               std::snprintf(sizes, sizeof sizes, ", bytes framework %.0f qt %.0f",
                             reporter.Counter(ours, "file_bytes"), reporter.Counter(theirs, "file_bytes"));
               zef_bench::print_time_ratio(reporter, std::string("save ") + format.name, ours, theirs, "qt", "ms",
                                           sizes);
             }
           },
       .end =
           [&] {
             gBench = nullptr;
             bench.image.reset();
             fs::remove_all(bench.root);
           }});
}
