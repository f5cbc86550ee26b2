// Help centre: opened from the composer with F1, it blocks the composer alone: the tray
// icon's menu opens over it, its "Capture Key" modes open and close from the keyboard, and
// "Exit Pictavon" there ends the program.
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
  // Nothing is selected in a menu opened by the mouse: Up selects the last item, "Exit
  // Pictavon"; twice more, past "Hide Image Composer", is "Capture Key", whose modes Right
  // opens and Left closes; Down twice comes back to "Exit Pictavon".
  for (const char* key : {"Up", "Up", "Up", "Right"}) ASSERT_TRUE(input.Key(key));
  ASSERT_TRUE(wait_for("the capture key's modes open", [&] { return popup_windows(cnProgram).size() == 2; }));
  save_screenshot("help-centre-capture-key-modes.png");
  ASSERT_TRUE(input.Key("Left"));
  ASSERT_TRUE(wait_for("the capture key's modes closed", [&] { return popup_windows(cnProgram).size() == 1; }));
  for (const char* key : {"Down", "Down", "Return"}) ASSERT_TRUE(input.Key(key));
  EXPECT_TRUE(Program().Wait(3000)) << "still running 3 s after Exit";
  EXPECT_EQ(Program().ExitCode(), 0);
}

}  // namespace quellon_journey
