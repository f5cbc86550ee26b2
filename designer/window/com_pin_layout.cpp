/*
 * Computes where a balloon with a pin goes on the screen, then the polygons to draw it with. The
 * layout stacks the entries for one side, puts the pin's tip on the point, tries the opposite side
 * once on overflow and finally clamps the window to the monitor. The shapes are then cut from that
 * layout by polygon union, difference and intersection, and need the same input the layout was
 * made from. Nothing is kept between calls. Positions inside the window are doubles; desktop
 * positions are summed in 64 bits and narrowed last.
 */
#include "designer/window/com_pin_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The finite test comes first because std::clamp lets NaN through. Infinity also becomes 0 and not
// the limit, while 20000 against cnPinMaxExtent becomes 16384.
double held(double value, double low, double high) {
  if (!std::isfinite(value)) return 0;
  return std::clamp(value, low, high);
}

int64_t ceil_int(double value) { return int64_t(std::ceil(value)); }

// Saturates at the int32 limits, where a bare cast would wrap a far position round to the other
// side of the desktop.
int32_t to_int32(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Steps 3 and 4 for one side: the entries stacked, the window's size, the body and the tip.
void stack_entries(const rPinLayoutInput& input, uint8_t side, rPinLayout& out) {
  const double pin = held(input.pin_length, 0, cnPinMaxExtent);
  // Only a left or top pin pushes the body away from the window's origin; a right or bottom pin is
  // added to the window's size below. With a pin of 20 on the left the body starts at x = 40,
  // otherwise at 20.
  const double left = cnPinBorder + (side == PIN_LEFT ? pin : 0);
  const double top = cnPinBorder + (side == PIN_TOP ? pin : 0);
  const double spacing = held(input.line_spacing, -cnPinMaxExtent, cnPinMaxExtent);
  // Clears the places of an earlier run, as a flip calls this a second time. Entries that are not
  // visible keep these zeros, so their indexes still match the input.
  out.entries.assign(input.entries.size(), {});
  out.first_visible = out.last_visible = -1;
  double widest = 0, y = top;
  for (size_t i = 0; i < input.entries.size(); ++i) {
    const rPinEntrySize& e = input.entries[i];
    if (!e.visible) continue;
    const double ml = held(e.margin_left, -cnPinMaxExtent, cnPinMaxExtent);
    const double mt = held(e.margin_top, -cnPinMaxExtent, cnPinMaxExtent);
    const double mr = held(e.margin_right, -cnPinMaxExtent, cnPinMaxExtent);
    const double mb = held(e.margin_bottom, -cnPinMaxExtent, cnPinMaxExtent);
    const double tw = held(e.text_width, 0, cnPinMaxExtent), th = held(e.text_height, 0, cnPinMaxExtent);
    rPinEntryPlace& place = out.entries[i];
    // Negative margins can outweigh the text, so width and height stop at 0 and an entry never
    // moves the next one up. A text height of 22 with spacing 4 and margins of 3 above and below
    // gives 22 - 4 + 6 = 24.
    place.content_width = std::max(0.0, tw + ml + mr);
    place.height = std::max(0.0, th - spacing + mt + mb);
    place.x = left;
    place.y = y;
    place.text_x = left + ml;
    place.text_y = y + mt;
    y += place.height;
    widest = std::max(widest, place.content_width);
    if (out.first_visible < 0) out.first_visible = int32_t(i);
    out.last_visible = int32_t(i);
  }
  // A text and two margins, each at its limit, could add up to 49152, so the sum is held again.
  widest = std::min(widest, cnPinMaxExtent);
  // A second pass, because the widest entry is known only after all have been measured.
  for (size_t i = 0; i < input.entries.size(); ++i)
    if (input.entries[i].visible) out.entries[i].width = widest;
  const double stacked = std::min(y - top, cnPinMaxExtent);
  out.side = side;
  out.body_x1 = left, out.body_y1 = top;
  out.body_x2 = left + widest, out.body_y2 = top + stacked;
  // Rounded up so that no fraction of the border is cut off. With a pin of 20 and a widest entry
  // of 200, a left pin gives 40 + 200 + 20 = 260 and a right pin 20 + 200 + 20 + 20 = 260.
  out.width = to_int32(ceil_int(left + widest + cnPinBorder + (side == PIN_RIGHT ? pin : 0)));
  out.height = to_int32(ceil_int(top + stacked + cnPinBorder + (side == PIN_BOTTOM ? pin : 0)));
  const double cx = (out.body_x1 + out.body_x2) / 2, cy = (out.body_y1 + out.body_y2) / 2;
  switch (side) {
    case PIN_BOTTOM: out.tip_x = cx, out.tip_y = out.body_y2 + pin; break;
    case PIN_TOP: out.tip_x = cx, out.tip_y = out.body_y1 - pin; break;
    case PIN_RIGHT: out.tip_x = out.body_x2 + pin, out.tip_y = cy; break;
    default: out.tip_x = out.body_x1 - pin, out.tip_y = cy; break;
  }
  out.pin_shift = 0;
}

// Tests only the edge the balloon grows towards, which lies opposite the pin: a bottom pin has the
// balloon above the point, so the top edge counts. Overflow at other edges does not flip and is
// left to the clamping. With the monitor's top at 0, a window at 9 overflows and one at 10 does
// not.
bool overflows_towards(const rPinLayout& out, const rScreenRect& area) {
  const int64_t lo_x = int64_t(area.left) + cnPinScreenMargin, lo_y = int64_t(area.top) + cnPinScreenMargin;
  const int64_t hi_x = int64_t(area.left) + area.width - cnPinScreenMargin;
  const int64_t hi_y = int64_t(area.top) + area.height - cnPinScreenMargin;
  switch (out.side) {
    case PIN_BOTTOM: return out.top < lo_y;
    case PIN_TOP: return int64_t(out.top) + out.height > hi_y;
    case PIN_RIGHT: return out.left < lo_x;
    default: return int64_t(out.left) + out.width > hi_x;
  }
}

// Within [low, high - size]; at low when it is larger.
int64_t keep_within(int64_t position, int64_t size, int64_t low, int64_t high) {
  // The low edge is applied last so that it wins when both cannot hold: size 500 at 50 within 10
  // to 400 goes first to -100, then to 10.
  if (position + size > high) position = high - size;
  if (position < low) position = low;
  return position;
}

uint8_t opposite(uint8_t side) {
  switch (side) {
    case PIN_BOTTOM: return PIN_TOP;
    case PIN_TOP: return PIN_BOTTOM;
    case PIN_RIGHT: return PIN_LEFT;
    default: return PIN_RIGHT;
  }
}

// Subtracts the tip's place in the window from the point: with x = 900 and a left pin whose tip is
// at 20, the window starts at 880. It needs the tip that stack_entries has just set for the same
// side.
void place_on_point(const rPinLayoutInput& input, rPinLayout& out) {
  out.left = to_int32(int64_t(input.x) - int64_t(std::llround(out.tip_x)));
  out.top = to_int32(int64_t(input.y) - int64_t(std::llround(out.tip_y)));
}

// ---- shapes ----

rClipPolygon rect_polygon(double x1, double y1, double x2, double y2) {
  rClipPolygon polygon;
  // An empty or inverted rectangle gives a polygon without contours, which combined() takes as an
  // empty operand.
  if (x2 > x1 && y2 > y1) polygon.AddContour({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
  return polygon;
}

// Quarter circles of this many steps: smooth at the radii of the balloon.
constexpr int32_t cnCornerSteps = 12;

rClipPolygon rounded_rect_polygon(double x1, double y1, double x2, double y2, double radius) {
  // At most half the shorter side, or opposite arcs would cross: a 30 by 12 body asked for a
  // radius of 10 gets 6.
  radius = std::clamp(radius, 0.0, std::min(x2 - x1, y2 - y1) / 2);
  if (!(x2 > x1 && y2 > y1)) return {};
  if (radius <= 0) return rect_polygon(x1, y1, x2, y2);
  std::vector<rClipVertex> vertices;
  // With y growing downwards, -90 degrees points up, so the arcs run clockwise on the screen from
  // the top right corner. Each has 13 points, both ends included, and the straight sides come from
  // joining one arc's end to the next one's start.
  const struct {
    double cx, cy, start;
  } corners[4] = {{x2 - radius, y1 + radius, -90}, {x2 - radius, y2 - radius, 0},
                  {x1 + radius, y2 - radius, 90}, {x1 + radius, y1 + radius, 180}};
  for (const auto& corner : corners)
    for (int32_t step = 0; step <= cnCornerSteps; ++step) {
      const double angle = (corner.start + 90.0 * step / cnCornerSteps) * M_PI / 180;
      vertices.push_back({corner.cx + radius * std::cos(angle), corner.cy + radius * std::sin(angle)});
    }
  rClipPolygon polygon;
  polygon.AddContour(std::move(vertices));
  return polygon;
}

// The pin: its base reaches a pixel into the body, so that the union has no seam.
rClipPolygon pin_polygon(const rPinLayout& l, double half_base) {
  rClipPolygon polygon;
  // Without a base there is no pin contour, and the union then returns the body alone.
  if (half_base <= 0) return polygon;
  switch (l.side) {
    case PIN_BOTTOM:
      polygon.AddContour({{l.tip_x - half_base, l.body_y2 - 1},
                          {l.tip_x + half_base, l.body_y2 - 1},
                          {l.tip_x + half_base, l.body_y2},
                          {l.tip_x, l.tip_y},
                          {l.tip_x - half_base, l.body_y2}});
      break;
    case PIN_TOP:
      polygon.AddContour({{l.tip_x - half_base, l.body_y1 + 1},
                          {l.tip_x - half_base, l.body_y1},
                          {l.tip_x, l.tip_y},
                          {l.tip_x + half_base, l.body_y1},
                          {l.tip_x + half_base, l.body_y1 + 1}});
      break;
    case PIN_RIGHT:
      polygon.AddContour({{l.body_x2 - 1, l.tip_y - half_base},
                          {l.body_x2, l.tip_y - half_base},
                          {l.tip_x, l.tip_y},
                          {l.body_x2, l.tip_y + half_base},
                          {l.body_x2 - 1, l.tip_y + half_base}});
      break;
    default:
      polygon.AddContour({{l.body_x1 + 1, l.tip_y - half_base},
                          {l.body_x1 + 1, l.tip_y + half_base},
                          {l.body_x1, l.tip_y + half_base},
                          {l.tip_x, l.tip_y},
                          {l.body_x1, l.tip_y - half_base}});
      break;
  }
  return polygon;
}

// Settles empty operands without running the clipper. An empty first operand leaves the second for
// union and xor and nothing otherwise; an empty second leaves the first except for an
// intersection. So a frame cut by an empty inner area is the whole outline.
rClipPolygon combined(eClipOp op, const rClipPolygon& a, const rClipPolygon& b) {
  rClipPolygon result;
  if (a.contours.empty()) return op == CLIP_UNION || op == CLIP_XOR ? b : result;
  if (b.contours.empty()) return op == CLIP_INT ? result : a;
  clip_polygons(op, a, b, result);
  return result;
}

}  // namespace

rPinLayout pin_popup_layout_in(const rMonitorLayout& monitors, const rPinLayoutInput& input) {
  rPinLayout out;
  rScreenPoint point{input.x, input.y};
  monitor_at_point_in(monitors, point, out.monitor);
  const rScreenRect& area = out.monitor;
  // A value beyond the last side falls back to the bottom pin.
  uint8_t side = input.side <= PIN_LEFT ? input.side : uint8_t(PIN_BOTTOM);
  stack_entries(input, side, out);
  place_on_point(input, out);
  // The entries are stacked again because the body's origin and the tip depend on the side. The
  // new side is not tested: if it overflows as well, it is kept and the clamping below deals with
  // it.
  if (overflows_towards(out, area)) {
    stack_entries(input, opposite(side), out);
    place_on_point(input, out);
    out.flipped = true;
  }
  const int64_t lo_x = int64_t(area.left) + cnPinScreenMargin, lo_y = int64_t(area.top) + cnPinScreenMargin;
  const int64_t hi_x = int64_t(area.left) + area.width - cnPinScreenMargin;
  const int64_t hi_y = int64_t(area.top) + area.height - cnPinScreenMargin;
  // Kept apart from out.left, since the pin's shift is the difference between the wanted and the
  // clamped position.
  const int32_t left = to_int32(keep_within(out.left, out.width, lo_x, hi_x));
  const int32_t top = to_int32(keep_within(out.top, out.height, lo_y, hi_y));
  // Only a top or bottom pin slides. With a left or right pin the tip moves along with the clamped
  // window.
  if ((out.side == PIN_BOTTOM || out.side == PIN_TOP) && left != out.left) {
    // The window moved by the shift: the pin goes the other way, so its tip stays put.
    const double most = std::max(0.0, (out.body_x2 - out.body_x1) / 2 - held(input.pin_half_base, 0, cnPinMaxExtent) -
                                          held(input.corner_radius, 0, cnPinMaxExtent));
    // A body 200 wide with half base 10 and radius 10 allows 80 either way. A window pushed 30 to
    // the left shifts the pin 30 to the right and the tip stays on the point; pushed by 100, the
    // pin stops at 80 and the tip misses by 20.
    out.pin_shift = std::clamp(double(int64_t(out.left) - left), -most, most);
    // Moving the tip is enough, as pin_polygon sets the base around tip_x too.
    out.tip_x += out.pin_shift;
  }
  out.left = left, out.top = top;
  return out;
}

rPinShapes pin_popup_shapes(const rPinLayout& layout, const rPinLayoutInput& input) {
  rPinShapes shapes;
  const double radius = held(input.corner_radius, 0, cnPinMaxExtent);
  const double half_base = held(input.pin_half_base, 0, cnPinMaxExtent);
  shapes.outline = combined(CLIP_UNION, rounded_rect_polygon(layout.body_x1, layout.body_y1, layout.body_x2,
                                                             layout.body_y2, radius),
                            pin_polygon(layout, half_base));
  const bool caption = input.has_caption && layout.first_visible >= 0;
  const rPinEntryPlace* first = caption ? &layout.entries[size_t(layout.first_visible)] : nullptr;
  shapes.inner.x1 = layout.body_x1 + cnPinFrameInset;
  shapes.inner.x2 = layout.body_x2 - cnPinFrameInset;
  // Under a caption the inner area starts at the caption's lower edge, so the frame takes in the
  // caption's whole height. A body too small for the insets gives an inverted area and thus an
  // empty inner polygon.
  shapes.inner.y1 = first ? first->y + first->height : layout.body_y1 + cnPinFrameInset;
  shapes.inner.y2 = layout.body_y2 - cnPinFrameInset;
  const rClipPolygon inner = rect_polygon(shapes.inner.x1, shapes.inner.y1, shapes.inner.x2, shapes.inner.y2);
  shapes.frame = combined(CLIP_DIFF, shapes.outline, inner);
  // The rectangle spans the full window width, leaving the outline to set the sides and the
  // rounded corners.
  if (first)
    shapes.gloss = combined(CLIP_INT, shapes.outline, rect_polygon(0, first->y, layout.width, first->y + first->height / 2));
  const size_t count = std::min(layout.entries.size(), input.entries.size());
  shapes.bands.resize(count);
  shapes.shines.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const rPinEntryPlace& e = layout.entries[i];
    if (!input.entries[i].visible) continue;
    if (first && int32_t(i) == layout.first_visible) continue;
    // Cutting with the inner area keeps bands off the frame: a last entry 24 high that ends at the
    // body's bottom loses its lowest 8.
    shapes.bands[i] = combined(CLIP_INT, rect_polygon(e.x + cnPinFrameInset, e.y, e.x + e.width - cnPinFrameInset,
                                                      e.y + e.height),
                               inner);
    const bool end = int32_t(i) == layout.first_visible || int32_t(i) == layout.last_visible;
    // For a last entry 24 high, 8 lie under the frame, so the shine covers (24 - 8) / 2 = 8 and
    // not 12. An entry lower than the inset gives a negative height, and rect_polygon then returns
    // nothing.
    const double shine = (end ? e.height - cnPinFrameInset : e.height) / 2;
    shapes.shines[i] = combined(CLIP_INT, rect_polygon(e.x, e.y, e.x + e.width, e.y + shine), inner);
  }
  shapes.close_x = layout.body_x2 - 18;
  // Centred on the body's top edge, the button reaches cnPinCloseRadius = 12 above it, which fits
  // in the border of 20.
  shapes.close_y = layout.body_y1;
  return shapes;
}

// Counts the edges crossed by a ray going right from the point; an odd count is inside. Toggling
// one flag over all contours makes a hole count as outside.
bool polygon_contains(const rClipPolygon& polygon, double x, double y) {
  bool inside = false;
  for (const rClipContour& contour : polygon.contours) {
    const size_t n = contour.vertices.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const rClipVertex& a = contour.vertices[i];
      const rClipVertex& b = contour.vertices[j];
      // The first test skips horizontal edges, so the division never meets a zero height, and it
      // counts a vertex at exactly y for one of two edges passing through it, not both.
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}

uint8_t import_choice_side_in(const rMonitorLayout& monitors, int32_t cursor_x, int32_t cursor_y) {
  rScreenPoint point{cursor_x, cursor_y};
  rScreenRect area;
  monitor_at_point_in(monitors, point, area);
  // Strictly less: with the monitor's right edge at 1920, a cursor at 1719 gives the left pin and
  // one at 1720 the right. The sum is made in 64 bits so that a cursor near the int32 limit cannot
  // overflow.
  return int64_t(cursor_x) + 200 < int64_t(area.left) + area.width ? PIN_LEFT : PIN_RIGHT;
}
