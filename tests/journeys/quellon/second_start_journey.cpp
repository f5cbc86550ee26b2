// Second start: starting the program again while it runs with its composer hidden shows
// that composer; the second process ends with status 0 at once and the first goes on.
#include "tests/journeys/quellon/quellon_journey.h"

namespace quellon_journey {

TEST_F(Journey, SecondStart) {
  ASSERT_TRUE(Start());
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  ASSERT_TRUE(target->Hide());
  ASSERT_TRUE(PressUntil({"Alt_L", "F4"}, [&] { return !ComposerViewable(); }, "the composer closed"));
  const int32_t first = Program().Pid();

  cJourneyProgram second(home, cnProgram);
  ASSERT_TRUE(second.Started());
  EXPECT_TRUE(second.Wait(2000)) << "the second start still runs";
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_TRUE(WaitComposerActive());
  EXPECT_TRUE(wait_for("the composition on the canvas", [&] { return PatternInComposer(); }));
  EXPECT_TRUE(Program().Running());
  EXPECT_EQ(Program().Pid(), first);
}

}  // namespace quellon_journey
