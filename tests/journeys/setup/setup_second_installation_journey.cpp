// A second installation attempted beside the first: installed without a window, then the
// setup program started again; the user chooses a new installation, goes through the pages
// by keyboard and types another folder. The setup refuses it (both installations would
// share their menu entries, uninstall entry and data folder) and offers the update of the
// first instead: Cancel keeps the page, Update updates the first where it is, and nothing is
// made in the other folder.
#include "tests/journeys/setup/setup_journey.h"

#include <chrono>
#include <filesystem>

namespace setup_journey {

namespace fs = std::filesystem;

TEST_F(Journey, SetupSecondInstallation) {
  WriteUserDirs();
  Download(cnInstaller);
  ASSERT_EQ(Run(cnInstaller, {"--install", "--desktop-icon", "no"}), 0);
  const auto recorded = fs::last_write_time(Destination() + "iData/uninstall.config");

  // The installation is found: Escape leaves the question for a new installation.
  ASSERT_TRUE(Start(cnInstaller));
  tJourneyWindow box = 0;
  cStillPicture drawn(std::chrono::milliseconds(150));
  ASSERT_TRUE(wait_for("the update question", [&] {
    box = Box(cnWindowTitle);
    return box != 0 && window_client(box).width == 640 && active_window() == box &&
           drawn.Settled(grab_rect(window_client(box)));
  }));
  ASSERT_TRUE(input.Key("Escape"));
  ASSERT_TRUE(WaitNoBox());
  ASSERT_TRUE(WaitSetupWindow());
  ASSERT_TRUE(wait_for("the setup window active", [&] { return active_window() == SetupWindow(); }));
  ASSERT_TRUE(WaitChanged("the welcome page drawn", cnPageText, {}));
  ToDestinationPage();

  // Another folder: refused, the update of the first offered; Return keeps the page.
  const std::string elsewhere = home.Home() + "/apps/Pictavon-Free";
  InstallInto(elsewhere);
  ASSERT_TRUE(WaitBox("Can't Install", box, cnWindowTitle));
  EXPECT_EQ(window_client(box).width, 520);
  EXPECT_EQ(window_client(box).height, 340);
  Shot("setup_second_installation.png", box);
  ASSERT_TRUE(input.Key("Return")) << "Cancel is the default";
  ASSERT_TRUE(WaitBackFromBox(cnEditBox));

  // Again, and Update (Shift+Tab from Cancel): the first is updated where it is.
  input.Click(At(cnContinue));
  ASSERT_TRUE(WaitBox("Can't Install again", box, cnWindowTitle));
  ASSERT_TRUE(input.Chord({"Shift_L", "Tab"}));
  ASSERT_TRUE(input.Key("Return"));
  // The record is written last: only then may the bar's middle be taken for the finish page
  // (what the box left on the bar can hold still for a while on a slow machine).
  EXPECT_TRUE(wait_for("the first one's record written again", [&] {
    return fs::last_write_time(Destination() + "iData/uninstall.config") > recorded;
  }, 30000));
  ASSERT_TRUE(WaitFinishPage());
  EXPECT_FALSE(holds_within([&] { return Box() != 0; }, 1000)) << "an update asks nothing about the login";
  Shot("setup_second_installation_updated.png", SetupWindow());
  EXPECT_FALSE(fs::exists(home.Home() + "/apps")) << "nothing made in the other folder";

  // Finish without starting the program.
  const rJourneyImage ticked = Part(cnBarMiddle);
  input.Click(At(cnStartNowBox));
  ASSERT_TRUE(WaitChanged("the start unticked", cnBarMiddle, ticked));
  input.Click(At(cnFinish));
  ASSERT_TRUE(Program().Wait(5000));
  EXPECT_EQ(Program().ExitCode(), 0);
}

}  // namespace setup_journey
