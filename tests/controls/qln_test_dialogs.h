// Using a window as the keyboard does: a key stroke sent to the widget with the focus, and a
// modal window answered from inside its run.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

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

// Answers the next modal window of type T from inside its run, once it shows; a window
// opened over `besides` is awaited while `besides` is the modal one.
template <class T>
void answer_modal(std::function<void(T&)> act, const QWidget* besides = nullptr) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act = std::move(act), poll, besides]() mutable {
    auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (window && window != besides && window->isVisible()) {
      act(*window);
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(5, qApp, [poll] { if (*poll) (*poll)(); });
  };
  QTimer::singleShot(5, qApp, [poll] { if (*poll) (*poll)(); });
}

}  // namespace qln_test
