// A 1920 x 1080 32-bit bitmap drawn at 50 % (into 960 x 540): the drawing context's
// DrawBitmap with the bilinear filter and with lanczos (which shrinks through the resampling
// generator), against pixman 0.42 (libpixman-1-dev, pixman_image_composite32 with OVER)
// compositing the same pixels.
// - Bilinear, the like-for-like figure: pixman's PIXMAN_FILTER_BILINEAR, its fast path.
//   DrawBitmap keeps a converted copy of the picture while the bitmap is unchanged, so two
//   lines: a first draw (the bitmap's serial moved before each run, so the copy is made
//   again, as after an edit) and a repeated draw (as in a redraw).
// - Lanczos, a labelled reference only: pixman's separable convolution of the same kernel
//   (radius 3, scaled by the reduction) is its slow general path, not a resampler a user
//   would pick for speed.
// Both sides first draw once and compare the pictures; then the times and the ratios
// (above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"

namespace {

constexpr int32_t cnWidth = 1920;
constexpr int32_t cnHeight = 1080;
constexpr int32_t cnTargetWidth = cnWidth / 2;
constexpr int32_t cnTargetHeight = cnHeight / 2;

// Opaque px32BGRA: smooth gradients with some noise, as a screenshot has both.
cBitmap* source_bitmap() {
  static cBitmap* bitmap = [] {
    auto* b = new cBitmap(cnWidth, cnHeight, bmf_32BGRA);
    if (!b->Allocate(0, 0)) std::abort();
    std::mt19937 random(11);
    for (int32_t y = 0; y < cnHeight; ++y) {
      uint8_t* row = b->ScanLine(y);
      for (int32_t x = 0; x < cnWidth; ++x) {
        const int noise = int(random() % 32);
        row[4 * x] = uint8_t((x * 255 / cnWidth + noise) & 255);
        row[4 * x + 1] = uint8_t((y * 255 / cnHeight + noise) & 255);
        row[4 * x + 2] = uint8_t(((x ^ y) & 255));
        row[4 * x + 3] = 255;
      }
    }
    return b;
  }();
  return bitmap;
}

struct rFramework {
  explicit rFramework(uint8_t filter) : target(new cBitmap(cnTargetWidth, cnTargetHeight, bmf_32BGRA)) {
    if (!target->Allocate(0, 0) || !surface.Bind(target, true) || !rs.Attach(&surface)) std::abort();
    rs.SetImageFilter(filter);
  }
  ~rFramework() {
    rs.Detach();
    target->Release();
  }
  void Draw() { rs.DrawBitmap(source_bitmap(), true, nullptr, 0, 0, cnTargetWidth, cnTargetHeight); }
  const uint8_t* Pixel(int32_t x, int32_t y) { return target->ScanLine(y) + 4 * x; }

  cBitmap* target;
  cSurfaceBitmap surface;
  cRendererSurface rs;
};

struct rPixman {
  explicit rPixman(bool lanczos) : pixels(size_t(cnTargetWidth) * cnTargetHeight) {
    cBitmap* s = source_bitmap();
    source = pixman_image_create_bits(PIXMAN_a8r8g8b8, cnWidth, cnHeight, reinterpret_cast<uint32_t*>(s->Data()),
                                      int(s->Stride()));
    target = pixman_image_create_bits(PIXMAN_a8r8g8b8, cnTargetWidth, cnTargetHeight, pixels.data(), cnTargetWidth * 4);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
    pixman_image_set_transform(source, &scale);
    if (lanczos) {
      int count = 0;
      pixman_fixed_t* parameters = pixman_filter_create_separable_convolution(
          &count, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0), PIXMAN_KERNEL_IMPULSE,
          PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_LANCZOS3, PIXMAN_KERNEL_LANCZOS3, 4, 4);
      pixman_image_set_filter(source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters, count);
      std::free(parameters);
    } else {
      pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
  }
  ~rPixman() {
    pixman_image_unref(source);
    pixman_image_unref(target);
  }
  void Draw() {
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0, cnTargetWidth, cnTargetHeight);
  }
  const uint8_t* Pixel(int32_t x, int32_t y) {
    return reinterpret_cast<const uint8_t*>(&pixels[size_t(y) * cnTargetWidth + size_t(x)]);
  }

  std::vector<uint32_t> pixels;
  pixman_image_t* source = nullptr;
  pixman_image_t* target = nullptr;
};

void BM_framework_bilinear(benchmark::State& state) {
  rFramework f(0);
  for (auto _ : state) f.Draw();
}
// The bitmap counts as changed before each draw: DrawBitmap converts it again.
void BM_framework_bilinear_first(benchmark::State& state) {
  rFramework f(0);
  for (auto _ : state) {
    source_bitmap()->IncSerial();
    f.Draw();
  }
}
void BM_pixman_bilinear(benchmark::State& state) {
  rPixman p(false);
  for (auto _ : state) p.Draw();
}
void BM_framework_lanczos(benchmark::State& state) {
  rFramework f(10);
  for (auto _ : state) f.Draw();
}
void BM_pixman_lanczos(benchmark::State& state) {
  rPixman p(true);
  for (auto _ : state) p.Draw();
}
BENCHMARK(BM_framework_bilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_bilinear_first)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pixman_bilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_lanczos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pixman_lanczos)->Unit(benchmark::kMillisecond);

// Both draw the same picture, within tolerance in every channel away from the border
// (where the kernels meet the transparent outside differently).
bool same_picture(uint8_t filter, int tolerance) {
  rFramework f(filter);
  rPixman p(filter != 0);
  f.Draw();
  p.Draw();
  int worst = 0;
  for (int32_t y = 4; y < cnTargetHeight - 4; y += 3) {
    for (int32_t x = 4; x < cnTargetWidth - 4; x += 3) {
      for (int i = 0; i < 4; ++i) worst = std::max(worst, std::abs(int(f.Pixel(x, y)[i]) - int(p.Pixel(x, y)[i])));
    }
  }
  std::printf("filter %d: largest difference from pixman %d\n", filter, worst);
  return worst <= tolerance;
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    if (!same_picture(0, 2) || !same_picture(10, 12)) {
      std::fprintf(stderr, "the framework and pixman scale differently\n");
      return false;
    }
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, "reference, pixman's slow general path: 1920 x 1080 at 50 %, lanczos",
                                "BM_framework_lanczos", "BM_pixman_lanczos", "pixman", "ms");
    zef_bench::print_time_ratio(reporter, "1920 x 1080 at 50 %, bilinear, first draw", "BM_framework_bilinear_first",
                                "BM_pixman_bilinear", "pixman", "ms");
    zef_bench::print_time_ratio(reporter, "1920 x 1080 at 50 %, bilinear, repeated draw", "BM_framework_bilinear",
                                "BM_pixman_bilinear", "pixman", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
