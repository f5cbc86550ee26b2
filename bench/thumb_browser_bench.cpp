// The thumbnail browser's costs. Three measures:
//  - the raw thumbnail header decode of a 160 x 160 BGRA picture (CRC of the Base64 text,
//    Base64, inflating, the bitmap) against zlib's uncompress of the same zlib data alone;
//  - a frame of the grid with 500 items whose cells are cached, at 1920 x 1080, as a share
//    of a 16 ms frame;
//  - Reload of a folder of 2,000 files (listing, items, sorting in any case, layout) against
//    std::filesystem listing the same folder and sorting the names.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_surface.h"
#include "framework/core/zef_base64.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_zlib.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/zef_base_startup.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_header.h"
#include "tools/browser/com_thumb_scene.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t cnSide = 160;
constexpr int32_t cnWidth = 1920, cnHeight = 1080;
constexpr double cnFrameMs = 16;
constexpr int32_t cnFiles = 2000;

std::string gHeaderFile;        // a whole file: header and block
std::vector<uint8_t> gPacked;   // the zlib data inside it
fs::path gFolder;

// A smooth picture with some noise, as screenshots of tools are: it compresses, but not to
// nothing.
void make_thumbnail() {
  std::vector<uint8_t> pixels(size_t(cnSide) * cnSide * 4);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < cnSide; ++y)
    for (int32_t x = 0; x < cnSide; ++x) {
      seed = seed * 1103515245u + 12345u;
      uint8_t* p = &pixels[(size_t(y) * cnSide + x) * 4];
      p[0] = uint8_t(x + (seed >> 28)), p[1] = uint8_t(y * 2), p[2] = uint8_t((x + y) / 2), p[3] = 255;
    }
  void* packed = nullptr;
  int64_t packed_size = 0;
  if (!zlib_compress(pixels.data(), int64_t(pixels.size()), packed, packed_size, 6)) std::abort();
  gPacked.assign(static_cast<uint8_t*>(packed), static_cast<uint8_t*>(packed) + packed_size);
  mem_free(packed);
  const std::string text = base64_encode(gPacked.data(), int64_t(gPacked.size()));
  const uint32_t crc = crc32_update(0xFFFFFFFFu, text.data(), int64_t(text.size()));
  gHeaderFile = "~{bitmap@thumbnail <crc=" + std::to_string(crc) + ";dtsz=" + std::to_string(pixels.size()) +
                ";bfsz=" + std::to_string(gPacked.size()) + ";blsz=" + std::to_string(text.size()) +
                ";geo=BGRA;dx=160;dy=160>}" + text;
}

void BM_raw_header_decode(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<cBitmap, rBitmapRelease> bitmap(thumb_header_read(gHeaderFile.data(), int64_t(gHeaderFile.size())));
    if (!bitmap) state.SkipWithError("no bitmap");
    benchmark::DoNotOptimize(bitmap.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnSide * cnSide * 4);
}

void BM_zlib_uncompress(benchmark::State& state) {
  std::vector<uint8_t> out(size_t(cnSide) * cnSide * 4);
  for (auto _ : state) {
    uLongf size = uLongf(out.size());
    if (uncompress(out.data(), &size, gPacked.data(), uLong(gPacked.size())) != Z_OK) state.SkipWithError("zlib");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnSide * cnSide * 4);
}

// 500 items with 160 x 160 pictures at size 110, drawn once so that every shown cell is
// cached; each frame then copies the cells, as scrolling does.
void BM_grid_frame(benchmark::State& state) {
  cThumbBrowser browser;
  for (int32_t i = 0; i < 500; ++i) {
    rThumbItem* item = browser.Items().Append(nullptr, "/library/item" + std::to_string(1000 + i) + ".tool");
    item->thumbnail.reset(thumb_header_read(gHeaderFile.data(), int64_t(gHeaderFile.size())));
    item->thumbnail->Premultiply(0);
    item->selected = i % 7 == 0;
  }
  browser.SetThumbSize(110);
  browser.SetSize(cnWidth, cnHeight);
  browser.SetCurrent(browser.Items().Item(3));
  browser.SetScroll(300);
  zef_bench::rDrawTarget target(cnWidth, cnHeight);
  cRendererSurface& rs = target.rs;
  rThumbFonts fonts;
  if (!target.ready) {
    state.SkipWithError("no surface");
    return;
  }
  thumb_draw(rs, browser, cnWidth, cnHeight, fonts);
  for (auto _ : state) {
    thumb_draw(rs, browser, cnWidth, cnHeight, fonts);
    benchmark::DoNotOptimize(target.bitmap.Data());
  }
  rs.Detach();
}

void BM_reload(benchmark::State& state) {
  cThumbBrowser browser;
  browser.AddView((gFolder / "*.tool").string(), "sig", THUMB_KIND_FILE);
  browser.SetSize(800, 600);
  for (auto _ : state) {
    browser.Reload();
    if (browser.Items().Count() != cnFiles) state.SkipWithError("files missing");
  }
}

void BM_filesystem_listing(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(gFolder))
      if (entry.is_regular_file() && entry.path().extension() == ".tool") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return chars_compare(a, b, TEXT_IGNORE_CASE) < 0; });
    if (names.size() != size_t(cnFiles)) state.SkipWithError("files missing");
    benchmark::DoNotOptimize(names.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    // The pinned fonts of the tests, so that captions measure the same everywhere.
    setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
    framework_startup();
    make_thumbnail();
    gFolder = fs::temp_directory_path() / ("thumb_browser_bench." + std::to_string(getpid()));
    fs::create_directories(gFolder);
    for (int32_t i = 0; i < cnFiles; ++i)
      std::ofstream(gFolder / ((i % 2 ? "Item" : "item") + std::to_string(100000 + i * 7919 % cnFiles) + ".tool")) << "x";
    benchmark::RegisterBenchmark("thumb/raw_header_decode", BM_raw_header_decode)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("thumb/zlib_uncompress", BM_zlib_uncompress)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("thumb/grid_frame_500", BM_grid_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("thumb/reload_2000", BM_reload)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("thumb/filesystem_2000", BM_filesystem_listing)->Unit(benchmark::kMillisecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, "raw header decode of 160 x 160 BGRA", "thumb/raw_header_decode",
                                "thumb/zlib_uncompress", "zlib", "us", " (CRC, Base64 and the bitmap on top of inflating)");
    const double frame = reporter.MeanTime("thumb/grid_frame_500");
    if (frame > 0)
      std::printf("grid frame of 500 cached items at 1920 x 1080: %.2f ms, %.1f%% of a %.0f ms frame\n", frame,
                  100 * frame / cnFrameMs, cnFrameMs);
    zef_bench::print_time_ratio(reporter, "Reload of 2,000 files", "thumb/reload_2000", "thumb/filesystem_2000",
                                "std::filesystem", "ms", " (listing and sorting only)");
    fs::remove_all(gFolder);
  };
  return zef_bench::run_main(argc, argv, run);
}
