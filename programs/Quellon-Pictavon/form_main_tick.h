// The tray program's request tick, its capture key and the delayed update check.
//
//   cRequestTick tick(calls, seams);   // calls: the composer, outputs, help and updates
//   timer every 25 ms: tick.Tick();
//   capture key:       tick.HotKey(cnCaptureHotkeyId);
//
// Each tick serves at most one request, in a fixed order: a capture (after the composer is
// gone: a capture never runs inside the composer's lifetime), opening the composer, the
// next start-up step, the delayed update check, help-centre updates, merging them. The
// start-up machine runs states 3, 4 and 5 on consecutive ticks once, then stops. The timer
// that calls Tick runs only while Pending: an idle program is not woken 40 times a second.
// UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "capture/screen/com_capture_routine.h"

class QWidget;
class TFormInfo;

// What the tick takes from the desktop; empty: the real thing. Tests give fakes.
struct rTraySeams {
  std::function<bool(const rCaptureRequest& request)> do_capture;  // DoCapture
  std::function<void(bool root_windows_only)> interactive_pick;    // interactive_pick_window
  std::function<tXWindow()> foreground_window;                     // the active window's root
  std::function<tXWindow()> window_under_cursor;
  std::function<bool(tXWindow window, rRectI& rect)> frame_rect;
  // A one-shot call ms later on the UI thread (TDelayed).
  std::function<void(int32_t ms, std::function<void()> call)> delayed;
  // The wait window "Opening Image Composer", shown and hidden.
  std::function<void(bool shown)> opening_wait;
  // Runs a text window (licence, About) modally; tests look at it instead.
  std::function<void(TFormInfo& window)> info_window;
  // Closes the main window: the program ends.
  std::function<void()> close_main_window;
};

class cRequestTick {
public:
  cRequestTick(rCaptureCalls& calls, rTraySeams& seams, QWidget* owner = nullptr);

  // TTranslucent.Tick.
  void Tick();
  // Whether a request waits for a tick: while none does, the tick's timer sleeps (raising a
  // request wakes it, controls/scenes/qln_shell.h).
  bool Pending() const;
  // TForm1.WMHotKey: the capture key by cap_what and aft_captr; ignored while a pop-up menu
  // is open.
  void HotKey(int32_t id);
  // TForm1.RunDelayTimer: the interactive update check.
  void RunDelayTimer();
  bool RunDelayRunning() const { return mRunDelayRunning; }

  // The program closes: from now on no request is served, no key captures and no composer
  // opens, also when the close request was taken inside a wait or a question of this tick
  // (their event loops serve the socket) and the tick goes on once they return.
  void Close() { mClosed = true; }
  bool Closed() const { return mClosed; }

  // Ticks served so far (for the start-up machine's tests).
  int32_t ticks = 0;

private:
  // reopen: the composer went for the capture; a capture that fails or is cancelled asks for
  // it again.
  void ServeCapture(uint8_t code, bool reopen);
  void OpenComposer();
  void StartupStep(uint8_t state);
  void AskUpdateConsent();
  void CaptureActive(uint8_t code, bool reopen);
  void CaptureNow(uint8_t kind, tXWindow window, bool with_frame, bool reopen);
  bool Capture(const rCaptureRequest& request);
  void Later(int32_t ms, std::function<void()> call);
  bool ComposerOpen() const;

  rCaptureCalls& mCalls;
  rTraySeams& mSeams;
  QWidget* mOwner;
  bool mRunDelayRunning = false;
  bool mClosed = false;
};
