/*
 * Measures areas straight from polygon edges, to check clipper results against, and makes and
 * names contours for tests. reference_area gathers the edges of both polygons, cuts the plane into
 * horizontal slabs at vertices and crossings, and sums the covered length of each slab through
 * inside. flagged_area instead adds up the contours of a result, trusting its hole flags, so the
 * two can be compared.
 */
#include "zef_test_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zef_test {

namespace {

struct rSegment {
  double x0, y0, x1, y1;
  int polygon;
};

void add_segments(const rClipPolygon& polygon, int index, std::vector<rSegment>& segments) {
  for (const rClipContour& contour : polygon.contours) {
    const auto& v = contour.vertices;
    if (v.size() < 3) continue;
    for (size_t i = 0; i < v.size(); ++i) {
      const rClipVertex& a = v[i];
      const rClipVertex& b = v[(i + 1) % v.size()];
      // Horizontal edges never cross a slab's middle line, and dropping them keeps the division by
      // y1 - y0 from meeting zero.
      if (a.y != b.y) segments.push_back({a.x, a.y, b.x, b.y, index});
    }
  }
}

bool inside(eClipOp op, bool a, bool b) {
  switch (op) {
    case CLIP_DIFF:
      return a && !b;
    case CLIP_INT:
      return a && b;
    case CLIP_XOR:
      return a != b;
    case CLIP_UNION:
      return a || b;
  }
  return false;
}

}  // namespace

double reference_area(const rClipPolygon& a, const rClipPolygon& b, eClipOp op) {
  std::vector<rSegment> segments;
  add_segments(a, 0, segments);
  add_segments(b, 1, segments);
  std::vector<double> ys;
  for (const rSegment& s : segments) {
    ys.push_back(s.y0);
    ys.push_back(s.y1);
  }
  for (size_t i = 0; i < segments.size(); ++i) {
    for (size_t j = i + 1; j < segments.size(); ++j) {
      const rSegment& p = segments[i];
      const rSegment& q = segments[j];
      const double rx = p.x1 - p.x0, ry = p.y1 - p.y0, sx = q.x1 - q.x0, sy = q.y1 - q.y0;
      const double den = rx * sy - ry * sx;
      // Parallel edges have no single crossing point. For the others, t and u are the fractions
      // along p and q; crossings at an end add no new y, as vertices are already listed.
      if (den == 0) continue;
      const double t = ((q.x0 - p.x0) * sy - (q.y0 - p.y0) * sx) / den;
      const double u = ((q.x0 - p.x0) * ry - (q.y0 - p.y0) * rx) / den;
      if (t > 0 && t < 1 && u > 0 && u < 1) ys.push_back(p.y0 + t * ry);
    }
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  double area = 0;
  std::vector<std::pair<double, int>> xs;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    // The length at mid-height times the height is exact for a linear change. Triangle (0,0) (4,0)
    // (0,4) has one slab, length 2 at y = 2, giving 2 * 4 = 8.
    const double y = (ys[k] + ys[k + 1]) / 2;
    xs.clear();
    for (const rSegment& s : segments) {
      if ((s.y0 < y) == (s.y1 < y)) continue;
      xs.push_back({s.x0 + (y - s.y0) / (s.y1 - s.y0) * (s.x1 - s.x0), s.polygon});
    }
    std::sort(xs.begin(), xs.end());
    bool in[2] = {false, false};
    double length = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      // Tested before the toggle, since the flags still describe the span to the left of this
      // crossing.
      if (i > 0 && inside(op, in[0], in[1])) length += xs[i].first - xs[i - 1].first;
      in[xs[i].second] = !in[xs[i].second];
    }
    area += length * (ys[k + 1] - ys[k]);
  }
  return area;
}

// The empty second polygon adds no edges, so the union is a alone.
double reference_area(const rClipPolygon& a) { return reference_area(a, rClipPolygon{}, CLIP_UNION); }

double flagged_area(const rClipPolygon& result) {
  double area = 0;
  for (size_t c = 0; c < result.contours.size(); ++c) {
    const auto& v = result.contours[c].vertices;
    double twice = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      const rClipVertex& p = v[i];
      const rClipVertex& q = v[(i + 1) % v.size()];
      twice += p.x * q.y - q.x * p.y;
    }
    // A contour without an entry in holes counts as outer.
    const bool hole = c < result.holes.size() && result.holes[c] != 0;
    area += (hole ? -1 : 1) * std::fabs(twice) / 2;
  }
  return area;
}

rClipContour random_contour(std::mt19937_64& random, int n, double size, bool grid) {
  rClipContour contour;
  if (grid) {
    std::uniform_int_distribution<int> coordinate(0, int(size));
    // Braces fix the evaluation order, so x is drawn before y and a seed repeats its contour.
    for (int i = 0; i < n; ++i) contour.vertices.push_back({double(coordinate(random)), double(coordinate(random))});
  } else {
    std::uniform_real_distribution<double> coordinate(0, size);
    for (int i = 0; i < n; ++i) contour.vertices.push_back({coordinate(random), coordinate(random)});
  }
  return contour;
}

std::string contour_key(const rClipContour& contour, int32_t hole) {
  std::vector<rClipVertex> v = contour.vertices;
  std::sort(v.begin(), v.end(), [](const rClipVertex& a, const rClipVertex& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  std::string key = hole ? "hole " : "";
  char text[64];
  for (const rClipVertex& p : v) {
    // %g keeps six significant digits, so coordinates differing beyond that give the same key.
    std::snprintf(text, sizeof text, "(%g %g)", p.x, p.y);
    key += text;
  }
  return key;
}

}  // namespace zef_test
