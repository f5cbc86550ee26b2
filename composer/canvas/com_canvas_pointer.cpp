// The mouse of the editing canvas: Qt's events become the canvas's handlers, and the left
// button's presses, moves and releases over the parts of the selected object.
#include <QMouseEvent>

#include "composer/canvas/com_capture_control.h"

rCanvasPointer TCaptureControl::PointerAt(int32_t x, int32_t y, bool shift, bool ctrl) const {
  rCanvasPointer at;
  at.x = x;
  at.y = y;
  at.cx = x + GetScrollX();
  at.cy = y + GetScrollY();
  at.shift = shift;
  at.ctrl = ctrl;
  return at;
}

void TCaptureControl::LeftDown(const rCanvasPointer& at) {
  if (mMode != CM_EDIT && mHoverPart == HP_NONE) DrawDown(at);
}

void TCaptureControl::PointerMove(const rCanvasPointer& at) { DrawMove(at); }

void TCaptureControl::LeftUp(const rCanvasPointer& at) { DrawUp(at); }

void TCaptureControl::CaptureChanged(bool lost) {
  if (lost) DrawLost();
}

static rCanvasPointer pointer_of(const TCaptureControl& canvas, QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const Qt::KeyboardModifiers mods = event->modifiers();
  return canvas.PointerAt(p.x(), p.y(), mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
}

void TCaptureControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return RightDown(pointer_of(*this, event));
  TQLNCompositeCustomControl::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) LeftDown(pointer_of(*this, event));
}

void TCaptureControl::mouseMoveEvent(QMouseEvent* event) {
  TQLNCompositeCustomControl::mouseMoveEvent(event);
  PointerMove(pointer_of(*this, event));
}

void TCaptureControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return RightUp(pointer_of(*this, event));
  TQLNCompositeCustomControl::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) {
    LeftUp(pointer_of(*this, event));
    CaptureChanged(false);
  }
}

void TCaptureControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) return LeftDoubleClick(pointer_of(*this, event));
  TQLNCompositeCustomControl::mouseDoubleClickEvent(event);
}
