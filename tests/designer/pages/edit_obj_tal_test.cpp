// The text alignment page offscreen over the recording host: the mapping of the bytes to the
// options both ways, values outside the table, and clicks that tell only of a change.
#include "designer/pages/edit_obj_tal.h"

#include <QGroupBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "framework/render/context/zef_graphics_state.h"
#include "tests/designer/pages/com_style_page_fixture.h"

namespace {

// Opens the page on a text alignment entry whose two bytes the test chooses freely.
struct AlignPage : page_test::StylePage {
  TEditObjTextAlign& OpenAlign(uint8_t horizontal, uint8_t vertical) {
    // The bytes are set directly on the entry, so values that no keyword stands for, such as 9,
    // can be tried too. Byte 0 is the horizontal alignment and byte 1 the vertical one; swapping
    // them would mix up the two groups.
    return OpenKind<TEditObjTextAlign>("~<textalign=[LEFT,TOP]>", DK_TEXT_ALIGN, [=](rDrawEntry& e) {
      e.name = "me";
      e.value.keywords[0] = horizontal;
      e.value.keywords[1] = vertical;
    });
  }
};

// Option 2, bottom or right, is the fallback for a byte that does not belong to the direction
// asked. So ALIGN_LEFT gives 2 vertically but 0 horizontally, ALIGN_TOP the reverse, and 99 gives
// 2 for both. ALIGN_CENTER is shared and gives 1 in each.
TEST(TextAlignOptions, BothWays) {
  const struct {
    uint8_t align;
    int32_t vertical, horizontal;
  } rows[] = {
      {ALIGN_NONE, 2, 2}, {ALIGN_LEFT, 2, 0},   {ALIGN_RIGHT, 2, 2},  {ALIGN_CENTER, 1, 1},
      {ALIGN_TOP, 0, 2},  {ALIGN_BOTTOM, 2, 2}, {ALIGN_JUSTIFY, 2, 2}, {99, 2, 2},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text_align_vertical_option(row.align), row.vertical) << int(row.align);
    EXPECT_EQ(text_align_horizontal_option(row.align), row.horizontal) << int(row.align);
  }
  const uint8_t vertical[3] = {ALIGN_TOP, ALIGN_CENTER, ALIGN_BOTTOM};
  const uint8_t horizontal[3] = {ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT};
  // The way back is not a full inverse: an option gives one byte, though several bytes lead to
  // option 2.
  for (int32_t option = 0; option < 3; ++option) {
    EXPECT_EQ(text_align_vertical_value(option), vertical[option]);
    EXPECT_EQ(text_align_horizontal_value(option), horizontal[option]);
    // Each option's byte ticks that option again.
    EXPECT_EQ(text_align_vertical_option(vertical[option]), option);
    EXPECT_EQ(text_align_horizontal_option(horizontal[option]), option);
  }
}

// The last row has bytes outside the table: the page ticks Bottom and Right for them, but 0 and 9
// must stay in the entry until the user clicks.
TEST_F(AlignPage, ShowsTheBytesAndTheirFallbacks) {
  const struct {
    uint8_t horizontal, vertical;
    const char* checked_vertical;
    const char* checked_horizontal;
  } rows[] = {
      {ALIGN_LEFT, ALIGN_TOP, "Top", "Left"},
      {ALIGN_CENTER, ALIGN_CENTER, "Middle", "Center"},
      {ALIGN_RIGHT, ALIGN_BOTTOM, "Bottom", "Right"},
      {0, 9, "Bottom", "Right"},
  };
  for (const auto& row : rows) {
    auto& page = OpenAlign(row.horizontal, row.vertical);
    EXPECT_EQ(page.VerticalGroup()->title().toStdString(), " Vertical ");
    EXPECT_EQ(page.HorizontalGroup()->title().toStdString(), " Horizontal ");
    for (int32_t option = 0; option < 3; ++option) {
      if (page.Vertical(option)->isChecked())
        EXPECT_EQ(page.Vertical(option)->text().toStdString(), row.checked_vertical);
      if (page.Horizontal(option)->isChecked())
        EXPECT_EQ(page.Horizontal(option)->text().toStdString(), row.checked_horizontal);
    }
    // Showing writes nothing.
    EXPECT_EQ(entry->value.keywords[0], row.horizontal);
    EXPECT_EQ(entry->value.keywords[1], row.vertical);
    EXPECT_EQ(host.Calls(), "");
  }
}

// The clicks run in order on one page, so each row starts from the bytes the row before left. Both
// bytes are compared each time, which shows that a click in one group leaves the other group's
// byte alone.
TEST_F(AlignPage, AClickStoresItsByteAndTellsOfAChangeOnly) {
  // The vertical byte starts at 9, so the first click on Top is a change.
  auto& page = OpenAlign(ALIGN_LEFT, 9);
  const struct {
    const char* name;
    bool vertical;
    int32_t option;
    uint8_t horizontal, vertical_byte;
    const char* calls;
  } clicks[] = {
      {"Top", true, 0, ALIGN_LEFT, ALIGN_TOP, "changed me"},
      {"Top again", true, 0, ALIGN_LEFT, ALIGN_TOP, ""},
      {"Left, ticked already", false, 0, ALIGN_LEFT, ALIGN_TOP, ""},
      {"Center", false, 1, ALIGN_CENTER, ALIGN_TOP, "changed me"},
      {"Right", false, 2, ALIGN_RIGHT, ALIGN_TOP, "changed me"},
      {"Middle", true, 1, ALIGN_RIGHT, ALIGN_CENTER, "changed me"},
      {"Bottom", true, 2, ALIGN_RIGHT, ALIGN_BOTTOM, "changed me"},
  };
  // The button is clicked as a user would do it, so the page's own handler does the storing.
  for (const auto& click : clicks) {
    (click.vertical ? page.Vertical(click.option) : page.Horizontal(click.option))->click();
    EXPECT_EQ(entry->value.keywords[0], click.horizontal) << click.name;
    EXPECT_EQ(entry->value.keywords[1], click.vertical_byte) << click.name;
    EXPECT_EQ(host.Calls(), click.calls) << click.name;
  }
  // After all the edits the tool's depth has to be at 0.
  EXPECT_EQ(tool->depth, 0);
}

// The page compares bytes, not ticks. Left in the test above was ticked and already stored, so its
// click was silent; here Bottom is ticked as well, but the byte differs and is written.
TEST_F(AlignPage, AFallbackOptionClickedWritesTheTablesByte) {
  // "Bottom" shows for 9; the click stores 5, which is a change.
  auto& page = OpenAlign(0, 9);
  page.Vertical(2)->click();
  EXPECT_EQ(entry->value.keywords[1], ALIGN_BOTTOM);
  EXPECT_EQ(host.Calls(), "changed me");
  // The same holds for the horizontal byte: Right is ticked for 0, and the click replaces it with
  // ALIGN_RIGHT.
  page.Horizontal(2)->click();
  EXPECT_EQ(entry->value.keywords[0], ALIGN_RIGHT);
  EXPECT_EQ(host.Calls(), "changed me");
}

}  // namespace
