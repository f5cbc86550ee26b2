// A new installation through the setup window: the program downloaded under its former name
// says so first; the welcome page goes on with Return, the licence is agreed to and left by
// keyboard, the destination page refuses the root and a folder it cannot make, then
// installs into the user's own folder. The finish page asks about the login, and Finish
// starts the installed program.
#include "tests/journeys/setup/setup_journey.h"

#include <signal.h>

#include <filesystem>

namespace setup_journey {

namespace fs = std::filesystem;

namespace {

bool client_size(tJourneyWindow window, int32_t width, int32_t height) {
  const rJourneyRect client = window_client(window);
  return client.width == width && client.height == height;
}

}  // namespace

TEST_F(Journey, SetupInstall) {
  const std::string former = "Quellon-Orvanta-Screenshot-Installer";
  Download(former);
  ASSERT_TRUE(Start(former));

  // The former name: a notice before anything else, passed with Return.
  tJourneyWindow box = 0;
  ASSERT_TRUE(WaitBox("the rename notice", box, "Just Information for You to know"));
  EXPECT_TRUE(client_size(box, 500, 270));
  Shot("setup_rename_notice.png", box);
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitNoBox());

  // The welcome page; Return presses Continue from the page's text.
  ASSERT_TRUE(WaitSetupWindow());
  ASSERT_TRUE(wait_for("the setup window active", [&] { return active_window() == SetupWindow(); }));
  ASSERT_TRUE(WaitChanged("the welcome page drawn", cnPageText, {}));
  Shot("setup_welcome.png", SetupWindow());
  rJourneyImage before = Part(cnPageRow);
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitChanged("the licence page", cnPageRow, before));
  Shot("setup_licence.png", SetupWindow());

  // The wheel over the licence scrolls its text (the view follows each step) and back up
  // brings the same top again; the focus stays where it was.
  const rJourneyImage licence_top = Part(cnPageText);
  input.MoveTo(At({400, 250}));
  for (int32_t step = 0; step < 3; ++step) input.Press(5), input.Release(5);
  ASSERT_TRUE(WaitChanged("the licence scrolled down", cnPageText, licence_top));
  Shot("setup_licence_scrolled.png", SetupWindow());
  for (int32_t step = 0; step < 3; ++step) input.Press(4), input.Release(4);
  ASSERT_TRUE(wait_for("the licence's top again", [&] { return same_pixels(Part(cnPageText), licence_top); }));

  // Tab to the agreement and Space: Continue turns usable; Tab on to it and Return.
  before = Part(cnBarButtons);
  ASSERT_TRUE(input.Key("Tab"));
  ASSERT_TRUE(input.Key("space"));
  ASSERT_TRUE(WaitChanged("Continue usable", cnBarButtons, before));
  Shot("setup_licence_agreed.png", SetupWindow());
  before = Part(cnPageRow);
  for (const char* stop : {"Print", "Animate", "Previous", "Continue"}) ASSERT_TRUE(input.Key("Tab")) << stop;
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitChanged("the destination page", cnPageRow, before));
  Shot("setup_destination.png", SetupWindow());

  // The destination typed and Install clicked: the root is refused, then a folder whose
  // parent is missing; each box closes with Return and the page stays.
  const auto install_into = [&](const std::string& destination) { InstallInto(destination); };
  install_into("/");
  ASSERT_TRUE(WaitBox("Can't Install", box, cnWindowTitle));
  EXPECT_TRUE(client_size(box, 460, 320));
  Shot("setup_cant_install.png", box);
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitBackFromBox(cnEditBox));
  install_into("/no-such-folder-of-the-journey/Pictavon-Free");
  ASSERT_TRUE(WaitBox("Can't Create Folder", box, cnWindowTitle));
  EXPECT_TRUE(client_size(box, 350, 200));
  Shot("setup_cant_create_folder.png", box);
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitBackFromBox(cnEditBox));
  EXPECT_FALSE(fs::exists(Destination()));

  // The user's own folder: the log, then the question about the login (No is the default;
  // Shift+Tab moves to Yes).
  install_into(home.Home() + "/.local/opt/Pictavon-Free");
  ASSERT_TRUE(WaitBox("Start at Login ?", box, cnWindowTitle));
  EXPECT_TRUE(client_size(box, 400, 220));
  Shot("setup_start_at_login.png", box);
  ASSERT_TRUE(input.Chord({"Shift_L", "Tab"}));
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitNoBox());
  EXPECT_TRUE(wait_for("the autostart entry", [&] { return fs::exists(AutostartEntry()); }));
  ASSERT_TRUE(WaitFinishPage());
  Shot("setup_finish.png", SetupWindow());

  // What the installation left in the user's folders.
  EXPECT_TRUE(fs::exists(Destination() + "Quellon-Pictavon"));
  EXPECT_TRUE(fs::exists(Destination() + "iData/uninstall.config"));
  EXPECT_TRUE(fs::exists(UninstallEntry()));
  EXPECT_TRUE(fs::exists(home.Data() + "/applications/Pictavon-Free/Pictavon-Free.desktop"));
  EXPECT_TRUE(fs::exists(home.Home() + "/Desktop/Pictavon-Free.desktop"));

  // Finish with "Start Application Now" ticked: the window goes, the program comes.
  input.Click(At(cnFinish));
  ASSERT_TRUE(Program().Wait(5000));
  EXPECT_EQ(Program().ExitCode(), 0);
  tJourneyWindow icon = 0;
  ASSERT_TRUE(wait_for("the installed program's tray icon", [&] { return (icon = tray_icon("Quellon-Pictavon")) != 0; },
                       15000));
  // Its first start asks about update checks: the program is up and shows its window.
  tJourneyWindow shown = 0;
  EXPECT_TRUE(wait_for("the installed program's first window", [&] {
    shown = find_window("Quellon-Pictavon");
    return shown != 0 && window_viewable(shown);
  }, 10000));
  if (shown) save_screenshot("setup_started_program.png", window_frame(shown));
  // The installed program, run as the user, ends by its id.
  const int32_t started = shown ? window_pid(shown) : window_pid(icon);
  ASSERT_GT(started, 0);
  kill(started, SIGTERM);
  EXPECT_TRUE(wait_for("the installed program gone", [&] { return tray_icon("Quellon-Pictavon") == 0; }));
}

}  // namespace setup_journey
