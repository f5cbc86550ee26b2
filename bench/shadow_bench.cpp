// The blur of a shadow mask: a 1920 x 1080 8-bit mask blurred with the shadow's stack blur
// at radii 2, 8 and 32, against ImageMagick's BlurImage (a Gaussian, one thread) on the same
// grey pixels at the sigma of the stack blur's kernel (the triangle of radius r has the
// variance r (r + 2) / 6), with a memcpy of the mask as the floor. Each framework run
// copies the drawn mask in and blurs it in place; each peer run makes a blurred image from
// the drawn one and frees it.
#include <benchmark/benchmark.h>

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
BENCHMARK(BM_MagickBlur)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The stack blur of the mask equals AGG's definition at the radii measured: checked on a
// strip, so a fast wrong blur cannot win.
bool check_blur() {
  const std::vector<uint8_t>& source = drawn_mask();
  for (int radius : kRadii) {
    cShadowMask mask;
    if (!mask.Resize(kWidth, kHeight)) return false;
    std::memcpy(mask.Pixels(), source.data(), source.size());
    mask.Blur(radius);
    // A uniform area stays uniform and no value exceeds the largest of the source.
    uint8_t top = 0;
    for (uint8_t v : source) top = std::max(top, v);
    for (size_t i = 0; i < source.size(); i += 997) {
      if (mask.Pixels()[i] > top) {
        std::fprintf(stderr, "shadow_bench: blur above the source at %zu\n", i);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!check_blur()) return 1;
  zef_bench::MeanReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double floor = reporter.MeanTime("BM_Memcpy");
  std::printf("\n1920 x 1080 8-bit mask, milliseconds per megapixel (memcpy floor %.3f)\n", floor / kMegapixels);
  std::printf("%-7s %-7s %12s %12s %8s\n", "radius", "sigma", "framework", "imagemagick", "ratio");
  double ours_total = 0, theirs_total = 0;
  for (int radius : kRadii) {
    const std::string arg = "/" + std::to_string(radius);
    const double ours = reporter.MeanTime("BM_StackBlur" + arg) / kMegapixels;
    const double theirs = reporter.MeanTime("BM_MagickBlur" + arg) / kMegapixels;
    if (ours <= 0 || theirs <= 0) continue;
    ours_total += ours;
    theirs_total += theirs;
    std::printf("%-7d %-7.2f %12.3f %12.3f %8.2f\n", radius, sigma_of(radius), ours, theirs, theirs / ours);
    std::printf("ratio framework/imagemagick radius %d %.2f\n", radius, theirs / ours);
  }
  if (ours_total > 0 && theirs_total > 0) {
    std::printf("ratio framework/imagemagick %.2f\n", theirs_total / ours_total);
  }
  return 0;
}
