// The shape pipeline of the drawing context: RenderShape decides what of the current path
// is painted and in which order (effect layer, recording, culling, shadow, fill, stroke,
// line-end markers, vertex marks, hit test); the solid painter, the hit recorder, the
// effect layer and the vertex marks live here too.
#include <agg_pixfmt_gray.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_coverage_pixels.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/geometry/zef_transformations.h"
#include "framework/render/paint/zef_paint_agg.h"

namespace {

// The device pixels a recording of the source's box covers, as RecordBox wants them: never
// empty (a line along a pixel edge still covers one).
void hit_pixels(const rRectD& box, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  x1 = trunc_to_int(std::floor(box.x1));
  y1 = trunc_to_int(std::floor(box.y1));
  x2 = int32_t(std::max<int64_t>(trunc_to_int(std::ceil(box.x2)), std::min<int64_t>(int64_t(x1) + 1, INT32_MAX)));
  y2 = int32_t(std::max<int64_t>(trunc_to_int(std::ceil(box.y2)), std::min<int64_t>(int64_t(y1) + 1, INT32_MAX)));
}

// A run of a kept vertex list as a source.
class rVertexRun final : public rVertexSource {
public:
  rVertexRun(const std::vector<rRendererPipeline::rMarkVertex>& vertices, size_t first, size_t end)
      : mVertices(vertices), mFirst(first), mEnd(end) {}
  void rewind(unsigned) override { mNext = mFirst; }
  unsigned vertex(double* x, double* y) override {
    if (mNext >= mEnd) return agg::path_cmd_stop;
    const rRendererPipeline::rMarkVertex& v = mVertices[mNext++];
    *x = v.x;
    *y = v.y;
    return v.command;
  }

private:
  const std::vector<rRendererPipeline::rMarkVertex>& mVertices;
  size_t mFirst, mEnd;
  size_t mNext = 0;
};

// A source's vertices into kept; false, with kept left short, when there are more than most.
bool keep_vertices(rVertexSource& source, std::vector<rRendererPipeline::rMarkVertex>& kept, size_t most) {
  kept.clear();
  source.rewind(0);
  for (;;) {
    double x = 0, y = 0;
    const unsigned command = source.vertex(&x, &y);
    if (agg::is_stop(command)) return true;
    if (kept.size() == most) return false;
    kept.push_back({command, x, y});
  }
}

// A source with more vertices than this is walked again for its paint rather than kept
// (24 bytes a vertex, room the pipeline holds on to).
constexpr size_t cnWalkMaxVertices = 1 << 14;

// How far a marker shape's points (its curves' control points too) lie from its origin at
// most: the shape, turned and flattened, keeps within that of where it is placed. Not finite
// when a point is not.
double marker_shape_reach(const cCustomPath& shape) {
  double reach = 0;
  for (int32_t i = 1; i <= shape.Count(); ++i) {
    const rCustomPathItem& item = *shape.At(i);
    const int points = item.command == CUSTOM_CURVE4 ? 3 : item.command == CUSTOM_CURVE3 ? 2 : 1;
    const double xs[3] = {item.p1x, item.p2x, item.p3x}, ys[3] = {item.p1y, item.p2y, item.p3y};
    if (item.command == CUSTOM_CLOSE) continue;
    for (int k = 0; k < points; ++k) {
      const double r = std::hypot(xs[k], ys[k]);
      if (!std::isfinite(r)) return HUGE_VAL;
      reach = std::max(reach, r);
    }
  }
  return reach;
}

// A path as a source (the flattened vertex marks).
using tPathSource = tVertexSource<agg::path_storage>;

// At most this many dashes are made of one path: beyond it the line strokes solid (its
// dashes would be far below a pixel, or the path far longer than any surface).
constexpr double cnMaxDashes = 1 << 18;

// The margin of an effect layer around what is drawn, at most (device pixels), and the
// largest layer (pixels).
constexpr double cnEffectMaxMargin = 1024;
constexpr double cnEffectMaxPixels = double(1 << 26);

}  // namespace

// A source's device box as a step before its recording found it: known is false until then;
// then found tells whether the source had a box at all.
struct cRendererSurface::rKnownBox {
  rRectD box{};
  bool known = false;
  bool found = false;
};

// What one RenderShape call carries through its steps.
struct cRendererSurface::rShapeCall {
  uint8_t parts = 0;
  // How far the border reaches beyond the fill's box in device pixels, when the fill's
  // recording is to lay the hit mask out for it; 0 otherwise.
  double borderReach = 0;
  cHitTest* hit = nullptr;
  bool paint = false;
  bool shadow = false;
  const rPaintColor* color = nullptr;
  bool strokeIterated = false;
  bool shadowDrawn = false;
  // The device boxes the stroke's walk and the line ends' reservation found, handed to
  // their hit recordings so that these need not walk the same sources again.
  rKnownBox strokeBox, markerBox;
  // The line ends' vertices are in the pipeline's lineEnds, kept by the walk that found their
  // box, for the parts painted apart.
  bool endsKept = false;
};

// ---- targets ----

// A hit recording made ready before its source is painted: the source's device box, the
// mask's place, and whether the paint's sweep filled the mask.
struct cRendererSurface::rHitShare {
  rRectD box{};
  cHitTest* hit = nullptr;
  int32_t maskX = 0, maskY = 0, maskWidth = 0, maskHeight = 0;
  bool done = false;
};

// The pixels an outline of upright sides on whole pixels covers: boxes in bands from the
// top, each band's boxes side by side from the left over the same rows.
struct cRendererSurface::rPixelBoxes {
  // Outlines of more vertices are left to the rasteriser: a box's border has eight.
  static constexpr int cnMaxVertices = 16;
  // Far inside the rasteriser's sub-pixel integers; beyond, the rasteriser decides.
  static constexpr double cnMaxCoordinate = 1 << 20;
  // How far a vertex may lie off a whole pixel and still be taken as on it. The stroker's
  // miter corners of a box's border miss by a few units in the last place; the rasteriser
  // rounds them to whole pixels (1/256 of a pixel is its step), and the overlap measure,
  // which rounds the area it finds to 1/256 of a pixel, finds the same covers.
  static constexpr double cnNearWhole = 1e-7;

  struct rBox {
    int32_t x1, y1, x2, y2;
  };
  // An upright side from y1 to y2 (y1 < y2) at x: +1 downwards, -1 upwards.
  struct rSide {
    int32_t x, y1, y2, dir;
  };

  // A box's border is four; a path past this many is rasterised.
  static constexpr int cnMaxBoxes = 64;

  rBox boxes[cnMaxBoxes];
  int count = 0;
  // The box of every vertex of the source, as the hit test measures it.
  rRectD bounds{};

  // The one box, its vertices on whole pixels.
  void Box(const rRectI& rect) {
    boxes[0] = {rect.x1, rect.y1, rect.x2, rect.y2};
    count = 1;
    bounds = {.y1 = double(rect.y1), .x1 = double(rect.x1), .x2 = double(rect.x2), .y2 = double(rect.y2)};
  }

  // Reads the source as the rasteriser takes it (a move or the end closes what is open, a
  // close goes back to the start and the next line leaves from there) and finds the pixels
  // inside its sides under the fill rule. False for a source of more vertices, of a
  // slanted side, or of a vertex off whole pixels. bounds is the box of the vertices as
  // given, which the hit test's mask is laid out over.
  bool Find(rVertexSource& source, unsigned path_id, bool even_odd) {
    // Every line and every close of a line makes at most one side.
    rSide sides[2 * cnMaxVertices];
    int side_count = 0, vertices = 0;
    double start_x = 0, start_y = 0, x = 0, y = 0;
    bool drawn = false;  // a line since the last move or close: a move or the end closes it
    bool any = false;
    const auto side = [&](double to_x, double to_y) {
      if (to_x != x && to_y != y) return false;
      if (to_x == x && to_y != y) {
        sides[side_count++] = {int32_t(x), int32_t(std::min(y, to_y)), int32_t(std::max(y, to_y)), to_y > y ? 1 : -1};
      }
      x = to_x;
      y = to_y;
      return true;
    };
    source.rewind(path_id);
    for (;;) {
      double vx = 0, vy = 0;
      const unsigned command = source.vertex(&vx, &vy);
      if (agg::is_stop(command)) break;
      if (agg::is_end_poly(command)) {
        if (agg::is_close(command) && drawn && !side(start_x, start_y)) return false;
        if (agg::is_close(command)) drawn = false;
        continue;
      }
      if (!agg::is_move_to(command) && !agg::is_line_to(command)) return false;
      if (++vertices > cnMaxVertices) return false;
      const double px = std::nearbyint(vx), py = std::nearbyint(vy);
      if (!(std::fabs(px) <= cnMaxCoordinate) || !(std::fabs(py) <= cnMaxCoordinate) ||
          !(std::fabs(vx - px) <= cnNearWhole) || !(std::fabs(vy - py) <= cnNearWhole)) {
        return false;
      }
      bounds = any ? rRectD{.y1 = std::min(bounds.y1, vy), .x1 = std::min(bounds.x1, vx),
                            .x2 = std::max(bounds.x2, vx), .y2 = std::max(bounds.y2, vy)}
                   : rRectD{.y1 = vy, .x1 = vx, .x2 = vx, .y2 = vy};
      if (agg::is_move_to(command)) {
        if (drawn && !side(start_x, start_y)) return false;
        start_x = x = px;
        start_y = y = py;
        drawn = false;
      } else {
        // A line with nothing before it goes from wherever the rasteriser last was.
        if (!any || !side(px, py)) return false;
        drawn = true;
      }
      any = true;
    }
    if (drawn && !side(start_x, start_y)) return false;
    if (!any) return false;
    return Fill(sides, side_count, even_odd);
  }

  // Each band between the ends of sides, cut where the winding number changes between
  // inside and outside; false past cnMaxBoxes.
  bool Fill(rSide* sides, int side_count, bool even_odd) {
    count = 0;
    int32_t stops[4 * cnMaxVertices];
    int stop_count = 0;
    for (int i = 0; i < side_count; ++i) {
      stops[stop_count++] = sides[i].y1;
      stops[stop_count++] = sides[i].y2;
    }
    std::sort(stops, stops + stop_count);
    stop_count = int(std::unique(stops, stops + stop_count) - stops);
    std::sort(sides, sides + side_count, [](const rSide& a, const rSide& b) { return a.x < b.x; });
    for (int band = 0; band + 1 < stop_count; ++band) {
      const int32_t y1 = stops[band], y2 = stops[band + 1];
      int winding = 0;
      bool inside = false;
      int32_t from = 0;
      for (int i = 0; i < side_count;) {
        const int32_t at = sides[i].x;
        // Every side at this x at once: sides on one line cancel or add before the pixels
        // right of them are told.
        for (; i < side_count && sides[i].x == at; ++i) {
          if (sides[i].y1 <= y1 && sides[i].y2 >= y2) winding += sides[i].dir;
        }
        const bool now = even_odd ? (winding & 1) != 0 : winding != 0;
        if (now == inside) continue;
        if (now) {
          from = at;
        } else {
          if (count == cnMaxBoxes) return false;
          boxes[count++] = {from, y1, at, y2};
        }
        inside = now;
      }
    }
    return true;
  }

  // The boxes cut to the clip, band after band from the top: to(y1, y2, boxes, count) with
  // each band's rows and its boxes that keep a pixel, from the left.
  template <class To>
  void Bands(const rRectI& clip, To&& to) const {
    rBox cut[cnMaxBoxes];
    for (int first = 0, end = 0; first < count; first = end) {
      end = first + 1;
      while (end < count && boxes[end].y1 == boxes[first].y1) ++end;
      const int32_t y1 = std::max(boxes[first].y1, clip.y1), y2 = std::min(boxes[first].y2, clip.y2);
      if (y1 >= y2) continue;
      int kept = 0;
      for (int i = first; i < end; ++i) {
        const int32_t x1 = std::max(boxes[i].x1, clip.x1), x2 = std::min(boxes[i].x2, clip.x2);
        if (x1 < x2) cut[kept++] = {x1, y1, x2, y2};
      }
      if (kept > 0) to(y1, y2, static_cast<const rBox*>(cut), kept);
    }
  }

  // The same as rows from the top with each row's pixels from the left: to(x1, y1, x2, y2)
  // for a band's only box, or for each box on each row.
  template <class To>
  void Rows(const rRectI& clip, To&& to) const {
    Bands(clip, [&](int32_t y1, int32_t y2, const rBox* band, int kept) {
      if (kept == 1) {
        to(band[0].x1, y1, band[0].x2, y2);
        return;
      }
      for (int32_t y = y1; y < y2; ++y) {
        for (int i = 0; i < kept; ++i) to(band[i].x1, y, band[i].x2, y + 1);
      }
    });
  }
};

namespace {

// Puts the rows of the recording's own sweep, as the paint's sweep gives them, into a hit
// test's grey mask, as renderer_scanline_aa_solid does.
// A row comes whole to the mask's format, which places its columns once.
struct rMaskRows final : cRegionRasterizer::cMovedRows {
  agg::renderer_base<rCoverageFormat>& mask;
  agg::gray8 grey;

  rMaskRows(agg::renderer_base<rCoverageFormat>& to, agg::gray8 colour) : mask(to), grey(colour) {}
  void Span(int x, int y, int len, const agg::int8u* covers) override {
    if (len > 0) {
      mask.blend_solid_hspan(x, y, unsigned(len), grey, covers);
    } else {
      mask.blend_hline(x, y, unsigned(x - len - 1), grey, *covers);
    }
  }
  void Spans(int y, int dx, const agg::scanline_p8::span* spans, unsigned count) override { Row(y, dx, spans, count); }
  // The same row's spans on rows y to y + rows - 1.
  void Band(int y, unsigned rows, int dx, const agg::scanline_p8::span* spans, unsigned count) {
    if (mask.ren().blend_solid_rows(y, rows, dx, spans, count, grey)) return;
    for (unsigned k = 0; k < rows; ++k) Row(y + int(k), dx, spans, count);
  }
  void Spans(int y, int dx, const agg::scanline_u8::span* spans, unsigned count) override { Row(y, dx, spans, count); }
  // Inlined into both Spans, as blend_solid_row is into it: GCC kept it a call of its own a row.
  template <class RowSpan>
  [[gnu::always_inline]] void Row(int y, int dx, const RowSpan* spans, unsigned count) {
    if (!mask.ren().blend_solid_row(y, dx, spans, count, grey)) Each(y, dx, spans, count);
  }
};

// Whether the path has at most max vertices, moves and lines only (one move, first, with
// one_outline), every line upright or level.
bool sides_upright(const agg::path_storage& path, unsigned max, bool one_outline) {
  const unsigned total = path.total_vertices();
  if (total == 0 || total > max) return false;
  double last_x = 0, last_y = 0;
  for (unsigned i = 0; i < total; ++i) {
    double x = 0, y = 0;
    const unsigned command = path.vertex(i, &x, &y);
    if (one_outline && (i == 0) != agg::is_move_to(command)) return false;
    if (agg::is_line_to(command) && x != last_x && y != last_y) return false;
    if (agg::is_vertex(command) && !agg::is_move_to(command) && !agg::is_line_to(command)) return false;
    if (agg::is_vertex(command)) last_x = x, last_y = y;
  }
  return true;
}

// Whether every vertex of the path lies on one upright or level line.
bool on_one_line(const agg::path_storage& path) {
  double x0 = 0, y0 = 0;
  path.vertex(0, &x0, &y0);
  bool same_x = true, same_y = true;
  for (unsigned i = 1; i < path.total_vertices(); ++i) {
    double x = 0, y = 0;
    if (agg::is_vertex(path.vertex(i, &x, &y))) same_x = same_x && x == x0, same_y = same_y && y == y0;
  }
  return same_x || same_y;
}

// The key of a solid border's outlines: the stroker's input path (moves and lines only, read
// straight from the path), its pen, and the shape's and world's matrices after it. False
// where more than these make the outline: a dash, pixel snapping, the transformation list's
// entries, curves, a longer path.
bool border_key(const rRendererPipeline& p, const rGraphicsState& state, const rAffineMatrix& shape,
                const rAffineMatrix& world, bool even_odd, rKeptBorders::rKey& key) {
  if (state.lineStyle == LINE_DASHED || state.pixelSnapOn || state.transformations.Count() != 0) return false;
  const agg::path_storage& path = p.input.source();
  const unsigned total = path.total_vertices();
  if (total > unsigned(rKeptBorders::cnVertices)) return false;
  // Zeroed whole, padding included, as the keys are compared byte for byte.
  std::memset(&key, 0, sizeof key);
  for (unsigned i = 0; i < total; ++i) {
    double x = 0, y = 0;
    const unsigned command = path.vertex(i, &x, &y);
    if (!agg::is_move_to(command) && !agg::is_line_to(command) && !agg::is_end_poly(command)) return false;
    key.vertices[3 * i] = command;
    key.vertices[3 * i + 1] = x;
    key.vertices[3 * i + 2] = y;
  }
  key.pen = rStrokePen::Of(p.stroke);
  key.shape = shape;
  key.world = world;
  key.count = int32_t(total);
  key.transforms = state.pipelineTransforms;
  key.evenOdd = even_odd;
  return true;
}

// Sweeps upright boxes, a row that the rows after it repeat (a box crossed whole, down an
// upright line) handed with their count, to(scanline, rows), for a write of them at once.
template <class To>
void sweep_upright_bands(cUprightBoxes& boxes, cPackedScanline& scanline, To&& to) {
  if (!boxes.rewind_scanlines()) return;
  scanline.reset(boxes.min_x(), boxes.max_x());
  while (boxes.sweep_scanline(scanline)) {
    const int alike = boxes.RowsAlike();
    to(scanline, unsigned(1 + alike));
    boxes.SkipAlike(alike);
  }
}

// Whether the rasteriser's clip box and the hit mask's place cut the source's box alike on
// every side (each leaves it whole there, or both cut it at one line).
bool cuts_alike(const cRegionRasterizer& rasterizer, const rRectD& box, int32_t mask_x, int32_t mask_y,
                int32_t mask_width, int32_t mask_height) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!rasterizer.clip_box_given(x1, y1, x2, y2)) return false;
  const double mx1 = mask_x, my1 = mask_y;
  const double mx2 = mx1 + mask_width, my2 = my1 + mask_height;
  return std::max(box.x1, x1) == std::max(box.x1, mx1) && std::max(box.y1, y1) == std::max(box.y1, my1) &&
         std::min(box.x2, x2) == std::min(box.x2, mx2) && std::min(box.y2, y2) == std::min(box.y2, my2);
}

// Renders a sweep's rows and keeps them for a replay (cRendererSurface::cSweepsKept).
struct rKeepingRenderer {
  tSolidRowRenderer<rRendererPipeline::tBase>& solid;
  rKeptScanlines& kept;
  void prepare() {}
  void render(const cPackedScanline& scanline) {
    solid.render(scanline);
    kept.render(scanline);
  }
};

}  // namespace

cRendererSurface::cSweepsKept::cSweepsKept(cRendererSurface& rs) : mRs(rs) { ++mRs.mSweepScopes; }

cRendererSurface::cSweepsKept::~cSweepsKept() {
  if (--mRs.mSweepScopes == 0) mRs.mPipeline->keptSweeps.Clear();
}

bool cRendererSurface::BeginPaint(rVertexSource*& source, bool* record) {
  if (!mAttached) return false;
  rRendererPipeline& p = *mPipeline;
  if (mEffectBitmap) {
    p.effectShift = {1, 0, 0, 1, -mEffectX, -mEffectY};
    p.effectLink.Bind(&p.effectTransformer, source);
    source = &p.effectLink;
    p.target = &p.effectBase;
    return true;
  }
  if (mState.clipOn && mState.clipDirty) BuildClipLayer();
  const bool clipping = mState.clipOn != 0;
  if (clipping ? !p.layerBound : !p.baseBound) return false;
  p.target = clipping ? &p.layerBase : &p.base;
  if (clipping) {
    // Kept for the clip's end while the layer holds nothing yet and the fill blends by
    // alpha (a composition mode reads what lies below in the layer).
    if (record && !mLayerCopied && mState.compositionMode == COMPOSITION_ALPHA) {
      *record = true;
    } else {
      PrepareClipLayer();
    }
  }
  return true;
}

void cRendererSurface::EndPaint() {
  if (mState.clipOn && !mEffectBitmap) mLayerPending = true;
}

void cRendererSurface::PaintSolid(rVertexSource& source, bool is_fill, unsigned path_id, const rPaintColor& color,
                                  rHitShare* share, bool walked) {
  rVertexSource* from = &source;
  bool record = false;
  if (!BeginPaint(from, &record)) return;
  rRendererPipeline& p = *mPipeline;
  p.rasterizer.reset();
  const agg::rgba8 c(color.r, color.g, color.b, color.a);
  rRectI rect{};
  if (record && mState.antiAlias && p.drawBoxValid && whole_pixel_rectangle(*from, path_id, rect)) {
    // Kept as the rows the rasteriser would give, one run each at its full cover, without
    // its cells: a clip period's fill of the whole surface is mostly this.
    p.recorded.Begin(c);
    p.recorded.AddRuns(std::max(rect.x1, p.drawBox.x1), std::max(rect.y1, p.drawBox.y1),
                       std::min(rect.x2, p.drawBox.x2), std::min(rect.y2, p.drawBox.y2),
                       agg::int8u(p.rasterizer.apply_gamma(agg::cover_full)));
    EndPaint();
    if (p.recorded.Full()) PrepareClipLayer();
    return;
  }
  const bool own_rule = !is_fill && mState.PenFillRule() != mState.fillRule;
  rRendererPipeline::rKeptSweeps& sweeps = p.keptSweeps;
  rRendererPipeline::rSweepKey key;
  const bool keeping = walked && mSweepScopes > 0 && mKeepSweeps && !record && mState.antiAlias && !mEffectBitmap;
  if (keeping) {
    key.clipping = p.rasterizer.clip_box_given(key.clipX1, key.clipY1, key.clipX2, key.clipY2);
    key.evenOdd = own_rule ? mState.PenFillRule() == FILL_EVENODD : p.rasterizer.even_odd();
    key.gamma = p.gammaKeys[0];
    const int kept = sweeps.Find(p.walked, key);
    if (kept >= 0) {
      // No mask rows come with it: a recording beside this paint rasterises its own.
      p.solid.attach(*p.target);
      p.solid.color(c);
      sweeps.Replay(kept, p.solid);
      EndPaint();
      return;
    }
  }
  // The recording rasterises the source moved by the mask's place (whole pixels) under
  // the mask's clip box. Its cells are the paint's moved, exactly, where neither clip box
  // cuts the source and every coordinate is positive and moderate (their rounding to
  // subpixels then moves with them); the rasteriser measures the overlaps of each in its
  // own coordinates.
  constexpr double cnModerate = 1 << 20;
  const bool exact = share && share->maskX >= 0 && share->maskY >= 0 && share->box.x2 < cnModerate &&
                     share->box.y2 < cnModerate && share->box.x1 >= share->maskX &&
                     share->box.y1 >= share->maskY &&  // so >= 0
                     share->box.x2 <= double(share->maskX) + share->maskWidth &&
                     share->box.y2 <= double(share->maskY) + share->maskHeight &&
                     p.rasterizer.clip_holds(share->box.x1, share->box.y1, share->box.x2, share->box.y2);
  // The shared sweep's rows into the hit test's mask; sweep_to tells whether it gave them.
  const auto into_mask = [&](const auto& sweep_to) {
    rCoverageFormat pixels(share->hit->MaskPixels());
    agg::renderer_base<rCoverageFormat> mask(pixels);
    rMaskRows rows(mask, agg::gray8(mState.masterAlpha, 255));
    share->done = sweep_to(rows);
  };
  if (!record && !keeping && mState.antiAlias && UprightBoxes(is_fill) &&
      p.uprightBoxes.Read(*from, path_id, p.rasterizer,
                          own_rule ? mState.PenFillRule() == FILL_EVENODD : p.rasterizer.even_odd())) {
    p.solid.attach(*p.target);
    p.solid.color(c);
    const auto paint = [&](const cPackedScanline& row, unsigned rows) {
      p.solid.render_rows(row.y(), rows, row.begin(), row.num_spans());
    };
    if (exact) {  // UprightBoxes leaves out an effect layer's paint
      // The rows, moved by whole pixels, are the mask's too (as the rasteriser's share_moved).
      into_mask([&](rMaskRows& mask) {
        sweep_upright_bands(p.uprightBoxes, p.scanlinePacked, [&](const cPackedScanline& row, unsigned rows) {
          paint(row, rows);
          mask.Band(row.y() - share->maskY, rows, share->maskX, row.begin(), row.num_spans());
        });
        return true;
      });
    } else {
      sweep_upright_bands(p.uprightBoxes, p.scanlinePacked, paint);
    }
    EndPaint();
    return;
  }
  p.rasterizer.add_path(*from, path_id);
  if (own_rule) {
    p.rasterizer.filling_rule(mState.PenFillRule() == FILL_EVENODD ? agg::fill_even_odd : agg::fill_non_zero);
  }
  if (record) {
    p.recorded.Begin(c);
    if (mState.antiAlias) {
      agg::render_scanlines(p.rasterizer, p.scanlinePacked, p.recorded);
    } else {
      agg::render_scanlines(p.rasterizer, p.scanlineBin, p.recorded);
    }
  } else if (mState.antiAlias) {
    p.solid.attach(*p.target);
    p.solid.color(c);
    const bool keep = keeping && sweeps.Begin(p.walked, key);
    const auto sweep = [&] {
      if (keep) {
        rKeepingRenderer keeper{p.solid, sweeps.rows};
        agg::render_scanlines(p.rasterizer, p.scanlinePacked, keeper);
        sweeps.End();
      } else {
        agg::render_scanlines(p.rasterizer, p.scanlinePacked, p.solid);
      }
    };
    // A source that the window cuts at a high zoom: where the paint's clip box and the mask
    // cut its box alike, the recording's clipped edges are mostly the paint's moved, and the
    // rasteriser checks that they are before it gives the mask the paint's rows.
    const bool cut_alike = share && !exact && cuts_alike(p.rasterizer, share->box, share->maskX, share->maskY,
                                                                share->maskWidth, share->maskHeight);
    if (share && !mEffectBitmap && (exact || cut_alike)) {
      into_mask([&](rMaskRows& rows) {
        p.rasterizer.share_moved(share->maskX, share->maskY, share->maskWidth, share->maskHeight, &rows);
        if (!exact) {
          // The source as the recording would add it (RasterizeHit).
          p.hitShift = {1, 0, 0, 1, -double(share->maskX), -double(share->maskY)};
          p.hitLink.Bind(&p.hitTransformer, from);
          p.rasterizer.check_moved(p.hitLink, path_id);
        }
        sweep();
        const bool given = p.rasterizer.moved_shared();
        p.rasterizer.share_moved(0, 0, 0, 0, nullptr);
        return given;
      });
    } else {
      sweep();
    }
  } else {
    p.solidBin.attach(*p.target);
    p.solidBin.color(c);
    agg::render_scanlines(p.rasterizer, p.scanlineBin, p.solidBin);
  }
  if (own_rule) {
    p.rasterizer.filling_rule(mState.fillRule == FILL_EVENODD ? agg::fill_even_odd : agg::fill_non_zero);
  }
  EndPaint();
  if (record && p.recorded.Full()) PrepareClipLayer();
}

void cRendererSurface::RecordHit(rVertexSource& source, unsigned path_id, cHitTest* hit, bool is_fill) {
  rHitShare share;
  if (!BeginHit(source, path_id, hit, share)) return;
  RasterizeHit(source, path_id, hit, is_fill);
  EndHit(hit);
}

bool cRendererSurface::BeginHit(rVertexSource& source, unsigned path_id, cHitTest* hit, rHitShare& share,
                                const rKnownBox* known, double room) {
  if (!hit || !mAttached) return false;
  rRectD box{};
  if (known && known->known) {
    if (!known->found) return false;
    box = known->box;
  } else if (!paint_source_box(source, path_id, box)) {
    return false;
  }
  return BeginHitInBox(box, hit, share, room);
}

bool cRendererSurface::BeginHitInBox(const rRectD& box, cHitTest* hit, rHitShare& share, double room) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (room > 0) {
    hit_pixels(rRectD{box.y1 - room, box.x1 - room, box.x2 + room, box.y2 + room}, x1, y1, x2, y2);
    hit->ReserveBox(x1, y1, x2, y2, mDeviceClip);
  }
  hit_pixels(box, x1, y1, x2, y2);
  if (!hit->RecordBox(x1, y1, x2, y2, 0, mDeviceClip, mOriginX, mOriginY)) return false;
  rCoverageMask& mask = hit->MaskPixels();
  if (!mask.IsValid()) return false;
  share.box = box;
  share.hit = hit;
  share.maskX = mask.X1();
  share.maskY = mask.Y1();
  share.maskWidth = mask.Width();
  share.maskHeight = mask.Height();
  return true;
}

void cRendererSurface::RasterizeHit(rVertexSource& source, unsigned path_id, cHitTest* hit, bool is_fill) {
  rCoverageMask& mask = hit->MaskPixels();
  rRendererPipeline& p = *mPipeline;
  p.SetClipBox(p.rasterizer, 0, 0, mask.Width(), mask.Height());
  p.hitShift = {1, 0, 0, 1, -double(mask.X1()), -double(mask.Y1())};
  p.hitLink.Bind(&p.hitTransformer, &source);
  p.rasterizer.reset();
  p.rasterizer.add_path(p.hitLink, path_id);
  const bool own_rule = !is_fill && mState.PenFillRule() != mState.fillRule;
  if (own_rule) {
    p.rasterizer.filling_rule(mState.PenFillRule() == FILL_EVENODD ? agg::fill_even_odd : agg::fill_non_zero);
  }
  rCoverageFormat pixels(mask);
  agg::renderer_base<rCoverageFormat> base(pixels);
  const agg::gray8 grey(mState.masterAlpha, 255);
  if (mState.antiAlias) {
    agg::renderer_scanline_aa_solid<agg::renderer_base<rCoverageFormat>> solid(base);
    solid.color(grey);
    agg::render_scanlines(p.rasterizer, p.scanlinePacked, solid);
  } else {
    agg::renderer_scanline_bin_solid<agg::renderer_base<rCoverageFormat>> solid(base);
    solid.color(grey);
    agg::render_scanlines(p.rasterizer, p.scanlineBin, solid);
  }
  if (own_rule) {
    p.rasterizer.filling_rule(mState.fillRule == FILL_EVENODD ? agg::fill_even_odd : agg::fill_non_zero);
  }
  if (mEffectBitmap) {
    p.SetClipBox(p.rasterizer, 0, 0, mEffectBitmap->Width(), mEffectBitmap->Height());
  } else {
    RestoreClipBox();
  }
}

void cRendererSurface::EndHit(cHitTest* hit) {
  if (hit->ClipWithLayer() && mState.clipOn) {
    if (mState.clipDirty) BuildClipLayer();
    if (mMask && mState.clipOn) hit->ClipToLayer(ClipMask(), mBuiltWidth, mBuiltHeight, mCapacityWidth);
  }
}

// ---- effect layer ----

void cRendererSurface::DropEffect() {
  if (mEffectSurface) mEffectSurface->Unbind();
  if (mEffectBitmap) mEffectBitmap->Release();
  mEffectBitmap = nullptr;
  mPipeline->effectBase = rRendererPipeline::tBase();
}

void cRendererSurface::BeginEffect(rVertexSource* source, const rRectD* given) {
  DropEffect();
  if (!mAttached) return;
  rRectD box{};
  bool valid = false;
  if (given) {
    box = *given;
    valid = true;
  } else if (source) {
    valid = paint_source_box(*source, 0, box);
  } else {
    rRectD a{}, b{};
    const bool has_a = paint_source_box(StrokeSource(), 0, a);
    const bool has_b = mState.markersOn && paint_source_box(MarkerSource(), 0, b);
    if (has_a && has_b) {
      box = {std::min(a.y1, b.y1), std::min(a.x1, b.x1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
      box.x1 = std::min(a.x1, b.x1);
      box.y1 = std::min(a.y1, b.y1);
      box.x2 = std::max(a.x2, b.x2);
      box.y2 = std::max(a.y2, b.y2);
    } else if (has_a) {
      box = a;
    } else if (has_b) {
      box = b;
    }
    valid = has_a || has_b;
  }
  if (!valid) return;
  double margin = DeviceLength(mState.effectMargin);
  if (mState.lineStyle == LINE_PATTERN && mState.LinePatternOn()) margin = std::max(margin, mState.LinePatternHeight());
  if (!(margin >= 0)) margin = 0;
  // Only the part on the surface can be seen: a layer never reaches far beyond it, and a
  // layer too large to be had is drawn without the effect.
  margin = std::min(margin, cnEffectMaxMargin);
  const double limit_x = double(mVisible.x2) + margin + 1;
  const double limit_y = double(mVisible.y2) + margin + 1;
  const double x1 = std::floor(std::max(box.x1 - margin, -margin - 1));
  const double y1 = std::floor(std::max(box.y1 - margin, -margin - 1));
  const double x2 = std::min(box.x2 + margin, limit_x);
  const double y2 = std::min(box.y2 + margin, limit_y);
  const double width = std::ceil(x2 - x1);
  const double height = std::ceil(y2 - y1);
  if (!(width >= 1 && height >= 1) || width * height > cnEffectMaxPixels) return;
  cBitmap* bitmap = new cBitmap(int32_t(width), int32_t(height), bmf_32BGRA);
  if (!bitmap->Allocate(int32_t(width), int32_t(height))) {
    bitmap->Release();
    return;
  }
  if (!mEffectSurface) mEffectSurface = std::make_unique<cSurfaceBitmap>();
  if (!mEffectSurface->Bind(bitmap, true)) {
    bitmap->Release();
    return;
  }
  cPixelAccess* pixels = mEffectSurface->Accessor(ACCESSOR_PLAIN);
  if (!pixels) {
    mEffectSurface->Unbind();
    bitmap->Release();
    return;
  }
  mEffectBitmap = bitmap;
  mEffectX = x1;
  mEffectY = y1;
  rRendererPipeline& p = *mPipeline;
  p.effectBase.attach(*pixels);
  p.effectBase.clear(agg::rgba8(0, 0, 0, 0));
  p.SetClipBox(p.rasterizer, 0, 0, int32_t(width), int32_t(height));
  p.SetClipBox(p.rasterizer2, 0, 0, int32_t(width), int32_t(height));
}

void cRendererSurface::EndEffect() {
  if (!mEffectBitmap) return;
  rRendererPipeline& p = *mPipeline;
  bool keep = false;
  cBitmap* bitmap = mEffectBitmap;
  if (mState.effectCallback) mState.effectCallback(bitmap, keep);
  RestoreClipBox();
  if (mState.clipOn && mState.clipDirty) BuildClipLayer();
  const bool clipping = mState.clipOn != 0;
  if (clipping && p.layerBound) PrepareClipLayer();
  rRendererPipeline::tBase* target = clipping ? (p.layerBound ? &p.layerBase : nullptr) : (p.baseBound ? &p.base : nullptr);
  // The callback may have changed the bitmap, its size and pixels too: it is bound again.
  cPixelAccess* pixels = bitmap->Data() && mEffectSurface->Bind(bitmap, true) ? mEffectSurface->Accessor(ACCESSOR_PLAIN)
                                                                              : nullptr;
  if (target && pixels) {
    const int32_t width = int32_t(pixels->width());
    const int32_t height = int32_t(pixels->height());
    std::vector<agg::rgba8> row(size_t(std::max(width, 0)));
    const int32_t x0 = int32_t(mEffectX);
    const int32_t y0 = int32_t(mEffectY);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) row[size_t(x)] = pixels->pixel(x, y);
      if (width > 0) target->blend_color_hspan(x0, y0 + y, unsigned(width), row.data(), nullptr, agg::cover_full);
    }
    if (clipping) mLayerPending = true;
  }
  mEffectSurface->Unbind();
  if (!keep) bitmap->Release();
  mEffectBitmap = nullptr;
  p.effectBase = rRendererPipeline::tBase();
}

// ---- transformation routines ----

void cRendererSurface::ListTransformPoint(double& x, double& y) const {
  mState.transformations.Transform(x, y, true);
  if (!matrix_is_identity(mWorld)) matrix_transform_point(mWorld, x, y);
}

double cRendererSurface::ListDeviceLength(double length) const {
  double x1 = 0, y1 = 0, x2 = length, y2 = length;
  ListTransformPoint(x1, y1);
  ListTransformPoint(x2, y2);
  return std::hypot(x2 - x1, y2 - y1) * cnHalfSqrt2;
}

// ---- the shape pipeline ----

// The stroke iterated for the line ends' sake: the marker collector sees them while the
// stroke is iterated. Without line ends nothing reads what it leaves, and it would stroke
// the outline twice. The walk measures the stroke's box on the way, which its hit recording
// takes instead of walking it once more; with shared sweeps off, the stroke is run through
// the rasteriser as it was before walks measured it (tests compare the two).
void cRendererSurface::IterateStroke(rShapeCall& call) {
  if (call.strokeIterated || !mState.markersOn) return;
  if (mShareHitSweeps) {
    call.strokeBox.found = paint_source_box(StrokeSource(), 0, call.strokeBox.box);
    call.strokeBox.known = true;
  } else {
    rRendererPipeline& p = *mPipeline;
    p.rasterizer.reset();
    p.rasterizer.add_path(StrokeSource(), 0);
  }
  call.strokeIterated = true;
}

void cRendererSurface::ShadowOfParts(rShapeCall& call, bool stroke, bool fill, bool markers) {
  if (call.shadowDrawn) return;
  call.shadowDrawn = true;
  if (call.shadow && mState.shadowMode != SHADOW_NONE) PaintShadow(stroke, fill, markers);
}

void cRendererSurface::Record(rShapeCall& call, rVertexSource& source, unsigned path_id, bool is_fill) {
  if (call.hit) RecordHit(source, path_id, call.hit, is_fill);
}

void cRendererSurface::PaintAndRecord(rShapeCall& call, rVertexSource& source, bool is_fill, const rPaintColor& color,
                                      const rKnownBox* known) {
  // A pass of the shadow alone: nothing of it shows here.
  if (!call.paint && !call.hit) return;
  const double room = is_fill ? call.borderReach : 0;
  rPixelBoxes boxes;
  if (&source != &MarkerSource() && FindPixelBoxes(source, is_fill, call.hit != nullptr, boxes)) {
    if (call.paint) PaintBoxes(boxes, color);
    if (call.hit) RecordBoxes(boxes, call.hit, room);
    return;
  }
  std::vector<rRendererPipeline::rMarkVertex>& kept = mPipeline->walked;
  if (!call.paint || !call.hit || !mShareHitSweeps) {
    if (call.paint) {
      // Under a cSweepsKept the paint is given the walked vertices, by which it finds a kept
      // sweep of the same outline.
      if (mSweepScopes > 0 && mKeepSweeps && mWalkOnce && !mEffectBitmap &&
          keep_vertices(source, kept, cnWalkMaxVertices)) {
        rVertexRun run(kept, 0, kept.size());
        PaintSolid(run, is_fill, 0, color, nullptr, true);
      } else {
        PaintSolid(source, is_fill, 0, color);
      }
    }
    Record(call, source, 0, is_fill);
    return;
  }
  // The walk that finds the source's box keeps its vertices, and the paint and the recording
  // read them: a rounded border's walk runs the stroker over every step of its arcs.
  const bool whole = mWalkOnce && !(known && known->known) && keep_vertices(source, kept, cnWalkMaxVertices);
  rVertexRun run(kept, 0, whole ? kept.size() : 0);
  rKnownBox walked_box;
  if (whole) {
    walked_box.found = paint_source_box(run, 0, walked_box.box);
    walked_box.known = true;
    known = &walked_box;
  }
  rVertexSource& from = whole ? run : source;
  // The mask is made ready first (nothing the paint does reads or moves it).
  rHitShare share;
  const bool recording = BeginHit(from, 0, call.hit, share, known, room);
  PaintSolid(from, is_fill, 0, color, recording ? &share : nullptr, whole);
  if (!recording) return;
  if (share.done) {
    // The rasteriser's clip box as the recording leaves it.
    mPipeline->drawBoxValid = false;
    RestoreClipBox();
  } else {
    RasterizeHit(from, 0, call.hit, is_fill);
  }
  EndHit(call.hit);
}

bool cRendererSurface::UprightBoxes(bool is_fill) const {
  // The stroke of a straight line or a box, dashed or not; its outlines are read only when
  // they may be boxes at all, since reading runs the stroker a second time where they are not.
  // The fill of a box off whole pixels (FindPixelBoxes takes those on them) is its one box.
  if (!mPixelBoxes || mEffectBitmap || !mCurrentPath) return false;
  const agg::path_storage& path = *mCurrentPath;
  if (path.total_vertices() < 2 || !sides_upright(path, 6, true)) return false;
  if (is_fill) return true;
  // Dashes along a box's sides turn from one axis to the other, or bend round a corner:
  // Read takes them only where at most two dashes, or one side's, are all of it, so a dashed
  // path is read only along one line.
  return mState.lineStyle != LINE_DASHED || on_one_line(path);
}

bool cRendererSurface::FindPixelBoxes(rVertexSource& source, bool is_fill, bool recording, rPixelBoxes& boxes) {
  if (!mPixelBoxes || !mAttached || !mState.antiAlias || mEffectBitmap || !mCurrentPath) return false;
  rRendererPipeline& p = *mPipeline;
  if (!p.drawBoxValid) return false;
  // The path's own vertices first, so that curves, slanted sides and long paths pay no more
  // than this look: a few lines along its axes.
  if (!sides_upright(*mCurrentPath, unsigned(rPixelBoxes::cnMaxVertices) + 2, false)) return false;
  // A fill is a box or left to the rasteriser; a border's outlines are the stroker's, off
  // whole pixels in the last place.
  if (is_fill) {
    // A rectangle around the whole draw box (a zoomed-in view's background) covers every
    // pixel of the box fully. A hit test keeps the rectangle's own box, so a recorded one is
    // left to the rasteriser, and its outline is read only while it lies on whole pixels.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!axis_rectangle(source, 0, x1, y1, x2, y2, recording)) return false;
    if (on_whole_pixel(x1) && on_whole_pixel(y1) && on_whole_pixel(x2) && on_whole_pixel(y2)) {
      rRectI rect{};
      rect_int_init(rect, int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2));
      boxes.Box(rect);
    } else if (!recording && x1 <= p.drawBox.x1 && y1 <= p.drawBox.y1 && x2 >= p.drawBox.x2 && y2 >= p.drawBox.y2) {
      boxes.Box(p.drawBox);
    } else {
      return false;
    }
    return true;
  }
  const bool even_odd = mState.PenFillRule() == FILL_EVENODD;
  rKeptBorders::rKey key;
  if (!mKeepBorderBoxes || &source != &StrokeSource() || !border_key(p, mState, mShapeMatrix, mWorld, even_odd, key)) {
    return boxes.Find(source, 0, even_odd);
  }
  if (const rKeptBorders::rAnswer* kept = p.keptBorders.Find(key)) {
    if (!kept->boxes) return false;
    boxes.count = kept->count;
    for (int i = 0; i < kept->count; ++i) {
      const int32_t* b = kept->box[i];
      boxes.boxes[i] = {b[0], b[1], b[2], b[3]};
    }
    boxes.bounds = kept->bounds;
    return true;
  }
  const bool found = boxes.Find(source, 0, even_odd);
  if (found && boxes.count > rKeptBorders::cnBoxes) return true;
  rKeptBorders::rAnswer& answer = p.keptBorders.Next();
  answer.key = key;
  answer.boxes = found;
  answer.count = found ? boxes.count : 0;
  for (int i = 0; i < answer.count; ++i) {
    const rPixelBoxes::rBox& b = boxes.boxes[i];
    answer.box[i][0] = b.x1, answer.box[i][1] = b.y1, answer.box[i][2] = b.x2, answer.box[i][3] = b.y2;
  }
  answer.bounds = boxes.bounds;
  return found;
}

void cRendererSurface::PaintBoxes(const rPixelBoxes& boxes, const rPaintColor& color) {
  rVertexSource* none = nullptr;  // read only for an effect layer, which boxes do not paint
  bool record = false;
  if (!BeginPaint(none, &record)) return;
  rRendererPipeline& p = *mPipeline;
  const agg::rgba8 c(color.r, color.g, color.b, color.a);
  const agg::int8u cover = agg::int8u(p.rasterizer.apply_gamma(agg::cover_full));
  if (record) {
    p.recorded.Begin(c);
    boxes.Rows(p.drawBox,
               [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) { p.recorded.AddRuns(x1, y1, x2, y2, cover); });
  } else if (cover != 0) {
    // As the rasteriser's solid renderer takes a run of pixels at one cover, each box's rows
    // in one call, cut to the target's own clip as its blend_hline cuts each run.
    rRendererPipeline::tBase& target = *p.target;
    rRectI clip = p.drawBox;
    clip.x1 = std::max(clip.x1, int32_t(target.xmin()));
    clip.y1 = std::max(clip.y1, int32_t(target.ymin()));
    clip.x2 = std::min(clip.x2, int32_t(target.xmax()) + 1);
    clip.y2 = std::min(clip.y2, int32_t(target.ymax()) + 1);
    boxes.Bands(clip, [&](int32_t y1, int32_t y2, const rPixelBoxes::rBox* band, int kept) {
      for (int i = 0; i < kept; ++i) {
        target.ren().blend_hline_rows(band[i].x1, y1, unsigned(band[i].x2 - band[i].x1), unsigned(y2 - y1), c, cover);
      }
    });
  }
  EndPaint();
  if (record && p.recorded.Full()) PrepareClipLayer();
}

void cRendererSurface::RecordBoxes(const rPixelBoxes& boxes, cHitTest* hit, double room) {
  rHitShare share;
  if (!hit || !mAttached || !BeginHitInBox(boxes.bounds, hit, share, room)) return;
  rCoverageMask& mask = hit->MaskPixels();
  const agg::int8u cover = agg::int8u(mPipeline->rasterizer.apply_gamma(agg::cover_full));
  if (cover != 0) {
    rCoverageFormat pixels(mask);
    const agg::gray8 grey(mState.masterAlpha, 255);
    const int32_t mx = mask.X1(), my = mask.Y1();
    rRectI clip{};
    rect_int_init(clip, mx, my, mask.X2(), mask.Y2());
    // Bands clips every box to the mask, as the format's band wants it.
    boxes.Bands(clip, [&](int32_t y1, int32_t y2, const rPixelBoxes::rBox* band, int kept) {
      pixels.blend_band(y1 - my, y2 - my, band, unsigned(kept), mx, grey, cover);
    });
  }
  EndHit(hit);
}

void cRendererSurface::ReserveMarkerHits(rShapeCall& call) {
  // The line ends record after the stroke and mostly reach beyond its box; a mask laid out
  // for both is cleared once instead of being grown and moved.
  if (!call.hit || !call.paint || !mState.markersOn || !mAttached) return;
  rKnownBox& ends = call.markerBox;
  if (mShareHitSweeps && mLineEndsApart) {
    // One walk of the ends for their box and for the parts painted apart: the box is taken
    // from the kept vertices, as the walk of the source would give it.
    keep_vertices(MarkerSource(), mPipeline->lineEnds, SIZE_MAX);
    rVertexRun kept(mPipeline->lineEnds, 0, mPipeline->lineEnds.size());
    ends.found = paint_source_box(kept, 0, ends.box);
    call.endsKept = true;
  } else {
    ends.found = paint_source_box(MarkerSource(), 0, ends.box);
  }
  ends.known = mShareHitSweeps;
  if (!ends.found) return;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  hit_pixels(ends.box, x1, y1, x2, y2);
  call.hit->ReserveBox(x1, y1, x2, y2, mDeviceClip);
}

void cRendererSurface::ReserveStrokeHits(rShapeCall& call) {
  // A fill that records before its border lays the mask out over its own box; the border
  // reaches beyond that, and its recording would grow the mask and move every row the fill
  // wrote. The fill's recording lays the mask out for the border's reach as well, so that
  // the border only widens it. The reach bounds the stroke without walking it (a walk costs
  // more than the move it spares); where it falls short, the border grows the mask as before.
  call.borderReach = 0;
  if (!mBorderHitsAhead || !call.hit || mState.markersOn || !StrokeRecordsOutline()) return;
  const double reach = DeviceLength(StrokeReach()) + 1;
  if (std::isfinite(reach)) call.borderReach = reach;
}

cRendererSurface::eStrokeWay cRendererSurface::StrokeWay() const {
  const uint8_t style = mState.lineStyle;
  if (style == LINE_NONE) return eStrokeWay::none;
  const uint8_t mode = mState.penPaintMode;
  const bool lines = style == LINE_SOLID || style == LINE_DASHED;
  if (mode == PAINT_PLAIN) return lines && mState.Hairline() ? eStrokeWay::hairline : eStrokeWay::solid;
  if (mode == PAINT_OUTLINE || mode == PAINT_CENTERLINE) return eStrokeWay::hairline;
  if (lines) {
    if (mState.Hairline()) return eStrokeWay::hairline;
    if (mState.penGradientOn && mState.penGradientKind != GRADIENT_NONE) return eStrokeWay::gradient;
    return eStrokeWay::solid;
  }
  return style == LINE_PATTERN && mState.LinePatternOn() ? eStrokeWay::pattern : eStrokeWay::none;
}

bool cRendererSurface::StrokeRecordsOutline() const {
  if (!(mState.lineWidth > 0)) return false;
  switch (StrokeWay()) {
    case eStrokeWay::solid:
      return mState.penColor.Visible();
    case eStrokeWay::gradient:
      return true;
    default:
      return false;
  }
}

void cRendererSurface::InteriorStep(rShapeCall& call) {
  if (call.hit && call.hit->HitInterior()) RecordHit(FillSource(), 0, call.hit, true);
}

// The fill; all_parts: the shadow is the whole shape's.
void cRendererSurface::FillPart(rShapeCall& call, bool all_parts) {
  const uint8_t mode = mState.fillPaintMode;
  const uint8_t fill = mState.fillMode;
  const rPaintColor* color = call.color;
  const bool tint = mState.tintColor.Visible();
  // Before a fill painter runs: the markers take part in the shadow when they are to be
  // had, and the one shadow of the shape goes below the fill.
  auto before = [&] {
    if (all_parts) {
      if (!call.strokeIterated && mState.markersOn && !call.shadowDrawn && mState.shadowMode != SHADOW_NONE) {
        IterateStroke(call);
      }
      ShadowOfParts(call, true, true, true);
    } else {
      ShadowOfParts(call, false, true, false);
    }
  };
  auto solid = [&](const rPaintColor& c) {
    if (!c.Visible()) return;
    before();
    PaintAndRecord(call, FillSource(), true, c);
  };
  auto pattern = [&] {
    if (!mState.patternOn) return;
    before();
    if (!call.paint) return;
    rRectD box{};
    if (!paint_source_box(mPipeline->curvesSource, 0, box)) box = {};
    PaintPattern(FillSource(), box, 0, call.hit);
  };
  auto gradient = [&] {
    if (mState.fillGradientKind == GRADIENT_NONE) return;
    before();
    if (call.paint) PaintGradient(FillSource(), true, 0);
    Record(call, FillSource(), 0, true);
  };
  if (color) {
    if (const rPaintColor* given = GivenFillColor(*color)) solid(*given);
    return;
  }
  if (mode == PAINT_PLAIN) {
    if (fill == FILL_NONE) return;
    if (fill == FILL_PATTERN) {
      pattern();
    } else {
      solid(mState.fillColor);
    }
  } else if (mode == PAINT_OUTLINE || mode == PAINT_CENTERLINE) {
    if (fill == FILL_NONE) return;
    if (mState.fillColor.Visible()) {
      const rPaintColor& c = tint ? mState.tintColor : mState.fillColor;
      PaintHairline(FillSource(), 0, &c, call.paint, call.shadow, call.hit, all_parts, true, all_parts,
                    call.strokeIterated, call.shadowDrawn);
    }
  } else if (fill == FILL_SOLID) {
    solid(mState.fillColor);
  } else if (fill == FILL_PATTERN) {
    pattern();
  } else if (fill == FILL_GRADIENT) {
    gradient();
  }
}

const rPaintColor* cRendererSurface::GivenFillColor(const rPaintColor& color) const {
  const uint8_t mode = mState.fillPaintMode;
  if (mode == PAINT_PLAIN || mode == PAINT_OUTLINE || mode == PAINT_CENTERLINE) {
    if (mState.fillMode == FILL_NONE) return nullptr;
    if (mode != PAINT_PLAIN && mState.tintColor.Visible()) return &mState.tintColor;
  }
  return &color;
}

bool cRendererSurface::ShadowOfPathMadeFrom(const std::vector<double>& values, const rPaintColor& color) {
  // RenderShape's steps for a fill that is neither painted nor hit-tested: those that read
  // the path (recording it, culling by its box, a dash chain to rebuild) are left to it.
  if (mRecordGroup || !mAttached || mState.skipInvisible || (mState.lineStyle == LINE_DASHED) != mChainDashed) {
    return false;
  }
  DropEffect();
  // FillPart's solid fill: its shadow, then PaintAndRecord, which neither paints nor records.
  const rPaintColor* given = GivenFillColor(color);
  if (!given || !given->Visible() || mState.shadowMode == SHADOW_NONE) return true;
  cPathMadeFrom from(*this, &values);
  return ShadowPass(false, true, false, nullptr, true);
}

void cRendererSurface::StrokePart(rShapeCall& call, bool all_parts) {
  const uint8_t mode = mState.penPaintMode;
  const bool tint = mState.tintColor.Visible();
  const rPaintColor& line = mState.penColor;
  auto shadow = [&] { ShadowOfParts(call, true, all_parts, true); };
  auto solid = [&] {
    if (!line.Visible() || !(mState.lineWidth > 0)) return;
    IterateStroke(call);
    shadow();
    ReserveMarkerHits(call);
    PaintAndRecord(call, StrokeSource(), false, line, &call.strokeBox);
  };
  auto gradient = [&] {
    IterateStroke(call);
    shadow();
    if (call.paint) PaintGradient(StrokeSource(), false, 0);
    Record(call, StrokeSource(), 0, false);
  };
  auto hairline = [&](rVertexSource& source, const rPaintColor* color) {
    PaintHairline(source, 0, color, call.paint, call.shadow, call.hit, true, all_parts, true, call.strokeIterated,
                  call.shadowDrawn);
  };
  switch (StrokeWay()) {
    case eStrokeWay::solid:
      solid();
      break;
    case eStrokeWay::gradient:
      gradient();
      break;
    case eStrokeWay::hairline:
      if (!line.Visible()) break;
      if (mode == PAINT_OUTLINE || mode == PAINT_CENTERLINE) {
        hairline(mode == PAINT_OUTLINE ? StrokeSource() : FillSource(), tint ? &mState.tintColor : &line);
      } else {
        hairline(StrokeSource(), nullptr);
      }
      break;
    case eStrokeWay::pattern:
      PaintPatternLine(call.paint, call.shadow, call.hit, true, all_parts, true, call.strokeIterated, call.shadowDrawn);
      break;
    case eStrokeWay::none:
      break;
  }
}

void cRendererSurface::MarkerPart(rShapeCall& call, bool all_parts) {
  (void)all_parts;
  if (!call.paint || !mState.markersOn) return;
  // The markers' source is read from what the stroke stage collected while it ran.
  IterateStroke(call);
  call.shadowDrawn = true;
  const uint8_t mode = mState.penPaintMode;
  const rPaintColor& line = mState.penColor;
  const bool drawn = line.Visible() && mState.lineWidth > 0;
  auto solid = [&] {
    if (!drawn || LineEndsApart(call, line)) return;
    PaintAndRecord(call, MarkerSource(), false, line, &call.markerBox);
  };
  if (mode == PAINT_PLAIN) {
    solid();
  } else if (mode == PAINT_OUTLINE || mode == PAINT_CENTERLINE) {
    if (line.Visible()) {
      bool iterated = true, drawn_shadow = true;
      PaintHairline(MarkerSource(), 0, mState.tintColor.Visible() ? &mState.tintColor : &line, true, false, call.hit,
                    false, false, false, iterated, drawn_shadow);
    }
  } else if (mState.penGradientOn && mState.penGradientKind != GRADIENT_NONE) {
    PaintGradient(MarkerSource(), false, 0);
    Record(call, MarkerSource(), 0, false);
  } else {
    solid();
  }
}

namespace {

// More line-end vertices than this are painted as one outline.
constexpr size_t cnLineEndsMaxVertices = 4096;

}  // namespace

// Two arrowheads at a line's ends make one outline whose box spans the whole line: the
// rasteriser sweeps and probes every row between them and the paint's cells fill a store of
// that box, for a few hundred pixels. Parts on rows apart cover pixels apart, and each row's
// cells and overlap probe meet only one part's edges, so painting the parts one after the
// other gives every pixel and mask byte the one outline gives. Parts are runs of consecutive
// sub-paths whose rows meet (a shape of several outlines at one end stays together); they are
// painted apart only when no two parts share a row, with a row to spare on each side, and each
// has a box of its own; with a hit test, each box lies inside the device clip box, so that
// the mask and the recorded box grow to what the one outline's box gave them.
bool cRendererSurface::LineEndsApart(rShapeCall& call, const rPaintColor& color) {
  if (!mLineEndsApart || !call.paint || !mAttached || mEffectBitmap || mState.clipOn) return false;
  rRendererPipeline& p = *mPipeline;
  std::vector<rRendererPipeline::rMarkVertex>& ends = p.lineEnds;
  if (call.endsKept ? ends.size() > cnLineEndsMaxVertices : !keep_vertices(MarkerSource(), ends, cnLineEndsMaxVertices)) {
    return false;
  }
  struct rPart {
    size_t first, end;
    rRectD box;
    bool boxed;
  };
  rPart parts[8];
  int count = 0;
  const auto rows_meet = [](const rRectD& a, const rRectD& b) {
    return std::floor(a.y1) - 1 <= std::floor(b.y2) + 1 && std::floor(b.y1) - 1 <= std::floor(a.y2) + 1;
  };
  for (size_t i = 0; i < ends.size();) {
    // One sub-path: a move and what follows up to the next move.
    rPart sub{i, i + 1, {}, false};
    while (sub.end < ends.size() && !agg::is_move_to(ends[sub.end].command)) ++sub.end;
    for (size_t k = sub.first; k < sub.end; ++k) {
      const rRendererPipeline::rMarkVertex& v = ends[k];
      if (!agg::is_vertex(v.command)) continue;
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
      if (!sub.boxed) {
        sub.box = {.y1 = v.y, .x1 = v.x, .x2 = v.x, .y2 = v.y};
        sub.boxed = true;
      }
      sub.box.x1 = std::min(sub.box.x1, v.x), sub.box.x2 = std::max(sub.box.x2, v.x);
      sub.box.y1 = std::min(sub.box.y1, v.y), sub.box.y2 = std::max(sub.box.y2, v.y);
    }
    if (!sub.boxed || !(sub.box.x1 < sub.box.x2) || !(sub.box.y1 < sub.box.y2)) return false;
    i = sub.end;
    if (count > 0 && rows_meet(parts[count - 1].box, sub.box)) {
      rPart& last = parts[count - 1];
      last.end = sub.end;
      last.box.x1 = std::min(last.box.x1, sub.box.x1), last.box.x2 = std::max(last.box.x2, sub.box.x2);
      last.box.y1 = std::min(last.box.y1, sub.box.y1), last.box.y2 = std::max(last.box.y2, sub.box.y2);
      continue;
    }
    if (count == int(std::size(parts))) return false;
    parts[count++] = sub;
  }
  if (count < 2) return false;
  for (int a = 0; a < count; ++a) {
    for (int b = a + 1; b < count; ++b) {
      if (rows_meet(parts[a].box, parts[b].box)) return false;
    }
    if (call.hit) {
      int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      hit_pixels(parts[a].box, x1, y1, x2, y2);
      if (x1 < mDeviceClip.x1 || y1 < mDeviceClip.y1 || x2 > mDeviceClip.x2 || y2 > mDeviceClip.y2) return false;
    }
  }
  for (int a = 0; a < count; ++a) {
    rVertexRun run(ends, parts[a].first, parts[a].end);
    const rKnownBox known{.box = parts[a].box, .known = true, .found = true};
    PaintAndRecord(call, run, false, color, &known);
  }
  return true;
}

double cRendererSurface::StrokeReach() const {
  // The stroker's outline keeps within half its width of the path, times the longest miter
  // or the square cap's corner.
  const rRendererPipeline& p = *mPipeline;
  const bool dashed = mState.lineStyle == LINE_DASHED;
  const double width = std::fabs(dashed ? p.dashStroke.width() : p.stroke.width());
  const double miter = dashed ? p.dashStroke.miter_limit() : p.stroke.miter_limit();
  const double inner = dashed ? p.dashStroke.inner_miter_limit() : p.stroke.inner_miter_limit();
  return width / 2 * std::max({1.0, std::sqrt(2.0), miter, inner});
}

int cRendererSurface::StrokeBoxAgainst(const rRectD& area) {
  // What the vertices cannot bound: snapped points, vertex marks and effects drawn beyond the
  // stroke, and mappings that bend.
  if (mState.pixelSnapOn || mState.vertexMarkersOn || mState.effectOn) return 0;
  if (mState.pipelineTransforms && mNonAffine) return 0;
  rRendererPipeline& p = *mPipeline;
  const bool dashed = mState.lineStyle == LINE_DASHED;
  // A pixel more than the stroke's reach for its rounding. Line ends are their shapes turned
  // and placed on the path's vertices (its ends): they keep within their shapes' reach of
  // those, for the heads turned on (the marker source draws no other).
  double reach = StrokeReach() + 1;
  if (mState.beginMarkerOn) reach = std::max(reach, marker_shape_reach(mState.beginMarker) + 1);
  if (mState.finalMarkerOn) reach = std::max(reach, marker_shape_reach(mState.finalMarker) + 1);
  if (!std::isfinite(reach)) return 0;
  // The stroke's space to the device, as the chain after the stroker maps it.
  const bool world = !matrix_is_identity(mWorld);
  const auto to_device = [&](double& x, double& y) {
    if (mState.pipelineTransforms) {
      matrix_transform_point(mShapeMatrix, x, y);
      for (int32_t i = 1; i <= mState.transformations.Count(); ++i) {
        const rTransformEntry* entry = mState.transformations.Entry(i);
        if (entry->kind <= TRANSFORM_WARP_MAGNIFIER) entry->Transform(x, y);
      }
    }
    if (world) matrix_transform_point(mWorld, x, y);
  };
  // Every point the curves pass within (their control points, and where a curve starts as
  // the curve converter takes it), and the points the path surely passes through (its
  // vertices and the curves' ends): the stroke's outline surrounds each of those unless
  // dashes leave it out.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool any = false, meets = false;
  const auto hull = [&](double x, double y) {
    if (!any) {
      x1 = x2 = x, y1 = y2 = y, any = true;
      return;
    }
    x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  };
  const auto passes = [&](double x, double y) {
    if (dashed || meets) return;
    to_device(x, y);
    meets = x > area.x1 + 1 && x < area.x2 - 1 && y > area.y1 + 1 && y < area.y2 - 1;
  };
  double last_x = 0, last_y = 0;
  p.input.rewind(0);
  for (;;) {
    double x = 0, y = 0;
    const unsigned command = p.input.vertex(&x, &y);
    if (agg::is_stop(command)) break;
    if (command == agg::path_cmd_curve3 || command == agg::path_cmd_curve4) {
      double points[6] = {x, y, 0, 0, 0, 0};
      const int count = command == agg::path_cmd_curve3 ? 2 : 3;
      for (int i = 1; i < count; ++i) p.input.vertex(&points[2 * i], &points[2 * i + 1]);
      hull(last_x, last_y);
      for (int i = 0; i < count; ++i) {
        if (!std::isfinite(points[2 * i]) || !std::isfinite(points[2 * i + 1])) return 0;
        hull(points[2 * i], points[2 * i + 1]);
      }
      x = points[2 * count - 2], y = points[2 * count - 1];
      passes(x, y);
    } else if (agg::is_vertex(command)) {
      if (!std::isfinite(x) || !std::isfinite(y)) return 0;
      hull(x, y);
      passes(x, y);
    }
    last_x = x, last_y = y;
  }
  if (!any) return 0;
  if (meets) return -1;
  const double xs[4] = {x1 - reach, x2 + reach, x2 + reach, x1 - reach};
  const double ys[4] = {y1 - reach, y1 - reach, y2 + reach, y2 + reach};
  double dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    to_device(x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    dx1 = i == 0 ? x : std::min(dx1, x), dx2 = i == 0 ? x : std::max(dx2, x);
    dy1 = i == 0 ? y : std::min(dy1, y), dy2 = i == 0 ? y : std::max(dy2, y);
  }
  return dx2 < area.x1 || dx1 > area.x2 || dy2 < area.y1 || dy1 > area.y2 ? 1 : 0;
}

void cRendererSurface::RenderShape(uint8_t parts, cHitTest* hit, bool paint, bool shadow, const rPaintColor* color) {
  DropEffect();
  if (!mCurrentPath) return;
  const bool fill_parts = parts == SHAPE_FILL || parts == SHAPE_FILL_STROKE;
  const bool stroke_parts = parts == SHAPE_STROKE || parts == SHAPE_FILL_STROKE;

  if (mRecordGroup) {
    cPathGroup* group = static_cast<cPathGroup*>(mRecordGroup);
    rPathGroupItem* item = group->NewItem();
    if (item) {
      item->Path() = *mCurrentPath;
      item->dx = mShapeX;
      item->dy = mShapeY;
      const bool fills = fill_parts && mState.fillMode != FILL_NONE;
      const bool strokes = stroke_parts && mState.lineStyle != LINE_NONE;
      item->use = (fills ? 1 : 0) | (strokes ? 2 : 0);
      if (mRecordTransformations) item->transformations = GetTransformations();
      group->Changed(item);
    }
    if (mRecordOnly) return;
  }
  if (!mAttached) return;

  rRendererPipeline& p = *mPipeline;
  // The stroke is chained through the dasher exactly while the line is dashed, however the
  // style came to change (NoPen and its kin, snapshots, the state itself).
  if ((mState.lineStyle == LINE_DASHED) != mChainDashed) RebuildPipeline();
  // Without the pen transformation the stroke is made from the path already transformed.
  const bool work = stroke_parts && !mState.pipelineTransforms;
  if (work) {
    if (!mWork) mWork = std::make_unique<cPath>();
    agg::path_storage& copy = mWork->Vertices();
    copy = *mCurrentPath;
    if (mShapeOffsetX != 0 || mShapeOffsetY != 0) copy.translate_all_paths(mShapeOffsetX, mShapeOffsetY);
    ApplyTransformList(copy);
    p.input.attach(copy);
  }
  // A dash pattern far finer than the path is long would make dashes without end, and so
  // would a segment too long for the dasher to measure: such a path strokes solid.
  bool undashed = false;
  if (stroke_parts && mState.lineStyle == LINE_DASHED) {
    const double period = DashPeriod();
    double length = 0, px = 0, py = 0, x = 0, y = 0;
    p.curves.rewind(0);
    for (unsigned command; !agg::is_stop(command = p.curves.vertex(&x, &y));) {
      // Measured as the dasher measures (AGG's calc_distance): a segment whose squared
      // length overflows is endless to it.
      if (agg::is_line_to(command)) length += agg::calc_distance(px, py, x, y);
      if (agg::is_vertex(command)) px = x, py = y;
    }
    if (std::isfinite(period) && period > 0 && !(length / period <= cnMaxDashes)) {
      undashed = true;
      mState.lineStyle = LINE_SOLID;
      RebuildPipeline();
    }
  }
  auto finish = [&] {
    if (undashed) {
      mState.lineStyle = LINE_DASHED;
      RebuildPipeline();
    }
    if (work) p.input.attach(*mCurrentPath);
  };

  if (mState.skipInvisible) {
    double margin = 0;
    bool cast = false;
    if (stroke_parts && mState.lineStyle == LINE_PATTERN && mState.LinePatternOn()) margin = mState.LinePatternHeight();
    if (mState.shadowPaintMode != PAINT_NONE) {
      if (mState.shadowMode == SHADOW_DROP || mState.shadowMode == SHADOW_ZOOM) {
        margin = std::max(margin, DeviceLength(mState.shadowDistance + mState.shadowBlur));
      } else if (mState.shadowMode == SHADOW_CAST) {
        cast = true;
      }
    }
    // The stroke's box decides; it runs the stroker over the whole path (at a high zoom,
    // the curves flattened at that size), so the path's own vertices answer first where
    // they can: a shape far off is left at once, one reaching into the area is drawn.
    int against = 0;
    if (!cast) {
      const double grown = margin > 0 ? margin : 0;
      against = StrokeBoxAgainst({.y1 = mVisible.y1 - grown, .x1 = mVisible.x1 - grown, .x2 = mVisible.x2 + grown,
                                  .y2 = mVisible.y2 + grown});
    }
    if (mAskingFarOff) {
      mBoxFarOff = against > 0;
      finish();
      return;
    }
    if (against > 0) {
      finish();
      return;
    }
    rRectD box{};
    bool cull = against == 0 && paint_source_box(StrokeSource(), 0, box);
    // Line ends (arrow heads) lie beyond the stroke, which ends where they begin: a line
    // whose stroke stays outside may still show its head.
    if (cull && stroke_parts && mState.markersOn) {
      rRectD ends{};
      if (paint_source_box(MarkerSource(), 0, ends)) {
        box.x1 = std::min(box.x1, ends.x1), box.y1 = std::min(box.y1, ends.y1);
        box.x2 = std::max(box.x2, ends.x2), box.y2 = std::max(box.y2, ends.y2);
      }
    }
    if (cast) cull = false;
    if (cull) {
      if (margin > 0) {
        box.x1 -= margin;
        box.y1 -= margin;
        box.x2 += margin;
        box.y2 += margin;
      }
      if (!(box.x2 >= mVisible.x1 && box.x1 <= mVisible.x2 && box.y2 >= mVisible.y1 && box.y1 <= mVisible.y2)) {
        finish();
        return;
      }
    }
  }

  rShapeCall call;
  call.parts = parts;
  call.hit = hit;
  call.paint = paint;
  call.shadow = shadow;
  call.color = color;
  const bool effect = paint && mState.effectOn;

  if (parts == SHAPE_FILL) {
    if (effect) BeginEffect(nullptr, nullptr);
    FillPart(call, false);
    if (mState.fillMode == FILL_NONE) InteriorStep(call);
  } else if (parts == SHAPE_STROKE) {
    if (effect) {
      if (mState.markersOn) IterateStroke(call);
      BeginEffect(nullptr, nullptr);
    }
    StrokePart(call, false);
    MarkerPart(call, false);
    if (mState.vertexMarkersOn) PaintVertexMarks(hit, paint, shadow);
    InteriorStep(call);
  } else if (parts == SHAPE_FILL_STROKE) {
    if (effect) {
      if (mState.markersOn) IterateStroke(call);
      BeginEffect(nullptr, nullptr);
    }
    call.color = nullptr;
    const bool first = mState.StrokeFirst();
    if (!first) ReserveStrokeHits(call);
    if (first) {
      StrokePart(call, true);
      MarkerPart(call, true);
    }
    FillPart(call, true);
    if (mState.fillMode == FILL_NONE) InteriorStep(call);
    if (!first) {
      StrokePart(call, true);
      MarkerPart(call, true);
    }
    if (mState.vertexMarkersOn) PaintVertexMarks(hit, paint, shadow);
  }
  if (mEffectBitmap) EndEffect();
  finish();
}

// ---- vertex marks ----

void cRendererSurface::PaintVertexMarks(cHitTest* hit, bool paint, bool shadow) {
  (void)shadow;  // marks cast no shadow
  if (!mState.vertexMarkerColor.Visible()) return;
  // The marker shape, flattened once for all the marks of the path.
  rRendererPipeline& p = *mPipeline;
  p.markShape.clear();
  p.shapes.rewind(2);
  tVertexSource<rMarkerShapes> shape_source(p.shapes);
  tCurveConverter<rVertexSource> curves(shape_source);
  curves.approximation_scale(mApproximationScale);
  curves.rewind(2);
  double sx = 0, sy = 0;
  for (unsigned command; !agg::is_stop(command = curves.vertex(&sx, &sy));) {
    p.markShape.push_back({command, sx, sy});
    if (p.markShape.size() > 1 << 16) break;
  }
  rVertexSource& input = mPipeline->input;
  input.rewind(0);
  bool has_point = false;
  int32_t counter = 0;
  int32_t curve_left = 0;  // points of the current curve still to come
  double cx = 0, cy = 0, prevx = 0, prevy = 0, x = 0, y = 0;
  for (unsigned command; !agg::is_stop(command = input.vertex(&x, &y));) {
    if (agg::is_end_poly(command)) {
      if (has_point) PaintVertexMark(counter, true, prevx, prevy, cx, cy, hit, paint);
      has_point = false;
      curve_left = 0;
      continue;
    }
    if (!agg::is_vertex(command)) continue;
    // Only points on the outline count: a curve's control points are passed over.
    const int32_t steps = agg::is_curve3(command) ? 1 : agg::is_curve4(command) ? 2 : 0;
    if (steps) {
      if (curve_left == 0) {
        curve_left = steps;
        continue;
      }
      if (--curve_left > 0) continue;
    } else {
      curve_left = 0;
    }
    if (!has_point || agg::is_move_to(command)) {
      if (has_point) PaintVertexMark(counter, true, prevx, prevy, cx, cy, hit, paint);
      cx = prevx = x;
      cy = prevy = y;
      counter = 0;
      has_point = true;
      continue;
    }
    if (!float_equal(x, cx) || !float_equal(y, cy)) {
      PaintVertexMark(counter, false, cx, cy, x, y, hit, paint);
      prevx = cx;
      prevy = cy;
      cx = x;
      cy = y;
    }
  }
  if (has_point) PaintVertexMark(counter, true, prevx, prevy, cx, cy, hit, paint);
}

// A mark at a vertex: (px, py) -> (qx, qy) is the segment; a mark that is not the last
// sits at its start, the last at its end, turned along it.
void cRendererSurface::PaintVertexMark(int32_t& counter, bool last, double px, double py, double qx, double qy,
                                       cHitTest* hit, bool paint) {
  ++counter;
  if (counter == 1 && !last && !mState.vertexMarkerAtFirst) return;
  if (last && !mState.vertexMarkerAtLast) return;
  rAffineMatrix m = affine_identity();
  if (mState.vertexMarkerRotate) {
    const double angle = std::atan2(py - qy, px - qx);
    m = {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
  }
  const double ax = last ? qx : px;
  const double ay = last ? qy : py;
  m.tx += ax;
  m.ty += ay;
  // The flattened shape placed, then through the shape's move, the list and the world
  // matrix as the pipeline's sources go.
  rRendererPipeline& p = *mPipeline;
  agg::path_storage& mark = p.markOutline;
  mark.remove_all();
  const bool world = !matrix_is_identity(mWorld);
  double x = 0, y = 0;
  for (const rRendererPipeline::rMarkVertex& v : p.markShape) {
    const unsigned command = v.command;
    x = v.x;
    y = v.y;
    if (agg::is_vertex(command)) {
      matrix_transform_point(m, x, y);
      if (mState.pipelineTransforms) {
        matrix_transform_point(mShapeMatrix, x, y);
        mState.transformations.Transform(x, y, true);
      }
      if (world) matrix_transform_point(mWorld, x, y);
      x = rRasterGuard::Bound(x);
      y = rRasterGuard::Bound(y);
    }
    // The rasteriser must not go on from another path: the mark begins with a move.
    if (agg::is_move_to(command) || (agg::is_vertex(command) && mark.total_vertices() == 0)) {
      mark.move_to(x, y);
    } else if (agg::is_vertex(command)) {
      mark.line_to(x, y);
    } else if (agg::is_end_poly(command)) {
      mark.end_poly(agg::get_close_flag(command));
    }
    if (mark.total_vertices() > 1 << 16) break;
  }
  tPathSource source(mark);
  const uint8_t mode = mState.penPaintMode;
  const rPaintColor& color = mState.vertexMarkerColor;
  if (mode == PAINT_OUTLINE || mode == PAINT_CENTERLINE) {
    bool iterated = true, drawn = true;
    PaintHairline(source, 0, mState.tintColor.Visible() ? &mState.tintColor : &color, true, false, hit, false, false,
                  false, iterated, drawn);
    return;
  }
  if (paint) PaintSolid(source, false, 0, color);
  if (hit) RecordHit(source, 0, hit, false);
}
