// The clock record: the state of an analogue and digital clock widget in one record, its
// settings, its style, the digit pictures of the digital display and the geometry of the
// clock face for a given size.
//
//   rClockCommons clock;                      // defaults, digit table, style
//   clock.Layout(380, 360);                   // outer size S, inner size D
//   const rRectD& card = clock.face.face_copy;  // 0.12 D inside the centred D x D square
//   clock.SetTime(date, time);                // what the clock shows, with its hands' angles
//
// The setup window's card (setup/com_setup_anim.h) is its only user: it reads the face
// geometry to place its own drawing and writes the time into the record. The rest (hit
// tests, settings, style, digit table, arrow outlines) is prepared as the widget prepares
// it and drawn by nobody yet; the settings and the style carry their defaults only.
//
// UI thread only. The lock is made with the record for the widget's own drawing; nothing
// here takes it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/jobs/qln_lock.h"
#include "controls/jobs/qln_digit_glyphs.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"

class cGradientLinearX;
class cHitTest;
class cPath;

// The widget's settings, in the order the widget keeps them. Their meaning is the widget's;
// here they carry their defaults.
struct rClockSettings {
  std::array<uint8_t, 9> flags1 = {1, 1, 0, 0, 0, 1, 0, 0, 0};
  std::array<int32_t, 3> numbers1 = {200, 20, 180};
  std::array<uint8_t, 18> flags2 = {1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1};
  int32_t number2 = 60;
  // The widget's default web link: the home page of a web search service.
  std::string web_link = "https://search.example.org/";
  std::array<uint8_t, 2> flags3 = {0, 0};
  std::array<int32_t, 16> numbers3{};
  uint8_t flag4 = 1;
  std::array<int32_t, 2> numbers4 = {10, 7};
};

struct rClockFont {
  std::string face;
  int32_t size = 0;
  uint8_t flag = 0;
};

// The widget's style with the defaults the widget sets at its creation (everything else 0
// or empty). Colours are 0xAARRGGBB.
struct rClockStyle {
  std::string name = "Default";
  uint8_t flag = 1;
  std::array<uint32_t, 18> colors = {
      0xFF828282, 0xFF141414, 0xFFFAFAFA, 0xFFDCDCDC, 0xFF000000, 0xFF000000,
      0xFF000000, 0xFFFF0000, 0xFFB2E4CD, 0xFF000000, 0xFF000000, 0xFF008000,
      0xFF16394D, 0xFFDCDCDC, 0x96000000, 0x96FFFFFF, 0xFF000000, 0xFF646464,
  };
  std::array<uint8_t, 10> flags = {1, 1, 0, 0, 1, 0, 0, 1, 0, 0};
  uint8_t flag2 = 0;
  int32_t number = 255;
  std::array<std::string, 3> texts;
  std::array<rClockFont, 2> fonts = {rClockFont{"Tahoma", 31, 0}, rClockFont{"Tahoma", 30, 1}};
};

// The face geometry of the last Layout; all 0 before the first.
struct rClockFace {
  double outer = 0;   // S
  double inner = 0;   // D
  double margin = 0;  // 0.12 D
  double a = 0;       // 0.075 D
  double b = 0;       // 0.24 D
  double c = 0;       // 0.2 b
  rRectD square{};    // the D x D square centred in the S x S one
  rRectD face{};      // the square shrunk by the margin on every side
  rRectD face_copy{}; // the same again: what the setup window's card reads
};

// The hands' angles in degrees, 0 to 360, 0 pointing right and 90 up (the widget turns
// them into drawing angles itself).
struct rClockHands {
  double hour = 0;
  double minute = 0;
  double second = 0;
};

struct rClockCommons {
  // Creation: 18 hit tests that record interiors, the lock, the settings and style
  // defaults, and the digit table of the "i" glyphs that load (digit_glyph_set_create),
  // with the widest digit and every extra width passed through the digit transformation
  // (scaled 1.4 times).
  rClockCommons();
  // Frees every part: the hit tests, the digit pictures, the styles, outlines and gradient.
  ~rClockCommons();
  rClockCommons(const rClockCommons&) = delete;
  rClockCommons& operator=(const rClockCommons&) = delete;

  // The face geometry for outer size S and inner size D (rClockFace), and both arrow
  // outlines and their gradient made afresh.
  void Layout(double outer_size, double inner_size);
  // What the clock shows, and the hands' angles: 90 minus 6 degrees a second (a minute, half
  // a degree a minute for the hour hand), folded into 0 to 360.
  void SetTime(const rDate& date_value, const rTime& time_value);

  int32_t state = 0;
  std::array<std::unique_ptr<cHitTest>, 2> hits;
  std::array<std::array<std::unique_ptr<cHitTest>, 4>, 4> hit_groups;
  std::array<uint8_t, 2> flags{};
  TMutexLock lock;
  rClockSettings settings;
  std::array<double, 5> values = {0, 0, 0, 0, -1.0};
  rTime time;  // not set at creation: the widget's user writes it
  rDate date;
  double extra_value1 = 0.0;
  std::array<int32_t, 2> extra_numbers = {7, 7};
  double extra_value2 = 0.0;
  rClockFace face;
  rClockHands hands;
  // "0" to "9" and ":" (codes 48 to 58); widest and offsets here already scaled 1.4 times.
  std::unique_ptr<rDigitGlyphSet> digits;
  rAffineMatrix digit_matrix{};
  rClockStyle style;
  std::unique_ptr<rClockStyle> second_style;
  // Rebuilt by every Layout: the first a crescent about the centre, turned by -70 degrees;
  // the second an arc with an arrow head at its end, turned by -2 degrees.
  std::unique_ptr<cPath> arrow_first;
  std::unique_ptr<cPath> arrow_second;
  // Linear from 0 to 100 over the drawn shape's box: white, white at alpha 220 at 0.2, dim
  // grey at alpha 200 at 1.
  std::unique_ptr<cGradientLinearX> arrow_gradient;
};

// The number a digit picture scales by in the digital display.
inline constexpr double cnClockDigitScale = 1.4;
