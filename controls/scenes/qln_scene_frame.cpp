/*
 * Resets the surface's drawing state, then strokes a one-pixel outline; a picture 10 pixels wide
 * gets its right edge at x = 9.
 */
#include "controls/scenes/qln_scene_frame.h"

#include "framework/render/context/zef_renderer.h"

void scene_frame_paint(cRendererSurface& rs, int32_t width, int32_t height, uint32_t color) {
  rs.ResetWorldMatrix(false);
  rs.ResetTransformations(true);
  rs.SetPixelSnap(0.5, 0.5);
  rs.SetSolidLine();
  rs.SetLineWidth(1);
  rs.NoFill();
  rs.SetLineColor(color);
  rs.Rectangle(nullptr, 0, 0, width - 1, height - 1);
}
