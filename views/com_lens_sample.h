// What a magnifier lens of the composition shows: part of the scene's own pixels below it,
// drawn in their place.
//
// The scene's pixels come pre-multiplied, as its surface holds them. A lens laid over the
// very pixels it enlarges would count a half-transparent pixel twice (darker and more opaque
// inside the lens than outside it), so the lens replaces what lies below it
// (COMPOSITION_SRC) with the part in straight colours, which a composition mode composes.
//
//   cLensScenePart part(rs, sample, {.x = 10, .y = 10, .width = 40, .height = 30});
//   if (part.Bitmap()) rs.DrawBitmapPartInPath(part.Bitmap(), &lens, 0, 0, part.Width(), part.Height(), false, hit);
//   // the context composes as before once part goes
#pragma once

#include <cstdint>
#include <memory>

class cBitmap;
class cRendererSurface;

struct rLensPart {
  int32_t x = 0, y = 0, width = 0, height = 0;  // in the sample's pixels
};

class cLensScenePart {
public:
  // The part, cut to the sample, as a straight bitmap; the context composes by replacing
  // until the object goes. No bitmap (and the context left alone) for an empty part or a
  // sample that is not an opened 32-bit bitmap.
  cLensScenePart(cRendererSurface& rs, cBitmap* sample, const rLensPart& part);
  ~cLensScenePart();
  cLensScenePart(const cLensScenePart&) = delete;
  cLensScenePart& operator=(const cLensScenePart&) = delete;

  cBitmap* Bitmap() const { return mPart.get(); }
  int32_t Width() const;
  int32_t Height() const;

private:
  cRendererSurface& mRs;
  std::unique_ptr<cBitmap> mPart;
  uint8_t mMode = 0;
};
