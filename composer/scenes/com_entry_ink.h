// Where an object's drawing reaches: the box of the pixels the output's drawing of one
// entry covers, with the strokes, lens rings, glyphs, arrowheads and shadows that reach
// past the box the entry is placed in. The scene layout holds this box too, so that the
// scene and every export show the whole drawing:
//
//   cEntryInk ink;                          // one for a pass over the composition
//   rRectD box;
//   if (ink.Measure(entry, box)) ...        // scene units; false: nothing drawn
//
// The entry is drawn alone, as the output draws it, onto a scratch picture around the box
// its geometry spans, and the box of the pixels it left covered is read back: what a
// drawing reaches is what it draws, whatever elements a tool is made of. A picture that
// the drawing reaches the edge of is drawn again with more room around it. An image casts
// only its shadow there: its picture stays inside its box, which the layout holds anyway.
//
// The scratch picture's pixels are whole scene units, so an object placed on whole units
// reads as the output draws it. A scratch picture that would pass cnInkPixelLimit is drawn
// smaller and its box widened by one of its pixels on every side.
//
// Runs under gCaptureLock, on the thread that lays the scene out, with a font of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/zef_base_text.h"

class cFont;
struct rCapEntry;

// Scratch pictures above this many pixels are drawn at a smaller scale.
inline constexpr int64_t cnInkPixelLimit = int64_t(2048) * 2048;

class cEntryInk {
public:
  cEntryInk();
  ~cEntryInk();
  cEntryInk(const cEntryInk&) = delete;
  cEntryInk& operator=(const cEntryInk&) = delete;

  // The box of the entry's drawn pixels, in scene units (x2 and y2 exclusive). False when
  // it draws nothing, when its geometry cannot be placed, or when no scratch picture can
  // be had.
  bool Measure(rCapEntry& entry, rRectD& box);

private:
  std::unique_ptr<cFont> mFont;
};
