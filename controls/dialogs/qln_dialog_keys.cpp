#include "controls/dialogs/qln_dialog_keys.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "controls/scenes/qln_control.h"

namespace {
bool is_return(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }
}  // namespace

bool dialog_button_return(QWidget* focused, QKeyEvent* event) {
  if (focused == nullptr || event == nullptr || !is_return(event)) return false;
  if (auto* own = dynamic_cast<TQLNCustomControl*>(focused)) {
    if (!own->ReturnKey()) return false;
    event->accept();
    return true;
  }
  // Check boxes and radio buttons toggle with Space: Return on them is the window's.
  auto* button = qobject_cast<QAbstractButton*>(focused);
  if (button == nullptr || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) return false;
  event->accept();
  if (button->isVisible() && button->isEnabled()) button->click();
  return true;
}

bool dialog_enter_pressed(QWidget& window, QKeyEvent* event, QPushButton* default_button) {
  if (!is_return(event)) return false;
  event->accept();
  if (dialog_button_return(window.focusWidget(), event)) return true;
  if (default_button != nullptr && default_button->isVisible() && default_button->isEnabled()) default_button->click();
  return true;
}

void window_show_focus_marks(QWidget* window) {
  if (window != nullptr) window->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
}
