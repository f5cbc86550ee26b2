// The drag of one thumbnail out of the grid: a frameless top-level window that shows the
// thumbnail and follows the mouse until the button is released.
//
//   run_thumbnail_drag(this, item->thumbnail.get(), cell_on_screen, cell_size, box,
//                      cursor_offset, on_drag, item);   // returns after the drop
//
// The window never takes the focus and stays on top. It is painted from a transparent
// px32BGRA picture; where no compositing manager runs, its shape is cut from the picture's
// alpha (setMask). It grabs the mouse and runs a nested event loop until the release or a
// lost grab; each move calls the handler with phase 0, the end with phase 1.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

#include "controls/scenes/qln_bitmap.h"

class QEventLoop;
struct rThumbItem;

// The on-drag handler: the cursor's screen position, the item, the phase (0 moving,
// 1 dropped) and a result byte the handler may set.
using tThumbDragHandler = std::function<void(int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& result)>;

inline constexpr const char* cnThumbDragClass = "Quellon-Thumbnail-Drag-And-Drop";
inline constexpr const char* cnThumbDragTitle = "Quellon Thumbnail Drag ...";

// The window's picture: transparent, cell_width x cell_height, with the thumbnail fitted to
// the box (aspect kept, centred) at the box's offset. Null for a size below 1.
tPlatformBitmap thumb_drag_picture(cBitmap* thumbnail, int32_t cell_width, int32_t cell_height, const QRect& box);

class TThumbDragWindow : public QWidget {
public:
  TThumbDragWindow(cBitmap* thumbnail, const QRect& cell_on_screen, const QRect& box, const QPoint& cursor_offset,
                   tThumbDragHandler handler, rThumbItem* item);
  ~TThumbDragWindow() override;

  // The cursor moved to the screen point: the window follows, the handler hears phase 0.
  void MoveTo(const QPoint& global);
  // The drag ends: the handler hears phase 1 at the point, once; the loop (if any) ends.
  void Drop(const QPoint& global);
  bool Dropped() const { return mDropped; }
  uint8_t Result() const { return mResult; }
  void SetLoop(QEventLoop* loop) { mLoop = loop; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  tPlatformBitmap mPicture;
  QPoint mCursorOffset;
  tThumbDragHandler mHandler;
  rThumbItem* mItem;
  QEventLoop* mLoop = nullptr;
  bool mDropped = false;
  uint8_t mResult = 0;
};

// The modal drag: shows the window at the cell, grabs the mouse and returns after the drop.
// Answers the handler's result byte of the drop.
uint8_t run_thumbnail_drag(QWidget* parent, cBitmap* thumbnail, const QRect& cell_on_screen, const QRect& box,
                           const QPoint& cursor_offset, const tThumbDragHandler& handler, rThumbItem* item);
