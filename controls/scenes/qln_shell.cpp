#include "controls/scenes/qln_shell.h"

#include <QPointer>
#include <QWidget>

std::string gAppTitle;
std::atomic<bool> gAppClosing{false};
std::string gHelpCentreFolder;

namespace {

QPointer<QWidget>& main_window_pointer() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

void main_window_set(QWidget* window) { main_window_pointer() = window; }

QWidget* main_window() { return main_window_pointer().data(); }

void force_foreground_window(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}
