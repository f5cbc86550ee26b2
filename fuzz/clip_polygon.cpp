// Builds two polygons and an operation from the bytes and clips them, then combines them as
// the two items of a path group (Combine, with op codes 0 to 4 and one out of range, and
// CombineAll). A record is a tag
// byte: 0 mod 4 starts a contour, 1 mod 4 starts a contour of the second polygon, else a
// vertex follows: on the 16 x 16 grid (one byte, x and y in its halves) when the first
// byte's low bit is clear, so collinear, repeated and horizontal runs are common; else
// two raw doubles, bringing NaN, infinities and 1e300.
//
// On the grid the results must also be sound: each contour of 3 or more vertices inside
// the inputs' box, the areas consistent (union = a + b - intersection, and so on), and a
// combination of the group exactly the clipper's result. Raw doubles may be refused:
// Combine then answers null, CombineAll raises errPreCondition.
// Seeds reach: cPathGroup::CombineAll
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <agg_path_storage.h>

#include <memory>

#include "framework/core/zef_base_error.h"
#include "framework/render/geometry/zef_clip_polygon.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"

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

void add_item(cPathGroup& group, const rClipPolygon& polygon) {
  agg::path_storage& path = group.NewItem()->Path();
  for (const rClipContour& contour : polygon.contours) {
    for (size_t i = 0; i < contour.vertices.size(); ++i) {
      if (i == 0)
        path.move_to(contour.vertices[i].x, contour.vertices[i].y);
      else
        path.line_to(contour.vertices[i].x, contour.vertices[i].y);
    }
    path.close_polygon();
  }
}

// The path holds exactly the result's contours, each closed.
void check_same(const cPath& path, const rClipPolygon& result) {
  const agg::path_storage& v = path.Vertices();
  unsigned i = 0;
  for (const rClipContour& contour : result.contours) {
    for (size_t k = 0; k < contour.vertices.size(); ++k, ++i) {
      double x, y;
      if (v.vertex(i, &x, &y) != (k == 0 ? unsigned(agg::path_cmd_move_to) : unsigned(agg::path_cmd_line_to)))
        __builtin_trap();
      if (x != contour.vertices[k].x || y != contour.vertices[k].y) __builtin_trap();
    }
    double x, y;
    if (v.vertex(i++, &x, &y) != (unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close))) __builtin_trap();
  }
  if (i != v.total_vertices()) __builtin_trap();
}

void combine_group(const rClipPolygon* polygons, int32_t op, bool raw) {
  cPathGroup group;
  add_item(group, polygons[0]);
  add_item(group, polygons[1]);
  std::unique_ptr<cPath> path = group.Combine(1, 2, op);
  if (!raw) {
    if (!path) __builtin_trap();
    static const eClipOp ops[] = {CLIP_UNION, CLIP_INT, CLIP_XOR, CLIP_DIFF, CLIP_DIFF};
    rClipPolygon result;
    if (op <= 4) clip_polygons(ops[op], polygons[op == 4 ? 1 : 0], polygons[op == 4 ? 0 : 1], result);
    check_same(*path, result);
  }
  try {
    group.CombineAll(op);
  } catch (const exError& e) {
    if (!raw || e.Code() != errPreCondition) __builtin_trap();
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

  combine_group(polygons, size > 1 ? data[size - 1] % 6 : 0, raw);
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
