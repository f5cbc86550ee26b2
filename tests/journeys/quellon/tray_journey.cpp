// Tray: "Hide Image Composer" from the tray icon's menu hides the composer and leaves the
// icon in the tray, drawn; a left click on the icon brings the same composition back; again
// and again.
#include "tests/journeys/quellon/quellon_journey.h"

#include <set>
#include <vector>

namespace quellon_journey {

TEST_F(Journey, Tray) {
  ASSERT_TRUE(Start());
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  ASSERT_TRUE(target->Hide());
  ASSERT_TRUE(wait_for("the capture on the canvas", [&] { return PatternInComposer(); }));

  // The icon's picture, not an empty square: more than a few colours in its window.
  auto icon_drawn = [&](tJourneyWindow icon) {
    const rJourneyImage shown = grab_rect(window_client(icon));
    const std::set<uint32_t> colours(shown.pixels.begin(), shown.pixels.end());
    return colours.size() > 4;
  };
  for (int32_t round = 1; round <= 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The menu's last items: "Hide Image Composer", a separator, "Exit Pictavon".
    ASSERT_TRUE(OpenTrayMenu());
    if (round == 1) {
      // With "Exit Pictavon" selected, once drawn: the band and its caption must read.
      const std::vector<tJourneyWindow> menus = popup_windows(cnProgram);
      ASSERT_FALSE(menus.empty());
      const rJourneyImage before = grab_rect(window_frame(menus.front()));
      ASSERT_TRUE(input.Key("Up"));
      EXPECT_TRUE(wait_for("the last item selected",
                           [&] { return grab_rect(window_frame(menus.front())).pixels != before.pixels; }));
      save_screenshot("tray-menu.png", {0, 0, 700, 500});
    } else {
      ASSERT_TRUE(input.Key("Up"));
    }
    ASSERT_TRUE(input.Key("Up"));
    ASSERT_TRUE(input.Key("Return"));
    ASSERT_TRUE(wait_for("the composer hidden", [&] { return !ComposerViewable(); }));
    // The icon would go with the windows it closes, a moment after them.
    if (round == 1)
      EXPECT_FALSE(holds_within([&] { return Program().TrayIcon() == 0; }, 1000)) << "the tray icon went with the composer";
    tJourneyWindow icon = 0;
    ASSERT_TRUE(wait_for("the tray icon there and drawn", [&] {
      icon = Program().TrayIcon();
      return icon && icon_drawn(icon);
    }));

    input.Click(window_client(icon).Center());
    ASSERT_TRUE(WaitComposerActive());
    EXPECT_TRUE(wait_for("the same composition back", [&] { return PatternInComposer(); }));
    if (round == 1) save_screenshot("tray-composer-back.png", window_frame(Composer()));
  }
}

}  // namespace quellon_journey
