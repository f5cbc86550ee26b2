#include "controls/scenes/qln_control.h"

#include <QPainter>
#include <QPen>
#include <QResizeEvent>

TQLNCustomControl::TQLNCustomControl(QWidget* parent) : QWidget(parent) {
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
      shown = true;
    }
  }
  if (!shown) mScene->Invalidate(true, 0, 0);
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
