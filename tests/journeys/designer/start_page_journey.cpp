// The designer's start page as a user meets it without a document: the pointer over each
// tile lights it up and the status bar names what a click does, the logo link glows, and
// all of it goes quiet once the pointer leaves the window; a canvas background chosen from
// the status bar's menu is kept for documents while the start page keeps its own.
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"

namespace designer_journey {

namespace {

// Where the start page's tiles and link stand in its design.
struct rPageTile {
  const char* name;
  double x, y, side;
};
constexpr rPageTile cnTiles[] = {
    {"New Callout Tool", 160, 90, 70},
    {"New Type Tool", 230, 90, 70},
    {"New Magnifier", 300, 90, 70},
    {"Open Tool", 300, 160, 70},
};
constexpr double cnLinkX = 20, cnLinkY = 262, cnLinkWidth = 75;

// The tile's face just inside its left edge, half-way down: the page's background until the
// tile lights up in warm beige.
bool tile_lit(const cStartPage& page, const rPageTile& tile) {
  const rJourneyPoint p = page.At(tile.x + 1.2, tile.y + tile.side / 2);
  const uint32_t c = grab_rect({p.x, p.y, 1, 1}).At(0, 0);
  return red(c) > blue(c) + 20 && red(c) > 200;
}

// Pixels round the logo link where green stands out: its glow.
int32_t green_glow(const cStartPage& page) {
  const rJourneyPoint top_left = page.At(cnLinkX, cnLinkY), bottom_right = page.At(cnLinkX + cnLinkWidth, cnLinkY + cnLinkWidth);
  const rJourneyRect around{top_left.x - 12, top_left.y - 12, bottom_right.x - top_left.x + 24,
                            bottom_right.y - top_left.y + 24};
  const rJourneyImage picture = grab_rect(around);
  int32_t n = 0;
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint32_t c = picture.At(x, y);
      n += green(c) > red(c) + 40 && green(c) > blue(c) + 40;
    }
  return n;
}

// Text in the status bar's left half, where the hint shows.
bool hint_shown(const rJourneyRect& client) {
  const rJourneyImage strip = grab_rect({client.x + 4, client.y + client.height - 24, client.width / 2, 20});
  return !strip.InkBox(dark_ink).Empty();
}

}  // namespace

TEST_F(Journey, DesignerStartPage) {
  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  // The pointer rests away from the page first.
  input.MoveTo({client.x + client.width - 5, client.y + 5});
  cStartPage page;
  ASSERT_TRUE(wait_for("the welcome panel", [&] { return !(page.panel = welcome_panel(client)).Empty(); }));
  save_screenshot("designer_start_page.png");
  EXPECT_FALSE(hint_shown(client));

  // ---- each tile lights up under the pointer and the status bar says what it does ----
  for (const rPageTile& tile : cnTiles) {
    SCOPED_TRACE(tile.name);
    EXPECT_FALSE(tile_lit(page, tile));
    input.MoveTo(page.At(tile.x + tile.side / 2, tile.y + tile.side / 2));
    ASSERT_TRUE(wait_for(std::string(tile.name) + " lit", [&] { return tile_lit(page, tile); }));
    ASSERT_TRUE(wait_for("its hint", [&] { return hint_shown(client); }));
    if (&tile == &cnTiles[0]) save_screenshot("designer_start_tile_hovered.png");
  }
  const rPageTile& last = cnTiles[std::size(cnTiles) - 1];

  // ---- the logo link glows green ----
  const int32_t quiet = green_glow(page);
  input.MoveTo(page.At(cnLinkX + cnLinkWidth / 2, cnLinkY + 20));
  ASSERT_TRUE(wait_for("the last tile quiet again", [&] { return !tile_lit(page, last); }));
  ASSERT_TRUE(wait_for("the link's glow", [&] { return green_glow(page) > quiet + 40; }));
  EXPECT_TRUE(hint_shown(client));
  save_screenshot("designer_start_link_glow.png");

  // ---- off the window: the glow and the hint go ----
  const rJourneyRect frame = window_frame(Main());
  input.MoveTo({frame.x + frame.width + 40, frame.y + frame.height + 40});
  ASSERT_TRUE(wait_for("the glow gone", [&] { return green_glow(page) <= quiet + 10; }));
  ASSERT_TRUE(wait_for("the hint gone", [&] { return !hint_shown(client); }));

  // ---- a canvas background from the status bar: kept for documents, not shown here ----
  const uint32_t corner = grab_rect({page.panel.x - 30, page.panel.y - 30, 1, 1}).At(0, 0);
  const std::vector<rJourneyPoint> buttons = status_buttons(client);
  ASSERT_GE(buttons.size(), 2u) << "the Canvas and Skins buttons";
  ASSERT_TRUE(ClickForMenu(buttons[0], "the Canvas menu"));
  input.Key("Up");  // "Tic Tac Toe", the last
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(ClickForMenu(buttons[0], "the Canvas menu again"));
  const std::vector<int64_t> marks = CheckColumnInk(MenuPicture(), 7);
  input.Key("Escape");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_EQ(marks.size(), 7u);
  for (size_t i = 0; i + 1 < marks.size(); ++i) EXPECT_GT(marks.back(), marks[i]) << "item " << i;
  EXPECT_EQ(grab_rect({page.panel.x - 30, page.panel.y - 30, 1, 1}).At(0, 0), corner) << "the start page's own background";
  ASSERT_TRUE(CloseByKeyboard());
  auto settings = ReadSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->scn_canv, 8) << "Tic Tac Toe";
}

}  // namespace designer_journey
