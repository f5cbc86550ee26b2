// Annotate: each annotation tool, picked by its picture on the tool bar and dragged over a
// part of the captured window, adds ink there: on the canvas at once, and in the PNG
// export. An arrow from the tools library, made the line tool by a double click on its
// thumbnail, draws its head where the line ends and none where it starts.
#include "tests/journeys/quellon/quellon_journey.h"

namespace quellon_journey {

namespace {

// Pixels that differ between two pictures of one size.
int64_t changed_pixels(const rJourneyImage& a, const rJourneyImage& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int64_t count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) count += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
  return count;
}

}  // namespace

TEST_F(Journey, Annotate) {
  ASSERT_TRUE(Start());
  constexpr int32_t cnWidth = 880, cnHeight = 560;
  const auto target = PatternWindow(cnWidth, cnHeight);
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  // Out of sight, so that only the canvas shows the pattern.
  ASSERT_TRUE(target->Hide());

  // Each tool in a cell of its own, four across and two down the captured client area
  // (in the pattern's pixels), dragged over 100 x 100 pixels about the cell's middle (the
  // magnifier's lens from the middle, as wide as the drag is long, and the shape towards its
  // top left): what each draws stays inside the picture, whether it lays its box out from
  // the drag's start, its end or both, and inks its own cell.
  struct rTool {
    const char* picture;
    const char* cursor;
    const char* name;
  };
  const rTool tools[] = {
      {"tool_line.png", "C_DRAW_LINE.png", "line"},        {"tool_ellipse.png", "C_DRAW_ELLIPSE.png", "ellipse"},
      {"tool_rectangle.png", "C_DRAW_RRECT.png", "rectangle"}, {"tool_shape.png", "C_TOOL_SHAPE.png", "shape"},
      {"tool_text.png", "C_ADD_TEXT.png", "text"},         {"tool_anno.png", "C_ANNOTATE.png", "callout"},
      {"tool_magn.png", "C_TOOL_MAGN.png", "magnifier"}};
  std::vector<rJourneyRect> cells;
  for (size_t i = 0; i < std::size(tools); ++i) {
    SCOPED_TRACE(tools[i].name);
    const int32_t column = int32_t(i % 4), row = int32_t(i / 4);
    const rJourneyRect cell{cnWidth * column / 4, cnHeight * row / 2, cnWidth / 4, cnHeight / 2};
    cells.push_back(cell);
    const rJourneyPoint middle = cell.Center();
    const std::string name = tools[i].name;
    rJourneyPoint from{middle.x - 50, middle.y - 50}, to{middle.x + 50, middle.y + 50};
    if (name == "magnifier") from = middle, to = {middle.x + 60, middle.y};
    // The shape takes its own size (about 180 pixels) from where the drag ends.
    if (name == "shape") from = {cell.x + 60, cell.y + 60}, to = {cell.x + 10, cell.y + 20};

    // Where the canvas shows the pattern now, and the cell in it.
    auto on_screen = [&](rJourneyPoint p, rJourneyRect shown) { return pattern_point_shown(shown, cnWidth, p); };
    rJourneyRect shown = PatternOnCanvas(cnWidth, cnHeight);
    ASSERT_FALSE(shown.Empty());
    auto cell_on_screen = [&] {
      const rJourneyPoint a = on_screen({cell.x, cell.y}, shown);
      const rJourneyPoint b = on_screen({cell.x + cell.width, cell.y + cell.height}, shown);
      return rJourneyRect{a.x, a.y, b.x - a.x, b.y - a.y};
    };
    rJourneyImage before = grab_rect(cell_on_screen());
    ASSERT_TRUE(DrawWithTool(tools[i].picture, tools[i].cursor, [&] {
      const rJourneyRect now = PatternOnCanvas(cnWidth, cnHeight);
      if (now != shown) {
        shown = now;
        before = grab_rect(cell_on_screen());
      }
      return std::make_pair(on_screen(from, shown), on_screen(to, shown));
    }));
    const rJourneyRect cell_shown = cell_on_screen();
    ASSERT_TRUE(WaitNoDialog());
    EXPECT_TRUE(wait_for(std::string("ink of the ") + tools[i].name + " in its cell on the canvas", [&] {
      return changed_pixels(grab_rect(cell_shown), before) > 80;
    }));
  }

  // The arrow in the last cell, left to right across its middle.
  const rJourneyRect arrow_cell{cnWidth * 3 / 4, cnHeight / 2, cnWidth / 4, cnHeight / 2};
  const rJourneyPoint arrow_from{arrow_cell.x + 20, arrow_cell.Center().y}, arrow_to{arrow_cell.x + arrow_cell.width - 30, arrow_cell.Center().y};
  // The tools library: its panel from the menu (Configuration, Panels, the fourth entry), the
  // program's own library ("Set Library Folder", Change Library Folder, Default Tools Path),
  // the "Lines" group's first entry "Arrows", and a double click on its first thumbnail,
  // "Arrow", whose pen is dark blue.
  ASSERT_TRUE(WaitComposerActive());
  ASSERT_TRUE(MenuItem(3, {1, 3}));
  rJourneyPoint folder;
  ASSERT_TRUE(wait_for("the library's \"Set Library Folder\"", [&] {
    folder = ComposerControl("edit_folder.png");
    return folder.x >= 0;
  }));
  input.Click(folder);
  ASSERT_TRUE(wait_for("the library folder menu", [&] { return !popup_windows(cnProgram).empty(); }));
  for (const char* key : {"Down", "Right", "Down", "Return"}) input.Key(key);
  ASSERT_TRUE(wait_for("the library folder menu closed", [&] { return popup_windows(cnProgram).empty(); }));
  // The groups' tree under their heading has the keys, on its first row, "Lines": Right
  // opens it, and once its folders show, Down goes to the first.
  const rJourneyRect client = window_client(Composer());
  const rJourneyRect tree{client.x, folder.y + 12, folder.x - client.x, 80};
  const rJourneyImage closed = grab_rect(tree);
  input.Key("Right");
  ASSERT_TRUE(wait_for("the \"Lines\" group open", [&] { return !same_pixels(grab_rect(tree), closed); }));
  input.Key("Down");
  const rJourneyRect listing{client.x, folder.y + 100, folder.x + 10 - client.x, client.y + client.height - folder.y - 100};
  // The first thumbnail's line starts at its bottom left: the leftmost of its blue. The
  // listing fills while its pictures load; a double click during that refill may meet an
  // item that is replaced under it, so the listing must have stayed alike for 300 ms.
  rJourneyPoint thumbnail{-1, -1};
  cStillPicture listing_still(std::chrono::milliseconds(300));
  ASSERT_TRUE(wait_for("the arrows' thumbnails, settled", [&] {
    const rJourneyImage shown = grab_rect(listing);
    if (!listing_still.Settled(shown)) return false;
    thumbnail = {-1, -1};
    for (int32_t x = 0; x < shown.width && thumbnail.x < 0; ++x)
      for (int32_t y = 0; y < shown.height && thumbnail.x < 0; ++y) {
        const uint32_t p = shown.At(x, y);
        const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r < 90 && b > 110 && b > g + 40) thumbnail = {listing.x + x, listing.y + y};
      }
    return thumbnail.x >= 0;
  }));
  input.DoubleClick(thumbnail);
  rJourneyRect arrow_shown;
  rJourneyImage arrow_before;
  ASSERT_TRUE(DragInMode("C_DRAW_LINE.png", [&] {
    const rJourneyPoint a = OnCanvas({arrow_cell.x, arrow_cell.y}, cnWidth, cnHeight);
    const rJourneyPoint b = OnCanvas({arrow_cell.x + arrow_cell.width, arrow_cell.y + arrow_cell.height}, cnWidth, cnHeight);
    arrow_shown = {a.x, a.y, b.x - a.x, b.y - a.y};
    arrow_before = grab_rect(arrow_shown);
    return std::make_pair(OnCanvas(arrow_from, cnWidth, cnHeight), OnCanvas(arrow_to, cnWidth, cnHeight));
  }));
  EXPECT_TRUE(wait_for("the arrow in its cell on the canvas", [&] {
    return changed_pixels(grab_rect(arrow_shown), arrow_before) > 80;
  }));
  save_screenshot("annotate-composer.png", window_frame(Composer()));

  // In the export, every cell holds ink over the captured picture. The window's client is
  // found there by its untouched top left corner: a tool that reaches out of the picture
  // grows the scene.
  const rJourneyImage png = ExportPng();
  write_png(screenshot_path("annotate-export.png"), png);
  const std::vector<rJourneyPoint> corner = find_picture(png, target->Picture().Cut({0, 0, 24, 24}));
  ASSERT_EQ(corner.size(), 1u);
  const rJourneyPoint inside = corner[0];
  for (size_t i = 0; i < cells.size(); ++i) {
    const rJourneyRect cell = cells[i];
    EXPECT_GT(changed_pixels(png.Cut({inside.x + cell.x, inside.y + cell.y, cell.width, cell.height}),
                             target->Picture().Cut(cell)),
              80)
        << tools[i].name;
  }

  // The arrow: the line where the drag went (within the canvas's rounding), its ink above
  // the line (its shadow falls below) no higher than the pen's width along the line, and
  // the head's half width above it where it ends.
  const rJourneyImage cell_now = png.Cut({inside.x + arrow_cell.x, inside.y + arrow_cell.y, arrow_cell.width, arrow_cell.height});
  const rJourneyImage cell_before = target->Picture().Cut(arrow_cell);
  auto inked = [&](int32_t x, int32_t y) { return (cell_now.At(x, y) & 0xFFFFFF) != (cell_before.At(x, y) & 0xFFFFFF); };
  const int32_t x1 = arrow_from.x - arrow_cell.x, x2 = arrow_to.x - arrow_cell.x, middle = (x1 + x2) / 2;
  int32_t line = -1;
  for (int32_t y = arrow_from.y - arrow_cell.y - 6; y <= arrow_from.y - arrow_cell.y + 6 && line < 0; ++y)
    if (inked(middle, y)) line = y;
  ASSERT_GE(line, 0) << "no line across the arrow's cell";
  // How far above the line's top the ink reaches in a column.
  auto reach = [&](int32_t x) {
    int32_t top = line;
    while (top > 0 && inked(x, top - 1)) --top;
    return line - top;
  };
  int32_t head = 0, start = 0, along = 0;
  // The ends lie where the drag's were, within a few pixels of the canvas's rounding.
  for (int32_t x = x2 - 24; x <= x2 + 24; ++x) head = std::max(head, reach(x));
  for (int32_t x = std::max(0, x1 - 24); x <= x1 + 24; ++x) start = std::max(start, reach(x));
  for (int32_t x = middle - 6; x <= middle + 6; ++x) along = std::max(along, reach(x));
  EXPECT_LE(along, 2) << "the line's own ink above its top";
  EXPECT_LE(start, 2) << "a head where the line starts";
  EXPECT_GE(head, 5) << "no head where the line ends";
}

}  // namespace quellon_journey
