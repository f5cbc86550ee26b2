// Saving and loading a composition of 20 screen captures of 1920 x 1080 (32-bit BGRA,
// opaque, screenshot-like: flat desktop, windows with title-bar gradients and text-like ink)
// as a ".Screenshot" document in memory, against libpng writing the same 20 captures as 20
// PNGs and reading them back. Both sides in their fast configuration: zlib level 1 and
// memory level 8 (the framework's PNG writer's), BGRA rows in and out, and both keep the 20
// pictures they read until the last is read, as a composition does. The document also
// holds its ZodiZero text and container framing; its load rebuilds the list and the
// settings. Ends with a line per step: both times and "ratio framework/libpng" (libpng's
// time over the framework's, above 1: the framework is faster) with both sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_libpng.h"
#include "bench/bench_support.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_composition_file.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/zef_base_startup.h"

namespace {

constexpr int cnCaptures = 20;
constexpr int cnWidth = 1920;
constexpr int cnHeight = 1080;

using zef_bench::Bytes;

void fill(cBitmap& bitmap, int x0, int y0, int w, int h, uint32_t bgra) {
  for (int y = std::max(y0, 0); y < std::min(y0 + h, bitmap.Height()); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap.ScanLine(y));
    for (int x = std::max(x0, 0); x < std::min(x0 + w, bitmap.Width()); ++x) row[x] = bgra;
  }
}

std::unique_ptr<cBitmap, rBitmapRelease> capture_picture(int seed) {
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap(new cBitmap(cnWidth, cnHeight, bmf_32BGRA));
  bitmap->Allocate(0, 0);
  std::mt19937 random(uint32_t(42 + seed));
  fill(*bitmap, 0, 0, cnWidth, cnHeight, 0xFF3A6EA5u);
  for (int w = 0; w < 4; ++w) {
    const int x0 = 40 + w * 430 - seed * 7, y0 = 30 + w * 60, ww = 900, wh = 800;
    fill(*bitmap, x0, y0, ww, wh, 0xFFD4D0C8u);
    for (int y = y0; y < y0 + 26 && y < cnHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(bitmap->ScanLine(y));
      for (int x = std::max(x0, 0); x < x0 + ww && x < cnWidth; ++x) {
        const uint32_t t = uint32_t(255 * (x - x0) / ww);
        row[x] = 0xFF000000u | (10 + t / 3) << 16 | (36 + t / 3) << 8 | (106 + t / 2);
      }
    }
    fill(*bitmap, x0 + 6, y0 + 60, ww - 12, wh - 66, 0xFFFFFFFFu);
    for (int line = 0; line < 40; ++line) {
      const int ty = y0 + 70 + line * 18;
      for (int tx = x0 + 14; tx < x0 + ww - 80; tx += 7) {
        if (random() % 9 == 0) continue;  // a gap between words
        for (int gy = 2; gy < 12; ++gy)
          for (int gx = 1; gx < 6; ++gx) {
            const int px = tx + gx, py = ty + gy;
            if (random() % 3 != 0 || px < 0 || px >= cnWidth || py >= cnHeight) continue;
            const uint32_t ink = random() % 2 ? 0 : 96 + random() % 128;
            reinterpret_cast<uint32_t*>(bitmap->ScanLine(py))[px] = 0xFF000000u | ink << 16 | ink << 8 | ink;
          }
      }
    }
  }
  return bitmap;
}

struct rBench {
  cCapture capture;
  std::unique_ptr<rCaptureCommons> commons = rCaptureCommons::Create();
  Bytes document;            // the saved composition
  std::vector<Bytes> pngs;   // the captures as libpng writes them
};

rBench* gBench = nullptr;

Bytes flow_bytes(cMemoryFlow& flow) {
  Bytes bytes(size_t(flow.Size()));
  if (!bytes.empty() && (!flow.Seek(0) || !flow.Read(bytes.data(), int32_t(bytes.size())))) bytes.clear();
  return bytes;
}

// ---- libpng ----

Bytes libpng_write(cBitmap& bitmap) {
  return zef_bench::libpng_write(bitmap.Width(), bitmap.Height(), PNG_COLOR_TYPE_RGBA, {}, bitmap.Data(),
                                 size_t(bitmap.Stride()), true, 1);
}

bool libpng_read(const Bytes& file, std::vector<uint8_t>& pixels) {
  int width = 0, height = 0;
  return zef_bench::libpng_read(file, pixels, width, height);
}

// ---- benchmarks ----

void BM_save_framework(benchmark::State& state) {
  int64_t size = 0;
  for (auto _ : state) {
    cMemoryFlow flow;
    flow.Open();
    auto job = make_worker<cSaveComposition>(
        "", nullptr, rCompositionPlace{.capture = &gBench->capture, .commons = gBench->commons.get(), .flow = &flow});
    if (!job->Start(false)) state.SkipWithError("save failed");
    size = flow.Size();
  }
  state.counters["file_bytes"] = double(size);
}

void BM_save_libpng(benchmark::State& state) {
  int64_t size = 0;
  for (auto _ : state) {
    size = 0;
    for (rCapEntry* entry = gBench->capture.FirstEntry(); entry; entry = gBench->capture.NextEntry(entry)) {
      const Bytes out = libpng_write(*entry->img_source);
      if (out.empty()) state.SkipWithError("libpng encode failed");
      size += int64_t(out.size());
    }
  }
  state.counters["file_bytes"] = double(size);
}

void BM_load_framework(benchmark::State& state) {
  for (auto _ : state) {
    cCapture capture;
    auto commons = rCaptureCommons::Create();
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(gBench->document.data(), int64_t(gBench->document.size()));
    flow.Open();
    auto job = make_worker<cLoadComposition>(
        "", rCompositionPlace{.capture = &capture, .commons = commons.get(), .flow = &flow});
    if (!job->Start(false) || capture.Count() != cnCaptures) state.SkipWithError("load failed");
  }
  state.counters["file_bytes"] = double(gBench->document.size());
}

void BM_load_libpng(benchmark::State& state) {
  int64_t size = 0;
  for (const Bytes& png : gBench->pngs) size += int64_t(png.size());
  for (auto _ : state) {
    // The 20 pictures are kept until all are read, as the composition keeps its captures.
    std::vector<std::vector<uint8_t>> pictures(gBench->pngs.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
      if (!libpng_read(gBench->pngs[i], pictures[i])) state.SkipWithError("libpng decode failed");
      benchmark::DoNotOptimize(pictures[i].data());
    }
  }
  state.counters["file_bytes"] = double(size);
}

}  // namespace

int main(int argc, char** argv) {
  rBench bench;
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    gBench = &bench;
    for (int i = 0; i < cnCaptures; ++i) {
      rCapEntry* entry = bench.capture.AppendEntry();
      entry->kind = CAP_IMAGE;
      entry->iscapt = true;
      entry->dims_dx = cnWidth;
      entry->dims_dy = cnHeight;
      entry->offs_y = i * double(cnHeight);
      entry->img_source = capture_picture(i);
      bench.pngs.push_back(libpng_write(*entry->img_source));
    }
    {
      cMemoryFlow flow;
      flow.Open();
      auto job = make_worker<cSaveComposition>(
          "", nullptr, rCompositionPlace{.capture = &bench.capture, .commons = bench.commons.get(), .flow = &flow});
      if (!job->Start(false)) return false;
      bench.document = flow_bytes(flow);
    }
    benchmark::RegisterBenchmark("save/framework", BM_save_framework)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("save/libpng", BM_save_libpng)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load/framework", BM_load_framework)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load/libpng", BM_load_libpng)->Unit(benchmark::kMillisecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    for (const char* step : {"save", "load"}) {
      const std::string ours = std::string(step) + "/framework";
      const std::string theirs = std::string(step) + "/libpng";
      char sizes[96];
      std::snprintf(sizes, sizeof sizes, ", bytes framework %.0f libpng %.0f", reporter.Counter(ours, "file_bytes"),
                    reporter.Counter(theirs, "file_bytes"));
      zef_bench::print_time_ratio(reporter, std::string(step) + " of 20 captures", ours, theirs, "libpng", "ms", sizes);
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
