/*
 * Exercises the list behind a start page: a container that owns clickable tiles, the logo measured
 * from three paths and a set of gradients. Each test builds its own cStartEntries, adds tiles
 * through AddEntry, AddSvgEntry or start_entries_add_main, and reads the results back through the
 * returned tile pointers or the 1-based Tile(). Icons are looked up by name among the embedded
 * files, so tests that need one register it with resource_add before adding the tile. Layout is a
 * separate step after adding, and tile pointers are valid until the list is cleared or destroyed.
 */
#include "controls/widgets/qln_start_entries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_lists.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/vector/zef_svg.h"
#include "tests/support/zef_test_image.h"

namespace {

// A closed rectangle whose box is (top, left, right, bottom).
void rectangle(cPath& path, const rRectD& box) {
  // The corners run from (x1, y1) along the top edge, and ClosePolygon supplies the fourth side
  // back to the start.
  path.MoveTo(box.x1, box.y1);
  path.LineTo(box.x2, box.y1);
  path.LineTo(box.x2, box.y2);
  path.LineTo(box.x1, box.y2);
  path.ClosePolygon();
}

// The fields are compared by name because rRectD is initialised as top, left, right, bottom, which
// is y1, x1, x2, y2 and easy to misread as x first.
void expect_box(const rRectD& got, const rRectD& want, const std::string& what) {
  EXPECT_DOUBLE_EQ(got.y1, want.y1) << what << " top";
  EXPECT_DOUBLE_EQ(got.x1, want.x1) << what << " left";
  EXPECT_DOUBLE_EQ(got.x2, want.x2) << what << " right";
  EXPECT_DOUBLE_EQ(got.y2, want.y2) << what << " bottom";
}

// The tolerance is there because the tables round to three decimals: 80 / 12 is written as 6.667.
void expect_rect(const rStartRect& got, const rStartRect& want, const std::string& what) {
  EXPECT_NEAR(got.left, want.left, 0.005) << what << " left";
  EXPECT_NEAR(got.top, want.top, 0.005) << what << " top";
  EXPECT_NEAR(got.width, want.width, 0.005) << what << " width";
  EXPECT_NEAR(got.height, want.height, 0.005) << what << " height";
}

// The logo box is not the union of the three boxes. It starts at the smallest left and top and
// takes the largest width and the largest height found in them. In the mixed case the left is -5
// and the widest path is 100, so the right is 95, although one path reaches 100; the tallest path
// is 90 - 10 = 80, so the bottom is 0 + 80.
TEST(StartEntries, LogoIsMeasuredFromTheBoxesOfItsThreePaths) {
  struct Case {
    const char* what;
    rRectD boxes[3];  // top, left, right, bottom
    double left, top;
    rRectD logo;
  };
  const Case cases[] = {
      // The smallest left, the smallest top, the widest and the tallest each come from a
      // different path.
      {"mixed", {{0, 0, 100, 50}, {10, 20, 60, 90}, {5, -5, 10, 30}}, -5, 0, {0, -5, 95, 80}},
      {"the last path holds every extreme",
       {{10, 10, 20, 20}, {12, 12, 14, 14}, {-4, -3, 97, 46}},
       -3,
       -4,
       {-4, -3, 97, 46}},
  };
  for (const Case& c : cases) {
    cStartEntries entries;
    // A new list has no logo measurements until SetLogoPaths supplies all three paths.
    EXPECT_FALSE(entries.LogoMeasured());
    cPath paths[3];
    for (int i = 0; i < 3; ++i) rectangle(paths[i], c.boxes[i]);
    entries.SetLogoPaths(paths[0], paths[1], paths[2]);
    EXPECT_TRUE(entries.LogoMeasured()) << c.what;
    for (int i = 0; i < 3; ++i) expect_box(entries.LogoPathBox(i), c.boxes[i], c.what + std::string(" box"));
    EXPECT_DOUBLE_EQ(entries.LogoLeft(), c.left) << c.what;
    EXPECT_DOUBLE_EQ(entries.LogoTop(), c.top) << c.what;
    expect_box(entries.LogoBox(), c.logo, c.what + std::string(" logo"));
  }
}

// The expected margins are width / 12 and height / 8, whatever the row count. marginY insets the
// rectangles at the left and right, while marginX insets them at the top and bottom.
TEST(StartEntries, LayoutTileSplitsTheTileIntoIconAndCaption) {
  struct Case {
    double width, height;
    int32_t rows, iconRows;
    double marginX, marginY;
    rStartRect icon, caption;
  };
  // For 80 x 80 with 6 rows, a row is 13.333 high and three icon rows end at 40. The icon runs
  // from 6.667 to 40 - 6.667, which gives 26.667; the caption starts at 40 and stops 6.667 above
  // the bottom, which gives 33.333. Both are 80 - 2 * 10 = 60 wide.
  const Case cases[] = {
      {80, 80, 6, 3, 6.667, 10, {10, 6.667, 60, 26.667}, {10, 40, 60, 33.333}},  // the programs' tiles
      {120, 60, 6, 3, 10, 7.5, {7.5, 10, 105, 10}, {7.5, 30, 105, 20}},
      {80, 80, 4, 1, 6.667, 10, {10, 6.667, 60, 6.667}, {10, 20, 60, 53.333}},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
    cStartEntries entries;
    rStartTile* tile = entries.AddEntry("Tile", {}, "..\\no_such_icon.png", 0, 0, c.width, c.height, nullptr);
    ASSERT_NE(tile, nullptr);
    // Adding a tile does not lay it out; its rectangles mean something only once LayoutTile has
    // succeeded.
    EXPECT_FALSE(tile->laidOut);
    ASSERT_TRUE(entries.LayoutTile(tile, c.rows, c.iconRows)) << what;
    EXPECT_TRUE(tile->laidOut) << what;
    EXPECT_NEAR(tile->marginX, c.marginX, 0.005) << what;
    EXPECT_NEAR(tile->marginY, c.marginY, 0.005) << what;
    expect_rect(tile->iconRect, c.icon, what + " icon");
    expect_rect(tile->captionRect, c.caption, what + " caption");
  }
}

TEST(StartEntries, LayoutTileRefusesNoRowsAndNoTile) {
  cStartEntries entries;
  rStartTile* tile = entries.AddEntry("Tile", {}, {}, 0, 0, 80, 80, nullptr);
  ASSERT_NE(tile, nullptr);
  // Zero and negative row counts are both refused, and the refusal leaves the tile unmarked with
  // its icon rectangle still at zero width.
  for (int32_t rows : {0, -6}) {
    EXPECT_FALSE(entries.LayoutTile(tile, rows, 3)) << rows;
    EXPECT_FALSE(tile->laidOut) << rows;
    EXPECT_EQ(tile->iconRect.width, 0) << rows;
  }
  EXPECT_FALSE(entries.LayoutTile(nullptr, 6, 3));
}

TEST(StartEntries, TilesWhoseIconIsMissingAreStillAdded) {
  cStartEntries entries;
  int clicks = 0;
  rStartTile* bitmap_tile = entries.AddEntry("Capture ~<b>Window~>", "a hint", "..\\no_such_icon.png", 40, 190, 80,
                                             80, [&clicks](cBase*) { ++clicks; });
  // The two ways of adding order their texts differently. AddEntry takes caption, hint, icon name;
  // AddSvgEntry takes a text that becomes the hint, then the icon name, then the third text, and
  // leaves the caption empty.
  rStartTile* svg_tile = entries.AddSvgEntry("first", "..\\no_such_icon.svg", "second", 200, 270, 80, 80);
  ASSERT_NE(bitmap_tile, nullptr);
  ASSERT_NE(svg_tile, nullptr);
  EXPECT_EQ(entries.Count(), 2);
  // Tile() counts from 1, in the order of adding.
  EXPECT_EQ(entries.Tile(1), bitmap_tile);
  EXPECT_EQ(entries.Tile(2), svg_tile);

  EXPECT_EQ(bitmap_tile->kind, START_TILE_BITMAP);
  EXPECT_EQ(bitmap_tile->variant, 2);
  EXPECT_EQ(bitmap_tile->bitmap, nullptr);
  EXPECT_EQ(bitmap_tile->caption.View(), "Capture ~<b>Window~>");
  EXPECT_EQ(bitmap_tile->hint.View(), "a hint");
  EXPECT_EQ(bitmap_tile->third.View(), "");
  EXPECT_DOUBLE_EQ(bitmap_tile->x, 40);
  EXPECT_DOUBLE_EQ(bitmap_tile->y, 190);
  // onClick points to a callable and is null for a tile without a handler, so it must be tested
  // before it is called through.
  ASSERT_NE(bitmap_tile->onClick, nullptr);
  (*bitmap_tile->onClick)(nullptr);
  EXPECT_EQ(clicks, 1);

  EXPECT_EQ(svg_tile->kind, START_TILE_SVG);
  EXPECT_EQ(svg_tile->variant, 1);
  EXPECT_EQ(svg_tile->svg, nullptr);
  EXPECT_EQ(svg_tile->caption.View(), "");
  EXPECT_EQ(svg_tile->hint.View(), "first");
  EXPECT_EQ(svg_tile->third.View(), "second");
  EXPECT_EQ(svg_tile->onClick, nullptr);
}

TEST(StartEntries, AVectorTileLoadsItsIconFromTheEmbeddedFiles) {
  static const char svg[] =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\">"
      "<rect x=\"4\" y=\"4\" width=\"24\" height=\"24\" fill=\"#336699\"/></svg>";
  // The size leaves out the literal's terminating zero. The array is static, so its bytes stay
  // valid after the test returns even if the registry holds on to them.
  ASSERT_NE(resource_add("..\\start_tile_test.svg", svg, sizeof svg - 1), nullptr);
  cStartEntries entries;
  rStartTile* tile = entries.AddSvgEntry("Tools", "..\\start_tile_test.svg", "Designer", 0, 0, 80, 80);
  ASSERT_NE(tile, nullptr);
  ASSERT_NE(tile->svg, nullptr);
  EXPECT_TRUE(tile->svg->IsOpened());
}

TEST(StartEntries, TheMainProgramAddsItsNineTilesInOrder) {
  struct Row {
    // A pointer to member lets each row name the field of rMainStartTiles that must refer to the
    // tile at that row's position.
    rStartTile* rMainStartTiles::* reference;
    const char* caption;
    double x, y;
  };
  const Row rows[] = {
      {&rMainStartTiles::captureWindow, "Capture ~<b>Window~>", 40, 190},
      {&rMainStartTiles::captureObject, "Capture ~<b>Object~>", 120, 190},
      {&rMainStartTiles::captureTransparent, "Capture ~<b>Transparent Window~>", 200, 190},
      {&rMainStartTiles::captureDesktop, "Capture ~<b>Current Desktop~>", 280, 190},
      {&rMainStartTiles::captureAllDesktops, "Capture ~<b>All Desktops~>", 360, 190},
      {&rMainStartTiles::addImage, "~<b>Add Image~>", 120, 270},
      {&rMainStartTiles::toolsDesigner, "Pictavon ~<b>Tools Designer~>", 200, 270},
      {&rMainStartTiles::captureKey, "Configure ~<b>Capture Key~>", 280, 270},
      {&rMainStartTiles::onCapture, "Configure ~<b>On Capture~>", 360, 270},
  };
  cStartEntries entries;
  const rMainStartTiles tiles = start_entries_add_main(entries);
  ASSERT_EQ(entries.Count(), 9);
  int32_t index = 1;
  for (const Row& row : rows) {
    rStartTile* tile = tiles.*row.reference;
    // The returned reference must be the very tile stored at this position, so a field assigned to
    // the wrong tile fails even when all nine tiles are present.
    ASSERT_EQ(tile, entries.Tile(index)) << row.caption;
    EXPECT_EQ(tile->caption.View(), row.caption);
    EXPECT_EQ(tile->hint.View(), "") << row.caption;
    EXPECT_EQ(tile->onClick, nullptr) << row.caption;
    EXPECT_EQ(tile->kind, START_TILE_BITMAP) << row.caption;
    EXPECT_DOUBLE_EQ(tile->x, row.x) << row.caption;
    EXPECT_DOUBLE_EQ(tile->y, row.y) << row.caption;
    EXPECT_DOUBLE_EQ(tile->width, 80) << row.caption;
    EXPECT_DOUBLE_EQ(tile->height, 80) << row.caption;
    ++index;
  }
}

// The one icon that is embedded loads; the eight that exist nowhere leave their tiles
// without one, and the tiles are added all the same.
TEST(StartEntries, TheMainTilesTakeTheirIconsFromTheEmbeddedFiles) {
  // The picture is 6 wide and 5 high, so swapped dimensions would show. The largest colour step is
  // 40 * 5 = 200, which still fits in a byte.
  cImagePNG png;
  auto picture = zef_test::image_of(6, 5, bmf_24RGB, [](int32_t x, int32_t y) {
    return color_rgb(uint8_t(40 * x), uint8_t(40 * y), 200);
  });
  static const std::vector<uint8_t> bytes = zef_test::saved_bytes(png, *picture);
  ASSERT_NE(resource_add("..\\capt_window.png", bytes.data(), int64_t(bytes.size())), nullptr);
  cStartEntries entries;
  const rMainStartTiles tiles = start_entries_add_main(entries);
  ASSERT_EQ(entries.Count(), 9);
  ASSERT_NE(tiles.captureWindow->bitmap, nullptr);
  EXPECT_TRUE(tiles.captureWindow->bitmap->IsOpened());
  EXPECT_EQ(tiles.captureWindow->bitmap->Width(), 6);
  EXPECT_EQ(tiles.captureWindow->bitmap->Height(), 5);
  // Tiles 2 to 9 count on no other test in this process having registered their icon names.
  for (int32_t index = 2; index <= 9; ++index) EXPECT_EQ(entries.Tile(index)->bitmap, nullptr) << index;
}

// Run under the sanitizers, this shows the finalizer frees everything a tile owns once.
// Tab and Shift+Tab over a page's tiles: only those that act take a turn (a click handler or a
// target, not disabled), in the list's order; past either end the focus leaves the page.
TEST(StartEntries, TheKeyboardStepsOverTheTilesThatAct) {
  cStartEntries entries;
  rStartTile* a = entries.AddEntry("A", {}, {}, 0, 0, 80, 80, [](cBase*) {});
  rStartTile* none = entries.AddEntry("no action", {}, {}, 80, 0, 80, 80, nullptr);
  rStartTile* off = entries.AddEntry("disabled", {}, {}, 160, 0, 80, 80, [](cBase*) {});
  rStartTile* b = entries.AddEntry("B", {}, {}, 240, 0, 80, 80, [](cBase*) {});
  rStartTile* link = entries.AddSvgEntry("link", "..\no_such_icon.svg", {}, 0, 80, 80, 80);
  rStartTile* plain = entries.AddSvgEntry("plain", "..\no_such_icon.svg", {}, 80, 80, 80, 80);
  // The pointers are checked together first because off is written through and link is passed to
  // SetTarget below.
  ASSERT_TRUE(a && none && off && b && link && plain);
  off->disabled = true;
  // A target makes the link tile act without a click handler; plain is added the same way but gets
  // no target, so it stays idle.
  ASSERT_TRUE(entries.SetTarget(link, "https://example.org/"));
  struct rCase {
    const char* name;
    // A null from means the focus is entering the page, at the first acting tile going forward or
    // the last going back. A null to means it leaves.
    const rStartTile* from;
    bool forward;
    const rStartTile* to;
  };
  const rCase cases[] = {
      {"Tab in", nullptr, true, a},          {"Shift+Tab in", nullptr, false, link},
      {"over the idle ones", a, true, b},    {"to the link", b, true, link},
      {"out at the end", link, true, nullptr}, {"back over the idle ones", b, false, a},
      {"out at the start", a, false, nullptr}, {"from an idle one", none, true, b},
  };
  // From a, the forward step passes none and off and lands on b. Starting on an idle tile also
  // works: the search goes on from that tile's place in the list.
  for (const rCase& c : cases) EXPECT_EQ(start_tile_step(entries, c.from, c.forward), c.to) << c.name;
  EXPECT_FALSE(start_tile_acts(*none));
  EXPECT_FALSE(start_tile_acts(*off));
  EXPECT_FALSE(start_tile_acts(*plain));
  cStartEntries empty;
  EXPECT_EQ(start_tile_step(empty, nullptr, true), nullptr);
  // A keyed tile freed with the list is no longer keyed.
  entries.keyed = b;
  entries.Clear();
  EXPECT_EQ(entries.keyed, nullptr);
}

TEST(StartEntries, TheListFreesWhatItsTilesOwn) {
  static const char svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>";
  ASSERT_NE(resource_add("..\\start_tile_owned.svg", svg, sizeof svg - 1), nullptr);
  auto entries = std::make_unique<cStartEntries>();
  rStartTile* tile = entries->AddEntry("A", "B", {}, 0, 0, 80, 80, [](cBase*) {});
  rStartTile* vector_tile = entries->AddSvgEntry("C", "..\\start_tile_owned.svg", "D", 0, 0, 80, 80);
  ASSERT_NE(tile, nullptr);
  ASSERT_NE(vector_tile, nullptr);
  ASSERT_NE(vector_tile->svg, nullptr);
  // The test never deletes these two objects; once stored in the tile they belong to it and go
  // when the list frees its tiles.
  tile->hitTest = new cHitTest();
  tile->captionLayout = new cComplexText();
  auto* gradient = new cGradientLinearX();
  entries->SetGradient(0, gradient);
  entries->SetGradient(0, gradient);  // the same again is kept, not freed
  // Gradients are held by slot number, so filling 0 and 5 leaves slot 1 null.
  entries->SetGradient(5, new cGradientLinearY());
  entries->SetGradient(5, new cGradientRadial());  // replacing frees the one before
  EXPECT_EQ(entries->Gradient(0), gradient);
  EXPECT_EQ(entries->Gradient(1), nullptr);
  // hovered and pressed merely refer to tiles the list owns, so Clear must reset them or they
  // would dangle.
  entries->hovered = tile;
  entries->pressed = vector_tile;

  // A copy would share the tiles' objects: it is refused.
  EXPECT_EQ(entries->Clone(), nullptr);

  entries->Clear();
  EXPECT_EQ(entries->hovered, nullptr);
  EXPECT_EQ(entries->pressed, nullptr);
  // Destroying the list straight after Clear checks that the destructor copes with tiles that are
  // already gone.
  entries.reset();
}

}  // namespace
