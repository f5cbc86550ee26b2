// The render requests: each routine's bits when deferred and its work when now, the
// sampling counter that spares a second sampling render, and bursts of requests served by
// the canvas's tick.
#include "composer/commands/com_compose_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "composer/scenes/com_capture_scene.h"
#include "support/zef_test_render.h"
#include "tests/composer/canvas/com_canvas_harness.h"

namespace {

using namespace std::chrono_literals;

// Records what the routines ask for; a rebuild may count as a sampling render.
class cRecordingRequests : public iRenderRequests {
public:
  // The tests compare this list whole, order included, so a routine that did the right work in the
  // wrong order would fail too. SelectedIsImage leaves no entry, because it only answers a
  // question.
  std::vector<std::string> calls;
  bool image_selected = false;
  bool rebuild_samples = false;  // the rebuild rendered the sampling surface itself
  // Empty in the tests without a canvas, where a queued request ends as a record. The burst
  // fixture sets it, so the same bits and delay also reach a real canvas control.
  std::function<void(uint8_t, int32_t)> queue;

  void QueueUpdate(uint8_t bits, int32_t delay_ms) override {
    calls.push_back("queue " + std::to_string(bits) + " after " + std::to_string(delay_ms));
    if (queue) queue(bits, delay_ms);
  }
  void RefitView() override { calls.push_back("refit"); }
  void BringResizeToFront() override { calls.push_back("resize front"); }
  void RebuildScene() override {
    calls.push_back("rebuild");
    // Stands in for a rebuild that drew the sampling surface on its way. The counter is
    // program-wide and is not set back between cases, so what matters is whether it moved during
    // one request, not its value.
    if (rebuild_samples) ++gSamplingRenders;
  }
  void ResizeToFixedSize() override { calls.push_back("fixed size"); }
  void DropMagnifierSample() override { calls.push_back("drop sample"); }
  bool SelectedIsImage() override { return image_selected; }
  void RefreshSamplingSurface() override { calls.push_back("resample"); }
  void InvalidateScene() override { calls.push_back("invalidate"); }
  void MarkCanvasModified() override { calls.push_back("modified"); }
  void RefreshScene() override { calls.push_back("refresh"); }
  void PrepareBackgroundImage() override {
    calls.push_back("background");
    if (rebuild_samples) ++gSamplingRenders;
  }
  void PrepareWatermarkImage() override { calls.push_back("watermark"); }
};

using tCalls = std::vector<std::string>;

// One row serves both the deferred and the immediate test: the lambda takes the flag, so both run
// the same routine with the same arguments and differ only in how the work is done.
struct rRequestCase {
  const char* name;
  std::function<void(iRenderRequests&, bool now)> request;
  // The number is the sum of the request's bits: the watermark refit's 65 is 64 for the watermark
  // plus 1 for the refit, and 162 is 128 for the resample, 32 for the background and 2 for the
  // render.
  const char* queued;  // deferred: the one call
  tCalls now;          // immediate: the work in order
};

const std::vector<rRequestCase>& request_cases() {
  // Static, because the function returns a reference that must outlive the call.
  static const std::vector<rRequestCase> cases = {
      {"refit", [](iRenderRequests& w, bool now) { request_refit(w, now, 100); }, "queue 1 after 100",
       {"refit", "resize front"}},
      {"watermark refit", [](iRenderRequests& w, bool now) { request_watermark_refit(w, now, 100); },
       "queue 65 after 100", {"watermark", "refit", "resize front"}},
      {"relayout", [](iRenderRequests& w, bool now) { request_relayout(w, now, 100); }, "queue 6 after 100",
       {"rebuild", "invalidate", "modified"}},
      {"magnifier resample", [](iRenderRequests& w, bool now) { request_magnifier_resample(w, now, 100); },
       "queue 10 after 100", {"drop sample", "rebuild", "resample", "invalidate", "modified"}},
      {"fixed scene size", [](iRenderRequests& w, bool now) { request_fixed_scene_size(w, now, 1000); },
       "queue 18 after 1000", {"fixed size", "invalidate", "modified"}},
      {"render", [](iRenderRequests& w, bool now) { request_render(w, 0, now, 100); }, "queue 2 after 100",
       {"refresh", "invalidate"}},
      {"render with resample", [](iRenderRequests& w, bool now) { request_render(w, 0x80, now, 100); },
       "queue 130 after 100", {"refresh", "resample", "invalidate"}},
      {"background render", [](iRenderRequests& w, bool now) { request_background_render(w, 0, now, 1); },
       "queue 34 after 1", {"background", "refresh", "invalidate"}},
      {"background render with resample",
       [](iRenderRequests& w, bool now) { request_background_render(w, 0x80, now, 100); }, "queue 162 after 100",
       {"background", "refresh", "resample", "invalidate"}},
      {"watermark render", [](iRenderRequests& w, bool now) { request_watermark_render(w, now, 100); },
       "queue 66 after 100", {"watermark", "refresh", "invalidate"}},
  };
  return cases;
}

TEST(ComposeRequests, DeferredQueuesTheBitsAndDoesNothingElse) {
  for (const rRequestCase& c : request_cases()) {
    SCOPED_TRACE(c.name);
    cRecordingRequests window;
    // With an image selected, a magnifier request that did its work too early would also show a
    // resample here.
    window.image_selected = true;
    c.request(window, false);
    EXPECT_EQ(window.calls, tCalls{c.queued});
  }
}

TEST(ComposeRequests, NowDoesTheWorkWithoutQueueing) {
  for (const rRequestCase& c : request_cases()) {
    SCOPED_TRACE(c.name);
    cRecordingRequests window;
    // The magnifier resample reaches "resample" only with an image selected, so the table's full
    // list needs this.
    window.image_selected = true;
    c.request(window, true);
    EXPECT_EQ(window.calls, c.now);
  }
}

TEST(ComposeRequests, ASamplingRenderOnTheWaySparesTheSecond) {
  // The resample is wanted only when an image is selected and the counter stood still during the
  // rebuild. Each row changes one of these conditions from the row before or drops both.
  struct rCase {
    const char* name;
    bool image_selected, rebuild_samples;
    bool resampled;
  };
  const rCase cases[] = {
      {"image selected, no render meanwhile", true, false, true},
      {"image selected, the rebuild rendered it", true, true, false},
      {"no image selected", false, false, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    cRecordingRequests window;
    window.image_selected = c.image_selected;
    window.rebuild_samples = c.rebuild_samples;
    request_magnifier_resample(window, true, 0);
    // Counts the one call in question; the order of the rest is already held by the table above.
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "resample"), c.resampled ? 1 : 0);
  }
  // The background render resamples only when its preparation rendered nothing.
  cRecordingRequests window;
  // The preparation step now raises the counter, so the 0x80 passed below asks for a resample that
  // is no longer needed.
  window.rebuild_samples = true;
  request_background_render(window, 0x80, true, 0);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(window.calls, (tCalls{"background", "refresh", "invalidate"}));
}

TEST(ComposeRequests, RefreshAllDoesEverythingAtOnce) {
  cRecordingRequests window;
  refresh_all(window);
  // No "queue" entry appears, so nothing is put off to a later tick, and the scene is invalidated
  // and marked modified once for the whole run.
  EXPECT_EQ(window.calls, (tCalls{"background", "watermark", "refresh", "rebuild", "invalidate", "modified"}));
}

// ---- bursts through the canvas's tick ----

class ComposeRequestBurst : public ::testing::Test {
protected:
  void SetUp() override {
    canvas.Start();
    // The lambda reads canvas.control when it is called, not now. From here on, window records the
    // requests while canvas.composer records what the tick makes of them.
    window.queue = [this](uint8_t bits, int32_t delay) { canvas.control->RequestUpdate(bits, delay); };
    // The capture list is shared program state, so the entry is added and the size fixed under its
    // lock, which is held until SetUp returns.
    std::lock_guard hold(gCaptureLock);
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = CAP_SHAPE;
    e->dims_dx = e->dims_dy = 50;
    gCapture->fixed_size = true;
    // Comes last, so that calls made while the canvas started are not taken for the burst's work.
    canvas.composer.calls.clear();
  }
  void TearDown() override {
    // The control must let go of the scene before the next line destroys it. This also holds for
    // the test that never made one, where reset does nothing.
    canvas.control->SetScenes(nullptr, nullptr, nullptr);
    scene.reset();
    canvas.End();
  }
  // Ticks every 25 ms from start to end (milliseconds).
  void Tick(int32_t from_ms, int32_t to_ms) {
    // Both ends are included, so Tick(0, 0) serves exactly one tick. The time is handed in, so 400
    // ms of ticks need no real waiting.
    for (int32_t t = from_ms; t <= to_ms; t += 25) canvas.control->ServeDeferred(t0 + std::chrono::milliseconds(t));
  }

  const std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::time_point{} + 10s;
  cCanvasHarness canvas;
  cRecordingRequests window;
  std::unique_ptr<TCaptureScene> scene;
};

TEST_F(ComposeRequestBurst, RenderThenWatermarkRefitPreparesTheWatermarkAndOnlyRefits) {
  request_render(window, 0, false, 100);
  Tick(0, 0);
  // Arrives while the render's 100 ms are still running, so the pending bits become 2 and 65
  // together.
  request_watermark_refit(window, false, 100);
  Tick(50, 400);
  // The render bit leaves no "refresh scene" of its own: the refit covers it, and the watermark is
  // still prepared first.
  EXPECT_EQ(canvas.composer.calls, (tCalls{"watermark", "zoom out"}));
}

TEST_F(ComposeRequestBurst, RelayoutThenBackgroundLeavesBothToTheScenesOwnRequest) {
  scene = std::make_unique<TCaptureScene>(nullptr, nullptr);
  // The real scene has to be attached before the requests, since it is the one that later asks for
  // the background itself.
  canvas.control->SetScenes(scene.get(), canvas.overlay.get(), nullptr);
  request_relayout(window, false, 100);
  request_background_render(window, 0x80, false, 100);
  Tick(0, 300);
  EXPECT_FALSE(canvas.composer.Called("background"));
  EXPECT_FALSE(canvas.composer.Called("refresh scene"));
  // The background is put off, not lost: the pending mark is what the scene's next render picks
  // up.
  EXPECT_TRUE(canvas.control->BackgroundPending());
  // The scene's next render asks for the picture and the sampling surface, 1 ms later.
  zef_test::rCanvas picture(200, 150, bmf_32BGRA, 0);
  scene->RenderCanvas(picture.rs, 200, 150);
  // The scene's request arrives through the event loop, so it must run once before the count is
  // read.
  QCoreApplication::processEvents();
  // 128 is the 0x80 of the resample, carried over from the request that the tick left alone.
  EXPECT_EQ(canvas.composer.Count("background render 128 after 1"), 1);
}

}  // namespace
