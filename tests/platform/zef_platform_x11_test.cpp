/*
 * Gives monitors_of pairs of monitor lists, one from RandR and one from Xinerama, and compares the
 * result with an expected text. One helper builds monitors from position and size, the other
 * prints them in list order, so a wrong order, size or position changes the string.
 */
#include "platform/zef_platform_x11.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

rRectI rect(int32_t left, int32_t top, int32_t width, int32_t height) {
  // The far edges are exclusive: rect(1280, 0, 800, 600) gets x2 = 2080, and monitors_text takes
  // 1280 off again to print 800.
  return {.y1 = top, .x1 = left, .x2 = left + width, .y2 = top + height};
}

// A 640 by 480 monitor at x = 640 becomes "640x480+640+0 ", so expected texts need the trailing
// space; an empty list gives an empty text.
std::string monitors_text(const std::vector<rRectI>& monitors) {
  std::string text;
  for (const rRectI& m : monitors)
    text += std::to_string(m.x2 - m.x1) + "x" + std::to_string(m.y2 - m.y1) + "+" + std::to_string(m.x1) + "+" +
            std::to_string(m.y1) + " ";
  return text;
}

}  // namespace

// Which list of monitors the desktop has: RandR's, unless Xinerama tells of more heads (a
// nested or remote server, an older driver), whose order then stands with RandR's primary
// first.
TEST(X11Monitors, XineramaHeadsWhenRandrListsFewer) {
  struct rCase {
    const char* name;
    // The first entry of randr counts as the primary.
    std::vector<rRectI> randr, xinerama;
    const char* expected;
  } const cases[] = {
      {"RandR alone", {rect(0, 0, 1280, 1024)}, {}, "1280x1024+0+0 "},
      {"as many heads as monitors: RandR's, its primary first",
       {rect(1280, 0, 800, 600), rect(0, 0, 1280, 1024)},
       {rect(0, 0, 1280, 1024), rect(1280, 0, 800, 600)},
       "800x600+1280+0 1280x1024+0+0 "},
      {"one RandR monitor, two heads: the heads",
       {rect(0, 0, 640, 480)},
       {rect(0, 0, 640, 480), rect(640, 0, 640, 480)},
       "640x480+0+0 640x480+640+0 "},
      {"RandR's primary is the second head: it leads",
       {rect(640, 0, 640, 480)},
       {rect(0, 0, 640, 480), rect(640, 0, 640, 480), rect(1280, 0, 300, 200)},
       "640x480+640+0 640x480+0+0 300x200+1280+0 "},
      {"RandR's monitor is no head: Xinerama's order", {rect(0, 0, 2000, 480)},
       {rect(0, 0, 640, 480), rect(640, 0, 640, 480)}, "640x480+0+0 640x480+640+0 "},
      {"no RandR: the heads", {}, {rect(0, 0, 800, 600), rect(0, 0, 640, 480)}, "800x600+0+0 640x480+0+0 "},
      {"neither", {}, {}, ""},
  };
  for (const rCase& c : cases) EXPECT_EQ(monitors_text(monitors_of(c.randr, c.xinerama)), c.expected) << c.name;
}
