// The line and shape previews draw whatever record a profile or a composition brought in,
// in the dialogs' views and the tool hint's small ones. The input: a byte for the canvas
// pattern, a byte each for the view's width and height (0 to 300, from the byte times
// 300 / 255), then the bytes of a document whose first tool_line block and first
// tool_shape block are read into fresh records. Both previews draw without crashing,
// hanging or leaking, however large, small or absent their values, and leave no gradient
// or line end behind on the context.
// Seeds reach: cRendererSurface::ShadowPass
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "capture/records/com_shape_attr.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_startup.h"
#include "fuzz/fuzz_records.h"
#include "tools/common/com_figure_preview.h"

namespace {

[[noreturn]] void figure_fault() { __builtin_trap(); }

int32_t view_side(uint8_t byte) { return int32_t(byte) * 300 / 255; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zef_fuzz::start_with_test_fonts();
  if (size < 3 || size > 1 << 16) return 0;
  static cFontWinTT* font = new cFontWinTT;
  const uint8_t pattern = uint8_t(data[0] % 10);
  const int32_t w = view_side(data[1]), h = view_side(data[2]);
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  auto line = zef_fuzz::record_from<rTLineAttr>(text);
  auto shape = zef_fuzz::record_from<rTShapeAttr>(text);
  // The bitmap has a pixel at least; the previews are told the size as it is.
  cBitmap bitmap(w > 0 ? w : 1, h > 0 ? h : 1, bmf_32BGRA);
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!bitmap.Allocate(bitmap.Width(), bitmap.Height()) || !surface.Bind(&bitmap, true)) std::abort();
  if (!rs.Attach(&surface)) figure_fault();
  draw_line_preview(rs, *font, w, h, *line, pattern);
  if (rs.State().penGradient || rs.HasLineEnds()) figure_fault();
  draw_shape_preview(rs, *font, w, h, *shape, pattern);
  if (rs.GetFillGradient() || rs.State().penGradient || rs.HasLineEnds()) figure_fault();
  return 0;
}
