// The canvas backgrounds: each pattern's colours at probe points and a golden image per
// code, the technic grid's minor and major lines, what the painter leaves set behind it
// (no freed gradient as fill, no turn), and sizes down to nothing.
#include "capture/settings/com_canvas_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "support/zef_test_golden.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::rCanvas;
using zef_test::rRGBA;

bool pattern_near(const rRGBA& p, int r, int g, int b, int tolerance = 2) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance &&
         p.a == 255;
}

// A canvas painted with a pattern over its whole size.
struct PatternCanvas : rCanvas {
  PatternCanvas(uint8_t pattern, int32_t width = 64, int32_t height = 48) : rCanvas(width, height) {
    paint_canvas_pattern(rs, width, height, pattern);
  }
};

TEST(CanvasPattern, ProbesShowEachPatternsColours) {
  ui_colors_set_defaults();
  struct Probe {
    int32_t x, y;
    int r, g, b;
  };
  struct Row {
    uint8_t pattern;
    const char* name;
    std::vector<Probe> probes;
  } rows[] = {
      {1, "checker", {{2, 2, 230, 230, 230}, {10, 2, 255, 255, 255}, {10, 10, 230, 230, 230}, {18, 2, 230, 230, 230}}},
      {2, "crosshatch: canvas colour 1 between the hairlines", {{7, 2, 252, 253, 254}, {22, 17, 252, 253, 254}}},
      {3, "solid canvas colour 1", {{0, 0, 252, 253, 254}, {63, 47, 252, 253, 254}}},
      {5, "stripes: the light ground away from the lines", {{2, 2, 245, 245, 245}}},
      {7, "technic: ground, a minor row, the ground between", {{30, 4, 245, 245, 245}, {30, 9, 228, 228, 228},
                                                               {30, 45, 203, 203, 203}}},
      {8, "tic tac toe ground", {{7, 7, 245, 245, 245}}},
      {9, "an unknown code: white", {{0, 0, 255, 255, 255}, {40, 30, 255, 255, 255}}},
  };
  for (const Row& row : rows) {
    PatternCanvas canvas(row.pattern);
    for (const Probe& p : row.probes)
      EXPECT_TRUE(pattern_near(canvas.At(p.x, p.y), p.r, p.g, p.b))
          << row.name << " at " << p.x << ", " << p.y << ": " << canvas.At(p.x, p.y);
  }
}

TEST(CanvasPattern, GradientsRunFromOneColourToTheOther) {
  ui_colors_set_defaults();
  // The gradient pattern: canvas colour 1 at the top-left corner, colour 2 at the bottom-right.
  PatternCanvas gradient(CANVAS_PATTERN_GRADIENT);
  EXPECT_TRUE(pattern_near(gradient.At(0, 0), 252, 253, 254, 12)) << gradient.At(0, 0);
  EXPECT_TRUE(pattern_near(gradient.At(63, 47), 211, 218, 237, 12)) << gradient.At(63, 47);
  // The notepad: the paper colour in the middle band, darker toward the edges of the ramp.
  PatternCanvas notepad(CANVAS_PATTERN_NOTEPAD);
  EXPECT_TRUE(pattern_near(notepad.At(32, 12), 249, 248, 228, 3)) << notepad.At(32, 12);
  const rRGBA edge = notepad.At(0, 47);
  EXPECT_LT(edge.r, 249) << edge;
}

TEST(CanvasPattern, TechnicRowsByHeight) {
  // 40 high: minor rows at 0, 9, 18, 27 and 36 (lines at y + 0.5), no major row; 50 high:
  // the major row 45 instead of a minor one. Column 30 lies between the vertical lines.
  struct Row {
    int32_t height;
    std::vector<int32_t> minor, major;
  } rows[] = {{40, {0, 9, 18, 27, 36}, {}}, {50, {0, 9, 18, 27, 36}, {45}}};
  for (const Row& row : rows) {
    PatternCanvas canvas(CANVAS_PATTERN_TECHNIC, 64, row.height);
    for (int32_t y = 0; y < row.height; ++y) {
      const bool minor = std::find(row.minor.begin(), row.minor.end(), y) != row.minor.end();
      const bool major = std::find(row.major.begin(), row.major.end(), y) != row.major.end();
      const int level = major ? 203 : minor ? 228 : 245;
      EXPECT_TRUE(pattern_near(canvas.At(30, y), level, level, level, 1))
          << "height " << row.height << ", row " << y << ": " << canvas.At(30, y);
    }
  }
  // Vertical lines run from the right edge: the column width - 1 is a minor line.
  PatternCanvas canvas(CANVAS_PATTERN_TECHNIC, 64, 40);
  EXPECT_TRUE(pattern_near(canvas.At(63, 4), 228, 228, 228, 1)) << canvas.At(63, 4);
  EXPECT_TRUE(pattern_near(canvas.At(54, 4), 228, 228, 228, 1)) << canvas.At(54, 4);
  EXPECT_TRUE(pattern_near(canvas.At(58, 4), 245, 245, 245, 1)) << canvas.At(58, 4);
}

TEST(CanvasPattern, ConfiguredPatternIsTheSetting) {
  // Pattern 0 paints what scn_canv holds: the tic-tac-toe grid for 8, white for 0.
  ui_colors_set_defaults();
  capture_commons_unit_start();
  ASSERT_NE(gCaptureCommons, nullptr);
  gCaptureCommons->scn_canv = CANVAS_PATTERN_TICTAC;
  PatternCanvas configured(CANVAS_PATTERN_CONFIGURED), tictac(CANVAS_PATTERN_TICTAC);
  EXPECT_TRUE(zef_test::same_pixels(tictac.bitmap.get(), configured.bitmap.get()));
  gCaptureCommons->scn_canv = 0;
  PatternCanvas white(CANVAS_PATTERN_CONFIGURED);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 15}, std::pair{63, 47}})
    EXPECT_TRUE(pattern_near(white.At(x, y), 255, 255, 255, 0)) << x << ", " << y << ": " << white.At(x, y);
  capture_commons_unit_end();
}

TEST(CanvasPattern, EachCodeMatchesItsGoldenImage) {
  ui_colors_set_defaults();
  for (uint8_t pattern = 1; pattern <= 8; ++pattern) {
    PatternCanvas canvas(pattern, 96, 64);
    const std::string golden =
        std::string(ZEF_FIXTURES_DIR) + "/capture/canvas_pattern_" + std::to_string(pattern) + ".png";
    EXPECT_TRUE(zef_test::matches_golden(*canvas.bitmap, golden, 3)) << "pattern " << int(pattern);
  }
}

TEST(CanvasPattern, CopiedAndDrawnBackgroundsAgree) {
  // A context that paints straight has the opaque backgrounds copied in; one with an origin
  // (a scene rendering part of a larger picture) has them drawn. Where both show the same
  // part of the picture, the pixels agree.
  ui_colors_set_defaults();
  constexpr int32_t dx = 16, dy = 18;
  for (uint8_t pattern = 0; pattern <= 9; ++pattern) {
    PatternCanvas whole(pattern, 96, 64);
    rCanvas part(96 - dx, 64 - dy);
    part.rs.Detach();
    part.rs.SetOrigin(-dx, -dy);
    ASSERT_TRUE(part.surface.Bind(part.bitmap.get(), true));
    ASSERT_TRUE(part.rs.Attach(&part.surface));
    ASSERT_TRUE(part.rs.HasOrigin());
    paint_canvas_pattern(part.rs, 96, 64, pattern);
    int32_t differ = 0;
    for (int32_t y = 0; y < 64 - dy; ++y)
      for (int32_t x = 0; x < 96 - dx; ++x) {
        const rRGBA a = whole.At(x + dx, y + dy), b = part.At(x, y);
        if (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1 || a.a != b.a) {
          if (differ++ < 3)
            ADD_FAILURE() << "pattern " << int(pattern) << " at " << x << ", " << y << ": " << a << " / " << b;
        }
      }
    EXPECT_EQ(differ, 0) << "pattern " << int(pattern);
  }
}

TEST(CanvasPattern, LeavesNoGradientAndNoTurnBehind) {
  for (uint8_t pattern : {CANVAS_PATTERN_GRADIENT, CANVAS_PATTERN_NOTEPAD}) {
    PatternCanvas canvas(pattern);
    EXPECT_EQ(canvas.rs.GetFillGradient(), nullptr) << int(pattern);
    EXPECT_TRUE(canvas.rs.IsSolidFill()) << int(pattern);
    // The next fill paints its own colour, not a gradient.
    canvas.rs.SetFillColor(0xFF0000FFu);
    canvas.rs.NoPen();
    canvas.rs.Rectangle(nullptr, 10, 10, 20, 20);
    EXPECT_TRUE(pattern_near(canvas.At(15, 15), 0, 0, 255, 0)) << int(pattern) << ": " << canvas.At(15, 15);
  }
  // After the technic grid a wide flat bar stays wide and flat.
  PatternCanvas canvas(CANVAS_PATTERN_TECHNIC);
  canvas.rs.SetSolidFill();
  canvas.rs.SetFillColor(0xFF0000FFu);
  canvas.rs.NoPen();
  canvas.rs.Rectangle(nullptr, 10, 20, 40, 24);
  EXPECT_TRUE(pattern_near(canvas.At(35, 22), 0, 0, 255, 0)) << canvas.At(35, 22);
  EXPECT_FALSE(pattern_near(canvas.At(22, 35), 0, 0, 255, 40)) << canvas.At(22, 35);
}

TEST(CanvasPattern, AnySizeStaysInsideTheSurface) {
  // Under the sanitizer any write outside the bitmap fails the test; the sizes given may
  // be nothing, one pixel, or more than the surface.
  for (uint8_t pattern = 0; pattern <= 9; ++pattern) {
    rCanvas one(1, 1);
    paint_canvas_pattern(one.rs, 1, 1, pattern);
    paint_canvas_pattern(one.rs, 0, 0, pattern);
    rCanvas small(5, 3);
    paint_canvas_pattern(small.rs, 400, 300, pattern);
    paint_canvas_pattern(small.rs, -4, -4, pattern);
  }
  // A detached context is left alone.
  cRendererSurface detached;
  paint_canvas_pattern(detached, 10, 10, CANVAS_PATTERN_TECHNIC);
}

}  // namespace
