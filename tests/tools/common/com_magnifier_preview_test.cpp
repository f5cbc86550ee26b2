// The magnifier preview by pixel probes: a lens over patterned samples on a white view,
// compared with the sample's own pixels.
#include "tools/common/com_magnifier_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_magnifier_attr.h"
#include "elements/model/com_gradient.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"
#include "tools/common/com_kept_layer.h"

namespace {

using zef_test::pixel_at;
using zef_test::rCanvas;
using zef_test::rRGBA;
using zef_test::BitmapPtr;

constexpr uint8_t cnMagnWhite = 99;  // any code without a pattern paints white
constexpr int32_t cnViewW = 300, cnViewH = 250;

// A lens that shows the picture alone: rectangular, no glass, border or shadow.
std::unique_ptr<rTMagnAttr> bare_lens(double factor, uint8_t filter = 0) {
  auto a = rTMagnAttr::Create();
  a->mag_shape = LENS_RECT;
  a->mag_gleff = GLASS_NONE;
  a->mag_usebo = false;
  a->shadow->shd_using = false;
  a->mag_factr = factor;
  a->mag_filtr = filter;
  return a;
}

// Every pixel its own colour: red by column, green by row.
BitmapPtr ramp_sample(int32_t w, int32_t h) {
  return zef_test::bitmap_of(w, h, bmf_32BGRA, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t((x * 2) & 0xFF) << 16 | uint32_t((y * 2) & 0xFF) << 8 | 0x80u;
  });
}

// Black left of the middle, white right of it.
BitmapPtr edge_sample(int32_t w, int32_t h) {
  return zef_test::bitmap_of(w, h, bmf_32BGRA,
                             [w](int32_t x, int32_t) { return x < w / 2 ? 0xFF000000u : 0xFFFFFFFFu; });
}

BitmapPtr flat_sample(int32_t w, int32_t h, uint32_t argb) {
  return zef_test::bitmap_of(w, h, bmf_32BGRA, [argb](int32_t, int32_t) { return argb; });
}

struct rMagnView {
  rCanvas canvas;
  cFontWinTT font;
  rMagnifierSlots slots;
  rMagnView(int32_t w = cnViewW, int32_t h = cnViewH) : canvas(w, h) {}
  void Draw(const rTMagnAttr& a, cBitmap* sample, int32_t w = cnViewW, int32_t h = cnViewH) {
    draw_magnifier_preview(canvas.rs, font, w, h, a, cnMagnWhite, sample, slots);
  }
  rRGBA At(int32_t x, int32_t y) { return canvas.At(x, y); }
};

bool same(const rRGBA& a, const rRGBA& b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
bool white(const rRGBA& p) { return p.r == 255 && p.g == 255 && p.b == 255; }
int grey(const rRGBA& p) { return (p.r + p.g + p.b) / 3; }

TEST(MagnifierPreview, FactorOneShowsTheSampleAndTwentyTheCentreCrop) {
  BitmapPtr sample = ramp_sample(120, 100);
  const int32_t left = (cnViewW - 120) / 2, top = (cnViewH - 100) / 2;
  struct rCase {
    double factor;
    uint8_t filter;
  } cases[] = {{1, 0}, {1, 12}, {20, 0}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << " filter " << int(c.filter));
    rMagnView view;
    view.Draw(*bare_lens(c.factor, c.filter), sample.get());
    EXPECT_DOUBLE_EQ(view.slots.x, left);
    EXPECT_DOUBLE_EQ(view.slots.w, 120);
    for (int32_t y : {5, 50, 94}) {
      for (int32_t x : {5, 60, 114}) {
        // Factor 20: the 6 x 5 pixels from (57, 48) each fill 20 x 20 pixels of the lens.
        const int32_t sx = c.factor == 1 ? x : 57 + x / 20, sy = c.factor == 1 ? y : 48 + y / 20;
        EXPECT_TRUE(same(view.At(left + x, top + y), pixel_at(*sample, sx, sy))) << x << "," << y;
      }
    }
  }
}

TEST(MagnifierPreview, FilterNoneKeepsHardEdgesAndKaiserSmoothsThem) {
  BitmapPtr sample = edge_sample(120, 100);
  struct rCase {
    uint8_t filter;
    bool smooth;
  } cases[] = {{0, false}, {12, true}};
  for (const rCase& c : cases) {
    rMagnView view;
    view.Draw(*bare_lens(10, c.filter), sample.get());
    int32_t between = 0;
    for (int32_t x = 90; x < 210; ++x) {
      const int g = grey(view.At(x, 125));
      if (g > 20 && g < 235) ++between;
    }
    if (c.smooth) EXPECT_GE(between, 3) << int(c.filter);
    else EXPECT_LE(between, 1) << int(c.filter);
  }
}

TEST(MagnifierPreview, RoundLensIsInscribedInANonSquareSample) {
  BitmapPtr sample = flat_sample(160, 80, 0xFF000000u);
  auto a = bare_lens(1);
  a->mag_shape = LENS_CIRC;
  rMagnView view;
  view.Draw(*a, sample.get());
  const int32_t left = 70, top = 85;
  EXPECT_TRUE(white(view.At(left + 4, top + 4)));                 // the box's corner
  EXPECT_TRUE(white(view.At(left + 156, top + 76)));
  EXPECT_LT(grey(view.At(left + 80, top + 40)), 10);              // the centre
  EXPECT_LT(grey(view.At(left + 3, top + 40)), 30);               // the ends of the long axis
  EXPECT_LT(grey(view.At(left + 80, top + 2)), 30);               // and of the short one
  EXPECT_TRUE(white(view.At(left + 25, top + 8)));                // outside the ellipse
}

TEST(MagnifierPreview, GlassLensDropsStopsBeyondTheRimAndDeepDarkensIt) {
  BitmapPtr black = flat_sample(120, 100, 0xFF000000u);
  BitmapPtr light = flat_sample(120, 100, 0xFFFFFFFFu);
  // The centre, a point a quarter of the lens's width in, and one at the rim.
  const int32_t cx = 150, cy = 125, inner_x = 115, rim_x = 92;
  struct rCase {
    const char* name;
    uint8_t effect;
    double dilation;
    cBitmap* sample;
    std::function<void(rMagnView&)> check;
  } cases[] = {
      {"lens 1: a glare at the rim, the centre clear", GLASS_WLENS, 1, black.get(),
       [&](rMagnView& v) {
         EXPECT_GT(grey(v.At(rim_x, cy)), 120);
         EXPECT_LT(grey(v.At(inner_x, cy)), 10);
         EXPECT_LT(grey(v.At(cx, cy)), 10);
       }},
      {"lens 7: only 0, 0.7 and 1 remain, so the glare reaches inwards", GLASS_WLENS, 7, black.get(),
       [&](rMagnView& v) { EXPECT_GT(grey(v.At(inner_x, cy)), 120); }},
      {"deep 1: the rim dark, the centre light", GLASS_DEEP, 1, light.get(),
       [&](rMagnView& v) {
         EXPECT_LT(grey(v.At(rim_x, cy)), 170);
         EXPECT_GT(grey(v.At(cx, cy)), 245);
       }},
      {"below 0 only the stops at 0 and 1 remain: one fade over the whole lens", GLASS_WLENS, -3, black.get(),
       [&](rMagnView& v) {
         EXPECT_GT(grey(v.At(rim_x, cy)), grey(v.At(inner_x, cy)) + 40);
         EXPECT_GT(grey(v.At(inner_x, cy)), grey(v.At(cx, cy)) + 40);
       }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = bare_lens(1);
    a->mag_gleff = c.effect;
    a->mag_efdil = c.dilation;
    rMagnView view;
    view.Draw(*a, c.sample);
    c.check(view);
  }
}

TEST(MagnifierPreview, ALargeSampleIsFittedWithMarginsAndStaysFitted) {
  BitmapPtr sample = flat_sample(400, 300, 0xFF000000u);
  rMagnView view;
  for (int32_t render = 0; render < 2; ++render) {
    SCOPED_TRACE(render);
    view.Draw(*bare_lens(1), sample.get());
    EXPECT_DOUBLE_EQ(view.slots.x, 0.01);
    EXPECT_DOUBLE_EQ(view.slots.y, 0.01);
    // 400 x 300 into 240 x 190: scale 0.6, 240 x 180 centred from (30, 35).
    EXPECT_LT(grey(view.At(32, 125)), 10);
    EXPECT_LT(grey(view.At(268, 125)), 10);
    EXPECT_TRUE(white(view.At(27, 125)));
    EXPECT_TRUE(white(view.At(150, 32)));
    EXPECT_LT(grey(view.At(150, 37)), 10);
  }
  // The glass of a fitted lens runs along its rim on screen.
  auto glass = bare_lens(1);
  glass->mag_gleff = GLASS_WLENS;
  rMagnView lens;
  lens.Draw(*glass, sample.get());
  EXPECT_GT(grey(lens.At(32, 125)), 120);
  EXPECT_GT(grey(lens.At(150, 37)), 120);
  EXPECT_LT(grey(lens.At(150, 125)), 10);
}

TEST(MagnifierPreview, WithoutASampleTheGeneratedCheckerSitsAtThirtyTwo) {
  rMagnView view;
  view.Draw(*bare_lens(1), nullptr);
  ASSERT_TRUE(view.slots.generated);
  EXPECT_EQ(view.slots.current, view.slots.generated.get());
  EXPECT_DOUBLE_EQ(view.slots.x, 32);
  EXPECT_EQ(view.slots.generated->Width(), cnViewW - 64);
  EXPECT_EQ(view.slots.generated->Height(), cnViewH - 64);
  for (int32_t x : {2, 10, 40})
    EXPECT_TRUE(same(view.At(32 + x, 36), pixel_at(*view.slots.generated, x, 4))) << x;
  EXPECT_FALSE(same(pixel_at(*view.slots.generated, 2, 4), pixel_at(*view.slots.generated, 10, 4)));
  EXPECT_TRUE(white(view.At(20, 100)));
  const cBitmap* made = view.slots.generated.get();
  view.Draw(*bare_lens(2), nullptr);
  EXPECT_EQ(view.slots.generated.get(), made);  // made once
}

// A view so large that its checker picture cannot be had (more bytes than 64 bits count):
// the lens shows no picture, its border and the view's frame are still drawn, and the next
// render, in a view that can have one, makes the checker.
TEST(MagnifierPreview, ACheckerThatCannotBeMadeLeavesTheLensEmptyAndIsTriedAgain) {
  auto a = bare_lens(2);
  a->mag_usebo = true;
  a->mag_borsz = 4;
  a->mag_boclr = 0xFF000000;
  const int32_t huge = std::numeric_limits<int32_t>::max();
  rMagnView view(200, 200);
  view.Draw(*a, nullptr, huge, huge);
  EXPECT_FALSE(view.slots.generated);
  EXPECT_EQ(view.slots.current, nullptr);
  EXPECT_TRUE(white(view.At(100, 100)));       // no picture in the lens
  EXPECT_LT(grey(view.At(32, 100)), 10);       // its border
  EXPECT_LT(grey(view.At(0, 100)), 10);        // the frame
  EXPECT_TRUE(white(view.At(16, 100)));
  view.Draw(*a, nullptr, 200, 200);
  ASSERT_TRUE(view.slots.generated);
  EXPECT_EQ(view.slots.current, view.slots.generated.get());
  EXPECT_EQ(view.slots.generated->Width(), 200 - 64);
}

TEST(MagnifierPreview, BorderTakesItsGradientAndTheFrameRunsAlongTheEdge) {
  BitmapPtr sample = flat_sample(120, 100, 0xFFFFFFFFu);
  auto a = bare_lens(1);
  a->mag_usebo = true;
  a->mag_borsz = 8;
  a->mag_boclr = 0xFF00FF00;
  a->mag_bogrd = rGradient::Create();  // white to black along x
  a->mag_bogrd->used = true;
  rMagnView view;
  view.Draw(*a, sample.get());
  const rRGBA left = view.At(90, 125), right = view.At(209, 125);
  EXPECT_FALSE(left.g > 200 && left.r < 60) << left;  // not the plain green
  EXPECT_GT(std::abs(grey(left) - grey(right)), 60) << left << " " << right;
  for (auto [x, y] : {std::pair{0, 0}, {cnViewW - 1, cnViewH - 1}, {cnViewW - 1, 100}, {150, 0}})
    EXPECT_LT(grey(view.At(x, y)), 10) << x << "," << y;
  EXPECT_TRUE(white(view.At(1, 1)));
}

TEST(MagnifierPreview, AnyRecordOrSampleDrawsWithoutAPictureWhereItMeansNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  BitmapPtr black = flat_sample(120, 100, 0xFF000000u);
  for (double factor : {0.0, -2.0, nan, inf}) {
    SCOPED_TRACE(factor);
    rMagnView view;
    view.Draw(*bare_lens(factor), black.get());
    EXPECT_TRUE(white(view.At(150, 125)));
    EXPECT_LT(grey(view.At(0, 0)), 10);
  }
  // A factor below 1 shows the whole picture and no more.
  rMagnView wide;
  wide.Draw(*bare_lens(0.25), black.get());
  EXPECT_LT(grey(wide.At(150, 125)), 10);
  // A view too small for the generated picture's margins: nothing but the frame.
  rMagnView small(60, 60);
  small.Draw(*bare_lens(2), nullptr, 60, 60);
  EXPECT_FALSE(small.slots.generated);
  EXPECT_TRUE(white(small.At(30, 30)));
  // A 1 x 1 sample centred; a 2000 x 1500 one fitted.
  BitmapPtr dot = flat_sample(1, 1, 0xFF000000u);
  rMagnView one;
  one.Draw(*bare_lens(3, 12), dot.get());
  EXPECT_DOUBLE_EQ(one.slots.x, (cnViewW - 1) / 2.0);
  BitmapPtr big = flat_sample(2000, 1500, 0xFF000000u);
  rMagnView fitted;
  fitted.Draw(*bare_lens(2, 12), big.get());
  EXPECT_LT(grey(fitted.At(150, 125)), 10);
  EXPECT_TRUE(white(fitted.At(20, 125)));
}

// The magnified picture kept between renders draws as one magnified afresh, for every
// filter, a fitted or centred lens, with glass, border and shadow over it; it is made again
// when the factor, filter, shape or picture changes, not for the shadow, glass or border.
TEST(MagnifierPreview, TheKeptPictureDrawsAsAFreshOneAndIsMadeAgainOnlyWhenItChanges) {
  // Half-transparent stripes: the kept colours are pre-multiplied.
  BitmapPtr large = zef_test::bitmap_of(640, 360, bmf_32BGRA, [](int32_t x, int32_t y) {
    return uint32_t(120 + (x + y) % 136) << 24 | ((x / 3 + y / 2) % 2 ? 0x2040C0u : 0xF0E0A0u);
  });
  BitmapPtr small = ramp_sample(160, 120);
  for (uint8_t filter : {uint8_t(0), uint8_t(1), uint8_t(6), uint8_t(11)}) {
    for (cBitmap* sample : {large.get(), small.get()}) {
      SCOPED_TRACE(testing::Message() << "filter " << int(filter) << ", sample " << sample->Width());
      auto a = bare_lens(2, filter);
      a->mag_shape = LENS_CIRC;
      a->mag_gleff = GLASS_DEEP;
      a->mag_usebo = true;
      a->shadow->shd_using = true;
      rMagnView kept, fresh;
      fresh.slots.keep = false;
      const auto step = [&](const char* name, int32_t made) {
        kept.Draw(*a, sample);
        fresh.Draw(*a, sample);
        EXPECT_TRUE(kept.canvas.Same(fresh.canvas)) << name;
        EXPECT_EQ(kept.slots.kept->Made(), made) << name;
      };
      step("first", 1);
      a->shadow->shd_ofset = 8;
      a->mag_gleff = GLASS_WLENS;
      a->mag_borsz = 6;
      a->mag_boclr = 0xFF00FF00;
      step("shadow, glass and border", 1);
      a->mag_factr = 3;
      step("factor", 2);
      a->mag_shape = LENS_RECT;
      step("shape", 3);
      sample->IncSerial();
      step("picture", 4);
    }
  }
  EXPECT_EQ(rMagnifierSlots().kept->Made(), 0);
}

}  // namespace
