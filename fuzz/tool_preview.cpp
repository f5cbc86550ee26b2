// The previews draw whatever record a settings file, a profile or a composition brought in.
// The input: a switch byte (which preview, the number text, the canvas pattern), then the
// bytes of a document whose first tool_annot, tool_text or tool_magn block is read into a
// fresh record of the preview's kind. A top nibble of 10 to 15 (no pattern of its own)
// picks the magnifier, over a sample when bit 0 is set (one smaller, or larger, than the
// view by bit 1); otherwise bit 0 picks the text or the annotation preview. Each draws at
// 96 x 96 without crashing, hanging or leaking, however large, small or absent its values,
// and leaves no recording, gradient or line end behind on the context.
// Seeds reach: draw_text_preview draw_annotation_preview draw_magnifier_preview
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_startup.h"
#include "fuzz/fuzz_records.h"
#include "tools/common/com_magnifier_preview.h"
#include "tools/common/com_tool_preview.h"

namespace {

using zef_fuzz::record_from;

[[noreturn]] void fault() { __builtin_trap(); }

constexpr int32_t cnSide = 96;
const char* const cnNumbers[] = {"1", "0", "abc", "", "-7", "123456789"};

struct rSurface {
  rSurface() : bitmap(cnSide, cnSide, bmf_32BGRA) {
    if (!bitmap.Allocate(cnSide, cnSide) || !surface.Bind(&bitmap, true)) std::abort();
  }
  cBitmap bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  cFontWinTT font;
};

template <class R, class Draw>
void draw_on(rSurface& s, const R& record, uint8_t pattern, const std::string& number, Draw draw) {
  if (!s.rs.Attach(&s.surface)) fault();
  draw(s.rs, s.font, cnSide, cnSide, record, pattern, std::string("Fuzz|sample"), number);
  if (s.rs.IsRecording() || s.rs.GetFillGradient() || s.rs.State().penGradient || s.rs.HasLineEnds()) fault();
}

// A sample of stripes, so that every filter has edges to work on.
std::unique_ptr<cBitmap> striped_sample(int32_t w, int32_t h) {
  auto sample = std::make_unique<cBitmap>(w, h, bmf_32BGRA);
  if (!sample->Allocate(w, h)) std::abort();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) sample->SetPixel(x, y, (x / 3 + y / 5) % 2 ? 0xFF2040C0u : 0xFFF0E0A0u);
  return sample;
}

void draw_magnifier_on(rSurface& s, const rTMagnAttr& record, uint8_t pattern, cBitmap* sample) {
  if (!s.rs.Attach(&s.surface)) fault();
  rMagnifierSlots slots;
  // Twice, as the dialog renders: the second render starts from the slots the first left.
  for (int32_t render = 0; render < 2; ++render)
    draw_magnifier_preview(s.rs, s.font, cnSide, cnSide, record, pattern, sample, slots);
  if (s.rs.IsRecording() || s.rs.GetFillGradient() || s.rs.State().penGradient || s.rs.HasLineEnds()) fault();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zef_fuzz::start_with_test_fonts();
  if (size < 1 || size > 1 << 16) return 0;
  static rSurface* surface = new rSurface;
  const uint8_t switches = data[0];
  const std::string number = cnNumbers[(switches >> 1) % std::size(cnNumbers)];
  const uint8_t pattern = uint8_t((switches >> 4) % 10);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((switches >> 4) >= 10) {
    static cBitmap* small = striped_sample(40, 30).release();
    static cBitmap* large = striped_sample(200, 150).release();
    auto record = record_from<rTMagnAttr>(text);
    draw_magnifier_on(*surface, *record, pattern, switches & 1 ? (switches & 2 ? large : small) : nullptr);
  } else if (switches & 1) {
    auto record = record_from<rTTextAttr>(text);
    draw_on(*surface, *record, pattern, number, draw_text_preview);
  } else {
    auto record = record_from<rTAnnotAttr>(text);
    draw_on(*surface, *record, pattern, number, draw_annotation_preview);
  }
  return 0;
}
