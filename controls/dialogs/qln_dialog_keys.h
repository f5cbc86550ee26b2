// The keyboard in the program's windows. No button is drawn as a default one (the platform
// draws a default button as it draws a focused one, so the focus could not be told from it);
// instead the window presses its default itself:
//
//   void TMyWindow::keyPressEvent(QKeyEvent* event) {
//     if (dialog_enter_pressed(*this, event, mOK)) return;   // Return or keypad Enter
//     QDialog::keyPressEvent(event);                          // Escape rejects
//   }
//
// and its focus marks show from the start (window_show_focus_marks in its showEvent).
//
// A window that takes Return in a key preview (an event filter that sees every key before
// the focused control) lets a focused button have it first:
//
//   if (dialog_button_return(focused, key)) return true;   // a focused button pressed
//   ...                                                     // the window's own rule
#pragma once

class QKeyEvent;
class QPushButton;
class QWidget;

// Return and keypad Enter on a focused button press it: an own button or colour button as
// its own Enter does, a platform push or tool button by a click (a disabled one stays
// unpressed). True when the key was Return or keypad Enter and `focused` is such a button.
bool dialog_button_return(QWidget* focused, QKeyEvent* event);

// Return and keypad Enter: press the focused button, or else the default button (when it
// shows and is enabled); answers true for those keys (the event is taken), false for others.
bool dialog_enter_pressed(QWidget& window, QKeyEvent* event, QPushButton* default_button);

// A window's focus marks show from the start, as after a Tab: the style draws them only once
// the keyboard moved the focus, and a window's first focus comes from the program.
void window_show_focus_marks(QWidget* window);
