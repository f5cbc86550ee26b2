// Scenes and views for the tests of scenes, controls and the canvas: a view without a
// window that counts repaints, and scenes whose Render paints a known colour, records its
// calls and can be held at a latch, so a test decides when a render ends.
#pragma once

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "controls/scenes/qln_scene.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"
#include "support/zef_test_events.h"

namespace qln_test {

// Handles the UI thread's events until done() holds or ms have passed; answers done().
template <class F>
bool pump_until(F done, int32_t ms = 5000) {
  return zef_test::run_events_until(done, ms);
}

inline void pump(int32_t ms) { zef_test::run_events(ms); }

// Opened and closed by the test; Render waits at it while closed.
class cLatch {
public:
  void Open() {
    std::lock_guard<std::mutex> hold(mMutex);
    mOpen = true;
    mChanged.notify_all();
  }
  void Close() {
    std::lock_guard<std::mutex> hold(mMutex);
    mOpen = false;
  }
  void Pass() {
    std::unique_lock<std::mutex> hold(mMutex);
    ++mWaiting;
    mChanged.notify_all();
    mChanged.wait(hold, [this] { return mOpen; });
    --mWaiting;
  }
  // Waits until count renders have reached the latch (in all, since the start).
  bool WaitReached(int32_t count, int32_t ms = 5000) {
    std::unique_lock<std::mutex> hold(mMutex);
    return mChanged.wait_for(hold, std::chrono::milliseconds(ms), [&] { return mReached + mWaiting >= count; });
  }
  void CountPassed() {
    std::lock_guard<std::mutex> hold(mMutex);
    ++mReached;
  }

private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mOpen = true;
  int32_t mWaiting = 0;
  int32_t mReached = 0;
};

// A view without a window: a fixed size and a count of repaints.
class cFakeView : public QObject, public cSceneView {
public:
  cFakeView(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}
  int32_t SceneViewWidth() const override { return mWidth; }
  int32_t SceneViewHeight() const override { return mHeight; }
  void SceneRepaint() override { ++repaints; }
  QObject* SceneViewObject() override { return this; }
  void SceneGone(TRenderingScene*) override { ++gone; }

  int32_t mWidth, mHeight;
  std::atomic<int32_t> repaints{0};
  int32_t gone = 0;
};

// What one Render saw.
struct rRenderCall {
  int32_t width = 0, height = 0;                // the arguments
  int32_t bitmap_width = 0, bitmap_height = 0;  // the bound surface
  bool has_origin = false;
  int32_t origin_x = 0, origin_y = 0;
  bool skip_invisible = false;
  bool started_blank = false;  // every byte of the bitmap was 0 when Render began
};

// Paints the whole bitmap in colour (a px32BGRA or px24BGR framework colour) and records
// the call; with a throw pending, paints, then raises (throw_next: a std::runtime_error;
// raise_next 1: the framework's error 281 "{test render}", 2: an int, no std::exception).
template <class Base>
class tRecordingScene : public Base {
public:
  ~tRecordingScene() override {
    latch.Open();
    if constexpr (std::is_base_of_v<TRenderingSceneThread, Base>) this->EndThread();
  }

  void Render(int32_t width, int32_t height) override {
    rRenderCall call;
    call.width = width, call.height = height;
    cSurfaceTBitmap* surface = this->GetSurfaceBitmap();
    call.bitmap_width = surface->Width(), call.bitmap_height = surface->Height();
    cRendererSurface* renderer = this->Renderer();
    call.has_origin = renderer->HasOrigin();
    renderer->GetOrigin(call.origin_x, call.origin_y);
    call.skip_invisible = renderer->State().skipInvisible != 0;
    call.started_blank = true;
    const int32_t bytes = surface->PixelBytes();
    for (int32_t y = 0; y < surface->Height(); ++y) {
      const uint8_t* row = surface->Row(y);
      for (int32_t x = 0; x < surface->Width() * bytes; ++x) call.started_blank = call.started_blank && row[x] == 0;
    }
    latch.Pass();
    // The context takes R in the lowest byte.
    const uint32_t c = color.load();
    renderer->FillSurface(color_to_rgba_bytes(c));
    {
      std::lock_guard<std::mutex> hold(mutex);
      calls.push_back(call);
    }
    latch.CountPassed();
    ++renders;
    if (throw_next.exchange(false)) throw std::runtime_error("render failed");
    switch (raise_next.exchange(0)) {
      case 1: raise_error(errInvariant, "{test render}");
      case 2: throw 2;
      default: break;
    }
  }

  std::vector<rRenderCall> Calls() {
    std::lock_guard<std::mutex> hold(mutex);
    return calls;
  }

  cLatch latch;
  std::atomic<uint32_t> color{0xFF336699u};
  std::atomic<bool> throw_next{false};
  std::atomic<int32_t> raise_next{0};
  std::atomic<int32_t> renders{0};
  std::mutex mutex;
  std::vector<rRenderCall> calls;
};

using cThreadScene = tRecordingScene<TRenderingSceneThread>;
using cDirectScene = tRecordingScene<TRenderingSceneDirect>;

// Pixel (x, y) of a platform bitmap as 0xAARRGGBB (alpha 255 in px24BGR).
inline uint32_t pixel_at(cBitmap* bitmap, int32_t x, int32_t y) {
  const bool wide = bitmap->PixelGeometry()->pixel_format == px32BGRA;
  const uint8_t* p = bitmap->Data() + int64_t(y) * bitmap->Stride() + int64_t(x) * (wide ? 4 : 3);
  return (uint32_t(wide ? p[3] : 255) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// bitmap_compose's rule for one source pixel s over a 32-bit target pixel t (both
// 0xAARRGGBB), as its header states it, pixel by pixel: what its faster steps are checked
// against.
inline uint32_t compose_rule(uint32_t t, uint32_t s) {
  const uint32_t alpha = s >> 24;
  if (alpha == 255) return s;
  if (s == 0) return t;
  const uint32_t k = 256 - alpha;
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t tc = (t >> (8 * c)) & 255, sc = (s >> (8 * c)) & 255;
    out |= std::min<uint32_t>(255, ((k * tc) >> 8) + sc) << (8 * c);
  }
  return out | (255 - (((255 - (t >> 24)) * k) >> 8)) << 24;
}

}  // namespace qln_test
