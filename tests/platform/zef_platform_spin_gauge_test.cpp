// The spin edit with a gauge: values kept in range, change and key handlers, the gauge
// drawn as far as the value stands, and the vertical drag along the track.
#include "platform/zef_platform_spin_gauge.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(SpinEditGauge, ValuesStayInRangeAndReportChanges) {
  TSpinEditGauge edit;
  edit.SetRange(0, 255);
  std::vector<double> changes;
  edit.OnChange = [&](TSpinEditGauge* sender) { changes.push_back(sender->Value()); };
  struct rCase {
    double set, shown;
  } cases[] = {{12.9, 12}, {-5, 0}, {300, 255}, {std::numeric_limits<double>::quiet_NaN(), 255}, {255, 255}};
  for (const rCase& c : cases) {
    edit.SetValue(c.set);
    EXPECT_EQ(edit.Value(), c.shown) << c.set;
  }
  // Only real changes are reported.
  EXPECT_EQ(changes, (std::vector<double>{12, 0, 255}));
}

TEST(SpinEditGauge, DecimalFormClampsAndCutsToItsDecimals) {
  struct rCase {
    double minimum, maximum;
    int32_t decimals;
    double set, shown;
  } cases[] = {
      {1, 199, 2, 12.345, 12.34}, {1, 199, 2, 0.5, 1},    {1, 199, 2, 250, 199},
      {-19, 19, 2, -3.456, -3.45}, {0.1, 99, 2, 0.05, 0.1}, {10, 999, 0, 300.9, 300},
      {-99, 99, 2, -120, -99},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.set);
    TSpinEditGauge edit;
    edit.SetRange(c.minimum, c.maximum);
    edit.SetDecimals(c.decimals);
    EXPECT_DOUBLE_EQ(edit.Minimum(), c.minimum);  // the decimals keep the range
    EXPECT_DOUBLE_EQ(edit.Maximum(), c.maximum);
    edit.SetValue(c.set);
    EXPECT_NEAR(edit.Value(), c.shown, 1e-9);
  }
  // A step of 0.2 from the keyboard.
  TSpinEditGauge edit;
  edit.SetRange(0.1, 99);
  edit.SetDecimals(2);
  edit.SetStep(0.2);
  edit.SetValue(3);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(edit.Edit(), &up);
  EXPECT_NEAR(edit.Value(), 3.2, 1e-9);
}

TEST(SpinEditGauge, GaugeFillsFromItsCentre) {
  TSpinEditGauge edit;
  edit.resize(100, 28);
  edit.SetRange(-99, 99);
  edit.SetGaugeRange(-99, 99, 0);
  edit.SetGaugeColors(0xFFFF0000u, 0xFFFF0000u);
  struct rCase {
    double value;
    int32_t filled_x, empty_x;
  } cases[] = {{-99, 10, 70}, {99, 80, 30}, {-50, 40, 60}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.value);
    edit.SetValue(c.value);
    QImage shot(edit.size(), QImage::Format_ARGB32);
    edit.render(&shot);
    EXPECT_GT(qRed(shot.pixel(c.filled_x, 26)), 200);
    EXPECT_LT(qGreen(shot.pixel(c.filled_x, 26)), 30);
    EXPECT_NE(shot.pixel(c.filled_x, 26), shot.pixel(c.empty_x, 26));
  }
}

TEST(SpinEditGauge, KeysGoToTheHandlerFirst) {
  TSpinEditGauge edit;
  edit.SetRange(0, 10);
  edit.SetValue(5);
  std::vector<int32_t> keys;
  edit.OnKeyDown = [&](TSpinEditGauge*, int32_t key) {
    keys.push_back(key);
    return key == Qt::Key_Up;  // swallowed
  };
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(edit.Edit(), &up);
  EXPECT_EQ(edit.Value(), 5);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(edit.Edit(), &down);
  EXPECT_EQ(edit.Value(), 4);  // not taken: the edit steps
  EXPECT_EQ(keys, (std::vector<int32_t>{Qt::Key_Up, Qt::Key_Down}));
}

TEST(SpinEditGauge, GaugeAndTrack) {
  TSpinEditGauge edit;
  edit.resize(100, 28);
  edit.SetRange(0, 200);
  edit.SetGaugeHeight(4);
  edit.SetGaugeColors(0xFF000000u, 0xFFFF0000u);
  edit.SetValue(100);
  QImage shot(edit.size(), QImage::Format_ARGB32);
  edit.render(&shot);
  // Half the gauge filled: dark red just before the middle, the background past it.
  const QRgb filled = shot.pixel(45, 26), empty = shot.pixel(80, 26);
  EXPECT_GT(qRed(filled), 80);
  EXPECT_LT(qGreen(filled), 30);
  EXPECT_NE(filled, empty);
  // A drag of 50 pixels up over a track of 200 for the range of 200: 50 more.
  edit.SetTrackLength(200);
  const auto mouse = [&](QEvent::Type type, int32_t y) {
    QMouseEvent event(type, QPointF(50, y), edit.mapToGlobal(QPointF(50, y)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                      Qt::NoModifier);
    QApplication::sendEvent(&edit, &event);
  };
  mouse(QEvent::MouseButtonPress, 26);
  mouse(QEvent::MouseMove, -24);
  EXPECT_EQ(edit.Value(), 150);
  mouse(QEvent::MouseMove, 500);  // far down: the minimum
  EXPECT_EQ(edit.Value(), 0);
  mouse(QEvent::MouseButtonRelease, 500);
  mouse(QEvent::MouseMove, -500);  // released: no more dragging
  EXPECT_EQ(edit.Value(), 0);
}

}  // namespace
