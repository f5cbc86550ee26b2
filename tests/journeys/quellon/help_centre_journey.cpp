// Help centre: opened from the composer with F1, it blocks the composer alone: the tray
// icon's menu opens over it, and "Exit Pictavon" there ends the program.
#include "tests/journeys/quellon/quellon_journey.h"

namespace quellon_journey {

TEST_F(Journey, HelpCentre) {
  Settings().sshow_ic = true;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitComposerActive(10000));
  ASSERT_TRUE(PressUntil({"F1"}, [&] { return Program().ViewableWindows().size() == 2; }, "the help centre"));
  save_screenshot("help-centre.png");

  ASSERT_TRUE(OpenTrayMenu());
  save_screenshot("help-centre-tray-menu.png");
  // Nothing is selected in a menu opened by the mouse: Up selects the last item.
  ASSERT_TRUE(input.Key("Up"));
  ASSERT_TRUE(input.Key("Return"));
  EXPECT_TRUE(Program().Wait(3000)) << "still running 3 s after Exit";
  EXPECT_EQ(Program().ExitCode(), 0);
}

}  // namespace quellon_journey
