#include "controls/scenes/qln_control.h"

#include <QApplication>
#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>

#include "framework/core/zef_base_error.h"
#include "framework/zef_base_startup.h"

void controls_require_startup() {
  if (!framework_started()) raise_contract_error(errPreCondition, "{framework_startup}");
}

void paint_focus_frame(QPainter& painter, const QWidget* widget, const QRect& rect) {
  // The colour the platform marks a focused button's edge with, two pixels wide inside the
  // rectangle; the picture itself stays as it is (a tinted fill would veil a text view). It is
  // the platform's own colour, not the window's: a window may turn its highlight into a pale
  // selection colour that no longer stands out as a mark.
  const QColor color = QApplication::palette(widget).color(QPalette::Active, QPalette::Highlight);
  // On whole device pixels the two-pixel pen covers exactly the rectangle's two outer rows
  // and columns, each pixel once: four fills give those pixels without stroking a path (which
  // took some 6 % of the info control's Page Down frame). Scaled, shifted by a part of a
  // pixel, or where the edges meet inside, the pen is stroked.
  const QTransform to_device = painter.deviceTransform();
  const bool whole_pixels = to_device.type() <= QTransform::TxTranslate &&
                            to_device.dx() == std::trunc(to_device.dx()) &&
                            to_device.dy() == std::trunc(to_device.dy());
  const int32_t w = rect.width(), h = rect.height();
  if (whole_pixels && w >= 4 && h >= 4) {
    const int32_t x = rect.x(), y = rect.y();
    const QRect edges[] = {{x, y, w, 2}, {x, y + h - 2, w, 2}, {x, y + 2, 2, h - 4}, {x + w - 2, y + 2, 2, h - 4}};
    for (const QRect& edge : edges)
      if (!edge.isEmpty()) painter.fillRect(edge, color);
    return;
  }
  QPen pen(color, 2);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
  painter.restore();
}

TQLNCustomControl::TQLNCustomControl(QWidget* parent) : QWidget(parent) {
  controls_require_startup();
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

TQLNCustomControl::~TQLNCustomControl() {
  if (mScene && mScene->Control() == this) mScene->SetControl(nullptr);
}

void TQLNCustomControl::SetScene(TRenderingScene* scene) {
  if (mScene && mScene != scene && mScene->Control() == this) mScene->SetControl(nullptr);
  mScene = scene;
  if (!scene) {
    update();
    return;
  }
  scene->SetControl(this);
  scene->Invalidate(true, 0, 0);
}

void TQLNCustomControl::SceneGone(TRenderingScene* scene) {
  if (mScene != scene) return;
  mScene = nullptr;
  update();
}

void TQLNCustomControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!mScene) {
    DrawNoScene(painter);
    return;
  }
  bool shown = false;
  {
    tScenePicture picture(mScene);
    if (cBitmap* bitmap = picture.Bitmap()) {
      bitmap_paint(painter, 0, 0, bitmap);
      // The picture is opaque (the control paints every pixel): it fades by a veil of the
      // colour its scene drew the ground in, the corner pixel.
      if (const double fade = isEnabled() ? 0.0 : DisabledFade(); fade > 0 && bitmap->Width() > 0 && bitmap->Height() > 0) {
        QColor ground = QColor::fromRgb(bitmap->GetPixel(0, 0) | 0xFF000000u);
        ground.setAlphaF(float(fade));
        painter.fillRect(rect(), ground);
      }
      shown = true;
    }
  }
  if (!shown) mScene->Invalidate(true, 0, 0);
  if (hasFocus() && !SceneShowsFocus()) paint_focus_frame(painter, this, rect());
}

void TQLNCustomControl::SetTabStop(bool on) {
  mTabStop = on;
  UpdateTabStop();
}

void TQLNCustomControl::UpdateTabStop() {
  const bool stop = mTabStop && Usable();
  setFocusPolicy(stop ? Qt::StrongFocus : Qt::NoFocus);
  QWidget* form = window();
  if (stop || form == nullptr || form->focusWidget() != this) return;
  // The next control of the window that takes the focus by Tab, else none.
  for (QWidget* next = nextInFocusChain(); next != nullptr && next != this; next = next->nextInFocusChain()) {
    if (next->window() == form && (next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(form) &&
        next->isEnabled() && next->focusProxy() == nullptr) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  clearFocus();
}

void TQLNCustomControl::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void TQLNCustomControl::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void TQLNCustomControl::resizeEvent(QResizeEvent* event) {
  if (mScene) mScene->Invalidate(true, event->size().width(), event->size().height());
}

void TQLNCustomControl::DrawNoScene(QPainter& painter) {
  QPen pen(Qt::red);
  pen.setStyle(Qt::DashLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(0, 0, width() - 1, height() - 1);
}

TQLNPanelControl::TQLNPanelControl(QWidget* panel, TRenderingScene* scene) : TQLNCustomControl(panel) {
  if (panel) {
    QLayout* layout = panel->layout();
    if (!layout) {
      layout = new QVBoxLayout(panel);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(this);
  }
  SetScene(scene);
}

TQLNPanelControl::~TQLNPanelControl() { SetScene(nullptr); }

void TQLNPanelControl::mouseDoubleClickEvent(QMouseEvent* event) { event->ignore(); }
