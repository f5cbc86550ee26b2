// One path's coverage is that of its fill rule's region: outlines of one path that lie on
// or cross each other (a line drawn twice, overlapping sub-paths, a self-crossing star, a
// stroke's overlapping pieces) cover a pixel once, never the sum of their coverages. Each
// picture is compared, pixel by pixel, with the region's area measured exactly along x on
// 256 lines per pixel row. Fills go through the
// drawing context (the SVG reader knows only non-zero), strokes through SVG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/vector/zef_svg.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::rCanvas;
using zef_test::rRGBA;

struct rCoveragePoint {
  double x, y;
};
using tCoveragePolygon = std::vector<rCoveragePoint>;

// The band of a butt-capped stroke of the width along a to b, as a polygon.
tCoveragePolygon stroke_band(rCoveragePoint a, rCoveragePoint b, double width) {
  const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
  return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

tCoveragePolygon rect_polygon(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

tCoveragePolygon star_polygon(double cx, double cy, double r) {
  tCoveragePolygon points;
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < 5; ++i) {
    const double a = -kPi / 2 + i * 4 * kPi / 5;
    points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return points;
}

struct rCoverageCase {
  const char* name;
  std::string stroke;                    // an SVG element drawn in black, or empty
  std::vector<tCoveragePolygon> region;  // the region it covers; filled as a path when no stroke
  bool even_odd;
};

// 255 minus the covered share of each pixel of row y, in levels: the region measured
// exactly along x on 256 lines through the row.
std::vector<double> expected_row(const rCoverageCase& c, int y, int width) {
  constexpr int kLines = 256;
  std::vector<double> area(size_t(width), 0.0);
  for (int j = 0; j < kLines; ++j) {
    const double yc = y + (j + 0.5) / kLines;
    std::vector<std::pair<double, int>> crossings;
    for (const tCoveragePolygon& poly : c.region) {
      for (size_t i = 0; i < poly.size(); ++i) {
        const rCoveragePoint a = poly[i], b = poly[(i + 1) % poly.size()];
        if ((a.y <= yc) == (b.y <= yc)) continue;
        crossings.push_back({a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
      }
    }
    std::sort(crossings.begin(), crossings.end());
    int w = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      w += crossings[i].second;
      if (c.even_odd ? (w & 1) == 0 : w == 0) continue;
      for (int x = 0; x < width; ++x) {
        const double inside = std::min(crossings[i + 1].first, x + 1.0) - std::max(crossings[i].first, double(x));
        if (inside > 0) area[size_t(x)] += inside / kLines;
      }
    }
  }
  for (double& a : area) a = 255.0 * (1.0 - a);
  return area;
}

std::unique_ptr<cImageSVG> coverage_svg(int size, const std::string& body) {
  const std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(size) + "' height='" +
                           std::to_string(size) + "'>" + body + "</svg>";
  auto image = std::make_unique<cImageSVG>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  EXPECT_TRUE(flow.Open());
  EXPECT_TRUE(image->Open(&flow)) << body;
  return image;
}

// Draws the case on a white picture of the size and answers the largest difference from
// the region's coverage over the pixels of the box.
int worst_level(const rCoverageCase& c, int size, int x1, int y1, int x2, int y2) {
  rCanvas canvas(size, size);
  if (!c.stroke.empty()) {
    auto image = coverage_svg(size, c.stroke);
    rRectD bounds{};
    image->Bounds(bounds);
    canvas.rs.DrawSVG(image.get(), nullptr, nullptr, bounds.x1, bounds.y1);
  } else {
    cPath path;
    for (const tCoveragePolygon& poly : c.region) {
      for (size_t i = 0; i < poly.size(); ++i) {
        if (i == 0) {
          path.Vertices().move_to(poly[i].x, poly[i].y);
        } else {
          path.Vertices().line_to(poly[i].x, poly[i].y);
        }
      }
      path.Vertices().close_polygon();
    }
    path.Changed();
    canvas.rs.StoreFillColor(0xFF000000u);
    canvas.rs.NoPen();
    canvas.rs.SetFillRule(c.even_odd ? FILL_EVENODD : FILL_NONZERO);
    canvas.rs.DrawPathAt(&path, nullptr, 0, 0);
  }
  int worst = 0;
  for (int y = y1; y < y2; ++y) {
    const std::vector<double> expected = expected_row(c, y, size);
    for (int x = x1; x < x2; ++x) {
      const int off = int(std::lround(std::fabs(canvas.At(x, y).g - expected[size_t(x)])));
      if (off > worst) {
        worst = off;
        if (off > 2) ADD_FAILURE() << c.name << " (" << x << ", " << y << "): " << int(canvas.At(x, y).g) << " for "
                                   << expected[size_t(x)];
      }
    }
  }
  return worst;
}

TEST(RegionCoverage, OverlappingOutlinesCoverAPixelOnce) {
  const tCoveragePolygon a = rect_polygon(10.25, 10.25, 30.25, 30.25), b = rect_polygon(20.5, 20.5, 40.5, 40.5);
  const tCoveragePolygon s = star_polygon(24.3, 24.61784, 20);
  const std::string hairline = "M0,0 L128,128";
  // Bars that each overlap the next, all starting on one line and listed right to left: the
  // crossings of that line come in reverse order, too many to insert one by one.
  std::vector<tCoveragePolygon> bars;
  for (int i = 0; i < 120; ++i) bars.push_back(rect_polygon(45.9 - i * 0.37, 10.3, 47.0 - i * 0.37, 30.7 + (i % 3) * 0.2));
  const rCoverageCase cases[] = {
      {"hairline once", "<path fill='none' stroke='black' stroke-width='0.4' d='" + hairline + "'/>",
       {stroke_band({0, 0}, {128, 128}, 0.4)}, false},
      {"hairline twice", "<path fill='none' stroke='black' stroke-width='0.4' d='" + hairline + " " + hairline + "'/>",
       {stroke_band({0, 0}, {128, 128}, 0.4)}, false},
      {"rectangles, non-zero", "", {a, b}, false},
      {"rectangles, even-odd", "", {a, b}, true},
      {"rectangle twice, non-zero", "", {a, a}, false},
      {"star, non-zero", "", {s}, false},
      {"star, even-odd", "", {s}, true},
      {"bars listed right to left", "", bars, false},
      {"crossing strokes", "<path fill='none' stroke='black' stroke-width='1.5' d='M4,4 L44,44 M44,4 L4,44'/>",
       {stroke_band({4, 4}, {44, 44}, 1.5), stroke_band({44, 4}, {4, 44}, 1.5)}, false},
  };
  for (const rCoverageCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.name[0] == 'h') {
      EXPECT_LE(worst_level(c, 128, 56, 56, 72, 72), 2);
    } else {
      EXPECT_LE(worst_level(c, 48, 0, 0, 48, 48), 2);
    }
  }
}

}  // namespace
