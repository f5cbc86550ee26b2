// The browser's rules without a display: reloading from folders, keys, clicks, the scroll
// bar, the wheel and when a drag starts.
#include "tools/browser/com_thumb_browser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/zef_test.h"
#include "tests/tools/browser/com_test_thumbs.h"

namespace {

// Ten items in a 300 x 200 control: 3 columns, 4 rows of 94, content 396 (scroll 0..196).
class ThumbBrowser : public testing::Test {
protected:
  void SetUp() override { com_test::fill_browser(browser, 10, 300, 200); }
  // Items count from 1, so 0 can stand for no current item.
  int32_t current() const { return browser.Current() ? browser.Current()->index : 0; }
  std::string marks() const {
    std::string s;
    // One character for each item in list order, so a whole marking compares as one string:
    // "x........." means that item 1 alone is marked.
    for (int32_t i = 1; i <= browser.Items().Count(); ++i) s += browser.Items().Item(i)->selected ? 'x' : '.';
    return s;
  }
  void set_current(int32_t index) { browser.SetCurrent(browser.Items().Item(index)); }
  // The centre of the item's cell in control coordinates.
  void centre(int32_t index, int32_t& x, int32_t& y) const {
    // Cells are 86 wide and start 10 from the left. Item 5 lies in column 2 of row 2, so x = 10 +
    // 86 + 43 = 139 and, at scroll 0, y = 104 + 47 = 151. The point is not held inside the
    // control: item 8 at scroll 0 gives y = 245, below the visible 200.
    const rThumbLayout& g = browser.Layout();
    x = 10 + (g.ColumnOf(index) - 1) * g.cell_width + g.cell_width / 2;
    y = g.RowTop(g.RowOf(index)) - browser.Scroll() + g.cell_height / 2;
  }
  // The press is not released here, so a test that needs the end of a press calls Release itself.
  // The time matters to the drag test alone; the others leave it at 0.
  bool click(int32_t index, bool ctrl = false, bool shift = false, int64_t at = 0) {
    int32_t x = 0, y = 0;
    centre(index, x, y);
    return browser.Press(x, y, ctrl, shift, at);
  }

  cThumbBrowser browser;
};

TEST_F(ThumbBrowser, Keys) {
  struct rCase {
    int32_t start;
    int32_t code;
    int32_t expected;
  };
  // Left and right run on across row ends (3 to 4, 4 to 3). A page is two rows here, as 200 / 94
  // gives 2, so 'c' takes 2 to 8 and 'd' takes 10 to 4. Down from 8 would reach 11, which does not
  // exist, and lands on the last item, while up from the first row stays put. Capital letters act
  // as small ones, and an unknown key does nothing.
  const rCase cases[] = {
      {1, 'e', 2},  {3, 'e', 4},   {10, 'e', 10}, {1, 'q', 1},  {4, 'q', 3},  {7, 'a', 1},
      {2, 'z', 10}, {2, 's', 5},   {8, 's', 10},  {2, 'w', 2},  {5, 'w', 2},  {2, 'c', 8},
      {10, 'd', 4}, {1, 'd', 1},   {3, 'c', 9},   {2, 'E', 3},  {5, 'Q', 4},  {9, 'Z', 10},
      {6, 'A', 1},  {1, 'S', 4},   {1, 'x', 1},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << " key " << char(c.code));
    set_current(c.start);
    // For the moving keys the result tells whether the current item changed, so a key that is
    // stopped at an end must return false.
    EXPECT_EQ(browser.KeyDown(c.code), c.expected != c.start);
    EXPECT_EQ(current(), c.expected);
  }
}

TEST_F(ThumbBrowser, RightOnTheLastItemOfAFullRowKeepsIt) {
  // Nine items fill three rows exactly, so a step right from 9 would point at a fourth row that
  // does not exist. With ten items the last one stands in a row with free cells.
  com_test::fill_browser(browser, 9, 300, 200);
  set_current(9);
  EXPECT_FALSE(browser.KeyDown('e'));
  EXPECT_EQ(current(), 9);
}

TEST_F(ThumbBrowser, KeysScrollTheRowIntoView) {
  set_current(1);
  browser.KeyDown('z');
  EXPECT_EQ(browser.Scroll(), 196);  // row 4's bottom 386 + 10 below 200
  browser.KeyDown('w');
  // The margin of 10 counts only once a row has to be scrolled in. Row 3 starts at 198, past the
  // offset 196, so nothing moves, although 198 - 10 = 188 would be a smaller offset.
  EXPECT_EQ(browser.Scroll(), 196);  // row 3 (top 198 + 94 + 10) is visible already
  browser.KeyDown('w');
  EXPECT_EQ(browser.Scroll(), 94);  // row 2's top 104 - 10
  browser.KeyDown('a');
  EXPECT_EQ(browser.Scroll(), 0);
}

TEST_F(ThumbBrowser, SpaceAndTheMarkKeys) {
  struct rCase {
    const char* name;
    bool multi;
    std::vector<int32_t> keys;
    int32_t current;
    const char* marks;
  };
  // Minus is sent after plus so that there are marks to clear, and star after two spaces so that
  // it has both marked and unmarked items to turn over. Without multiple selection space neither
  // marks nor moves.
  const rCase cases[] = {
      {"space marks and moves", true, {32}, 2, "x........."},
      {"space twice", true, {32, 32}, 3, "xx........"},
      {"space on the last item", true, {'z', 32}, 10, ".........x"},
      {"space without multiple selection", false, {32}, 1, ".........."},
      {"plus marks all", true, {43}, 1, "xxxxxxxxxx"},
      {"minus clears", true, {43, 45}, 1, ".........."},
      {"star inverts", true, {32, 32, 42}, 3, "..xxxxxxxx"},
      {"star without multiple selection", false, {42}, 1, ".........."},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Marks and the current item would carry over from the case before, so each case starts from a
    // fresh list.
    com_test::fill_browser(browser, 10, 300, 200);
    browser.SetMultiSelect(c.multi);
    for (int32_t key : c.keys) browser.KeyDown(key);
    EXPECT_EQ(current(), c.current);
    EXPECT_EQ(marks(), c.marks);
  }
}

TEST_F(ThumbBrowser, Clicks) {
  struct rStep {
    int32_t index;
    bool ctrl, shift;
  };
  struct rCase {
    const char* name;
    bool multi;
    int32_t start;
    const char* marks_before;
    std::vector<rStep> clicks;
    int32_t current;
    const char* marks;
  };
  // Shift spans from the current item to the clicked one and clears what lies outside: from 2 to 6
  // marks 2..6 and drops the mark on 9. A plain click leaves marks alone. Ctrl does not mark the
  // item that was current before, and together with shift it wins over the range.
  const rCase cases[] = {
      {"plain click", true, 1, "..x.......", {{5, false, false}}, 5, "..x......."},
      {"ctrl on the current item toggles, current stays", true, 4, "..........", {{4, true, false}}, 4, "...x......"},
      {"ctrl twice", true, 4, "..........", {{4, true, false}, {4, true, false}}, 4, ".........."},
      {"ctrl on another item toggles it and it becomes current", true, 1, "..........", {{3, true, false}}, 3,
       "..x......."},
      {"shift marks exactly the range", true, 2, "........x.", {{6, false, true}}, 6, ".xxxxx...."},
      {"shift backwards", true, 7, "x.........", {{3, false, true}}, 3, "..xxxxx..."},
      {"ctrl and shift: the toggle only", true, 2, "..........", {{6, true, true}}, 6, ".....x...."},
      {"no multiple selection", false, 2, "..........", {{6, true, false}, {8, false, true}}, 8, ".........."},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    com_test::fill_browser(browser, 10, 300, 200);
    browser.SetMultiSelect(c.multi);
    // The string counts from 0 and the items from 1, hence i + 1; its closing zero ends the loop.
    for (int32_t i = 0; c.marks_before[i]; ++i) browser.Items().Item(i + 1)->selected = c.marks_before[i] == 'x';
    // The start has to be set before the clicks, since a shift range begins at the current item.
    set_current(c.start);
    for (const rStep& s : c.clicks) click(s.index, s.ctrl, s.shift);
    EXPECT_EQ(current(), c.current);
    EXPECT_EQ(marks(), c.marks);
  }
}

TEST_F(ThumbBrowser, HitTest) {
  struct rCase {
    int32_t scroll, x, y, expected;
  };
  // Columns come from (x - 10) / 86 and rows from (y + scroll - 10) / 94. At (190, 110) that is
  // column 3 of row 2, item 6. At x = 270 the division gives a fourth column, which is held to the
  // third. With scroll 196 and y = 180 the row is the fourth, where item 10 stands alone, so x =
  // 110 finds nothing.
  const rCase cases[] = {
      {0, 15, 15, 1},    {0, 101, 15, 2},  {0, 190, 110, 6}, {0, 270, 15, 3},  // past the last column: the last
      {94, 15, 15, 4},   {196, 15, 180, 10}, {196, 110, 180, 0},                // no item 11
  };
  for (const rCase& c : cases) {
    browser.SetScroll(c.scroll);
    rThumbItem* hit = browser.HitTest(c.x, c.y);
    EXPECT_EQ(hit ? hit->index : 0, c.expected) << c.scroll << " " << c.x << "," << c.y;
  }
}

TEST_F(ThumbBrowser, ClickScrollsTheRowIntoView) {
  // Row 3 (items 7..9) shows its top at 198: a click there scrolls it fully in.
  EXPECT_TRUE(browser.Press(15, 199, false, false, 0));
  EXPECT_EQ(current(), 7);
  // Row 3 ends at 198 + 94 = 292; with the margin of 10 and the height of 200 the offset becomes
  // 292 + 10 - 200 = 102.
  EXPECT_EQ(browser.Scroll(), 102);
}

TEST_F(ThumbBrowser, ThumbMapsToTheOffset) {
  // A copy taken at scroll 0, so the positions below stay those of the moment of the press while
  // the browser scrolls.
  const rThumbScrollBar bar = browser.ScrollBar();
  ASSERT_TRUE(bar.shown);
  // Five below the thumb's top is inside the thumb but not on its edge, so the drag has to keep
  // the distance between the cursor and the thumb's top.
  const int32_t x = int32_t(bar.center_x), y = int32_t(bar.ThumbTop() + 5);
  EXPECT_TRUE(browser.Press(x, y, false, false, 0));
  EXPECT_EQ(browser.PressedPart(), THUMB_BAR_THUMB);
  EXPECT_EQ(current(), 1);  // the press on the bar touches no item
  struct rCase {
    double travelled;
    int32_t scroll;
  };
  // The offset follows the distance from the press, not from the move before: 0.25 after 0.5 gives
  // 196 * 0.25 = 49. Travel past either end is held to 0 or 196.
  for (const rCase& c : {rCase{0.5, 98}, rCase{0.25, 49}, rCase{1.0, 196}, rCase{3.0, 196}, rCase{-1.0, 0}}) {
    browser.MoveThumb(y + int32_t(std::lround(c.travelled * bar.travel)));
    // The cursor moves in whole pixels, each worth a piece of the offset, so an exact match cannot
    // be asked for.
    EXPECT_NEAR(browser.Scroll(), c.scroll, 2) << c.travelled;
  }
  EXPECT_TRUE(browser.Release());
  // Once released, cursor moves no longer drag the thumb.
  EXPECT_FALSE(browser.MoveThumb(y + 50));
}

TEST_F(ThumbBrowser, HeldArrowScrollsTwentyPerTick) {
  const rThumbScrollBar bar = browser.ScrollBar();
  EXPECT_TRUE(browser.Press(int32_t(bar.center_x), int32_t(bar.down_y), false, false, 0));
  // The press itself scrolls the first step, before any tick.
  EXPECT_EQ(browser.Scroll(), 20);
  for (int32_t expected : {40, 60, 80}) {
    // The cursor is off the arrow and the control is not active, yet the held arrow goes on: what
    // was pressed decides, not what is hovered.
    EXPECT_TRUE(browser.HoverTick(0, 0, false));
    EXPECT_EQ(browser.Scroll(), expected);
  }
  browser.Release();
  EXPECT_FALSE(browser.HoverTick(0, 0, false));
  EXPECT_EQ(browser.Scroll(), 80);
  // The up arrow, held until the top.
  browser.Press(int32_t(bar.center_x), int32_t(bar.up_y), false, false, 0);
  // The press takes 80 to 60 and three ticks reach 0; the other seven check that the offset does
  // not go below it.
  for (int32_t i = 0; i < 10; ++i) browser.HoverTick(0, 0, true);
  EXPECT_EQ(browser.Scroll(), 0);
  browser.Release();
}

TEST_F(ThumbBrowser, HoverFollowsTheCursorOnlyWhileActive) {
  const rThumbScrollBar bar = browser.ScrollBar();
  EXPECT_FALSE(browser.HoverTick(int32_t(bar.center_x), int32_t(bar.up_y), false));
  EXPECT_EQ(browser.HoveredPart(), THUMB_BAR_NONE);
  EXPECT_TRUE(browser.HoverTick(int32_t(bar.center_x), int32_t(bar.up_y), true));
  EXPECT_EQ(browser.HoveredPart(), THUMB_BAR_UP);
  // The same part as in the tick before is no change, so the result is false.
  EXPECT_FALSE(browser.HoverTick(int32_t(bar.center_x), int32_t(bar.up_y), true));
  EXPECT_TRUE(browser.HoverTick(int32_t(bar.center_x), int32_t(bar.ThumbTop() + 2), true));
  EXPECT_EQ(browser.HoveredPart(), THUMB_BAR_THUMB);
  EXPECT_TRUE(browser.HoverTick(10, 10, true));
  EXPECT_EQ(browser.HoveredPart(), THUMB_BAR_NONE);
}

TEST_F(ThumbBrowser, Wheel) {
  struct rCase {
    int32_t delta, scroll;
    bool changed;
  };
  // The steps build on each other. A delta of 120 moves the offset by 120 the other way, held to
  // 0..196: 120 + 120 stops at 196, a further step changes nothing and returns false, and 76 - 240
  // stops at 0.
  const rCase steps[] = {{-120, 120, true}, {-120, 196, true}, {-120, 196, false}, {120, 76, true}, {240, 0, true}};
  for (const rCase& s : steps) {
    EXPECT_EQ(browser.Wheel(s.delta), s.changed);
    EXPECT_EQ(browser.Scroll(), s.scroll);
  }
}

TEST_F(ThumbBrowser, DragStartsOnceAfterTheDelayAndARepaint) {
  click(5, false, false, 1000);
  EXPECT_TRUE(browser.ItemPressed());
  EXPECT_FALSE(browser.DragDue(1050));
  // Time alone is not enough, and this refusal does not use up the press, since the call at 1101
  // still succeeds.
  EXPECT_FALSE(browser.DragDue(1200));  // not drawn since it became current
  // Set by hand in place of a scene; the click made item 5 current and so cleared the flag.
  browser.Current()->drawn = true;
  EXPECT_FALSE(browser.DragDue(1100));  // exactly 100 ms is not more
  EXPECT_TRUE(browser.DragDue(1101));
  EXPECT_FALSE(browser.DragDue(1300));  // once per press
  // A release ends the press; a press on no item starts none.
  click(6, false, false, 2000);
  browser.Release();
  // Drawn and long past the delay, so the release is the one thing left that can hold the drag
  // back.
  browser.Current()->drawn = true;
  EXPECT_FALSE(browser.DragDue(3000));
  browser.SetScroll(196);
  // At scroll 196 this is 386 down the content, where row 4 ends, and in column 2, which has no
  // item in that row.
  browser.Press(110, 190, false, false, 4000);
  EXPECT_FALSE(browser.ItemPressed());
}

TEST_F(ThumbBrowser, ResizeKeepsTheOffsetInRange) {
  browser.SetScroll(196);
  browser.SetSize(300, 300);  // content 396: at most 96
  EXPECT_EQ(browser.Scroll(), 96);
  // The control is now taller than the content of 396, so there is nothing to scroll.
  browser.SetSize(300, 500);
  EXPECT_EQ(browser.Scroll(), 0);
  // Narrower than one cell of 86. The layout is then empty, and hit tests and keys have to cope
  // with having no columns.
  browser.SetSize(54, 500);
  EXPECT_TRUE(browser.Layout().Empty());
  EXPECT_EQ(browser.HitTest(15, 15), nullptr);
  EXPECT_FALSE(browser.KeyDown('e'));
}

TEST_F(ThumbBrowser, ThumbSizeHeldAndCurrentDropped) {
  browser.SetScroll(100);
  browser.SetThumbSize(200);
  // Sizes are held to 16..160. A change of size also drops the current item and returns to the
  // top.
  EXPECT_EQ(browser.ThumbSize(), 160);
  EXPECT_EQ(browser.Current(), nullptr);
  EXPECT_EQ(browser.Scroll(), 0);
  browser.SetThumbSize(8);
  EXPECT_EQ(browser.ThumbSize(), 16);
  // Without a current item the keys start at the first.
  EXPECT_TRUE(browser.KeyDown('e'));
  // Right would go to item 2 if item 1 were still current; with none it lands on item 1.
  EXPECT_EQ(current(), 1);
}

TEST_F(ThumbBrowser, CurrentChangeClearsDrawnFlags) {
  for (int32_t i = 1; i <= 10; ++i) browser.Items().Item(i)->drawn = true;
  set_current(1);  // no change
  EXPECT_TRUE(browser.Items().Item(3)->drawn);
  set_current(2);
  // The flags go for the whole list, not just for the two items involved. DragDue relies on this:
  // a new current item has to be drawn again before it can be dragged.
  for (int32_t i = 1; i <= 10; ++i) EXPECT_FALSE(browser.Items().Item(i)->drawn);
}

TEST(ThumbBrowserReload, ListsViewsSortedInAnyCaseFirstCurrent) {
  zef_test::TempDir dir;
  for (const char* name : {"b.tool", "A.tool", "c.TOOL", "x.png", "Z.grd", "sub/d.tool"})
    com_test::write_file(dir / name, "x");
  // A folder whose name fits the mask must not become an item. Nor does sub/d.tool, as a view does
  // not look into subfolders.
  std::filesystem::create_directories(dir / "folder.tool");
  // A link to a file is an item as the file is.
  std::filesystem::create_symlink(dir / "b.tool", dir / "e.tool");
  cThumbBrowser browser;
  browser.AddView(dir / "*.tool", "sig", THUMB_KIND_FILE);
  browser.AddView(dir / "*.grd", "", THUMB_KIND_PAINTED);
  browser.SetSize(300, 200);
  browser.Reload();
  std::string captions;
  for (int32_t i = 1; i <= browser.Items().Count(); ++i) captions += browser.Items().Item(i)->caption + " ";
  EXPECT_EQ(captions, "A b c e Z ");
  EXPECT_EQ(browser.Current(), browser.FirstItem());
  EXPECT_EQ(browser.Items().Item(5)->kind, THUMB_KIND_PAINTED);
  // Masks are found without regard to case or to blanks around them.
  EXPECT_EQ(browser.Items().Item(1)->view, browser.Views().FindByMask("  " + (dir / "*.TOOL") + " "));
  EXPECT_EQ(browser.Views().FindByMask(dir / "*.png"), nullptr);
  EXPECT_TRUE(browser.SelectByName(dir / "C.TOOL"));
  EXPECT_EQ(browser.Current()->caption, "c");
  EXPECT_FALSE(browser.SelectByName(dir / "none.tool"));
  // The failed search before this left "c" current, so its neighbours are still "e" and "b".
  EXPECT_EQ(browser.NextOfCurrent()->caption, "e");
  EXPECT_EQ(browser.PriorOfCurrent()->caption, "b");
  EXPECT_FALSE(browser.Layout().Empty());
  // An empty folder: no items, the empty text.
  browser.ClearViews();
  // The folder exists and holds d.tool, but nothing in it fits this mask.
  browser.AddView(dir / "sub/*.none", "", THUMB_KIND_FILE);
  browser.Reload();
  EXPECT_EQ(browser.Items().Count(), 0);
  EXPECT_TRUE(browser.Layout().Empty());
  EXPECT_EQ(browser.EmptyText(), "No Items Found ...");
}

TEST(ThumbList, SortFlags) {
  cThumbList list;
  for (const char* name : {"/a/beta.x", "/a/Alpha.x", "/a/alpha.x", "/a/Beta.x"}) list.Append(nullptr, name);
  list.Sort(TEXT_IGNORE_CASE);
  // "/a/Alpha.x" was appended before "/a/alpha.x", and they are equal when case is ignored, so
  // they keep that order.
  EXPECT_EQ(list.Item(1)->caption + list.Item(2)->caption, "Alphaalpha");  // stable within equals
  list.Sort(0);
  // With case, capitals sort before small letters, which leaves "beta" last.
  EXPECT_EQ(list.Item(1)->caption + list.Item(2)->caption + list.Item(3)->caption, "AlphaBetaalpha");
  // Sorting numbers the items anew: "beta" was appended first and is now 4.
  EXPECT_EQ(list.Item(4)->index, 4);
  EXPECT_EQ(list.FindByFileName(" /A/BETA.X "), list.Item(2));  // the first of either case
}

}  // namespace
