// A renderer attached to a bitmap for a scope, detached at its end also when the drawing
// raises; and the renderer a thread keeps for the small pictures it paints one after another.
//
//   cAttached drawing(surface, rs, picture.get());   // the caller's surface and renderer
//   if (drawing) rs.DrawBitmap(...);
//
//   cThreadRenderer painting(thumb.get());            // the thread's kept renderer
//   if (painting) painter(painting.Rs());
//
// Why a kept renderer: a fresh one's set-up (its cell store zeroed as it grows to the
// picture, the gamma table and the pipeline made) is about two fifths of a 160-pixel
// gradient thumbnail's render, paid again for each of a listing's items and each of its
// cells. Attach resets the whole graphics state, so what is painted on the kept renderer
// equals what a fresh one paints, byte for byte.
//
// Threads: each thread keeps its own renderer (thread_local), so pictures painted on worker
// threads never share one. A picture begun while the thread's renderer is attached (painted
// from within another picture's drawing) gets a fresh renderer of its own.
#pragma once

#include <memory>

#include "framework/render/context/zef_surface.h"

class cBitmap;
class cRendererSurface;

// Keeps a renderer attached to a bitmap only for a scope, also when the drawing raises.
class cAttached {
public:
  cAttached(cSurfaceBitmap& surface, cRendererSurface& rs, cBitmap* bitmap);
  ~cAttached();
  cAttached(const cAttached&) = delete;
  cAttached& operator=(const cAttached&) = delete;
  explicit operator bool() const { return mOn; }

private:
  cRendererSurface& mRs;
  bool mOn = false;
};

// The thread's kept renderer (or a fresh one while that is attached) attached to the bitmap
// for the scope; false when the bitmap is not opened or cannot be bound.
class cThreadRenderer {
public:
  explicit cThreadRenderer(cBitmap* bitmap);
  ~cThreadRenderer();
  cThreadRenderer(const cThreadRenderer&) = delete;
  cThreadRenderer& operator=(const cThreadRenderer&) = delete;
  explicit operator bool() const { return bool(mAttached); }
  cRendererSurface& Rs() const { return *mRs; }

private:
  bool mKept;
  std::unique_ptr<cRendererSurface> mOwn;
  cRendererSurface* mRs;
  cSurfaceBitmap mSurface;
  cAttached mAttached;  // last: detaches before the surface goes
};
