// What the tests of the setup window's scenes share: the pictures registered, a shown and
// active window holding one control, mouse events sent to a control, and pictures copied
// and compared pixel by pixel.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "setup/com_setup_pictures.h"
#include "tests/controls/qln_test_scenes.h"

namespace setup_test {

// Every picture registered once per test program.
inline void register_pictures() {
  static const bool registered = setup_pictures_register();
  ASSERT_TRUE(registered);
}

// A window of the size, shown and made the active one.
struct rShownWindow {
  rShownWindow(int32_t width, int32_t height) {
    window.resize(width, height);
    window.move(100, 100);
    window.show();
    Activate();
  }
  void Activate() {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    qln_test::pump_until([this] { return window.isActiveWindow(); }, 1000);
  }
  QWidget window;
};

// A mouse event at a point of the widget, as the platform would send it.
inline void mouse(QWidget* widget, QEvent::Type type, double x, double y) {
  const Qt::MouseButton which = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
  QMouseEvent event(type, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), which, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, double x, double y) {
  mouse(widget, QEvent::MouseMove, x, y);
  mouse(widget, QEvent::MouseButtonPress, x, y);
  mouse(widget, QEvent::MouseButtonRelease, x, y);
}

// The picture as 0xAARRGGBB pixels, row by row.
struct rPixels {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline rPixels pixels_of(cBitmap* bitmap) {
  rPixels out;
  if (bitmap == nullptr) return out;
  out.width = bitmap->Width();
  out.height = bitmap->Height();
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x) out.pixels.push_back(qln_test::pixel_at(bitmap, x, y));
  return out;
}

// The largest difference of one channel between two colours.
inline int32_t channel_distance(uint32_t a, uint32_t b) {
  int32_t most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
  return most;
}

// Pixels of a and b that differ by more than tolerance in a channel, counted where inside
// holds (everywhere without it). The pictures must have one size.
inline int64_t differing(const rPixels& a, const rPixels& b, int32_t tolerance,
                         const std::function<bool(int32_t x, int32_t y)>& inside = nullptr) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  if (a.width != b.width || a.height != b.height) return -1;
  int64_t count = 0;
  for (int32_t y = 0; y < a.height; ++y)
    for (int32_t x = 0; x < a.width; ++x)
      if ((!inside || inside(x, y)) && channel_distance(a.At(x, y), b.At(x, y)) > tolerance) ++count;
  return count;
}

inline bool in_box(const rRectD& box, int32_t x, int32_t y, double margin = 0) {
  return x + 1 > box.x1 - margin && x < box.x2 + margin && y + 1 > box.y1 - margin && y < box.y2 + margin;
}

}  // namespace setup_test
