// SVG images drawn and measured: sizes, the colour override, master alpha, gradients with
// each spread, hit tests of strokes, and boxes that cannot be scaled.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/vector/zef_svg.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::BitmapPtr;
using zef_test::cnRed;
using zef_test::pixel_at;
using zef_test::rCanvas;
using zef_test::rRGBA;

std::unique_ptr<cImageSVG> svg_of(const std::string& body) {
  const std::string text = "<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>";
  auto image = std::make_unique<cImageSVG>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  EXPECT_TRUE(flow.Open());
  EXPECT_TRUE(image->Open(&flow)) << body;
  return image;
}

TEST(SvgDrawing, SizesKeepTheAspectRatio) {
  auto image = svg_of("<rect width='32' height='16' fill='red'/>");
  struct Case {
    const char* name;
    double width, height;
    double x2, y2;  // the drawn box from (5, 5)
  } cases[] = {
      {"64 x 0", 64, 0, 69, 37},
      {"0 x 8", 0, 8, 21, 13},
      {"both given", 10, 40, 15, 45},
      {"both 0: natural size", 0, 0, 37, 21},
      {"negative: natural size", -3, 0, 37, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(80, 60);
    canvas.rs.DrawSVGSized(image.get(), nullptr, c.width, c.height, 5, 5);
    const int32_t x2 = int32_t(c.x2), y2 = int32_t(c.y2);
    EXPECT_TRUE(canvas.Is(5, 5, cnRed));
    EXPECT_TRUE(canvas.Is(x2 - 1, y2 - 1, cnRed)) << canvas.At(x2 - 1, y2 - 1);
    EXPECT_TRUE(canvas.IsWhite(x2, y2 - 1));
    EXPECT_TRUE(canvas.IsWhite(x2 - 1, y2));
    EXPECT_TRUE(canvas.IsWhite(4, 5));
    rRectD box{};
    canvas.rs.SVGBoundsSized(image.get(), box, c.width, c.height, 5, 5);
    rAffineMatrix size{};
    const bool sized = canvas.rs.SVGSizeMatrix(image.get(), size, c.width, c.height);
    if (c.width > 0 || c.height > 0) {
      EXPECT_TRUE(sized);
      EXPECT_DOUBLE_EQ(box.x1, 5);
      EXPECT_DOUBLE_EQ(box.y1, 5);
      EXPECT_DOUBLE_EQ(box.x2, c.x2);
      EXPECT_DOUBLE_EQ(box.y2, c.y2);
    } else {
      // No size matrix: an empty box, though the image draws at its natural size.
      EXPECT_FALSE(sized);
      EXPECT_EQ(box.x1, 0);
      EXPECT_EQ(box.x2, 0);
    }
  }
}

// A box without width or height (one straight line) has no size matrix: it draws at its
// natural size instead of dividing by zero.
TEST(SvgDrawing, OneLineImagesDrawSizedAtTheirNaturalSize) {
  struct Case {
    const char* name;
    const char* body;
    int32_t px, py;  // a pixel on the line drawn at (10, 10)
  } cases[] = {
      {"horizontal", "<line x1='0' y1='5' x2='30' y2='5' stroke='red' stroke-width='4'/>", 25, 10},
      {"vertical", "<line x1='5' y1='0' x2='5' y2='30' stroke='red' stroke-width='4'/>", 10, 25},
  };
  for (const Case& c : cases) {
    for (auto [w, h] : {std::pair{64.0, 0.0}, {0.0, 64.0}, {64.0, 64.0}}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w) + " x " + std::to_string(h));
      auto image = svg_of(c.body);
      rCanvas canvas(80, 80);
      rAffineMatrix size{};
      EXPECT_FALSE(canvas.rs.SVGSizeMatrix(image.get(), size, w, h));
      canvas.rs.DrawSVGSized(image.get(), nullptr, w, h, 10, 10);
      EXPECT_TRUE(canvas.Is(c.px, c.py, cnRed)) << canvas.At(c.px, c.py);
      EXPECT_TRUE(canvas.IsWhite(60, 60));
      rRectD box{};
      canvas.rs.SVGBoundsSized(image.get(), box, w, h, 10, 10);
      EXPECT_EQ(box.x2, 0);
    }
  }
}

TEST(SvgDrawing, ColourOverrideAndMasterAlpha) {
  auto image = svg_of(
      "<defs><linearGradient id='g'><stop offset='0' stop-color='blue'/><stop offset='1' stop-color='lime'/>"
      "</linearGradient></defs>"
      "<rect width='10' height='10' fill='red'/><rect x='10' width='10' height='10' fill='url(#g)'/>");
  {
    rCanvas canvas(30, 20);
    canvas.rs.StoreSvgColor(0xFF804020u);  // R 0x20, G 0x40, B 0x80: bytes R, G, B, A from the lowest
    canvas.rs.DrawSVG(image.get(), nullptr, nullptr, 0, 0);
    for (int32_t x : {3, 13, 18}) {
      const rRGBA p = canvas.At(x, 5);
      EXPECT_EQ(p.r, 0x20) << x << ": " << p;
      EXPECT_EQ(p.g, 0x40);
      EXPECT_EQ(p.b, 0x80);
    }
    // Alpha 0 switches it off.
    canvas.rs.ResetSvgColor();
    canvas.rs.DrawSVG(image.get(), nullptr, nullptr, 0, 0);
    EXPECT_TRUE(canvas.Is(3, 5, cnRed));
    EXPECT_GT(canvas.At(11, 5).b, 200);
  }
  for (bool anti_alias : {false, true}) {
    SCOPED_TRACE(anti_alias);
    rCanvas canvas(30, 20);
    canvas.rs.SetAntiAlias(anti_alias);
    canvas.rs.SetAlpha(128);
    canvas.rs.DrawSVG(image.get(), nullptr, nullptr, 0, 0);
    const rRGBA p = canvas.At(5, 5);
    EXPECT_EQ(p.r, 255);
    EXPECT_NEAR(p.g, 127, 1) << p;  // red at half alpha over white
  }
}

TEST(SvgDrawing, GradientsWithEachSpread) {
  // Red to blue over x 0..10 of a 40-wide rectangle: beyond 10 pad keeps blue, reflect runs
  // back to red at 20, repeat starts again from red at 10.
  struct Case {
    const char* spread;
    int r_at_15;  // roughly, at x = 15
    int r_at_19;
  } cases[] = {
      {"pad", 0, 0},
      {"reflect", 128, 230},
      {"repeat", 128, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spread);
    auto image = svg_of(std::string("<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='10' "
                                    "y2='0' spreadMethod='") +
                        c.spread +
                        "'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
                        "</defs><rect width='40' height='10' fill='url(#g)'/>");
    rCanvas canvas(50, 20);
    canvas.rs.DrawSVG(image.get(), nullptr, nullptr, 0, 0);
    EXPECT_GT(canvas.At(0, 5).r, 230) << canvas.At(0, 5);
    EXPECT_NEAR(canvas.At(5, 5).r, 128, 30) << canvas.At(5, 5);
    EXPECT_NEAR(canvas.At(15, 5).r, c.r_at_15, 30) << canvas.At(15, 5);
    EXPECT_NEAR(canvas.At(19, 5).r, c.r_at_19, 30) << canvas.At(19, 5);
    EXPECT_TRUE(canvas.IsWhite(45, 5));
  }
  // Radial: the centre takes the first stop, the rim the last.
  auto radial = svg_of(
      "<defs><radialGradient id='r' gradientUnits='userSpaceOnUse' cx='20' cy='20' r='20'>"
      "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></radialGradient></defs>"
      "<rect width='40' height='40' fill='url(#r)'/>");
  rCanvas canvas(50, 50);
  canvas.rs.DrawSVG(radial.get(), nullptr, nullptr, 0, 0);
  EXPECT_GT(canvas.At(20, 20).r, 240) << canvas.At(20, 20);
  EXPECT_GT(canvas.At(1, 1).b, 240) << canvas.At(1, 1);
  EXPECT_NEAR(canvas.At(30, 20).r, 128, 30) << canvas.At(30, 20);
  // A gradient without length paints nothing of its part.
  auto flat = svg_of(
      "<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='5' y1='0' x2='5' y2='0'>"
      "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient></defs>"
      "<rect width='10' height='10' fill='url(#g)'/><rect x='20' width='5' height='5' fill='red'/>");
  rCanvas flat_canvas(30, 20);
  flat_canvas.rs.DrawSVG(flat.get(), nullptr, nullptr, 0, 0);
  EXPECT_TRUE(flat_canvas.IsWhite(5, 5));
  EXPECT_TRUE(flat_canvas.Is(22, 2, cnRed));
}

TEST(SvgDrawing, StrokeOnlyImagesRecordTheirBand) {
  auto image = svg_of("<rect x='10' y='10' width='40' height='40' fill='none' stroke='red' stroke-width='4'/>");
  rCanvas canvas(70, 70);
  cHitTest hit;
  canvas.rs.DrawSVG(image.get(), nullptr, &hit, 0, 0);
  // The box starts at the stroke's centre line (widths are not in the box): (0, 0) of the
  // drawing is (10, 10) of the image.
  EXPECT_TRUE(canvas.Is(0, 20, cnRed));
  EXPECT_GT(hit.HitAt(0, 20), 0);
  EXPECT_GT(hit.HitAt(40, 20), 0);
  EXPECT_EQ(hit.HitAt(20, 20), 0);
  EXPECT_TRUE(canvas.IsWhite(20, 20));
}

TEST(SvgDrawing, ThroughAnEffectLayer) {
  auto image = svg_of("<rect width='10' height='10' fill='red'/>");
  rCanvas canvas(40, 40);
  int calls = 0;
  canvas.rs.SetEffect(
      [&](cBitmap* bitmap, bool&) {
        ++calls;
        EXPECT_NEAR(bitmap->Width(), 10, 1);
        // Turned blue by the effect.
        for (int32_t y = 0; y < bitmap->Height(); ++y) {
          for (int32_t x = 0; x < bitmap->Width(); ++x) {
            uint8_t* p = bitmap->ScanLine(y) + 4 * x;
            std::swap(p[0], p[2]);
          }
        }
      },
      0);
  cHitTest hit;
  canvas.rs.DrawSVG(image.get(), nullptr, &hit, 20, 5);
  EXPECT_EQ(calls, 1);
  const rRGBA p = canvas.At(25, 10);
  EXPECT_EQ(p.b, 255) << p;
  EXPECT_EQ(p.r, 0);
  EXPECT_TRUE(canvas.IsWhite(15, 10));
  EXPECT_GT(hit.HitAt(25, 10), 0);
  EXPECT_EQ(hit.HitAt(5, 10), 0);
}

TEST(SvgDrawing, BoundsAndTransformations) {
  auto image = svg_of("<rect x='4' y='6' width='10' height='20' fill='red'/>");
  rCanvas canvas(80, 80);
  canvas.rs.Translate(5, 0);
  canvas.rs.Scale(2, 2);
  rRectD box{};
  canvas.rs.SVGBounds(image.get(), nullptr, box, false, 1, 2);
  EXPECT_DOUBLE_EQ(box.x1, 1);
  EXPECT_DOUBLE_EQ(box.y1, 2);
  EXPECT_DOUBLE_EQ(box.x2, 11);
  EXPECT_DOUBLE_EQ(box.y2, 22);
  canvas.rs.SVGBounds(image.get(), nullptr, box, true, 1, 2);
  EXPECT_DOUBLE_EQ(box.x1, 12);
  EXPECT_DOUBLE_EQ(box.y1, 4);
  EXPECT_DOUBLE_EQ(box.x2, 32);
  EXPECT_DOUBLE_EQ(box.y2, 44);
  canvas.rs.DrawSVG(image.get(), nullptr, nullptr, 1, 2);
  EXPECT_TRUE(canvas.Is(12, 4, cnRed));
  EXPECT_TRUE(canvas.Is(31, 43, cnRed));
  EXPECT_TRUE(canvas.IsWhite(32, 43));
  EXPECT_TRUE(canvas.IsWhite(11, 4));

  // Not opened, or none: nothing drawn, empty boxes.
  cImageSVG empty;
  canvas.rs.SVGBounds(&empty, nullptr, box, false, 1, 2);
  EXPECT_EQ(box.x2, 0);
  canvas.rs.DrawSVG(&empty, nullptr, nullptr, 0, 0);
  canvas.rs.DrawSVG(nullptr, nullptr, nullptr, 0, 0);
  canvas.rs.DrawSVGSized(nullptr, nullptr, 10, 10, 0, 0);
}

}  // namespace
