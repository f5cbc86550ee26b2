// The programs' cursors, by the numbers windows set them by. cursors_register loads every
// cursor of the table: a standard shape of the desktop where one fits, else a drawn image
// (resources/cursors/, compiled in) with its hot spot.
//
//   cursors_register();                  // at start, on the UI thread
//   window_set_cursor(canvas, 3);        // C_ZOOM_IN
#pragma once

#include <cstdint>
#include <span>

class QCursor;
class QWidget;

struct rCursorEntry {
  int32_t number;
  const char* resource;  // "C_ZOOM_IN": the image :/cursors/C_ZOOM_IN.png when shape is -1
  int32_t shape;         // a Qt::CursorShape, or -1
  int32_t hot_x, hot_y;  // of the image
};

// Every cursor, numbers 1 to 36 and 99.
std::span<const rCursorEntry> cursor_table();
// Loads every cursor of the table; called once at start and again when the composer
// window is made. Needs the application object.
void cursors_register();
// The registered cursor of that number; null when none.
const QCursor* cursor_get(int32_t number);
// The window shows the cursor of that number, or the standard arrow when there is none.
void window_set_cursor(QWidget* window, int32_t number);
