// Rendering scenes: the objects that own the drawing of every picture a window shows.
//
// A scene renders into an off-screen platform bitmap (qln_bitmap.h) with its own drawing
// context and hands the finished bitmap to the control that shows it (qln_control.h) or to
// the layer of a canvas that composes it with others (qln_canvas.h). A concrete scene
// overrides Render, and often Tick:
//
//   class cClockScene : public TRenderingSceneDirect {
//     void Render(int32_t width, int32_t height) override {
//       Renderer()->...;                        // attached to the bitmap, origin set
//     }
//   };
//
// TRenderingSceneDirect renders on demand, on the UI thread, when GetBitmap finds the
// picture stale. TRenderingSceneThread renders on a thread of its own into a back bitmap
// and swaps it with the front bitmap when done, so that a heavy picture never blocks the
// UI: Invalidate only queues an order, the newest order wins, and the thread asks the
// showing control to repaint after each swap.
//
// Threads. Every operation is called on the UI thread; the render thread of a threaded
// scene calls Render and nothing else of the subclass. A subclass of
// TRenderingSceneThread whose Render reads members of its own must call EndThread first
// in its destructor: by the time the base destructor runs, those members are gone.
//
// Reading the picture. The UI thread reads a picture only while it holds the scene's
// picture lock (tScenePicture): the render thread never resizes or draws into the front
// bitmap, and swaps only under that lock, so a picture being shown is never torn.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "controls/jobs/qln_lock.h"
#include "controls/scenes/qln_bitmap.h"
#include "framework/render/context/zef_surface.h"

class QObject;
class TRenderingScene;
class cRendererSurface;

// Counted threaded scenes rendering an order at this moment. Render threads change it,
// each change under its scene's lock; readers (a status field, a busy animation) read it
// without a lock.
extern std::atomic<int32_t> gRenderingBusy;

// A surface over a platform bitmap.
class cSurfaceTBitmap : public cSurfaceBitmap {
  ZEF_KIND(cSurfaceTBitmap, cSurfaceBitmap)

public:
  cSurfaceTBitmap() = default;

  // Binds a platform bitmap; top_down false makes row 0 the bitmap's last row. Refused
  // with code 279 in the log, an earlier binding kept: a null bitmap "{bitmap=NIL}", one
  // not opened "{bitmap.Empty}", any format but px24BGR and px32BGRA
  // "{bitmap.PixelFormat}". Binding the same pixels the same way again changes nothing.
  bool Bind(cBitmap* bitmap, bool top_down);
  // A scene that is a canvas layer draws on transparent pixels that are later composed
  // with the layers below; px32BGRA blends the same way in both modes, so this is kept
  // for the scenes that ask.
  void SetLayerMode(bool on) { mLayerMode = on; }
  bool LayerMode() const { return mLayerMode; }

private:
  bool mLayerMode = false;
};

// What shows a scene: a scene control, or the canvas that owns a layer. Called on the UI
// thread only.
class cSceneView {
public:
  virtual int32_t SceneViewWidth() const = 0;
  virtual int32_t SceneViewHeight() const = 0;
  // Asks the platform to repaint (the canvas marks its composition first).
  virtual void SceneRepaint() = 0;
  // The widget: parent of the scenes' timers and target of the render threads' repaints.
  virtual QObject* SceneViewObject() = 0;
  // The scene is being destroyed: forget it.
  virtual void SceneGone(TRenderingScene* scene) = 0;

protected:
  ~cSceneView() = default;
};

// A layer of a canvas: a scene drawn at a place in the canvas's content.
struct rCompositeLayer {
  int32_t x = 0, y = 0;           // position in content pixels
  int32_t width = 0, height = 0;  // size in content pixels
  TRenderingScene* scene = nullptr;
  cSceneView* control = nullptr;  // the canvas
  bool fixed = false;             // drawn at its position in the window, not scrolled
  // The scene renders only the window's part of the layer. Written under the scene's
  // picture lock, so the render thread reads it under that lock.
  bool view_mode = false;
  // The view the scene's picture was rendered for (0 when not in view mode). Read and
  // written under the scene's picture lock.
  int32_t rendered_view_x = 0, rendered_view_y = 0, rendered_view_width = 0, rendered_view_height = 0;
  // The current view: the layer's position less the scroll position, the window's size;
  // both widened by view_margin on every side.
  int32_t view_x = 0, view_y = 0, view_width = 0, view_height = 0;
  // Pixels a view's picture reaches past the window on each side (composed only within it).
  int32_t view_margin = 0;
};

class TRenderingScene {
public:
  TRenderingScene();
  // Frees the timer, the external lock, the drawing context and the surface; the view
  // showing the scene forgets it.
  virtual ~TRenderingScene();
  TRenderingScene(const TRenderingScene&) = delete;
  TRenderingScene& operator=(const TRenderingScene&) = delete;

  // ---- the operations each kind answers ----
  // The scene a tile of the tile-parallel path draws with; no scene here has tiles.
  virtual TRenderingScene* CreateTileScene(TRenderingScene* scene) { return scene; }
  // Fills the picture (both pictures of a threaded scene) with a framework colour.
  virtual void Clear(uint32_t color);
  // Asks for a new picture. Here: renders at once.
  virtual void Invalidate(bool force, int32_t width, int32_t height);
  // Sets a field the picture is drawn from, and asks for a new picture.
  template <class T>
  void Store(T& field, const T& value) {
    field = value;
    Invalidate(true, 0, 0);
  }
  // The picture to show, or none. Read it only under tScenePicture.
  virtual cBitmap* GetBitmap() { return nullptr; }
  // Milliseconds the shown picture took to render.
  virtual double GetRenderTime() { return 0; }
  virtual bool IsBusy() { return false; }
  virtual bool IsThreaded() const { return false; }
  virtual bool HasPendingOrders() { return false; }
  // Changes whenever the picture GetBitmap answers may hold other pixels than before (a
  // render, a Clear, new pixels): a canvas keeps what it composed from a picture while its
  // serial stays.
  virtual uint64_t PictureSerial() { return 0; }
  // A box that holds the picture's pixels that are not all 0, as its last render left them
  // (what it changes when composed over others; they need not fill it); false when the
  // scene does not keep it.
  virtual bool DrawnBox(rPixelBox& box) {
    (void)box;
    return false;
  }
  virtual void SetWaitLatest(bool on);
  virtual bool GetWaitLatest() { return false; }
  // Draws the picture with Renderer(), already attached to the bitmap; width and height
  // are the full size of what is drawn (a layer's, when only its view is rendered).
  virtual void Render(int32_t width, int32_t height);
  // The scene's timer ticked.
  virtual void Tick() {}

  // ---- timer ----
  // Sets the interval of the scene's timer and starts it; a new timer belongs to the
  // scene's control, or to its layer's canvas, and dies with it.
  void StartTimer(int32_t interval_ms);
  void StopTimer();
  bool HasTimer() const;

  cSurfaceTBitmap* GetSurfaceBitmap() { return &mSurface; }
  // The scene's drawing context (framework/render/context/zef_renderer.h): attached to the
  // bitmap, its origin set, only while Render runs.
  cRendererSurface* Renderer() { return mRenderer.get(); }
  void SetLayerMode(bool on) { mSurface.SetLayerMode(on); }

  // The external lock, held around every render: taken after the scene's own lock is
  // released. None unless set; the scene owns it.
  void SetExternalLock(std::unique_ptr<TMutexLock> lock) { mExternalLock = std::move(lock); }
  void Lock();
  void Unlock();

  // ---- links, set by the control and the canvas ----
  cSceneView* Control() const { return mControl; }
  rCompositeLayer* Layer() const { return mLayer; }
  // Linked under the picture lock, so a render thread never meets a freed layer.
  void SetControl(cSceneView* control);
  void SetLayer(rCompositeLayer* layer);

  // The lock under which the UI thread reads the picture and a layer's rendered view, and
  // changes what the render thread reads; nothing for a scene without a render thread.
  virtual void LockPicture() {}
  virtual void UnlockPicture() {}

  // ePixelFormat of the bitmaps the scene makes: px32BGRA unless a subclass changes it.
  uint8_t PixelFormat() const { return mPixelFormat; }
  int64_t RenderStart() const { return mRenderStart; }

protected:
  void SetPixelFormat(uint8_t format) {
    if (platform_format_valid(format)) mPixelFormat = format;
  }
  // Binds the surface to the bitmap, attaches the context, calls Render and detaches; the
  // milliseconds it took, or a negative value when binding or attaching failed. What
  // Render raises ends that picture (what it drew stays) and goes to the context's log
  // (render_failure_log); the scene goes on rendering. Skips invisible shapes when an
  // origin is set. With writes, answers where the drawing wrote (cSurface::Writes).
  double RenderInto(cBitmap* bitmap, int32_t width, int32_t height, rSurfaceWrites* writes = nullptr);
  // Asks the showing view to repaint: the control, else the layer's canvas.
  void RequestRepaint();

private:
  struct rQtLinks;

  cSurfaceTBitmap mSurface;
  std::unique_ptr<cRendererSurface> mRenderer;
  std::unique_ptr<rQtLinks> mQt;
  cSceneView* mControl = nullptr;
  rCompositeLayer* mLayer = nullptr;
  uint8_t mPixelFormat = px32BGRA;
  std::unique_ptr<TMutexLock> mExternalLock;
  int64_t mRenderStart = 0;

  friend class TRenderingSceneThread;
};

// Inside a catch block around a scene's or a canvas's drawing: records the exception being
// handled in the drawing context's log, where a failed Attach leaves its reason too (read
// it with Renderer()->Log() once the drawing is over). A std::exception is recorded as it
// is, anything else as error 271 "{Render}". A failure that repeats the newest record's
// code and message is not recorded again, so a scene that fails on every frame of an
// animation keeps one record, not one a frame.
void render_failure_log(cRendererSurface& renderer);

// Holds a scene's picture lock for the life of the object: the picture and the layer's
// rendered view are read inside it.
class tScenePicture {
public:
  explicit tScenePicture(TRenderingScene* scene) : mScene(scene) {
    if (mScene) mScene->LockPicture();
  }
  ~tScenePicture() {
    if (mScene) mScene->UnlockPicture();
  }
  tScenePicture(const tScenePicture&) = delete;
  tScenePicture& operator=(const tScenePicture&) = delete;
  cBitmap* Bitmap() const { return mScene ? mScene->GetBitmap() : nullptr; }

private:
  TRenderingScene* mScene;
};

// Renders on the calling thread, when the picture is asked for and is stale.
class TRenderingSceneDirect : public TRenderingScene {
public:
  TRenderingSceneDirect() = default;
  ~TRenderingSceneDirect() override;

  void Clear(uint32_t color) override;
  // Marks the picture stale and asks the showing view to repaint, unless force is false
  // and the size is that of the last picture.
  void Invalidate(bool force, int32_t width, int32_t height) override;
  // The picture, rendered first when stale: at the control's size, or the layer's (its
  // view, drawn with the origin at the view's corner, in view mode). None without control
  // and layer, at a size of 0, or when binding or attaching failed.
  cBitmap* GetBitmap() override;
  double GetRenderTime() override { return mRenderTime; }
  uint64_t PictureSerial() override { return mSerial; }
  bool DrawnBox(rPixelBox& box) override;

  int32_t LastWidth() const { return mLastWidth; }
  int32_t LastHeight() const { return mLastHeight; }

  // After each render, notes a box outside which it left every pixel 0 (DrawnBox), so that
  // the next render may clear only that box (ClearDrawn) and a canvas recompose only there:
  // for a layer that draws little on transparent pixels (an editing overlay). The box is
  // the one kept so far joined with where the drawing wrote, as the surface reports it
  // (only what it wrote after a clear of the whole picture to 0); where the report is
  // unknown, or the pixels before were, the picture is read for it (bitmap_drawn_box).
  void SetKeepDrawnBox(bool on);

protected:
  // Inside Render: sets every pixel of the picture being rendered to 0 by clearing the box
  // the last render left drawn; false (nothing done) when that box is not known, and the
  // caller clears the whole picture itself.
  bool ClearDrawn();

private:
  void ForgetDrawn() { mDrawnKnown = false; }
  // The drawn box after a render that wrote as told.
  void NoteDrawn(const rSurfaceWrites& writes);

  tPlatformBitmap mBitmap;
  int32_t mLastWidth = -1;
  int32_t mLastHeight = -1;
  double mRenderTime = 0;
  uint64_t mSerial = 0;
  bool mKeepDrawnBox = false;
  bool mDrawnKnown = false;  // mDrawn holds every pixel of mBitmap other than 0
  rPixelBox mDrawn;
};

// One order of a threaded scene.
struct rRenderingOrder {
  int32_t width = 0, height = 0;  // the bitmap to render
  bool has_view = false;
  int32_t view_x = 0, view_y = 0;            // device origin, with has_view
  int32_t full_width = 0, full_height = 0;  // the arguments of Render
};

// Renders on a thread of its own. The thread is made parked with the scene and runs at
// the first Invalidate; destroying the scene wakes it, lets a render in progress end, and
// joins it.
class TRenderingSceneThread : public TRenderingScene {
public:
  TRenderingSceneThread();
  ~TRenderingSceneThread() override;

  // Under the scene lock, fills the front picture and the back one unless the render
  // thread is drawing into it (its picture replaces it anyway).
  void Clear(uint32_t color) override;
  // Queues an order for a bitmap of the size (the control's or the layer's when a part is
  // below 1) and wakes the thread. Ignored when the size is below 1, or when force is
  // false and the size is that of the last order queued.
  void Invalidate(bool force, int32_t width, int32_t height) override;
  // The front picture; none before the first render, and none while an order waits or
  // renders when wait latest is set.
  cBitmap* GetBitmap() override;
  double GetRenderTime() override;
  // Never for a scene that is not counted; else an order waits or renders.
  bool IsBusy() override;
  bool IsThreaded() const override { return true; }
  bool HasPendingOrders() override;
  uint64_t PictureSerial() override;
  void SetWaitLatest(bool on) override;
  bool GetWaitLatest() override;

  void LockPicture() override { mLock.Lock(); }
  void UnlockPicture() override { mLock.Unlock(); }

  // Wakes the render thread, tells it to stop and waits until it has ended (after the
  // render in progress). Later calls do nothing; the scene renders no more.
  void EndThread();

  // A scene that is not counted never moves gRenderingBusy and is never busy (thumbnails).
  void SetNotCounted(bool on) { mNotCounted.store(on); }
  bool NotCounted() const { return mNotCounted.load(); }

private:
  void Execute();
  // Gives bitmap index the order's size in the scene's format; false when it cannot.
  bool PrepareBack(uint8_t index, const rRenderingOrder& order);

  TMutexLock mLock;
  std::condition_variable_any mWake;
  std::vector<rRenderingOrder> mOrders;  // newest last
  int32_t mParkCount = 1;
  std::atomic<bool> mStop{false};
  tPlatformBitmap mBitmaps[2];
  bool mValid[2] = {false, false};
  double mRenderTimes[2] = {0, 0};
  int32_t mLastWidth = -1;
  int32_t mLastHeight = -1;
  uint8_t mBackIndex = 0;
  uint8_t mFrontIndex = 1;
  uint64_t mSerial = 0;
  bool mWaitLatest = false;
  bool mRendering = false;
  bool mBackInUse = false;  // the thread owns the back bitmap from taking an order to parking
  std::atomic<bool> mNotCounted{false};
  std::thread mThread;
};
