// The shadow painter of the shape pipeline: one mask of the shadow-casting parts of the
// current shape, moved, cast or grown, blurred and blended in the shadow colour.
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_renderer_pipeline.h"

// Paints nothing yet: the shadow painter comes with its own unit's work.
void cRendererSurface::PaintShadow(bool stroke, bool fill, bool markers) {
  (void)stroke;
  (void)fill;
  (void)markers;
}
