// Idle: the program left in the tray with its composer closed sleeps: its main thread
// wakes at most ten times in ten seconds. Asleep, it still serves what wakes it: the
// capture key, a click on its tray icon and the close request.
#include "tests/journeys/quellon/quellon_journey.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace quellon_journey {

TEST_F(Journey, Idle) {
  ASSERT_TRUE(Start());
  // Its start-up steps done (they run on the first ticks), it has nothing left to do. The
  // window it will capture is there before: another program's window is no request.
  ASSERT_TRUE(wait_for("the program's socket", [&] { return std::filesystem::exists(Socket()); }));
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_FALSE(ComposerViewable());
  const int64_t before = Program().MainThreadCount("voluntary_ctxt_switches");
  ASSERT_GE(before, 0);
  // The measure is time itself: ten seconds, whatever the build.
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const int64_t after = Program().MainThreadCount("voluntary_ctxt_switches");
  EXPECT_LE(after - before, 10);

  ASSERT_TRUE(CaptureActiveWindow());
  ASSERT_TRUE(target->Hide());
  ASSERT_TRUE(PressUntil({"Alt_L", "F4"}, [&] { return !ComposerViewable(); }, "the composer closed"));
  input.Click(window_client(Program().TrayIcon()).Center());
  ASSERT_TRUE(WaitComposerActive());
  EXPECT_TRUE(wait_for("the capture on the canvas", [&] { return PatternInComposer(); }));
  ASSERT_TRUE(SendRequest(cnCloseRequest));
  EXPECT_TRUE(Program().Wait(3000)) << "still running 3 s after the close request";
  EXPECT_EQ(Program().ExitCode(), 0);
}

}  // namespace quellon_journey
