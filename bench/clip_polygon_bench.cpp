// The framework's polygon clipper against Clipper 6.4 (libpolyclipping-dev,
// ClipperLib::Clipper with default options) on the same random polygons: pairs of
// self-intersecting polygons of 10, 100 and 1,000 vertices on an integer grid, through
// difference, intersection, exclusive or and union, both read with the even-odd rule.
// Before timing, every result's area is checked against Clipper's; the program fails when
// one differs. Prints each time and, per size, the ratio of the times (above 1: the
// framework is faster).
//
// The headline is the grid scaled by 2^19: coordinates inside Clipper's 32-bit range,
// where its users stay and where it is fastest (areas checked within 1e-6, the most its
// rounding allows there). The same polygons scaled by 2^40 put Clipper in its 64-bit range
// mode; they are timed as a second, labelled line (areas within 1e-9: the doubles hold the
// integers exactly and Clipper's rounding of crossings moves the areas by far less).
#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/render/geometry/zef_clip_polygon.h"

namespace {

constexpr int kSizes[] = {10, 100, 1000};
constexpr eClipOp kOps[] = {CLIP_DIFF, CLIP_INT, CLIP_XOR, CLIP_UNION};
constexpr ClipperLib::ClipType kClipperOps[] = {ClipperLib::ctDifference, ClipperLib::ctIntersection,
                                               ClipperLib::ctXor, ClipperLib::ctUnion};
const char* const kOpNames[] = {"diff", "int", "xor", "union"};

struct rPair {
  rClipPolygon ours[2];
  ClipperLib::Path theirs[2];
};

// The pairs of one size and scale: about 2,000 vertices in all, so every size does a
// comparable amount of input.
std::vector<rPair> make_pairs(int size, double scale) {
  std::mt19937_64 random(uint64_t(size) * 7919);
  std::uniform_int_distribution<int> coordinate(0, 1023);
  std::vector<rPair> pairs(size_t(std::max(1, 1000 / size)));
  for (rPair& pair : pairs) {
    for (int k = 0; k < 2; ++k) {
      std::vector<rClipVertex> vertices;
      for (int i = 0; i < size; ++i) {
        const double x = coordinate(random) * scale;
        const double y = coordinate(random) * scale;
        vertices.push_back({x, y});
        pair.theirs[k].push_back(ClipperLib::IntPoint(ClipperLib::cInt(x), ClipperLib::cInt(y)));
      }
      pair.ours[k].AddContour(std::move(vertices));
    }
  }
  return pairs;
}

const std::vector<rPair>& pairs(int size, bool wide) {
  static std::vector<rPair> made[2][3];
  const int index = size == 10 ? 0 : size == 100 ? 1 : 2;
  std::vector<rPair>& p = made[wide][index];
  if (p.empty()) p = make_pairs(size, wide ? std::ldexp(1.0, 40) : std::ldexp(1.0, 19));
  return p;
}

ClipperLib::Paths clipper_solution(const rPair& pair, int op) {
  ClipperLib::Clipper clipper;
  clipper.AddPath(pair.theirs[0], ClipperLib::ptSubject, true);
  clipper.AddPath(pair.theirs[1], ClipperLib::ptClip, true);
  ClipperLib::Paths solution;
  clipper.Execute(kClipperOps[op], solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return solution;
}

double our_area(const rClipPolygon& result) {
  double area = 0;
  for (size_t c = 0; c < result.contours.size(); ++c) {
    const auto& v = result.contours[c].vertices;
    double twice = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      const rClipVertex& p = v[i];
      const rClipVertex& q = v[(i + 1) % v.size()];
      twice += p.x * q.y - q.x * p.y;
    }
    area += (result.holes[c] ? -1 : 1) * std::fabs(twice) / 2;
  }
  return area;
}

double their_area(const ClipperLib::Paths& solution) {
  double area = 0;
  for (const ClipperLib::Path& path : solution) area += ClipperLib::Area(path);
  return area;
}

// Every result of both, area against area; false after printing the first that differs.
bool check_areas(bool wide, double tolerance) {
  for (int size : kSizes) {
    const auto& all = pairs(size, wide);
    for (size_t k = 0; k < all.size(); ++k) {
      for (int op = 0; op < 4; ++op) {
        rClipPolygon result;
        clip_polygons(kOps[op], all[k].ours[0], all[k].ours[1], result);
        const double ours = our_area(result);
        const double theirs = their_area(clipper_solution(all[k], op));
        if (std::fabs(ours - theirs) > tolerance * std::max(std::fabs(theirs), 1.0)) {
          std::printf("areas differ: %d vertices, pair %zu, %s: framework %.17g, clipper %.17g\n", size, k,
                      kOpNames[op], ours, theirs);
          return false;
        }
      }
    }
  }
  return true;
}

void framework_clip(benchmark::State& state, int size, int op, bool wide) {
  const auto& all = pairs(size, wide);
  for (auto _ : state) {
    for (const rPair& pair : all) {
      rClipPolygon result;
      clip_polygons(kOps[op], pair.ours[0], pair.ours[1], result);
      benchmark::DoNotOptimize(result.contours.data());
    }
  }
}

void clipper_clip(benchmark::State& state, int size, int op, bool wide) {
  const auto& all = pairs(size, wide);
  for (auto _ : state) {
    for (const rPair& pair : all) {
      ClipperLib::Paths solution = clipper_solution(pair, op);
      benchmark::DoNotOptimize(solution.data());
    }
  }
}

std::string name(const char* who, int size, int op, bool wide) {
  return std::string(who) + "/" + std::to_string(size) + "/" + kOpNames[op] + (wide ? "" : "/32-bit");
}

void register_benchmarks() {
  for (int wide = 1; wide >= 0; --wide)
    for (int size : kSizes)
      for (int op = 0; op < 4; ++op) {
        benchmark::RegisterBenchmark(name("framework", size, op, wide).c_str(), framework_clip, size, op, wide != 0)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(name("clipper", size, op, wide).c_str(), clipper_clip, size, op, wide != 0)
            ->Unit(benchmark::kMicrosecond);
      }
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    if (!check_areas(true, 1e-9) || !check_areas(false, 1e-6)) return false;
    register_benchmarks();
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    for (int wide = 1; wide >= 0; --wide) {
      std::printf("\n%s: time per pair in microseconds\n",
                  wide ? "grid scaled by 2^40 (Clipper's 64-bit range)" : "grid scaled by 2^19 (Clipper's 32-bit range)");
      std::printf("%-9s %-6s %12s %12s %8s\n", "vertices", "op", "framework", "clipper", "ratio");
      for (int size : kSizes) {
        const double count = double(pairs(size, wide).size());
        double ours_total = 0, theirs_total = 0;
        for (int op = 0; op < 4; ++op) {
          const double ours = reporter.MeanTime(name("framework", size, op, wide)) / count;
          const double theirs = reporter.MeanTime(name("clipper", size, op, wide)) / count;
          ours_total += ours;
          theirs_total += theirs;
          if (ours > 0 && theirs > 0)
            std::printf("%-9d %-6s %12.2f %12.2f %8.2f\n", size, kOpNames[op], ours, theirs, theirs / ours);
        }
        if (ours_total > 0 && theirs_total > 0)
          std::printf("%d vertices, all four operations%s: ratio framework/clipper %.2f\n", size,
                      wide ? ", Clipper's 64-bit range" : "", theirs_total / ours_total);
      }
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
