// Whole objects: each annotation tool draws one object into the empty composition, its drag
// begun over the start tiles. The object lies where it was dragged, and the export holds
// all of it (a shape's outline, a lens's ring, a text's glyphs, an arrow's head, their
// shadows) with the margin free all round.
#include "tests/journeys/quellon/quellon_journey.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <map>

#include "capture/records/com_composition_attr.h"
#include "tests/support/zef_test_file.h"

namespace quellon_journey {

namespace {

// The rectangle tool's pen.
bool rectangle_pen(uint32_t p) { return red(p) > 170 && green(p) < 80 && blue(p) < 80; }

}  // namespace

TEST_F(Journey, WholeObjects) {
  Settings().sshow_ic = true;
  rComposition& scene = *Settings().composition;
  scene.df_margin = true;
  scene.mg_margdx = scene.mg_margdy = 20;
  // The line tool draws the library's red arrow: the user made it the current line tool.
  const std::string current = home.Data() + "/" + cnProductFolder + "/tool-line.current";
  ASSERT_TRUE(home.Write(std::filesystem::relative(current, home.Root()).string(),
                         zef_test::read_file(programs_folder() + "/iData/Tools/Arrows/Arrow Red.VectorLineTool")));
  constexpr int32_t cnMargin = 20;

  // Where the start tiles show "Capture Window": the middle of its picture's main colour
  // below the tool bars (whose "Capture Now" bar has the same picture).
  const uint32_t tile_colour = [] {
    const rJourneyImage tile = resource_picture("embedded/capt_window.png");
    std::map<uint32_t, int32_t> counts;
    for (const uint32_t p : tile.pixels)
      if ((p >> 24) == 0xFF) ++counts[p & 0xFFFFFF];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  }();
  auto tile_point = [&] {
    rJourneyRect canvas = window_client(Composer());
    canvas.y += 150, canvas.height -= 150;
    const rJourneyImage shown = grab_rect(canvas);
    int64_t sx = 0, sy = 0, n = 0;
    for (int32_t y = 0; y < shown.height; ++y)
      for (int32_t x = 0; x < shown.width; ++x)
        if (shown.Count(tile_colour, 6, {x, y, 1, 1})) sx += x, sy += y, ++n;
    return n ? rJourneyPoint{canvas.x + int32_t(sx / n), canvas.y + int32_t(sy / n)} : rJourneyPoint{-1, -1};
  };

  struct rTool {
    const char* name;
    const char* picture;
    const char* cursor;
    int32_t dx, dy;  // the drag from the tile
  } const tools[] = {
      {"rectangle", "tool_rectangle.png", "C_DRAW_RRECT.png", 140, 90},
      {"pentagon", "tool_shape.png", "C_TOOL_SHAPE.png", 60, 40},
      {"lens", "tool_magn.png", "C_TOOL_MAGN.png", 60, 0},
      {"text", "tool_text.png", "C_ADD_TEXT.png", 20, 10},
      {"arrow", "tool_line.png", "C_DRAW_LINE.png", 200, 70},
  };
  bool started = false;
  for (const rTool& tool : tools) {
    SCOPED_TRACE(tool.name);
    ASSERT_TRUE(started ? Restart() : Start());
    started = true;
    ASSERT_TRUE(WaitComposerActive(10000));
    rJourneyPoint from{-1, -1};
    ASSERT_TRUE(wait_for("the start tiles", [&] { return TilesShown() && (from = tile_point()).x >= 0; }));
    const rJourneyPoint to{from.x + tool.dx, from.y + tool.dy};
    // The tool picked, its pointer seen above the tiles; pressed over the tile and dragged
    // until the canvas shows what the drag makes, then let go.
    const rJourneyImage pointer = resource_picture(std::string("cursors/") + tool.cursor);
    auto tool_pointer = [&] {
      const rJourneyImage now = cursor_image();
      return now.width == pointer.width && now.height == pointer.height && !find_picture(now, pointer).empty();
    };
    const rJourneyPoint entry = ComposerControl(tool.picture), above{from.x, from.y - 120};
    ASSERT_GE(entry.x, 0);
    // The tool bar takes a click on its own tick: the pointer stays until the entry is down
    // (it glows green round its picture).
    const rJourneyImage picture = resource_picture(std::string("embedded/") + tool.picture);
    const rJourneyRect glow{entry.x - picture.width / 2, entry.y - picture.height / 2, picture.width, picture.height};
    auto entry_down = [&] {
      const rJourneyImage shown = grab_rect(glow);
      int32_t green_pixels = 0;
      for (int32_t y = 0; y < shown.height; ++y)
        for (int32_t x = 0; x < shown.width; ++x) {
          const uint32_t p = shown.At(x, y);
          if ((picture.At(x, y) >> 24) == 0 && green(p) > red(p) + 24 && green(p) > blue(p) + 24) ++green_pixels;
        }
      return green_pixels > 8;
    };
    bool picked = false;
    for (int32_t attempt = 0; attempt < 3 && !picked; ++attempt) {
      input.Click(entry);
      if (!holds_within(entry_down, 1500)) continue;
      input.MoveTo(above);
      picked = holds_within(tool_pointer, 1500);
    }
    ASSERT_TRUE(picked) << "the tool's pointer over the canvas";
    const rJourneyRect around{std::min(from.x, to.x) - 30, std::min(from.y, to.y) - 30, std::abs(to.x - from.x) + 60,
                              std::abs(to.y - from.y) + 60};
    const rJourneyImage before = grab_rect(around);
    input.Drag(from, to, [&] { return !same_pixels(grab_rect(around), before); });
    ASSERT_TRUE(wait_for("the canvas back from the tool", [&] { return !tool_pointer(); }));
    // The canvas shows the composition, settled: no tiles, no dialog, and the drawing's
    // part of the picture still for half a second.
    cStillPicture still(std::chrono::milliseconds(500));
    bool settled = false, tiles = false, dialog = false;
    ASSERT_TRUE(wait_for("the composition on the canvas", [&] {
      settled = still.Settled(grab_rect(around));
      tiles = TilesShown();
      dialog = Dialog() != 0;
      return settled && !tiles && !dialog;
    })) << "settled " << settled << " tiles " << tiles << " dialog " << dialog;
    save_screenshot(std::string("whole-objects-") + tool.name + ".png", window_frame(Composer()));
    if (std::string(tool.name) == "rectangle") {
      // It begins where the drag began: the view that shows the new scene keeps it there
      // (at 1:1 now, where the empty scene was fitted into the window).
      const rJourneyRect around{from.x - 12, from.y - 12, 60, 60};
      rJourneyRect ink;
      EXPECT_TRUE(wait_for("the rectangle where it was dragged", [&] {
        ink = grab_rect(around).InkBox(rectangle_pen);
        return !ink.Empty() && std::abs(ink.x - 12) <= 4 && std::abs(ink.y - 12) <= 4;
      })) << "its corner at " << ink.x - 12 << "," << ink.y - 12 << " from the press";
    }
    const rJourneyImage png = ExportPng();
    write_png(screenshot_path(std::string("whole-objects-") + tool.name + "-export.png"), png);
    ASSERT_GT(png.width, 2 * cnMargin);
    ASSERT_GT(png.height, 2 * cnMargin);
    const rJourneyRect drawn = png.InkBox([](uint32_t p) { return (p >> 24) != 0; });
    ASSERT_FALSE(drawn.Empty());
    EXPECT_GE(drawn.x, cnMargin);
    EXPECT_GE(drawn.y, cnMargin);
    EXPECT_LE(drawn.x + drawn.width, png.width - cnMargin);
    EXPECT_LE(drawn.y + drawn.height, png.height - cnMargin);
  }
}

}  // namespace quellon_journey
