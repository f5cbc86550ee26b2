// The drawing context's text state and text measuring. The geometry that drawing shares
// with measuring (ink boxes, anchor offsets, the glyph matrix, decoration offsets, line
// widths of paragraphs) is in zef_renderer_text_geometry.h.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_renderer_text_geometry.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/text/zef_encoding_reader.h"

// ---- text state ----

void cRendererSurface::SetFont(cBase* font) {
  // Null or an object of another type leaves the current font as it is; only RestoreFont(nullptr)
  // takes the font away.
  if (!font || !font->Identify(cFont::TypeId())) return;
  mState.font = static_cast<cFont*>(font);
  // The hinting setting lives in the state while the glyphs come from the font, so the two are
  // matched here; the drawing methods match them again, as the setting may have changed since.
  text_sync_hinting(*mState.font, mState.glyphHinting != 0);
}

// Unlike SetFont, null clears the font here: text measuring then gives 0 or a zero box, and
// drawing returns at once.
void cRendererSurface::RestoreFont(cFont* font) {
  if (font)
    SetFont(font);
  else
    mState.font = nullptr;
}

void cRendererSurface::SetTextAlign(eAlign horizontal, eAlign vertical) {
  mState.textAlignH = horizontal;
  mState.textAlignV = vertical;
}

void cRendererSurface::SetTextAngle(double angle) { mState.textAngle = angle_normalize(angle); }

void cRendererSurface::SetTextScale(double sx, double sy) {
  mState.textScaleX = sx;
  mState.textScaleY = sy;
}

// Turns the background on whatever the colour; drawing still leaves the box out when the stored
// alpha is 0.
void cRendererSurface::SetTextBackground(uint32_t rgba) {
  StoreColor(mState.textBackgroundColor, mState.textBackgroundAlpha, rgba);
  mState.textBackgroundOn = 1;
}

// With words_only the line is drawn per word instead of across the whole run; it has no effect
// while the mode is DECOR_NONE.
void cRendererSurface::SetUnderline(eTextDecoration mode, bool words_only) {
  mState.underline = mode;
  mState.underlineWordsOnly = words_only ? 1 : 0;
}

void cRendererSurface::SetStrikeout(eTextDecoration mode, bool words_only) {
  mState.strikeout = mode;
  mState.strikeoutWordsOnly = words_only ? 1 : 0;
}

void cRendererSurface::ResetText() {
  mState.ResetText();
  ResetTextColor();
  ResetTextBackground();
}

// ---- measuring ----

namespace {

// What the measuring methods answer when there is nothing to measure. The fields are named because
// y1 is declared before x1.
constexpr rRectD cnNoBox{.y1 = 0, .x1 = 0, .x2 = 0, .y2 = 0};

}  // namespace

// Measured by the pen's advance, not by the ink, so it can differ from the width TextExtent gives.
double cRendererSurface::TextWidth(const std::string& text) {
  if (!mState.font || text.empty()) return 0;
  return text_advance(*mState.font, text_code_points(text), mState.kerning != 0);
}

void cRendererSurface::TextExtent(const std::string& text, rRectD& box) {
  box = cnNoBox;
  if (!mState.font || text.empty()) return;
  rRectD ink = text_ink_box(*mState.font, text_code_points(text), mState.kerning != 0);
  // x1 and y1 stay 0, and the size is the far edge plus the near edge's distance from 0: ink from
  // -2 to 30 gives 32, ink from 3 to 30 gives 33.
  box.x2 = ink.x2 + std::fabs(ink.x1);
  box.y2 = ink.y2 + std::fabs(ink.y1);
}

void cRendererSurface::TextExtentZ(const char* text, rRectD& box) {
  // Cleared before the null check, so a null text gives a zero box and not the caller's old
  // values.
  box = cnNoBox;
  if (!text) return;
  TextExtent(std::string(text, std::strlen(text)), box);
}

void cRendererSurface::TextBounds(const std::string& text, bool untransformed, rRectD& box, double x, double y) {
  box = cnNoBox;
  if (!mState.font || text.empty()) return;
  const rRectD ink = text_ink_box(*mState.font, text_code_points(text), mState.kerning != 0);
  box = text_placed_box(mState, ink, text_metrics(*mState.font), untransformed, x, y);
}

void cRendererSurface::ScriptTextExtent(cScriptText* text, rRectD& box) {
  box = cnNoBox;
  if (!mState.font || !text || !text->IsLaidOut()) return;
  const rRectD ink = script_text_ink_box(*mState.font, *text, mState.kerning != 0);
  box.x2 = ink.x2 + std::fabs(ink.x1);
  box.y2 = ink.y2 + std::fabs(ink.y1);
}

void cRendererSurface::ScriptTextBounds(cScriptText* text, bool untransformed, rRectD& box, double x, double y) {
  box = cnNoBox;
  if (!mState.font || !text || !text->IsLaidOut()) return;
  const rRectD ink = script_text_ink_box(*mState.font, *text, mState.kerning != 0);
  box = text_placed_box(mState, ink, script_text_metrics(*mState.font, *text), untransformed, x, y);
}

// Needs no font in the state, unlike DrawParagraph, but takes its size and offsets from the same
// two helpers; change them together or the box no longer matches the drawn lines.
void cRendererSurface::ParagraphBounds(cScriptParagraph* paragraph, int32_t first_line, rRectD& box,
                                       bool untransformed, double line_spacing, bool height_mode, int32_t line_count,
                                       double x, double y) {
  box = cnNoBox;
  if (!paragraph || !paragraph->IsLaidOut()) return;
  const rParagraphSize size =
      paragraph_size(mState, *paragraph, first_line, line_spacing, height_mode, line_count);
  double dx = 0;
  double dy = 0;
  paragraph_offsets(mState, size, dx, dy);
  box.x1 = x + dx;
  box.y1 = y + dy;
  box.x2 = box.x1 + size.width;
  box.y2 = box.y1 + size.height;
  // The box already contains x and y, so only the glyph matrix is applied; DrawParagraph starts
  // from local positions and joins the translation to it.
  if (!untransformed && text_transformed(mState)) box = transformed_box(glyph_matrix(mState, x, y), box);
}
