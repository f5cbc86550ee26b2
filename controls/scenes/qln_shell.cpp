#include "controls/scenes/qln_shell.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

std::string gAppTitle;
std::atomic<bool> gAppClosing{false};
std::string gHelpCentreFolder;
int32_t gShellBusy = 0;
int32_t gMenuPopupActive = 0;
bool gOpenComposerRequest = false;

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

bool force_foreground_window(tXWindow window) {
  // Activation through the window manager also restores a minimised window.
  return window && x11_activate_window(window, cnForegroundWaitMs);
}
