// The one-pixel frame that previews and swatches draw along the edges of their picture.
#pragma once

#include <cstdint>

class cRendererSurface;

// Drops the context's transformations, then strokes (0, 0)-(width - 1, height - 1) on the
// pixel grid, one pixel wide, unfilled, in the colour (opaque black by default).
void scene_frame_paint(cRendererSurface& rs, int32_t width, int32_t height, uint32_t color = 0xFF000000u);
