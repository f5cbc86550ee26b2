#include "controls/scenes/qln_bitmap.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/controls/qln_test_scenes.h"

using qln_test::compose_rule;
using qln_test::pixel_at;

namespace {

// A platform bitmap with every pixel the framework colour.
tPlatformBitmap filled(uint8_t format, int32_t width, int32_t height, uint32_t color) {
  tPlatformBitmap bitmap = platform_bitmap_create(format, width, height);
  bitmap_fill(bitmap.get(), color);
  return bitmap;
}

// Both kinds of steps: those that run here (AVX2 where the processor has it) and SSE2's.
constexpr std::pair<eComposeSteps, const char*> cnStepKinds[] = {{eComposeSteps::widest, "widest steps"},
                                                                 {eComposeSteps::sse2, "SSE2 steps"}};

}  // namespace

TEST(PlatformBitmap, CreatesOnlyPlatformFormatsOfAPositiveSize) {
  struct rCase {
    const char* name;
    uint8_t format;
    int32_t width, height;
    bool made;
  };
  const rCase cases[] = {
      {"px32BGRA", px32BGRA, 3, 2, true}, {"px24BGR", px24BGR, 3, 2, true}, {"px32RGBA", px32RGBA, 3, 2, false},
      {"px24RGB", px24RGB, 3, 2, false},  {"0 wide", px32BGRA, 0, 2, false}, {"-1 high", px32BGRA, 3, -1, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPlatformBitmap bitmap = platform_bitmap_create(c.format, c.width, c.height);
    ASSERT_EQ(bitmap != nullptr, c.made);
    if (!bitmap) continue;
    EXPECT_TRUE(platform_bitmap_usable(bitmap.get()));
    for (int64_t i = 0; i < bitmap->DataSize(); ++i) ASSERT_EQ(bitmap->Data()[i], 0);
  }
  tPlatformBitmap bitmap = filled(px32BGRA, 2, 2, 0xFFFFFFFFu);
  EXPECT_TRUE(platform_bitmap_set_size(bitmap.get(), 2, 2));
  EXPECT_EQ(pixel_at(bitmap.get(), 1, 1), 0xFFFFFFFFu) << "same size keeps the pixels";
  EXPECT_TRUE(platform_bitmap_set_size(bitmap.get(), 5, 1));
  EXPECT_EQ(bitmap->Width(), 5);
  EXPECT_EQ(pixel_at(bitmap.get(), 4, 0), 0u);
  EXPECT_FALSE(platform_bitmap_set_size(bitmap.get(), 0, 1));
  EXPECT_FALSE(platform_bitmap_usable(bitmap.get()));
}

TEST(PlatformColor, ConversionsBetweenPlatformAndFrameworkColours) {
  struct rCase {
    const char* name;
    uint32_t platform;
    uint32_t framework;
  };
  const rCase from[] = {
      {"red in the low byte", 0x000000FFu, 0xFFFF0000u},
      {"blue in the third byte", 0x00FF0000u, 0xFF0000FFu},
      {"mixed", 0x00302010u, 0xFF102030u},
      {"bits above blue are ignored", 0x1F302010u, 0xFF102030u},
  };
  for (const rCase& c : from) EXPECT_EQ(color_from_tcolor(c.platform), c.framework) << c.name;
  const rCase to[] = {
      {"alpha 128 is dropped", 0x00302010u, 0x80102030u},
      {"opaque white", 0x00FFFFFFu, 0xFFFFFFFFu},
      {"none", 0, 0},
  };
  for (const rCase& c : to) EXPECT_EQ(color_to_tcolor(c.framework), c.platform) << c.name;
}

TEST(PlatformColor, SystemColoursResolveThroughThePalette) {
  const QPalette palette = QGuiApplication::palette();
  const uint32_t face = 0xFF000000u | (palette.color(QPalette::Active, QPalette::Button).rgb() & 0xFFFFFFu);
  const uint32_t window = 0xFF000000u | (palette.color(QPalette::Active, QPalette::Base).rgb() & 0xFFFFFFu);
  EXPECT_EQ(color_from_tcolor(0x8000000Fu), face) << "button face";
  EXPECT_EQ(color_from_tcolor(0x80000005u), window) << "window";
  EXPECT_EQ(color_from_tcolor(0x800000FFu), 0xFF000000u) << "no such index";
  // Render threads get what the UI thread read.
  uint32_t seen = 0;
  std::thread other([&] { seen = color_from_tcolor(0x8000000Fu); });
  other.join();
  EXPECT_EQ(seen, face);
}

TEST(PlatformBitmap, FillSetsEveryPixel) {
  tPlatformBitmap wide = filled(px32BGRA, 3, 2, 0x80102030u);
  tPlatformBitmap narrow = filled(px24BGR, 3, 2, 0x80102030u);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      EXPECT_EQ(pixel_at(wide.get(), x, y), 0x80102030u);
      EXPECT_EQ(pixel_at(narrow.get(), x, y), 0xFF102030u);
    }
  }
  EXPECT_EQ(wide->Data()[0], 0x30) << "blue first in memory";
  cBitmap other(2, 2, bmf_32RGBA);
  ASSERT_TRUE(other.Allocate(2, 2));
  bitmap_fill(&other, 0xFFFFFFFFu);
  EXPECT_EQ(other.Data()[0], 0) << "not a platform format";
  bitmap_fill(nullptr, 0);
}

TEST(BitmapCompose, PixelRules) {
  struct rCase {
    const char* name;
    uint8_t target_format;
    uint32_t target;
    uint8_t source_format;
    uint32_t source;  // as stored: pre-multiplied channels
    uint32_t expected;
  };
  const rCase cases[] = {
      {"alpha 0 leaves the target", px32BGRA, 0x40506070u, px32BGRA, 0x00000000u, 0x40506070u},
      {"alpha 255 replaces and is opaque", px32BGRA, 0x40506070u, px32BGRA, 0xFF112233u, 0xFF112233u},
      {"alpha 255 over 24 bits", px24BGR, 0xFF506070u, px32BGRA, 0xFF112233u, 0xFF112233u},
      // k = 128: (128 x 0x50) shr 8 + 0x20 = 0x48, 0x30 + 0x10, 0x38 + 8; alpha 255 - ((255 - 0x40) x 128 shr 8) = 0xA0
      {"alpha 128 blends pre-multiplied", px32BGRA, 0x40506070u, px32BGRA, 0x80201008u, 0xA0484040u},
      {"alpha 128 over 24 bits", px24BGR, 0xFF506070u, px32BGRA, 0x80201008u, 0xFF484040u},
      {"24-bit source is copied", px32BGRA, 0x40506070u, px24BGR, 0xFF112233u, 0xFF112233u},
      {"24 onto 24", px24BGR, 0xFF506070u, px24BGR, 0xFF112233u, 0xFF112233u},
      {"channels above alpha saturate", px32BGRA, 0xFFFFFFFFu, px32BGRA, 0x10FF0000u, 0xFFFFEFEFu},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPlatformBitmap target = filled(c.target_format, 2, 2, c.target);
    tPlatformBitmap source = filled(c.source_format, 2, 2, c.source);
    ASSERT_TRUE(bitmap_compose(target.get(), 0, 0, source.get(), 0, 0));
    EXPECT_EQ(pixel_at(target.get(), 1, 1), c.expected);
  }
}

// Rows as the canvas's layers have them (opaque runs, empty runs, antialiased edges, a colour
// without alpha), at every width up to a few blocks and every start within one, against the
// rule pixel by pixel: a block copied or skipped whole must be what the pixels alone give.
TEST(BitmapCompose, RunsOfOpaqueEmptyAndMixedPixelsComposeAsEachPixelAlone) {
  // The source's pixels by kind: a layer's runs are several blocks long, its edges short.
  const uint32_t kinds[] = {0xFF102030u, 0x00000000u, 0x80402010u, 0x00000001u, 0xFE7F7F7Fu, 0x10FF0000u};
  const int32_t runs[] = {1, 3, 8, 9, 17};
  for (int32_t width = 1; width <= 40; ++width) {
    for (int32_t start = 0; start < 8; ++start) {
      for (const auto& [steps, steps_name] : cnStepKinds) {
        SCOPED_TRACE("width " + std::to_string(width) + ", start " + std::to_string(start) + ", " + steps_name);
        tPlatformBitmap target = platform_bitmap_create(px32BGRA, start + width, 1);
        tPlatformBitmap source = platform_bitmap_create(px32BGRA, width, 1);
        auto* t = reinterpret_cast<uint32_t*>(target->Data());
        auto* s = reinterpret_cast<uint32_t*>(source->Data());
        std::vector<uint32_t> expected(size_t(start + width));
        for (int32_t x = 0; x < start + width; ++x)
          expected[size_t(x)] = t[x] = 0x40506070u + uint32_t(x) * 0x01030507u;
        for (int32_t x = 0, run = 0; x < width; ++run) {
          const uint32_t kind = kinds[size_t(run + width) % std::size(kinds)];
          for (int32_t i = 0; i < runs[size_t(run) % std::size(runs)] && x < width; ++i, ++x) s[x] = kind;
        }
        for (int32_t x = 0; x < width; ++x)
          expected[size_t(start + x)] = compose_rule(expected[size_t(start + x)], s[x]);
        ASSERT_TRUE(bitmap_compose(target.get(), 0, 0, source.get(), start, 0, steps));
        EXPECT_EQ(std::vector<uint32_t>(t, t + start + width), expected);
      }
    }
  }
}

// A row's ends all 0 are passed over before the blocks: rows of a text's layer, empty but for
// a few pixels anywhere (either end, the edges of the scans' steps and of the blocks), with
// one byte set or a glyph's edge, against the rule pixel by pixel.
TEST(BitmapCompose, RowsEmptyButForAFewPixelsComposeAsEachPixelAlone) {
  struct rCase {
    const char* name;
    int32_t width;
    std::vector<std::pair<int32_t, uint32_t>> marks;  // x, the source pixel
  };
  const rCase cases[] = {
      {"all 0", 150, {}},
      {"first pixel", 150, {{0, 0x80402010u}}},
      {"last pixel", 150, {{149, 0x80402010u}}},
      {"alpha alone", 150, {{70, 0x01000000u}}},
      {"blue alone", 150, {{71, 0x00000001u}}},
      {"red alone past the last step of sixteen", 150, {{148, 0x00010000u}}},
      {"at the steps' edges", 150, {{15, 0xFF102030u}, {16, 0x40101010u}, {63, 0x20000000u}, {64, 0x10FF0000u}}},
      {"a glyph's edge", 150, {{40, 0x30202020u}, {41, 0xC0909090u}, {42, 0xFF000000u}, {43, 0x60303030u}}},
      {"far from each other", 150, {{3, 0x80402010u}, {140, 0x80402010u}}},
      {"first pixel past a step of 128 bytes", 150, {{32, 0x80402010u}}},
      {"red alone before the row's last step of 128 bytes", 150, {{10, 0x80402010u}, {117, 0x00010000u}}},
      {"black shades without colour over blocks",
       150,
       {{30, 0x80000000u}, {32, 0x01000000u}, {35, 0xFF000000u}, {37, 0x40000000u}, {40, 0xC0000000u}, {45, 0x80000000u}}},
      {"opaque beside empty in a block", 150, {{50, 0xFF102030u}, {51, 0xFF102030u}, {57, 0xFF405060u}}},
      {"one pixel wide", 1, {{0, 0x80402010u}}},
      {"one pixel wide, 0", 1, {}},
      {"shorter than a step", 5, {{4, 0x80402010u}}},
      {"long", 2000, {{999, 0x80402010u}, {1500, 0xFF405060u}}},
  };
  for (const rCase& c : cases) {
    for (const auto& [steps, steps_name] : cnStepKinds) {
      SCOPED_TRACE(std::string(c.name) + ", " + steps_name);
      tPlatformBitmap target = platform_bitmap_create(px32BGRA, c.width, 1);
      tPlatformBitmap source = platform_bitmap_create(px32BGRA, c.width, 1);
      auto* t = reinterpret_cast<uint32_t*>(target->Data());
      auto* s = reinterpret_cast<uint32_t*>(source->Data());
      std::vector<uint32_t> expected(size_t(c.width));
      for (int32_t x = 0; x < c.width; ++x) t[x] = 0x40506070u + uint32_t(x) * 0x01030507u;
      for (const auto& [x, pixel] : c.marks) s[x] = pixel;
      for (int32_t x = 0; x < c.width; ++x) expected[size_t(x)] = compose_rule(t[x], s[x]);
      ASSERT_TRUE(bitmap_compose(target.get(), 0, 0, source.get(), 0, 0, steps));
      EXPECT_EQ(std::vector<uint32_t>(t, t + c.width), expected);
    }
  }
}

// Mixed blocks are blended several pixels at once: every source alpha with every value of a
// source channel over every value of a target channel and of the target's alpha, against the
// rule. Alphas differ within each block, so every pixel goes through the blend, the opaque
// and empty ones included; channels above their alpha (which saturate) are among them.
TEST(BitmapCompose, EveryAlphaOverEveryTargetValueBlendsAsTheRule) {
  constexpr int32_t cnSide = 256;
  tPlatformBitmap target = platform_bitmap_create(px32BGRA, cnSide, cnSide);
  tPlatformBitmap source = platform_bitmap_create(px32BGRA, cnSide, cnSide);
  std::vector<uint32_t> before(size_t(cnSide) * cnSide);
  for (uint32_t turn = 0; turn < 512; ++turn) {
    // Every other turn with SSE2's steps.
    const auto& [steps, steps_name] = cnStepKinds[turn & 1];
    for (uint32_t y = 0; y < cnSide; ++y) {
      auto* t = reinterpret_cast<uint32_t*>(target->ScanLine(int32_t(y)));
      auto* s = reinterpret_cast<uint32_t*>(source->ScanLine(int32_t(y)));
      for (uint32_t x = 0; x < cnSide; ++x) {
        // The source's channel x under alpha turn + x; the target's channels and alpha y.
        const uint32_t alpha = (turn / 2 + x) & 255, value = (x + y * 7) & 255;
        s[x] = alpha << 24 | (value ^ 0xA5u) << 16 | (255 - value) << 8 | x;
        t[x] = (y * 3 & 255) << 24 | (y ^ 0x5Au) << 16 | (255 - y) << 8 | y;
        if (turn / 2 % 5 == 0) t[x] = (t[x] & 0x00FFFFFFu) | ((turn / 2 + y) & 255) << 24;
        before[size_t(y) * cnSide + x] = t[x];
      }
    }
    ASSERT_TRUE(bitmap_compose(target.get(), 0, 0, source.get(), 0, 0, steps));
    for (uint32_t y = 0; y < cnSide; ++y) {
      const auto* t = reinterpret_cast<const uint32_t*>(target->ScanLine(int32_t(y)));
      const auto* s = reinterpret_cast<const uint32_t*>(source->ScanLine(int32_t(y)));
      for (uint32_t x = 0; x < cnSide; ++x)
        ASSERT_EQ(t[x], compose_rule(before[size_t(y) * cnSide + x], s[x]))
            << steps_name << ", turn " << turn / 2 << ", at " << x << ", " << y << std::hex << ": "
            << before[size_t(y) * cnSide + x] << " under " << s[x];
    }
  }
}

// Blocks neither all opaque nor all 0 are composed several pixels at once: every source
// alpha, with channels of 0, at the alpha, below it and above it (not truly pre-multiplied,
// which saturates), and a pixel all 0 or opaque among them, over targets of every kind of
// alpha and channel (0, 255, between), against the rule pixel by pixel.
TEST(BitmapCompose, MixedBlocksComposeEveryAlphaAsEachPixelAlone) {
  const uint32_t targets[] = {0x00000000u, 0xFFFFFFFFu, 0xFFDCDCDCu, 0x80402010u, 0x00FF00FFu, 0x7F01FE80u};
  std::vector<uint32_t> sources;
  for (uint32_t alpha = 0; alpha < 256; ++alpha) {
    const uint32_t half = alpha / 2, above = std::min<uint32_t>(255, alpha + 40);
    for (uint32_t channels : {0u, alpha | alpha << 8 | alpha << 16, half | alpha << 8 | 0u << 16,
                              above | half << 8 | 255u << 16})
      sources.push_back(alpha << 24 | channels);
  }
  // A pixel all 0 and an opaque one every seventh, so that blocks mix them with the rest.
  for (size_t i = 0; i < sources.size(); i += 7) sources[i] = i % 2 ? 0xFF123456u : 0;
  const int32_t width = int32_t(sources.size());
  for (const auto& [steps, steps_name] : cnStepKinds)
    for (uint32_t target_pixel : targets) {
      SCOPED_TRACE(testing::Message() << steps_name << ", target " << std::hex << target_pixel);
      tPlatformBitmap target = filled(px32BGRA, width, 1, 0);
      tPlatformBitmap source = platform_bitmap_create(px32BGRA, width, 1);
      auto* t = reinterpret_cast<uint32_t*>(target->Data());
      std::copy(sources.begin(), sources.end(), reinterpret_cast<uint32_t*>(source->Data()));
      // The target's pixels vary along the row too, so that each lane meets other values.
      for (int32_t x = 0; x < width; ++x) t[x] = x % 3 ? target_pixel : target_pixel ^ 0x5A3C1E00u;
      std::vector<uint32_t> expected(t, t + width);
      for (int32_t x = 0; x < width; ++x)
        expected[size_t(x)] = compose_rule(expected[size_t(x)], sources[size_t(x)]);
      ASSERT_TRUE(bitmap_compose(target.get(), 0, 0, source.get(), 0, 0, steps));
      for (int32_t x = 0; x < width; ++x)
        ASSERT_EQ(t[x], expected[size_t(x)]) << "pixel " << x << ", source " << std::hex << sources[size_t(x)];
    }
}

TEST(BitmapCompose, PlacementIsCutToBothBitmaps) {
  struct rCase {
    const char* name;
    int32_t scroll_x, scroll_y, layer_x, layer_y;
    bool drawn;
    int32_t x1, y1, x2, y2;  // the target's changed rectangle, x2 and y2 exclusive
  };
  const rCase cases[] = {
      {"inside", 0, 0, 2, 1, true, 2, 1, 5, 3},
      {"scrolled", 3, 2, 5, 3, true, 2, 1, 5, 3},
      {"over the top left", 0, 0, -1, -1, true, 0, 0, 2, 1},
      {"over the bottom right", 0, 0, 6, 4, true, 6, 4, 8, 5},
      {"beyond the right", 0, 0, 8, 0, false, 0, 0, 0, 0},
      {"beyond the bottom", 0, 0, 0, 5, false, 0, 0, 0, 0},
      {"left of it", 0, 0, -3, 0, false, 0, 0, 0, 0},
      {"scrolled away", 100, 0, 0, 0, false, 0, 0, 0, 0},
      {"far out", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, false, 0, 0, 0, 0},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPlatformBitmap target = filled(px32BGRA, 8, 5, 0xFF000000u);
    tPlatformBitmap source = filled(px32BGRA, 3, 2, 0xFFFFFFFFu);
    EXPECT_EQ(bitmap_compose(target.get(), c.scroll_x, c.scroll_y, source.get(), c.layer_x, c.layer_y), c.drawn);
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        const bool inside = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
        ASSERT_EQ(pixel_at(target.get(), x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << ", " << y;
      }
    }
  }
  tPlatformBitmap target = filled(px32BGRA, 2, 2, 0);
  cBitmap other(2, 2, bmf_32RGBA);
  ASSERT_TRUE(other.Allocate(2, 2));
  EXPECT_FALSE(bitmap_compose(target.get(), 0, 0, &other, 0, 0)) << "not a platform format";
  EXPECT_FALSE(bitmap_compose(target.get(), 0, 0, nullptr, 0, 0));
}

// A composition cut to a box changes the pixels a whole one changes inside the box and none
// outside it, wherever the box and the layer lie.
TEST(BitmapCompose, InABoxAsTheWholeOneThere) {
  const rPixelBox boxes[] = {{0, 0, 8, 5}, {2, 1, 5, 4}, {-3, -3, 2, 2}, {6, 3, 20, 20}, {4, 0, 4, 5}, {0, 0, 0, 0}};
  const int32_t places[][2] = {{0, 0}, {3, 2}, {-1, -1}, {6, 4}};
  for (const rPixelBox& box : boxes) {
    for (const auto& place : places) {
      SCOPED_TRACE(std::to_string(box.x1) + "," + std::to_string(box.y1) + " to " + std::to_string(box.x2) + "," +
                   std::to_string(box.y2) + " at " + std::to_string(place[0]) + "," + std::to_string(place[1]));
      tPlatformBitmap whole = filled(px32BGRA, 8, 5, 0xFF203040u);
      tPlatformBitmap cut = filled(px32BGRA, 8, 5, 0xFF203040u);
      tPlatformBitmap source = filled(px32BGRA, 4, 3, 0x80402010u);
      bitmap_compose(whole.get(), 0, 0, source.get(), place[0], place[1]);
      bitmap_compose_in(cut.get(), box, 0, 0, source.get(), place[0], place[1]);
      for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
          const bool inside = x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2;
          ASSERT_EQ(pixel_at(cut.get(), x, y), inside ? pixel_at(whole.get(), x, y) : 0xFF203040u) << x << ", " << y;
        }
      }
    }
  }
}

// The drawn box holds every pixel with a byte other than 0, in any byte of it, at either end
// of rows long enough for the sixteen-byte steps and at the picture's corners.
TEST(BitmapDrawnBox, HoldsEveryPixelThatIsNotAllZero) {
  struct rCase {
    const char* name;
    uint8_t format;
    int32_t width, height;
    std::vector<std::array<int32_t, 3>> marks;  // x, y, the byte of the pixel set
    rPixelBox expected;
  };
  const rCase cases[] = {
      {"all 0", px32BGRA, 70, 9, {}, {}},
      {"one pixel", px32BGRA, 70, 9, {{33, 4, 0}}, {33, 4, 34, 5}},
      {"alpha alone", px32BGRA, 70, 9, {{17, 2, 3}}, {17, 2, 18, 3}},
      {"the corners", px32BGRA, 70, 9, {{0, 0, 1}, {69, 8, 2}}, {0, 0, 70, 9}},
      {"a row's last pixel past the steps", px32BGRA, 67, 3, {{66, 1, 3}, {65, 2, 0}}, {65, 1, 67, 3}},
      {"two rows far apart", px32BGRA, 200, 40, {{150, 3, 0}, {20, 37, 2}}, {20, 3, 151, 38}},
      {"three-byte pixels", px24BGR, 50, 4, {{49, 0, 2}, {16, 3, 0}}, {16, 0, 50, 4}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPlatformBitmap bitmap = platform_bitmap_create(c.format, c.width, c.height);
    const int32_t bytes = c.format == px24BGR ? 3 : 4;
    for (const auto& [x, y, byte] : c.marks) bitmap->ScanLine(y)[x * bytes + byte] = 1;
    EXPECT_EQ(bitmap_drawn_box(bitmap.get()), c.expected);
    bitmap_clear_box(bitmap.get(), c.expected);
    EXPECT_EQ(bitmap_drawn_box(bitmap.get()), rPixelBox{}) << "cleared";
  }
  EXPECT_EQ(bitmap_drawn_box(nullptr), rPixelBox{});
}

TEST(BitmapCopyBox, CopiesTheBoxCutToBothAndOnlyBetweenOneFormat) {
  tPlatformBitmap target = filled(px32BGRA, 6, 4, 0xFF000000u);
  tPlatformBitmap source = filled(px32BGRA, 5, 5, 0xFFFFFFFFu);
  EXPECT_TRUE(bitmap_copy_box(target.get(), source.get(), {3, 2, 10, 10}));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(pixel_at(target.get(), x, y), x >= 3 && x < 5 && y >= 2 ? 0xFFFFFFFFu : 0xFF000000u) << x << ", " << y;
  tPlatformBitmap narrow = filled(px24BGR, 6, 4, 0xFFFFFFFFu);
  EXPECT_FALSE(bitmap_copy_box(target.get(), narrow.get(), {0, 0, 6, 4}));
  EXPECT_EQ(pixel_at(target.get(), 0, 0), 0xFF000000u);
}
