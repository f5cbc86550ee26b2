#include "framework/render/geometry/zef_agg_extensions.h"
#include "support/zef_test.h"

#include <gtest/gtest.h>

#include <agg_gradient_lut.h>
#include <agg_pattern_filters_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_span_interpolator_linear.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using zef_test::cnInf;
using zef_test::cnNaN;

constexpr int cnIntMax = std::numeric_limits<int>::max();
constexpr int cnIntMin = std::numeric_limits<int>::min();

TEST(AggExtensions, SaturatingConversions) {
  struct Case {
    double v;
    int trunc, round;
  } cases[] = {
      {2.7, 2, 3},          {-2.7, -2, -3},           {2.5, 2, 3},           {-2.5, -2, -3},
      {cnNaN, 0, 0},        {cnInf, cnIntMax, cnIntMax}, {-cnInf, cnIntMin, cnIntMin},
      {1e300, cnIntMax, cnIntMax}, {-1e300, cnIntMin, cnIntMin}, {2147483646.7, 2147483646, cnIntMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trunc_to_int(c.v), c.trunc) << c.v;
    EXPECT_EQ(round_to_int(c.v), c.round) << c.v;
  }
  EXPECT_EQ(gradient_subpixels(100), 1600);
  EXPECT_EQ(gradient_subpixels(-0.07), -1);
  EXPECT_EQ(gradient_subpixels(1e300), cnIntMax);
}

// The runs of equal rounding must give what the chain of additions gives, bit for bit:
// across binades up and down, through zero, at ties (which go to the even neighbour), with
// steps below the unit, at the ends of the range and with NaN and infinities.
TEST(AggExtensions, RepeatedSumsAreTheLoopsBitForBit) {
  const auto expect_loop = [](double v, double s, unsigned n, const char* what) {
    std::vector<double> got(n + 1), want(n + 1);
    const double after = repeated_sums(v, s, got.data(), n);
    double w = v;
    for (unsigned k = 0; k < n; ++k, w += s) want[k] = w;
    for (unsigned k = 0; k < n; ++k) {
      ASSERT_EQ(std::bit_cast<uint64_t>(got[k]), std::bit_cast<uint64_t>(want[k]))
          << what << ": v " << v << " s " << s << " at " << k;
    }
    ASSERT_EQ(std::bit_cast<uint64_t>(after), std::bit_cast<uint64_t>(w)) << what << ": after, v " << v << " s " << s;
  };
  const double tie = std::ldexp(1.0, -50) * 1.5;  // at 4..8 a unit is 2^-50: 1.5 units
  struct Case {
    const char* what;
    double v, s;
    unsigned n;
  } const cases[] = {
      {"a gradient's step over many binades", 9.9009900990098991, 19.801980198019798, 256},
      {"downwards through zero", 300.3, -2.7, 256},
      {"from below zero upwards", -77.77, 0.6180339887, 256},
      {"a tie at every sum", 5.0, tie, 256},
      {"a tie in the next binade down", 4.0, -tie, 256},
      // Below 4 the unit halves: 4 + u - 3.3u rounds to 4 - 2.5u, not to 4 - 2u.
      {"down across a binade's foot", 4.0 + 10 * std::ldexp(1.0, -50), -3.3 * std::ldexp(1.0, -50), 8},
      {"a step below half a unit", 1000.0, 1e-14, 256},
      {"a step just over half a unit", 1.0, std::ldexp(1.0, -53) * 1.25, 256},
      {"no step", -0.0, 0.0, 5},
      {"no step from a number", 3.25, -0.0, 5},
      {"a huge step", 1.0, 1e300, 8},
      {"into infinity", 1.7e308, 1e307, 8},
      {"subnormal values", 4e-320, 3e-321, 64},
      {"NaN", cnNaN, 1.0, 4},
      {"NaN step", 1.0, cnNaN, 4},
      {"infinite start", cnInf, -1.0, 4},
      {"nothing", 1.0, 1.0, 0},
      {"one", 1.0, 1.0, 1},
  };
  for (const Case& c : cases) expect_loop(c.v, c.s, c.n, c.what);
  uint64_t seed = 12345;
  const auto next = [&] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return double(int64_t(seed >> 11) - (int64_t(1) << 52)) / double(int64_t(1) << 52);
  };
  for (int i = 0; i < 2000; ++i) {
    const double v = next() * std::ldexp(1.0, int(seed % 40) - 10);
    const double s = next() * std::ldexp(1.0, int(seed % 37) - 20);
    expect_loop(v, s, 1 + unsigned(seed % 256), "random");
  }
}

TEST(AggExtensions, ExactDividerGivesTheQuotient) {
  const uint32_t top = (uint32_t(1) << 31) - 1;
  for (const uint32_t d : {1u, 2u, 3u, 7u, 255u, 256u, 257u, 4000u, 65535u, 65536u, 65537u, 1u << 30, top - 1, top}) {
    const rExactDivider31 divide(d);
    // Vector code multiplies by it in 32-bit lanes.
    ASSERT_LT(divide.Multiplier(), uint64_t(1) << 32) << d;
    for (const uint32_t n : {0u, 1u, d - 1, d, d + 1, 2 * d - 1, 2 * d, top / 2, top - 1, top}) {
      if (n > top) continue;
      ASSERT_EQ(divide(n), n / d) << n << " / " << d;
    }
    uint64_t seed = d;
    for (int i = 0; i < 1000; ++i) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      const uint32_t n = uint32_t(seed >> 33) & top;
      ASSERT_EQ(divide(n), n / d) << n << " / " << d;
    }
  }
}

// ---- distortions ----

TEST(AggExtensions, DistortionSettings) {
  rPeriodicDistortion d;
  d.Init(DISTORTION_SWIRL);
  EXPECT_EQ(d.Kind(), DISTORTION_SWIRL);
  EXPECT_EQ(d.CenterX(), 0);
  EXPECT_EQ(d.Period(), 0.5);
  EXPECT_EQ(d.AmplitudeInverse(), 0.5);  // amplitude 2
  EXPECT_EQ(d.Phase(), 0);
  d.SetAmplitude(10);
  EXPECT_DOUBLE_EQ(d.AmplitudeInverse(), 0.1);
  d.Init(7);
  EXPECT_EQ(d.Kind(), DISTORTION_WAVE);
}

TEST(AggExtensions, WaveLeavesTheCentreAndMovesAlongTheRadius) {
  rPeriodicDistortion wave;
  wave.Init(DISTORTION_WAVE);
  wave.SetCenter(100, 50);
  // Within one pixel of the centre nothing moves.
  for (const auto& p : {std::pair{25600, 12800}, {25600 + 255, 12800}, {25600 - 180, 12800 + 180}}) {
    int x = p.first, y = p.second;
    wave.Calculate(x, y);
    EXPECT_EQ(x, p.first);
    EXPECT_EQ(y, p.second);
  }
  // 10 pixels to the right: a = cos(10 / 8) / (0.5 x 10) + 1 = 1.0630...; x = (100 + 10 a) 256.
  int x = (100 + 10) * 256, y = 50 * 256;
  wave.Calculate(x, y);
  EXPECT_EQ(x, int((100 + 10 * (std::cos(1.25) * 0.2 + 1)) * 256));
  EXPECT_EQ(y, 50 * 256);
}

TEST(AggExtensions, SwirlTurnsByAnAngleThatDependsOnTheDistance) {
  rPeriodicDistortion swirl;
  swirl.Init(DISTORTION_SWIRL);
  swirl.SetCenter(10, 10);
  for (const double distance : {5.0, 20.0, 60.0}) {
    int x = int((10 + distance) * 256), y = 10 * 256;
    swirl.Calculate(x, y);
    const double dx = x / 256.0 - 10, dy = y / 256.0 - 10;
    EXPECT_NEAR(std::hypot(dx, dy), distance, 0.01) << distance;
    // (100 - d) / 100 x (0.1 / -0.5)
    EXPECT_NEAR(std::atan2(dy, dx), (100 - distance) / 100 * -0.2, 0.001) << distance;
  }
}

TEST(AggExtensions, CombinedDistortionsApplyBothInTheirOrder) {
  rPeriodicDistortion wave, swirl, wave_swirl, swirl_wave;
  wave.Init(DISTORTION_WAVE);
  swirl.Init(DISTORTION_SWIRL);
  wave_swirl.Init(DISTORTION_WAVE_SWIRL);
  swirl_wave.Init(DISTORTION_SWIRL_WAVE);
  for (rPeriodicDistortion* d : {&wave, &swirl, &wave_swirl, &swirl_wave}) {
    d->SetCenter(3, 4);
    d->SetPeriod(2);
    d->SetPhase(0.3);
  }
  int ax = 9000, ay = -3000;
  wave.Calculate(ax, ay);
  swirl.Calculate(ax, ay);
  int bx = 9000, by = -3000;
  wave_swirl.Calculate(bx, by);
  EXPECT_EQ(bx, ax);
  EXPECT_EQ(by, ay);
  int cx = 9000, cy = -3000;
  swirl.Calculate(cx, cy);
  wave.Calculate(cx, cy);
  int dx = 9000, dy = -3000;
  swirl_wave.Calculate(dx, dy);
  EXPECT_EQ(dx, cx);
  EXPECT_EQ(dy, cy);
  EXPECT_NE(cx, ax);  // the order matters
}

// Settings from a document that make the distortion undefined leave points where they
// are; huge ones saturate instead of overflowing.
TEST(AggExtensions, DistortionsWithUnusableSettings) {
  struct Case {
    const char* name;
    uint8_t kind;
    double cx, period, amplitude, phase;
  } cases[] = {
      {"period 0", DISTORTION_WAVE, 0, 0, 2, 0},        {"amplitude 0", DISTORTION_WAVE, 0, 0.5, 0, 0},
      {"NaN centre", DISTORTION_SWIRL, cnNaN, 0.5, 2, 0}, {"infinite phase", DISTORTION_SWIRL, 0, 0.5, 2, cnInf},
      {"NaN amplitude", DISTORTION_WAVE_SWIRL, 0, 0.5, cnNaN, 0},
  };
  for (const Case& c : cases) {
    rPeriodicDistortion d;
    d.Init(c.kind);
    d.SetCenter(c.cx, 0);
    d.SetPeriod(c.period);
    d.SetAmplitude(c.amplitude);
    d.SetPhase(c.phase);
    int x = 5000, y = 7000;
    d.Calculate(x, y);
    EXPECT_EQ(x, 5000) << c.name;
    EXPECT_EQ(y, 7000) << c.name;
  }
  rPeriodicDistortion far;
  far.Init(DISTORTION_WAVE);
  far.SetCenter(1e300, 0);
  far.SetAmplitude(1e-300);
  int x = cnIntMax, y = cnIntMin;
  far.Calculate(x, y);  // no overflow under the sanitizer
}

// The interpolator rounds what the transformer answers (1/256 pixel) and then distorts.
struct rShift {
  double dx = 0, dy = 0;
  void transform(double* x, double* y) const {
    *x += dx;
    *y += dy;
  }
};

TEST(AggExtensions, DistortedInterpolator) {
  rShift shift{10, 20};
  rPeriodicDistortion wave;
  wave.Init(DISTORTION_WAVE);
  wave.SetCenter(1000, 1000);  // far away: every point moves
  rDistortedInterpolator<rShift> interpolator;
  interpolator.Init(shift, wave);
  interpolator.begin(0.5, 0.5, 2);
  int x, y;
  interpolator.Coordinates(x, y);
  int ex = int(10.5 * 256), ey = int(20.5 * 256);
  wave.Calculate(ex, ey);
  EXPECT_EQ(x, ex);
  EXPECT_EQ(y, ey);
  ++interpolator;
  interpolator.coordinates(&x, &y);
  ex = int(11.5 * 256);
  ey = int(20.5 * 256);
  wave.Calculate(ex, ey);
  EXPECT_EQ(x, ex);

  rShift infinite{cnInf, cnNaN};  // a point at the horizon of a perspective
  interpolator.Init(infinite, wave);
  interpolator.begin(0, 0, 1);
  interpolator.Coordinates(x, y);  // saturates, no undefined conversion
}

// ---- coverage gammas ----

TEST(AggExtensions, CoverageGammas) {
  rGammaAlphaPower power;
  power.Init(1, 0.5);
  rGammaAlphaPowerThreshold threshold;
  threshold.Init(1, 0.5);
  EXPECT_DOUBLE_EQ(power(1), 0.5);
  EXPECT_DOUBLE_EQ(power(0.2), 0.1);
  EXPECT_EQ(threshold(0.49), 0);
  EXPECT_DOUBLE_EQ(threshold(0.5), 0.5);
  EXPECT_DOUBLE_EQ(threshold.Threshold(), 0.5);

  struct Case {
    const char* name;
    double g, m, x, want;
  } cases[] = {
      {"square", 2, 1, 0.5, 0.25},
      {"capped at 1", 1, 3, 0.5, 1},
      // A power that cannot be computed gives 0, and zero coverage never paints.
      {"0 to the power -1", -1, 1, 0, 0},
      {"0 to the power 0", 0, 1, 0, 0},
      {"power NaN", cnNaN, 1, 0.5, 0},
      {"alpha NaN", 1, cnNaN, 0.5, 0},
      {"negative alpha", 1, -1, 0.5, 0},
      {"power 0 of a covered pixel", 0, 0.5, 0.3, 0.5},
  };
  for (const Case& c : cases) {
    power.Init(c.g, c.m);
    EXPECT_DOUBLE_EQ(power(c.x), c.want) << c.name;
  }
  // What the rasteriser makes of them: a table of 256 values, 0 for zero coverage.
  agg::rasterizer_scanline_aa<> rasterizer;
  power.Init(-2, 1);
  rasterizer.gamma(power);
  EXPECT_EQ(rasterizer.apply_gamma(0), 0u);
  threshold.Init(cnNaN, 1e300);
  rasterizer.gamma(threshold);
  EXPECT_EQ(rasterizer.apply_gamma(0), 0u);
}

// ---- pixel snap ----

TEST(AggExtensions, PixelSnap) {
  struct Case {
    double fx, fy, x, y, want_x, want_y;
  } cases[] = {
      {0.5, 0.5, 3.2, -1.7, 3.5, -1.5}, {0.25, 0.75, 10.9, 2.0, 10.25, 2.75},
      {1, 0.5, 3.2, 3.2, 3.2, 3.5},     {0, 0, 3.2, 3.2, 3.2, 3.2},
      {-1, -1, 3.2, -1.7, 3.2, -1.7},
  };
  for (const Case& c : cases) {
    rPixelSnap snap;
    snap.Init(c.fx, c.fy);
    double x = c.x, y = c.y;
    snap.transform(&x, &y);
    EXPECT_DOUBLE_EQ(x, c.want_x) << c.fx;
    EXPECT_DOUBLE_EQ(y, c.want_y) << c.fy;
  }
}

// ---- image spans with a background ----

// An interpolator that hands out given coordinates (1/256 pixel), one per pixel.
struct rListInterpolator {
  enum { subpixel_shift = 8 };
  std::vector<std::pair<int, int>> points;
  size_t at = 0;
  void begin(double, double, unsigned) { at = 0; }
  void coordinates(int* x, int* y) const {
    *x = points[at].first;
    *y = points[at].second;
  }
  void operator++() { ++at; }
};

// A 2 x 2 source in BGRA order: red, green / blue, white, all opaque.
struct rSource {
  uint8_t pixels[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  agg::rendering_buffer rows{pixels, 2, 2, 8};
};

constexpr rChannelOrder cnBGRA{2, 1, 0, 3};

std::vector<agg::rgba8> bilinear(const std::vector<std::pair<int, int>>& points) {
  static rSource source;
  rListInterpolator interpolator{points};
  rSpanImageBilinearClip<rListInterpolator> span;
  span.Init(source.rows, interpolator, agg::rgba8(10, 20, 30, 40), cnBGRA);
  std::vector<agg::rgba8> out(points.size());
  span.generate(out.data(), 0, 0, unsigned(points.size()));
  return out;
}

bool same_color(const agg::rgba8& a, const agg::rgba8& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(AggExtensions, BilinearSpanWithBackground) {
  // The interpolator's coordinates are pixel centres (+128); the span takes the half
  // pixel off again, so 128 is pixel (0, 0) exactly.
  const auto out = bilinear({
      {128, 128},           // red itself
      {256, 128},           // halfway between red and green
      {384, 128},           // the last column: the right-hand taps are background
      {128 - 256, 128},     // one pixel to the left of the image: all taps outside
      {128 + 3 * 256, 128},  // beyond the border branch
      {cnIntMax, cnIntMin},  // far away, no overflow
  });
  EXPECT_TRUE(same_color(out[0], agg::rgba8(255, 0, 0, 255)));
  EXPECT_TRUE(same_color(out[1], agg::rgba8(128, 128, 0, 255)));
  EXPECT_TRUE(same_color(out[2], agg::rgba8(0, 255, 0, 255)));  // fraction 0: the background weighs nothing
  EXPECT_TRUE(same_color(out[3], agg::rgba8(10, 20, 30, 40)));
  EXPECT_TRUE(same_color(out[4], agg::rgba8(10, 20, 30, 40)));
  EXPECT_TRUE(same_color(out[5], agg::rgba8(10, 20, 30, 40)));
  // Half a pixel beyond the last column: half green, half background.
  const auto border = bilinear({{384 + 128, 128}});
  EXPECT_TRUE(same_color(border[0], agg::rgba8(5, 138, 15, 148))) << int(border[0].r) << " " << int(border[0].g) << " "
                                                            << int(border[0].b) << " " << int(border[0].a);
}

TEST(AggExtensions, NearestSpanWithBackground) {
  static rSource source;
  rListInterpolator interpolator{{{0, 0}, {511, 256}, {512, 0}, {-1, 0}}};
  rSpanImageNearestClip<rListInterpolator> span;
  span.Init(source.rows, interpolator, agg::rgba8(10, 20, 30, 40), cnBGRA);
  agg::rgba8 out[4];
  span.generate(out, 0, 0, 4);
  EXPECT_TRUE(same_color(out[0], agg::rgba8(255, 0, 0, 255)));
  EXPECT_TRUE(same_color(out[1], agg::rgba8(255, 255, 255, 255)));  // the last column still reads the source
  EXPECT_TRUE(same_color(out[2], agg::rgba8(10, 20, 30, 40)));
  EXPECT_TRUE(same_color(out[3], agg::rgba8(10, 20, 30, 40)));
}

// ---- gradient spans ----

// The span generator gives AGG's span_gradient colours wherever AGG's arithmetic holds,
// and the end colours where it would overflow.
TEST(AggExtensions, GradientSpanAsAggs) {
  using tLut = agg::gradient_lut<agg::color_interpolator<agg::rgba8>, 256>;
  tLut lut;
  lut.add_color(0, agg::rgba8(255, 0, 0));
  lut.add_color(0.4, agg::rgba8(0, 255, 0));
  lut.add_color(1, agg::rgba8(0, 0, 255));
  lut.build_lut();
  std::vector<agg::rgba8> table(256);
  for (unsigned i = 0; i < 256; ++i) table[i] = lut[i];
  const rGradientColorFunction colors{table.data(), 256};
  struct Case {
    double d1, d2, scale;
  } cases[] = {{0, 100, 0.1}, {10, 60, 0.37}, {50, 50, 1}, {80, 20, 0.5}, {0, 0.25, 0.001}, {0, 4000, 3}};
  for (const Case& c : cases) {
    agg::trans_affine matrix = agg::trans_affine_scaling(c.scale) * agg::trans_affine_rotation(0.3);
    agg::span_interpolator_linear<> a(matrix), b(matrix);
    agg::gradient_radial function;
    agg::span_gradient<agg::rgba8, agg::span_interpolator_linear<>, agg::gradient_radial, tLut> theirs(a, function, lut,
                                                                                                  c.d1, c.d2);
    checked_gradient_radial ours_function;
    rGradientSpan<agg::span_interpolator_linear<>, checked_gradient_radial> ours(
        b, ours_function, colors, gradient_subpixels(c.d1), gradient_subpixels(c.d2));
    for (int y = -300; y < 300; y += 37) {
      agg::rgba8 want[64], got[64];
      theirs.generate(want, -20, y, 64);
      ours.generate(got, -20, y, 64);
      for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(same_color(got[i], want[i])) << c.d1 << ".." << c.d2 << " at " << i << ", " << y;
    }
  }
  // Where AGG's (value - d1) x size would overflow: the last colour, and the first below d1;
  // and a range as wide as the int range, in 64 bits.
  rListInterpolator far{{{cnIntMax, 0}, {cnIntMin, 0}, {0, 0}}};
  checked_gradient_x x;
  rGradientSpan<rListInterpolator, checked_gradient_x> span(far, x, colors, 0, 1600);
  agg::rgba8 out[3];
  span.generate(out, 0, 0, 3);
  EXPECT_TRUE(same_color(out[0], table[255]));
  EXPECT_TRUE(same_color(out[1], table[0]));
  rGradientSpan<rListInterpolator, checked_gradient_x> wide(far, x, colors, cnIntMin, cnIntMax);
  wide.generate(out, 0, 0, 3);
  EXPECT_TRUE(same_color(out[2], table[128]));
  const rGradientColorFunction none;
  rGradientSpan<rListInterpolator, checked_gradient_x> empty(far, x, none, 0, 1600);
  empty.generate(out, 0, 0, 1);
  EXPECT_TRUE(same_color(out[0], agg::rgba8(0, 0, 0, 0)));
}

// ---- line patterns ----

struct rPatternSource {
  unsigned width() const { return 5; }
  unsigned height() const { return 3; }
  agg::rgba8 pixel(int x, int y) const { return agg::rgba8(agg::int8u(40 * x), agg::int8u(80 * y), 7, 255); }
};

TEST(AggExtensions, LinePatternCopyIsDeep) {
  agg::pattern_filter_bilinear_rgba8 filter;
  auto source = std::make_unique<rLinePattern<agg::pattern_filter_bilinear_rgba8>>(filter, rPatternSource());
  rLinePattern<agg::pattern_filter_bilinear_rgba8> copy(filter);
  ASSERT_TRUE(line_pattern_copy(source.get(), &copy));
  EXPECT_EQ(copy.pattern_width(), source->pattern_width());
  EXPECT_EQ(copy.line_width(), source->line_width());
  EXPECT_EQ(copy.width(), source->width());
  // Across the line's width, y from the centre line, and along several repetitions.
  const int half = source->line_width() - 128;
  std::vector<agg::rgba8> want;
  for (int y = -half; y <= half; y += 37) {
    for (int x = 0; x < 12 * 256; x += 61) {
      agg::rgba8 p;
      source->pixel(&p, x, y);
      want.push_back(p);
    }
  }
  source.reset();  // the copy keeps its own pixels
  size_t i = 0;
  for (int y = -half; y <= half; y += 37) {
    for (int x = 0; x < 12 * 256; x += 61, ++i) {
      agg::rgba8 p;
      copy.pixel(&p, x, y);
      EXPECT_TRUE(same_color(p, want[i])) << x << ", " << y;
    }
  }
  EXPECT_FALSE(line_pattern_copy<agg::pattern_filter_bilinear_rgba8>(nullptr, &copy));
  EXPECT_FALSE(line_pattern_copy<agg::pattern_filter_bilinear_rgba8>(&copy, nullptr));
  // A copy of a copy, and of a pattern that was never given pixels.
  rLinePattern<agg::pattern_filter_bilinear_rgba8> second(filter), empty(filter);
  EXPECT_TRUE(line_pattern_copy(&copy, &second));
  EXPECT_TRUE(line_pattern_copy(&empty, &second));
  EXPECT_EQ(second.pattern_width(), 0);
}

}  // namespace
