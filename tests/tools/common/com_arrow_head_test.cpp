// The arrow head rule: the tip on the end's point, the line shortened by 6 s or kept, and
// the head's size, for lines in every direction.
#include "tools/common/com_arrow_head.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Feeds a table of lines to arrow_head and places the four vertices with arrow_head_point, then
// measures only distances between them, so one set of checks fits a line in any direction. A
// second test reads the vertices before placing, and the inputs that give no valid head.
struct rArrowCase {
  const char* name;
  double ex, ey, fx, fy, size;
  bool shortened;
};

const rArrowCase kArrowCases[] = {
    {"long, to the right", 100, 50, 10, 50, 200, true},
    {"long, diagonal", 0, 0, 30, 40, 300, true},
    {"exactly 6 s", 0, 0, 0, 12, 200, true},
    {"short", 0, 0, 0, 11.9, 200, false},
    {"no length", 5, 5, 5, 5, 100, false},
};

TEST(CaptureArrowHead, TipOnTheEndShortenedOrNot) {
  for (const rArrowCase& c : kArrowCases) {
    SCOPED_TRACE(c.name);
    const double s = c.size / 100;
    const rArrowHead head = arrow_head(c.ex, c.ey, c.fx, c.fy, c.size);
    ASSERT_TRUE(head.valid);
    // Size 200 gives s = 2, so a line of 12 is just long enough to lose 6 * 2 = 12, while one of
    // 11.9 keeps its end.
    EXPECT_NEAR(std::hypot(head.end_x - c.ex, head.end_y - c.ey), c.shortened ? 6 * s : 0, 1e-9);
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) arrow_head_point(head, c.ex, c.ey, c.fx, c.fy, i, x[i], y[i]);
    EXPECT_NEAR(x[0], c.ex, 1e-9);  // the tip
    EXPECT_NEAR(y[0], c.ey, 1e-9);
    EXPECT_NEAR(std::hypot(x[1] - x[3], y[1] - y[3]), 6 * s, 1e-9);                 // width
    EXPECT_NEAR(std::hypot((x[1] + x[3]) / 2 - x[0], (y[1] + y[3]) / 2 - y[0]), 8 * s, 1e-9);  // length
    EXPECT_NEAR(std::hypot(x[2] - x[0], y[2] - y[0]), 6 * s, 1e-9);                 // the notch
    if (c.shortened) {  // a shortened line ends at the notch
      EXPECT_NEAR(x[2], head.end_x, 1e-9);
      EXPECT_NEAR(y[2], head.end_y, 1e-9);
    }
  }
}

TEST(CaptureArrowHead, MarkerVerticesInTheEndsFrame) {
  const rArrowHead kept = arrow_head(0, 0, 0, 1, 100);
  const rArrowHead cut = arrow_head(0, 0, 0, 100, 100);
  // Both are the same head measured from the line's end. Cutting moves that end back by 6, so each
  // cut y is the kept one less 6, as in 8 - 6 = 2.
  const double kept_y[4] = {0, 8, 6, 8}, cut_y[4] = {-6, 2, 0, 2}, across[4] = {0, -3, 0, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(kept.vx[i], across[i]);
    EXPECT_DOUBLE_EQ(kept.vy[i], kept_y[i]);
    EXPECT_DOUBLE_EQ(cut.vx[i], across[i]);
    EXPECT_DOUBLE_EQ(cut.vy[i], cut_y[i]);
  }
  // Unlike a line without length, a coordinate or size that is not finite gives no head.
  EXPECT_FALSE(arrow_head(std::numeric_limits<double>::quiet_NaN(), 0, 1, 1, 100).valid);
  EXPECT_FALSE(arrow_head(0, 0, 1, 1, std::numeric_limits<double>::infinity()).valid);
}

}  // namespace
