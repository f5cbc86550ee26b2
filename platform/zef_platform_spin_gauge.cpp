#include "platform/zef_platform_spin_gauge.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

QColor qcolor_of(uint32_t argb) {
  return QColor(int((argb >> 16) & 0xFFu), int((argb >> 8) & 0xFFu), int(argb & 0xFFu), int(argb >> 24));
}

}  // namespace

TSpinEditGauge::TSpinEditGauge(QWidget* parent) : QWidget(parent), mEdit(new QSpinBox(this)) {
  mEdit->setRange(0, 100);
  mEdit->setSingleStep(1);
  mEdit->setKeyboardTracking(true);
  mEdit->installEventFilter(this);
  setFocusProxy(mEdit);
  QObject::connect(mEdit, &QSpinBox::valueChanged, this, [this](int) {
    update();
    if (OnChange) OnChange(this);
  });
  resize(60, 28);
}

TSpinEditGauge::~TSpinEditGauge() = default;

void TSpinEditGauge::SetRange(int32_t minimum, int32_t maximum) {
  mEdit->setRange(minimum, std::max(minimum, maximum));
  update();
}

int32_t TSpinEditGauge::Minimum() const { return mEdit->minimum(); }
int32_t TSpinEditGauge::Maximum() const { return mEdit->maximum(); }

void TSpinEditGauge::SetValue(double value) {
  if (!std::isfinite(value)) return;
  const double clamped = std::clamp(value, double(mEdit->minimum()), double(mEdit->maximum()));
  mEdit->setValue(int(std::trunc(clamped)));
}

double TSpinEditGauge::Value() const { return mEdit->value(); }

void TSpinEditGauge::SetGaugeColors(uint32_t from_argb, uint32_t to_argb) {
  mFrom = from_argb;
  mTo = to_argb;
  update();
}

void TSpinEditGauge::SetGaugeHeight(int32_t pixels) {
  mGaugeHeight = std::max(0, pixels);
  resizeEvent(nullptr);
  update();
}

void TSpinEditGauge::SetTrackLength(int32_t pixels) { mTrackLength = std::max(1, pixels); }

void TSpinEditGauge::resizeEvent(QResizeEvent*) { mEdit->setGeometry(0, 0, width(), height() - mGaugeHeight); }

void TSpinEditGauge::paintEvent(QPaintEvent*) {
  if (mGaugeHeight <= 0) return;
  QPainter painter(this);
  const QRect bar(0, height() - mGaugeHeight, width(), mGaugeHeight);
  painter.fillRect(bar, palette().color(QPalette::Base));
  const int32_t range = mEdit->maximum() - mEdit->minimum();
  const double part = range > 0 ? double(mEdit->value() - mEdit->minimum()) / range : 0.0;
  QLinearGradient ramp(bar.left(), 0, bar.right() + 1, 0);
  ramp.setColorAt(0, qcolor_of(mFrom));
  ramp.setColorAt(1, qcolor_of(mTo));
  painter.fillRect(QRect(bar.left(), bar.top(), int(std::lround(part * bar.width())), bar.height()), ramp);
}

void TSpinEditGauge::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  mDragging = true;
  mDragY = event->position().toPoint().y();
  mDragValue = mEdit->value();
}

void TSpinEditGauge::mouseMoveEvent(QMouseEvent* event) {
  if (!mDragging) return;
  const double per_pixel = double(mEdit->maximum() - mEdit->minimum()) / mTrackLength;
  SetValue(mDragValue + (mDragY - event->position().toPoint().y()) * per_pixel);
}

void TSpinEditGauge::mouseReleaseEvent(QMouseEvent*) { mDragging = false; }

bool TSpinEditGauge::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mEdit && event->type() == QEvent::KeyPress && OnKeyDown) {
    if (OnKeyDown(this, static_cast<QKeyEvent*>(event)->key())) return true;
  }
  return QWidget::eventFilter(watched, event);
}
