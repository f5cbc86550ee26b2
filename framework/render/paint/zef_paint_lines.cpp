// The hairline and pattern-line painters of the shape pipeline: one-pixel outlines, and the
// pen's image pattern repeated along the path.
#include <agg_renderer_base.h>

#include <algorithm>
#include <cmath>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_graphics_state_agg.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/paint/zef_paint_agg.h"

namespace {

// The hit test's mask as a grey pixel format, and the source moved onto it.
struct rHitTarget {
  rHitTarget(cHitTest& hit, rRendererPipeline& p, rVertexSource& source)
      : pixels(hit.MaskPixels()), base(pixels.Format()) {
    rCoverageMask& mask = hit.MaskPixels();
    // Device coordinates move by minus the mask's corner: with X1 at 100, a vertex at x 103 lands
    // in column 3. The corner is read here once, so the mask must have its final place before this
    // is built.
    p.hitShift = {1, 0, 0, 1, -double(mask.X1()), -double(mask.Y1())};
    p.hitLink.Bind(&p.hitTransformer, &source);
  }
  // Must stay declared ahead of base, which is built from its Format().
  rGray8Pixels pixels;
  agg::renderer_base<rGray8Format> base;
};

}  // namespace

// Where the painters draw, with the shadow first when asked; false when nothing is to be
// painted.
bool cRendererSurface::LinePainterStart(bool paint, bool shadow, bool shadow_stroke, bool shadow_fill,
                                        bool shadow_markers, bool& stroke_iterated, bool& shadow_drawn) {
  rRendererPipeline& p = *mPipeline;
  // Nothing is rendered from this pass; the stroke is read to its end for the line ends, as the
  // group shadow does before it takes the marker vertices. The caller's flag keeps it to one pass
  // per shape.
  if (!stroke_iterated && mState.markersOn) {
    p.rasterizer.reset();
    p.rasterizer.add_path(StrokeSource(), 0);
    stroke_iterated = true;
  }
  // Drawn ahead of the line so that it lies beneath it. The flag goes back to the caller, so a
  // second painter of the same shape casts no second shadow.
  if (shadow && !shadow_drawn && mState.shadowMode != SHADOW_NONE) {
    PaintShadow(shadow_stroke, shadow_fill, shadow_markers);
    shadow_drawn = true;
  }
  return paint && mAttached;
}

void cRendererSurface::PaintHairline(rVertexSource& source, unsigned path_id, const rPaintColor* color, bool paint,
                                     bool shadow, cHitTest* hit, bool shadow_stroke, bool shadow_fill,
                                     bool shadow_markers, bool& stroke_iterated, bool& shadow_drawn) {
  if (!LinePainterStart(paint, shadow, shadow_stroke, shadow_fill, shadow_markers, stroke_iterated, shadow_drawn)) {
    return;
  }
  rRendererPipeline& p = *mPipeline;
  const bool anti_alias = mState.antiAlias != 0;
  // The master alpha once: an aliased colour already carries it (StoreColor).
  rPaintColor c = color ? *color : mState.penColor;
  // Adding 127 rounds to nearest: alpha 150 under master alpha 200 gives 30127 / 255 = 118, where
  // plain division would give 117.
  if (anti_alias && mState.masterAlpha != 255) c.a = uint8_t((unsigned(c.a) * mState.masterAlpha + 127) / 255);
  const agg::rgba8 rgba(c.r, c.g, c.b, c.a);

  // Stroke polygons are outlined at least 1.6 device pixels wide.
  const double width = stroker_width(p, mState);
  const double least = HairlineWidth();
  // The stroker is shared state, so a raised width must be put back on each way out below. At a
  // zoom of 0.5 the least width is 3.2 user units, and a pen of 1 is raised to that.
  const bool raise = anti_alias && width < least;
  if (raise) stroker_width(p, mState, least);

  rVertexSource* from = &source;
  if (BeginPaint(from) && c.a != 0) {
    draw_outline(*p.target, *from, path_id, rgba, anti_alias, Painters().profile);
    EndPaint();
  }

  if (hit) {
    if (hit->RecordAreas()) {
      // Areas are recorded with the pen's own width, whereas the mask below is drawn with the
      // raised one, to match the line as painted.
      if (raise) stroker_width(p, mState, width);
      RecordHit(source, path_id, hit, false);
      return;
    }
    rRectD box{};
    if (paint_source_box(source, path_id, box)) {
      const rPixelBox b = pixel_box(box, 0);
      // RecordBox comes first: the target built next takes its pixels and its shift from the mask.
      if (hit->RecordBox(b.x1, b.y1, b.x2, b.y2, 0, mDeviceClip, mOriginX, mOriginY) &&
          hit->MaskPixels().IsValid()) {
        rHitTarget target(*hit, p, source);
        // The grey level is the master alpha alone; the colour's own alpha plays no part in the
        // mask.
        draw_outline(target.base, p.hitLink, path_id, agg::gray8(mState.masterAlpha, 255), anti_alias,
                     Painters().profile);
        if (hit->ClipWithLayer() && mState.clipOn) {
          // A stale clip layer is rebuilt before it cuts the mask; mMask and clipOn are read after
          // that.
          if (mState.clipDirty) BuildClipLayer();
          if (mMask && mState.clipOn) hit->ClipToLayer(ClipMask(), mBuiltWidth, mBuiltHeight, mCapacityWidth);
        }
      }
    }
  }
  if (raise) stroker_width(p, mState, width);
}

void cRendererSurface::PaintPatternLine(bool paint, bool shadow, cHitTest* hit, bool shadow_stroke, bool shadow_fill,
                                        bool shadow_markers, bool& stroke_iterated, bool& shadow_drawn) {
  if (!LinePainterStart(paint, shadow, shadow_stroke, shadow_fill, shadow_markers, stroke_iterated, shadow_drawn)) {
    return;
  }
  // By now the shadow and the stroke pass are done, so a missing pattern skips just the line and
  // its hit.
  if (!mState.linePattern || !mState.linePattern->pattern) return;
  tLinePattern& pattern = *mState.linePattern->pattern;
  rRendererPipeline& p = *mPipeline;
  rVertexSource* from = &FillSource();
  if (BeginPaint(from)) {
    draw_pattern_line(*p.target, pattern, *from, 0, mState.LinePatternStart());
    EndPaint();
  }
  if (!hit) return;
  rRectD box{};
  if (!paint_source_box(FillSource(), 0, box)) return;
  // The path's box knows nothing of the image's height, so it is widened by it; a negative height
  // counts as 0, and 1e6 caps the growth.
  const double grow = std::clamp(mState.LinePatternHeight(), 0.0, 1e6);
  const rPixelBox b = pixel_box(box, grow);
  if (!hit->RecordBox(b.x1, b.y1, b.x2, b.y2, 0, mDeviceClip, mOriginX, mOriginY) ||
      !hit->MaskPixels().IsValid()) {
    return;
  }
  rHitTarget target(*hit, p, FillSource());
  pattern_line_into(target.base.ren(), p.hitLink, mState, mState.masterAlpha);
  if (hit->ClipWithLayer() && mState.clipOn) {
    if (mState.clipDirty) BuildClipLayer();
    if (mMask && mState.clipOn) hit->ClipToLayer(ClipMask(), mBuiltWidth, mBuiltHeight, mCapacityWidth);
  }
}
