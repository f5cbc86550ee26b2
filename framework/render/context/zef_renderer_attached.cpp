/*
 * Success of the whole attach chain arms the detach, and a per-thread busy flag picks the kept
 * renderer or a new one.
 */
#include "framework/render/context/zef_renderer_attached.h"

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"

namespace {

struct rKeptRenderer {
  cRendererSurface rs;
  bool busy = false;
};

rKeptRenderer& kept_renderer() {
  thread_local rKeptRenderer kept;
  return kept;
}

}  // namespace

cAttached::cAttached(cSurfaceBitmap& surface, cRendererSurface& rs, cBitmap* bitmap) : mRs(rs) {
  // Tested left to right, so a null or unopened bitmap is never bound.
  mOn = bitmap && bitmap->IsOpened() && surface.Bind(bitmap, true) && rs.Attach(&surface);
}

cAttached::~cAttached() {
  if (mOn) mRs.Detach();
}

cThreadRenderer::cThreadRenderer(cBitmap* bitmap)
    : mKept(!kept_renderer().busy),
      mOwn(mKept ? nullptr : std::make_unique<cRendererSurface>()),
      mRs(mKept ? &kept_renderer().rs : mOwn.get()),
      mAttached(mSurface, *mRs, bitmap) {
  // Set last: had a member's constructor thrown, no destructor would run to clear it.
  if (mKept) kept_renderer().busy = true;
}

cThreadRenderer::~cThreadRenderer() {
  if (mKept) kept_renderer().busy = false;
}
