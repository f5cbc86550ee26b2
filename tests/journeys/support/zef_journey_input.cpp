#include "tests/journeys/support/zef_journey_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/journeys/support/zef_journey_wait.h"

namespace zef_journey {

namespace {

// The keysym of a character: Latin-1 as itself, the rest by the Unicode rule of X.
KeySym keysym_of(uint32_t code_point) {
  if ((code_point >= 0x20 && code_point <= 0x7E) || (code_point >= 0xA0 && code_point <= 0xFF)) return code_point;
  return 0x01000000 | code_point;
}

// UTF-8 to code points; a broken sequence gives U+FFFD.
std::vector<uint32_t> code_points(const std::string& text) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto lead = uint8_t(text[i]);
    const int32_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + size_t(length) > text.size()) {
      points.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int32_t k = 1; k < length; ++k) point = point << 6 | (uint8_t(text[i + size_t(k)]) & 0x3F);
    points.push_back(point);
    i += size_t(length);
  }
  return points;
}

}  // namespace

cJourneyInput::cJourneyInput() : mDisplay(XOpenDisplay(nullptr)) {
  if (!mDisplay) return;
  int minimum = 0, maximum = 0, per_code = 0;
  XDisplayKeycodes(mDisplay, &minimum, &maximum);
  KeySym* map = XGetKeyboardMapping(mDisplay, KeyCode(minimum), maximum - minimum + 1, &per_code);
  for (int32_t code = maximum; map && code >= minimum; --code) {
    bool empty = true;
    for (int32_t k = 0; k < per_code; ++k) empty = empty && map[(code - minimum) * per_code + k] == NoSymbol;
    if (empty) mSpares.push_back(code);
  }
  if (map) XFree(map);
}

cJourneyInput::~cJourneyInput() {
  if (!mDisplay) return;
  // The keyboard as it was.
  for (const auto& [symbol, code] : mMapped) {
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(mDisplay, code, 2, none, 1);
  }
  XCloseDisplay(mDisplay);
}

void cJourneyInput::MoveTo(rJourneyPoint point) {
  XTestFakeMotionEvent(mDisplay, -1, point.x, point.y, CurrentTime);
  XSync(mDisplay, False);
}

bool cJourneyInput::Usable() {
  int event = 0, error = 0, major = 0, minor = 0;
  return mDisplay != nullptr && XTestQueryExtension(mDisplay, &event, &error, &major, &minor);
}

void cJourneyInput::Press(int32_t button) {
  XTestFakeButtonEvent(mDisplay, unsigned(button), True, CurrentTime);
  XSync(mDisplay, False);
}

void cJourneyInput::Release(int32_t button) {
  XTestFakeButtonEvent(mDisplay, unsigned(button), False, CurrentTime);
  XSync(mDisplay, False);
}

void cJourneyInput::Sync() { XSync(mDisplay, False); }

void cJourneyInput::Click(rJourneyPoint point, int32_t button) {
  // Qt's double-click time is 400 ms and its distance 5 pixels.
  constexpr auto cnDoubleClickTime = std::chrono::milliseconds(500);
  if (button == mClickButton && std::abs(point.x - mClickAt.x) <= 5 && std::abs(point.y - mClickAt.y) <= 5)
    std::this_thread::sleep_until(mClickTime + cnDoubleClickTime);
  MoveTo(point);
  Press(button);
  Release(button);
  mClickButton = button, mClickAt = point, mClickTime = std::chrono::steady_clock::now();
}

void cJourneyInput::DoubleClick(rJourneyPoint point) {
  MoveTo(point);
  for (int32_t i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
    XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
  }
  XSync(mDisplay, False);
  mClickButton = 1, mClickAt = point, mClickTime = std::chrono::steady_clock::now();
}

void cJourneyInput::Drag(rJourneyPoint from, rJourneyPoint to, const std::function<bool()>& shown, int32_t steps) {
  MoveTo(from);
  Press();
  for (int32_t i = 1; i <= steps; ++i) {
    // A pause between the steps as a hand makes: a program that folds motions still sees
    // the drag begin before it ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    MoveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  if (shown) holds_within(shown, 1500);
  Release();
}

bool cJourneyInput::Key(const char* name) { return Chord({name}); }

bool cJourneyInput::Chord(std::initializer_list<const char*> names) {
  std::vector<KeyCode> codes;
  for (const char* name : names) {
    const KeySym symbol = XStringToKeysym(name);
    const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(mDisplay, symbol) : 0;
    if (code == 0) return false;
    codes.push_back(code);
  }
  for (const KeyCode code : codes) XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(mDisplay, *code, False, CurrentTime);
  XSync(mDisplay, False);
  return true;
}

bool cJourneyInput::Type(const std::string& text) {
  for (const uint32_t point : code_points(text))
    if (!TypeCharacter(point)) return false;
  return true;
}

bool cJourneyInput::TypeCharacter(uint32_t code_point) {
  const KeySym symbol = keysym_of(code_point);
  // A key of the keyboard that gives the character, shifted or not, is pressed as a user
  // presses it.
  const KeyCode own = XKeysymToKeycode(mDisplay, symbol);
  if (own != 0 && mMapped.count(symbol) == 0) {
    const bool plain = XkbKeycodeToKeysym(mDisplay, own, 0, 0) == symbol;
    const bool shifted = !plain && XkbKeycodeToKeysym(mDisplay, own, 0, 1) == symbol;
    const KeyCode shift = XKeysymToKeycode(mDisplay, XK_Shift_L);
    if (plain || (shifted && shift != 0)) {
      if (shifted) XTestFakeKeyEvent(mDisplay, shift, True, CurrentTime);
      XTestFakeKeyEvent(mDisplay, own, True, CurrentTime);
      XTestFakeKeyEvent(mDisplay, own, False, CurrentTime);
      if (shifted) XTestFakeKeyEvent(mDisplay, shift, False, CurrentTime);
      XSync(mDisplay, False);
      return true;
    }
  }
  // Else a spare key code gives it, on both levels so that no modifier changes it, until
  // the input object goes. A program reads the keymap when it handles the server's notice
  // of the change, which may be after the key was typed: a mapping given back at once
  // would then be the one it reads, and the character would be lost.
  auto mapped = mMapped.find(symbol);
  if (mapped == mMapped.end()) {
    if (mSpares.empty()) return false;
    const int32_t code = mSpares.back();
    mSpares.pop_back();
    KeySym both[2] = {symbol, symbol};
    XChangeKeyboardMapping(mDisplay, code, 2, both, 1);
    mapped = mMapped.emplace(symbol, code).first;
  }
  XTestFakeKeyEvent(mDisplay, KeyCode(mapped->second), True, CurrentTime);
  XTestFakeKeyEvent(mDisplay, KeyCode(mapped->second), False, CurrentTime);
  XSync(mDisplay, False);
  return true;
}

rJourneyPoint cJourneyInput::Pointer() {
  Window root = 0, child = 0;
  int x = -1, y = -1, wx = 0, wy = 0;
  unsigned int mask = 0;
  XQueryPointer(mDisplay, DefaultRootWindow(mDisplay), &root, &child, &x, &y, &wx, &wy, &mask);
  return {x, y};
}

}  // namespace zef_journey
