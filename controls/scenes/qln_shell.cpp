#include "controls/scenes/qln_shell.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <mutex>

std::string gAppTitle;
std::atomic<bool> gAppClosing{false};
std::string gHelpCentreFolder;
int32_t gShellBusy = 0;
int32_t gMenuPopupActive = 0;
tTickRequest<bool> gOpenComposerRequest{false};

namespace {

std::mutex& wake_lock() {
  static std::mutex lock;
  return lock;
}

std::function<void()>& wake_call() {
  static std::function<void()> call;
  return call;
}

}  // namespace

void request_tick_wake_set(std::function<void()> wake) {
  std::lock_guard hold(wake_lock());
  wake_call() = std::move(wake);
}

void request_tick_wake() {
  std::lock_guard hold(wake_lock());
  if (wake_call()) wake_call()();
}

namespace {

QPointer<QWidget>& main_window_pointer() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

void main_window_set(QWidget* window) { main_window_pointer() = window; }

QWidget* main_window() { return main_window_pointer().data(); }

namespace {

// How long the window manager gets to make a window active.
constexpr int32_t cnForegroundWaitMs = 500;

}  // namespace

bool force_foreground_window(QWidget* window) {
  if (!window) return false;
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (force_foreground_window(tXWindow(window->winId()))) return true;
  }
  window->activateWindow();
  return window->isActiveWindow();
}

namespace {

// Whether the X window is one of the program's own top-level windows.
bool own_x11_window(tXWindow window) {
  for (QWindow* top : QGuiApplication::topLevelWindows())
    if (top->handle() && tXWindow(top->winId()) == window) return true;
  return false;
}

// Activates its window at the window's first exposure, unless another program's window has
// become the active one since `before` was taken; goes after that exposure.
class cActivateWhenMapped : public QObject {
public:
  cActivateWhenMapped(QWidget* widget, tXWindow before) : QObject(widget->windowHandle()), mWidget(widget), mBefore(before) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed()) return false;
    const tXWindow active = x11_foreground_window();
    if (mWidget && (active == 0 || active == mBefore || own_x11_window(active))) {
      mWidget->raise();
      mWidget->activateWindow();
    }
    watched->removeEventFilter(this);
    deleteLater();
    return false;
  }

private:
  QPointer<QWidget> mWidget;
  tXWindow mBefore;
};

}  // namespace

void show_new_window_active(QWidget* window) {
  if (!window) return;
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  const tXWindow before = x11 ? x11_foreground_window() : 0;
  window->show();
  QWindow* handle = window->windowHandle();
  if (!x11 || !handle || handle->isExposed()) {
    window->raise();
    window->activateWindow();
    return;
  }
  // Asked before the map, the platform would hold the activation until the map is handled,
  // however late that is.
  handle->installEventFilter(new cActivateWhenMapped(window, before));
}

bool focus_follow_server() {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || QGuiApplication::focusWindow()) return false;
  const tXWindow focus = x11_input_focus();
  if (!focus) return false;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->handle() && window->isVisible() && tXWindow(window->winId()) == focus) return x11_send_focus_in(focus);
  }
  return false;
}

bool force_foreground_window(tXWindow window) {
  // Activation through the window manager also restores a minimised window.
  return window && x11_activate_window(window, cnForegroundWaitMs);
}
