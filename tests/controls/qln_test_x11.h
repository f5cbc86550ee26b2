// The X display as a user drives it: the pointer moved over a widget and clicked, keys typed
// through XTest (by their X key names, so that keypad Enter is "KP_Enter"), and screenshots
// of a part of the screen written for a person to look at (ZEF_SCREENSHOT_DIR, else the
// temporary folder). For the tests named OnX11.*, which ctest runs under Xvfb.
#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/controls/qln_test_windows.h"

namespace qln_test {

class cX11Input {
public:
  cX11Input() : mDisplay(on_x11() ? XOpenDisplay(nullptr) : nullptr) {}
  ~cX11Input() {
    if (mDisplay != nullptr) XCloseDisplay(mDisplay);
  }
  cX11Input(const cX11Input&) = delete;
  cX11Input& operator=(const cX11Input&) = delete;

  bool Usable() {
    int event, error, major, minor;
    return mDisplay != nullptr && XTestQueryExtension(mDisplay, &event, &error, &major, &minor);
  }
  void MoveTo(int32_t x, int32_t y) {
    XTestFakeMotionEvent(mDisplay, -1, x, y, CurrentTime);
    XSync(mDisplay, False);
  }
  // To the middle of the widget.
  void MoveOver(const QWidget* widget) {
    const QPoint at = widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
    MoveTo(at.x(), at.y());
  }
  void Click() {
    XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
    XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
    XSync(mDisplay, False);
  }
  // A key pressed and released, named as X names it ("Tab", "Return", "KP_Enter", "space").
  bool Key(const char* name) {
    const KeySym symbol = XStringToKeysym(name);
    const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(mDisplay, symbol) : 0;
    if (code == 0) return false;
    XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
    XSync(mDisplay, False);
    return true;
  }

private:
  Display* mDisplay;
};

inline QImage grab_screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// The window's frame on the screen (with a margin), saved under the name; answers the
// picture of the whole screen it was cut from.
inline QImage save_window_shot(const QWidget& window, const std::string& name) {
  const QImage screen = grab_screen();
  const QString path = screenshot_path(name);
  screen.copy(window.frameGeometry().adjusted(-10, -10, 10, 10)).save(path);
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  return screen;
}

}  // namespace qln_test
