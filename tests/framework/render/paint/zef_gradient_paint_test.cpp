#include "framework/render/paint/zef_gradient_paint.h"

#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/paint/zef_gradient_paint_agg.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::pixel_at;
using zef_test::rect_d;
using zef_test::rRGBA;

// The corners of a box as the identity leaves them.
void corners_of(const rRectD& box, double corners[8]) {
  const double c[8] = {box.x1, box.y1, box.x2, box.y1, box.x2, box.y2, box.x1, box.y2};
  std::copy(c, c + 8, corners);
}

// A black-to-white ramp: the grey of a point is about 2.56 x its value over d1 = 0, d2 = 100.
template <class Gradient, class... Args>
std::unique_ptr<Gradient> grey_ramp(Args... args) {
  auto gradient = std::make_unique<Gradient>(args...);
  gradient->AddStopARGB(0.0, 0xFF000000u);
  gradient->AddStopARGB(1.0, 0xFFFFFFFFu);
  return gradient;
}

// Where the run tests place their gradients in gradient space.
struct rPlacement {
  const char* name;
  double angle, scale, skew, dx, dy;
};

// A ramp of the linear x, linear y or radial kind with a translucent inner stop, placed and
// patterned, without fit-to.
std::unique_ptr<cGradientColorRamp> placed_ramp(uint8_t code, uint8_t pattern, const rPlacement& at) {
  std::unique_ptr<cGradientColorRamp> gradient;
  if (code == GRADIENT_LINEAR_X) {
    gradient = grey_ramp<cGradientLinearX>(-20.0, 140.0);
  } else if (code == GRADIENT_LINEAR_Y) {
    gradient = grey_ramp<cGradientLinearY>(3.0, 47.0);
  } else {
    gradient = grey_ramp<cGradientRadial>(0.0, 90.0);
  }
  gradient->AddStopARGB(0.4, 0x80E53935u);
  gradient->SetFitTo(false);
  gradient->SetPattern(pattern);
  gradient->Rotate(at.angle);
  if (at.skew != 0) gradient->Skew(at.skew, at.skew / 2);
  gradient->Scale(at.scale, at.scale);
  gradient->Translate(at.dx, at.dy);
  return gradient;
}

// A white surface with a rasteriser and a base, painting polygons through gradient_render.
struct rGradientCanvas {
  rGradientCanvas(int32_t width, int32_t height)
      : bitmap(zef_test::bitmap_of(width, height, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFFFFFFu; })) {
    EXPECT_TRUE(surface.Bind(bitmap.get(), true));
    base.attach(*surface.Accessor(ACCESSOR_PLAIN));
    rasterizer.clip_box(0, 0, width, height);
  }
  void Fill(const rRectD& r, cGradient& gradient, const rGradientMapping& mapping,
            const rPeriodicDistortion* distortion = nullptr, bool by_runs = true) {
    FillPolygon({r.x1, r.y1, r.x2, r.y1, r.x2, r.y2, r.x1, r.y2}, gradient, mapping, distortion, by_runs);
  }
  // A closed polygon of x, y pairs.
  void FillPolygon(const std::vector<double>& points, cGradient& gradient, const rGradientMapping& mapping,
                   const rPeriodicDistortion* distortion = nullptr, bool by_runs = true) {
    agg::path_storage path;
    path.move_to(points[0], points[1]);
    for (size_t i = 2; i + 1 < points.size(); i += 2) path.line_to(points[i], points[i + 1]);
    path.close_polygon();
    rasterizer.reset();
    rasterizer.add_path(path);
    gradient_render(rasterizer, scanline, base, gradient, mapping, distortion, by_runs);
  }
  rRGBA At(int32_t x, int32_t y) { return pixel_at(*bitmap, x, y); }

  zef_test::BitmapPtr bitmap;
  cSurfaceBitmap surface;
  rRendererPipeline::tRasterizer rasterizer;
  agg::scanline_u8 scanline;
  rRendererPipeline::tBase base;
};

TEST(GradientPaint, RadialTiedAndFittedToAWideBoxIsACentredEllipse) {
  auto radial = grey_ramp<cGradientRadial>(0.0, 100.0);
  const rRectD box = rect_d(50, 50, 450, 250);
  double corners[8];
  corners_of(box, corners);
  rGradientMapping mapping;
  ASSERT_TRUE(gradient_mapping(*radial, GRADIENT_RADIAL, box, corners, false, mapping));
  struct rProbe {
    double x, y, gx, gy;
  };
  const rProbe probes[] = {{250, 150, 0, 0},  {450, 150, 100, 0},   {250, 250, 0, 100},
                           {50, 50, -100, -100}, {350, 200, 50, 50}};
  for (const rProbe& p : probes) {
    double x = p.x, y = p.y;
    mapping.Transform(x, y);
    EXPECT_NEAR(x, p.gx, 1e-9) << p.x << "," << p.y;
    EXPECT_NEAR(y, p.gy, 1e-9) << p.x << "," << p.y;
  }

  rGradientCanvas canvas(500, 300);
  canvas.Fill(box, *radial, mapping);
  EXPECT_LE(canvas.At(250, 150).r, 3);  // the centre: d 0
  // On the ellipse (radii 200 and 100) the value reaches d2 everywhere.
  for (double angle : {0.0, 30.0, 90.0, 135.0, 250.0}) {
    const double a = angle * M_PI / 180;
    const int32_t x = int32_t(250 + 196 * std::cos(a)), y = int32_t(150 + 98 * std::sin(a));
    EXPECT_GE(canvas.At(x, y).r, 244) << angle;
    const int32_t hx = int32_t(250 + 100 * std::cos(a)), hy = int32_t(150 + 50 * std::sin(a));
    EXPECT_NEAR(canvas.At(hx, hy).r, 128, 5) << angle;
  }
  EXPECT_EQ(canvas.At(20, 20).r, 255);  // outside the box nothing is painted
}

TEST(GradientPaint, EachKindAtAFewProbes) {
  // A 200 x 200 box, fit-to: the centred kinds see the point less the box's middle, the
  // others half the point.
  const rRectD box = rect_d(0, 0, 200, 200);
  double corners[8];
  corners_of(box, corners);
  struct rCase {
    const char* name;
    std::unique_ptr<cGradientColorRamp> gradient;
    double (*value)(double x, double y);  // of the gradient-space point
  };
  rCase cases[] = {
      {"linear x", grey_ramp<cGradientLinearX>(0.0, 100.0), [](double x, double) { return x; }},
      {"linear y", grey_ramp<cGradientLinearY>(0.0, 100.0), [](double, double y) { return y; }},
      {"radial", grey_ramp<cGradientRadial>(0.0, 100.0), [](double x, double y) { return std::hypot(x, y); }},
      {"conic", grey_ramp<cGradientConic>(0.0, 100.0),
       [](double x, double y) { return std::fabs(std::atan2(y, x)) * 100 / M_PI; }},
      {"conic angle", grey_ramp<cGradientConicAngle>(0.0, 100.0),
       [](double x, double y) {
         const double a = std::atan2(y, x);
         return a >= 0 ? a * 100 / (2 * M_PI) : 100 - std::fabs(a) * 100 / (2 * M_PI);
       }},
      {"diamond", grey_ramp<cGradientDiamond>(0.0, 100.0),
       [](double x, double y) { return std::max(std::fabs(x), std::fabs(y)); }},
      {"xy", grey_ramp<cGradientXY>(0.0, 100.0), [](double x, double y) { return std::fabs(x) * std::fabs(y) / 100; }},
      {"xy sqrt", grey_ramp<cGradientSqrtXY>(0.0, 100.0),
       [](double x, double y) { return std::sqrt(std::fabs(x) * std::fabs(y)); }},
      {"radial focus", grey_ramp<cGradientRadialFocus>(100.0, 0.0, 0.0, uint8_t(1)),
       [](double x, double y) { return std::hypot(x, y); }},
  };
  const double probes[][2] = {{130, 140}, {60, 110}, {170, 20}, {105, 185}};
  for (rCase& c : cases) {
    const uint8_t kind = gradient_kind(c.gradient.get());
    rGradientMapping mapping;
    ASSERT_TRUE(gradient_mapping(*c.gradient, kind, box, corners, false, mapping)) << c.name;
    rGradientCanvas canvas(200, 200);
    canvas.Fill(box, *c.gradient, mapping);
    for (const auto& p : probes) {
      const double px = p[0] + 0.5, py = p[1] + 0.5;
      const double gx = gradient_kind_centred(kind) ? px - 100 : px / 2;
      const double gy = gradient_kind_centred(kind) ? py - 100 : py / 2;
      const double value = std::clamp(c.value(gx, gy), 0.0, 100.0);
      const double grey = std::min(255.0, value * 2.56);
      EXPECT_NEAR(canvas.At(int32_t(p[0]), int32_t(p[1])).r, grey, 3.5) << c.name << " at " << p[0] << "," << p[1];
    }
  }
}

TEST(GradientPaint, RepeatAndReflectBeyondD2) {
  // Linear x over 0..100 without fit-to in a 400-wide box: beyond 100 the pattern decides.
  const rRectD box = rect_d(0, 0, 400, 20);
  double corners[8];
  corners_of(box, corners);
  struct rCase {
    uint8_t pattern;
    int32_t at130, at230;  // expected greys at x = 130 and 230
  };
  const rCase cases[] = {{GRADIENT_PAD, 255, 255}, {GRADIENT_REPEAT, 78, 78}, {GRADIENT_REFLECT, 178, 78}};
  for (const rCase& c : cases) {
    auto linear = grey_ramp<cGradientLinearX>(0.0, 100.0);
    linear->SetFitTo(false);
    linear->SetPattern(c.pattern);
    rGradientMapping mapping;
    ASSERT_TRUE(gradient_mapping(*linear, GRADIENT_LINEAR_X, box, corners, false, mapping));
    rGradientCanvas canvas(400, 20);
    canvas.Fill(box, *linear, mapping);
    EXPECT_NEAR(canvas.At(30, 10).r, 78, 3) << int(c.pattern);
    EXPECT_NEAR(canvas.At(130, 10).r, c.at130, 3) << int(c.pattern);
    EXPECT_NEAR(canvas.At(230, 10).r, c.at230, 3) << int(c.pattern);
  }
}

// The spans that take their coordinates a run at a time (and leave out the one the kind
// never reads) paint the bytes of the pixel-by-pixel steps: every pattern of the kinds that
// read one axis or both, turned, scaled and moved far, over rows longer than one run.
TEST(GradientPaint, RunsPaintAsOnePixelAtATime) {
  struct rPlacement {
    double angle, scale, dx, dy;
  };
  const rPlacement placements[] = {
      {0, 1, 0, 0}, {15, 1, 0, 0}, {90, 0.37, 3.25, -1.5}, {200.5, 7.5, -40.125, 12}, {33, 1e-3, 1e6, -3e5},
      {-71, 180, 0.5, 0.5}};
  const uint8_t patterns[] = {GRADIENT_PAD, GRADIENT_REPEAT, GRADIENT_REFLECT};
  const rRectD box = rect_d(0.25, 1.5, 611.75, 37);
  double corners[8];
  corners_of(box, corners);
  for (int kind = 0; kind < 3; ++kind) {
    for (uint8_t pattern : patterns) {
      for (const rPlacement& at : placements) {
        std::unique_ptr<cGradientColorRamp> gradient;
        uint8_t code = GRADIENT_LINEAR_X;
        if (kind == 0) {
          gradient = grey_ramp<cGradientLinearX>(-20.0, 140.0);
        } else if (kind == 1) {
          gradient = grey_ramp<cGradientLinearY>(3.0, 47.0);
          code = GRADIENT_LINEAR_Y;
        } else {
          gradient = grey_ramp<cGradientRadial>(0.0, 90.0);
          code = GRADIENT_RADIAL;
        }
        gradient->AddStopARGB(0.4, 0x80E53935u);
        gradient->SetFitTo(false);
        gradient->SetPattern(pattern);
        gradient->Rotate(at.angle);
        gradient->Scale(at.scale, at.scale);
        gradient->Translate(at.dx, at.dy);
        rGradientMapping mapping;
        ASSERT_TRUE(gradient_mapping(*gradient, code, box, corners, false, mapping));
        rGradientCanvas runs(620, 40), steps(620, 40);
        runs.Fill(box, *gradient, mapping, nullptr, true);
        steps.Fill(box, *gradient, mapping, nullptr, false);
        const size_t bytes = size_t(runs.bitmap->Stride()) * 40;
        EXPECT_EQ(0, std::memcmp(runs.bitmap->ScanLine(0), steps.bitmap->ScanLine(0), bytes))
            << "kind " << kind << " pattern " << int(pattern) << " angle " << at.angle << " scale " << at.scale;
      }
    }
  }
}

// A kind that reads one axis reuses a row for the rows that start at the same place, and
// fills a row whose axis does not move along it with one colour: both paint the bytes of the
// pixel-by-pixel steps, over shapes whose rows repeat, shorten from one start, start
// anywhere, are one pixel long or are cut by the clip box, for every pattern, turned,
// sheared, scaled and moved far.
TEST(GradientPaint, KeptAndOneColourRowsPaintAsOnePixelAtATime) {
  struct rShape {
    const char* name;
    std::vector<double> points;
    rRectD clip;
  };
  const rRectD whole = rect_d(0, 0, 300, 60);
  const rShape shapes[] = {
      {"rectangle", {2.25, 1.5, 287.75, 1.5, 287.75, 57, 2.25, 57}, whole},
      {"shortening rows", {10, 2, 290, 2, 10, 58}, whole},
      {"lengthening rows", {10.5, 2, 20, 2, 295, 58, 10.5, 58}, whole},
      {"diamond", {150, 0.5, 298, 30, 150, 59.5, 2, 30}, whole},
      {"one pixel wide", {100, 0, 101, 0, 101, 60, 100, 60}, whole},
      {"half a pixel wide", {40.25, 3, 40.75, 3, 40.75, 50, 40.25, 50}, whole},
      {"clipped", {-40, -10, 340, -10, 340, 70, -40, 70}, rect_d(13, 3, 251, 47)},
  };
  const rPlacement placements[] = {
      {"plain", 0, 1, 0, 0, 0},         {"turned", 15, 1, 0, 0, 0},          {"quarter turn", 90, 0.37, 0, 3.25, -1.5},
      {"sheared", 0, 1, 20, 0, 0},      {"far", 0, 7.5, 0, 1e6, -3e5},       {"small", 180, 1e-3, 0, -40.125, 12},
  };
  const uint8_t patterns[] = {GRADIENT_PAD, GRADIENT_REPEAT, GRADIENT_REFLECT};
  const rRectD box = rect_d(0.25, 1.5, 281.75, 37);
  double corners[8];
  corners_of(box, corners);
  for (uint8_t code : {GRADIENT_LINEAR_X, GRADIENT_LINEAR_Y, GRADIENT_RADIAL}) {
    for (uint8_t pattern : patterns) {
      for (const rPlacement& at : placements) {
        auto gradient = placed_ramp(code, pattern, at);
        rGradientMapping mapping;
        ASSERT_TRUE(gradient_mapping(*gradient, code, box, corners, false, mapping));
        for (const rShape& shape : shapes) {
          rGradientCanvas runs(300, 60), steps(300, 60);
          for (rGradientCanvas* canvas : {&runs, &steps}) {
            canvas->rasterizer.clip_box(shape.clip.x1, shape.clip.y1, shape.clip.x2, shape.clip.y2);
          }
          runs.FillPolygon(shape.points, *gradient, mapping, nullptr, true);
          steps.FillPolygon(shape.points, *gradient, mapping, nullptr, false);
          const size_t bytes = size_t(runs.bitmap->Stride()) * 60;
          EXPECT_EQ(0, std::memcmp(runs.bitmap->ScanLine(0), steps.bitmap->ScanLine(0), bytes))
              << "kind " << int(code) << " pattern " << int(pattern) << " " << at.name << " " << shape.name;
        }
      }
    }
  }
}

// Gradient space keeps sub-pixel precision at any scale: a linear gradient 4 units long
// drawn over 200 pixels has a level of its own for nearly every pixel, each within a level
// of the ramp's table at that place, and a repeated period of 0.1 unit (5 pixels) does not
// drift over the row, at any of the linear and radial kinds' precisions.
TEST(GradientPaint, SmallGradientsUnderALargeScale) {
  const rRectD box = rect_d(0, 0, 200, 10);
  double corners[8];
  corners_of(box, corners);
  {
    auto linear = grey_ramp<cGradientLinearX>(0.0, 4.0);
    linear->SetFitTo(false);
    linear->Scale(50, 50);  // 4 units over 200 pixels
    rGradientMapping mapping;
    ASSERT_TRUE(gradient_mapping(*linear, GRADIENT_LINEAR_X, box, corners, false, mapping));
    rGradientCanvas canvas(200, 10);
    canvas.Fill(box, *linear, mapping);
    std::set<int> greys;
    for (int32_t x = 0; x < 200; ++x) {
      const int grey = canvas.At(x, 5).r;
      greys.insert(grey);
      const uint32_t entry = std::min(255u, uint32_t((x + 0.5) / 200 * 256));
      EXPECT_NEAR(grey, linear->Color(entry)[0], 1) << x;
    }
    EXPECT_GE(greys.size(), 190u);
  }
  for (uint8_t pattern : {GRADIENT_REPEAT, GRADIENT_REFLECT}) {
    auto linear = grey_ramp<cGradientLinearX>(0.0, 0.1);
    linear->SetFitTo(false);
    linear->SetPattern(pattern);
    linear->Scale(50, 50);  // a period of 5 pixels (10 reflected)
    rGradientMapping mapping;
    ASSERT_TRUE(gradient_mapping(*linear, GRADIENT_LINEAR_X, box, corners, false, mapping));
    rGradientCanvas canvas(200, 10);
    canvas.Fill(box, *linear, mapping);
    const int32_t period = pattern == GRADIENT_REPEAT ? 5 : 10;
    for (int32_t x = 0; x + period < 200; ++x) {
      EXPECT_NEAR(canvas.At(x, 5).r, canvas.At(x + period, 5).r, 1) << int(pattern) << " at " << x;
    }
  }
}

TEST(GradientPaint, APerspectiveBendsTheGradient) {
  // The box's corners drawn onto a trapezoid narrower at the top: the corners map exactly
  // onto the gradient's rectangle, and the middle of the trapezoid is not its half-way point.
  auto linear = grey_ramp<cGradientLinearY>(0.0, 100.0);
  const rRectD box = rect_d(0, 0, 100, 100);
  const double trapezoid[8] = {140, 20, 260, 20, 380, 220, 20, 220};
  rGradientMapping bent, flat;
  ASSERT_TRUE(gradient_mapping(*linear, GRADIENT_LINEAR_Y, box, trapezoid, true, bent));
  EXPECT_TRUE(bent.perspective);
  const double rect[8] = {0, 0, 100, 0, 100, 100, 0, 100};
  for (int i = 0; i < 4; ++i) {
    double x = trapezoid[2 * i], y = trapezoid[2 * i + 1];
    bent.Transform(x, y);
    EXPECT_NEAR(x, rect[2 * i], 1e-6) << i;
    EXPECT_NEAR(y, rect[2 * i + 1], 1e-6) << i;
  }
  // The parallelogram through the first three corners, for comparison: half-way down it is
  // at y 50; through the perspective the far (narrow) half is shorter on the screen.
  ASSERT_TRUE(gradient_mapping(*linear, GRADIENT_LINEAR_Y, box, trapezoid, false, flat));
  double x = 200, y = 120;
  bent.Transform(x, y);
  EXPECT_GT(y, 60);
  rGradientCanvas canvas(400, 240);
  canvas.Fill(rect_d(20, 20, 380, 220), *linear, bent);
  EXPECT_NEAR(canvas.At(200, 120).r, y * 2.56, 4);
  EXPECT_LE(canvas.At(200, 22).r, 8);
  EXPECT_GE(canvas.At(200, 218).r, 245);
}

TEST(GradientPaint, MappingsThatCannotBeUndonePaintNothing) {
  auto radial = grey_ramp<cGradientRadial>(0.0, 100.0);
  auto linear = grey_ramp<cGradientLinearX>(0.0, 100.0);
  rGradientMapping mapping;
  double corners[8];
  // A box without width under fit-to.
  const rRectD thin = rect_d(10, 10, 10, 90);
  corners_of(thin, corners);
  EXPECT_FALSE(gradient_mapping(*radial, GRADIENT_RADIAL, thin, corners, false, mapping));
  // The same without fit-to: the corners collapse onto a line.
  radial->SetFitTo(false);
  EXPECT_FALSE(gradient_mapping(*radial, GRADIENT_RADIAL, thin, corners, false, mapping));
  EXPECT_FALSE(gradient_mapping(*radial, GRADIENT_RADIAL, thin, corners, true, mapping));
  // Corners a transformation put on one line, or nowhere.
  const rRectD box = rect_d(0, 0, 100, 100);
  const double line[8] = {0, 0, 50, 50, 100, 100, 50, 50};
  EXPECT_FALSE(gradient_mapping(*linear, GRADIENT_LINEAR_X, box, line, false, mapping));
  EXPECT_FALSE(gradient_mapping(*linear, GRADIENT_LINEAR_X, box, line, true, mapping));
  const double nan = std::nan("");
  const double lost[8] = {0, 0, nan, 0, 100, 100, 0, 100};
  EXPECT_FALSE(gradient_mapping(*linear, GRADIENT_LINEAR_X, box, lost, false, mapping));
  // A gradient matrix without an inverse.
  corners_of(box, corners);
  linear->Scale(0, 1);
  EXPECT_FALSE(gradient_mapping(*linear, GRADIENT_LINEAR_X, box, corners, false, mapping));
}

TEST(GradientPaint, AnExtentOf0ScalesBy00001) {
  auto linear = grey_ramp<cGradientLinearX>(0.0, 0.0);
  const rRectD box = rect_d(0, 0, 100, 100);
  double corners[8];
  corners_of(box, corners);
  rGradientMapping mapping;
  ASSERT_TRUE(gradient_mapping(*linear, GRADIENT_LINEAR_X, box, corners, false, mapping));
  double x = 1, y = 50;
  mapping.Transform(x, y);
  EXPECT_NEAR(x, 10000, 1e-6);
  EXPECT_NEAR(y, 500000, 1e-3);  // the y extent is d2 too
}

TEST(GradientPaint, EdgesAreAntiAliasedAndTheOwnMatrixActs) {
  auto linear = grey_ramp<cGradientLinearX>(0.0, 100.0);
  linear->SetPattern(GRADIENT_PAD);
  const rRectD box = rect_d(10.5, 0, 90.5, 20);
  double corners[8];
  corners_of(box, corners);
  rGradientMapping mapping;
  ASSERT_TRUE(gradient_mapping(*linear, GRADIENT_LINEAR_X, box, corners, false, mapping));
  rGradientCanvas canvas(100, 20);
  canvas.Fill(box, *linear, mapping);
  // Pixel 10 is half covered by a nearly black gradient: about half grey.
  EXPECT_NEAR(canvas.At(10, 10).r, 128, 4);
  EXPECT_LE(canvas.At(11, 10).r, 6);
  EXPECT_NEAR(canvas.At(90, 10).r, 255, 1);  // half covered by near white
  EXPECT_NEAR(canvas.At(89, 10).r, 252, 4);

  // The gradient's own matrix acts in its space: translated by 50, value 0 lies half-way.
  linear->Translate(50, 0);
  ASSERT_TRUE(gradient_mapping(*linear, GRADIENT_LINEAR_X, box, corners, false, mapping));
  double x = 50.5, y = 10;
  mapping.Transform(x, y);
  EXPECT_NEAR(x, 0, 1e-9);
}

TEST(GradientPaint, DistortionsFromTheState) {
  rGraphicsState state;
  rPeriodicDistortion distortion;
  struct rCase {
    uint8_t on;
    int32_t wave, swirl;
    bool ok;
    uint8_t kind;
  };
  const rCase cases[] = {{0, 1, 0, false, 0},
                         {1, 0, 0, false, 0},
                         {1, 1, 0, true, DISTORTION_WAVE},
                         {1, 0, 1, true, DISTORTION_SWIRL},
                         {1, 1, 2, true, DISTORTION_WAVE_SWIRL},
                         {1, 2, 1, true, DISTORTION_SWIRL_WAVE}};
  for (const rCase& c : cases) {
    state.distortionOn = c.on;
    state.waveOrder = c.wave;
    state.swirlOrder = c.swirl;
    state.distortionCenterX = 40;
    state.distortionAmplitude = 4;
    ASSERT_EQ(gradient_distortion(state, distortion), c.ok) << int(c.wave) << int(c.swirl);
    if (!c.ok) continue;
    EXPECT_EQ(distortion.Kind(), c.kind);
    EXPECT_EQ(distortion.CenterX(), 40);
    EXPECT_EQ(distortion.AmplitudeInverse(), 0.25);
  }
  // A distorted radial fill differs from the plain one, and stays inside the shape.
  auto radial = grey_ramp<cGradientRadial>(0.0, 100.0);
  const rRectD box = rect_d(0, 0, 200, 200);
  double corners[8];
  corners_of(box, corners);
  rGradientMapping mapping;
  ASSERT_TRUE(gradient_mapping(*radial, GRADIENT_RADIAL, box, corners, false, mapping));
  state.waveOrder = 1, state.swirlOrder = 0, state.distortionPeriod = 0.3, state.distortionAmplitude = 2;
  ASSERT_TRUE(gradient_distortion(state, distortion));
  rGradientCanvas plain(220, 220), waved(220, 220);
  plain.Fill(rect_d(0, 0, 200, 200), *radial, mapping);
  waved.Fill(rect_d(0, 0, 200, 200), *radial, mapping, &distortion);
  int32_t differ = 0;
  for (int32_t y = 0; y < 220; y += 3) {
    for (int32_t x = 0; x < 220; x += 3) {
      if (plain.At(x, y).r != waved.At(x, y).r) ++differ;
      if (x >= 200 || y >= 200) {
        ASSERT_EQ(waved.At(x, y).r, 255);
      }
    }
  }
  EXPECT_GT(differ, 100);
}

}  // namespace
