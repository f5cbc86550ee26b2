/*
 * Checks the setup's work against a throwaway user and system root: naming folders, writing
 * desktop entries and autostart entries, recording uninstall commands and measuring free space.
 * The fixture redirects the user's folders and the system root into one temporary folder, so
 * expected paths can be spelled out in full. Most routines take a flag that chooses between the
 * current user and the whole system. Files are read back as text, by key or through the desktop
 * file validator, and refused input must leave the result empty.
 */
#include "platform/zef_platform_setup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_keyfile.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_system.h"

namespace {

namespace fs = std::filesystem;

// A user of the test's own (home, data, state and config roots in the folder) and a system
// root of its own.
class SetupRoutines : public ::testing::Test {
protected:
  // Members are built in the order they are declared, so the folder exists before the system root
  // is set inside it, and the home path is known when the body creates it. They go in reverse
  // order, so the folder outlives both redirections.
  SetupRoutines() : root(dir / "root") {
    env.SetUserFolders(dir.path().string());
    fs::create_directories(home);
  }
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  zef_test::ScopedSystemRoot root;
  std::string home = dir / "home";
  std::string system = dir / "root";
};

// The program path an Exec value starts, as a desktop reads it: the one quoted argument
// with its backslash escapes and "%%" undone. Empty when Exec is not one quoted argument.
std::string exec_program(const std::string& exec) {
  if (exec.size() < 2 || exec.front() != '"' || exec.back() != '"') return {};
  std::string program;
  // The loop runs between the outer quotes. For example "/opt/100%% sure" gives /opt/100% sure.
  for (size_t i = 1; i + 1 < exec.size(); ++i) {
    const char c = exec[i];
    // The escaped character must lie before the closing quote. In the three characters "\" the
    // backslash has only that quote after it, so the text is rejected below.
    if (c == '\\' && i + 2 < exec.size()) {
      program += exec[++i];
    } else if (c == '%' && i + 2 < exec.size() && exec[i + 1] == '%') {
      program += exec[++i];
    } else if (c == '"' || c == '`' || c == '$' || c == '\\' || c == '%') {
      return {};  // would have needed an escape
    } else {
      program += c;
    }
  }
  return program;
}

TEST(SetupHive, WordsAndRights) {
  EXPECT_EQ(hive_word(true), "CURRENT");
  EXPECT_EQ(hive_word(false), "LOCAL");
  // Exactly "LOCAL" means the whole system; other case, a trailing blank or an empty word all fall
  // back to the current user.
  for (const char* word : {"CURRENT", "local", "Local", "LOCAL ", "", "x"}) EXPECT_TRUE(hive_is_current_user(word)) << word;
  EXPECT_FALSE(hive_is_current_user("LOCAL"));

  // Root plays the administrator here, and comparing with geteuid() lets the test hold for root
  // and for ordinary users alike.
  EXPECT_EQ(is_administrator(), geteuid() == 0);
  EXPECT_EQ(is_member_of_builtin_group(cnGroupAdministrators), geteuid() == 0);
  EXPECT_FALSE(is_power_users_member()) << "there is no such group here";
  EXPECT_FALSE(is_member_of_builtin_group(32));
}

TEST_F(SetupRoutines, EachHiveHasItsFolders) {
  // The user's data root is the share folder and the config root is the config folder, both set by
  // the fixture; the system's paths are the usual absolute ones with the test root put in front.
  EXPECT_EQ(applications_folder(true), dir / "share/applications/");
  EXPECT_EQ(applications_folder(false), system + "/usr/local/share/applications/");
  EXPECT_EQ(uninstall_entry_store(true), dir / "config/Quellon-Pictavon/");
  EXPECT_EQ(uninstall_entry_store(false), system + "/etc/xdg/Quellon-Pictavon/");
  EXPECT_EQ(autostart_folder(false), system + "/etc/xdg/autostart/");
  EXPECT_EQ(desktop_folder(false), "") << "every user shares no desktop";

  // The folders are only named: a fresh account has no ~/.local/opt nor data folder, and
  // the setup makes them only when it puts something there.
  struct Row {
    bool current_user;
    std::string folder;
  };
  for (const Row& row : {Row{true, home + "/.local/opt/"}, Row{false, system + "/opt/"}}) {
    ASSERT_FALSE(fs::exists(row.folder));
    EXPECT_EQ(program_files_folder(row.current_user), row.folder);
    EXPECT_FALSE(fs::exists(row.folder));
  }
  EXPECT_FALSE(fs::exists(dir / "share")) << "naming the applications folder made nothing";
}

TEST_F(SetupRoutines, TheDesktopComesFromUserDirsElseTheHome) {
  struct Row {
    const char* name;
    const char* user_dirs;  // null: no file
    std::string desktop;
  };
  const Row rows[] = {
      {"no user-dirs.dirs", nullptr, home + "/Desktop/"},
      {"named below the home", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home + "/Schreibtisch/"},
      {"an absolute folder", "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/srv/desk/"},
      {"the home itself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", home + "/"},
      {"other keys only", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home + "/Desktop/"},
      {"a relative value", "XDG_DESKTOP_DIR=\"Desk\"\n", home + "/Desktop/"},
  };
  for (const Row& row : rows) {
    // The file of the row before must go, or a row without one would read stale settings.
    fs::remove(dir / "config/user-dirs.dirs");
    if (row.user_dirs) {
      fs::create_directories(dir / "config");
      zef_test::write_file(dir / "config/user-dirs.dirs", row.user_dirs);
    }
    // The answer ends in exactly one slash: "$HOME/Schreibtisch" gains one, while "$HOME/" keeps
    // its own. A relative value is passed over and gives the same default as a missing file.
    EXPECT_EQ(desktop_folder(true), row.desktop) << row.name;
  }
}

TEST_F(SetupRoutines, ShortcutsAreValidDesktopEntries) {
  // The test puts no program in this folder, so an entry can be written before its target exists.
  const std::string dest = home + "/.local/opt/Pictavon-Free/";
  rShellLinkFiles program, remover, desktop;
  ASSERT_TRUE(create_program_group_icon(true, "Pictavon Free", "Pictavon Free",
                                        {.target = dest + "Quellon-Pictavon",
                                         .working_folder = dest,
                                         .icon_file = dest + "Quellon-Pictavon.png"},
                                        program));
  ASSERT_TRUE(create_program_group_icon(true, "Pictavon Free", "Uninstall",
                                        {.target = dest + "uninstall",
                                         .working_folder = dest,
                                         .icon_file = dest + "Quellon-Pictavon.png",
                                         .caption = "Uninstall Pictavon Free"},
                                        remover));
  ASSERT_TRUE(create_desktop_icon(true, "Pictavon Free", {.target = dest + "Quellon-Pictavon", .working_folder = dest},
                                  desktop));
  const std::string group = dir / "share/applications/Pictavon-Free/";
  // Blanks in the group and entry names become hyphens in the path, while the Name key keeps
  // "Pictavon Free" as given. A caption changes only that key: the remover's file is still
  // Uninstall.desktop.
  EXPECT_EQ(program.asked, group + "Pictavon-Free.desktop");
  EXPECT_EQ(program.saved, program.asked);
  EXPECT_EQ(remover.saved, group + "Uninstall.desktop");
  EXPECT_EQ(desktop.saved, home + "/Desktop/Pictavon-Free.desktop");
  EXPECT_EQ(zef_test::file_mode(group), 0700u);
  EXPECT_EQ(zef_test::file_mode(program.saved), 0644u);
  EXPECT_EQ(zef_test::file_mode(desktop.saved), 0755u) << "launchers on a desktop are executable";

  // Comparing the whole file fixes the order of the keys as well as their values.
  EXPECT_EQ(zef_test::read_file(remover.saved),
            "[Desktop Entry]\nType=Application\nName=Uninstall Pictavon Free\nExec=\"" + dest + "uninstall\"\nPath=" +
                dest + "\nIcon=" + dest + "Quellon-Pictavon.png\n");
  std::string name;
  ASSERT_TRUE(key_file_read(program.saved, "Desktop Entry", "Name", name));
  EXPECT_EQ(name, "Pictavon Free");

  // An autostart entry too goes through the same writer.
  ASSERT_TRUE(autostart_entry_write("Pictavon-FreeQuellon-Pictavon", autostart_exec_of(dest + "Quellon-Pictavon"), true));
  for (const std::string& file : {program.saved, remover.saved, desktop.saved,
                                  dir / "config/autostart/Pictavon-FreeQuellon-Pictavon.desktop"}) {
    // No value means the validator is not installed; an empty text means it had nothing to object
    // to. The skip comes last, so the checks above have already run.
    const std::optional<std::string> said = zef_test::desktop_file_check(file);
    if (!said) GTEST_SKIP() << "desktop-file-validate is not installed";
    EXPECT_EQ(*said, "") << file;
  }
}

TEST_F(SetupRoutines, ExecStartsThePathWhateverItHolds) {
  // The paths hold characters that are special inside a quoted Exec argument (quote, dollar sign,
  // backtick, percent sign, backslash) and letters outside ASCII.
  const std::string paths[] = {
      "/opt/Pictavon Free/Quellon-Pictavon",
      "/opt/say \"hi\"/Quellon-Pictavon",
      "/opt/$HOME/`x`/Quellon-Pictavon",
      "/opt/100% sure/%f/Quellon-Pictavon",
      "/opt/back\\slash/Quellon-Pictavon",
      "/opt/Zoë/日本語/Quellon-Pictavon",
  };
  int index = 0;
  for (const std::string& path : paths) {
    const std::string name = "Entry " + std::to_string(++index);
    rShellLinkFiles files;
    ASSERT_TRUE(create_program_group_icon(true, "Group", name, {.target = path, .arguments = "-a b"}, files)) << path;
    std::string exec;
    ASSERT_TRUE(key_file_read(files.saved, "Desktop Entry", "Exec", exec));
    // Exec reads "path" "-a b". The arguments hold no quote themselves, so the last blank followed
    // by a quote is where they begin, whatever the path contains.
    const size_t split = exec.rfind(" \"");
    ASSERT_NE(split, std::string::npos) << exec;
    EXPECT_EQ(exec_program(exec.substr(0, split)), path) << exec;
    EXPECT_EQ(exec_program(exec.substr(split + 1)), "-a b") << "the arguments are one quoted argument";
    const std::optional<std::string> said = zef_test::desktop_file_check(files.saved);
    // A missing validator drops only this check; reading the path back still counts.
    if (said) EXPECT_EQ(*said, "") << path;
  }
}

TEST_F(SetupRoutines, EmptyTextsLeaveTheirKeysOut) {
  rShellLinkFiles files;
  // Blanks, an empty text and a NUL followed by a blank all count as empty. The description is
  // given with its length, 2, since its NUL would otherwise end it at once.
  ASSERT_TRUE(create_program_group_icon(
      true, "G", "E", {.target = "/p", .working_folder = "  ", .icon_file = "", .description = std::string_view("\0 ", 2)},
      files));
  EXPECT_EQ(zef_test::read_file(files.saved), "[Desktop Entry]\nType=Application\nName=E\nExec=\"/p\"\n");
  ASSERT_TRUE(create_program_group_icon(true, "G", "F", {.target = "/p", .description = "Captures"}, files));
  EXPECT_EQ(zef_test::read_file(files.saved), "[Desktop Entry]\nType=Application\nName=F\nExec=\"/p\"\nComment=Captures\n");

  // Without a target, or with names that are no file names, nothing is written.
  EXPECT_FALSE(create_program_group_icon(true, "G", "T", {.target = " "}, files));
  // A refused call still tells which path it was asked for; only the saved path stays empty.
  EXPECT_EQ(files.asked, dir / "share/applications/G/T.desktop");
  EXPECT_EQ(files.saved, "");
  for (const char* bad : {"", "..", "a/b", "a\nb"}) {
    EXPECT_FALSE(create_program_group_icon(true, bad, "E", {.target = "/p"}, files)) << bad;
    EXPECT_FALSE(create_program_group_icon(true, "G", bad, {.target = "/p"}, files)) << bad;
    EXPECT_FALSE(create_desktop_icon(true, bad, {.target = "/p"}, files)) << bad;
  }
  EXPECT_FALSE(create_desktop_icon(false, "E", {.target = "/p"}, files)) << "no desktop for every user";
  // A line break in the target would start a new line in the entry file, here a second group
  // header, so the call is refused.
  EXPECT_FALSE(create_program_group_icon(true, "G", "L", {.target = "/p\n[Desktop Entry]"}, files));
}

TEST_F(SetupRoutines, EachHiveKeepsItsUninstallEntry) {
  struct Row {
    bool current_user;
    std::string file;
    std::string command;
  };
  const Row rows[] = {
      {true, dir / "config/Quellon-Pictavon/uninstall/Pictavon Free", home + "/.local/opt/Pictavon Free/uninstall"},
      {false, system + "/etc/xdg/Quellon-Pictavon/uninstall/Pictavon Free", system + "/opt/Pictavon-Free/uninstall"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(find_uninstall_string(row.current_user, "Pictavon Free"), "") << "nothing yet";
    std::string key_path;
    // The key path handed back is relative to the hive's store; uninstall_entry_file turns it into
    // the full path, given the same hive flag.
    ASSERT_TRUE(register_uninstall_entry(row.current_user, "Pictavon Free", row.command, "Pictavon Authors", key_path));
    EXPECT_EQ(key_path, "uninstall/Pictavon Free");
    EXPECT_EQ(uninstall_entry_file(row.current_user, key_path), row.file);
    EXPECT_EQ(zef_test::read_file(row.file), "[Uninstall Entry]\nUninstallString=" + row.command +
                                                 "\nDisplayName=Pictavon Free\nPublisher=Pictavon Authors\n");
    EXPECT_EQ(zef_test::file_mode(row.file), 0644u);
    EXPECT_EQ(find_uninstall_string(row.current_user, "Pictavon Free"), row.command);
    EXPECT_EQ(find_uninstall_string(row.current_user, "Other"), "");
  }
  // Each hive answers from its own store only.
  EXPECT_NE(find_uninstall_string(true, "Pictavon Free"), find_uninstall_string(false, "Pictavon Free"));

  // The value's name counts exactly.
  const std::string file = rows[0].file;
  // Neither the lower-case key nor the one with a language suffix may answer for UninstallString;
  // in the next file the key is right but its group is not.
  zef_test::write_file(file, "[Uninstall Entry]\nuninstallstring=/x\nUninstallString[de]=/y\n");
  EXPECT_EQ(find_uninstall_string(true, "Pictavon Free"), "");
  zef_test::write_file(file, "[Other]\nUninstallString=/x\n");
  EXPECT_EQ(find_uninstall_string(true, "Pictavon Free"), "");

  // The old text shows that a refused registration empties the key path.
  std::string key_path = "left";
  for (const char* bad : {"", ".", "..", "a/b", "a\nb"}) {
    EXPECT_FALSE(register_uninstall_entry(true, bad, "/x", "P", key_path)) << bad;
    EXPECT_EQ(key_path, "");
  }
  // Written as it stands, this command would add a second UninstallString line to the entry.
  EXPECT_FALSE(register_uninstall_entry(true, "N", "/x\nUninstallString=/evil", "P", key_path));
  // Only one plain name directly below uninstall/ gives a file; an empty name, a climb through
  // "..", a deeper path or another prefix gives none.
  for (const char* bad : {"uninstall/", "uninstall/../x", "uninstall/a/b", "other/x", "x"})
    EXPECT_EQ(uninstall_entry_file(true, bad), "") << bad;
}

TEST_F(SetupRoutines, FreeSpaceOfTheNearestFolder) {
  const int64_t here = disk_free_bytes(dir.path().string());
  EXPECT_GT(here, 0);
  EXPECT_GT(disk_free_bytes(dir / "missing/deeper/"), 0) << "asked of the nearest existing folder";
  // Without an absolute path there is no folder to climb to, and -1 keeps that apart from a full
  // disk, which would be 0.
  EXPECT_EQ(disk_free_bytes("relative/path"), -1);
  EXPECT_EQ(disk_free_bytes(""), -1);
}

}  // namespace
