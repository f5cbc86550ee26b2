// The image and pattern painters of the drawing context.
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_renderer_pipeline.h"

// Paints nothing yet: the pattern painter comes with the image painter's work.
void cRendererSurface::PaintPattern(rVertexSource& source, const rRectD& box, unsigned path_id, cHitTest* hit) {
  (void)source;
  (void)box;
  (void)path_id;
  (void)hit;
}
