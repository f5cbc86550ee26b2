/*
 * Turns a constant table of numbered entries into QCursor objects and sets them on widgets by
 * number. cursors_register walks the table and fills one map; window_set_cursor reads that map
 * through cursor_get. Registration has to come first, once the GUI application exists: until then
 * the map is empty, a lookup answers null and a window gets the arrow.
 */
#include "controls/scenes/qln_cursors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <map>

namespace {

constexpr int32_t cnImage = -1;

// Hot spots of the images: the tip of the arrow pointer (1, 1), the centre of a cross hair
// or of a symmetric shape, the lens of a magnifier, the tip of the pencil.
constexpr rCursorEntry cnCursors[] = {
    {1, "C_PAN_WAIT", Qt::OpenHandCursor, 0, 0},
    {2, "C_PAN_DRAG", Qt::ClosedHandCursor, 0, 0},
    {3, "C_ZOOM_IN", cnImage, 12, 12},
    {4, "C_ZOOM_OUT", cnImage, 12, 12},
    {5, "C_EDIT", cnImage, 1, 1},
    {6, "C_ADD", cnImage, 1, 1},
    {7, "C_DRAW", cnImage, 2, 29},
    {8, "C_SIZE_ALL", Qt::SizeAllCursor, 0, 0},
    {9, "C_SIZE_HOR", Qt::SizeHorCursor, 0, 0},
    {10, "C_SIZE_VER", Qt::SizeVerCursor, 0, 0},
    {11, "C_SIZE_PROP", Qt::SizeFDiagCursor, 0, 0},
    {12, "C_ROTATE", cnImage, 15, 15},
    {13, "C_PLUS", cnImage, 15, 15},
    {14, "C_CROSS", Qt::CrossCursor, 0, 0},
    {15, "C_HELP", Qt::WhatsThisCursor, 0, 0},
    {16, "C_PUSH", Qt::PointingHandCursor, 0, 0},
    {17, "C_FLIP_HOR", cnImage, 15, 15},
    {18, "C_FLIP_VER", cnImage, 15, 15},
    {19, "C_SKEW_HOR", cnImage, 15, 15},
    {20, "C_SKEW_VER", cnImage, 15, 15},
    {21, "C_ANNOTATE", cnImage, 1, 1},
    {22, "C_ADD_IMAGE", cnImage, 1, 1},
    {23, "C_ADD_OBJ", cnImage, 1, 1},
    {24, "C_ADD_TEXT", cnImage, 1, 1},
    {25, "C_DRAW_ELLIPSE", cnImage, 8, 8},
    {26, "C_DRAW_RECT", cnImage, 8, 8},
    {27, "C_DRAW_RRECT", cnImage, 8, 8},
    {28, "C_DRAW_LINE", cnImage, 8, 8},
    {29, "C_POINT_MOVE", cnImage, 1, 1},
    {30, "C_POINT_EDIT", cnImage, 1, 1},
    {31, "C_EDIT_TEXT", Qt::IBeamCursor, 0, 0},
    {32, "C_ADD_MULTI", cnImage, 1, 1},
    {33, "C_ADD_STAR", cnImage, 1, 1},
    {34, "C_SCALE", cnImage, 15, 15},
    {35, "C_TOOL_MAGN", cnImage, 1, 1},
    {36, "C_TOOL_SHAPE", cnImage, 1, 1},
    {99, "C_HREF", Qt::PointingHandCursor, 0, 0},
};

// The registered cursors; touched on the UI thread only.
std::map<int32_t, QCursor>& registered() {
  static std::map<int32_t, QCursor> cursors;
  return cursors;
}

}  // namespace

std::span<const rCursorEntry> cursor_table() { return cnCursors; }

void cursors_register() {
  // QPixmap and QCursor need a QGuiApplication; with none, or with a plain QCoreApplication, the
  // cast gives null and the map stays as it is.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  for (const rCursorEntry& entry : cnCursors) {
    if (entry.shape != cnImage) {
      // Registering again assigns into the existing map node, so a pointer from an earlier
      // cursor_get stays valid and then shows the new cursor.
      registered().insert_or_assign(entry.number, QCursor(Qt::CursorShape(entry.shape)));
      continue;
    }
    const QPixmap image(QStringLiteral(":/cursors/") + QString::fromLatin1(entry.resource) + QStringLiteral(".png"));
    // An image that does not load leaves its number as it was: unregistered on a first run, or
    // with the cursor of an earlier run.
    if (image.isNull()) continue;
    registered().insert_or_assign(entry.number, QCursor(image, entry.hot_x, entry.hot_y));
  }
}

const QCursor* cursor_get(int32_t number) {
  const auto found = registered().find(number);
  return found == registered().end() ? nullptr : &found->second;
}

void window_set_cursor(QWidget* window, int32_t number) {
  if (!window) return;
  // Number 50, say, is not in the table: cursor_get answers null and the window gets the arrow
  // instead of keeping its previous cursor.
  if (const QCursor* cursor = cursor_get(number)) {
    window->setCursor(*cursor);
  } else {
    window->setCursor(Qt::ArrowCursor);
  }
}
