/*
 * Draws scenes into off-screen bitmaps and tells the view showing them when to repaint. RenderInto
 * is the common path: it binds the bitmap to the surface, attaches the renderer, calls Render and
 * detaches. A direct scene runs it inside GetBitmap when its picture is stale; a threaded scene
 * runs it in Execute for the newest order Invalidate queued, then swaps its two bitmaps by index.
 * The threaded scene's mLock guards the orders, the indices and the links to control and layer,
 * and is released while drawing.
 */
#include "controls/scenes/qln_scene.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "framework/core/zef_platform.h"
#include "framework/render/context/zef_renderer.h"

std::atomic<int32_t> gRenderingBusy{0};

// ---- cSurfaceTBitmap ----

bool cSurfaceTBitmap::Bind(cBitmap* bitmap, bool top_down) {
  // The order of the checks matters: each later one reads through the pointer the first has
  // tested. When one fails, the base Bind is not reached, which is what keeps the earlier binding.
  const bool checked = zef_guarded(this, false, [&] {
    if (!bitmap) raise_contract_error(errPreCondition, "{bitmap=NIL}");
    if (!bitmap->IsOpened()) raise_contract_error(errPreCondition, "{bitmap.Empty}");
    if (!platform_format_valid(bitmap->PixelGeometry()->pixel_format)) {
      raise_contract_error(errPreCondition, "{bitmap.PixelFormat}");
    }
    return true;
  });
  return checked && cSurfaceBitmap::Bind(bitmap, top_down);
}

// ---- failures ----

namespace {

// Compares with the newest record only, so failures that alternate A, B, A are all logged. An
// exception that is not an exError counts as having an empty message in the comparison.
void log_unless_repeated(const std::exception& failure, cRendererSurface& renderer) {
  if (const cExceptionLog* log = renderer.Log()) {
    if (const rExceptionLog* last = log->LastRecord()) {
      const auto* error = dynamic_cast<const exError*>(&failure);
      const std::string_view message = error ? std::string_view(error->Message()) : std::string_view();
      if (last->code == exception_code(&failure) && last->Message() == message) return;
    }
  }
  log_exception(&failure, &renderer);
}

}  // namespace

void render_failure_log(cRendererSurface& renderer) {
  try {
    // Rethrows the exception being handled to recover its type; called outside a catch block, this
    // would end the program.
    throw;
  } catch (const std::exception& failure) {
    log_unless_repeated(failure, renderer);
  } catch (...) {
    try {
      // Something that is not a std::exception has no code or message to compare, so a framework
      // error is raised in its place and caught just below.
      raise_error(errUnknownException, "{Render}");
    } catch (const std::exception& failure) {
      log_unless_repeated(failure, renderer);
    }
  }
}

// ---- TRenderingScene ----

// The Qt objects a scene refers to. The pointers follow the objects' deaths: a timer dies
// with the control that parents it, a canvas or control may go before its scene.
struct TRenderingScene::rQtLinks {
  QPointer<QTimer> timer;
  bool timer_owned = false;  // made without a parent: the scene deletes it
  // Where repaints go, set on the UI thread while the view is alive; the render thread
  // copies it under the scene lock and posts the repaint to the UI thread, which calls the
  // view only while the object lives.
  QPointer<QObject> repaint_object;
  // A cSceneView is no QObject, so no QPointer can watch it: this pointer may be used only after
  // repaint_object, set together with it, is found alive.
  cSceneView* repaint_view = nullptr;
};

TRenderingScene::TRenderingScene()
    : mRenderer(std::make_unique<cRendererSurface>()), mQt(std::make_unique<rQtLinks>()) { timer_mark(mRenderStart); }

TRenderingScene::~TRenderingScene() {
  // Goes first because the timer's connection captures this scene; a tick after the destructor
  // would call into freed memory.
  StopTimer();
  if (mControl) mControl->SceneGone(this);
  if (mLayer && mLayer->control) mLayer->control->SceneGone(this);
}

void TRenderingScene::Clear(uint32_t) {}

void TRenderingScene::Invalidate(bool, int32_t width, int32_t height) { Render(width, height); }

void TRenderingScene::SetWaitLatest(bool) {}

void TRenderingScene::Render(int32_t, int32_t) {}

void TRenderingScene::StartTimer(int32_t interval_ms) {
  // The owner is chosen only when a timer is made. Later calls restart the same timer with the new
  // interval, even if the scene has moved to another control; once the owner has died the pointer
  // is null and a new timer is made.
  if (!mQt->timer) {
    QObject* owner = mControl ? mControl->SceneViewObject()
                              : (mLayer && mLayer->control ? mLayer->control->SceneViewObject() : nullptr);
    auto* timer = new QTimer(owner);
    mQt->timer = timer;
    mQt->timer_owned = owner == nullptr;
    QObject::connect(timer, &QTimer::timeout, [this] { Tick(); });
  }
  mQt->timer->setInterval(interval_ms);
  mQt->timer->start();
}

void TRenderingScene::StopTimer() {
  // A timer whose parent died took the connection to this scene with it.
  delete mQt->timer.data();
  mQt->timer = nullptr;
  mQt->timer_owned = false;
}

bool TRenderingScene::HasTimer() const { return !mQt->timer.isNull(); }

void TRenderingScene::Lock() {
  if (mExternalLock) mExternalLock->Lock();
}

void TRenderingScene::Unlock() {
  if (mExternalLock) mExternalLock->Unlock();
}

void TRenderingScene::SetControl(cSceneView* control) {
  // The render thread copies the view and its object as a pair in RequestRepaint; without the lock
  // it could pick up one old and one new.
  tScenePicture hold(this);
  mControl = control;
  mQt->repaint_view = control ? control : (mLayer ? mLayer->control : nullptr);
  mQt->repaint_object = mQt->repaint_view ? mQt->repaint_view->SceneViewObject() : nullptr;
}

void TRenderingScene::SetLayer(rCompositeLayer* layer) {
  tScenePicture hold(this);
  mLayer = layer;
  // A control outranks the layer's canvas here as in SetControl. The layer's control is read now,
  // so a later change of it takes effect at the next SetControl or SetLayer.
  mQt->repaint_view = mControl ? mControl : (layer ? layer->control : nullptr);
  mQt->repaint_object = mQt->repaint_view ? mQt->repaint_view->SceneViewObject() : nullptr;
}

double TRenderingScene::RenderInto(cBitmap* bitmap, int32_t width, int32_t height, rSurfaceWrites* writes) {
  timer_mark(mRenderStart);
  if (!mSurface.Bind(bitmap, true) || !mRenderer->Attach(&mSurface)) return -1;
  if (mRenderer->HasOrigin()) mRenderer->SetSkipInvisible(true);
  if (writes) mSurface.StartWrites();
  // Nothing may escape from here: the callers release the external lock by a plain Unlock after
  // this call, and an exception leaving the render thread's function would end the program.
  try {
    Render(width, height);
  } catch (...) {
    // What was drawn before the failure stays the picture.
    render_failure_log(*mRenderer);
  }
  // The detach may compose a clip's layer back: the account is read after it.
  mRenderer->Detach();
  if (writes) *writes = mSurface.Writes();
  return timer_elapsed_ms(mRenderStart);
}

void TRenderingScene::RequestRepaint() {
  QPointer<QObject> object;
  cSceneView* view;
  {
    tScenePicture hold(this);
    object = mQt->repaint_object;
    view = mQt->repaint_view;
  }
  if (!view) return;
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  if (QThread::currentThread() == application->thread()) {
    if (object) view->SceneRepaint();
    return;
  }
  // Posted to the application rather than to the view, which may die before the call arrives. The
  // lambda tests the object on the UI thread and captures no scene, so the scene may be gone by
  // then too.
  QMetaObject::invokeMethod(
      application,
      [object, view] {
        if (object) view->SceneRepaint();
      },
      Qt::QueuedConnection);
}

// ---- TRenderingSceneDirect ----

TRenderingSceneDirect::~TRenderingSceneDirect() = default;

void TRenderingSceneDirect::Clear(uint32_t color) {
  bitmap_fill(mBitmap.get(), color);
  // The last size stays, so the filled picture is not stale: GetBitmap goes on showing it until
  // the size changes or Invalidate asks for a render.
  ++mSerial;
  ForgetDrawn();
}

void TRenderingSceneDirect::SetKeepDrawnBox(bool on) {
  mKeepDrawnBox = on;
  // While the option is off renders do not update mDrawn, so a box left from that time may miss
  // pixels; forgetting it keeps it from being trusted when the option comes on.
  ForgetDrawn();
}

bool TRenderingSceneDirect::DrawnBox(rPixelBox& box) {
  if (!mKeepDrawnBox || !mDrawnKnown || !mBitmap) return false;
  box = mDrawn;
  return true;
}

void TRenderingSceneDirect::NoteDrawn(const rSurfaceWrites& writes) {
  const rPixelBox written{writes.box.x1, writes.box.y1, writes.box.x2, writes.box.y2};
  // After a clear of the whole picture the old box no longer counts. Otherwise the old pixels are
  // still there, and the box has to cover them as well as the new writes.
  if (writes.known && writes.cleared) {
    mDrawn = written.Empty() ? rPixelBox{} : written;
  } else if (writes.known && mDrawnKnown) {
    mDrawn = pixel_box_join(mDrawn, written);
  } else {
    // A write that could not say where, or pixels not known before: measured.
    mDrawn = bitmap_drawn_box(mBitmap.get());
  }
  mDrawnKnown = true;
}

bool TRenderingSceneDirect::ClearDrawn() {
  if (!mKeepDrawnBox || !mDrawnKnown || !mBitmap) return false;
  bitmap_clear_box(mBitmap.get(), mDrawn);
  // The bitmap is all 0 now; with the old box kept, NoteDrawn would join it to the new writes and
  // the box could only grow.
  mDrawn = {};
  return true;
}

void TRenderingSceneDirect::Invalidate(bool force, int32_t width, int32_t height) {
  if (!force && width == mLastWidth && height == mLastHeight) return;
  // GetBitmap goes on only with sizes of at least 1, so -1 matches none of them and forces a
  // render. The arguments are not stored: the view's size is read again then.
  mLastWidth = -1;
  mLastHeight = -1;
  RequestRepaint();
}

cBitmap* TRenderingSceneDirect::GetBitmap() {
  cSceneView* control = Control();
  rCompositeLayer* layer = Layer();
  // Without a view there is no size to render at, so the last picture is answered as it is, or
  // null if there has been none.
  if (!control && !layer) return mBitmap.get();

  int32_t width, height, full_width, full_height;
  cRendererSurface* renderer = Renderer();
  if (control) {
    width = full_width = control->SceneViewWidth();
    height = full_height = control->SceneViewHeight();
    renderer->ResetOrigin();
  } else if (layer->view_mode) {
    // For a layer of 2000 by 1000 with a view of 800 by 600, the bitmap is 800 by 600 while Render
    // still gets 2000 and 1000.
    width = layer->view_width;
    height = layer->view_height;
    full_width = layer->width;
    full_height = layer->height;
    renderer->SetOrigin(layer->view_x, layer->view_y);
  } else {
    width = full_width = layer->width;
    height = full_height = layer->height;
    renderer->ResetOrigin();
  }

  // Only the size is compared: a view that moves without changing size needs a forced Invalidate
  // to be drawn again.
  bool stale = width != mLastWidth || height != mLastHeight;
  if (width < 1 || height < 1) {
    // A zero size shows nothing; the picture of another size is no use either.
    mBitmap.reset();
    mLastWidth = mLastHeight = -1;
    return nullptr;
  }
  if (mBitmap && mBitmap->PixelGeometry()->pixel_format == PixelFormat()) {
    // Has to be read before the bitmap is resized. At an unchanged size the old pixels and their
    // box stay, and Render draws over them unless it clears.
    const bool resized = mBitmap->Width() != width || mBitmap->Height() != height;
    if (!platform_bitmap_set_size(mBitmap.get(), width, height)) mBitmap.reset();
    // New pixels are all 0.
    if (resized) mDrawnKnown = true, mDrawn = {};
  } else {
    mBitmap = platform_bitmap_create(PixelFormat(), width, height);
    mDrawnKnown = true, mDrawn = {};
    // A change of pixel format gets here with the size unchanged, and the new bitmap still has to
    // be drawn.
    stale = true;
  }
  if (!mBitmap) {
    mLastWidth = mLastHeight = -1;
    return nullptr;
  }
  if (!stale) return mBitmap.get();

  Lock();
  rSurfaceWrites writes;
  const double elapsed = RenderInto(mBitmap.get(), full_width, full_height, mKeepDrawnBox ? &writes : nullptr);
  Unlock();
  ++mSerial;
  // Means that binding or attaching failed; an exception from Render does not lead here. Resetting
  // the sizes makes the next call try again.
  if (elapsed < 0) {
    mBitmap.reset();
    mLastWidth = mLastHeight = -1;
    return nullptr;
  }
  if (mKeepDrawnBox) NoteDrawn(writes);
  mRenderTime = elapsed;
  mLastWidth = width;
  mLastHeight = height;
  if (layer && !control && layer->view_mode) {
    layer->rendered_view_x = layer->view_x;
    layer->rendered_view_y = layer->view_y;
    layer->rendered_view_width = layer->view_width;
    layer->rendered_view_height = layer->view_height;
  }
  return mBitmap.get();
}

// ---- TRenderingSceneThread ----

TRenderingSceneThread::TRenderingSceneThread() { mThread = std::thread([this] { Execute(); }); }

TRenderingSceneThread::~TRenderingSceneThread() { EndThread(); }

void TRenderingSceneThread::EndThread() {
  {
    // The stop flag is set under the lock, so the thread cannot test it, miss the change and then
    // fall asleep past the notification.
    std::lock_guard<TMutexLock> hold(mLock);
    mStop.store(true);
    mParkCount = 0;
  }
  mWake.notify_all();
  // After the first join the thread is no longer joinable, so a subclass destructor and the base
  // one may both call this. A thread cannot join itself, hence the comparison of ids.
  if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) mThread.join();
}

void TRenderingSceneThread::Clear(uint32_t color) {
  std::lock_guard<TMutexLock> hold(mLock);
  ++mSerial;
  for (uint8_t i = 0; i < 2; ++i) {
    if (i == mBackIndex && mBackInUse) continue;
    if (mValid[i]) bitmap_fill(mBitmaps[i].get(), color);
  }
}

void TRenderingSceneThread::Invalidate(bool force, int32_t width, int32_t height) {
  cSceneView* control = Control();
  rCompositeLayer* layer = Layer();
  rRenderingOrder order;
  bool from_view = false;
  auto take = [&](int32_t argument, int32_t control_size, int32_t view_size, int32_t layer_size, int32_t& size,
                  int32_t& full) {
    // Each axis is settled by itself. With arguments 0 and 0 and no control, a layer of 2000 by
    // 1000 viewed at 800 by 600 gives size 800 by 600 and full size 2000 by 1000; without any
    // source the sizes stay 0 and the order is dropped below.
    if (argument >= 1) {
      size = full = argument;
    } else if (control) {
      size = full = control_size;
    } else if (layer) {
      if (layer->view_mode) {
        size = view_size;
        from_view = true;
      } else {
        size = layer_size;
      }
      full = layer_size;
    }
  };
  take(width, control ? control->SceneViewWidth() : 0, layer ? layer->view_width : 0, layer ? layer->width : 0,
       order.width, order.full_width);
  take(height, control ? control->SceneViewHeight() : 0, layer ? layer->view_height : 0, layer ? layer->height : 0,
       order.height, order.full_height);
  if (order.width < 1 || order.height < 1) return;

  std::unique_lock<TMutexLock> hold(mLock);
  if (mStop.load()) return;
  if (!force && order.width == mLastWidth && order.height == mLastHeight) return;
  if (from_view) {
    // The position travels with the order, so a scroll during the render cannot change the origin
    // it is drawn with.
    order.has_view = true;
    order.view_x = layer->view_x;
    order.view_y = layer->view_y;
  }
  mOrders.push_back(order);
  mLastWidth = order.width;
  mLastHeight = order.height;
  // A thread that is not parked needs no signal: it looks at the queue again before it parks.
  const bool wake = mParkCount > 0;
  mParkCount = 0;
  hold.unlock();
  if (wake) mWake.notify_all();
}

cBitmap* TRenderingSceneThread::GetBitmap() {
  // Callers reading under tScenePicture already hold this lock, so it has to admit a second
  // locking by the same thread.
  std::lock_guard<TMutexLock> hold(mLock);
  if (!mValid[mFrontIndex]) return nullptr;
  if (mWaitLatest && (!mOrders.empty() || mRendering)) return nullptr;
  return mBitmaps[mFrontIndex].get();
}

double TRenderingSceneThread::GetRenderTime() {
  std::lock_guard<TMutexLock> hold(mLock);
  return mValid[mFrontIndex] ? mRenderTimes[mFrontIndex] : 0;
}

bool TRenderingSceneThread::IsBusy() {
  if (mNotCounted.load()) return false;
  std::lock_guard<TMutexLock> hold(mLock);
  return !mOrders.empty() || mRendering;
}

bool TRenderingSceneThread::HasPendingOrders() {
  std::lock_guard<TMutexLock> hold(mLock);
  return !mOrders.empty();
}

uint64_t TRenderingSceneThread::PictureSerial() {
  std::lock_guard<TMutexLock> hold(mLock);
  return mSerial;
}

void TRenderingSceneThread::SetWaitLatest(bool on) {
  std::lock_guard<TMutexLock> hold(mLock);
  mWaitLatest = on;
}

bool TRenderingSceneThread::GetWaitLatest() {
  std::lock_guard<TMutexLock> hold(mLock);
  return mWaitLatest;
}

bool TRenderingSceneThread::PrepareBack(uint8_t index, const rRenderingOrder& order) {
  // Only this thread touches the back bitmap while it is in use (mBackInUse).
  tPlatformBitmap& back = mBitmaps[index];
  if (back && back->PixelGeometry()->pixel_format == PixelFormat()) {
    // If resizing fails, control falls through and a new bitmap is tried before giving up.
    if (platform_bitmap_set_size(back.get(), order.width, order.height)) return true;
  }
  back = platform_bitmap_create(PixelFormat(), order.width, order.height);
  return back != nullptr;
}

void TRenderingSceneThread::Execute() {
  std::unique_lock<TMutexLock> hold(mLock);
  for (;;) {
    // Parked until an order or the end.
    mWake.wait(hold, [this] { return mParkCount == 0 || mStop.load(); });
    if (mStop.load()) return;
    // A park count above 0 keeps the wait above asleep. It starts at 1, Invalidate sets it to 0,
    // and the thread raises it again when it finds nothing to do.
    if (mOrders.empty()) {
      ++mParkCount;
      continue;
    }

    // The newest order wins; the older ones are dropped.
    const rRenderingOrder order = mOrders.back();
    mOrders.clear();
    // Read once for the whole order, so the add and the subtract match even if SetNotCounted is
    // called in between.
    const bool counted = !mNotCounted.load();
    if (counted) gRenderingBusy.fetch_add(1);
    mRendering = true;
    // Set before the lock is released: from here Clear on the UI thread leaves the back bitmap
    // alone.
    mBackInUse = true;
    const uint8_t back = mBackIndex;
    hold.unlock();

    const bool prepared = PrepareBack(back, order);
    Lock();
    cRendererSurface* renderer = Renderer();
    if (order.has_view) {
      renderer->SetOrigin(order.view_x, order.view_y);
    } else {
      renderer->ResetOrigin();
    }
    const double elapsed = prepared ? RenderInto(mBitmaps[back].get(), order.full_width, order.full_height) : -1;
    Unlock();

    hold.lock();
    mValid[back] = prepared;
    ++mSerial;
    bool repaint = false;
    // On failure the indices stay, and the front picture remains on show. On success with back 0,
    // the front becomes 0 and the next order draws into 1.
    if (elapsed >= 0 && !mStop.load()) {
      mBackIndex = uint8_t(1 - back);
      mFrontIndex = back;
      mRenderTimes[back] = elapsed;
      rCompositeLayer* layer = Layer();
      // The layer is looked up again because it may have been unlinked, or have left view mode,
      // while the lock was released.
      if (order.has_view && layer && layer->view_mode) {
        layer->rendered_view_x = order.view_x;
        layer->rendered_view_y = order.view_y;
        layer->rendered_view_width = order.width;
        layer->rendered_view_height = order.height;
      }
      repaint = true;
    }
    mRendering = false;
    mBackInUse = false;
    if (counted) gRenderingBusy.fetch_sub(1);
    if (mStop.load()) return;
    if (repaint) {
      // RequestRepaint takes the scene lock itself and may post an event, so it runs with the lock
      // released.
      hold.unlock();
      RequestRepaint();
      hold.lock();
    }
    // Orders that arrived during the render or the repaint request sent no wake-up, as the count
    // was 0. With one waiting the count stays 0 and the loop takes it without sleeping.
    if (mOrders.empty() && !mStop.load()) ++mParkCount;
  }
}
