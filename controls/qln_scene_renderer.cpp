/*
 * A non-null surface pointer is the whole attached state: Attach sets it last, Detach clears it,
 * and the size and origin methods test it.
 */
#include "controls/qln_scene_renderer.h"

#include "framework/render/zef_surface.h"

bool cSceneRenderer::Attach(cSurface* surface) {
  // Cleared before the checks, so a refused surface leaves the context detached even if it was
  // attached before.
  mSurface = nullptr;
  return zef_guarded(this, false, [&] {
    if (!surface) raise_contract_error(errPreCondition, "{surface=NIL}");
    if (!surface->IsAssigned()) raise_contract_error(errPreCondition, "{not surface.IsAssigned}");
    mSurface = surface;
    mSkipInvisible = false;
    return true;
  });
}

void cSceneRenderer::Detach() {
  if (!mSurface) return;
  mSurface->Unbind();
  mSurface = nullptr;
}

int32_t cSceneRenderer::Width() const { return mSurface ? mSurface->Width() : 0; }

int32_t cSceneRenderer::Height() const { return mSurface ? mSurface->Height() : 0; }

void cSceneRenderer::SetOrigin(int32_t dx, int32_t dy) {
  if (IsAttached()) return;
  mOriginX = dx;
  mOriginY = dy;
  mOriginSet = dx != 0 || dy != 0;
}

// Detach keeps the origin, so it carries into later passes until changed here or by SetOrigin.
void cSceneRenderer::ResetOrigin() {
  if (IsAttached()) return;
  mOriginX = 0;
  mOriginY = 0;
  mOriginSet = false;
}
