// The drawing context of a scene: what the scenes, their render threads and the layered
// canvas ask of the context they attach to a bitmap for one render, and nothing more.
//
//   renderer.SetOrigin(view_x, view_y);      // before Attach: ignored while attached
//   if (surface.Bind(bitmap, true) && renderer.Attach(&surface)) {
//     if (renderer.HasOrigin()) renderer.SetSkipInvisible(true);
//     scene.Render(width, height);           // draws through the context
//     renderer.Detach();                     // unbinds the surface
//   }
//
// The operations keep the names, arguments and failures of the renderer's drawing context
// (cRendererSurface), which will take this class's place: the scenes use no operation
// that the drawing context lacks. Attach resets nothing but the clip box and the flags
// kept here; the drawing context also resets its whole graphics state there.
#pragma once

#include <cstdint>

#include "framework/core/zef_base_error.h"

class cSurface;

class cSceneRenderer : public cException {
  ZEF_KIND(cSceneRenderer, cException)

public:
  cSceneRenderer() = default;
  cSceneRenderer(const cSceneRenderer&) = delete;
  cSceneRenderer& operator=(const cSceneRenderer&) = delete;

  // Attaches a bound surface for one drawing pass; skip-invisible goes off. Refused with
  // code 279 in the log: a null surface "{surface=NIL}", one that is not bound
  // "{not surface.IsAssigned}"; the context stays detached.
  bool Attach(cSurface* surface);
  // Unbinds the surface (a bitmap surface must be bound again before the next Attach) and
  // detaches. Nothing when detached.
  void Detach();
  bool IsAttached() const { return mSurface != nullptr; }
  cSurface* Surface() const { return mSurface; }
  // Size of the attached surface, 0 when detached.
  int32_t Width() const;
  int32_t Height() const;

  // The device offset added to everything drawn (drawing coordinate = device pixel -
  // origin): set and reset only while detached. HasOrigin is true when either part is not 0.
  void SetOrigin(int32_t dx, int32_t dy);
  void ResetOrigin();
  bool HasOrigin() const { return mOriginSet; }
  int32_t OriginX() const { return mOriginX; }
  int32_t OriginY() const { return mOriginY; }

  // Whether shapes wholly outside the surface are skipped without drawing.
  void SetSkipInvisible(bool on) { mSkipInvisible = on; }
  bool SkipInvisible() const { return mSkipInvisible; }

private:
  cSurface* mSurface = nullptr;
  int32_t mOriginX = 0;
  int32_t mOriginY = 0;
  bool mOriginSet = false;
  bool mSkipInvisible = false;
};
