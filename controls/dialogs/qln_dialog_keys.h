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

#include <vector>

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
// the keyboard moved the focus, and a window's first focus comes from the program. Its tabs,
// tool buttons, push buttons, check boxes and radio buttons get the plain frame the own
// controls show for their faint platform tint.
void window_show_focus_marks(QWidget* window);
// The same frame for the controls inside part made after their window's call (a page put into
// a shown window); the window's marks are left as the focus last left them.
void controls_show_focus_marks(QWidget* part);

// ---- Tab order and the first focus ----
//
// Tab visits the controls that can act, in reading order: top-down, left to right, the
// stops inside one box, page or panel together, the boxes by where they stand. A window
// orders them when it shows, once its controls have their places (its layouts are active
// then), and gives its first field the focus then (a focus given before may go wherever
// the platform activates):
//
//   void TMyWindow::showEvent(QShowEvent* event) {
//     QDialog::showEvent(event);
//     window_keyboard_on_show(this, mFirstField);
//   }

// Orders the Tab stops of the window (or of one part of it, for a part built later):
// controls with a Tab focus policy, and own controls whose TabStop is on while they cannot
// act yet, so that they stand in their place once they can.
void window_tab_order(QWidget* window);
// The window's Tab stops in reading order, as window_tab_order puts them (for tests and for
// a part ordered after another: the last stop of one leads to the first of the next).
std::vector<QWidget*> window_tab_stops(QWidget* window);
// Gives `first` the focus now and again once the showing is done (unless a pop-up or another
// modal window came up meanwhile).
void window_first_focus(QWidget* window, QWidget* first);
// What a window does when it shows: its Tab order (window_tab_order), its focus marks from
// the start (window_show_focus_marks) and the focus on its first field (null: left as it is).
void window_keyboard_on_show(QWidget* window, QWidget* first);
