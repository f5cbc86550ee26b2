// First start: the program started in a fresh home, with no settings of its own, embeds its
// tray icon, opens the composer with the start tiles, asks the one question about update
// checks (its box ticked) and nothing else (no help centre), keeps its files in the
// product's own folders and writes no autostart entry.
#include "tests/journeys/quellon/quellon_journey.h"

#include <filesystem>

#include "capture/settings/com_capture_config.h"
#include "tests/support/zef_test_file.h"

namespace quellon_journey {

namespace fs = std::filesystem;

TEST_F(Journey, FirstStart) {
  // Nothing written before the start: the program's defaults.
  ASSERT_TRUE(StartFresh());
  ASSERT_NE(Program().TrayIcon(), 0u);

  // The question comes first; "No Update Checks" has the focus.
  tJourneyWindow question = 0;
  ASSERT_TRUE(WaitDialog("", question, 10000));
  save_screenshot("first-start-question.png", window_frame(question));
  // As wide again as its buttons and box need.
  const rJourneyRect asked = window_client(question);
  EXPECT_GE(asked.width, 520);
  EXPECT_LT(asked.width, 640);
  EXPECT_EQ(asked.height, 340);
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitNoDialog());
  // Then the composer, with the start tiles.
  ASSERT_TRUE(WaitComposerActive());
  EXPECT_TRUE(wait_for("the start tiles on the empty canvas", [&] { return TilesShown(); }));
  save_screenshot("first-start-composer.png", window_frame(Composer()));
  // Nothing else opens: no help centre, no second question.
  EXPECT_FALSE(holds_within([&] { return Program().ViewableWindows().size() > 1; }, 2000))
      << "a window besides the composer: " << window_title(Program().ViewableWindows().back());

  // Its folders are the product's own ("Pictavon-Free" for a program in a folder named
  // "bin"), and it wrote no autostart entry; ~/bin, a folder on PATH, is not made.
  ExitFromTray();
  ASSERT_TRUE(Program().Wait(3000));
  EXPECT_TRUE(fs::is_directory(home.Data() + "/Pictavon-Free"));
  EXPECT_FALSE(fs::exists(home.Data() + "/bin"));
  EXPECT_FALSE(fs::exists(home.Home() + "/bin"));
  EXPECT_FALSE(fs::exists(home.Config() + "/autostart"));
  // The answer as written: no checks, and the box that asks again came ticked; no login
  // start, no help centre at start.
  rCaptureCommons stored;
  ASSERT_TRUE(capture_config_read(stored, zef_test::read_file(SettingsFile()), nullptr, nullptr));
  EXPECT_TRUE(stored.noask_fu);
  EXPECT_FALSE(stored.check_fu);
  EXPECT_FALSE(stored.start_ww);
  EXPECT_FALSE(stored.sshow_hc);

  // The answer holds: the next start asks nothing. The composer comes (its "Opening Image
  // Composer" wait window is no question) and no dialog follows it.
  ASSERT_TRUE(StartFresh());
  ASSERT_TRUE(WaitComposerActive());
  EXPECT_FALSE(holds_within([&] { return Dialog() != 0; }, 3000)) << window_title(Dialog());
}

}  // namespace quellon_journey
