// Path groups drawn again with the current style, as one object: one shadow for the whole
// group, then the fills, the strokes with their line ends (or the strokes first), then the
// vertex marks.
#include <algorithm>

#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/paint/zef_paint_agg.h"

namespace {


}  // namespace

// DrawPathGroup works out each item's offset, then walks the items once per layer, with
// DrawPathGroupStrokes run before or after the fills. Items are numbered from 1, and bit 1 of an
// item's use asks for the fill, bit 2 for the stroke. Before painting an item, each loop calls
// UseGroupPath, which makes it the current path and resets the shape matrix and offset left by the
// item before. The layers share this state and mDrawGroup, so offsets and work paths must be ready
// before the first layer.
void cRendererSurface::UseGroupPath(rPathGroupItem& item) {
  rRendererPipeline& p = *mPipeline;
  mCurrentPath = &item.Path();
  p.input.attach(mState.pipelineTransforms ? item.Path() : item.Work());
  mShapeMatrix = affine_identity();
  mShapeOffsetX = 0;
  mShapeOffsetY = 0;
  if (item.drawOffsetX != 0 || item.drawOffsetY != 0) {
    if (mState.pipelineTransforms) {
      // The input is the recorded path itself here, so the offset travels as a matrix.
      mShapeMatrix = rAffineMatrix{1, 0, 0, 1, item.drawOffsetX, item.drawOffsetY};
    } else {
      // The work path's vertices already hold the offset, so the matrix stays identity and only
      // the amounts are noted.
      mShapeOffsetX = item.drawOffsetX;
      mShapeOffsetY = item.drawOffsetY;
    }
  }
}

void cRendererSurface::PaintGroupShadow(cPathGroup& group) { ShadowPass(true, true, true, &group); }

void cRendererSurface::DrawRecordedGroup(cBase* group, cBase* hit) { DrawPathGroup(group, hit, 0, 0); }

void cRendererSurface::DrawPathGroup(cBase* object, cBase* hit_object, double x, double y) {
  // The type is checked before the cast below; a null or foreign object draws nothing.
  if (!object || !object->Identify(cPathGroup::TypeId())) return;
  cPathGroup& group = *static_cast<cPathGroup*>(object);
  cHitTest* hit = ValidHitTest(hit_object);
  // Comes before the early return, so an empty group clears the current path too.
  SetCurrentPath(nullptr, 0, 0);
  if (!mAttached || group.Count() == 0) return;

  // Each item's move: none while the offset and every recorded position are 0; else the
  // group's box corner goes to the offset and each item to its own position from there.
  bool moves = x != 0 || y != 0;
  for (int32_t i = 1; i <= group.Count(); ++i) {
    const rPathGroupItem* item = group.At(i);
    // One displaced item switches the whole group to positioned drawing, so items at 0, 0 are
    // shifted as well.
    if (item->dx != 0 || item->dy != 0) moves = true;
  }
  const rRectD box = moves ? group.Bounds() : rRectD{};
  for (int32_t i = 1; i <= group.Count(); ++i) {
    rPathGroupItem* item = group.At(i);
    // With x = 100, dx = 5 and a box starting at 10, the item moves by 95; an item with dx = 0
    // moves by 90.
    item->drawOffsetX = moves ? x + item->dx - box.x1 : 0;
    item->drawOffsetY = moves ? y + item->dy - box.y1 : 0;
    if (!mState.pipelineTransforms) {
      // Strokes keep their width: the path is moved and transformed before it is stroked.
      agg::path_storage& work = item->Work();
      // A fresh copy for each draw keeps the recorded path unchanged, so offsets and
      // transformations do not pile up.
      work = item->Path();
      if (item->drawOffsetX != 0 || item->drawOffsetY != 0) {
        work.translate_all_paths(item->drawOffsetX, item->drawOffsetY);
      }
      // Follows the move, so the offset is transformed too: under a doubling scale, 95 becomes
      // 190.
      ApplyTransformList(work);
    }
  }
  // Must be set before any stroke call, as DrawPathGroupStrokes takes its group from here and
  // returns on null.
  mDrawGroup = &group;

  if (mState.shadowMode != SHADOW_NONE) PaintGroupShadow(group);
  if (mState.StrokeFirst()) DrawPathGroupStrokes(hit);

  // The fills.
  const uint8_t mode = mState.fillPaintMode;
  const uint8_t fill = mState.fillMode;
  for (int32_t i = 1; i <= group.Count(); ++i) {
    rPathGroupItem* item = group.At(i);
    if (!(item->use & 1)) continue;
    UseGroupPath(*item);
    auto solid = [&] {
      if (!mState.fillColor.Visible()) return;
      PaintSolid(FillSource(), true, 0, mState.fillColor);
      if (hit) RecordHit(FillSource(), 0, hit, true);
    };
    auto pattern = [&] {
      if (!mState.patternOn) return;
      // PaintPattern carries the corners of this box through mShapeMatrix, so UseGroupPath must
      // have run for the item. Without a box nothing is painted.
      rRectD item_box{};
      if (paint_source_box(item->Curve(), 0, item_box)) PaintPattern(FillSource(), item_box, 0, hit);
    };
    if (mode == PAINT_PLAIN) {
      if (fill == FILL_PATTERN) {
        pattern();
      } else if (fill != FILL_NONE) {
        // Plain mode has no gradients: a gradient fill comes out in the solid fill colour.
        solid();
      }
    } else if (mode == PAINT_OUTLINE || mode == PAINT_CENTERLINE) {
      // The fill colour decides whether anything is drawn, even when the tint replaces it.
      if (fill != FILL_NONE && mState.fillColor.Visible()) {
        bool iterated = true, drawn = true;
        PaintHairline(FillSource(), 0, mState.tintColor.Visible() ? &mState.tintColor : &mState.fillColor, true,
                      false, hit, false, item->use == 3, false, iterated, drawn);
      }
    } else if (fill == FILL_SOLID) {
      solid();
    } else if (fill == FILL_PATTERN) {
      pattern();
    } else if (fill == FILL_GRADIENT && mState.fillGradientKind != GRADIENT_NONE) {
      PaintGradient(FillSource(), true, 0);
      if (hit) RecordHit(FillSource(), 0, hit, true);
    }
  }

  // Interiors of what is not filled.
  if (hit && hit->HitInterior()) {
    for (int32_t i = 1; i <= group.Count(); ++i) {
      rPathGroupItem* item = group.At(i);
      // Catches items that are only stroked, and fillable ones while filling is off. An item with
      // use 3 and a solid fill is left to the fill loop.
      if (item->use == 2 || ((item->use & 1) && fill == FILL_NONE)) {
        UseGroupPath(*item);
        RecordHit(FillSource(), 0, hit, true);
      }
    }
  }

  if (!mState.StrokeFirst()) DrawPathGroupStrokes(hit);

  if (mState.vertexMarkersOn) {
    for (int32_t i = 1; i <= group.Count(); ++i) {
      rPathGroupItem* item = group.At(i);
      if (!(item->use & 2)) continue;
      UseGroupPath(*item);
      PaintVertexMarks(hit, true, false);
    }
  }
}

// Strokes all items first and adds the line ends in a second loop, so that no later item's stroke
// covers an earlier item's marker.
void cRendererSurface::DrawPathGroupStrokes(cHitTest* hit) {
  if (!mDrawGroup || !mAttached) return;
  cPathGroup& group = *mDrawGroup;
  const uint8_t style = mState.lineStyle;
  const uint8_t mode = mState.penPaintMode;
  const bool lines = style == LINE_SOLID || style == LINE_DASHED;
  const rPaintColor& line = mState.penColor;
  const rPaintColor* wire = mState.tintColor.Visible() ? &mState.tintColor : &line;
  // Solid strokes need a width above 0; the hairline branches test only the colour's visibility.
  const bool drawn = line.Visible() && mState.lineWidth > 0;
  const bool pen_gradient = mState.penGradientOn && mState.penGradientKind != GRADIENT_NONE;

  if (style != LINE_NONE) {
    for (int32_t i = 1; i <= group.Count(); ++i) {
      rPathGroupItem* item = group.At(i);
      if (!(item->use & 2)) continue;
      UseGroupPath(*item);
      bool iterated = true, shadow_drawn = true;
      const bool with_fill = item->use == 3;
      auto hairline = [&](rVertexSource& source, const rPaintColor* color) {
        PaintHairline(source, 0, color, true, false, hit, true, with_fill, true, iterated, shadow_drawn);
      };
      auto solid = [&] {
        if (!drawn) return;
        PaintSolid(StrokeSource(), false, 0, line);
        if (hit) RecordHit(StrokeSource(), 0, hit, false);
      };
      if (mode == PAINT_PLAIN) {
        if (lines && mState.Hairline()) {
          if (line.Visible()) hairline(StrokeSource(), nullptr);
        } else {
          // Also reached by a pattern line, which plain mode draws as a solid stroke.
          solid();
        }
      } else if (mode == PAINT_OUTLINE || mode == PAINT_CENTERLINE) {
        // Outline mode traces the edges of the widened stroke, centerline mode the path itself.
        if (line.Visible()) hairline(mode == PAINT_OUTLINE ? StrokeSource() : FillSource(), wire);
      } else if (lines) {
        if (mState.Hairline()) {
          if (line.Visible()) hairline(StrokeSource(), nullptr);
        } else if (pen_gradient) {
          // Neither the pen colour nor the line width is tested for a gradient.
          PaintGradient(StrokeSource(), false, 0);
          if (hit) RecordHit(StrokeSource(), 0, hit, false);
        } else {
          solid();
        }
      } else if (style == LINE_PATTERN && mState.LinePatternOn()) {
        PaintPatternLine(true, false, hit, true, with_fill, true, iterated, shadow_drawn);
      }
    }
  }

  // Outside the line style test above, so markers are drawn even with LINE_NONE.
  if (!mState.markersOn) return;
  rRendererPipeline& p = *mPipeline;
  for (int32_t i = 1; i <= group.Count(); ++i) {
    rPathGroupItem* item = group.At(i);
    if (!(item->use & 2)) continue;
    UseGroupPath(*item);
    // The marker collector sees the item's line ends while its stroke is iterated.
    p.rasterizer.reset();
    // Repeated although the stroke may be painted already: the first loop ended on another item,
    // and MarkerSource() needs this one's ends.
    p.rasterizer.add_path(StrokeSource(), 0);
    if (mode == PAINT_PLAIN) {
      if (!drawn) continue;
      PaintSolid(MarkerSource(), false, 0, line);
    } else if (mode == PAINT_OUTLINE || mode == PAINT_CENTERLINE) {
      if (!line.Visible()) continue;
      bool iterated = true, shadow_drawn = true;
      PaintHairline(MarkerSource(), 0, wire, true, false, hit, false, false, false, iterated, shadow_drawn);
      // PaintHairline was handed the hit test, so the recording below is skipped.
      continue;
    } else if (pen_gradient) {
      PaintGradient(MarkerSource(), false, 0);
    } else {
      if (!drawn) continue;
      PaintSolid(MarkerSource(), false, 0, line);
    }
    if (hit) RecordHit(MarkerSource(), 0, hit, false);
  }
}
