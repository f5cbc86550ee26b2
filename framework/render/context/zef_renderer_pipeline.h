// The AGG side of the drawing context: the rasterisers, scanlines, renderers and the vertex
// chain that every primitive goes through. The context builds one rRendererPipeline when it
// is made and only re-binds it afterwards; the painters of the drawing operations (members of
// cRendererSurface in units of their own) reach it through the context's mPipeline.
//
// The chain, from the current path to the rasteriser:
//
//   input -> [pixel snap] -> curves -+-------------------------------------> fill
//                                    +-> stroke (or dash -> stroke) ---------> stroke
//                                    +-> markers of the stroke (or dash) -> curves -> markers
//
// and each of the three ends, with strokes transformed with their shape, through the
// shape's move, the transformation list's entries (adaptor slots 0, 1 and 2), the world
// matrix, and a guard that keeps every coordinate the rasteriser sees finite and bounded.
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_conv_dash.h>
#include <agg_conv_marker.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_color_gray.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_bin.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <agg_vcgen_markers_term.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_pixel_access.h"
#include "framework/render/geometry/zef_agg_extensions.h"
#include "framework/render/geometry/zef_curves.h"
#include "framework/render/geometry/zef_packed_scanline.h"
#include "framework/render/geometry/zef_region_rasterizer.h"
#include "framework/render/geometry/zef_upright_boxes.h"
#include "framework/render/geometry/zef_vertex_source.h"

// 1/sqrt(2) as the context's scale measures round it: the length of a transformed unit
// diagonal times it is the scale along one axis.
constexpr double cnHalfSqrt2 = 0.7071068;

// Coordinates the rasteriser is handed stay within this: far beyond any surface, and small
// enough that its clipping arithmetic keeps subpixel precision.
inline constexpr double cnRasterMaxCoordinate = 1099511627776.0;  // 2^40

// One link of a vertex chain: the source's points mapped by a transformer (anything with
// transform(double*, double*) const). It owns neither.
template <class Transformer>
class tTransformLink final : public rVertexSource {
public:
  void Bind(const Transformer* transformer, rVertexSource* source) {
    mTransformer = transformer;
    mSource = source;
  }
  void rewind(unsigned path_id) override {
    if (mSource) mSource->rewind(path_id);
  }
  unsigned vertex(double* x, double* y) override {
    if (!mSource) return PATH_CMD_STOP;
    const unsigned command = mSource->vertex(x, y);
    if (mTransformer && path_cmd_is_vertex(command)) mTransformer->transform(x, y);
    return command;
  }

private:
  const Transformer* mTransformer = nullptr;
  rVertexSource* mSource = nullptr;
};

// An rAffineMatrix as a transformer.
struct rAffineTransformer {
  const rAffineMatrix* matrix;
  void transform(double* x, double* y) const {
    const rAffineMatrix& m = *matrix;
    const double tx = *x;
    *x = tx * m.sx + *y * m.shx + m.tx;
    *y = tx * m.shy + *y * m.sy + m.ty;
  }
};

// Keeps coordinates where the rasteriser can take them: a number beyond
// cnRasterMaxCoordinate is held at it and one that is not a number becomes 0, so that a
// shape gone wild draws a bounded outline instead of overflowing AGG's integer cells.
struct rRasterGuard {
  static double Bound(double v) {
    if (v >= -cnRasterMaxCoordinate && v <= cnRasterMaxCoordinate) return v;
    if (v > cnRasterMaxCoordinate) return cnRasterMaxCoordinate;
    if (v < -cnRasterMaxCoordinate) return -cnRasterMaxCoordinate;
    return 0.0;  // NaN
  }
  void transform(double* x, double* y) const {
    *x = Bound(*x);
    *y = Bound(*y);
  }
};

// The last link of every chain the rasterisers read: the guard's bounds, and a sub-path
// that does not begin with a move begins with one (AGG's rasteriser would draw a line_to
// that comes first from whatever point it was last given, another path's included).
class rGuardLink final : public rVertexSource {
public:
  void Bind(const rRasterGuard* guard, rVertexSource* source) {
    mGuard = guard;
    mSource = source;
  }
  void rewind(unsigned path_id) override {
    mOpen = false;
    if (mSource) mSource->rewind(path_id);
  }
  unsigned vertex(double* x, double* y) override {
    if (!mSource) return PATH_CMD_STOP;
    unsigned command = mSource->vertex(x, y);
    if (path_cmd_is_vertex(command)) {
      if (mGuard) mGuard->transform(x, y);
      if (!mOpen) command = PATH_CMD_MOVE_TO;
      mOpen = true;
    } else if (agg::is_end_poly(command)) {
      // A line after a close goes on from the closed polygon's start, as AGG has it.
    } else if (agg::is_stop(command)) {
      mOpen = false;
    }
    return command;
  }

private:
  const rRasterGuard* mGuard = nullptr;
  rVertexSource* mSource = nullptr;
  bool mOpen = false;
};

// The marker shapes of the pen as AGG's marker generator asks for them: shape 0 is the
// final list (placed at the first vertex of an open line), 1 the begin list (at its last
// vertex), 2 the vertex-mark list. Move and line take p1; a quadratic vertex gives two
// curve3 points (p1, p2), a cubic one three curve4 points; close gives end-poly with the
// close and counter-clockwise flags; any other command ends the shape.
class rMarkerShapes {
public:
  explicit rMarkerShapes(const rGraphicsState& state) : mState(&state) {}

  void rewind(unsigned shape_id);
  unsigned vertex(double* x, double* y);

private:
  const rGraphicsState* mState;
  const cCustomPath* mShape = nullptr;
  int32_t mIndex = 0;  // next item, 1-based
  int32_t mStep = 0;   // point of the item's curve steps given so far
};

// An ellipse as AGG's arc draws it (angle 0 to 2 pi, counter-clockwise, the step that keeps
// it within 0.125 / scale of the true curve), closed; with at most cnEllipseMaxSteps steps,
// so that a huge or undefined radius or scale cannot make it endless.
inline constexpr double cnEllipseMaxSteps = 16384;

class rEllipseOutline {
public:
  void Init(double cx, double cy, double rx, double ry, double scale);
  void rewind(unsigned);
  unsigned vertex(double* x, double* y);

private:
  double mCx = 0, mCy = 0, mRx = 0, mRy = 0;
  double mStep = 1;
  double mAngle = 0;
  int mState = 0;  // 0 move, 1 along, 2 end point, 3 close, 4 stop
};

// AGG's solid scan line renderer over a renderer base of accessors, which hands the
// accessor a packed scan line's row in one call (cPixelAccess::blend_solid_scanline), the
// row cut to the base's clip box there, instead of a call for each span; the same pixels.
template <class Base>
class tSolidRowRenderer {
public:
  using color_type = typename Base::color_type;

  void attach(Base& base) { mBase = &base; }
  void color(const color_type& c) { mColor = c; }
  void prepare() {}
  void render(const cPackedScanline& scanline) { render_row(scanline.y(), scanline.begin(), scanline.num_spans()); }
  void render(const agg::scanline_p8& scanline) { render_row(scanline.y(), scanline.begin(), scanline.num_spans()); }
  // A packed scan line's row as its spans (a kept sweep's replay).
  void render_row(int y, const agg::scanline_p8::span* spans, unsigned count) {
    if (y < mBase->ymin() || y > mBase->ymax()) return;
    mBase->ren().blend_solid_scanline(y, spans, count, mColor, mBase->xmin(), mBase->xmax());
  }
  // The same row's spans on rows y to y + rows - 1, in one call.
  void render_rows(int y, unsigned rows, const agg::scanline_p8::span* spans, unsigned count) {
    const int y1 = std::max(y, mBase->ymin()), y2 = std::min(y + int(rows) - 1, mBase->ymax());
    if (y1 > y2) return;
    mBase->ren().blend_solid_scanline_rows(y1, unsigned(y2 - y1 + 1), spans, count, mColor, mBase->xmin(),
                                           mBase->xmax());
  }
  template <class Scanline>
  void render(const Scanline& scanline) {
    agg::render_scanline_aa_solid(scanline, *mBase, mColor);
  }

private:
  Base* mBase = nullptr;
  color_type mColor;
};

// Renders spans of one grey value into the clip mask as AGG's gray8 format would (each
// pixel moved towards the value by its coverage), a run of full coverage at once, and
// notes for each row the part it touched and, when given room, the longest run of full
// coverage (a pixel at the value stays there whatever is rendered over it).
class rMaskRenderer {
public:
  // The mask: width x height bytes, rows pitch apart; x1 and x2 hold a touched part for
  // each row.
  void Attach(uint8_t* mask, int32_t width, int32_t height, int32_t pitch, int32_t* x1, int32_t* x2,
              int32_t* full1 = nullptr, int32_t* full2 = nullptr) {
    mMask = mask;
    mWidth = width;
    mHeight = height;
    mPitch = pitch;
    mX1 = x1;
    mX2 = x2;
    mFull1 = full1;
    mFull2 = full2;
  }
  void SetValue(uint8_t value) { mValue = value; }

  void prepare() {}
  template <class Scanline>
  void render(const Scanline& scanline) {
    const int y = scanline.y();
    unsigned spans = scanline.num_spans();
    for (auto span = scanline.begin();; ++span) {
      Span(y, span->x, span->len, span->covers);
      if (--spans == 0) break;
    }
  }
  // A span as AGG's packed scanline gives it: len pixels with their covers, or (len < 0) a
  // run of -len pixels at the one cover.
  void Span(int y, int x, int len, const agg::int8u* covers) {
    if (y < 0 || y >= mHeight) return;
    uint8_t* row = mMask + size_t(y) * size_t(mPitch);
    const bool run = len < 0;
    if (run) len = -len;
    if (x < 0) {
      if (!run) covers -= x;
      len += x;
      x = 0;
    }
    len = std::min(len, mWidth - x);
    if (len <= 0) return;
    if (run && *covers == agg::cover_full) {
      std::memset(row + x, mValue, size_t(len));
      if (mFull1 && len > mFull2[y] - mFull1[y]) {
        mFull1[y] = x;
        mFull2[y] = x + len;
      }
    } else {
      for (int i = 0; i < len; ++i) row[x + i] = agg::gray8::lerp(row[x + i], mValue, run ? *covers : covers[i]);
    }
    mX1[y] = std::min(mX1[y], x);
    mX2[y] = std::max(mX2[y], x + len);
  }

private:
  uint8_t* mMask = nullptr;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mPitch = 0;
  int32_t* mX1 = nullptr;
  int32_t* mX2 = nullptr;
  int32_t* mFull1 = nullptr;
  int32_t* mFull2 = nullptr;
  uint8_t mValue = 255;
};

// Scanlines kept as a renderer of AGG's is given them, instead of rendered: in groups (one
// for each rendering pass), each group's spans in the rasteriser's order (rows from the top,
// left to right within a row), their covers beside them.
class rKeptScanlines {
public:
  // Past these a keeper is Full and its owner renders what it holds: a clip period of many
  // fills, or a clip of many edges, must not hold more than a few megabytes.
  static constexpr size_t kMaxSpans = size_t(1) << 17;
  static constexpr size_t kMaxCovers = size_t(1) << 22;

  // A span of len pixels with their covers from mCovers[covers] on, or (len < 0) a run of
  // -len pixels at the one cover there, as AGG's packed scanline has them.
  struct rSpan {
    int32_t y, x, len;
    uint32_t covers;
  };

  // A group; the scanlines of its pass follow through render.
  void BeginGroup() { mGroups.push_back({mSpans.size(), mSpans.size(), 0}); }
  void prepare() {}
  template <class Scanline>
  void render(const Scanline& scanline) {
    const int y = scanline.y();
    const unsigned count = scanline.num_spans();
    const auto first = scanline.begin();
    // A packed scan line's spans take their covers one after the other from one array:
    // where they do, the row's covers are copied at once.
    const agg::int8u* const from = first->covers;
    const agg::int8u* next = from;
    unsigned i = 0;
    for (auto span = first; i < count && span->covers == next; ++i, ++span) next += span->len < 0 ? 1 : span->len;
    const size_t at = mSpans.size();
    mSpans.resize(at + count);
    rSpan* to = mSpans.data() + at;
    if (i == count) {
      const size_t base = mCovers.size();
      mCovers.insert(mCovers.end(), from, next);
      auto span = first;
      for (i = 0; i < count; ++i, ++span) {
        to[i].y = y;
        to[i].x = span->x;
        to[i].len = span->len;
        to[i].covers = uint32_t(base + size_t(span->covers - from));
      }
    } else {
      auto span = first;
      for (i = 0; i < count; ++i, ++span) {
        to[i].y = y;
        to[i].x = span->x;
        to[i].len = span->len;
        to[i].covers = uint32_t(mCovers.size());
        mCovers.insert(mCovers.end(), span->covers, span->covers + (span->len < 0 ? 1 : span->len));
      }
    }
    mGroups.back().end = mSpans.size();
  }
  // An aliased span is a run at full cover.
  void render(const agg::scanline_bin& scanline) {
    const int y = scanline.y();
    unsigned spans = scanline.num_spans();
    for (auto span = scanline.begin();; ++span) {
      const int len = span->len < 0 ? -span->len : span->len;
      mSpans.push_back({y, span->x, -len, kFullCover});
      if (--spans == 0) break;
    }
    mGroups.back().end = mSpans.size();
  }

  // Rows y1 to y2 - 1 of the group, each one run of pixels x1 to x2 - 1 at the cover: what
  // the rasteriser gives for a rectangle on whole pixels (nothing at cover 0).
  void AddRuns(int x1, int y1, int x2, int y2, agg::int8u cover) {
    if (x1 >= x2 || y1 >= y2 || cover == 0) return;
    uint32_t at = kFullCover;
    if (cover != agg::cover_full) {
      at = uint32_t(mCovers.size());
      mCovers.push_back(cover);
    }
    for (int y = y1; y < y2; ++y) mSpans.push_back({y, x1, x1 - x2, at});
    mGroups.back().end = mSpans.size();
  }

  bool Empty() const { return mSpans.empty(); }
  bool Full() const { return mSpans.size() > kMaxSpans || mCovers.size() > kMaxCovers; }
  void Clear() {
    mSpans.clear();
    mCovers.assign(1, agg::cover_full);
    mGroups.clear();
  }
  // The groups that hold spans.
  size_t FilledGroups() const {
    return size_t(std::count_if(mGroups.begin(), mGroups.end(), [](const rGroup& g) { return g.end > g.first; }));
  }
  const agg::int8u* Covers(const rSpan& span) const { return mCovers.data() + span.covers; }
  // Every span, group after group.
  template <class Visit>
  void ForEachSpan(Visit&& visit) const {
    for (const rGroup& group : mGroups) {
      for (size_t i = group.first; i < group.end; ++i) visit(size_t(&group - mGroups.data()), mSpans[i]);
    }
  }
  // Row by row from the top: Seek(y) moves to row y (rows only ever further down, after
  // Rewind) and tells whether any group has spans there; ForEachInRow visits them, group
  // after group, as often as asked.
  void Rewind() {
    for (rGroup& group : mGroups) group.next = group.first;
  }
  bool Seek(int y) {
    bool any = false;
    for (rGroup& group : mGroups) {
      size_t i = group.next;
      while (i < group.end && mSpans[i].y < y) ++i;
      group.next = i;
      any = any || (i < group.end && mSpans[i].y == y);
    }
    return any;
  }
  // The one span of row y (see Seek) when no group has another there, and its group;
  // null when the row has none or more.
  const rSpan* SoleInRow(int y, size_t& group) const {
    const rSpan* sole = nullptr;
    for (size_t g = 0; g < mGroups.size(); ++g) {
      const size_t i = mGroups[g].next;
      if (i >= mGroups[g].end || mSpans[i].y != y) continue;
      if (sole || (i + 1 < mGroups[g].end && mSpans[i + 1].y == y)) return nullptr;
      sole = &mSpans[i];
      group = g;
    }
    return sole;
  }
  template <class Visit>
  void ForEachInRow(int y, Visit&& visit) const {
    for (const rGroup& group : mGroups) {
      for (size_t i = group.next; i < group.end && mSpans[i].y == y; ++i) {
        visit(size_t(&group - mGroups.data()), mSpans[i]);
      }
    }
  }
  // The rows of one group from the top: visit(y, spans, count) for each.
  template <class Visit>
  void ForEachRowOf(size_t group, Visit&& visit) const {
    const rGroup& g = mGroups[group];
    for (size_t i = g.first; i < g.end;) {
      size_t end = i + 1;
      while (end < g.end && mSpans[end].y == mSpans[i].y) ++end;
      visit(mSpans[i].y, &mSpans[i], end - i);
      i = end;
    }
  }
  size_t Groups() const { return mGroups.size(); }

private:
  struct rGroup {
    size_t first, end, next;
  };
  static constexpr uint32_t kFullCover = 0;  // mCovers[0] holds cover_full

  std::vector<rSpan> mSpans;
  std::vector<agg::int8u> mCovers{agg::cover_full};
  std::vector<rGroup> mGroups;
};

// Solid-colour scanlines drawn while a clip is on, kept instead of blended into the clip
// layer: the clip's end replays them a row at a time, straight onto the surface where the
// clip is full and into a copy of the pixels where it is partial, so the layer is neither
// filled with the surface nor read back. Each fill is a group with its colour, and a replay
// makes the renderer base the calls AGG's solid renderers make (a run through blend_hline,
// covers through blend_solid_hspan; an aliased span is a run at full cover), so the pixels
// come out the same.
class rSolidSpans : public rKeptScanlines {
public:
  // A fill in the colour; its scanlines follow through render.
  void Begin(const agg::rgba8& color) {
    BeginGroup();
    mColors.push_back(color);
  }
  void Clear() {
    rKeptScanlines::Clear();
    mColors.clear();
  }

  // Every span onto the base, fill after fill.
  template <class Base>
  void ReplayAll(Base& base) const {
    ForEachSpan([&](size_t fill, const rSpan& span) { Blend(base, mColors[fill], span); });
  }
  // The spans of row y (see Seek) onto the base, fill after fill, the base's clip box
  // choosing the pixels.
  template <class Base>
  void ReplayRow(Base& base, int y) const {
    ForEachInRow(y, [&](size_t fill, const rSpan& span) { Blend(base, mColors[fill], span); });
  }
  // Row y's only span (see SoleInRow) when it is an opaque run at full cover, which sets
  // each pixel it covers to the colour whatever the pixel held; null otherwise.
  const rSpan* SoleOpaqueRun(int y, agg::rgba8& color) const {
    size_t fill = 0;
    const rSpan* span = SoleInRow(y, fill);
    if (!span || span->len >= 0 || *Covers(*span) != agg::cover_full || mColors[fill].a != agg::cover_full) {
      return nullptr;
    }
    color = mColors[fill];
    return span;
  }

private:
  template <class Base>
  void Blend(Base& base, const agg::rgba8& color, const rSpan& span) const {
    const agg::int8u* covers = Covers(span);
    if (span.len > 0) {
      base.blend_solid_hspan(span.x, span.y, unsigned(span.len), color, covers);
    } else {
      base.blend_hline(span.x, span.y, unsigned(span.x - span.len - 1), color, *covers);
    }
  }

  std::vector<agg::rgba8> mColors;
};

// A rectangle through (x1, y1), (x2, y1), (x2, y2), (x1, y2), closed.
class rRectOutline {
public:
  void Init(double x1, double y1, double x2, double y2) {
    mX[0] = x1, mY[0] = y1, mX[1] = x2, mY[1] = y1, mX[2] = x2, mY[2] = y2, mX[3] = x1, mY[3] = y2;
  }
  void rewind(unsigned) { mIndex = 0; }
  unsigned vertex(double* x, double* y) {
    if (mIndex < 4) {
      *x = mX[mIndex];
      *y = mY[mIndex];
      return mIndex++ == 0 ? PATH_CMD_MOVE_TO : PATH_CMD_LINE_TO;
    }
    *x = *y = 0;
    if (mIndex++ == 4) return PATH_CMD_END_POLY | PATH_FLAG_CLOSE;
    return PATH_CMD_STOP;
  }

private:
  double mX[4] = {}, mY[4] = {};
  int mIndex = 0;
};

// Whether a device coordinate lies on a whole pixel, far inside what the rasteriser's
// sub-pixel integers and AGG's 16-bit span fields hold.
inline bool on_whole_pixel(double v) {
  constexpr double cnMaxCoordinate = 16384;
  return std::fabs(v) <= cnMaxCoordinate && v == std::floor(v);
}

// The rectangle a source outlines when it is one sub-path of four corners with its sides
// along the axes (a fifth vertex back on the first, and the close, may follow), all
// coordinates finite (with whole_pixels, on_whole_pixel, the reading stopping at the first
// that is not), as x1 <= x2, y1 <= y2; false for any other outline.
inline bool axis_rectangle(rVertexSource& source, unsigned path_id, double& x1, double& y1, double& x2, double& y2,
                           bool whole_pixels = false) {
  double x[5] = {}, y[5] = {};
  int n = 0;
  bool ended = false;
  source.rewind(path_id);
  for (;;) {
    double vx = 0, vy = 0;
    const unsigned command = source.vertex(&vx, &vy);
    if (agg::is_stop(command)) break;
    if (ended) return false;
    if (agg::is_end_poly(command)) {
      ended = true;
      continue;
    }
    if (agg::is_move_to(command) ? n != 0 : !agg::is_line_to(command) || n == 0 || n == 5) return false;
    if (!std::isfinite(vx) || !std::isfinite(vy)) return false;
    if (whole_pixels && !(on_whole_pixel(vx) && on_whole_pixel(vy))) return false;
    x[n] = vx;
    y[n] = vy;
    ++n;
  }
  if (n < 4 || (n == 5 && (x[4] != x[0] || y[4] != y[0]))) return false;
  const bool across_first = y[0] == y[1] && x[1] == x[2] && y[2] == y[3] && x[3] == x[0];
  const bool down_first = x[0] == x[1] && y[1] == y[2] && x[2] == x[3] && y[3] == y[0];
  if (!across_first && !down_first) return false;
  x1 = std::min(x[0], x[2]), y1 = std::min(y[0], y[2]), x2 = std::max(x[0], x[2]), y2 = std::max(y[0], y[2]);
  return true;
}

// The rectangle a source outlines when it is an axis_rectangle on whole device pixels. The
// rasteriser covers such a rectangle's pixels fully and nothing else, whatever its
// orientation and fill rule.
inline bool whole_pixel_rectangle(rVertexSource& source, unsigned path_id, rRectI& rect) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!axis_rectangle(source, path_id, x1, y1, x2, y2, true)) return false;
  rect_int_init(rect, int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2));
  return true;
}

// What of the stroker besides its input decides an outline: its pen, and the input path's id
// where a key needs it (0 otherwise). Keys holding it are compared by their bytes: it has no
// padding.
struct rStrokePen {
  double width, miterLimit, innerMiterLimit, scale, shorten;
  int32_t join, cap, innerJoin;
  uint32_t pathId;

  template <class Stroke>
  static rStrokePen Of(const Stroke& stroke, uint32_t path_id = 0) {
    return {stroke.width(),
            stroke.miter_limit(),
            stroke.inner_miter_limit(),
            stroke.approximation_scale(),
            stroke.shorten(),
            int32_t(stroke.line_join()),
            int32_t(stroke.line_cap()),
            int32_t(stroke.inner_join()),
            path_id};
  }
  // The pen with its approximation scale made 0 where the stroker does not read it. It reads
  // it only to flatten arcs (round caps, round joins and inner joins, mitres past their limit
  // rounded) and to tell a round or bevel join from none where the turn would not show; any
  // other pen makes the same outline at every scale, so a view zoomed anew finds it.
  rStrokePen Unscaled() const {
    rStrokePen pen = *this;
    const bool mitred = join == agg::miter_join || join == agg::miter_join_revert;
    if (mitred && cap != agg::round_cap && innerJoin != agg::inner_round) pen.scale = 0;
    return pen;
  }
};
static_assert(sizeof(rStrokePen) == 5 * sizeof(double) + 4 * sizeof(int32_t), "no padding");

// Borders' outlines read as boxes of pixels (or found not to be), kept with what the stroker
// read to make them: its path, its pen and the mapping after it. A frame that draws the same
// border again takes the answer without running the stroker. Keys are compared byte for
// byte, so that only the very same input finds an answer.
struct rKeptBorders {
  static constexpr int cnVertices = 12;  // a rectangle's path has six, two have ten
  static constexpr int cnBoxes = 8;      // a border's outlines make four
  static constexpr int cnKept = 32;
  struct rKey {
    double vertices[3 * cnVertices];  // command, x, y; zero past the path's end
    rStrokePen pen;
    rAffineMatrix shape, world;
    int32_t count, transforms, evenOdd;
  };
  struct rAnswer {
    rKey key;
    bool boxes;  // false: not boxes, left to the rasteriser
    int32_t count;
    int32_t box[cnBoxes][4];
    rRectD bounds;
  };

  const rAnswer* Find(const rKey& key) const {
    for (int i = 0; i < used; ++i) {
      if (std::memcmp(&kept[i].key, &key, sizeof key) == 0) return &kept[i];
    }
    return nullptr;
  }
  // The slot for a new answer: the oldest once every one is taken.
  rAnswer& Next() {
    rAnswer& answer = kept[next];
    next = (next + 1) % cnKept;
    used = std::max(used, next == 0 ? cnKept : next);
    return answer;
  }

  rAnswer kept[cnKept];
  int used = 0, next = 0;
};

struct rRendererPipeline {
  explicit rRendererPipeline(const rGraphicsState& state);
  rRendererPipeline(const rRendererPipeline&) = delete;
  rRendererPipeline& operator=(const rRendererPipeline&) = delete;

  using tRasterizer = cRegionRasterizer;
  using tBase = agg::renderer_base<cPixelAccess>;
  using tCurves = tCurveConverter<rVertexSource>;
  using tStroke = agg::conv_stroke<tCurves, agg::vcgen_markers_term>;
  using tDash = agg::conv_dash<tCurves, agg::vcgen_markers_term>;
  using tDashStroke = agg::conv_stroke<tDash>;
  using tMarkers = agg::conv_marker<agg::vcgen_markers_term, rMarkerShapes>;

  // The main and the second drawing rasteriser (both take gamma and fill rule) and the
  // clip mask's, which draws without gamma or master alpha.
  tRasterizer rasterizer;
  tRasterizer rasterizer2;
  tRasterizer clipRasterizer;
  // Coverage per pixel (span painters), packed into runs (solid colours: a run of equal
  // coverage is filled at once, with the same pixels), and binary (aliased).
  agg::scanline_u8 scanline;
  cPackedScanline scanlinePacked;
  agg::scanline_bin scanlineBin;
  // A stroke of upright boxes apart (a dashed line along an axis), swept without cells.
  cUprightBoxes uprightBoxes;

  // Renderer bases over the surface (plain or compositing, and pre-multiplied) and over
  // the clip layer; the solid renderers are pointed at one of them for each paint.
  tBase base;
  tBase basePre;
  tBase layerBase;
  tBase layerBasePre;
  bool baseBound = false;   // base has the surface's accessor
  bool layerBound = false;  // layerBase has the layer's
  tSolidRowRenderer<tBase> solid;
  agg::renderer_scanline_bin_solid<tBase> solidBin;

  // Where the painter of the moment draws (cRendererSurface::BeginPaint): base,
  // layerBase or effectBase, the effect layer's.
  tBase* target = nullptr;
  tBase effectBase;
  // Moves a source onto the effect layer (by minus its corner) while one is open.
  rAffineMatrix effectShift{1, 0, 0, 1, 0, 0};
  rAffineTransformer effectTransformer{&effectShift};
  tTransformLink<rAffineTransformer> effectLink;
  // Moves a source onto a hit test's mask.
  rAffineMatrix hitShift{1, 0, 0, 1, 0, 0};
  rAffineTransformer hitTransformer{&hitShift};
  tTransformLink<rAffineTransformer> hitLink;

  // The clip mask.
  rMaskRenderer mask;
  // The clip entries' scanlines, kept until the mask's bytes are needed (while one pass
  // made them, the clip's end composes kept fills through them without the mask).
  rKeptScanlines clipSpans;
  // Solid fills made while clipping, kept for the clip's end, and the row that holds the
  // copies of pixels under the clip's partial covers there.
  rSolidSpans recorded;
  std::vector<uint8_t> recordRow;

  // The vertex chain.
  agg::path_storage none;  // the input while there is no current path
  // The vertex marks' shape flattened once for a path, and the outline of one mark; both
  // emptied for reuse, keeping their room.
  struct rMarkVertex {
    unsigned command;
    double x, y;
  };
  std::vector<rMarkVertex> markShape;
  agg::path_storage markOutline;
  // A stroke's line ends as the marker source gave them, when they are painted one part
  // after the other (cRendererSurface::PaintLineEndsApart); emptied for reuse.
  std::vector<rMarkVertex> lineEnds;
  // A source's vertices as the walk for its box gave them, painted from without walking it
  // again (cRendererSurface::WalkSourcesOnce); emptied for reuse.
  std::vector<rMarkVertex> walked;
  rKeptBorders keptBorders;

  // The stroker's outlines of the paths stroked last, given again for the same input under
  // the same pen without running the stroker: a canvas strokes its objects' borders anew for
  // every picture, mostly unchanged, and a rounded box's border makes a join at every step
  // of its arcs. An outline is the stroker's for its input vertices and its pen (width, caps,
  // joins, miter limits, shortening, and the approximation scale where the pen reads it:
  // rStrokePen::Unscaled) alone, so a view zoomed anew finds the outlines of mitred pens with
  // plain caps. Input with curves (which the converter before the stroker flattens), not
  // starting with a move, or long goes to the stroker always. Inputs are compared by their
  // bits, so only the very same path finds its outline; a vertex given again is the
  // stroker's to the bit, and where the stroker leaves the caller's x and y as they were (a
  // close), so does this. The line ends' collector, which the stroker feeds as it reads its
  // input, is fed the same calls at the same walk's first vertex: after a whole walk it
  // holds the same either way.
  class rKeptStrokes final : public rVertexSource {
  public:
    static constexpr size_t cnKept = 64;  // about the strokes of a composer's picture
    static constexpr size_t cnMostInput = 256, cnMostOutput = 1024;

    rKeptStrokes(tStroke& stroke, tCurves& curves) : mStroke(stroke), mCurves(curves) {}
    // Off, every walk runs the stroker and nothing is kept (tests compare the two); on by
    // default.
    void Keep(bool on);
    void rewind(unsigned path_id) override;
    unsigned vertex(double* x, double* y) override;

  private:
    struct rKept {
      rStrokePen pen;  // with the input's path id
      uint64_t hash;
      uint64_t used = 0;  // the walk that last took or made it
      std::vector<rMarkVertex> input, output;
    };
    enum class eWalk { through, given, keeping };
    // The stroker's input into mInput, with its hash; false when it is not to be kept.
    bool ReadInput(unsigned path_id);
    void FeedLineEnds(const std::vector<rMarkVertex>& input);
    void Commit();

    tStroke& mStroke;
    tCurves& mCurves;
    rKept mKept[cnKept];
    size_t mUsed = 0;
    uint64_t mWalks = 0;
    std::vector<rMarkVertex> mInput, mOutput;
    rStrokePen mPen{};
    uint64_t mHash = 0;
    const rKept* mGiven = nullptr;
    size_t mAt = 0;
    eWalk mWalk = eWalk::through;
    bool mFed = false;
    bool mOn = true;
  };

  tCurveConverter<agg::path_storage> clipCurves{none};  // the clip entries' paths
  tVertexSource<agg::path_storage> input{none};
  rPixelSnap snap;
  tTransformLink<rPixelSnap> snapped;
  tCurves curves{input};
  tStroke stroke{curves};
  tDash dash{curves};
  tDashStroke dashStroke{dash};
  rMarkerShapes shapes;
  tMarkers markers{stroke.markers(), shapes};
  tMarkers dashMarkers{dash.markers(), shapes};
  tVertexSource<tCurves> curvesSource{curves};
  rKeptStrokes strokeSource{stroke, curves};
  tVertexSource<tDashStroke> dashStrokeSource{dashStroke};
  tVertexSource<tMarkers> markersSource{markers};
  tVertexSource<tMarkers> dashMarkersSource{dashMarkers};
  tCurves markerCurves{markersSource};
  tVertexSource<tCurves> markerCurvesSource{markerCurves};
  // Per final source: the shape's move, the world matrix and the guard.
  rAffineTransformer shapeTransformer{};
  rAffineTransformer worldTransformer{};
  rRasterGuard guard;
  tTransformLink<rAffineTransformer> shapeLinks[3];
  tTransformLink<rAffineTransformer> worldLinks[3];
  rGuardLink guardLinks[3];
  rVertexSource* outputs[3] = {};

  // What each drawing rasteriser's gamma table was made from, so unchanged settings are
  // not computed again.
  struct rGammaKey {
    bool valid = false;
    bool antiAlias = true;
    double gamma = 1.0;
    uint8_t alpha = 255;
    bool operator==(const rGammaKey&) const = default;
  };
  rGammaKey gammaKeys[2];
  // The last table made from a power or an alpha (each a loop of pow), kept for settings
  // that come back: a translucent drawing sets its alpha and the full one again each time.
  struct rKeptGamma {
    rGammaKey key;
    int table[tRasterizer::aa_scale] = {};
  };
  rKeptGamma keptGamma;

  // What decides the rows a sweep of given vertices gives: drawing rasteriser 0's clip box,
  // fill rule and gamma.
  struct rSweepKey {
    double clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
    bool clipping = false;
    bool evenOdd = false;
    rGammaKey gamma;
    bool operator==(const rSweepKey& o) const {
      return clipX1 == o.clipX1 && clipY1 == o.clipY1 && clipX2 == o.clipX2 && clipY2 == o.clipY2 &&
             clipping == o.clipping && evenOdd == o.evenOdd && gamma.valid && o.gamma.valid &&
             gamma.antiAlias == o.gamma.antiAlias && gamma.gamma == o.gamma.gamma && gamma.alpha == o.gamma.alpha;
    }
  };
  // Sweeps of solid paints kept while a cRendererSurface::cSweepsKept stands, each with its
  // key and the vertices the rasteriser was given; its rows are a group of rows.
  class rKeptSweeps {
  public:
    // A shape keeps its fill's and its border's; a few more cover an outline pass between.
    static constexpr size_t kMost = 8;

    // The kept sweep of these vertices under the key, or -1.
    int Find(const std::vector<rMarkVertex>& vertices, const rSweepKey& key) const {
      for (size_t i = 0; i < mSweeps.size(); ++i) {
        const rSweep& sweep = mSweeps[i];
        if (sweep.count != vertices.size() || !(sweep.key == key)) continue;
        const rMarkVertex* kept = mVertices.data() + sweep.first;
        size_t v = 0;
        // By their bits: a rasteriser given -0 and 0, or two NaNs, is not asked to agree.
        while (v < sweep.count && kept[v].command == vertices[v].command &&
               std::memcmp(&kept[v].x, &vertices[v].x, 2 * sizeof(double)) == 0) {
          ++v;
        }
        if (v == sweep.count) return int(i);
      }
      return -1;
    }
    // Starts keeping the sweep of these vertices (its scan lines go to rows); false when
    // as many as kept may be are.
    bool Begin(const std::vector<rMarkVertex>& vertices, const rSweepKey& key) {
      if (mSweeps.size() >= kMost) return false;
      mSweeps.push_back({mVertices.size(), vertices.size(), key});
      mVertices.insert(mVertices.end(), vertices.begin(), vertices.end());
      rows.BeginGroup();
      return true;
    }
    // After a kept sweep: all is forgotten when its rows went past the keeper's bound.
    void End() {
      if (rows.Full()) Clear();
    }
    // The kept sweep's rows through a solid row renderer, as the packed scan lines gave them.
    template <class Renderer>
    void Replay(int index, Renderer& renderer) {
      rows.ForEachRowOf(size_t(index), [&](int y, const rKeptScanlines::rSpan* spans, size_t count) {
        mRow.resize(count);
        for (size_t i = 0; i < count; ++i) {
          mRow[i].x = agg::int16(spans[i].x);
          mRow[i].len = agg::int16(spans[i].len);
          mRow[i].covers = rows.Covers(spans[i]);
        }
        renderer.render_row(y, mRow.data(), unsigned(count));
      });
    }
    void Clear() {
      mSweeps.clear();
      mVertices.clear();
      rows.Clear();
    }

    rKeptScanlines rows;

  private:
    struct rSweep {
      size_t first, count;
      rSweepKey key;
    };
    std::vector<rSweep> mSweeps;
    std::vector<rMarkVertex> mVertices;
    std::vector<agg::scanline_p8::span> mRow;
  };
  rKeptSweeps keptSweeps;

  // Drawing rasteriser 0's gamma as a table of the 256 covers, for painters that blend
  // coverage of their own (text from glyph masks); plain is set when it changes nothing.
  // Made when first asked for after the gamma changed, not for every drawing.
  const uint8_t* CoverGamma(bool& plain) {
    if (!coverGammaValid) {
      coverGammaPlain = true;
      for (unsigned cover = 0; cover < 256; ++cover) {
        coverGamma[cover] = uint8_t(rasterizer.apply_gamma(cover));
        coverGammaPlain = coverGammaPlain && coverGamma[cover] == cover;
      }
      coverGammaValid = true;
    }
    plain = coverGammaPlain;
    return coverGamma;
  }
  uint8_t coverGamma[256] = {};
  bool coverGammaPlain = true;
  bool coverGammaValid = false;

  // The pen the strokers and the dasher were last given (a pen with dashes is always given
  // again), and the clip box of the drawing rasterisers.
  struct rPenKey {
    bool valid = false;
    double width = 0;
    int32_t cap = 0;
    int32_t join = 0;
    double miterLimit = 0;
    int32_t dashes = 0;
    double dashStart = 0;
  };
  rPenKey penKey;
  // What the clip boxes of the drawing rasterisers and of the mask's rasteriser were set
  // to by the context. A painter that gives a rasteriser a box of its own clears the
  // valid flag (SetClipBox), so that RestoreClipBox gives the box back.
  rRectI drawBox{};
  bool drawBoxValid = false;
  rRectI clipBox{};
  bool clipBoxValid = false;
  void SetClipBox(tRasterizer& target, int x1, int y1, int x2, int y2) {
    target.clip_box(x1, y1, x2, y2);
    if (&target == &clipRasterizer) {
      clipBoxValid = false;
    } else {
      drawBoxValid = false;
    }
  }

  // The chain a list without entries was last built for (valid false: build it again).
  struct rChainKey {
    bool valid = false;
    bool world = false;
    bool snap = false;
    bool dashed = false;
    bool transforms = false;
    bool operator==(const rChainKey&) const = default;
  };
  rChainKey chainKey;

  // Gives drawing rasteriser 0 or 1 the gamma of the settings, unless it has it.
  void ApplyGamma(int index, bool anti_alias, double gamma, uint8_t alpha) {
    const rGammaKey& key = gammaKeys[index];
    if (key.valid && key.antiAlias == anti_alias && key.alpha == alpha && key.gamma == gamma) return;
    MakeGamma(index, anti_alias, gamma, alpha);
  }
  void MakeGamma(int index, bool anti_alias, double gamma, uint8_t alpha);
};
