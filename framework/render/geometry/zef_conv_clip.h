// The bridge between vertex sources and the polygon clipper: a vertex source (AGG's
// protocol: rewind, then vertex until stop) that reads two sources as polygons, combines
// them by an operation and gives the result as closed contours.
//
//   agg::path_storage a, b;  // two outlines
//   tConvClip<agg::path_storage, agg::path_storage> both(a, b, CONV_CLIP_AND);
//   both.rewind(0);          // reads a and b and clips them
//   double x, y;
//   for (unsigned cmd; (cmd = both.vertex(&x, &y)) != 0;) ...
//
// Every sub-path of a source (from its move-to up to the next move-to, end-poly or stop)
// becomes one contour; each vertex command counts as a point, so curves should be
// flattened first. A sub-path of fewer than 3 vertices is dropped. The result is given
// contour by contour as a move-to, line-tos and an end-poly with the close flag (AGG's
// commands 1, 2 and 0x4F), then stop. An operation outside 0 to 4 gives nothing.
//
// rewind raises what the clipper raises: errPreCondition for a coordinate that is not
// finite or out of range, errNEnoughMem when memory runs out. The result is then empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/render/geometry/zef_clip_polygon.h"

// The operation codes of the path groups' combinations.
enum eConvClipOp : int32_t {
  CONV_CLIP_OR = 0,           // union
  CONV_CLIP_AND = 1,          // intersection
  CONV_CLIP_XOR = 2,          // exclusive or
  CONV_CLIP_A_MINUS_B = 3,    // first minus second
  CONV_CLIP_B_MINUS_A = 4,    // second minus first
};

// What does not depend on the kinds of the sources: collecting contours, clipping and
// giving the result.
class cConvClipCore {
public:
  explicit cConvClipCore(int32_t op) : mOp(op) {}

  int32_t Op() const { return mOp; }
  void SetOp(int32_t op) { mOp = op; }
  // The last result, as the clipper made it.
  const rClipPolygon& Result() const { return mResult; }

protected:
  // Forgets what was read and the last result.
  void Reset();
  // Reading source 0 or 1: every command it gives, up to and including stop.
  void Add(int source, unsigned command, double x, double y);
  // Clips the two polygons read and starts giving the result.
  void Clip();
  unsigned Next(double* x, double* y);

private:
  void EndContour(int source);

  int32_t mOp;
  rClipPolygon mPolygons[2];
  std::vector<rClipVertex> mContour;
  rClipPolygon mResult;
  size_t mContourIndex = 0;
  size_t mVertexIndex = 0;
};

template <class SourceA, class SourceB>
class tConvClip : public cConvClipCore {
public:
  tConvClip(SourceA& a, SourceB& b, int32_t op) : cConvClipCore(op), mA(&a), mB(&b) {}

  void attach1(SourceA& a) { mA = &a; }
  void attach2(SourceB& b) { mB = &b; }

  void rewind(unsigned path_id) {
    Reset();
    Read(*mA, 0, path_id);
    Read(*mB, 1, path_id);
    Clip();
  }
  unsigned vertex(double* x, double* y) { return Next(x, y); }

private:
  template <class Source>
  void Read(Source& source, int index, unsigned path_id) {
    source.rewind(path_id);
    double x = 0, y = 0;
    unsigned command;
    do {
      command = source.vertex(&x, &y);
      Add(index, command, x, y);
    } while (command != 0);
  }

  SourceA* mA;
  SourceB* mB;
};
