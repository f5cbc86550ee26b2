// The region rasteriser covers a pixel once under the fill rule however the path's outlines
// overlap: every picture is compared with the region's cover worked out exactly (each pixel
// row cut where an edge starts, ends or crosses another, the trapezoids between cut to the
// pixel columns), piles of hundreds of outlines with the piles of their distinct outlines,
// and a path past the sweep's bounds is swept as AGG sums it. Its shared sweep
// gives the moved path's own rows, and its quick walk of two chains sweeps as the full sweep.
#include "framework/render/geometry/zef_region_rasterizer.h"

#include <gtest/gtest.h>

#include <agg_bounding_rect.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_rounded_rect.h>
#include <agg_pixfmt_gray.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

constexpr int cnSide = 64;
constexpr int cnPaint = 100;

agg::path_storage square_pile(int count) {
  agg::path_storage path;
  for (int i = 0; i < count; ++i) {
    const double x = 4.3 + (i % 97) * 0.57, y = 20.3 + (i % 13) * 0.61;
    path.move_to(x, y);
    path.line_to(x + 3, y);
    path.line_to(x + 3, y + 3);
    path.line_to(x, y + 3);
    path.close_polygon();
  }
  return path;
}

template <class Rasterizer>
std::vector<uint8_t> sweep(agg::path_storage& path) {
  std::vector<uint8_t> pixels(size_t(cnSide * cnSide), 0);
  agg::rendering_buffer buffer(pixels.data(), cnSide, cnSide, cnSide);
  agg::pixfmt_gray8 format(buffer);
  agg::renderer_base<agg::pixfmt_gray8> base(format);
  agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> solid(base);
  solid.color(agg::gray8(255));
  Rasterizer rasterizer;
  rasterizer.clip_box(0, 0, cnSide, cnSide);
  rasterizer.add_path(path);
  agg::scanline_p8 line;
  agg::render_scanlines(rasterizer, line, solid);
  return pixels;
}

// One pass of a path into two targets, as a rasteriser given the path moved by whole pixels
// would sweep it; the target's own rows stay as they were.
struct rMaskSink final : cRegionRasterizer::cMovedRows {
  agg::renderer_base<agg::pixfmt_gray8>& mask;
  explicit rMaskSink(agg::renderer_base<agg::pixfmt_gray8>& to) : mask(to) {}
  void Span(int x, int y, int len, const agg::int8u* covers) override {
    if (len > 0) {
      mask.blend_solid_hspan(x, y, unsigned(len), agg::gray8(255), covers);
    } else {
      mask.blend_hline(x, y, unsigned(x - len - 1), agg::gray8(255), *covers);
    }
  }
};

struct rGrey {
  std::vector<uint8_t> pixels;
  agg::rendering_buffer buffer;
  agg::pixfmt_gray8 format;
  agg::renderer_base<agg::pixfmt_gray8> base;
  rGrey(int width, int height)
      : pixels(size_t(width * height), 0),
        buffer(pixels.data(), unsigned(width), unsigned(height), width),
        format(buffer),
        base(format) {}
};

// The path swept into a surface of side x side (the paint) and, with share, moved by (-dx,
// -dy) into a mask of width x height; with shared, the move checked (check_moved) and whether
// the mask was given the rows. The sweep goes into a scan line of the kind given.
template <class Source, class Scanline = agg::scanline_p8>
void sweep_into(Source& path, rGrey& paint, rGrey* mask, int dx, int dy, bool even_odd, bool* shared = nullptr) {
  agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> solid(paint.base);
  solid.color(agg::gray8(255));
  cRegionRasterizer rasterizer;
  rasterizer.clip_box(0, 0, double(paint.base.width()), double(paint.base.height()));
  if (even_odd) rasterizer.filling_rule(agg::fill_even_odd);
  rasterizer.add_path(path);
  std::optional<rMaskSink> sink;
  if (mask) {
    sink.emplace(mask->base);
    rasterizer.share_moved(dx, dy, int(mask->base.width()), int(mask->base.height()), &*sink);
    if (shared) {
      agg::trans_affine_translation shift(-dx, -dy);
      agg::conv_transform<Source> moved(path, shift);
      rasterizer.check_moved(moved);
    }
  }
  Scanline line;
  agg::render_scanlines(rasterizer, line, solid);
  if (shared) *shared = rasterizer.moved_shared();
}

// The path swept by AGG's own rasteriser into a surface of its size, clipped to it.
template <class Source>
void agg_sweep(Source& path, rGrey& into, bool even_odd = false) {
  agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> solid(into.base);
  solid.color(agg::gray8(255));
  agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> rasterizer;
  rasterizer.clip_box(0, 0, double(into.base.width()), double(into.base.height()));
  if (even_odd) rasterizer.filling_rule(agg::fill_even_odd);
  rasterizer.add_path(path);
  agg::scanline_p8 line;
  agg::render_scanlines(rasterizer, line, solid);
}

// A stroke of the points (x, y pairs) of the given width.
agg::path_storage stroked(std::initializer_list<double> points, double width, bool closed,
                          agg::line_join_e join = agg::miter_join, agg::line_cap_e cap = agg::butt_cap) {
  agg::path_storage centre;
  auto p = points.begin();
  centre.move_to(p[0], p[1]);
  for (size_t i = 2; i + 1 < points.size(); i += 2) centre.line_to(p[i], p[i + 1]);
  if (closed) centre.close_polygon();
  agg::conv_stroke<agg::path_storage> stroke(centre);
  stroke.width(width);
  stroke.line_join(join);
  stroke.line_cap(cap);
  agg::path_storage out;
  out.concat_path(stroke);
  return out;
}

// The border of an ellipse of steps edges (ry 0: a circle).
agg::path_storage ring(double cx, double cy, double r, double width, unsigned steps = 64, double ry = 0) {
  agg::ellipse e(cx, cy, r, ry > 0 ? ry : r, steps);
  agg::conv_stroke<agg::ellipse> stroke(e);
  stroke.width(width);
  agg::path_storage out;
  out.concat_path(stroke);
  return out;
}

// A star of points corners about (cx, cy), between radii inner (its first corner, at angle 0)
// and outer, dashed and stroked with round caps as the renderer strokes at its scale.
agg::path_storage dashed_star(int points, double cx, double cy, double outer, double inner, double width, double on,
                              double off) {
  agg::path_storage centre;
  for (int i = 0; i < 2 * points; ++i) {
    const double angle = i * 3.14159265358979 / points, r = i % 2 ? outer : inner;
    const double x = cx + r * std::cos(angle), y = cy + r * std::sin(angle);
    i == 0 ? centre.move_to(x, y) : centre.line_to(x, y);
  }
  centre.close_polygon();
  agg::conv_dash<agg::path_storage> dash(centre);
  dash.add_dash(on, off);
  agg::conv_stroke<agg::conv_dash<agg::path_storage>> stroke(dash);
  stroke.width(width);
  stroke.line_cap(agg::round_cap);
  stroke.approximation_scale(2);
  agg::path_storage out;
  out.concat_path(stroke);
  return out;
}

agg::path_storage polygons(std::initializer_list<std::initializer_list<double>> outlines) {
  agg::path_storage path;
  for (const auto& points : outlines) {
    const double* p = points.begin();
    path.move_to(p[0], p[1]);
    for (size_t i = 2; i + 1 < points.size(); i += 2) path.line_to(p[i], p[i + 1]);
    path.close_polygon();
  }
  return path;
}

// A closed polyline dashed, then stroked.
agg::path_storage dashed(std::initializer_list<double> points, double width, double on, double off) {
  agg::path_storage centre;
  auto p = points.begin();
  centre.move_to(p[0], p[1]);
  for (size_t i = 2; i + 1 < points.size(); i += 2) centre.line_to(p[i], p[i + 1]);
  centre.close_polygon();
  agg::conv_dash<agg::path_storage> dash(centre);
  dash.add_dash(on, off);
  agg::conv_stroke<agg::conv_dash<agg::path_storage>> stroke(dash);
  stroke.width(width);
  agg::path_storage out;
  out.concat_path(stroke);
  return out;
}

// ---- the region's cover, worked out exactly ----

struct rExactEdge {
  double x0, y0, x1, y1;  // y0 < y1
  int dir;
  double At(double y) const { return x0 + (y - y0) * (x1 - x0) / (y1 - y0); }
};

// The path's edges as the rasteriser takes them: vertices rounded to its subpixels, every
// outline closed.
std::vector<rExactEdge> exact_edges(agg::path_storage& path) {
  std::vector<rExactEdge> edges;
  auto round = [](double v) { return std::round(v * 256) / 256; };
  double sx = 0, sy = 0, lx = 0, ly = 0;
  bool open = false;
  auto edge = [&](double x, double y) {
    if (y > ly) edges.push_back({lx, ly, x, y, 1});
    if (y < ly) edges.push_back({x, y, lx, ly, -1});
    lx = x, ly = y;
  };
  path.rewind(0);
  double x = 0, y = 0;
  for (unsigned cmd; !agg::is_stop(cmd = path.vertex(&x, &y));) {
    if (agg::is_move_to(cmd)) {
      if (open) edge(sx, sy);
      sx = lx = round(x), sy = ly = round(y);
      open = true;
    } else if (agg::is_vertex(cmd)) {
      edge(round(x), round(y));
    } else if (agg::is_close(cmd) && open) {
      edge(sx, sy);
    }
  }
  if (open) edge(sx, sy);
  return edges;
}

// ∫ (clamp(X(y), c, c + 1) - c) dy over a slab of height h, X going linearly from xa to xb.
double clamped_area(double xa, double xb, double h, double c) {
  double cuts[4] = {0, 1, 1, 1};
  int n = 1;
  if (xa != xb) {
    for (const double edge : {c, c + 1}) {
      const double t = (edge - xa) / (xb - xa);
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  cuts[n++] = 1;
  std::sort(cuts, cuts + n);
  double area = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const double t = (cuts[i] + cuts[i + 1]) / 2, x = xa + (xb - xa) * t;
    area += (std::clamp(x, c, c + 1) - c) * (cuts[i + 1] - cuts[i]) * h;
  }
  return area;
}

// Each pixel's cover of the region, from 0 to 1, in a side x side picture (the path cut to it).
std::vector<double> exact_cover(agg::path_storage& path, int side, bool even_odd) {
  const std::vector<rExactEdge> edges = exact_edges(path);
  std::vector<double> cover(size_t(side * side), 0.0);
  std::vector<const rExactEdge*> active;
  std::vector<double> cuts;
  std::vector<std::pair<double, const rExactEdge*>> crossings;
  for (int row = 0; row < side; ++row) {
    const double top = row, bottom = row + 1;
    active.clear();
    cuts = {top, bottom};
    for (const rExactEdge& e : edges) {
      if (!(e.y1 > top && e.y0 < bottom)) continue;
      active.push_back(&e);
      if (e.y0 > top) cuts.push_back(e.y0);
      if (e.y1 < bottom) cuts.push_back(e.y1);
    }
    for (size_t i = 0; i < active.size(); ++i) {
      for (size_t j = i + 1; j < active.size(); ++j) {
        const rExactEdge &a = *active[i], &b = *active[j];
        const double lo = std::max({a.y0, b.y0, top}), hi = std::min({a.y1, b.y1, bottom});
        if (!(hi > lo)) continue;
        const double da = a.At(lo) - b.At(lo), db = a.At(hi) - b.At(hi);
        if ((da < 0) == (db < 0) || da == db) continue;
        cuts.push_back(lo + (hi - lo) * da / (da - db));
      }
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      const double a = std::max(cuts[k], top), b = std::min(cuts[k + 1], bottom), h = b - a;
      if (!(h > 1e-12)) continue;
      const double middle = (a + b) / 2;
      crossings.clear();
      for (const rExactEdge* e : active) {
        if (e->y0 <= middle && middle < e->y1) crossings.push_back({e->At(middle), e});
      }
      std::sort(crossings.begin(), crossings.end());
      int w = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        w += crossings[i].second->dir;
        if (even_odd ? (w & 1) == 0 : w == 0) continue;
        const rExactEdge &l = *crossings[i].second, &r = *crossings[i + 1].second;
        const double la = l.At(a), lb = l.At(b), ra = r.At(a), rb = r.At(b);
        const int first = std::max(0, int(std::floor(std::min(la, lb))));
        const int last = std::min(side - 1, int(std::floor(std::max(ra, rb))));
        for (int c = first; c <= last; ++c) {
          cover[size_t(row * side + c)] += clamped_area(ra, rb, h, c) - clamped_area(la, lb, h, c);
        }
      }
    }
  }
  return cover;
}

// The largest difference, in levels (rounded), between a picture of the path (255 drawn on 0)
// and the region's cover as AGG's cells would give it (the area in 1/256, at most 255). AGG's
// own cover of a lone edge is within three levels of that (cnAggOff): it rounds the edge's
// crossings of the pixel rows down to a subpixel, and the cover down (a field that runs
// negative, up). A wrong correction is off by tens of levels.
constexpr int cnAggOff = 3;

int worst_off(const std::vector<uint8_t>& pixels, const std::vector<double>& cover, std::string* where = nullptr,
              int side = cnPaint) {
  int worst = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const double want = std::min(255.0, cover[i] * 256);
    const int off = int(std::lround(std::fabs(pixels[i] - want)));
    if (off > worst) {
      worst = off;
      if (where) *where = std::to_string(int(i) % side) + ", " + std::to_string(int(i) / side) + ": " +
                          std::to_string(pixels[i]) + " for " + std::to_string(want);
    }
  }
  return worst;
}

// Each picture is the region's cover within AGG's own rounding (where a row's multiplier starts
// within a pixel row, the edge's place there is rounded to a subpixel), under non-zero and
// even-odd: borders of boxes and rounded boxes on whole pixels, at fractions and thinner than a
// pixel, boxes overlapping, nested, side by side (one reversed), a thin bar over a box's edge,
// long strokes crossing, walls under a roof; rings, thick and thin and crossing, stars, a
// zigzag's round joins, diamonds with vertices on whole rows and in rows' lower halves,
// triangles with flat tops and bottoms, an outline of no height over a box, edges of almost no
// height, slivers converging, meeting and crossing late, thin strokes side by side, paths cut
// by the clip box, dashed frames (dashes overlapping, the last over the first, slanted, over
// a box), stars of many points turned against each other, spikes into a box's side, tips on
// row boundaries, a freehand outline whose stretches run on one another along the picture's
// side and part.
TEST(RegionRasterizer, OverlappingOutlinesCoverTheirRegionOnce) {
  struct rCase {
    const char* name;
    agg::path_storage path;
    bool evenOdd = false;
    int side = cnPaint;  // the clip box
  };
  std::vector<rCase> cases;
  auto boxes = [](std::initializer_list<double> corners, bool reversed_second = false) {
    agg::path_storage path;
    const double* p = corners.begin();
    for (size_t i = 0, n = 0; i + 3 < corners.size(); i += 4, ++n) {
      const double x1 = p[i], y1 = p[i + 1], x2 = p[i + 2], y2 = p[i + 3];
      path.move_to(x1, y1);
      if (reversed_second && n == 1) {
        path.line_to(x1, y2);
        path.line_to(x2, y2);
        path.line_to(x2, y1);
      } else {
        path.line_to(x2, y1);
        path.line_to(x2, y2);
        path.line_to(x1, y2);
      }
      path.close_polygon();
    }
    return path;
  };
  cases.push_back({"border at fractions", stroked({10.3, 9.71, 50.5, 9.71, 50.5, 40.25, 10.3, 40.25}, 2.5, true), false});
  cases.push_back({"border on whole pixels", stroked({10, 10, 50, 10, 50, 40, 10, 40}, 2, true), false});
  cases.push_back({"thin border", stroked({10.3, 9.71, 50.5, 9.71, 50.5, 40.25, 10.3, 40.25}, 0.4, true), false});
  cases.push_back({"border, round joins", stroked({8.6, 6.2, 52.1, 6.2, 52.1, 58.9, 8.6, 58.9}, 5.5, true, agg::round_join)});
  {
    agg::rounded_rect body(9.4, 7.7, 55.2, 48.3, 6.5);
    body.normalize_radius();
    agg::conv_stroke<agg::rounded_rect> stroke(body);
    stroke.width(2.2);
    agg::path_storage path;
    path.concat_path(stroke);
    cases.push_back({"rounded box border", path, false});
  }
  cases.push_back({"boxes overlapping", boxes({5.5, 5.25, 40.5, 50.75, 20.25, 12.5, 60.75, 40.5}), false});
  cases.push_back({"boxes overlapping, even-odd", boxes({5.5, 5.25, 40.5, 50.75, 20.25, 12.5, 60.75, 40.5}), true});
  // Within one pixel column: AGG would add the two partial covers.
  cases.push_back({"a thin bar over a box's edge", boxes({5.5, 5.25, 40.5, 50.75, 40.25, 3.5, 40.75, 58.5}), false});
  cases.push_back({"boxes nested", boxes({5, 5, 60, 60, 15.5, 20.5, 40.5, 45.5}), false});
  cases.push_back({"boxes side by side", boxes({5, 5.5, 30, 50.5, 30, 10.25, 55, 40.75}), false});
  cases.push_back({"boxes side by side, one reversed", boxes({5, 5.5, 30, 50.5, 30, 10.25, 55, 40.75}, true)});
  cases.push_back({"long strokes crossing", stroked({5.25, 5.5, 55.75, 75.125, 55.5, 5.75, 5.125, 75.5}, 1.3, false)});
  cases.push_back({"walls under a roof", stroked({10.5, 60.5, 10.5, 25.5, 32.25, 4.75, 54.5, 25.5, 54.5, 60.5}, 3, true), false});
  cases.push_back({"thick ring", ring(32.37, 30.61, 6.2, 15.3)});
  cases.push_back({"thin ring", ring(40.5, 41.25, 30.1, 0.7)});
  {
    agg::path_storage rings = ring(30.3, 35.7, 20.2, 2.5), other = ring(50.1, 44.9, 22.6, 3.1);
    rings.concat_path(other);
    cases.push_back({"two rings crossing", rings});
  }
  {
    agg::path_storage star;
    const double points[] = {32, 3, 39, 25, 62, 25, 44, 39, 51, 61, 32, 47, 13, 61, 20, 39, 2, 25, 25, 25};
    star.move_to(points[0] + 0.37, points[1] + 0.21);
    for (int i = 2; i < 20; i += 2) star.line_to(points[i] + 0.37, points[i + 1] + 0.21);
    star.close_polygon();
    cases.push_back({"star, even-odd", star, true});
    cases.push_back({"star, non-zero", star});
  }
  cases.push_back({"zigzag, round joins and caps", stroked({4.5, 70.2, 14.7, 30.1, 24.9, 70.3, 35.05, 30.6, 45.2, 70.9}, 6.1, false, agg::round_join, agg::round_cap)});
  cases.push_back({"long strokes crossing", stroked({5.25, 5.5, 55.75, 75.125, 55.5, 5.75, 5.125, 75.5}, 1.3, false)});
  // Vertices on whole rows, on the middle of a row (the probe's line) and on a sub-row's.
  cases.push_back({"diamonds on whole rows", polygons({{30, 10, 50, 30, 30, 50, 10, 30}, {40, 20, 60, 40, 40, 60, 20, 40}})});
  cases.push_back({"diamonds on the probes' lines", polygons({{30.5, 10.5, 50.5, 30.5, 30.5, 50.5, 10.5, 30.5}, {40.25, 20.03125, 60.75, 40.5, 40.25, 60.96875, 20.5, 40.5}})});
  // Flattened curves whose edges hand over within rows, several within one row.
  {
    agg::path_storage borders = ring(45.3, 30.7, 40.2, 2.1, 400, 20.3), other = ring(50.6, 52.2, 25.1, 1.7, 300, 44.4);
    borders.concat_path(other);
    cases.push_back({"ellipse borders of short edges crossing", borders});
  }
  cases.push_back({"a thin ring of very many edges", ring(50.3, 49.7, 45.1, 0.9, 2000)});
  cases.push_back({"diamonds turning in rows' lower halves", polygons({{30.3, 10.75, 50.6, 30.8, 30.3, 50.7, 10.1, 30.9}, {40.2, 20.6, 60.4, 40.9, 40.25, 60.85, 20.5, 40.65}})});
  cases.push_back({"triangles with flat tops and bottoms", polygons({{10.3, 20.5, 50.7, 20.5, 30.1, 60.25}, {12.4, 55.5, 48.2, 55.5, 30.6, 15.75}, {20, 30, 40, 30, 30, 30.5}})});
  cases.push_back({"an outline of no height over a box", polygons({{10.5, 30.5, 50.5, 30.5, 70.5, 30.5}, {20.25, 20.25, 40.75, 20.25, 40.75, 45.5, 20.25, 45.5}, {25.5, 10.5, 35.5, 10.5, 35.5, 50.5}})});
  cases.push_back({"edges of almost no height", polygons({{10.5, 20, 60.5, 20 + 1e-13, 60.5, 40.5, 10.5, 40.5}, {30.5, 20 + 1e-13, 70.5, 20, 50.5, 50.5}})});
  // Long slanted edges with nothing starting or ending for many rows: quiet runs that end
  // where neighbours come close, meet at a point below, or cross late.
  cases.push_back({"slivers converging", polygons({{10.2, 2.5, 11.0, 2.5, 60.4, 97.5}, {12.2, 2.5, 13.1, 2.5, 60.45, 97.5}})});
  cases.push_back({"slivers meeting below", polygons({{10.2, 2.5, 11.0, 2.5, 60.4, 97.5}, {30.7, 2.5, 31.3, 2.5, 60.4, 97.5}})});
  cases.push_back({"slivers crossing late", polygons({{10.2, 2.5, 11.0, 2.5, 61.1, 97.5}, {14.3, 2.5, 15.1, 2.5, 57.2, 97.5}})});
  cases.push_back({"thin strokes side by side", polygons({{5.25, 1.5, 5.75, 1.5, 45.75, 98.5, 45.25, 98.5}, {6.5, 1.5, 7, 1.5, 47, 98.5, 46.5, 98.5}})});
  cases.push_back({"rings cut by the clip box", ring(30.3, 35.7, 25.2, 4.5), false, 48});
  cases.push_back({"star cut by the clip box", polygons({{32.37, 3.21, 51.37, 61.21, 2.37, 25.21, 62.37, 25.21, 13.37, 61.21}}), false, 40});
  cases.push_back({"crossing strokes cut by the clip box", stroked({5.25, 5.5, 55.75, 75.125, 55.5, 5.75, 5.125, 75.5}, 2.3, false), true, 50});
  // Rows where outlines turn back: dashed frames (every dash's top and bottom; many dashes
  // with one top, on whole rows and at fractions, upright and slanted), star points whose
  // tips meet other edges within the row, spikes into a box's side, tips on row boundaries.
  cases.push_back({"dashed frame at fractions", dashed({4.3, 5.6, 59.7, 5.6, 59.7, 58.45, 4.3, 58.45}, 1.3, 3, 2)});
  cases.push_back({"dashed frame on whole rows", dashed({4, 5, 60, 5, 60, 59, 4, 59}, 2, 4, 4)});
  cases.push_back({"dashed frame, dashes overlapping", dashed({4.5, 5.5, 59.5, 5.5, 59.5, 58.5, 4.5, 58.5}, 1.7, 1.25, 0.5)});
  // The overlay's frame: the last dash ends on the first one's start, over it at the corner,
  // and the rows along the top and bottom cross every dash there.
  cases.push_back({"dashed frame, the last dash over the first", dashed({4.3, 5.6, 94.0, 5.6, 94.0, 87.1, 4.3, 87.1}, 1.5, 5, 5)});
  cases.push_back({"dashed frame, slanted", dashed({32.2, 2.6, 61.4, 31.7, 32.2, 61.1, 2.9, 31.7}, 1.6, 3.5, 2.25)});
  cases.push_back({"dashed frame over a box", [&] {
                     agg::path_storage path = dashed({6.25, 6.5, 57.75, 6.5, 57.75, 57.25, 6.25, 57.25}, 2.5, 2.5, 1.5);
                     agg::path_storage bar = polygons({{5.5, 5.75, 58.5, 5.75, 58.5, 8.25, 5.5, 8.25}});
                     path.concat_path(bar);
                     return path;
                   }()});
  {
    // Points of a star of 24 tips, and a second star turned against it whose tips meet the
    // first one's edges on the same rows.
    agg::path_storage stars;
    for (const double turn : {0.0, 0.13}) {
      for (int i = 0; i < 48; ++i) {
        const double angle = turn + i * 3.14159265358979 / 24, r = i % 2 == 0 ? 29.6 : 13.3;
        const double x = 32.17 + r * std::cos(angle), y = 31.83 + r * std::sin(angle);
        if (i == 0) {
          stars.move_to(x, y);
        } else {
          stars.line_to(x, y);
        }
      }
      stars.close_polygon();
    }
    cases.push_back({"stars of many points", stars});
    cases.push_back({"stars of many points, even-odd", stars, true});
  }
  cases.push_back({"spikes into a box's side", polygons({{10.5, 10.5, 40.5, 10.5, 40.5, 50.5, 10.5, 50.5},
                                                         {30.2, 20.3, 55.5, 20.7, 30.2, 21.1, 55.5, 24.6, 30.2, 27.9, 55.5, 28.05, 44.1, 38.2}})});
  cases.push_back({"tips on row boundaries", polygons({{10, 10, 20, 30, 30, 12, 40, 30, 50, 10, 55, 50, 5, 50},
                                                        {8, 20, 52, 20, 30, 40},
                                                        {15.5, 30, 45.5, 30.5, 30.5, 31}})});
  {
    // A freehand outline held within x 3 to 61: stretches of it run along x = 61 on one another
    // and part further down, crossing the rest.
    agg::path_storage walk;
    uint32_t state = 13;
    const auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return double(state >> 8) / double(1u << 24);
    };
    double x = 32, y = 32;
    for (int i = 0; i < 100; ++i) {
      i == 0 ? walk.move_to(x, y) : walk.line_to(x, y);
      const double a = 2 * 3.14159265358979 * next(), step = 1 + 3 * next();
      x = std::clamp(x + step * std::cos(a), 3.0, 61.0);
      y = std::clamp(y + step * std::sin(a), 3.0, 61.0);
    }
    walk.close_polygon();
    cases.push_back({"a freehand outline along a side", walk, false, 64});
  }

  int corrected = 0;
  for (rCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool even_odd : {false, true}) {
      rGrey paint(c.side, c.side);
      sweep_into(c.path, paint, nullptr, 0, 0, even_odd);
      std::string where;
      EXPECT_LE(worst_off(paint.pixels, exact_cover(c.path, c.side, even_odd), &where, c.side), cnAggOff)
          << (even_odd ? "even-odd " : "non-zero ") << where;
      rGrey plain(c.side, c.side);
      agg_sweep(c.path, plain, even_odd);
      corrected += paint.pixels != plain.pixels;
    }
  }
  // Most of the table overlaps somewhere: it tests the corrections, not AGG's cells alone.
  EXPECT_GT(corrected, int(cases.size()));
}

// Piles of the same outlines again and again (up to some thirty chains to a pixel of their
// width across a row) cover what the pile of their distinct outlines covers (under non-zero,
// where an outline drawn again adds nothing), and that is the region's cover: squares at
// fractional steps all on rows 20 to 33 (2,000, of which 1,261 differ), tall bars side by side
// (600 of 97), slanted slivers (600 of 205). AGG's sum of the piles is darker where the
// outlines overlap within a pixel.
TEST(RegionRasterizer, PilesOfOutlinesCoverOnce) {
  const auto bars = [](int count) {
    agg::path_storage path;
    for (int i = 0; i < count; ++i) {
      const double x = 4.3 + (i % 97) * 0.57;
      path.move_to(x, 5.5);
      path.line_to(x + 3, 5.5);
      path.line_to(x + 3, 60.5);
      path.line_to(x, 60.5);
      path.close_polygon();
    }
    return path;
  };
  const auto slivers = [](int count) {
    agg::path_storage path;
    for (int i = 0; i < count; ++i) {
      const double x = 4.3 + (i % 41) * 1.31, y = 5.5 + (i % 5) * 0.37;
      path.move_to(x, y);
      path.line_to(x + 3.3, y + 50.2);
      path.line_to(x - 1.1, y + 50.7);
      path.close_polygon();
    }
    return path;
  };
  struct rCase {
    const char* name;
    agg::path_storage pile, distinct;
  };
  std::vector<rCase> cases;
  cases.push_back({"squares", square_pile(2000), square_pile(1261)});
  cases.push_back({"bars", bars(600), bars(97)});
  cases.push_back({"slivers", slivers(600), slivers(205)});
  for (rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rGrey pile(cnSide, cnSide), distinct(cnSide, cnSide), plain(cnSide, cnSide);
    sweep_into(c.pile, pile, nullptr, 0, 0, false);
    sweep_into(c.distinct, distinct, nullptr, 0, 0, false);
    agg_sweep(c.pile, plain);
    int off = 0, darker = 0;
    for (size_t i = 0; i < pile.pixels.size(); ++i) {
      off = std::max(off, std::abs(int(pile.pixels[i]) - int(distinct.pixels[i])));
      darker += plain.pixels[i] > pile.pixels[i] + 8;
    }
    EXPECT_LE(off, 1);
    EXPECT_GT(darker, 20);
    std::string where;
    EXPECT_LE(worst_off(distinct.pixels, exact_cover(c.distinct, cnSide, false), &where, cnSide), cnAggOff) << where;
  }
}

// A path past the sweep's bounds is swept as AGG sums it, left before the sweep begins: a pile
// of 20,000 squares on rows 20 to 33 (some 9,000 chains across a row: the list's cost), 2,400
// long bars through one place, each crossing every other, and a star of 81 points dashed in
// half-pixel dashes with a pen 39 pixels wide (thousands of round-capped discs, each of many
// bends, crossing each other: the crossings'). 10,000 squares and 1,100 bars are swept
// within the bounds. Not weighed, 1,500 bars run the sweep past its bound of work, where it stops.
TEST(RegionRasterizer, APathPastTheBoundsIsSweptAsAggSumsIt) {
  const auto fan = [](int bars) {
    agg::path_storage path;
    for (int i = 0; i < bars; ++i) {
      const double angle = i * 3.14159265358979 / bars, dx = 31 * std::cos(angle), dy = 31 * std::sin(angle);
      const double nx = -std::sin(angle) * 0.02, ny = std::cos(angle) * 0.02;
      path.move_to(32.1 - dx + nx, 31.9 - dy + ny);
      path.line_to(32.1 + dx + nx, 31.9 + dy + ny);
      path.line_to(32.1 + dx - nx, 31.9 + dy - ny);
      path.line_to(32.1 - dx - nx, 31.9 - dy - ny);
      path.close_polygon();
    }
    return path;
  };
  struct rCase {
    const char* name;
    agg::path_storage path;
    bool swept;  // not weighed: the sweep begins and stops at its bound of work
  };
  std::vector<rCase> cases;
  cases.push_back({"a pile of squares", square_pile(20000), false});
  cases.push_back({"bars through one place", fan(2400), false});
  cases.push_back({"a star in wide dashes", dashed_star(81, 20.75, 20.75, 20.75, 11, 39, 0.5, 0.5), false});
  cases.push_back({"bars through one place, not weighed", fan(1500), true});
  for (rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rGrey paint(cnSide, cnSide), plain(cnSide, cnSide);
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> solid(paint.base);
    solid.color(agg::gray8(255));
    cRegionRasterizer rasterizer;
    rasterizer.clip_box(0, 0, cnSide, cnSide);
    rasterizer.overlap_sweep().weigh(!c.swept);
    rasterizer.add_path(c.path);
    agg::scanline_p8 line;
    agg::render_scanlines(rasterizer, line, solid);
    agg_sweep(c.path, plain, false);
    EXPECT_EQ(paint.pixels, plain.pixels);
    EXPECT_EQ(rasterizer.corrections(), 0u);
    const cOverlapSweep& sweep = rasterizer.overlap_sweep();
    if (c.swept) {
      EXPECT_GT(sweep.Work(), sweep.Budget());
      EXPECT_LT(sweep.Work(), 1.25 * sweep.Budget());
    } else {
      EXPECT_EQ(sweep.Work(), 0);
    }
  }
}

// The moved rows are those of the moved path's own sweep byte for byte (the overlap sweep's
// corrections are made from differences of the edges' ends, so they move with the path), and
// the paint's rows do not change: strokes whose two outlines overlap at fractional places, a
// thick ring whose inner outline turns inside out, a zigzag's joins, piles of squares (one
// of thousands), an even-odd star, a mask that ends at the path's box.
TEST(RegionRasterizer, SharedSweepGivesTheMovedPathsOwnRows) {
  struct rCase {
    const char* name;
    agg::path_storage path;
    bool evenOdd;
  };
  std::vector<rCase> cases;
  cases.push_back({"closed stroke at fractions", stroked({10.3, 9.71, 50.5, 9.71, 50.5, 40.25, 10.3, 40.25}, 2.5, true), false});
  cases.push_back({"thick ring", ring(32.37, 30.61, 6.2, 15.3), false});
  cases.push_back({"zigzag, miter joins", stroked({4.5, 70.2, 14.7, 30.1, 24.9, 70.3, 35.05, 30.6, 45.2, 70.9, 55.8, 29.4}, 7.3, false), false});
  cases.push_back({"zigzag, round joins and caps", stroked({4.5, 70.2, 14.7, 30.1, 24.9, 70.3, 35.05, 30.6, 45.2, 70.9}, 6.1, false, agg::round_join, agg::round_cap), false});
  cases.push_back({"crossing line, bevel joins", stroked({5.25, 5.5, 55.75, 55.125, 55.5, 5.75, 5.125, 55.5, 30.3, 2.7}, 3.3, false, agg::bevel_join, agg::square_cap), false});
  cases.push_back({"three squares", square_pile(3), false});
  cases.push_back({"forty squares", square_pile(40), false});
  cases.push_back({"a pile of thousands", square_pile(6000), false});
  {
    agg::path_storage star;
    const double points[] = {32, 3, 39, 25, 62, 25, 44, 39, 51, 61, 32, 47, 13, 61, 20, 39, 2, 25, 25, 25};
    star.move_to(points[0] + 0.37, points[1] + 0.21);
    for (int i = 2; i < 20; i += 2) star.line_to(points[i] + 0.37, points[i + 1] + 0.21);
    star.close_polygon();
    cases.push_back({"star, even-odd", star, true});
    cases.push_back({"star, non-zero", star, false});
  }
  int measured = 0;
  for (rCase& c : cases) {
    SCOPED_TRACE(c.name);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(agg::bounding_rect_single(c.path, 0, &x1, &y1, &x2, &y2));
    ASSERT_TRUE(x1 >= 0 && y1 >= 0 && x2 <= cnPaint && y2 <= cnPaint) << x1 << ", " << y1 << " to " << x2 << ", " << y2;
    // Moves to the mask's place from nothing up to the path's box itself.
    for (const int move : {0, 1, 2}) {
      const int dx = move == 0 ? 0 : int(std::floor(x1)) / move, dy = move == 0 ? 0 : int(std::floor(y1)) / (3 - move);
      const int width = int(std::ceil(x2)) - dx, height = int(std::ceil(y2)) - dy;
      rGrey paint(cnPaint, cnPaint), alone(cnPaint, cnPaint), mask(width, height), own(width, height);
      sweep_into(c.path, paint, &mask, dx, dy, c.evenOdd);
      sweep_into(c.path, alone, nullptr, 0, 0, c.evenOdd);
      agg::trans_affine_translation shift(-dx, -dy);
      agg::conv_transform<agg::path_storage> moved(c.path, shift);
      sweep_into(moved, own, nullptr, 0, 0, c.evenOdd);
      EXPECT_EQ(paint.pixels, alone.pixels) << dx << ", " << dy;
      EXPECT_EQ(mask.pixels, own.pixels) << dx << ", " << dy;
      measured += dx != 0 || dy != 0;
    }
  }
  EXPECT_GT(measured, 0);
}

// A path that the paint's clip box cuts, moved into a mask that cuts it at the same lines:
// the clipper works out the cut points in each place in doubles. Where its edges in
// subpixels come out the same, moved, the mask gets the moved path's own rows byte for byte
// (overlaps corrected alike); where a cut point rounds differently, the mask is given
// nothing and the paint is as it was. Cut at each side and corner, across the whole box, at
// whole pixels and fractions, from negative places and far ones, strokes whose outlines
// overlap (corrected rows) and an even-odd star, and a slope whose cut rounds differently in
// the two places (the paint's rows moved would not be the moved path's).
TEST(RegionRasterizer, CutPathsShareTheirRowsOnlyWhereTheirEdgesMoveAlike) {
  struct rCase {
    const char* name;
    agg::path_storage path;
    bool evenOdd = false;
    bool alike = true;
  };
  const auto polygon = [](std::initializer_list<double> points) {
    agg::path_storage path;
    const double* p = points.begin();
    path.move_to(p[0], p[1]);
    for (size_t i = 2; i + 1 < points.size(); i += 2) path.line_to(p[i], p[i + 1]);
    path.close_polygon();
    return path;
  };
  std::vector<rCase> cases;
  cases.push_back({"over the left", polygon({-30.3, 20.7, 40.2, 10.1, 35.6, 60.9})});
  cases.push_back({"over the top", polygon({20.7, -30.3, 70.4, 40.2, 10.1, 35.6})});
  cases.push_back({"over the right", polygon({60.3, 20.7, 140.2, 30.1, 75.6, 80.9})});
  cases.push_back({"over the bottom", polygon({20.7, 60.3, 70.4, 50.2, 40.1, 135.6})});
  cases.push_back({"over the top left corner", polygon({-20.5, -10.25, 50.75, 20.5, 30.25, 60.75})});
  cases.push_back({"over the bottom right corner", polygon({50.5, 40.25, 130.75, 90.5, 70.25, 160.75})});
  cases.push_back({"on whole pixels over two sides", polygon({-20, 30, 120, 10, 120, 70, -20, 90})});
  cases.push_back({"across the whole box", polygon({-50.3, -40.6, 150.2, -30.1, 140.7, 160.4, -45.9, 140.8})});
  cases.push_back({"far off on the left", polygon({-3e6 + 0.3, 20.6, 60.2, 25.4, 55.1, 70.9})});
  cases.push_back({"stroke over the right, its outlines overlapping",
                   stroked({60.5, 70.2, 80.7, 15.1, 100.9, 70.3, 121.05, 15.6, 141.2, 70.9}, 7.3, false)});
  cases.push_back({"ring over the bottom left corner", ring(6.37, 95.61, 9.2, 22.3)});
  cases.push_back({"zigzag over the top, round joins and caps",
                   stroked({10.5, 20.2, 24.7, -35.1, 38.9, 20.3, 53.05, -35.6, 67.2, 20.9}, 6.1, false, agg::round_join,
                           agg::round_cap)});
  {
    agg::path_storage star;
    const double points[] = {32, 3, 39, 25, 62, 25, 44, 39, 51, 61, 32, 47, 13, 61, 20, 39, 2, 25, 25, 25};
    star.move_to(points[0] * 2 - 30.63, points[1] * 2 - 20.79);
    for (int i = 2; i < 20; i += 2) star.line_to(points[i] * 2 - 30.63, points[i + 1] * 2 - 20.79);
    star.close_polygon();
    cases.push_back({"star over the top left, even-odd", star, true});
  }
  // From (-1 + 2^-39, 64) to (511 + 2^-39, 65) the left side cuts at 64 + 2^-9 - 2^-48: at 64
  // that rounds to 64 + 2^-9, half a subpixel (rounded up); moved to 0 it stays below (rounded
  // down). The side's cover on that row differs by a subpixel, left of the slope.
  const double tiny = std::ldexp(1, -39);
  cases.push_back({"a cut that rounds differently", polygon({-1 + tiny, 64, 511 + tiny, 65, 50.5, 90}), false, false});
  int shared_count = 0;
  for (rCase& c : cases) {
    SCOPED_TRACE(c.name);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(agg::bounding_rect_single(c.path, 0, &x1, &y1, &x2, &y2));
    // The mask as a hit test lays it out: the path's pixels cut to the paint's box.
    const int dx = std::max(int(std::floor(x1)), 0), dy = std::max(int(std::floor(y1)), 0);
    const int width = std::min(int(std::ceil(x2)), cnPaint) - dx, height = std::min(int(std::ceil(y2)), cnPaint) - dy;
    ASSERT_TRUE(width > 0 && height > 0);
    rGrey paint(cnPaint, cnPaint), alone(cnPaint, cnPaint), mask(width, height), own(width, height);
    bool shared = false;
    sweep_into(c.path, paint, &mask, dx, dy, c.evenOdd, &shared);
    sweep_into(c.path, alone, nullptr, 0, 0, c.evenOdd);
    agg::trans_affine_translation shift(-dx, -dy);
    agg::conv_transform<agg::path_storage> moved(c.path, shift);
    sweep_into(moved, own, nullptr, 0, 0, c.evenOdd);
    EXPECT_EQ(paint.pixels, alone.pixels);
    EXPECT_EQ(shared, c.alike);
    if (shared) {
      EXPECT_EQ(mask.pixels, own.pixels);
      ++shared_count;
    } else {
      EXPECT_EQ(std::count(mask.pixels.begin(), mask.pixels.end(), 0), width * height);
      // The paint's rows moved unchecked are not the moved path's.
      rGrey unchecked(width, height), again(cnPaint, cnPaint);
      sweep_into(c.path, again, &unchecked, dx, dy, c.evenOdd);
      EXPECT_NE(unchecked.pixels, own.pixels);
    }
  }
  EXPECT_EQ(shared_count, int(cases.size()) - 1);
}

// Line ends are small outlines that need no correction: their rows are AGG's, and the hit
// mask's share of them the moved end's own rows. The paint is AGG's own
// sweep byte for byte, and the mask the moved end's (checked where the paint's box cuts the
// end, and empty where the check refuses), with and without the share, into packed and
// unpacked scan lines: the notched arrow, a triangle, a round end and two outlines apart,
// from a tenth of a pixel to some seventy, turned every way, on whole pixels and fractions,
// inside the paint and cut at each side and a corner. Two overlapping outlines (rows with
// corrections) are compared with the region rasteriser's sweep without the share.
TEST(RegionRasterizer, LineEndsSweepAsAggWithAndWithoutTheMasksShare) {
  struct rShape {
    const char* name;
    agg::path_storage path;  // in units of the size, around (0, 0)
    bool overlaps = false;
  };
  const auto polygon = [](agg::path_storage& path, std::initializer_list<double> points) {
    const double* p = points.begin();
    path.move_to(p[0], p[1]);
    for (size_t i = 2; i + 1 < points.size(); i += 2) path.line_to(p[i], p[i + 1]);
    path.close_polygon();
  };
  std::vector<rShape> shapes(5);
  shapes[0].name = "notched arrow";
  polygon(shapes[0].path, {0, -6, -3, 2, 0, 0, 3, 2});
  shapes[1].name = "triangle";
  polygon(shapes[1].path, {0, -6, -3, 2, 3, 2});
  shapes[2].name = "round end";
  {
    agg::ellipse round(0, 0, 2.5, 2.5, 24);
    shapes[2].path.concat_path(round);
  }
  shapes[3].name = "two outlines apart";
  polygon(shapes[3].path, {-4, -3, -1, -3, -1, 3, -4, 3});
  polygon(shapes[3].path, {1, -2, 4, 0, 1, 2});
  shapes[4].name = "two outlines overlapping";
  shapes[4].overlaps = true;
  polygon(shapes[4].path, {-3, -3, 1, -3, 1, 3, -3, 3});
  polygon(shapes[4].path, {-1, -2, 3, 0, -1, 2});
  const double places[][2] = {{50, 50}, {50.37, 49.71}, {1.3, 50.6}, {98.6, 50.2}, {50.4, 1.7}, {50.8, 98.4}, {0.6, 99.1}};
  int cases = 0, shared_count = 0, cut_shared = 0, refused = 0;
  for (rShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    for (const double size : {0.1, 0.6, 1.5, 3.0, 9.0}) {
      for (int turn = 0; turn <= 12; ++turn) {
        const double angle = turn == 12 ? 0.1274 : turn * agg::pi / 6;
        for (const auto& place : places) {
          SCOPED_TRACE(testing::Message() << "size " << size << ", angle " << angle << ", at " << place[0] << ", "
                                          << place[1]);
          agg::trans_affine placing = agg::trans_affine_scaling(size);
          placing *= agg::trans_affine_rotation(angle);
          placing *= agg::trans_affine_translation(place[0], place[1]);
          agg::conv_transform<agg::path_storage> placed(shape.path, placing);
          agg::path_storage path;
          path.concat_path(placed);
          double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          ASSERT_TRUE(agg::bounding_rect_single(path, 0, &x1, &y1, &x2, &y2));
          // The mask as a hit test lays it out: the end's pixels cut to the paint's box.
          const int dx = std::max(int(std::floor(x1)), 0), dy = std::max(int(std::floor(y1)), 0);
          const int width = std::min(int(std::ceil(x2)), cnPaint) - dx;
          const int height = std::min(int(std::ceil(y2)), cnPaint) - dy;
          if (width <= 0 || height <= 0) continue;
          const bool cut = x1 < 0 || y1 < 0 || x2 > cnPaint || y2 > cnPaint;
          agg::trans_affine_translation shift(-dx, -dy);
          agg::conv_transform<agg::path_storage> moved(path, shift);
          rGrey want(cnPaint, cnPaint), want_mask(width, height);
          if (shape.overlaps) {
            sweep_into(path, want, nullptr, 0, 0, false);
            sweep_into(moved, want_mask, nullptr, 0, 0, false);
          } else {
            agg_sweep(path, want);
            agg_sweep(moved, want_mask);
          }
          const auto each_kind = [&](auto scanline) {
            using tScanline = decltype(scanline);
            rGrey alone(cnPaint, cnPaint), paint(cnPaint, cnPaint), mask(width, height);
            sweep_into<agg::path_storage, tScanline>(path, alone, nullptr, 0, 0, false);
            EXPECT_EQ(alone.pixels, want.pixels);
            bool shared = true;
            sweep_into<agg::path_storage, tScanline>(path, paint, &mask, dx, dy, false, cut ? &shared : nullptr);
            EXPECT_EQ(paint.pixels, want.pixels);
            if (shared) {
              EXPECT_EQ(mask.pixels, want_mask.pixels);
              ++shared_count;
              cut_shared += cut;
            } else {
              EXPECT_EQ(std::count(mask.pixels.begin(), mask.pixels.end(), 0), width * height);
              ++refused;
            }
          };
          each_kind(agg::scanline_p8());
          each_kind(agg::scanline_u8());
          ++cases;
        }
      }
    }
  }
  EXPECT_GT(cases, 1500);
  EXPECT_GT(cut_shared, 100);
  EXPECT_EQ(shared_count + refused, 2 * cases);
}

// Rows where nothing starts or ends and every edge is upright take the probe of the row
// above: the same rows are measured, so the paint and the moved mask come out as when every
// row is probed. Box borders on whole pixels and at fractions, thinner than a pixel, with
// round joins, a rounded box, boxes overlapping (measured rows), a thin bar over a box's
// edge, nested the same way round, long strokes crossing between their ends,
// side by side on one column (edges at one x going opposite ways), upright walls under a

// What one sweep of a path gives: the paint, the moved mask, and a second sweep of the same
// rasteriser; and whether the quick walk took it.
struct rSweep {
  std::vector<uint8_t> paint, mask, again;
  bool walked = false;
};

// With used, the sweep is that rasteriser's (which keeps its memory from the sweeps before).
rSweep probe_sweep(agg::path_storage& path, int side, bool even_odd, int move, bool quick,
                   cRegionRasterizer* used = nullptr) {
  rGrey paint(side, side), again(side, side);
  const int extent = cnPaint - move;
  rGrey mask(extent, extent);
  agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> solid(paint.base), second(again.base);
  solid.color(agg::gray8(255));
  second.color(agg::gray8(255));
  cRegionRasterizer own;
  cRegionRasterizer& rasterizer = used ? *used : own;
  rasterizer.reset();
  rasterizer.filling_rule(agg::fill_non_zero);
  rasterizer.overlap_sweep().quick_walk(quick);
  rasterizer.clip_box(0, 0, side, side);
  if (even_odd) rasterizer.filling_rule(agg::fill_even_odd);
  rasterizer.add_path(path);
  rMaskSink sink(mask.base);
  if (move >= 0) rasterizer.share_moved(move, move, extent, extent, &sink);
  agg::scanline_p8 line;
  agg::render_scanlines(rasterizer, line, solid);
  rSweep out;
  out.walked = rasterizer.overlap_sweep().Walked();
  agg::render_scanlines(rasterizer, line, second);
  out.paint = std::move(paint.pixels);
  out.mask = std::move(mask.pixels);
  out.again = std::move(again.pixels);
  return out;
}

// Borders, stars and pairs of outlines, nested, apart, touching and crossing; stars flagged.
struct rApartCase {
  std::string name;
  agg::path_storage path;
  bool star = false;
};

std::vector<rApartCase> apart_cases() {
  using rCase = rApartCase;
  std::vector<rCase> cases;
  auto border = [](auto& shape, double pen, double turn, double cx, double cy) {
    agg::conv_stroke<std::remove_reference_t<decltype(shape)>> stroke(shape);
    stroke.width(pen);
    agg::trans_affine place = agg::trans_affine_translation(-cx, -cy);
    place *= agg::trans_affine_rotation(turn);
    place *= agg::trans_affine_translation(cx, cy);
    agg::conv_transform<decltype(stroke)> turned(stroke, place);
    agg::path_storage out;
    out.concat_path(turned);
    return out;
  };
  for (const double pen : {0.3, 1.0, 1.5, 2.0, 3.0, 5.0, 8.0, 13.0, 18.0, 20.0, 27.0, 40.0}) {
    for (const bool large : {true, false}) {
      for (const double at : {0.0, 0.37}) {
        for (const double turn : {0.0, 0.3}) {
          const double cx = 50 + at, cy = 50 + at * 1.7, w = large ? 36 : 13, h = large ? 27 : 9;
          const std::string name = " pen " + std::to_string(pen) + (large ? " large" : " small") +
                                   (at != 0 ? " at fractions" : "") + (turn != 0 ? " turned" : "");
          agg::path_storage box;
          box.move_to(cx - w, cy - h);
          box.line_to(cx + w, cy - h);
          box.line_to(cx + w, cy + h);
          box.line_to(cx - w, cy + h);
          box.close_polygon();
          cases.push_back({"box" + name, border(box, pen, turn, cx, cy)});
          agg::rounded_rect rounded(cx - w, cy - h, cx + w, cy + h, large ? 9.5 : 4);
          rounded.normalize_radius();
          cases.push_back({"rounded box" + name, border(rounded, pen, turn, cx, cy)});
          agg::ellipse ellipse(cx, cy, w, h, 96);
          cases.push_back({"ellipse" + name, border(ellipse, pen, turn, cx, cy)});
        }
      }
    }
  }
  // The same shapes filled: one outline each, which turns back in y at its top and bottom only.
  for (const bool large : {true, false}) {
    for (const double at : {0.0, 0.37}) {
      for (const double turn : {0.0, 0.3}) {
        const double cx = 50 + at, cy = 50 + at * 1.7, w = large ? 36 : 13, h = large ? 27 : 9;
        const std::string name = std::string(" filled") + (large ? " large" : " small") + (at != 0 ? " at fractions" : "") +
                                 (turn != 0 ? " turned" : "");
        agg::trans_affine place = agg::trans_affine_translation(-cx, -cy);
        place *= agg::trans_affine_rotation(turn);
        place *= agg::trans_affine_translation(cx, cy);
        agg::rounded_rect rounded(cx - w, cy - h, cx + w, cy + h, large ? 9.5 : 4);
        rounded.normalize_radius();
        agg::ellipse ellipse(cx, cy, w, h, 96);
        agg::conv_transform<agg::rounded_rect> turned_rounded(rounded, place);
        agg::conv_transform<agg::ellipse> turned_ellipse(ellipse, place);
        agg::path_storage one, other;
        one.concat_path(turned_rounded);
        other.concat_path(turned_ellipse);
        cases.push_back({"rounded box" + name, one});
        cases.push_back({"ellipse" + name, other});
      }
    }
  }
  const std::initializer_list<double> outer = {20.3, 20.6, 80.7, 20.6, 80.7, 70.2, 20.3, 70.2};
  cases.push_back({"inner wound the same way", polygons({outer, {30.5, 30.5, 60.5, 30.5, 60.5, 60.5, 30.5, 60.5}})});
  cases.push_back({"inner poking out by a sliver", polygons({outer, {30.5, 30.5, 30.5, 60.5, 60.5, 60.5, 81.4, 45.5, 60.5, 30.5}})});
  cases.push_back({"inner crossing the outer's side", polygons({outer, {30.5, 30.5, 30.5, 60.5, 60.5, 60.5, 90.5, 45.5, 60.5, 30.5}})});
  cases.push_back({"inner touching at a point", polygons({outer, {30.5, 30.5, 30.5, 60.5, 80.7, 45.5, 60.5, 30.5}})});
  cases.push_back({"inner touching along a side", polygons({outer, {30.5, 30.5, 30.5, 60.5, 80.7, 60.5, 80.7, 30.5}})});
  cases.push_back({"inner crossing the outer's top", polygons({outer, {30.5, 10.5, 30.5, 60.5, 60.5, 60.5, 60.5, 10.5}})});
  cases.push_back({"inner within by a hair", polygons({outer, {30.5, 30.5, 30.5, 60.5, 80.7 - 1e-7, 45.5, 60.5, 30.5}})});
  // The outer's right side steps in along a row (a horizontal edge between two of its edges),
  // past the inner's side or short of it: only the gap below the step shows the crossing.
  const std::initializer_list<double> stepped = {20.3, 20.6, 80.7, 20.6, 80.7, 45.5, 60.5, 45.5, 70.5, 70.2, 20.3, 70.2};
  const std::initializer_list<double> stepped_short = {20.3, 20.6, 80.7, 20.6, 80.7, 45.5, 68.5, 45.5, 70.5, 70.2, 20.3, 70.2};
  cases.push_back({"outer stepping in past the inner", polygons({stepped, {30.5, 30.5, 30.5, 60.5, 65.5, 60.5, 65.5, 30.5}})});
  cases.push_back({"outer stepping in short of the inner", polygons({stepped_short, {30.5, 30.5, 30.5, 60.5, 65.5, 60.5, 65.5, 30.5}})});
  cases.push_back({"outlines side by side", polygons({{10.5, 20.5, 40.5, 20.5, 25.5, 70.5}, {60.5, 10.5, 60.5, 80.5, 90.5, 45.5}})});
  cases.push_back({"outlines one above the other", polygons({{10.5, 10.5, 80.5, 10.5, 45.5, 40.5}, {20.5, 50.5, 20.5, 90.5, 70.5, 70.5}})});
  {
    agg::path_storage rings = ring(40.3, 45.7, 25.2, 4.5), other = ring(58.1, 52.9, 26.6, 6.1);
    rings.concat_path(other);
    cases.push_back({"two rings overlapping", rings});
  }
  {
    agg::path_storage eight;
    for (int i = 0; i < 96; ++i) {
      const double t = i * 2 * 3.14159265358979 / 96;
      const double x = 50.3 + 38 * std::sin(t), y = 50.6 + 30 * std::sin(t) * std::cos(t);
      if (i == 0) {
        eight.move_to(x, y);
      } else {
        eight.line_to(x, y);
      }
    }
    eight.close_polygon();
    cases.push_back({"figure eight", eight});
    cases.push_back({"figure eight's border", border(eight, 4.5, 0, 50, 50)});
  }
  // A star as the renderer draws it: the short radius at the start angle, the long half a step on.
  auto star = [](int points, double cx, double cy, double r_long, double r_short, double start) {
    agg::path_storage out;
    const double step = 2 * 3.14159265358979 / points;
    for (int i = 0; i < points; ++i) {
      const double a = start + step * i, b = a + step / 2;
      if (i == 0) {
        out.move_to(cx + r_short * std::cos(a), cy + r_short * std::sin(a));
      } else {
        out.line_to(cx + r_short * std::cos(a), cy + r_short * std::sin(a));
      }
      out.line_to(cx + r_long * std::cos(b), cy + r_long * std::sin(b));
    }
    out.close_polygon();
    return out;
  };
  auto star_case = [&](const std::string& name, agg::path_storage shape, double pen) {
    cases.push_back({name, pen > 0 ? border(shape, pen, 0, 0, 0) : shape, true});
  };
  // The short radius as a share of the long: two of four for each count of points.
  const double ratios[2][2] = {{0.2, 0.6}, {0.4, 0.85}};
  for (int points = 3; points <= 12; ++points) {
    for (const double ratio : ratios[points % 2]) {
      for (const double pen : {0.0, 0.3, 1.0, 2.0, 4.5, 9.0, 25.0}) {
        for (const bool turned : {false, true}) {
          const double cx = turned ? 50.37 : 50, cy = turned ? 49.61 : 50, start = turned ? 0.3 : 0.31415926535897931;
          const std::string name = "star of " + std::to_string(points) + " ratio " + std::to_string(ratio) +
                                   (pen > 0 ? " pen " + std::to_string(pen) : " filled") +
                                   (turned ? " turned at fractions" : "");
          star_case(name, star(points, cx, cy, 44, 44 * ratio, start), pen);
        }
      }
    }
  }
  for (const double pen : {0.0, 0.3, 3.0}) {
    const std::string name = pen > 0 ? " pen " + std::to_string(pen) : " filled";
    star_case("star within one pixel" + name, star(5, 50.4, 50.45, 0.45, 0.2, 0.1), pen);
    star_case("star far larger than the surface" + name, star(5, 47.3, 55.8, 700, 280, 0.2), pen);
    star_case("star of a few pixels" + name, star(6, 20.6, 70.3, 4.2, 1.9, 0.05), pen);
  }
  {
    // A pentagram, its outline crossing itself, and its border.
    agg::path_storage crossing;
    for (int i = 0; i < 5; ++i) {
      const double a = 0.2 + i * 4 * 3.14159265358979 / 5;
      if (i == 0) {
        crossing.move_to(50.3 + 40 * std::cos(a), 50.6 + 40 * std::sin(a));
      } else {
        crossing.line_to(50.3 + 40 * std::cos(a), 50.6 + 40 * std::sin(a));
      }
    }
    crossing.close_polygon();
    star_case("star crossing itself", crossing, 0);
    star_case("star crossing itself, its border", crossing, 2.5);
  }
  {
    agg::path_storage twice = star(5, 50.3, 50.6, 40, 17, 0.3), again = star(5, 50.3, 50.6, 40, 17, 0.3);
    twice.concat_path(again);
    star_case("star drawn twice", twice, 0);
    agg::path_storage beside = star(5, 35.3, 50.6, 30, 14, 0.3), other = star(5, 62.7, 48.2, 30, 14, 0.1);
    beside.concat_path(other);
    star_case("stars side by side overlapping", beside, 0);
  }
  // An outer star wound one way and an inner outline wound the other way, placed against it.
  auto against = [&](const std::string& name, agg::path_storage inner) {
    agg::path_storage outer = star(5, 50.3, 50.6, 44, 20, 0.3), reversed;
    reversed.concat_path(inner);
    reversed.invert_polygon(0);
    outer.concat_path(reversed);
    star_case(name, outer, 0);
  };
  against("inner star within the outer", star(5, 50.3, 50.6, 30, 12, 0.3));
  against("inner star crossing the outer", star(5, 50.3, 50.6, 40, 25, 0.9));
  {
    // The outer's vertices: the short radius at 0.3, the long at 0.3 + pi / 5.
    const double step = 3.14159265358979 / 5;
    const double sx = 50.3 + 20 * std::cos(0.3), sy = 50.6 + 20 * std::sin(0.3);
    const double lx = 50.3 + 44 * std::cos(0.3 + step), ly = 50.6 + 44 * std::sin(0.3 + step);
    const double mx = (sx + lx) / 2, my = (sy + ly) / 2;
    against("inner touching an outer edge with a tip", polygons({{50.3, 50.6, mx, my, 50.3 + 8, 50.6 - 9}}));
    against("inner poking out of an outer edge",
            polygons({{50.3, 50.6, mx + (ly - sy) / 12, my - (lx - sx) / 12, 50.3 + 8, 50.6 - 9}}));
    against("inner along an outer edge", polygons({{50.3, 50.6, sx, sy, lx, ly}}));
    const double qx = (lx - sx) / 4, qy = (ly - sy) / 4;
    against("inner along part of an outer edge", polygons({{50.3, 50.6, sx + qx, sy + qy, sx + 3 * qx, sy + 3 * qy}}));
    against("inner meeting the outer at a vertex of both", polygons({{50.3, 50.6, sx, sy, 50.3 + 5, 50.6 + 11}}));
  }
  return cases;
}

// Two nested outlines swept without the probe give the pixels the probe gives, byte for byte,
// paint and moved mask, non-zero and even-odd: the borders of boxes, rounded boxes and
// ellipses, large and small, upright and turned, on whole pixels and at fractions, at pens from
// a hair to wider than the shape (the inner outline vanishing or turned inside out), and an
// outer whose side steps in along a row short of the inner; and pairs of outlines where the
// probe is needed: the inner wound the same way, poking out of the outer by a sliver or past
// such a step, touching it at a point or along a side, crossing it, beside it; two rings
// overlapping, a figure eight. Stars, filled and bordered, go the same way (Untangled): 3 to 12
// points, short radii from a fifth to most of the long one, pens from a hair to wider than the
// points (the inner outline folding at the tips), upright and turned, on whole pixels and at
// fractions, within one pixel and far larger than the surface; and stars that need the probe:
// one crossing itself and its border, one drawn twice, two side by side overlapping, an inner
// star crossing the outer, an inner outline poking out of an outer edge, touching it with a
// tip, lying along it or part of it; and one meeting the outer at a vertex of both, which the
// check may take.

// The quick walk of a path of two chains (one outline that turns back in y only at its top and
// bottom) gives the pixels the full sweep gives, byte for byte, paint and moved mask, non-zero
// and even-odd, and the sweep again the same: the table's borders, stars and pairs of outlines
// (of which the single outlines, filled stars among them, are walked) and the figure eight,
// whose one outline crosses itself and goes to the sweep. Every path of the table is its
// region's cover.
TEST(RegionRasterizer, QuickWalkSweepsAsTheFullSweep) {
  std::vector<rApartCase> cases = apart_cases();
  int walked = 0, checked = 0;
  for (size_t n = 0; n < cases.size(); ++n) {
    rApartCase& c = cases[n];
    SCOPED_TRACE(c.name);
    for (const bool even_odd : {false, true}) {
      for (const int move : {-1, 3}) {
        const rSweep quick = probe_sweep(c.path, cnPaint, even_odd, move, true);
        const rSweep full = probe_sweep(c.path, cnPaint, even_odd, move, false);
        EXPECT_EQ(quick.paint, full.paint) << even_odd << " " << move;
        EXPECT_EQ(quick.mask, full.mask) << even_odd << " " << move;
        EXPECT_EQ(quick.again, quick.paint) << even_odd << " " << move;
        EXPECT_EQ(full.again, full.paint) << even_odd << " " << move;
        EXPECT_FALSE(full.walked);
        walked += quick.walked;
        // The exact cover of every seventh path (it is slow to work out).
        if (move < 0 && n % 7 == 0) {
          std::string where;
          EXPECT_LE(worst_off(full.paint, exact_cover(c.path, cnPaint, even_odd), &where), cnAggOff) << even_odd << " " << where;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(walked, 40);
  EXPECT_GT(checked, 100);
}

// A rasteriser that sweeps path after path (keeping its memory: the sweep's chains, lists and
// heaps, the cell store) sweeps each as a fresh one does: paint, moved mask, the sweep
// again, byte for byte. One rasteriser goes over the whole table twice, the second time from
// the other end, each path whole and cut by the clip box; between, each path comes again at
// once, and so do paths of the same edges but one end moved by a rounding, or the inner
// outline reversed, or the outlines swapped.
TEST(RegionRasterizer, ARasteriserSweepsPathAfterPathAsFreshOnes) {
  std::vector<rApartCase> cases = apart_cases();
  // Pairs whose edges differ in one coordinate and whose answers differ.
  const std::initializer_list<double> outer = {20.3, 20.6, 80.7, 20.6, 80.7, 70.2, 20.3, 70.2};
  cases.push_back({"inner within by a hair, again", polygons({outer, {30.5, 30.5, 30.5, 60.5, 80.7 - 1e-7, 45.5, 60.5, 30.5}})});
  cases.push_back({"inner touching at a point, after it", polygons({outer, {30.5, 30.5, 30.5, 60.5, 80.7, 45.5, 60.5, 30.5}})});
  // The same, the point the inner's last vertex, reached along a row: the only edge that
  // differs is the path's last.
  cases.push_back({"inner's last vertex within by a hair", polygons({outer, {60.5, 30.5, 30.5, 30.5, 30.5, 60.5, 60.5, 45.5, 80.7 - 1e-7, 45.5}})});
  cases.push_back({"inner's last vertex touching at a point", polygons({outer, {60.5, 30.5, 30.5, 30.5, 30.5, 60.5, 60.5, 45.5, 80.7, 45.5}})});
  // Variants of a path, of as many edges: one end moved by a rounding (the last vertex, the
  // first), the inner outline reversed, the two outlines swapped.
  auto variants = [](const agg::path_storage& path) {
    std::vector<agg::path_storage> out;
    std::vector<unsigned> starts;
    for (unsigned i = 0; i < path.total_vertices(); ++i) {
      double x = 0, y = 0;
      if (agg::is_move_to(path.vertex(i, &x, &y))) starts.push_back(i);
    }
    for (const unsigned at : {0u, path.total_vertices() > 1 ? path.total_vertices() - 2 : 0u}) {
      agg::path_storage nudged = path;
      double x = 0, y = 0;
      nudged.vertex(at, &x, &y);
      nudged.modify_vertex(at, std::nextafter(x, 1e9), y);
      out.push_back(nudged);
    }
    if (starts.size() == 2) {
      agg::path_storage reversed = path;
      reversed.invert_polygon(starts[1]);
      out.push_back(reversed);
      agg::path_storage swapped;
      for (const unsigned from : {starts[1], starts[0]}) {
        const unsigned end = from == starts[0] ? starts[1] : path.total_vertices();
        for (unsigned i = from; i < end; ++i) {
          double x = 0, y = 0;
          const unsigned command = path.vertex(i, &x, &y);
          if (agg::is_move_to(command)) {
            swapped.move_to(x, y);
          } else if (agg::is_vertex(command)) {
            swapped.line_to(x, y);
          } else if (agg::is_end_poly(command)) {
            swapped.end_poly(command & agg::path_flags_mask);
          }
        }
      }
      out.push_back(swapped);
    }
    return out;
  };
  cRegionRasterizer keeping;
  auto sweep_both = [&](agg::path_storage& path, int side, int move) {
    const rSweep kept = probe_sweep(path, side, false, move, true, &keeping);
    const rSweep fresh = probe_sweep(path, side, false, move, true);
    EXPECT_EQ(kept.paint, fresh.paint) << side << " " << move;
    EXPECT_EQ(kept.mask, fresh.mask) << side << " " << move;
    EXPECT_EQ(kept.again, fresh.again) << side << " " << move;
  };
  for (const bool backwards : {false, true}) {
    for (size_t n = 0; n < cases.size(); ++n) {
      rApartCase& c = cases[backwards ? cases.size() - 1 - n : n];
      SCOPED_TRACE(c.name + (backwards ? ", backwards" : ""));
      for (const int side : {cnPaint, 61}) {
        for (const int move : {-1, 3}) {
          if (side < cnPaint && move >= 0) continue;
          sweep_both(c.path, side, move);
          sweep_both(c.path, side, move);
        }
      }
      for (agg::path_storage& other : variants(c.path)) {
        sweep_both(other, cnPaint, 3);
        sweep_both(c.path, cnPaint, 3);
      }
    }
  }
}

// A path with a coordinate out of all measure (huge) covers a pixel once like any other: the
// clipper cuts its edges to the clip box before the cells and the sweep take them. Two squares
// that overlap at fractions and a far vertex: in an outline of its own after them, as its
// first point, within the second square, before them all. Each picture is never darker than
// AGG's sum; where the squares' overlap shows it is lighter, the region's cover, and where a
// far outline covers them it is AGG's sum, which clamps to the same.
TEST(RegionRasterizer, APathWithAFarCoordinateCoversOnce) {
  using tPlain = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;
  const std::initializer_list<double> first = {10.3, 10.6, 40.7, 10.6, 40.7, 40.2, 10.3, 40.2};
  const std::initializer_list<double> second = {25.4, 20.3, 55.2, 20.3, 55.2, 50.9, 25.4, 50.9};
  struct rCase {
    const char* name;
    agg::path_storage path;
    bool shows;  // the squares' overlap is not under another outline
  };
  std::vector<rCase> cases;
  cases.push_back({"sane", polygons({first, second}), true});
  cases.push_back({"a far vertex in an outline after", polygons({first, second, {5.5, 5.5, 1e12, 30.5, 5.5, 58.5}}), false});
  cases.push_back({"a far first point after", polygons({first, second, {-3e15, 30.5, 60.5, 5.5, 60.5, 58.5}}), false});
  cases.push_back({"a far vertex within an outline",
                   polygons({first, {25.4, 20.3, 55.2, 20.3, 55.2, 1e13, 55.2, 50.9, 25.4, 50.9}}), true});
  cases.push_back({"a far outline before", polygons({{5.5, 5.5, 9e11, 30.5, 5.5, 58.5}, first, second}), false});
  for (rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> region = sweep<cRegionRasterizer>(c.path), plain = sweep<tPlain>(c.path);
    int lighter = 0;
    for (size_t i = 0; i < region.size(); ++i) {
      EXPECT_LE(region[i], plain[i]) << i;
      lighter += region[i] < plain[i];
    }
    EXPECT_EQ(lighter > 0, c.shows);
    if (c.shows) {
      std::string where;
      EXPECT_LE(worst_off(region, exact_cover(c.path, cnSide, false), &where, cnSide), cnAggOff) << where;
    } else {
      // Under a far outline's cover, where AGG's sum is clamped to the same.
      for (size_t i = 0; i < region.size(); ++i) EXPECT_LE(plain[i] - region[i], 1) << i;
    }
  }
}

}  // namespace

