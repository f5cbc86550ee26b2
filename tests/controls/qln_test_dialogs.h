// Using a window as the keyboard does: a key stroke sent to the widget with the focus (the
// modal window itself is answered with answer, tests/controls/qln_test_windows.h).
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace qln_test {

// A key pressed and released on the widget, as the keyboard sends it to the focus.
inline void key_stroke(QWidget* target, int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                       const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, qt_key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qt_key, modifiers, text);
  QApplication::sendEvent(target, &release);
}

// The widget of the window that has the focus, else the window.
inline QWidget* focus_of(QWidget& window) { return window.focusWidget() ? window.focusWidget() : &window; }

}  // namespace qln_test
