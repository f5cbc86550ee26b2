// The grid's layout and the scroll bar's geometry for a few widths and sizes.
#include "tools/browser/com_thumb_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(ThumbLayout, ColumnsPaddingsAndRowsByWidth) {
  struct rCase {
    int32_t width, thumb, items;
    int32_t columns, rows, cell_width, cell_height, pad_left, pad_right, box, content_height;
  };
  const rCase cases[] = {
      // usable 260: 3 columns of 86; the box is the thumbnail, the rest split 11 / 11.
      {300, 64, 10, 3, 4, 86, 94, 11, 11, 64, 396},
      // usable 60: one column of 60 holding a box of 50 (smaller than the thumbnail).
      {100, 64, 3, 1, 3, 60, 80, 5, 5, 50, 260},
      // usable 15 (just above the limit): a box of 5 between paddings of 5.
      {55, 64, 2, 1, 2, 15, 35, 5, 5, 5, 90},
      // usable 984 at 160: 5 columns of 196, box 160, paddings 18 / 18.
      {1024, 160, 7, 5, 2, 196, 190, 18, 18, 160, 400},
      // usable 17 at 16: one column, box 7 (cell - 10) since 7 is not below 5.
      {57, 16, 1, 1, 1, 17, 37, 5, 5, 7, 57},
      // Odd remainders: usable 97 at 16: 3 columns of 32, box 16, paddings 8 / 8.
      {137, 16, 4, 3, 2, 32, 46, 8, 8, 16, 112},
      // An odd rest: usable 60 at 33: box 33, paddings 13 and 14.
      {100, 33, 5, 1, 5, 60, 63, 13, 14, 33, 335},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " thumb " << c.thumb);
    const rThumbLayout g = thumb_layout(c.width, c.thumb, c.items);
    ASSERT_FALSE(g.Empty());
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.cell_width, c.cell_width);
    EXPECT_EQ(g.cell_height, c.cell_height);
    EXPECT_EQ(g.pad_left, c.pad_left);
    EXPECT_EQ(g.pad_right, c.pad_right);
    EXPECT_EQ(g.box_width, c.box);
    EXPECT_EQ(g.box_height, c.box);
    EXPECT_EQ(g.pad_top, 10);
    EXPECT_EQ(g.caption_height, 20);
    EXPECT_EQ(g.row_width, c.cell_width * c.columns);
    EXPECT_EQ(g.content_height, c.content_height);
  }
}

TEST(ThumbLayout, NarrowOrEmptyShowsTheEmptyText) {
  for (int32_t width : {0, 40, 54}) EXPECT_TRUE(thumb_layout(width, 64, 10).Empty()) << width;
  EXPECT_FALSE(thumb_layout(55, 64, 10).Empty());
  EXPECT_TRUE(thumb_layout(300, 64, 0).Empty());
}

TEST(ThumbLayout, SizesBeyondTheLimitsAreHeld) {
  EXPECT_EQ(thumb_layout(2000, 200, 1).box_width, 160);
  EXPECT_EQ(thumb_layout(2000, 8, 1).box_width, 16);
}

TEST(ThumbLayout, ScrollBarGeometry) {
  // Content of 1000 in a control of 200: track 150, thumb 30, travel 120.
  const rThumbScrollBar bar = thumb_scroll_bar(300, 200, 1000, 400);
  ASSERT_TRUE(bar.shown);
  EXPECT_DOUBLE_EQ(bar.track, 150);
  EXPECT_DOUBLE_EQ(bar.thumb_length, 30);
  EXPECT_DOUBLE_EQ(bar.travel, 120);
  EXPECT_DOUBLE_EQ(bar.thumb_offset, 60);
  EXPECT_DOUBLE_EQ(bar.center_x, 285);
  EXPECT_DOUBLE_EQ(bar.up_y, 15);
  EXPECT_DOUBLE_EQ(bar.down_y, 185);
  // The thumb keeps 2/3 of the bar's size on long content; an offset beyond the end is held.
  const rThumbScrollBar longer = thumb_scroll_bar(300, 200, 100000, 999999);
  EXPECT_NEAR(longer.thumb_length, 40.0 / 3, 1e-9);
  EXPECT_DOUBLE_EQ(longer.thumb_offset, longer.travel);
  // Content that fits, or a control too short for a track, shows no bar.
  EXPECT_FALSE(thumb_scroll_bar(300, 200, 200, 0).shown);
  EXPECT_FALSE(thumb_scroll_bar(300, 60, 1000, 0).shown);

  struct rPart {
    double x, y;
    uint8_t part;
  };
  for (const rPart& p : {rPart{285, 15, THUMB_BAR_UP}, rPart{285, 185, THUMB_BAR_DOWN}, rPart{285, 25 + 60 + 15, THUMB_BAR_THUMB},
                         rPart{285, 25 + 60 - 2, THUMB_BAR_NONE}, rPart{100, 100, THUMB_BAR_NONE}, rPart{296, 15, THUMB_BAR_NONE}})
    EXPECT_EQ(thumb_scroll_bar_part(bar, p.x, p.y), p.part) << p.x << "," << p.y;
}

}  // namespace
