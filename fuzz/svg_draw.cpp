// Reads arbitrary bytes as an SVG image and draws it on a 64 x 64 surface: at its natural
// size with DrawSVG, fitted with DrawSVGSized (64 x 0, and a size from the last bytes) and
// under a transformation, with a hit test, aliased with a master alpha, and measured. The
// first bytes also place a small bitmap (source part, destination, filter, pixel zoom) the
// way a document would, drawn before the image is read.
// Seeds reach: cRendererSurface::DrawSVG
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/vector/zef_svg.h"

namespace {

// A bitmap part and destination taken from the bytes, with any numbers.
void draw_bitmap(cRendererSurface& rs, const uint8_t* data, size_t size) {
  static cBitmap* picture = [] {
    auto* b = new cBitmap(5, 3, bmf_32RGBA);
    b->Allocate(0, 0);
    for (int64_t i = 0; i < b->DataSize(); ++i) b->Data()[i] = uint8_t(37 * i);
    return b;
  }();
  struct {
    int32_t source[4];
    double destination[4];
    uint8_t filter, zoom, premultiplied, turn;
  } values{};
  if (size < sizeof values) return;
  std::memcpy(&values, data, sizeof values);
  rs.SetImageFilter(values.filter % 20);
  rs.SetPixelZoom(values.zoom & 1);
  if (values.turn & 1) rs.Rotate(values.turn);
  if (values.turn & 2) {
    const double quad[8] = {values.destination[0], 0, 60, values.destination[1], 50, 60, 0, values.destination[2]};
    rs.Perspective(quad, 0, 0, 64, 64);
  }
  cHitTest hit;
  rs.DrawBitmapRect(picture, values.source[0], values.source[1], values.source[2], values.source[3],
                    values.premultiplied & 1, &hit, values.destination[0], values.destination[1],
                    values.destination[2], values.destination[3]);
  rs.DrawBitmap(picture, false, nullptr, values.destination[3], values.destination[2], 64, 64);
  rs.BlitBitmap(picture, values.source[0], values.source[1], values.source[2], values.source[3], values.zoom & 2);
  volatile uint8_t sink = hit.HitAt(10, 10);
  (void)sink;
  rs.ResetTransformations(true);
  rs.ResetImageOptions();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static cBitmap* bitmap = [] {
    auto* b = new cBitmap(64, 64, bmf_32BGRA);
    b->Allocate(0, 0);
    return b;
  }();
  std::memset(bitmap->Data(), 0xFF, size_t(bitmap->DataSize()));
  cSurfaceBitmap surface;
  if (!surface.Bind(bitmap, true)) return 0;
  cRendererSurface rs;
  if (!rs.Attach(&surface)) return 0;
  draw_bitmap(rs, data, size);

  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) return 0;
  cImageSVG image;
  if (!image.Open(&flow)) return 0;

  // A size from the last bytes, any double.
  double sized[2] = {64, 0};
  if (size >= 16) std::memcpy(sized, data + size - 16, 16);

  cHitTest hit;
  rs.DrawSVG(&image, nullptr, &hit, 0, 0);
  rs.DrawSVGSized(&image, nullptr, 64, 0, 0, 0);
  rs.DrawSVGSized(&image, &hit, sized[0], sized[1], 2, 3);
  rs.Rotate(30);
  rs.Scale(0.5, 2);
  rs.SetAntiAlias(false);
  rs.SetAlpha(128);
  rs.DrawSVGSized(&image, &hit, 64, 64, -10, 5);
  rs.StoreSvgColor(0x80FF0000u);
  rs.DrawSVG(&image, nullptr, nullptr, 1, 1);
  rRectD box{};
  rs.SVGBounds(&image, nullptr, box, true, 0, 0);
  rs.SVGBoundsSized(&image, box, sized[0], sized[1], 0, 0);
  volatile uint8_t sink = hit.HitAt(32, 32) + bitmap->Data()[0];
  (void)sink;
  rs.Detach();
  return 0;
}
