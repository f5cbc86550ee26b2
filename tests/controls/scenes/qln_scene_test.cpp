/*
 * Drives rendering scenes through fake views and checks when they render, at what size, and which
 * picture they then show. Threaded scenes render on their own thread: a test closes the scene's
 * latch to hold a render midway, sends further orders, opens it and pumps the event loop until the
 * repaints arrive. Direct scenes render inside GetBitmap when they are stale. The drawn box tests
 * compare the box a scene keeps from its drawing with the one found by reading the pixels. The
 * busy count is global, so tests compare it with its value beforehand.
 */
#include "controls/scenes/qln_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/render/context/zef_gradient.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test_image.h"
#include "tests/controls/qln_test_scenes.h"

using namespace qln_test;

namespace {

// A threaded scene shown by a fake view, first rendered at (w, h) and idle again.
struct rShownScene {
  // The view is declared before the scene that points at it, so it is built first and destroyed
  // last.
  cFakeView view{100, 50};
  std::unique_ptr<cThreadScene> scene = std::make_unique<cThreadScene>();

  rShownScene() { scene->SetControl(&view); }
  ~rShownScene() {
    // A render held at a closed latch would never finish, and ending the scene waits for the
    // render in progress, so the latch is opened before the scene goes.
    scene->latch.Open();
    scene.reset();
  }
  // Waits until the repaint of the n-th picture has reached the UI thread.
  bool WaitPictures(int32_t n) {
    // The repaint count runs from the start of the scene, so callers pass the total number of
    // pictures so far, not the number since their last wait.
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
    // The constructor sets size and format but does not open the bitmap; Allocate does. The closed
    // case therefore has a valid format and is still refused as empty.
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
      // The refused bitmap is 5 wide and the earlier one 4, so the width shows which of them the
      // surface still uses.
      EXPECT_EQ(surface.Bitmap(), earlier.get());
      EXPECT_EQ(surface.Width(), 4);
    }
  }
}

// ---- threaded scenes ----

TEST(SceneThread, TenInvalidationsWhileRenderingRenderOnceMoreAtTheLastSize) {
  rShownScene shown;
  cThreadScene& scene = *shown.scene;
  // With the latch closed the 10 x 10 render cannot finish, which guarantees that the ten orders
  // below arrive while it is in progress.
  scene.latch.Close();
  scene.Invalidate(true, 10, 10);
  ASSERT_TRUE(scene.latch.WaitReached(1));
  // The orders replace one another: the last, with i = 10, asks for 20 x 30, and that is the size
  // of the second and final render.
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
  // 19, 29 is the bottom right pixel of a 20 x 30 picture, so the drawing reached the far corner
  // of the new size.
  EXPECT_EQ(pixel_at(picture.Bitmap(), 19, 29), 0xFF336699u);
}

TEST(SceneThread, OrdersAreQueuedByForceAndSize) {
  struct rCase {
    const char* name;
    bool force;
    int32_t width, height;  // after a first order of 10 x 10
    bool queued;
  };
  // The last order was 10 x 10. A size below 1 is replaced by the view's, 100 x 50, before the
  // comparison: -5 x 10 becomes 100 x 10 and is queued. With a view 0 wide no usable width
  // results, and even a forced order is dropped.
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
    // An order the thread has taken up no longer counts as pending, so a pending order seen below
    // can come only from the second Invalidate.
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
    // The latch counts renders since the scene began: the 8 x 8 one was the first, this is the
    // second.
    ASSERT_TRUE(scene.latch.WaitReached(2));
    // The expected value is the flag itself: no bitmap when waiting for the latest, the finished 8
    // x 8 picture otherwise.
    EXPECT_EQ(scene.GetBitmap() == nullptr, wait_latest) << "while rendering";
    scene.Invalidate(true, 7, 7);
    EXPECT_EQ(scene.GetBitmap() == nullptr, wait_latest) << "while queued";
    scene.latch.Open();
    // Three pictures in all, 8 x 8, 9 x 9 and 7 x 7. Once no order is left, both modes show the
    // newest.
    ASSERT_TRUE(shown.WaitPictures(3));
    ASSERT_NE(scene.GetBitmap(), nullptr);
    EXPECT_EQ(scene.GetBitmap()->Width(), 7);
  }
}

TEST(Scene, WithoutControlOrLayerNothingRenders) {
  cDirectScene direct;
  EXPECT_EQ(direct.GetBitmap(), nullptr);
  cThreadScene threaded;
  // A size of 0 x 0 asks for the view's size, and without a view there is none to take, so no
  // order is queued.
  threaded.Invalidate(true, 0, 0);
  EXPECT_FALSE(threaded.HasPendingOrders());
  // A size given outright needs no view.
  threaded.Invalidate(true, 3, 2);
  // Waits for the picture as well as the count, since the count alone says that Render ran, not
  // that its result can be fetched.
  ASSERT_TRUE(pump_until([&] { return threaded.renders.load() == 1 && threaded.GetBitmap(); }));
  EXPECT_EQ(direct.renders.load(), 0);
}

TEST(Scene, AFailingRenderKeepsItsPictureAndTheBusyCount) {
  // The count is shared by all scenes, so it is compared with its value before the test rather
  // than with 0.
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
  // A failed render still makes the picture current. If it stayed stale, each GetBitmap would run
  // the failing render again.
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
  // A std::exception is logged as unknown with an empty message, a framework error keeps its own
  // code and message, and anything else thrown is logged as unknown under the tag {Render}.
  const rFailure failures[] = {
      {"a std::exception", true, 0, errUnknownException, ""},
      {"a framework error", false, 1, errInvariant, "{test render}"},
      {"no std::exception", false, 2, errUnknownException, "{Render}"},
  };
  // Both switches are set each time, so one kind of failure cannot carry over into the next. The
  // auto parameter lets direct and threaded scenes share the helper.
  const auto fail = [](auto& scene, const rFailure& f) {
    scene.throw_next = f.runtime_error;
    scene.raise_next = f.raise;
  };
  const auto expect_logged = [](cRendererSurface* renderer, const rFailure& f, int32_t records) {
    const cExceptionLog* log = renderer->Log();
    // A failed ASSERT leaves this lambda, not the test that called it.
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
      // The size stays 6 x 4 throughout, so the order has to be forced to make the scene stale.
      // The render itself happens in GetBitmap on the next line.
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
    // Waiting for each picture before arming the next failure ensures that the render thread has
    // finished with the switches and the log.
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
    // The thread has to end here, while this class still exists. By the time the base destructor
    // runs, the Render override and the reference to the count are gone.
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
  // Leaves time for a stray render to show up in the count before it is compared with 0.
  pump(20);
  EXPECT_EQ(renders.load(), 0);
}

TEST(SceneThread, BusyCounting) {
  for (const bool counted : {true, false}) {
    SCOPED_TRACE(counted ? "counted" : "not counted");
    const int32_t before = gRenderingBusy.load();
    rShownScene shown;
    cThreadScene& scene = *shown.scene;
    // A scene that is not counted neither reports itself busy nor raises the global count, even
    // with a render held at the latch.
    scene.SetNotCounted(!counted);
    scene.latch.Close();
    scene.Invalidate(true, 5, 5);
    // Both values are read once the render is known to be running; read earlier, they could still
    // show an idle scene.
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
  // Three renders alternate between two pictures: the first and third use one, the second the
  // other. The third is thus the earliest to start on old pixels, which gives calls[2] below its
  // contrast to the blank start of calls[3].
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
  // The clock starts after the opener thread was launched, so the measured wait can be a little
  // under its 30 ms; 20 ms leaves room for that.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  opener.join();
  EXPECT_EQ(scene->renders.load(), 1);
  // 6 x 6 is forced and differs from the last size, so a live scene would have queued it.
  scene->Invalidate(true, 6, 6);  // after the end nothing is queued
  EXPECT_FALSE(scene->HasPendingOrders());
  // Destroying a scene whose thread has already ended has to work as well.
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
  // Invalidate marks the picture stale and asks the view to repaint; the second render does not
  // happen until GetBitmap is called.
  scene.Invalidate(true, 12, 7);
  EXPECT_EQ(view.repaints.load(), repaints + 1);
  scene.GetBitmap();
  EXPECT_EQ(scene.renders.load(), 2);
  // The control's size is looked up again on each request, so shrinking the view takes effect
  // without an Invalidate.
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
  // Clear writes into the existing picture, so the pointer fetched above sees the new pixels.
  scene.Clear(0);
  for (int64_t i = 0; i < bitmap->DataSize(); ++i) ASSERT_EQ(bitmap->Data()[i], 0);
  scene.Clear(0x80102030u);
  EXPECT_EQ(pixel_at(bitmap, 2, 2), 0x80102030u);
  scene.SetControl(nullptr);
}

// ---- the drawn box ----

namespace {

// A direct scene that keeps its drawn box, shown by a view of 64 x 48, whose render is the
// test's drawing.
struct rDrawnScene {
  struct cScene : TRenderingSceneDirect {
    void Render(int32_t, int32_t) override {
      // When ClearDrawn returns false the whole picture is cleared to transparent instead, so the
      // drawing starts from zero pixels either way.
      if (clear_drawn && !ClearDrawn()) Renderer()->ClearRGBA(0, 0, 0, 0);
      if (draw) draw(*Renderer());
    }
    std::function<void(cRendererSurface&)> draw;
    bool clear_drawn = false;
  };
  cFakeView view{64, 48};
  cScene scene;

  rDrawnScene() {
    // Set before the first render, so that the scene keeps a box from the first picture on.
    scene.SetKeepDrawnBox(true);
    scene.SetControl(&view);
  }
  ~rDrawnScene() { scene.SetControl(nullptr); }
  // Renders the drawing; the box the scene keeps, or one past the picture when it keeps none.
  rPixelBox Render(const std::function<void(cRendererSurface&)>& draw, bool clear_drawn = false) {
    scene.draw = draw;
    scene.clear_drawn = clear_drawn;
    scene.Invalidate(true, 0, 0);
    // One pixel past the 64 x 48 picture on every side: no real box equals it, and it fails the
    // reach check if the scene keeps none.
    rPixelBox box{-1, -1, 65, 49};
    // GetBitmap has to come first, because it is what runs the render that DrawnBox then reports
    // on.
    if (!scene.GetBitmap() || !scene.DrawnBox(box)) ADD_FAILURE() << "no drawn box";
    return box;
  }
  // The picture is current after Render, so GetBitmap returns it without drawing again.
  rPixelBox Measured() { return bitmap_drawn_box(scene.GetBitmap()); }
  // Whether the box kept came from what the drawing reported, not from reading the picture.
  bool Reported() { return scene.GetSurfaceBitmap()->Writes().known; }
};

std::string box_text(const rPixelBox& b) {
  return std::to_string(b.x1) + " " + std::to_string(b.y1) + " " + std::to_string(b.x2) + " " + std::to_string(b.y2);
}

bool holds(const rPixelBox& outer, const rPixelBox& inner) {
  // An empty box is held by any box, even an empty one. Otherwise x2 and y2 lie one past the last
  // pixel, so equal edges still count as held.
  return inner.Empty() ||
         (outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2);
}

void fill_box(cRendererSurface& rs, double x1, double y1, double x2, double y2, uint32_t rgba = 0xFF2040E0u) {
  // Without a pen no stroke widens the edges, so whole-number coordinates cover exactly the pixels
  // from x1, y1 up to but not including x2, y2.
  rs.NoPen();
  rs.StoreFillColor(rgba);
  rs.Rectangle(nullptr, x1, y1, x2, y2);
}

}  // namespace

// Whatever draws, the box the scene keeps from the drawing's own report holds every pixel
// it left other than 0 (what reading the picture finds), is that box where the drawing
// covers whole pixels, and stays within the drawing's reach.
TEST(SceneDirect, TheReportedDrawnBoxHoldsEveryDrawnPixel) {
  zef_test::BitmapPtr opaque = zef_test::bitmap_of(8, 6, bmf_32BGRA, [](int32_t x, int32_t y) {
    // Alpha is always 255, so even the black pixel at 0, 0 differs from 0. The largest red is 7 *
    // 30 = 210 and the largest blue 5 * 40 = 200, so neither spills into another channel.
    return 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 40);
  });
  auto gradient = std::make_unique<cGradientLinearX>(4.0, 60.0);
  gradient->AddStopARGB(0.0, 0xFF000000u);
  // The gradient fades to full transparency at x = 60. Pixels near that end can come out as 0, so
  // the measured box may be narrower than the filled one and the case is not exact.
  gradient->AddStopARGB(1.0, 0x00FFFFFFu);
  cFontWinTT font;
  font.Select("DejaVu Sans", 0, 16);
  struct rCase {
    const char* name;
    std::function<void(cRendererSurface&)> draw;
    bool exact;         // the box is what reading the picture finds
    rPixelBox reach;    // the reported box lies within it
  };
  const rCase cases[] = {
      {"nothing", [](cRendererSurface&) {}, true, {}},
      {"an opaque box", [](cRendererSurface& rs) { fill_box(rs, 10, 5, 30, 20); }, true, {10, 5, 30, 20}},
      {"the top left pixel", [](cRendererSurface& rs) { fill_box(rs, 0, 0, 1, 1); }, true, {0, 0, 1, 1}},
      {"the top right pixel", [](cRendererSurface& rs) { fill_box(rs, 63, 0, 64, 1); }, true, {63, 0, 64, 1}},
      {"the bottom left pixel", [](cRendererSurface& rs) { fill_box(rs, 0, 47, 1, 48); }, true, {0, 47, 1, 48}},
      {"the bottom right pixel", [](cRendererSurface& rs) { fill_box(rs, 63, 47, 64, 48); }, true, {63, 47, 64, 48}},
      {"a box over the top left corner", [](cRendererSurface& rs) { fill_box(rs, -10, -10, 5, 5); }, true,
       {0, 0, 5, 5}},
      {"a box larger than the picture", [](cRendererSurface& rs) { fill_box(rs, -10, -10, 100, 100); }, true,
       {0, 0, 64, 48}},
      {"boxes outside the picture",
       [](cRendererSurface& rs) {
         // None of these touches the picture: the first ends before 0, the second starts at x = 64
         // and the third at y = 48, each one past the last pixel.
         fill_box(rs, -50, -50, -10, -10);
         fill_box(rs, 64, 10, 90, 30);
         fill_box(rs, 10, 48, 30, 60);
       },
       true, {}},
      {"a translucent ellipse, stroked",
       [](cRendererSurface& rs) {
         // The radii 15 and 10 plus half the line width of 2 put the outline at 16 to 48 across
         // and 13 to 35 down; the reach adds one pixel on each side for soft edges.
         rs.StoreFillColor(0x802040E0u);
         rs.StoreLineColor(0xFF000000u);
         rs.SetLineWidth(2);
         rs.Ellipse(nullptr, 32, 24, 15, 10);
       },
       false, {15, 12, 49, 36}},
      {"a dashed line",
       [](cRendererSurface& rs) {
         rs.StoreLineColor(0xFF000000u);
         rs.AddDash(4, 3);
         rs.Line(nullptr, 3.5, 40.5, 60.5, 10.5);
       },
       false, {2, 9, 62, 42}},
      {"an even-odd star",
       [](cRendererSurface& rs) {
         rs.NoPen();
         rs.SetFillRule(FILL_EVENODD);
         rs.Star(5, nullptr, 30, 24, 8, 20, -90);
       },
       false, {10, 4, 51, 45}},
      {"a box clipped to an ellipse",
       [](cRendererSurface& rs) {
         // The fill covers the whole picture, so a report that ignored the clip would be 0 0 64 48
         // and fail. The ellipse itself spans 22 to 42 and 16 to 32.
         rs.ClipToEllipse(32, 24, 10, 8);
         fill_box(rs, 0, 0, 64, 48);
       },
       false, {21, 15, 43, 33}},
      {"an image clipped to an ellipse",
       [&](cRendererSurface& rs) {
         rs.ClipToEllipse(20, 30, 9, 6);
         rs.DrawBitmap(opaque.get(), false, nullptr, 0, 0, 64, 48);
       },
       false, {10, 23, 31, 37}},
      {"a box clipped to a box, the clip left on",
       [](cRendererSurface& rs) {
         // Edges on half pixels touch the pixels they cut: 8.5 to 20.5 covers columns 8 to 20, so
         // the box ends at 21, and rows 8 to 30 end at 31.
         rs.ClipToRect(8.5, 8.5, 20.5, 30.5);
         fill_box(rs, 0, 0, 64, 48, 0xC0FF0000u);
       },
       false, {8, 8, 21, 31}},
      {"text",
       [&](cRendererSurface& rs) {
         rs.SetFont(&font);
         rs.StoreTextColor(0xFF000000u);
         rs.DrawText("Hg", nullptr, 20, 10);
       },
       false, {18, 0, 46, 16}},
      {"an image at its size",
       [&](cRendererSurface& rs) { rs.DrawBitmap(opaque.get(), false, nullptr, 20, 10, 28, 16); }, true,
       {20, 10, 28, 16}},
      {"an image scaled and turned",
       [&](cRendererSurface& rs) {
         // A 24 x 18 image turned by 30 degrees extends about 14.9 pixels across and 13.8 down
         // from its centre at 32, 24, which gives roughly 17 to 47 and 10 to 38.
         rs.Rotate(30);
         rs.Translate(32, 24);
         rs.DrawBitmap(opaque.get(), false, nullptr, -12, -9, 12, 9);
       },
       false, {16, 9, 48, 39}},
      {"an image copied", [&](cRendererSurface& rs) { rs.BlitBitmap(opaque.get(), 40, 30, 8, 6, false); }, true,
       {40, 30, 48, 36}},
      {"an image copied over the corner",
       [&](cRendererSurface& rs) { rs.BlitBitmap(opaque.get(), 60, 44, 8, 6, true); }, true, {60, 44, 64, 48}},
      {"a gradient",
       [&](cRendererSurface& rs) {
         rs.NoPen();
         rs.SetFillGradient(gradient.get());
         rs.Rectangle(nullptr, 4, 4, 60, 20);
       },
       false, {4, 4, 60, 20}},
      {"a blurred drop shadow",
       [](cRendererSurface& rs) {
         rs.SetDropShadow(4);
         rs.SetShadowBlur(3);
         fill_box(rs, 20, 10, 40, 30);
       },
       false, {10, 0, 54, 44}},
      {"a box composed by an operation",
       [](cRendererSurface& rs) {
         rs.SetCompositionMode(COMPOSITION_MULTIPLY);
         fill_box(rs, 5, 6, 25, 16);
       },
       false, {5, 6, 25, 16}},
      {"a box through an effect",
       [](cRendererSurface& rs) {
         rs.SetEffect([](cBitmap*, bool&) {}, 2);
         fill_box(rs, 30, 20, 40, 30);
       },
       false, {27, 17, 43, 33}},
      {"a clear to a colour", [](cRendererSurface& rs) { rs.Clear(0xFF808080u); }, true, {0, 0, 64, 48}},
      {"a clear to transparent, then a box",
       [](cRendererSurface& rs) {
         // Clearing to transparent leaves zero pixels, so it must not count as drawing; otherwise
         // the box would be the whole picture instead of the small fill.
         rs.ClearRGBA(0, 0, 0, 0);
         fill_box(rs, 33, 22, 35, 25);
       },
       true, {33, 22, 35, 25}},
  };
  for (const rCase& c : cases) {
    // A new scene for each case keeps clips, pens and earlier pixels of one case out of the next.
    rDrawnScene shown;
    const rPixelBox box = shown.Render(c.draw);
    const rPixelBox measured = shown.Measured();
    // If the box had been read from the picture, the checks below would compare that reading with
    // itself and prove nothing about the report.
    EXPECT_TRUE(shown.Reported()) << c.name;
    EXPECT_TRUE(holds(box, measured)) << c.name << ": " << box_text(box) << " does not hold " << box_text(measured);
    if (c.exact) EXPECT_EQ(box_text(box), box_text(measured)) << c.name;
    // Guards the other direction: a report of the whole picture would hold every pixel, yet be
    // useless as a box.
    EXPECT_TRUE(holds(c.reach, box)) << c.name << ": " << box_text(box) << " reaches past " << box_text(c.reach);
  }
}

// Frame after frame the kept box follows the picture: a render that clears what the last
// one drew keeps only its own drawing, one that draws over it adds to it, and where the
// drawing cannot say where it wrote, or the pixels before are not known, the picture is
// read for it.
TEST(SceneDirect, TheDrawnBoxFollowsTheFrames) {
  rDrawnScene shown;
  EXPECT_EQ(box_text(shown.Render([](cRendererSurface& rs) { fill_box(rs, 2, 3, 12, 13); })), "2 3 12 13");
  EXPECT_EQ(box_text(shown.Render([](cRendererSurface& rs) { fill_box(rs, 40, 30, 50, 35); }, true)), "40 30 50 35")
      << "the last box cleared";
  EXPECT_EQ(shown.Measured(), (rPixelBox{40, 30, 50, 35}));
  // Without a clear the boxes are joined: 40 30 50 35 with 5 40 8 44 gives the smaller starts 5
  // and 30 and the larger ends 50 and 44.
  EXPECT_EQ(box_text(shown.Render([](cRendererSurface& rs) { fill_box(rs, 5, 40, 8, 44); })), "5 30 50 44")
      << "drawn over the last";
  EXPECT_TRUE(shown.Reported());
  // A row written anywhere: the picture is read.
  const rPixelBox read = shown.Render(
      [](cRendererSurface& rs) {
        // Row hands out a bare pointer, so the surface cannot tell which bytes are written. At 4
        // bytes a pixel, byte 4 * 60 belongs to pixel 60 of row 20, hence the box 60 20 61 21.
        uint8_t* row = rs.Surface()->Row(20);
        row[4 * 60] = 1;
      },
      true);
  EXPECT_FALSE(shown.Reported());
  EXPECT_EQ(box_text(read), "60 20 61 21");
  // Pixels set around the drawing: the next render reads them.
  shown.scene.Clear(0x01000000u);
  // The colour set by Clear has an alpha of 1, which is not 0, so every pixel counts as drawn
  // although this render draws nothing.
  EXPECT_EQ(box_text(shown.Render([](cRendererSurface&) {})), "0 0 64 48");
  // A render that clears first brings the box back to its own drawing alone.
  EXPECT_EQ(box_text(shown.Render([](cRendererSurface& rs) { fill_box(rs, 1, 1, 2, 2); }, true)), "1 1 2 2");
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
      // Stored before the base Render raises the count, so a test that sees the count at 1 also
      // sees this result.
      held = !taken;
      cThreadScene::Render(w, h);
    }
    TMutexLock* external = nullptr;
    std::atomic<bool> held{false};
  };
  cOtherThreadProbe scene;
  auto lock = std::make_unique<TMutexLock>();
  // The raw pointer is taken before the move, which leaves lock empty; from then on the scene owns
  // the mutex.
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
  // Pumping gives a timer that survived StopTimer the chance to tick before the counts are
  // compared.
  pump(20);
  EXPECT_EQ(alone.ticks, ticks);

  // A view's timer goes with the view.
  cTicking shown;
  auto view = std::make_unique<cFakeView>(4, 4);
  shown.SetControl(view.get());
  shown.StartTimer(2);
  ASSERT_TRUE(pump_until([&] { return shown.ticks >= 1; }));
  // The scene lets go of the view before the view is destroyed, so it is not left pointing at a
  // dead control.
  shown.SetControl(nullptr);
  view.reset();
  EXPECT_FALSE(shown.HasTimer());
  // Stopping when there is no timer left has to be harmless.
  shown.StopTimer();
}
