#include "framework/render/context/zef_composition_agg.h"

#include "framework/raster/zef_bitmaps.h"

void composition_blend_pixel(uint8_t mode, uint8_t format, uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b,
                             uint8_t a, uint8_t cover) {
  if (!pixel) return;
  const unsigned op = composition_operation(mode);
  switch (format) {
    case px32RGBA: rCompositionBlender<agg::order_rgba>::blend_pix(op, pixel, r, g, b, a, cover); break;
    case px32BGRA: rCompositionBlender<agg::order_bgra>::blend_pix(op, pixel, r, g, b, a, cover); break;
    case px32ARGB: rCompositionBlender<agg::order_argb>::blend_pix(op, pixel, r, g, b, a, cover); break;
    case px32ABGR: rCompositionBlender<agg::order_abgr>::blend_pix(op, pixel, r, g, b, a, cover); break;
    default: break;
  }
}
