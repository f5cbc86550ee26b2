/*
 * Keeps one value in the inner edit and draws it as a bar below. Typing, SetValue and dragging all
 * end in the edit, whose valueChanged signal repaints the gauge and calls OnChange. The edit
 * covers all but the bottom strip, so presses on that strip reach this widget and start a drag.
 * The value range and the gauge's stretch are separate, and SetRange resets both, so a gauge range
 * of one's own must be set after it.
 */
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

TSpinEditGauge::TSpinEditGauge(QWidget* parent) : QWidget(parent), mEdit(new QDoubleSpinBox(this)) {
  mEdit->setDecimals(0);
  mEdit->setRange(0, 100);
  mEdit->setSingleStep(1);
  // With tracking on, valueChanged comes while the user is still typing, not only when the edit is
  // left.
  mEdit->setKeyboardTracking(true);
  mEdit->installEventFilter(this);
  setFocusProxy(mEdit);
  // Qt signals only a real change: setting the value already held calls nobody.
  QObject::connect(mEdit, &QDoubleSpinBox::valueChanged, this, [this](double) {
    update();
    if (OnChange) OnChange(this);
  });
  resize(60, 28);
}

TSpinEditGauge::~TSpinEditGauge() = default;

void TSpinEditGauge::SetRange(double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) return;
  mMinimum = minimum;
  mMaximum = std::max(minimum, maximum);
  // A value outside the new range is moved into it here, so OnChange may run before SetGaugeRange
  // below has been reached.
  mEdit->setRange(mMinimum, mMaximum);
  SetGaugeRange(mMinimum, mMaximum, mMinimum);
}

double TSpinEditGauge::Minimum() const { return mMinimum; }
double TSpinEditGauge::Maximum() const { return mMaximum; }

void TSpinEditGauge::SetDecimals(int32_t decimals) {
  // QDoubleSpinBox rounds its range to the decimals it had: give it the range again.
  mEdit->setDecimals(std::clamp(decimals, 0, 6));
  mEdit->setRange(mMinimum, mMaximum);
}

int32_t TSpinEditGauge::Decimals() const { return mEdit->decimals(); }

void TSpinEditGauge::SetStep(double step) {
  if (std::isfinite(step) && step > 0) mEdit->setSingleStep(step);
}

void TSpinEditGauge::SetGaugeRange(double minimum, double maximum, double centre) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(centre)) return;
  mGaugeMin = minimum;
  // Raising the upper end to the lower keeps the bounds in the order std::clamp needs.
  mGaugeMax = std::max(minimum, maximum);
  mGaugeCentre = std::clamp(centre, mGaugeMin, mGaugeMax);
  update();
}

void TSpinEditGauge::SetValue(double value) {
  if (!std::isfinite(value)) return;
  const double scale = std::pow(10.0, mEdit->decimals());
  const double clamped = std::clamp(value, mMinimum, mMaximum);
  // With 2 decimals 1.239 becomes 123.9, then 123, then 1.23. The second clamp is for bounds finer
  // than the decimals: 0.7 cut to 0 would fall below a minimum of 0.5.
  mEdit->setValue(std::clamp(std::trunc(clamped * scale) / scale, mMinimum, mMaximum));
}

double TSpinEditGauge::Value() const { return mEdit->value(); }

void TSpinEditGauge::SetGaugeColors(uint32_t from_argb, uint32_t to_argb) {
  mFrom = from_argb;
  mTo = to_argb;
  update();
}

void TSpinEditGauge::SetGaugeHeight(int32_t pixels) {
  mGaugeHeight = std::max(0, pixels);
  // resizeEvent doesn't look at its event, so null will do.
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
  const double range = mGaugeMax - mGaugeMin;
  // Over 0 to 255 and a bar 60 wide, 128 lands at 30. An empty stretch puts everything at the left
  // end.
  const auto at = [&](double value) {
    const double part = range > 0 ? (std::clamp(value, mGaugeMin, mGaugeMax) - mGaugeMin) / range : 0.0;
    return bar.left() + int(std::lround(part * bar.width()));
  };
  const int32_t from = at(mGaugeCentre), to = at(mEdit->value());
  // The ramp spans the whole bar, not the filled part, so a colour belongs to a position.
  QLinearGradient ramp(bar.left(), 0, bar.right() + 1, 0);
  ramp.setColorAt(0, qcolor_of(mFrom));
  ramp.setColorAt(1, qcolor_of(mTo));
  painter.fillRect(QRect(std::min(from, to), bar.top(), std::abs(to - from), bar.height()), ramp);
}

void TSpinEditGauge::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  mDragging = true;
  mDragY = event->position().toPoint().y();
  mDragValue = mEdit->value();
}

void TSpinEditGauge::mouseMoveEvent(QMouseEvent* event) {
  if (!mDragging) return;
  // A range of 0 to 100 on a track of 200 gives 0.5 per pixel: 10 pixels up add 5. Counting from
  // the press keeps cut decimals from adding up.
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
