/*
 * Reads numbers, lengths and SVG path data out of text and draws the path into an AGG path
 * storage. The scanner works at a position that it moves on, so the number and length parsers, the
 * path reader and the point-list reader share it. ParsePathData gathers the numbers that follow a
 * command letter, PathCommand cuts them into steps of that command's size, and Step draws each
 * one. The current point, the start of the sub-path and the last control point carry over from
 * step to step, so steps must run in text order.
 */
#include "framework/vector/zef_svg_path.h"

#include <agg_path_storage.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <system_error>

#include "framework/core/zef_base_text.h"

namespace {



bool is_command(char c) {
  switch (upper_char(c)) {
    case 'A': case 'C': case 'H': case 'L': case 'M': case 'Q': case 'S': case 'T': case 'V': case 'Z':
      return true;
    default:
      return false;
  }
}

// The tag opens a brace and ends with "cmd=", which the command letter and the closing brace
// complete. As it does not return, a switch case that ends with this call needs no break.
[[noreturn]] void raise_path(std::string_view tag, char command) {
  raise_unit_error(errSVGPath, svg_error_string, tag, std::string_view(&command, 1), "}");
}

// Whether a number that does not fit a double is too large (rather than too small): its
// decimal magnitude from the position of its first significant digit and its exponent.
bool magnitude_above_one(std::string_view digits_before, std::string_view digits_after, std::string_view exponent) {
  // The value lies below ten to the power of magnitude: "123.4" gives 3 and "0.001" gives -2. With
  // the exponent added, "1e400" gives 401, too large, and "0.001e-400" gives -402, too small.
  int64_t magnitude = 0;
  size_t first = digits_before.find_first_not_of('0');
  if (first != std::string_view::npos) {
    magnitude = int64_t(digits_before.size() - first);
  } else {
    first = digits_after.find_first_not_of('0');
    if (first == std::string_view::npos) return false;  // zero
    magnitude = -int64_t(first);
  }
  int64_t exp = 0;
  bool negative = false;
  size_t i = 0;
  if (i < exponent.size() && (exponent[i] == '+' || exponent[i] == '-')) negative = exponent[i++] == '-';
  for (; i < exponent.size(); ++i) {
    // Digits past this bound are dropped, so a very long exponent cannot overflow; what was read
    // is already large enough to decide the sign in practice.
    if (exp < 100000000) exp = exp * 10 + (exponent[i] - '0');
  }
  return magnitude + (negative ? -exp : exp) > 0;
}

}  // namespace

void svg_skip_separators(std::string_view text, size_t& pos) {
  while (pos < text.size() && (svg_is_space(text[pos]) || text[pos] == ',')) ++pos;
}

// Leading spaces are not skipped here. With none, pos stays where it was; with ok or range it
// stands behind the number. value is written only for ok. A number ends where the next can begin,
// so "1.5.5-2" reads as 1.5, .5 and -2 in three calls.
eSVGNumber svg_scan_number(std::string_view text, size_t& pos, double& value) {
  const size_t n = text.size();
  size_t i = pos;
  const size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t int_begin = i;
  while (i < n && is_ascii_digit(text[i])) ++i;
  const std::string_view int_digits = text.substr(int_begin, i - int_begin);
  std::string_view frac_digits;
  // "1." is a number; "." alone is one only with a digit after it.
  if (i < n && text[i] == '.' && (!int_digits.empty() || (i + 1 < n && is_ascii_digit(text[i + 1])))) {
    const size_t frac_begin = ++i;
    while (i < n && is_ascii_digit(text[i])) ++i;
    frac_digits = text.substr(frac_begin, i - frac_begin);
  }
  if (int_digits.empty() && frac_digits.empty()) return eSVGNumber::none;
  std::string_view exponent;
  // An "e" belongs to the number only when digits follow it, so "2em" reads as 2 and leaves "em"
  // to be taken as a unit.
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && is_ascii_digit(text[j])) {
      while (j < n && is_ascii_digit(text[j])) ++j;
      exponent = text.substr(i + 1, j - i - 1);
      i = j;
    }
  }
  pos = i;
  // from_chars reads the C locale's form whatever the process locale is; it takes no "+".
  const char* first = text.data() + start + (text[start] == '+' ? 1 : 0);
  double result = 0;
  const auto [end, error] = std::from_chars(first, text.data() + i, result);
  // from_chars gives the same error for too large and too small. Only too large is refused;
  // "1e-400" counts as 0.
  if (error == std::errc::result_out_of_range) {
    if (magnitude_above_one(int_digits, frac_digits, exponent)) return eSVGNumber::range;
    value = 0;
    return eSVGNumber::ok;
  }
  if (error != std::errc() || end != text.data() + i || !std::isfinite(result)) return eSVGNumber::range;
  value = result;
  return eSVGNumber::ok;
}

// The whole text must be one number, with spaces allowed around it. On failure value keeps what it
// held.
bool svg_parse_number(std::string_view text, double& value) {
  size_t pos = 0;
  while (pos < text.size() && svg_is_space(text[pos])) ++pos;
  double number = 0;
  if (svg_scan_number(text, pos, number) != eSVGNumber::ok) return false;
  while (pos < text.size() && svg_is_space(text[pos])) ++pos;
  if (pos != text.size()) return false;
  value = number;
  return true;
}

// Converts to pixels at 96 to the inch, so "72pt" gives 96. A per-cent value comes back as
// written, "50%" as 50 with per_cent set, and the caller has to scale it. The unit must touch the
// number: "10 px" fails, as does a unit the table lacks.
bool svg_parse_length(std::string_view text, double& value, bool& per_cent) {
  size_t pos = 0;
  while (pos < text.size() && svg_is_space(text[pos])) ++pos;
  double number = 0;
  if (svg_scan_number(text, pos, number) != eSVGNumber::ok) return false;
  const size_t unit_begin = pos;
  while (pos < text.size() && (is_ascii_letter(text[pos]) || text[pos] == '%')) ++pos;
  const std::string unit = upper_ascii(text.substr(unit_begin, pos - unit_begin));
  while (pos < text.size() && svg_is_space(text[pos])) ++pos;
  if (pos != text.size()) return false;
  struct Unit {
    const char* name;
    double pixels;
  };
  static constexpr Unit units[] = {
      {"", 1.0}, {"PX", 1.0}, {"PT", 96.0 / 72.0}, {"PC", 16.0}, {"MM", 96.0 / 25.4}, {"CM", 96.0 / 2.54}, {"IN", 96.0},
  };
  per_cent = unit == "%";
  if (per_cent) {
    value = number;
    return true;
  }
  for (const Unit& u : units) {
    if (unit == u.name) {
      value = number * u.pixels;
      // The factor can push a number that fitted a double beyond its range.
      return std::isfinite(value);
    }
  }
  return false;
}

// ---- path data ----

void cSVGPathReader::ParsePathData(std::string_view text) {
  // A command is carried out only when the next command letter or the end of the text shows that
  // its numbers are complete. What was drawn before an error stays in the path.
  mArgs.clear();
  char pending = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (is_command(c)) {
      if (pending) PathCommand(pending);
      mArgs.clear();
      pending = c;
      ++pos;
      continue;
    }
    if (!pending || svg_is_space(c) || c == ',') {
      ++pos;  // text before the first command, and separators
      continue;
    }
    // The flags of an arc are single digits that need no separator: "a5 5 0 0110 10".
    const size_t slot = mArgs.size() % 7;
    // The slot is counted modulo 7 so that repeated arcs after one letter work too. In "a5 5 0
    // 0110 10" the flags are 0 and 1, and the end point is 10 10; the plain scanner would have
    // taken "0110" as one number.
    if ((pending == 'A' || pending == 'a') && (slot == 3 || slot == 4) && (c == '0' || c == '1')) {
      mArgs.push_back(c == '1' ? 1.0 : 0.0);
      ++pos;
      continue;
    }
    double value = 0;
    switch (svg_scan_number(text, pos, value)) {
      case eSVGNumber::ok:
        mArgs.push_back(value);
        break;
      case eSVGNumber::range:
        raise_path("{number out of range,cmd=", pending);
      case eSVGNumber::none:
        // The scanner did not move, so without this step the loop would never end.
        ++pos;  // a stray character
        break;
    }
  }
  if (pending) PathCommand(pending);
}

// The count is checked before anything is drawn, so a command with a wrong count adds nothing. "M0
// 0 10 0 10 10" becomes one move and two lines, which are relative if the move was.
void cSVGPathReader::PathCommand(char command) {
  const char up = upper_char(command);
  const bool relative = command != up;
  if (up == 'Z') {
    // Numbers after a close are ignored.
    if (mHasPoint && !mClosed) {
      mPath.end_poly(agg::path_flags_close);
      // Closing takes the current point back to the start of the sub-path, from where a following
      // relative command counts.
      mX = mStartX;
      mY = mStartY;
      mClosed = true;
    }
    mLastCurve = 0;
    mArgs.clear();
    return;
  }
  const size_t count = mArgs.size();
  if (count == 0) raise_path("{mArgs.Count=0,cmd=", command);
  size_t step = 2;
  switch (up) {
    case 'H': case 'V': step = 1; break;
    case 'C': step = 6; break;
    case 'S': case 'Q': step = 4; break;
    case 'A': step = 7; break;
    default: step = 2; break;
  }
  if (count % step != 0) raise_path("{mArgs.Count mod " + std::to_string(step) + " <> 0,cmd=", command);
  for (size_t i = 0; i < count; i += step) {
    // The pairs after the first of a move draw lines.
    Step(up == 'M' && i > 0 ? 'L' : up, mArgs.data() + i, relative);
  }
  mArgs.clear();
}

// Drawing after a close, or before any move, needs a new sub-path at the current point: in "M10 10
// L20 10 Z L30 30" the last line starts at 10 10.
void cSVGPathReader::EnsureSubPath() {
  if (mHasPoint && !mClosed) return;
  mPath.move_to(mX, mY);
  mStartX = mX;
  mStartY = mY;
  mHasPoint = true;
  mClosed = false;
}

// a must hold as many numbers as the command takes. The origin is fixed before the current point
// moves, so the control points and the end point of a relative curve all count from where the step
// began.
void cSVGPathReader::Step(char command, const double* a, bool relative) {
  const double ox = relative ? mX : 0.0;
  const double oy = relative ? mY : 0.0;
  char curve = 0;
  switch (command) {
    case 'M':
      mX = ox + a[0];
      mY = oy + a[1];
      mPath.move_to(mX, mY);
      mStartX = mX;
      mStartY = mY;
      mHasPoint = true;
      mClosed = false;
      break;
    case 'L':
      EnsureSubPath();
      mX = ox + a[0];
      mY = oy + a[1];
      mPath.line_to(mX, mY);
      break;
    case 'H':
      EnsureSubPath();
      mX = ox + a[0];
      mPath.line_to(mX, mY);
      break;
    case 'V':
      EnsureSubPath();
      mY = oy + a[0];
      mPath.line_to(mX, mY);
      break;
    case 'C':
    case 'S': {
      EnsureSubPath();
      // A smooth curve mirrors the second control point of a cubic step before it, and
      // starts at the current point after anything else.
      double x1 = mX, y1 = mY;
      const double* rest = a;
      if (command == 'C') {
        x1 = ox + a[0];
        y1 = oy + a[1];
        rest = a + 2;
      } else if (mLastCurve == 'C') {
        // With the current point at 10 10 and the last control point at 8 6, the mirrored one is
        // 12 14.
        x1 = 2 * mX - mCtrlX;
        y1 = 2 * mY - mCtrlY;
      }
      mCtrlX = ox + rest[0];
      mCtrlY = oy + rest[1];
      mX = ox + rest[2];
      mY = oy + rest[3];
      mPath.curve4(x1, y1, mCtrlX, mCtrlY, mX, mY);
      curve = 'C';
      break;
    }
    case 'Q':
    case 'T': {
      EnsureSubPath();
      if (command == 'Q') {
        mCtrlX = ox + a[0];
        mCtrlY = oy + a[1];
        a += 2;
      } else if (mLastCurve == 'Q') {
        // The mirrored point is stored again, so a run of T steps keeps mirroring the one before.
        mCtrlX = 2 * mX - mCtrlX;
        mCtrlY = 2 * mY - mCtrlY;
      } else {
        mCtrlX = mX;
        mCtrlY = mY;
      }
      mX = ox + a[0];
      mY = oy + a[1];
      mPath.curve3(mCtrlX, mCtrlY, mX, mY);
      curve = 'Q';
      break;
    }
    case 'A': {
      EnsureSubPath();
      const double x0 = mX, y0 = mY;
      mX = ox + a[5];
      mY = oy + a[6];
      double rx = std::fabs(a[0]);
      double ry = std::fabs(a[1]);
      const double angle = a[2] * std::numbers::pi / 180.0;
      // Radii too small to reach the end point grow until they do. AGG grows them too,
      // but draws a straight line instead once they are more than about 3 times too small.
      if (rx > 0 && ry > 0) {
        const double hx = (x0 - mX) / 2, hy = (y0 - mY) / 2;
        const double px = std::cos(angle) * hx + std::sin(angle) * hy;
        const double py = -std::sin(angle) * hx + std::cos(angle) * hy;
        const double lambda = (px * px) / (rx * rx) + (py * py) / (ry * ry);
        // Half the chord is turned into the ellipse's axes and measured against the radii. For
        // radii of 1 and an end point 10 away, lambda is 25 and both radii grow to 5, just enough
        // to span it. A lambda that overflowed leaves the radii alone.
        if (lambda > 1 && std::isfinite(lambda)) {
          rx *= std::sqrt(lambda);
          ry *= std::sqrt(lambda);
        }
      }
      mPath.arc_to(rx, ry, angle, !float_equal(a[3], 0.0), !float_equal(a[4], 0.0), mX, mY);
      break;
    }
    default:
      break;
  }
  // Steps other than curves store 0 here, so a line between two curves stops the mirroring.
  mLastCurve = curve;
}

// An empty text gives true and no numbers. On false, args keeps the numbers before the bad one.
// Whether they form pairs is not checked here.
bool cSVGPathReader::ParsePoints(std::string_view text, std::vector<double>& args) {
  args.clear();
  size_t pos = 0;
  for (;;) {
    svg_skip_separators(text, pos);
    if (pos >= text.size()) return true;
    double value = 0;
    if (svg_scan_number(text, pos, value) != eSVGNumber::ok) return false;
    args.push_back(value);
  }
}
