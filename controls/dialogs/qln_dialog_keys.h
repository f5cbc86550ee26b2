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
#pragma once

class QKeyEvent;
class QPushButton;
class QWidget;

// Return and keypad Enter: press the focused button, or else the default button (when it
// shows and is enabled); answers true for those keys (the event is taken), false for others.
bool dialog_enter_pressed(QWidget& window, QKeyEvent* event, QPushButton* default_button);

// A window's focus marks show from the start, as after a Tab: the style draws them only once
// the keyboard moved the focus, and a window's first focus comes from the program.
void window_show_focus_marks(QWidget* window);
