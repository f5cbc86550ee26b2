// The gradient painter of the shape pipeline: fills or strokes a source with the fill's or
// the pen's gradient.
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_renderer_pipeline.h"

// Paints nothing yet: the gradient painter comes with its own unit's work.
void cRendererSurface::PaintGradient(rVertexSource& source, bool is_fill, unsigned path_id) {
  (void)source;
  (void)is_fill;
  (void)path_id;
}
