// One path's coverage is that of its fill rule's region: outlines of one path that lie on
// or cross each other (a line drawn twice, overlapping sub-paths, a self-crossing star, a
// stroke's overlapping pieces) cover a pixel once, never the sum of their coverages. Each
// picture is compared, pixel by pixel, with the region's area measured exactly along x on
// 256 lines per pixel row. Fills go through the
// drawing context (the SVG reader knows only non-zero), strokes through SVG. Paths of many
// crossings (stars traced again and again, freehand scribbles, dense hatching) are compared
// with the renderer's own drawing of their outlines at eight times the size.
#include <gtest/gtest.h>

#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_gray.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// ---- paths of many crossings against an 8x reference ----

// The star {points/step} (its outline visiting every step-th point of a circle) traced times
// times, as one path: closed for a fill, ending where it began for a stroke.
agg::path_storage star_traced(int points, int step, int times, double cx, double cy, double r, bool closed) {
  agg::path_storage path;
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i <= points * times; ++i) {
    if (closed && i == points * times) break;
    const double a = -kPi / 2 + 2 * kPi * double((i * step) % points) / points;
    const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    i == 0 ? path.move_to(x, y) : path.line_to(x, y);
  }
  if (closed) path.close_polygon();
  return path;
}

// A random walk of count points within a side x side picture (a fixed sequence).
agg::path_storage scribble(int count, int side, bool closed, uint32_t seed) {
  agg::path_storage path;
  uint32_t state = seed;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  };
  double x = side / 2.0, y = side / 2.0;
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < count; ++i) {
    i == 0 ? path.move_to(x, y) : path.line_to(x, y);
    const double a = 2 * kPi * next(), step = 1 + 3 * next();
    x = std::clamp(x + step * std::cos(a), 3.0, side - 3.0);
    y = std::clamp(y + step * std::sin(a), 3.0, side - 3.0);
  }
  if (closed) path.close_polygon();
  return path;
}

// Dense hatching: two sets of parallel lines at fractional places, each line nearer to the
// next than a pen is wide, crossing each other.
agg::path_storage hatching(int side) {
  agg::path_storage path;
  for (int i = 0; i < 26; ++i) {
    const double d = 4.3 + i * 1.37;
    path.move_to(d, 3.1);
    path.line_to(d + 9.5, side - 3.4);
    path.move_to(3.6, d + 0.21);
    path.line_to(side - 2.9, d - 6.3);
  }
  return path;
}

// The same as cells of hatching for a fill: each line a thin band, the bands crossing.
agg::path_storage hatch_bands(int side) {
  agg::path_storage centre = hatching(side), path;
  agg::conv_stroke<agg::path_storage> bands(centre);
  bands.width(0.9);
  path.concat_path(bands);
  return path;
}

// The path shrunk (or grown) by k about the origin, as a view zoomed out draws it.
agg::path_storage scaled(agg::path_storage from, double k) {
  agg::trans_affine shrink = agg::trans_affine_scaling(k);
  agg::conv_transform<agg::path_storage> moved(from, shrink);
  agg::path_storage path;
  path.concat_path(moved);
  return path;
}

void as_cpath(agg::path_storage& from, double scale, cPath& path) {
  double x = 0, y = 0;
  from.rewind(0);
  for (unsigned cmd; !agg::is_stop(cmd = from.vertex(&x, &y));) {
    if (agg::is_move_to(cmd)) {
      path.MoveTo(x * scale, y * scale);
    } else if (agg::is_vertex(cmd)) {
      path.LineTo(x * scale, y * scale);
    } else if (agg::is_close(cmd)) {
      path.ClosePolygon();
    }
  }
}

// Each pixel's cover in levels as AGG's own rasteriser sums the polygons' covers (non-zero).
std::vector<double> aggs_sum(agg::path_storage& outline, int side) {
  std::vector<uint8_t> pixels(size_t(side * side), 0);
  agg::rendering_buffer buffer(pixels.data(), unsigned(side), unsigned(side), side);
  agg::pixfmt_gray8 format(buffer);
  agg::renderer_base<agg::pixfmt_gray8> base(format);
  agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> solid(base);
  solid.color(agg::gray8(255));
  agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> rasterizer;
  rasterizer.clip_box(0, 0, side, side);
  rasterizer.add_path(outline);
  agg::scanline_p8 line;
  agg::render_scanlines(rasterizer, line, solid);
  return std::vector<double>(pixels.begin(), pixels.end());
}

// Each pixel's cover in levels (255 black on white), of the polygons filled under the rule
// by the renderer at 8 times the size, each block of 8 x 8 averaged.
std::vector<double> supersampled(agg::path_storage& outline, int side, bool even_odd) {
  constexpr int kScale = 8;
  rCanvas big(side * kScale, side * kScale);
  cPath path;
  as_cpath(outline, kScale, path);
  big.rs.StoreFillColor(0xFF000000u);
  big.rs.NoPen();
  big.rs.SetFillRule(even_odd ? FILL_EVENODD : FILL_NONZERO);
  big.rs.DrawPathAt(&path, nullptr, 0, 0);
  std::vector<double> cover(size_t(side * side), 0.0);
  for (int y = 0; y < side * kScale; ++y) {
    for (int x = 0; x < side * kScale; ++x) {
      cover[size_t((y / kScale) * side + x / kScale)] += (255 - big.At(x, y).g) / double(kScale * kScale);
    }
  }
  return cover;
}

// Each pixel's cover in levels of a picture.
std::vector<double> picture_covers(rCanvas& canvas, int side) {
  std::vector<double> cover(size_t(side * side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) cover[size_t(y * side + x)] = 255 - canvas.At(x, y).g;
  }
  return cover;
}

// Stars traced from once to eight times, a 98-point star, freehand scribbles of 600 and
// 1,200 points, one of 4,000 points shrunk to a half and an eighth, and dense hatching cover
// every pixel once: each picture through the drawing
// context, filled under non-zero and even-odd and stroked with butt, round and square caps,
// lies within 2 levels of the renderer's own drawing of the same outlines at eight times the
// size (a stroke's outline made as the renderer's stroker makes it: the fill of that outline
// at the picture's size is the stroke, byte for byte). AGG's sum of the outlines' covers, which
// they are drawn with no more, is darker by far where they crowd.
TEST(RegionCoverage, CrowdedOutlinesCoverAsTheirSupersampledDrawing) {
  struct rShape {
    std::string name;
    agg::path_storage closed, open;  // the fill's polygons, the stroke's centre line
    int side;
    double pen;
  };
  std::vector<rShape> shapes;
  for (int times = 1; times <= 8; ++times) {
    shapes.push_back({"star {17/7} traced " + std::to_string(times) + " times", star_traced(17, 7, times, 24.3, 24.1, 21, true),
                      star_traced(17, 7, times, 24.3, 24.1, 21, false), 48, 0.3});
  }
  shapes.push_back({"star {98/43}", star_traced(98, 43, 1, 32.2, 31.9, 29, true), star_traced(98, 43, 1, 32.2, 31.9, 29, false),
                    64, 0.25});
  shapes.push_back({"scribble of 600 points, 1.5 pen", scribble(600, 48, true, 7), scribble(600, 48, false, 7), 48, 1.5});
  shapes.push_back({"scribble of 600 points, 4 pen", scribble(600, 48, true, 11), scribble(600, 48, false, 11), 48, 4});
  shapes.push_back({"scribble of 1,200 points, 1.5 pen", scribble(1200, 64, true, 13), scribble(1200, 64, false, 13), 64, 1.5});
  shapes.push_back({"scribble of 1,200 points, 4 pen", scribble(1200, 64, true, 17), scribble(1200, 64, false, 17), 64, 4});
  shapes.push_back({"dense hatching", hatch_bands(48), hatching(48), 48, 0.7});
  // A long scribble (some twelve strokes deep) in a view zoomed out: the crossings stay, the
  // cells shrink.
  for (const int zoom : {2, 8}) {
    shapes.push_back({"scribble of 4,000 points, 4 pen, at 1/" + std::to_string(zoom),
                      scaled(scribble(4000, 64, true, 19), 1.0 / zoom), scaled(scribble(4000, 64, false, 19), 1.0 / zoom),
                      64 / zoom, 4.0 / zoom});
  }
  const struct {
    const char* name;
    int32_t cap;
    agg::line_cap_e agg;
  } caps[] = {{"butt", CAP_BUTT, agg::butt_cap}, {"round", CAP_ROUND, agg::round_cap}, {"square", CAP_SQUARE, agg::square_cap}};
  int crowded = 0;  // pixels where AGG's sum is darker than the reference by more than 32 levels
  for (rShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const int side = shape.side;
    const auto check = [&](rCanvas& canvas, agg::path_storage& outline, bool even_odd) {
      const std::vector<double> ours = picture_covers(canvas, side), want = supersampled(outline, side, even_odd);
      // Where the outlines crowd, their summed cover is far darker.
      if (!even_odd) {
        const std::vector<double> summed = aggs_sum(outline, side);
        for (size_t i = 0; i < ours.size(); ++i) crowded += summed[i] > want[i] + 32;
      }
      int worst = 0;
      for (size_t i = 0; i < ours.size(); ++i) {
        const int off = int(std::lround(std::fabs(ours[i] - want[i])));
        if (off > worst) {
          worst = off;
          if (off > 2) ADD_FAILURE() << "(" << i % size_t(side) << ", " << i / size_t(side) << "): " << ours[i] << " for " << want[i];
        }
      }
      EXPECT_LE(worst, 2);
    };
    for (const bool even_odd : {false, true}) {
      SCOPED_TRACE(even_odd ? "filled, even-odd" : "filled, non-zero");
      rCanvas canvas(side, side);
      cPath path;
      as_cpath(shape.closed, 1, path);
      canvas.rs.StoreFillColor(0xFF000000u);
      canvas.rs.NoPen();
      canvas.rs.SetFillRule(even_odd ? FILL_EVENODD : FILL_NONZERO);
      canvas.rs.DrawPathAt(&path, nullptr, 0, 0);
      check(canvas, shape.closed, even_odd);
    }
    for (const auto& cap : caps) {
      SCOPED_TRACE(std::string(cap.name) + " caps");
      rCanvas canvas(side, side);
      cPath path;
      as_cpath(shape.open, 1, path);
      canvas.rs.NoFill();
      canvas.rs.StoreLineColor(0xFF000000u);
      canvas.rs.SetLineWidth(shape.pen);
      canvas.rs.SetLineCap(cap.cap);
      canvas.rs.DrawPathAt(&path, nullptr, 0, 0);
      // The outline as the renderer's stroker makes it, at its scale for a picture at its size.
      agg::conv_stroke<agg::path_storage> stroke(shape.open);
      stroke.width(shape.pen);
      stroke.line_cap(cap.agg);
      stroke.miter_limit(4);
      stroke.approximation_scale(2);
      agg::path_storage outline;
      outline.concat_path(stroke);
      rCanvas filled(side, side);
      cPath fill;
      as_cpath(outline, 1, fill);
      filled.rs.StoreFillColor(0xFF000000u);
      filled.rs.NoPen();
      filled.rs.DrawPathAt(&fill, nullptr, 0, 0);
      EXPECT_EQ(canvas.Pixels(), filled.Pixels());
      check(canvas, outline, false);
    }
  }
  EXPECT_GT(crowded, 1000);
}

}  // namespace
