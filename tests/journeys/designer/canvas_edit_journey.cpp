// Elements edited on the canvas with the mouse: a built-in callout tool is opened, its
// rectangle selected in the element tree, its top-left corner dragged with Shift held (a
// resize about the centre) and its body with Ctrl held (a move down only); the tool is saved
// with Ctrl+S, closed with File, Close and opened again with File, Open. The saved file holds
// the new numbers and the canvas shows the rectangle where the drags left it.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"
#include "tests/support/zef_test_file.h"

namespace designer_journey {

namespace {

// The callout's outline colour (176, 120, 0) as the canvas draws it, anti-aliased edges aside.
bool outline_ink(uint32_t c) {
  return std::abs(int32_t(red(c)) - 176) < 24 && std::abs(int32_t(green(c)) - 120) < 24 && blue(c) < 40;
}

}  // namespace

TEST_F(Journey, DesignerCanvasEdit) {
  const std::string callout = PlaceBuiltInTool("Callout.VectorCalloutTool");
  const std::string built_in = zef_test::read_file(callout);
  const std::string original = tool_document_text(callout);
  std::map<std::string, double> rect = element_numbers(original, "draw_rectangle");
  ASSERT_EQ(rect["x"], 10);
  ASSERT_EQ(rect["y"], 10);
  ASSERT_EQ(rect["dx"], 170);
  ASSERT_EQ(rect["dy"], 90);

  ASSERT_TRUE(Start());
  // The window as tall as the screen lets it be, so that the opened tree fits its pane.
  const rJourneyRect first = Client();
  move_resize_window(Main(), {first.x, 30, first.width, 940});
  ASSERT_TRUE(wait_for("the window made taller", [&] { return Client().height >= 900; }));
  const rJourneyRect client = Client();
  const rJourneyRect canvas = canvas_view(client);
  const rJourneyRect tree = tree_part(client);
  ASSERT_TRUE(OpenByFileMenu(callout, Settled("the start page", design_view(client))));
  save_screenshot("designer_edit_opened.png");

  // The design on the screen, from the outline's ink: the rectangle's outline at (10, 10),
  // the circle's right side at 218, the pen two units wide.
  const rJourneyImage opened = Settled("the opened tool", canvas);
  const rJourneyRect ink = opened.InkBox(outline_ink);
  ASSERT_GT(ink.width, 100);
  const double k = ink.width / 210.0;
  const auto at = [&](double x, double y) {
    return rJourneyPoint{canvas.x + ink.x + int32_t(std::lround((x - 9) * k)),
                         canvas.y + ink.y + int32_t(std::lround((y - 9) * k))};
  };
  // The outline's ink left of the circle (x below 160) and above the router (y below 100),
  // and the circle's (right of 190), on the canvas as the screen shows it now: the
  // rectangle's top-left corner and the circle's box.
  const auto rectangle_ink = [&](const rJourneyImage& picture) {
    const rJourneyPoint from = at(0, 0), to = at(160, 100);
    return picture.InkBox(outline_ink, {from.x - canvas.x, from.y - canvas.y, to.x - from.x, to.y - from.y});
  };
  const auto circle_ink = [&](const rJourneyImage& picture) {
    const rJourneyPoint from = at(190, 0), to = at(240, 70);
    return picture.InkBox(outline_ink, {from.x - canvas.x, from.y - canvas.y, to.x - from.x, to.y - from.y});
  };
  const rJourneyRect circle = circle_ink(opened);
  ASSERT_FALSE(circle.Empty());

  // ---- the rectangle selected in the tree: the first element of the shape's group ----
  std::vector<rJourneyPoint> rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 9u) << "the tool, its five settings and three groups";
  input.Click(row_arrow(client, rows[6]));
  ASSERT_TRUE(wait_for("the group opened", [&] { return tree_rows(tree).size() > 9; }));
  Settled("the opened group", tree, 200);
  rows = tree_rows(tree);
  input.Click(rows[7]);
  ASSERT_TRUE(wait_for("the rectangle's marks", [&] { return !same_pixels(grab_rect(canvas), opened); }));
  rJourneyImage shown = Settled("the rectangle selected", canvas);
  save_screenshot("designer_edit_selected.png", canvas);

  // The pointer over the empty canvas, then onto a mark: the press takes the mark once the
  // canvas has found the pointer over it, which its cursor shows.
  const rJourneyPoint empty = at(120, 240);
  input.MoveTo(empty);
  rJourneyImage plain;
  ASSERT_TRUE(wait_for("the pointer over the empty canvas", [&] { return !(plain = cursor_image()).Empty(); }));
  const auto hover = [&](rJourneyPoint point, const std::string& what) {
    input.MoveTo(point);
    return wait_for("the pointer over " + what, [&] {
      const rJourneyImage now = cursor_image();
      return !now.Empty() && !same_pixels(now, plain);
    });
  };
  // While the button is down the canvas previews the drag: the screenshot shows it.
  const auto drag = [&](const char* key, rJourneyPoint by, const std::string& shot) {
    const rJourneyPoint from = input.Pointer();
    input.DragHolding(key, {from.x + by.x, from.y + by.y}, 6, [&] {
      EXPECT_TRUE(wait_for("the preview of the " + shot, [&] { return !same_pixels(grab_rect(canvas), shown); }));
      Settled("the preview", canvas, 150);
      save_screenshot("designer_edit_" + shot + "_preview.png", canvas);
    });
    shown = Settled("the canvas after the " + shot, canvas);
    save_screenshot("designer_edit_" + shot + ".png", canvas);
  };

  // ---- the top-left corner with Shift: a resize about the centre ----
  // Its mark stands a few pixels out from the corner, on the selection's frame.
  const rJourneyPoint corner = at(10, 10);
  ASSERT_TRUE(hover({corner.x - 6, corner.y - 6}, "the corner's mark"));
  constexpr int32_t cnCornerBy = 24;
  drag("Shift_L", {cnCornerBy, cnCornerBy}, "corner");
  const double resize = cnCornerBy / k;

  // ---- the body with Ctrl: a move down only ----
  input.MoveTo(empty);
  ASSERT_TRUE(wait_for("the pointer away", [&] { return same_pixels(cursor_image(), plain); }));
  ASSERT_TRUE(hover(at(10 + resize + 15, 80), "the rectangle's body"));
  constexpr int32_t cnBodyX = 30, cnBodyY = 20;
  drag("Control_L", {cnBodyX, cnBodyY}, "body");
  const double down = cnBodyY / k;

  // ---- saved with Ctrl+S: the file holds the new numbers ----
  input.MoveTo(empty);
  ASSERT_TRUE(SaveByKeyboard(callout, built_in));
  const std::string saved = tool_document_text(callout);
  rect = element_numbers(saved, "draw_rectangle");
  ASSERT_EQ(rect.count("x") + rect.count("y") + rect.count("dx") + rect.count("dy"), 4u) << saved;
  // About the centre (95, 55): both sides in by the drag.
  EXPECT_NEAR(rect["x"], 10 + resize, 1.5);
  EXPECT_NEAR(rect["dx"], 170 - 2 * resize, 3);
  EXPECT_NEAR(rect["x"] + rect["dx"] / 2, 95, 0.51);
  EXPECT_NEAR(rect["dy"], 90 - 2 * resize, 3);
  // Then down, and not across.
  EXPECT_NEAR(rect["y"], 10 + resize + down, 2);
  EXPECT_NEAR(rect["y"] + rect["dy"] / 2, 55 + down, 1.5);
  const std::map<std::string, double> circle_saved = element_numbers(saved, "draw_circle");
  EXPECT_EQ(circle_saved.at("x"), 200);
  EXPECT_EQ(circle_saved.at("y"), 30);

  // ---- File, Close: the start page; File, Open: the tool as saved ----
  ASSERT_TRUE(MenuKeys({"Down"}, "File by Alt and Down"));
  save_screenshot("designer_edit_menu_file.png");
  // New, Open, Save As (Save is not offered with nothing changed), Close.
  for (int32_t i = 0; i < 3; ++i) input.Key("Down");
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  cStartPage page;
  ASSERT_TRUE(wait_for("the start page", [&] { return !(page.panel = welcome_panel(client)).Empty(); }));
  save_screenshot("designer_edit_closed.png");
  ASSERT_TRUE(OpenByFileMenu(callout, Settled("the start page", design_view(client))));
  const rJourneyImage reopened = Settled("the reopened tool", canvas);
  save_screenshot("designer_edit_reopened.png");
  // The rectangle's corner where the numbers put it, the circle where it was.
  const rJourneyRect moved = rectangle_ink(reopened);
  const rJourneyPoint expected = at(rect["x"] - 1, rect["y"] - 1);
  EXPECT_NEAR(canvas.x + moved.x, expected.x, 2);
  EXPECT_NEAR(canvas.y + moved.y, expected.y, 2);
  // Its rim's top row meets the blurred edge of its own shadow: a pixel either way.
  const rJourneyRect circle_again = circle_ink(reopened);
  EXPECT_NEAR(circle_again.x, circle.x, 1);
  EXPECT_NEAR(circle_again.y, circle.y, 1);
  EXPECT_NEAR(circle_again.x + circle_again.width, circle.x + circle.width, 1);
  EXPECT_NEAR(circle_again.y + circle_again.height, circle.y + circle.height, 1);
  ASSERT_TRUE(CloseByKeyboard());
}

}  // namespace designer_journey
