// A whole-number spin edit with a gauge: a QSpinBox over a thin bar that fills, in a
// gradient between two colours, as far as the value stands in its range. Dragging up or
// down on the gauge moves the value along a vertical track of TrackLength pixels for the
// whole range (dragging up raises it), as a slider would without taking room on the form.
//
//   auto* red = new TSpinEditGauge(form);
//   red->SetRange(0, 255);
//   red->SetGaugeColors(0xFF000000, 0xFFFF0000);
//   red->OnChange = [](TSpinEditGauge* sender) { ... sender->Value() ... };
//
// OnChange follows every change of the value, by the user or by SetValue; a caller that
// writes its own controls ignores the calls it causes (an updating flag). OnKeyDown sees
// every key pressed in the edit first and swallows it by answering true.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QSpinBox;

class TSpinEditGauge : public QWidget {
public:
  explicit TSpinEditGauge(QWidget* parent = nullptr);
  ~TSpinEditGauge() override;

  void SetRange(int32_t minimum, int32_t maximum);
  int32_t Minimum() const;
  int32_t Maximum() const;
  // Clamped to the range.
  void SetValue(double value);
  double Value() const;
  // The gauge runs from the first colour (at the minimum) to the second (0xAARRGGBB).
  void SetGaugeColors(uint32_t from_argb, uint32_t to_argb);
  void SetGaugeHeight(int32_t pixels);
  int32_t GaugeHeight() const { return mGaugeHeight; }
  void SetTrackLength(int32_t pixels);
  // The inner edit: the widget that holds the keyboard focus.
  QSpinBox* Edit() const { return mEdit; }

  std::function<void(TSpinEditGauge* sender)> OnChange;
  std::function<bool(TSpinEditGauge* sender, int32_t qt_key)> OnKeyDown;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QSpinBox* mEdit;
  uint32_t mFrom = 0xFF000000u, mTo = 0xFF000000u;
  int32_t mGaugeHeight = 4;
  int32_t mTrackLength = 200;
  bool mDragging = false;
  int32_t mDragY = 0;
  double mDragValue = 0;
};
