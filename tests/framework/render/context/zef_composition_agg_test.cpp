#include "framework/render/context/zef_composition_agg.h"

#include <gtest/gtest.h>

#include <agg_renderer_base.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/core/zef_base_cpu.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

using Pixel = std::array<uint8_t, 4>;  // R, G, B, A

// Three pairs of a straight source colour with a coverage and a pre-multiplied pixel: both
// opaque; a translucent source at partial coverage over a translucent pixel; a translucent
// source over a nearly opaque pixel.
struct rInput {
  Pixel source;
  uint8_t cover;
  Pixel pixel;
};
constexpr rInput cnInputs[3] = {
    {{200, 100, 50, 255}, 255, {60, 120, 240, 255}},
    {{255, 0, 128, 128}, 200, {40, 80, 20, 128}},
    {{30, 220, 90, 200}, 255, {200, 30, 120, 230}},
};

// The pixel each mode makes of each input: the compositing formulas worked out in double
// precision apart from our code, and for CONTRAST, INVERT and INVERT_RGB their integer
// formulas.
struct rExpected {
  uint8_t mode;
  Pixel result[3];
};
constexpr rExpected cnExpected[] = {
      {COMPOSITION_CLEAR, {{0, 0, 0, 0}, {9, 17, 4, 28}, {0, 0, 0, 0}}},
      {COMPOSITION_SRC, {{200, 100, 50, 255}, {109, 17, 55, 128}, {24, 173, 71, 200}}},
      {COMPOSITION_DST, {{60, 120, 240, 255}, {40, 80, 20, 128}, {200, 30, 120, 230}}},
      {COMPOSITION_SRC_OVER, {{200, 100, 50, 255}, {125, 49, 62, 178}, {67, 179, 97, 250}}},
      {COMPOSITION_DST_OVER, {{60, 120, 240, 255}, {90, 80, 45, 178}, {202, 47, 127, 250}}},
      {COMPOSITION_SRC_IN, {{200, 100, 50, 255}, {59, 17, 30, 78}, {22, 156, 64, 180}}},
      {COMPOSITION_DST_IN, {{60, 120, 240, 255}, {24, 49, 12, 78}, {157, 24, 94, 180}}},
      {COMPOSITION_SRC_OUT, {{0, 0, 0, 0}, {59, 17, 29, 78}, {2, 17, 7, 20}}},
      {COMPOSITION_DST_OUT, {{0, 0, 0, 0}, {24, 49, 12, 78}, {43, 6, 26, 50}}},
      {COMPOSITION_SRC_ATOP, {{200, 100, 50, 255}, {75, 49, 37, 128}, {65, 163, 90, 230}}},
      {COMPOSITION_DST_ATOP, {{60, 120, 240, 255}, {74, 49, 37, 128}, {159, 40, 101, 200}}},
      {COMPOSITION_XOR, {{0, 0, 0, 0}, {74, 49, 37, 128}, {45, 23, 33, 69}}},
      {COMPOSITION_PLUS, {{255, 220, 255, 255}, {140, 80, 70, 228}, {224, 203, 191, 255}}},
      {COMPOSITION_MINUS, {{0, 20, 190, 255}, {0, 80, 0, 178}, {176, 0, 49, 250}}},
      {COMPOSITION_MULTIPLY, {{47, 47, 47, 255}, {90, 49, 41, 178}, {64, 44, 66, 250}}},
      {COMPOSITION_SCREEN, {{213, 173, 243, 255}, {125, 80, 66, 178}, {205, 183, 158, 250}}},
      {COMPOSITION_OVERLAY, {{94, 94, 231, 255}, {106, 61, 45, 178}, {184, 64, 102, 250}}},
      {COMPOSITION_DARKEN, {{60, 100, 50, 255}, {90, 49, 45, 178}, {67, 47, 97, 250}}},
      {COMPOSITION_LIGHTEN, {{200, 120, 240, 255}, {125, 80, 62, 178}, {202, 179, 127, 250}}},
      {COMPOSITION_COLOR_DODGE, {{255, 197, 255, 255}, {125, 80, 53, 178}, {224, 198, 179, 250}}},
      {COMPOSITION_COLOR_BURN, {{6, 0, 179, 255}, {90, 49, 37, 178}, {45, 23, 33, 250}}},
      {COMPOSITION_HARD_LIGHT, {{171, 94, 94, 255}, {125, 49, 45, 178}, {83, 161, 100, 250}}},
      {COMPOSITION_SOFT_LIGHT, {{96, 106, 231, 255}, {102, 68, 45, 178}, {187, 76, 114, 250}}},
      {COMPOSITION_DIFFERENCE, {{140, 20, 190, 255}, {109, 80, 54, 178}, {181, 156, 63, 250}}},
      {COMPOSITION_EXCLUSION, {{166, 126, 196, 255}, {109, 80, 62, 178}, {186, 162, 124, 250}}},
      {COMPOSITION_CONTRAST, {{22, 121, 171, 255}, {30, 73, 20, 128}, {149, 0, 118, 230}}},
      {COMPOSITION_INVERT, {{195, 135, 15, 255}, {60, 68, 56, 178}, {67, 164, 112, 250}}},
      {COMPOSITION_INVERT_RGB, {{153, 53, 3, 255}, {60, 49, 35, 178}, {46, 143, 57, 250}}},
};

std::string pixel_text(const Pixel& p) {
  return std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
         std::to_string(p[3]);
}

bool near_pixel(const Pixel& a, const Pixel& b) {
  for (int i = 0; i < 4; ++i) {
    if (std::abs(int(a[i]) - int(b[i])) > 1) return false;
  }
  return true;
}

Pixel compose(uint8_t mode, const rInput& in) {
  Pixel p = in.pixel;
  composition_blend_pixel(mode, px32RGBA, p.data(), in.source[0], in.source[1], in.source[2], in.source[3],
                          in.cover);
  return p;
}

TEST(Composition, EveryModeWithinOneOfItsFormula) {
  ASSERT_EQ(std::size(cnExpected), cnCompositionOperations);
  for (size_t i = 0; i < std::size(cnExpected); ++i) {
    const rExpected& row = cnExpected[i];
    ASSERT_EQ(row.mode, i + 1) << "the table follows the numbering";
    for (int k = 0; k < 3; ++k) {
      const Pixel got = compose(row.mode, cnInputs[k]);
      EXPECT_TRUE(near_pixel(got, row.result[k]))
          << "mode " << int(row.mode) << " input " << k << ": got " << pixel_text(got) << ", want "
          << pixel_text(row.result[k]);
    }
  }
}

// Where AGG 2.6's own operation gives another colour (its value in the comment).
TEST(Composition, OperationsMendedOverAgg) {
  struct Case {
    const char* name;
    uint8_t mode;
    rInput in;
    Pixel want;
  } cases[] = {
      // AGG mixes the pixel's green into blue and gives 84.
      {"src-atop blue", COMPOSITION_SRC_ATOP, {{0, 0, 255, 128}, 255, {40, 80, 20, 128}}, {20, 40, 74, 128}},
      // Burning white with black keeps white; AGG gives black.
      {"burn white", COMPOSITION_COLOR_BURN, {{0, 0, 0, 255}, 255, {255, 255, 255, 255}}, {255, 255, 255, 255}},
      // Over a half-transparent grey AGG gives 56.
      {"soft light translucent", COMPOSITION_SOFT_LIGHT, {{0, 0, 0, 255}, 255, {64, 64, 64, 128}}, {32, 32, 32, 255}},
  };
  for (const Case& c : cases) {
    const Pixel got = compose(c.mode, c.in);
    EXPECT_TRUE(near_pixel(got, c.want)) << c.name << ": got " << pixel_text(got) << ", want " << pixel_text(c.want);
  }
}

// SOFT_LIGHT as it was first written, with AGG's divisions (blender_base::get) and the two
// reciprocals divided a pixel: the operation must keep giving its bytes.
struct rSoftLightDivided : agg::blender_base<agg::rgba8, agg::order_rgba> {
  using base = agg::blender_base<agg::rgba8, agg::order_rgba>;
  static double calc(double dca, double sca, double inv_da, double inv_sa, double sada, double d1a, double s1a) {
    const double m = dca * inv_da;
    const double c = sca * inv_sa;
    double blend;
    if (2 * c <= 1) {
      blend = m - (1 - 2 * c) * m * (1 - m);
    } else if (4 * m <= 1) {
      blend = m + (2 * c - 1) * (((16 * m - 12) * m + 4) * m - m);
    } else {
      blend = m + (2 * c - 1) * (std::sqrt(m) - m);
    }
    return sada * blend + sca * d1a + dca * s1a;
  }
  static void blend_pix(uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t a, agg::cover_type cover) {
    const agg::rgba s = base::get(r, g, b, a, cover);
    if (s.a <= 0) return;
    agg::rgba d = base::get(p);
    if (d.a <= 0) {
      base::set(p, s);
      return;
    }
    const double sada = s.a * d.a, s1a = 1 - s.a, d1a = 1 - d.a, inv_da = 1 / d.a, inv_sa = 1 / s.a;
    d.r = calc(d.r, s.r, inv_da, inv_sa, sada, d1a, s1a);
    d.g = calc(d.g, s.g, inv_da, inv_sa, sada, d1a, s1a);
    d.b = calc(d.b, s.b, inv_da, inv_sa, sada, d1a, s1a);
    d.a += s.a - sada;
    base::set(p, agg::clip(d));
  }
};

// Colours of a channel under alpha a where the blend changes its branch or its bounds: 0,
// a quarter and half of a (4m <= 1, 2c <= 1), a itself, and above a, as a pre-multiplied
// pixel may hold them and the operations' table takes them.
std::array<uint8_t, 10> channel_spread(int a) {
  const auto at = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
  return {at(0), at(1), at(a / 4), at(a / 4 + 1), at(a / 2), at(a / 2 + 1), at(a - 1), at(a), at(a + 1), at(255)};
}

// Each pixel of a row composed alone through the operations' table, and the row as one run
// (without the lanes of the wide path and, where the processor has them, with them), against
// the dividing formula.
TEST(Composition, SoftLightGivesTheBytesOfItsDividingFormula) {
  const zef_compose::tOperation soft_light =
      zef_compose::operations<agg::order_rgba>::of(composition_operation(COMPOSITION_SOFT_LIGHT));
  long compared = 0, differing = 0;
  std::string first;
  std::vector<uint8_t> row, got, want;  // px32RGBA
  const auto pixel_at = [](const std::vector<uint8_t>& pixels, size_t i) {
    return Pixel{pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2], pixels[4 * i + 3]};
  };
  const auto check = [&](const Pixel& source, uint8_t cover) {
    const auto [r, g, b, a] = source;
    const size_t count = row.size() / 4;
    want = row;
    for (size_t i = 0; i < count; ++i) rSoftLightDivided::blend_pix(&want[4 * i], r, g, b, a, cover);
    const auto compare = [&](const char* path) {
      for (size_t i = 0; i < count; ++i) {
        ++compared;
        if (pixel_at(got, i) != pixel_at(want, i) && differing++ == 0) {
          first = std::string(path) + ": source " + pixel_text(source) + " cover " + std::to_string(cover) + " over " +
                  pixel_text(pixel_at(row, i)) + ": got " + pixel_text(pixel_at(got, i)) + ", want " +
                  pixel_text(pixel_at(want, i));
        }
      }
    };
    got = row;
    for (size_t i = 0; i < count; ++i) soft_light(&got[4 * i], r, g, b, a, cover);
    compare("a pixel a call");
    for (const bool wide : {false, true}) {
      if (wide && !cpu_has_avx2()) continue;
      got = row;
      zef_compose::soft_light<agg::order_rgba>::blend_span(got.data(), unsigned(count), r, g, b, a, nullptr, cover,
                                                           wide);
      compare(wide ? "a run in lanes" : "a run");
    }
  };
  // Every pair of a source value and a pixel value of the spreads, three pairs a pixel (k
  // from 0 to 99 step 3), over rows of the pixel alphas das.
  const auto spreads = [&](int sa, std::initializer_list<int> das, uint8_t cover) {
    const auto sv = channel_spread(sa);
    for (int k = 0; k < 100; k += 3) {
      const auto channel = [&](int j) { return sv[size_t(k + j) % 100 / 10]; };
      row.clear();
      for (const int da : das) {
        const auto dv = channel_spread(da);
        row.insert(row.end(), {dv[size_t(k) % 10], dv[size_t(k + 1) % 10], dv[size_t(k + 2) % 10], uint8_t(da)});
      }
      check({channel(0), channel(1), channel(2), uint8_t(sa)}, cover);
    }
  };
  std::vector<int> every_alpha(256);
  for (int i = 0; i < 256; ++i) every_alpha[size_t(i)] = i;
  // Every source alpha over every pixel alpha, at full and partial coverage.
  for (int sa = 0; sa < 256; ++sa) {
    for (const uint8_t cover : {uint8_t(255), uint8_t(128)}) {
      const auto sv = channel_spread(sa);
      for (int k = 0; k < 100; k += 3) {
        row.clear();
        for (const int da : every_alpha) {
          const auto dv = channel_spread(da);
          row.insert(row.end(), {dv[size_t(k) % 10], dv[size_t(k + 1) % 10], dv[size_t(k + 2) % 10], uint8_t(da)});
        }
        check({sv[size_t(k) % 100 / 10], sv[size_t(k + 1) % 100 / 10], sv[size_t(k + 2) % 100 / 10], uint8_t(sa)},
              cover);
      }
    }
  }
  // Every coverage, over alphas at the ends and between.
  for (int cover = 0; cover < 256; ++cover) {
    for (const int sa : {1, 2, 64, 128, 180, 254, 255}) spreads(sa, {1, 2, 63, 128, 230, 254, 255}, uint8_t(cover));
  }
  // Every source value over every pixel value, in the red channel, for a few alphas.
  for (const auto& [sa, da, cover] : {std::array{255, 255, 255}, std::array{180, 230, 255}, std::array{1, 255, 255},
                                      std::array{255, 1, 255}, std::array{128, 128, 77}}) {
    for (int sc = 0; sc < 256; ++sc) {
      row.clear();
      for (int dc = 0; dc < 256; ++dc) row.insert(row.end(), {uint8_t(dc), 30, 220, uint8_t(da)});
      check({uint8_t(sc), 40, 200, uint8_t(sa)}, uint8_t(cover));
    }
  }
  EXPECT_EQ(differing, 0) << "of " << compared << "; the first: " << first;
}

// The compositing pixel format composes SOFT_LIGHT's runs and spans in one call: a row of
// every pixel alpha, under covers that vary (0, partial, full) and under one cover, against
// the dividing formula a pixel at a time.
TEST(Composition, SoftLightSpansGiveTheBytesOfItsDividingFormula) {
  constexpr int cnWidth = 256;
  std::array<uint8_t, 4 * cnWidth> start{};  // px32RGBA
  std::array<uint8_t, cnWidth> covers{};
  for (int x = 0; x < cnWidth; ++x) {
    const auto spread = channel_spread(x);
    start[4 * x + 0] = spread[size_t(x) % 10];
    start[4 * x + 1] = spread[size_t(x + 3) % 10];
    start[4 * x + 2] = spread[size_t(x + 7) % 10];
    start[4 * x + 3] = uint8_t(x);
    covers[size_t(x)] = x % 4 ? uint8_t(255) : uint8_t(x * 37);
  }
  const agg::rgba8 colours[] = {{200, 120, 40, 180}, {255, 255, 255, 255}, {0, 0, 0, 255}, {30, 220, 90, 1},
                                {10, 20, 30, 0}};
  for (const agg::rgba8& c : colours) {
    // A cover of 256 stands for the span's own covers.
    for (const int cover : {256, 255, 128, 1, 0}) {
      auto row = start, want = start;
      agg::rendering_buffer rows(row.data(), cnWidth, 1, 4 * cnWidth);
      pixfmt_compose_rgba32 pixels(rows);
      pixels.comp_op(composition_operation(COMPOSITION_SOFT_LIGHT));
      if (cover == 256) {
        pixels.blend_solid_hspan(0, 0, cnWidth, c, covers.data());
      } else {
        pixels.blend_hline(0, 0, cnWidth, c, uint8_t(cover));
      }
      for (int x = 0; x < cnWidth; ++x) {
        rSoftLightDivided::blend_pix(&want[4 * x], agg::rgba8::multiply(c.r, c.a), agg::rgba8::multiply(c.g, c.a),
                                     agg::rgba8::multiply(c.b, c.a), c.a, cover == 256 ? covers[size_t(x)] : cover);
      }
      EXPECT_EQ(row, want) << "colour " << pixel_text({c.r, c.g, c.b, c.a}) << " cover " << cover;
    }
  }
}

TEST(Composition, UnknownModesFormatsAndZeroCoverageChangeNothing) {
  const rInput& in = cnInputs[1];
  for (const uint8_t mode : {uint8_t(COMPOSITION_ALPHA), uint8_t(29), uint8_t(200), uint8_t(255)}) {
    EXPECT_EQ(compose(mode, in), in.pixel) << int(mode);
  }
  for (const uint8_t format : {uint8_t(px24BGR), uint8_t(px24RGB), uint8_t(0), uint8_t(px32RGBT)}) {
    Pixel p = in.pixel;
    composition_blend_pixel(COMPOSITION_CLEAR, format, p.data(), 1, 2, 3, 255, 255);
    EXPECT_EQ(p, in.pixel) << int(format);
  }
  for (uint8_t mode = 1; mode <= cnCompositionOperations; ++mode) {
    Pixel p = in.pixel;
    composition_blend_pixel(mode, px32RGBA, p.data(), 255, 255, 255, 255, 0);
    EXPECT_EQ(p, in.pixel) << int(mode);
  }
  composition_blend_pixel(COMPOSITION_SRC, px32RGBA, nullptr, 1, 2, 3, 4, 255);  // no crash
  EXPECT_EQ(composition_operation(0), cnCompositionOperations);
  EXPECT_EQ(composition_operation(14), 13u);
  EXPECT_EQ(composition_operation(29), cnCompositionOperations);
}

// The four 32-bit layouts place the same channels at their own offsets.
TEST(Composition, EveryChannelOrderGivesTheSameColour) {
  struct Layout {
    uint8_t format;
    int r, g, b, a;
  } layouts[] = {{px32RGBA, 0, 1, 2, 3}, {px32BGRA, 2, 1, 0, 3}, {px32ARGB, 1, 2, 3, 0}, {px32ABGR, 3, 2, 1, 0}};
  const rInput& in = cnInputs[2];
  for (uint8_t mode = 1; mode <= cnCompositionOperations; ++mode) {
    const Pixel want = compose(mode, in);
    for (const Layout& l : layouts) {
      uint8_t p[4];
      p[l.r] = in.pixel[0];
      p[l.g] = in.pixel[1];
      p[l.b] = in.pixel[2];
      p[l.a] = in.pixel[3];
      composition_blend_pixel(mode, l.format, p, in.source[0], in.source[1], in.source[2], in.source[3], in.cover);
      EXPECT_EQ((Pixel{p[l.r], p[l.g], p[l.b], p[l.a]}), want) << int(mode) << " in format " << int(l.format);
    }
  }
}

// As the blender of AGG's compositing pixel format: a span painted through a renderer base
// gives, pixel by pixel, what composing each one gives; the operation is mode - 1.
TEST(Composition, BlenderOfTheCompositingPixelFormat) {
  const rInput& in = cnInputs[1];
  uint8_t row[4 * 8];
  for (uint8_t mode = 1; mode <= cnCompositionOperations; ++mode) {
    for (int x = 0; x < 8; ++x) {  // px32BGRA
      row[4 * x + 0] = in.pixel[2];
      row[4 * x + 1] = in.pixel[1];
      row[4 * x + 2] = in.pixel[0];
      row[4 * x + 3] = in.pixel[3];
    }
    agg::rendering_buffer rows(row, 8, 1, 32);
    pixfmt_compose_bgra32 pixels(rows);
    pixels.comp_op(composition_operation(mode));
    agg::renderer_base<pixfmt_compose_bgra32> base(pixels);
    base.blend_hline(2, 0, 5, agg::rgba8(in.source[0], in.source[1], in.source[2], in.source[3]), in.cover);
    const Pixel want = compose(mode, in);
    for (int x = 0; x < 8; ++x) {
      const Pixel got{row[4 * x + 2], row[4 * x + 1], row[4 * x + 0], row[4 * x + 3]};
      EXPECT_EQ(got, x >= 2 && x <= 5 ? want : in.pixel) << "mode " << int(mode) << " x " << x;
    }
  }
}

TEST(Composition, ClipToDestinationAddsNothingWhereThePixelIsTransparent) {
  uint8_t clear[4] = {0, 0, 0, 0};
  rCompositionBlenderClipToDst<agg::order_rgba>::blend_pix(composition_operation(COMPOSITION_SRC_OVER), clear, 255,
                                                           0, 0, 255, 255);
  EXPECT_EQ((Pixel{clear[0], clear[1], clear[2], clear[3]}), (Pixel{0, 0, 0, 0}));
  uint8_t opaque[4] = {0, 0, 255, 255};
  rCompositionBlenderClipToDst<agg::order_rgba>::blend_pix(composition_operation(COMPOSITION_SRC_OVER), opaque, 255,
                                                           0, 0, 255, 255);
  EXPECT_EQ((Pixel{opaque[0], opaque[1], opaque[2], opaque[3]}), (Pixel{255, 0, 0, 255}));
}

}  // namespace
