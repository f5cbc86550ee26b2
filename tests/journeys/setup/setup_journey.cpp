/*
 * Runs a copied setup program inside a test's private home and steers its windows by keyboard,
 * mouse and screen pictures. Each launch goes through StartFile, which builds the command line and
 * environment and keeps the process in mProgram; the window lookups then match on that process's
 * id, so they find nothing before a launch. Waiting is done by comparing pictures: a step grabs a
 * part of the window, sends input, and waits until that part differs and holds still. When the
 * tests run as root, files are handed to an unprivileged user and the program runs as that user.
 */
#include "tests/journeys/setup/setup_journey.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace setup_journey {

namespace fs = std::filesystem;

namespace {

// The user the program runs as when the journey runs as root: "nobody".
constexpr uid_t kUser = 65534;

// Gives root and everything below it to kUser, stopping silently at the first entry that can't be
// changed. Entries go through lchown, so a symbolic link changes owner itself and its target,
// perhaps outside the tree, is left alone.
void own_tree(const std::string& root) {
  std::error_code ignored;
  if (chown(root.c_str(), kUser, kUser) != 0) return;
  for (auto entry = fs::recursive_directory_iterator(root, ignored); entry != fs::recursive_directory_iterator();
       entry.increment(ignored))
    if (lchown(entry->path().c_str(), kUser, kUser) != 0) return;
}

}  // namespace

// Only root can give files away and switch user; for anyone else the program runs as the current
// user and no ownership changes.
bool cSetupJourney::AsOtherUser() const { return geteuid() == 0; }

void cSetupJourney::SetUp() {
  ASSERT_TRUE(desktop.Ready());
  ASSERT_FALSE(home.Root().empty());
  fs::create_directories(home.Home() + "/Downloads");
  if (AsOtherUser()) {
    // The user enters the journey's folder and owns its home and runtime folder.
    chmod(home.Root().c_str(), 0755);
    own_tree(home.Home());
    own_tree(home.Runtime());
  }
}

void cSetupJourney::TearDown() {
  if (mProgram) mProgram->Stop();
}

// The copy is made after SetUp handed over the home, so as root it needs its own chown. Returns
// the full path of the copy.
std::string cSetupJourney::Download(const std::string& name) {
  const std::string file = home.Home() + "/Downloads/" + name;
  std::error_code error;
  fs::copy_file(programs_folder() + "/" + cnInstaller, file, fs::copy_options::overwrite_existing, error);
  EXPECT_FALSE(error) << "copying the setup program: " << error.message();
  chmod(file.c_str(), 0755);
  if (AsOtherUser()) EXPECT_EQ(chown(file.c_str(), kUser, kUser), 0);
  return file;
}

std::vector<std::string> cSetupJourney::Command(const std::string& file,
                                                const std::vector<std::string>& arguments) const {
  std::vector<std::string> words;
  // As root, a file /x/setup with argument -a becomes: setpriv --reuid=65534 --regid=65534
  // --clear-groups /x/setup -a. Clearing the groups drops root's supplementary ones. setpriv
  // executes the file in its own process, so the process id stays the one SetupWindow and Box
  // compare with.
  if (AsOtherUser()) words = {"setpriv", "--reuid=" + std::to_string(kUser), "--regid=" + std::to_string(kUser),
                              "--clear-groups"};
  words.push_back(file);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

std::vector<std::string> cSetupJourney::Environment(const std::vector<std::string>& more) const {
  std::vector<std::string> environment;
  for (const std::string& variable : home.Environment()) {
    // The display lets any user in; root's cookie file is root's alone.
    if (AsOtherUser() && variable.starts_with("XAUTHORITY=")) continue;
    // A variable given again takes the given value.
    const std::string name = variable.substr(0, variable.find('=') + 1);
    // The name keeps its "=", so a given "PATH=/a" replaces "PATH=/usr/bin" but leaves "PATHEXT=x"
    // in place.
    bool replaced = false;
    for (const std::string& given : more) replaced = replaced || given.starts_with(name);
    if (!replaced) environment.push_back(variable);
  }
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

bool cSetupJourney::Start(const std::string& name, const std::vector<std::string>& arguments) {
  return StartFile(home.Home() + "/Downloads/" + name, arguments);
}

bool cSetupJourney::StartFile(const std::string& file, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment) {
  const std::vector<std::string> words = Command(file, arguments);
  // The first word is the program to execute, which is setpriv rather than the file when running
  // as root.
  mProgram = std::make_unique<cJourneyProcess>(words.front(), std::vector<std::string>(words.begin() + 1, words.end()),
                                               Environment(environment));
  return mProgram->Started();
}

int32_t cSetupJourney::Run(const std::string& name, const std::vector<std::string>& arguments) {
  return RunFile(home.Home() + "/Downloads/" + name, arguments);
}

// Returns -1 both when the program can't be started and when it hasn't ended within 30 seconds; in
// the latter case it stays in mProgram for TearDown to stop.
int32_t cSetupJourney::RunFile(const std::string& file, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment) {
  if (!StartFile(file, arguments, environment) || !mProgram->Wait(30000)) return -1;
  return mProgram->ExitCode();
}

void cSetupJourney::Own(const std::string& path) {
  if (AsOtherUser()) own_tree(path);
}

void cSetupJourney::WriteUserDirs() {
  fs::create_directories(home.Home() + "/Documents");
  fs::create_directories(home.Home() + "/Desktop");
  ASSERT_TRUE(home.Write("home/.config/user-dirs.dirs",
                         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"));
  // The folders and the file were just created by the test's own user, so as root they have to be
  // handed over again.
  Own(home.Home());
}

// The exact client size matters: message boxes can carry the same title and belong to the same
// process. Returns 0 when no visible window fits.
tJourneyWindow cSetupJourney::SetupWindow() {
  if (!mProgram) return 0;
  for (tJourneyWindow window : client_windows()) {
    if (window_pid(window) != mProgram->Pid() || !window_viewable(window)) continue;
    const rJourneyRect client = window_client(window);
    if (client.width == cnWindowWidth && client.height == cnWindowHeight &&
        window_title(window) == cnWindowTitle)
      return window;
  }
  return 0;
}

// Matches a part of the title, and an empty title matches any visible window of the program other
// than the setup window.
tJourneyWindow cSetupJourney::Box(std::string_view title) {
  if (!mProgram) return 0;
  const tJourneyWindow setup = SetupWindow();
  for (tJourneyWindow window : client_windows())
    if (window != setup && window_pid(window) == mProgram->Pid() && window_viewable(window) &&
        window_title(window).find(title) != std::string::npos)
      return window;
  return 0;
}

bool cSetupJourney::WaitSetupWindow() {
  return wait_for("the setup window", [&] { return SetupWindow() != 0; }, 10000);
}

// The box must be active as well as drawn, so that keys sent next reach it. box is rewritten on
// every poll and is 0 if the last one found none.
bool cSetupJourney::WaitBox(const std::string& what, tJourneyWindow& box, std::string_view title, int32_t ms) {
  rJourneyImage last;
  return wait_for(what, [&] {
    box = Box(title);
    if (box == 0 || active_window() != box) return false;
    // Drawn: a box maps before its first paint; it holds still once painted.
    const rJourneyImage now = grab_rect(window_client(box));
    const bool still = !now.Empty() && same_pixels(now, last);
    last = now;
    return still;
  }, ms);
}

bool cSetupJourney::WaitNoBox() {
  return wait_for("no box of the setup program", [&] { return Box() == 0; });
}

bool cSetupJourney::WaitBackFromBox(rJourneyRect part) {
  // Gone is not enough: under load the setup window takes the keyboard back and repaints
  // what the box covered a while later, and a click or key sent before then is lost. Only
  // the part is watched: the button under the pointer glows on and on.
  cStillPicture still(std::chrono::milliseconds(150));
  return wait_for("no box of the setup program, its window active and drawn", [&] {
    if (Box() != 0 || active_window() != SetupWindow()) return false;
    return still.Settled(Part(part));
  });
}

// Turns a point in the setup window's client area into a screen point, looking the window up anew
// on each call.
rJourneyPoint cSetupJourney::At(rJourneyPoint client_point) {
  const rJourneyRect client = window_client(SetupWindow());
  return {client.x + client_point.x, client.y + client_point.y};
}

rJourneyImage cSetupJourney::Part(rJourneyRect part) {
  const rJourneyRect client = window_client(SetupWindow());
  return grab_rect({client.x + part.x, client.y + part.y, part.width, part.height});
}

// Take before ahead of the input, or a quick repaint is missed. Two successive polls must show the
// same picture, different from before, so a half-drawn page doesn't pass. An empty before, as for
// the first page, waits just for a steady drawing.
bool cSetupJourney::WaitChanged(const std::string& what, rJourneyRect part, const rJourneyImage& before) {
  rJourneyImage last;
  return wait_for(what, [&] {
    const rJourneyImage now = Part(part);
    if (now.Empty() || same_pixels(now, before)) return false;
    const bool still = same_pixels(now, last);
    last = now;
    return still;
  });
}

bool cSetupJourney::WaitFinishPage() {
  rJourneyImage last;
  return wait_for("the finish page", [&] {
    // A box over the bar would pass for it.
    if (Box() != 0) return false;
    const rJourneyImage now = Part(cnBarMiddle);
    // While every pixel is within 2 of the bar's colour, the middle of the bar is still bare and
    // the page hasn't come.
    if (now.Empty() || now.Count(cnBarColor, 2) == int64_t(now.pixels.size())) return false;
    const bool still = same_pixels(now, last);
    last = now;
    return still;
  });
}

void cSetupJourney::Shot(const std::string& name, tJourneyWindow window) { save_screenshot(name, window_frame(window)); }

// Expects the welcome page to be showing with the keyboard in the setup window. A failed ASSERT
// leaves only this function, so the caller goes on unless it checks for the failure.
void cSetupJourney::ToDestinationPage() {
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
}

// Returns right after the click on the button; the caller waits for whichever box or page follows.
// Waiting for the focus and then the selection makes the typed path replace the old one instead of
// being added to it.
void cSetupJourney::InstallInto(const std::string& destination) {
  const rJourneyImage unfocused = Part(cnEditBox);
  input.Click(At(cnEdit));
  ASSERT_TRUE(WaitChanged("the destination focused", cnEditBox, unfocused));
  // Grabbed anew because the focus already changed the field; against the unfocused picture the
  // next wait would pass before anything was selected.
  const rJourneyImage focused = Part(cnEditBox);
  input.Chord({"Control_L", "a"});
  ASSERT_TRUE(WaitChanged("the destination selected", cnEditBox, focused));
  input.Type(destination);
  input.Click(At(cnContinue));
}

}  // namespace setup_journey
