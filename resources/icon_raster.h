// The one rasterisation of a picture source, shared by the generator (make_embedded.cpp) and
// the tests that keep the committed pictures in step with their sources: the SVG drawn by
// the framework's renderer on a transparent bitmap of the size its width and height
// attributes give (an icon without a height: a square of the side its width gives), the
// viewBox mapped onto the whole bitmap, straight alpha.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/vector/zef_svg.h"

// The value of the outermost attribute of that name (" width", " height") as a whole
// number; 0 when there is none.
inline int32_t svg_size_attribute(std::string_view svg_text, std::string_view name) {
  const std::string key = std::string(name) + "=\"";
  const size_t at = svg_text.find(key);
  if (at == std::string_view::npos) return 0;
  return static_cast<int32_t>(std::strtol(svg_text.data() + at + key.size(), nullptr, 10));
}

// The side an icon source asks for: its outermost width attribute; 0 when there is none.
inline int32_t icon_side(std::string_view svg_text) { return svg_size_attribute(svg_text, " width"); }

// The picture as a 32-bit bitmap of width x height; null when the source does not read or a
// size is 0.
inline std::unique_ptr<cBitmap, rBitmapRelease> svg_raster(std::string_view svg_text, int32_t width,
                                                           int32_t height) {
  if (width <= 0 || height <= 0) return {};
  cImageSVG svg;
  cMemoryFlow source = cMemoryFlow::CreateOnMemory(svg_text.data(), int64_t(svg_text.size()));
  if (!source.Open() || !svg.Open(&source)) return {};
  double view_width = 0, view_height = 0;
  svg.Viewport(view_width, view_height);
  if (view_width <= 0 || view_height <= 0) return {};
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap(new cBitmap(width, height, bmf_32BGRA));
  cSurfaceBitmap target;
  cRendererSurface rs;
  if (!bitmap->Allocate(width, height) || !target.Bind(bitmap.get(), true) || !rs.Attach(&target)) return {};
  rs.Clear(0);
  rRectD box{};
  svg.Bounds(box);
  rAffineMatrix scale;
  matrix_identity(scale);
  matrix_scale(scale, width / view_width, height / view_height);
  // DrawSVG puts the geometry's box corner at (x, y): give it where the viewBox has it.
  rs.DrawSVG(&svg, &scale, nullptr, box.x1 * width / view_width, box.y1 * height / view_height);
  target.Demultiply();
  rs.Detach();
  return bitmap;
}

// The icon as a 32-bit bitmap (a start page's background is a picture of its own size);
// null when the source does not read or the width is 0.
inline std::unique_ptr<cBitmap, rBitmapRelease> icon_raster(std::string_view svg_text) {
  const int32_t side = icon_side(svg_text);
  const int32_t height = svg_size_attribute(svg_text, " height");
  return svg_raster(svg_text, side, height > 0 ? height : side);
}

// A picture source as a 32-bit bitmap of the size its width and height attributes give.
inline std::unique_ptr<cBitmap, rBitmapRelease> picture_raster(std::string_view svg_text) {
  return svg_raster(svg_text, svg_size_attribute(svg_text, " width"), svg_size_attribute(svg_text, " height"));
}
