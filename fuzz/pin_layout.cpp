// The pin pop-up's layout takes its point from the cursor or a panel, its entry sizes from
// laid-out rich text and its monitors from the desktop: any of them may be odd. Whatever
// comes, every number out is finite, the window lies on the monitor (10 pixels in) or is
// clamped to its left and top edges when larger, and the shapes are made without a fault.
// Seeds reach: pin_popup_layout_in pin_popup_shapes polygon_contains import_choice_side_in
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "designer/window/com_pin_layout.h"
#include "fuzz/fuzz_bytes.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

// A mode byte picks a plausible size, a special value or any double at all.
double number(zef_fuzz::rByteReader& in) {
  switch (in.Byte() % 3) {
    case 0: return double(in.U32() % 100000) / 100.0 - 50;
    case 1: return in.Pick(zef_fuzz::cnSpecialDoubles);
    default: return in.RawDouble();
  }
}

int32_t coordinate(zef_fuzz::rByteReader& in) {
  return in.Byte() % 2 ? int32_t(in.U32() % 8000) - 2000 : int32_t(in.U32());
}

void check_finite(double value) {
  if (!std::isfinite(value)) fault();
}

void check_polygon(const rClipPolygon& polygon) {
  for (const rClipContour& contour : polygon.contours)
    for (const rClipVertex& v : contour.vertices) {
      check_finite(v.x);
      check_finite(v.y);
    }
}

// On the monitor with its margins, or at its low edge when it does not fit.
void check_axis(int32_t position, int32_t size, int32_t start, int32_t length) {
  const int64_t low = int64_t(start) + cnPinScreenMargin, high = int64_t(start) + length - cnPinScreenMargin;
  if (size < 0) fault();
  if (int64_t(size) <= high - low) {
    if (position < low || int64_t(position) + size > high) fault();
  } else if (position != low) {
    fault();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zef_fuzz::rByteReader in(data, size);
  rMonitorLayout monitors;
  const int32_t count = in.Byte() % 4;
  for (int32_t i = 0; i < count; ++i)
    monitors.monitors.push_back({coordinate(in), coordinate(in), coordinate(in), coordinate(in)});
  monitors.screen_width = coordinate(in);
  monitors.screen_height = coordinate(in);

  rPinLayoutInput input;
  input.x = coordinate(in);
  input.y = coordinate(in);
  input.side = in.Byte() % 5;
  input.line_spacing = number(in);
  input.has_caption = in.Byte() & 1;
  if (in.Byte() & 1) {
    input.pin_half_base = number(in);
    input.pin_length = number(in);
    input.corner_radius = number(in);
  }
  const int32_t entries = in.Byte() % 6;
  for (int32_t i = 0; i < entries; ++i) {
    rPinEntrySize e;
    e.visible = in.Byte() % 4 != 0;
    e.text_width = number(in);
    e.text_height = number(in);
    e.margin_top = number(in);
    e.margin_left = number(in);
    e.margin_right = number(in);
    e.margin_bottom = number(in);
    input.entries.push_back(e);
  }

  const rPinLayout layout = pin_popup_layout_in(monitors, input);
  for (double v : {layout.body_x1, layout.body_y1, layout.body_x2, layout.body_y2, layout.tip_x, layout.tip_y,
                   layout.pin_shift})
    check_finite(v);
  for (const rPinEntryPlace& e : layout.entries)
    for (double v : {e.x, e.y, e.width, e.height, e.text_x, e.text_y}) check_finite(v);
  const rScreenRect& m = layout.monitor;
  const bool plain = std::abs(int64_t(m.left)) < 1000000000 && std::abs(int64_t(m.top)) < 1000000000 &&
                     m.width < 1000000000 && m.height < 1000000000;
  if (plain && m.width > 2 * cnPinScreenMargin && m.height > 2 * cnPinScreenMargin) {
    check_axis(layout.left, layout.width, layout.monitor.left, layout.monitor.width);
    check_axis(layout.top, layout.height, layout.monitor.top, layout.monitor.height);
  }

  const rPinShapes shapes = pin_popup_shapes(layout, input);
  check_polygon(shapes.outline);
  check_polygon(shapes.frame);
  check_polygon(shapes.gloss);
  for (const rClipPolygon& band : shapes.bands) check_polygon(band);
  (void)polygon_contains(shapes.outline, layout.tip_x, layout.tip_y);
  (void)import_choice_side_in(monitors, input.x, input.y);
  return 0;
}
