/*
 * Draws a thumbnail into a picture the size of its cell, shows it in a borderless window and moves
 * that window with the mouse until the button comes up. run_thumbnail_drag keeps the window on its
 * stack, grabs the mouse and runs a nested loop, while mouse events reach MoveTo and Drop, which
 * call the handler. Once Drop has set mDropped, later moves and releases do nothing.
 */
#include "tools/browser/com_thumb_drag.h"

#include <QBitmap>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "platform/zef_platform_x11.h"

tPlatformBitmap thumb_drag_picture(cBitmap* thumbnail, int32_t cell_width, int32_t cell_height, const QRect& box) {
  tPlatformBitmap picture = platform_bitmap_create(px32BGRA, cell_width, cell_height);
  if (!picture || !thumbnail || thumbnail->Width() < 1 || thumbnail->Height() < 1 || box.width() < 1 ||
      box.height() < 1)
    return picture;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!surface.Bind(picture.get(), true) || !rs.Attach(&surface)) return picture;
  // The smaller ratio fits the whole thumbnail and may also enlarge it: 128 x 64 in a 64 x 64 box
  // gives 0.5, so it is drawn 64 x 32, 16 pixels below the box's top.
  const double scale = std::min(double(box.width()) / thumbnail->Width(), double(box.height()) / thumbnail->Height());
  const double w = thumbnail->Width() * scale, h = thumbnail->Height() * scale;
  rs.DrawBitmapXYWH(thumbnail, box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, w, h, true, nullptr);
  rs.Detach();
  return picture;
}

namespace {

// The QImage wraps the picture's bytes without copying them, so it must not outlive the picture.
// An unusable picture gives a null image, which callers test for.
QImage picture_image(cBitmap* picture) {
  if (!platform_bitmap_usable(picture)) return {};
  return QImage(picture->Data(), picture->Width(), picture->Height(), int(picture->Stride()),
                QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

TThumbDragWindow::TThumbDragWindow(cBitmap* thumbnail, const QRect& cell_on_screen, const QRect& box,
                                   const QPoint& cursor_offset, tThumbDragHandler handler, rThumbItem* item)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      mPicture(thumb_drag_picture(thumbnail, cell_on_screen.width(), cell_on_screen.height(), box)),
      mCursorOffset(cursor_offset),
      mHandler(std::move(handler)),
      mItem(item) {
  setObjectName(cnThumbDragClass);
  setWindowTitle(cnThumbDragTitle);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  setGeometry(cell_on_screen);
  // Without a compositing manager a translucent window shows black where it is clear: cut
  // its shape from the picture's alpha instead.
  if (QGuiApplication::platformName() == QLatin1String("xcb") && !x11_compositing()) {
    const QImage image = picture_image(mPicture.get());
    if (!image.isNull()) setMask(QBitmap::fromImage(image.createAlphaMask()));
  }
}

TThumbDragWindow::~TThumbDragWindow() = default;

// The offset leads from the cursor to the window's corner: with (-30, -40), a cursor at (400, 300)
// puts the window at (370, 260).
void TThumbDragWindow::MoveTo(const QPoint& global) {
  if (mDropped) return;
  move(global + mCursorOffset);
  if (mHandler) mHandler(global.x(), global.y(), mItem, 0, mResult);
}

void TThumbDragWindow::Drop(const QPoint& global) {
  if (mDropped) return;
  // Set first, so that a mouse event arriving while the grab is released or the handler runs
  // cannot report a second drop.
  mDropped = true;
  if (mouseGrabber() == this) releaseMouse();
  hide();
  if (mHandler) mHandler(global.x(), global.y(), mItem, 1, mResult);
  // Comes after the handler, whose result byte run_thumbnail_drag reads once the loop has ended.
  if (mLoop) mLoop->quit();
}

void TThumbDragWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Source mode replaces the pixels, alpha included; blending would let old content show through
  // the clear parts.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QImage image = picture_image(mPicture.get());
  if (image.isNull())
    painter.fillRect(rect(), Qt::transparent);
  else
    painter.drawImage(0, 0, image);
}

void TThumbDragWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  // A release the window never saw (the grab was lost) ends the drag too.
  if (!(event->buttons() & Qt::LeftButton)) {
    Drop(global);
    return;
  }
  MoveTo(global);
}

void TThumbDragWindow::mouseReleaseEvent(QMouseEvent* event) { Drop(event->globalPosition().toPoint()); }

uint8_t run_thumbnail_drag(QWidget* parent, cBitmap* thumbnail, const QRect& cell_on_screen, const QRect& box,
                           const QPoint& cursor_offset, const tThumbDragHandler& handler, rThumbItem* item) {
  (void)parent;
  TThumbDragWindow window(thumbnail, cell_on_screen, box, cursor_offset, handler, item);
  QEventLoop loop;
  window.SetLoop(&loop);
  // Qt lets only a visible widget grab the mouse, so the window is shown before grabMouse.
  window.show();
  window.raise();
  window.grabMouse(Qt::ArrowCursor);
  // A grab that failed (another program holds the pointer) or a button already up: the drop
  // comes at once, so the loop never waits for a release it will not see.
  if (QWidget::mouseGrabber() != &window || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
    window.Drop(QCursor::pos());
  else
    loop.exec();
  return window.Result();
}
