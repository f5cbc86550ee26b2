/*
 * Grabs one key on the X root window and turns its presses into calls of a handler. Register
 * translates the key, grabs it under each lock combination and then watches the connection's
 * socket through a Qt notifier, whose slot drains the X events. The masks kept in the state record
 * the grabs: they decide what Registered answers and what Unregister releases. The connection
 * opens at the first Register and stays open until destruction.
 */
#include "platform/zef_platform_hotkey.h"

// Qt first: X11's macros (None, Bool, Status) would meet its names.
#include <QObject>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <vector>

#include "platform/zef_platform_keys.h"

namespace {

int gGrabErrors = 0;

// Stands in for Xlib's default handler, which would end the process on a refused grab.
int count_grab_error(Display*, XErrorEvent*) {
  ++gGrabErrors;
  return 0;
}

// The modifier bit a key sits on (Num Lock, Scroll Lock), 0 when none.
unsigned modifier_of(Display* display, KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  if (code == 0) return 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (!map) return 0;
  unsigned mask = 0;
  for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      // The map holds eight rows of max_keypermod key codes, and the row number is the bit: a key
      // found in row 4 gives 1 << 4 = 16.
      if (map->modifiermap[modifier * map->max_keypermod + i] == code) {
        mask = 1u << modifier;
        break;
      }
    }
  }
  XFreeModifiermap(map);
  return mask;
}

}  // namespace

struct cGlobalHotKey::rState {
  Display* display = nullptr;
  QSocketNotifier* notifier = nullptr;
  KeyCode code = 0;
  unsigned modifiers = 0;
  std::vector<unsigned> masks;  // the grabs made
  std::function<void()> on_pressed;

  // Needs the code and modifiers the grabs were made with, so Register calls Unregister before it
  // changes them.
  void Ungrab() {
    for (unsigned mask : masks) XUngrabKey(display, code, modifiers | mask, DefaultRootWindow(display));
    masks.clear();
    XSync(display, False);
  }
};

cGlobalHotKey::cGlobalHotKey() : mState(std::make_unique<rState>()) {}

cGlobalHotKey::~cGlobalHotKey() {
  Unregister();
  if (mState->display) XCloseDisplay(mState->display);
}

bool cGlobalHotKey::Registered() const { return !mState->masks.empty(); }

bool cGlobalHotKey::Register(const rHotKeySpec& key, std::function<void()> on_pressed) {
  Unregister();
  rState& state = *mState;
  if (!state.display) {
    if (!std::getenv("DISPLAY")) return false;
    state.display = XOpenDisplay(nullptr);
    if (!state.display) return false;
  }
  Display* display = state.display;
  if (key.virtual_key <= 0 || key.virtual_key > 255) return false;
  const uint32_t symbol = x11_keysym_from_virtual_key(uint8_t(key.virtual_key));
  state.code = symbol ? XKeysymToKeycode(display, symbol) : 0;
  if (state.code == 0) return false;
  state.modifiers = (key.shift ? ShiftMask : 0) | (key.ctrl ? ControlMask : 0) | (key.alt ? Mod1Mask : 0) |
                    (key.win ? Mod4Mask : 0);
  const unsigned locks[] = {LockMask, modifier_of(display, XK_Num_Lock), modifier_of(display, XK_Scroll_Lock)};
  std::vector<unsigned> combinations{0};
  for (unsigned lock : locks) {
    if (lock == 0 || (state.modifiers & lock)) continue;
    const size_t count = combinations.size();
    // Each lock doubles the list: with Caps Lock on 2 and Num Lock on 16, {0} becomes {0, 2}, then
    // {0, 2, 16, 18}.
    for (size_t i = 0; i < count; ++i) combinations.push_back(combinations[i] | lock);
  }
  // The server answers a grab another client holds with BadAccess, later: wait for it.
  XSync(display, False);
  gGrabErrors = 0;
  // The handler is process-wide, so it is swapped in only between the two syncs: the first leaves
  // earlier errors to the old handler, the second collects those of the grabs.
  XErrorHandler previous = XSetErrorHandler(count_grab_error);
  for (unsigned mask : combinations) {
    XGrabKey(display, state.code, state.modifiers | mask, DefaultRootWindow(display), False, GrabModeAsync,
             GrabModeAsync);
    state.masks.push_back(mask);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  if (gGrabErrors != 0) {
    state.Ungrab();
    return false;
  }
  state.on_pressed = std::move(on_pressed);
  state.notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read);
  QObject::connect(state.notifier, &QSocketNotifier::activated, [this] {
    rState& s = *mState;
    bool pressed = false;
    // Empties Xlib's queue, since events already read from the socket would not activate the
    // notifier again.
    while (XPending(s.display)) {
      XEvent event;
      XNextEvent(s.display, &event);
      if (event.type == KeyPress && event.xkey.keycode == s.code) pressed = true;
    }
    // One call for a burst: the handler may run an event loop of its own.
    if (pressed && s.on_pressed) s.on_pressed();
  });
  return true;
}

void cGlobalHotKey::Unregister() {
  rState& state = *mState;
  if (state.notifier) {
    // The handler of its own signal may be what unregisters.
    state.notifier->setEnabled(false);
    state.notifier->deleteLater();
    state.notifier = nullptr;
  }
  if (state.display && !state.masks.empty()) state.Ungrab();
  state.on_pressed = nullptr;
}
