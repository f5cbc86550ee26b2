// The one rasterisation of an icon source, shared by the generator (make_embedded.cpp) and
// the test that keeps the committed PNGs in step with their sources: the SVG drawn by the
// framework's renderer on a transparent square of the side its width attribute gives,
// the viewBox mapped onto the whole square, straight alpha.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/vector/zef_svg.h"

// The side an icon source asks for: its outermost width attribute; 0 when there is none.
inline int32_t icon_side(std::string_view svg_text) {
  const size_t at = svg_text.find(" width=\"");
  if (at == std::string_view::npos) return 0;
  return static_cast<int32_t>(std::strtol(svg_text.data() + at + 8, nullptr, 10));
}

// The icon as a 32-bit bitmap; null when the source does not read or the side is 0.
inline std::unique_ptr<cBitmap, rBitmapRelease> icon_raster(std::string_view svg_text) {
  const int32_t side = icon_side(svg_text);
  if (side <= 0) return {};
  cImageSVG svg;
  cMemoryFlow source = cMemoryFlow::CreateOnMemory(svg_text.data(), int64_t(svg_text.size()));
  if (!source.Open() || !svg.Open(&source)) return {};
  double view_width = 0, view_height = 0;
  svg.Viewport(view_width, view_height);
  if (view_width <= 0 || view_height <= 0) return {};
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap(new cBitmap(side, side, bmf_32BGRA));
  cSurfaceBitmap target;
  cRendererSurface rs;
  if (!bitmap->Allocate(side, side) || !target.Bind(bitmap.get(), true) || !rs.Attach(&target)) return {};
  rs.Clear(0);
  rRectD box{};
  svg.Bounds(box);
  rAffineMatrix scale;
  matrix_identity(scale);
  matrix_scale(scale, side / view_width, side / view_height);
  // DrawSVG puts the geometry's box corner at (x, y): give it where the viewBox has it.
  rs.DrawSVG(&svg, &scale, nullptr, box.x1 * side / view_width, box.y1 * side / view_height);
  target.Demultiply();
  rs.Detach();
  return bitmap;
}
