// The drawing context's clip layer: the clip entries' scanlines, kept until something
// needs them as a mask of bytes, the mask, and the copy of the surface that drawing other
// than kept solid fills goes into while clipping is on.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/zef_base_memory.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"

namespace {

// Layer pixels are at most 4 bytes, whatever the surface's format; a layer allocated for
// 4 serves a surface of 3 of the same size.
constexpr int64_t cnLayerPixelBytes = 4;

}  // namespace

void cRendererSurface::FreeClipBuffers() {
  mem_free(mMask);
  mem_free(mLayer);
  mem_free(mMaskRows);
  mCapacityWidth = 0;
  mCapacityHeight = 0;
  mBuiltWidth = 0;
  mBuiltHeight = 0;
}

void cRendererSurface::BuildClipLayer() {
  if (!mAttached) return;
  rRendererPipeline& p = *mPipeline;
  const int32_t width = mSurface->Width();
  const int32_t height = mSurface->Height();
  if (width != mBuiltWidth || height != mBuiltHeight || !mMask || mRebuildBuffers) {
    mRebuildBuffers = false;
    if (width > mCapacityWidth || height > mCapacityHeight) FreeClipBuffers();
    if (!mMask && width > 0 && height > 0) {
      const int64_t pixels = int64_t(width) * int64_t(height);
      if (!mem_alloc(mMask, pixels) || !mem_alloc(mLayer, pixels * cnLayerPixelBytes) ||
          !mem_alloc(mMaskRows, int64_t(height) * 4 * int64_t(sizeof(int32_t)))) {
        FreeClipBuffers();
      } else {
        mCapacityWidth = width;
        mCapacityHeight = height;
      }
    }
    if (mMask) {
      mBuiltWidth = width;
      mBuiltHeight = height;
    }
  }
  mState.clipOn = 0;
  if (mMask) {
    // Bound at every build: attaching a surface empties its layer accessors.
    mSurface->BindLayer(mLayer, mCapacityWidth);
    BindBases();
    const bool inside = mState.clipInside != 0;
    // Full runs are known inside the shapes only (outside them the entries write 0).
    int32_t* rows = mMaskRows;
    const size_t rows_apart = size_t(mCapacityHeight);
    p.mask.Attach(mMask, width, height, mCapacityWidth, rows, rows + rows_apart, inside ? rows + 2 * rows_apart : nullptr,
                  inside ? rows + 3 * rows_apart : nullptr);
    p.mask.SetValue(inside ? 255 : 0);
    // The entries' scanlines are kept: the mask's bytes are made when something reads them.
    p.clipSpans.Clear();
    mMaskMade = false;
    mMaskInside = inside;

    // Entries are placed by the viewports and the world matrix only, flattened as finely
    // as those two magnify.
    const double scale = approximation_scale_valid(StateDeviceLength(1) * 2.0);
    rAffineMatrix placement = mState.stateMatrix;
    matrix_multiply(placement, mWorld);
    rAffineMatrix moved;
    rAffineTransformer transformer{&placement};
    rRectOutline rect;
    rEllipseOutline ellipse;
    tVertexSource<rRectOutline> rect_source(rect);
    tVertexSource<rEllipseOutline> ellipse_source(ellipse);
    tVertexSource<tCurveConverter<agg::path_storage>> path_source(p.clipCurves);
    tTransformLink<rAffineTransformer> placed;
    tTransformLink<rRasterGuard> guarded;
    guarded.Bind(&p.guard, &placed);
    p.clipCurves.approximation_scale(scale);

    rRectI box{};
    bool any = false;
    auto take_cells = [&] {
      rRendererPipeline::tRasterizer& r = p.clipRasterizer;
      if (r.min_x() > r.max_x() || r.min_y() > r.max_y()) return;
      if (!any) {
        rect_int_init(box, r.min_x(), r.min_y(), r.max_x() + 1, r.max_y() + 1);
        any = true;
      } else {
        box.x1 = std::min(box.x1, r.min_x());
        box.y1 = std::min(box.y1, r.min_y());
        box.x2 = std::max(box.x2, r.max_x() + 1);
        box.y2 = std::max(box.y2, r.max_y() + 1);
      }
    };
    auto render = [&] {
      if (mMaskMade) {
        agg::render_scanlines(p.clipRasterizer, p.scanlinePacked, p.mask);
      } else {
        p.clipSpans.BeginGroup();
        agg::render_scanlines(p.clipRasterizer, p.scanlinePacked, p.clipSpans);
        // A clip of very many edges is rendered at once, not held.
        if (p.clipSpans.Full()) MakeClipMask();
      }
      take_cells();
      p.clipRasterizer.reset();
    };

    p.clipRasterizer.reset();
    const bool each = mState.clipEachEntry != 0;
    for (int32_t i = 1; i <= mState.clipEntries.Count(); ++i) {
      const rClipSegment& entry = *mState.clipEntries.At(i);
      rVertexSource* outline = nullptr;
      // A shape with a coordinate that is no number, or infinite, has no outline to clip to.
      if (!std::isfinite(entry.a) || !std::isfinite(entry.b) || !std::isfinite(entry.c) || !std::isfinite(entry.d)) {
        if (each) render();
        continue;
      }
      transformer.matrix = &placement;
      switch (entry.kind) {
        case CLIP_RECT:
          rect.Init(entry.a, entry.b, entry.c, entry.d);
          outline = &rect_source;
          break;
        case CLIP_RECT_XYWH:
          rect.Init(entry.a, entry.b, entry.a + entry.c, entry.b + entry.d);
          outline = &rect_source;
          break;
        case CLIP_ELLIPSE:
          ellipse.Init(entry.a, entry.b, entry.c, entry.d, scale);
          outline = &ellipse_source;
          break;
        case CLIP_PATH:
          if (!entry.path) break;
          p.clipCurves.attach(entry.path->Vertices());
          moved = {1.0, 0.0, 0.0, 1.0, entry.a, entry.b};
          matrix_multiply(moved, placement);
          transformer.matrix = &moved;
          outline = &path_source;
          break;
        default:
          break;
      }
      if (outline) {
        placed.Bind(&transformer, outline);
        p.clipRasterizer.add_path(guarded);
        // The path's storage may go with its entry.
        p.clipCurves.attach(p.none);
      }
      if (each) render();
    }
    if (!each) render();

    // What drawing can change: the cells of the entries (inside), or everything.
    if (!inside) {
      rect_int_init(mMaskBox, 0, 0, width, height);
    } else if (any) {
      rect_int_init(mMaskBox, std::max(box.x1, 0), std::max(box.y1, 0), std::min(box.x2, width),
                    std::min(box.y2, height));
    } else {
      rect_int_init(mMaskBox, 0, 0, 0, 0);
    }
    // The surface is copied in when drawing first needs it; solid fills before that are
    // kept (and what a former build kept goes with its layer).
    mLayerCopied = false;
    p.recorded.Clear();
    mState.clipOn = 1;
  }
  mState.clipDirty = 0;
  RestoreClipBox();
}

void cRendererSurface::MakeClipMask() {
  if (!mMask || mMaskMade) return;
  mMaskMade = true;
  rRendererPipeline& p = *mPipeline;
  const int32_t width = mBuiltWidth;
  const bool inside = mMaskInside;
  int32_t* row_x1 = mMaskRows;
  int32_t* row_x2 = mMaskRows + mCapacityHeight;
  int32_t* full1 = mMaskRows + 2 * size_t(mCapacityHeight);
  int32_t* full2 = mMaskRows + 3 * size_t(mCapacityHeight);
  for (int32_t y = 0; y < mBuiltHeight; ++y) {
    std::memset(mMask + size_t(y) * size_t(mCapacityWidth), inside ? 0 : 255, size_t(width));
    row_x1[y] = width;
    row_x2[y] = 0;
    full1[y] = 0;
    full2[y] = 0;
  }
  p.clipSpans.ForEachSpan([&](size_t, const rKeptScanlines::rSpan& span) {
    p.mask.Span(span.y, span.x, span.len, p.clipSpans.Covers(span));
  });
  p.clipSpans.Clear();
}

const uint8_t* cRendererSurface::ClipMask() {
  MakeClipMask();
  return mMask;
}

// Inside the shapes only the rows' touched parts can reach the surface; outside them, all.
const rRowSpans* cRendererSurface::MaskSpans(rRowSpans& spans) const {
  if (!mState.clipInside) return nullptr;
  spans = {mMaskRows, mMaskRows + mCapacityHeight, mMaskRows + 2 * size_t(mCapacityHeight),
           mMaskRows + 3 * size_t(mCapacityHeight)};
  return &spans;
}

void cRendererSurface::CopyToLayer() {
  rRowSpans spans;
  mSurface->CopyTo(mLayer, mCapacityWidth, mMaskBox, MaskSpans(spans));
}

void cRendererSurface::PrepareClipLayer() {
  if (!mMask) return;
  rRendererPipeline& p = *mPipeline;
  if (!mLayerCopied) {
    MakeClipMask();
    CopyToLayer();
    mLayerCopied = true;
  }
  if (!p.recorded.Empty()) {
    p.recorded.ReplayAll(p.layerBase);
    p.recorded.Clear();
  }
}

void cRendererSurface::ComposeRecordedFills() {
  rRendererPipeline& p = *mPipeline;
  const size_t row_bytes = size_t(mCapacityWidth) * size_t(cnLayerPixelBytes);
  if (p.recordRow.size() < row_bytes) p.recordRow.resize(row_bytes);
  // The layer's accessors read and write the one row whatever row they are asked for. The
  // fills were kept while blending by alpha, so the surface's base blends as the layer's.
  mSurface->BindLayer(p.recordRow.data(), 0);
  BindBases();
  p.recorded.Rewind();
  auto has = [&](int32_t y) { return p.recorded.Seek(y); };
  auto draw_inline = [&](int32_t y, int32_t x1, int32_t x2, uint8_t* row) {
    rRendererPipeline::tBase& base = row ? p.layerBase : p.base;
    base.clip_box(x1, y, x2 - 1, y);
    p.recorded.ReplayRow(base, y);
  };
  // Made once: the surface's composers take it for every span.
  const std::function<void(int32_t, int32_t, int32_t, uint8_t*)> draw = draw_inline;
  const bool anti_alias = mState.antiAlias != 0;
  if (!mMaskMade && mMaskInside && p.clipSpans.FilledGroups() <= 1) {
    // One pass made the clip: its covers are the mask's bytes, read where they are kept.
    const int32_t width = mBuiltWidth;
    const int32_t height = mBuiltHeight;
    int32_t row_y = -1;
    bool row_has = false;
    // A row whose only fill is an opaque run: the pixels it covers take one value, found
    // by drawing the colour once on the spare row.
    const rKeptScanlines::rSpan* opaque = nullptr;
    agg::rgba8 opaque_color, pixel_color;
    uint8_t pixel[4] = {};
    bool pixel_made = false;
    // The rows' edges are read, and a new row starts in pages the processor has not
    // fetched ahead: two rows down, the pixels about this row's edges are asked for now.
    int32_t row_end = 0;
    const size_t pixel_bytes = size_t(mSurface->PixelBytes());
    auto fetch_ahead = [&](int32_t y, int32_t x) {
      if (y < height) __builtin_prefetch(mSurface->ReadRow(y) + size_t(x) * pixel_bytes, 1);
    };
    p.clipSpans.ForEachSpan([&](size_t, const rKeptScanlines::rSpan& span) {
      if (span.y < 0 || span.y >= height) return;
      if (span.y != row_y) {
        fetch_ahead(span.y + 2, std::clamp(span.x, 0, width - 1));
        fetch_ahead(span.y + 2, std::clamp(row_end - 1, 0, width - 1));
        row_y = span.y;
        row_has = has(row_y);
        opaque = row_has ? p.recorded.SoleOpaqueRun(row_y, opaque_color) : nullptr;
        if (opaque && (!pixel_made || std::memcmp(&opaque_color, &pixel_color, sizeof(pixel_color)) != 0)) {
          p.layerBase.clip_box(0, 0, 0, 0);
          p.layerBase.blend_hline(0, 0, 0, opaque_color, agg::cover_full);
          std::memcpy(pixel, p.recordRow.data(), sizeof(pixel));
          pixel_color = opaque_color;
          pixel_made = true;
        }
      }
      if (!row_has) return;
      const bool run = span.len < 0;
      const agg::int8u* covers = p.clipSpans.Covers(span);
      int32_t x = span.x;
      int32_t end = x + (run ? -span.len : span.len);
      row_end = end;
      if (x < 0) {
        if (!run) covers -= x;
        x = 0;
      }
      end = std::min(end, width);
      if (x >= end) return;
      if (opaque && opaque->x <= x && end <= opaque->x - opaque->len) {
        mSurface->ComposeOpaqueSpan(pixel, anti_alias, row_y, x, end, covers, run);
        return;
      }
      // Where the clip is full the fills go straight onto the surface.
      if (run && *covers == agg::cover_full) {
        draw_inline(row_y, x, end, nullptr);
        return;
      }
      mSurface->ComposeDrawingSpan(p.recordRow.data(), anti_alias, row_y, x, end, covers, run, draw);
    });
  } else {
    MakeClipMask();
    rRowSpans spans;
    mSurface->ComposeDrawingByRuns(p.recordRow.data(), mMask, anti_alias, mCapacityWidth, mMaskBox, MaskSpans(spans),
                                   has, draw);
  }
  p.recorded.Clear();
  mSurface->BindLayer(mLayer, mCapacityWidth);
  BindBases();
}

void cRendererSurface::ComposeClipLayer() {
  if (!mLayerPending) return;
  mLayerPending = false;
  rRendererPipeline& p = *mPipeline;
  if (!mAttached || !mMask) {
    p.recorded.Clear();
    return;
  }
  // Only kept fills: the layer was never filled.
  if (!mLayerCopied) {
    if (!p.recorded.Empty()) ComposeRecordedFills();
    return;
  }
  PrepareClipLayer();
  rRowSpans spans;
  mSurface->ComposeLayer(mLayer, mMask, mState.antiAlias != 0, mCapacityWidth, mMaskBox, MaskSpans(spans));
}
