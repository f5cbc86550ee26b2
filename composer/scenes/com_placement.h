// The object placement: the one mapping from an entry's stored geometry to the scene that
// the canvas picture, the output image and the sampling surface all apply, so that every
// rendering (and the overlay and the layout, through the same routine) shows one geometry.
//
//   if (capture_place_entry(rs, *entry, IMAGE_FILTER_KAISER)) draw in (offs_x, offs_y, dims_dx, dims_dy);
//   rs.ResetTransformations(false);
//
// The entry is drawn in its uncorrected, unrotated box; the transformations, in the order
// a point passes them:
//   1. perspective, with puse: the box onto the quadrilateral top left (x + p1x, y + p1y),
//      top right (r + p4x, y + p4y), bottom right (r + p3x, b + p3y), bottom left
//      (x + p2x, b + p2y) (stored points go counter-clockwise, the quadrilateral clockwise);
//   2. size correction, when dcrr_dx or dcrr_dy is not 0: a scale about the top-left corner
//      to (w + dcrr_dx) x (h + dcrr_dy);
//   3. rotation, when rang is not 0: rang degrees about the centre of the corrected box.
// "Not 0" is the framework's float equality, so 1e-15 degrees is unrotated.
#pragma once

#include <cstdint>

#include "framework/core/zef_2D_inline.h"
#include "framework/render/geometry/zef_transformations.h"

// Beyond this distance (in scene pixels) an entry is far off and draws nothing.
inline constexpr double cnPlacementLimit = 1e6;

class cRendererSurface;
struct rCapEntry;

// Whether the entry's geometry can be drawn at all: every value finite, the size above 0
// and the corrected size above 0, every coordinate within cnPlacementLimit of the origin.
// An entry that fails draws nothing; nothing divides by its size.
bool capture_entry_placeable(const rCapEntry& entry);

// Appends the placement to the context's transformations. filter, when not 0xFF, is set as
// image filter after the perspective step and after the rotation step when they apply.
// False, with nothing appended, when the entry is not placeable.
bool capture_place_entry(cRendererSurface& rs, const rCapEntry& entry, uint8_t filter = 0xFF);
// The placement's steps one by one, for the edit overlay, which puts its frames and handles
// under the size correction and rotation only: step 1 (nothing without puse) and steps 2
// and 3. Both false, with nothing appended, when the entry is not placeable.
bool capture_place_perspective(cRendererSurface& rs, const rCapEntry& entry, uint8_t filter = 0xFF);
bool capture_place_affine(cRendererSurface& rs, const rCapEntry& entry, uint8_t filter = 0xFF);

// The placement as plain mappings, for code that only maps points (the scene layout): the
// entries, with the same values, that capture_place_entry appends to a context without
// transformations, so that points map to the same bits without a context's pipeline being
// chained again for every step.
struct rPlacementMapping {
  bool perspective = false;  // projection applies
  bool affine = false;       // matrix applies
  rPerspectiveMatrix projection{1, 0, 0, 0, 1, 0, 0, 0, 1};
  rAffineMatrix matrix = affine_identity();

  // Multiplies a step onto the last affine entry, or appends one, as a context does.
  void MultiplyAffine(const rAffineMatrix& step);
  void Transform(double& x, double& y) const {
    if (perspective) perspective_transform(projection, x, y);
    if (affine) matrix_transform_point_inline(matrix, x, y);
  }
};

// The mapping of capture_place_entry (without step 1 when with_perspective is false). False,
// with an empty mapping, when the entry is not placeable.
bool capture_entry_mapping(const rCapEntry& entry, rPlacementMapping& mapping, bool with_perspective = true);
