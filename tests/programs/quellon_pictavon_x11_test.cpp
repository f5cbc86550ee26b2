// The main program as a user runs it, on a real X display with a window manager and a
// notification-area host (the journeys' fixture): started from the build, a second start,
// the capture key through XTest putting the active window on the composer's canvas, Ctrl+S
// there, the close request and a peer of another user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "capture/settings/com_capture_config.h"
#include "platform/zef_platform_instance.h"
#include "tests/journeys/quellon/quellon_journey.h"
#include "tests/support/zef_test_file.h"

namespace {

namespace fs = std::filesystem;
using namespace quellon_journey;

class OnX11 : public cQuellonJourney {};

TEST_F(OnX11, TheProgramRunsOnceCapturesOnTheKeyIntoTheComposerAndClosesOnRequest) {
  ASSERT_TRUE(Start());
  cJourneyProgram& first = Program();
  const std::string runtime = home.Runtime();
  ASSERT_TRUE(wait_for("the program listening", [&] { return fs::exists(runtime + "/" + cnProgram + ".socket"); }));

  // A second start ends at once, and the first goes on.
  {
    cJourneyProgram second(home, cnProgram);
    EXPECT_TRUE(second.Wait(10000));
    EXPECT_EQ(second.ExitCode(), 0);
  }
  EXPECT_TRUE(first.Running());

  // The capture key puts the active window on a new composer's canvas.
  auto target = PatternWindow();
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  // Only the canvas shows the pattern from now on.
  target.reset();
  EXPECT_TRUE(wait_for("the pattern on the canvas", [&] { return PatternInComposer(); }));
  save_screenshot("composer_capture_x11.png");

  // Ctrl+S asks for a name (the composition has none) in the documents' "Compositions"
  // folder and writes it there.
  fs::create_directories(Documents());
  ASSERT_TRUE(input.Chord({"Control_L", "s"}));
  tJourneyWindow dialog = 0;
  ASSERT_TRUE(WaitDialog("Screenshot Composition", dialog));
  ASSERT_TRUE(input.Type("k"));
  save_screenshot("composer_save_dialog_x11.png");
  ASSERT_TRUE(input.Key("Return"));
  const std::string document = Documents() + "/k.Screenshot";
  ASSERT_TRUE(wait_for(document + " written", [&] { return fs::exists(document); }));
  EXPECT_FALSE(fs::exists(document + ".saving"));

  // A peer of another user is refused, and the program goes on.
  if (getuid() == 0) {
    chmod(home.Root().c_str(), 0711);
    chmod(runtime.c_str(), 0711);
    chmod((runtime + "/" + cnProgram + ".socket").c_str(), 0777);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      _exit(instance_send_message(runtime, cnProgram, 1123, 3000) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(first.Wait(300));
    chmod(runtime.c_str(), 0700);
  }

  // The close request: the settings are written (the last image among them) and it ends.
  ASSERT_TRUE(instance_send_message(runtime, cnProgram, 1123, 5000));
  EXPECT_TRUE(first.Wait(10000));
  EXPECT_EQ(first.ExitCode(), 0);
  rCaptureCommons stored;
  ASSERT_TRUE(capture_config_read(stored, zef_test::read_file(SettingsFile()), nullptr, nullptr));
  EXPECT_TRUE(stored.act);
}

}  // namespace
