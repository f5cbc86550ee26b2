// The product installed and removed again by a user in a home of its own with a
// user-dirs.dirs: through the setup window (desktop icon, start at login, start now), the
// installed program running, then the menu's uninstaller clicked and its survey answered
// No; and the same without any window (--install, the program offscreen, uninstall --yes).
// Both leave the same folders: everything the installation and the program made is gone,
// the user's documents and the standard folders stay, and the home is as it was before but
// for the documents: the folders the setup made for the installation go too.
#include "tests/journeys/setup/setup_journey.h"

#include "setup/com_setup_shutdown.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace setup_journey {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUninstallerTitle = "Quellon Orvanta Screenshot Uninstaller";
constexpr const char* kSurveyTitle = "Quellon Pictavon Uninstallation Survey";
constexpr rJourneyPoint kUninstallButton{300, 211};

bool there(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

// A process that still runs (a zombie has ended).
bool process_runs(int32_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(status, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// The user's places the table names, as the fixture tells them.
struct rPlaces {
  std::string dest, home, data, config, state, uninstall_entry, autostart_entry, login;
};

struct rRow {
  std::string path;
  bool kept;  // after the uninstallation
};

std::vector<rRow> rows_of(const rPlaces& p) {
  return {
      {p.dest + "Quellon-Pictavon", false},
      {p.dest + "Pictavon-Tools-Designer", false},
      {p.dest + "libBorvath.so", false},
      {p.dest + "Quellon-Pictavon.png", false},
      {p.dest + "iData/uninstall.config", false},
      {p.dest + "iData/Quellon-Pictavon.capture-config", false},
      {p.dest + "iDocs", false},
      {p.dest, false},
      {p.data + "/applications/Pictavon-Free/Pictavon-Free.desktop", false},
      {p.data + "/applications/Pictavon-Free/Uninstall.desktop", false},
      {p.data + "/applications/Pictavon-Free", false},
      {p.home + "/Desktop/Pictavon-Free.desktop", false},
      {p.uninstall_entry, false},
      {p.config + "/Quellon-Pictavon", false},
      {p.autostart_entry, false},
      {p.data + "/Pictavon-Free", false},
      {p.state + "/Quellon-Pictavon/Pictavon-Free/" + p.login + ".path", false},
      {p.state + "/Quellon-Pictavon", false},
      {p.home + "/Documents/Pictavon-Free", true},
      // The standard folders the user had stay; those the setup made go again.
      {p.home + "/Desktop", true},
      {p.state, true},
      {p.home + "/.local/opt", false},
      {p.config + "/autostart", false},
      {p.data + "/applications", false},
  };
}

// Every entry below the home, folders ending with "/", relative to it; links not followed.
std::set<std::string> home_tree(const std::string& home) {
  std::set<std::string> tree;
  std::error_code ignored;
  for (auto entry = fs::recursive_directory_iterator(home, ignored); entry != fs::recursive_directory_iterator();
       entry.increment(ignored)) {
    const std::string relative = fs::relative(entry->path(), home).string();
    tree.insert(entry->is_directory(ignored) && !entry->is_symlink(ignored) ? relative + "/" : relative);
  }
  return tree;
}

// The home as it was but for the user's documents.
void expect_home_as_before(const std::string& home, const std::set<std::string>& before) {
  std::set<std::string> after = home_tree(home);
  std::erase_if(after, [](const std::string& entry) { return entry.starts_with("Documents/Pictavon-Free"); });
  std::vector<std::string> made, gone;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(made));
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
  EXPECT_EQ(made, std::vector<std::string>{}) << "left in the home";
  EXPECT_EQ(gone, std::vector<std::string>{}) << "gone from the home";
}

void expect_installed(const rPlaces& places) {
  for (const rRow& row : rows_of(places)) EXPECT_TRUE(there(row.path)) << row.path << " after the installation";
}

void expect_uninstalled(const rPlaces& places) {
  for (const rRow& row : rows_of(places))
    EXPECT_EQ(there(row.path), row.kept) << row.path << " after the uninstallation";
}

}  // namespace

TEST_F(Journey, SetupUninstall) {
  WriteUserDirs();
  const rPlaces places{Destination(), home.Home(), home.Data(), home.Config(), home.State(), UninstallEntry(),
                       AutostartEntry(), AsOtherUser() ? "nobody" : std::string(getenv("USER") ? getenv("USER") : "")};
  Download(cnInstaller);
  const std::set<std::string> home_before = home_tree(home.Home());
  ASSERT_TRUE(Start(cnInstaller));

  // Through the wizard: Return on the welcome page, the licence agreed to, Install with
  // the default folder and the desktop icon ticked.
  ASSERT_TRUE(WaitSetupWindow());
  ASSERT_TRUE(wait_for("the setup window active", [&] { return active_window() == SetupWindow(); }));
  ASSERT_TRUE(WaitChanged("the welcome page drawn", cnPageText, {}));
  rJourneyImage before = Part(cnPageRow);
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitChanged("the licence page", cnPageRow, before));
  before = Part(cnBarButtons);
  ASSERT_TRUE(input.Key("Tab"));
  ASSERT_TRUE(input.Key("space"));
  ASSERT_TRUE(WaitChanged("Continue usable", cnBarButtons, before));
  before = Part(cnPageRow);
  for (const char* stop : {"Print", "Animate", "Previous", "Continue"}) ASSERT_TRUE(input.Key("Tab")) << stop;
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitChanged("the destination page", cnPageRow, before));
  Shot("uninstall_journey_destination.png", SetupWindow());
  input.Click(At(cnContinue));

  // Start at login: Yes.
  tJourneyWindow box = 0;
  ASSERT_TRUE(WaitBox("Start at Login ?", box, cnWindowTitle));
  ASSERT_TRUE(input.Chord({"Shift_L", "Tab"}));
  ASSERT_TRUE(input.Key("Return"));
  ASSERT_TRUE(WaitNoBox());
  ASSERT_TRUE(WaitFinishPage());
  Shot("uninstall_journey_finish.png", SetupWindow());

  // Finish with "start now": the program comes up and makes its data folder.
  input.Click(At(cnFinish));
  ASSERT_TRUE(Program().Wait(5000));
  tJourneyWindow icon = 0;
  ASSERT_TRUE(wait_for("the installed program's tray icon",
                       [&] { return (icon = tray_icon("Quellon-Pictavon")) != 0; }, 15000));
  const int32_t program = window_pid(icon);
  ASSERT_GT(program, 0);
  ASSERT_TRUE(wait_for("the program's data folder", [&] { return there(home.Data() + "/Pictavon-Free"); }));
  expect_installed(places);

  // Its first start asks the update question, then shows the composer: the question is
  // answered and the composer awaited before the uninstaller starts, so that neither comes up
  // over the uninstaller's window and takes its keys.
  const auto active_of_program = [&] {
    const tJourneyWindow active = active_window();
    return active != 0 && window_pid(active) == program ? active : tJourneyWindow(0);
  };
  tJourneyWindow question = 0;
  ASSERT_TRUE(wait_for("the program's update question active", [&] { return (question = active_of_program()) != 0; },
                       15000));
  ASSERT_TRUE(input.Key("Return"));
  // Drawn and holding still too: the toolkit asks the window manager to activate a new
  // window only once it handles the window's mapping, and that request, when late, would
  // take the keyboard from the uninstaller started next.
  cStillPicture drawn(std::chrono::milliseconds(300));
  ASSERT_TRUE(wait_for("the program's composer active and drawn", [&] {
    const tJourneyWindow active = active_of_program();
    return active != 0 && active != question && drawn.Settled(grab_rect(window_client(active)));
  }, 15000));

  // The menu's uninstaller: its window, Uninstall clicked, the survey answered No.
  ASSERT_TRUE(StartFile(Destination() + "uninstall"));
  tJourneyWindow window = 0;
  ASSERT_TRUE(WaitBox("the uninstaller's window", window, kUninstallerTitle));
  const rJourneyRect client = window_client(window);
  EXPECT_EQ(client.width, 428);
  EXPECT_EQ(client.height, 234);
  Shot("uninstall_window.png", window);
  // Tab goes from Uninstall (the first focus) to Cancel and back; the shot once the focus
  // mark moved.
  const rJourneyImage first_focus = grab_rect(client);
  ASSERT_TRUE(input.Key("Tab"));
  EXPECT_TRUE(wait_for("the focus mark on Cancel", [&] { return !same_pixels(grab_rect(client), first_focus); }));
  Shot("uninstall_window_cancel_focused.png", window);
  ASSERT_TRUE(input.Key("Tab"));
  input.Click({client.x + kUninstallButton.x, client.y + kUninstallButton.y});

  // The wait window while the program is asked to close and the files go.
  tJourneyWindow wait = 0;
  if (wait_for("the wait window", [&] {
        for (tJourneyWindow shown : client_windows())
          if (shown != window && window_pid(shown) == Program().Pid() && window_viewable(shown) &&
              window_title(shown).find(kSurveyTitle) == std::string::npos)
            return (wait = shown) != 0;
        return false;
      }, 5000))
    Shot("uninstall_wait.png", wait);
  // The uninstaller waits for it in steps, asking its lock again after each.
  EXPECT_TRUE(wait_for("the program closed by the request", [&] { return !process_runs(program); },
                       cnCloseWaitMs * cnCloseWaitRounds));

  // The uninstaller sees the program gone only at the end of its current wait; then it
  // removes the files and asks.
  tJourneyWindow survey = 0;
  ASSERT_TRUE(WaitBox("the survey question", survey, kSurveyTitle, cnCloseWaitMs + 5000));
  Shot("uninstall_survey.png", survey);
  ASSERT_TRUE(input.Key("Return")) << "No is the default";
  ASSERT_TRUE(Program().Wait(10000));
  EXPECT_EQ(Program().ExitCode(), 0);
  EXPECT_EQ(tray_icon("Quellon-Pictavon"), 0u);
  expect_uninstalled(places);
  expect_home_as_before(home.Home(), home_before);
}

TEST_F(Journey, SetupUninstallWithoutWindows) {
  WriteUserDirs();
  const rPlaces places{Destination(), home.Home(), home.Data(), home.Config(), home.State(), UninstallEntry(),
                       AutostartEntry(), AsOtherUser() ? "nobody" : std::string(getenv("USER") ? getenv("USER") : "")};
  Download(cnInstaller);
  const std::set<std::string> home_before = home_tree(home.Home());
  ASSERT_EQ(Run(cnInstaller, {"--install", "--desktop-icon", "yes", "--autostart", "yes"}), 0);

  // The installed program, offscreen, as the user starts it; it makes its data folder.
  ASSERT_TRUE(StartFile(Destination() + "Quellon-Pictavon", {}, {"QT_QPA_PLATFORM=offscreen"}));
  std::unique_ptr<cJourneyProcess> running = TakeProgram();
  ASSERT_TRUE(wait_for("the program's socket", [&] { return there(home.Runtime() + "/Quellon-Pictavon.socket"); },
                       15000));
  ASSERT_TRUE(wait_for("the program's data folder", [&] { return there(home.Data() + "/Pictavon-Free"); }));
  expect_installed(places);

  EXPECT_EQ(RunFile(Destination() + "uninstall", {"--yes"}), 0);
  ASSERT_TRUE(running->Wait(10000)) << "the program closed by the request";
  EXPECT_EQ(running->ExitCode(), 0);
  expect_uninstalled(places);
  expect_home_as_before(home.Home(), home_before);
}

}  // namespace setup_journey
