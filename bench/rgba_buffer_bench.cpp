// The RGBA copy that patterns and image drawing read: rRGBABuffer::FillFromBitmap of a
// 1920 x 1080 bitmap in px24BGR and in px32BGRA, against pixman converting the same pixels
// (pixman_image_composite32 with PIXMAN_OP_SRC into a8b8g8r8, bytes R, G, B, A). The
// bitmap's serial is raised before each fill so that every run converts. Prints one ratio
// line per format (above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_surface.h"

namespace {

constexpr int32_t cnWidth = 1920;
constexpr int32_t cnHeight = 1080;

cBitmap* picture(int32_t selector) {
  auto* bitmap = new cBitmap(cnWidth, cnHeight, selector);
  if (!bitmap->Allocate(0, 0)) return nullptr;
  std::mt19937 random(7);
  for (int32_t y = 0; y < cnHeight; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int64_t i = 0; i < bitmap->Stride(); ++i) row[i] = uint8_t(random());
  }
  return bitmap;
}

cBitmap* bgr() {
  static cBitmap* bitmap = picture(bmf_24BGR);
  return bitmap;
}
cBitmap* bgra() {
  static cBitmap* bitmap = picture(bmf_32BGRA);
  return bitmap;
}

void framework_fill(benchmark::State& state, cBitmap* bitmap) {
  rRGBABuffer buffer;
  for (auto _ : state) {
    bitmap->IncSerial();
    if (!buffer.FillFromBitmap(bitmap)) state.SkipWithError("FillFromBitmap failed");
    benchmark::DoNotOptimize(buffer.Pixels());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnWidth * cnHeight * 4);
}

// pixman's images over the bitmap's pixels and a buffer of the RGBA layout.
struct rPixmanPair {
  pixman_image_t* source = nullptr;
  pixman_image_t* target = nullptr;
  std::vector<uint32_t> pixels;

  explicit rPixmanPair(cBitmap* bitmap) : pixels(size_t(cnWidth) * cnHeight) {
    // On a little-endian machine r8g8b8 is bytes B, G, R and a8r8g8b8 bytes B, G, R, A.
    const pixman_format_code_t format = bitmap->Is32Bit() ? PIXMAN_a8r8g8b8 : PIXMAN_r8g8b8;
    source = pixman_image_create_bits(format, cnWidth, cnHeight, reinterpret_cast<uint32_t*>(bitmap->Data()),
                                      int(bitmap->Stride()));
    target = pixman_image_create_bits(PIXMAN_a8b8g8r8, cnWidth, cnHeight, pixels.data(), cnWidth * 4);
  }
  ~rPixmanPair() {
    pixman_image_unref(source);
    pixman_image_unref(target);
  }
  void Convert() {
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, cnWidth, cnHeight);
  }
};

void pixman_fill(benchmark::State& state, cBitmap* bitmap) {
  rPixmanPair pair(bitmap);
  for (auto _ : state) {
    pair.Convert();
    benchmark::DoNotOptimize(pair.pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnWidth * cnHeight * 4);
}

void BM_framework_24BGR(benchmark::State& state) { framework_fill(state, bgr()); }
void BM_pixman_24BGR(benchmark::State& state) { pixman_fill(state, bgr()); }
void BM_framework_32BGRA(benchmark::State& state) { framework_fill(state, bgra()); }
void BM_pixman_32BGRA(benchmark::State& state) { pixman_fill(state, bgra()); }

BENCHMARK(BM_framework_24BGR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pixman_24BGR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_32BGRA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pixman_32BGRA)->Unit(benchmark::kMillisecond);

// Both make the same bytes; a benchmark of a wrong conversion would mean nothing.
bool same_result(cBitmap* bitmap) {
  rRGBABuffer buffer;
  if (!buffer.FillFromBitmap(bitmap)) return false;
  rPixmanPair pair(bitmap);
  pair.Convert();
  for (int32_t y = 0; y < cnHeight; ++y) {
    if (std::memcmp(buffer.Row(y), pair.pixels.data() + size_t(y) * cnWidth, size_t(cnWidth) * 4) != 0) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    if (!bgr() || !bgra()) return false;
    for (cBitmap* bitmap : {bgr(), bgra()}) {
      if (!same_result(bitmap)) {
        std::fprintf(stderr, "the framework and pixman convert differently\n");
        return false;
      }
    }
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("px24BGR: ");
    zef_bench::print_rate_ratio(reporter, "BM_framework_24BGR", "BM_pixman_24BGR", "pixman", 4e6, "Mpx/s", 0);
    std::printf("px32BGRA: ");
    zef_bench::print_rate_ratio(reporter, "BM_framework_32BGRA", "BM_pixman_32BGRA", "pixman", 4e6, "Mpx/s", 0);
  };
  return zef_bench::run_main(argc, argv, run);
}
