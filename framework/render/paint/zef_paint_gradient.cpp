// The gradient painter of the shape pipeline: fills or strokes a source with the fill's or
// the pen's gradient, laid onto the shape's box (or the surface) and carried through the
// shape's transformations, always anti-aliased.
#include <algorithm>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_agg_extensions.h"
#include "framework/render/paint/zef_gradient_paint_agg.h"
#include "framework/render/paint/zef_paint_agg.h"

void cRendererSurface::PaintGradient(rVertexSource& source, bool is_fill, unsigned path_id) {
  if (!mAttached) return;
  const uint8_t kind = is_fill ? mState.fillGradientKind : mState.penGradientKind;
  cGradient* gradient = is_fill ? mState.fillGradient : mState.penGradient;
  if (!gradient || kind == GRADIENT_NONE || kind > GRADIENT_GOURAUD_TRIANGLES) return;
  rRendererPipeline& p = *mPipeline;
  if (kind == GRADIENT_AUTO_CONTOUR) {
    // The contour follows the path being filled; without one nothing is painted.
    if (!mCurrentPath || !static_cast<cGradientContour*>(gradient)->ContourFromPathStorage(*mCurrentPath)) return;
  }

  // The reference box: the gradient's own, or the shape's before its transformations (the
  // path for a fill, the stroke polygon for a pen), or the surface.
  const bool pen_apart = !is_fill && !mState.pipelineTransforms;
  rRectD box{};
  bool has_box = false;
  if (gradient->TieTo()) {
    if (gradient->HasBounds()) {
      has_box = gradient->GetBounds(box.x1, box.y1, box.x2, box.y2);
    } else {
      rVertexSource& shape = is_fill || pen_apart
                                 ? static_cast<rVertexSource&>(p.curvesSource)
                                 : (mState.lineStyle == LINE_DASHED ? static_cast<rVertexSource&>(p.dashStrokeSource)
                                                                    : static_cast<rVertexSource&>(p.strokeSource));
      has_box = paint_source_box(shape, 0, box);
    }
  }
  if (!has_box) {
    box.x1 = 0;
    box.y1 = 0;
    box.x2 = mVisible.x2;
    box.y2 = mVisible.y2;
  }

  // Its corners through the shape's transformations (onto the effect layer when one is
  // open).
  double corners[8] = {box.x1, box.y1, box.x2, box.y1, box.x2, box.y2, box.x1, box.y2};
  bool non_affine = false;
  const bool shape_move = !matrix_is_identity(mShapeMatrix);
  for (int32_t i = 1; i <= mState.transformations.Count(); ++i) {
    const uint8_t entry = mState.transformations.Entry(i)->kind;
    if (entry >= TRANSFORM_PERSPECTIVE && entry <= TRANSFORM_WARP_MAGNIFIER) non_affine = true;
  }
  for (int i = 0; i < 4; ++i) {
    double& x = corners[2 * i];
    double& y = corners[2 * i + 1];
    if (pen_apart) {
      x += mShapeOffsetX;
      y += mShapeOffsetY;
    } else if (shape_move) {
      matrix_transform_point(mShapeMatrix, x, y);
    }
    mState.transformations.Transform(x, y, true);
    if (!matrix_is_identity(mWorld)) matrix_transform_point(mWorld, x, y);
    if (mEffectBitmap) {
      x -= mEffectX;
      y -= mEffectY;
    }
  }
  rGradientMapping mapping;
  if (!gradient_mapping(*gradient, kind, box, corners, non_affine, mapping)) return;

  rPeriodicDistortion distortion;
  const bool distorted = mState.fillPaintMode == PAINT_NORMAL && (is_fill || mState.penDistortion) &&
                         gradient_distortion(mState, distortion);

  rVertexSource* from = pen_apart ? &FillSource() : &source;
  if (!BeginPaint(from)) return;
  p.rasterizer.reset();
  p.rasterizer.add_path(*from, path_id);
  const bool own_rule = !is_fill && mState.PenFillRule() != mState.fillRule;
  if (own_rule) {
    p.rasterizer.filling_rule(mState.PenFillRule() == FILL_EVENODD ? agg::fill_even_odd : agg::fill_non_zero);
  }
  // Gradients have soft edges whatever the anti-alias setting.
  const bool aliased = !mState.antiAlias;
  if (aliased) p.ApplyGamma(0, true, mState.gamma, mState.masterAlpha);
  gradient_render(p.rasterizer, p.scanline, *p.target, *gradient, mapping, distorted ? &distortion : nullptr);
  if (aliased) p.ApplyGamma(0, false, mState.gamma, mState.masterAlpha);
  if (own_rule) p.rasterizer.filling_rule(mState.fillRule == FILL_EVENODD ? agg::fill_even_odd : agg::fill_non_zero);
  EndPaint();
}
