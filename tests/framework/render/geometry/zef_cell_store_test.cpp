// The cell rasteriser hands the renderers the calls AGG's own rasteriser makes for the same
// path (cells and spans, their covers, the rows they finalise), whether its box was summed
// into the store, its rows' ranges into the store of ranges, or given to AGG's cells; so does
// the sweep of upright boxes apart.
#include "framework/render/geometry/zef_cell_store.h"
#include "framework/render/geometry/zef_packed_scanline.h"
#include "framework/render/geometry/zef_upright_boxes.h"

#include <gtest/gtest.h>

#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_gamma_functions.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_rounded_rect.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A named namespace: the test programs are built in unity batches.
namespace cell_store_test {

using tAggRasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

// A scan line that writes down every call the sweep makes.
struct rCallLog {
  struct rCall {
    char kind;  // 'c' cell, 's' span, 'f' finalize
    int x, len;
    unsigned cover;
    bool operator==(const rCall&) const = default;
  };
  std::vector<rCall> calls;
  unsigned spans = 0;

  void reset_spans() { spans = 0; }
  void add_cell(int x, unsigned cover) {
    calls.push_back({'c', x, 1, cover});
    ++spans;
  }
  void add_span(int x, unsigned len, unsigned cover) {
    calls.push_back({'s', x, int(len), cover});
    ++spans;
  }
  void finalize(int y) { calls.push_back({'f', y, 0, 0}); }
  unsigned num_spans() const { return spans; }
};

void PrintTo(const rCallLog::rCall& c, std::ostream* os) {
  *os << c.kind << "(" << c.x << "," << c.len << "," << c.cover << ")";
}

agg::path_storage polygon(std::initializer_list<double> points) {
  agg::path_storage path;
  auto p = points.begin();
  path.move_to(p[0], p[1]);
  for (size_t i = 2; i + 1 < points.size(); i += 2) path.line_to(p[i], p[i + 1]);
  path.close_polygon();
  return path;
}

// Two paths as one, the second's outlines after the first's.
agg::path_storage joined(agg::path_storage first, agg::path_storage second) {
  first.concat_path(second);
  return first;
}

agg::path_storage ellipse(double x, double y, double rx, double ry) {
  agg::ellipse shape(x, y, rx, ry, 64);
  agg::path_storage path;
  path.concat_path(shape);
  return path;
}

agg::path_storage stroke(std::initializer_list<double> points, double width) {
  agg::path_storage centre;
  auto p = points.begin();
  centre.move_to(p[0], p[1]);
  for (size_t i = 2; i + 1 < points.size(); i += 2) centre.line_to(p[i], p[i + 1]);
  agg::conv_stroke<agg::path_storage> outline(centre);
  outline.width(width);
  agg::path_storage path;
  path.concat_path(outline);
  return path;
}

// The border of a box, as the composer strokes a callout's body: the outline of the stroke of
// its edge (corners rounded by r, square at 0) at a pen's width, two outlines a pen apart.
agg::path_storage ring(double x1, double y1, double x2, double y2, double r, double pen) {
  agg::path_storage edge;
  if (r > 0) {
    agg::rounded_rect rounded(x1, y1, x2, y2, r);
    rounded.normalize_radius();
    edge.concat_path(rounded);
  } else {
    edge = polygon({x1, y1, x2, y1, x2, y2, x1, y2});
  }
  agg::conv_stroke<agg::path_storage> border(edge);
  border.width(pen);
  agg::path_storage path;
  path.concat_path(border);
  return path;
}

// A box's outline and one inside it turning the same way: a ring under even-odd, the box under
// non-zero (its inside wound twice).
agg::path_storage nested() {
  agg::path_storage path = polygon({5.5, 5.5, 305.5, 5.5, 305.5, 205.5, 5.5, 205.5});
  agg::path_storage inside = polygon({8.25, 8.25, 302.75, 8.25, 302.75, 202.75, 8.25, 202.75});
  path.concat_path(inside);
  return path;
}

// Two crossing sub-paths, a star, and an outline left open (the rasteriser closes it).
agg::path_storage tangle() {
  agg::path_storage path = polygon({10.2, 10.7, 90.5, 20.1, 30.3, 80.9});
  agg::path_storage star = polygon({50, 5, 62, 95, 8, 35, 95, 40, 20, 92});
  path.concat_path(star);
  path.move_to(70.25, 70.75);
  path.line_to(99.5, 71.5);
  path.line_to(80.1, 99.9);
  return path;
}

// Thin spokes in every direction from a centre off the pixel grid: steep, flat and diagonal
// edges, running up, down, left and right.
agg::path_storage spokes() {
  agg::path_storage path;
  for (int i = 0; i < 24; ++i) {
    const double a = i * 0.2618 + 0.01, b = a + 0.02;
    path.move_to(150.37, 120.61);
    path.line_to(150.37 + 140 * std::cos(a), 120.61 + 110 * std::sin(a));
    path.line_to(150.37 + 140 * std::cos(b), 120.61 + 110 * std::sin(b));
    path.close_polygon();
  }
  return path;
}

struct rCase {
  const char* name;
  std::function<agg::path_storage()> path;
  bool clip = false;
  double clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
  bool evenOdd = false;
  int gamma = 0;  // 0 none, 1 a power, 2 one that lifts zero cover
  bool dense = true;  // whether the box is within the store's bound
  bool ranged = false;  // else whether its rows' ranges are taken
};

// The case's clip box, fill rule and gamma.
template <class Rasterizer>
void set_up(Rasterizer& rasterizer, const rCase& c) {
  rasterizer.reset();
  if (c.clip) {
    rasterizer.clip_box(c.clipX1, c.clipY1, c.clipX2, c.clipY2);
  } else {
    rasterizer.reset_clipping();
  }
  rasterizer.filling_rule(c.evenOdd ? agg::fill_even_odd : agg::fill_non_zero);
  if (c.gamma == 1) rasterizer.gamma(agg::gamma_power(1.7));
  if (c.gamma == 2) rasterizer.gamma([](double v) { return 0.1 + 0.8 * v; });
  if (c.gamma == 0) rasterizer.gamma(agg::gamma_none());
}

// The case's path added and swept under the rasteriser's settings as they are.
template <class Rasterizer>
std::vector<rCallLog::rCall> sweep_as_set(Rasterizer& rasterizer, const rCase& c) {
  agg::path_storage path = c.path();
  rasterizer.add_path(path);
  rCallLog log;
  if (rasterizer.rewind_scanlines()) {
    log.calls.push_back({'b', rasterizer.min_x(), rasterizer.max_x(), unsigned(rasterizer.min_y())});
    while (rasterizer.sweep_scanline(log)) {
    }
  }
  return log.calls;
}

template <class Rasterizer>
std::vector<rCallLog::rCall> sweep(Rasterizer& rasterizer, const rCase& c) {
  set_up(rasterizer, c);
  return sweep_as_set(rasterizer, c);
}

// The store holds a box of 2 cnStoreSide x cnStoreSide pixels at most.
constexpr int cnStoreSide = 1 << 9;
static_assert(2 * int64_t(cnStoreSide) * cnStoreSide == cnCellStorePixels);

// An arrow as the canvas draws one at high zoom: the shaft's stroke, a head at either end
// (each a triangle turned along the line), from (x1, y1) to (x2, y2); or the heads alone, one
// outline over the whole line, as the canvas fills them.
agg::path_storage arrow(double x1, double y1, double x2, double y2, double pen, double head, bool shaft = true) {
  agg::path_storage path = shaft ? stroke({x1, y1, x2, y2}, pen) : agg::path_storage();
  const double length = std::hypot(x2 - x1, y2 - y1), ux = (x2 - x1) / length, uy = (y2 - y1) / length;
  for (const double end : {0.0, 1.0}) {
    const double tx = x1 + end * (x2 - x1), ty = y1 + end * (y2 - y1), sign = end > 0 ? -1 : 1;
    const double bx = tx + sign * ux * 2 * head, by = ty + sign * uy * 2 * head;
    agg::path_storage triangle = polygon({tx, ty, bx - uy * head, by + ux * head, bx + uy * head, by - ux * head});
    path.concat_path(triangle);
  }
  return path;
}

// Boxes of width x height pixels exactly (their corners within the first and last pixel).
agg::path_storage box(int width, int height) {
  return polygon({0.5, 0.5, width - 0.5, 0.25, width - 0.75, height - 0.5, 0.25, height - 0.25});
}

const std::vector<rCase>& cases() {
  static const std::vector<rCase> table = {
      {"slanted triangle", [] { return polygon({3.3, 1.1, 150.7, 40.2, 20.9, 120.6}); }},
      {"ellipse", [] { return ellipse(100.4, 80.6, 70.3, 50.2); }},
      {"star, non-zero", [] { return polygon({50, 5, 62, 95, 8, 35, 95, 40, 20, 92}); }},
      {"star, even-odd", [] { return polygon({50, 5, 62, 95, 8, 35, 95, 40, 20, 92}); }, false, 0, 0, 0, 0, true},
      {"tangle, non-zero, gamma", tangle, false, 0, 0, 0, 0, false, 1},
      {"tangle, even-odd, lifted zero", tangle, false, 0, 0, 0, 0, true, 2},
      {"clipped left and top", [] { return ellipse(10.3, 8.7, 40, 30); }, true, 0, 0, 200, 200},
      {"clipped right and bottom", [] { return ellipse(190.3, 195.2, 40, 30); }, true, 0, 0, 200.5, 200.25},
      {"clipped every side", [] { return polygon({-30.5, -20.2, 260.4, -10.1, 240.7, 230.3, -15.3, 250.9}); }, true,
       5.5, 7.25, 180.75, 150.5, false, 2},
      {"sub-pixel thin stroke", [] { return stroke({5.2, 5.3, 180.7, 60.1, 20.4, 150.2}, 0.3); }},
      {"sub-pixel thin sliver", [] { return polygon({2.1, 10.4, 300.7, 10.45, 300.7, 10.5, 2.1, 10.47}); }},
      {"thick stroke of a curve", [] { return stroke({10, 10, 60, 90, 110, 15, 160, 95, 190, 30}, 9.5); }},
      {"a single pixel", [] { return polygon({7.2, 7.3, 7.8, 7.4, 7.5, 7.9}); }},
      {"far from the origin", [] { return ellipse(70000.3, 91000.6, 60.2, 45.1); }},
      {"left of and above the origin", [] { return ellipse(-300.3, -200.7, 60.2, 45.1); }},
      {"at the bound", [] { return box(2 * cnStoreSide, cnStoreSide); }},
      {"one row past the bound", [] { return box(2 * cnStoreSide, cnStoreSide + 1); }, false, 0, 0, 0, 0, false, 0,
       false},
      {"at the widest", [] { return box(cnCellStoreWidth, 4); }},
      {"one column past the widest", [] { return box(cnCellStoreWidth + 1, 4); }, false, 0, 0, 0, 0, false, 0, false},
      {"past the bound, clipped within it", [] { return ellipse(400, 400, 900, 900); }, true, 100.5, 50.5, 400.5,
       300.5, true},
      {"no cells", [] { return polygon({5, 5, 50, 5, 90, 5}); }},
      // The steps' awkward edges: on the cell grid, at a cell's last subpixel, near flat
      // (cells of no cover between ones of some), near upright, and cut by the clip box.
      {"a box on whole pixels", [] { return polygon({10, 10, 90, 10, 90, 60, 10, 60}); }},
      {"upright sides at a cell's edges", [] { return polygon({10.996, 3, 10.996, 80, 50.004, 80.5, 50.004, 2.5}); }},
      {"ends a subpixel from a corner",
       [] { return polygon({20 + 1 / 256.0, 19 - 1 / 256.0, 61 - 1 / 256.0, 19 + 1 / 256.0, 40, 57 - 1 / 256.0}); }},
      {"near flat edges", [] { return polygon({1.1, 20.3, 400.7, 20.9, 400.2, 22.1, 0.6, 21.0}); }},
      {"near flat edges, leftwards", [] { return polygon({400.7, 31.2, 1.3, 30.95, 2.2, 32.7, 399.1, 33.05}); }},
      {"near upright edges", [] { return polygon({30.2, 1.1, 30.9, 300.7, 60.1, 300.2, 59.95, 0.9}); }},
      {"spokes every way", spokes},
      {"spokes every way, even-odd", spokes, false, 0, 0, 0, 0, true},
      {"edges cut along the clip box", [] { return polygon({-50.3, 20.2, 300.7, -40.1, 150.2, 400.9}); }, true, 0, 0,
       200.3, 150.7},
      {"along the clip box's border", [] { return polygon({0, 0, 120, 0, 120, 90, 0, 90}); }, true, 0, 0, 120, 90},
      // The sweep reads a row's bits a word of 64 pixels at a time and the steps look rows up
      // by their band of eight: boxes one word wide and a pixel either side of it, rows a
      // pixel either side of a band, a column one pixel wide, under both rules.
      {"one word wide", [] { return box(64, 20); }},
      {"one word wide, even-odd", [] { return box(64, 20); }, false, 0, 0, 0, 0, true},
      {"a pixel short of a word", [] { return box(63, 7); }},
      {"a pixel past a word, even-odd", [] { return box(65, 9); }, false, 0, 0, 0, 0, true},
      {"two words and one band", [] { return box(128, 8); }},
      {"one pixel wide", [] { return polygon({3.2, 0.5, 3.9, 1.5, 3.7, 299.25, 3.1, 298.5}); }},
      {"one pixel wide, even-odd", [] { return polygon({3.2, 0.5, 3.9, 1.5, 3.7, 299.25, 3.1, 298.5}); }, false, 0, 0,
       0, 0, true},
      {"at the bound, even-odd", [] { return box(2 * cnStoreSide, cnStoreSide); }, false, 0, 0, 0, 0, true},
      {"at the widest, even-odd", [] { return box(cnCellStoreWidth, 4); }, false, 0, 0, 0, 0, true, 1},
      {"stars over word edges, even-odd", [] {
         return joined(polygon({64, 1, 76, 91, 22, 31, 109, 36, 34, 88}),
                       polygon({127.5, 2, 139.5, 92, 85.5, 32, 172.5, 37, 97.5, 89}));
       }, false, 0, 0, 0, 0, true},
      // Outlines whose box is wide and whose rows hold few cells: borders (rings) with the
      // words between their sides empty, thin lines across a wide box, at and past the bound.
      {"ring: a rounded body's border", [] { return ring(30.3, 20.6, 234.7, 120.2, 10, 2); }},
      {"ring: square corners, even-odd", [] { return ring(10.5, 10.5, 300.5, 170.5, 0, 2); }, false, 0, 0, 0, 0,
       true},
      {"ring: a wide thin border, gamma", [] { return ring(3.7, 5.2, 700.1, 60.9, 4, 1); }, false, 0, 0, 0, 0, false,
       1},
      {"ring: two outlines turning alike, non-zero", nested},
      {"ring: two outlines turning alike, even-odd", nested, false, 0, 0, 0, 0, true},
      {"ring at the bound", [] { return ring(1.25, 1.25, 2 * cnStoreSide - 1.25, cnStoreSide - 1.25, 0, 2); }},
      {"ring one row past the bound",
       [] { return ring(1.25, 1.25, 2 * cnStoreSide - 1.25, cnStoreSide - 0.25, 0, 2); }, false, 0, 0, 0, 0, false,
       0, false},
      {"ring, clipped", [] { return ring(10.3, 30.2, 260.7, 180.6, 12, 3); }, true, 0, 0, 200.5, 150.25},
      {"ring within one pixel", [] { return ring(7.3, 7.3, 7.7, 7.6, 0, 0.1); }},
      {"ring of no width: its outlines cancel", [] { return ring(20.5, 10.3, 220.7, 90.6, 6, 0); }},
      {"thin diagonal: a pointer's line", [] { return stroke({20.4, 10.7, 220.6, 130.2}, 3); }},
      {"hairline diagonals, both slopes, even-odd", [] { return stroke({5.5, 200.3, 300.2, 3.1, 310.7, 190.4}, 1); },
       false, 0, 0, 0, 0, true},
      {"near flat thin line", [] { return stroke({2.3, 40.2, 500.8, 52.7}, 1.5); }},
      {"thin diagonal, clipped", [] { return stroke({-40.2, -30.7, 260.3, 190.1}, 3); }, true, 10.5, 5.25, 190.75,
       140.5},
      {"thin diagonal past the bound", [] { return stroke({0.5, 0.5, 1500.5, 700.5}, 2); }, false, 0, 0, 0, 0, false,
       0, false, true},
      {"a line of no length: no edges", [] { return stroke({40.5, 40.5, 40.5, 40.5}, 3); }, false, 0, 0, 0, 0, false,
       0, false},
      // Boxes past the bound whose rows hold few cells, taken by their rows' ranges: an arrow's
      // shaft and heads at 800 % (each band's columns from the edges' crossings of its rows),
      // both slopes and both rules, near flat and near upright, edges crossing rows and bands
      // on cell corners, left of and above the origin, cut by a window, and the bounds: the
      // tallest box, one row taller, and a box whose rows hold too many cells.
      {"arrow's shaft at 800 %", [] { return stroke({18.3, 185.7, 1901.6, 894.2}, 24); }, false, 0, 0, 0, 0, false, 0,
       false, true},
      {"arrow's heads at its ends", [] { return arrow(18.3, 185.7, 1901.6, 894.2, 24, 60, false); }, false, 0, 0, 0, 0,
       false, 0, false, true},
      {"arrow, rising, even-odd", [] { return arrow(3.7, 700.2, 1880.4, 2.9, 16, 48); }, false, 0, 0, 0, 0, true, 0,
       false, true},
      {"arrow, leftwards, gamma", [] { return arrow(1700.6, 40.1, 12.2, 900.8, 8, 40); }, false, 0, 0, 0, 0, false, 1,
       false, true},
      {"hairline arrow, lifted zero", [] { return arrow(0.2, 0.7, 1600.9, 1000.3, 0.4, 6); }, false, 0, 0, 0, 0, false,
       2, false, true},
      {"near flat, wide", [] { return stroke({1.3, 100.2, 8000.7, 171.9}, 3); }, false, 0, 0, 0, 0, false, 0, false,
       true},
      {"near upright, tall", [] { return stroke({10.3, 0.6, 98.9, 8100.2}, 1.5); }, false, 0, 0, 0, 0, true, 0, false,
       true},
      {"rows and bands crossed on cell corners", [] { return polygon({0, 0, 8, 0, 1608, 800, 1600, 800}); }, false, 0,
       0, 0, 0, false, 0, false, true},
      {"corners rising, even-odd", [] { return polygon({0, 1600, 4, 1600, 804, 0, 800, 0}); }, false, 0, 0, 0, 0,
       true, 0, false, true},
      {"left of and above the origin, ranged", [] { return arrow(-1500.3, -700.6, -10.2, -5.1, 5, 20); }, false, 0, 0,
       0, 0, false, 0, false, true},
      {"cut by a window", [] { return arrow(-300.7, -100.2, 2300.4, 1200.9, 30, 90); }, true, 0, 0, 1900.5, 1000.25,
       false, 0, false, true},
      {"at the tallest", [] { return stroke({10.5, 0.6, 88.5, 8191.4}, 1.5); }, false, 0, 0, 0, 0, false, 0, false,
       true},
      {"one row past the tallest", [] { return stroke({10.5, 0.6, 88.5, 8192.4}, 1.5); }, false, 0, 0, 0, 0, false, 0,
       false, false},
      {"rows of too many cells", [] { return ellipse(1000.3, 600.6, 990.2, 590.1); }, false, 0, 0, 0, 0, false, 0,
       false, false},
      {"a ring past the bound, cut to a window", [] { return ring(-50.2, -40.7, 2100.3, 1300.6, 20, 9); }, true, 0, 0,
       1920, 1080, false, 0, false, false},
  };
  return table;
}

TEST(CellStore, SweepsTheCallsOfAggsOwnRasteriser) {
  // One rasteriser of each kind for the whole table: the store must be empty after each.
  cCellRasterizer cells;
  tAggRasterizer agg_own;
  for (const rCase& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto expected = sweep(agg_own, c);
    EXPECT_EQ(sweep(cells, c), expected);
    EXPECT_EQ(cells.dense(), c.dense);
    EXPECT_EQ(cells.ranged(), c.ranged);
    cells.cells_only(true);
    EXPECT_EQ(sweep(cells, c), expected) << "through AGG's cells";
    EXPECT_FALSE(cells.dense());
    EXPECT_FALSE(cells.ranged());
    cells.cells_only(false);
  }
}

TEST(CellStore, APileOfOutlinesOnOnePixelSumsPastTwoToThe31) {
  // 20,000 copies of a pixel's square whose left side lies near its pixel's right: each adds
  // nearly -2^17 to that cell's area, the pile past -2^31, where a signed add is undefined
  // (the sanitizers' build stops there). Summed in the store and through AGG's cells.
  agg::path_storage path;
  for (int i = 0; i < 20000; ++i) {
    path.move_to(0.99, 0);
    path.line_to(1.99, 0);
    path.line_to(1.99, 1);
    path.line_to(0.99, 1);
    path.close_polygon();
  }
  cCellRasterizer cells;
  agg::scanline_p8 line;
  for (const bool cellsOnly : {false, true}) {
    SCOPED_TRACE(cellsOnly ? "through AGG's cells" : "summed in the store");
    cells.cells_only(cellsOnly);
    cells.reset();
    cells.add_path(path);
    int rows = 0;
    if (cells.rewind_scanlines()) {
      line.reset(cells.min_x(), cells.max_x());
      while (cells.sweep_scanline(line)) ++rows;
    }
    EXPECT_EQ(rows, 1);
  }
  cells.cells_only(false);
}

TEST(CellStore, ThePlainGammaSweepsAsAggsGammaNone) {
  // The plain table replaces whatever gamma the rasteriser had (each case's own, a master
  // alpha's): its table and every call of the sweep are those of AGG's gamma_none.
  cCellRasterizer made;
  made.gamma(agg::gamma_none());
  cCellRasterizer cells;
  tAggRasterizer agg_own;
  for (const rCase& c : cases()) {
    for (const double alpha : {1.0, 100 / 255.0}) {
      SCOPED_TRACE(std::string(c.name) + (alpha < 1 ? ", after a master alpha" : ""));
      rCase plain = c;
      plain.gamma = 0;
      const auto expected = sweep(agg_own, plain);
      set_up(cells, c);
      if (alpha < 1) cells.gamma(agg::gamma_multiply(alpha));
      cells.gamma_plain();
      EXPECT_TRUE(std::equal(made.gamma_table(), made.gamma_table() + cCellRasterizer::aa_scale, cells.gamma_table()));
      EXPECT_EQ(sweep_as_set(cells, c), expected);
    }
  }
}

TEST(CellStore, TakesPathsWithoutAClipBoxInPiecesAsAggsRasteriser) {
  // Without a clip box a path's vertices go straight into edges, the clipper told the last
  // point at the end: paths added one after another without a move between them, a line
  // before any move, single calls between paths, outlines left open (closed by the move after
  // them or by the sort, or not at all without auto-closing), a clip box set and taken away
  // again, and the same after a sweep, must give AGG's own calls.
  struct rStep {
    char kind;  // 'p' add_path, 'm' move_to_d, 'l' line_to_d, 'c' close_polygon, 'k' clip box, 'r' no clip box
    agg::path_storage path;
    double x = 0, y = 0;
  };
  agg::path_storage open_path;
  open_path.move_to(10.3, 10.6);
  open_path.line_to(80.7, 14.2);
  open_path.line_to(40.1, 70.9);
  agg::path_storage lines_only;  // no move: it goes on from the current point
  lines_only.line_to(90.5, 60.25);
  lines_only.line_to(60.75, 95.5);
  agg::path_storage two = joined(polygon({5.5, 5.5, 60.2, 8.8, 30.3, 50.1}), open_path);
  agg::path_storage end_poly;  // an end without a close: nothing for the rasteriser
  end_poly.move_to(100.2, 10.1);
  end_poly.line_to(130.8, 40.4);
  end_poly.line_to(100.9, 60.7);
  end_poly.end_poly(agg::path_flags_none);
  end_poly.line_to(120.3, 90.6);
  struct rCase {
    const char* name;
    std::vector<rStep> steps;
    bool autoClose = true;
  };
  const std::vector<rCase> table = {
      {"two paths, the first left open", {{'p', open_path}, {'p', polygon({20.5, 30.5, 95.2, 33.3, 50.4, 99.9})}}},
      {"lines before any move", {{'p', open_path}, {'p', lines_only}}},
      {"a line after the path", {{'p', open_path}, {'l', {}, 20.2, 90.8}, {'l', {}, 5.5, 50.5}}},
      {"a move and lines, then a path", {{'m', {}, 50.5, 2.5}, {'l', {}, 99.1, 40.2}, {'p', two}}},
      {"closed by hand between paths", {{'p', open_path}, {'c', {}}, {'p', lines_only}}},
      {"an end without a close", {{'p', end_poly}}},
      {"left open without auto-closing", {{'p', open_path}, {'p', two}}, false},
      {"a clip box set and taken away", {{'k', {}}, {'p', open_path}, {'r', {}}, {'p', two}}},
      {"no clip box after one", {{'k', {}}, {'r', {}}, {'p', tangle()}}},
      {"clipped after unclipped", {{'p', two}, {'k', {}}, {'p', lines_only}}},
  };
  cCellRasterizer cells;
  tAggRasterizer agg_own;
  const auto run = [](auto& rasterizer, const rCase& c) {
    rasterizer.reset_clipping();
    rasterizer.auto_close(c.autoClose);
    rasterizer.filling_rule(agg::fill_non_zero);
    rasterizer.gamma(agg::gamma_none());
    std::vector<rCallLog::rCall> calls;
    // Twice: the second time after a sweep, from what the first left.
    for (int32_t round = 0; round < 2; ++round) {
      rasterizer.reset();
      for (const rStep& step : c.steps) {
        agg::path_storage path = step.path;
        switch (step.kind) {
          case 'p': rasterizer.add_path(path); break;
          case 'm': rasterizer.move_to_d(step.x, step.y); break;
          case 'l': rasterizer.line_to_d(step.x, step.y); break;
          case 'c': rasterizer.close_polygon(); break;
          case 'k': rasterizer.clip_box(15.5, 12.25, 85.75, 77.5); break;
          case 'r': rasterizer.reset_clipping(); break;
        }
      }
      rCallLog log;
      if (rasterizer.rewind_scanlines()) {
        log.calls.push_back({'b', rasterizer.min_x(), rasterizer.max_x(), unsigned(rasterizer.min_y())});
        while (rasterizer.sweep_scanline(log)) {
        }
      }
      calls.insert(calls.end(), log.calls.begin(), log.calls.end());
      calls.push_back({'e', 0, 0, 0});
    }
    return calls;
  };
  for (const rCase& c : table) {
    SCOPED_TRACE(c.name);
    const auto expected = run(agg_own, c);
    EXPECT_GT(expected.size(), 8u);
    EXPECT_EQ(run(cells, c), expected);
  }
}

TEST(CellStore, SweepsAgainAfterAPartSweepAndAHitTest) {
  // In the store of the box and in the store of the rows' ranges: a sweep stopped early,
  // hit tests in rows the sweep did and did not reach, then whole sweeps again; and the next
  // path (laid out the other way) finds the store empty, though the last sweep stopped half way.
  struct rAgain {
    const char* name;
    rCase sweep;
    bool ranged;
    std::vector<std::array<int, 3>> hits;  // x, y, whether inside
    rCase next;
  };
  const rAgain cases[] = {
      {"tangle in the box store", cell_store_test::cases()[4], false, {{50, 50, 1}, {3, 50, 0}, {85, 80, 1}},
       cell_store_test::cases()[1]},
      {"arrow in the store of ranges",
       {"arrow", [] { return arrow(18.3, 185.7, 1901.6, 894.2, 24, 60); }, false, 0, 0, 0, 0, false, 1}, true,
       {{140, 185, 1}, {120, 250, 1}, {900, 517, 1}, {900, 540, 0}, {1880, 885, 1}, {30, 880, 0}},
       {"ellipse", [] { return ellipse(100.4, 80.6, 70.3, 50.2); }}},
      {"the box store after the store of ranges",
       {"arrow, rising", [] { return arrow(3.7, 700.2, 1880.4, 2.9, 16, 48); }, false, 0, 0, 0, 0, true}, true,
       {{940, 351, 1}, {10, 10, 0}},
       cell_store_test::cases()[1]},
  };
  tAggRasterizer agg_own;
  cCellRasterizer cells;
  for (const rAgain& a : cases) {
    SCOPED_TRACE(a.name);
    const rCase& c = a.sweep;
    const auto expected = sweep(agg_own, c);
    set_up(cells, c);
    agg::path_storage path = c.path();
    cells.add_path(path);
    ASSERT_TRUE(cells.rewind_scanlines());
    ASSERT_EQ(cells.ranged(), a.ranged);
    ASSERT_EQ(cells.dense(), !a.ranged);
    rCallLog begun;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(cells.sweep_scanline(begun));
    for (const auto& [x, y, inside] : a.hits) {
      EXPECT_EQ(cells.hit_test(x, y), inside != 0) << x << ", " << y;
      EXPECT_EQ(agg_own.hit_test(x, y), inside != 0) << x << ", " << y;
    }
    for (int pass = 0; pass < 2; ++pass) {
      rCallLog log;
      ASSERT_TRUE(cells.rewind_scanlines());
      log.calls.push_back({'b', cells.min_x(), cells.max_x(), unsigned(cells.min_y())});
      while (cells.sweep_scanline(log)) {
      }
      EXPECT_EQ(log.calls, expected) << pass;
    }
    rCallLog half;
    ASSERT_TRUE(cells.rewind_scanlines());
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(cells.sweep_scanline(half));
    EXPECT_EQ(sweep(cells, a.next), sweep(agg_own, a.next));
  }
}

// ---- upright boxes apart ----

// The stroke of a line from (x1, y1) to (x2, y2), dashed when dash > 0, as the context's
// pipeline makes it (dashes first, then the stroker), turned by degrees about the origin.
agg::path_storage dashed(double x1, double y1, double x2, double y2, double width, double dash, double gap,
                         agg::line_cap_e cap = agg::butt_cap, double degrees = 0) {
  agg::path_storage centre;
  centre.move_to(x1, y1);
  centre.line_to(x2, y2);
  agg::path_storage outline;
  if (dash > 0) {
    agg::conv_dash<agg::path_storage> dashes(centre);
    dashes.add_dash(dash, gap);
    agg::conv_stroke<agg::conv_dash<agg::path_storage>> stroke(dashes);
    stroke.width(width);
    stroke.line_cap(cap);
    outline.concat_path(stroke);
  } else {
    agg::conv_stroke<agg::path_storage> stroke(centre);
    stroke.width(width);
    stroke.line_cap(cap);
    outline.concat_path(stroke);
  }
  if (degrees != 0) {
    agg::trans_affine turn = agg::trans_affine_rotation(degrees * agg::pi / 180);
    agg::conv_transform<agg::path_storage> turned(outline, turn);
    agg::path_storage out;
    out.concat_path(turned);
    return out;
  }
  return outline;
}

// What a scan line holds after a row of calls: y, then each span's x, length, the offset of
// its covers from the row's first and the covers themselves.
template <class Scanline>
std::vector<int> held(const Scanline& line) {
  std::vector<int> row{line.y(), int(line.num_spans())};
  if (line.num_spans() == 0) return row;
  const agg::int8u* const first = line.begin()->covers;
  auto span = line.begin();
  for (unsigned n = line.num_spans(); n > 0; --n, ++span) {
    row.insert(row.end(), {span->x, span->len, int(span->covers - first)});
    row.insert(row.end(), span->covers, span->covers + (span->len > 0 ? span->len : 1));
  }
  return row;
}

// Every row a renderer is handed, as held.
struct rHeldRows {
  std::vector<int> rows;
  void prepare() {}
  template <class Scanline>
  void render(const Scanline& line) {
    const std::vector<int> row = held(line);
    rows.insert(rows.end(), row.begin(), row.end());
  }
};

// The rows AGG's rasteriser hands a renderer for a case, through AGG's packed scan line.
std::vector<int> aggs_rows(tAggRasterizer& agg_own, const rCase& c, const agg::path_storage& path) {
  set_up(agg_own, c);
  agg::path_storage copy = path;
  agg_own.add_path(copy);
  agg::scanline_p8 line;
  rHeldRows rows;
  agg::render_scanlines(agg_own, line, rows);
  return rows.rows;
}

TEST(CellStore, UprightBoxesApartSweepAsAggsRasteriser) {
  // Where cUprightBoxes takes a path (boxes apart, a box's border), its sweep hands a
  // renderer AGG's rows (a row a box crosses whole kept from the row before); where its
  // outlines might meet in a pixel, wind twice, slant, or be cut, it refuses the path.
  struct rBoxCase {
    rCase sweep;
    bool boxes;  // whether the path is taken as boxes
  };
  const auto line = [](double x1, double y1, double x2, double y2, double width, double dash, double gap) {
    return [=] { return dashed(x1, y1, x2, y2, width, dash, gap); };
  };
  const rBoxCase cases[] = {
      {{"dashed row, rightwards, on fractions", line(3.37, 20.61, 400.2, 20.61, 1.68, 5.87, 5.87)}, true},
      {{"dashed row, leftwards", line(400.2, 20.61, 3.37, 20.61, 1.68, 5.87, 5.87)}, true},
      {{"dashed column, downwards", line(40.3, 2.2, 40.3, 300.9, 1.68, 5.9, 5.9)}, true},
      {{"dashed column, upwards", line(40.3, 300.9, 40.3, 2.2, 2.5, 5.9, 5.9)}, true},
      {{"a thick pen over many rows", line(2.9, 50.45, 300.1, 50.45, 9.3, 12.2, 7.1)}, true},
      {{"a thick pen over many columns", line(50.45, 2.9, 50.45, 300.1, 9.3, 12.2, 7.1)}, true},
      {{"a pen under a pixel", line(1.1, 7.77, 250.6, 7.77, 0.3, 3.3, 2.7)}, true},
      {{"dashes within a pixel, gaps of two", line(0.2, 9.5, 90.7, 9.5, 1, 0.4, 2.1)}, true},
      {{"dashes within a pixel, downwards", line(9.5, 0.2, 9.5, 90.7, 1, 0.4, 2.1)}, true},
      {{"on whole pixels", line(10, 20.5, 200, 20.5, 1, 4, 4)}, true},
      {{"on whole pixels, a column", line(20.5, 10, 20.5, 200, 3, 4, 4)}, true},
      {{"left of and above the origin", line(-300.3, -20.7, -10.2, -20.7, 2, 6, 6)}, true},
      {{"far from the origin", line(70000.3, 91000.6, 70400.9, 91000.6, 2, 7, 7)}, true},
      {{"a solid line: one box", line(4.4, 30.3, 190.8, 30.3, 2.2, 0, 0)}, true},
      {{"a solid column: one box", line(30.3, 4.4, 30.3, 190.8, 2.2, 0, 0)}, true},
      {{"square caps", [] { return dashed(3.1, 40.6, 300.2, 40.6, 2, 6, 9, agg::square_cap); }}, true},
      {{"gamma", line(3.37, 20.61, 400.2, 20.61, 1.68, 5.87, 5.87), false, 0, 0, 0, 0, false, 1}, true},
      {{"even-odd", line(3.37, 20.61, 400.2, 20.61, 1.68, 5.87, 5.87), false, 0, 0, 0, 0, true}, true},
      {{"inside the clip box", line(3.37, 20.61, 400.2, 20.61, 1.68, 5.87, 5.87), true, 0, 0, 500, 300}, true},
      {{"a box's border", [] { return ring(10.3, 20.6, 300.7, 190.2, 0, 5.04); }}, true},
      {{"a box's border, even-odd, gamma", [] { return ring(10.3, 20.6, 300.7, 190.2, 0, 5.04); }, false, 0, 0, 0, 0,
        true, 1},
       true},
      {{"a border's outlines a pixel apart", [] { return ring(10.5, 20.25, 300.5, 190.75, 0, 1.6); }}, true},
      {{"a border on whole pixels", [] { return ring(10, 20, 300, 190, 0, 4); }}, true},
      {{"a thick border of a small box", [] { return ring(40.3, 30.6, 52.7, 44.2, 0, 9); }}, true},
      {{"a border wider than the box's inside: its inner outline turned round",
        [] { return ring(40.3, 30.6, 52.7, 44.2, 0, 14); }},
       true},
      {{"a border's outlines in one pixel", [] { return ring(10.3, 20.6, 300.7, 190.2, 0, 0.3); }}, false},
      {{"a box's border wound the other way", [] {
          agg::path_storage edge = polygon({10.3, 20.6, 10.3, 190.2, 300.7, 190.2, 300.7, 20.6});
          agg::conv_stroke<agg::path_storage> border(edge);
          border.width(3.3);
          agg::path_storage path;
          path.concat_path(border);
          return path;
        }},
       true},
      {{"two boxes, one inside the other, wound alike", [] {
          agg::path_storage path = polygon({10.3, 20.6, 300.7, 20.6, 300.7, 190.2, 10.3, 190.2});
          agg::path_storage inside = polygon({40.3, 50.6, 200.7, 50.6, 200.7, 150.2, 40.3, 150.2});
          path.concat_path(inside);
          return path;
        }},
       false},
      {{"round caps", [] { return dashed(3.1, 40.6, 300.2, 40.6, 2, 6, 9, agg::round_cap); }}, false},
      {{"a gamma that lifts zero cover", line(3.37, 20.61, 400.2, 20.61, 1.68, 5.87, 5.87), false, 0, 0, 0, 0,
        false, 2},
       false},
      {{"cut by the clip box", line(3.37, 20.61, 400.2, 20.61, 1.68, 5.87, 5.87), true, 10.5, 0, 300.25, 300}, false},
      {{"dashes meeting in a pixel", line(3.37, 20.61, 400.2, 20.61, 1.68, 5.87, 0.5)}, false},
      {{"dashes meeting in a pixel, a column", line(20.61, 3.37, 20.61, 400.2, 1.68, 5.87, 0.5)}, false},
      {{"slanted", [] { return dashed(3.1, 40.6, 300.2, 44.6, 2, 6, 9); }}, false},
      {{"turned a little", [] { return dashed(30.1, 40.6, 300.2, 40.6, 2, 6, 9, agg::butt_cap, 3); }}, false},
      {{"two rows in one path", [] {
          return joined(dashed(3.1, 40.6, 300.2, 40.6, 2, 6, 9),
                        dashed(3.1, 60.6, 300.2, 60.6, 2, 6, 9));
        }},
       false},
      {{"a row and a column right of it", [] {
          return joined(dashed(3.1, 40.6, 100.2, 40.6, 2, 0, 0),
                        dashed(150.6, 3.1, 150.6, 100.2, 2, 0, 0));
        }},
       true},
      {{"a row and a box beside it wound alike", [] {
          return joined(dashed(3.1, 40.6, 100.2, 40.6, 2, 0, 0),
                        polygon({150.5, 3.5, 170.5, 3.5, 170.5, 30.5, 150.5, 30.5}));
        }},
       true},
      {{"a row and a box beside it wound against it", [] {
          return joined(dashed(3.1, 40.6, 100.2, 40.6, 2, 0, 0),
                        polygon({150.5, 30.5, 170.5, 30.5, 170.5, 3.5, 150.5, 3.5}));
        }},
       false},
      {{"a box and a slanted outline", [] {
          return joined(dashed(3.1, 40.6, 100.2, 40.6, 2, 0, 0),
                        polygon({150.6, 3.1, 170.2, 3.5, 160.7, 30.3}));
        }},
       false},
  };
  cRegionRasterizer region;
  tAggRasterizer agg_own;
  cUprightBoxes boxes;
  agg::scanline_p8 sl;
  cPackedScanline packedLine;
  for (const rBoxCase& k : cases) {
    const rCase& c = k.sweep;
    SCOPED_TRACE(c.name);
    agg::path_storage path = c.path();
    const std::vector<int> expected = aggs_rows(agg_own, c, path);
    ASSERT_GT(expected.size(), 3u);
    set_up(region, c);
    ASSERT_EQ(boxes.Read(path, 0, region, c.evenOdd), k.boxes);
    if (!k.boxes) continue;
    EXPECT_EQ(boxes.min_x(), agg_own.min_x());
    EXPECT_EQ(boxes.max_x(), agg_own.max_x());
    rHeldRows swept;
    agg::render_scanlines(boxes, sl, swept);
    EXPECT_EQ(swept.rows, expected);
    // And into the pipeline's scan line, which keeps a row for the next as AGG's does.
    rHeldRows packed;
    agg::render_scanlines(boxes, packedLine, packed);
    EXPECT_EQ(packed.rows, expected);
    // And as bands: a row handed once with the count of the rows after it that repeat it.
    rHeldRows banded;
    ASSERT_TRUE(boxes.rewind_scanlines());
    packedLine.reset(boxes.min_x(), boxes.max_x());
    while (boxes.sweep_scanline(packedLine)) {
      const int alike = boxes.RowsAlike();
      std::vector<int> row = held(packedLine);
      for (int k = 0; k <= alike; ++k, ++row[0]) banded.rows.insert(banded.rows.end(), row.begin(), row.end());
      boxes.SkipAlike(alike);
    }
    EXPECT_EQ(banded.rows, expected);
  }
}

// ---- the packed scan line ----

TEST(CellStore, SweepsAggsPackedRowsThroughItsCursor) {
  // The sweep writes a packed scan line's rows through its cursor: every row of every case,
  // summed in the store and through AGG's cells, as AGG's rasteriser into AGG's scan line.
  cCellRasterizer cells;
  tAggRasterizer agg_own;
  cPackedScanline line;
  for (const rCase& c : cases()) {
    SCOPED_TRACE(c.name);
    agg::path_storage path = c.path();
    const std::vector<int> expected = aggs_rows(agg_own, c, path);
    for (const bool cellsOnly : {false, true}) {
      SCOPED_TRACE(cellsOnly ? "through AGG's cells" : "summed in the store");
      cells.cells_only(cellsOnly);
      set_up(cells, c);
      cells.add_path(path);
      rHeldRows swept;
      agg::render_scanlines(cells, line, swept);
      EXPECT_EQ(swept.rows, expected);
      EXPECT_EQ(cells.dense(), c.dense && !cellsOnly);
    }
    cells.cells_only(false);
  }
}

// A scan line's call: a cell ('c'), a run ('s') of len pixels at the cover, or len cells ('m')
// with covers from cover on.
struct rLineCall {
  char kind;
  int x;
  unsigned len, cover;
};

template <class Line>
void make_calls(Line& line, const std::vector<rLineCall>& calls) {
  std::vector<agg::int8u> covers;
  for (const rLineCall& call : calls) {
    if (call.kind == 'c') line.add_cell(call.x, call.cover);
    if (call.kind == 's') line.add_span(call.x, call.len, call.cover);
    if (call.kind == 'm') {
      covers.resize(call.len);
      for (unsigned i = 0; i < call.len; ++i) covers[i] = agg::int8u(call.cover + 7 * i);
      line.add_cells(call.x, call.len, covers.data());
    }
  }
}

TEST(PackedScanline, HoldsTheRowsOfAggsPackedScanLine) {
  // Rows of calls into AGG's packed scan line and into this one, through its own calls and
  // through one cursor for the row: cells next to each other and apart, runs joined (the
  // same cover, right after) and not, cells after runs and runs after cells, spans of cells
  // given at once, negative places, and rows too long for a span's 16-bit length.
  struct rRowCase {
    const char* name;
    std::vector<rLineCall> calls;
  };
  std::vector<rRowCase> rows = {
      {"nothing", {}},
      {"one cell", {{'c', 5, 1, 200}}},
      {"cells side by side", {{'c', 5, 1, 1}, {'c', 6, 1, 2}, {'c', 7, 1, 3}}},
      {"cells apart", {{'c', 5, 1, 1}, {'c', 7, 1, 2}, {'c', 20, 1, 3}}},
      {"a run between cells", {{'c', 5, 1, 10}, {'s', 6, 4, 255}, {'c', 10, 1, 30}, {'c', 11, 1, 40}}},
      {"runs joined: the same cover, right after", {{'s', 0, 3, 99}, {'s', 3, 5, 99}, {'s', 8, 1, 99}}},
      {"runs not joined: another cover", {{'s', 0, 3, 99}, {'s', 3, 5, 98}}},
      {"runs not joined: a gap", {{'s', 0, 3, 99}, {'s', 4, 5, 99}}},
      {"a cell of a run's cover after the run", {{'s', 0, 3, 77}, {'c', 3, 1, 77}, {'s', 4, 2, 77}}},
      {"a run after cells, of the last cell's cover", {{'c', 1, 1, 50}, {'s', 2, 6, 50}}},
      {"cells at once, joined to cells", {{'c', 1, 1, 9}, {'m', 2, 5, 11}, {'c', 7, 1, 12}, {'m', 8, 3, 1}}},
      {"cells at once after a run and apart", {{'s', 1, 4, 255}, {'m', 5, 3, 40}, {'m', 20, 2, 40}}},
      {"covers past a byte", {{'c', 1, 1, 256 + 5}, {'s', 2, 3, 256 + 5}, {'s', 5, 3, 5}}},
      {"left of the origin", {{'c', -40, 1, 3}, {'c', -39, 1, 4}, {'s', -38, 30, 255}, {'c', -8, 1, 6}}},
      {"a run to the last pixel", {{'c', 0, 1, 1}, {'s', 1, 399, 255}}},
  };
  // A span of 2^15 cells and more: AGG's length turns negative at 32768 and the next cell
  // starts a span; a run of that cover right after joins the turned span.
  std::vector<rLineCall> longCells;
  for (int x = 0; x < 32770; ++x) longCells.push_back({'c', x, 1, unsigned(x % 251)});
  longCells.push_back({'s', 32770, 4, 0});
  rows.push_back({"a span of cells past 16 bits", longCells});
  // The turned span is taken for a run of its first cover, not its last.
  for (const unsigned runCover : {17u, 30u + 32767u % 200u}) {
    std::vector<rLineCall> turned;
    for (int x = 0; x < 32768; ++x) turned.push_back({'c', x, 1, x == 0 ? 17u : 30u + unsigned(x) % 200u});
    turned.push_back({'s', 32768, 4, runCover});
    turned.push_back({'c', 32772, 1, 17});
    rows.push_back({"a run after a span turned negative", turned});
  }
  rows.push_back({"runs joined past 16 bits", {{'s', 0, 30000, 255}, {'s', 30000, 30000, 255}, {'c', 60000, 1, 2}}});
  // Rows of random calls: x steps of 0 to 3 (joined, apart), covers from a few values.
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  for (int r = 0; r < 40; ++r) {
    std::vector<rLineCall> calls;
    int x = int(next(50)) - 25;
    for (int i = 0, n = int(next(60)); i < n; ++i) {
      const unsigned kind = next(3), len = 1 + next(6), cover = (next(4) + 1) * 63;
      calls.push_back({kind == 0 ? 'c' : kind == 1 ? 's' : 'm', x, kind == 0 ? 1 : len, cover});
      x += int(kind == 0 ? 1 : len) + int(next(4) == 0 ? next(3) : 0);
    }
    rows.push_back({"random", calls});
  }

  agg::scanline_p8 aggLine;
  cPackedScanline calls, cursor;
  aggLine.reset(-100, 70000);
  calls.reset(-100, 70000);
  cursor.reset(-100, 70000);
  for (size_t i = 0; i < rows.size(); ++i) {
    const rRowCase& k = rows[i];
    SCOPED_TRACE(std::string(k.name) + " " + std::to_string(i));
    // The lines are used again, row after row, as a sweep does.
    aggLine.reset_spans();
    make_calls(aggLine, k.calls);
    aggLine.finalize(int(i));
    calls.reset_spans();
    make_calls(calls, k.calls);
    calls.finalize(int(i));
    cursor.reset_spans();
    {
      cPackedScanline::cRow row(cursor);
      make_calls(row, k.calls);
      row.Close();
    }
    cursor.finalize(int(i));
    const std::vector<int> expected = held(aggLine);
    EXPECT_EQ(held(calls), expected);
    EXPECT_EQ(held(cursor), expected);
  }
}

}  // namespace cell_store_test
