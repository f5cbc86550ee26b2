// The hairline and pattern-line painters of the shape pipeline.
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_renderer_pipeline.h"

// Paints nothing yet: the hairline painter comes with its own unit's work.
void cRendererSurface::PaintHairline(rVertexSource& source, unsigned path_id, const rPaintColor* color, bool paint,
                                     bool shadow, cHitTest* hit, bool shadow_stroke, bool shadow_fill,
                                     bool shadow_markers, bool& stroke_iterated, bool& shadow_drawn) {
  (void)source;
  (void)path_id;
  (void)color;
  (void)paint;
  (void)shadow;
  (void)hit;
  (void)shadow_stroke;
  (void)shadow_fill;
  (void)shadow_markers;
  (void)stroke_iterated;
  (void)shadow_drawn;
}

// Paints nothing yet: the pattern-line painter comes with its own unit's work.
void cRendererSurface::PaintPatternLine(bool paint, bool shadow, cHitTest* hit, bool shadow_stroke, bool shadow_fill,
                                        bool shadow_markers, bool& stroke_iterated, bool& shadow_drawn) {
  (void)paint;
  (void)shadow;
  (void)hit;
  (void)shadow_stroke;
  (void)shadow_fill;
  (void)shadow_markers;
  (void)stroke_iterated;
  (void)shadow_drawn;
}
