// The X display as a user drives it: the pointer moved over a widget and clicked, keys typed
// through XTest (by their X key names, so that keypad Enter is "KP_Enter", with the
// journeys' input), and screenshots
// of a part of the screen written for a person to look at (ZEF_SCREENSHOT_DIR, else the
// temporary folder). For the tests named OnX11.*, which ctest runs under Xvfb.
#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/controls/qln_test_windows.h"
#include "tests/journeys/support/zef_journey_input.h"

namespace qln_test {

// The journeys' XTest input (tests/journeys/support/) with what widget tests add: points of
// widgets and the pointer as a QPoint. Not usable under the offscreen platform.
class cX11Input : public zef_journey::cJourneyInput {
public:
  using cJourneyInput::Click;
  using cJourneyInput::MoveTo;

  // Whether there is a display with XTest to drive.
  bool Usable();
  void MoveTo(int32_t x, int32_t y) { MoveTo(zef_journey::rJourneyPoint{x, y}); }
  // To the middle of the widget.
  void MoveOver(const QWidget* widget);
  // The left button where the pointer is.
  void Click();
  // Whether NumLock is on: the modifier the keyboard maps Num_Lock to is locked.
  bool NumLockOn();
  // Where the server has the pointer now.
  QPoint Pointer();
};

// Shows the window and waits until input sent through XTest reaches `target`: the window is
// active, mapped and exposed on the server, and the pointer has entered `target` (left at its
// middle). isVisible() alone only says that Qt asked for the map: a press sent then finds
// the root window or nothing under the pointer. False when that does not come within ms.
bool show_for_input(cX11Input& input, QWidget& window, QWidget& target, int32_t ms = 5000);

// Moves the pointer to the global point over `target` and waits until Qt has handed that
// motion on, so that a press sent next lands where the pointer is; a widget with a tick of
// its own (a running QTimer of it, as the canvas finds the part under the pointer with) has
// ticked once after it. A fixed pause does neither on a busy machine: a long repaint before
// the motion takes all of it. False when that does not come within ms.
bool point_at(cX11Input& input, QWidget& target, QPoint global, int32_t ms = 5000);
// To the middle of the target.
inline bool point_at(cX11Input& input, QWidget& target) {
  return point_at(input, target, target.mapToGlobal(target.rect().center()));
}

inline QImage grab_screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// The control as the screen shows it now.
inline QImage grab_widget_on_screen(const QWidget& widget) {
  return grab_screen().copy(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
}
// Whether a control's picture holds the focus frame the own controls show: lines of the
// platform's highlight colour along at least half its width and half its height (the
// platform's own focus tint is blended, never that colour itself).
bool shows_focus_frame(const QImage& picture);
// The focus frame of a control that marks only a part of its picture (a check box's box and
// caption): the rectangle that bounds the highlight-coloured pixels, when they make a closed
// frame two pixels wide round it (a side cut off at the control's edge leaves none); else an
// empty rectangle.
QRect focus_frame_box(const QImage& picture);
// Success when the picture holds such a frame with every dark pixel (the box, the caption)
// inside it.
::testing::AssertionResult frames_its_ink(const QImage& picture);
// The control as the screen shows it once the paints pending after a key are done.
QImage settled_look(const QWidget& control);

// The window's frame on the screen (with a margin), saved under the name; answers the
// picture of the whole screen it was cut from.
inline QImage save_window_shot(const QWidget& window, const std::string& name) {
  const QImage screen = grab_screen();
  const QString path = screenshot_path(name);
  screen.copy(window.frameGeometry().adjusted(-10, -10, 10, 10)).save(path);
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  return screen;
}

// Waits 200 ms for the screen to settle and saves that part of it under the file name.
void pump_shot(const QRect& area, const std::string& file);

// ---- a window toured as a user meets it ----
//
// The looks a user goes through with a window, saved for a person to look at as
// <name>_1_shown.png, _2_tab.png, _3_tab_tab.png, _4_hover.png (the pointer over its first
// button) and _5_return.png (Return pressed on what then has the focus), and after the
// window was opened again, _6_escape.png (Escape pressed); window_tour_sheet puts the six
// side by side in <name>_sheet.png. A modal window is toured from inside its run (answer).
// Answers whether the window was still shown after Return.
// With whole, the test fails for each part window_clipped_parts finds at first show (the
// dialogs' and option windows' tours below ask for it; a main window's panels may scroll).
bool window_tour(cX11Input& input, QWidget& window, QWidget* first_button, const std::string& name,
                 bool whole = false);
// How a body in a scroll box counts: whole only when it shows all at once (a dialog at its
// size), or whole when the box lets the user scroll to every control of it (a docked page
// taller than its pane).
enum class eScrolledBody { Shown, Reachable };
// What of the shown window a user would not see whole: a scroll bar of a scroll box, and every
// shown control reaching out of its parent (or out of the visible part of a scrolled body);
// with Reachable, no scroll bar and a scrolled body's controls only out of the body itself.
std::vector<std::string> window_clipped_parts(QWidget& window, eScrolledBody scrolled = eScrolledBody::Shown);
// Fails the test for each of them.
void expect_whole(QWidget& window);
// Escape on the window opened again; answers whether it went.
bool window_tour_escape(cX11Input& input, QWidget& window, const std::string& name);
void window_tour_sheet(const std::string& name);
// The leftmost push or own button the window shows (its first button), or null.
QWidget* leftmost_button(QWidget& window);

// Tours the next modal window of type T that run opens, then opens it again for Escape and
// puts the sheet together.
template <class T>
void tour_modal(cX11Input& input, const std::string& name, const std::function<void()>& run,
                const std::function<QWidget*(T&)>& first_button) {
  answer<T>([&](T& shown) {
    if (window_tour(input, shown, first_button(shown), name, true)) shown.done(2);
  });
  run();
  answer<T>([&](T& shown) {
    if (!window_tour_escape(input, shown, name)) shown.done(2);
  });
  run();
  window_tour_sheet(name);
}

// The same for a window that shows without a loop of its own: open makes and shows it.
template <class T>
void tour_modeless(cX11Input& input, const std::string& name, const std::function<T*()>& open,
                   const std::function<QWidget*(T&)>& first_button) {
  {
    QPointer<T> window = open();
    if (window && window_tour(input, *window, first_button(*window), name, true) && window) window->close();
  }
  QPointer<T> again = open();
  if (again && !window_tour_escape(input, *again, name) && again) again->close();
  window_tour_sheet(name);
}

}  // namespace qln_test
