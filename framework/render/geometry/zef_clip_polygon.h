// The polygon clipper: union, intersection, exclusive or and difference of two polygons
// made of contours, by Vatti's sweep. The path groups combine outlines through it (via the
// vertex-source adaptor in zef_conv_clip.h); it knows nothing of paths itself.
//
//   rClipPolygon a, b, result;
//   a.AddContour({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
//   b.AddContour({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
//   clip_polygons(CLIP_INT, a, b, result);  // one contour: the square (5, 5)-(10, 10)
//
// What counts as inside: each input is read with the even-odd rule over all its contours
// (the input hole flags are not read), so a self-intersecting contour, or a contour inside
// another of the same polygon, makes holes. Contours may run either way round, repeat
// vertices and have collinear or horizontal runs; a contour of fewer than 3 vertices
// contributes nothing.
//
// The result is a set of closed contours that do not cross one another: the outer
// boundaries of the covered area with hole flag 0 and the boundaries of the holes in it
// with hole flag 1. A contour that would have fewer than 3 vertices is dropped. The first
// vertex is not repeated at the end.
//
// Errors: a coordinate that is not finite, or beyond +-cnClipMaxCoordinate, is refused with
// errPreCondition; a failed allocation raises errNEnoughMem with a tag naming the
// structure being built ("{vertex node creation}"). Either way the result is left as it
// was and nothing leaks. Working memory is proportional to the input and the result and
// lives for one call; there is no global state, so calls on different threads do not meet.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// Two coordinates are equal when they differ by at most this (the double machine epsilon).
inline constexpr double CLIP_EPSILON = 2.220446049250313e-16;

// The largest coordinate magnitude accepted. Every difference and sum the sweep forms of
// coordinates inside this range stays finite.
inline constexpr double cnClipMaxCoordinate = 1e300;

struct rClipVertex {
  double x;
  double y;
};

struct rClipContour {
  std::vector<rClipVertex> vertices;

  int32_t VertexCount() const { return static_cast<int32_t>(vertices.size()); }
};

// A polygon: its contours and, beside them, one hole flag per contour (1 = the contour is a
// hole, 0 = an outer contour). An empty polygon has neither.
struct rClipPolygon {
  std::vector<int32_t> holes;
  std::vector<rClipContour> contours;

  int32_t ContourCount() const { return static_cast<int32_t>(contours.size()); }
  // Appends a contour with its hole flag.
  void AddContour(std::vector<rClipVertex> vertices, int32_t hole = 0);
  void AddContour(std::initializer_list<rClipVertex> vertices, int32_t hole = 0);
};

enum eClipOp : int32_t {
  CLIP_DIFF = 0,   // subject minus clip
  CLIP_INT = 1,    // intersection
  CLIP_XOR = 2,    // exclusive or
  CLIP_UNION = 3,  // union
};

// What one call did, for tests and measurements.
struct rClipStats {
  int64_t disabledContours = 0;  // contours the box pre-test left out before building edges
  int64_t edges = 0;             // edges built
  int64_t scanbeams = 0;         // distinct y values of the sweep
  int64_t intersections = 0;     // edge crossings met inside the scanbeams
};

// result = subject op clip. The inputs are read only; result may be the same record as
// subject or clip, and is replaced only when the call succeeds. An op outside eClipOp is
// refused with errPreCondition.
void clip_polygons(eClipOp op, const rClipPolygon& subject, const rClipPolygon& clip, rClipPolygon& result,
                   rClipStats* stats = nullptr);

// Frees every contour and the hole flags; the polygon becomes empty.
void release_polygon(rClipPolygon& polygon);
