/*
 * Drives the choice of data, documents, record and autostart places against throwaway homes. A
 * test lays out files and environment variables, settles a program path, then asks for the
 * folders. Those questions take no program argument, so the settled path is shared state that has
 * to be set before them and reset afterwards. Asking for a folder can also create, seed and record
 * it, so many checks look at the disk as well as at the answer. The fixture tests use XDG roots
 * that do not exist yet; the table test uses the defaults below the home.
 */
#include "capture/settings/com_installs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/zef_platform_folders.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_env.h"

namespace {

namespace fs = std::filesystem;

// Makes the parents first, so a test can name a file at any depth. The tests also use it to put a
// plain file where the program wants a folder.
void put_install_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  zef_test::write_file(path, text);
}

// Every entry under the folder, relative, sorted.
std::vector<std::string> tree(const std::string& folder) {
  std::vector<std::string> names;
  // A missing folder reads as an empty list, since the iterator would throw on it. An empty result
  // therefore does not prove that the folder exists.
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  // Directory iteration has no fixed order; without the sort the comparisons with literal lists
  // could fail at random.
  std::sort(names.begin(), names.end());
  return names;
}

// A program installed in <tmp>/inst/Pictavon-Free/, a home in <tmp>/home whose XDG roots
// lie deeper than anything that exists yet.
class Installs : public ::testing::Test {
protected:
  void SetUp() override {
    program = dir / "inst/Pictavon-Free/Quellon-Pictavon";
    fs::create_directories(dir / "inst/Pictavon-Free");
    fs::create_directories(dir / "home");
    env.Set("HOME", dir / "home");
    env.Set("XDG_DATA_HOME", dir / "home/x/share");
    env.Set("XDG_STATE_HOME", dir / "home/x/state");
    env.Set("XDG_CONFIG_HOME", dir / "home/x/config");
  }
  // Runs before the fixture's members are destroyed, so the settled path is dropped while the
  // temporary folder still exists and does not leak into the next test.
  void TearDown() override { installs_settle(""); }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  std::string program;
};

TEST_F(Installs, PortableModeUsesDataBesideTheProgram) {
  // This folder is what makes the installation portable; the new user's test has the same program
  // path without it and expects the opposite.
  fs::create_directories(dir / "inst/Pictavon-Free/Data");
  installs_settle(program);
  EXPECT_TRUE(install_places().portable);
  EXPECT_EQ(app_folder(), dir / "inst/Pictavon-Free/");
  EXPECT_EQ(data_folder(), dir / "inst/Pictavon-Free/Data/");
  EXPECT_EQ(documents_folder(), data_folder());
  EXPECT_EQ(title_suffix(), "");
  EXPECT_TRUE(tree(dir / "home").empty()) << "nothing is made, no record written";
}

TEST_F(Installs, ANewUserGetsPrivateFoldersASeedAndARecord) {
  // Contents of iData are expected in the data folder and contents of iDocs in the documents
  // folder, each with its subfolders.
  put_install_file(dir / "inst/Pictavon-Free/iData/Quellon-Pictavon.capture-config", "seed");
  put_install_file(dir / "inst/Pictavon-Free/iData/Skins/a.skn", "skin");
  put_install_file(dir / "inst/Pictavon-Free/iDocs/Compositions/first.Screenshot", "doc");
  installs_settle(program);
  // A link planted where the record goes, leading to a file that must stay as it is.
  const std::string records = dir / "home/x/state/Quellon-Pictavon/Pictavon-Free/";
  const std::string record = records + user_login_name() + ".path";
  put_install_file(dir / "victim", "victim");
  fs::create_directories(records);
  fs::create_symlink(dir / "victim", record);

  EXPECT_FALSE(install_places().portable);
  EXPECT_EQ(install_places().program_folder_name, "Pictavon-Free/");
  const std::string data = data_folder();
  EXPECT_EQ(data, dir / "home/x/share/Pictavon-Free/");
  for (const char* level : {"home/x", "home/x/share", "home/x/share/Pictavon-Free"})
    EXPECT_EQ(zef_test::file_mode(dir / level), 0700u) << level;
  // Compares the complete listing, so a missing subfolder fails here just as a stray file or a
  // document seeded into the wrong place does.
  EXPECT_EQ(tree(data), (std::vector<std::string>{"Quellon-Pictavon.capture-config", "Skins", "Skins/a.skn"}));
  EXPECT_EQ(zef_test::read_file(data + "Quellon-Pictavon.capture-config"), "seed");

  // Has to be checked apart from the text, because reading through the link would give the same
  // bytes. The link must be replaced by a real file, leaving its target alone.
  EXPECT_FALSE(fs::is_symlink(record));
  EXPECT_EQ(zef_test::read_file(record), data + "\r\n");
  EXPECT_EQ(zef_test::file_mode(record), 0600u);
  EXPECT_EQ(zef_test::read_file(dir / "victim"), "victim");

  // The second call changes nothing: no new seed, no new record.
  put_install_file(data + "Quellon-Pictavon.capture-config", "saved since");
  // With the record gone and the configuration changed, a repeated write or a repeated seed would
  // show: the file would be back, or the text would be "seed" again.
  fs::remove(record);
  EXPECT_EQ(data_folder(), data);
  EXPECT_EQ(zef_test::read_file(data + "Quellon-Pictavon.capture-config"), "saved since");
  EXPECT_FALSE(fs::exists(record));

  // Documents: the user's documents root with the program folder's name, seeded once.
  const std::string documents = documents_folder();
  // This home has neither a user-dirs file nor a Documents folder, so the home itself serves as
  // the documents root.
  EXPECT_EQ(documents, dir / "home/Pictavon-Free/");
  EXPECT_EQ(zef_test::read_file(documents + "Compositions/first.Screenshot"), "doc");
  // Removes a seeded document as a user might; the next call must not bring it back.
  fs::remove(documents + "Compositions/first.Screenshot");
  EXPECT_EQ(documents_folder(), documents);
  EXPECT_FALSE(fs::exists(documents + "Compositions/first.Screenshot"));
}

TEST_F(Installs, TheRecordFolderIsMadeForTheOwnerWithItsParents) {
  installs_settle(program);
  const std::string data = data_folder();
  EXPECT_EQ(path_record_folder(), dir / "home/x/state/Quellon-Pictavon/Pictavon-Free/");
  // SetUp makes none of these levels, so the owner-only mode has to be given to the parents too
  // and not just to the last folder.
  for (const char* level : {"home/x/state", "home/x/state/Quellon-Pictavon", "home/x/state/Quellon-Pictavon/Pictavon-Free"})
    EXPECT_EQ(zef_test::file_mode(dir / level), 0700u) << level;
  EXPECT_EQ(zef_test::read_file(path_record_folder() + user_login_name() + ".path"), data + "\r\n");
}

TEST_F(Installs, ARecordFolderThatCannotBeMadeMeansNoRecord) {
  // A plain file in the way makes creating the folder fail even for root, which permission bits
  // would not do.
  put_install_file(dir / "home/x/state", "a file where the state folder would be");
  installs_settle(program);
  const std::string data = data_folder();
  // The data folder must not depend on the record: failing to write the one still leaves the other
  // usable.
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_EQ(zef_test::read_file(dir / "home/x/state"), "a file where the state folder would be");
}

TEST_F(Installs, ADataFolderThatCannotBeMadeIsStillAnswered) {
  installs_settle(program);
  // Clears whatever may stand at the data root so that a file can take its place; remove_all
  // accepts a path that does not exist.
  fs::remove_all(dir / "home/x/share");
  put_install_file(dir / "home/x/share", "blocks");
  // The path is answered although nothing could be created there, so a caller cannot take the
  // answer as proof that the folder exists.
  EXPECT_EQ(data_folder(), dir / "home/x/share/Pictavon-Free/");
  EXPECT_FALSE(fs::exists(dir / "home/x/state")) << "no record without a data folder";
}

TEST_F(Installs, AutostartFollowsTheEntry) {
  installs_settle(program);
  // The name is the program's folder name and its file name joined without a separator:
  // "Pictavon-Free" and "Quellon-Pictavon".
  EXPECT_EQ(autostart_value_name(), "Pictavon-FreeQuellon-Pictavon");
  const std::string entry = dir / "home/x/config/autostart/Pictavon-FreeQuellon-Pictavon.desktop";
  EXPECT_FALSE(autostart_registered(program, true));
  EXPECT_FALSE(unregister_autostart(true)) << "no autostart folder";
  // Blanks around the path are dropped on registering, so the query with the bare path finds the
  // entry.
  ASSERT_TRUE(register_autostart("  " + program + " ", true));
  EXPECT_TRUE(autostart_registered(program, true));
  // The whole path is compared; one more letter at its end is already another program.
  EXPECT_FALSE(autostart_registered(program + "x", true));

  struct Row {
    const char* name;
    std::string exec;
    bool registered;
  };
  std::string upper = program;
  // The cast matters: toupper is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // The comparison forgives letter case and blanks after the closing quote, but a path without
  // quotes does not count as registered.
  const Row rows[] = {
      {"other letter case", "\"" + upper + "\"", true},
      {"trailing blanks", "\"" + program + "\"   ", true},
      {"without quotes", program, false},
  };
  for (const Row& row : rows) {
    put_install_file(entry, "[Desktop Entry]\nType=Application\nExec=" + row.exec + "\n");
    EXPECT_EQ(autostart_registered(program, true), row.registered) << row.name;
  }

  // An entry whose name differs only in case is not the program's.
  fs::remove(entry);
  // The Exec line is right here and only the file name is wrong, so this shows that the entry is
  // looked up by its exact name.
  put_install_file(dir / "home/x/config/autostart/pictavon-freequellon-pictavon.desktop",
             "[Desktop Entry]\nExec=\"" + program + "\"\n");
  EXPECT_FALSE(autostart_registered(program, true));

  // Both spellings now lie side by side; unregistering must remove the program's own entry and
  // leave the other one.
  ASSERT_TRUE(register_autostart(program, true));
  EXPECT_TRUE(unregister_autostart(true));
  EXPECT_FALSE(autostart_registered(program, true));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(fs::exists(dir / "home/x/config/autostart/pictavon-freequellon-pictavon.desktop"));
}

TEST_F(Installs, AFailedAutostartWriteAnswersFalse) {
  installs_settle(program);
  // Blocks the autostart folder itself, so the entry cannot be written and the failure has to
  // reach the caller.
  put_install_file(dir / "home/x/config/autostart", "a file where the folder would be");
  EXPECT_FALSE(register_autostart(program, true));
  EXPECT_FALSE(autostart_registered(program, true));
}

}  // namespace

// Where the program lies decides the name of its folders; where the user keeps documents
// decides their root. Each row is a fresh home.
TEST(InstallPlaces, FoldersByProgramFolderAndDocumentsRoot) {
  struct Row {
    const char* name;
    const char* program;   // below the home
    bool data_beside;      // a "Data" folder beside the program
    const char* user_dirs; // user-dirs.dirs, or null for none
    bool documents;        // ~/Documents exists
    const char* data;      // expected, below the home
    const char* docs;      // expected, below the home
    const char* autostart; // expected entry name
  };
  // A program folder called "bin" is not used as a name: the first two rows get "Pictavon-Free",
  // while ".local/opt/Other" gives "Other". For documents, the configured folder wins if it
  // exists, then ~/Documents, then the home. In the portable row the Data folder overrides both,
  // even though ~/Documents exists.
  const Row rows[] = {
      {"build tree", "src/build/bin/Quellon-Pictavon", false, nullptr, false, ".local/share/Pictavon-Free/",
       "Pictavon-Free/", "Pictavon-FreeQuellon-Pictavon"},
      {"user's bin", ".local/bin/Quellon-Pictavon", false, nullptr, true, ".local/share/Pictavon-Free/",
       "Documents/Pictavon-Free/", "Pictavon-FreeQuellon-Pictavon"},
      {"own installation", ".local/opt/Pictavon-Free/Quellon-Pictavon", false,
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", true, ".local/share/Pictavon-Free/", "Dokumente/Pictavon-Free/",
       "Pictavon-FreeQuellon-Pictavon"},
      {"other installation folder", ".local/opt/Other/Quellon-Pictavon", false,
       "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", true, ".local/share/Other/", "Documents/Other/",
       "OtherQuellon-Pictavon"},
      {"portable", "stick/Pictavon/Quellon-Pictavon", true, nullptr, true, "stick/Pictavon/Data/",
       "stick/Pictavon/Data/", "PictavonQuellon-Pictavon"},
  };
  for (const Row& row : rows) {
    // Declared inside the loop, so folders made for one row cannot sway the choice in the next.
    zef_test::TempDir dir;
    zef_test::ScopedEnv env;
    const std::string home = dir / "home";
    env.Set("HOME", home);
    // Without these three variables the defaults below the home apply: .local/share, .local/state
    // and .config.
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) env.Set(name, nullptr);
    const std::string program = home + "/" + row.program;
    fs::create_directories(fs::path(program).parent_path());
    if (row.data_beside) fs::create_directories(fs::path(program).parent_path() / "Data");
    if (row.user_dirs) put_install_file(home + "/.config/user-dirs.dirs", row.user_dirs);
    // Makes "Dokumente" whatever the file names, so the row that points to "$HOME/Missing" still
    // has a configured folder that does not exist.
    if (row.user_dirs) fs::create_directories(home + "/Dokumente");
    if (row.documents) fs::create_directories(home + "/Documents");
    installs_settle(program);
    EXPECT_EQ(data_folder(), home + "/" + row.data) << row.name;
    EXPECT_EQ(documents_folder(), home + "/" + row.docs) << row.name;
    EXPECT_EQ(autostart_value_name(), row.autostart) << row.name;
    // Derives the folder name from the entry name by cutting before "Quellon":
    // "OtherQuellon-Pictavon" leaves "Other". The portable row is left out.
    if (!row.data_beside)
      EXPECT_EQ(path_record_folder(), home + "/.local/state/Quellon-Pictavon/" +
                                          std::string(row.autostart).substr(0, std::string(row.autostart).find("Quellon")) + "/")
          << row.name;
    // No folder named after "bin" anywhere in the home, no autostart entry.
    EXPECT_FALSE(fs::exists(home + "/bin")) << row.name;
    EXPECT_FALSE(fs::exists(home + "/.local/share/bin")) << row.name;
    EXPECT_FALSE(fs::exists(home + "/.config/autostart")) << row.name;
    // There is no fixture here to reset the settled program, so each row does it. The checks above
    // are EXPECTs, which let a failing row still get this far.
    installs_settle("");
  }
}
