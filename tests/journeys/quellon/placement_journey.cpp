// Placement: the composer comes back where the user left it: after hides and shows from the
// tray and after restarts its client rectangle is the same; a place off every monitor (from
// another desktop's layout) opens on this screen.
#include "tests/journeys/quellon/quellon_journey.h"

#include "capture/settings/com_capture_config.h"
#include "tests/support/zef_test_file.h"

namespace quellon_journey {

TEST_F(Journey, Placement) {
  Settings().sshow_ic = true;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitComposerActive(10000));
  // Moved and sized as a user does with the window manager.
  move_resize_window(Composer(), {180, 120, 900, 700});
  rJourneyRect placed;
  ASSERT_TRUE(wait_for("the composer at 900 x 700", [&] {
    placed = window_client(Composer());
    return placed.width == 900 && placed.height == 700;
  }));
  auto text = [](const rJourneyRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + " x " + std::to_string(r.height);
  };
  auto back_where_it_was = [&] {
    EXPECT_TRUE(wait_for("the composer where it was left", [&] { return window_client(Composer()) == placed; }))
        << text(window_client(Composer())) << ", left at " << text(placed);
  };

  for (int32_t cycle = 1; cycle <= 4; ++cycle) {
    SCOPED_TRACE("hidden and shown " + std::to_string(cycle));
    ASSERT_TRUE(PressUntil({"Alt_L", "F4"}, [&] { return !ComposerViewable(); }, "the composer closed"));
    input.Click(window_client(Program().TrayIcon()).Center());
    ASSERT_TRUE(WaitComposerActive());
    back_where_it_was();
  }
  for (int32_t start = 1; start <= 4; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    ASSERT_TRUE(ExitFromTray());
    ASSERT_TRUE(Program().Wait(10000)) << "still running 10 s after Exit";
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitComposerActive(10000));
    back_where_it_was();
  }
  save_screenshot("placement-fifth-start.png");

  // A place off every monitor.
  ASSERT_TRUE(ExitFromTray());
  ASSERT_TRUE(Program().Wait(3000));
  rCaptureCommons stored;
  ASSERT_TRUE(capture_config_read(stored, zef_test::read_file(SettingsFile()), nullptr, nullptr));
  stored.form_comp.x = 5000;
  stored.form_comp.y = 3000;
  zef_test::write_file(SettingsFile(), capture_config_text(stored, nullptr, nullptr));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitComposerActive(10000));
  const rJourneyImage screen = grab_screen();
  const rJourneyRect shown = window_frame(Composer());
  EXPECT_GE(shown.x, 0) << text(shown);
  EXPECT_GE(shown.y, 0) << text(shown);
  EXPECT_LE(shown.x + shown.width, screen.width) << text(shown);
  EXPECT_LE(shown.y + shown.height, screen.height) << text(shown);
}

}  // namespace quellon_journey
