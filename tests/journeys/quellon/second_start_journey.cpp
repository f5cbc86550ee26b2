// Second start: starting the program again while it runs with its composer hidden shows
// that composer; the second process ends with status 0 at once and the first goes on. The
// same request from a peer of another user shows nothing.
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

  EXPECT_TRUE(OtherUserRefused(cnShowRequest));
  // A show request taken comes up within a tick or two.
  EXPECT_FALSE(holds_within([&] { return ComposerViewable(); }, 500)) << "another user's request showed it";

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
