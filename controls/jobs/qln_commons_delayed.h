// A call made once, a little later, on the UI thread: windows use it to run a step once the
// current event has been handled (delays of 50, 100, 200 or 1000 ms).
//
//   TDelayed* mPending = nullptr;                         // a field of the window
//   mPending = TDelayed::Create(100, [this](cBase*) { Relayout(); }, &mPending);
//   ...
//   if (mPending) mPending->Cancel();                     // in the window's destructor
//
// The object frees itself once it has fired or been cancelled. Given the address of the
// caller's variable, it writes null there before OnDone runs, so the variable always says
// whether a call is pending and OnDone may start a new one in the same variable. A caller
// that goes before the call fires cancels it. Everything runs on the UI thread, which needs
// the application object and its event loop.
#pragma once

#include <cstdint>

#include "controls/jobs/qln_notify.h"

class QTimer;

class TDelayed {
public:
  // Starts a single-shot timer of interval_ms; on_done runs with a null Sender.
  static TDelayed* Create(int32_t interval_ms, tNotifyEvent on_done, TDelayed** reference = nullptr);
  // Stops the timer, clears the caller's variable and frees the object without a call.
  void Cancel();

  TDelayed(const TDelayed&) = delete;
  TDelayed& operator=(const TDelayed&) = delete;

private:
  TDelayed(int32_t interval_ms, tNotifyEvent on_done, TDelayed** reference);
  ~TDelayed();
  void Fire();

  QTimer* mTimer;  // owned; freed by its own event loop, as it may be firing
  tNotifyEvent mOnDone;
  TDelayed** mReference;
};
