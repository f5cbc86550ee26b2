/*
 * Feeds Qt events and a 25 ms timer into a cThumbBrowser and has the scene redrawn when the
 * browser reports a change. An event becomes control coordinates or a navigation code, the browser
 * applies its rules, and the bool it returns goes through Changed to Refresh, which invalidates
 * the scene. A press on an item only records it; a later mouse move asks DragDue and starts the
 * drag.
 */
#include "tools/browser/com_thumb_control.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>

#include "tools/browser/com_thumb_scene.h"

namespace {

// A steady clock does not jump when the system time is set, so the drag delay holds; its values
// mean something only as differences.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Answers 0 for a key the browser does not use, which keyPressEvent then passes to the base class.
// The * + - keys count only on the keypad.
int32_t thumb_key_code(int32_t qt_key, bool keypad) {
  switch (qt_key) {
    case Qt::Key_Space: return THUMB_KEY_TOGGLE;
    case Qt::Key_PageUp: return THUMB_KEY_PAGE_UP;
    case Qt::Key_PageDown: return THUMB_KEY_PAGE_DOWN;
    case Qt::Key_End: return THUMB_KEY_LAST;
    case Qt::Key_Home: return THUMB_KEY_FIRST;
    case Qt::Key_Left: return THUMB_KEY_LEFT;
    case Qt::Key_Up: return THUMB_KEY_UP;
    case Qt::Key_Right: return THUMB_KEY_RIGHT;
    case Qt::Key_Down: return THUMB_KEY_DOWN;
    case Qt::Key_Asterisk: return keypad ? THUMB_KEY_INVERT : 0;
    case Qt::Key_Plus: return keypad ? THUMB_KEY_SELECT_ALL : 0;
    case Qt::Key_Minus: return keypad ? THUMB_KEY_CLEAR : 0;
    default: return 0;
  }
}

TThumbControl::TThumbControl(QWidget* parent, TThumbScene* scene)
    : TQLNCustomControl(parent), mBrowser(std::make_shared<cThumbBrowser>()),
      mHoverTimer(new QTimer(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  mBrowser->SetSize(width(), height());
  if (scene) scene->SetBrowser(mBrowser);
  SetScene(scene);
  // Started with the control: nothing here erases a background that could start it later.
  mHoverTimer->setInterval(25);
  QObject::connect(mHoverTimer, &QTimer::timeout, this, [this] { HoverTick(); });
  mHoverTimer->start();
}

TThumbControl::~TThumbControl() {
  mHoverTimer->stop();
  SetScene(nullptr);
}

void TThumbControl::Changed(bool changed) {
  if (changed) Refresh();
}

void TThumbControl::Refresh() {
  if (Scene()) Scene()->Invalidate(true, 0, 0);
}

void TThumbControl::ClearViews() {
  mBrowser->ClearViews();
  Refresh();
}

// No refresh here: the items on show stay the same until Reload.
void TThumbControl::AddView(std::string_view mask, std::string_view signature, uint8_t kind, tThumbPainter painter) {
  mBrowser->AddView(mask, signature, kind, std::move(painter));
}

void TThumbControl::Reload() {
  mBrowser->Reload();
  Refresh();
}

void TThumbControl::SetThumbSize(int32_t pixels) {
  mBrowser->SetThumbSize(pixels);
  Refresh();
}

bool TThumbControl::SelectByName(std::string_view file_name) {
  const bool found = mBrowser->SelectByName(file_name);
  Refresh();
  return found;
}

void TThumbControl::SetCurrent(rThumbItem* item) {
  mBrowser->SetCurrent(item);
  Refresh();
}

void TThumbControl::SetEmptyText(std::string_view text) {
  {
    // The browser's setter takes no lock itself, so it is taken here to keep the render thread
    // from reading the string while it is replaced.
    std::lock_guard<TMutexLock> hold(mBrowser->Lock());
    mBrowser->SetEmptyText(text);
  }
  Refresh();
}

void TThumbControl::KeyDown(int32_t code) { Changed(mBrowser->KeyDown(code)); }

void TThumbControl::keyPressEvent(QKeyEvent* event) {
  const int32_t code = thumb_key_code(event->key(), event->modifiers() & Qt::KeypadModifier);
  if (!code) {
    TQLNCustomControl::keyPressEvent(event);
    return;
  }
  KeyDown(code);
  event->accept();
}

void TThumbControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    TQLNCustomControl::mousePressEvent(event);
    return;
  }
  const QPoint p = event->position().toPoint();
  // A press on the scroll bar leaves the keyboard focus where it is.
  if (thumb_scroll_bar_part(mBrowser->ScrollBar(), p.x(), p.y()) == THUMB_BAR_NONE) setFocus(Qt::MouseFocusReason);
  const Qt::KeyboardModifiers mods = event->modifiers();
  Changed(mBrowser->Press(p.x(), p.y(), mods & Qt::ControlModifier, mods & Qt::ShiftModifier, now_ms()));
}

void TThumbControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (mBrowser->PressedPart() == THUMB_BAR_THUMB) {
    Changed(mBrowser->MoveThumb(p.y()));
    return;
  }
  // DragDue comes last because a true answer uses up the press; without a drag handler it is not
  // asked.
  if (mBrowser->ItemPressed() && mBrowser->Current() && (mOnDrag || mDragRunner) && mBrowser->DragDue(now_ms()))
    StartDrag(p);
}

void TThumbControl::StartDrag(const QPoint& cursor) {
  rThumbItem* item = mBrowser->Current();
  int32_t x = 0, y = 0;
  mBrowser->CurrentCell(x, y);
  const rThumbLayout& g = mBrowser->Layout();
  const QRect cell(mapToGlobal(QPoint(x, y)), QSize(g.cell_width, g.cell_height));
  const QRect box(g.pad_left, g.pad_top, g.box_width, g.box_height);
  // Runs from the cursor to the cell corner: a corner at (100, 50) and a cursor at (130, 70) give
  // (-30, -20).
  const QPoint offset(x - cursor.x(), y - cursor.y());
  if (mDragRunner) {
    mDragRunner(cell, box, offset);
    return;
  }
  cBitmap* thumbnail = nullptr;
  {
    std::lock_guard<TMutexLock> hold(mBrowser->Lock());
    // The shared reference keeps the picture alive during the drag even if the item lets go of it;
    // Release below gives it back.
    if (item->thumbnail) thumbnail = item->thumbnail->Share();
  }
  run_thumbnail_drag(this, thumbnail, cell, box, offset, mOnDrag, item);
  if (thumbnail) thumbnail->Release();
  Changed(mBrowser->Release());
}

void TThumbControl::mouseReleaseEvent(QMouseEvent* event) {
  Changed(mBrowser->Release());
  TQLNCustomControl::mouseReleaseEvent(event);
}

// Qt sends this in place of the second press, so with multiple selection Ctrl toggles twice in all
// and the mark ends as it began. No item press is recorded here, so no drag follows.
void TThumbControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  const Qt::KeyboardModifiers mods = event->modifiers();
  mBrowser->DoubleClick(p.x(), p.y(), mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
  Refresh();
  if (mOnDoubleClick) mOnDoubleClick(this);
}

void TThumbControl::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch gives 120, so one notch away from the user takes the offset from 300 to
  // 180.
  Changed(mBrowser->Wheel(event->angleDelta().y()));
  event->accept();
}

void TThumbControl::resizeEvent(QResizeEvent* event) {
  mBrowser->SetSize(width(), height());
  TQLNCustomControl::resizeEvent(event);
}

void TThumbControl::HoverTick() {
  if (!isVisible()) return;
  // Polling the cursor, not waiting for a mouse event, lets the hovered part clear after the
  // cursor has left the control.
  const QPoint p = mapFromGlobal(QCursor::pos());
  Changed(mBrowser->HoverTick(p.x(), p.y(), window() && window()->isActiveWindow()));
}
