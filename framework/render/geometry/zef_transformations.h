// Transformations: the mapping from object space to device pixels of a drawing or of one
// recorded path. A cTransformations is an ordered list of transformer entries (affine,
// perspective, bilinear, warp magnifier) followed by one affine matrix.
//
//   cTransformations t;
//   t.List().Add(TRANSFORM_PERSPECTIVE)->SetPerspective(quad, 0, 0, 100, 100);
//   matrix_rotate(t.Matrix(), 30);
//   double x = 50, y = 50;
//   t.Transform(x, y, true);         // object space -> device
//   t.InverseTransform(x, y, true);  // and back: (50, 50) again
//
// Transform walks the list in order, then applies the matrix; InverseTransform undoes the
// matrix, then each entry from the last to the first, so it inverts Transform for any
// list. The non-affine kinds apply only when asked for (all = true); kinds 4 and above
// never. An entry that has no inverse at a point (a singular matrix, a point the bilinear
// mapping reaches from nowhere) leaves that point where it is.
//
// Every entry also carries four adaptor slots that put it into a chain of vertex sources:
// slots 0 to 2 belong to the drawing context's pipelines, slot 3 to ChainAdaptors.
#pragma once

#include <cstdint>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_base.h"
#include "framework/core/zef_base_array.h"
#include "framework/render/geometry/zef_vertex_source.h"

enum eTransformKind : uint8_t {
  TRANSFORM_AFFINE = 0,
  TRANSFORM_PERSPECTIVE = 1,
  TRANSFORM_BILINEAR = 2,
  TRANSFORM_WARP_MAGNIFIER = 3,
};

struct rTransformEntry;

// One link of a vertex chain: the source's vertices with every point mapped forward by an
// entry (AGG's conv_transform). Bound by the entry's owner; it owns neither.
class rTransformAdaptor final : public rVertexSource {
public:
  rTransformAdaptor() = default;
  // A binding belongs to the entry it was made for: a copy starts unbound, and an
  // assignment keeps the target's own binding.
  rTransformAdaptor(const rTransformAdaptor&) : rVertexSource() {}
  rTransformAdaptor& operator=(const rTransformAdaptor&) { return *this; }

  void Bind(const rTransformEntry* entry, rVertexSource* source) {
    mEntry = entry;
    mSource = source;
  }
  rVertexSource* Source() const { return mSource; }

  void rewind(unsigned path_id) override;
  unsigned vertex(double* x, double* y) override;

private:
  const rTransformEntry* mEntry = nullptr;
  rVertexSource* mSource = nullptr;
};

// AGG's perspective matrix: (x, y) maps to ((sx x + shx y + tx) / m, (shy x + sy y + ty) / m)
// with m = w0 x + w1 y + w2. Identity at start.
struct rPerspectiveMatrix {
  double sx, shy, w0, shx, sy, w1, tx, ty, w2;
};

// AGG's rect_to_quad: the perspective taking the rectangle onto the quadrilateral (four x,
// y pairs for the corners (x1, y1), (x2, y1), (x2, y2), (x1, y2)). False, m the identity,
// when there is none.
bool perspective_rect_to_quad(const double quad[8], double x1, double y1, double x2, double y2,
                              rPerspectiveMatrix& m);
// AGG's quad_to_rect: the perspective taking the quadrilateral (four x, y pairs, onto the
// corners (x1, y1), (x2, y1), (x2, y2), (x1, y2)) onto the rectangle. False, m the
// identity, when there is none.
bool perspective_quad_to_rect(const double quad[8], double x1, double y1, double x2, double y2,
                              rPerspectiveMatrix& m);
// AGG's is_valid: sx, sy and w2 each larger than epsilon in size.
bool perspective_is_valid(const rPerspectiveMatrix& m, double epsilon);
// Every value finite and the determinant larger than epsilon in size: the mapping can be
// undone. (AGG's is_valid also refuses sound mappings whose sx or sy is 0, such as one that
// turns a rectangle's left side into a vertical segment of another length.)
bool perspective_is_invertible(const rPerspectiveMatrix& m, double epsilon);
// The point through the matrix.
inline void perspective_transform(const rPerspectiveMatrix& m, double& x, double& y) {
  const double w = 1.0 / (x * m.w0 + y * m.w1 + m.w2);
  const double tx = x;
  x = w * (tx * m.sx + y * m.shx + m.tx);
  y = w * (tx * m.shy + y * m.sy + m.ty);
}

// A bilinear mapping: x' = m[0][0] + m[1][0] x y + m[2][0] x + m[3][0] y, and y' likewise
// with m[.][1]. Not valid until set; an invalid mapping leaves points where they are.
// box is the source quadrilateral's bounding box, which picks the inverse's answer
// where a point has two.
struct rBilinearMapping {
  bool valid;
  double m[4][2];
  double box[4];  // x1, y1, x2, y2
};

// AGG's warp magnifier: magnification inside the radius around the centre, the plane
// outside pushed out to make room. Centre (0, 0), magnification 1 and radius 1 at start.
struct rWarpMagnifier {
  double cx, cy, magnification, radius;
};

struct rTransformEntry {
  rTransformEntry();

  uint8_t kind;  // eTransformKind; 4 and above are skipped by every walker
  rTransformAdaptor adaptors[4];
  // The transformer of the kind; the other three are unused.
  rAffineMatrix affine;
  rPerspectiveMatrix perspective;
  rBilinearMapping bilinear;
  rWarpMagnifier warp;

  // Sets the transformer of a kind to its starting state (identity, not valid, or the
  // magnifier's defaults).
  void Reset(uint8_t new_kind);
  // Perspective mapping the rectangle (x1, y1)-(x2, y2) onto the quadrilateral: four x, y
  // pairs for the corners (x1, y1), (x2, y1), (x2, y2) and (x1, y2). False, leaving the
  // identity, when no such mapping exists.
  bool SetPerspective(const double quad[8], double x1, double y1, double x2, double y2);
  // Bilinear mapping of the quadrilateral source onto the quadrilateral target, corner by
  // corner; false, leaving it not valid, when no such mapping exists.
  bool SetBilinear(const double source[8], const double target[8]);
  // The same from the rectangle (x1, y1)-(x2, y2).
  bool SetBilinear(double x1, double y1, double x2, double y2, const double target[8]);
  void SetWarpMagnifier(double cx, double cy, double magnification, double radius);

  // The kind's forward and inverse point functions; kinds 4 and above do nothing.
  void Transform(double& x, double& y) const;
  void InverseTransform(double& x, double& y) const;
};

// The entries of a transformation list, in order. Entries never move while listed, so an
// adaptor bound to one stays valid until it is removed. No stream form.
class cTransformationsStack : public tArray<rTransformEntry> {
public:
  cTransformationsStack() : tArray<rTransformEntry>(5) {}

  // Appends an entry of the kind in its starting state; null when the list cannot grow.
  rTransformEntry* Add(uint8_t kind);
  // Entry at a 1-based index; null outside 1..Count.
  rTransformEntry* Entry(int32_t index) const { return At(index); }
  // Empties the list and copies the entries of kinds 0 to 3 of source, each with its own
  // transformer; false when it cannot grow (the list then holds what was copied).
  bool CopyFrom(const cTransformationsStack& source);

  // The list alone, as cTransformations applies it before and after its matrix.
  void Transform(double& x, double& y, bool all) const;
  void InverseTransform(double& x, double& y, bool all) const;
  // Binds adaptor slot (0..3) of each entry of kinds 0 to 3, in list order, to the element
  // before it in the chain and answers the last element: source itself when no entry
  // qualifies, null for a null source or a slot outside 0..3.
  rVertexSource* ChainAdaptors(rVertexSource* source, int32_t slot);
};

class cTransformations : public cBase {
  ZEF_KIND(cTransformations, cBase)

public:
  // An empty list and the identity matrix.
  cTransformations();
  cTransformations(const cTransformations&) = delete;
  cTransformations& operator=(const cTransformations&) = delete;

  cTransformationsStack& List() { return mList; }
  const cTransformationsStack& List() const { return mList; }
  rAffineMatrix& Matrix() { return mMatrix; }
  const rAffineMatrix& Matrix() const { return mMatrix; }

  // Copies the entries of kinds 0 to 3 and the matrix of other; false when the list cannot
  // grow.
  bool Assign(const cTransformations& other);

  // Object space to device: the list, then the matrix unless it is the identity.
  void Transform(double& x, double& y, bool all) const;
  // Device to object space: the inverse matrix, then the list from its last entry back.
  void InverseTransform(double& x, double& y, bool all) const;
  // The source read through every entry of kinds 0 to 3 (adaptor slot 3), without the
  // matrix; null for null.
  rVertexSource* ChainAdaptors(rVertexSource* source) { return mList.ChainAdaptors(source, 3); }

private:
  cTransformationsStack mList;
  rAffineMatrix mMatrix;
};
