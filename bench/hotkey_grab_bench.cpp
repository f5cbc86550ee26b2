// The capture key's grab and let-go round trip, in milliseconds: cGlobalHotKey::Register and
// Unregister of Ctrl+Alt+F9 (the keycode looked up, every CapsLock, NumLock and ScrollLock
// combination grabbed and waited for under an error handler, the press watch made, then all
// let go and waited for), beside the peer a user would write by hand: bare Xlib
// XGrabKey for the same combinations, XSync, XUngrabKey of each and XSync again, on a
// connection of its own. The summary line is "ratio framework/xlib". The framework makes
// three round trips more (the modifier map read twice for NumLock and ScrollLock, a sync
// before grabbing so that only its own refusals count), so about 0.3 is what it costs; the
// round trip stays far below a frame either way (0.27 ms beside 0.09 ms under Xvfb here).
//
// It needs an X display; run it under Xvfb:
//   xvfb-run -a build/bench/hotkey_grab_bench
// Without one nothing runs.
#include <benchmark/benchmark.h>

// Qt before X11: X11's macros (None, Bool, Status) would meet its names.
#include <QCoreApplication>
#include <QEvent>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.h"
#include "platform/zef_platform_hotkey.h"

namespace {

int ignore_error(Display*, XErrorEvent*) { return 0; }

// The modifier bit the key sits on, 0 when none: as the grab finds NumLock and ScrollLock.
unsigned modifier_of(Display* display, KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  XModifierKeymap* map = code != 0 ? XGetModifierMapping(display) : nullptr;
  if (!map) return 0;
  unsigned mask = 0;
  for (int i = 0; i < 8 * map->max_keypermod && !mask; ++i)
    if (map->modifiermap[i] == code) mask = 1u << (i / map->max_keypermod);
  XFreeModifiermap(map);
  return mask;
}

void BM_framework_grab_round_trip(benchmark::State& state) {
  // One grab for every run, as the tray keeps one: a connection closed just before still
  // holds its grabs until the server has seen it go, and a new one would be refused.
  static cGlobalHotKey key;
  const rHotKeySpec ctrl_alt_f9{.virtual_key = 120, .alt = true, .ctrl = true};
  // The first grab opens the connection and reads the keymap, as the peer does before its
  // loop: once, outside the measure.
  if (!key.Register(ctrl_alt_f9, [] {})) {
    state.SkipWithError("the grab was refused");
    return;
  }
  key.Unregister();
  for (auto _ : state) {
    if (!key.Register(ctrl_alt_f9, [] {})) {
      state.SkipWithError("the grab was refused");
      break;
    }
    key.Unregister();
    // The press watch the grab made goes when the loop comes round, as in the program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void BM_xlib_grab_round_trip(benchmark::State& state) {
  // Its own connection, opened once for every run like the framework's.
  static Display* const display = XOpenDisplay(nullptr);
  if (!display) {
    state.SkipWithError("no display");
    return;
  }
  const Window root = DefaultRootWindow(display);
  const KeyCode code = XKeysymToKeycode(display, XK_F9);
  if (code == 0) {
    state.SkipWithError("no F9 key");
    return;
  }
  const unsigned modifiers = ControlMask | Mod1Mask;
  std::vector<unsigned> combinations{0};
  for (unsigned lock : {unsigned(LockMask), modifier_of(display, XK_Num_Lock), modifier_of(display, XK_Scroll_Lock)}) {
    if (lock == 0) continue;
    const size_t count = combinations.size();
    for (size_t i = 0; i < count; ++i) combinations.push_back(combinations[i] | lock);
  }
  XErrorHandler previous = XSetErrorHandler(ignore_error);
  for (auto _ : state) {
    for (unsigned mask : combinations)
      XGrabKey(display, code, modifiers | mask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    for (unsigned mask : combinations) XUngrabKey(display, code, modifiers | mask, root);
    XSync(display, False);
  }
  XSetErrorHandler(previous);
}

BENCHMARK(BM_framework_grab_round_trip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xlib_grab_round_trip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "hotkey_grab_bench: no X display (run it under xvfb-run)\n");
    return 0;
  }
  // xvfb-run may start before its server takes connections: wait for it, up to 10 s.
  Display* ready = nullptr;
  for (int attempt = 0; attempt < 100 && !ready; ++attempt) {
    ready = XOpenDisplay(nullptr);
    if (!ready) usleep(100000);
  }
  if (!ready) {
    std::fprintf(stderr, "hotkey_grab_bench: the X display takes no connection\n");
    return 1;
  }
  XCloseDisplay(ready);
  // The grab watches its connection through the event loop's notifiers.
  QCoreApplication application(argc, argv);
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, "grab and let go Ctrl+Alt+F9", "BM_framework_grab_round_trip",
                                "BM_xlib_grab_round_trip", "xlib", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
