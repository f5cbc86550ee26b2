/*
 * Gathers posted bits into one batch and hands it out as a single branch once its delay has passed
 * since the last tick that took a request.
 */
#include "composer/canvas/com_deferred_update.h"

#include <algorithm>

void cDeferredUpdate::Request(uint8_t bits, int32_t delay_ms) {
  mRequest |= bits;
  mRequestDelay = delay_ms;
}

rDeferredServe cDeferredUpdate::Tick(tTime now) {
  rDeferredServe due;
  if (mRequest != 0) {
    // Every request restarts the delay: the bits are served after the last one.
    mRequestTime = now;
    if (!mWaiting) {
      mFlags = mRequest;
      mDelay = mRequestDelay;
      mWaiting = true;
    } else {
      mFlags |= mRequest;
      // Across ticks the longest delay holds, 300 then 100 waiting 300, while of several requests
      // before one tick the last sets it.
      mDelay = std::max(mDelay, mRequestDelay);
    }
    mRequest = 0;
    return due;
  }
  if (!mWaiting || now - mRequestTime < std::chrono::milliseconds(mDelay)) return due;

  const uint8_t f = mFlags;
  due.watermark = (f & cnUpdateWatermark) != 0;
  due.background = (f & cnUpdateBackground) != 0;
  due.resample = (f & cnUpdateResample) != 0;
  // The first match wins: 0x04 with 0x10 rebuilds, and the resize bit goes with the clearing
  // below.
  if (f & cnUpdateRefit)
    due.branch = DEFER_REFIT;
  else if (f & cnUpdateRebuild)
    due.branch = DEFER_REBUILD;
  else if (f & cnUpdateMagnifier)
    due.branch = DEFER_MAGNIFIER;
  else if (f & cnUpdateResize)
    due.branch = DEFER_RESIZE;
  else
    due.branch = DEFER_REFRESH;
  if (due.branch == DEFER_REBUILD || due.branch == DEFER_MAGNIFIER || due.branch == DEFER_RESIZE) {
    due.modified = true;
    due.background_pending = due.background;
    due.resample_pending = due.resample;
  }
  mFlags = 0;
  mRequest = 0;
  mDelay = mRequestDelay = cnUpdateDefaultDelayMs;
  mWaiting = false;
  return due;
}
