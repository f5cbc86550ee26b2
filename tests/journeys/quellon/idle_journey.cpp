// Idle: the program left in the tray with its composer closed sleeps: its main thread
// wakes at most ten times in ten seconds.
#include "tests/journeys/quellon/quellon_journey.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace quellon_journey {

TEST_F(Journey, Idle) {
  ASSERT_TRUE(Start());
  // Its start-up steps done (they run on the first ticks), it has nothing left to do.
  ASSERT_TRUE(wait_for("the program's socket", [&] {
    return std::filesystem::exists(home.Runtime() + "/" + cnProgram + ".socket");
  }));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_FALSE(ComposerViewable());
  const int64_t before = Program().MainThreadCount("voluntary_ctxt_switches");
  ASSERT_GE(before, 0);
  // The measure is time itself: ten seconds, whatever the build.
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const int64_t after = Program().MainThreadCount("voluntary_ctxt_switches");
  EXPECT_LE(after - before, 10);
}

}  // namespace quellon_journey
