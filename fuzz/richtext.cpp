// Rich text comes from messages, help texts and shared tool files: arbitrary bytes are
// opened as mark-up and formatted (read into layout entries and measured) with force-ASCII
// off and on, with the tests' pinned fonts, then laid out at a few widths (0 among them),
// paginated at a small height and drawn whole and page by page into a small bitmap. Every
// failure must come back as a logged failure of the rich-text object, never as a crash, a
// hang or a huge allocation, and the font must be as it was after every pass.
// Seeds reach: cBoxTags::Layout cBoxComplex::Layout
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static cFontWinTT* font = [] {
    auto* made = new cFontWinTT();
    made->Select("DejaVu Sans", 0, 16);
    made->AddScriptFace("Xxxx", "DejaVu Sans");
    made->AddScriptFace("Latn", "DejaVu Sans");
    made->AddScriptFace("Hani", "Droid Sans Fallback");
    return made;
  }();
  static cRendererSurface* surface = new cRendererSurface();
  auto font_unchanged = [] {
    std::string face;
    font->FaceName(face);
    if (face != "DejaVu Sans" || std::fabs(font->Height() - 16) > 1e-9 || font->Style() != 0) abort();
  };
  cComplexText text;
  if (!text.OpenText(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  for (bool force_ascii : {false, true}) {
    text.Format(surface, font, ALIGN_LEFT, ALIGN_BOTTOM, 0, force_ascii);
    font_unchanged();
    if (surface->GetFont() || surface->GetTextMode() != TEXT_FLAT) abort();
  }
  // One bitmap and drawing context for every input, attached anew each time, as a window's
  // scene keeps its own.
  static cBitmap* bitmap = [] {
    auto* made = new cBitmap(64, 48, bmf_32BGRA);
    if (!made->Allocate(0, 0)) abort();
    return made;
  }();
  static cSurfaceBitmap* target = new cSurfaceBitmap();
  static cRendererSurface* context = new cRendererSurface();
  cRendererSurface& drawing = *context;
  if (!target->Bind(bitmap, true) || !drawing.Attach(target)) abort();
  drawing.SetFont(font);
  cHitTest hit;
  for (double width : {200.0, 0.0, 37.5}) {
    if (!text.Layout(width)) continue;
    font_unchanged();
    text.Render(&drawing, 8, 2, 2, &hit);
    font_unchanged();
  }
  if (text.Paginate(12)) {
    for (int32_t page = 1; page <= text.PageCount() && page <= 4; ++page) text.RenderPage(&drawing, page, 0, 0, 8, &hit);
    font_unchanged();
  }
  drawing.Detach();
  return 0;
}
