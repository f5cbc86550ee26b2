// Placed tools come with compositions from anywhere, and every one is laid out and drawn by
// its view: a tool read from any bytes must lay out or fail, and draw, whatever its values
// and wherever it is placed, without crashing, hanging or leaking.
//
// The input: a kind byte (as view_block's: the block's header, kind byte, subtype and view),
// a switch byte (own colours, shadows, hit tests, a rebuilt outline, the callout's resize
// and custom-number options, a placement or none), the sequence number (4 bytes), six
// placement values (a mode byte each, then the value: small integers, raw doubles with every
// NaN and infinity, or the special doubles), and the block. The view prepares, lays out,
// builds the lens's source outline and zooms, and draws on 64 x 64 twice.
// Seeds reach: cViewCallout::Draw cViewCallout::Resize
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_startup.h"
#include "fuzz/fuzz_bytes.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

struct rBlockKind {
  uint8_t kind;
  uint8_t subtype;
};

constexpr rBlockKind cnBlockKinds[] = {
    {TOOL_TEXT, 0},
    {TOOL_MAGNIFIER, 0},
    {TOOL_TYPE, TYPE_TOOL_LINE},
    {TOOL_TYPE, TYPE_TOOL_ELLIPSE},
    {TOOL_TYPE, TYPE_TOOL_RECTANGLE},
    {TOOL_TYPE, TYPE_TOOL_SHAPE},
    {TOOL_TYPE, TYPE_TOOL_TEXT},
};

// The header before the block: kind, switches, number, six values of 9 bytes.
constexpr size_t cnHeader = 1 + 1 + 4 + 6 * 9;

// A placement value: a small integer (the most useful), a raw double, or a special one.
double placement_value(zef_fuzz::rByteReader& in) {
  const uint8_t mode = in.Byte();
  const uint64_t bits = (uint64_t(in.U32()) << 32) | in.U32();
  switch (mode % 4) {
    case 0:
    case 1:
      return double(int16_t(bits & 0xFFFF)) / 4;
    case 2: {
      double value = 0;
      static_assert(sizeof value == sizeof bits);
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    default:
      return zef_fuzz::cnSpecialDoubles[bits % std::size(zef_fuzz::cnSpecialDoubles)];
  }
}

// One 64 x 64 drawing surface with its font, for every input.
struct rSurface {
  rSurface() : bitmap(64, 64, bmf_32BGRA) {
    if (!bitmap.Allocate(64, 64) || !target.Bind(&bitmap, true) || !rs.Attach(&target)) std::abort();
  }
  cBitmap bitmap;
  cSurfaceBitmap target;
  cRendererSurface rs;
  cFontWinTT font;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zef_fuzz::start_with_test_fonts();
  if (size < cnHeader || size - cnHeader > size_t(INT32_MAX)) return 0;
  static rSurface* surface = new rSurface;
  zef_fuzz::rByteReader in(data, cnHeader);
  const rBlockKind& kind = cnBlockKinds[in.Byte() % std::size(cnBlockKinds)];
  const uint8_t switches = in.Byte();
  const int32_t number = int32_t(in.U32());
  double p[6];
  for (double& value : p) value = placement_value(in);
  const bool own_colours = switches & 1, with_shadows = switches & 2, hits = switches & 4;
  const bool placed = switches & 64;

  // The root outlives the view, which refers to it.
  std::unique_ptr<rSkinSingleRoot> root;
  cRendererSurface& rs = surface->rs;
  cFont& font = surface->font;
  cHitTest hit_a, hit_b, hit_c;
  rs.Clear(0);
  if (kind.kind == TOOL_TEXT) {
    cViewCallout view(nullptr);
    root = view.LoadToolFromBlock(data + cnHeader, int32_t(size - cnHeader), tool_file_header(kind.kind, 0),
                                  kind.kind, 0);
    if (!root) return 0;
    view.Prepare();
    view.mAutoResizeText = switches & 8;
    view.mAutoResizeNumber = switches & 16;
    view.mCustomNumber = switches & 32;
    view.mCustomText = "A|B";
    if (placed) view.SetPlacement(p[0], p[1], p[2], p[3], p[4], p[5]);
    for (int pass = 0; pass < 2; ++pass) {
      if (!view.Layout(&rs, &font, number)) break;
      view.Draw(&rs, &font,
                {.rebuild_outline = (switches & 128) != 0,
                 .with_shadows = with_shadows,
                 .own_colours = own_colours,
                 .text_shape_hit = hits ? &hit_a : nullptr,
                 .router_hit = hits ? &hit_b : nullptr,
                 .numbering_hit = hits ? &hit_c : nullptr});
    }
    std::string text;
    view.GetText(text);
    view.GetNumberingText(text);
    return 0;
  }
  const rViewDrawOptions options{.with_shadows = with_shadows, .own_colours = own_colours, .hit = hits ? &hit_a : nullptr};
  if (kind.kind == TOOL_MAGNIFIER) {
    cViewMagnifier view(nullptr);
    root = view.LoadToolFromBlock(data + cnHeader, int32_t(size - cnHeader), tool_file_header(kind.kind, 0),
                                  kind.kind, 0);
    if (!root || !view.Prepare()) return 0;
    view.BuildSourcePath();
    view.ChangeZoom(p[4]);
    view.BuildSourcePath();
    static cBitmap* picture = [] {
      auto* made = new cBitmap(16, 16, bmf_32BGRA);
      if (!made->Allocate(16, 16)) std::abort();
      return made;
    }();
    for (int pass = 0; pass < 2; ++pass)
      view.Draw(&rs, &font, {.image = picture, .x = p[0], .y = p[1], .width = p[2], .height = p[3]}, options);
    return 0;
  }
  if (kind.subtype == TYPE_TOOL_TEXT) {
    cViewText view(nullptr);
    root = view.LoadToolFromBlock(data + cnHeader, int32_t(size - cnHeader),
                                  tool_file_header(kind.kind, kind.subtype), kind.kind, kind.subtype);
    if (!root) return 0;
    view.Prepare();
    if (placed) view.SetPlacement(p[0], p[1]);
    for (int pass = 0; pass < 2; ++pass)
      if (view.Layout(&rs, &font)) view.Draw(&rs, &font, options);
    return 0;
  }
  if (kind.subtype == TYPE_TOOL_SHAPE) {
    cViewShape view(nullptr);
    root = view.LoadToolFromBlock(data + cnHeader, int32_t(size - cnHeader),
                                  tool_file_header(kind.kind, kind.subtype), kind.kind, kind.subtype);
    if (!root) return 0;
    view.Layout();
    for (int pass = 0; pass < 2; ++pass) view.Draw(&rs, &font, p[0], p[1], p[2], p[3], options);
    return 0;
  }
  cViewSingle view(nullptr);
  root = view.LoadToolFromBlock(data + cnHeader, int32_t(size - cnHeader), tool_file_header(kind.kind, kind.subtype),
                                kind.kind, kind.subtype);
  if (!root) return 0;
  view.Layout();
  for (int pass = 0; pass < 2; ++pass) view.Draw(&rs, &font, p[0], p[1], p[2], p[3], options);
  return 0;
}
