// A bitmap of the given size bound as a surface with a renderer attached: what the benchmarks
// that draw a thumbnail grid draw into.
#pragma once

#include <cstdint>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"

namespace zef_bench {

struct rDrawTarget {
  rDrawTarget(int32_t width, int32_t height) : bitmap(width, height, bmf_32BGRA) {
    ready = bitmap.Allocate(0, 0) && surface.Bind(&bitmap, true) && rs.Attach(&surface);
  }

  cBitmap bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  bool ready = false;
};

}  // namespace zef_bench
