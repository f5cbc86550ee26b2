/*
 * Checks the setup's decisions and its forms without a window, from small text helpers up to whole
 * installations. The fixtures build on each other: SetupChecks provides a user, a system root and
 * an installation state and calls install_check with a chosen amount of free space, and
 * SetupCommand adds a package and runs parsed command lines in process, capturing both output
 * streams. Tables drive most tests, and in several of them the state or the disk carries over from
 * row to row, so the order of rows can matter. Expectations that depend on real ownership ask
 * geteuid or the result of chown, so the tests run with and without root.
 */
#include "setup/com_setup_wizard.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/system/zef_platform_file_dir.h"
#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_setup.h"
#include "setup/com_setup_command.h"
#include "setup/com_setup_shutdown.h"
#include "setup/com_setup_state.h"
#include "setup/com_work_entries.h"
#include "tests/setup/com_setup_package_test.h"
#include "tests/setup/com_setup_test_tray.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_system.h"

namespace {

namespace fs = std::filesystem;

using setup_test::cRecordingView;

// The unit follows from the bytes before rounding, so 999999 stays in KB and reads "1,000 KB".
// Halves go to the even number: 2500000 is 2.5 and gives 2 MB, while 3500000 is 3.5 and gives 4
// MB. MB is the largest unit here, with thousands grouped as in "5,123 MB", and a negative number
// is shown in bytes.
TEST(SetupWizard, FormatByteSize) {
  struct Row {
    int64_t bytes;
    const char* text;
  };
  for (const Row& row : {Row{0, "0 bytes"}, Row{999, "999 bytes"}, Row{1000, "1 KB"}, Row{1499, "1 KB"},
                         Row{2500, "2 KB"}, Row{999999, "1,000 KB"}, Row{1000000, "1 MB"}, Row{1500000, "2 MB"},
                         Row{2500000, "2 MB"}, Row{3500000, "4 MB"}, Row{14315338, "14 MB"},
                         Row{5123456789, "5,123 MB"}, Row{-1, "-1 bytes"}})
    EXPECT_EQ(format_byte_size(row.bytes), row.text) << row.bytes;
}

TEST(SetupWizard, PathsThatAreNotAllowed) {
  zef_test::TempDir dir;
  fs::create_directories(dir / "real");
  // The link's own name is harmless, so refusing it shows that the path is resolved before it is
  // compared with the mount points.
  fs::create_symlink("/proc", dir / "to-proc");
  struct Row {
    std::string path;
    bool refused;
  };
  // Refused are empty and relative paths, the root and mount points with or without extra slashes,
  // "." and ".." as whole parts, control characters and percent signs. Dots inside a longer name
  // such as "..x" are fine, as are blanks and folders that don't exist yet. "tab\there" holds a
  // real tab followed by "here".
  const Row rows[] = {
      {"", true},
      {"a/b", true},
      {"Pictavon-Free", true},
      {"/", true},
      {"//", true},
      {"/proc", true},
      {"/proc/", true},
      {"/a/../b", true},
      {"/a/./b", true},
      {"/a/..", true},
      {"/tmp/new\nline", true},
      {"/tmp/tab\there", true},
      {std::string("/tmp/del\x7f"), true},
      {"/tmp/p%f/Pictavon-Free", true},
      {"/tmp/100%", true},
      {dir / "to-proc", true},  // a link to a mount point
      {dir / "real", false},
      {dir / "real/Pictavon-Free", false},
      {dir / "not/yet/there", false},
      {"/tmp/with blank", false},
      {"/tmp/..x/x..", false},
  };
  for (const Row& row : rows) EXPECT_EQ(is_drive_root_path(row.path), row.refused) << "\"" << row.path << "\"";
}

TEST(SetupWizard, SwitchesAndNames) {
  // Case and trailing blanks are ignored, but a leading blank, a longer word or another prefix is
  // not accepted. "--update" belongs to the command forms, which setup_command_parse tells apart
  // from this switch.
  for (const char* word : {"-update", "-UPDATE", "-Update", "-update  "}) EXPECT_TRUE(setup_update_switch(word)) << word;
  for (const char* word : {"", "update", "--update", " -update", "-updates", "/update"})
    EXPECT_FALSE(setup_update_switch(word)) << word;

  // Only the last part of the path is compared, without regard to case and with an optional
  // ".exe".
  for (const char* file : {"/home/ann/Downloads/Quellon-Orvanta-Screenshot-Installer",
                           "Quellon-Orvanta-Screenshot-Installer.exe", "/x/quellon-orvanta-screenshot-installer"})
    EXPECT_TRUE(setup_is_former_name(file)) << file;
  // The former name as a folder doesn't count, nor does the name with something added, such as
  // "-2".
  for (const char* file : {"/x/Quellon_Pictavon_Installer", "/Quellon-Orvanta-Screenshot-Installer/setup",
                           "/x/Quellon-Orvanta-Screenshot-Installer-2", ""})
    EXPECT_FALSE(setup_is_former_name(file)) << file;
}

TEST(SetupWizard, TheLogShowsWhatCameSinceTheLastLook) {
  // TakeChanged reports a change and clears it in one call, which is why asking twice in a row
  // gives true and then false.
  cWorkEntries log;
  EXPECT_TRUE(log.TakeChanged()) << "a new list is shown at the first tick";
  EXPECT_FALSE(log.TakeChanged());
  log.Add("~<b>head~>");
  // The markup form is what Text returns; the plain form must not appear in it.
  log.Add(rInstallLine{.kind = LINE_FILE, .markup = "  file~)", .plain = "  file"});
  // Changed only looks and leaves the mark set, so it is still there for Text to clear.
  EXPECT_TRUE(log.Changed());
  // The entries are joined in order without separators, and a single "~(p)" closes the whole; an
  // empty list is therefore just "~(p)".
  EXPECT_EQ(log.Text(), "~<b>head~>  file~)~(p)");
  EXPECT_FALSE(log.TakeChanged()) << "showing the text took the change";
  EXPECT_EQ(log.Count(), 2);
  log.Clear();
  EXPECT_EQ(log.Count(), 0);
  EXPECT_EQ(log.Text(), "~(p)");
}

// A user of the test's own, a system root of its own and a runtime folder for the lock.
class SetupChecks : public ::testing::Test {
protected:
  // The home path is already set here, since its initializer runs before this body. The sleep hook
  // does nothing, so a program that never quits costs no waiting time, and a need of 1000 bytes
  // keeps the free-space limits easy to read.
  SetupChecks() : root(dir / "root") {
    env.SetUserFolders(dir.path().string());
    fs::create_directories(home);
    setup_test::own_runtime_folder(env, dir / "runtime");
    setup_sleep_set([](int32_t) {});
    state.required_bytes = 1000;
    state.application_name = "Quellon-Pictavon";
  }
  // The hook is shared by the whole test program, so it is put back for the tests that follow.
  ~SetupChecks() override { setup_sleep_set({}); }

  // Works on the fixture's state, not on a copy: the destination, its added slash and the list of
  // made folders remain for the test to inspect, and the mode and hive set earlier still apply.
  // The query gives the same free space for whatever folder is asked about.
  rInstallCheck Check(const std::string& destination, int64_t free = 1000000) {
    state.destination = destination;
    return install_check(state, view, [free](std::string_view) { return free; });
  }

  // Must stay the first member, because root and home are built from it.
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  zef_test::ScopedSystemRoot root;
  std::string home = dir / "home";
  rSetupState state;
  cRecordingView view;
};

TEST_F(SetupChecks, DestinationsRefusedAndAccepted) {
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "foreign");
  zef_test::write_file(dir / "foreign/notes.txt", "mine");
  // Two ways to be recognised as an installation: this folder holds the program file, and
  // "recorded" below holds only the uninstall record. Either one lets a folder that isn't empty
  // pass.
  fs::create_directories(dir / "installed/iData");
  zef_test::write_file(dir / "installed/Quellon-Pictavon", setup_test::kElf);
  zef_test::write_file(dir / "installed/iData/user.settings", "kept");
  fs::create_directories(dir / "recorded/iData");
  zef_test::write_file(dir / "recorded/iData/uninstall.config", "record");
  // Makes the home folder one with other files in it, so that it is refused for its contents.
  zef_test::write_file(home + "/.profile", "home");
  struct Row {
    std::string destination;
    eInstallCheck result;
    const char* caption;
  };
  // Of these rows only "new" creates a folder, which is what the checks after the loop count on.
  // "missing/Pictavon-Free" fails because its parent doesn't exist and only the last level would
  // be made.
  const Row rows[] = {
      {"", CHECK_NOT_ALLOWED, "Can't Install"},
      {"a/b", CHECK_NOT_ALLOWED, "Can't Install"},
      {"/", CHECK_NOT_ALLOWED, "Can't Install"},
      {"/proc", CHECK_NOT_ALLOWED, "Can't Install"},
      {"/a/../b", CHECK_NOT_ALLOWED, "Can't Install"},
      {dir / "new\nline", CHECK_NOT_ALLOWED, "Can't Install"},
      {home, CHECK_OTHER_FILES, "Can't Install"},
      {dir / "foreign", CHECK_OTHER_FILES, "Can't Install"},
      {dir / "missing/Pictavon-Free", CHECK_NOT_CREATED, "Can't Create Folder"},
      {dir / "empty", CHECK_PASSED, ""},
      {dir / "installed", CHECK_PASSED, ""},
      {dir / "recorded", CHECK_PASSED, ""},
      {dir / "new", CHECK_PASSED, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.destination);
    const rInstallCheck check = Check(row.destination);
    EXPECT_EQ(check.result, row.result);
    EXPECT_EQ(check.message.caption, row.caption);
    // A refusal here carries the message in both forms, with markup for the window and plain for a
    // terminal; a passed check carries neither.
    EXPECT_EQ(check.message.text.empty(), row.result == CHECK_PASSED);
    EXPECT_EQ(check.message.plain.empty(), row.result == CHECK_PASSED);
    // The check itself adds the closing slash, so later steps can append file names to the
    // destination.
    if (row.result == CHECK_PASSED) EXPECT_EQ(state.destination, row.destination + "/");
  }
  EXPECT_TRUE(fs::is_directory(dir / "new")) << "a missing destination is made";
  EXPECT_EQ(state.made_folders, std::vector<std::string>{dir / "new/"});
  EXPECT_FALSE(fs::exists(dir / "missing")) << "only its last level";
  EXPECT_FALSE(fs::exists(home + "/.local/opt")) << "the proposed folder is made only for a destination in it";
  // In the folder the setup proposes, that folder too.
  setup_default_destination(state);
  // Choosing the proposal only fills in the path; the folders follow when the check passes.
  EXPECT_EQ(state.destination, home + "/.local/opt/Pictavon-Free/");
  EXPECT_FALSE(fs::exists(home + "/.local")) << "nothing made before the check passes";
  // The argument refers to state.destination itself, so Check assigns the string to itself, which
  // leaves it unchanged.
  EXPECT_EQ(Check(state.destination).result, CHECK_PASSED);
  // Outermost first, one entry for each level that was missing. In the proposed place three levels
  // are made, where any other destination gets only its last one.
  EXPECT_EQ(state.made_folders,
            (std::vector<std::string>{home + "/.local/", home + "/.local/opt/", home + "/.local/opt/Pictavon-Free/"}));
  // The folder "installed" passed through here too, but without a lock held there was nobody to
  // ask and nothing to show.
  EXPECT_TRUE(view.events.empty()) << "no program ran";

  const rInstallCheck foreign = Check(dir / "foreign");
  EXPECT_NE(foreign.message.text.find("already holds other files"), std::string::npos);
  EXPECT_NE(foreign.message.text.find("Please select a new or empty folder"), std::string::npos);
  const rInstallCheck root_folder = Check("/");
  EXPECT_NE(root_folder.message.text.find("is the root folder of a given drive (or path not allowed)"),
            std::string::npos);
}

TEST_F(SetupChecks, AFolderHoldingTheApplicationGoesThroughTheUpgradeCheck) {
  // The file alone makes this an installation, so the check goes on to look for a running copy
  // before it passes.
  fs::create_directories(dir / "installed");
  zef_test::write_file(dir / "installed/Quellon-Pictavon", setup_test::kElf);
  // The tray holds the lock and stays, so all the wait rounds go by and the result is
  // CHECK_RUNNING.
  setup_test::cTestTray tray({.quits = false});
  const rInstallCheck check = Check(dir / "installed");
  EXPECT_EQ(check.result, CHECK_RUNNING);
  EXPECT_TRUE(check.message.text.empty()) << "the view told the user";
  // The word handed to the view is "upgrade" on this path, and it ends up in the text the user
  // reads.
  EXPECT_EQ(view.events, (std::vector<std::string>{"wait:" + std::string(cnExitingMessage), "hide",
                                                   "exit first:upgrade"}));
  // With sleeps that take no time the check can return before the tray's thread has read the
  // message, so the count is taken only after it has arrived.
  tray.AwaitRequest();
  EXPECT_EQ(tray.Received(), 1);
}

// One installation per hive: a new one elsewhere is refused, naming the installation an
// update takes; the same folder again, an update, or the other hive's installation pass.
TEST_F(SetupChecks, ASecondInstallationOfTheHiveElsewhereIsRefused) {
  // The folder has to exist, because an entry that leads to a missing folder doesn't count as an
  // installation.
  fs::create_directories(dir / "first");
  std::string key;
  // Only the entry makes this an installation; the folder stays empty, which is why the rows that
  // name it again pass the check for other files.
  ASSERT_TRUE(register_uninstall_entry(true, cnEditionName, dir / "first/uninstall", cnProductPublisher, key));
  struct Row {
    const char* name;
    std::string destination;
    eSetupMode mode;
    bool current_user;
    eInstallCheck result;
  };
  // The folder is compared by meaning and not by spelling, so "first//" is the same place as
  // "first". The last row shows that this user's installation doesn't stand in the way of one for
  // every user.
  const Row rows[] = {
      {"another folder", dir / "second", SETUP_NEW, true, CHECK_INSTALLED},
      {"the same folder", dir / "first", SETUP_NEW, true, CHECK_PASSED},
      {"the same folder, written otherwise", dir / "first//", SETUP_NEW, true, CHECK_PASSED},
      {"an update", dir / "first", SETUP_UPDATE, true, CHECK_PASSED},
      {"every user's installation beside this user's", dir / "system", SETUP_NEW, false, CHECK_PASSED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.current_user && geteuid() != 0) continue;  // only root installs for every user
    // The state is shared between the rows, so mode and hive are set anew for each one.
    state.mode = row.mode;
    state.current_user = row.current_user;
    const rInstallCheck check = Check(row.destination);
    EXPECT_EQ(check.result, row.result);
    if (row.result != CHECK_INSTALLED) continue;
    // The installed folder is handed back separately from the text, so a caller can use it without
    // reading the message.
    EXPECT_EQ(check.installed, dir / "first/");
    EXPECT_NE(check.message.text.find("is already installed in"), std::string::npos);
    // The slash binds before the plus signs, so the path is put together first and then quoted.
    EXPECT_NE(check.message.plain.find("\"" + dir / "first/" + "\""), std::string::npos);
    // The refusal comes before any folder is made.
    EXPECT_FALSE(fs::exists(dir / "second")) << "nothing made";
  }
}

TEST_F(SetupChecks, FreeSpaceBelowTheNeedOrUnknown) {
  struct Row {
    int64_t free;
    eInstallCheck result;
  };
  // The need is 1000 bytes: 999 is refused, exactly 1000 is enough, and -1, an unknown amount,
  // counts as too little. The refused rows come first, while the folder doesn't exist yet.
  for (const Row& row : {Row{999, CHECK_NO_SPACE}, Row{-1, CHECK_NO_SPACE}, Row{1000, CHECK_PASSED},
                         Row{1001, CHECK_PASSED}}) {
    SCOPED_TRACE(row.free);
    const rInstallCheck check = Check(dir / "space", row.free);
    EXPECT_EQ(check.result, row.result);
    if (row.result != CHECK_NO_SPACE) continue;
    EXPECT_EQ(check.message.caption, "Can't Install");
    EXPECT_NE(check.message.text.find("has not enough free disk space"), std::string::npos);
    // The amount appears as format_byte_size writes it, so the unknown case reads "-1 bytes".
    EXPECT_NE(check.message.text.find(format_byte_size(row.free)), std::string::npos);
    // The "drive" is the mount point that holds the folder.
    EXPECT_NE(check.message.plain.find("\"" + mount_point_of(dir.path().string()) + "\""), std::string::npos)
        << check.message.plain;
  }
  // Without a query of the test's own the file system is asked.
  state.destination = dir / "asked";
  // Far more than a disk offers, so the real query must refuse it on any machine. The cast comes
  // before the shift, as a 32-bit int can't hold the value.
  state.required_bytes = int64_t(1) << 62;
  EXPECT_EQ(install_check(state, view).result, CHECK_NO_SPACE);
}

TEST_F(SetupChecks, TheExistingInstallationOfEachHive) {
  const bool root_user = geteuid() == 0;
  fs::create_directories(dir / "mine");
  fs::create_directories(dir / "theirs");
  fs::create_directories(dir / "target");
  fs::create_symlink(dir / "target", dir / "link");
  // Giving a folder away normally needs root. Without that it stays the test user's own, and the
  // row for someone else's folder then expects it to count.
  const bool chowned = chown((dir / "theirs").c_str(), 65534, 65534) == 0;
  struct Row {
    const char* name;
    bool current_user;
    std::string uninstaller;  // empty: no entry
    bool counts;
  };
  // The folder is taken from the uninstaller's path and counts only if it exists, is no link, is
  // named absolutely and belongs to the right owner: the user for the user's hive, root for the
  // other. The last row therefore depends on who runs the tests.
  const Row rows[] = {
      {"no entry", true, "", false},
      {"my folder", true, dir / "mine/uninstall", true},
      {"a link", true, dir / "link/uninstall", false},
      {"a missing folder", true, dir / "gone/uninstall", false},
      {"someone else's folder", true, dir / "theirs/uninstall", !chowned},
      {"a relative name", true, "mine/uninstall", false},
      {"every user's, root's folder", false, dir / "mine/uninstall", root_user},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Removes the entries of both hives, so each row sees only the one it registers.
    fs::remove_all(dir / "config");
    fs::remove_all(dir / "root");
    std::string key;
    if (!row.uninstaller.empty())
      ASSERT_TRUE(register_uninstall_entry(row.current_user, cnEditionName, row.uninstaller, cnProductPublisher, key));
    const std::string found = existing_installation(row.current_user);
    // For an uninstaller at "mine/uninstall" under dir, the answer is the path of "mine" with a
    // closing slash; an entry that doesn't count gives the empty string.
    EXPECT_EQ(found, row.counts ? fs::path(row.uninstaller).parent_path().string() + "/" : "");
    // An entry in one hive must not be found through the other, whatever the row registered.
    EXPECT_EQ(existing_installation(!row.current_user), "") << "the other hive is never read";
  }
}

// The forms without a window, run as the program runs them.
class SetupCommand : public SetupChecks {
protected:
  // The -1 marks a run that has not set its status yet.
  struct rRun {
    int status = -1;
    std::string out, err;
  };
  // Parses and runs a command line inside the test program, with temporary files in place of the
  // two output streams. The administrator flag and the free space are passed in, so these paths
  // can be tried without being root and without filling a disk. What a run installs stays on disk
  // for the next run in the same test.
  rRun Run(const std::vector<std::string>& arguments, bool administrator = false, int64_t free = 1 << 30) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    rRun run;
    // The temporary folder serves as the working folder, against which a relative destination is
    // resolved.
    run.status = setup_command_run(setup_command_parse(arguments, dir.path().string()),
                                   {.out = out,
                                    .err = err,
                                    .administrator = administrator,
                                    .free_space = [free](std::string_view) { return free; },
                                    .job = {.package = package, .setup_program = dir / "Installer"}});
    // The streams are read only after the run has finished, each from its start and in pieces
    // until nothing is left, so the length of a log doesn't matter.
    for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
      std::rewind(file);
      char buffer[4096];
      for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text->append(buffer, got);
      std::fclose(file);
    }
    return run;
  }

  // Begins with kElf, like the program files that the tests above put in place. It must be
  // declared before the package, which is built from it.
  std::string program = setup_test::kElf + "program";
  std::string package = setup_test::package_with(program);
};

TEST_F(SetupCommand, CommandLines) {
  struct Row {
    std::vector<std::string> arguments;
    eSetupCommandKind kind;
    // The defaults are those of a bare command: not silent, no destination, a desktop icon and no
    // autostart. A row spells out only what differs.
    bool silent = false;
    std::string destination = {};
    bool desktop_icon = true;
    bool autostart = false;
  };
  const std::string here = dir.path().string();
  // After the "-update" switch further words are ignored, while "--update" takes none and rejects
  // them. The values yes and no are matched exactly, so "YES" is an error, and "apps/P" becomes a
  // path below the working folder.
  const Row rows[] = {
      {{}, SETUP_COMMAND_WIZARD},
      {{"-update"}, SETUP_COMMAND_WIZARD, true},
      {{"-UpDaTe", "ignored"}, SETUP_COMMAND_WIZARD, true},
      {{"--update"}, SETUP_COMMAND_UPDATE},
      {{"--install"}, SETUP_COMMAND_INSTALL},
      {{"--install", "--destination", "/opt/x", "--desktop-icon", "no", "--autostart", "yes"},
       SETUP_COMMAND_INSTALL, false, "/opt/x", false, true},
      {{"--install", "--destination", "apps/P"}, SETUP_COMMAND_INSTALL, false, here + "/apps/P"},
      {{"--update", "now"}, SETUP_COMMAND_USAGE},
      {{"--install", "--destination"}, SETUP_COMMAND_USAGE},
      {{"--install", "--destination", ""}, SETUP_COMMAND_USAGE},
      {{"--install", "--autostart", "maybe"}, SETUP_COMMAND_USAGE},
      {{"--install", "--desktop-icon", "YES"}, SETUP_COMMAND_USAGE},
      {{"--install", "--force"}, SETUP_COMMAND_USAGE},
      {{"--help"}, SETUP_COMMAND_USAGE},
      {{"install"}, SETUP_COMMAND_USAGE},
  };
  for (const Row& row : rows) {
    std::string shown;
    for (const std::string& argument : row.arguments) shown += "[" + argument + "]";
    SCOPED_TRACE(shown);
    const rSetupCommand command = setup_command_parse(row.arguments, here);
    EXPECT_EQ(command.kind, row.kind);
    // Every usage result comes with an error text, even the one for "--help", and no other result
    // does.
    EXPECT_EQ(command.error.empty(), row.kind != SETUP_COMMAND_USAGE);
    // The remaining fields are compared only for commands that can be carried out.
    if (row.kind == SETUP_COMMAND_USAGE) continue;
    EXPECT_EQ(command.silent_update, row.silent);
    EXPECT_EQ(command.destination, row.destination);
    EXPECT_EQ(command.desktop_icon, row.desktop_icon);
    EXPECT_EQ(command.autostart, row.autostart);
  }
}

TEST_F(SetupCommand, ExitStatuses) {
  // The folder an installation for this user takes when no destination is given, which the rows
  // below rely on.
  const std::string dest = home + "/.local/opt/Pictavon-Free/";
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    bool administrator;
    int64_t free;
    int status;
    const char* err;  // the start of standard error
  };
  // The rows run in order on one disk and build on each other. The update without an installation
  // must come before "done", and the second installation elsewhere is refused only because "done"
  // has registered one. Installing into the same folder again and updating then both succeed.
  const Row rows[] = {
      {"usage error", {"--install", "--autostart"}, false, 1 << 30, cnSetupUsage,
       "Quellon_Pictavon_Installer: --autostart needs a value\nusage: "},
      {"root and the wizard", {}, true, 1 << 30, cnSetupFailed, cnSetupRootLine.data()},
      {"root and the silent update's wizard", {"-update"}, true, 1 << 30, cnSetupFailed, cnSetupRootLine.data()},
      {"update without an installation", {"--update"}, false, 1 << 30, cnSetupFailed,
       "Can't Update: no installation of Pictavon Free was found to update.\n"},
      {"refused: no room", {"--install"}, false, 10, cnSetupFailed, "Can't Install: selected destination drive"},
      {"refused: the root", {"--install", "--destination", "/"}, false, 1 << 30, cnSetupFailed,
       "Can't Install: selected destination folder \"/\" is the root folder"},
      {"done", {"--install", "--autostart", "yes"}, false, 1 << 30, cnSetupDone, ""},
      {"a second installation elsewhere", {"--install", "--destination", dir / "second"}, false, 1 << 30,
       cnSetupFailed, "Can't Install: Pictavon Free is already installed in \""},
      {"the same installation again", {"--install", "--destination", dest, "--autostart", "yes"}, false, 1 << 30,
       cnSetupDone, ""},
      {"update done", {"--update"}, false, 1 << 30, cnSetupDone, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const rRun run = Run(row.arguments, row.administrator, row.free);
    EXPECT_EQ(run.status, row.status);
    // Only as many characters as err has are compared, because the messages go on with paths and
    // amounts; an empty err asks nothing of standard error.
    EXPECT_EQ(run.err.substr(0, std::string(row.err).size()), row.err) << run.err;
    // These refusals come before the job starts, so its log on standard output stays empty.
    if (row.status != cnSetupDone) EXPECT_EQ(run.out, "");
  }
  // The last ones installed for this user: the log went to standard output as plain text.
  EXPECT_FALSE(fs::exists(dir / "second")) << "the refused second installation made nothing";
  // The file must equal the program in the package byte for byte after the two installations and
  // the update.
  EXPECT_EQ(zef_test::read_file(dest + "Quellon-Pictavon"), program);
  EXPECT_EQ(existing_installation(true), dest);
  std::string exec;
  // The entry is still there after the update row, which gave no autostart option of its own.
  EXPECT_TRUE(autostart_entry_read("Pictavon-FreeQuellon-Pictavon", true, exec)) << "--autostart yes";
  const rRun again = Run({"--update"});
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the log begins with this line.
  EXPECT_EQ(again.out.rfind("Checking integrity of update files ...\n", 0), 0u) << again.out;
  EXPECT_NE(again.out.find("  " + dest + "Quellon-Pictavon\n"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("Update successfuly completed.\n"), std::string::npos);
}

TEST_F(SetupCommand, EveryUserUnderTheSystemRoot) {
  // The flag alone selects the installation for every user, and the default destination then lies
  // under the test's system root.
  const rRun run = Run({"--install", "--desktop-icon", "yes"}, true);
  EXPECT_EQ(run.status, cnSetupDone) << run.err;
  const std::string dest = dir / "root/opt/Pictavon-Free/";
  EXPECT_EQ(zef_test::read_file(dest + "Quellon-Pictavon"), program);
  // The uninstaller is registered in the system's hive and points into the new folder; the user's
  // hive must stay empty.
  EXPECT_EQ(find_uninstall_string(false, cnEditionName), dest + "uninstall");
  EXPECT_EQ(find_uninstall_string(true, cnEditionName), "") << "nothing in the user's hive";
  // The icon was asked for explicitly, and still no desktop folder appears in this user's home.
  EXPECT_FALSE(fs::exists(home + "/Desktop")) << "every user shares no desktop";
}

TEST_F(SetupCommand, RootRefusesAFolderAnotherUserCanChange) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for every user";
  const std::string theirs = dir / "theirs/";
  fs::create_directories(theirs);
  // Hands the folder to a user who isn't root, which is the condition the check looks for.
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  const rRun run = Run({"--install", "--destination", theirs}, true);
  EXPECT_EQ(run.status, cnSetupFailed);
  EXPECT_EQ(run.err, "Can't Install: selected destination folder \"" + theirs +
                         "\" can be changed by users other than root. Please select a folder that only root can "
                         "change.\n");
  // The refusal must come before the first file is written.
  EXPECT_TRUE(fs::is_empty(theirs));
  // The same folder is the user's own choice for a per-user installation.
  EXPECT_EQ(Run({"--install", "--destination", theirs}).status, cnSetupDone);
}

// A package the job refuses leaves nothing behind, not even the folders made for it.
TEST_F(SetupCommand, ARefusedPackageLeavesNoFolder) {
  // A flipped bit in the last file's stream, which starts behind its name, the path and the numbers.
  const size_t stream = package.find("Callout.VectorCalloutTool") + 25 + 2 + 12 + 21;
  package[stream + 3] = char(package[stream + 3] ^ 0x55);
  std::vector<std::string> was;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) was.push_back(entry.path().string());
  const rRun run = Run({"--install"});
  EXPECT_EQ(run.status, cnSetupFailed);
  // The package is examined by the job and not by the check before it, so the message is found in
  // the log on standard output.
  EXPECT_NE(run.out.find("Installation file is corrupted"), std::string::npos) << run.out;
  std::vector<std::string> now;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) now.push_back(entry.path().string());
  // A directory iterator promises no order, so both lists are sorted before they are compared.
  std::sort(was.begin(), was.end());
  std::sort(now.begin(), now.end());
  // Compares the paths only, which is enough to find a folder or file left over.
  EXPECT_EQ(now, was);
}

TEST_F(SetupCommand, AFailedJobEndsWithOne) {
  const std::string dest = dir / "dest/";
  fs::create_directories(dest + "iData/Tools/Callout.VectorCalloutTool");  // a folder in a file's place
  // Together with the folder above this makes the destination look like an installation; without
  // the program file it would be refused for holding other files and the job would never start.
  zef_test::write_file(dest + "Quellon-Pictavon", "old");
  const rRun run = Run({"--install", "--destination", dest});
  EXPECT_EQ(run.status, cnSetupFailed);
  // The failure arises while files are being written, so it shows in the log, whereas a
  // destination refused beforehand is reported on standard error.
  EXPECT_NE(run.out.find("Error creating"), std::string::npos) << run.out;
}

}  // namespace
