// The cell rasteriser (cCellRasterizer: a path's cells summed into a dense store of its box)
// against AGG's own scan-line rasteriser (agg::rasterizer_scanline_aa<> as AGG's users take
// it, its integer clipper, no gamma), on the outlines the composer's shapes give it: ten
// shapes of 300 x 160 pixels (rectangles, ellipses and five-pointed stars, at the places of
// composition_objects_bench's shapes, on fractions of a pixel), each swept as its fill and
// as the outline of its 2-pixel border (AGG's stroker, miter joins). Both sides sweep every
// path into an agg::scanline_p8 and read every span and cover of it (a sum, so neither side
// can skip the reading); no pixels are drawn, so the line measures the rasterisers alone.
// Before timing, the sums of both sides are compared; the program fails when they differ.
// Prints the ratio of the times (above 1: the framework is faster).
#include <benchmark/benchmark.h>

#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_p.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "framework/render/geometry/zef_cell_store.h"

namespace {

// The fills and border outlines of the ten shapes, made once as the composer keeps its paths.
std::vector<agg::path_storage> shape_paths() {
  std::vector<agg::path_storage> paths;
  for (int i = 0; i < 10; ++i) {
    const double x = 20.25 + (i % 5) * 380 + (i / 5) * 40, y = 230.5 + (i / 5) * 20;
    const double w = 300, h = 160;
    agg::path_storage fill;
    switch (i % 3) {
      case 0:
        fill.move_to(x, y);
        fill.line_to(x + w, y);
        fill.line_to(x + w, y + h);
        fill.line_to(x, y + h);
        fill.close_polygon();
        break;
      case 1: {
        agg::ellipse ellipse(x + w / 2, y + h / 2, w / 2, h / 2);
        fill.concat_path(ellipse);
        break;
      }
      default:
        for (int k = 0; k < 10; ++k) {
          const double a = k * 3.14159265358979 / 5 - 3.14159265358979 / 2, r = k % 2 ? 0.4 : 1;
          const double px = x + w / 2 + r * w / 2 * std::cos(a), py = y + h / 2 + r * h / 2 * std::sin(a);
          if (k == 0) {
            fill.move_to(px, py);
          } else {
            fill.line_to(px, py);
          }
        }
        fill.close_polygon();
        break;
    }
    agg::conv_stroke<agg::path_storage> border(fill);
    border.width(2);
    border.line_join(agg::miter_join);
    agg::path_storage outline;
    outline.concat_path(border);
    paths.push_back(fill);
    paths.push_back(outline);
  }
  return paths;
}

// Non-const: a vertex source is read through rewind and vertex.
std::vector<agg::path_storage>& paths() {
  static std::vector<agg::path_storage> made = shape_paths();
  return made;
}

// Every path swept into a scan line, every span and cover read.
template <class Rasterizer>
uint64_t sweep_all(Rasterizer& rasterizer, agg::scanline_p8& sl) {
  uint64_t sum = 0;
  for (agg::path_storage& path : paths()) {
    rasterizer.reset();
    rasterizer.add_path(path);
    if (!rasterizer.rewind_scanlines()) continue;
    sl.reset(rasterizer.min_x(), rasterizer.max_x());
    while (rasterizer.sweep_scanline(sl)) {
      auto span = sl.begin();
      for (unsigned n = sl.num_spans(); n > 0; --n, ++span) {
        if (span->len < 0) {
          sum += uint64_t(-span->len) * span->covers[0];
        } else {
          for (int i = 0; i < span->len; ++i) sum += span->covers[i];
        }
        sum += uint64_t(span->x) * 3 + uint64_t(sl.y());
      }
    }
  }
  return sum;
}

template <class Rasterizer>
void run(benchmark::State& state) {
  Rasterizer rasterizer;
  agg::scanline_p8 sl;
  for (auto _ : state) benchmark::DoNotOptimize(sweep_all(rasterizer, sl));
}

void BM_framework_shapes(benchmark::State& state) { run<cCellRasterizer>(state); }
void BM_agg_shapes(benchmark::State& state) { run<agg::rasterizer_scanline_aa<>>(state); }

BENCHMARK(BM_framework_shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_agg_shapes)->Unit(benchmark::kMicrosecond);

bool same_sweeps() {
  cCellRasterizer ours;
  agg::rasterizer_scanline_aa<> theirs;
  agg::scanline_p8 sl;
  const uint64_t a = sweep_all(ours, sl), b = sweep_all(theirs, sl);
  if (a == b) return true;
  std::fprintf(stderr, "the cell rasteriser's sweep differs from AGG's (%llu, %llu)\n", (unsigned long long)a,
               (unsigned long long)b);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = same_sweeps;
  run.summary = [](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, "shapes' fills and borders swept", "BM_framework_shapes", "BM_agg_shapes",
                                "agg", "us");
  };
  return zef_bench::run_main(argc, argv, run);
}
