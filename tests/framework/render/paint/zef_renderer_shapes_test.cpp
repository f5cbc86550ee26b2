// The shape operations, the pen/fill/shadow operations and the shape pipeline of the
// drawing context, probed on the pixels they paint and the hits they record.
#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/context/zef_style_snapshots.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::add_square;
using zef_test::BitmapPtr;
using zef_test::cnBlue;
using zef_test::cnGreen;
using zef_test::cnRed;
using zef_test::pixel_at;
using zef_test::rCanvas;
using zef_test::rRGBA;
using zef_test::state_fields;


// Two hit tests recorded the same: mask rectangle, recorded box and every mask byte.
void expect_same_hits(cHitTest& a, cHitTest& b) {
  ASSERT_EQ(a.MaskX(), b.MaskX());
  ASSERT_EQ(a.MaskY(), b.MaskY());
  ASSERT_EQ(a.MaskWidth(), b.MaskWidth());
  ASSERT_EQ(a.MaskHeight(), b.MaskHeight());
  ASSERT_EQ(a.IsEmpty(), b.IsEmpty());
  const rRectI& ra = a.RecordedBox();
  const rRectI& rb = b.RecordedBox();
  ASSERT_TRUE(ra.x1 == rb.x1 && ra.y1 == rb.y1 && ra.x2 == rb.x2 && ra.y2 == rb.y2);
  rCoverageMask& ma = a.MaskPixels();
  rCoverageMask& mb = b.MaskPixels();
  for (int32_t y = 0; y < ma.Height(); ++y) {
    ASSERT_EQ(0, std::memcmp(ma.Pixels() + int64_t(y) * ma.Pitch(), mb.Pixels() + int64_t(y) * mb.Pitch(),
                             size_t(ma.Width())))
        << "mask row " << y;
  }
}

// The on-outline points of a recorded path.
std::vector<std::pair<double, double>> points_of(const agg::path_storage& path) {
  std::vector<std::pair<double, double>> points;
  for (unsigned i = 0; i < path.total_vertices(); ++i) {
    double x = 0, y = 0;
    if (agg::is_vertex(path.vertex(i, &x, &y))) points.emplace_back(x, y);
  }
  return points;
}

// A drawing into a hit test, named for the tests that draw it two ways.
struct rDrawCase {
  const char* name;
  std::function<void(cRendererSurface&, cHitTest&)> draw;
};

// Two drawings of the same shapes by different paths: the same pixels, and the same hits.
void expect_same_drawing(rCanvas& a, cHitTest& a_hit, rCanvas& b, cHitTest& b_hit) {
  EXPECT_EQ(a.Pixels(), b.Pixels());
  expect_same_hits(a_hit, b_hit);
}

// ---- the operations ----

TEST(RendererShapes, PenFillAndShadowOperations) {
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&)> run;
    std::function<void(const cRendererSurface&)> check;
  } cases[] = {
      {"NoPen twice keeps LINE_NONE", [](cRendererSurface& rs) { rs.NoPen(); rs.NoPen(); rs.RestorePen(); },
       [](const cRendererSurface& rs) { EXPECT_EQ(rs.State().lineStyle, LINE_NONE); }},
      {"NoPen once restores", [](cRendererSurface& rs) { rs.NoPen(); rs.RestorePen(); },
       [](const cRendererSurface& rs) { EXPECT_EQ(rs.State().lineStyle, LINE_SOLID); }},
      {"a line colour switches the pen on",
       [](cRendererSurface& rs) { rs.NoPen(); rs.StoreLineColor(0x80112233u); },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().lineStyle, LINE_SOLID);
         EXPECT_EQ(rs.GetLineColor(), 0x80112233u);
         EXPECT_EQ(rs.State().penAlpha, 0x80);
       }},
      {"AddDash makes the line dashed", [](cRendererSurface& rs) { rs.AddDash(4, 2); },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().lineStyle, LINE_DASHED);
         EXPECT_EQ(rs.State().keptLineStyle, LINE_DASHED);
         EXPECT_EQ(rs.State().dashes.Count(), 1);
       }},
      {"ClearDashes(false) stays dashed", [](cRendererSurface& rs) { rs.AddDash(4, 2); rs.ClearDashes(false); },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().lineStyle, LINE_DASHED);
         EXPECT_EQ(rs.State().dashes.Count(), 0);
       }},
      {"ClearDashes(true) is solid", [](cRendererSurface& rs) { rs.AddDash(4, 2); rs.ClearDashes(true); },
       [](const cRendererSurface& rs) { EXPECT_EQ(rs.State().lineStyle, LINE_SOLID); }},
      {"the auto contour is kind 11",
       [](cRendererSurface& rs) {
         static cGradientAutoContour gradient;
         rs.SetFillGradient(&gradient);
       },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().fillGradientKind, GRADIENT_AUTO_CONTOUR);
         EXPECT_EQ(rs.State().fillMode, FILL_GRADIENT);
       }},
      {"a ramp is no drawable gradient",
       [](cRendererSurface& rs) {
         static cGradientColorRamp ramp;
         rs.SetFillGradient(&ramp);
         rs.SetPenGradient(&ramp);
       },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().fillGradientKind, GRADIENT_NONE);
         EXPECT_EQ(rs.State().fillMode, FILL_SOLID);
         EXPECT_EQ(rs.State().penGradientOn, 0);
       }},
      {"a pen gradient", [](cRendererSurface& rs) {
         static cGradientLinearY gradient(0, 10);
         rs.SetPenGradient(&gradient);
       },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().penGradientKind, GRADIENT_LINEAR_Y);
         EXPECT_EQ(rs.State().penGradientOn, 1);
       }},
      {"SetCastShadow changes only what is not 0",
       [](cRendererSurface& rs) { rs.SetCastShadow(10, 20, 30, 40, 50); rs.SetCastShadow(0, 50, 0, 0, 0); },
       [](const cRendererSurface& rs) {
         const double* c = rs.State().shadowCast;
         EXPECT_EQ(c[0], 10);
         EXPECT_EQ(c[1], 50);
         EXPECT_EQ(c[2], 30);
         EXPECT_EQ(c[3], 40);
         EXPECT_EQ(c[4], 50);
         EXPECT_EQ(rs.GetShadowDistance(), 50);
         EXPECT_EQ(rs.State().shadowMode, SHADOW_CAST);
       }},
      {"SetShadowBlur(-3) stores 3", [](cRendererSurface& rs) { rs.SetShadowBlur(-3); },
       [](const cRendererSurface& rs) { EXPECT_EQ(rs.GetShadowBlur(), 3); }},
      {"a 0 x 0 pattern makes a 1 x 1 tile",
       [](cRendererSurface& rs) {
         rs.SetFillPattern(0, 0, [](cRendererSurface* tile) { tile->FillSurface(cnRed); });
       },
       [](const cRendererSurface& rs) {
         ASSERT_TRUE(rs.State().fillPattern);
         EXPECT_EQ(rs.State().fillPattern->Width(), 1);
         EXPECT_EQ(rs.State().fillPattern->Height(), 1);
         EXPECT_EQ(rs.State().fillPattern->Pixels()[0], 255);  // drawn by the callback, R first
         EXPECT_EQ(rs.State().fillMode, FILL_PATTERN);
         EXPECT_EQ(rs.State().patternOn, 1);
       }},
      {"a huge pattern is bounded",
       [](cRendererSurface& rs) { rs.SetFillPattern(1 << 30, 1 << 30, nullptr); },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().fillPattern->Width(), cRendererSurface::cnPatternMaxSide);
       }},
      {"a ramp of 255 colours leaves the shadow plain",
       [](cRendererSurface& rs) {
         static cGradientColorRamp ramp(255);
         rs.SetShadowGradient(&ramp);
       },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().shadowGradient, nullptr);
         EXPECT_EQ(rs.ShadowTable(), nullptr);
       }},
      {"a ramp of 256 colours makes the table",
       [](cRendererSurface& rs) {
         static cGradientColorRamp ramp(256);
         ramp.AddStopRGBA(0, 255, 0, 0, 255);
         ramp.AddStopRGBA(1, 0, 0, 255, 255);
         rs.SetShadowGradient(&ramp);
       },
       [](const cRendererSurface& rs) {
         const rPaintColor* table = rs.ShadowTable();
         ASSERT_NE(table, nullptr);
         EXPECT_EQ(table[0].r, 255);
         EXPECT_EQ(table[0].a, 0);
         EXPECT_EQ(table[10].a, 40);
         EXPECT_EQ(table[64].a, 255);
         EXPECT_GE(table[255].b, 250);
       }},
      {"SetDistortionPeriod(0) stores 0.01",
       [](cRendererSurface& rs) { rs.SetDistortionPeriod(0); rs.SetDistortionAmplitude(0); },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().distortionPeriod, 0.01);
         EXPECT_EQ(rs.State().distortionAmplitude, 0.01);
       }},
      {"wave then swirl", [](cRendererSurface& rs) { rs.AddWave(); rs.AddSwirl(); },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().waveOrder, 1);
         EXPECT_EQ(rs.State().swirlOrder, 2);
         EXPECT_TRUE(rs.HasDistortion());
       }},
      {"NoShadow keeps the mode", [](cRendererSurface& rs) { rs.SetZoomShadow(3); rs.NoShadow(); rs.NoShadow(); rs.RestoreShadow(); },
       [](const cRendererSurface& rs) {
         EXPECT_EQ(rs.State().shadowMode, SHADOW_ZOOM);
         EXPECT_EQ(rs.GetShadowDistance(), 3);
       }},
      {"NoFill and RestoreFill", [](cRendererSurface& rs) { rs.NoFill(); EXPECT_FALSE(rs.HasFill()); rs.RestoreFill(); },
       [](const cRendererSurface& rs) { EXPECT_EQ(rs.State().fillMode, FILL_SOLID); }},
      {"even-odd", [](cRendererSurface& rs) { rs.SetFillRule(FILL_EVENODD); },
       [](const cRendererSurface& rs) { EXPECT_TRUE(rs.IsEvenOdd()); }},
      {"line width and marker scale", [](cRendererSurface& rs) { rs.SetLineWidth(8); },
       [](const cRendererSurface& rs) { EXPECT_DOUBLE_EQ(rs.MarkerDefaultScale(), std::pow(8.0, 0.7)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(8, 8);
    c.run(canvas.rs);
    c.check(canvas.rs);
  }
}

// The default arrow head: move (-4s, 0), lines to (4s, -3s), (2s, 0), (4s, 3s), close; s is
// width^0.7 without a marker size, else the size multiplies the vertices as they are added.
TEST(RendererShapes, DefaultArrowHead) {
  struct Case {
    const char* name;
    double width;
    double size;  // < 0: none
    double s;
  } cases[] = {
      {"width 1", 1, -1, 1},
      {"width 8", 8, -1, std::pow(8.0, 0.7)},
      {"size 3", 8, 3, 3},
      {"size 0 means width^0.7", 8, 0, std::pow(8.0, 0.7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(8, 8);
    canvas.rs.SetLineWidth(c.width);
    if (c.size >= 0) canvas.rs.SetMarkerSize(c.size);
    canvas.rs.SetDefaultFinalMarker();
    const cCustomPath& shape = canvas.rs.State().finalMarker;
    ASSERT_EQ(shape.Count(), 5);
    const double want[4][2] = {{-4, 0}, {4, -3}, {2, 0}, {4, 3}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(shape.At(i + 1)->p1x, want[i][0] * c.s, 1e-9) << i;
      EXPECT_NEAR(shape.At(i + 1)->p1y, want[i][1] * c.s, 1e-9) << i;
    }
    EXPECT_EQ(shape.At(5)->command, CUSTOM_CLOSE);
    EXPECT_TRUE(canvas.rs.HasFinalMarker());
    EXPECT_EQ(canvas.rs.State().markersOn, 1);
    // A second call keeps the shape.
    canvas.rs.SetDefaultFinalMarker();
    EXPECT_EQ(shape.Count(), 5);
    canvas.rs.NoFinalMarker();
    EXPECT_EQ(canvas.rs.State().markersOn, 0);
  }
}

// The final shape sits at each line's start, the begin shape at its end, and a head turned
// off after it was set is not drawn; a transparent line colour paints and records neither
// the line nor its heads.
TEST(RendererShapes, LineEndsSitAtTheirEnds) {
  struct Case {
    const char* name;
    bool final_marker;
    bool begin_marker;
    void (cRendererSurface::*turn_off)();  // after both heads were set
  } cases[] = {{"final", true, false, nullptr},
               {"begin", false, true, nullptr},
               {"both", true, true, nullptr},
               {"both set, begin turned off", true, false, &cRendererSurface::NoBeginMarker},
               {"both set, final turned off", false, true, &cRendererSurface::NoFinalMarker}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(100, 40);
    cRendererSurface& rs = canvas.rs;
    rs.StoreLineColor(cnBlue);
    rs.SetLineWidth(2);
    rs.SetMarkerSize(4);  // a head 32 long, 24 wide
    if (c.turn_off) {
      rs.SetDefaultLineEnds();
      (rs.*c.turn_off)();
    } else {
      if (c.final_marker) rs.SetDefaultFinalMarker();
      if (c.begin_marker) rs.SetDefaultBeginMarker();
    }
    rs.Line(nullptr, 30, 20, 70, 20);
    // The point lies 16 behind the end along the line, the barbs 16 before it, 12 off it.
    // At the start: the head spans x 14..46 with the point at 14; at the end 54..86.
    EXPECT_EQ(!canvas.IsWhite(18, 20), c.final_marker);
    EXPECT_EQ(!canvas.IsWhite(40, 12), c.final_marker);
    EXPECT_EQ(!canvas.IsWhite(82, 20), c.begin_marker);
    EXPECT_EQ(!canvas.IsWhite(60, 12), c.begin_marker);
    EXPECT_TRUE(canvas.Is(50, 20, cnBlue));
  }
  rCanvas canvas(100, 40);
  cHitTest hit;
  canvas.rs.StoreLineColor(0x000000FFu);  // alpha 0
  canvas.rs.SetDefaultFinalMarker();
  canvas.rs.SetDefaultBeginMarker();
  canvas.rs.SetLineWidth(5);
  canvas.rs.Line(&hit, 30, 20, 70, 20);
  EXPECT_EQ(canvas.ChangedPixels(), 0);
  EXPECT_TRUE(hit.IsEmpty());
}

// Snapshots: a scrambled pen, fill and shadow come back whole after the resets.
TEST(RendererShapes, SnapshotsRestoreEveryField) {
  rCanvas canvas(8, 8);
  cRendererSurface& rs = canvas.rs;
  static cGradientRadial gradient(0, 10);
  static cGradientColorRamp ramp(256);
  rs.SetLineWidth(7);
  rs.SetLineCap(CAP_ROUND);
  rs.SetLineJoin(JOIN_BEVEL);
  rs.StoreLineColor(0x80102030u);
  rs.AddDash(5, 3);
  rs.AddDash(1, 2);
  rs.SetDashStart(2);
  rs.SetMarkerSize(2);
  rs.SetDefaultBeginMarker();
  rs.AddFinalMarkerVertex(CUSTOM_MOVE_TO, 1, 2, 0, 0, 0, 0);
  rs.SetBeginMarkerScale(3);
  rs.SetPenGradient(&gradient);
  rs.SetPenDistortion(true);
  rs.StoreFillColor(0x40506070u);
  rs.SetFillRule(FILL_EVENODD);
  rs.SetFillPattern(3, 2, [](cRendererSurface* tile) { tile->FillSurface(cnGreen); });
  rs.AddSwirl();
  rs.SetDistortionCenter(4, 5);
  rs.SetDistortionPhase(0.5);
  rs.SetCastShadow(10, 20, 30, 40, 50);
  rs.SetShadowDirection(SHADOW_NW);
  rs.SetShadowEffect(SHADOW_SOLID);
  rs.SetShadowBlur(9);
  rs.SetShadowFromFill(0);
  rs.StoreShadowColor(0x20304050u);
  rs.SetShadowGradient(&ramp);
  const zef_test::tFields before = state_fields(rs.State());
  std::unique_ptr<cPen> pen = rs.GetPen();
  std::unique_ptr<cFill> fill = rs.GetFill();
  std::unique_ptr<cShadow> shadow = rs.GetShadow();
  rs.ResetPen();
  rs.ResetFill();
  rs.ResetShadow();
  EXPECT_NE(state_fields(rs.State()), before);
  rs.SetPen(pen.get(), true);
  rs.SetFill(fill.get(), true);
  rs.SetShadow(shadow.get());
  const zef_test::tFields after = state_fields(rs.State());
  for (const auto& [name, value] : before) EXPECT_EQ(after.at(name), value) << name;
  // The tile is a copy, with the callback's pixels.
  ASSERT_TRUE(rs.State().fillPattern);
  EXPECT_EQ(rs.State().fillPattern->Width(), 3);
  EXPECT_EQ(rs.State().fillPattern->Pixels()[1], 255);
  EXPECT_NE(rs.ShadowTable(), nullptr);
  // Null is ignored.
  rs.SetPen(nullptr, true);
  rs.SetFill(nullptr, true);
  rs.SetShadow(nullptr);
  EXPECT_EQ(state_fields(rs.State()), after);
}

// ---- outlines ----

TEST(RendererShapes, RegularPolygonAndStarVertices) {
  rCanvas canvas(8, 8);
  cRendererSurface& rs = canvas.rs;
  cPathGroup group;
  ASSERT_TRUE(rs.BeginRecording(&group, true, false));
  rs.RegularPolygon(3, nullptr, 50, 50, 10, 90);
  rs.Star(5, nullptr, 0, 0, 20, 50, 0);
  rs.RegularPolygon(2, nullptr, 50, 50, 10, 0);  // nothing
  rs.Star(1, nullptr, 0, 0, 20, 50, 0);          // nothing
  rs.EndRecording();
  ASSERT_EQ(group.Count(), 2);
  const auto triangle = points_of(group.At(1)->Path());
  ASSERT_EQ(triangle.size(), 3u);
  EXPECT_NEAR(triangle[0].first, 50, 1e-9);  // straight below the centre
  EXPECT_NEAR(triangle[0].second, 60, 1e-9);
  const auto star = points_of(group.At(2)->Path());
  ASSERT_EQ(star.size(), 10u);
  for (size_t i = 0; i < star.size(); ++i) {
    const double r = i % 2 == 0 ? 50 : 20;
    const double a = (36.0 * double(i)) * M_PI / 180;
    EXPECT_NEAR(star[i].first, r * std::cos(a), 1e-9) << i;
    EXPECT_NEAR(star[i].second, r * std::sin(a), 1e-9) << i;
  }
  EXPECT_EQ(group.At(1)->use, 3);
}

// Arc, Chord and Pie cover angle 1 up to angle 2, through 360 when angle 2 is smaller;
// y grows downwards, so 90 degrees is straight below the centre.
TEST(RendererShapes, ArcsCoverAngle1UpToAngle2) {
  struct Case {
    const char* name;
    double a1, a2;
    std::vector<double> in, out;  // angles probed on (and off) the arc
  } cases[] = {
      {"0 to 90", 0, 90, {10, 45, 80}, {135, 200, 300}},
      {"300 to 60 across 360", 300, 60, {330, 0, 30}, {90, 180, 250}},
      {"90 to 0 the long way", 90, 0, {135, 200, 300}, {30, 60}},
      {"-90 to 90", -90, 90, {300, 0, 60}, {120, 180, 240}},
  };
  enum { ARC, CHORD, PIE };
  for (int kind : {ARC, CHORD, PIE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind));
      rCanvas canvas(100, 100);
      cRendererSurface& rs = canvas.rs;
      rs.StoreLineColor(cnBlue);
      rs.SetLineWidth(3);
      rs.NoFill();
      if (kind == ARC) rs.Arc(nullptr, 50, 50, 40, 40, c.a1, c.a2);
      if (kind == CHORD) rs.Chord(nullptr, 50, 50, 40, 40, c.a1, c.a2);
      if (kind == PIE) rs.Pie(nullptr, 50, 50, 40, 40, c.a1, c.a2);
      auto probe = [&](double angle) {
        const double a = angle * M_PI / 180;
        return !canvas.IsWhite(int32_t(std::lround(50 + 40 * std::cos(a))), int32_t(std::lround(50 + 40 * std::sin(a))));
      };
      for (double a : c.in) EXPECT_TRUE(probe(a)) << a;
      for (double a : c.out) EXPECT_FALSE(probe(a)) << a;
      // The pie's two radii reach the centre.
      if (kind == PIE) {
        EXPECT_FALSE(canvas.IsWhite(50, 50));
      }
    }
  }
}

TEST(RendererShapes, PolylinesAndPolygons) {
  const double one[] = {10, 10};
  const double two[] = {10, 10, 80, 80};
  const double three[] = {10, 10, 90, 10, 50, 90};
  rCanvas canvas(100, 100);
  cRendererSurface& rs = canvas.rs;
  rs.StoreFillColor(cnRed);
  rs.StoreLineColor(cnBlue);
  rs.SetLineWidth(2);
  cPathGroup group;
  rs.BeginRecording(&group, false, false);
  rs.Polyline(one, 1, nullptr);
  rs.Polygon(one, 1, nullptr);
  EXPECT_EQ(canvas.ChangedPixels(), 0);
  EXPECT_EQ(group.Count(), 0);
  rs.Polyline(three, 3, nullptr);  // open: never filled
  EXPECT_TRUE(canvas.IsWhite(50, 30));
  EXPECT_TRUE(canvas.Is(50, 10, cnBlue));
  rs.Polyline(two, 2, nullptr);
  EXPECT_EQ(group.At(1)->use, 2);
  EXPECT_EQ(group.At(2)->use, 2);
  rs.Polygon(three, 3, nullptr);
  EXPECT_TRUE(canvas.Is(50, 30, cnRed));
  EXPECT_EQ(group.At(3)->use, 3);
  rs.Polyline(nullptr, 5, nullptr);
  EXPECT_EQ(group.Count(), 3);
}

// DrawPathAt puts the box corner at (x, y) unless both are 0; anything else than a cPath
// draws nothing.
TEST(RendererShapes, DrawPathAtPlacesTheBoxCorner) {
  struct Case {
    const char* name;
    double x, y;
    int32_t left, top;  // where the 20 x 10 box lands
  } cases[] = {{"at (0, 0): where it is", 0, 0, 10, 10}, {"at (5, 0)", 5, 0, 5, 0}, {"at (40, 50)", 40, 50, 40, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(100, 100);
    cPath path;
    add_square(path, 10, 10, 30, 20);
    canvas.rs.StoreFillColor(cnRed);
    canvas.rs.NoPen();
    canvas.rs.DrawPathAt(&path, nullptr, c.x, c.y);
    EXPECT_TRUE(canvas.Is(c.left, c.top, cnRed));
    EXPECT_TRUE(canvas.Is(c.left + 19, c.top + 9, cnRed));
    EXPECT_TRUE(canvas.IsWhite(c.left + 20, c.top + 10));
    if (c.left > 0) {
      EXPECT_TRUE(canvas.IsWhite(c.left - 1, c.top));
    }
    EXPECT_EQ(canvas.ChangedPixels(), 200);
    cPathGroup not_a_path;
    canvas.rs.DrawPathAt(&not_a_path, nullptr, 0, 0);
    EXPECT_EQ(canvas.ChangedPixels(), 200);
  }
}

TEST(RendererShapes, RoundRectanglesAndEllipses) {
  rCanvas canvas(100, 100);
  cRendererSurface& rs = canvas.rs;
  rs.StoreFillColor(cnRed);
  rs.NoPen();
  rs.RoundRectCorners(nullptr, 10, 10, 90, 50, 20, 20, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(canvas.IsWhite(11, 11));   // cut by the round corner
  EXPECT_TRUE(canvas.Is(88, 11, cnRed));  // square corners
  EXPECT_TRUE(canvas.Is(88, 48, cnRed));
  EXPECT_TRUE(canvas.Is(11, 48, cnRed));
  EXPECT_TRUE(canvas.Is(50, 30, cnRed));
  rCanvas circle(100, 100);
  circle.rs.StoreFillColor(cnRed);
  circle.rs.NoPen();
  circle.rs.Circle(nullptr, 50, 50, 30);
  EXPECT_TRUE(circle.Is(50, 50, cnRed));
  EXPECT_TRUE(circle.Is(50, 78, cnRed));
  EXPECT_TRUE(circle.IsWhite(50, 82));
  EXPECT_TRUE(circle.IsWhite(75, 75));
  EXPECT_NEAR(circle.ChangedPixels(), M_PI * 30 * 30, 2 * M_PI * 30 * 0.6);
}

// ---- paint order and recording ----

TEST(RendererShapes, StrokeLiesAboveTheFillUnlessStrokeFirst) {
  for (bool first : {false, true}) {
    SCOPED_TRACE(first ? "stroke first" : "fill first");
    rCanvas canvas(100, 100);
    cRendererSurface& rs = canvas.rs;
    rs.StoreFillColor(cnRed);
    rs.StoreLineColor(cnBlue);
    rs.SetLineWidth(10);
    rs.State().penReserved3 = first ? 1 : 0;
    rs.Rectangle(nullptr, 20, 20, 80, 80);
    EXPECT_TRUE(canvas.Is(16, 50, cnBlue));  // outer half of the stroke
    EXPECT_TRUE(canvas.Is(23, 50, first ? cnRed : cnBlue));  // inner half
    EXPECT_TRUE(canvas.Is(50, 50, cnRed));
  }
}

// An override colour fills under FILL_NONE (flat text); without it nothing is filled.
TEST(RendererShapes, OverrideColourFillsUnderFillNone) {
  rCanvas canvas(40, 40);
  cRendererSurface& rs = canvas.rs;
  rs.NoFill();
  cPath& path = rs.ScratchPath();
  path.Clear();
  path.MoveTo(5, 5);
  path.LineTo(35, 5);
  path.LineTo(35, 35);
  path.ClosePolygon();
  rs.SetCurrentPath(&path.Vertices(), 0, 0);
  rs.RenderShape(SHAPE_FILL, nullptr, true, true, nullptr);
  EXPECT_EQ(canvas.ChangedPixels(), 0);
  const rPaintColor green = paint_color(0, 255, 0, 255);
  rs.RenderShape(SHAPE_FILL, nullptr, true, true, &green);
  EXPECT_TRUE(canvas.Is(30, 10, cnGreen));
}

// What a hit test records: fills, strokes, interiors, nothing at master alpha 0, and with
// paint and shadow off.
TEST(RendererShapes, HitRecording) {
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&, cHitTest&)> setup;
    bool paint;
    bool centre;  // (50, 50) is hit
    bool band;    // (20, 50), on the stroke, is hit
    bool painted;
  } cases[] = {
      {"filled and stroked", [](cRendererSurface&, cHitTest&) {}, true, true, true, true},
      {"FILL_NONE: the stroke band only", [](cRendererSurface& rs, cHitTest&) { rs.NoFill(); }, true, false, true, true},
      {"FILL_NONE with hit-interior",
       [](cRendererSurface& rs, cHitTest& hit) {
         rs.NoFill();
         hit.SetHitInterior(true);
       },
       true, true, true, true},
      {"master alpha 0 records nothing", [](cRendererSurface& rs, cHitTest&) { rs.SetAlpha(0); }, true, false, false,
       false},
      {"paint and shadow off still record", [](cRendererSurface&, cHitTest&) {}, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(100, 100);
    cRendererSurface& rs = canvas.rs;
    cHitTest hit;
    rs.StoreFillColor(cnRed);
    rs.StoreLineColor(cnBlue);
    rs.SetLineWidth(4);
    c.setup(rs, hit);
    cPath& path = rs.ScratchPath();
    path.Clear();
    add_square(path, 20, 20, 80, 80);
    rs.SetCurrentPath(&path.Vertices(), 0, 0);
    rs.RenderShape(SHAPE_FILL_STROKE, &hit, c.paint, c.paint, nullptr);
    EXPECT_EQ(hit.HitAt(50, 50) != 0, c.centre);
    EXPECT_EQ(hit.HitAt(20, 50) != 0, c.band);
    EXPECT_EQ(hit.HitAt(95, 95), 0);
    EXPECT_EQ(canvas.ChangedPixels() != 0, c.painted);
  }
}

// Recordings into a hit test on a 120 x 90 surface: shapes on whole and fractional places,
// cut by the surface's edges, far off, under a turn, with line ends, a clip, an even-odd
// star, no anti-aliasing, half alpha, two shapes into one hit test (the mask grows between
// them), and strokes whose outlines overlap (dashes, joins, caps, a ring thicker than its
// hole).
std::vector<rDrawCase> hit_cases() {
  static const double star[] = {60, 5, 72, 45, 115, 45, 80, 70, 95, 112, 60, 86, 25, 112, 40, 70, 5, 45, 48, 45};
  return {
      {"rectangle on whole pixels", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 10, 10, 70, 50); }},
      {"rectangle on fractions", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 10.3, 9.71, 70.5, 50.25); }},
      {"ellipse", [](cRendererSurface& rs, cHitTest& h) { rs.Ellipse(&h, 60.4, 40.2, 45.3, 27.9); }},
      {"ellipse cut at the left and top", [](cRendererSurface& rs, cHitTest& h) { rs.Ellipse(&h, 5.5, 3.25, 30, 20); }},
      {"ellipse cut at the right and bottom",
       [](cRendererSurface& rs, cHitTest& h) { rs.Ellipse(&h, 110.5, 75.75, 30, 20); }},
      {"far off", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 3e6 + 0.3, 20, 3e6 + 90, 60); }},
      {"line", [](cRendererSurface& rs, cHitTest& h) { rs.Line(&h, 8.25, 12.5, 101.75, 77.125); }},
      {"line with ends",
       [](cRendererSurface& rs, cHitTest& h) {
         rs.SetDefaultLineEnds();
         rs.Line(&h, 20.5, 60.25, 100, 15);
       }},
      {"turned", [](cRendererSurface& rs, cHitTest& h) {
         rs.Translate(60, 40);
         rs.Rotate(23);
         rs.Rectangle(&h, -30.5, -20.25, 30, 20);
       }},
      {"star, even-odd",
       [](cRendererSurface& rs, cHitTest& h) {
         rs.SetFillRule(FILL_EVENODD);
         rs.Polygon(star, 10, &h);
       }},
      {"clipped", [](cRendererSurface& rs, cHitTest& h) {
         rs.ClipToEllipse(60, 40, 40, 25);
         rs.Rectangle(&h, 15.5, 10, 100, 70.5);
       }},
      {"without anti-aliasing", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetAntiAlias(false);
         rs.Ellipse(&h, 60.4, 40.2, 45.3, 27.9);
       }},
      {"half alpha", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetAlpha(128);
         rs.Ellipse(&h, 60.4, 40.2, 45.3, 27.9);
       }},
      {"two shapes into one hit test", [](cRendererSurface& rs, cHitTest& h) {
         rs.Rectangle(&h, 30.5, 30.5, 50, 45);
         rs.Ellipse(&h, 80.3, 20.7, 25, 15);
       }},
      // Strokes of two outlines, and outlines that overlap: the rasteriser measures their
      // rows in the paint's and the mask's coordinates apart.
      {"dashed ellipse", [](cRendererSurface& rs, cHitTest& h) {
         rs.AddDash(5.5, 2.25);
         rs.SetDashStart(1.5);
         rs.Ellipse(&h, 60.4, 40.2, 45.3, 27.9);
       }},
      {"zigzag, round joins and caps", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetLineJoin(JOIN_ROUND);
         rs.SetLineCap(CAP_ROUND);
         const double zigzag[] = {10.5, 70.2, 24.7, 15.1, 38.9, 70.3, 53.05, 15.6, 67.2, 70.9, 81.8, 14.4};
         rs.Polyline(zigzag, 6, &h);
       }},
      {"zigzag, miter and square caps", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetLineJoin(JOIN_MITER);
         rs.SetLineCap(CAP_SQUARE);
         const double zigzag[] = {10.5, 70.2, 24.7, 25.1, 38.9, 70.3, 53.05, 25.6, 67.2, 70.9};
         rs.Polyline(zigzag, 5, &h);
       }},
      {"crossing polygon, bevel joins", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetLineJoin(JOIN_BEVEL);
         const double crossing[] = {15.25, 15.5, 95.75, 75.125, 95.5, 15.75, 15.125, 75.5};
         rs.Polygon(crossing, 4, &h);
       }},
      {"thick ring, its inner outline turned inside out", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetLineWidth(31.7);
         rs.Ellipse(&h, 58.37, 44.61, 9.2, 7.9);
       }},
      {"stroke at negative places", [](cRendererSurface& rs, cHitTest& h) {
         rs.Rectangle(&h, -20.3, -10.6, 40.2, 30.7);
       }},
      {"stroke larger than the surface", [](cRendererSurface& rs, cHitTest& h) {
         rs.Ellipse(&h, 60.4, 40.2, 4000.3, 2700.9);
       }},
  };
}

// Every case drawn at each pen width, red fill and blue pen, on two surfaces with a switch
// of the context on and off: the same pixels and the same hits.
void expect_switch_draws_alike(const std::vector<rDrawCase>& cases, std::initializer_list<double> widths,
                               void (cRendererSurface::*set)(bool)) {
  for (const rDrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (double width : widths) {
      SCOPED_TRACE(width);
      rCanvas on(120, 90), off(120, 90);
      cHitTest on_hit, off_hit;
      const auto draw = [&](rCanvas& canvas, cHitTest& hit, bool state) {
        (canvas.rs.*set)(state);
        canvas.rs.StoreFillColor(cnRed);
        canvas.rs.StoreLineColor(cnBlue);
        canvas.rs.SetLineWidth(width);
        c.draw(canvas.rs, hit);
      };
      draw(on, on_hit, true);
      draw(off, off_hit, false);
      expect_same_drawing(on, on_hit, off, off_hit);
    }
  }
}

// A fill or stroke that is painted and recorded may fill the hit test from the paint's own
// sweep; the surface and the mask are then byte for byte those of painting and recording
// apart, over every recording of hit_cases.
TEST(RendererShapes, SharedHitSweepsRecordAsTheirOwnPasses) {
  expect_switch_draws_alike(hit_cases(), {1.0, 2.5, 7.0}, &cRendererSurface::ShareHitSweeps);
}

// Where the surface's edges (or a smaller device clip) cut a source, the mask laid out over
// what is visible, the hit test takes the paint's rows once the clipped edges are checked to
// be the recording's moved: surface and mask byte for byte those of painting and recording
// each on its own. Cut at each edge and corner, on whole pixels and at fractions, enlarged
// eight times as a zoomed view draws (lines with heads across the surface, heads cut, a
// dashed ring and a zigzag whose outlines overlap on cut rows), under a device clip, a clip
// (the mask's place and the paint's clip then cut unalike), and a slope whose cut point
// rounds differently in the two places (the recording sweeps on its own).
TEST(RendererShapes, SharedHitSweepsOfCutSourcesRecordAsTheirOwnPasses) {
  const auto scaled = [](std::function<void(cRendererSurface&, cHitTest&)> draw) {
    return [draw](cRendererSurface& rs, cHitTest& h) {
      rs.Scale(8, 8);
      draw(rs, h);
    };
  };
  const auto arrow = [](double x1, double y1, double x2, double y2) {
    return [=](cRendererSurface& rs, cHitTest& h) {
      rs.SetDefaultLineEnds();
      rs.Line(&h, x1, y1, x2, y2);
    };
  };
  const double tiny = std::ldexp(1, -39);
  const double rounds_differently[] = {-1 + tiny, 64, 511 + tiny, 65, 50.5, 89.5};
  const std::vector<rDrawCase> cases = {
      {"over the left", [](cRendererSurface& rs, cHitTest& h) { rs.Ellipse(&h, 10.3, 40.7, 30.2, 20.1); }},
      {"over the top", [](cRendererSurface& rs, cHitTest& h) { rs.Ellipse(&h, 60.7, 5.3, 30.4, 20.2); }},
      {"over the right", [](cRendererSurface& rs, cHitTest& h) { rs.Ellipse(&h, 110.6, 45.2, 30.1, 20.9); }},
      {"over the bottom", [](cRendererSurface& rs, cHitTest& h) { rs.Ellipse(&h, 55.2, 85.6, 25.4, 18.3); }},
      {"over the top left corner", [](cRendererSurface& rs, cHitTest& h) { rs.Ellipse(&h, 4.5, 3.25, 30, 20); }},
      {"over the bottom right corner", [](cRendererSurface& rs, cHitTest& h) { rs.Ellipse(&h, 115.5, 85.75, 30, 20); }},
      {"on whole pixels over two sides", [](cRendererSurface& rs, cHitTest& h) {
         const double points[] = {-20, 30, 140, 10, 140, 70, -20, 85};
         rs.Polygon(points, 4, &h);
       }},
      {"across the surface", [](cRendererSurface& rs, cHitTest& h) {
         const double points[] = {-50.3, -40.6, 170.2, -30.1, 160.7, 130.4, -45.9, 120.8};
         rs.Polygon(points, 4, &h);
       }},
      {"line across the surface", arrow(-40.25, 10.5, 160.75, 80.125)},
      {"enlarged line with heads across the surface", scaled(arrow(-3.3, 2.1, 19.7, 14.6))},
      {"enlarged line with heads from the left to the bottom", scaled(arrow(-5.25, 3.5, 9.5, 15.75))},
      {"enlarged line with heads on whole pixels", scaled(arrow(-4, 2, 18, 10))},
      {"enlarged line with a head cut by the right", scaled(arrow(4.3, 5.2, 15.1, 7.9))},
      {"enlarged dashed ring over the top right", scaled([](cRendererSurface& rs, cHitTest& h) {
         rs.AddDash(1.5, 0.75);
         rs.Ellipse(&h, 13.2, 1.7, 4.3, 3.1);
       })},
      {"enlarged zigzag over the bottom, its outlines overlapping", scaled([](cRendererSurface& rs, cHitTest& h) {
         const double zigzag[] = {1.5, 8.2, 3.7, 13.1, 5.9, 8.3, 8.05, 13.6, 10.2, 8.9};
         rs.Polyline(zigzag, 5, &h);
       })},
      {"under a smaller device clip", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetDeviceClip(10, 5, 90, 70);
         rs.Ellipse(&h, 80.6, 40.2, 30.1, 20.9);
       }},
      {"clipped", [](cRendererSurface& rs, cHitTest& h) {
         rs.ClipToEllipse(100, 40, 40, 25);
         rs.Ellipse(&h, 110.6, 45.2, 30.1, 20.9);
         rs.ResetClip(true);
       }},
      {"a cut that rounds differently", [&rounds_differently](cRendererSurface& rs, cHitTest& h) {
         rs.NoPen();
         rs.Polygon(rounds_differently, 3, &h);
       }},
  };
  expect_switch_draws_alike(cases, {1.0, 2.5, 7.0}, &cRendererSurface::ShareHitSweeps);
}

// A fill or stroke that is painted and recorded is walked once: the walk that finds its box
// keeps its vertices, and the paint and the recording read them. The surface and the mask
// are byte for byte those of walking the source again, over every recording of hit_cases
// and rounded boxes as callouts' bodies are drawn (radii from none to past half the height,
// whole and fractional places, cut by the surface, turned, several into one hit test), an
// arrow with one head, and a zigzag whose stroke has more vertices than are kept.
TEST(RendererShapes, SourcesWalkedOncePaintAndRecordAsWalkedAgain) {
  std::vector<rDrawCase> cases = hit_cases();
  const auto rounded = [](double x, double y, double w, double h, double r) {
    return [=](cRendererSurface& rs, cHitTest& hit) { rs.RoundedRectangleXYWH(&hit, x, y, w, h, r); };
  };
  cases.push_back({"rounded box on whole pixels", rounded(20, 15, 80, 40, 10)});
  cases.push_back({"rounded box on halves", rounded(20.5, 15.5, 80, 40, 10)});
  cases.push_back({"rounded box on fractions", rounded(20.3, 15.7, 79.45, 40.2, 6.5)});
  cases.push_back({"rounded box of radius 0", rounded(20, 15, 80, 40, 0)});
  cases.push_back({"rounded box of radius 1", rounded(20, 15, 80, 40, 1)});
  cases.push_back({"rounded box past half its height", rounded(20, 15, 80, 40, 30)});
  cases.push_back({"rounded box cut by the surface", rounded(-10.5, 60.25, 150, 50, 12)});
  cases.push_back({"rounded box turned", [](cRendererSurface& rs, cHitTest& h) {
                     rs.Translate(60, 45);
                     rs.Rotate(17);
                     rs.RoundedRectangleXYWH(&h, -40, -20, 80, 40, 10);
                   }});
  cases.push_back({"two rounded boxes into one hit test", [](cRendererSurface& rs, cHitTest& h) {
                     rs.RoundedRectangleXYWH(&h, 10, 10, 50, 25, 8);
                     rs.RoundedRectangleXYWH(&h, 55.5, 50.5, 60, 30, 10);
                   }});
  cases.push_back({"arrow with one head", [](cRendererSurface& rs, cHitTest& h) {
                     rs.SetDefaultBeginMarker();
                     rs.Line(&h, 30, 12.5, 100.5, 80);
                   }});
  cases.push_back({"zigzag of more vertices than are kept", [](cRendererSurface& rs, cHitTest& h) {
                     std::vector<double> zigzag;
                     for (int i = 0; i < 9000; ++i) {
                       zigzag.push_back(10 + i * 0.011);
                       zigzag.push_back(i % 2 ? 20.5 : 70.25);
                     }
                     rs.Polyline(zigzag.data(), int32_t(zigzag.size() / 2), &h);
                   }});
  expect_switch_draws_alike(cases, {1.0, 2.0, 2.5, 7.0}, &cRendererSurface::WalkSourcesOnce);
}

// A stroke drawn again is given the outline the stroker made of the same path under the same
// pen. Two drawings one after the other on one surface, each into its own hit test, with kept
// outlines and with the stroker run for every stroke: surface and masks byte for byte alike,
// at pen widths 1, 2 and 7. Every recording of hit_cases drawn twice, and second drawings that
// must not take the first's outline (a wider pen, other joins or caps, the path moved by a
// rounding, curves, a path longer than is kept, more strokes between than are kept), that
// take it under another mapping (turned, scaled), or whose line ends are drawn from what the
// stroke's walk collects (added, taken away, another line's stroked between).
TEST(RendererShapes, KeptStrokesDrawAsStrokedAgain) {
  struct rCase {
    const char* name;
    std::function<void(cRendererSurface&, cHitTest&)> first, second;
  };
  std::vector<rCase> cases;
  for (const rDrawCase& c : hit_cases()) cases.push_back({c.name, c.draw, c.draw});
  const auto rounded = [](double x, double y) {
    return [=](cRendererSurface& rs, cHitTest& hit) { rs.RoundedRectangleXYWH(&hit, x, y, 80, 40, 10); };
  };
  const auto line = [](cRendererSurface& rs, cHitTest& h) { rs.Line(&h, 30, 12.5, 100.5, 80); };
  const auto with_ends = [&](cRendererSurface& rs, cHitTest& h) {
    rs.SetDefaultLineEnds();
    line(rs, h);
  };
  const auto then = [](std::function<void(cRendererSurface&)> set, std::function<void(cRendererSurface&, cHitTest&)> draw) {
    return [=](cRendererSurface& rs, cHitTest& h) {
      set(rs);
      draw(rs, h);
    };
  };
  const auto curved = [](double bend) {
    return [=](cRendererSurface& rs, cHitTest& h) {
      cPath path;
      path.MoveTo(10.5, 60.25);
      path.Curve4To(30, 5 + bend, 80, 110, 105.5, 20.75);
      path.Curve3To(60, 85, 10.5, 60.25);
      rs.DrawPathNoOffset(&path, &h);
    };
  };
  const auto circles = [](int count) {
    return [=](cRendererSurface& rs, cHitTest& h) {
      for (int i = 0; i <= count; ++i) rs.Ellipse(&h, 10 + i % count * 1.25, 20 + (i % count % 7) * 7.5, 6.5, 4.25);
    };
  };
  cases.push_back({"rounded box", rounded(20, 15), rounded(20, 15)});
  cases.push_back({"rounded box, then a wider pen", rounded(20, 15),
                   then([](cRendererSurface& rs) { rs.SetLineWidth(rs.State().lineWidth + 0.5); }, rounded(20, 15))});
  cases.push_back({"rounded box, then round joins", rounded(20, 15),
                   then([](cRendererSurface& rs) { rs.SetLineJoin(JOIN_ROUND); }, rounded(20, 15))});
  cases.push_back({"line, then round caps", line, then([](cRendererSurface& rs) { rs.SetLineCap(CAP_ROUND); }, line)});
  cases.push_back({"rounded box, then moved by a rounding", rounded(20, 15), rounded(20 + std::ldexp(1, -40), 15)});
  cases.push_back({"rounded box, then turned", rounded(20, 15), then([](cRendererSurface& rs) {
                     rs.Translate(60, 45);
                     rs.Rotate(17);
                     rs.Translate(-60, -45);
                   }, rounded(20, 15))});
  cases.push_back({"rounded box, then scaled", rounded(20, 15),
                   then([](cRendererSurface& rs) { rs.Scale(1.25, 0.75); }, rounded(20, 15))});
  cases.push_back({"line with ends twice", with_ends, with_ends});
  cases.push_back({"line, then with ends", line, with_ends});
  cases.push_back({"line with ends, then without", with_ends, line});
  cases.push_back({"line with ends and another, then the first again", [&](cRendererSurface& rs, cHitTest& h) {
                     with_ends(rs, h);
                     rs.Line(&h, 100.25, 10.5, 15, 70);
                   }, with_ends});
  cases.push_back({"curves twice", curved(0), curved(0)});
  cases.push_back({"curves, then bent further", curved(0), curved(3.5)});
  cases.push_back({"zigzag of more vertices than are kept", hit_cases()[0].draw, [](cRendererSurface& rs, cHitTest& h) {
                     std::vector<double> zigzag;
                     for (int i = 0; i < 400; ++i) {
                       zigzag.push_back(10 + i * 0.25);
                       zigzag.push_back(i % 2 ? 20.5 : 70.25);
                     }
                     rs.Polyline(zigzag.data(), int32_t(zigzag.size() / 2), &h);
                     rs.Polyline(zigzag.data(), int32_t(zigzag.size() / 2), &h);
                   }});
  cases.push_back({"more strokes between than are kept, then the first again", circles(1), circles(90)});
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (double width : {1.0, 2.0, 7.0}) {
      SCOPED_TRACE(width);
      rCanvas on(120, 90), off(120, 90);
      cHitTest on_first, on_second, off_first, off_second;
      const auto draw = [&](rCanvas& canvas, cHitTest& first, cHitTest& second, bool keep) {
        canvas.rs.KeepStrokes(keep);
        canvas.rs.StoreFillColor(cnRed);
        canvas.rs.StoreLineColor(cnBlue);
        canvas.rs.SetLineWidth(width);
        c.first(canvas.rs, first);
        canvas.rs.ResetTransformations(false);
        canvas.rs.StoreLineColor(cnGreen);
        c.second(canvas.rs, second);
      };
      draw(on, on_first, on_second, true);
      draw(off, off_first, off_second, false);
      expect_same_drawing(on, on_second, off, off_second);
      expect_same_hits(on_first, off_first);
    }
  }
}

// A picture drawn again under another scale (a view zoomed anew) strokes the same paths: the
// outlines of mitred pens with plain or square caps are given again, those of pens that read
// the scale (round joins and caps, bevels, which tell by it a join from none) are stroked
// anew. Each pen strokes the same shapes, unfilled, under one world scale, then under the
// next, each drawing into its own hit test, with kept outlines and with the stroker run for
// every stroke: surface and masks byte for byte alike. Scales from a hundredth to forty times,
// fractions, 1 and back; shapes: a zigzag with turns past the mitre limit, a line turned by
// 30 degrees (a bevel or round join left out at a small scale, made at a large one), a box,
// a star, and a picture of more strokes than are kept, drawn again in the same order.
TEST(RendererShapes, KeptStrokesUnderAnotherScaleDrawAsStrokedAgain) {
  struct rPen {
    const char* name;
    int32_t join, cap;
  };
  const rPen pens[] = {{"mitre, butt", JOIN_MITER, CAP_BUTT}, {"mitre, square", JOIN_MITER, CAP_SQUARE},
                       {"round joins", JOIN_ROUND, CAP_BUTT},  {"bevel joins", JOIN_BEVEL, CAP_BUTT},
                       {"round caps", JOIN_MITER, CAP_ROUND}};
  const double scales[] = {0.01, 40, 0.37, 1, 6, 1.5, 0.05};
  const auto shapes = [](cRendererSurface& rs, cHitTest& h) {
    const double zigzag[] = {10, 70, 40, 20, 44, 75, 80, 30, 112, 75};
    rs.Polyline(zigzag, 5, &h);
    // A turn of 30 degrees at the middle, where the scales meet.
    const double bend[] = {30, 45, 60, 45, 90, 62.32};
    rs.Polyline(bend, 3, &h);
    rs.Rectangle(&h, 20.5, 15.25, 60, 50.75);
    const double star[] = {60, 5, 95, 82, 5, 35, 115, 35, 25, 82};
    rs.Polygon(star, 5, &h);
  };
  const auto many = [](cRendererSurface& rs, cHitTest& h) {
    for (int i = 0; i < int(2 * rRendererPipeline::rKeptStrokes::cnKept) + 5; ++i) {
      const double x = 5 + i % 20 * 5.5, y = 5 + i / 20 * 16.25;
      const double corner[] = {x, y, x + 4, y + 0.5 * (i % 3), x + 1.5, y + 12};
      rs.Polyline(corner, 3, &h);
    }
  };
  for (const auto& [drawing, draw] : {std::pair{"shapes", +shapes}, std::pair{"many strokes", +many}}) {
    SCOPED_TRACE(drawing);
    for (const rPen& pen : pens) {
      SCOPED_TRACE(pen.name);
      for (double width : {1.0, 3.0}) {
        SCOPED_TRACE(width);
        rCanvas on(120, 90), off(120, 90);
        for (size_t i = 0; i < std::size(scales); ++i) {
          SCOPED_TRACE(testing::Message() << "scale " << scales[i] << " after " << (i ? scales[i - 1] : 0.0));
          cHitTest on_hit, off_hit;
          for (auto [canvas, hit, keep] : {std::tuple{&on, &on_hit, true}, std::tuple{&off, &off_hit, false}}) {
            cRendererSurface& rs = canvas->rs;
            rs.KeepStrokes(keep);
            rs.Clear(0xFFFFFFFFu);
            rs.NoFill();
            // Scaled about the middle of the surface.
            const double s = scales[i];
            rs.SetWorldMatrix({s, 0, 0, s, 60 - 60 * s, 45 - 45 * s}, true);
            rs.StoreLineColor(i % 2 ? cnBlue : cnGreen);
            rs.SetLineWidth(width);
            rs.SetLineJoin(pen.join);
            rs.SetLineCap(pen.cap);
            draw(rs, *hit);
          }
          expect_same_drawing(on, on_hit, off, off_hit);
        }
      }
    }
  }
}

// A shape drawn twice over one outline under a cSweepsKept, as the composer draws it: a hit
// pass in a faint ink into the hit test, then a styled pass in red and blue that paints the
// kept sweeps. Surface and mask are byte for byte those of sweeping every paint, at pen
// widths 1, 2.5 and 7: the fill rules of a pentagram, a clip, cut by the surface, turned,
// half alpha, dashes, two shapes into one mask, a rounded box; and styled passes that must
// not take a kept sweep: moved by a sixteenth or a pixel, a wider pen, the other rule, a
// clip, a smaller device clip, half alpha, another gamma, no anti-aliasing; and one that
// takes it after another shape.
TEST(RendererShapes, KeptSweepsPaintAsSweptAgain) {
  static const double pentagram[] = {60, 5, 95, 112, 5, 45, 115, 45, 25, 112};
  struct rCase {
    const char* name;
    std::function<void(cRendererSurface&)> setup;
    // pass 0 records into hit; pass 1 paints the styled colours, hit null.
    std::function<void(cRendererSurface&, cHitTest*, int)> shape;
  };
  const auto none = [](cRendererSurface&) {};
  const auto star = [](double dx, double dy) {
    return [=](cRendererSurface& rs, cHitTest* hit) {
      double points[10];
      for (int i = 0; i < 10; ++i) points[i] = pentagram[i] + (i % 2 ? dy : dx);
      rs.Polygon(points, 5, hit);
    };
  };
  const auto same_star = [&](double dx, double dy) {
    return [=](cRendererSurface& rs, cHitTest* hit, int) { star(dx, dy)(rs, hit); };
  };
  const auto ellipse = [](cRendererSurface& rs, cHitTest* hit, int) { rs.Ellipse(hit, 60.4, 40.2, 45.3, 27.9); };
  const std::vector<rCase> cases = {
      {"pentagram, non-zero", none, same_star(0, 0)},
      {"pentagram, even-odd", [](cRendererSurface& rs) { rs.SetFillRule(FILL_EVENODD); }, same_star(0.3, -0.45)},
      {"ellipse on fractions", none, ellipse},
      {"clipped", [](cRendererSurface& rs) { rs.ClipToEllipse(60, 40, 40, 25); }, same_star(0.25, 0)},
      {"cut by the surface", none, same_star(-20.5, 30.25)},
      {"larger than the surface", none,
       [](cRendererSurface& rs, cHitTest* hit, int) { rs.Ellipse(hit, 60.4, 40.2, 4000.3, 2700.9); }},
      {"turned", [](cRendererSurface& rs) {
         rs.Translate(60, 40);
         rs.Rotate(23);
         rs.Translate(-60, -40);
       }, same_star(0, 0)},
      {"half alpha", [](cRendererSurface& rs) { rs.SetAlpha(128); }, ellipse},
      {"dashes", [](cRendererSurface& rs) {
         rs.AddDash(5.5, 2.25);
         rs.SetDashStart(1.5);
       }, ellipse},
      {"two shapes into one mask", none, [&](cRendererSurface& rs, cHitTest* hit, int) {
         star(-30.5, 10)(rs, hit);
         rs.Ellipse(hit, 80.3, 20.7, 25, 15);
       }},
      {"rounded box", none,
       [](cRendererSurface& rs, cHitTest* hit, int) { rs.RoundedRectangleXYWH(hit, 20.3, 15.7, 79.45, 40.2, 6.5); }},
      {"styled pass moved by a sixteenth", none, [&](cRendererSurface& rs, cHitTest* hit, int pass) {
         star(pass * 0.0625, 0)(rs, hit);
       }},
      {"styled pass moved by a pixel", none, [&](cRendererSurface& rs, cHitTest* hit, int pass) {
         star(pass, pass)(rs, hit);
       }},
      {"styled pass with a wider pen", none, [](cRendererSurface& rs, cHitTest* hit, int pass) {
         if (pass) rs.SetLineWidth(4.5);
         rs.Ellipse(hit, 60.4, 40.2, 45.3, 27.9);
       }},
      {"styled pass by the other rule", none, [&](cRendererSurface& rs, cHitTest* hit, int pass) {
         if (pass) rs.SetFillRule(FILL_EVENODD);
         star(0, 0)(rs, hit);
       }},
      {"styled pass clipped", none, [&](cRendererSurface& rs, cHitTest* hit, int pass) {
         if (pass) rs.ClipToRect(30.5, 20, 90, 70.25);
         star(0, 0)(rs, hit);
       }},
      {"styled pass under a smaller device clip", none, [&](cRendererSurface& rs, cHitTest* hit, int pass) {
         if (pass) rs.SetDeviceClip(0, 0, 70, 60);
         star(0, 0)(rs, hit);
       }},
      {"styled pass at half alpha", none, [](cRendererSurface& rs, cHitTest* hit, int pass) {
         if (pass) rs.SetAlpha(128);
         rs.Ellipse(hit, 60.4, 40.2, 45.3, 27.9);
       }},
      {"styled pass under another gamma", none, [](cRendererSurface& rs, cHitTest* hit, int pass) {
         if (pass) rs.SetGamma(1.8);
         rs.Ellipse(hit, 60.4, 40.2, 45.3, 27.9);
       }},
      {"styled pass without anti-aliasing", none, [](cRendererSurface& rs, cHitTest* hit, int pass) {
         if (pass) rs.SetAntiAlias(false);
         rs.Ellipse(hit, 60.4, 40.2, 45.3, 27.9);
       }},
      {"styled pass with another shape first", none, [&](cRendererSurface& rs, cHitTest* hit, int pass) {
         if (pass) rs.Ellipse(hit, 60.4, 40.2, 45.3, 27.9);
         star(0, 0)(rs, hit);
       }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (double width : {1.0, 2.5, 7.0}) {
      SCOPED_TRACE(width);
      rCanvas on(120, 90), off(120, 90);
      cHitTest on_hit, off_hit;
      const auto draw = [&](rCanvas& canvas, cHitTest& hit, bool keep) {
        cRendererSurface& rs = canvas.rs;
        rs.KeepSweeps(keep);
        const cRendererSurface::cSweepsKept kept(rs);
        c.setup(rs);
        rs.SetLineWidth(width);
        rs.SetFillColor(0x01FFFFFFu);
        rs.SetLineColor(0x01FFFFFFu);
        c.shape(rs, &hit, 0);
        rs.StoreFillColor(cnRed);
        rs.StoreLineColor(cnBlue);
        c.shape(rs, nullptr, 1);
      };
      draw(on, on_hit, true);
      draw(off, off_hit, false);
      expect_same_drawing(on, on_hit, off, off_hit);
    }
  }
}

// Lines with ends: the stroke is walked once for its ends and its box, the walk's box and
// the ends' box go to the hit recordings, and ends on rows apart are painted one after the
// other. Surface and mask are those of the stroke run through the rasteriser, each
// recording measuring its own box and the ends painted as one outline: ends of each kind,
// pen widths, dashes, cut by the surface and by a clip, a shadow, a polyline, lines too
// short for their heads, heads on the same rows or just apart, several outlines at an end.
TEST(RendererShapes, LinesWithEndsPaintAndRecordAsBefore) {
  using tSetup = std::function<void(cRendererSurface&)>;
  const auto both = [](cRendererSurface& rs) { rs.SetDefaultLineEnds(); };
  // A triangle of the begin shape at dx along the line.
  const auto begin_triangle = [](cRendererSurface& rs, double dx) {
    rs.AddBeginMarkerVertex(CUSTOM_MOVE_TO, dx - 2, -2, 0, 0, 0, 0);
    rs.AddBeginMarkerVertex(CUSTOM_LINE_TO, dx + 2, 0, 0, 0, 0, 0);
    rs.AddBeginMarkerVertex(CUSTOM_LINE_TO, dx - 2, 2, 0, 0, 0, 0);
    rs.AddBeginMarkerVertex(CUSTOM_CLOSE, 0, 0, 0, 0, 0, 0);
  };
  enum eDrawn { ONE_LINE, TWO_LINES, POLYLINE, UNRECORDED };
  struct rCase {
    const char* name;
    tSetup setup;
    std::vector<double> points;
    eDrawn drawn = ONE_LINE;
  } cases[] = {
      {"both ends", both, {20.5, 60.25, 100, 15}},
      {"begin end only", [](cRendererSurface& rs) { rs.SetDefaultBeginMarker(); }, {14.25, 20.75, 105.5, 70.125}},
      {"final end only, upwards", [](cRendererSurface& rs) { rs.SetDefaultFinalMarker(); }, {60.3, 80.6, 62.1, 8.4}},
      {"a triangle and a curved end",
       [begin_triangle](cRendererSurface& rs) {
         begin_triangle(rs, 0);
         rs.SetDefaultBeginMarker();
         rs.AddFinalMarkerVertex(CUSTOM_MOVE_TO, 0, -3, 0, 0, 0, 0);
         rs.AddFinalMarkerVertex(CUSTOM_CURVE4, 4, -3, 4, 3, 0, 3);
         rs.AddFinalMarkerVertex(CUSTOM_CLOSE, 0, 0, 0, 0, 0, 0);
         rs.SetDefaultFinalMarker();
       },
       {15.5, 45.25, 104.75, 44.5}},
      {"two outlines at each end",
       [begin_triangle](cRendererSurface& rs) {
         begin_triangle(rs, 0);
         begin_triangle(rs, 5);
         rs.SetDefaultLineEnds();
       },
       {20.5, 15.25, 95, 75.5}},
      {"ends scaled",
       [](cRendererSurface& rs) {
         rs.SetDefaultLineEnds();
         rs.SetBeginMarkerScale(2.5);
         rs.SetFinalMarkerScale(0.5);
       },
       {30.5, 20.25, 90, 70}},
      {"dashed",
       [](cRendererSurface& rs) {
         rs.SetDefaultLineEnds();
         rs.AddDash(6.5, 3.25);
       },
       {10.5, 80.25, 110, 10.5}},
      {"polyline", both, {12.5, 70.25, 40.75, 20.5, 75.25, 66.125, 108.5, 18.75}, POLYLINE},
      {"head cut by the surface", both, {-3.5, 40.25, 60, 88.75}},
      {"one head off the surface", both, {-60.5, -40.25, 60, 50.75}},
      {"clipped",
       [](cRendererSurface& rs) {
         rs.ClipToEllipse(60, 45, 35, 30);
         rs.SetDefaultLineEnds();
       },
       {15.5, 75.25, 105, 12}},
      {"shadowed",
       [](cRendererSurface& rs) {
         rs.SetDropShadow(4);
         rs.SetDefaultLineEnds();
       },
       {20.5, 20.25, 95, 65.5}},
      {"shorter than its heads", both, {58.5, 44.25, 63, 47}},
      {"level, the heads on the same rows", both, {12.5, 45.25, 107.75, 47.5}},
      {"upright", both, {60.25, 8.5, 60.25, 82.75}},
      {"heads a row or two apart", both, {10.5, 30.25, 110, 48.5}},
      {"without a hit test", both, {-4.5, 10.25, 100, 95}, UNRECORDED},
      {"two lines into one hit test", both, {10.5, 10.25, 50, 40, 70.5, 80.25, 110, 50}, TWO_LINES},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (double width : {1.5, 3.0, 7.0}) {
      SCOPED_TRACE(width);
      rCanvas walked(120, 90), rasterised(120, 90);
      cHitTest walked_hit, rasterised_hit;
      const auto draw = [&](rCanvas& canvas, cHitTest& hit, bool on) {
        cRendererSurface& rs = canvas.rs;
        rs.ShareHitSweeps(on);
        rs.PaintLineEndsApart(on);
        rs.StoreLineColor(cnBlue);
        rs.SetLineWidth(width);
        c.setup(rs);
        const double* p = c.points.data();
        if (c.drawn == POLYLINE) {
          rs.Polyline(p, int32_t(c.points.size() / 2), &hit);
        } else {
          rs.Line(c.drawn == UNRECORDED ? nullptr : &hit, p[0], p[1], p[2], p[3]);
          if (c.drawn == TWO_LINES) rs.Line(&hit, p[4], p[5], p[6], p[7]);
        }
        if (rs.IsClipping()) rs.EndClip();
      };
      draw(walked, walked_hit, true);
      draw(rasterised, rasterised_hit, false);
      EXPECT_GT(walked.ChangedPixels(), 0);
      EXPECT_EQ(walked.Pixels(), rasterised.Pixels());
      expect_same_hits(walked_hit, rasterised_hit);
    }
  }
}

// Rectangles on whole pixels and their borders are painted and recorded as boxes of pixels,
// without the rasteriser: the surface and the mask are byte for byte the rasteriser's, for
// fills and borders of even and odd widths, over the surface's edges and far off, turned by
// right angles and scaled, under master alpha and gamma, composed by an operation, clipped
// (into the clip layer), borders turned inside out or overlapping (their outlines' winding
// leaves 0 and 1), the fill's rule set apart from the pen's, and outlines that are not boxes.
TEST(RendererShapes, PixelBoxesPaintAndRecordAsTheRasteriser) {
  const auto two_squares = [](cRendererSurface& rs, cHitTest& h, bool second_reversed) {
    cPath path;
    const auto square = [&path](double x1, double y1, double x2, double y2, bool reversed) {
      const double x[4] = {x1, x2, x2, x1}, y[4] = {y1, y1, y2, y2};
      for (int i = 0; i < 4; ++i) {
        const int at = reversed ? 3 - i : i;
        i == 0 ? path.MoveTo(x[at], y[at]) : path.LineTo(x[at], y[at]);
      }
      path.ClosePolygon();
    };
    square(20, 20, 60, 60, false);
    square(40, 30, 80, 70, second_reversed);
    rs.DrawPathNoOffset(&path, &h);
  };
  const double ell[] = {10, 10, 70, 10, 70, 30, 40, 30, 40, 80, 10, 80};
  const rDrawCase cases[] = {
      {"rectangle", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 10, 10, 70, 50); }},
      {"rectangle drawn backwards", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 70, 50, 10, 10); }},
      {"rectangle on half pixels", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 10.5, 10.5, 70.5, 50.5); }},
      {"rectangle on fractions", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 10.3, 9.71, 70.5, 50.25); }},
      {"thin rectangle", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 30, 40, 31, 60); }},
      {"flat rectangle", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 30, 40, 80, 40); }},
      {"over the left and top", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, -20, -10, 40, 30); }},
      {"over the right and bottom", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 90, 70, 150, 120); }},
      {"border out to the surface's edges",
       [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 2, 1, 118, 89); }},
      {"larger than the surface",
       [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, -4000, -3000, 4000, 3000); }},
      {"far off", [](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, 3000000, 20, 3000090, 60); }},
      {"turned a right angle", [](cRendererSurface& rs, cHitTest& h) {
         rs.Translate(60, 40);
         rs.Rotate(90);
         rs.Rectangle(&h, -30, -20, 30, 20);
       }},
      {"turned a little", [](cRendererSurface& rs, cHitTest& h) {
         rs.Translate(60, 40);
         rs.Rotate(7);
         rs.Rectangle(&h, -30, -20, 30, 20);
       }},
      {"scaled", [](cRendererSurface& rs, cHitTest& h) {
         rs.Scale(2, 2);
         rs.Rectangle(&h, 5, 5, 35, 25);
       }},
      {"half alpha", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetAlpha(128);
         rs.Rectangle(&h, 10, 10, 70, 50);
       }},
      {"gamma", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetGamma(0.6);
         rs.Rectangle(&h, 10, 10, 70, 50);
       }},
      {"composed by multiplying", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetCompositionMode(15);
         rs.Rectangle(&h, 10, 10, 70, 50);
       }},
      {"bevel joins", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetLineJoin(JOIN_BEVEL);
         rs.Rectangle(&h, 10, 10, 70, 50);
       }},
      {"round joins", [](cRendererSurface& rs, cHitTest& h) {
         rs.SetLineJoin(JOIN_ROUND);
         rs.Rectangle(&h, 10, 10, 70, 50);
       }},
      {"line along a row", [](cRendererSurface& rs, cHitTest& h) { rs.Line(&h, 10, 30, 100, 30); }},
      {"an L, even-odd", [ell](cRendererSurface& rs, cHitTest& h) {
         rs.SetFillRule(FILL_EVENODD);
         rs.Polygon(ell, 6, &h);
       }},
      {"overlapping squares, non-zero",
       [two_squares](cRendererSurface& rs, cHitTest& h) { two_squares(rs, h, false); }},
      {"overlapping squares, one reversed",
       [two_squares](cRendererSurface& rs, cHitTest& h) { two_squares(rs, h, true); }},
      {"overlapping squares, even-odd", [two_squares](cRendererSurface& rs, cHitTest& h) {
         rs.SetFillRule(FILL_EVENODD);
         two_squares(rs, h, false);
       }},
      {"clipped to a rectangle", [](cRendererSurface& rs, cHitTest& h) {
         rs.ClipToRect(25, 15, 95, 45);
         rs.Rectangle(&h, 10, 10, 70, 50);
       }},
      {"clipped to an ellipse", [](cRendererSurface& rs, cHitTest& h) {
         rs.ClipToEllipse(60, 40, 40, 25);
         rs.Rectangle(&h, 15, 10, 100, 70);
         rs.Rectangle(&h, 30, 20, 50, 60);
       }},
      {"two rectangles into one hit test", [](cRendererSurface& rs, cHitTest& h) {
         rs.Rectangle(&h, 30, 30, 50, 45);
         rs.Rectangle(&h, 70, 10, 110, 80);
       }},
      {"two rectangles side by side, touching, into one hit test", [](cRendererSurface& rs, cHitTest& h) {
         rs.Rectangle(&h, 10, 20, 50, 60);
         rs.Rectangle(&h, 50, 30, 90, 70);
       }},
      {"a rectangle within the rows of another, into one hit test", [](cRendererSurface& rs, cHitTest& h) {
         rs.Rectangle(&h, 5, 10, 115, 80);
         rs.Rectangle(&h, 30, 30, 60, 50);
       }},
      // Around the whole surface without a hit test (a zoomed-in view's background): the
      // surface's box, whatever the fractions outside it.
      {"around the surface on fractions, no hit",
       [](cRendererSurface& rs, cHitTest&) { rs.Rectangle(nullptr, -3.7, -0.25, 123.5, 90.125); }},
      {"around the surface a hair beyond its edges, no hit",
       [](cRendererSurface& rs, cHitTest&) { rs.Rectangle(nullptr, -1e-9, 0, 120.000001, 90); }},
      {"around the surface, far and huge, no hit",
       [](cRendererSurface& rs, cHitTest&) { rs.Rectangle(nullptr, -3e6, -2.5e6, 4e6, 3.3e6); }},
      {"a side a fraction inside the surface, no hit",
       [](cRendererSurface& rs, cHitTest&) { rs.Rectangle(nullptr, -5.5, -5.5, 119.75, 95.5); }},
      {"around the surface eight times enlarged, no hit", [](cRendererSurface& rs, cHitTest&) {
         rs.Scale(8, 8);
         rs.Rectangle(nullptr, -0.3, -0.7, 15.2, 11.9);
       }},
      {"around the surface, half alpha and gamma, no hit", [](cRendererSurface& rs, cHitTest&) {
         rs.SetAlpha(128);
         rs.SetGamma(0.6);
         rs.Rectangle(nullptr, -2.5, -2.5, 122.5, 92.5);
       }},
      {"around the surface, clipped to an ellipse, no hit", [](cRendererSurface& rs, cHitTest&) {
         rs.ClipToEllipse(60, 40, 40, 25);
         rs.Rectangle(nullptr, -2.5, -2.5, 122.5, 92.5);
       }},
  };
  for (const rDrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Even widths put a border on whole pixels about whole-pixel sides; 30 and 31 make the
    // inside outline of a small box turn inside out.
    for (double width : {1.0, 2.0, 3.0, 4.0, 30.0, 31.0}) {
      for (bool shared_sweeps : {true, false}) {
        rCanvas boxes(120, 90), rasterised(120, 90);
        cHitTest boxes_hit, rasterised_hit;
        const auto draw = [&](rCanvas& canvas, cHitTest& hit, bool on) {
          canvas.rs.PaintPixelBoxes(on);
          canvas.rs.ShareHitSweeps(shared_sweeps);
          canvas.rs.StoreFillColor(0x800000FFu);  // half-transparent red
          canvas.rs.StoreLineColor(cnBlue);
          canvas.rs.SetLineWidth(width);
          c.draw(canvas.rs, hit);
          canvas.rs.ResetClip(true);
        };
        draw(boxes, boxes_hit, true);
        draw(rasterised, rasterised_hit, false);
        SCOPED_TRACE(width);
        expect_same_drawing(boxes, boxes_hit, rasterised, rasterised_hit);
      }
    }
  }
}

// A border's boxes kept from an earlier frame are taken only for the very same border: frame
// after frame, borders drawn again, moved by pixels and fractions, with another pen or join,
// under another world matrix, turned or moved by the transformation list (never kept), dashed,
// snapped, under the pen's other fill rule (a small box's inner outline turned round at 30 and
// 31), clipped,
// one pixel, huge, far off, and more borders than are kept, paint and record as the
// rasteriser's, and as the boxes read afresh.
TEST(RendererShapes, KeptBorderBoxesPaintAndRecordAsTheRasteriser) {
  using tFrame = std::function<void(cRendererSurface&, cHitTest&)>;
  const auto box = [](double x1, double y1, double x2, double y2) -> tFrame {
    return [=](cRendererSurface& rs, cHitTest& h) { rs.Rectangle(&h, x1, y1, x2, y2); };
  };
  const auto then = [](std::function<void(cRendererSurface&)> set, tFrame frame) -> tFrame {
    return [=](cRendererSurface& rs, cHitTest& h) {
      set(rs);
      frame(rs, h);
    };
  };
  const tFrame at_10 = box(10, 10, 70, 50);
  const tFrame small = box(30, 30, 40, 40);
  const tFrame many = [](cRendererSurface& rs, cHitTest& h) {
    for (int i = 0; i < 40; ++i) {
      const double x = 5 + (i % 8) * 14, y = 5 + (i / 8) * 16;
      rs.Rectangle(&h, x, y, x + 9, y + 10);
    }
  };
  const auto path_box = [](cRendererSurface& rs, cHitTest& h) {
    cPath path;
    add_square(path, 10, 10, 70, 50);
    rs.DrawPathNoOffset(&path, &h);
  };
  // Where the two borders cross, their outlines wind twice.
  const tFrame crossing = [](cRendererSurface& rs, cHitTest& h) {
    cPath path;
    for (double at : {20.0, 40.0}) {
      add_square(path, at, at - 10, at + 40, at + 30);
    }
    rs.DrawPathNoOffset(&path, &h);
  };
  const struct {
    const char* name;
    std::vector<tFrame> frames;
  } cases[] = {
      {"the same border again", {at_10, at_10, at_10}},
      {"moved a pixel, then back", {at_10, box(11, 10, 71, 50), at_10}},
      {"moved by fractions", {at_10, box(10.5, 10, 70.5, 50), box(10.25, 10.75, 70, 50), at_10}},
      {"drawn backwards", {at_10, box(70, 50, 10, 10), at_10}},
      {"a path of the same corners", {at_10, path_box, path_box, at_10}},
      {"a wider pen, then a narrower one",
       {at_10, then([](cRendererSurface& rs) { rs.SetLineWidth(6); }, at_10),
        then([](cRendererSurface& rs) { rs.SetLineWidth(5); }, at_10), at_10}},
      {"bevel joins, then mitred",
       {at_10, then([](cRendererSurface& rs) { rs.SetLineJoin(JOIN_BEVEL); }, at_10),
        then([](cRendererSurface& rs) { rs.SetLineJoin(JOIN_MITER); }, at_10)}},
      {"the world scaled, then not",
       {at_10, then([](cRendererSurface& rs) { rs.SetWorldMatrix({2, 0, 0, 2, 0, 0}, true); }, box(5, 5, 35, 25)),
        then([](cRendererSurface& rs) { rs.SetWorldMatrix({1, 0, 0, 1, 0.5, 0}, true); }, at_10),
        then([](cRendererSurface& rs) { rs.SetWorldMatrix({1, 0, 0, 1, 0, 0}, true); }, at_10)}},
      {"turned, then not",
       {at_10,
        then(
            [](cRendererSurface& rs) {
              rs.Translate(60, 40);
              rs.Rotate(90);
            },
            box(-30, -20, 30, 20)),
        then([](cRendererSurface& rs) { rs.Rotate(7); }, box(-30, -20, 30, 20)),
        then([](cRendererSurface& rs) { rs.ResetTransformations(true); }, at_10)}},
      {"dashed, then solid",
       {at_10, then([](cRendererSurface& rs) { rs.AddDash(6, 3); }, at_10),
        then([](cRendererSurface& rs) { rs.ClearDashes(true); }, at_10)}},
      {"snapped, then not",
       {at_10, then([](cRendererSurface& rs) { rs.SetPixelSnap(0.5, 0.5); }, at_10),
        then([](cRendererSurface& rs) { rs.SetPixelSnap(0, 0); }, at_10)}},
      {"moved by the transformation list, then not",
       {at_10, then([](cRendererSurface& rs) { rs.Translate(1, 0); }, at_10),
        then([](cRendererSurface& rs) { rs.Translate(0.5, 0); }, at_10),
        then([](cRendererSurface& rs) { rs.ResetTransformations(true); }, at_10)}},
      {"the pen's rule even-odd, then non-zero",
       {small, then([](cRendererSurface& rs) { rs.State().penReserved4 = FILL_EVENODD; }, small), small,
        then([](cRendererSurface& rs) { rs.State().penReserved4 = FILL_NONZERO; }, small)}},
      {"crossing borders, the pen's rule even-odd, then non-zero",
       {crossing, then([](cRendererSurface& rs) { rs.State().penReserved4 = FILL_EVENODD; }, crossing), crossing,
        then([](cRendererSurface& rs) { rs.State().penReserved4 = FILL_NONZERO; }, crossing)}},
      {"clipped, then not",
       {at_10,
        then([](cRendererSurface& rs) { rs.ClipToRect(25, 15, 95, 45); },
             [at_10](cRendererSurface& rs, cHitTest& h) {
               at_10(rs, h);
               rs.ResetClip(true);
             }),
        at_10}},
      {"one pixel", {box(60, 40, 61, 41), box(60, 40, 61, 41)}},
      {"huge and far off",
       {box(-4000, -3000, 4000, 3000), box(3000000, 20, 3000090, 60), box(-4000, -3000, 4000, 3000),
        box(3000000, 20, 3000090, 60)}},
      {"more borders than are kept", {many, many, at_10, many}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (double width : {1.0, 2.0, 3.0, 4.0, 30.0, 31.0}) {
      SCOPED_TRACE(width);
      rCanvas kept(120, 90), afresh(120, 90), rasterised(120, 90);
      const auto set = [&](rCanvas& canvas, bool keep, bool boxes) {
        canvas.rs.KeepBorderBoxes(keep);
        canvas.rs.PaintPixelBoxes(boxes);
        canvas.rs.StoreFillColor(0x800000FFu);  // half-transparent red
        canvas.rs.StoreLineColor(cnBlue);
        canvas.rs.SetLineWidth(width);
      };
      set(kept, true, true);
      set(afresh, false, true);
      set(rasterised, false, false);
      for (size_t f = 0; f < c.frames.size(); ++f) {
        SCOPED_TRACE(f);
        cHitTest kept_hit, afresh_hit, rasterised_hit;
        for (auto [canvas, hit] :
             {std::pair{&kept, &kept_hit}, {&afresh, &afresh_hit}, {&rasterised, &rasterised_hit}}) {
          canvas->rs.Clear(0xFFFFFFFFu);
          c.frames[f](canvas->rs, *hit);
        }
        expect_same_drawing(kept, kept_hit, rasterised, rasterised_hit);
        expect_same_drawing(kept, kept_hit, afresh, afresh_hit);
      }
    }
  }
}

// Straight lines along an axis, dashed or solid, are painted (and recorded, sharing the paint's
// sweep) from their stroke's boxes without cells: the surface and the hit masks are byte for
// byte the rasteriser's, for dashes on
// fractions under the canvas's fitted scales, every direction, pens from a hair to many rows,
// dashes shorter than a pixel and ones that meet in a pixel, caps, master alpha and gamma,
// clipped, over the surface's edge, and the canvas's dashed scene frame.
TEST(RendererShapes, UprightStrokesPaintAsTheRasteriser) {
  struct rLine {
    double x1, y1, x2, y2;
  };
  struct rCase {
    const char* name;
    double scale;  // the world matrix's, about a move on fractions
    double pen;
    double dash, gap;  // no dashes at 0
    std::vector<rLine> lines;
    std::function<void(cRendererSurface&)> set = nullptr;
    // Drawn after the lines, into the canvas's own hit tests, which are compared too.
    std::function<void(cRendererSurface&, std::vector<cHitTest>&)> recorded = nullptr;
  };
  // The canvas's frame: four lines a unit outside the scene, reaching into the margins.
  const std::vector<rLine> frame = {{-15, -1, 215, -1}, {-15, 141, 215, 141}, {-1, -15, -1, 155}, {201, -15, 201, 155}};
  const std::vector<rLine> four = {{12.3, 30.7, 350.6, 30.7}, {350.6, 60.2, 12.3, 60.2}, {40.45, 5.5, 40.45, 250.1},
                                   {300.55, 250.1, 300.55, 5.5}};
  const rCase cases[] = {
      {"the scene frame, fitted", 0.8392, 2, 7, 7, frame},
      {"the scene frame, a pixel narrower", 0.8387, 2, 7, 7, frame},
      {"the scene frame, far narrower", 0.4725, 2, 7, 7, frame},
      {"the scene frame at 1:1", 1, 2, 7, 7, frame},
      {"the scene frame enlarged", 1.6, 2, 7, 7, frame},
      {"every direction on fractions", 1, 1.68, 5.87, 5.87, four},
      {"a hair of a pen", 1, 0.3, 3.3, 2.7, four},
      {"a thick pen", 0.9, 9.3, 12.2, 7.1, four},
      {"dashes within a pixel", 1, 1, 0.4, 2.1, four},
      {"dashes meeting in a pixel", 1, 1.68, 5.87, 0.5, four},
      {"solid lines", 0.8392, 2.5, 0, 0, four},
      {"on whole pixels", 1, 2, 4, 4, {{10, 20, 200, 20}, {20, 10, 20, 200}}},
      {"square caps", 1, 2, 6, 9, four, [](cRendererSurface& rs) { rs.SetLineCap(CAP_SQUARE); }},
      {"round caps", 1, 2, 6, 9, four, [](cRendererSurface& rs) { rs.SetLineCap(CAP_ROUND); }},
      {"half alpha and gamma", 0.8392, 2, 7, 7, frame, [](cRendererSurface& rs) {
         rs.SetAlpha(128);
         rs.SetGamma(0.6);
       }},
      {"clipped to a rectangle", 1, 1.68, 5.87, 5.87, four,
       [](cRendererSurface& rs) { rs.ClipToRect(25, 15, 295, 245); }},
      {"over the surface's edges", 1, 2, 7, 7, {{-50.3, 10.4, 500.7, 10.4}, {390.5, -40.2, 390.5, 400.6}}},
      {"far off", 1, 2, 7, 7, {{-5000.3, 10.4, -100.7, 10.4}}},
      {"turned a right angle", 1, 1.68, 5.87, 5.87, four, [](cRendererSurface& rs) {
         rs.Translate(0, -350);
         rs.Rotate(90);
       }},
      {"turned a little", 1, 1.68, 5.87, 5.87, four, [](cRendererSurface& rs) { rs.Rotate(2); }},
      // Boxes' borders, as the canvas's scene border: drawn after the lines.
      {"borders", 0.8392, 6, 0, 0, {}, [](cRendererSurface& rs) { rs.Rectangle(nullptr, 3, 3, 377, 237); }},
      {"borders, recorded", 1, 2.5, 0, 0, {}, [](cRendererSurface& rs) {
         cHitTest hit;
         rs.Rectangle(&hit, 10.3, 12.6, 300.7, 190.2);
       }},
      {"borders of every width", 1, 1, 0, 0, {}, [](cRendererSurface& rs) {
         for (double pen : {0.3, 1.0, 1.6, 2.5, 5.04, 9.0, 40.0}) {
           rs.SetLineWidth(pen);
           rs.Rectangle(nullptr, 10.3 + pen, 12.6 + pen, 60.7 + 5 * pen, 30.2 + 4 * pen);
         }
       }},
      {"borders drawn backwards", 0.8392, 6, 0, 0, {},
       [](cRendererSurface& rs) { rs.Rectangle(nullptr, 377, 237, 3, 3); }},
      {"a dashed border", 0.8392, 2, 7, 7, {}, [](cRendererSurface& rs) { rs.Rectangle(nullptr, 3, 3, 377, 237); }},
      // Dashed boxes: their dashes turn at the corners, one bends round a corner where the
      // pattern does not fit a side.
      {"dashed borders of every width and pattern", 1, 1, 0, 0, {}, [](cRendererSurface& rs) {
         const double dashes[][2] = {{5, 5}, {7.3, 2.2}, {0.6, 1.9}, {40, 3}};
         double y = 4.3;
         for (double pen : {1.0, 1.5, 2.5})
           for (const auto& d : dashes) {
             rs.SetLineWidth(pen);
             rs.AddDash(d[0], d[1]);
             rs.Rectangle(nullptr, 6.4 + pen, y, 300.7 + pen, y + 9.55);
             rs.ClearDashes(true);
             y += 18.1;
           }
       }},
      {"a dashed border's dashes on one side alone", 1, 1.5, 300, 5000, {},
       [](cRendererSurface& rs) { rs.Rectangle(nullptr, 10.5, 12.25, 380.5, 200.75); }},
      {"a dashed border drawn backwards, recorded", 1, 1.5, 5, 5, {}, [](cRendererSurface& rs) {
         cHitTest hit;
         rs.Rectangle(&hit, 377.3, 237.6, 3.2, 3.7);
       }},
      {"a dashed border clipped", 1, 2.5, 5, 5, {}, [](cRendererSurface& rs) {
         rs.ClipToRect(25, 15, 295, 245);
         rs.Rectangle(nullptr, 3.2, 3.7, 377.3, 237.6);
       }},
      {"a dashed border zoomed in", 4.37, 1.5, 5, 5, {},
       [](cRendererSurface& rs) { rs.Rectangle(nullptr, -3.2, 1.7, 70.3, 50.6); }},
      // Filled boxes off whole pixels, as the overlay's grab squares: each recorded into a hit
      // test of its own, over and beside the ones before; with and without a border.
      {"filled boxes", 0.8392, 1, 0, 0, {}, nullptr, [](cRendererSurface& rs, std::vector<cHitTest>& hits) {
         const double boxes[][4] = {{10.3, 12.6, 30.7, 33.2},  {25.5, 20.25, 45.5, 40.75}, {60.1, 5.9, 60.8, 90.4},
                                    {70.2, 40.1, 300.9, 40.6}, {80.4, 50.4, 80.45, 50.45}, {377.3, 237.6, 103.2, 103.7},
                                    {-40.6, -30.3, 20.2, 8.8},  {390.7, 250.2, 520.3, 410.9}, {12, 100, 52, 140.5}};
         size_t at = 0;
         for (uint32_t fill : {0xFF3366CCu, 0x80FF8800u, 0x01FFFFFFu}) {
           rs.SetFillColor(fill);
           rs.NoPen();
           for (const auto& b : boxes) {
             const double down = double(at % 5);
             rs.Rectangle(&hits[at++ % hits.size()], b[0], b[1] + down, b[2], b[3] + down);
           }
           rs.RestorePen();
           rs.Rectangle(&hits[at++ % hits.size()], 150.3, 160.6, 170.7, 181.2);
         }
       }},
      {"filled boxes at half alpha and gamma, clipped", 1.37, 1.5, 0, 0, {}, nullptr,
       [](cRendererSurface& rs, std::vector<cHitTest>& hits) {
         rs.SetAlpha(100);
         rs.SetGamma(0.6);
         rs.ClipToRect(25, 15, 195, 145);
         rs.SetFillColor(0xC0FF0000u);
         rs.NoPen();
         for (double x : {1.3, 20.6, 90.45, 150.2}) rs.Rectangle(&hits[0], x, x / 2, x + 20.4, x / 2 + 30.3);
       }},
      {"filled boxes turned a little", 1, 1, 0, 0, {}, nullptr, [](cRendererSurface& rs, std::vector<cHitTest>& hits) {
         rs.Rotate(2);
         rs.SetFillColor(0xFF00AA00u);
         rs.Rectangle(&hits[0], 40.3, 20.6, 120.7, 80.2);
       }},
  };
  for (const rCase& c : cases) {
    // Each line recorded into a hit test of its own, the paint's sweep shared with it and not.
    for (int hits : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.name) + (hits == 0 ? "" : hits == 1 ? ", recorded" : ", recorded apart"));
      rCanvas boxes(400, 300), rasterised(400, 300);
      const size_t kept = c.recorded ? 8 : c.lines.size();
      std::vector<cHitTest> boxes_hits(kept), rasterised_hits(kept);
      for (rCanvas* canvas : {&boxes, &rasterised}) {
        cRendererSurface& rs = canvas->rs;
        rs.PaintPixelBoxes(canvas == &boxes);
        rs.ShareHitSweeps(hits != 2);
        rAffineMatrix m = affine_identity();
        m.sx = m.sy = c.scale;
        m.tx = 30.37, m.ty = 40.61;
        rs.SetWorldMatrix(m, true);
        rs.StoreLineColor(0xFF99CCFFu);
        rs.SetLineWidth(c.pen);
        if (c.dash > 0) rs.AddDash(c.dash, c.gap);
        if (c.set) c.set(rs);
        std::vector<cHitTest>& hit = canvas == &boxes ? boxes_hits : rasterised_hits;
        for (size_t i = 0; i < c.lines.size(); ++i) {
          const rLine& l = c.lines[i];
          rs.Line(hits == 0 ? nullptr : &hit[i], l.x1, l.y1, l.x2, l.y2);
        }
        if (c.recorded) c.recorded(rs, hit);
        rs.ClearDashes(true);
        rs.ResetClip(true);
      }
      if (std::string(c.name) != "far off") EXPECT_GT(boxes.ChangedPixels(), 0);
      EXPECT_EQ(boxes.Pixels(), rasterised.Pixels());
      for (size_t i = 0; i < kept; ++i) expect_same_hits(boxes_hits[i], rasterised_hits[i]);
    }
  }
}

// A solid upright line recorded into a hit test that already holds a shape: the rows it
// crosses whole are written to the mask as a band, and where the band's first row blends
// over the shape's bytes, the rows after it are not that row's copy. Against the rasteriser.
TEST(RendererShapes, UprightLinesRecordedOverAShapeAsTheRasteriser) {
  struct rCase {
    const char* name;
    double dotX, dotY;  // a dot of radius 4 recorded first
    double x, y1, y2;   // then the line, 2.5 wide
  };
  const rCase cases[] = {
      {"the line starting inside the dot", 40.4, 20.3, 40.45, 19.6, 90.3},
      {"the dot halfway down the line", 40.4, 50.7, 40.45, 10.5, 90.3},
      {"the dot beside the line's top", 44.1, 12.2, 40.45, 10.5, 60.8},
      {"the dot under the line", 40.4, 95.5, 40.45, 10.5, 90.3},
      {"a line of one row", 40.4, 20.3, 40.45, 20.1, 20.9},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas boxes(120, 110), rasterised(120, 110);
    cHitTest boxes_hit, rasterised_hit;
    for (rCanvas* canvas : {&boxes, &rasterised}) {
      cRendererSurface& rs = canvas->rs;
      rs.PaintPixelBoxes(canvas == &boxes);
      cHitTest& hit = canvas == &boxes ? boxes_hit : rasterised_hit;
      rs.NoPen();
      rs.Circle(&hit, c.dotX, c.dotY, 4);
      rs.RestorePen();
      rs.StoreLineColor(0x01FFFFFFu);
      rs.SetLineWidth(2.5);
      rs.Line(&hit, c.x, c.y1, c.x, c.y2);
    }
    EXPECT_EQ(boxes.Pixels(), rasterised.Pixels());
    expect_same_hits(boxes_hit, rasterised_hit);
  }
}

// A mask holds bytes only where drawing wrote them; the rest of its storage is what former
// recordings left. Recorded over storage full of another value, every recording of
// hit_cases, and mixes of a shape with a hairline, a picture or the areas of a hairline in
// one hit test, give the bytes and the answers of a mask zeroed whole before each
// recording, with the paint's sweep shared and not.
TEST(RendererShapes, MasksWrittenWhereDrawnRecordAsZeroedOnes) {
  std::vector<rDrawCase> cases = hit_cases();
  const BitmapPtr picture = zef_test::bitmap_of(
      20, 12, bmf_32BGRA, [](int32_t x, int32_t y) { return (x + y) % 3 == 0 ? 0u : 0xFF102030u + uint32_t(x * 7); });
  cases.push_back({"a shape, then a hairline", [](cRendererSurface& rs, cHitTest& h) {
                     rs.Ellipse(&h, 40.4, 40.2, 25.3, 17.9);
                     rs.State().penReserved1 = 1;
                     rs.Line(&h, 8.25, 12.5, 101.75, 77.125);
                   }});
  cases.push_back({"a shape, then a picture with transparent pixels", [&picture](cRendererSurface& rs, cHitTest& h) {
                     rs.Rectangle(&h, 30.5, 30.5, 50, 45);
                     rs.DrawBitmap(picture.get(), false, &h, 40.5, 20.25, 90.75, 60.5);
                   }});
  cases.push_back({"a hairline's areas", [](cRendererSurface& rs, cHitTest& h) {
                     h.SetRecordAreas(true);
                     rs.State().penReserved1 = 1;
                     rs.Ellipse(&h, 60.4, 40.2, 45.3, 27.9);
                   }});
  for (const rDrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (double width : {1.0, 2.5, 7.0}) {
      for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "apart");
        rCanvas sparse_canvas(120, 90), whole_canvas(120, 90);
        cHitTest sparse, whole;
        whole.MaskPixels().SetWhole(true);
        const rRectI everywhere{-100, -100, 300, 300};  // y1, x1, x2, y2
        for (cHitTest* hit : {&sparse, &whole}) {
          ASSERT_TRUE(hit->RecordBox(-100, -100, 300, 300, 0xA5, everywhere, 0, 0));
          hit->Clear();
        }
        const auto draw = [&](rCanvas& canvas, cHitTest& hit) {
          canvas.rs.ShareHitSweeps(shared);
          canvas.rs.StoreFillColor(cnRed);
          canvas.rs.StoreLineColor(cnBlue);
          canvas.rs.SetLineWidth(width);
          c.draw(canvas.rs, hit);
        };
        draw(sparse_canvas, sparse);
        draw(whole_canvas, whole);
        EXPECT_EQ(sparse_canvas.Pixels(), whole_canvas.Pixels()) << width;
        ASSERT_EQ(sparse.IsEmpty(), whole.IsEmpty());
        ASSERT_EQ(sparse.MaskX(), whole.MaskX());
        ASSERT_EQ(sparse.MaskY(), whole.MaskY());
        ASSERT_EQ(sparse.MaskWidth(), whole.MaskWidth());
        ASSERT_EQ(sparse.MaskHeight(), whole.MaskHeight());
        EXPECT_EQ(zef_test::mask_bytes(sparse.MaskPixels()), zef_test::mask_bytes(whole.MaskPixels())) << width;
        for (int32_t tolerance : {0, 2}) {
          sparse.SetTolerance(tolerance, tolerance);
          whole.SetTolerance(tolerance, tolerance);
          for (int32_t y = -1; y <= 91; ++y)
            for (int32_t x = -1; x <= 121; ++x) ASSERT_EQ(sparse.HitAt(x, y), whole.HitAt(x, y)) << x << "," << y;
        }
        // Every byte written, as a reader of the bytes themselves takes them.
        rCoverageMask& mask = sparse.MaskPixels();
        const std::vector<uint8_t> expected = zef_test::mask_bytes(whole.MaskPixels());
        for (int32_t y = 0; mask.IsValid() && y < mask.Height(); ++y) {
          ASSERT_EQ(0, std::memcmp(mask.Pixels() + int64_t(y) * mask.Pitch(), expected.data() + int64_t(y) * mask.Width(),
                                   size_t(mask.Width())))
              << "mask row " << y << ", width " << width;
        }
      }
    }
  }
}

// Skip-invisible culls a shape off the surface: nothing painted, nothing recorded; a
// cast shadow keeps it.
TEST(RendererShapes, SkipInvisibleCulls) {
  rCanvas canvas(50, 50);
  cRendererSurface& rs = canvas.rs;
  rs.SetSkipInvisible(true);
  cHitTest hit;
  cPathGroup group;
  rs.BeginRecording(&group, false, false);
  rs.Rectangle(&hit, 100, 100, 120, 120);
  EXPECT_TRUE(hit.IsEmpty());
  rs.Rectangle(&hit, 10, 10, 20, 20);
  EXPECT_FALSE(hit.IsEmpty());
  EXPECT_EQ(group.Count(), 2);  // recording comes before culling
}

// Skip-invisible leaves out only shapes that would paint nothing and record nothing: each
// shape, drawn at places from far off to well inside every edge of the surface (wide miter
// joins that spike far past their points, square caps, arrow heads beyond the stroke, a
// curve far inside its control points, dashes, a turn, an enlarging world matrix), paints
// and records the same with and without skipping.
TEST(RendererShapes, SkipInvisibleLeavesOutOnlyWhatDrawsNothing) {
  struct rShape {
    const char* name;
    std::function<void(cRendererSurface&, cHitTest*, double, double)> draw;
  };
  const rShape shapes[] = {
      {"spiky polyline, miter joins",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(7);
         rs.SetLineJoin(JOIN_MITER);
         const double points[] = {dx, dy, dx + 12, dy + 1.5, dx, dy + 3, dx + 12, dy + 4.5};
         rs.Polyline(points, 4, hit);
       }},
      {"square caps",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(9);
         rs.SetLineCap(CAP_SQUARE);
         rs.Line(hit, dx, dy, dx + 5, dy + 5);
       }},
      {"arrow heads at both ends",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(2);
         rs.SetDefaultLineEnds();
         rs.SetMarkerSize(16);
         rs.Line(hit, dx, dy, dx + 4, dy + 3);
         rs.ResetLineEnds();
       }},
      // Line ends are left out by the shapes' reach from the path's points: a shape reaching
      // far along and across the line (a curve's control points farther still), and the other
      // end's shape kept while that end is turned off.
      {"line ends of far-reaching shapes",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(1.5);
         rs.AddBeginMarkerVertex(CUSTOM_MOVE_TO, -2, -1, 0, 0, 0, 0);
         rs.AddBeginMarkerVertex(CUSTOM_LINE_TO, 26, 3, 0, 0, 0, 0);
         rs.AddBeginMarkerVertex(CUSTOM_CURVE4, 10, 30, -4, 26, -3, 4);
         rs.AddBeginMarkerVertex(CUSTOM_CLOSE, 0, 0, 0, 0, 0, 0);
         rs.AddFinalMarkerVertex(CUSTOM_MOVE_TO, 0, -3, 0, 0, 0, 0);
         rs.AddFinalMarkerVertex(CUSTOM_LINE_TO, -3, -21, 0, 0, 0, 0);
         rs.AddFinalMarkerVertex(CUSTOM_LINE_TO, 3, -2, 0, 0, 0, 0);
         rs.AddFinalMarkerVertex(CUSTOM_CLOSE, 0, 0, 0, 0, 0, 0);
         rs.Line(hit, dx, dy, dx + 3, dy - 2);
         rs.ResetLineEnds();
       }},
      {"a far-reaching end turned off",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(2);
         rs.AddBeginMarkerVertex(CUSTOM_MOVE_TO, 0, -2, 0, 0, 0, 0);
         rs.AddBeginMarkerVertex(CUSTOM_LINE_TO, 64, -48, 0, 0, 0, 0);
         rs.AddBeginMarkerVertex(CUSTOM_LINE_TO, 0, 2, 0, 0, 0, 0);
         rs.AddBeginMarkerVertex(CUSTOM_CLOSE, 0, 0, 0, 0, 0, 0);
         rs.NoBeginMarker();
         rs.SetDefaultFinalMarker();
         rs.Line(hit, dx, dy, dx + 4, dy + 1);
         rs.ResetLineEnds();
       }},
      {"dashed line with arrow heads",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(2);
         rs.AddDash(3, 2);
         rs.SetDefaultLineEnds();
         rs.SetMarkerSize(12);
         const double points[] = {dx, dy, dx + 9, dy + 4, dx + 2, dy + 8};
         rs.Polyline(points, 3, hit);
         rs.ResetLineEnds();
         rs.ClearDashes(true);
       }},
      {"curve inside far control points",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         cPath path;
         path.Vertices().move_to(dx, dy);
         path.Vertices().curve4(dx + 60, dy - 50, dx - 50, dy - 50, dx + 10, dy);
         rs.SetLineWidth(2);
         rs.DrawPathNoOffset(&path, hit);
       }},
      {"dashed ellipse",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(3);
         rs.AddDash(5, 4);
         rs.Ellipse(hit, dx, dy, 14, 6);
         rs.ClearDashes(true);
       }},
      {"turned star",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(4);
         rs.Translate(dx, dy);
         rs.Rotate(33);
         rs.Star(5, hit, 0, 0, 6, 15, 0);
         rs.ResetTransformations(true);
       }},
      // The curved shapes are left out by their boxes before their arcs are flattened.
      {"ellipse",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(5);
         rs.Ellipse(hit, dx, dy, 14, 6);
       }},
      {"rounded rectangle, corners wider than its sides",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(3);
         rs.RoundRectCorners(hit, dx, dy, dx + 10, dy + 60, 30, 2, 30, 2, 4, 4, 4, 4);
       }},
      {"thick arc",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(6);
         rs.SetLineCap(CAP_SQUARE);
         rs.Arc(hit, dx, dy, 15, 9, 20, 250);
       }},
      {"chord and pie",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetLineWidth(2);
         rs.Chord(hit, dx, dy, 12, 12, 300, 100);
         rs.Pie(hit, dx + 9, dy - 7, 9, 14, 45, 135);
       }},
      {"filled ellipse without a pen",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.NoPen();
         rs.SetFillColor(0xFF3060A0u);
         rs.Ellipse(hit, dx, dy, 16, 5);
         rs.RestorePen();
       }},
      // Turned about its own centre: each step follows those before it, so the turn comes
      // first (after the move it would swing about the user origin, far off when enlarged).
      // Slim, so that turned it reaches where its unturned box does not.
      {"turned filled ellipse without a pen",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.NoPen();
         rs.SetFillColor(0xFF3060A0u);
         rs.Rotate(40);
         rs.Translate(dx, dy);
         rs.Ellipse(hit, 0, 0, 16, 1);
         rs.ResetTransformations(true);
         rs.RestorePen();
       }},
      {"ellipse with a blurred drop shadow",
       [](cRendererSurface& rs, cHitTest* hit, double dx, double dy) {
         rs.SetDropShadow(8);
         rs.SetShadowBlur(4);
         rs.Ellipse(hit, dx, dy, 10, 7);
         rs.NoShadow();
       }},
  };
  const double places[] = {-400, -31, -15, -4, 0, 5, 36, 44, 52, 75};
  for (const rShape& shape : shapes) {
    for (const bool enlarged : {false, true}) {
      SCOPED_TRACE(testing::Message() << shape.name << (enlarged ? ", enlarged" : ""));
      int drawn = 0;
      for (double x : places) {
        for (double y : places) {
          rCanvas skipping(48, 40), all(48, 40);
          cHitTest skipped_hit, all_hit;
          for (auto* canvas : {&skipping, &all}) {
            cRendererSurface& rs = canvas->rs;
            rs.SetSkipInvisible(canvas == &skipping);
            if (enlarged) rs.SetWorldMatrix({8, 0, 0, 8, -8 * 20, -8 * 18}, true);
            const double u = enlarged ? 20 + x / 8 : x, v = enlarged ? 18 + y / 8 : y;
            shape.draw(rs, canvas == &skipping ? &skipped_hit : &all_hit, u, v);
          }
          ASSERT_EQ(skipping.Pixels(), all.Pixels()) << "at " << x << ", " << y;
          ASSERT_EQ(skipped_hit.IsEmpty(), all_hit.IsEmpty()) << "at " << x << ", " << y;
          for (int32_t py = -2; py < 42; ++py)
            for (int32_t px = -2; px < 50; ++px)
              ASSERT_EQ(skipped_hit.HitAt(px, py), all_hit.HitAt(px, py)) << "at " << x << ", " << y;
          drawn += all.ChangedPixels() > 0;
        }
      }
      EXPECT_GT(drawn, 10);
      EXPECT_LT(drawn, 100);
    }
  }
}

TEST(RendererShapes, RecordOnlyAddsAnItemAndPaintsNothing) {
  rCanvas canvas(50, 50);
  cRendererSurface& rs = canvas.rs;
  cPathGroup group;
  cPath not_a_group;
  EXPECT_FALSE(rs.BeginRecording(&not_a_group, true, false));
  EXPECT_FALSE(rs.BeginRecording(nullptr, true, false));
  ASSERT_TRUE(rs.BeginRecording(&group, true, true));
  cHitTest hit;
  rs.StoreFillColor(cnRed);
  rs.Rectangle(&hit, 10, 10, 40, 40);
  EXPECT_EQ(canvas.ChangedPixels(), 0);
  EXPECT_TRUE(hit.IsEmpty());
  ASSERT_EQ(group.Count(), 1);
  EXPECT_EQ(group.At(1)->use, 3);
  EXPECT_NE(group.At(1)->transformations, nullptr);
  EXPECT_EQ(points_of(group.At(1)->Path()).size(), 4u);
  // Uses by what the state paints.
  rs.NoPen();
  rs.Rectangle(nullptr, 10, 10, 40, 40);
  rs.NoFill();
  rs.Rectangle(nullptr, 10, 10, 40, 40);
  rs.RestorePen();
  rs.Line(nullptr, 0, 0, 5, 5);
  ASSERT_EQ(group.Count(), 4);
  EXPECT_EQ(group.At(2)->use, 1);
  EXPECT_EQ(group.At(3)->use, 0);
  EXPECT_EQ(group.At(4)->use, 2);
  rs.EndRecording();
  rs.Rectangle(nullptr, 10, 10, 40, 40);
  EXPECT_EQ(group.Count(), 4);
  EXPECT_NE(canvas.ChangedPixels(), 0);
}

// The effect bitmap: the callback sees the shape drawn into it; what it changes is blended
// back; a bitmap it keeps is its own (ASan checks that the context does not free it).
TEST(RendererShapes, EffectLayer) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    rCanvas canvas(60, 60);
    cRendererSurface& rs = canvas.rs;
    cBitmap* seen = nullptr;
    int32_t calls = 0;
    int32_t width = 0;
    rs.StoreFillColor(cnRed);
    rs.NoPen();
    ASSERT_TRUE(rs.SetEffect(
        [&](cBitmap* bitmap, bool& k) {
          ++calls;
          seen = bitmap;
          width = bitmap->Width();
          // The shape is there, red; turn it green.
          for (int32_t y = 0; y < bitmap->Height(); ++y) {
            uint8_t* row = bitmap->ScanLine(y);
            for (int32_t x = 0; x < bitmap->Width(); ++x) {
              if (row[4 * x + 3] != 0) {
                EXPECT_EQ(row[4 * x + 2], 255);  // BGRA
                row[4 * x + 1] = 255;
                row[4 * x + 2] = 0;
              }
            }
          }
          if (keep) {
            seen->Share();
            k = false;
          }
        },
        2));
    rs.Rectangle(nullptr, 10, 10, 30, 30);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(width, 26);  // the stroke's box 9.5..30.5, 2 on each side, whole pixels
    EXPECT_TRUE(canvas.Is(20, 20, cnGreen));
    EXPECT_TRUE(canvas.IsWhite(40, 40));
    if (keep) seen->Release();
  }
  // Setting keep hands the bitmap over.
  rCanvas canvas(60, 60);
  cBitmap* kept = nullptr;
  canvas.rs.SetEffect(
      [&](cBitmap* bitmap, bool& k) {
        kept = bitmap;
        k = true;
      },
      0);
  canvas.rs.Rectangle(nullptr, 10, 10, 30, 30);
  ASSERT_NE(kept, nullptr);
  EXPECT_GT(kept->Width(), 0);
  kept->Release();
}

// Dashes along a horizontal line: the pattern and its start, set before or after the
// dashes; a pattern without length strokes nothing.
TEST(RendererShapes, Dashes) {
  struct Case {
    const char* name;
    std::function<void(cRendererSurface&)> pen;
    const char* row;  // x = 0..19 of the line's row: # drawn, . not
  } cases[] = {
      {"4 on, 2 off", [](cRendererSurface& rs) { rs.AddDash(4, 2); }, "####..####..####..##"},
      {"started 2 in", [](cRendererSurface& rs) { rs.AddDash(4, 2); rs.SetDashStart(2); }, "##..####..####..####"},
      {"start set first", [](cRendererSurface& rs) { rs.SetDashStart(2); rs.AddDash(4, 2); }, "##..####..####..####"},
      {"a start of many periods", [](cRendererSurface& rs) { rs.SetDashStart(6e9 + 2); rs.AddDash(4, 2); },
       "##..####..####..####"},
      {"two pairs", [](cRendererSurface& rs) { rs.AddDash(3, 1); rs.AddDash(1, 3); }, "###.#...###.#...###."},
      {"no length", [](cRendererSurface& rs) { rs.AddDash(0, 0); }, "...................."},
      {"negative lengths count as 0", [](cRendererSurface& rs) { rs.AddDash(-4, 2); rs.AddDash(2, -9); },
       "..##..##..##..##..##"},
      {"a gap that is not a number counts as 0", [](cRendererSurface& rs) { rs.AddDash(2, NAN); rs.AddDash(0, 2); },
       "##..##..##..##..##.."},
      {"cleared, still dashed", [](cRendererSurface& rs) { rs.AddDash(4, 2); rs.ClearDashes(false); },
       "...................."},
      {"cleared to solid", [](cRendererSurface& rs) { rs.AddDash(4, 2); rs.ClearDashes(true); },
       "####################"},
      {"switched off, then on by a colour: solid",
       [](cRendererSurface& rs) {
         rs.AddDash(4, 2);
         rs.NoPen();
         rs.StoreLineColor(cnBlue);
       },
       "####################"},
      {"restored from a snapshot", [](cRendererSurface& rs) {
         rs.AddDash(4, 2);
         std::unique_ptr<cPen> dashed = rs.GetPen();
         rs.ClearDashes(true);
         rs.NoPen();
         rs.SetPen(dashed.get(), false);
       },
       "####..####..####..##"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(20, 5);
    canvas.rs.StoreLineColor(cnBlue);
    canvas.rs.SetLineWidth(2);
    c.pen(canvas.rs);
    canvas.rs.Line(nullptr, 0, 2, 20, 2);
    std::string row;
    for (int32_t x = 0; x < 20; ++x) row += canvas.IsWhite(x, 2) ? '.' : '#';
    EXPECT_EQ(row, c.row);
  }
}

// Vertex marks: at the vertices between the ends always, at the first and the last only
// when asked, in the mark colour.
TEST(RendererShapes, VertexMarks) {
  struct Case {
    const char* name;
    bool first, last;
  } cases[] = {{"between only", false, false}, {"and the first", true, false}, {"and the last", false, true},
               {"all", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCanvas canvas(100, 40);
    cRendererSurface& rs = canvas.rs;
    rs.StoreLineColor(0xFF00FF00u);
    rGraphicsState& state = rs.State();
    state.vertexMarkersOn = 1;
    state.vertexMarkerAtFirst = c.first ? 1 : 0;
    state.vertexMarkerAtLast = c.last ? 1 : 0;
    state.vertexMarker.Add(CUSTOM_MOVE_TO, -3, -3);
    state.vertexMarker.Add(CUSTOM_LINE_TO, 3, -3);
    state.vertexMarker.Add(CUSTOM_LINE_TO, 3, 3);
    state.vertexMarker.Add(CUSTOM_LINE_TO, -3, 3);
    state.vertexMarker.Add(CUSTOM_CLOSE);
    cHitTest hit;
    const double points[] = {10, 20, 50, 20, 90, 20};
    rs.Polyline(points, 3, &hit);
    EXPECT_EQ(canvas.Is(10, 17, cnBlue), c.first);
    EXPECT_TRUE(canvas.Is(50, 17, cnBlue));
    EXPECT_EQ(canvas.Is(89, 17, cnBlue), c.last);
    EXPECT_FALSE(canvas.Is(30, 17, cnBlue));
    EXPECT_NE(hit.HitAt(50, 17), 0);  // marks are recorded
  }
}

// While clipping, neither an effect layer nor a hit test reaches outside the clip.
TEST(RendererShapes, EffectAndHitsStayInsideTheClip) {
  rCanvas canvas(60, 60);
  cRendererSurface& rs = canvas.rs;
  rs.ClipToRect(0, 0, 30, 60);
  rs.StoreFillColor(cnRed);
  rs.NoPen();
  rs.SetEffect([](cBitmap*, bool&) {}, 4);
  cHitTest hit;
  rs.Rectangle(&hit, 10, 10, 50, 50);
  rs.EndClip();
  EXPECT_TRUE(canvas.Is(20, 20, cnRed));
  EXPECT_TRUE(canvas.IsWhite(40, 20));
  EXPECT_NE(hit.HitAt(20, 20), 0);
  EXPECT_EQ(hit.HitAt(40, 20), 0);
}

// An effect may resize or reformat the bitmap it gets: what it leaves is blended back
// (ASan sees a read of the old pixels).
TEST(RendererShapes, AnEffectMayResizeItsBitmap) {
  rCanvas canvas(60, 60);
  canvas.rs.StoreFillColor(cnRed);
  canvas.rs.NoPen();
  canvas.rs.SetEffect([](cBitmap* bitmap, bool&) { bitmap->Resize(4, 4, 0, 0, 0, 0, 0); }, 0);
  canvas.rs.Rectangle(nullptr, 10, 10, 50, 50);
  EXPECT_TRUE(canvas.IsWhite(40, 40));
}

// A path that begins with a line instead of a move starts there, not at the last point of
// the shape drawn before it.
TEST(RendererShapes, APathBeginningWithALineStartsThere) {
  rCanvas canvas(100, 100);
  cRendererSurface& rs = canvas.rs;
  rs.StoreFillColor(cnRed);
  rs.NoPen();
  rs.Rectangle(nullptr, 10, 10, 20, 20);
  cPath path;
  path.Vertices().line_to(50, 20);
  path.Vertices().line_to(90, 20);
  path.Vertices().line_to(90, 60);
  path.Vertices().close_polygon();
  path.Changed();
  rs.DrawPathAt(&path, nullptr, 0, 0);
  EXPECT_TRUE(canvas.Is(85, 25, cnRed));
  EXPECT_TRUE(canvas.IsWhite(40, 25));  // inside, had the outline begun at (10, 10)
}

// ---- robustness ----

// Huge, undefined and infinite numbers draw a bounded outline or nothing, and end.
TEST(RendererShapes, WildNumbersEnd) {
  const double inf = INFINITY;
  const double nan = NAN;
  const double values[] = {0, 1e300, -1e300, inf, -inf, nan, 1e-300, 5e15};
  rCanvas canvas(32, 32);
  cRendererSurface& rs = canvas.rs;
  cHitTest hit;
  for (double v : values) {
    SCOPED_TRACE(v);
    rs.Reset();
    rs.SetLineWidth(v);
    rs.SetLineJoin(JOIN_ROUND);
    rs.SetLineCap(CAP_ROUND);
    rs.SetDefaultBeginMarker();
    rs.Circle(&hit, 10, 10, v);
    rs.Ellipse(&hit, v, 10, 5, v);
    rs.Arc(&hit, 10, 10, v, v, v, 90);
    rs.Pie(&hit, 10, 10, 20, 20, 0, v);
    rs.RoundRectCorners(&hit, 0, 0, v, 20, v, 3, 3, v, 1, 1, 1, 1);
    rs.RegularPolygon(std::isnan(v) ? 5 : int32_t(std::clamp(v, -1e9, 1e9)), &hit, 10, 10, 5, v);
    rs.Star(7, &hit, v, 10, 5, v, 0);
    rs.Line(&hit, 0, 0, v, v);
    rs.AddDash(1, 1);
    rs.SetDashStart(v);
    rs.Line(&hit, 0, 0, 30, v);
    rs.ClearDashes(true);
    rs.AddDash(v, v);
    rs.Line(&hit, 0, 0, 30, 30);
    rs.AddDash(0, 0);
    rs.ClearDashes(false);
    rs.AddDash(0, 0);
    rs.Line(&hit, 0, 0, 30, 30);
    rs.ClearDashes(true);
    rs.AddDash(0, 1e300);  // a segment the dasher measures as infinite
    rs.Line(&hit, -1e300, 0, 0, 0);
    rs.ClearDashes(true);
    rs.AddDash(1e-300, nan);  // a gap that is not a number: dashes of 1e-300 all along
    rs.Line(&hit, 0, 0, 30, 30);
    rs.ClearDashes(true);
    rs.AddDash(1e-9, 1e-9);
    rs.Line(&hit, 0, 0, 1e6, 30);  // a billion dashes: stroked solid instead
    rs.ClearDashes(true);
    rs.Scale(v, v);
    rs.Rectangle(&hit, 1, 1, 2, 2);
    rs.Circle(&hit, 1, 1, 1);
    rs.ResetTransformations(true);
    rs.SetEffect([](cBitmap*, bool&) {}, v);
    rs.Rectangle(&hit, 0, 0, v, v);
  }
}

}  // namespace
