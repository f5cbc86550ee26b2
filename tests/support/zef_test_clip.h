// Helpers for tests of the polygon clipper and of what combines outlines through it: an
// area measured independently of the clipper, the area a result claims through its hole
// flags, seeded random polygons, and a contour written as a sorted list of its vertices.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "framework/render/geometry/zef_clip_polygon.h"

namespace zef_test {

// The area of the points that lie inside a op b, each polygon read with the even-odd rule
// over all its contours (hole flags ignored), measured by slabs between every vertex y and
// every crossing y, within which the covered length changes linearly.
double reference_area(const rClipPolygon& a, const rClipPolygon& b, eClipOp op);
// The even-odd area of one polygon.
double reference_area(const rClipPolygon& a);

// The area a clipper result claims: outer contours add their area, holes take theirs away.
double flagged_area(const rClipPolygon& result);

// A contour of n vertices, each at a random point of the box (0, 0)-(size, size): on the
// integer grid when grid is set (so collinear, repeated and horizontal runs are common),
// else anywhere. Random vertex order makes most contours cross themselves.
rClipContour random_contour(std::mt19937_64& random, int n, double size, bool grid);

// "(x y)(x y)..." of the vertices sorted, with the hole flag in front as "hole " or "":
// the contour whatever its starting vertex and direction.
std::string contour_key(const rClipContour& contour, int32_t hole);

}  // namespace zef_test
