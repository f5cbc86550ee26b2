// The canvas backdrop and the composition scene with the state its renderings share.
//
// TCheckerScene paints the canvas pattern the user chose behind and around the composition.
// TCaptureScene renders the composition for the canvas and the output image; it keeps the
// last output image and the sampling surface: the background and the image objects without
// any annotation, from which unlocked magnifiers take the picture they enlarge.
//
//   scene.RefreshSamplingSurface(true, false);   // UI thread: drop, keep or re-render
//   tCapBitmap part(scene.CopySamplingArea(x, y, w, h));  // a magnifier's sample, or null
//
// Threads: every operation here runs on the UI thread; CopySamplingArea takes no lock
// because its callers are renderings that hold gCaptureLock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "composer/model/com_capture.h"
#include "composer/scenes/com_scene_bitmaps.h"
#include "controls/scenes/qln_scene.h"

class QWidget;
class cFontWinTT;
class cRendererSurface;
class cSurfaceBitmap;
struct rObjectDrawing;

// Raised once after every successful sampling render. An editor reads it around a scene
// rebuild: when an image changed and the counter did not, it forces a refresh.
extern std::atomic<int32_t> gSamplingRenders;

class TCheckerScene : public TRenderingSceneThread {
public:
  TCheckerScene() = default;
  ~TCheckerScene() override;
  // The configured canvas pattern over the whole picture.
  void Render(int32_t width, int32_t height) override;
};

class TCaptureScene : public TRenderingSceneThread {
public:
  // Both may be null: a scene without a canvas only renders the output image. control is
  // the canvas (a scene view), composer the window that owns the wait window.
  TCaptureScene(cSceneView* control, QWidget* composer);
  ~TCaptureScene() override;

  // A straight-alpha copy of the last output image, owned by the caller; null when there
  // is none or the copy cannot be made. Takes gCaptureLock.
  cBitmap* OutputBitmap();
  // The sampling surface's area from (floor x, floor y), ceil width x ceil height pixels;
  // null without an open sampling surface or for an empty or far-off area. No lock.
  cBitmap* CopySamplingArea(double x, double y, double width, double height);
  // Frees the sampling surface under gCaptureLock.
  void DropSamplingSurface();
  // Keeps the sampling surface in step: dropped when no unlocked magnifier remains, else
  // (re)rendered, behind the wait window and with the unlocked samples freed, when forced,
  // missing or of another size than the scene. takeLock: enter gCaptureLock here.
  void RefreshSamplingSurface(bool take_lock, bool force);
  // (Re)creates the sampling surface at the scene size and draws it; true when drawn.
  bool RenderSamplingSurface(bool take_lock);

  // What the renderings and the tests read.
  cBitmap* SamplingSurface() const { return mSampling.get(); }
  cBitmap* OutputImage() const { return mOutput.get(); }
  // Takes over a premultiplied output image (the output rendering's result).
  void SetOutputImage(cBitmap* output);
  cFontWinTT* Font() const { return mFont.get(); }
  // How a rendering on rs draws the objects (capture_draw_entry): with the scene font and
  // the scene's third drawing pair; canvas: the canvas build at that zoom (percent).
  rObjectDrawing ObjectDrawing(cRendererSurface& rs, bool canvas, double zoom) const;

private:
  cSceneView* mControl;
  QWidget* mComposer;
  std::unique_ptr<cFontWinTT> mFont;
  tCapBitmap mBand;
  tCapBitmap mFadeStrip;
  tCapBitmap mOutput;
  tCapBitmap mSampling;
  std::unique_ptr<cSurfaceBitmap> mSurfaces[3];
  std::unique_ptr<cRendererSurface> mRenderers[3];
};
