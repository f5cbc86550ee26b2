#include "capture/screen/com_x11_grab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "capture/screen/com_compositor_capture.h"
#include "framework/raster/zef_bitmaps.h"
#include "tests/support/zef_test_image.h"

namespace {

using tGdiBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// A 32-bit bitmap of one colour (0xAARRGGBB), or of alpha given by a picture of rows:
// '#' opaque, '.' transparent.
cBitmap* gdi_bitmap(int32_t width, int32_t height, uint32_t color, int32_t selector = bmf_32BGRA) {
  auto* bitmap = new cBitmap(width, height, selector);
  EXPECT_TRUE(bitmap->Allocate(width, height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      bitmap->SetPixel(x, y, color);
      bitmap->SetAlpha(x, y, uint8_t(color >> 24));
    }
  }
  return bitmap;
}

cBitmap* alpha_picture(const std::vector<std::string>& rows) {
  auto* bitmap = gdi_bitmap(int32_t(rows[0].size()), int32_t(rows.size()), 0xFF336699);
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) bitmap->SetAlpha(int32_t(x), int32_t(y), rows[y][x] == '#' ? 255 : 0);
  }
  return bitmap;
}

std::vector<std::string> alpha_rows(cBitmap* bitmap) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < bitmap->Width(); ++x) row += bitmap->GetAlpha(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// One pixel read over black and over white, and what the pair becomes: a window's own
// colour, straight, whatever the backdrop.
TEST(CaptureGdi, AlphaFromBackdropsByPixel) {
  struct rCase {
    const char* name;
    uint32_t black, white;  // 0xRRGGBB, opaque
    uint32_t color;         // 0xRRGGBB of the result
    uint8_t alpha;
  } const cases[] = {
      {"same over both stays opaque", 0x3366CC, 0x3366CC, 0x3366CC, 255},
      {"black over black, white over white: transparent", 0x000000, 0xFFFFFF, 0x000000, 0},
      {"a half black shadow stays black", 0x000000, 0x808080, 0x000000, 127},
      {"a grey shadow keeps its own grey", 0x202020, 0xA0A0A0, 0x404040, 127},
      {"half blue glass keeps its own blue", 0x000080, 0x7F7FFF, 0x0000FF, 128},
      {"grey 100 at half alpha comes back as 100", 0x323232, 0xB1B1B1, 0x646464, 128},
      {"orange at a quarter alpha: each channel divided and rounded", 0x402000, 0xFFDFBF, 0xFF8000, 64},
      {"a channel at full strength comes back as 255", 0x800000, 0xFF7F7F, 0xFF0000, 128},
      {"unequal differences stay as they are", 0x000000, 0x10FF20, 0x10FF20, 255},
      {"darker over white: alpha clamped to 255", 0x808080, 0x707070, 0x808080, 255},
  };
  for (const rCase& c : cases) {
    cBitmap* black = gdi_bitmap(2, 1, 0xFF000000 | c.black);
    cBitmap* white = gdi_bitmap(2, 1, 0xFF000000 | c.white);
    cBitmap* result = alpha_from_backdrops(black, white);
    ASSERT_NE(result, nullptr) << c.name;
    EXPECT_EQ(white, nullptr) << c.name << ": the reference is handed over";
    EXPECT_EQ(result->GetPixel(1, 0) & 0xFFFFFF, c.color) << c.name;
    EXPECT_EQ(result->GetAlpha(1, 0), c.alpha) << c.name;
    result->Release();
    black->Release();
  }
}

TEST(CaptureGdi, AlphaFromBackdropsRefusesMismatches) {
  struct rCase {
    const char* name;
    int32_t black_width, white_width;
    int32_t black_selector, white_selector;
  } const cases[] = {
      {"sizes differ", 3, 4, bmf_32BGRA, bmf_32BGRA},
      {"black is 24-bit", 3, 3, bmf_24BGR, bmf_32BGRA},
      {"white is 24-bit", 3, 3, bmf_32BGRA, bmf_24BGR},
  };
  for (const rCase& c : cases) {
    cBitmap* black = gdi_bitmap(c.black_width, 2, 0xFF000000, c.black_selector);
    cBitmap* white = gdi_bitmap(c.white_width, 2, 0xFFFFFFFF, c.white_selector);
    cBitmap* kept = white;
    EXPECT_EQ(alpha_from_backdrops(black, white), nullptr) << c.name;
    EXPECT_EQ(white, kept) << c.name << ": both stay the caller's";
    white->Release();
    black->Release();
  }
  cBitmap* none = nullptr;
  cBitmap* white = gdi_bitmap(1, 1, 0xFFFFFFFF);
  EXPECT_EQ(alpha_from_backdrops(none, white), nullptr);
  EXPECT_NE(white, nullptr);
  white->Release();
}

TEST(CaptureGdi, AlphaFromBackdropsInAnotherChannelOrder) {
  cBitmap* black = gdi_bitmap(1, 1, 0xFF000000, bmf_32RGBA);
  cBitmap* white = gdi_bitmap(1, 1, 0xFF404040, bmf_32RGBA);
  tGdiBitmap result(alpha_from_backdrops(black, white));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetAlpha(0, 0), 255 - 0x40);
  EXPECT_EQ(result->GetPixel(0, 0) & 0xFFFFFF, 0u);
  black->Release();
}

// Rows long enough for the pass that takes several pixels a step, with its tail, in the
// channel orders it serves and one it does not: every pixel must come out as the rule for
// one pair says, also where two differences share a byte but not a value (200 and -56).
TEST(CaptureGdi, AlphaFromBackdropsAlikeInEveryOrderAndWidth) {
  const auto black_of = [](int32_t x, int32_t y) {
    const uint32_t c = zef_test::noisy(x, y) & 0x7F7F7F;
    switch ((x + 3 * y) % 5) {
      case 2: return 0xFF006400u;                         // the trap's black
      case 4: return 0xFF000000u | ((c & 0x5F) + 0x20) * 0x010101u;  // grey
      default: return 0xFF000000u | c;
    }
  };
  const auto white_of = [&](int32_t x, int32_t y) {
    const uint32_t black = black_of(x, y);
    const uint32_t d = 1 + uint32_t(x * 7 + y) % 120;
    switch ((x + 3 * y) % 5) {
      case 0: return black;                                         // same over both
      case 1: return black + d * 0x010101u;                         // uniform rise, coloured
      case 2: return 0xFFC82CC8u;                                   // 200, -56, 200: not uniform
      case 3: return 0xFF000000u | (zef_test::noisy(y, x) & 0xFFFFFF);  // anything
      default: return x % 2 ? black + d * 0x010101u : black - 0x202020u;  // grey rise or fall
    }
  };
  // The rule of the header, one pair at a time: the black capture divided by the alpha,
  // rounded half up, at most 255.
  const auto expected = [](uint32_t black, uint32_t white) {
    const int32_t rb = int32_t(black >> 16 & 0xFF), gb = int32_t(black >> 8 & 0xFF), bb = int32_t(black & 0xFF);
    const int32_t rw = int32_t(white >> 16 & 0xFF), gw = int32_t(white >> 8 & 0xFF), bw = int32_t(white & 0xFF);
    const int32_t dr = rw - rb;
    if (dr != gw - gb || dr != bw - bb || dr == 0) return white;
    const int32_t a = std::clamp(255 - dr, 0, 255);
    const auto straight = [a](int32_t c) {
      return a == 0 ? 0u : uint32_t(std::min(255.0, std::floor(c * 255.0 / a + 0.5)));
    };
    return uint32_t(a) << 24 | straight(rb) << 16 | straight(gb) << 8 | straight(bb);
  };
  for (const eAlphaPath path : {eAlphaPath::best, eAlphaPath::sse2, eAlphaPath::plain}) {
    for (const int32_t selector : {bmf_32BGRA, bmf_32RGBA, bmf_32ARGB}) {
      for (const int32_t width : {1, 4, 7, 37}) {
        cBitmap* black = zef_test::bitmap_of(width, 6, selector, black_of).release();
        cBitmap* white = zef_test::bitmap_of(width, 6, selector, white_of).release();
        tGdiBitmap result(alpha_from_backdrops(black, white, path));
        ASSERT_TRUE(result);
        for (int32_t y = 0; y < 6; ++y) {
          for (int32_t x = 0; x < width; ++x) {
            const uint32_t want = expected(black_of(x, y), white_of(x, y));
            const uint32_t got = uint32_t(result->GetAlpha(x, y)) << 24 | (result->GetPixel(x, y) & 0xFFFFFF);
            ASSERT_EQ(got, want) << "path " << int(path) << ", selector " << selector << ", width " << width
                                 << ", pixel " << x << "," << y;
          }
        }
        black->Release();
      }
    }
  }
}

// The vector paths against the pixel-at-a-time one, byte for byte (alpha included): widths
// around each step and tail (eight, four and one pixels), one long row, the orders with alpha
// last (the vector paths) and first, and pairs of every kind, alone and in runs that fill
// whole steps (which the paths skip or take whole).
TEST(CaptureGdi, AlphaFromBackdropsPathsGiveTheSameBytes) {
  const auto hash = [](int32_t x, int32_t y) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
  };
  // The pair (black, white) of a kind, 0xAARRGGBB, varied by h.
  const auto pair_of = [&hash](uint32_t kind, uint32_t h) -> std::pair<uint32_t, uint32_t> {
    const uint32_t opaque = 0xFF000000u, alpha = (h >> 24) << 24, colour = h & 0xFFFFFF;
    const uint32_t low = colour & 0x7F7F7F, high = colour | 0x808080, grey = (h >> 8 & 0x7F) * 0x010101u;
    const uint32_t rise = (1 + (h >> 24) % 127) * 0x010101u;
    const uint32_t odd = 8 * (h % 3);  // the channel unlike the other two
    switch (kind) {
      case 0: return {opaque | colour, alpha | colour};                 // the same colours, another alpha
      case 1: return {alpha | low, opaque | (low + rise)};              // a rise
      case 2: return {opaque | grey, alpha | (grey + rise)};            // a grey rise
      case 3: return {alpha | high, opaque | (high - rise)};            // a fall
      case 4: return {opaque, 0xFFFFFFFFu};                             // black and white
      case 5: return {alpha | 100u << odd, opaque | (0xC8C8C8u & ~(0xFFu << odd)) | 44u << odd};  // 200, -56
      case 6: return {alpha | colour, alpha | (colour ^ 1u << (odd + h % 8))};  // one channel differs
      default: return {h, hash(int32_t(h), 7)};                        // anything
    }
  };
  constexpr uint32_t cnKinds = 8;
  // Row y holds runs of runs[y] pixels of one kind.
  constexpr int32_t runs[] = {1, 3, 8, 16};
  constexpr int32_t cnRows = std::size(runs);
  const auto pixel = [&](int32_t x, int32_t y, bool white) {
    const auto [b, w] = pair_of(uint32_t(x / runs[y] + y) % cnKinds, hash(x, y));
    return white ? w : b;
  };
  for (const int32_t selector : {bmf_32BGRA, bmf_32RGBA, bmf_32ARGB}) {
    for (const int32_t width : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 15, 16, 17, 24, 31, 33, 67, 1921}) {
      zef_test::BitmapPtr black = zef_test::bitmap_of(width, cnRows, selector, [&](int32_t x, int32_t y) {
        return pixel(x, y, false);
      });
      zef_test::BitmapPtr white = zef_test::bitmap_of(width, cnRows, selector, [&](int32_t x, int32_t y) {
        return pixel(x, y, true);
      });
      const auto pass = [&](eAlphaPath path) {
        cBitmap* black_capture = black.get();
        cBitmap* copy = white->Clone(width, cnRows, bm_auto, 0, 0, 0, 0);
        return tGdiBitmap(alpha_from_backdrops(black_capture, copy, path));
      };
      const tGdiBitmap plain = pass(eAlphaPath::plain);
      for (const eAlphaPath path : {eAlphaPath::best, eAlphaPath::sse2}) {
        EXPECT_TRUE(zef_test::same_pixels(plain.get(), pass(path).get()))
            << "path " << int(path) << ", selector " << selector << ", width " << width;
      }
    }
  }
}

// Every colour a window can show at every alpha (row a - 1 is alpha a; columns are the
// channel's value over black, the others a little less): the vector paths divide in floats
// and must round each to the byte the pixel-at-a-time rule gives.
TEST(CaptureGdi, AlphaFromBackdropsPathsRoundEveryColourAlike) {
  const auto pair_at = [](int32_t x, int32_t y, bool white) -> uint32_t {
    const int32_t a = y + 1, rise = 255 - a;
    const int32_t c = std::min(x, a), g = std::max(c - 1, 0), b = std::max(c - 3, 0);
    const uint32_t over_black = 0xFF000000u | uint32_t(c) << 16 | uint32_t(g) << 8 | uint32_t(b);
    return white ? over_black + uint32_t(rise) * 0x010101u : over_black;
  };
  zef_test::BitmapPtr black = zef_test::bitmap_of(256, 255, bmf_32BGRA, [&](int32_t x, int32_t y) {
    return pair_at(x, y, false);
  });
  zef_test::BitmapPtr white = zef_test::bitmap_of(256, 255, bmf_32BGRA, [&](int32_t x, int32_t y) {
    return pair_at(x, y, true);
  });
  const auto pass = [&](eAlphaPath path) {
    cBitmap* black_capture = black.get();
    cBitmap* copy = white->Clone(256, 255, bm_auto, 0, 0, 0, 0);
    return tGdiBitmap(alpha_from_backdrops(black_capture, copy, path));
  };
  const tGdiBitmap plain = pass(eAlphaPath::plain);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->GetPixel(128, 254) & 0xFFFFFF, 0x807F7Du) << "alpha 255: the colour as it is";
  EXPECT_EQ(plain->GetAlpha(1, 0), 1);
  EXPECT_EQ(plain->GetPixel(1, 0) & 0xFF0000, 0xFF0000u) << "1 at alpha 1 is full";
  for (const eAlphaPath path : {eAlphaPath::best, eAlphaPath::sse2})
    EXPECT_TRUE(zef_test::same_pixels(plain.get(), pass(path).get())) << "path " << int(path);
}

TEST(CaptureGdi, TrimTransparentBorders) {
  struct rCase {
    const char* name;
    std::vector<std::string> picture, trimmed;
  } const cases[] = {
      {"margins on every side", {".....", "..#..", ".###.", "....."}, {".#.", "###"}},
      {"ragged rows keep the widest run", {"#...", ".#..", "..#."}, {"#..", ".#.", "..#"}},
      {"a transparent row inside stays", {"##", "..", "##"}, {"##", "..", "##"}},
      {"nothing to trim", {"#.", ".#"}, {"#.", ".#"}},
      {"fully transparent is left untrimmed", {"...", "..."}, {"...", "..."}},
  };
  for (const rCase& c : cases) {
    cBitmap* bitmap = alpha_picture(c.picture);
    trim_transparent_borders(bitmap);
    ASSERT_NE(bitmap, nullptr) << c.name;
    EXPECT_EQ(alpha_rows(bitmap), c.trimmed) << c.name;
    EXPECT_EQ(bitmap->GetPixel(0, 0) & 0xFFFFFF, 0x336699u) << c.name << ": colours travel with the crop";
    bitmap->Release();
  }
  cBitmap* grey = gdi_bitmap(3, 3, 0xFF808080, bmf_24BGR);
  cBitmap* kept = grey;
  trim_transparent_borders(grey);
  EXPECT_EQ(grey, kept) << "24-bit bitmaps are left alone";
  grey->Release();
}

// Monitors as rectangles (left, top, width, height); the box's pixels that a monitor covers
// are opaque, counted from the box's corner.
TEST(CaptureGdi, MonitorAlphaAreas) {
  struct rProbe {
    int32_t x, y;  // in the box's bitmap
    uint8_t alpha;
  };
  struct rCase {
    const char* name;
    std::vector<rScreenRect> monitors;
    rRectI box;
    std::vector<rProbe> probes;
  } const cases[] = {
      {"L-shaped: the gap is transparent",
       {{0, 0, 100, 50}, {0, 50, 50, 50}},
       {.y1 = 0, .x1 = 0, .x2 = 100, .y2 = 100},
       {{10, 10, 255}, {99, 49, 255}, {49, 99, 255}, {50, 50, 0}, {99, 99, 0}}},
      {"a monitor left of the primary starts the box",
       {{0, 0, 100, 80}, {-60, 20, 60, 40}},
       {.y1 = 0, .x1 = -60, .x2 = 100, .y2 = 80},
       {{0, 20, 255}, {59, 59, 255}, {0, 19, 0}, {0, 60, 0}, {60, 0, 255}, {159, 79, 255}}},
      {"monitors away from the origin count from the box's corner",
       {{200, 100, 50, 50}, {250, 120, 50, 30}},
       {.y1 = 100, .x1 = 200, .x2 = 300, .y2 = 150},
       {{0, 0, 255}, {49, 49, 255}, {50, 0, 0}, {50, 19, 0}, {50, 20, 255}, {99, 49, 255}}},
  };
  for (const rCase& c : cases) {
    rMonitorLayout layout{.monitors = c.monitors, .screen_width = c.monitors[0].width,
                          .screen_height = c.monitors[0].height};
    const rRectI box = monitors_box(layout);
    EXPECT_EQ(box.x1, c.box.x1) << c.name;
    EXPECT_EQ(box.y1, c.box.y1) << c.name;
    EXPECT_EQ(box.x2, c.box.x2) << c.name;
    EXPECT_EQ(box.y2, c.box.y2) << c.name;
    tGdiBitmap bitmap(gdi_bitmap(box.x2 - box.x1, box.y2 - box.y1, 0xFF102030));
    monitors_alpha(bitmap.get(), box, layout);
    for (const rProbe& p : c.probes) {
      EXPECT_EQ(bitmap->GetAlpha(p.x, p.y), p.alpha) << c.name << " at " << p.x << "," << p.y;
    }
  }
  const rRectI empty = monitors_box({});
  EXPECT_GE(empty.x1, empty.x2);
}

// "All Monitors" takes the whole root, and any monitor a server places beyond it.
TEST(CaptureGdi, AllMonitorsTakeTheWholeRoot) {
  struct rCase {
    const char* name;
    std::vector<rScreenRect> monitors;
    rRectI root, expected;
  } const cases[] = {
      {"one monitor of two heads listed: the root", {{0, 0, 640, 480}}, {.y1 = 0, .x1 = 0, .x2 = 1280, .y2 = 480},
       {.y1 = 0, .x1 = 0, .x2 = 1280, .y2 = 480}},
      {"monitors filling the root", {{0, 0, 640, 480}, {640, 0, 640, 480}}, {.y1 = 0, .x1 = 0, .x2 = 1280, .y2 = 480},
       {.y1 = 0, .x1 = 0, .x2 = 1280, .y2 = 480}},
      {"a monitor beyond the root widens it", {{0, 0, 640, 480}, {-100, 0, 100, 600}},
       {.y1 = 0, .x1 = 0, .x2 = 640, .y2 = 480}, {.y1 = 0, .x1 = -100, .x2 = 640, .y2 = 600}},
      {"no root: the monitors' box", {{10, 20, 100, 50}}, {}, {.y1 = 20, .x1 = 10, .x2 = 110, .y2 = 70}},
      {"no monitors: the root", {}, {.y1 = 0, .x1 = 0, .x2 = 300, .y2 = 200}, {.y1 = 0, .x1 = 0, .x2 = 300, .y2 = 200}},
  };
  for (const rCase& c : cases) {
    const rRectI box = all_monitors_box({.monitors = c.monitors}, c.root);
    EXPECT_EQ(std::vector<int32_t>({box.x1, box.y1, box.x2, box.y2}),
              std::vector<int32_t>({c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2}))
        << c.name;
  }
}

TEST(CaptureGdi, MonitorUnderTheCursor) {
  const rMonitorLayout layout{.monitors = {{0, 0, 100, 80}, {100, 0, 120, 90}}, .screen_width = 100,
                              .screen_height = 80};
  struct rCase {
    int32_t x, y;
    int32_t left;  // of the monitor found; -1: none
  } const cases[] = {
      {99, 10, 0},     // the last column is this monitor's
      {100, 10, 100},  // on the right edge: the next monitor's
      {219, 89, 100},
      {220, 10, -1},   // the right edge of the last monitor is outside
      {50, 80, -1},    // the bottom edge likewise
  };
  for (const auto& c : cases) {
    rRectI rect{};
    const bool found = monitor_rect_at(layout, c.x, c.y, rect);
    EXPECT_EQ(found, c.left >= 0) << c.x << "," << c.y;
    if (found) {
      EXPECT_EQ(rect.x1, c.left) << c.x << "," << c.y;
    }
  }
}

TEST(CaptureDwm, ThumbnailsNeedCompositing) {
  rThumbCapture none;
  EXPECT_FALSE(thumbnail_unregister(none)) << "no thumbnail: nothing to call";
  EXPECT_FALSE(thumbnail_update(none));
  EXPECT_EQ(thumbnail_capture(none, 0xFFFFFF), nullptr);
  // Unbound (no acquisition), compositing counts as off: nothing is registered.
  if (dwm_use_count() == 0) {
    rThumbCapture thumb{.source_window = 1};
    EXPECT_FALSE(thumbnail_register(thumb));
    EXPECT_EQ(thumb.thumbnail, 0u);
  }
}
