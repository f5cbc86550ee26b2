// A second run finds the installation: installed without a window first, then the setup
// program started with "-update" while the program seems to run (its lock held) says
// "Exit Application First", asks Update or a New Installation, and once the program is
// gone, Update goes straight to the log and a finish page that only offers the start.
#include "tests/journeys/setup/setup_journey.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace setup_journey {

namespace fs = std::filesystem;

TEST_F(Journey, SetupUpdate) {
  Download(cnInstaller);
  ASSERT_EQ(Run(cnInstaller, {"--install", "--desktop-icon", "no"}), 0);
  ASSERT_TRUE(fs::exists(Destination() + "Quellon-Pictavon"));
  EXPECT_FALSE(fs::exists(home.Home() + "/Desktop/Pictavon-Free.desktop"));
  const auto recorded = fs::last_write_time(Destination() + "iData/uninstall.config");

  // The program's lock held as a running copy holds it, with no socket to ask it by.
  const std::string lock = home.Runtime() + "/Quellon-Pictavon.lock";
  const int held = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  if (AsOtherUser()) ASSERT_EQ(fchown(held, 65534, 65534), 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  ASSERT_TRUE(Start(cnInstaller, {"-UPDATE"}));
  tJourneyWindow box = 0;
  ASSERT_TRUE(WaitBox("Exit Application First", box, cnWindowTitle));
  EXPECT_EQ(window_client(box).width, 420);
  Shot("setup_exit_first.png", box);
  ASSERT_TRUE(input.Key("Return"));
  // Active and drawn: a key sent while the box is still being painted can be lost.
  cStillPicture drawn(std::chrono::milliseconds(150));
  ASSERT_TRUE(wait_for("the update question", [&] {
    box = Box(cnWindowTitle);
    return box != 0 && window_client(box).width == 640 && active_window() == box &&
           drawn.Settled(grab_rect(window_client(box)));
  }));
  Shot("setup_update_question.png", box);
  EXPECT_NE(SetupWindow(), 0u);

  // The program has ended; Update, the default, goes on.
  close(held);
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitFinishPage());
  EXPECT_FALSE(holds_within([&] { return Box() != 0; }, 1000)) << "an update asks nothing about the login";
  Shot("setup_update_finish.png", SetupWindow());
  EXPECT_GT(fs::last_write_time(Destination() + "iData/uninstall.config"), recorded) << "the record written again";
  EXPECT_FALSE(fs::exists(home.Home() + "/Desktop/Pictavon-Free.desktop")) << "an update makes no entries";

  // "Start Application Now" unticked: Finish ends the setup and starts nothing.
  const rJourneyImage ticked = Part(cnBarMiddle);
  input.Click(At(cnStartNowBox));
  ASSERT_TRUE(WaitChanged("the start unticked", cnBarMiddle, ticked));
  input.Click(At(cnFinish));
  ASSERT_TRUE(Program().Wait(5000));
  EXPECT_EQ(Program().ExitCode(), 0);
  EXPECT_FALSE(holds_within([&] { return tray_icon("Quellon-Pictavon") != 0; }, 1500));
}

}  // namespace setup_journey
