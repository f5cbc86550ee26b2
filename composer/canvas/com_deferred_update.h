// The canvas's deferred update: editors post what must be recomputed (a scene rebuild, the
// background or watermark picture, a resample) with a delay, and the canvas's tick serves
// the collected bits once, the delay after the last request, so that a burst of edits
// (spin edits, sliders) costs one rebuild.
//
//   updates.Request(cnUpdateRebuild, 300);          // any number of times
//   rDeferredServe due = updates.Tick(steady_clock::now());   // at the end of every tick
//   if (due.watermark) ...; switch (due.branch) ...
//
// The clock is the caller's (a fake one in tests). UI thread only.
#pragma once

#include <chrono>
#include <cstdint>

// The request bits.
inline constexpr uint8_t cnUpdateRefit = 0x01;       // re-fit the zoom
inline constexpr uint8_t cnUpdateRebuild = 0x04;     // rebuild the scene layout
inline constexpr uint8_t cnUpdateMagnifier = 0x08;   // drop the selected magnifier's sample, rebuild
inline constexpr uint8_t cnUpdateResize = 0x10;      // resize to the fixed scene size
inline constexpr uint8_t cnUpdateBackground = 0x20;  // prepare the background picture
inline constexpr uint8_t cnUpdateWatermark = 0x40;   // prepare the watermark picture
inline constexpr uint8_t cnUpdateResample = 0x80;    // refresh the sampling surface
inline constexpr int32_t cnUpdateDefaultDelayMs = 100;

// Of the collected bits exactly one branch is served; the others' bits are dropped.
enum eDeferredBranch : uint8_t {
  DEFER_NONE = 0,         // nothing due
  DEFER_REFIT,            // 0x01
  DEFER_REBUILD,          // 0x04
  DEFER_MAGNIFIER,        // 0x08
  DEFER_RESIZE,           // 0x10
  DEFER_REFRESH,          // none of those: the scene refreshed, background (0x20) and resample (0x80) as asked
};

struct rDeferredServe {
  bool watermark = false;  // 0x40, served before the branch
  eDeferredBranch branch = DEFER_NONE;
  bool background = false;  // 0x20 was among the bits
  bool resample = false;    // 0x80 was among the bits
  // A rebuild, magnifier or resize branch marks the composition modified; the background
  // and resample bits then stay pending for the composition scene's next render.
  bool modified = false;
  bool background_pending = false;
  bool resample_pending = false;

  bool Due() const { return watermark || branch != DEFER_NONE; }
};

class cDeferredUpdate {
public:
  using tTime = std::chrono::steady_clock::time_point;

  // ORs the bits into the request; the delay (milliseconds) is the one the next tick takes.
  void Request(uint8_t bits, int32_t delay_ms);
  // Takes a new request (restarting the delay) or, once the delay has passed without one,
  // hands back what is due and goes idle.
  rDeferredServe Tick(tTime now);

  bool Waiting() const { return mWaiting; }
  uint8_t Flags() const { return mFlags; }

private:
  bool mWaiting = false;
  uint8_t mRequest = 0;
  uint8_t mFlags = 0;
  int32_t mRequestDelay = cnUpdateDefaultDelayMs;
  int32_t mDelay = cnUpdateDefaultDelayMs;
  tTime mRequestTime{};
};
