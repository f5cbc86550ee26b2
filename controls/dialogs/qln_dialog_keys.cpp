#include "controls/dialogs/qln_dialog_keys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

bool dialog_enter_pressed(QWidget& window, QKeyEvent* event, QPushButton* default_button) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  event->accept();
  auto* focused = qobject_cast<QPushButton*>(window.focusWidget());
  QPushButton* pressed = focused != nullptr ? focused : default_button;
  if (pressed != nullptr && pressed->isVisible() && pressed->isEnabled()) pressed->click();
  return true;
}

void window_show_focus_marks(QWidget* window) {
  if (window != nullptr) window->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
}
