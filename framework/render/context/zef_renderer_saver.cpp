/*
 * Copies the selected parts of a surface's state on construction and writes them back on
 * destruction, so nested savers unwind innermost first.
 */
#include "framework/render/context/zef_renderer_saver.h"

#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_style_snapshots.h"

// The surface is held by reference and must outlive the saver. With Pen | Font (1 | 8 = 9), mFill
// and mShadow stay null, which makes the destructor skip them.
cRendererSaver::cRendererSaver(cRendererSurface& surface, eSavedParts parts) : mSurface(surface), mParts(parts) {
  if (has_part(parts, eSavedParts::Pen)) mPen = surface.GetPen();
  if (has_part(parts, eSavedParts::Fill)) mFill = surface.GetFill();
  if (has_part(parts, eSavedParts::Shadow)) mShadow = surface.GetShadow();
  if (has_part(parts, eSavedParts::Font)) {
    mFont = surface.GetFont();
    mAlignH = surface.GetTextAlignH();
    mAlignV = surface.GetTextAlignV();
    mTextMode = surface.GetTextMode();
  }
}

cRendererSaver::~cRendererSaver() {
  cRendererSurface& rs = mSurface;
  if (mPen) rs.SetPen(mPen.get(), true);
  if (mFill) {
    rs.SetFill(mFill.get(), true);
    // SetFill makes a fill that still names a gradient a gradient fill again; the saved
    // fill may have been solid or off with its gradient kept.
    rGraphicsState& state = rs.State();
    state.fillMode = mFill->fillMode;
    state.keptFillMode = mFill->keptFillMode;
    state.fillGradientKind = mFill->fillGradientKind;
  }
  if (mShadow) rs.SetShadow(mShadow.get());
  // The mask decides here, because the font fields' defaults cannot be told from saved values.
  if (has_part(mParts, eSavedParts::Font)) {
    if (rs.GetFont() != mFont) rs.RestoreFont(mFont);
    // One call sets both alignments, so a change in either restores the pair.
    if (rs.GetTextAlignH() != mAlignH || rs.GetTextAlignV() != mAlignV) rs.SetTextAlign(mAlignH, mAlignV);
    if (rs.GetTextMode() != mTextMode) rs.SetTextMode(mTextMode);
  }
}
