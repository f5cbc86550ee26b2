// SVG images drawn and measured: sizes, the colour override, master alpha, gradients with
// each spread, hit tests of strokes, and boxes that cannot be scaled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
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
  EXPECT_GT(canvas.At(20, 20).r, 240) << ::testing::PrintToString(canvas.At(20, 20));
  EXPECT_GT(canvas.At(1, 1).b, 240) << ::testing::PrintToString(canvas.At(1, 1));
  EXPECT_NEAR(canvas.At(30, 20).r, 128, 30) << ::testing::PrintToString(canvas.At(30, 20));
  // A gradient without length or radius paints its last stop's colour.
  auto flat = svg_of(
      "<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='5' y1='0' x2='5' y2='0'>"
      "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
      "<radialGradient id='r' r='0'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='lime'/>"
      "</radialGradient></defs>"
      "<rect width='10' height='10' fill='url(#g)'/><rect x='20' width='5' height='5' fill='url(#r)'/>");
  rCanvas flat_canvas(30, 20);
  flat_canvas.rs.DrawSVG(flat.get(), nullptr, nullptr, 0, 0);
  EXPECT_EQ(::testing::PrintToString(flat_canvas.At(5, 5)), "0,0,255,255");
  EXPECT_EQ(::testing::PrintToString(flat_canvas.At(22, 2)), "0,255,0,255");
}

// ---- gradients as SVG defines them ----
//
// Each case fills a shape with a red-to-blue gradient and gives, for a pixel centre of the
// canvas (the image drawn in place, so user and device space agree), the place t along the
// gradient as SVG defines it, worked out here from the gradient's attributes. The drawn
// pixel must be red and blue mixed at t (padded, reflected or repeated) within one level.

constexpr double cnPi = 3.14159265358979323846;

std::unique_ptr<cImageSVG> svg_text(const std::string& text) {
  auto image = std::make_unique<cImageSVG>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  EXPECT_TRUE(flow.Open());
  EXPECT_TRUE(image->Open(&flow)) << text;
  return image;
}

// Draws the image with its user space on the canvas's pixels.
void draw_in_place(rCanvas& canvas, cImageSVG& image) {
  rRectD bounds{};
  image.Bounds(bounds);
  canvas.rs.DrawSVG(&image, nullptr, nullptr, bounds.x1, bounds.y1);
}

enum eSpread { PAD, REFLECT, REPEAT };

double spread_of(double t, eSpread spread) {
  if (spread == REPEAT) t -= std::floor(t);
  if (spread == REFLECT) {
    t = std::fmod(std::fabs(t), 2.0);
    if (t > 1) t = 2 - t;
  }
  return std::clamp(t, 0.0, 1.0);
}

// t of a linear gradient from p1 to p2 at q (all in gradient coordinates).
double linear_t(double x1, double y1, double x2, double y2, double qx, double qy) {
  const double dx = x2 - x1, dy = y2 - y1;
  return ((qx - x1) * dx + (qy - y1) * dy) / (dx * dx + dy * dy);
}

// t of a radial gradient (centre c, radius r, focus f) at q: q = f + (q - f) lies on the
// ray from f at 1/s of the way to the circle, where |f + s (q - f) - c| = r.
double radial_t(double cx, double cy, double r, double fx, double fy, double qx, double qy) {
  const double dx = qx - fx, dy = qy - fy, ex = fx - cx, ey = fy - cy;
  if (dx == 0 && dy == 0) return 0;
  const double a = dx * dx + dy * dy, b = 2 * (dx * ex + dy * ey), c = ex * ex + ey * ey - r * r;
  const double s = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
  return 1 / s;
}

// (x, y) through the inverse of the matrix a b c d e f (SVG's order).
void undo(const double m[6], double& x, double& y) {
  const double det = m[0] * m[3] - m[1] * m[2];
  const double px = x - m[4], py = y - m[5];
  x = (m[3] * px - m[2] * py) / det;
  y = (-m[1] * px + m[0] * py) / det;
}

struct rGradientCase {
  rGradientCase(const char* name, std::string body, std::function<double(double x, double y)> t, eSpread spread = PAD,
                rRectD area = {0, 0, 100, 100}, std::string svg_attributes = {})
      : name(name), body(std::move(body)), t(std::move(t)), spread(spread), area(area),
        svg_attributes(std::move(svg_attributes)) {}

  const char* name;
  std::string body;  // inside the svg element; {stops} stands for red to blue
  std::function<double(double x, double y)> t;
  eSpread spread;
  rRectD area;  // the pixels compared (y1, x1, x2, y2)
  std::string svg_attributes;
};

const std::string cnRedBlue = "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>";

std::string with_stops(std::string body) {
  for (size_t at = body.find("{stops}"); at != std::string::npos; at = body.find("{stops}")) {
    body.replace(at, 7, cnRedBlue);
  }
  return body;
}

void expect_gradient_case(const rGradientCase& c) {
  SCOPED_TRACE(c.name);
  auto image = svg_text("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " +
                        c.svg_attributes + ">" + with_stops(c.body) + "</svg>");
  rCanvas canvas(100, 100);
  draw_in_place(canvas, *image);
  int compared = 0, worst = 0;
  for (int32_t y = int32_t(c.area.y1) + 1; y < int32_t(c.area.y2) - 1; y += 3) {
    for (int32_t x = int32_t(c.area.x1) + 1; x < int32_t(c.area.x2) - 1; x += 3) {
      const double t = spread_of(c.t(x + 0.5, y + 0.5), c.spread);
      const int r = int(std::lround(255 * (1 - t))), b = int(std::lround(255 * t));
      const rRGBA p = canvas.At(x, y);
      const int off = std::max({std::abs(p.r - r), std::abs(p.b - b), int(p.g)});
      worst = std::max(worst, off);
      if (off > 1)
        ADD_FAILURE() << "(" << x << ", " << y << ") t " << t << ": " << ::testing::PrintToString(p) << " for " << r
                      << ",0," << b;
      ++compared;
      if (off > 1) return;
    }
  }
  EXPECT_GT(compared, 20);
  EXPECT_LE(worst, 1);
}

TEST(SvgGradientDrawing, LinearInAnyDirection) {
  const rGradientCase cases[] = {
      {"top to bottom in user space",
       "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='50' y1='10' x2='50' y2='90'>{stops}</linearGradient>"
       "<rect width='100' height='100' fill='url(#g)'/>",
       [](double, double y) { return (y - 10) / 80; }},
      {"upwards", "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='50' y1='90' x2='50' y2='10'>{stops}</linearGradient>"
                  "<rect width='100' height='100' fill='url(#g)'/>",
       [](double, double y) { return (90 - y) / 80; }},
      {"a quarter turn in the gradient transform",
       "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='100' gradientTransform='matrix(0 .5 -1 0 100 0)'>"
       "{stops}</linearGradient><rect width='100' height='100' fill='url(#g)'/>",
       [](double x, double y) {
         const double m[6] = {0, 0.5, -1, 0, 100, 0};
         undo(m, x, y);
         return x / 100;
       }},
      {"an element under rotate(90)",
       "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='100'>{stops}</linearGradient>"
       "<g transform='rotate(90)'><rect y='-100' width='100' height='100' fill='url(#g)'/></g>",
       [](double, double y) { return y / 100; }},
      {"89 degrees",
       "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='50' y1='50' x2='50.6980962' y2='89.9939077'>{stops}"
       "</linearGradient><rect width='100' height='100' fill='url(#g)'/>",
       [](double x, double y) { return linear_t(50, 50, 50.6980962, 89.9939077, x, y); }},
      {"a turn of 30 degrees about the middle, reflected",
       "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='40' x2='60' spreadMethod='reflect' "
       "gradientTransform='rotate(30 50 50)'>{stops}</linearGradient><rect width='100' height='100' fill='url(#g)'/>",
       [](double x, double y) {
         const double a = 30 * cnPi / 180, c = std::cos(a), s = std::sin(a);
         const double m[6] = {c, s, -s, c, 50 - 50 * c + 50 * s, 50 - 50 * s - 50 * c};
         undo(m, x, y);
         return (x - 40) / 20;
       },
       REFLECT},
  };
  for (const rGradientCase& c : cases) expect_gradient_case(c);
}

// objectBoundingBox (the default) lays the gradient onto the element's own box, with the
// gradient transform inside that box; userSpaceOnUse takes user units, per-cent values of
// the viewport. Both pass through xlink:href.
TEST(SvgGradientDrawing, UnitsTransformsAndReferences) {
  const rGradientCase cases[] = {
      {"bounding box by default",
       "<linearGradient id='g'>{stops}</linearGradient><rect x='20' y='10' width='60' height='40' fill='url(#g)'/>",
       [](double x, double) { return (x - 20) / 60; }, PAD, {10, 20, 80, 50}},
      {"bounding box, per-cent and downwards",
       "<linearGradient id='g' x1='0%' y1='25%' x2='0%' y2='75%'>{stops}</linearGradient>"
       "<rect x='20' y='10' width='60' height='40' fill='url(#g)'/>",
       [](double, double y) { return (y - 20) / 20; }, PAD, {10, 20, 80, 50}},
      {"bounding box of a tall rect, turned inside the box",
       "<linearGradient id='g' gradientTransform='rotate(45 .5 .5)'>{stops}</linearGradient>"
       "<rect x='30' y='5' width='40' height='90' fill='url(#g)'/>",
       [](double x, double y) {
         const double box[6] = {40, 0, 0, 90, 30, 5};
         undo(box, x, y);
         const double a = 45 * cnPi / 180, c = std::cos(a), s = std::sin(a);
         const double turn[6] = {c, s, -s, c, 0.5 - 0.5 * c + 0.5 * s, 0.5 - 0.5 * s - 0.5 * c};
         undo(turn, x, y);
         return x;
       },
       PAD, {5, 30, 70, 95}},
      {"bounding box of a transformed element",
       "<linearGradient id='g' x1='.25' x2='.75'>{stops}</linearGradient>"
       "<rect x='10' y='10' width='40' height='20' transform='translate(-10 -10) scale(2 3)' fill='url(#g)'/>",
       [](double x, double) { return ((x + 10) / 2 - 20) / 20; }, PAD, {20, 10, 90, 80}},
      {"user space, per-cent of the viewport",
       "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='10%' x2='90%'>{stops}</linearGradient>"
       "<rect x='20' y='10' width='60' height='40' fill='url(#g)'/>",
       [](double x, double) { return (x - 20) / 160; }, PAD, {10, 20, 80, 50}, "width='200' height='50'"},
      {"user space with a transform",
       "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='10' gradientTransform='translate(30 0) scale(2)' "
       "spreadMethod='repeat'>{stops}</linearGradient><rect width='100' height='100' fill='url(#g)'/>",
       [](double x, double) { return (x - 30) / 20; }, REPEAT},
      {"units and coordinates from the template",
       "<linearGradient id='base' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='0' y2='50'/>"
       "<linearGradient id='g' xlink:href='#base'>{stops}</linearGradient><rect width='100' height='100' fill='url(#g)'/>",
       [](double, double y) { return y / 50; }},
      {"the template's box units with an own end",
       "<linearGradient id='g' xlink:href='#base' x2='.5'/>"
       "<linearGradient id='base' gradientUnits='objectBoundingBox' gradientTransform='scale(2 1)'>{stops}"
       "</linearGradient><rect x='20' y='10' width='60' height='40' fill='url(#g)'/>",
       [](double x, double) { return (x - 20) / 60; }, PAD, {10, 20, 80, 50}},
      {"radial in user space",
       "<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='50' cy='50' r='40'>{stops}</radialGradient>"
       "<rect width='100' height='100' fill='url(#g)'/>",
       [](double x, double y) { return std::hypot(x - 50, y - 50) / 40; }},
      {"radial on a wide box is an ellipse",
       "<radialGradient id='g'>{stops}</radialGradient><rect x='20' y='10' width='60' height='40' fill='url(#g)'/>",
       [](double x, double y) { return std::hypot((x - 50) / 30, (y - 30) / 20); }, PAD, {10, 20, 80, 50}},
      {"radial with a focus, repeated",
       "<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='50' cy='50' r='20' fx='40' fy='55' "
       "spreadMethod='repeat'>{stops}</radialGradient><rect width='100' height='100' fill='url(#g)'/>",
       [](double x, double y) { return radial_t(50, 50, 20, 40, 55, x, y); }, REPEAT},
  };
  for (const rGradientCase& c : cases) expect_gradient_case(c);
}

// A gradient keeps its precision at any scale: 4 units long, drawn 50 times as large, each
// pixel has its own colour, and a repeated period of 5 pixels does not drift.
TEST(SvgGradientDrawing, SmallGradientsUnderAScale) {
  struct Case {
    const char* name;
    const char* gradient;
    std::function<double(double x)> t;  // of the device x
  } cases[] = {
      {"4 units long", "x2='4'", [](double x) { return x / 200; }},
      {"a period of 0.1 unit, repeated", "x2='0.1' spreadMethod='repeat'",
       [](double x) { return x / 5 - std::floor(x / 5); }},
      {"reflected", "x1='0.3' x2='0.5' spreadMethod='reflect'", [](double x) { return (x - 15) / 10; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = svg_text(std::string("<svg xmlns='http://www.w3.org/2000/svg'><linearGradient id='g' "
                                      "gradientUnits='userSpaceOnUse' ") +
                          c.gradient + ">" + cnRedBlue +
                          "</linearGradient><rect width='4' height='1' fill='url(#g)'/></svg>");
    rCanvas canvas(200, 20);
    canvas.rs.Scale(50, 50);
    canvas.rs.DrawSVG(image.get(), nullptr, nullptr, 0, 0);
    std::set<int> blues;
    for (int32_t x = 0; x < 200; ++x) {
      const double t = spread_of(c.t(x + 0.5), REFLECT);
      const rRGBA p = canvas.At(x, 10);
      EXPECT_NEAR(p.b, 255 * t, 1.01) << x;
      EXPECT_NEAR(p.r, 255 * (1 - t), 1.01) << x;
      blues.insert(p.b);
    }
    // No bands: almost every pixel has a level of its own.
    if (c.name[0] == '4') {
      EXPECT_GE(blues.size(), 190u);
    }
  }
}

// The opacities of the shape apply to its gradient as to a colour: opacity, fill-opacity
// and stroke-opacity, a group's opacity, and the stops' own.
TEST(SvgGradientDrawing, OpacitiesOverGradients) {
  struct Case {
    const char* name;
    const char* body;
    int32_t x, y;
    double alpha;  // of blue over white
  } cases[] = {
      {"opacity", "<rect width='40' height='40' fill='url(#g)' opacity='0.5'/>", 20, 20, 0.5},
      {"fill-opacity", "<rect width='40' height='40' fill='url(#g)' fill-opacity='0.25'/>", 20, 20, 0.25},
      {"a group's opacity and the fill's",
       "<g opacity='0.5'><rect width='40' height='40' style='fill:url(#g);fill-opacity:0.5'/></g>", 20, 20, 0.25},
      {"stop-opacity and fill-opacity", "<rect width='40' height='40' fill='url(#h)' fill-opacity='0.5'/>", 20, 20,
       0.25},
      {"stroke-opacity",
       "<rect x='10' y='10' width='20' height='20' fill='none' stroke='url(#g)' stroke-width='8' stroke-opacity='0.75'/>",
       10, 20, 0.75},
      {"opacity on a stroke", "<line x1='0' y1='20' x2='40' y2='20' stroke='url(#g)' stroke-width='10' opacity='0.5'/>", 20,
       20, 0.5},
      {"opacity does not reach the next shape",
       "<rect width='40' height='40' fill='url(#g)' opacity='0.1'/><rect width='40' height='20' fill='url(#g)'/>", 20, 10,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = svg_text(std::string("<svg xmlns='http://www.w3.org/2000/svg'><defs>"
                                      "<linearGradient id='g' gradientUnits='userSpaceOnUse'><stop stop-color='blue'/>"
                                      "<stop offset='1' stop-color='blue'/></linearGradient>"
                                      "<linearGradient id='h'><stop stop-color='blue' stop-opacity='0.5'/></linearGradient>"
                                      "</defs><rect width='40' height='40' fill='none'/>") +
                          c.body + "</svg>");
    rCanvas canvas(40, 40);
    canvas.rs.DrawSVG(image.get(), nullptr, nullptr, 0, 0);
    const rRGBA p = canvas.At(c.x, c.y);
    const double white = 255 * (1 - c.alpha);
    EXPECT_NEAR(p.r, white, 1.5) << ::testing::PrintToString(p);
    EXPECT_NEAR(p.g, white, 1.5) << ::testing::PrintToString(p);
    EXPECT_EQ(p.b, 255) << ::testing::PrintToString(p);
  }
}

// The ramp reaches both end colours exactly (padding included) and two stops at one offset
// make a hard edge.
TEST(SvgGradientDrawing, HardStopsAndPaddingToBothEnds) {
  auto image = svg_text(
      "<svg xmlns='http://www.w3.org/2000/svg'><linearGradient id='g' x1='.25' x2='.75'>"
      "<stop offset='0' stop-color='#ff0000'/><stop offset='.5' stop-color='#ff0000'/>"
      "<stop offset='.5' stop-color='#00ff00'/><stop offset='1' stop-color='#0000ff'/></linearGradient>"
      "<rect width='100' height='10' fill='url(#g)'/></svg>");
  rCanvas canvas(100, 10);
  canvas.rs.DrawSVG(image.get(), nullptr, nullptr, 0, 0);
  struct Probe {
    int32_t x;
    const char* pixel;
  } probes[] = {
      {1, "255,0,0,255"},  {24, "255,0,0,255"},  {49, "255,0,0,255"}, {50, "0,250,5,255"},
      {74, "0,5,250,255"}, {76, "0,0,255,255"}, {98, "0,0,255,255"},
  };
  for (const Probe& p : probes) EXPECT_EQ(::testing::PrintToString(canvas.At(p.x, 5)), p.pixel) << p.x;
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
