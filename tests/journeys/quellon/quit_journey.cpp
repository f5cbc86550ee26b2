// Quit: a capture into the composer that was never open is work: Ctrl+N asks first, and
// "Exit Pictavon" from the tray asks first; "No" ends the program at once with status 0,
// its icon leaves the tray, its socket goes, its settings are written, and a new start
// takes the lock.
#include "tests/journeys/quellon/quellon_journey.h"

#include <chrono>
#include <filesystem>

namespace quellon_journey {

namespace fs = std::filesystem;

TEST_F(Journey, Quit) {
  WriteSettings();
  // Older than the start: the exit writes the settings again.
  const auto seeded = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(SettingsFile(), seeded);
  ASSERT_TRUE(Start());
  const std::string socket = Socket();
  ASSERT_TRUE(wait_for("the program's socket", [&] { return fs::exists(socket); }));
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());

  // Save, don't save, or keep it: Escape keeps it.
  tJourneyWindow question = 0;
  ASSERT_TRUE(PressUntil({"Control_L", "n"}, [&] { return Dialog() != 0; }, "a question before the new composition"));
  ASSERT_TRUE(WaitDialog("", question));
  save_screenshot("quit-new-question.png", window_frame(question));
  ASSERT_TRUE(input.Key("Escape"));
  ASSERT_TRUE(WaitNoDialog());
  EXPECT_TRUE(wait_for("the capture still on the canvas", [&] { return PatternInComposer(); }));

  ASSERT_TRUE(ExitFromTray());
  ASSERT_TRUE(WaitDialog("", question));
  save_screenshot("quit-question.png", window_frame(question));
  // Yes, No, Cancel: "No" is next to the focused "Yes".
  ASSERT_TRUE(input.Key("Tab"));
  ASSERT_TRUE(input.Key("Return"));
  EXPECT_TRUE(Program().Wait(3000)) << "still running 3 s after No";
  EXPECT_EQ(Program().ExitCode(), 0);
  EXPECT_TRUE(wait_for("the tray icon gone", [&] { return tray_icon(cnProgram) == 0; }));
  EXPECT_FALSE(fs::exists(socket));
  EXPECT_GT(fs::last_write_time(SettingsFile()), seeded);

  ASSERT_TRUE(StartFresh());
  EXPECT_TRUE(Program().Running());
}

}  // namespace quellon_journey
