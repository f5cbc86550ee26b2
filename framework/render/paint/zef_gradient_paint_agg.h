// The AGG side of gradient painting: what a rasteriser holds, painted through a gradient's
// span generator onto a renderer base, always anti-aliased.
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/paint/zef_gradient_paint.h"

class cGradient;
class rPeriodicDistortion;

// Renders the rasteriser's content (added by the caller) with the gradient's colours at each
// pixel's place in the gradient's space (the mapping), moved by the distortion when given.
// Nothing is painted for a gradient without a colour table or function (a contour kind
// without its map, a kind without a function). With by_runs false every pixel steps the
// coordinates one at a time, which the quicker runs must match bit for bit (tests compare).
void gradient_render(rRendererPipeline::tRasterizer& rasterizer, agg::scanline_u8& scanline,
                     rRendererPipeline::tBase& base, cGradient& gradient, const rGradientMapping& mapping,
                     const rPeriodicDistortion* distortion, bool by_runs = true);
