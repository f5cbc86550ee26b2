// The AGG side of bitmap drawing: what the context keeps for drawing images (the RGBA copy
// of the bitmap being drawn, the filter kernel of the image filter, the pattern canvas and
// the context that renders it), the image tint span converter and the image filter table.
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_color_rgba.h>
#include <agg_image_filters.h>
#include <agg_span_allocator.h>

#include <cstdint>
#include <memory>

#include "framework/render/zef_composition_agg.h"
#include "framework/render/zef_graphics_state.h"
#include "framework/render/zef_surface.h"

class cRendererSurface;

// Computes the kernel of an eImageFilter, normalised; a value outside the table computes
// the bilinear kernel.
void image_filter_lut_compute(agg::image_filter_lut& lut, uint8_t filter);

// The image tint: after the image span generator, each pixel is composed (as the pixel
// being drawn on) with the tint colour, opaque, by the operation of a composition mode
// taken with the pixel's own alpha; then, for a tint colour below alpha 255, every channel
// becomes value x alpha shr 8. A mode outside 1..28 (DST among them) composes nothing.
class rImageTintSpan {
public:
  void Init(uint8_t mode, const rPaintColor& color) {
    mOperation = composition_operation(mode);
    if (mOperation == composition_operation(COMPOSITION_DST)) mOperation = cnCompositionOperations;
    mColor = color;
  }
  // Nothing to do: no operation and an opaque colour.
  bool Idle() const { return mOperation >= cnCompositionOperations && mColor.a == 255; }

  void prepare() {}
  void generate(agg::rgba8* span, int, int, unsigned len) {
    if (mOperation < cnCompositionOperations) {
      for (unsigned i = 0; i < len; ++i) {
        rCompositionBlenderClipToDst<agg::order_rgba>::blend_pix(mOperation, &span[i].r, mColor.r, mColor.g, mColor.b,
                                                                 255, agg::cover_full);
      }
    }
    if (mColor.a < 255) {
      const unsigned a = mColor.a;
      for (unsigned i = 0; i < len; ++i) {
        span[i].r = agg::int8u(span[i].r * a >> 8);
        span[i].g = agg::int8u(span[i].g * a >> 8);
        span[i].b = agg::int8u(span[i].b * a >> 8);
        span[i].a = agg::int8u(span[i].a * a >> 8);
      }
    }
  }

private:
  unsigned mOperation = cnCompositionOperations;
  rPaintColor mColor{};
};

struct rImageResources {
  // The RGBA copy of the bitmap drawn last (kept: an unchanged bitmap is not converted
  // again).
  rRGBABuffer buffer;
  // The kernel of the image filter lutFilter (none computed: 256 and above).
  agg::image_filter_lut lut;
  int32_t lutFilter = 256;
  agg::span_allocator<agg::rgba8> spans;
  agg::span_allocator<agg::gray8> graySpans;
  // The canvas the fill's tile is repeated over, the size of the shape's box.
  rRGBABuffer patternCanvas;
};

// The most pixels a pattern canvas may have (a shape's box in user space can be of any
// size).
inline constexpr int64_t cnPatternCanvasMaxPixels = int64_t(1) << 26;
