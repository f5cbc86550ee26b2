// Tray: "Hide Image Composer" from the tray icon's menu hides the composer and leaves the
// icon in the tray; a left click on the icon brings the same composition back.
#include "tests/journeys/quellon/quellon_journey.h"

namespace quellon_journey {

TEST_F(Journey, Tray) {
  ASSERT_TRUE(Start());
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  ASSERT_TRUE(target->Hide());
  ASSERT_TRUE(wait_for("the capture on the canvas", [&] { return PatternInComposer(); }));

  // The menu's last items: "Hide Image Composer", a separator, "Exit Pictavon".
  ASSERT_TRUE(OpenTrayMenu());
  save_screenshot("tray-menu.png", {0, 0, 700, 500});
  ASSERT_TRUE(input.Key("Up"));
  ASSERT_TRUE(input.Key("Up"));
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(wait_for("the composer hidden", [&] { return !ComposerViewable(); }));
  EXPECT_FALSE(holds_within([&] { return Program().TrayIcon() == 0; }, 1000)) << "the tray icon went with the composer";

  const tJourneyWindow icon = Program().TrayIcon();
  ASSERT_NE(icon, 0u);
  input.Click(window_client(icon).Center());
  ASSERT_TRUE(WaitComposerActive());
  EXPECT_TRUE(wait_for("the same composition back", [&] { return PatternInComposer(); }));
  save_screenshot("tray-composer-back.png", window_frame(Composer()));
}

}  // namespace quellon_journey
