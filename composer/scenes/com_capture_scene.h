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
// Threads: every operation here runs on the UI thread but Render, which the scene's render
// thread calls; CopySamplingArea takes no lock because its callers are renderings that hold
// gCaptureLock. The render thread reads the canvas's view state only as the snapshot the UI
// thread last published (PublishView), exchanges the three canvas flags as atomics, and
// reaches the UI thread only by queued calls (the overlay's invalidation, the background
// request of rCanvasCalls).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "composer/model/com_capture.h"
#include "composer/scenes/com_object_drawing.h"
#include "composer/scenes/com_scene_bitmaps.h"
#include "controls/scenes/qln_scene.h"

class QWidget;
class cFontWinTT;
class cHitTest;
class cVirtualKeys;
class cRendererSurface;
class cSurfaceBitmap;
struct rComposition;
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

// What the render thread reads of the canvas: one snapshot, published whole by the UI
// thread whenever one of its values changes. The scene size is the picture the canvas
// shows (the output image's in the output view).
struct rCanvasViewState {
  int32_t scene_width = cCapture::cnDefaultSceneWidth, scene_height = cCapture::cnDefaultSceneHeight;
  int32_t zoom = 100;         // percent; 100: fitted
  bool actual_size = false;   // 1:1 at the margin, else fitted into the layer
  int32_t actual_margin = 0;
  int32_t actual_shift_x = 0, actual_shift_y = 0;  // the scene moved from the margin at 1:1
};

// How the scene reaches its owners. The render thread posts the first two to the UI thread
// (queued, never called on its own thread); output_size is called by RenderOutput on the
// caller's thread, only for a scene with a canvas. Empty calls are skipped. Set them before
// the first render: the render thread reads them unlocked.
struct rCanvasCalls {
  std::function<void()> invalidate_overlay;             // the edit scene renders again, forced
  std::function<void(int32_t extra)> request_background;  // extra bits 0 or 128, delay 1 ms
  std::function<void(int32_t width, int32_t height)> output_size;  // the canvas's scene size
};

// Where a watermark goes in a target width x height: the text's anchor with its alignment
// (eAlign), and the top left of an image of image_width x image_height. The paddings count
// only at the edges; the quarter, half and three-quarter rows ignore them.
struct rWatermarkPlace {
  double text_x = 0, text_y = 0;
  uint8_t align_h = 0, align_v = 0;
  double image_x = 0, image_y = 0;
};
// horizontal: wm_alhorz 0 left, 1 centre, else right; vertical: wm_alvert 0 top, 1 to 3 the
// quarters, else bottom.
rWatermarkPlace watermark_place(uint8_t horizontal, uint8_t vertical, double width, double height, double pad_x,
                                double pad_y, double image_width, double image_height);

// The output's resample: a new width x height image with the scene image drawn in with the
// aspect (eViewportAspect) and the filter (0: nearest pixels), pre-multiplied, over the
// background fill of background when given; null when the image cannot be made or drawn.
// Draws with rs on surface, detached again before it returns.
tCapBitmap output_resample(cSurfaceBitmap& surface, cRendererSurface& rs, cBitmap* scene, int32_t width,
                           int32_t height, uint8_t aspect, uint8_t filter, const rComposition* background);

class TCaptureScene : public TRenderingSceneThread, public cSampleSource {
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
  cBitmap* CopySamplingArea(double x, double y, double width, double height) override;
  // Frees the sampling surface under gCaptureLock.
  void DropSamplingSurface();
  // Keeps the sampling surface in step: dropped when no unlocked magnifier remains, else
  // (re)rendered, behind the wait window and with the unlocked samples freed, when forced,
  // missing or of another size than the scene. takeLock: enter gCaptureLock here.
  void RefreshSamplingSurface(bool take_lock, bool force);
  // (Re)creates the sampling surface at the scene size and draws it; true when drawn.
  bool RenderSamplingSurface(bool take_lock);

  // ---- the canvas picture (render thread) ----
  void Render(int32_t width, int32_t height) override;
  // The canvas picture of a layer width x height on rs, attached: Render's pass, which
  // tests and benchmarks call on their own surface. Holds gCaptureLock while it draws.
  void RenderCanvas(cRendererSurface& rs, int32_t width, int32_t height);
  // Whether RenderCanvas leaves out the parts of pictures that opaque pictures drawn later
  // cover (the same picture either way; on unless a test or benchmark compares the two).
  void SetDrawCoveredOnce(bool on) { mCoveredOnce = on; }
  // UI thread: the view state the next renders read.
  void PublishView(const rCanvasViewState& state);
  rCanvasViewState ViewState() const;
  // UI thread, before the first render.
  void SetCanvasCalls(rCanvasCalls calls);
  // The key-name table the empty canvas names the capture key through (at first the
  // program's, virtual_keys()); none: every key is "No Virtual Key".
  void SetKeyNames(cVirtualKeys* names) { mKeyNames = names; }
  // Set by the canvas; the render thread takes them after its pass (exchange to false).
  std::atomic<bool> mModified{false};
  std::atomic<bool> mBackgroundPending{false};
  std::atomic<bool> mResamplePending{false};
  std::atomic<bool> mCoveredOnce{true};
  // The scene edges' hit areas (1 top, 2 left, 3 right, 4 bottom) of the last pass; read
  // them under gCaptureLock.
  cHitTest* SceneEdgeHit(int32_t edge) const;
  // The box of the empty composition's text in the last pass that drew it, in scene units.
  const rRectD& EmptyPanelText() const { return mEmptyPanelText; }

  // ---- the output image (caller's thread) ----
  // Renders the output image; true when the scene half was drawn at the target size (in
  // resampled mode: and the resample to the output size succeeded). take_lock: enter
  // gCaptureLock here; thumbnail: no output-level watermark.
  bool RenderOutput(bool take_lock, bool thumbnail);
  // The watermark into a target width x height on rs (the scene or the output image);
  // with_reduced: the reduced watermark copy counts (the canvas's).
  void DrawWatermark(cRendererSurface& rs, double width, double height, bool with_reduced);
  // The output view ends: the output image is freed.
  void DropOutputImage();

  // What the renderings and the tests read.
  cBitmap* SamplingSurface() const { return mSampling.get(); }
  cBitmap* OutputImage() const { return mOutput.get(); }
  // Takes over a premultiplied output image (the output rendering's result).
  void SetOutputImage(cBitmap* output);
  cFontWinTT* Font() const { return mFont.get(); }
  // How a rendering on rs draws the objects (capture_draw_entry): with the scene font and
  // the scene's third drawing pair; canvas: the canvas build at that zoom (percent).
  // Magnifiers without a sample take theirs from this scene's sampling surface.
  rObjectDrawing ObjectDrawing(cRendererSurface& rs, bool canvas, double zoom);

  cBitmap* Band() const { return mBand.get(); }

private:
  // The reflection band: made (or kept) and attached to the second pair, cleared and
  // translated; false when it is left out of this pass.
  bool PrepareBand();
  // The reflected images into the band, faded, composed on rs at the band's place.
  void FillBand(cRendererSurface& rs, uint8_t filter, bool with_reduced);
  void DrawEmptyPanel(cRendererSurface& rs, double width, double height);
  void DrawSceneFrame(cRendererSurface& rs, double width, double height, double v, bool output, bool empty);
  // Posts a call to the UI thread.
  void PostToUi(std::function<void()> call);

  mutable std::mutex mViewLock;
  rCanvasViewState mView;
  rCanvasCalls mCalls;
  cVirtualKeys* mKeyNames = nullptr;
  rRectD mEmptyPanelText{};
  std::array<std::unique_ptr<cHitTest>, 4> mHitSceneEdge;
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
