#include "framework/render/context/zef_surface.h"

#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_composition_agg.h"
#include "framework/render/context/zef_pixel_access.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::bitmap_of;
using zef_test::BitmapPtr;
using zef_test::has_record;

struct rFormat {
  int32_t selector;
  uint8_t code;
  int32_t bytes;
  int order[4];  // byte offsets of R, G, B, A
};

constexpr rFormat cnFormats[] = {
    {bmf_24RGB, px24RGB, 3, {0, 1, 2, -1}},   {bmf_24BGR, px24BGR, 3, {2, 1, 0, -1}},
    {bmf_32RGBA, px32RGBA, 4, {0, 1, 2, 3}},  {bmf_32BGRA, px32BGRA, 4, {2, 1, 0, 3}},
    {bmf_32ARGB, px32ARGB, 4, {1, 2, 3, 0}},  {bmf_32ABGR, px32ABGR, 4, {3, 2, 1, 0}},
};

uint32_t coded_rgba(int32_t x, int32_t y) { return color_rgba(uint8_t(10 + x), uint8_t(100 + y), 7, uint8_t(200 + x)); }

TEST(Surface, BindsTheSixFormats) {
  for (const rFormat& f : cnFormats) {
    BitmapPtr bitmap = bitmap_of(5, 4, f.selector, coded_rgba);
    cSurfaceBitmap surface;
    ASSERT_TRUE(surface.Bind(bitmap.get(), true)) << int(f.code);
    EXPECT_TRUE(surface.IsAssigned());
    EXPECT_TRUE(surface.IsTopDown());
    EXPECT_EQ(surface.Width(), 5);
    EXPECT_EQ(surface.Height(), 4);
    EXPECT_EQ(surface.PixelFormat(), f.code);
    EXPECT_EQ(surface.PixelBytes(), f.bytes);
    EXPECT_EQ(surface.Row(2), bitmap->ScanLine(2));
    cPixelAccess* plain = surface.Accessor(ACCESSOR_PLAIN);
    cPixelAccess* pre = surface.Accessor(ACCESSOR_PRE);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(pre, nullptr);
    EXPECT_FALSE(plain->IsPremultiplied());
    EXPECT_TRUE(pre->IsPremultiplied());
    EXPECT_EQ(plain->PixelFormat(), f.code);
    // Compositing only on the 32-bit formats; the layer's accessors wait for a layer.
    EXPECT_EQ(surface.Accessor(ACCESSOR_COMPOSE) != nullptr, f.bytes == 4) << int(f.code);
    for (int32_t empty : {ACCESSOR_LAYER_COMPOSE, ACCESSOR_LAYER_PLAIN, ACCESSOR_LAYER_PRE}) {
      EXPECT_EQ(surface.Accessor(empty), nullptr) << int(f.code) << " accessor " << empty;
    }
    EXPECT_EQ(surface.Accessor(9), plain);
    EXPECT_EQ(surface.Accessor(-1), plain);

    // The accessor reads and writes the bitmap's own pixels in its channel order.
    EXPECT_EQ(plain->width(), 5u);
    const agg::rgba8 read = plain->pixel(3, 1);
    EXPECT_EQ(read.r, 13);
    EXPECT_EQ(read.g, 101);
    EXPECT_EQ(read.a, f.bytes == 4 ? 203 : 255);
    plain->copy_pixel(1, 2, agg::rgba8(1, 2, 3, 4));
    const uint8_t* p = bitmap->ScanLine(2) + f.bytes;
    EXPECT_EQ(p[f.order[0]], 1) << int(f.code);
    EXPECT_EQ(p[f.order[1]], 2) << int(f.code);
    EXPECT_EQ(p[f.order[2]], 3) << int(f.code);
    if (f.bytes == 4) {
      EXPECT_EQ(p[f.order[3]], 4) << int(f.code);
    }
    agg::renderer_base<cPixelAccess> base(*plain);
    base.copy_bar(0, 0, 4, 3, agg::rgba8(9, 9, 9, 255));
    EXPECT_EQ(bitmap->ScanLine(3)[f.order[0]], 9) << int(f.code);
  }
}

TEST(Surface, BottomUpBindingReadsRowsFromTheEnd) {
  BitmapPtr bitmap = bitmap_of(3, 4, bmf_32BGRA, coded_rgba);
  cSurfaceBitmap surface;
  ASSERT_TRUE(surface.Bind(bitmap.get(), false));
  EXPECT_FALSE(surface.IsTopDown());
  EXPECT_EQ(surface.Row(0), bitmap->ScanLine(3));
  EXPECT_EQ(surface.Row(3), bitmap->ScanLine(0));
  EXPECT_EQ(surface.Row(4), nullptr);
  EXPECT_EQ(surface.Accessor(ACCESSOR_PLAIN)->pixel(0, 0).g, 103);
  // CopyTo follows the accessor's order.
  std::vector<uint8_t> copy(4 * 4 * 4, 0xEE);
  surface.CopyTo(copy.data(), 4);  // pitch of 4 pixels, one more than the width
  EXPECT_EQ(std::memcmp(copy.data(), bitmap->ScanLine(3), 12), 0);
  EXPECT_EQ(std::memcmp(copy.data() + 16 * 3, bitmap->ScanLine(0), 12), 0);
  EXPECT_EQ(copy[12], 0xEE);  // the pitch's spare pixel is left alone
}

// A bitmap that says it is opened while it has no format the surfaces know.
class cFormatlessBitmap : public cBitmap {
public:
  cFormatlessBitmap() : cBitmap(2, 2, bmf_none) {}
  bool IsOpened() const override { return true; }
};

TEST(Surface, FailedBindsLogAndKeepTheEarlierBinding) {
  BitmapPtr first = bitmap_of(6, 5, bmf_24BGR, coded_rgba);
  cBitmap closed(4, 4, bmf_32BGRA);
  cFormatlessBitmap formatless;
  struct Case {
    cBitmap* bitmap;
    const char* tag;
  } cases[] = {
      {nullptr, "{bitmap=NIL}"},
      {&closed, "{not bitmap.IsOpened}"},
      {&formatless, "{bitmap.PixelGeometry.pixel_format is Unsupported}"},
  };
  for (const Case& c : cases) {
    cSurfaceBitmap surface;
    ASSERT_TRUE(surface.Bind(first.get(), true));
    EXPECT_FALSE(surface.Bind(c.bitmap, true)) << c.tag;
    EXPECT_EQ(surface.LastErrorCode(), errPreCondition) << c.tag;
    EXPECT_TRUE(has_record(surface, errPreCondition, c.tag)) << zef_test::log_text(surface);
    EXPECT_TRUE(surface.IsAssigned()) << c.tag;
    EXPECT_EQ(surface.Bitmap(), first.get()) << c.tag;
    EXPECT_EQ(surface.Width(), 6) << c.tag;
    EXPECT_EQ(surface.Row(0), first->ScanLine(0)) << c.tag;
  }
}

TEST(Surface, UnbindAndRebind) {
  BitmapPtr bitmap = bitmap_of(4, 4, bmf_32RGBA, coded_rgba);
  cSurfaceBitmap surface;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  std::vector<uint8_t> layer(4 * 4 * 4);
  surface.BindLayer(layer.data(), 4);
  cPixelAccess* layer_access = surface.Accessor(ACCESSOR_LAYER_PLAIN);
  ASSERT_NE(layer_access, nullptr);
  ASSERT_NE(surface.Accessor(ACCESSOR_LAYER_PRE), nullptr);
  layer_access->copy_pixel(1, 1, agg::rgba8(50, 60, 70, 80));
  EXPECT_EQ(layer[4 * 4 + 4], 50);
  // The same binding again changes nothing: the layer stays bound.
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  EXPECT_EQ(surface.Accessor(ACCESSOR_LAYER_PLAIN), layer_access);
  // Another row order is another binding.
  ASSERT_TRUE(surface.Bind(bitmap.get(), false));
  EXPECT_EQ(surface.Accessor(ACCESSOR_LAYER_PLAIN), nullptr);

  surface.Unbind();
  EXPECT_FALSE(surface.IsAssigned());
  EXPECT_EQ(surface.Bitmap(), nullptr);
  EXPECT_EQ(surface.Accessor(ACCESSOR_PLAIN), nullptr);
  EXPECT_EQ(surface.Width(), 0);

  rRGBABuffer buffer;
  ASSERT_TRUE(buffer.Allocate(3, 2));
  cSurfaceBitmapRGBA rgba;
  ASSERT_TRUE(rgba.Bind(&buffer));
  rgba.Unbind();
  EXPECT_TRUE(rgba.IsAssigned());
  EXPECT_TRUE(is_framework_object(&rgba, cSurface::TypeId()));
  EXPECT_FALSE(is_framework_object(&rgba, cSurfaceBitmap::TypeId()));
}

// Accessors 2 and 3 compose with the operation of the mode they are given, on the surface
// and on the layer of a 32-bit surface; a 24-bit surface has none.
TEST(Surface, CompositingAccessorsOnlyOn32BitSurfaces) {
  const agg::rgba8 color(200, 100, 50, 128);
  for (const rFormat& f : cnFormats) {
    BitmapPtr bitmap = bitmap_of(4, 2, f.selector, coded_rgba);
    cSurfaceBitmap surface;
    ASSERT_TRUE(surface.Bind(bitmap.get(), true));
    std::vector<uint8_t> layer(size_t(4 * 2 * f.bytes), 0);
    surface.BindLayer(layer.data(), 4);
    cPixelAccess* compose = surface.Accessor(ACCESSOR_COMPOSE);
    cPixelAccess* layer_compose = surface.Accessor(ACCESSOR_LAYER_COMPOSE);
    if (f.bytes == 3) {
      EXPECT_EQ(compose, nullptr) << int(f.code);
      EXPECT_EQ(layer_compose, nullptr) << int(f.code);
      continue;
    }
    ASSERT_NE(compose, nullptr) << int(f.code);
    ASSERT_NE(layer_compose, nullptr) << int(f.code);
    EXPECT_EQ(compose->PixelFormat(), f.code);
    EXPECT_FALSE(compose->IsPremultiplied());
    EXPECT_EQ(compose->CompositionMode(), COMPOSITION_SRC_OVER);
    EXPECT_EQ(surface.Accessor(ACCESSOR_PLAIN)->CompositionMode(), COMPOSITION_ALPHA);
    for (const uint8_t mode : {uint8_t(COMPOSITION_MULTIPLY), uint8_t(COMPOSITION_INVERT), uint8_t(COMPOSITION_MINUS),
                               uint8_t(COMPOSITION_ALPHA), uint8_t(200)}) {
      compose->SetCompositionMode(mode);
      EXPECT_EQ(compose->CompositionMode(), mode);
      uint8_t* pixel = bitmap->ScanLine(1) + 2 * f.bytes;
      uint8_t want[4];
      std::memcpy(want, pixel, 4);
      composition_blend_pixel(mode, f.code, want, color.r, color.g, color.b, color.a, 200);
      agg::renderer_base<cPixelAccess> base(*compose);
      base.blend_hline(2, 1, 2, color, 200);
      EXPECT_EQ(std::memcmp(pixel, want, 4), 0) << int(f.code) << " mode " << int(mode);
    }
    layer_compose->SetCompositionMode(COMPOSITION_SRC);
    layer_compose->copy_pixel(1, 1, agg::rgba8(1, 2, 3, 4));
    agg::renderer_base<cPixelAccess>(*layer_compose).blend_hline(0, 0, 1, color, 255);
    EXPECT_EQ(layer[size_t(f.order[0])], 100) << int(f.code);  // pre-multiplied: 200 x 128 / 255
    EXPECT_EQ(layer[size_t(f.order[3])], 128) << int(f.code);
  }
  // The RGBA buffer's surface composes too, in its RGBA order.
  rRGBABuffer buffer;
  ASSERT_TRUE(buffer.Allocate(2, 2));
  cSurfaceBitmapRGBA rgba;
  ASSERT_TRUE(rgba.Bind(&buffer));
  cPixelAccess* compose = rgba.Accessor(ACCESSOR_COMPOSE);
  ASSERT_NE(compose, nullptr);
  compose->SetCompositionMode(COMPOSITION_SCREEN);
  agg::renderer_base<cPixelAccess>(*compose).blend_hline(0, 0, 1, agg::rgba8(255, 0, 0, 255), 255);
  EXPECT_EQ(buffer.Row(0)[0], 255);
  EXPECT_EQ(buffer.Row(0)[3], 255);
}

TEST(Surface, ComposeLayerThroughTheMask) {
  // The surface is transparent, the layer opaque: what the mask lets through keeps its
  // alpha, and mask 255 gives the layer pixel exactly.
  struct Case {
    uint8_t mask;
    bool anti_alias;
    uint8_t expected[4];
  } cases[] = {
      {0, true, {0, 0, 0, 0}},        {0, false, {0, 0, 0, 0}},
      {128, true, {100, 50, 25, 127}}, {128, false, {0, 0, 0, 0}},
      {254, true, {198, 99, 49, 253}}, {254, false, {0, 0, 0, 0}},
      {255, true, {200, 100, 50, 255}}, {255, false, {200, 100, 50, 255}},
  };
  for (const Case& c : cases) {
    BitmapPtr bitmap = bitmap_of(2, 1, bmf_32RGBA, [](int32_t, int32_t) { return 0u; });
    std::memset(bitmap->Data(), 0, 8);
    cSurfaceBitmap surface;
    ASSERT_TRUE(surface.Bind(bitmap.get(), true));
    const uint8_t layer[8] = {200, 100, 50, 255, 200, 100, 50, 255};
    const uint8_t mask[2] = {c.mask, 0};
    surface.ComposeLayer(layer, mask, c.anti_alias, 2);
    const std::string what = "mask " + std::to_string(c.mask) + (c.anti_alias ? " aa" : " aliased");
    EXPECT_EQ((std::vector<int>(bitmap->Data(), bitmap->Data() + 4)),
              (std::vector<int>(c.expected, c.expected + 4)))
        << what;
    EXPECT_EQ((std::vector<int>(bitmap->Data() + 4, bitmap->Data() + 8)), (std::vector<int>{0, 0, 0, 0})) << what;
  }
  // A 24-bit surface mixes its three channels; the layer's rows are pitch pixels apart.
  BitmapPtr bgr = bitmap_of(1, 2, bmf_24BGR, [](int32_t, int32_t) { return color_rgb(255, 255, 255); });
  cSurfaceBitmap surface;
  ASSERT_TRUE(surface.Bind(bgr.get(), true));
  const uint8_t layer[12] = {0, 0, 0, 9, 9, 9, 0, 0, 0, 9, 9, 9};
  const uint8_t mask[4] = {128, 0, 255, 0};
  surface.ComposeLayer(layer, mask, true, 2);
  EXPECT_EQ((std::vector<int>(bgr->ScanLine(0), bgr->ScanLine(0) + 3)), (std::vector<int>{127, 127, 127}));
  EXPECT_EQ((std::vector<int>(bgr->ScanLine(1), bgr->ScanLine(1) + 3)), (std::vector<int>{0, 0, 0}));
}

// The compose by runs, and of a part of the surface, gives what the rule gives pixel by
// pixel.
TEST(Surface, ComposeLayerByRunsAndParts) {
  constexpr int32_t w = 97, h = 5;
  std::mt19937 random(11);
  std::vector<uint8_t> mask(size_t(w) * h), layer(size_t(w) * h * 4);
  for (int32_t y = 0; y < h; ++y) {
    // Runs of 0 and 255 of 9, 17 and 33 bytes (shorter and longer than the words and
    // vectors compared at once), and edges between them; each row starts elsewhere.
    const int32_t lengths[3] = {9, 17, 33};
    int32_t band = 0, left = lengths[y % 3] - 3 * y % 9;
    for (int32_t x = 0; x < w; ++x, --left) {
      if (left == 0) left = lengths[(++band + y) % 3];
      mask[size_t(y) * w + x] = band % 3 == 0 ? 0 : band % 3 == 1 ? 255 : uint8_t(random());
    }
  }
  for (uint8_t& b : layer) b = uint8_t(random());
  const int32_t x1s[h] = {0, 5, 20, 36, 10};
  const int32_t x2s[h] = {w, 17, 20, 37, 90};
  const rRowSpans spans{x1s, x2s};
  rRectI all, part;
  rect_int_init(all, -5, -5, 100, 100);
  rect_int_init(part, 3, 1, 33, 4);
  struct Case {
    const char* name;
    const rRectI* area;
    const rRowSpans* spans;
  } cases[] = {{"whole", nullptr, nullptr}, {"cut to the surface", &all, nullptr}, {"part", &part, nullptr},
               {"spans", &all, &spans}, {"part and spans", &part, &spans}};
  for (const Case& c : cases) {
    for (bool anti_alias : {true, false}) {
      BitmapPtr bitmap = bitmap_of(w, h, bmf_32BGRA, [](int32_t x, int32_t y) {
        return color_rgba(uint8_t(x * 7), uint8_t(y * 40), 200, uint8_t(x));
      });
      std::vector<uint8_t> before(bitmap->Data(), bitmap->Data() + bitmap->DataSize());
      cSurfaceBitmap surface;
      ASSERT_TRUE(surface.Bind(bitmap.get(), true));
      if (c.area) {
        surface.ComposeLayer(layer.data(), mask.data(), anti_alias, w, *c.area, c.spans);
      } else {
        surface.ComposeLayer(layer.data(), mask.data(), anti_alias, w);
      }
      int wrong = 0;
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
          bool inside = true;
          if (c.area == &part) inside = x >= 3 && x < 33 && y >= 1 && y < 4;
          if (c.spans) inside = inside && x >= x1s[y] && x < x2s[y];
          const int m = mask[size_t(y) * w + x];
          for (int ch = 0; ch < 4; ++ch) {
            const size_t i = (size_t(y) * w + x) * 4 + ch;
            const int s0 = before[i], l = layer[i];
            int expected = s0;
            if (inside && m == 255) expected = l;
            if (inside && m > 0 && m < 255 && anti_alias) expected = l + (((256 - m) * (s0 - l)) >> 8);
            if (bitmap->Data()[i] != expected) ++wrong;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << c.name << (anti_alias ? " aa" : " aliased");
    }
  }
}

// Drawing composed through one span's covers gives what the rule gives through a mask of
// those covers: full covers take the drawing, partial ones mix it in (only anti-aliased),
// and nothing outside the span or the surface changes. The same holds where the drawing is
// one pixel value composed in place (ComposeOpaqueSpan), long runs stored as words included.
TEST(Surface, DrawingComposedBySpansFollowsTheRule) {
  constexpr int32_t w = 200;
  struct Case {
    const char* name;
    int32_t x, end;
    std::vector<uint8_t> covers;
    bool run;
  };
  const Case cases[] = {
      {"a run of full cover", 3, 20, {255}, true},
      {"a long run of full cover", 4, 190, {255}, true},
      {"a run of partial cover", 5, 30, {77}, true},
      {"covers, full and partial mixed", 2, 14, {10, 255, 255, 128, 1, 255, 200, 200, 255, 255, 3, 90}, false},
      {"covers reaching past the surface", 190, 205, std::vector<uint8_t>(15, 140), false},
      {"a run past the surface", 205, 240, {255}, true},
  };
  std::mt19937 random(5);
  std::vector<uint8_t> layer(size_t(w) * 4);
  for (uint8_t& b : layer) b = uint8_t(random());
  const uint8_t pixel[4] = {9, 120, 250, 77};
  std::vector<uint8_t> row(size_t(w) * 4);
  for (const Case& c : cases) {
    for (bool anti_alias : {true, false}) {
      for (bool opaque : {false, true}) {
        BitmapPtr bitmap = bitmap_of(w, 2, bmf_32BGRA, [](int32_t x, int32_t y) {
          return color_rgba(uint8_t(x * 7), uint8_t(y * 40), 200, uint8_t(x));
        });
        std::vector<uint8_t> before(bitmap->Data(), bitmap->Data() + bitmap->DataSize());
        cSurfaceBitmap surface;
        ASSERT_TRUE(surface.Bind(bitmap.get(), true));
        if (opaque) {
          surface.ComposeOpaqueSpan(pixel, anti_alias, 1, c.x, c.end, c.covers.data(), c.run);
        } else {
          // The drawing is the layer's pixels, onto the surface or onto the copy.
          surface.ComposeDrawingSpan(row.data(), anti_alias, 1, c.x, c.end, c.covers.data(), c.run,
                                     [&](int32_t y, int32_t x1, int32_t x2, uint8_t* copy) {
                                       uint8_t* target = copy ? copy : bitmap->ScanLine(y);
                                       std::memcpy(target + 4 * x1, layer.data() + 4 * x1, size_t(x2 - x1) * 4);
                                     });
        }
        int wrong = 0;
        for (int32_t y = 0; y < 2; ++y) {
          for (int32_t x = 0; x < w; ++x) {
            const bool inside = y == 1 && x >= c.x && x < c.end;
            const int m = !inside ? 0 : c.run ? c.covers[0] : c.covers[size_t(x - c.x)];
            for (int ch = 0; ch < 4; ++ch) {
              const size_t i = (size_t(y) * w + x) * 4 + ch;
              const int s0 = before[i], l = opaque ? pixel[ch] : layer[size_t(x) * 4 + ch];
              int expected = s0;
              if (m == 255) expected = l;
              if (m > 0 && m < 255 && anti_alias) expected = l + (((256 - m) * (s0 - l)) >> 8);
              if (bitmap->Data()[i] != expected) ++wrong;
            }
          }
        }
        EXPECT_EQ(wrong, 0) << c.name << (anti_alias ? " aa" : " aliased") << (opaque ? " opaque" : "");
      }
    }
  }
}

// Opaque runs are filled a word at a time (runs of eight and more by 32-byte stores, four a
// step, the last ones ending at the run's end): the same pixels as AGG's own formats give.
TEST(Surface, OpaqueRunsFillAsAggDoes) {
  for (const rFormat& f : cnFormats) {
    if (f.bytes != 4) continue;
    for (int32_t accessor : {ACCESSOR_PLAIN, ACCESSOR_PRE}) {
      BitmapPtr ours = bitmap_of(320, 3, f.selector, coded_rgba);
      BitmapPtr reference = bitmap_of(320, 3, f.selector, coded_rgba);
      cSurfaceBitmap a, b;
      ASSERT_TRUE(a.Bind(ours.get(), true));
      ASSERT_TRUE(b.Bind(reference.get(), true));
      cPixelAccess& fast = *a.Accessor(accessor);
      const agg::rgba8 opaque(10, 20, 30, 255), faint(10, 20, 30, 90);
      for (unsigned len : {1u, 2u, 7u, 8u, 12u, 31u, 32u, 33u, 41u, 128u, 300u}) {
        fast.blend_hline(1, 0, len, opaque, 255);
        fast.copy_hline(0, 1, len, faint);
        fast.blend_hline(2, 2, len, opaque, 254);  // not full: AGG blends
      }
      // The reference: AGG's formats, not through the accessor.
      const uint8_t code = f.code;
      auto agg_fill = [&](auto pixels) {
        for (unsigned len : {1u, 2u, 7u, 8u, 12u, 31u, 32u, 33u, 41u, 128u, 300u}) {
          pixels.blend_hline(1, 0, len, opaque, 255);
          pixels.copy_hline(0, 1, len, faint);
          pixels.blend_hline(2, 2, len, opaque, 254);
        }
      };
      agg::rendering_buffer rows(reference->Data(), 320, 3, int(reference->Stride()));
      const bool pre = accessor == ACCESSOR_PRE;
      switch (code) {
        case px32RGBA: pre ? agg_fill(agg::pixfmt_rgba32_pre(rows)) : agg_fill(agg::pixfmt_rgba32(rows)); break;
        case px32BGRA: pre ? agg_fill(agg::pixfmt_bgra32_pre(rows)) : agg_fill(agg::pixfmt_bgra32(rows)); break;
        case px32ARGB: pre ? agg_fill(agg::pixfmt_argb32_pre(rows)) : agg_fill(agg::pixfmt_argb32(rows)); break;
        case px32ABGR: pre ? agg_fill(agg::pixfmt_abgr32_pre(rows)) : agg_fill(agg::pixfmt_abgr32(rows)); break;
      }
      EXPECT_EQ(std::vector<uint8_t>(ours->Data(), ours->Data() + ours->DataSize()),
                std::vector<uint8_t>(reference->Data(), reference->Data() + reference->DataSize()))
          << int(code) << (pre ? " pre" : " plain");
    }
  }
}

// Opaque runs each on a row of its own, so that a store past a run's end shows: every length
// below eight and those about it (the short runs' overlapping stores), and lengths about the
// wide fill's steps of 8 and 32 pixels (its counted loops and the store ending at the run's
// end), at the row's start, within it and ending on its last pixel, as blend_hline under a
// full cover and as copy_hline.
TEST(Surface, ShortOpaqueRunsFillOnlyTheirPixels) {
  constexpr int32_t cnWidth = 112;
  struct rRun {
    int x;
    unsigned len;
  };
  std::vector<rRun> runs;
  for (unsigned len : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 39u, 40u, 41u, 63u, 64u, 65u,
                       95u, 96u, 97u, 104u}) {
    for (int x : {0, 5, cnWidth - int(len)}) runs.push_back({x, len});
  }
  const int32_t rows = int32_t(runs.size()) * 2;
  const agg::rgba8 opaque(10, 20, 30, 255);
  for (const rFormat& f : cnFormats) {
    if (f.bytes != 4) continue;
    for (int32_t accessor : {ACCESSOR_PLAIN, ACCESSOR_PRE}) {
      BitmapPtr ours = bitmap_of(cnWidth, rows, f.selector, coded_rgba);
      BitmapPtr reference = bitmap_of(cnWidth, rows, f.selector, coded_rgba);
      cSurfaceBitmap a;
      ASSERT_TRUE(a.Bind(ours.get(), true));
      cPixelAccess& fast = *a.Accessor(accessor);
      for (size_t i = 0; i < runs.size(); ++i) {
        fast.blend_hline(runs[i].x, int(2 * i), runs[i].len, opaque, 255);
        fast.copy_hline(runs[i].x, int(2 * i + 1), runs[i].len, opaque);
      }
      auto agg_fill = [&](auto pixels) {
        for (size_t i = 0; i < runs.size(); ++i) {
          pixels.blend_hline(runs[i].x, int(2 * i), runs[i].len, opaque, 255);
          pixels.copy_hline(runs[i].x, int(2 * i + 1), runs[i].len, opaque);
        }
      };
      agg::rendering_buffer rows_of(reference->Data(), cnWidth, unsigned(rows), int(reference->Stride()));
      const bool pre = accessor == ACCESSOR_PRE;
      switch (f.code) {
        case px32RGBA: pre ? agg_fill(agg::pixfmt_rgba32_pre(rows_of)) : agg_fill(agg::pixfmt_rgba32(rows_of)); break;
        case px32BGRA: pre ? agg_fill(agg::pixfmt_bgra32_pre(rows_of)) : agg_fill(agg::pixfmt_bgra32(rows_of)); break;
        case px32ARGB: pre ? agg_fill(agg::pixfmt_argb32_pre(rows_of)) : agg_fill(agg::pixfmt_argb32(rows_of)); break;
        case px32ABGR: pre ? agg_fill(agg::pixfmt_abgr32_pre(rows_of)) : agg_fill(agg::pixfmt_abgr32(rows_of)); break;
      }
      for (size_t i = 0; i < runs.size(); ++i) {
        for (int32_t row = int32_t(2 * i); row < int32_t(2 * i + 2); ++row) {
          EXPECT_EQ(0, std::memcmp(ours->ScanLine(row), reference->ScanLine(row), size_t(cnWidth) * 4))
              << int(f.code) << (pre ? " pre" : " plain") << ", row " << row << ": " << runs[i].len
              << " pixels from " << runs[i].x;
        }
      }
    }
  }
}

// A box's rows in one call (a text box's body and border sides) give the pixels of the same
// runs row by row through the same accessor: every format and accessor (the compositing one
// multiplying), opaque at full and partial cover, translucent, alpha 0, one pixel, short and
// long rows, a row of one box, boxes at the surface's corners, over coded pixels.
TEST(Surface, BoxesOfRowsBlendAsTheirRuns) {
  constexpr int32_t cnWidth = 90, cnHeight = 40;
  struct rBox {
    int x, y;
    unsigned len, rows;
    agg::rgba8 colour;
    uint8_t cover;
  };
  const agg::rgba8 opaque(10, 200, 30, 255), translucent(200, 60, 90, 128), faint(90, 90, 250, 3),
      none(255, 0, 0, 0);
  const rBox boxes[] = {
      {5, 2, 55, 6, opaque, 255},   {0, 0, 1, 1, opaque, 255},        {3, 9, 2, 12, opaque, 255},
      {87, 9, 2, 12, opaque, 255},       {6, 10, 7, 5, opaque, 255},       {20, 10, 8, 5, opaque, 255},
      {30, 21, 33, 3, opaque, 200},      {30, 25, 33, 3, translucent, 255}, {40, 28, 9, 4, translucent, 77},
      {60, 30, 12, 2, faint, 255},       {60, 32, 12, 2, faint, 100},      {10, 30, 17, 5, none, 255},
      {0, 36, cnWidth, 4, opaque, 255},  {cnWidth - 1, 39, 1, 1, translucent, 255},
      {70, 0, 20, 1, opaque, 255},       {1, 15, 88, 1, translucent, 255},
  };
  for (const rFormat& f : cnFormats) {
    for (int32_t accessor : {ACCESSOR_PLAIN, ACCESSOR_PRE, ACCESSOR_COMPOSE}) {
      if (accessor == ACCESSOR_COMPOSE && f.bytes != 4) continue;
      BitmapPtr ours = bitmap_of(cnWidth, cnHeight, f.selector, coded_rgba);
      BitmapPtr runs = bitmap_of(cnWidth, cnHeight, f.selector, coded_rgba);
      cSurfaceBitmap a, b;
      ASSERT_TRUE(a.Bind(ours.get(), true));
      ASSERT_TRUE(b.Bind(runs.get(), true));
      cPixelAccess& boxed = *a.Accessor(accessor);
      cPixelAccess& rowed = *b.Accessor(accessor);
      if (accessor == ACCESSOR_COMPOSE) {
        boxed.SetCompositionMode(COMPOSITION_MULTIPLY);
        rowed.SetCompositionMode(COMPOSITION_MULTIPLY);
      }
      for (const rBox& box : boxes) {
        boxed.blend_hline_rows(box.x, box.y, box.len, box.rows, box.colour, box.cover);
        for (unsigned k = 0; k < box.rows; ++k) {
          rowed.blend_hline(box.x, box.y + int(k), box.len, box.colour, box.cover);
        }
      }
      for (int32_t row = 0; row < cnHeight; ++row) {
        EXPECT_EQ(0, std::memcmp(ours->ScanLine(row), runs->ScanLine(row), size_t(cnWidth) * size_t(f.bytes)))
            << int(f.code) << " accessor " << accessor << ", row " << row;
      }
    }
  }
}

// Boxes of rows copied in one colour (a surface's clear, an opaque box) hold that colour's
// bytes in the format's order on the box's pixels and nothing else changes: every format and
// accessor, both orders of the rows in memory, colours of equal and unequal bytes and a
// translucent one (copied, not blended), boxes of the surface's whole width (its rows end to
// end: one fill) among rows left alone above and below, narrower boxes (rows a wider stride
// apart), one pixel, one row, none, on surfaces of one pixel, odd sizes with tails past the
// wide stores' steps, and one larger than a second-level cache (the string store).
TEST(Surface, RowsCopiedInOneColourHoldItsBytesAlone) {
  struct rBox {
    int x, y;
    unsigned len, rows;
  };
  struct rCase {
    int32_t width, height;
    std::vector<rBox> boxes;  // a len of 0 here stands for the width
  };
  const rCase cases[] = {
      {1, 1, {{0, 0, 0, 1}, {0, 0, 0, 0}}},
      {1, 9, {{0, 2, 0, 5}}},
      {13, 1, {{0, 0, 0, 1}, {3, 0, 9, 1}}},
      {7, 5, {{0, 0, 0, 5}, {0, 1, 0, 3}, {2, 1, 3, 3}, {6, 4, 1, 1}}},
      {41, 6, {{0, 1, 0, 4}, {1, 0, 39, 6}, {40, 5, 1, 1}, {5, 2, 33, 2}}},
      {97, 4, {{0, 1, 0, 2}, {3, 0, 94, 4}, {0, 3, 0, 1}}},
      {1031, 1030, {{0, 0, 0, 1030}, {0, 3, 0, 1025}, {1, 2, 1029, 1020}}},
  };
  const agg::rgba8 colours[] = {agg::rgba8(255, 255, 255, 255), agg::rgba8(0, 0, 0, 0), agg::rgba8(10, 200, 30, 255),
                                agg::rgba8(200, 60, 90, 128)};
  for (const rCase& c : cases) {
    for (const rFormat& f : cnFormats) {
      for (int32_t accessor : {ACCESSOR_PLAIN, ACCESSOR_PRE, ACCESSOR_COMPOSE}) {
        if (accessor == ACCESSOR_COMPOSE && f.bytes != 4) continue;
        // The string store is the word fill's alone, the same for every 32-bit order: the
        // large surface in one of them (its pixels took most of the test's time).
        if (c.height > 1000 && (f.code != px32BGRA || accessor != ACCESSOR_PLAIN)) continue;
        for (bool top_down : {true, false}) {
          BitmapPtr ours = bitmap_of(c.width, c.height, f.selector, coded_rgba);
          BitmapPtr reference = bitmap_of(c.width, c.height, f.selector, coded_rgba);
          cSurfaceBitmap a, b;
          ASSERT_TRUE(a.Bind(ours.get(), top_down));
          ASSERT_TRUE(b.Bind(reference.get(), top_down));
          for (size_t i = 0; i < c.boxes.size(); ++i) {
            const rBox& box = c.boxes[i];
            const unsigned len = box.len == 0 && box.rows != 0 ? unsigned(c.width) : box.len;
            const agg::rgba8& colour = colours[i % std::size(colours)];
            a.Accessor(accessor)->copy_hline_rows(box.x, box.y, len, box.rows, colour);
            const uint8_t bytes[4] = {colour.r, colour.g, colour.b, colour.a};
            for (unsigned k = 0; k < box.rows; ++k) {
              uint8_t* p = b.Row(box.y + int(k)) + size_t(box.x) * size_t(f.bytes);
              for (unsigned n = 0; n < len; ++n, p += f.bytes) {
                for (int channel = 0; channel < f.bytes; ++channel) p[f.order[channel]] = bytes[channel];
              }
            }
          }
          for (int32_t row = 0; row < c.height; ++row) {
            ASSERT_EQ(0, std::memcmp(ours->ScanLine(row), reference->ScanLine(row), size_t(c.width) * size_t(f.bytes)))
                << c.width << " x " << c.height << ", format " << int(f.code) << ", accessor " << accessor
                << (top_down ? ", top down" : ", bottom up") << ", row " << row;
          }
        }
      }
    }
  }
}

// Translucent runs and spans of coverage, which the plain 32-bit accessors blend several
// pixels at once: every pixel as AGG's formats blend it, for random pixels, colours,
// coverages and lengths (the tails after whole groups of pixels included, with and without the
// processor's wider steps: the spans reach past eight pixels).
TEST(Surface, TranslucentRunsAndSpansBlendAsAggDoes) {
  std::mt19937 random(23);
  auto byte = [&] { return uint8_t(random() & 0xFF); };
  for (const rFormat& f : cnFormats) {
    if (f.bytes != 4) continue;
    constexpr int32_t cnW = 37, cnH = 40;
    BitmapPtr ours = bitmap_of(cnW, cnH, f.selector, [&](int32_t, int32_t) { return uint32_t(random()); });
    BitmapPtr reference = bitmap_of(cnW, cnH, f.selector, [](int32_t, int32_t) { return 0u; });
    std::memcpy(reference->Data(), ours->Data(), size_t(ours->DataSize()));
    cSurfaceBitmap a;
    ASSERT_TRUE(a.Bind(ours.get(), true));
    cPixelAccess& fast = *a.Accessor(ACCESSOR_PLAIN);
    struct rCall {
      int x, y;
      unsigned len;
      agg::rgba8 c;
      uint8_t cover;
      std::vector<uint8_t> covers;
    };
    std::vector<rCall> calls;
    for (int32_t y = 0; y < cnH; ++y) {
      rCall call{int(random() % 5), y, 1 + unsigned(random() % 32), agg::rgba8(byte(), byte(), byte(), byte()), byte(), {}};
      if (y % 4 == 0) call.c.a = 255;
      if (y % 5 == 0) call.cover = 255;
      if (y % 7 == 0) call.c.a = 0;
      for (unsigned i = 0; i < call.len; ++i) call.covers.push_back(i % 3 == 0 ? 255 : i % 5 == 0 ? 0 : byte());
      // Now and then a run of eight without coverage, which is left as it is.
      if (y % 6 == 1) {
        for (unsigned i = 8; i < std::min(call.len, 16u); ++i) call.covers[i] = 0;
      }
      calls.push_back(call);
    }
    for (const rCall& c : calls) {
      if (c.y % 2) {
        fast.blend_hline(c.x, c.y, c.len, c.c, c.cover);
      } else {
        fast.blend_solid_hspan(c.x, c.y, c.len, c.c, c.covers.data());
      }
    }
    auto agg_blend = [&](auto pixels) {
      for (const rCall& c : calls) {
        if (c.y % 2) {
          pixels.blend_hline(c.x, c.y, c.len, c.c, c.cover);
        } else {
          pixels.blend_solid_hspan(c.x, c.y, c.len, c.c, c.covers.data());
        }
      }
    };
    agg::rendering_buffer rows(reference->Data(), cnW, cnH, int(reference->Stride()));
    switch (f.code) {
      case px32RGBA: agg_blend(agg::pixfmt_rgba32(rows)); break;
      case px32BGRA: agg_blend(agg::pixfmt_bgra32(rows)); break;
      case px32ARGB: agg_blend(agg::pixfmt_argb32(rows)); break;
      case px32ABGR: agg_blend(agg::pixfmt_abgr32(rows)); break;
    }
    EXPECT_EQ(std::vector<uint8_t>(ours->Data(), ours->Data() + ours->DataSize()),
              std::vector<uint8_t>(reference->Data(), reference->Data() + reference->DataSize()))
        << int(f.code);
  }
}

// Spans of one colour over covers in patterns: an opaque colour takes its covers as alphas
// and stores itself where eight (four in the narrower step) covers in a row are full, the
// others blend; every pixel as AGG's formats blend it, for each plain 32-bit format, colours
// opaque, half-transparent, faint and transparent, spans of 1 to 41 pixels from starts that
// put the groups of four and eight at every offset.
TEST(Surface, SpansOfOneColourOverCoverPatternsBlendAsAggDoes) {
  const uint8_t alphas[] = {255, 128, 1, 0};
  const int starts[] = {0, 1, 3, 7};
  constexpr unsigned cnLongest = 41;
  constexpr int32_t cnW = 7 + cnLongest;
  struct rCall {
    int x, y;
    unsigned len;
    agg::rgba8 c;
    std::vector<uint8_t> covers;
    const char* pattern;
  };
  std::vector<rCall> calls;
  for (const zef_test::rCoverPattern& pattern : zef_test::cnCoverPatterns) {
    for (uint8_t alpha : alphas) {
      for (int x : starts) {
        for (unsigned len = 1; len <= cnLongest; ++len) {
          rCall call{x, int(calls.size()), len, agg::rgba8(200, 60, 9, alpha), {}, pattern.name};
          for (unsigned i = 0; i < len; ++i) call.covers.push_back(pattern.cover(i, 8));
          calls.push_back(call);
        }
      }
    }
  }
  const int32_t height = int32_t(calls.size());
  for (const rFormat& f : cnFormats) {
    if (f.bytes != 4) continue;
    std::mt19937 random(5);
    BitmapPtr ours = bitmap_of(cnW, height, f.selector, [&](int32_t, int32_t) { return uint32_t(random()); });
    BitmapPtr reference = bitmap_of(cnW, height, f.selector, [](int32_t, int32_t) { return 0u; });
    std::memcpy(reference->Data(), ours->Data(), size_t(ours->DataSize()));
    cSurfaceBitmap a;
    ASSERT_TRUE(a.Bind(ours.get(), true));
    cPixelAccess& fast = *a.Accessor(ACCESSOR_PLAIN);
    for (const rCall& c : calls) fast.blend_solid_hspan(c.x, c.y, c.len, c.c, c.covers.data());
    auto agg_blend = [&](auto pixels) {
      for (const rCall& c : calls) pixels.blend_solid_hspan(c.x, c.y, c.len, c.c, c.covers.data());
    };
    agg::rendering_buffer rows(reference->Data(), cnW, unsigned(height), int(reference->Stride()));
    switch (f.code) {
      case px32RGBA: agg_blend(agg::pixfmt_rgba32(rows)); break;
      case px32BGRA: agg_blend(agg::pixfmt_bgra32(rows)); break;
      case px32ARGB: agg_blend(agg::pixfmt_argb32(rows)); break;
      case px32ABGR: agg_blend(agg::pixfmt_abgr32(rows)); break;
    }
    const size_t stride = size_t(ours->Stride());
    for (const rCall& c : calls) {
      const uint8_t* mine = ours->Data() + stride * size_t(c.y);
      const uint8_t* aggs = reference->Data() + stride * size_t(c.y);
      if (std::memcmp(mine, aggs, size_t(cnW) * 4) != 0) {
        ADD_FAILURE() << "format " << int(f.code) << ", " << c.pattern << ", alpha " << int(c.c.a) << ", from "
                      << c.x << ", " << c.len << " pixels";
        break;
      }
    }
  }
}

// Rows of 256 BGRA pixels whose four bytes are their x, 256 of them, twice: ours drawn
// through the plain accessor (or the pre-multiplied one), the reference through AGG's own
// format (Reference). Reset gives both their first bytes again; Difference tells where the
// first byte differs (empty: nowhere).
template <class Reference = agg::pixfmt_bgra32>
struct rByteRows {
  static constexpr int32_t cnSide = 256;
  static uint32_t start(int32_t x, int32_t) { return uint32_t(x) * 0x01010101u; }
  BitmapPtr ours = bitmap_of(cnSide, cnSide, bmf_32BGRA, start);
  BitmapPtr reference = bitmap_of(cnSide, cnSide, bmf_32BGRA, start);
  BitmapPtr fresh = bitmap_of(cnSide, cnSide, bmf_32BGRA, start);
  cSurfaceBitmap surface;
  bool bound = surface.Bind(ours.get(), true);
  agg::rendering_buffer rows{reference->Data(), cnSide, cnSide, int(reference->Stride())};
  Reference agg_pixels{rows};

  cPixelAccess& Fast() {
    return *surface.Accessor(std::is_same_v<Reference, agg::pixfmt_bgra32> ? ACCESSOR_PLAIN : ACCESSOR_PRE);
  }
  void Reset() {
    std::memcpy(ours->Data(), fresh->Data(), size_t(fresh->DataSize()));
    std::memcpy(reference->Data(), fresh->Data(), size_t(fresh->DataSize()));
  }
  std::string Difference() const {
    const size_t bytes = size_t(ours->DataSize()), stride = size_t(ours->Stride());
    if (std::memcmp(ours->Data(), reference->Data(), bytes) == 0) return {};
    size_t at = 0;
    while (ours->Data()[at] == reference->Data()[at]) ++at;
    return "pixel " + std::to_string(at % stride / 4) + " of row " + std::to_string(at / stride) + " byte " +
           std::to_string(at % 4) + " is " + std::to_string(ours->Data()[at]) + ", AGG's " +
           std::to_string(reference->Data()[at]);
  }
};

// The straight blends' division by 255 against AGG's: rows of 256 pixels whose bytes are
// their x, blended row y with alpha y (a run under one alpha, a span whose covers are the
// alpha, a span of colours of that alpha), and with alpha y scaled by cover x (a span of one
// colour, a span of colours). The run over whole rows (the eight-pixel steps) takes every
// colour byte, so every pixel byte, colour byte and alpha; the others, and spans of seven
// (the four-, two- and one-pixel steps and the masked tail), a sample of the colours: the
// division is the same in every step, and AGG's side, unoptimised here, takes seconds for all.
TEST(Surface, StraightBlendsDivideAsAggForEveryPixelColourAndAlpha) {
  constexpr int32_t cnSide = rByteRows<>::cnSide;
  enum eKind { ALPHA_RUN, ALPHA_COVERS, ALPHA_COLOURS, COVER_TIMES_ALPHA, COLOURS_BY_COVER, KIND_COUNT };
  rByteRows<> r;
  ASSERT_TRUE(r.bound);
  std::vector<uint8_t> ramp(cnSide);
  for (int32_t i = 0; i < cnSide; ++i) ramp[size_t(i)] = uint8_t(i);
  std::vector<agg::rgba8> colours(cnSide);
  for (unsigned q = 0; q < 256; ++q) {
    const bool sampled = q % 51 == 0;
    for (int kind = ALPHA_RUN; kind < KIND_COUNT; ++kind) {
      for (const unsigned step : {unsigned(cnSide), 7u}) {
        if ((kind != ALPHA_RUN || step != unsigned(cnSide)) && !sampled) continue;
        r.Reset();
        auto draw = [&](auto& pixels) {
          for (int32_t y = 0; y < cnSide; ++y) {
            const agg::rgba8 colour{uint8_t(q), uint8_t(q), uint8_t(q), uint8_t(y)};
            std::fill(colours.begin(), colours.end(), colour);
            std::vector<uint8_t> alphas(cnSide, uint8_t(y));
            for (unsigned x = 0; x < unsigned(cnSide); x += step) {
              const unsigned len = std::min(step, unsigned(cnSide) - x);
              switch (kind) {
                case ALPHA_RUN: pixels.blend_hline(int(x), y, len, colour, 255); break;
                case ALPHA_COVERS:
                  pixels.blend_solid_hspan(int(x), y, len, agg::rgba8(colour.r, colour.g, colour.b, 255),
                                           alphas.data() + x);
                  break;
                case ALPHA_COLOURS: pixels.blend_color_hspan(int(x), y, len, colours.data() + x, nullptr, 255); break;
                case COVER_TIMES_ALPHA: pixels.blend_solid_hspan(int(x), y, len, colour, ramp.data() + x); break;
                case COLOURS_BY_COVER:
                  pixels.blend_color_hspan(int(x), y, len, colours.data() + x, ramp.data() + x, 255);
                  break;
              }
            }
          }
        };
        draw(r.Fast());
        draw(r.agg_pixels);
        if (const std::string difference = r.Difference(); !difference.empty()) {
          ADD_FAILURE() << "colour " << q << ", kind " << kind << ", steps of " << step << ": " << difference;
          return;
        }
      }
    }
  }
}

// The pre-multiplied blend of colour spans (p + q - p a, with colour and alpha times the
// cover) against AGG's: rows of 256 pixels whose bytes are their x, row y given colours
// (q, q, q, y), so every pixel byte meets every alpha, and colour bytes above the alpha,
// whose sums wrap in AGG's bytes; without covers, with covers (x + y) mod 256, and under one
// cover y for colours of alpha (x + y) mod 256 (a solid span under a master alpha). Whole
// rows (the eight-pixel steps) for every colour byte without covers, the others for a sample;
// spans of seven (the masked tail) for a sample.
TEST(Surface, PremultipliedColourSpansBlendAsAggForEveryPixelAlphaAndCover) {
  constexpr int32_t cnSide = rByteRows<>::cnSide;
  enum eKind { COLOURS, COLOURS_BY_COVERS, UNDER_ONE_COVER, KIND_COUNT };
  rByteRows<agg::pixfmt_bgra32_pre> r;
  ASSERT_TRUE(r.bound);
  std::vector<uint8_t> ramp(2 * cnSide);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i);
  std::vector<agg::rgba8> colours(cnSide);
  for (unsigned q = 0; q < 256; ++q) {
    const bool sampled = q % 17 == 0;
    for (int kind = COLOURS; kind < KIND_COUNT; ++kind) {
      for (const unsigned step : {unsigned(cnSide), 7u}) {
        if ((kind != COLOURS || step != unsigned(cnSide)) && !sampled) continue;
        r.Reset();
        auto draw = [&](auto& pixels) {
          for (int32_t y = 0; y < cnSide; ++y) {
            for (int32_t x = 0; x < cnSide; ++x) {
              const uint8_t alpha = kind == UNDER_ONE_COVER ? uint8_t(x + y) : uint8_t(y);
              colours[size_t(x)] = agg::rgba8(uint8_t(q), uint8_t(q), uint8_t(q), alpha);
            }
            for (unsigned x = 0; x < unsigned(cnSide); x += step) {
              const unsigned len = std::min(step, unsigned(cnSide) - x);
              switch (kind) {
                case COLOURS: pixels.blend_color_hspan(int(x), y, len, colours.data() + x, nullptr, 255); break;
                case COLOURS_BY_COVERS:
                  pixels.blend_color_hspan(int(x), y, len, colours.data() + x, ramp.data() + x + unsigned(y), 255);
                  break;
                case UNDER_ONE_COVER:
                  pixels.blend_color_hspan(int(x), y, len, colours.data() + x, nullptr, uint8_t(y));
                  break;
              }
            }
          }
        };
        draw(r.Fast());
        draw(r.agg_pixels);
        if (const std::string difference = r.Difference(); !difference.empty()) {
          ADD_FAILURE() << "colour " << q << ", kind " << kind << ", steps of " << step << ": " << difference;
          return;
        }
      }
    }
  }
}

// A colour of alpha 1 (the invisible ink of hit areas) blends by compares and adds, against
// AGG's blend for every pixel byte, cover and colour byte: row y's pixels have the bytes of
// their x and take covers (x + y) mod 256, so each pixel byte meets each cover, and a step's
// covers lie on both sides of half where the ramp crosses 128. The colours (q, q + 86,
// q + 172) for q below 86 put every byte into some channel (the blend treats the bytes
// alike; alpha's lane takes 255). Spans in steps of 256 (the eight-pixel steps) for every
// colour; spans in steps of 7 (the four- and one-pixel ones) and runs under cover y for
// every third.
TEST(Surface, FaintColoursBlendAsAggForEveryPixelCoverAndColourByte) {
  constexpr int32_t cnSide = rByteRows<>::cnSide;
  enum eKind { SPAN, SPAN_IN_SEVENS, RUN, KIND_COUNT };
  rByteRows<> r;
  ASSERT_TRUE(r.bound);
  std::vector<uint8_t> ramp(2 * cnSide);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i);
  for (unsigned q = 0; q < 86; ++q) {
    const agg::rgba8 colour{uint8_t(q), uint8_t(q + 86), uint8_t(q + 172), 1};
    for (int kind = SPAN; kind < KIND_COUNT; ++kind) {
      if (kind != SPAN && q % 3 != 0) continue;
      r.Reset();
      auto draw = [&](auto& pixels) {
        const unsigned step = kind == SPAN_IN_SEVENS ? 7 : unsigned(cnSide);
        for (int32_t y = 0; y < cnSide; ++y) {
          for (unsigned x = 0; x < unsigned(cnSide); x += step) {
            const unsigned len = std::min(step, unsigned(cnSide) - x);
            if (kind == RUN) {
              pixels.blend_hline(int(x), y, len, colour, uint8_t(y));
            } else {
              pixels.blend_solid_hspan(int(x), y, len, colour, ramp.data() + x + unsigned(y));
            }
          }
        }
      };
      draw(r.Fast());
      draw(r.agg_pixels);
      if (const std::string difference = r.Difference(); !difference.empty()) {
        ADD_FAILURE() << "colour " << q << ", kind " << kind << ": " << difference;
        return;
      }
    }
  }
}

// Spans of colours, which the blending accessors copy where colour and cover are full and
// skip where either is zero: every pixel as AGG's formats give it, for each format, plain and
// pre-multiplied, over a table of coverages (constant and mixed runs, or none with one cover)
// and colours whose alpha is 0, 1, 255 or between in runs of every length around the groups
// of four and eight.
TEST(Surface, ColourSpansCopyAndSkipAsAggDoes) {
  std::mt19937 random(31);
  const std::vector<std::vector<uint8_t>> cover_table = {
      {0},   {1},   {128}, {254}, {255},                                    // constant
      {255, 255, 255, 255, 255, 128, 255, 255, 255, 255, 255, 255, 255, 0},  // one hole each
      {0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 1, 254, 255},                // runs of each kind
      {255, 0, 255, 1, 255, 128, 255, 254},                                  // alternating
  };
  const std::vector<std::vector<uint8_t>> alpha_table = {
      {255}, {0}, {1},
      {255, 255, 255, 255, 255, 255, 255, 0, 0, 1, 255, 255, 255, 255, 255},
      {255, 1, 0, 255, 255, 0},
      {128, 77, 200, 254, 2, 255, 0, 99, 255, 255, 255, 255, 255, 255, 255, 255, 60, 33},
      {255, 255, 255, 255, 255, 255, 255, 255, 17, 255, 255, 255, 255, 255, 255, 255, 255, 255},
  };
  for (const rFormat& f : cnFormats) {
    for (const bool pre : {false, true}) {
      constexpr int32_t cnW = 45;
      const int32_t rows_needed = int32_t((cover_table.size() + 5) * alpha_table.size() * 3);
      BitmapPtr ours = bitmap_of(cnW, rows_needed, f.selector, [&](int32_t, int32_t) { return uint32_t(random()); });
      BitmapPtr reference = bitmap_of(cnW, rows_needed, f.selector, [](int32_t, int32_t) { return 0u; });
      std::memcpy(reference->Data(), ours->Data(), size_t(ours->DataSize()));
      cSurfaceBitmap a;
      ASSERT_TRUE(a.Bind(ours.get(), true));
      cPixelAccess& fast = *a.Accessor(pre ? ACCESSOR_PRE : ACCESSOR_PLAIN);
      struct rCall {
        int x, y;
        std::vector<agg::rgba8> colors;
        std::vector<uint8_t> covers;  // empty: one cover for the span
        uint8_t cover;
      };
      std::vector<rCall> calls;
      int y = 0;
      for (const std::vector<uint8_t>& alphas : alpha_table) {
        // Coverage arrays, then no array with each single cover.
        for (size_t k = 0; k < cover_table.size() + 5; ++k) {
          for (const unsigned len : {1u, 7u, 9u + unsigned(y % 31)}) {
            rCall call{int(random() % 4), y++, {}, {}, 255};
            for (unsigned i = 0; i < len; ++i) {
              call.colors.emplace_back(uint8_t(random()), uint8_t(random()), uint8_t(random()),
                                       alphas[i % alphas.size()]);
              if (k < cover_table.size()) call.covers.push_back(cover_table[k][i % cover_table[k].size()]);
            }
            if (k >= cover_table.size()) call.cover = cover_table[k - cover_table.size()][0];
            calls.push_back(std::move(call));
          }
        }
      }
      ASSERT_EQ(y, rows_needed);
      for (const rCall& c : calls) {
        fast.blend_color_hspan(c.x, c.y, unsigned(c.colors.size()), c.colors.data(),
                               c.covers.empty() ? nullptr : c.covers.data(), c.cover);
      }
      auto agg_blend = [&](auto pixels) {
        for (const rCall& c : calls) {
          pixels.blend_color_hspan(c.x, c.y, unsigned(c.colors.size()), c.colors.data(),
                                   c.covers.empty() ? nullptr : c.covers.data(), c.cover);
        }
      };
      agg::rendering_buffer rows(reference->Data(), cnW, unsigned(rows_needed), int(reference->Stride()));
      switch (f.code) {
        case px24RGB: pre ? agg_blend(agg::pixfmt_rgb24_pre(rows)) : agg_blend(agg::pixfmt_rgb24(rows)); break;
        case px24BGR: pre ? agg_blend(agg::pixfmt_bgr24_pre(rows)) : agg_blend(agg::pixfmt_bgr24(rows)); break;
        case px32RGBA: pre ? agg_blend(agg::pixfmt_rgba32_pre(rows)) : agg_blend(agg::pixfmt_rgba32(rows)); break;
        case px32BGRA: pre ? agg_blend(agg::pixfmt_bgra32_pre(rows)) : agg_blend(agg::pixfmt_bgra32(rows)); break;
        case px32ARGB: pre ? agg_blend(agg::pixfmt_argb32_pre(rows)) : agg_blend(agg::pixfmt_argb32(rows)); break;
        case px32ABGR: pre ? agg_blend(agg::pixfmt_abgr32_pre(rows)) : agg_blend(agg::pixfmt_abgr32(rows)); break;
      }
      EXPECT_EQ(std::vector<uint8_t>(ours->Data(), ours->Data() + ours->DataSize()),
                std::vector<uint8_t>(reference->Data(), reference->Data() + reference->DataSize()))
          << int(f.code) << (pre ? " pre" : " plain");
    }
  }
}

TEST(Surface, DemultiplyStraightensAlpha) {
  BitmapPtr bitmap = bitmap_of(4, 1, bmf_32BGRA, [](int32_t, int32_t) { return 0u; });
  const uint8_t pixels[16] = {0, 50, 100, 128,  // B, G, R, A
                              9, 9, 9, 0,       //
                              200, 10, 0, 100,  //
                              1, 2, 3, 255};
  std::memcpy(bitmap->Data(), pixels, 16);
  cSurfaceBitmap surface;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  surface.Demultiply();
  const std::vector<int> expected = {0, 99, 199, 128, 0, 0, 0, 0, 255, 25, 0, 100, 1, 2, 3, 255};
  EXPECT_EQ((std::vector<int>(bitmap->Data(), bitmap->Data() + 16)), expected);

  // ARGB keeps alpha first; a 24-bit surface is left alone.
  BitmapPtr argb = bitmap_of(1, 1, bmf_32ARGB, [](int32_t, int32_t) { return 0u; });
  const uint8_t one[4] = {51, 10, 20, 30};
  std::memcpy(argb->Data(), one, 4);
  ASSERT_TRUE(surface.Bind(argb.get(), true));
  surface.Demultiply();
  EXPECT_EQ((std::vector<int>(argb->Data(), argb->Data() + 4)), (std::vector<int>{51, 50, 100, 150}));
  BitmapPtr bgr = bitmap_of(1, 1, bmf_24BGR, [](int32_t, int32_t) { return color_rgb(1, 2, 3); });
  ASSERT_TRUE(surface.Bind(bgr.get(), true));
  surface.Demultiply();
  EXPECT_EQ((std::vector<int>(bgr->Data(), bgr->Data() + 3)), (std::vector<int>{3, 2, 1}));
}

// ---- the account of writes ----

std::string writes_text(const rSurfaceWrites& w) {
  std::string text = w.known ? "known" : "unknown";
  if (w.cleared) text += ", cleared";
  if (w.known && w.box.x1 < w.box.x2 && w.box.y1 < w.box.y2) {
    text += ", " + std::to_string(w.box.x1) + " " + std::to_string(w.box.y1) + " " + std::to_string(w.box.x2) + " " +
            std::to_string(w.box.y2);
  } else if (w.known) {
    text += ", empty";
  }
  return text;
}

// Each way of writing a surface of 8 x 6 is noted as the box of the pixels the call was
// given (not of those it changed), a whole clear to 0 bytes starts it again, and a row
// handed out to be written anywhere, or other pixels bound, make it unknown.
TEST(Surface, WritesAreNotedAsTheBoxesTheyTouch) {
  const agg::rgba8 red(200, 0, 0, 255), clear(0, 0, 0, 0);
  const agg::int8u covers[8] = {255, 128, 1, 255, 255, 9, 255, 255};
  struct rCase {
    const char* name;
    int32_t selector;
    std::function<void(cSurfaceBitmap&, cPixelAccess&)> write;
    const char* expected;
  };
  const rCase cases[] = {
      {"nothing", bmf_32BGRA, [](cSurfaceBitmap&, cPixelAccess&) {}, "known, empty"},
      {"a pixel", bmf_32BGRA, [&](cSurfaceBitmap&, cPixelAccess& a) { a.copy_pixel(3, 2, red); }, "known, 3 2 4 3"},
      {"a run and a column", bmf_32BGRA,
       [&](cSurfaceBitmap&, cPixelAccess& a) {
         a.blend_hline(1, 1, 4, red, 100);
         a.blend_vline(6, 0, 5, red, 255);
       },
       "known, 1 0 7 5"},
      {"a run of no length", bmf_32BGRA,
       [&](cSurfaceBitmap&, cPixelAccess& a) { a.blend_solid_hspan(7, 5, 0, red, covers); }, "known, empty"},
      {"colour spans across and down", bmf_24RGB,
       [&](cSurfaceBitmap&, cPixelAccess& a) {
         const agg::rgba8 colours[4] = {red, red, red, red};
         a.blend_color_hspan(4, 5, 4, colours, covers, 255);
         a.copy_color_vspan(2, 1, 3, colours);
       },
       "known, 2 1 8 6"},
      {"a scan line cut to its columns", bmf_32BGRA,
       [&](cSurfaceBitmap&, cPixelAccess& a) {
         const tSolidSpan spans[2] = {{-2, 4, covers}, {5, -4, covers}};
         a.blend_solid_scanline(3, spans, 2, red, 0, 6);
       },
       "known, 0 3 7 4"},
      {"a scan line on rows, cut to its columns", bmf_32BGRA,
       [&](cSurfaceBitmap&, cPixelAccess& a) {
         const tSolidSpan spans[2] = {{-2, 4, covers}, {5, -4, covers}};
         a.blend_solid_scanline_rows(2, 3, spans, 2, red, 0, 6);
       },
       "known, 0 2 7 5"},
      {"rows of covers", bmf_32RGBA,
       [&](cSurfaceBitmap&, cPixelAccess& a) {
         const rCoverRow rows[2] = {{2, 1, 3, covers}, {5, 4, 2, covers}};
         EXPECT_TRUE(a.blend_solid_rows(rows, 2, red));
       },
       "known, 2 1 7 5"},
      {"a picture's rows", bmf_32BGRA,
       [&](cSurfaceBitmap&, cPixelAccess& a) {
         const uint8_t pixels[24] = {};
         a.blend_pixel_rows(2, 1, 3, 2, pixels, 12, true, nullptr, 255);
       },
       "known, 2 1 5 3"},
      {"a box of rows", bmf_32BGRA, [&](cSurfaceBitmap&, cPixelAccess& a) { a.blend_hline_rows(1, 2, 3, 2, red, 255); },
       "known, 1 2 4 4"},
      {"a clear to transparent after a pixel", bmf_32BGRA,
       [&](cSurfaceBitmap&, cPixelAccess& a) {
         a.copy_pixel(0, 0, red);
         a.copy_hline_rows(0, 0, 8, 6, clear);
       },
       "known, cleared, empty"},
      {"a pixel after a clear to black", bmf_24BGR,
       [&](cSurfaceBitmap&, cPixelAccess& a) {
         a.copy_hline_rows(0, 0, 8, 6, agg::rgba8(0, 0, 0, 255));
         a.copy_pixel(5, 4, red);
       },
       "known, cleared, 5 4 6 5"},
      {"a clear to a colour", bmf_32BGRA, [&](cSurfaceBitmap&, cPixelAccess& a) { a.copy_hline_rows(0, 0, 8, 6, red); },
       "known, 0 0 8 6"},
      {"black with alpha is no clear", bmf_32BGRA,
       [&](cSurfaceBitmap&, cPixelAccess& a) { a.copy_hline_rows(0, 0, 8, 6, agg::rgba8(0, 0, 0, 1)); },
       "known, 0 0 8 6"},
      {"a transparent fill of a part", bmf_32BGRA,
       [&](cSurfaceBitmap&, cPixelAccess& a) { a.copy_hline_rows(0, 0, 8, 5, clear); }, "known, 0 0 8 5"},
      {"the compositing accessor's fill is no clear", bmf_32BGRA,
       [&](cSurfaceBitmap& s, cPixelAccess&) { s.Accessor(ACCESSOR_COMPOSE)->copy_hline_rows(0, 0, 8, 6, clear); },
       "known, 0 0 8 6"},
      {"the pre-multiplied accessor", bmf_32BGRA,
       [&](cSurfaceBitmap& s, cPixelAccess&) { s.Accessor(ACCESSOR_PRE)->blend_pixel(7, 0, red, 255); },
       "known, 7 0 8 1"},
      {"the layer's accessors are not the surface", bmf_32BGRA,
       [&](cSurfaceBitmap& s, cPixelAccess&) {
         static std::vector<uint8_t> layer(8 * 6 * 4);
         s.BindLayer(layer.data(), 8);
         s.Accessor(ACCESSOR_LAYER_PLAIN)->copy_hline_rows(0, 0, 8, 6, red);
       },
       "known, empty"},
      {"a layer composed back over its area", bmf_32BGRA,
       [&](cSurfaceBitmap& s, cPixelAccess&) {
         const std::vector<uint8_t> layer(8 * 6 * 4, 255), mask(8 * 6, 255);
         rRectI area;
         rect_int_init(area, 2, -3, 20, 2);
         s.ComposeLayer(layer.data(), mask.data(), true, 8, area);
       },
       "known, 2 0 8 2"},
      {"spans composed", bmf_32BGRA,
       [&](cSurfaceBitmap& s, cPixelAccess&) {
         std::vector<uint8_t> row(8 * 4);
         const uint8_t pixel[4] = {1, 2, 3, 4};
         s.ComposeOpaqueSpan(pixel, true, 1, 1, 3, covers, false);
         s.ComposeDrawingSpan(row.data(), true, 4, 5, 12, covers, false,
                              [](int32_t, int32_t, int32_t, uint8_t*) {});
       },
       "known, 1 1 8 5"},
      {"a row written in a known part", bmf_32BGRA,
       [&](cSurfaceBitmap& s, cPixelAccess&) { s.WriteRow(5, 6, 8)[24] = 1; }, "known, 6 5 8 6"},
      {"a row read", bmf_32BGRA,
       [&](cSurfaceBitmap& s, cPixelAccess& a) {
         EXPECT_NE(s.ReadRow(2), nullptr);
         EXPECT_NE(a.row(2).ptr, nullptr);
       },
       "known, empty"},
      {"a row handed out", bmf_32BGRA, [&](cSurfaceBitmap& s, cPixelAccess&) { s.Row(2)[0] = 1; }, "unknown"},
      {"an accessor's row handed out", bmf_32BGRA, [&](cSurfaceBitmap&, cPixelAccess& a) { a.pix_ptr(1, 1)[0] = 1; },
       "unknown"},
      {"other pixels bound", bmf_32BGRA,
       [&](cSurfaceBitmap& s, cPixelAccess&) {
         static BitmapPtr other = bitmap_of(8, 6, bmf_32BGRA, [](int32_t, int32_t) { return 0u; });
         ASSERT_TRUE(s.Bind(other.get(), true));
       },
       "unknown"},
      {"the account outlives the unbinding", bmf_32BGRA,
       [&](cSurfaceBitmap& s, cPixelAccess& a) {
         a.copy_pixel(4, 4, red);
         s.Unbind();
       },
       "known, 4 4 5 5"},
  };
  for (const rCase& c : cases) {
    BitmapPtr bitmap = bitmap_of(8, 6, c.selector, [](int32_t, int32_t) { return 0u; });
    cSurfaceBitmap surface;
    ASSERT_TRUE(surface.Bind(bitmap.get(), true));
    EXPECT_FALSE(surface.Writes().known) << c.name << ": not started";
    surface.StartWrites();
    c.write(surface, *surface.Accessor(ACCESSOR_PLAIN));
    EXPECT_EQ(writes_text(surface.Writes()), c.expected) << c.name;
  }
}

// ---- the RGBA copy ----

TEST(RGBABuffer, FillsFromEveryFormat) {
  for (const rFormat& f : cnFormats) {
    BitmapPtr bitmap = bitmap_of(7, 3, f.selector, coded_rgba);
    rRGBABuffer buffer;
    ASSERT_TRUE(buffer.FillFromBitmap(bitmap.get())) << int(f.code);
    EXPECT_TRUE(buffer.IsValid());
    EXPECT_EQ(buffer.Width(), 7);
    EXPECT_EQ(buffer.Height(), 3);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 7; ++x) {
        const uint8_t* p = buffer.Row(y) + 4 * x;
        EXPECT_EQ(p[0], 10 + x) << int(f.code);
        EXPECT_EQ(p[1], 100 + y) << int(f.code);
        EXPECT_EQ(p[2], 7) << int(f.code);
        EXPECT_EQ(p[3], f.bytes == 4 ? 200 + x : 255) << int(f.code);
      }
    }
  }
  rRGBABuffer buffer;
  cBitmap closed(2, 2, bmf_32RGBA);
  EXPECT_FALSE(buffer.FillFromBitmap(nullptr));
  EXPECT_FALSE(buffer.FillFromBitmap(&closed));
  EXPECT_FALSE(buffer.IsValid());
}

TEST(RGBABuffer, ConvertsOnlyWhenTheBitmapChanged) {
  // Storage for a bitmap object that is freed and made again at the same address.
  alignas(cBitmap) unsigned char place[sizeof(cBitmap)];
  const auto make = [&](uint8_t red) {
    auto* bitmap = new (place) cBitmap(2, 2, bmf_32BGRA);
    EXPECT_TRUE(bitmap->Allocate(0, 0));
    bitmap->Clear(color_rgb(red, 0, 0), 255, nullptr, bm_keep_serial);
    return bitmap;
  };
  const auto red_of = [](const rRGBABuffer& b) { return int(b.Row(1)[4]); };

  rRGBABuffer buffer;
  cBitmap* bitmap = make(10);
  ASSERT_TRUE(buffer.FillFromBitmap(bitmap));
  EXPECT_EQ(red_of(buffer), 10);
  // Pixels changed without a new serial: the copy is taken as current.
  bitmap->ScanLine(1)[4 + 2] = 20;
  ASSERT_TRUE(buffer.FillFromBitmap(bitmap));
  EXPECT_EQ(red_of(buffer), 10);
  // A new serial converts again.
  bitmap->IncSerial();
  ASSERT_TRUE(buffer.FillFromBitmap(bitmap));
  EXPECT_EQ(red_of(buffer), 20);
  // A new bitmap at the freed one's address, both counters 0, other pixels: converted.
  bitmap->~cBitmap();
  bitmap = make(30);
  ASSERT_EQ(static_cast<void*>(bitmap), static_cast<void*>(place));
  EXPECT_EQ(bitmap->Serial(), 0);
  EXPECT_EQ(bitmap->SizeSerial(), 0);
  ASSERT_TRUE(buffer.FillFromBitmap(bitmap));
  EXPECT_EQ(red_of(buffer), 30);
  // So does the same object after it took new pixel memory.
  ASSERT_TRUE(bitmap->Close());
  ASSERT_TRUE(bitmap->Allocate(2, 2));
  bitmap->Clear(color_rgb(40, 0, 0), 255, nullptr, bm_keep_serial);
  ASSERT_TRUE(buffer.FillFromBitmap(bitmap));
  EXPECT_EQ(red_of(buffer), 40);
  bitmap->~cBitmap();
}

TEST(RGBABuffer, StorageOnlyGrowsAndSizesAreChecked) {
  rRGBABuffer buffer;
  ASSERT_TRUE(buffer.Allocate(10, 10));
  EXPECT_EQ(buffer.Pitch(), 40);
  const uint8_t* storage = buffer.Pixels();
  BitmapPtr small = bitmap_of(4, 3, bmf_24RGB, coded_rgba);
  ASSERT_TRUE(buffer.FillFromBitmap(small.get()));
  EXPECT_EQ(buffer.Pixels(), storage);  // no new memory for a smaller bitmap
  EXPECT_EQ(buffer.Pitch(), 40);
  EXPECT_EQ(buffer.Width(), 4);
  EXPECT_EQ(buffer.Row(3), nullptr);
  // Allocate clears what is in use to transparent black and forgets the source.
  ASSERT_TRUE(buffer.Allocate(2, 2));
  EXPECT_EQ(buffer.Row(1)[7], 0);
  ASSERT_TRUE(buffer.FillFromBitmap(small.get()));
  EXPECT_EQ(buffer.Row(0)[0], 10);

  std::unique_ptr<rRGBABuffer> copy = buffer.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsValid());
  EXPECT_NE(copy->Pixels(), buffer.Pixels());
  EXPECT_EQ(std::memcmp(copy->Pixels(), buffer.Pixels(), size_t(buffer.Pitch()) * 10), 0);

  struct Case {
    int32_t width, height;
  } refused[] = {{0, 5}, {5, -1}, {std::numeric_limits<int32_t>::max(), 2}, {1 << 28, 1 << 28}};
  for (const Case& c : refused) {
    rRGBABuffer b;
    EXPECT_FALSE(b.Allocate(c.width, c.height)) << c.width << " x " << c.height;
    EXPECT_FALSE(b.IsValid());
    cSurfaceBitmapRGBA surface;
    EXPECT_FALSE(surface.Bind(&b));
  }
}

TEST(RGBABuffer, SurfaceDrawsIntoTheBuffer) {
  rRGBABuffer buffer;
  ASSERT_TRUE(buffer.Allocate(3, 2));
  cSurfaceBitmapRGBA surface;
  EXPECT_FALSE(surface.Bind(nullptr));
  EXPECT_FALSE(surface.IsAssigned());
  ASSERT_TRUE(surface.Bind(&buffer));
  EXPECT_EQ(surface.PixelFormat(), px32RGBA);
  EXPECT_EQ(surface.Buffer(), &buffer);
  surface.Accessor(ACCESSOR_PRE)->copy_pixel(2, 1, agg::rgba8(1, 2, 3, 4));
  EXPECT_EQ((std::vector<int>(buffer.Row(1) + 8, buffer.Row(1) + 12)), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(surface.LastErrorCode(), 0);
}

}  // namespace
