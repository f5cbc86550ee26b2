#include "controls/scenes/qln_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/zef_test_image.h"
#include "tests/controls/qln_test_scenes.h"

using namespace qln_test;

namespace {

// A threaded scene shown by a fake view, first rendered at (w, h) and idle again.
struct rShownScene {
  cFakeView view{100, 50};
  std::unique_ptr<cThreadScene> scene = std::make_unique<cThreadScene>();

  rShownScene() { scene->SetControl(&view); }
  ~rShownScene() {
    scene->latch.Open();
    scene.reset();
  }
  // Waits until the repaint of the n-th picture has reached the UI thread.
  bool WaitPictures(int32_t n) {
    return pump_until([&] { return view.repaints.load() >= n && !scene->HasPendingOrders(); });
  }
};

}  // namespace

// ---- the surface over platform bitmaps ----

TEST(SurfaceTBitmap, BindsOnlyOpenedPlatformBitmaps) {
  struct rCase {
    const char* name;
    int32_t selector;  // 0: no bitmap
    bool open;
    bool bound;
    const char* tag;
  };
  const rCase cases[] = {
      {"no bitmap", 0, false, false, "{bitmap=NIL}"},
      {"closed px32BGRA", bmf_32BGRA, false, false, "{bitmap.Empty}"},
      {"px24RGB", bmf_24RGB, true, false, "{bitmap.PixelFormat}"},
      {"px32RGBA", bmf_32RGBA, true, false, "{bitmap.PixelFormat}"},
      {"px32ARGB", bmf_32ARGB, true, false, "{bitmap.PixelFormat}"},
      {"px24BGR", bmf_24BGR, true, true, nullptr},
      {"px32BGRA", bmf_32BGRA, true, true, nullptr},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier binding survives a refusal.
    tPlatformBitmap earlier = platform_bitmap_create(px32BGRA, 4, 3);
    cSurfaceTBitmap surface;
    ASSERT_TRUE(surface.Bind(earlier.get(), true));
    std::unique_ptr<cBitmap> bitmap;
    if (c.selector) bitmap = std::make_unique<cBitmap>(5, 6, c.selector);
    if (c.open) {
      ASSERT_TRUE(bitmap->Allocate(5, 6));
    }
    EXPECT_EQ(surface.Bind(bitmap.get(), true), c.bound);
    if (c.bound) {
      EXPECT_EQ(surface.Width(), 5);
      EXPECT_EQ(surface.Bitmap(), bitmap.get());
    } else {
      EXPECT_EQ(surface.LastErrorCode(), errPreCondition);
      EXPECT_EQ(zef_test::last_message(surface), c.tag);
      EXPECT_EQ(surface.Bitmap(), earlier.get());
      EXPECT_EQ(surface.Width(), 4);
    }
  }
}

// ---- threaded scenes ----

TEST(SceneThread, TenInvalidationsWhileRenderingRenderOnceMoreAtTheLastSize) {
  rShownScene shown;
  cThreadScene& scene = *shown.scene;
  scene.latch.Close();
  scene.Invalidate(true, 10, 10);
  ASSERT_TRUE(scene.latch.WaitReached(1));
  for (int32_t i = 1; i <= 10; ++i) scene.Invalidate(true, 10 + i, 20 + i);
  EXPECT_TRUE(scene.HasPendingOrders());
  scene.latch.Open();
  ASSERT_TRUE(shown.WaitPictures(2));
  pump(50);  // nothing more comes
  const auto calls = scene.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].bitmap_width, 10);
  EXPECT_EQ(calls[1].bitmap_width, 20);
  EXPECT_EQ(calls[1].bitmap_height, 30);
  tScenePicture picture(&scene);
  ASSERT_NE(picture.Bitmap(), nullptr);
  EXPECT_EQ(picture.Bitmap()->Width(), 20);
  EXPECT_EQ(pixel_at(picture.Bitmap(), 19, 29), 0xFF336699u);
}

TEST(SceneThread, OrdersAreQueuedByForceAndSize) {
  struct rCase {
    const char* name;
    bool force;
    int32_t width, height;  // after a first order of 10 x 10
    bool queued;
  };
  const rCase cases[] = {
      {"unforced, same size", false, 10, 10, false},
      {"unforced, other width", false, 11, 10, true},
      {"unforced, other height", false, 10, 9, true},
      {"forced, same size", true, 10, 10, true},
      {"forced, the view's size", true, 0, 0, true},
      {"unforced, the view's size", false, 0, 0, true},
      {"width below 1 takes the view's", false, -5, 10, true},
      {"forced, view 0 wide", true, 0, 7, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rShownScene shown;
    if (std::string(c.name) == "forced, view 0 wide") shown.view.mWidth = 0;
    shown.scene->latch.Close();
    shown.scene->Invalidate(true, 10, 10);
    ASSERT_TRUE(shown.scene->latch.WaitReached(1));
    EXPECT_FALSE(shown.scene->HasPendingOrders());
    shown.scene->Invalidate(c.force, c.width, c.height);
    EXPECT_EQ(shown.scene->HasPendingOrders(), c.queued);
  }
}

TEST(SceneThread, WaitLatestHidesTheOldPictureWhileANewOneIsMade) {
  for (const bool wait_latest : {false, true}) {
    SCOPED_TRACE(wait_latest ? "wait latest" : "show the old picture");
    rShownScene shown;
    cThreadScene& scene = *shown.scene;
    scene.SetWaitLatest(wait_latest);
    EXPECT_EQ(scene.GetWaitLatest(), wait_latest);
    scene.Invalidate(true, 8, 8);
    ASSERT_TRUE(shown.WaitPictures(1));
    EXPECT_NE(scene.GetBitmap(), nullptr);
    scene.latch.Close();
    scene.Invalidate(true, 9, 9);
    ASSERT_TRUE(scene.latch.WaitReached(2));
    EXPECT_EQ(scene.GetBitmap() == nullptr, wait_latest) << "while rendering";
    scene.Invalidate(true, 7, 7);
    EXPECT_EQ(scene.GetBitmap() == nullptr, wait_latest) << "while queued";
    scene.latch.Open();
    ASSERT_TRUE(shown.WaitPictures(3));
    ASSERT_NE(scene.GetBitmap(), nullptr);
    EXPECT_EQ(scene.GetBitmap()->Width(), 7);
  }
}

TEST(Scene, WithoutControlOrLayerNothingRenders) {
  cDirectScene direct;
  EXPECT_EQ(direct.GetBitmap(), nullptr);
  cThreadScene threaded;
  threaded.Invalidate(true, 0, 0);
  EXPECT_FALSE(threaded.HasPendingOrders());
  // A size given outright needs no view.
  threaded.Invalidate(true, 3, 2);
  ASSERT_TRUE(pump_until([&] { return threaded.renders.load() == 1 && threaded.GetBitmap(); }));
  EXPECT_EQ(direct.renders.load(), 0);
}

TEST(Scene, AFailingRenderKeepsItsPictureAndTheBusyCount) {
  const int32_t busy_before = gRenderingBusy.load();
  {
    rShownScene shown;
    cThreadScene& scene = *shown.scene;
    scene.throw_next = true;
    scene.Invalidate(true, 6, 4);
    ASSERT_TRUE(shown.WaitPictures(1));
    tScenePicture picture(&scene);
    ASSERT_NE(picture.Bitmap(), nullptr) << "swapped in";
    EXPECT_EQ(pixel_at(picture.Bitmap(), 5, 3), 0xFF336699u) << "what was drawn before the failure";
    EXPECT_GT(scene.GetRenderTime(), -1);
    EXPECT_EQ(gRenderingBusy.load(), busy_before);
  }
  cFakeView view(6, 4);
  cDirectScene direct;
  direct.SetControl(&view);
  direct.throw_next = true;
  cBitmap* bitmap = direct.GetBitmap();
  ASSERT_NE(bitmap, nullptr) << "kept";
  EXPECT_EQ(pixel_at(bitmap, 0, 0), 0xFF336699u);
  EXPECT_EQ(direct.LastWidth(), 6);
  EXPECT_EQ(direct.GetBitmap(), bitmap) << "not rendered again";
  EXPECT_EQ(direct.renders.load(), 1);
  direct.SetControl(nullptr);
}

// What Render raises goes to the context's log, once while it repeats; the next render
// draws as if nothing had failed. Direct scenes render on the calling thread, threaded ones
// on their own.
TEST(Scene, AFailingRenderIsLoggedAndTheSceneRendersOn) {
  struct rFailure {
    const char* name;
    bool runtime_error;
    int32_t raise;
    int32_t code;
    const char* message;
  };
  const rFailure failures[] = {
      {"a std::exception", true, 0, errUnknownException, ""},
      {"a framework error", false, 1, errInvariant, "{test render}"},
      {"no std::exception", false, 2, errUnknownException, "{Render}"},
  };
  const auto fail = [](auto& scene, const rFailure& f) {
    scene.throw_next = f.runtime_error;
    scene.raise_next = f.raise;
  };
  const auto expect_logged = [](cRendererSurface* renderer, const rFailure& f, int32_t records) {
    const cExceptionLog* log = renderer->Log();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->Count(), records);
    ASSERT_NE(log->LastRecord(), nullptr);
    EXPECT_EQ(log->LastRecord()->code, f.code);
    EXPECT_EQ(log->LastRecord()->Message(), f.message);
  };

  cFakeView view(6, 4);
  cDirectScene direct;
  direct.SetControl(&view);
  int32_t records = 0, renders = 0;
  for (const rFailure& f : failures) {
    SCOPED_TRACE(std::string("direct, ") + f.name);
    for (int32_t again = 0; again < 2; ++again) {
      fail(direct, f);
      direct.Invalidate(true, 6, 4);
      ASSERT_NE(direct.GetBitmap(), nullptr);
      EXPECT_EQ(direct.renders.load(), ++renders);
      // The same failure a second time adds no record.
      if (again == 0) ++records;
      expect_logged(direct.Renderer(), f, records);
    }
  }
  direct.color = 0xFF00FF00u;
  direct.Invalidate(true, 6, 4);
  cBitmap* bitmap = direct.GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(pixel_at(bitmap, 5, 3), 0xFF00FF00u) << "rendered again";
  EXPECT_EQ(direct.Renderer()->Log()->Count(), records) << "nothing more logged";
  direct.SetControl(nullptr);

  rShownScene shown;
  cThreadScene& threaded = *shown.scene;
  int32_t pictures = 0;
  records = 0;
  for (const rFailure& f : failures) {
    SCOPED_TRACE(std::string("threaded, ") + f.name);
    fail(threaded, f);
    threaded.Invalidate(true, 6, 4);
    ASSERT_TRUE(shown.WaitPictures(++pictures));
    expect_logged(threaded.Renderer(), f, ++records);
  }
  threaded.color = 0xFF00FF00u;
  threaded.Invalidate(true, 6, 4);
  ASSERT_TRUE(shown.WaitPictures(++pictures));
  tScenePicture picture(&threaded);
  ASSERT_NE(picture.Bitmap(), nullptr);
  EXPECT_EQ(pixel_at(picture.Bitmap(), 5, 3), 0xFF00FF00u) << "rendered again";
  EXPECT_EQ(threaded.Renderer()->Log()->Count(), records);
}

TEST(SceneThread, ANeverRunSceneEndsUnrendered) {
  // The count outlives the scene, so what its thread did after the end shows too.
  struct cCounting : TRenderingSceneThread {
    explicit cCounting(std::atomic<int32_t>& renders) : renders(renders) {}
    ~cCounting() override { EndThread(); }
    void Render(int32_t, int32_t) override { ++renders; }
    std::atomic<int32_t>& renders;
  };
  std::atomic<int32_t> renders{0};
  {
    cCounting scene(renders);  // its end wakes the parked thread: a lost wake would hang here
    EXPECT_EQ(scene.GetBitmap(), nullptr);
    EXPECT_EQ(scene.GetRenderTime(), 0);
    EXPECT_FALSE(scene.IsBusy());
  }
  pump(20);
  EXPECT_EQ(renders.load(), 0);
}

TEST(SceneThread, BusyCounting) {
  for (const bool counted : {true, false}) {
    SCOPED_TRACE(counted ? "counted" : "not counted");
    const int32_t before = gRenderingBusy.load();
    rShownScene shown;
    cThreadScene& scene = *shown.scene;
    scene.SetNotCounted(!counted);
    scene.latch.Close();
    scene.Invalidate(true, 5, 5);
    ASSERT_TRUE(scene.latch.WaitReached(1));
    EXPECT_EQ(scene.IsBusy(), counted);
    EXPECT_EQ(gRenderingBusy.load(), before + (counted ? 1 : 0));
    scene.latch.Open();
    ASSERT_TRUE(shown.WaitPictures(1));
    EXPECT_FALSE(scene.IsBusy());
    EXPECT_EQ(gRenderingBusy.load(), before);
  }
}

TEST(SceneThread, ClearZeroesBothPictures) {
  rShownScene shown;
  cThreadScene& scene = *shown.scene;
  scene.Invalidate(true, 4, 4);
  ASSERT_TRUE(shown.WaitPictures(1));
  scene.Invalidate(true, 4, 4);
  ASSERT_TRUE(shown.WaitPictures(2));
  scene.Invalidate(true, 4, 4);
  ASSERT_TRUE(shown.WaitPictures(3));
  scene.Clear(0);
  {
    tScenePicture picture(&scene);
    cBitmap* front = picture.Bitmap();
    ASSERT_NE(front, nullptr);
    for (int64_t i = 0; i < front->DataSize(); ++i) ASSERT_EQ(front->Data()[i], 0) << "byte " << i;
  }
  // The next render draws into the other picture: it begins blank.
  scene.Invalidate(true, 4, 4);
  ASSERT_TRUE(shown.WaitPictures(4));
  const auto calls = scene.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_FALSE(calls[2].started_blank) << "a picture is drawn over the one before the last";
  EXPECT_TRUE(calls[3].started_blank);
}

TEST(SceneThread, DestroyingWaitsForTheRenderInProgress) {
  auto shown = std::make_unique<rShownScene>();
  cThreadScene* scene = shown->scene.get();
  scene->latch.Close();
  scene->Invalidate(true, 5, 5);
  ASSERT_TRUE(scene->latch.WaitReached(1));
  std::thread opener([scene] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    scene->latch.Open();
  });
  const auto start = std::chrono::steady_clock::now();
  scene->EndThread();  // returns once the render ends
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  opener.join();
  EXPECT_EQ(scene->renders.load(), 1);
  scene->Invalidate(true, 6, 6);  // after the end nothing is queued
  EXPECT_FALSE(scene->HasPendingOrders());
  shown.reset();
}

// ---- direct scenes ----

TEST(SceneDirect, RendersWhenStaleAtTheControlsSize) {
  cFakeView view(12, 7);
  cDirectScene scene;
  scene.SetControl(&view);
  cBitmap* bitmap = scene.GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 12);
  EXPECT_EQ(bitmap->Height(), 7);
  EXPECT_EQ(scene.GetBitmap(), bitmap);
  EXPECT_EQ(scene.renders.load(), 1) << "not stale";
  const int32_t repaints = view.repaints.load();
  scene.Invalidate(false, 12, 7);
  EXPECT_EQ(view.repaints.load(), repaints) << "unforced at the last size";
  scene.Invalidate(true, 12, 7);
  EXPECT_EQ(view.repaints.load(), repaints + 1);
  scene.GetBitmap();
  EXPECT_EQ(scene.renders.load(), 2);
  view.mWidth = 0;
  EXPECT_EQ(scene.GetBitmap(), nullptr) << "a zero size";
  const auto calls = scene.Calls();
  EXPECT_FALSE(calls[0].has_origin);
  EXPECT_FALSE(calls[0].skip_invisible);
  scene.SetControl(nullptr);
}

TEST(SceneDirect, ClearFillsThePicture) {
  cFakeView view(3, 3);
  cDirectScene scene;
  scene.SetControl(&view);
  cBitmap* bitmap = scene.GetBitmap();
  scene.Clear(0);
  for (int64_t i = 0; i < bitmap->DataSize(); ++i) ASSERT_EQ(bitmap->Data()[i], 0);
  scene.Clear(0x80102030u);
  EXPECT_EQ(pixel_at(bitmap, 2, 2), 0x80102030u);
  scene.SetControl(nullptr);
}

TEST(Scene, TheExternalLockIsHeldAroundEachRender) {
  // try_lock on a re-entrant lock succeeds for the holder: probe from another thread.
  struct cOtherThreadProbe : cThreadScene {
    void Render(int32_t w, int32_t h) override {
      bool taken = true;
      std::thread other([&] {
        taken = external->try_lock();
        if (taken) external->unlock();
      });
      other.join();
      held = !taken;
      cThreadScene::Render(w, h);
    }
    TMutexLock* external = nullptr;
    std::atomic<bool> held{false};
  };
  cOtherThreadProbe scene;
  auto lock = std::make_unique<TMutexLock>();
  scene.external = lock.get();
  scene.SetExternalLock(std::move(lock));
  scene.Invalidate(true, 2, 2);
  ASSERT_TRUE(pump_until([&] { return scene.renders.load() == 1; }));
  EXPECT_TRUE(scene.held.load());
  EXPECT_TRUE(scene.external->try_lock()) << "released after the render";
  scene.external->unlock();
}

TEST(Scene, TimersTickAndEndWithTheirOwner) {
  struct cTicking : cDirectScene {
    void Tick() override { ++ticks; }
    int32_t ticks = 0;
  };
  // Without a view the scene owns its timer.
  cTicking alone;
  alone.StartTimer(2);
  ASSERT_TRUE(pump_until([&] { return alone.ticks >= 2; }));
  alone.StartTimer(1);  // the same timer, a new interval
  EXPECT_TRUE(alone.HasTimer());
  alone.StopTimer();
  EXPECT_FALSE(alone.HasTimer());
  const int32_t ticks = alone.ticks;
  pump(20);
  EXPECT_EQ(alone.ticks, ticks);

  // A view's timer goes with the view.
  cTicking shown;
  auto view = std::make_unique<cFakeView>(4, 4);
  shown.SetControl(view.get());
  shown.StartTimer(2);
  ASSERT_TRUE(pump_until([&] { return shown.ticks >= 1; }));
  shown.SetControl(nullptr);
  view.reset();
  EXPECT_FALSE(shown.HasTimer());
  shown.StopTimer();
}
