// Builds two polygons and an operation from the bytes and clips them. A record is a tag
// byte: 0 mod 4 starts a contour, 1 mod 4 starts a contour of the second polygon, else a
// vertex follows: on the 16 x 16 grid (one byte, x and y in its halves) when the first
// byte's low bit is clear, so collinear, repeated and horizontal runs are common; else
// two raw doubles, bringing NaN, infinities and 1e300.
//
// On the grid the results must also be sound: each contour of 3 or more vertices inside
// the inputs' box, and the areas consistent (union = a + b - intersection, and so on).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/core/zef_base_error.h"
#include "framework/render/zef_clip_polygon.h"

namespace {

double area_of(const rClipPolygon& p) {
  double area = 0;
  for (size_t c = 0; c < p.contours.size(); ++c) {
    const auto& v = p.contours[c].vertices;
    double twice = 0;
    for (size_t i = 0; i < v.size(); ++i) twice += v[i].x * v[(i + 1) % v.size()].y - v[(i + 1) % v.size()].x * v[i].y;
    area += (p.holes[c] ? -1 : 1) * std::fabs(twice) / 2;
  }
  return area;
}

void check_shape(const rClipPolygon& result) {
  if (result.holes.size() != result.contours.size()) __builtin_trap();
  for (const rClipContour& contour : result.contours) {
    if (contour.vertices.size() < 3) __builtin_trap();
    for (const rClipVertex& v : contour.vertices)
      if (!(v.x >= -1e-9 && v.x <= 15 + 1e-9 && v.y >= -1e-9 && v.y <= 15 + 1e-9)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool raw = data[0] & 1;
  const auto op = static_cast<eClipOp>((data[0] >> 1) % 4);
  rClipPolygon polygons[2];
  int current = 0;
  for (size_t i = 1; i < size;) {
    const uint8_t tag = data[i++];
    if (tag % 4 < 2) {
      current = tag % 4;
      polygons[current].AddContour({});
      continue;
    }
    if (polygons[current].contours.empty()) polygons[current].AddContour({});
    rClipVertex v;
    if (raw) {
      if (size - i < 16) break;
      std::memcpy(&v.x, data + i, 8);
      std::memcpy(&v.y, data + i + 8, 8);
      i += 16;
    } else {
      if (i >= size) break;
      v = {double(data[i] >> 4), double(data[i] & 15)};
      ++i;
    }
    polygons[current].contours.back().vertices.push_back(v);
  }

  try {
    rClipPolygon result;
    clip_polygons(op, polygons[0], polygons[1], result);
    if (raw) return 0;
    check_shape(result);
    double area[4];
    for (int o = 0; o < 4; ++o) {
      clip_polygons(static_cast<eClipOp>(o), polygons[0], polygons[1], result);
      check_shape(result);
      area[o] = area_of(result);
    }
    rClipPolygon own;
    clip_polygons(CLIP_UNION, polygons[0], rClipPolygon{}, own);
    const double a = area_of(own);
    clip_polygons(CLIP_UNION, polygons[1], rClipPolygon{}, own);
    const double b = area_of(own);
    const double tolerance = 1e-9 * std::max(1.0, a + b);
    if (std::fabs(area[CLIP_UNION] - (a + b - area[CLIP_INT])) > tolerance) __builtin_trap();
    if (std::fabs(area[CLIP_XOR] - (area[CLIP_UNION] - area[CLIP_INT])) > tolerance) __builtin_trap();
    if (std::fabs(area[CLIP_DIFF] - (a - area[CLIP_INT])) > tolerance) __builtin_trap();
  } catch (const exError& e) {
    // Refusing coordinates that are not finite or out of range is the answer for raw input.
    if (!raw || e.Code() != errPreCondition) __builtin_trap();
  }
  return 0;
}
