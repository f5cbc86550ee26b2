/*
 * Checks the number scanner, the length and number parsers, the path data reader and the point
 * list parser against tables of text and expected results. Path cases go through execute, which
 * runs a cSVGPathReader over a fresh agg::path_storage and copies the vertices out, and then
 * through expect_vertices, which compares them with the table. Arcs are judged by points on the
 * curve instead of a full vertex list. The failure cases also fix what is left behind: how far the
 * position moved, which outputs stayed untouched and how many vertices were kept.
 */
#include "framework/vector/zef_svg_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/zef_test_svg.h"

namespace {

using zef_test::Vertex;

// One-letter names let an expected vertex list read like the path text it came from. A close is
// stored as the end-of-polygon command combined with the close flag, so Z has to hold both bits
// for a plain comparison of commands to match.
constexpr unsigned M = agg::path_cmd_move_to;
constexpr unsigned L = agg::path_cmd_line_to;
constexpr unsigned C3 = agg::path_cmd_curve3;
constexpr unsigned C4 = agg::path_cmd_curve4;
constexpr unsigned Z = unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close);

// ---- numbers ----

TEST(SvgNumbers, ScanReadsNumbersAsSvgWritesThem) {
  struct Case {
    const char* text;
    eSVGNumber result;
    double value;
    size_t end;  // position after the number
  } cases[] = {
      {".5", eSVGNumber::ok, 0.5, 2},         {"1e2", eSVGNumber::ok, 100, 3},
      {"-.5e-3", eSVGNumber::ok, -0.0005, 6}, {"1.5.5", eSVGNumber::ok, 1.5, 3},
      {"+3", eSVGNumber::ok, 3, 2},           {"1.", eSVGNumber::ok, 1, 2},
      {"1E+3x", eSVGNumber::ok, 1000, 4},     {"2em", eSVGNumber::ok, 2, 1},
      {"1e", eSVGNumber::ok, 1, 1},           {"1e+", eSVGNumber::ok, 1, 1},
      {"12abc", eSVGNumber::ok, 12, 2},       {"-0", eSVGNumber::ok, 0, 2},
      {"1e-400", eSVGNumber::ok, 0, 6},       {"0.0000e-999", eSVGNumber::ok, 0, 11},
      {"1e400", eSVGNumber::range, -7, 5},    {"-12345678901234567890e300", eSVGNumber::range, -7, 25},
      {".", eSVGNumber::none, -7, 0},         {"-", eSVGNumber::none, -7, 0},
      {"+.", eSVGNumber::none, -7, 0},        {"e5", eSVGNumber::none, -7, 0},
      {"", eSVGNumber::none, -7, 0},          {" 1", eSVGNumber::none, -7, 0},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    // No good row expects -7, so a row that ends in range or none with -7 shows that the scanner
    // left the output alone. The two differ in position: "1e400" is stepped over to 5 although it
    // overflows, while "-" leaves the position at 0. A number too small to represent, such as
    // "1e-400", is not an error and reads as 0.
    double value = -7;
    EXPECT_EQ(svg_scan_number(c.text, pos, value), c.result) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
  // "1.5.5" is two numbers.
  size_t pos = 3;
  // The first scan of this text stops at index 3, in front of the second point, so scanning on
  // from there reads ".5".
  double value = 0;
  EXPECT_EQ(svg_scan_number("1.5.5", pos, value), eSVGNumber::ok);
  EXPECT_EQ(value, 0.5);
}

// Absolute units convert at 96 to the inch, so 72pt, 25.4mm and 2.54cm all give 96 and 1pc gives
// 16. A per-cent value keeps its number, 50 and not 0.5, and raises the flag, which leaves the
// scaling to the caller. Spaces may surround the whole length but not stand between number and
// unit.
TEST(SvgNumbers, LengthsWithUnitsAndPerCent) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    bool per_cent;
  } cases[] = {
      {"10", true, 10, false},      {"10px", true, 10, false}, {" 2.5 ", true, 2.5, false},
      {"10PX", true, 10, false},    {"1in", true, 96, false},  {"72pt", true, 96, false},
      {"1pc", true, 16, false},     {"25.4mm", true, 96, false}, {"2.54cm", true, 96, false},
      {"50%", true, 50, true},      {"-.5e1%", true, -5, true},
      {"10em", false, 0, false},    {"10 px", false, 0, false}, {"abc", false, 0, false},
      {"", false, 0, false},        {"1,5", false, 0, false},   {"1e999px", false, 0, false},
  };
  for (const Case& c : cases) {
    double value = 0;
    bool per_cent = false;
    EXPECT_EQ(svg_parse_length(c.text, value, per_cent), c.ok) << c.text;
    // What a refused length leaves in the outputs is not fixed here, so nothing may be built on
    // it.
    if (!c.ok) continue;
    EXPECT_NEAR(value, c.value, 1e-12) << c.text;
    EXPECT_EQ(per_cent, c.per_cent) << c.text;
  }
  double value = 0;
  // The plain number parser accepts spaces around the number but refuses a unit or a per-cent sign
  // after it.
  EXPECT_TRUE(svg_parse_number(" 0.25 ", value));
  EXPECT_EQ(value, 0.25);
  EXPECT_FALSE(svg_parse_number("0.25px", value));
  EXPECT_FALSE(svg_parse_number("50%", value));
}

// ---- path data ----

struct PathCase {
  const char* name;
  const char* data;
  std::vector<Vertex> vertices;
};

// The vertices are copied out before the local storage is destroyed. A path error leaves this
// function as an exception, so the tests of bad data call the reader themselves.
std::vector<Vertex> execute(const std::string& data) {
  agg::path_storage path;
  cSVGPathReader reader(path);
  reader.ParsePathData(data);
  return zef_test::path_vertices(path);
}

void expect_vertices(const std::vector<Vertex>& got, const std::vector<Vertex>& expected, const std::string& name) {
  // A failed ASSERT returns from this helper only: the loop below never indexes past the shorter
  // list, and the caller goes on with its next case.
  ASSERT_EQ(got.size(), expected.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].command, expected[i].command) << name << ", vertex " << i;
    // An end-of-polygon entry carries no position, so the 0, 0 written beside Z in the tables is
    // filler and is not compared.
    if (agg::is_vertex(expected[i].command)) {
      EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << name << ", vertex " << i;
      EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << name << ", vertex " << i;
    }
  }
}

TEST(SvgPathData, EveryCommandAbsoluteAndRelative) {
  // Curves are stored as control points, not flattened: a cubic gives three C4 vertices, a
  // quadratic two C3. A smooth command mirrors the last control point in the current point: from
  // (10,10) and (10,0) it gets 2*10-10 and 2*0-10, so (10,-10). That holds only after a curve of
  // the same degree; otherwise the current point itself is used. After a close the current point
  // is the sub-path's start, and a drawing command first stores a new move there.
  const PathCase cases[] = {
      {"move then implicit lines", "M10 20 30 40", {{M, 10, 20}, {L, 30, 40}}},
      {"relative move then implicit relative lines", "m10 20 30 40", {{M, 10, 20}, {L, 40, 60}}},
      {"lines", "M0,0 L10,0 l5,5", {{M, 0, 0}, {L, 10, 0}, {L, 15, 5}}},
      {"horizontal and vertical", "M1 2 H10 V20 h5 v-5", {{M, 1, 2}, {L, 10, 2}, {L, 10, 20}, {L, 15, 20}, {L, 15, 15}}},
      {"cubic", "M0 0 C1 2 3 4 5 6", {{M, 0, 0}, {C4, 1, 2}, {C4, 3, 4}, {C4, 5, 6}}},
      {"relative cubic", "M1 1 c1 2 3 4 5 6", {{M, 1, 1}, {C4, 2, 3}, {C4, 4, 5}, {C4, 6, 7}}},
      {"smooth cubic mirrors the control point",
       "M0 0 C0 10 10 10 10 0 S20 -10 20 0",
       {{M, 0, 0}, {C4, 0, 10}, {C4, 10, 10}, {C4, 10, 0}, {C4, 10, -10}, {C4, 20, -10}, {C4, 20, 0}}},
      {"relative smooth cubic",
       "M0 0 c0 10 10 10 10 0 s10 -10 10 0",
       {{M, 0, 0}, {C4, 0, 10}, {C4, 10, 10}, {C4, 10, 0}, {C4, 10, -10}, {C4, 20, -10}, {C4, 20, 0}}},
      {"smooth cubic after a line starts at the current point",
       "M0 0 L10 0 S20 -10 20 0",
       {{M, 0, 0}, {L, 10, 0}, {C4, 10, 0}, {C4, 20, -10}, {C4, 20, 0}}},
      {"smooth cubic after a quadratic does not mirror",
       "M0 0 Q5 10 10 0 S20 -10 20 0",
       {{M, 0, 0}, {C3, 5, 10}, {C3, 10, 0}, {C4, 10, 0}, {C4, 20, -10}, {C4, 20, 0}}},
      {"quadratic", "M0 0 Q5 10 10 0", {{M, 0, 0}, {C3, 5, 10}, {C3, 10, 0}}},
      {"relative quadratic", "M2 2 q5 10 10 0", {{M, 2, 2}, {C3, 7, 12}, {C3, 12, 2}}},
      {"smooth quadratic mirrors", "M0 0 Q5 10 10 0 T20 0",
       {{M, 0, 0}, {C3, 5, 10}, {C3, 10, 0}, {C3, 15, -10}, {C3, 20, 0}}},
      {"relative smooth quadratic chain", "M0 0 q5 10 10 0 t10 0 t10 0",
       {{M, 0, 0}, {C3, 5, 10}, {C3, 10, 0}, {C3, 15, -10}, {C3, 20, 0}, {C3, 25, 10}, {C3, 30, 0}}},
      {"smooth quadratic after a cubic does not mirror", "M0 0 C0 10 10 10 10 0 T20 0",
       {{M, 0, 0}, {C4, 0, 10}, {C4, 10, 10}, {C4, 10, 0}, {C3, 10, 0}, {C3, 20, 0}}},
      {"close then a relative move starts from the sub-path's start",
       "M10 10 l10 0 l0 10 z m5 5 l1 0",
       {{M, 10, 10}, {L, 20, 10}, {L, 20, 20}, {Z, 0, 0}, {M, 15, 15}, {L, 16, 15}}},
      {"a line after a close starts a new sub-path at the start",
       "M10 10 L20 10 L20 20 Z L30 30",
       {{M, 10, 10}, {L, 20, 10}, {L, 20, 20}, {Z, 0, 0}, {M, 10, 10}, {L, 30, 30}}},
      {"relative line after a close", "M10 10 L20 10 Z l5 5", {{M, 10, 10}, {L, 20, 10}, {Z, 0, 0}, {M, 10, 10}, {L, 15, 15}}},
      {"numbers after a close are ignored", "M0 0 L1 1 Z 5 6", {{M, 0, 0}, {L, 1, 1}, {Z, 0, 0}}},
      {"numbers as SVG writes them", "M.5.5l.5-.5L1e1,-.5e1", {{M, 0.5, 0.5}, {L, 1, 0}, {L, 10, -5}}},
      {"exponent without a fraction", "M0,0 L1e2,0", {{M, 0, 0}, {L, 100, 0}}},
      {"text before the first command and stray separators", " ,x M1 2 ,, L 3\t4\n", {{M, 1, 2}, {L, 3, 4}}},
      {"arc with a zero radius is a line", "M0 0 A0 5 0 0 1 10 0", {{M, 0, 0}, {L, 10, 0}}},
      {"arc to the current point adds nothing", "M3 4 A5 5 0 0 1 3 4", {{M, 3, 4}}},
  };
  for (const PathCase& c : cases) expect_vertices(execute(c.data), c.vertices, c.name);
}

// The arc's curve ends: the sweep decides the side, a relative arc ends relative to the
// current point, the flags may be written without separators, and the rotation turns the
// ellipse.
TEST(SvgPathData, Arcs) {
  // The y axis points down, so "above" means negative y: the half circle from (0,0) to (20,0) has
  // its centre at (10,0) and its top at (10,-10). In "0020,0" the two zeros are one-digit flags
  // and 20 is the end's x. In the last row a chord of 40 along y needs a y radius of 20, so both
  // radii double and x reaches 40.
  struct Case {
    const char* name;
    const char* data;
    double end_x, end_y;
    double through_x, through_y;  // a point the outline passes
    double max_abs_x;             // bound of |x| over the curve ends
  } cases[] = {
      {"sweep 1 goes above", "M0 0 A10 10 0 0 1 20 0", 20, 0, 10, -10, 20},
      {"sweep 0 goes below", "M0 0 A10 10 0 0 0 20 0", 20, 0, 10, 10, 20},
      {"relative arc", "M5 5 a10 10 0 0 0 20 0", 25, 5, 15, 15, 25},
      {"flags without separators", "M0 0a10,10 0 0020,0", 20, 0, 10, 10, 20},
      {"flags without separators, sweep 1", "M0 0a10 10 0 0120 0", 20, 0, 10, -10, 20},
      {"radii too small grow to reach the end", "M0 0 A1 1 0 0 1 20 0", 20, 0, 10, -10, 20},
      {"rotation 90 turns the ellipse upright", "M0 0 A20 10 90 0 1 0 40", 0, 40, 10, 20, 10},
      {"the same arc unturned needs larger radii", "M0 0 A20 10 0 0 1 0 40", 0, 40, 40, 20, 40},
  };
  for (const Case& c : cases) {
    const std::vector<Vertex> v = execute(c.data);
    // The smallest arc is the starting move plus one cubic of three vertices.
    ASSERT_GE(v.size(), 4u) << c.name;
    EXPECT_EQ(v.back().command, C4) << c.name;
    EXPECT_NEAR(v.back().x, c.end_x, 1e-9) << c.name;
    EXPECT_NEAR(v.back().y, c.end_y, 1e-9) << c.name;
    bool passes = false;
    double max_abs_x = 0;
    for (size_t i = 1; i < v.size(); ++i) {
      // Every third curve vertex ends a segment and lies on the ellipse.
      if (i % 3 == 0) {
        passes = passes || (std::fabs(v[i].x - c.through_x) < 1e-9 && std::fabs(v[i].y - c.through_y) < 1e-9);
        max_abs_x = std::fmax(max_abs_x, std::fabs(v[i].x));
      }
    }
    // Only segment ends are looked at, so the point halfway must be where two segments meet.
    // Splitting the arc elsewhere would fail here even if the outline were right.
    EXPECT_TRUE(passes) << c.name;
    EXPECT_NEAR(max_abs_x, c.max_abs_x, 1e-9) << c.name;
  }
}

TEST(SvgPathData, BadArgumentCountsNameTheCommand) {
  // A command's arguments are counted before any of its vertices are stored: "M0 0 1" keeps
  // nothing, not even the move its first pair would make, while commands completed earlier stay.
  // The tag repeats the letter in the case it was written in.
  struct Case {
    const char* data;
    const char* tag;
    size_t kept;  // vertices of the commands before
  } cases[] = {
      {"M", "{mArgs.Count=0,cmd=M}", 0},
      {"M0 0 H", "{mArgs.Count=0,cmd=H}", 1},
      {"M0 0 v L1 1", "{mArgs.Count=0,cmd=v}", 1},
      {"M0 0 1", "{mArgs.Count mod 2 <> 0,cmd=M}", 0},
      {"M0,0 L1 2 3", "{mArgs.Count mod 2 <> 0,cmd=L}", 1},
      {"M0 0 t1", "{mArgs.Count mod 2 <> 0,cmd=t}", 1},
      {"M0 0 C1 2 3 4 5", "{mArgs.Count mod 6 <> 0,cmd=C}", 1},
      {"M0 0 L1 1 s1 2 3", "{mArgs.Count mod 4 <> 0,cmd=s}", 2},
      {"M0 0 Q1", "{mArgs.Count mod 4 <> 0,cmd=Q}", 1},
      {"M0 0 a1 2 3 0 0 5", "{mArgs.Count mod 7 <> 0,cmd=a}", 1},
      {"M0 0 L1e999 0", "{number out of range,cmd=L}", 1},
  };
  for (const Case& c : cases) {
    agg::path_storage path;
    cSVGPathReader reader(path);
    // The storage lives outside the lambda, so what the reader had added before it raised can
    // still be counted.
    const zef_test::Raised raised = zef_test::raised_by([&] { reader.ParsePathData(c.data); });
    EXPECT_EQ(raised.code, errSVGPath) << c.data;
    EXPECT_EQ(raised.tag, c.tag) << c.data;
    EXPECT_EQ(zef_test::path_vertices(path).size(), c.kept) << c.data;
  }
}

TEST(SvgPathData, PointLists) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<double> numbers;
  } cases[] = {
      {"0,0 10,10 20,5", true, {0, 0, 10, 10, 20, 5}},
      {" 1 2,3-4 .5.5 ", true, {1, 2, 3, -4, 0.5, 0.5}},
      {"1e1,2", true, {10, 2}},
      {"", true, {}},
      {"1 2 x", false, {1, 2}},
      {"1 2 1e999 4", false, {1, 2}},
  };
  for (const Case& c : cases) {
    // The 99 put in beforehand must be gone in every row, the empty text included: the parser
    // replaces the list instead of adding to it. On a failure the numbers read up to the bad one
    // remain, as 1 and 2 do before "1e999".
    std::vector<double> numbers{99};
    EXPECT_EQ(cSVGPathReader::ParsePoints(c.text, numbers), c.ok) << c.text;
    EXPECT_EQ(numbers, c.numbers) << c.text;
  }
}

}  // namespace
