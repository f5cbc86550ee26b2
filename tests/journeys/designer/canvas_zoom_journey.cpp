// The designer's zoom as a user meets it on the start page: the window opens fitted; the zoom
// bar's "1:1", "+" and "Fit" by keyboard change how large the welcome panel shows; the Zoom
// tool chosen on the tools bar zooms into a dragged band and Shift-click steps back to the
// view before; the "New Type Tool" tile offers its tools and "Rectangle Tool" is chosen.
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/journeys/designer/designer_journey.h"

namespace designer_journey {

namespace {

// The panel's width within a couple of pixels of the wanted one.
bool about(int32_t width, int32_t wanted) { return std::abs(width - wanted) <= 3; }

}  // namespace

TEST_F(Journey, DesignerZoom) {
  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  cDesignerInput& hand = input;
  hand.MoveTo({client.x + client.width - 5, client.y + 5});
  cStartPage page;
  ASSERT_TRUE(wait_for("the welcome panel", [&] { return !(page.panel = welcome_panel(client)).Empty(); }));
  const int32_t fitted = page.panel.width;
  save_screenshot("designer_zoom_fitted.png");
  const auto width_becomes = [&](const std::string& what, const std::function<bool(int32_t)>& wanted) {
    return wait_for(what, [&] {
      page.panel = welcome_panel(client);
      return !page.panel.Empty() && wanted(page.panel.width);
    });
  };

  // ---- the zoom bar by keyboard: from the canvas tools, Tab reaches "-", "+", "Fit", "1:1";
  // "Fit" and "1:1" leave the keyboard on the canvas, from which Tab goes round over the
  // status bar's two menus to the canvas tools again ----
  const auto tab = [&](int32_t times) {
    for (int32_t i = 0; i < times; ++i) input.Key("Tab");
  };
  tab(4);
  input.Key("space");  // "1:1"
  ASSERT_TRUE(width_becomes("the design one to one", [](int32_t w) { return about(w, int32_t(cnPageWidth)); }));
  save_screenshot("designer_zoom_one_to_one.png");
  tab(3 + 2);
  input.Key("space");  // "+"
  ASSERT_TRUE(width_becomes("a step larger", [](int32_t w) { return w > int32_t(cnPageWidth) + 15; }));
  save_screenshot("designer_zoom_plus.png");
  tab(1);
  input.Key("space");  // "Fit"
  ASSERT_TRUE(width_becomes("fitted again", [&](int32_t w) { return about(w, fitted); }));

  // ---- the Zoom tool, the third of the canvas tools: a band, then Shift-click back ----
  tab(3);
  input.Key("Right");
  input.Key("Right");
  input.Key("space");
  const rJourneyPoint from = page.At(120, 60), to = page.At(270, 200);
  hand.Drag(from, to);
  // Zoomed in, the panel's bottom (where it is found by) may lie below the view.
  ASSERT_TRUE(wait_for("zoomed into the band", [&] {
    page.panel = welcome_panel(client);
    return page.panel.Empty() || page.panel.width > fitted * 3 / 2;
  }));
  save_screenshot("designer_zoom_band.png");
  // A press on a tile would be the tile's.
  // The band ended over a tile: the pointer goes first, up and left to the page's background,
  // and the tile lets go (its hint in the status bar goes with it), as a hand's click comes
  // after the move.
  const rJourneyPoint away{from.x - 150, from.y - 100};
  const rJourneyRect hint{client.x + 4, client.y + client.height - 24, client.width / 2, 20};
  hand.MoveTo(away);
  ASSERT_TRUE(wait_for("the tile let go", [&] {
    return grab_rect(hint).InkBox(dark_ink).Empty();
  }));
  hand.Hold("Shift_L", true);
  hand.Click(away);
  hand.Hold("Shift_L", false);
  ASSERT_TRUE(width_becomes("the view as before", [&](int32_t w) { return about(w, fitted); }));
  save_screenshot("designer_zoom_back.png");

  // ---- the "New Type Tool" tile offers the type tools; "Rectangle Tool" is chosen ----
  hand.MoveTo(page.At(230 + 35, 90 + 35));
  ASSERT_TRUE(wait_for("the tile's hint", [&] { return !grab_rect(hint).InkBox(dark_ink).Empty(); }));
  hand.Click(page.At(230 + 35, 90 + 35));
  ASSERT_TRUE(WaitMenu("the type tools"));
  save_screenshot("designer_zoom_type_tools.png");
  for (int32_t i = 0; i < 3; ++i) input.Key("Down");  // Line, Ellipse, Rectangle
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(CloseByKeyboard());
}

}  // namespace designer_journey
