// The marks of a selected element: a built-in callout tool is opened, its groups are opened
// in the element tree and its elements selected one after the other with the mouse; the
// canvas shows each one's handles. The same again with the view turned 30 degrees from the
// "Canvas Rotation" bar; then "+90°" turns the rectangle upright with its marks, and its
// turned corner mark dragged down resizes it.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"

namespace designer_journey {

TEST_F(Journey, DesignerMarks) {
  const std::string callout = PlaceBuiltInTool("Callout.VectorCalloutTool");
  ASSERT_TRUE(Start());
  // The window as tall as the screen lets it be, so that the opened tree fits its pane.
  const rJourneyRect first = Client();
  move_resize_window(Main(), {first.x, 30, first.width, 940});
  ASSERT_TRUE(wait_for("the window made taller", [&] { return Client().height >= 900; }));
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  const rJourneyRect tree = tree_part(client);
  ASSERT_TRUE(OpenByFileMenu(callout, Settled("the start page", design)));
  save_screenshot("designer_marks_opened.png");

  // The tool's three groups ("For Each" of the shape, the numbering and the router), opened
  // from the last up so that the rows above stay where they are, each by a click on its
  // arrow left of its check box.
  std::vector<rJourneyPoint> rows = tree_rows(tree);
  save_screenshot("designer_marks_tree_closed.png", tree);
  ASSERT_EQ(rows.size(), 9u) << "the tool, its five settings and three groups";
  const std::vector<rJourneyPoint> closed = rows;
  for (size_t group : {8, 7, 6}) {
    const size_t before = tree_rows(tree).size();
    input.Click(row_arrow(client, closed[group]));
    ASSERT_TRUE(wait_for("the group opened", [&] { return tree_rows(tree).size() > before; }));
    // The tree animates the opening and takes no click until it has ended.
    Settled("the opened group", tree, 200);
  }
  Settled("the tree", tree, 150);
  rows = tree_rows(tree);
  save_screenshot("designer_marks_tree.png", tree);
  ASSERT_GT(rows.size(), 12u);

  // The elements that have a place on the canvas, selected in turn: the two shapes, the
  // boxes of the sections, text and number, and the router. Each shows its marks, a
  // picture other than the one before.
  const size_t elements[] = {7, 8, 11, 13, 14, 15, 17};
  auto select_each = [&](const std::string& view) {
    input.Click(rows.front());
    rJourneyImage before = Settled("the tool selected", design);
    for (size_t row : elements) {
      input.Click(rows[row]);
      ASSERT_TRUE(wait_for("the marks of row " + std::to_string(row) + " shown",
                           [&] { return !same_pixels(grab_rect(design), before); }));
      before = Settled("the canvas after a selection", design, 150);
      save_screenshot("designer_marks_" + view + "_" + std::to_string(row) + ".png", design);
    }
  };
  select_each("straight");

  // ---- the view turned 30 degrees: typed into the rotation bar's spin edit ----
  // Its row reads "Viewing Angle", "0°", "-90°", "+90°" and then the spin edit's text.
  const rJourneyRect bar{client.x, client.y + 66, client.width / 2, 18};
  const std::vector<rJourneyRect> words = grab_rect(bar).InkRuns(dark_ink, 7);
  ASSERT_GE(words.size(), 5u);
  const rJourneyImage straight = Settled("the canvas", design);
  // Keys that come before the spin edit has the keyboard are lost: typed again then.
  const rJourneyPoint spin{bar.x + words[4].x + words[4].width / 2, bar.y + words[4].y + words[4].height / 2};
  bool turned = false;
  for (int32_t attempt = 0; attempt < 3 && !turned; ++attempt) {
    input.Click(spin);
    input.Key("End");
    for (int32_t i = 0; i < 4; ++i) input.Key("BackSpace");
    input.Type("30");
    input.Key("Return");
    turned = holds_within([&] { return !same_pixels(grab_rect(design), straight); }, 1500);
  }
  ASSERT_TRUE(turned) << "the view turned from the rotation bar";
  Settled("the turned view", design);
  save_screenshot("designer_marks_turned.png");
  select_each("turned");

  // ---- "+90°": the rectangle's marks turn with it (its red frame stands upright) ----
  const rJourneyRect canvas = canvas_view(client);
  const auto marks_box = [&] {
    const rJourneyRect box = grab_rect(canvas).InkBox([](uint32_t c) { return red(c) > 180 && green(c) < 90 && blue(c) < 90; });
    return rJourneyRect{canvas.x + box.x, canvas.y + box.y, box.width, box.height};
  };
  input.Click(rows[elements[0]]);
  rJourneyImage shown = Settled("the rectangle's marks at 30 degrees", canvas);
  const rJourneyRect slanted = marks_box();
  ASSERT_GT(slanted.width, slanted.height) << "a wide rectangle";
  input.Click({bar.x + words[3].x + words[3].width / 2, bar.y + words[3].y + words[3].height / 2});
  ASSERT_TRUE(wait_for("the view turned upright", [&] { return !same_pixels(grab_rect(canvas), shown); }));
  shown = Settled("the upright view", canvas);
  save_screenshot("designer_marks_upright.png", canvas);
  rJourneyRect upright = marks_box();
  EXPECT_GT(upright.height, upright.width * 3 / 2) << "the marks stand with the rectangle";

  // ---- its top-right mark (the corner at the rectangle's x and y) dragged down: the
  // rectangle narrower, its frame's top lower ----
  input.MoveTo({canvas.x + 5, canvas.y + canvas.height - 5});
  rJourneyImage plain;
  ASSERT_TRUE(wait_for("the pointer over the empty canvas", [&] { return !(plain = cursor_image()).Empty(); }));
  // The rectangle's outline along the top of its frame gives its top-right corner; the
  // mark stands a few pixels out from it.
  const rJourneyImage now = grab_rect(canvas);
  const rJourneyRect top = now.InkBox(
      [](uint32_t c) { return std::abs(int32_t(red(c)) - 176) < 24 && std::abs(int32_t(green(c)) - 120) < 24 && blue(c) < 40; },
      {upright.x - canvas.x, upright.y - canvas.y, upright.width, 40});
  ASSERT_FALSE(top.Empty());
  const rJourneyPoint corner{canvas.x + top.x + top.width - 1, canvas.y + top.y};
  bool over = false;
  for (int32_t out = 3; out <= 9 && !over; out += 2) {
    input.MoveTo({corner.x + out, corner.y - out});
    over = holds_within([&] {
      const rJourneyImage now = cursor_image();
      return !now.Empty() && !same_pixels(now, plain);
    }, 600);
  }
  ASSERT_TRUE(over) << "the corner mark under the pointer";
  constexpr int32_t cnDown = 24;
  const rJourneyPoint from = input.Pointer();
  input.DragHolding(nullptr, {from.x, from.y + cnDown}, 6, [] {});
  ASSERT_TRUE(wait_for("the rectangle resized", [&] { return !same_pixels(grab_rect(canvas), shown); }));
  Settled("the resized rectangle", canvas);
  save_screenshot("designer_marks_upright_resized.png", canvas);
  const rJourneyRect resized = marks_box();
  EXPECT_NEAR(resized.y - upright.y, cnDown, 4);
  EXPECT_NEAR(upright.height - resized.height, cnDown, 4);
}

}  // namespace designer_journey
