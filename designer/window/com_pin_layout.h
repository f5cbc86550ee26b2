// Where the designer's pin pop-up goes and what shape it has: pure routines over a list of
// monitors (controls/scenes/qln_commons.h), which form_pin_popup.h runs on the desktop's and
// the tests and the fuzz target on any.
//
//   rPinLayoutInput input{.x = 900, .y = 300, .side = PIN_LEFT};
//   input.entries = {{.visible = true, .text_width = 180, .text_height = 22, ...}, ...};
//   rPinLayout place = pin_popup_layout_in(monitors, input);   // window, body, pin, entries
//   rPinShapes shapes = pin_popup_shapes(place, input);         // outline, frame, bands ...
//
// The window: a 20-pixel border round the balloon holds its shadow; the balloon is the body
// (the entries stacked, each as wide as the widest) with rounded corners and the pin, whose
// tip lies on (x, y). Window coordinates start at the window's top-left corner.
//
// Placing: on the monitor holding the point (the screen where none does), 10 pixels inside
// its edges. A balloon that overflows on the side it grows to has its pin flipped once to the
// opposite side and is laid out again; then it is clamped to the monitor (to its left and top
// edges when it is larger). A pin at the top or bottom slides along with a sideways shift,
// at most half the body's width less the pin's half base and the corner radius, so its tip
// stays on the point as far as it can.
//
// Sizes from outside (text sizes, margins) that are not finite count as 0, and every
// extent is held within cnPinMaxExtent, so all that comes out is finite and fits int32.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/scenes/qln_commons.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/geometry/zef_clip_polygon.h"

// The pin's side: bottom (balloon above the point), top (below), right (to the left of the
// point), left (to its right).
enum ePinSide : uint8_t { PIN_BOTTOM = 0, PIN_TOP = 1, PIN_RIGHT = 2, PIN_LEFT = 3 };

inline constexpr double cnPinBorder = 20;        // round the balloon, for its shadow
inline constexpr int32_t cnPinScreenMargin = 10;  // kept free at the monitor's edges
inline constexpr double cnPinFrameInset = 8;      // the frame's width inside the body
inline constexpr double cnPinMaxExtent = 16384;   // of a text, a margin or the body

struct rPinEntrySize {
  bool visible = false;
  // The laid-out text's size; its height includes one line spacing, which the entry drops.
  double text_width = 0, text_height = 0;
  double margin_top = 0, margin_left = 0, margin_right = 0, margin_bottom = 0;
};

struct rPinLayoutInput {
  int32_t x = 0, y = 0;  // the pin's tip on the desktop
  uint8_t side = PIN_BOTTOM;
  double line_spacing = 0;
  double pin_half_base = 10, pin_length = 20, corner_radius = 10;
  bool has_caption = true;
  std::vector<rPinEntrySize> entries;
};

struct rPinEntryPlace {
  double x = 0, y = 0, width = 0, height = 0;  // the entry's rectangle (0 when not visible)
  double text_x = 0, text_y = 0;              // its text's origin
  double content_width = 0;                   // its own width before it took the widest
};

struct rPinLayout {
  uint8_t side = PIN_BOTTOM;  // after a flip
  bool flipped = false;
  int32_t left = 0, top = 0, width = 0, height = 0;  // the window on the desktop
  double body_x1 = 0, body_y1 = 0, body_x2 = 0, body_y2 = 0;
  double tip_x = 0, tip_y = 0;  // the pin's tip in the window
  double pin_shift = 0;         // how far the pin slid along its edge
  rScreenRect monitor;          // the monitor it was kept on
  int32_t first_visible = -1, last_visible = -1;  // entry indexes, -1 for none
  std::vector<rPinEntryPlace> entries;
};

rPinLayout pin_popup_layout_in(const rMonitorLayout& monitors, const rPinLayoutInput& input);

// The shapes of the balloon as closed contours (even-odd), in window coordinates.
struct rPinShapes {
  rClipPolygon outline;  // the body with rounded corners united with the pin
  rClipPolygon frame;    // the outline less the inner area
  rClipPolygon gloss;    // the outline cut to the upper half of the caption (none without one)
  rRectD inner{};        // the inner area
  std::vector<rClipPolygon> bands, shines;  // per entry (empty for one not visible)
  double close_x = 0, close_y = 0;          // the close button's centre
};
inline constexpr double cnPinCloseRadius = 12;

// The shapes for the layout of that input (entries beyond either list are left out). A
// caption is shown when the input has one and an entry is visible; it is the first
// visible entry.
rPinShapes pin_popup_shapes(const rPinLayout& layout, const rPinLayoutInput& input);

// Whether the point lies inside the polygon by the even-odd rule over all its contours.
bool polygon_contains(const rClipPolygon& polygon, double x, double y);

// The import choice's side: the pin on the left (the balloon opening to the right) when the
// cursor lies more than 200 pixels left of the right edge of its monitor, else on the right.
uint8_t import_choice_side_in(const rMonitorLayout& monitors, int32_t cursor_x, int32_t cursor_y);
