#include "framework/render/context/zef_shadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_surface.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::pixel_at;
using zef_test::rect_d;
using zef_test::rRGBA;

constexpr double cnHalfDiagonal = 35.35533905932738;  // 50 x cos 45

rRectI rect_i(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  rRectI r{};
  r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2;
  return r;
}

TEST(Shadow, DropOffsets) {
  struct rCase {
    uint8_t direction;
    double dx, dy;
  };
  const rCase cases[] = {{SHADOW_NW, -5, -5}, {SHADOW_NE, 5, -5}, {SHADOW_SW, -5, 5}, {SHADOW_SE, 5, 5},
                         {SHADOW_N, 0, -5},   {SHADOW_W, -5, 0},  {SHADOW_E, 5, 0},   {SHADOW_S, 0, 5}};
  for (const rCase& c : cases) {
    rTransformEntry entry;
    ASSERT_TRUE(shadow_transformation(SHADOW_DROP, c.direction, 5, nullptr, nullptr, entry));
    double x = 10, y = 20;
    entry.Transform(x, y);
    EXPECT_DOUBLE_EQ(x, 10 + c.dx) << int(c.direction);
    EXPECT_DOUBLE_EQ(y, 20 + c.dy) << int(c.direction);
  }
}

// The corners (x1, y1), (x2, y1), (x2, y2), (x1, y2) of the box through the entry.
std::vector<double> moved_corners(const rTransformEntry& entry, const rRectD& box) {
  std::vector<double> out;
  const double corners[8] = {box.x1, box.y1, box.x2, box.y1, box.x2, box.y2, box.x1, box.y2};
  for (int i = 0; i < 4; ++i) {
    double x = corners[2 * i], y = corners[2 * i + 1];
    entry.Transform(x, y);
    out.push_back(x);
    out.push_back(y);
  }
  return out;
}

TEST(Shadow, CastShadows) {
  const rRectD box = rect_d(0, 0, 100, 100);
  const double h = cnHalfDiagonal;
  struct rCase {
    const char* name;
    uint8_t direction;
    double cast[5];
    double quad[8];  // top-left, top-right, bottom-right, bottom-left of the shadow
  };
  const rCase cases[] = {
      // All values 0 in SE: a parallelogram leaning down and right from the bottom edge,
      // half the box's height long on both sides, its top level.
      {"all 0, SE", SHADOW_SE, {0, 0, 0, 0, 0}, {h, 100 + h, 100 + h, 100 + h, 100, 100, 0, 100}},
      // The defaults are taken before the direction turns them: a default shadow leans its
      // direction's way (as written, these three lay flat on the bottom edge).
      {"all 0, NE", SHADOW_NE, {0, 0, 0, 0, 0}, {h, 100 - h, 100 + h, 100 - h, 100, 100, 0, 100}},
      {"all 0, NW", SHADOW_NW, {0, 0, 0, 0, 0}, {-h, 100 - h, 100 - h, 100 - h, 100, 100, 0, 100}},
      {"all 0, SW", SHADOW_SW, {0, 0, 0, 0, 0}, {-h, 100 + h, 100 - h, 100 + h, 100, 100, 0, 100}},
      // Length 2 given: the right side has its own length (25 % of 100 at 45 degrees).
      {"length 2 = 25", SHADOW_SE, {0, 0, 0, 25, 0}, {h, 100 + h, 100 + h / 2, 100 + h / 2, 100, 100, 0, 100}},
      // Angle 1 of 90 (straight down), length 2 = 0: the top edge stays level and meets the
      // right side's ray at 45 degrees.
      {"length 2 = 0", SHADOW_SE, {90, 50, 0, 0, 0}, {0, 150, 150, 150, 100, 100, 0, 100}},
      // A distance sets the foot off the box by 10 along each side.
      {"distance 10", SHADOW_E, {90, 50, 90, 50, 10}, {0, 160, 100, 160, 100, 110, 0, 110}},
  };
  for (const rCase& c : cases) {
    double quad[8];
    shadow_cast_quad(box, c.direction, c.cast, quad);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(quad[i], c.quad[i], 1e-9) << c.name << " value " << i;
    rTransformEntry entry;
    ASSERT_TRUE(shadow_transformation(SHADOW_CAST, c.direction, 5, c.cast, &box, entry)) << c.name;
    EXPECT_EQ(entry.kind, TRANSFORM_PERSPECTIVE) << c.name;
    const std::vector<double> moved = moved_corners(entry, box);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(moved[i], c.quad[i], 1e-6) << c.name << " corner value " << i;
  }
}

TEST(Shadow, CastShadowsThatAdmitNoPerspectiveAreNotMoved) {
  const double flat[5] = {0, 0, 0, 0, 0};
  rTransformEntry entry;
  // No box, and a box without height: the corners collapse onto one line.
  EXPECT_FALSE(shadow_transformation(SHADOW_CAST, SHADOW_SE, 5, flat, nullptr, entry));
  const rRectD line = rect_d(0, 50, 100, 50);
  EXPECT_FALSE(shadow_transformation(SHADOW_CAST, SHADOW_SE, 5, flat, &line, entry));
  EXPECT_EQ(entry.kind, TRANSFORM_AFFINE);
  double x = 7, y = 9;
  entry.Transform(x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
  // Values that are not numbers never give a mapping.
  const double wild[5] = {std::nan(""), std::numeric_limits<double>::infinity(), 0, 0, 1e308};
  const rRectD box = rect_d(0, 0, 100, 100);
  if (shadow_transformation(SHADOW_CAST, SHADOW_SE, 5, wild, &box, entry)) {
    const std::vector<double> moved = moved_corners(entry, box);
    for (double v : moved) EXPECT_FALSE(std::isnan(v));
  }
}

TEST(Shadow, ZoomShadows) {
  rTransformEntry entry;
  const rRectD box = rect_d(10, 10, 30, 50);
  ASSERT_TRUE(shadow_transformation(SHADOW_ZOOM, SHADOW_SE, 5, nullptr, &box, entry));
  const std::vector<double> grown = moved_corners(entry, box);
  const double expected[8] = {5, 5, 35, 5, 35, 55, 5, 55};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(grown[i], expected[i], 1e-9) << i;

  // A vertical line (box width 0) collapses in x onto x1 - s and grows in y.
  const rRectD line = rect_d(40, 0, 40, 100);
  ASSERT_TRUE(shadow_transformation(SHADOW_ZOOM, SHADOW_SE, 5, nullptr, &line, entry));
  double x = 40, y = 100;
  entry.Transform(x, y);
  EXPECT_NEAR(x, 35, 1e-9);
  EXPECT_NEAR(y, 105, 1e-9);
  x = 41, y = 0;
  entry.Transform(x, y);
  EXPECT_NEAR(x, 35.0001, 1e-9);
  EXPECT_NEAR(y, -5, 1e-9);

  // No growth, no box, or no shadow: no move.
  EXPECT_FALSE(shadow_transformation(SHADOW_ZOOM, SHADOW_SE, 0, nullptr, &box, entry));
  EXPECT_FALSE(shadow_transformation(SHADOW_ZOOM, SHADOW_SE, 5, nullptr, nullptr, entry));
  EXPECT_FALSE(shadow_transformation(SHADOW_NONE, SHADOW_SE, 5, nullptr, &box, entry));
  EXPECT_FALSE(shadow_transformation(9, SHADOW_SE, 5, nullptr, &box, entry));
}

TEST(Shadow, MaskBoxes) {
  const rRectI target = rect_i(0, 0, 200, 100);
  const double inf = std::numeric_limits<double>::infinity();
  struct rCase {
    const char* name;
    rRectD parts;
    double margin;
    int32_t blur;
    bool ok;
    rRectI box;
  };
  const rCase cases[] = {
      {"inside", rect_d(10.5, 20.25, 50.5, 60), 5, 5, true, rect_i(5, 15, 56, 65)},
      {"whole pixels", rect_d(10, 20, 50, 60), 0, 0, true, rect_i(10, 20, 50, 60)},
      // A shape far larger than the target: the mask is the target widened by the blur.
      {"huge", rect_d(-1e9, -1e9, 1e9, 1e9), 8, 8, true, rect_i(-8, -8, 208, 108)},
      {"infinite", rect_d(-inf, 0, inf, 50), 3, 3, true, rect_i(-3, -3, 203, 53)},
      // The line-pattern margin widens the box, but the cut stays at the blur radius.
      {"pattern margin", rect_d(-500, 10, 20, 20), 100, 4, true, rect_i(-4, -4, 120, 104)},
      {"solid", rect_d(-10, -10, 20, 20), 5, 0, true, rect_i(0, 0, 25, 25)},
      {"outside", rect_d(300, 10, 400, 20), 5, 5, false, {}},
      {"just beyond the reach", rect_d(215, 10, 300, 20), 5, 5, false, {}},
      {"not a number", rect_d(std::nan(""), 0, 10, 10), 5, 5, false, {}},
  };
  for (const rCase& c : cases) {
    rRectI box{};
    ASSERT_EQ(shadow_mask_box(c.parts, c.margin, c.blur, target, box), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(box.x1, c.box.x1) << c.name;
    EXPECT_EQ(box.y1, c.box.y1) << c.name;
    EXPECT_EQ(box.x2, c.box.x2) << c.name;
    EXPECT_EQ(box.y2, c.box.y2) << c.name;
  }
}

TEST(Shadow, BlurRadius) {
  const std::pair<double, int32_t> cases[] = {{0, 0},       {0.4, 0},     {0.5, 1},      {5.4, 5},
                                              {5.5, 6},     {253.6, 254}, {300, 254},    {-3, 0},
                                              {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 254}};
  for (const auto& [length, radius] : cases) EXPECT_EQ(shadow_blur_radius(length), radius) << length;
}

TEST(Shadow, MaskGrowsOnlyAndStartsClear) {
  cShadowMask mask;
  ASSERT_TRUE(mask.Resize(40, 30));
  EXPECT_EQ(mask.Capacity(), 1200u);
  mask.Pixels()[5] = 200;
  ASSERT_TRUE(mask.Resize(10, 10));
  EXPECT_EQ(mask.Capacity(), 1200u);
  EXPECT_EQ(mask.Width(), 10);
  EXPECT_EQ(mask.Pitch(), 10);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(mask.Pixels()[i], 0) << i;
  ASSERT_TRUE(mask.Resize(50, 50));
  EXPECT_EQ(mask.Capacity(), 2500u);
  // Sizes that cannot be: nothing is allocated and the mask is empty.
  EXPECT_FALSE(mask.Resize(0, 10));
  EXPECT_FALSE(mask.Resize(1 << 20, 1 << 20));
  EXPECT_EQ(mask.Width(), 0);
  EXPECT_EQ(mask.Capacity(), 2500u);
}

// AGG's stack blur written as its definition: each value the sum of the values within r
// weighted by r + 1 - distance (the edge values repeating beyond the edges), times the
// radius's multiplier, shifted; first along the rows, then along the columns.
std::vector<uint8_t> reference_blur(std::vector<uint8_t> p, int32_t w, int32_t h, int32_t r) {
  static const uint16_t mul[] = {512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512, 454};
  static const uint8_t shr[] = {9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17, 17};
  auto pass = [&](bool rows) {
    const std::vector<uint8_t> q = p;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        uint32_t sum = 0;
        for (int32_t k = -r; k <= r; ++k) {
          const int32_t xx = rows ? std::clamp(x + k, 0, w - 1) : x;
          const int32_t yy = rows ? y : std::clamp(y + k, 0, h - 1);
          sum += uint32_t(r + 1 - std::abs(k)) * q[size_t(yy) * size_t(w) + size_t(xx)];
        }
        p[size_t(y) * size_t(w) + size_t(x)] = uint8_t((sum * mul[r]) >> shr[r]);
      }
    }
  };
  pass(true);
  pass(false);
  return p;
}

TEST(Shadow, BlurIsTheStackBlur) {
  // Random masks of a few shapes, the radius below, equal to and above their sizes.
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {5, 7}, {23, 17}, {40, 3}};
  for (const auto& [w, h] : sizes) {
    for (int32_t r : {1, 2, 3, 6, 16}) {
      std::vector<uint8_t> pixels(size_t(w) * size_t(h));
      for (uint8_t& v : pixels) v = (next() & 3) == 0 ? 0 : uint8_t(next());
      cShadowMask mask;
      ASSERT_TRUE(mask.Resize(w, h));
      std::copy(pixels.begin(), pixels.end(), mask.Pixels());
      mask.Blur(r);
      const std::vector<uint8_t> expected = reference_blur(pixels, w, h, r);
      for (size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(mask.Pixels()[i], expected[i]) << w << "x" << h << " radius " << r << " at " << i;
      }
    }
  }
  // Radius 0 changes nothing; one above 254 blurs as 254 (a uniform mask stays uniform).
  cShadowMask mask;
  ASSERT_TRUE(mask.Resize(3, 3));
  mask.Pixels()[4] = 200;
  mask.Blur(0);
  EXPECT_EQ(mask.Pixels()[4], 200);
  EXPECT_EQ(mask.Pixels()[0], 0);
  ASSERT_TRUE(mask.Resize(600, 2));
  std::fill(mask.Pixels(), mask.Pixels() + 1200, uint8_t(255));
  mask.Blur(1000);
  EXPECT_GE(mask.Pixels()[300], 254);
}

// The mask of a filled rectangle (device pixels) in the mask placed at box.
void fill_mask(cShadowMask& mask, const rRectI& box, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int32_t y = std::max(y1, box.y1); y < std::min(y2, box.y2); ++y) {
    for (int32_t x = std::max(x1, box.x1); x < std::min(x2, box.x2); ++x) {
      mask.Pixels()[size_t(y - box.y1) * size_t(mask.Pitch()) + size_t(x - box.x1)] = 255;
    }
  }
}

struct rTarget {
  rTarget(int32_t width, int32_t height)
      : bitmap(zef_test::bitmap_of(width, height, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFFFFFFu; })) {
    EXPECT_TRUE(surface.Bind(bitmap.get(), true));
  }
  cPixelAccess& Pixels() { return *surface.Accessor(ACCESSOR_PLAIN); }
  rRGBA At(int32_t x, int32_t y) { return pixel_at(*bitmap, x, y); }
  zef_test::BitmapPtr bitmap;
  cSurfaceBitmap surface;
};

TEST(Shadow, AMaskCutToTheTargetBlursTheTargetAlike) {
  // A shape reaching far beyond a 120 x 80 target, blurred with radius 9: the mask cut to
  // the target widened by 9 gives exactly the pixels of the whole mask.
  const rRectI target = rect_i(0, 0, 120, 80);
  const rRectD parts = rect_d(-300, 30, 500, 400);
  const int32_t blur = 9;
  const rPaintColor grey = paint_color(0, 0, 0, 255);

  rTarget whole(120, 80), cut(120, 80);
  cShadowMask mask;
  // The whole mask, without the cut.
  rRectI full{};
  full.x1 = int32_t(std::floor(parts.x1 - blur)), full.y1 = int32_t(std::floor(parts.y1 - blur));
  full.x2 = int32_t(std::ceil(parts.x2 + blur)), full.y2 = int32_t(std::ceil(parts.y2 + blur));
  ASSERT_TRUE(mask.Resize(full.x2 - full.x1, full.y2 - full.y1));
  fill_mask(mask, full, -300, 30, 500, 400);
  mask.Blur(blur);
  mask.BlendColor(whole.Pixels(), target, full.x1, full.y1, grey);

  rRectI box{};
  ASSERT_TRUE(shadow_mask_box(parts, blur, blur, target, box));
  EXPECT_EQ(box.x2 - box.x1, 138);
  EXPECT_EQ(box.y2 - box.y1, 68);  // 21 .. 80 + 9
  ASSERT_TRUE(mask.Resize(box.x2 - box.x1, box.y2 - box.y1));
  fill_mask(mask, box, -300, 30, 500, 400);
  mask.Blur(blur);
  mask.BlendColor(cut.Pixels(), target, box.x1, box.y1, grey);

  int32_t shaded = 0;
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 120; ++x) {
      const rRGBA a = whole.At(x, y), b = cut.At(x, y);
      ASSERT_EQ(a.r, b.r) << x << "," << y;
      if (a.r != 255) ++shaded;
    }
  }
  EXPECT_GT(shaded, 120 * 40);
  // The edge is soft: above the shape the shadow fades in over the blur radius.
  EXPECT_EQ(whole.At(60, 20).r, 255);
  EXPECT_GT(whole.At(60, 28).r, 100);
  EXPECT_LT(whole.At(60, 28).r, 255);
  EXPECT_LE(whole.At(60, 45).r, 1);
}

TEST(Shadow, BlendsAColourOrATableEntryByMaskValue) {
  cShadowMask mask;
  ASSERT_TRUE(mask.Resize(4, 2));
  const uint8_t values[8] = {0, 64, 128, 255, 255, 255, 255, 255};
  std::copy(values, values + 8, mask.Pixels());

  // Placed at (-1, 3) on a 10 x 5 target, clipped to x < 2: columns 1 and 2 of the mask
  // land on pixels 0 and 1 of row 3; row 4 likewise; nothing else changes.
  {
    rTarget target(10, 5);
    mask.BlendColor(target.Pixels(), rect_i(0, 0, 2, 5), -1, 3, paint_color(0, 0, 255, 255));
    EXPECT_NEAR(target.At(0, 3).r, 255 - 64, 1);
    EXPECT_NEAR(target.At(1, 3).r, 127, 1);
    EXPECT_EQ(target.At(1, 3).b, 255);
    EXPECT_EQ(target.At(0, 4).r, 0);
    EXPECT_EQ(target.At(2, 3).r, 255);  // clipped
    EXPECT_EQ(target.At(2, 4).r, 255);
    EXPECT_EQ(target.At(0, 2).r, 255);
  }
  // A table: entry 0 is transparent, so mask 0 leaves the pixel.
  {
    rPaintColor table[256];
    for (int i = 0; i < 256; ++i) table[i] = paint_color(uint8_t(i), 0, 0, uint8_t(i < 64 ? 4 * i : 255));
    rTarget target(10, 5);
    mask.BlendTable(target.Pixels(), rect_i(0, 0, 10, 5), 2, 1, table);
    EXPECT_EQ(target.At(2, 1).r, 255);
    EXPECT_EQ(target.At(2, 1).g, 255);
    EXPECT_EQ(target.At(5, 1).r, 255);  // entry 255: opaque (255, 0, 0)
    EXPECT_EQ(target.At(5, 1).g, 0);
    EXPECT_EQ(target.At(4, 1).r, 128);  // entry 128: opaque (128, 0, 0)
    EXPECT_EQ(target.At(4, 1).g, 0);
    EXPECT_EQ(target.At(3, 1).g, 0);  // entry 64: alpha 255
    EXPECT_EQ(target.At(3, 1).r, 64);
    EXPECT_EQ(target.At(6, 1).r, 255);  // beyond the mask
    EXPECT_EQ(target.At(6, 1).g, 255);
  }
}

// Runs of mask values of every length (the blend passes runs of 0 eight bytes at a time):
// each pixel ends as blending its own value alone makes it.
TEST(Shadow, BlendsEveryRunOfAMask) {
  constexpr int32_t cnW = 61, cnH = 3;
  cShadowMask mask;
  ASSERT_TRUE(mask.Resize(cnW, cnH));
  std::mt19937 random(29);
  for (int32_t i = 0; i < cnW * cnH;) {
    const bool zero = random() % 2 == 0;
    for (int32_t n = 1 + int32_t(random() % 19); n > 0 && i < cnW * cnH; --n, ++i)
      mask.Pixels()[i] = zero ? 0 : uint8_t(1 + random() % 255);
  }
  const rPaintColor colour = paint_color(30, 60, 200, 180);
  rTarget ours(cnW + 4, cnH + 2), alone(cnW + 4, cnH + 2);
  mask.BlendColor(ours.Pixels(), rect_i(0, 0, cnW + 4, cnH + 2), 2, 1, colour);
  const agg::rgba8 c(colour.r, colour.g, colour.b, colour.a);
  for (int32_t y = 0; y < cnH; ++y) {
    for (int32_t x = 0; x < cnW; ++x) {
      const uint8_t cover = mask.Pixels()[y * cnW + x];
      if (cover) alone.Pixels().blend_solid_hspan(x + 2, y + 1, 1, c, &cover);
    }
  }
  EXPECT_EQ(std::memcmp(ours.bitmap->Data(), alone.bitmap->Data(), size_t(ours.bitmap->DataSize())), 0);
}

// Kept masks come back byte for byte under their whole key only, and the least recently used
// go first once the count bound is passed.
TEST(Shadow, KeptMasksByWholeKey) {
  cShadowMaskCache cache;
  cShadowMask mask;
  ASSERT_TRUE(mask.Resize(3, 2));
  for (int i = 0; i < 6; ++i) mask.Pixels()[i] = uint8_t(10 + i);
  const std::vector<double> key{3, 2, 6, 1.5, -0.25};
  cache.Store(key, mask);
  const cShadowMask* out = cache.Find(key);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->Width(), 3);
  ASSERT_EQ(out->Height(), 2);
  EXPECT_TRUE(std::equal(out->Pixels(), out->Pixels() + 6, mask.Pixels()));
  // A key that only begins like it, or differs in one value, finds nothing.
  EXPECT_EQ(cache.Find({3, 2, 6, 1.5}), nullptr);
  EXPECT_EQ(cache.Find({3, 2, 6, 1.5, -0.5}), nullptr);
  EXPECT_EQ(cache.Find({3, 2, 6, 1.5, -0.25, 0}), nullptr);

  // Past the bound the oldest untouched masks go, the one just found stays.
  for (size_t i = 0; i < cShadowMaskCache::cnMaxEntries; ++i) {
    if (i == 10) ASSERT_NE(cache.Find(key), nullptr);
    cache.Store({double(i)}, mask);
  }
  EXPECT_EQ(cache.Count(), cShadowMaskCache::cnMaxEntries);
  EXPECT_NE(cache.Find(key), nullptr);
  EXPECT_EQ(cache.Find({0.0}), nullptr);
  EXPECT_NE(cache.Find({double(cShadowMaskCache::cnMaxEntries - 1)}), nullptr);
  // Masks and keys: the five values of the first key, one of each other.
  EXPECT_EQ(cache.Bytes(),
            cShadowMaskCache::cnMaxEntries * 6 + (cShadowMaskCache::cnMaxEntries - 1 + 5) * sizeof(double));
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.Bytes(), 0u);
  EXPECT_EQ(cache.Find(key), nullptr);
}

// Chain reads are found by their whole key, bit for bit (0 and -0 differ; a value that is not
// a number finds itself), and all are dropped at the count bound rather than one pushed out.
TEST(Shadow, ChainReadsByWholeKeyBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> keys[] = {{2.0, 0.0}, {2.0, -0.0}, {2.0, nan}, {2.0, 0.0, 0.0}, {2.0}};
  cShadowChainReads reads;
  for (size_t i = 0; i < std::size(keys); ++i) {
    const double values[3] = {double(i), 1, 2};
    cShadowChainReads::rRead* read = reads.Store(keys[i], values, 3);
    ASSERT_NE(read, nullptr) << i;
    read->maskStamp = 10 + i;
  }
  EXPECT_EQ(reads.Count(), std::size(keys));
  for (size_t i = 0; i < std::size(keys); ++i) {
    const cShadowChainReads::rRead* read = reads.Find(keys[i]);
    ASSERT_NE(read, nullptr) << i;
    EXPECT_EQ(read->vertices, (std::vector<double>{double(i), 1, 2})) << i;
    EXPECT_EQ(read->maskStamp, 10 + i) << i;
  }
  EXPECT_EQ(reads.Find({3.0, 0.0}), nullptr);
  // Stored again: the new values, the mask forgotten.
  const double again[3] = {9, 9, 9};
  EXPECT_EQ(reads.Store(keys[0], again, 3)->maskStamp, 0u);
  EXPECT_EQ(reads.Find(keys[0])->vertices, (std::vector<double>{9, 9, 9}));

  // The count bound: the first read past it finds the others gone.
  reads.Clear();
  for (size_t i = 0; i < cShadowChainReads::cnMaxEntries; ++i) reads.Store({double(i)}, again, 3);
  EXPECT_EQ(reads.Count(), cShadowChainReads::cnMaxEntries);
  reads.Store({-1.0}, again, 3);
  EXPECT_EQ(reads.Count(), 1u);
  EXPECT_EQ(reads.Find({0.0}), nullptr);
  EXPECT_NE(reads.Find({-1.0}), nullptr);
}

// The cache against a plain model of its rule (a list searched from end to end, the least
// recently used found by its clock): a long run of stores and look-ups over keys that share
// their starts and lengths, masks from one pixel to past the byte bound, both bounds passed
// again and again. Each look-up, by key or by the stamp the entry was given, must find what
// the model finds, byte for byte, and the count and bytes must be the model's after every
// step.
TEST(Shadow, KeptMasksAsAPlainListKeepsThem) {
  struct rModelEntry {
    std::vector<double> key;
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    uint64_t used = 0;
    uint64_t stamp = 0;  // the cache's, given when the entry was made
  };
  struct rModel {
    std::vector<rModelEntry> entries;
    uint64_t clock = 0;
    static size_t Size(const rModelEntry& e) { return e.pixels.size() + e.key.size() * sizeof(double); }
    size_t Bytes() const {
      size_t n = 0;
      for (const rModelEntry& e : entries) n += Size(e);
      return n;
    }
    rModelEntry* Find(const std::vector<double>& key) {
      for (rModelEntry& e : entries) {
        if (e.key == key) return &e;
      }
      return nullptr;
    }
    rModelEntry* Stamped(uint64_t stamp) {
      for (rModelEntry& e : entries) {
        if (e.stamp == stamp) return &e;
      }
      return nullptr;
    }
    void Store(const std::vector<double>& key, const cShadowMask& mask) {
      const size_t pixels = size_t(mask.Width()) * size_t(mask.Height());
      if (pixels > cShadowMaskCache::cnMaxEntryBytes) return;
      rModelEntry* e = Find(key);
      if (!e) {
        const size_t bytes = pixels + key.size() * sizeof(double);
        while (!entries.empty() &&
               (entries.size() >= cShadowMaskCache::cnMaxEntries || Bytes() + bytes > cShadowMaskCache::cnMaxBytes)) {
          auto oldest = std::min_element(entries.begin(), entries.end(),
                                         [](const rModelEntry& a, const rModelEntry& b) { return a.used < b.used; });
          entries.erase(oldest);
        }
        e = &entries.emplace_back();
        e->key = key;
      }
      e->pixels.assign(mask.Pixels(), mask.Pixels() + pixels);
      e->width = mask.Width();
      e->height = mask.Height();
      e->used = ++clock;
    }
  };

  // Sizes from one pixel to one too many for a kept mask; most small, as glyphs' shadows are.
  const int32_t sides[][2] = {{1, 1}, {3, 2}, {17, 23}, {40, 9}, {1, 300}, {2048, 2048}, {2048, 2049}, {900, 1100}};
  uint64_t seed = 12345;
  auto next = [&seed](uint64_t bound) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % bound;
  };
  auto key_of = [](uint64_t n) {
    // Keys of one to three values past a shared start, so that many begin alike.
    std::vector<double> key{7, 7};
    for (uint64_t i = 0; i <= n % 3; ++i) key.push_back(double(n / 3) + 0.25 * double(i));
    return key;
  };

  cShadowMaskCache cache;
  rModel model;
  cShadowMask mask;
  // The last stamp given for each key, also once its entry is pushed out: a look-up by
  // stamp answers that entry while the list keeps it, and nothing after.
  std::map<std::vector<double>, uint64_t> stamps;
  const uint64_t keys = cShadowMaskCache::cnMaxEntries + cShadowMaskCache::cnMaxEntries / 2;
  for (int32_t step = 0; step < 30000; ++step) {
    const std::vector<double> key = key_of(next(keys));
    if (next(3) == 0) {
      // Small masks alone in the first half (the count bound), large ones among them after
      // (the byte bound).
      const uint64_t which = next(64);
      const int32_t* side = sides[which < 60 || step < 15000 ? which % 5 : 5 + which % 3];
      ASSERT_TRUE(mask.Resize(side[0], side[1]));
      mask.Pixels()[0] = uint8_t(step);
      mask.Pixels()[size_t(side[0]) * size_t(side[1]) - 1] = uint8_t(step >> 8);
      uint64_t stamp = 1;
      cache.Store(key, mask, &stamp);
      model.Store(key, mask);
      if (size_t(side[0]) * size_t(side[1]) > cShadowMaskCache::cnMaxEntryBytes) {
        ASSERT_EQ(stamp, 0u) << "step " << step;
      } else {
        rModelEntry* e = model.Find(key);
        if (e->stamp == 0) e->stamp = stamp;
        ASSERT_NE(stamp, 0u) << "step " << step;
        ASSERT_EQ(stamp, e->stamp) << "step " << step;
        stamps[key] = stamp;
      }
    } else {
      const auto stamped = stamps.find(key);
      const bool by_stamp = stamped != stamps.end() && next(2) == 0;
      uint64_t stamp = 0;
      const cShadowMask* found = by_stamp ? cache.FindStamped(stamped->second) : cache.Find(key, &stamp);
      rModelEntry* expected = by_stamp ? model.Stamped(stamped->second) : model.Find(key);
      ASSERT_EQ(found != nullptr, expected != nullptr) << "step " << step;
      if (expected && !by_stamp) ASSERT_EQ(stamp, expected->stamp) << "step " << step;
      if (expected) {
        expected->used = ++model.clock;
        ASSERT_EQ(found->Width(), expected->width) << "step " << step;
        ASSERT_EQ(found->Height(), expected->height) << "step " << step;
        ASSERT_TRUE(std::equal(expected->pixels.begin(), expected->pixels.end(), found->Pixels())) << "step " << step;
      }
    }
    ASSERT_EQ(cache.Count(), model.entries.size()) << "step " << step;
    ASSERT_EQ(cache.Bytes(), model.Bytes()) << "step " << step;
  }
}

}  // namespace
