/*
 * Checks how the data, documents and pictures folders are chosen, and how autostart entries are
 * quoted, stored, read back and removed. Tests that touch the disk run on a fixture that points
 * HOME and the XDG variables into a temporary folder; they change a variable or a file between two
 * calls and expect the next answer to follow. The parsing and choosing rules run as tables over
 * plain strings, without files. Entries are written and removed only for the user, so the
 * system-wide autostart folder is merely compared as a path.
 */
#include "platform/zef_platform_folders.h"

#include <gtest/gtest.h>

#include <vector>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/system/zef_platform_file.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_env.h"

namespace {

namespace fs = std::filesystem;

// Makes missing parents first; ones already there are no error. Tests call it again on the same
// path and count on the new text replacing the old.
void put_folder_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  zef_test::write_file(path, text);
}

// A home in a temporary folder, every XDG variable unset unless a test sets it.
class PlatformFolders : public ::testing::Test {
protected:
  void SetUp() override {
    home = dir / "home";
    fs::create_directories(home);
    env.Set("HOME", home);
    // A value inherited from the session that runs the tests would win over HOME and lead the
    // answers out of the temporary folder.
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) env.Set(name, nullptr);
  }
  // Members are destroyed in reverse order, so env ends while the folder its values point into
  // still exists.
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  std::string home;
};

TEST_F(PlatformFolders, RootsFollowTheVariablesOrTheHome) {
  EXPECT_EQ(local_app_data_folder(), home + "/.local/share/");
  EXPECT_EQ(common_app_data_folder(), home + "/.local/state/Quellon-Pictavon/");
  EXPECT_EQ(autostart_folder(true), home + "/.config/autostart/");
  EXPECT_EQ(autostart_folder(false), "/etc/xdg/autostart/");
  EXPECT_EQ(home_folder(), home + "/");

  // Given without a closing slash; the answers carry one, so a file name can be appended directly.
  env.Set("XDG_DATA_HOME", dir / "data/deep");
  env.Set("XDG_STATE_HOME", dir / "state");
  env.Set("XDG_CONFIG_HOME", dir / "config");
  EXPECT_EQ(local_app_data_folder(), dir / "data/deep/");
  EXPECT_EQ(common_app_data_folder(), dir / "state/Quellon-Pictavon/");
  EXPECT_EQ(autostart_folder(true), dir / "config/autostart/");

  // Relative values do not count, as the XDG rules say.
  env.Set("XDG_DATA_HOME", "relative/data");
  // Falls back to the home default, neither empty nor resolved against the working directory.
  EXPECT_EQ(local_app_data_folder(), home + "/.local/share/");
}

TEST_F(PlatformFolders, LocalRootIsMadeForTheOwnerWithItsParents) {
  env.Set("XDG_DATA_HOME", dir / "a/b/c");
  ASSERT_EQ(local_app_data_folder(), dir / "a/b/c/");
  // The parents made on the way must be closed to others too, not just the last level.
  for (const char* level : {"a", "a/b", "a/b/c"}) EXPECT_EQ(zef_test::file_mode(dir / level), 0700u) << level;
  // A root that exists keeps its permissions.
  fs::permissions(dir / "a/b/c", fs::perms(0750));
  EXPECT_EQ(local_app_data_folder(), dir / "a/b/c/");
  EXPECT_EQ(zef_test::file_mode(dir / "a/b/c"), 0750u);
  // One that cannot be made answers empty.
  put_folder_file(dir / "file", "x");
  // A regular file stands where a parent folder would be needed, so creation fails whatever rights
  // the tests run with.
  env.Set("XDG_DATA_HOME", dir / "file/below");
  EXPECT_EQ(local_app_data_folder(), "");
}

TEST(UserDirs, ValueTable) {
  struct Row {
    const char* name;
    const char* text;
    bool found;
    const char* value;
  };
  // Home is "/h" in every row. In the escapes row the text reads $HOME/a\"b\\c once the C++
  // escapes are gone, and comes back as /h/a"b\c.
  const Row rows[] = {
      {"home relative", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", true, "/h/Docs"},
      {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"", true, "/h"},
      {"absolute", "# c\n  XDG_DOCUMENTS_DIR=\"/srv/docs\"\r\n", true, "/srv/docs"},
      {"escapes undone", "XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\\\\c\"", true, "/h/a\"b\\c"},
      {"last line wins", "XDG_DOCUMENTS_DIR=\"/one\"\nXDG_DOCUMENTS_DIR=\"/two\"", true, "/two"},
      {"invalid later line ignored", "XDG_DOCUMENTS_DIR=\"/one\"\nXDG_DOCUMENTS_DIR=\"rel\"", true, "/one"},
      {"other key", "XDG_MUSIC_DIR=\"/m\"\nXDG_DOCUMENTS_DIRX=\"/x\"", false, ""},
      {"relative", "XDG_DOCUMENTS_DIR=\"docs\"", false, ""},
      {"$HOMEX is no home", "XDG_DOCUMENTS_DIR=\"$HOMEX/d\"", false, ""},
      {"unquoted", "XDG_DOCUMENTS_DIR=/d", false, ""},
      {"unclosed", "XDG_DOCUMENTS_DIR=\"/d", false, ""},
      {"empty", "", false, ""},
  };
  for (const Row& row : rows) {
    // Starts filled, so a found value has to replace the old content, not be appended to it.
    std::string value = "kept";
    EXPECT_EQ(user_dirs_value(row.text, "XDG_DOCUMENTS_DIR", "/h", value), row.found) << row.name;
    if (row.found) { EXPECT_EQ(value, row.value) << row.name; }
  }
}

TEST_F(PlatformFolders, DocumentsRootFromUserDirsWhenThatFolderExists) {
  EXPECT_EQ(documents_root_folder(), home + "/");
  put_folder_file(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(documents_root_folder(), home + "/") << "a folder that does not exist";
  fs::create_directories(home + "/Dokumente");
  EXPECT_EQ(documents_root_folder(), home + "/Dokumente/");
  // The folder now searched holds no user-dirs.dirs, so Dokumente is no longer named though it
  // still exists.
  env.Set("XDG_CONFIG_HOME", dir / "elsewhere");
  EXPECT_EQ(documents_root_folder(), home + "/");
  // Without a word of user-dirs.dirs the usual "Documents" counts when it is there.
  fs::create_directories(home + "/Documents");
  EXPECT_EQ(documents_root_folder(), home + "/Documents/");
  put_folder_file(dir / "elsewhere/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n");
  EXPECT_EQ(documents_root_folder(), home + "/Documents/") << "a named folder that is missing";
  put_folder_file(dir / "elsewhere/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  // Both folders exist here: the named one goes before the usual one.
  EXPECT_EQ(documents_root_folder(), home + "/Dokumente/");
}

// Where pictures are looked for first: the folder user-dirs.dirs names for them, the home's
// "Pictures", else the documents folder by its own rule.
TEST(UserDirs, PicturesRootTable) {
  struct Row {
    const char* name;
    const char* text;
    std::vector<std::string> existing;
    const char* folder;
  };
  const Row rows[] = {
      {"named and there", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", {"/h/Bilder/", "/h/Pictures/"}, "/h/Bilder/"},
      {"named but gone: the usual", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", {"/h/Pictures/"}, "/h/Pictures/"},
      {"the usual", "", {"/h/Pictures/", "/h/Documents/"}, "/h/Pictures/"},
      {"none: the documents folder named", "XDG_DOCUMENTS_DIR=\"/srv/d\"", {"/srv/d/"}, "/srv/d/"},
      {"none: the usual documents", "", {"/h/Documents/"}, "/h/Documents/"},
      {"nothing: the home", "", {}, "/h/"},
  };
  // The rule takes a plain function: the row's folders reach it through this pointer.
  static const std::vector<std::string>* there = nullptr;
  // Only a lambda without captures converts to a plain function pointer; a static variable can be
  // used in it without being captured. The match is exact, so the rows' folders need their closing
  // slash.
  const auto exists = [](const std::string& folder) {
    return std::find(there->begin(), there->end(), folder) != there->end();
  };
  for (const Row& row : rows) {
    there = &row.existing;
    EXPECT_EQ(pictures_root_of(row.text, "/h", exists), row.folder) << row.name;
  }
  // Without a home the answer is empty even though every folder is said to exist; otherwise
  // "/Pictures/" at the root could be chosen.
  EXPECT_EQ(pictures_root_of("", "", [](const std::string&) { return true; }), "");
}

TEST(Autostart, ExecQuotesAndEscapes) {
  EXPECT_EQ(autostart_exec_of("/opt/P F/prog"), "\"/opt/P F/prog\"");
  // Quote, backtick, dollar and backslash each get a backslash before them, while a percent sign
  // is doubled because a single one starts a field code in Exec.
  EXPECT_EQ(autostart_exec_of("/a\"b`c$d\\e%f"), "\"/a\\\"b\\`c\\$d\\\\e%%f\"");
  // Read back: the program as written, arguments behind it passed over; any other form is none.
  for (const char* program : {"/opt/P F/prog", "/a\"b`c$d\\e%f", ""})
    EXPECT_EQ(autostart_exec_program(autostart_exec_of(program)), program) << program;
  EXPECT_EQ(autostart_exec_program(autostart_exec_of("/p") + " \"--arg\""), "/p");
  // In order: no quotes, no closing quote, text glued to the closing quote, a bare dollar,
  // backtick and percent sign, a backslash before a letter, and a backslash at the end.
  for (const char* exec : {"/p", "\"/p", "\"/p\"x", "\"/a$b\"", "\"/a`b\"", "\"/a%b\"", "\"/a\\b\"", "\"/a\\"})
    EXPECT_EQ(autostart_exec_program(exec), "") << exec;
}

TEST_F(PlatformFolders, AutostartEntryWrittenReadAndRemoved) {
  const std::string exec = autostart_exec_of("/opt/a\\b/prog");
  std::string read;
  EXPECT_FALSE(autostart_entry_read("Name", true, read));
  // A missing folder is a failure, while a missing entry in an existing folder counts as removed,
  // as the end of this test shows.
  EXPECT_FALSE(autostart_entry_remove("Name", true)) << "no folder yet";
  ASSERT_TRUE(autostart_entry_write("Name", exec, true));
  const std::string path = home + "/.config/autostart/Name.desktop";
  // The path's one backslash becomes two by the Exec quoting and four by the escaping of string
  // values in the file. Reading undoes only the second step, so it gives back exec and not the
  // bare path.
  EXPECT_EQ(zef_test::read_file(path),
            "[Desktop Entry]\nType=Application\nName=Name\nExec=\"/opt/a\\\\\\\\b/prog\"\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(zef_test::file_mode(home + "/.config/autostart"), 0700u);
  ASSERT_TRUE(autostart_entry_read("Name", true, read));
  EXPECT_EQ(read, exec);
  EXPECT_FALSE(autostart_entry_read("name", true, read)) << "names match case and all";

  // Names and values that would leave the folder or add lines are refused.
  for (const char* name : {"", "..", "a/b", "a\nb"}) EXPECT_FALSE(autostart_entry_write(name, exec, true)) << name;
  // The line break would put a second Exec line into the file. The refusal must also leave the
  // entry written before as it was.
  EXPECT_FALSE(autostart_entry_write("Name", "\"/x\"\nExec=/evil", true));
  ASSERT_TRUE(autostart_entry_read("Name", true, read));
  EXPECT_EQ(read, exec);

  EXPECT_TRUE(autostart_entry_remove("Name", true));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(autostart_entry_remove("Name", true)) << "nothing left to remove";
}

TEST_F(PlatformFolders, AutostartReadsExecOfTheDesktopEntryGroupOnly) {
  struct Row {
    const char* name;
    const char* text;
    bool found;
    const char* exec;
  };
  // Blanks around the equals sign and the CR are dropped, but the two blanks behind the value
  // stay. In the last row \s becomes a blank and the doubled backslash a single one.
  const Row rows[] = {
      {"plain", "[Desktop Entry]\nExec=\"/p\"\n", true, "\"/p\""},
      {"blanks around =, CR LF", "[Desktop Entry]\r\nExec = \"/p\"  \r\n", true, "\"/p\"  "},
      {"other group", "[Desktop Action x]\nExec=/x\n", false, ""},
      {"group ends", "[Desktop Entry]\n[Other]\nExec=/x\n", false, ""},
      {"longer key", "[Desktop Entry]\nExecutable=/x\n", false, ""},
      {"escapes", "[Desktop Entry]\nExec=a\\sb\\\\c\n", true, "a b\\c"},
  };
  for (const Row& row : rows) {
    put_folder_file(home + "/.config/autostart/E.desktop", row.text);
    // New for each row, since rows without a match expect it empty.
    std::string exec;
    EXPECT_EQ(autostart_entry_read("E", true, exec), row.found) << row.name;
    EXPECT_EQ(exec, row.exec) << row.name;
  }
}

// The name depends on the account that runs the tests, so only its presence can be checked.
TEST_F(PlatformFolders, LoginNameIsKnown) { EXPECT_FALSE(user_login_name().empty()); }

}  // namespace
