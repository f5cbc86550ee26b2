// The blur of a shadow mask: a 1920 x 1080 8-bit mask blurred with the shadow's stack blur
// at radii 2, 8 and 32, with a memcpy of the mask as the floor.
// - The peer: AGG 2.6's agg::stack_blur_gray8 (libagg-dev, the header's template over an
//   agg::pixfmt_gray8 on the same buffer), the same work with the same output: before
//   timing, the bench checks that both give equal bytes at every radius. Each run on both
//   sides copies the drawn mask in and blurs it in place.
// - A second, labelled line: ImageMagick 6's BlurImage (MagickCore Q16, a Gaussian, one
//   thread) on the same grey pixels at the sigma of the stack blur's kernel (the triangle of
//   radius r has the variance r (r + 2) / 6). It blurs 16-bit values into a new image each
//   run, so it is a different computation: a reference for the picture a user gets, not a
//   like-for-like figure.
#include <benchmark/benchmark.h>

#include <agg_pixfmt_gray.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>
// agg_blur.h uses renderer_base without including it.
#include <agg_blur.h>
#include <magick/MagickCore.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/render/context/zef_shadow.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int kRadii[] = {2, 8, 32};
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

// A mask as shapes leave it: filled rectangles and discs with soft edges over 0.
const std::vector<uint8_t>& drawn_mask() {
  static const std::vector<uint8_t> mask = [] {
    std::vector<uint8_t> m(size_t(kWidth) * kHeight, 0);
    uint32_t seed = 7;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int shape = 0; shape < 60; ++shape) {
      const int32_t cx = int32_t(next() % kWidth), cy = int32_t(next() % kHeight);
      const int32_t r = 20 + int32_t(next() % 160);
      const bool disc = (next() & 1) != 0;
      for (int32_t y = std::max(0, cy - r); y < std::min(kHeight, cy + r); ++y) {
        for (int32_t x = std::max(0, cx - r); x < std::min(kWidth, cx + r); ++x) {
          const double d = disc ? std::hypot(x - cx, y - cy) : std::max(std::abs(x - cx), std::abs(y - cy));
          const double cover = std::clamp(double(r) - d, 0.0, 1.0);
          uint8_t& p = m[size_t(y) * kWidth + size_t(x)];
          p = uint8_t(std::max(double(p), cover * 255));
        }
      }
    }
    return m;
  }();
  return mask;
}

double sigma_of(int radius) { return std::sqrt(radius * (radius + 2) / 6.0); }

void BM_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t>& source = drawn_mask();
  std::vector<uint8_t> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}

void BM_StackBlur(benchmark::State& state) {
  const int radius = int(state.range(0));
  const std::vector<uint8_t>& source = drawn_mask();
  cShadowMask mask;
  if (!mask.Resize(kWidth, kHeight)) {
    state.SkipWithError("no mask");
    return;
  }
  for (auto _ : state) {
    std::memcpy(mask.Pixels(), source.data(), source.size());
    mask.Blur(radius);
    benchmark::DoNotOptimize(mask.Pixels());
    benchmark::ClobberMemory();
  }
}

// AGG's stack blur in place on a copy of the mask.
struct rAggMask {
  rAggMask() : pixels(drawn_mask().size()), buffer(pixels.data(), kWidth, kHeight, kWidth), format(buffer) {}
  void Blur(int radius) {
    std::memcpy(pixels.data(), drawn_mask().data(), pixels.size());
    agg::stack_blur_gray8(format, unsigned(radius), unsigned(radius));
  }
  std::vector<uint8_t> pixels;
  agg::rendering_buffer buffer;
  agg::pixfmt_gray8 format;
};

void BM_AggStackBlur(benchmark::State& state) {
  const int radius = int(state.range(0));
  rAggMask mask;
  for (auto _ : state) {
    mask.Blur(radius);
    benchmark::DoNotOptimize(mask.pixels.data());
    benchmark::ClobberMemory();
  }
}

struct rMagick {
  rMagick() {
    MagickCoreGenesis(nullptr, MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    exception = AcquireExceptionInfo();
    image = ConstituteImage(kWidth, kHeight, "I", CharPixel, drawn_mask().data(), exception);
  }
  ~rMagick() {
    if (image) DestroyImage(image);
    DestroyExceptionInfo(exception);
    MagickCoreTerminus();
  }
  ExceptionInfo* exception = nullptr;
  Image* image = nullptr;
};

rMagick& magick() {
  static rMagick instance;
  return instance;
}

void BM_MagickBlur(benchmark::State& state) {
  const int radius = int(state.range(0));
  rMagick& m = magick();
  if (!m.image) {
    state.SkipWithError("ImageMagick made no image");
    return;
  }
  for (auto _ : state) {
    Image* blurred = BlurImage(m.image, 0, sigma_of(radius), m.exception);
    if (!blurred) {
      state.SkipWithError("BlurImage failed");
      return;
    }
    DestroyImage(blurred);
  }
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_StackBlur)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_AggStackBlur)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_MagickBlur)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The framework's blur gives AGG's bytes at every radius measured, so a fast wrong blur
// cannot win.
bool check_blur() {
  const std::vector<uint8_t>& source = drawn_mask();
  for (int radius : kRadii) {
    cShadowMask mask;
    if (!mask.Resize(kWidth, kHeight)) return false;
    std::memcpy(mask.Pixels(), source.data(), source.size());
    mask.Blur(radius);
    rAggMask agg_mask;
    agg_mask.Blur(radius);
    if (std::memcmp(mask.Pixels(), agg_mask.pixels.data(), source.size()) != 0) {
      std::fprintf(stderr, "shadow_bench: the blur of radius %d differs from AGG's\n", radius);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [] { return check_blur(); };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    const double floor = reporter.MeanTime("BM_Memcpy");
    std::printf("\n1920 x 1080 8-bit mask, milliseconds per megapixel (memcpy floor %.3f)\n", floor / kMegapixels);
    std::printf("%-7s %-7s %12s %12s %8s %12s %8s\n", "radius", "sigma", "framework", "agg", "ratio", "imagemagick",
                "ratio");
    for (int radius : kRadii) {
      const std::string arg = "/" + std::to_string(radius);
      const double ours = reporter.MeanTime("BM_StackBlur" + arg) / kMegapixels;
      const double agg = reporter.MeanTime("BM_AggStackBlur" + arg) / kMegapixels;
      const double magick = reporter.MeanTime("BM_MagickBlur" + arg) / kMegapixels;
      if (ours <= 0) continue;
      std::printf("%-7d %-7.2f %12.3f %12.3f %8.2f %12.3f %8.2f\n", radius, sigma_of(radius), ours, agg, agg / ours,
                  magick, magick / ours);
    }
    // The like-for-like figures first, then the Gaussian of another library as a reference.
    for (int radius : kRadii) {
      const std::string arg = "/" + std::to_string(radius);
      zef_bench::print_time_ratio(reporter, "stack blur radius " + std::to_string(radius), "BM_StackBlur" + arg,
                                  "BM_AggStackBlur" + arg, "agg", "ms");
    }
    for (int radius : kRadii) {
      const std::string arg = "/" + std::to_string(radius);
      zef_bench::print_time_ratio(reporter, "reference, not the same work: ImageMagick's 16-bit Gaussian radius " +
                                  std::to_string(radius), "BM_StackBlur" + arg, "BM_MagickBlur" + arg, "imagemagick", "ms");
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
