// SVG numbers, lengths, path data and point lists. The path reader turns the text of a
// "d" attribute into vertices of an AGG path storage; the SVG image reader uses it, and so
// can any other code that draws SVG path data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/vector/zef_svg.h"

// ---- numbers ----

// Space, tab, carriage return and line feed.
constexpr bool svg_is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Skips white space and commas.
void svg_skip_separators(std::string_view text, size_t& pos);

enum class eSVGNumber {
  none,   // no number starts at the position; pos is unchanged
  ok,     // value read, pos after it
  range,  // a number too large for a double; pos after it, value unchanged
};

// Reads one number as SVG writes them at pos: an optional sign, digits with an optional
// fraction or a fraction alone (".5"), and an exponent only when digits follow its "e"
// ("1e2" is 100, "2em" is 2 before "em"). A second "." starts the next number, so "1.5.5"
// is 1.5 and 0.5. A number too small for a double reads as 0.
eSVGNumber svg_scan_number(std::string_view text, size_t& pos, double& value);

// A whole attribute value that is one number, white space around it allowed.
bool svg_parse_number(std::string_view text, double& value);
// A whole attribute value that is one length: a number with an optional unit (px, pt, pc,
// mm, cm, in, at 96 pixels to the inch; letters in any case) or "%". per_cent tells
// whether it was written with "%"; the value is then the number as written.
bool svg_parse_length(std::string_view text, double& value, bool& per_cent);

// ---- path data ----

class cSVGPathReader {
public:
  // Adds to the path the caller started (start_new_path).
  explicit cSVGPathReader(agg::path_storage& path) : mPath(path) {}

  // Executes the path data. Commands M L H V C S Q T A Z in either case, upper case
  // absolute and lower case relative to the current point; the numbers after a letter
  // are steps of that command. Raises errSVGPath with a tag that names the command when
  // its numbers do not make whole steps, or for a number out of range; the commands before
  // it keep their vertices.
  void ParsePathData(std::string_view text);
  // Executes the command letter on the numbers in Args() and clears them.
  void PathCommand(char command);
  std::vector<double>& Args() { return mArgs; }

  // The numbers of a points list into args (cleared first); false when the text holds
  // anything but numbers, white space and commas, or a number out of range.
  static bool ParsePoints(std::string_view text, std::vector<double>& args);

private:
  // Before a drawing command: a sub-path that was closed, or none at all, starts anew at
  // the current point.
  void EnsureSubPath();
  void Step(char command, const double* a, bool relative);

  agg::path_storage& mPath;
  std::vector<double> mArgs;
  bool mHasPoint = false;  // a move has been made
  bool mClosed = false;    // the last command closed the sub-path
  double mX = 0, mY = 0;            // current point
  double mStartX = 0, mStartY = 0;  // start of the sub-path
  char mLastCurve = 0;              // 'C' or 'Q' after a cubic or quadratic step, else 0
  double mCtrlX = 0, mCtrlY = 0;    // the last control point of that step
};
