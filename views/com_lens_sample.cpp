/*
 * Cuts a sample's rectangle into a private bitmap in straight alpha and, only once that has
 * succeeded, switches the renderer to replacing composition, which the destructor undoes.
 */
#include "views/com_lens_sample.h"

#include <algorithm>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"

cLensScenePart::cLensScenePart(cRendererSurface& rs, cBitmap* sample, const rLensPart& part) : mRs(rs) {
  if (!sample || !sample->IsOpened() || !sample->Is32Bit()) return;
  // The edges are worked out in 64 bits, so x + width cannot overflow. With x = -5 and width = 20,
  // columns 0 to 14 remain.
  const int64_t x1 = std::max<int64_t>(part.x, 0), y1 = std::max<int64_t>(part.y, 0);
  const int64_t x2 = std::min<int64_t>(int64_t(part.x) + part.width, sample->Width());
  const int64_t y2 = std::min<int64_t>(int64_t(part.y) + part.height, sample->Height());
  if (x2 <= x1 || y2 <= y1) return;
  const int32_t w = int32_t(x2 - x1), h = int32_t(y2 - y1);
  auto made = std::make_unique<cBitmap>(w, h, bmf_32BGRA);
  if (!made->Allocate(w, h) || !made->CopyBitmap(sample, 0, 0, 255, uint32_t(x1), uint32_t(y1), uint32_t(w), uint32_t(h)))
    return;
  cSurfaceBitmap straight;
  if (!straight.Bind(made.get(), true)) return;
  straight.Demultiply();
  straight.Unbind();
  // Set only after every step has succeeded: a non-null mPart tells the destructor that there is a
  // mode to restore.
  mPart = std::move(made);
  mMode = rs.State().compositionMode;
  rs.SetCompositionMode(COMPOSITION_SRC);
}

cLensScenePart::~cLensScenePart() {
  if (mPart) mRs.SetCompositionMode(mMode);
}

int32_t cLensScenePart::Width() const { return mPart ? mPart->Width() : 0; }
int32_t cLensScenePart::Height() const { return mPart ? mPart->Height() : 0; }
