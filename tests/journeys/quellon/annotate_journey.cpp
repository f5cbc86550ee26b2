// Annotate: each annotation tool, picked by its picture on the tool bar and dragged over a
// part of the captured window, adds ink there: on the canvas at once, and in the PNG
// export.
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
    auto on_screen = [&](rJourneyPoint p, rJourneyRect shown) {
      const double scale = double(shown.width) / cnWidth;
      return rJourneyPoint{shown.x + int32_t(p.x * scale + 0.5), shown.y + int32_t(p.y * scale + 0.5)};
    };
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
}

}  // namespace quellon_journey
