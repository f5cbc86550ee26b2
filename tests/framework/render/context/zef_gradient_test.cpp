/*
 * Checks the gradient classes from their colour stops to painted pixels. Stops go into a ramp, the
 * ramp gives a colour table, a function turns a point in subpixels (16 to a unit) into a distance,
 * and a span generator takes the table's colour for that distance. The tests follow this path:
 * first tables, then the functions behind each kind, then the image and contour kinds that must be
 * given a source, then painting, matrices and the ramps of SVG gradients. Where AGG has a
 * counterpart its result is the reference, and inputs AGG can't take are checked for clamping or
 * refusal.
 */
#include "framework/render/context/zef_gradient.h"

#include <gtest/gtest.h>

#include <agg_gradient_lut.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
// AGG's contour gradient, to compare contour maps with. Its header defines functions that
// are not inline: no other file of the test program may include it.
#include <agg_span_gradient_contour.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient_agg.h"
#include "framework/render/context/zef_pixel_access.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_agg_extensions.h"
#include "framework/render/geometry/zef_path.h"
#include "support/zef_test.h"
#include "support/zef_test_image.h"
#include "support/zef_test_svg.h"

namespace {

using Rgba = std::array<int, 4>;
using zef_test::cnNaN;

// Takes four bytes in the order they are stored, so the caller must pass R, G, B, A data and a
// pointer that is not null.
Rgba rgba_at(const uint8_t* c) { return {c[0], c[1], c[2], c[3]}; }

std::string rgba_text(const Rgba& c) {
  return std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
         std::to_string(c[3]);
}

// ---- colour ramps ----

struct rStop {
  // Position along the ramp. Tables are built from offsets in 0..1; the tests also pass values
  // outside that range, and NaN, to see them left out.
  double offset;
  // Alpha in the top byte, then red, green and blue: 0x80FF0000 is read back as {255, 0, 0, 128}.
  uint32_t argb;
};

// One expected table entry. With present false the ramp must return null for the index, and color
// is then not compared, which is why such rows leave it empty.
struct rProbe {
  uint32_t index;
  bool present;
  Rgba color;
};

// The entries of the table a ramp of the stops builds by the rule.
void expect_table(const char* name, const std::vector<rStop>& stops, uint32_t entries, uint8_t rule,
                  const std::vector<rProbe>& probes) {
  cGradientColorRamp ramp(entries);
  ramp.SetTableRule(rule);
  for (const rStop& s : stops) ramp.AddStopARGB(s.offset, s.argb);
  EXPECT_EQ(ramp.ColorCount(), entries) << name;
  for (const rProbe& p : probes) {
    const uint8_t* color = ramp.Color(p.index);
    // An ASSERT in a helper returns from the helper alone, so a wrong entry ends this case while
    // the calling loop goes on to the next one. The test for null below is still needed, since
    // null is the right answer for an index past the end.
    ASSERT_EQ(color != nullptr, p.present) << name << " entry " << p.index;
    if (color) {
      EXPECT_EQ(rgba_at(color), p.color) << name << " entry " << p.index << ": " << rgba_text(rgba_at(color));
    }
  }
}

TEST(GradientRamp, ColourTableEntries) {
  const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
  struct Case {
    const char* name;
    std::vector<rStop> stops;
    uint32_t entries;
    std::vector<rProbe> probes;
  } cases[] = {
      // Red to blue over 257 steps: entry 128 about halfway, entry 255 not quite blue.
      {"red to blue",
       {{0, 0xFFFF0000}, {1, 0xFF0000FF}},
       256,
       {{0, true, red}, {128, true, {128, 0, 127, 255}}, {255, true, {1, 0, 253, 255}}, {256, false, {}}}},
      {"stops sorted when added out of order",
       {{1, 0xFF0000FF}, {0, 0xFFFF0000}},
       256,
       {{0, true, red}, {128, true, {128, 0, 127, 255}}}},
      // Exactly equal offsets: only the first counts, and one stop fills the whole table.
      {"equal offsets keep the first", {{0.5, 0xFFFF0000}, {0.5, 0xFF0000FF}}, 256, {{0, true, red}, {255, true, red}}},
      {"one stop fills the table", {{0.3, 0xFF00FF00}}, 256, {{0, true, green}, {200, true, green}}},
      {"no stop is transparent", {}, 256, {{0, true, {0, 0, 0, 0}}, {255, true, {0, 0, 0, 0}}}},
      {"offsets outside 0..1 add nothing",
       {{-0.1, 0xFFFF0000}, {1.5, 0xFF00FF00}, {cnNaN, 0xFF00FF00}, {0.5, 0xFF0000FF}},
       256,
       {{0, true, blue}, {255, true, blue}}},
      {"four entries",
       {{0, 0xFFFF0000}, {1, 0xFF0000FF}},
       4,
       {{0, true, red}, {3, true, {102, 0, 153, 255}}, {4, false, {}}}},
      {"first colour up to the first stop, last after the last",
       {{0.25, 0x80FF0000}, {0.75, 0xFF0000FF}},
       8,
       {{0, true, {255, 0, 0, 128}}, {1, true, {255, 0, 0, 128}}, {6, true, blue}, {7, true, blue}}},
  };
  for (const Case& c : cases) expect_table(c.name, c.stops, c.entries, RAMP_TABLE_AGG, c.probes);
}

// SVG's rule: entry i is the colour at i / (n - 1), so both ends are the end stops' colours
// exactly, and two stops at one offset make a hard edge there.
TEST(GradientRamp, SvgRuleReachesBothEndsAndKeepsHardEdges) {
  const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, lime{0, 255, 0, 255};
  // Worked values: entry 51 of 256 is at 51 / 255 = 0.2, so red is 204 and blue 51; entry 2 of 5
  // is at 0.5, where both channels are 127.5 and round up to 128. An entry that falls exactly on a
  // shared offset takes the last stop there: entry 5 of 11 is at 0.5 and is already blue, and
  // entry 0 with two stops at 0 is lime, not red.
  struct Case {
    const char* name;
    std::vector<rStop> stops;
    uint32_t entries;
    std::vector<rProbe> probes;
  } cases[] = {
      {"red to blue, both ends exact",
       {{0, 0xFFFF0000}, {1, 0xFF0000FF}},
       256,
       {{0, true, red}, {51, true, {204, 0, 51, 255}}, {255, true, blue}}},
      {"padding before the first and after the last stop",
       {{0.25, 0xFFFF0000}, {0.75, 0xFF0000FF}},
       5,
       {{0, true, red}, {1, true, red}, {2, true, {128, 0, 128, 255}}, {3, true, blue}, {4, true, blue}}},
      {"a hard edge at one offset",
       {{0, 0xFFFF0000}, {0.5, 0xFFFF0000}, {0.5, 0xFF0000FF}, {1, 0xFF0000FF}},
       11,
       {{4, true, red}, {5, true, blue}, {6, true, blue}}},
      {"three at one offset: the last wins from there",
       {{0, 0xFFFF0000}, {0.5, 0xFFFF0000}, {0.5, 0xFF00FF00}, {0.5, 0xFF0000FF}},
       3,
       {{0, true, red}, {1, true, blue}, {2, true, blue}}},
      {"hard edges at both ends",
       {{0, 0xFFFF0000}, {0, 0xFF00FF00}, {1, 0xFF00FF00}, {1, 0xFF0000FF}},
       4,
       {{0, true, lime}, {2, true, lime}, {3, true, blue}}},
      {"translucent ends", {{0, 0x00FF0000}, {1, 0x800000FF}}, 3, {{0, true, {255, 0, 0, 0}}, {2, true, {0, 0, 255, 128}}}},
      {"one stop fills the table", {{0.3, 0xFF00FF00}}, 8, {{0, true, lime}, {7, true, lime}}},
      {"no stop is transparent", {}, 8, {{0, true, {0, 0, 0, 0}}, {7, true, {0, 0, 0, 0}}}},
  };
  for (const Case& c : cases) expect_table(c.name, c.stops, c.entries, RAMP_TABLE_SVG, c.probes);
  // Switching the rule back makes AGG's table again.
  cGradientColorRamp ramp(256);
  ramp.AddStopARGB(0, 0xFFFF0000);
  ramp.AddStopARGB(1, 0xFF0000FF);
  // The stops are already in place when the rule changes, and the table is read after each change.
  // A table kept from the earlier rule would fail the second comparison, where the last blue is
  // 253 and not 255.
  ramp.SetTableRule(RAMP_TABLE_SVG);
  EXPECT_EQ(rgba_at(ramp.Color(255)), blue);
  ramp.SetTableRule(RAMP_TABLE_AGG);
  EXPECT_EQ(rgba_at(ramp.Color(255)), (Rgba{1, 0, 253, 255}));
}

TEST(GradientRamp, SettersAndStops) {
  cGradientLinearX gradient(0, 100);
  // The distances are kept as absolute values: -20 is read back as 20 and -300 as 300.
  gradient.SetD1(-20);
  EXPECT_EQ(gradient.D1(), 20);
  gradient.SetD2(-300);
  EXPECT_EQ(gradient.D2(), 300);
  // A table needs at least two entries, so counts of 0 and 1 are raised to 2 and not refused.
  for (const uint32_t n : {0u, 1u}) {
    gradient.SetColorCount(n);
    EXPECT_EQ(gradient.ColorCount(), 2u) << n;
  }
  gradient.SetColorCount(1000);
  EXPECT_EQ(gradient.ColorCount(), 1000u);

  // SetAlpha touches only stops added after it.
  gradient.AddStopRGB(0, 0x102030, 255);
  gradient.SetAlpha(128);
  // The stop's own alpha is scaled by the ramp's: 255 x 128 / 255 = 128.
  gradient.AddStopRGBA(1, 1, 2, 3, 255);
  gradient.AddStopARGB(0.5, 0xC8000000);  // alpha 200: Trunc(200 x 128 / 255 + 0.5) = 100
  // FirstStop starts a walk whose position the ramp keeps, and NextStop carries it on, so these
  // calls must stay in this order. Stops come out by offset: the one added last, at 0.5, is the
  // middle one. Its neighbour at 0 was added before SetAlpha and keeps alpha 255.
  const rColorStop* first = gradient.FirstStop();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(rgba_at(first->color), (Rgba{0x10, 0x20, 0x30, 255}));
  const rColorStop* middle = gradient.NextStop();
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->offset, 0.5);
  EXPECT_EQ(middle->color[3], 100);
  const rColorStop* last = gradient.NextStop();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(rgba_at(last->color), (Rgba{1, 2, 3, 128}));
  EXPECT_EQ(gradient.NextStop(), nullptr);

  // Without stops the walk ends at once, but the table can still be read: its entries are
  // transparent black.
  gradient.ClearStops();
  EXPECT_EQ(gradient.FirstStop(), nullptr);
  EXPECT_EQ(rgba_at(gradient.Color(0)), (Rgba{0, 0, 0, 0}));
}

// Offsets closer than 1/1000 keep the order they were added in.
TEST(GradientRamp, NearlyEqualOffsetsKeepTheirOrder) {
  cGradientColorRamp ramp;
  // 0.5004 and 0.5 are 0.0004 apart and count as equal for the order, so the one added first stays
  // in front although it is larger. The stop at 0.2 is far enough away to move before both.
  ramp.AddStopARGB(0.5004, 0xFF0000FF);
  ramp.AddStopARGB(0.5, 0xFFFF0000);
  ramp.AddStopARGB(0.2, 0xFF00FF00);
  std::vector<double> offsets;
  for (const rColorStop* s = ramp.FirstStop(); s; s = ramp.NextStop()) offsets.push_back(s->offset);
  EXPECT_EQ(offsets, (std::vector<double>{0.2, 0.5004, 0.5}));
}

// The table is AGG's gradient_lut for the same stops, at any size.
template <unsigned N>
void expect_table_as_agg(const std::vector<rStop>& stops) {
  // AGG takes the table size as a template argument, which is why this helper is a template and
  // not a function with a size parameter.
  agg::gradient_lut<agg::color_interpolator<agg::rgba8>, N> lut;
  cGradientColorRamp ramp(N);
  for (const rStop& s : stops) {
    lut.add_color(s.offset, agg::rgba8(uint8_t(s.argb >> 16), uint8_t(s.argb >> 8), uint8_t(s.argb),
                                       uint8_t(s.argb >> 24)));
    ramp.AddStopARGB(s.offset, s.argb);
  }
  // AGG's table has to be built by an explicit call after the last stop, while the ramp hands out
  // a finished one from ColorTable.
  lut.build_lut();
  const rGradientColorFunction* table = ramp.ColorTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->size(), N);
  for (unsigned i = 0; i < N; ++i) {
    // Compared channel by channel without tolerance: the ramp must round as AGG does, not just
    // come close.
    const agg::rgba8 a = lut[i], b = (*table)[i];
    ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << stops.size() << " stops, entry " << i;
  }
}

TEST(GradientRamp, TableMatchesAggsGradientLut) {
  for (const int count : {2, 8, 32}) {
    std::vector<rStop> stops;
    // A fixed seed gives the same stops on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits, which the language defines.
    uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Distinct offsets: AGG's own sort is not stable for equal ones.
      stops.push_back({(i + (seed % 100) / 200.0) / count, seed | 0x10000000u});
    }
    // The shift added to i is at most 99 / 200, so neighbouring offsets are at least 0.505 / count
    // apart. For 32 stops that is about 0.016, well above the 1/1000 under which the ramp keeps
    // the order of adding. With a table of 3 entries many of the 32 stops share an entry, which
    // checks that the same one wins in both.
    expect_table_as_agg<256>(stops);
    expect_table_as_agg<1000>(stops);
    expect_table_as_agg<3>(stops);
  }
}

TEST(GradientRamp, TablesBeyondTheBoundAreNotBuilt) {
  cGradientColorRamp ramp;
  ramp.AddStopARGB(0, 0xFFFF0000);
  ramp.AddStopARGB(1, 0xFF0000FF);
  // One entry above the bound is accepted as a count but gives no table, so both readers must
  // return null.
  ramp.SetColorCount(cnGradientMaxColors + 1);
  EXPECT_EQ(ramp.ColorTable(), nullptr);
  EXPECT_EQ(ramp.Color(0), nullptr);
  ramp.SetColorCount(0xFFFFFFFFu);
  // The index is below the count of 0xFFFFFFFF, so an index check alone would let it through; the
  // null has to come from the bound on the table.
  EXPECT_EQ(ramp.Color(0xFFFFFFFEu), nullptr);
  // The bound itself is allowed, and the ramp recovers from the refused sizes with its stops
  // intact.
  ramp.SetColorCount(cnGradientMaxColors);
  ASSERT_NE(ramp.ColorTable(), nullptr);
  EXPECT_EQ(ramp.ColorTable()->size(), cnGradientMaxColors);
}

// ---- kinds ----

TEST(GradientKinds, KindOfEachClass) {
  struct Case {
    std::unique_ptr<cGradient> gradient;
    uint8_t kind;
  };
  // A plain array, because a vector filled from braces would have to copy its elements and a
  // unique_ptr can't be copied.
  Case cases[] = {
      {std::make_unique<cGradientLinearX>(), GRADIENT_LINEAR_X},
      {std::make_unique<cGradientLinearY>(), GRADIENT_LINEAR_Y},
      {std::make_unique<cGradientRadial>(), GRADIENT_RADIAL},
      {std::make_unique<cGradientConic>(), GRADIENT_CONIC},
      {std::make_unique<cGradientConicAngle>(), GRADIENT_CONIC_ANGLE},
      {std::make_unique<cGradientDiamond>(), GRADIENT_DIAMOND},
      {std::make_unique<cGradientXY>(), GRADIENT_XY},
      {std::make_unique<cGradientSqrtXY>(), GRADIENT_XY_SQRT},
      {std::make_unique<cGradientRadialFocus>(100, 0, 0, 1), GRADIENT_RADIAL_FOCUS},
      {std::make_unique<cGradientContour>(), GRADIENT_CONTOUR},
      {std::make_unique<cGradientAutoContour>(), GRADIENT_AUTO_CONTOUR},
      {std::make_unique<cGradientBitmap>(), GRADIENT_BITMAP},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gradient_kind(c.gradient.get()), c.kind);
    EXPECT_TRUE(c.gradient->IsDrawable()) << int(c.kind);
    EXPECT_TRUE(c.gradient->Identify(cGradient::TypeId())) << int(c.kind);
    // The image kind needs a single entry: its function writes the colour it finds there, and the
    // span reads that entry back. The other kinds start with 256.
    EXPECT_EQ(c.gradient->ColorCount(), c.kind == GRADIENT_BITMAP ? 1u : 256u) << int(c.kind);
  }
  // A ramp has stops and a table but no function of a point, so it counts as no kind, as do null
  // and a bare list of stops.
  cGradientColorRamp ramp;
  EXPECT_EQ(gradient_kind(&ramp), GRADIENT_NONE);
  EXPECT_FALSE(ramp.IsDrawable());
  EXPECT_EQ(gradient_kind(nullptr), GRADIENT_NONE);
  cColorRamp stops;
  EXPECT_EQ(gradient_kind(&stops), GRADIENT_NONE);
}

TEST(GradientKinds, PlacementFields) {
  cGradientRadial gradient;
  EXPECT_TRUE(gradient.TieTo());
  EXPECT_TRUE(gradient.FitTo());
  EXPECT_EQ(gradient.Pattern(), GRADIENT_PAD);
  EXPECT_EQ(gradient.ExtentX(), 100);
  // The outputs start at -1 so that the check after the failed call can tell an untouched variable
  // from one set to 0.
  double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  EXPECT_FALSE(gradient.GetBounds(x1, y1, x2, y2));
  EXPECT_EQ(x1, -1);
  // SetBounds takes a corner and a size, GetBounds gives two corners: 10 + 30 = 40 and 20 + 40 =
  // 60.
  gradient.SetBounds(true, 10, 20, 30, 40);
  ASSERT_TRUE(gradient.GetBounds(x1, y1, x2, y2));
  EXPECT_EQ((std::array<double, 4>{x1, y1, x2, y2}), (std::array<double, 4>{10, 20, 40, 60}));
  gradient.SetBounds(false, 0, 0, 0, 0);
  EXPECT_FALSE(gradient.HasBounds());
  const rAffineMatrix m = gradient.GetMatrix();
  EXPECT_EQ(m.sx, 1);
  EXPECT_EQ(m.tx, 0);

  // An auto-contour puts no frame around its map while a plain contour starts with 10. Both
  // distances are passed on to the contour function, the negative one as its absolute value.
  cGradientAutoContour contour(5, -50);
  EXPECT_EQ(contour.Contour()->Frame(), 0);
  EXPECT_EQ(contour.Contour()->D1(), 5);
  EXPECT_EQ(contour.Contour()->D2(), 50);
  EXPECT_EQ(cGradientContour().Contour()->Frame(), 10);
}

TEST(GradientKinds, ABoxKeeperPutsBackExactlyTheBoxThereWas) {
  // Corners whose far one a size does not give back: x1 + (x2 - x1) misses x2 by a bit.
  const double x1 = -949.1082780130783, y1 = 3, x2 = 82.82494558699318, y2 = 7;
  // Guards the test's own numbers: if the sum gave x2 back exactly, a keeper that stored sizes
  // would pass unnoticed.
  ASSERT_NE(x1 + (x2 - x1), x2);
  struct Row {
    const char* name;
    bool had;
  } rows[] = {{"a box", true}, {"none", false}};
  for (const Row& row : rows) {
    cGradientLinearX gradient;
    // Sets the box by its corners. SetBounds would take a size and bring in the very rounding this
    // test is about.
    if (row.had) gradient.RestoreBounds(true, x1, y1, x2, y2);
    {
      // The keeper sets its own box on construction and puts the former state back when the block
      // ends, so the checks inside the braces see the new box and those after them the old one, or
      // none if there was none.
      cGradientBoxKeeper keeper(&gradient, 1, 2, 30, 40);
      double a = 0, b = 0, c = 0, d = 0;
      ASSERT_TRUE(gradient.GetBounds(a, b, c, d)) << row.name;
      EXPECT_EQ((std::array<double, 4>{a, b, c, d}), (std::array<double, 4>{1, 2, 31, 42})) << row.name;
    }
    double a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(gradient.GetBounds(a, b, c, d), row.had) << row.name;
    if (row.had) {
      EXPECT_EQ((std::array<double, 4>{a, b, c, d}), (std::array<double, 4>{x1, y1, x2, y2})) << row.name;
    }
  }
  // A keeper with no gradient must do nothing, both here and when it is destroyed at the end of
  // the test.
  cGradientBoxKeeper nothing(nullptr, 1, 2, 3, 4);
}

// The value of the gradient's function at (x, y), in subpixels, with d from its d2.
int value_of(cGradient& gradient, int x, int y) {
  // Starts at a value no test expects, so that a kind whose function is not visited can't pass as
  // a valid 0.
  int value = std::numeric_limits<int>::min();
  // The visitor is called with the concrete function type of the gradient's kind, hence the
  // generic lambda. The d it passes is in subpixels, so a d2 of 100 becomes 1600.
  gradient_function_visit(gradient, [&](const auto& function) {
    value = function.calculate(x, y, gradient_subpixels(gradient.D2()));
  });
  return value;
}

TEST(GradientKinds, ValuesAtChosenPoints) {
  // The points are in subpixels and d is 1600 throughout. The half-turn conic gives |angle| / 180
  // x d, so 45 degrees is 400; the full-turn angle gives 90 degrees 400 and -90 degrees 1200. The
  // product kind gives 160 x 320 / 1600 = 32 and its root kind the root of 9 x 16, which is 12.
  // Repeating takes 1700 to 1700 - 1600 = 100 and -100 to 1500; reflecting takes 1700 to 3200 -
  // 1700 = 1500 and -100 to 100.
  struct Case {
    const char* name;
    std::unique_ptr<cGradient> gradient;
    uint8_t pattern;
    int x, y, value;
  };
  Case cases[] = {
      {"linear x", std::make_unique<cGradientLinearX>(), 0, 35, -7, 35},
      {"linear y", std::make_unique<cGradientLinearY>(), 0, 35, -7, -7},
      {"radial", std::make_unique<cGradientRadial>(), 0, 30, -40, 50},
      // AGG's integer square root is a fast approximation, and the function is AGG's.
      {"radial, far", std::make_unique<cGradientRadial>(), 0, 3000, -4000, 4996},
      {"conic at 45 degrees", std::make_unique<cGradientConic>(), 0, 16, 16, 400},
      {"conic at -90 degrees", std::make_unique<cGradientConic>(), 0, 0, -16, 800},
      {"conic at 180 degrees", std::make_unique<cGradientConic>(), 0, -16, 0, 1600},
      {"angle 0", std::make_unique<cGradientConicAngle>(), 0, 16, 0, 0},
      {"angle 90", std::make_unique<cGradientConicAngle>(), 0, 0, 16, 400},
      {"angle 180", std::make_unique<cGradientConicAngle>(), 0, -16, 0, 800},
      {"angle -90", std::make_unique<cGradientConicAngle>(), 0, 0, -16, 1200},
      {"diamond", std::make_unique<cGradientDiamond>(), 0, -70, 30, 70},
      {"xy", std::make_unique<cGradientXY>(), 0, 160, -320, 32},
      {"sqrt xy", std::make_unique<cGradientSqrtXY>(), 0, -9, 16, 12},
      {"focus 1 on the circle", std::make_unique<cGradientRadialFocus>(100, 0, 0, 1), 0, 1600, 0, 1600},
      {"focus 0 on the circle", std::make_unique<cGradientRadialFocus>(100, 0, 0, 0), 0, 0, 1600, 1600},
      {"repeat beyond d2", std::make_unique<cGradientLinearX>(), GRADIENT_REPEAT, 1700, 0, 100},
      {"repeat below 0", std::make_unique<cGradientLinearX>(), GRADIENT_REPEAT, -100, 0, 1500},
      {"reflect beyond d2", std::make_unique<cGradientLinearX>(), GRADIENT_REFLECT, 1700, 0, 1500},
      {"reflect below 0", std::make_unique<cGradientLinearX>(), GRADIENT_REFLECT, -100, 0, 100},
      {"bitmap", std::make_unique<cGradientBitmap>(), 0, 50, 50, 0},
      {"bitmap ignores the pattern", std::make_unique<cGradientBitmap>(), GRADIENT_REPEAT, 5000, 50, 0},
  };
  for (Case& c : cases) {
    c.gradient->SetPattern(c.pattern);
    EXPECT_EQ(value_of(*c.gradient, c.x, c.y), c.value) << c.name;
  }
  cGradientColorRamp ramp;  // no kind: the function is not visited
  EXPECT_FALSE(gradient_function_visit(ramp, [](const auto&) { FAIL(); }));
}

// With d2 other than 100 the angles below 0 count back from the gradient's own d, so the
// two halves meet at the half turn.
TEST(GradientKinds, FullTurnAngleSeamAtOtherRanges) {
  struct Case {
    double d2;
    int x, y, value;
  } cases[] = {
      {50, 0, -16, 600},   // 3/4 of d = 800
      {50, 0, 16, 200},    // 1/4
      {200, 0, -16, 2400}, // 3/4 of 3200
      {200, 1600, -1, 3200},  // just below the full turn
  };
  for (const Case& c : cases) {
    cGradientConicAngle gradient(0, c.d2);
    // One step of tolerance covers the rounding of the angle: the last point lies about 0.3
    // subpixels short of the full 3200.
    EXPECT_NEAR(value_of(gradient, c.x, c.y), c.value, 1) << c.d2 << " at " << c.x << ", " << c.y;
  }
  for (const double d2 : {50.0, 100.0, 300.0}) {
    cGradientConicAngle gradient(0, d2);
    // Two points far to the left, one subpixel on either side of the axis, so their angles are
    // almost exactly half a turn. Both must come out near d / 2, 2400 for a d2 of 300. If the
    // negative half were counted from a different d, the values would jump here and show as a
    // seam.
    const int above = value_of(gradient, -100000, 1), below = value_of(gradient, -100000, -1);
    EXPECT_NEAR(above, gradient_subpixels(d2) / 2, 1) << d2;
    EXPECT_NEAR(below, above, 2) << d2;
  }
}

// Inside AGG's range the checked functions give AGG's values.
TEST(GradientKinds, FunctionsMatchAggInItsRange) {
  agg::gradient_radial radial;
  agg::gradient_diamond diamond;
  agg::gradient_xy xy;
  agg::gradient_sqrt_xy sqrt_xy;
  agg::gradient_conic conic;
  agg::gradient_radial_focus focus(100, 30, -20);
  checked_gradient_radial_focus our_focus;
  our_focus.init(100, 30, -20);
  // The adaptors hold a function and fold its result, so wrapping the radial one on both sides
  // compares the folding as well.
  agg::gradient_repeat_adaptor<agg::gradient_radial> repeat(radial);
  agg::gradient_reflect_adaptor<agg::gradient_radial> reflect(radial);
  checked_gradient_radial our_radial;
  checked_gradient_repeat_adaptor<checked_gradient_radial> our_repeat(our_radial);
  checked_gradient_reflect_adaptor<checked_gradient_radial> our_reflect(our_radial);
  const int d = 1600;
  // The range keeps AGG's plain int arithmetic from overflowing: at the corners x² + y² is 8 x
  // 10^8, below the int limit of about 2.1 x 10^9. The uneven steps keep the points off the axes
  // and away from multiples of d.
  for (int y = -20000; y <= 20000; y += 997) {
    for (int x = -20000; x <= 20000; x += 1009) {
      ASSERT_EQ(checked_gradient_radial::calculate(x, y, d), radial.calculate(x, y, d)) << x << ", " << y;
      ASSERT_EQ(checked_gradient_diamond::calculate(x, y, d), diamond.calculate(x, y, d)) << x << ", " << y;
      ASSERT_EQ(checked_gradient_xy::calculate(x, y, d), xy.calculate(x, y, d)) << x << ", " << y;
      ASSERT_EQ(checked_gradient_sqrt_xy::calculate(x, y, d), sqrt_xy.calculate(x, y, d)) << x << ", " << y;
      ASSERT_EQ(checked_gradient_conic::calculate(x, y, d), conic.calculate(x, y, d)) << x << ", " << y;
      ASSERT_EQ(our_focus.calculate(x, y, d), focus.calculate(x, y, d)) << x << ", " << y;
      ASSERT_EQ(our_repeat.calculate(x, y, d), repeat.calculate(x, y, d)) << x << ", " << y;
      ASSERT_EQ(our_reflect.calculate(x, y, d), reflect.calculate(x, y, d)) << x << ", " << y;
    }
  }
  EXPECT_EQ(our_focus.radius(), focus.radius());
  EXPECT_EQ(our_focus.focus_x(), focus.focus_x());
}

// Where AGG's would overflow or divide by zero, the checked functions clamp.
TEST(GradientKinds, FunctionsAtTheEndsOfTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // The absolute value of the smallest int does not fit an int, so here and in the next two lines
  // the result must stop at the largest one and not wrap to a negative distance.
  EXPECT_EQ(checked_gradient_radial::calculate(kMin, kMin, 0), kMax);
  EXPECT_EQ(checked_gradient_diamond::calculate(kMin, 0, 0), kMax);
  EXPECT_EQ(checked_gradient_xy::calculate(kMin, kMin, 0), kMax);
  EXPECT_EQ(checked_gradient_xy::calculate(100, 7, 0), 700);  // d 0 counts as 1
  // The root of 2^31 x (2^31 - 1) is just under 2^31, about 2147483647.5, and is cut to the
  // largest int.
  EXPECT_EQ(checked_gradient_sqrt_xy::calculate(kMin, kMax, 0), 2147483647);
  // The point (-1, 0) is at half a turn, where the conic gives the whole of d.
  EXPECT_EQ(checked_gradient_conic::calculate(-1, 0, kMax), kMax);
  EXPECT_EQ(gradient_conic_angle::calculate(0, -1, kMin), 1610612736);  // |d - d/4|, in 64 bits
  checked_gradient_radial our_radial;
  // A period of 0 would be a division by zero; the repeat gives 0 instead.
  EXPECT_EQ(checked_gradient_repeat_adaptor<checked_gradient_radial>(our_radial).calculate(5, 5, 0), 0);
  // The period of a reflection is 2 x d, which for this d no longer fits an int. The radius is
  // clamped to the same number as d, the turning point, and must stay there.
  EXPECT_EQ(checked_gradient_reflect_adaptor<checked_gradient_radial>(our_radial).calculate(kMax, kMax, kMax),
            kMax);
}

TEST(GradientKinds, RadialFocusVariants) {
  // Variant 0, focus inside: 0 at the focus, the radius (1600 subpixels) on the circle in
  // every direction from it.
  cGradientRadialFocus inside(100, 0, 50, 0);
  // The focus is 50 units down, 800 subpixels, and the value there is 0.
  EXPECT_EQ(value_of(inside, 0, 800), 0);
  // The diagonal points are on the circle because 1600 / √2 is about 1131. They are rounded to
  // whole subpixels, which the tolerance of 2 makes up for.
  for (const auto& p : {std::pair{1600, 0}, {0, 1600}, {0, -1600}, {-1131, 1131}, {1131, -1131}}) {
    EXPECT_NEAR(value_of(inside, p.first, p.second), 1600, 2) << p.first << ", " << p.second;
  }
  // Halfway from the focus to the circle, straight down and straight up.
  EXPECT_NEAR(value_of(inside, 0, 1200), 800, 1);
  // Upwards the ray runs from 800 to -1600, 2400 subpixels against 800 downwards, so its middle is
  // at -400. Both middles give half the radius although their distances from the focus differ.
  EXPECT_NEAR(value_of(inside, 0, -400), 800, 1);

  // A focus outside the circle moves in along its direction to 0.99 r.
  gradient_radial_inside_focus moved;
  // 300 units are 4800 subpixels, three times the radius. The focus is brought in to 0.99 x 1600 =
  // 1584, so that it stays inside the circle and every ray from it meets the circle.
  moved.init(100, 300, 0);
  EXPECT_EQ(moved.focus_x(), 1584);
  EXPECT_EQ(moved.focus_y(), 0);
  EXPECT_EQ(moved.calculate(1584, 0, 0), 0);

  // Variant 1 is AGG's: the value on the circle is the radius too, and from the focus it
  // grows along the ray.
  cGradientRadialFocus agg_focus(100, 0, 50, 1);
  EXPECT_NEAR(value_of(agg_focus, 0, 800), 0, 1);
  EXPECT_NEAR(value_of(agg_focus, 1600, 0), 1600, 1);
  EXPECT_NEAR(value_of(agg_focus, 0, -1600), 1600, 1);

  // A zero radius has no value anywhere: 0, without undefined arithmetic.
  for (const uint8_t variant : {uint8_t(0), uint8_t(1)}) {
    // The focus sits on the centre of a circle with no extent, so the ratio of distances would be
    // 0 / 0 or a division by zero.
    cGradientRadialFocus zero(0, 0, 0, variant);
    EXPECT_EQ(value_of(zero, 500, 300), 0) << int(variant);
  }
  // No result is expected of this call. It has to return from a radius and a focus that fit no
  // int, one of them NaN, without an undefined conversion.
  cGradientRadialFocus huge(1e300, cnNaN, -1e300, 1);
  value_of(huge, 500, 300);
}

// ---- the image gradient ----

TEST(GradientBitmapKind, ReflectedTile) {
  // The colour of a pixel tells where it came from: red is 10x + 1, green 10y + 2, and alpha is
  // 0xC0 = 192. Pixel (2, 1) is therefore {21, 12, 7, 192}, and a wrong copy shows up in the
  // comparison.
  auto bitmap = zef_test::bitmap_of(3, 2, bmf_32RGBA, [](int32_t x, int32_t y) {
    return uint32_t(0xC0000000u | (uint32_t(10 * x + 1) << 16) | (uint32_t(10 * y + 2) << 8) | 7u);
  });
  cGradientBitmap gradient;
  // Reflection is worked into the tile: it holds the image and its mirror in both directions, 6 x
  // 4 for an image of 3 x 2. The extents remain those of the image.
  ASSERT_TRUE(gradient.SetBitmap(bitmap.get(), GRADIENT_REFLECT));
  EXPECT_EQ(gradient.ExtentX(), 3);
  EXPECT_EQ(gradient.ExtentY(), 2);
  rGradientImage& image = *gradient.Image();
  ASSERT_EQ(image.Width(), 6);
  ASSERT_EQ(image.Height(), 4);
  auto pixel = [&](int x, int y) { return rgba_at(image.Row(y) + 4 * x); };
  EXPECT_EQ(pixel(0, 0), (Rgba{1, 2, 7, 0xC0}));
  EXPECT_EQ(pixel(2, 1), (Rgba{21, 12, 7, 0xC0}));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(pixel(x, y), pixel(5 - x, y)) << x << ", " << y;
      EXPECT_EQ(pixel(x, y), pixel(x, 3 - y)) << x << ", " << y;
      // Maps a tile position back to the source: column 4 shows column 5 - 4 = 1, and row 2 shows
      // row 3 - 2 = 1.
      const int sx = x < 3 ? x : 5 - x, sy = y < 2 ? y : 3 - y;
      EXPECT_EQ(pixel(x, y), pixel(sx, sy)) << x << ", " << y;
    }
  }

  // Lookups repeat the tile both ways and carry the image's alpha.
  auto colour_at = [&](int x, int y) {
    // The lookup stores the colour it finds, and Color(0) then reads it, so the two calls belong
    // together in this order. The third argument, the range, is 0 since an image has no distance.
    image.calculate(x * 16, y * 16, 0);
    return rgba_at(gradient.Color(0));
  };
  // 7 mod 6 is 1 and 5 mod 4 is 1. Below zero the tile must go on without a gap, so -1 is the last
  // column and row, 5 and 3.
  EXPECT_EQ(colour_at(7, 5), pixel(1, 1));
  EXPECT_EQ(colour_at(-1, -1), pixel(5, 3));
  gradient.SetAlpha(128);  // 192 x 128 / 255 = 96.4
  // The alpha was changed after the image was set, and the next lookup already carries it; the
  // bitmap need not be set again.
  EXPECT_EQ(colour_at(0, 0), (Rgba{1, 2, 7, 96}));
  EXPECT_EQ(gradient.ColorTable()->size(), 1u);
  EXPECT_EQ(rgba_at(&(*gradient.ColorTable())[0].r), (Rgba{1, 2, 7, 96}));
}

TEST(GradientBitmapKind, SetBitmapFailuresKeepTheImage) {
  auto opaque = zef_test::bitmap_of(2, 2, bmf_24BGR, [](int32_t, int32_t) { return 0x00123456u; });
  cGradientBitmap gradient;
  rGradientImage* none = gradient.Image();
  // The image object exists before a bitmap has been set, and a lookup in it must work and leave a
  // transparent entry.
  none->calculate(0, 0, 0);
  EXPECT_EQ(rgba_at(gradient.Color(0)), (Rgba{0, 0, 0, 0}));  // no image: transparent black
  ASSERT_TRUE(gradient.SetBitmap(opaque.get(), GRADIENT_PAD));
  // Byte 4 of row 1 is the pixel (1, 1). The source has no alpha channel, so the 0x00 in the
  // colour above is lost and the tile gets 255.
  EXPECT_EQ(rgba_at(gradient.Image()->Row(1) + 4), (Rgba{0x12, 0x34, 0x56, 255}));  // 24-bit: alpha 255
  // Constructed with a size and a format but not opened, so it has no pixels to copy and is
  // refused like null.
  cBitmap closed(4, 4, bmf_32BGRA);
  EXPECT_FALSE(gradient.SetBitmap(&closed, GRADIENT_PAD));
  EXPECT_FALSE(gradient.SetBitmap(nullptr, GRADIENT_REFLECT));
  // Both refusals must leave the earlier 2 x 2 image in use.
  EXPECT_EQ(gradient.ExtentX(), 2);
  EXPECT_EQ(gradient.Image()->Width(), 2);
  rGradientImage image;
  EXPECT_FALSE(image.Create(0, 5));
  // 2^15 x 2^15 is 2^30 pixels, or 4 GiB at four bytes each. The size must be refused, and Row
  // gives null afterwards because no tile was made.
  EXPECT_FALSE(image.Create(1 << 15, 1 << 15));  // beyond the bound
  EXPECT_EQ(image.Row(0), nullptr);
}

// ---- the contour gradient ----

agg::path_storage triangle() {
  // The fractional 45.5 makes the height 35.5, so the rounding up of the map's size is exercised.
  agg::path_storage path;
  path.move_to(10, 10);
  path.line_to(60, 20);
  path.line_to(30, 45.5);
  path.close_polygon();
  return path;
}

agg::path_storage blob() {
  // Curves that have to be flattened, and a start at a negative x, so the path must be shifted to
  // fit into the map.
  agg::path_storage path;
  path.move_to(-5, 0);
  path.curve4(20, -30, 60, 40, 10, 30);
  path.curve3(-20, 20, -5, 0);
  path.close_polygon();
  return path;
}

TEST(GradientContourKind, MapsAsAggMakesThem) {
  for (const int frame : {10, 0, 3}) {
    // The loop takes a copy of each path, since both sides are handed the path itself and AGG's
    // takes it by a pointer that is not const.
    for (agg::path_storage path : {triangle(), blob()}) {
      agg::gradient_contour theirs;
      // The frame is set before the map is made because it goes into the map's size.
      theirs.frame(frame);
      ASSERT_NE(theirs.contour_create(&path), nullptr);
      rGradientContour ours;
      ours.SetFrame(frame);
      ASSERT_TRUE(ours.Create(path));
      ASSERT_EQ(ours.Width(), theirs.contour_width()) << frame;
      ASSERT_EQ(ours.Height(), theirs.contour_height()) << frame;
      // The samples start 40 pixels before the map and end 40 after it, so the two also have to
      // agree on points outside. Steps of 3 keep the number of lookups down.
      for (int y = -40; y < ours.Height() + 40; y += 3) {
        for (int x = -40; x < ours.Width() + 40; x += 3) {
          ASSERT_EQ(ours.calculate(x * 16, y * 16, 0), theirs.calculate(x * 16, y * 16, 0))
              << "frame " << frame << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(GradientContourKind, RefusedPathsKeepTheMap) {
  cGradientContour gradient(0, 100);
  // Before a path has been taken there is no map, and the extent is 0.
  EXPECT_EQ(gradient.ExtentX(), 0);
  agg::path_storage path = triangle();
  ASSERT_TRUE(gradient.ContourFromPathStorage(path));
  // (ceiling of 50 + 2 x 10 + 1) x (ceiling of 35.5 + 2 x 10 + 1)
  EXPECT_EQ(gradient.ExtentX(), 71);
  EXPECT_EQ(gradient.ExtentY(), 57);
  // Each path must be refused for its size or its numbers. A square of 5000 is not wide compared
  // with the 100000 of the row before, but comes to some 25 million pixels, so the area matters
  // and not just the sides.
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> points;
  } cases[] = {
      {"no vertex", {}},
      {"NaN", {{0, 0}, {cnNaN, 5}, {10, 10}}},
      {"infinite", {{0, 0}, {std::numeric_limits<double>::infinity(), 5}}},
      {"too wide", {{0, 0}, {100000, 5}, {0, 10}}},
      {"too many pixels", {{0, 0}, {5000, 0}, {5000, 5000}}},
      {"1e300", {{-1e300, 0}, {1e300, 1e300}}},
  };
  for (const Case& c : cases) {
    agg::path_storage bad;
    for (size_t i = 0; i < c.points.size(); ++i) {
      if (i == 0) bad.move_to(c.points[i].first, c.points[i].second);
      else bad.line_to(c.points[i].first, c.points[i].second);
    }
    EXPECT_FALSE(gradient.ContourFromPathStorage(bad)) << c.name;
    // 71 is the width from the triangle: a refused path must not clear or resize the map already
    // there.
    EXPECT_EQ(gradient.ExtentX(), 71) << c.name;
  }
  // A huge curve is refused before it is flattened.
  agg::path_storage curve;
  curve.move_to(0, 0);
  // The two ends are one unit apart in x and y and just the control points are huge, so a check of
  // the end points alone would miss it.
  curve.curve4(1e12, -1e12, -1e12, 1e12, 1, 1);
  EXPECT_FALSE(gradient.ContourFromPathStorage(curve));
}

TEST(GradientContourKind, ValuesFollowTheRange) {
  // The map holds values of one byte spread over d2: 512 / 256 gives the factor 2, and d1 = 8 is
  // added. A map value of 100 gives 208 units, or 3328 subpixels.
  cGradientContour gradient(8, 512);  // value = map x 2 + 8, in subpixels
  agg::path_storage path = triangle();
  ASSERT_TRUE(gradient.ContourFromPathStorage(path));
  const rGradientContour& contour = *gradient.Contour();
  for (int y = 0; y < contour.Height(); y += 7) {
    for (int x = 0; x < contour.Width(); x += 5) {
      const int map = contour.Map()[y * contour.Width() + x];
      // The 3 and the 15 are positions inside the pixel, which spans subpixels 0 to 15. For x = 5
      // the point is 83, and 83 / 16 is still 5, so the map is read at the same place.
      EXPECT_EQ(value_of(gradient, x * 16 + 3, y * 16 + 15), (map * 2 + 8) * 16) << x << ", " << y;
    }
  }
  gradient.SetD2(1e300);  // saturates
  // A map value times 1e300 fits no int and must end at the largest one.
  EXPECT_EQ(value_of(gradient, 0, 0), std::numeric_limits<int>::max());
}

// ---- painting ----

// Fills the whole surface through the span generator, with a renderer base over the
// surface's plain accessor.
template <class Span>
void paint(cSurface& surface, Span& span) {
  agg::renderer_base<cPixelAccess> base(*surface.Accessor(ACCESSOR_PLAIN));
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_u8 scanline;
  agg::span_allocator<agg::rgba8> allocator;
  // The rectangle follows whole pixel edges, so coverage is full everywhere and the probes see the
  // gradient's colour without blending at the border. The rasterizer closes the fourth side
  // itself.
  const double w = surface.Width(), h = surface.Height();
  rasterizer.move_to_d(0, 0);
  rasterizer.line_to_d(w, 0);
  rasterizer.line_to_d(w, h);
  rasterizer.line_to_d(0, h);
  agg::render_scanlines_aa(rasterizer, scanline, base, allocator, span);
}

Rgba probe(cBitmap& bitmap, int x, int y) {  // px32BGRA
  // The bitmap stores blue first; the bytes are reordered so that results compare with the R, G,
  // B, A values used in the tests.
  const uint8_t* p = bitmap.ScanLine(y) + 4 * x;
  return {p[2], p[1], p[0], p[3]};
}

bool near(const Rgba& a, const Rgba& b, int tolerance) {
  for (int i = 0; i < 4; ++i) {
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

TEST(GradientPainting, LinearAndRadialThroughSpanGradient) {
  using tInterpolator = agg::span_interpolator_linear<>;
  struct Probe {
    int x, y;
    Rgba color;
  };

  // Linear: red at x = 0 to blue at x = 200 (d2 = 100 units over 200 pixels), through
  // AGG's span_gradient with the ramp's colour table.
  auto linear_bitmap = zef_test::bitmap_of(200, 20, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF000000u; });
  cSurfaceBitmap linear_surface;
  ASSERT_TRUE(linear_surface.Bind(linear_bitmap.get(), true));
  cGradientLinearX linear(0, 100);
  linear.AddStopARGB(0, 0xFFFF0000);
  linear.AddStopARGB(1, 0xFF0000FF);
  // The matrix goes from surface pixels to gradient units, the inverse of placing the gradient:
  // pixel 200 becomes 100, which is d2.
  agg::trans_affine to_linear = agg::trans_affine_scaling(0.5);
  tInterpolator linear_interpolator(to_linear);
  checked_gradient_x x_function;
  // AGG's span takes both distances in units and converts them to subpixels itself.
  agg::span_gradient<agg::rgba8, tInterpolator, checked_gradient_x, const rGradientColorFunction> linear_span(
      linear_interpolator, x_function, *linear.ColorTable(), linear.D1(), linear.D2());
  paint(linear_surface, linear_span);
  // Pixel 100 is at 50 units, entry 128 of the table; pixel 50 is at 25 units, entry 64, where red
  // is 255 x (1 - 64 / 257), about 191.
  for (const Probe& p : {Probe{0, 5, {255, 0, 0, 255}}, Probe{100, 10, {128, 0, 127, 255}},
                         Probe{199, 19, {1, 0, 253, 255}}, Probe{50, 0, {191, 0, 64, 255}}}) {
    const Rgba got = probe(*linear_bitmap, p.x, p.y);
    EXPECT_TRUE(near(got, p.color, 2)) << "linear at " << p.x << ": " << rgba_text(got);
  }

  // Radial: white in the centre of a 100 x 100 surface to black at 50 pixels, padded
  // beyond, through the function of the gradient's kind and the framework's span.
  auto radial_bitmap = zef_test::bitmap_of(100, 100, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF00FF00u; });
  cSurfaceBitmap radial_surface;
  ASSERT_TRUE(radial_surface.Bind(radial_bitmap.get(), true));
  cGradientRadial radial(0, 100);
  radial.AddStopARGB(0, 0xFFFFFFFF);
  radial.AddStopARGB(1, 0xFF000000);
  // The left factor is applied first: the centre moves to the origin, then distances are doubled.
  // Pixel (75, 50) becomes (25, 0) and then (50, 0), half of d2, so the grey is 128. Scaling first
  // would put the centre at pixel 25.
  agg::trans_affine to_radial = agg::trans_affine_translation(-50, -50) * agg::trans_affine_scaling(2);
  tInterpolator radial_interpolator(to_radial);
  ASSERT_TRUE(gradient_function_visit(radial, [&](const auto& function) {
    using Function = std::decay_t<decltype(function)>;
    // The framework's span expects its distances already in subpixels, unlike AGG's above. It is
    // built and painted inside the visitor because the function's type is known just there.
    rGradientSpan<tInterpolator, Function> span(radial_interpolator, function, *radial.ColorTable(),
                                                gradient_subpixels(radial.D1()), gradient_subpixels(radial.D2()));
    paint(radial_surface, span);
  }));
  // Pixel (0, 0) is at about 141 units from the centre, beyond d2 = 100, and shows that the last
  // colour goes on outside the circle.
  for (const Probe& p : {Probe{50, 50, {255, 255, 255, 255}}, Probe{75, 50, {128, 128, 128, 255}},
                         Probe{50, 25, {128, 128, 128, 255}}, Probe{99, 50, {0, 0, 0, 255}},
                         Probe{0, 0, {0, 0, 0, 255}}}) {
    const Rgba got = probe(*radial_bitmap, p.x, p.y);
    EXPECT_TRUE(near(got, p.color, 4)) << "radial at " << p.x << ", " << p.y << ": " << rgba_text(got);
  }
}

// ---- matrix operations ----

TEST(GradientMatrix, OperationsAndTheirCentres) {
  // What the gradient's matrix does to a point after the operation.
  auto mapped = [](const cGradient& g, double x, double y) {
    // The point is passed by value and changed in place, so the caller's numbers stay as they
    // were.
    matrix_transform_point(g.GetMatrix(), x, y);
    return std::pair{x, y};
  };
  {
    cGradientRadial radial;
    radial.Translate(10, -5);
    // Operations are appended: (1, 1) moves to (11, -4) and is then scaled to (22, -12). The other
    // order would give (12, -2).
    radial.Scale(2, 3);  // after the translation
    EXPECT_EQ(mapped(radial, 1, 1), (std::pair{22.0, -12.0}));
    // An operation hands back the gradient's own matrix and not a copy, so a caller can go on
    // working with it.
    EXPECT_EQ(&radial.Rotate(0), radial.Matrix());
  }
  {
    cGradientRadial radial;  // about the origin
    radial.Rotate(90);
    const auto p = mapped(radial, 10, 0);
    EXPECT_NEAR(p.first, 0, 1e-9);
    EXPECT_NEAR(p.second, 10, 1e-9);  // clockwise on the screen
  }
  {
    cGradientLinearX linear(0, 100);  // about (50, 50)
    linear.Rotate(90);
    const auto c = mapped(linear, 50, 50);
    EXPECT_NEAR(c.first, 50, 1e-9);
    EXPECT_NEAR(c.second, 50, 1e-9);
    // Relative to the centre the point is (50, 0); the quarter turn makes it (0, 50), which is
    // (50, 100) again in the gradient's coordinates.
    const auto p = mapped(linear, 100, 50);
    EXPECT_NEAR(p.first, 50, 1e-9);
    EXPECT_NEAR(p.second, 100, 1e-9);
  }
  {
    // The centre depends on the range: for d2 = 40 it is (20, 20), and half a turn takes the
    // origin to twice that.
    cGradientLinearY linear(0, 40);
    linear.Rotate(180);
    const auto p = mapped(linear, 0, 0);
    EXPECT_NEAR(p.first, 40, 1e-9);
    EXPECT_NEAR(p.second, 40, 1e-9);
  }
  {
    cGradientRadial skewed;
    // Skew takes radians where Rotate takes degrees. The tangent is 0.5, so a point at y = 10
    // moves 5 in x and keeps its y.
    skewed.Skew(std::atan(0.5), 0);
    const auto p = mapped(skewed, 0, 10);
    EXPECT_NEAR(p.first, 5, 1e-9);
    EXPECT_NEAR(p.second, 10, 1e-9);
  }
  {
    cGradientAutoContour contour;  // about the centre of its map
    cPath path;
    path.MoveTo(0, 0);
    path.LineTo(40, 0);
    path.LineTo(40, 20);
    path.ClosePolygon();
    ASSERT_TRUE(contour.ContourFromPath(&path));
    // The box is 40 x 20 and the map one pixel larger each way. Its centre is (20.5, 10.5), so
    // half a turn takes the origin to (41, 21).
    ASSERT_EQ(contour.ExtentX(), 41);
    ASSERT_EQ(contour.ExtentY(), 21);
    contour.Rotate(180);
    const auto p = mapped(contour, 0, 0);
    EXPECT_NEAR(p.first, 41, 1e-9);
    EXPECT_NEAR(p.second, 21, 1e-9);
  }
  {
    auto bitmap = zef_test::bitmap_of(30, 10, bmf_24BGR, [](int32_t, int32_t) { return 0x00FFFFFFu; });
    cGradientBitmap image;
    ASSERT_TRUE(image.SetBitmap(bitmap.get(), GRADIENT_PAD));
    // The centre comes from the extents of the image, (15, 5) for 30 x 10, so it must be set
    // before the rotation.
    image.Rotate(180);
    const auto p = mapped(image, 0, 0);
    EXPECT_NEAR(p.first, 30, 1e-9);
    EXPECT_NEAR(p.second, 10, 1e-9);
  }
}

TEST(GradientContourKind, ContourFromPathTakesOnlyPaths) {
  cGradientAutoContour contour;
  cPath path;
  path.MoveTo(5, 5);
  path.Curve4To(60, 0, 0, 60, 30, 30);
  path.ClosePolygon();
  ASSERT_TRUE(contour.ContourFromPath(&path));
  // No frame around an auto-contour's map: (ceiling of the box) + 1 on each side.
  const rRectD& box = path.Bounds();
  // The expected size is taken from the path's own bounds, so the test does not depend on how far
  // the curve bulges.
  EXPECT_EQ(contour.ExtentX(), std::ceil(box.x2 - box.x1) + 1);
  EXPECT_EQ(contour.ExtentY(), std::ceil(box.y2 - box.y1) + 1);
  cGradientRadial not_a_path;
  // The parameter accepts other objects than paths, so the type has to be checked at run time: a
  // gradient, null and a path without vertices are refused.
  EXPECT_FALSE(contour.ContourFromPath(&not_a_path));
  EXPECT_FALSE(contour.ContourFromPath(nullptr));
  cPath empty;
  EXPECT_FALSE(contour.ContourFromPath(&empty));
  // The height is still that of the first path after three refusals.
  EXPECT_EQ(contour.ExtentY(), std::ceil(box.y2 - box.y1) + 1);
}

// ---- SVG gradients ----

TEST(GradientSvg, OneRampPerGradientFromItsStops) {
  auto image = zef_test::read_svg(
      "<svg xmlns='http://www.w3.org/2000/svg'><defs>"
      "<linearGradient id='a'><stop offset='0' stop-color='#ff0000'/><stop offset='1' stop-color='#0000ff'/>"
      "</linearGradient>"
      "<radialGradient id='b'><stop offset='0.25' stop-color='#00ff00' stop-opacity='0.5'/>"
      "<stop offset='0.5' stop-color='#ffffff'/><stop offset='1' stop-color='#000000'/></radialGradient>"
      "</defs><rect width='10' height='10' fill='url(#a)'/><circle r='5' fill='url(#b)'/></svg>");
  ASSERT_TRUE(image->IsOpened());
  rSVGGradient* a = gradient_find_by_ref(image->Gradients(), "a");
  rSVGGradient* b = gradient_find_by_ref(image->Gradients(), "b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  cGradientColorRamp* ramp_a = svg_gradient_ramp(*a);
  cGradientColorRamp* ramp_b = svg_gradient_ramp(*b);
  ASSERT_NE(ramp_a, nullptr);
  ASSERT_NE(ramp_b, nullptr);
  EXPECT_NE(ramp_a, ramp_b);
  // The ramp is made on the first call and kept in the gradient's ramp field; a second call gives
  // the same object, and the gradient owns it for the callers.
  EXPECT_EQ(svg_gradient_ramp(*a), ramp_a);  // made once
  EXPECT_EQ(a->ramp, ramp_a);
  EXPECT_EQ(ramp_a->ColorCount(), cnSvgRampColors);
  EXPECT_EQ(ramp_a->TableRule(), RAMP_TABLE_SVG);
  EXPECT_EQ(ramp_a->Stops().Count(), 2);
  EXPECT_EQ(ramp_b->Stops().Count(), 3);
  EXPECT_EQ(rgba_at(ramp_a->Color(0)), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(rgba_at(ramp_a->Color(cnSvgRampColors - 1)), (Rgba{0, 0, 255, 255}));
  // The first stop is at 0.25, so entry 0 takes its colour by padding. The opacity of 0.5 becomes
  // 127.5, rounded to 128.
  EXPECT_EQ(rgba_at(ramp_b->Color(0)), (Rgba{0, 255, 0, 128}));
  EXPECT_EQ(rgba_at(ramp_b->Color(cnSvgRampColors - 1)), (Rgba{0, 0, 0, 255}));  // the last stop's black
  // An offset below one before it is raised to it: a hard edge, the stops in their order.
  auto raised = zef_test::read_svg(
      "<svg xmlns='http://www.w3.org/2000/svg'><linearGradient id='c'><stop offset='0.6' stop-color='#ff0000'/>"
      "<stop offset='0.2' stop-color='#0000ff'/></linearGradient><rect width='1' height='1' fill='url(#c)'/></svg>");
  cGradientColorRamp* ramp_c = svg_gradient_ramp(*gradient_find_by_ref(raised->Gradients(), "c"));
  ASSERT_NE(ramp_c, nullptr);
  // Both stops end up at 0.6, so the entries at 0.59 and 0.61 lie on either side of the edge and
  // must be pure red and pure blue. Had the stops been sorted by their written offsets, blue would
  // come first.
  EXPECT_EQ(rgba_at(ramp_c->Color(uint32_t(0.59 * (cnSvgRampColors - 1)))), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(rgba_at(ramp_c->Color(uint32_t(0.61 * (cnSvgRampColors - 1)))), (Rgba{0, 0, 255, 255}));
  // The ramps go with the image (the leak checker of the sanitizer build watches).
  image.reset();
}

}  // namespace
