/*
 * Gathers path vertices into two polygons, clips them against each other and replays the result as
 * path commands. Add fills the inputs, Clip consumes them, and Next then walks the result until
 * stop. Both sources share one pending contour, so end one source with end-poly or stop before
 * feeding the other.
 */
#include "framework/render/geometry/zef_conv_clip.h"

#include <agg_basics.h>

#include <utility>

void cConvClipCore::Reset() {
  release_polygon(mPolygons[0]);
  release_polygon(mPolygons[1]);
  release_polygon(mResult);
  mContour.clear();
  mContourIndex = 0;
  mVertexIndex = 0;
}

void cConvClipCore::EndContour(int source) {
  if (mContour.size() >= 3) mPolygons[source].AddContour(std::move(mContour));
  // Clearing also drops contours under 3 vertices and makes the moved-from buffer reusable.
  mContour.clear();
}

void cConvClipCore::Add(int source, unsigned command, double x, double y) {
  if (agg::is_move_to(command)) {
    EndContour(source);
    mContour.push_back({x, y});
  } else if (agg::is_vertex(command)) {
    mContour.push_back({x, y});
  } else {
    EndContour(source);  // end-poly or stop
  }
}

void cConvClipCore::Clip() {
  // The polygons read are freed whatever the clipper does.
  const rClipPolygon a = std::move(mPolygons[0]);
  const rClipPolygon b = std::move(mPolygons[1]);
  // Must follow the moves, since it releases both inputs. With the old result gone, a throwing
  // clipper leaves Next returning stop.
  Reset();
  switch (mOp) {
    case CONV_CLIP_OR:
      clip_polygons(CLIP_UNION, a, b, mResult);
      break;
    case CONV_CLIP_AND:
      clip_polygons(CLIP_INT, a, b, mResult);
      break;
    case CONV_CLIP_XOR:
      clip_polygons(CLIP_XOR, a, b, mResult);
      break;
    case CONV_CLIP_A_MINUS_B:
      clip_polygons(CLIP_DIFF, a, b, mResult);
      break;
    case CONV_CLIP_B_MINUS_A:
      clip_polygons(CLIP_DIFF, b, a, mResult);
      break;
    default:
      break;
  }
}

unsigned cConvClipCore::Next(double* x, double* y) {
  while (mContourIndex < mResult.contours.size()) {
    const auto& vertices = mResult.contours[mContourIndex].vertices;
    if (mVertexIndex < vertices.size()) {
      *x = vertices[mVertexIndex].x;
      *y = vertices[mVertexIndex].y;
      return mVertexIndex++ == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to;
    }
    ++mContourIndex;
    mVertexIndex = 0;
    // A triangle gives move_to, line_to, line_to, then this closing command, which leaves x and y
    // unwritten.
    if (!vertices.empty()) return unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close);
  }
  return agg::path_cmd_stop;
}
