// Rich text comes from messages, help texts and shared tool files: arbitrary bytes are
// opened as mark-up and formatted (read into layout entries and measured) with force-ASCII
// off and on, with the tests' pinned fonts. Every failure must come back as a logged
// failure of the rich-text object, never as a crash, a hang or a huge allocation, and the
// font must be as it was after every Format.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/render/zef_font.h"
#include "framework/render/zef_renderer.h"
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
  cComplexText text;
  if (!text.OpenText(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  for (bool force_ascii : {false, true}) {
    text.Format(surface, font, ALIGN_LEFT, ALIGN_BOTTOM, 0, force_ascii);
    std::string face;
    font->FaceName(face);
    if (face != "DejaVu Sans" || std::fabs(font->Height() - 16) > 1e-9 || font->Style() != 0) abort();
    if (surface->GetFont() || surface->GetTextMode() != TEXT_FLAT) abort();
  }
  return 0;
}
