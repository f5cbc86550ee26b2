// A scope that saves parts of a drawing context's state and gives them back when it ends,
// also when an exception passes, so that no path forgets to restore them:
//
//   {
//     cRendererSaver keep(rs, eSavedParts::Fill);
//     cGradientLinearY gloss(0, 100);  // lives on the stack...
//     rs.SetFillGradient(&gloss);
//     rs.Rectangle(nullptr, 0, 0, w, h);
//   }                                  // ...and the context no longer refers to it
//
// The pen, the fill (with its pattern, gradient and distortion) and the shadow come back
// as snapshots (zef_style_snapshots.h) take them; the font part is the context's font, its
// text alignment and its text mode. Each saved part comes back whole and exactly, with
// the gradient, ramp and font pointers it held when the scope began: one set inside never
// survives the scope. Those outer pointers are the caller's and must still be valid when
// the scope ends. Parts not saved keep whatever the scope did to them.
//
// The pen, fill and shadow snapshots are kept in the saver; saving the font part alone
// allocates nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/render/context/zef_graphics_state.h"

class cFill;
class cFont;
class cPen;
class cRendererSurface;
class cShadow;

// The parts a cRendererSaver saves; combine them with |.
enum class eSavedParts : uint8_t {
  Pen = 1,
  Fill = 2,
  Shadow = 4,
  Font = 8,  // the font, the text alignment and the text mode
  All = 15,
};
constexpr eSavedParts operator|(eSavedParts a, eSavedParts b) { return eSavedParts(uint8_t(a) | uint8_t(b)); }
constexpr bool has_part(eSavedParts set, eSavedParts part) { return (uint8_t(set) & uint8_t(part)) != 0; }

class cRendererSaver {
public:
  cRendererSaver(cRendererSurface& surface, eSavedParts parts);
  // Gives the saved parts back.
  ~cRendererSaver();
  cRendererSaver(const cRendererSaver&) = delete;
  cRendererSaver& operator=(const cRendererSaver&) = delete;

private:
  cRendererSurface& mSurface;
  eSavedParts mParts;
  std::unique_ptr<cPen> mPen;
  std::unique_ptr<cFill> mFill;
  std::unique_ptr<cShadow> mShadow;
  cFont* mFont = nullptr;
  eAlign mAlignH = ALIGN_LEFT;
  eAlign mAlignV = ALIGN_BOTTOM;
  eTextMode mTextMode = TEXT_FLAT;
};
