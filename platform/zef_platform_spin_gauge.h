// A spin edit with a gauge: a number edit over a thin bar that fills, in a gradient between
// two colours, from the gauge's centre (its minimum unless set) to where the value stands.
// Whole numbers unless given decimals; a value set from code is clamped to the range and
// cut (toward zero) to the decimals shown. Dragging up or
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
//
//   padding->SetRange(1, 199);
//   padding->SetDecimals(2);
//   padding->SetStep(0.2);
//   curve->SetGaugeRange(-99, 99, 0);        // fills left or right of the middle
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QDoubleSpinBox;

class TSpinEditGauge : public QWidget {
public:
  explicit TSpinEditGauge(QWidget* parent = nullptr);
  ~TSpinEditGauge() override;

  // Also the gauge's range, centred on the minimum.
  void SetRange(double minimum, double maximum);
  double Minimum() const;
  double Maximum() const;
  void SetDecimals(int32_t decimals);
  int32_t Decimals() const;
  void SetStep(double step);
  // The stretch the gauge shows and the value it fills from (kept inside the stretch).
  void SetGaugeRange(double minimum, double maximum, double centre);
  // Clamped to the range and cut to the decimals.
  void SetValue(double value);
  double Value() const;
  // The gauge runs from the first colour (at the minimum) to the second (0xAARRGGBB).
  void SetGaugeColors(uint32_t from_argb, uint32_t to_argb);
  void SetGaugeHeight(int32_t pixels);
  int32_t GaugeHeight() const { return mGaugeHeight; }
  void SetTrackLength(int32_t pixels);
  // The inner edit: the widget that holds the keyboard focus.
  QDoubleSpinBox* Edit() const { return mEdit; }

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
  QDoubleSpinBox* mEdit;
  double mMinimum = 0, mMaximum = 100;  // as set: the edit rounds its own to its decimals
  double mGaugeMin = 0, mGaugeMax = 100, mGaugeCentre = 0;
  uint32_t mFrom = 0xFF000000u, mTo = 0xFF000000u;
  int32_t mGaugeHeight = 4;
  int32_t mTrackLength = 200;
  bool mDragging = false;
  int32_t mDragY = 0;
  double mDragValue = 0;
};
