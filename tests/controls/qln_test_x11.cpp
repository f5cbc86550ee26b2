#include "tests/controls/qln_test_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace qln_test {

cX11Input::cX11Input() : mDisplay(on_x11() ? XOpenDisplay(nullptr) : nullptr) {}

cX11Input::~cX11Input() {
  if (mDisplay != nullptr) XCloseDisplay(mDisplay);
}

bool cX11Input::Usable() {
  int event, error, major, minor;
  return mDisplay != nullptr && XTestQueryExtension(mDisplay, &event, &error, &major, &minor);
}

void cX11Input::MoveTo(int32_t x, int32_t y) {
  XTestFakeMotionEvent(mDisplay, -1, x, y, CurrentTime);
  XSync(mDisplay, False);
}

void cX11Input::MoveOver(const QWidget* widget) {
  const QPoint at = widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
  MoveTo(at.x(), at.y());
}

void cX11Input::Click() {
  XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
  XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
  XSync(mDisplay, False);
}

void cX11Input::Press() {
  XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
  XSync(mDisplay, False);
}

void cX11Input::Release() {
  XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
  XSync(mDisplay, False);
}

bool cX11Input::Key(const char* name) {
  const KeySym symbol = XStringToKeysym(name);
  const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(mDisplay, symbol) : 0;
  if (code == 0) return false;
  XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
  XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
  XSync(mDisplay, False);
  return true;
}

}  // namespace qln_test
