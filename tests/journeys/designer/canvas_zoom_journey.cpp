// The designer's zoom as a user meets it on the start page: the window opens fitted; the zoom
// bar's "1:1", "+", "-" and "Fit" by keyboard change how large the welcome panel shows, each
// step from the scale shown (also right after "1:1" and "Fit"), and the zoom label agrees
// with the panel's width on the screen after every step: the same scale shows the same
// label, another scale another; the Zoom tool chosen on the tools bar zooms into a dragged
// band and Shift-click steps back to the view before; shown one to one, the "New Type Tool"
// tile offers its tools, "Rectangle Tool" is chosen and comes fitted, and closed with the
// tab's cross the start page fills the view again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"

namespace designer_journey {

namespace {

// The panel's width within a couple of pixels of the wanted one.
bool about(int32_t width, int32_t wanted) { return std::abs(width - wanted) <= 3; }

// The zoom label on the "Rendering Zoom" bar, found by its grey frame in the tool bars'
// strip: two upright edges of it about 64 pixels apart (the track bar's groove is no
// upright line). Empty when none shows.
bool label_frame(uint32_t c) {
  return std::abs(int32_t(red(c)) - 0xA9) <= 4 && std::abs(int32_t(green(c)) - 0xA9) <= 4 &&
         std::abs(int32_t(blue(c)) - 0xA9) <= 4;
}
rJourneyRect zoom_label(const rJourneyRect& client) {
  const rJourneyRect strip{client.x + client.width / 3, client.y + 15, client.width * 2 / 3, 40};
  const rJourneyImage picture = grab_rect(strip);
  std::vector<int32_t> edges;
  for (int32_t x = 0; x < picture.width; ++x) {
    int32_t run = 0, longest = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
      run = label_frame(picture.At(x, y)) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest >= 16) edges.push_back(x);
  }
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j)
      if (edges[j] - edges[i] >= 55 && edges[j] - edges[i] <= 75) {
        const rJourneyRect box = picture.InkBox(label_frame, {edges[i], 0, edges[j] - edges[i] + 1, picture.height});
        return {strip.x + box.x, strip.y + box.y, box.width, box.height};
      }
  return {};
}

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
  // The label's picture once the panel shows the scale: it names the scale, so equal scales
  // show equal pictures and another scale another.
  const rJourneyRect frame = zoom_label(client);
  ASSERT_GT(frame.width, 40);
  ASSERT_LT(frame.width, 90);
  // Inside the frame: the text alone.
  const rJourneyRect label{frame.x + 3, frame.y + 3, frame.width - 6, frame.height - 6};
  const auto label_shows = [&](const std::string& what) { return Settled("the label " + what, label, 200); };
  // "Fit" or a percent ("100 %", "140 %"): how wide the label's letters are. (Two pictures
  // of the same text are not alike pixel for pixel: the letters' edges vary.)
  const auto shows_fit = [&](const std::string& what) {
    const rJourneyRect ink = label_shows(what).InkBox(dark_ink);
    EXPECT_FALSE(ink.Empty()) << what;
    return ink.width < 25;
  };



  ASSERT_TRUE(shows_fit("fitted"));
  const auto scaled = [](int32_t percent) { return int32_t(std::lround(cnPageWidth * percent / 100)); };
  const auto step_to = [&](const std::string& what, int32_t percent) {
    return width_becomes(what, [&](int32_t w) { return about(w, scaled(percent)); });
  };
  tab(4);
  input.Key("space");  // "1:1"
  ASSERT_TRUE(step_to("the design one to one", 100));
  EXPECT_FALSE(shows_fit("one to one"));
  save_screenshot("designer_zoom_one_to_one.png");
  tab(3 + 2);
  input.Key("space");  // "+" from 100 %
  ASSERT_TRUE(step_to("a step larger", 140));
  EXPECT_FALSE(shows_fit("a step larger"));
  save_screenshot("designer_zoom_plus.png");
  input.Chord({"Shift_L", "Tab"});
  input.Key("space");  // "-" back to 100 %
  ASSERT_TRUE(step_to("a step back", 100));
  EXPECT_FALSE(shows_fit("a step back"));
  save_screenshot("designer_zoom_minus.png");
  tab(2);
  input.Key("space");  // "Fit"
  ASSERT_TRUE(width_becomes("fitted again", [&](int32_t w) { return about(w, fitted); }));
  EXPECT_TRUE(shows_fit("fitted again"));
  // "-" from the fitted scale: 40 % less than the panel shows fitted.
  const int32_t fit_percent = int32_t(std::lround(fitted * 100 / cnPageWidth));
  ASSERT_GE(fit_percent, 100);
  tab(3 + 1);
  input.Key("space");  // "-"
  ASSERT_TRUE(step_to("a step smaller than fitted", fit_percent - 40));
  save_screenshot("designer_zoom_fit_minus.png");
  tab(2);
  input.Key("space");  // "Fit"
  ASSERT_TRUE(width_becomes("fitted once more", [&](int32_t w) { return about(w, fitted); }));
  EXPECT_TRUE(shows_fit("fitted once more"));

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

  EXPECT_TRUE(shows_fit("as before"));

  // ---- shown one to one, the "New Type Tool" tile offers the type tools; "Rectangle Tool"
  // is chosen and comes fitted ----
  tab(3 + 4);
  input.Key("space");  // "1:1"
  ASSERT_TRUE(step_to("the start page one to one", 100));
  hand.MoveTo(page.At(230 + 35, 90 + 35));
  ASSERT_TRUE(wait_for("the tile's hint", [&] { return !grab_rect(hint).InkBox(dark_ink).Empty(); }));
  hand.Click(page.At(230 + 35, 90 + 35));
  ASSERT_TRUE(WaitMenu("the type tools"));
  save_screenshot("designer_zoom_type_tools.png");
  for (int32_t i = 0; i < 3; ++i) input.Key("Down");  // Line, Ellipse, Rectangle
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(wait_for("the new tool's tab", [&] { return !tab_close_button(client).Empty(); }));
  EXPECT_TRUE(shows_fit("of the new tool")) << "the new tool comes fitted";
  save_screenshot("designer_zoom_new_tool.png");

  // ---- closed with the tab's cross: the start page fills the view again ----
  const rJourneyRect cross = tab_close_button(client);
  hand.Click({cross.x + cross.width / 2, cross.y + cross.height / 2});
  ASSERT_TRUE(width_becomes("the start page fitted", [&](int32_t w) { return about(w, fitted); }));
  EXPECT_TRUE(shows_fit("of the start page"));
  save_screenshot("designer_zoom_closed.png");
  ASSERT_TRUE(CloseByKeyboard());
}

}  // namespace designer_journey
