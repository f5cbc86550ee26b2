/*
 * Runs the install job against a home folder and a system root inside a temporary folder, then
 * compares what it left behind: the file tree with its modes, the menu entries, the deciphered
 * uninstall record and the log. Every test goes through the fixture's Install, which gives each
 * run a fresh state and log. The disk is not reset between runs of one test, so an update finds
 * the installation made before it, and tests with several rows clear the folders themselves.
 * Failures are judged by the last log line and by what stayed unchanged.
 */
#include "setup/com_install_thread.h"

#include <chrono>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_message_box.h"
#include "framework/core/zef_base_codes.h"
#include "platform/zef_platform_cipher.h"
#include "platform/zef_platform_keyfile.h"
#include "platform/zef_platform_setup.h"
#include "setup/com_install_package.h"
#include "setup/com_setup_shutdown.h"
#include "setup/com_setup_state.h"
#include "tests/setup/com_setup_package_test.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_system.h"

namespace {

namespace fs = std::filesystem;

using setup_test::items_with;
using setup_test::kElf;
using setup_test::package_with;

// Everything below a folder, links not followed: each entry's kind, mode and content.
std::map<std::string, std::string> tree_of(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  // A folder that does not exist gives an empty map, so a tree can be compared before and after
  // even if the folder was not there.
  if (!fs::exists(folder)) return tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    // The mode is written in decimal, so the expected trees hold 493 for 0755 (7 x 64 + 5 x 8 + 5)
    // and 420 for 0644.
    const std::string mode = std::to_string(zef_test::file_mode(path));
    // Links are asked for first: is_directory follows a link, so a link to a folder would
    // otherwise be listed as a plain folder and a planted link would go unnoticed.
    if (entry.is_symlink()) {
      tree[path] = "link " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[path] = "folder " + mode;
    } else {
      tree[path] = "file " + mode + " " + zef_test::read_file(path);
    }
  }
  return tree;
}

// The record's lines from its section on, deciphered.
std::vector<std::string> record_lines(const std::string& data_folder) {
  std::string text = zef_test::read_file(data_folder + "uninstall.config");
  // Deciphers in place with the pass phrase of the record. The text is only worth splitting into
  // lines after this step.
  EXPECT_TRUE(decrypt_block(text.data(), int64_t(text.size()), cnRecordPassPhrase));
  std::vector<std::string> lines;
  bool section = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Steps over the two bytes of the line end. For a last line without one, end is the text's
    // size and start lands behind it, which ends the loop.
    start = end + 2;
    // Once the section's heading was seen, section stays true, so the heading and all lines after
    // it are kept, blank ones too; what stands before it is dropped.
    section = section || line == "~\\application@uninstall\\";
    if (section) lines.push_back(line);
  }
  return lines;
}

// Builds a record line whose value is in quotes. The yes and no settings and the registry line
// have another form, so the expected lists spell those out.
std::string line(std::string_view key, std::string_view value) {
  return "  ~<" + std::string(key) + " = \"" + std::string(value) + "\" >";
}

std::vector<std::string> plain_log(const cInstallLogList& log) {
  // Takes the plain text of each log line. Its markup and kind are left to the tests that look at
  // them.
  std::vector<std::string> lines;
  for (const rInstallLine& entry : log.Lines()) lines.push_back(entry.plain);
  return lines;
}

// A user of the test's own and a system root of its own.
class InstallJob : public ::testing::Test {
protected:
  // dir is declared before root, so it exists when root is made from it. Only the home folder is
  // created; the folders for shared data, state and settings are left for the job to make, which
  // is why the expected records list them.
  InstallJob() : root(dir / "root") {
    env.SetUserFolders(dir.path().string());
    fs::create_directories(home);
  }

  struct rRun {
    // State and log are shared with the job, so a test can still read them after Install has
    // returned and the job is gone.
    std::shared_ptr<rSetupState> state;
    std::shared_ptr<cInstallLogList> log;
    bool done = false;
    std::string error;  // the job's run-time error
  };
  rRun Install(eSetupMode mode, bool current_user, std::string_view package, const std::string& setup_program = {},
               const std::string& destination = {}) {
    // The package is a view: the caller's bytes have to live until the run is over. An empty
    // destination stands for the default folder, and an empty setup program for one in
    // "downloads/", outside the destination, so that it does not turn up in the record.
    rRun run;
    run.state = std::make_shared<rSetupState>();
    run.state->mode = mode;
    run.state->current_user = current_user;
    run.state->destination = destination.empty() ? Destination(current_user) : destination;
    run.log = std::make_shared<cInstallLogList>();
    auto job = make_worker<cInstallJob>(
        run.state, run.log,
        rInstallJobOptions{.package = package,
                           .setup_program = setup_program.empty() ? dir / "downloads/Installer" : setup_program});
    // The job has finished when Start returns, so its state can be compared at once and must agree
    // with the returned value.
    run.done = job->Start(false);
    EXPECT_EQ(job->State(), run.done ? JOB_DONE : JOB_FAILED);
    job->GetErrorText(errRunTime, run.error);
    return run;
  }
  // The folder ends in "/", so tests append names directly. For a user it is
  // ".local/opt/Pictavon-Free/" in the home, for the system "opt/Pictavon-Free/" in the test's
  // root. Tests that need the folder itself as a link's name must cut the slash off.
  std::string Destination(bool current_user) {
    return program_files_folder(current_user) + std::string(cnDefaultFolderName) + "/";
  }

  // The order of these members counts: the root is built from dir and the package from program.
  // Destruction runs the other way round, so the root and the environment are let go before the
  // temporary folder.
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  zef_test::ScopedSystemRoot root;
  std::string home = dir / "home";
  std::string program = kElf + "program";
  std::string package = package_with(program);
};

// The full picture of a sound installation, which the other tests lean on: tree, entries, record
// and log are each compared whole, so an extra file, line or folder fails as much as a missing
// one.
TEST_F(InstallJob, ANewInstallationForThisUser) {
  const rRun run = Install(SETUP_NEW, true, package);
  ASSERT_TRUE(run.done) << run.error;
  const std::string dest = Destination(true);
  EXPECT_EQ(dest, home + "/.local/opt/Pictavon-Free/");
  EXPECT_TRUE(run.state->success);
  EXPECT_EQ(run.state->application, dest + "Quellon-Pictavon");
  EXPECT_EQ(run.state->data_folder, dest + "iData/");

  // Files and their modes: programs executable, data not, folders 0755.
  const std::map<std::string, std::string> expected = {
      {dest + "uninstall", "file 493 " + kElf + "uninstall"},
      {dest + "Quellon-Pictavon", "file 493 " + program},
      {dest + "Quellon-Pictavon.png", "file 420 \x89PNG picture"},
      {dest + "iData", "folder 493"},
      {dest + "iData/Quellon-Pictavon.help", "file 420 help list 2"},
      {dest + "iData/Tools", "folder 493"},
      {dest + "iData/Tools/Callout.VectorCalloutTool", "file 420 tool"},
      {dest + "iDocs", "folder 493"},
      {dest + "iDocs/Captured", "folder 493"},
  };
  std::map<std::string, std::string> tree = tree_of(dest);
  ASSERT_TRUE(tree.count(dest + "iData/uninstall.config"));
  EXPECT_EQ(zef_test::file_mode(dest + "iData/uninstall.config"), 0644u);
  // The record is enciphered and is compared line by line further down, so it is taken out before
  // the trees are compared.
  tree.erase(dest + "iData/uninstall.config");
  EXPECT_EQ(tree, expected);
  EXPECT_EQ(zef_test::file_mode(dest), 0755u);

  // The entries.
  const std::string group = dir / "share/applications/Pictavon-Free/";
  const std::string desktop = home + "/Desktop/Pictavon-Free.desktop";
  struct Entry {
    std::string file;
    std::string name;
    std::string exec;
  };
  for (const Entry& entry : {Entry{group + "Pictavon-Free.desktop", "Pictavon Free", dest + "Quellon-Pictavon"},
                             Entry{group + "Uninstall.desktop", "Uninstall Pictavon Free", dest + "uninstall"},
                             Entry{desktop, "Pictavon Free", dest + "Quellon-Pictavon"}}) {
    std::string value;
    EXPECT_TRUE(key_file_read(entry.file, "Desktop Entry", "Name", value)) << entry.file;
    EXPECT_EQ(value, entry.name);
    EXPECT_TRUE(key_file_read(entry.file, "Desktop Entry", "Exec", value));
    // The program's path stands in double quotes inside the entry, which keeps a path with a space
    // in one piece.
    EXPECT_EQ(value, "\"" + entry.exec + "\"");
    EXPECT_TRUE(key_file_read(entry.file, "Desktop Entry", "Icon", value));
    EXPECT_EQ(value, dest + "Quellon-Pictavon.png") << "the packed icon, by its absolute path";
    EXPECT_TRUE(key_file_read(entry.file, "Desktop Entry", "Categories", value));
    EXPECT_EQ(value, "Graphics;") << "menus list it with the graphics programs, not under Other";
    // The check may give no answer at all, and then nothing is tested; an empty answer means that
    // it had no complaint.
    if (const std::optional<std::string> said = zef_test::desktop_file_check(entry.file)) EXPECT_EQ(*said, "");
  }
  EXPECT_EQ(find_uninstall_string(true, "Pictavon Free"), dest + "uninstall");
  EXPECT_TRUE(fs::is_directory(dir / "state/Quellon-Pictavon/Pictavon-Free"));
  EXPECT_EQ(zef_test::file_mode(dir / "state/Quellon-Pictavon/Pictavon-Free"), 0700u) << "the .path records' folder";

  // The record, line by line in its order.
  const std::vector<std::string> lines = {
      "~\\application@uninstall\\",
      "",
      line("ext", ".capture-config"),
      line("ext", ".help"),
      "",
      line("file", "uninstall"),
      // The user had a home alone: every folder made is listed, outermost first.
      line("path", home + "/.local/"),
      line("path", home + "/.local/opt/"),
      line("path", dest),
      line("file", "Quellon-Pictavon"),
      line("file", "Quellon-Pictavon.png"),
      line("file", "iData/Quellon-Pictavon.help"),
      line("path", dest + "iData/"),
      line("file", "iData/Tools/Callout.VectorCalloutTool"),
      line("path", dest + "iData/Tools/"),
      line("path", dest + "iDocs/"),
      line("path", dest + "iDocs/Captured/"),
      "",
      "",
      line("link", group + "Pictavon-Free.desktop"),
      line("link", group + "Pictavon-Free.desktop"),
      line("link", group + "Uninstall.desktop"),
      line("link", group + "Uninstall.desktop"),
      line("group", group),
      line("group", group),
      line("link", desktop),
      line("link", desktop),
      "",
      "  ~<reg = \"uninstall/Pictavon Free\";hk=CURRENT >",
      // Those made outside the destination.
      line("path", dir / "share/"),
      line("path", dir / "state/"),
      line("path", dir / "config/"),
      line("path", home + "/Desktop/"),
      line("path", dir / "share/applications/"),
      line("path", dir / "state/Quellon-Pictavon/"),
      line("path", dir / "config/Quellon-Pictavon/"),
      line("path", dir / "config/Quellon-Pictavon/uninstall/"),
      line("path", dir / "state/Quellon-Pictavon/Pictavon-Free/"),
      "",
      "  ~<DesktopIcon = yes >",
      "  ~<OnlyCurrent = yes >",
      line("Application", dest + "Quellon-Pictavon"),
      "  ~<IsPowerUser = no >",
      "",
      "~\\\\",
  };
  // Links and groups stand twice in the record, so a reader that wants each once has to drop the
  // repeats. Folders outside the destination come shorter path first, which puts a parent before
  // what lies in it: "home/Desktop/" with 13 characters below the test's folder comes before
  // "share/applications/" with 19.
  EXPECT_EQ(record_lines(dest + "iData/"), lines);

  const std::vector<std::string> log = {
      "Checking integrity of installation files ...",
      "Extracting installation files:",
      "  " + dest + "uninstall",
      "  " + dest + "Quellon-Pictavon",
      "  " + dest + "Quellon-Pictavon.png",
      "  " + dest + "iData/Quellon-Pictavon.help",
      "  " + dest + "iData/Tools/Callout.VectorCalloutTool",
      "Creating Programs Group Folder ...",
      "Creating Desktop Icon ...",
      "Registering Uninstallation ...",
      "Installation successfuly completed.",
  };
  EXPECT_EQ(plain_log(*run.log), log);
  const std::vector<rInstallLine> shown = run.log->Lines();
  EXPECT_EQ(shown[2].markup, "~<fs:pt=\"-3\">" + path_markup(dest + "uninstall") + "~>~)") << "wraps at its \"/\"";
  EXPECT_EQ(shown.back().kind, LINE_DONE);
}

TEST_F(InstallJob, ASystemInstallationUnderTheSystemRoot) {
  const std::string dest = Destination(false);
  ASSERT_EQ(dest, dir / "root/opt/Pictavon-Free/");
  // Run from inside the destination, the setup program lists itself.
  const rRun run = Install(SETUP_NEW, false, package, dest + "Quellon_Pictavon_Installer");
  ASSERT_TRUE(run.done) << run.error;
  EXPECT_EQ(zef_test::file_mode(dest + "Quellon-Pictavon"), 0755u);
  const std::string group = dir / "root/usr/local/share/applications/Pictavon-Free/";
  EXPECT_EQ(zef_test::file_mode(group), 0755u);
  EXPECT_EQ(zef_test::file_mode(group + "Pictavon-Free.desktop"), 0644u);
  EXPECT_EQ(find_uninstall_string(false, "Pictavon Free"), dest + "uninstall");
  EXPECT_TRUE(fs::exists(dir / "root/etc/xdg/Quellon-Pictavon/uninstall/Pictavon Free"));
  // Nothing of the user's: no desktop icon (asked for, but no desktop is shared), no
  // records folder, no entries.
  EXPECT_TRUE(run.state->desktop_icon);
  EXPECT_FALSE(fs::exists(home + "/Desktop"));
  EXPECT_FALSE(fs::exists(dir / "share/applications"));
  EXPECT_FALSE(fs::exists(dir / "state"));
  EXPECT_FALSE(fs::exists(dir / "config"));

  // The record's end, from the last folder made on.
  const std::vector<std::string> lines = record_lines(dest + "iData/");
  const std::vector<std::string> expected = {
      line("path", dest + "iDocs/Captured/"),
      line("file", "Quellon_Pictavon_Installer"),
      "",
      "",
      line("link", group + "Pictavon-Free.desktop"),
      line("link", group + "Pictavon-Free.desktop"),
      line("link", group + "Uninstall.desktop"),
      line("link", group + "Uninstall.desktop"),
      line("group", group),
      line("group", group),
      "",
      "  ~<reg = \"uninstall/Pictavon Free\";hk=LOCAL >",
      // The system's folders it made, outermost first.
      line("path", dir / "root/usr/"),
      line("path", dir / "root/etc/"),
      line("path", dir / "root/etc/xdg/"),
      line("path", dir / "root/usr/local/"),
      line("path", dir / "root/usr/local/share/"),
      line("path", dir / "root/etc/xdg/Quellon-Pictavon/"),
      line("path", dir / "root/usr/local/share/applications/"),
      line("path", dir / "root/etc/xdg/Quellon-Pictavon/uninstall/"),
      "",
      "  ~<DesktopIcon = no >",
      "  ~<OnlyCurrent = no >",
      line("Application", dest + "Quellon-Pictavon"),
      "  ~<IsPowerUser = yes >",
  };
  ASSERT_GE(lines.size(), expected.size() + 2);
  // The last two lines, a blank one and the closing mark, are left out on both ends of the range.
  // The size was asserted before, because with a shorter record the first iterator would lie in
  // front of the list.
  EXPECT_EQ(std::vector<std::string>(lines.end() - std::ptrdiff_t(expected.size()) - 2, lines.end() - 2), expected);
  // The installation for one user logs 11 lines; without the one for the desktop icon 10 remain.
  EXPECT_EQ(plain_log(*run.log).size(), 10u) << "no desktop icon line";
}

TEST_F(InstallJob, AnUpdateKeepsTheHelpListAndCarriesTheEntriesOver) {
  // Both kinds run one after the other in the same folders. They do not meet, since one writes
  // below the home and the other below the system root.
  for (const bool current_user : {true, false}) {
    SCOPED_TRACE(current_user ? "for this user" : "for every user");
    ASSERT_TRUE(Install(SETUP_NEW, current_user, package).done);
    const std::string dest = Destination(current_user);
    const std::string group = applications_folder(current_user) + "Pictavon-Free/";
    const std::string desktop = home + "/Desktop/Pictavon-Free.desktop";
    // Both files are changed after the first installation, so the update has to tell them apart:
    // the help list belongs to the user and stays, the tool belongs to the package and is
    // replaced.
    zef_test::write_file(dest + "iData/Quellon-Pictavon.help", "the user's help list");
    zef_test::write_file(dest + "iData/Tools/Callout.VectorCalloutTool", "old tool");
    // Gone entries show that an update writes none.
    fs::remove_all(group);
    // For the system installation there is no icon to delete; fs::remove then returns false and
    // reports no error.
    fs::remove(desktop);
    fs::remove(uninstall_entry_file(current_user, "uninstall/Pictavon Free"));

    const rRun run = Install(SETUP_UPDATE, current_user, package);
    ASSERT_TRUE(run.done) << run.error;
    EXPECT_EQ(zef_test::read_file(dest + "iData/Quellon-Pictavon.help"), "the user's help list");
    EXPECT_EQ(zef_test::read_file(dest + "iData/Tools/Callout.VectorCalloutTool"), "tool") << "replaced";
    EXPECT_FALSE(fs::exists(group));
    EXPECT_FALSE(fs::exists(desktop));
    // The entry file was deleted above and an update does not write it again, so nothing is found
    // under the name, though the record still carries its registry line.
    EXPECT_EQ(find_uninstall_string(current_user, "Pictavon Free"), "");

    // The update's record is made of two parts: the extensions and files of the new package, and
    // the links, groups, registry line and outside folders taken over from the old record. The
    // latter are expected although they were deleted from the disk.
    std::vector<std::string> lines = {
        "~\\application@uninstall\\",
        "",
        line("ext", ".capture-config"),
        line("ext", ".help"),
        "",
        line("file", "uninstall"),
        line("file", "Quellon-Pictavon"),
        line("file", "Quellon-Pictavon.png"),
        line("file", "iData/Quellon-Pictavon.help"),
        line("file", "iData/Tools/Callout.VectorCalloutTool"),
        "",
        // The first installation's entries, as its record had them.
        line("link", group + "Pictavon-Free.desktop"),
        line("link", group + "Pictavon-Free.desktop"),
        line("link", group + "Uninstall.desktop"),
        line("link", group + "Uninstall.desktop"),
        line("group", group),
        line("group", group),
    };
    if (current_user) {
      lines.push_back(line("link", desktop));
      lines.push_back(line("link", desktop));
    }
    // The names fit the installation for one user. For the system the values swap: yes holds "no"
    // for the icon and the current user, and no holds "yes" for the power user.
    const std::string yes = current_user ? "yes" : "no", no = current_user ? "no" : "yes";
    lines.push_back("  ~<reg = \"uninstall/Pictavon Free\";hk=" + std::string(current_user ? "CURRENT" : "LOCAL") + " >");
    // The folders the first installation made outside the destination, its own to remove.
    const std::vector<std::string> made =
        current_user ? std::vector<std::string>{home + "/.local/", home + "/.local/opt/", dir / "share/", dir / "state/",
                                                dir / "config/", home + "/Desktop/", dir / "share/applications/",
                                                dir / "state/Quellon-Pictavon/", dir / "config/Quellon-Pictavon/",
                                                dir / "config/Quellon-Pictavon/uninstall/",
                                                dir / "state/Quellon-Pictavon/Pictavon-Free/"}
                     : std::vector<std::string>{dir / "root/", dir / "root/opt/", dir / "root/usr/", dir / "root/etc/",
                                                dir / "root/etc/xdg/", dir / "root/usr/local/",
                                                dir / "root/usr/local/share/", dir / "root/etc/xdg/Quellon-Pictavon/",
                                                dir / "root/usr/local/share/applications/",
                                                dir / "root/etc/xdg/Quellon-Pictavon/uninstall/"};
    // These lines keep the order of the first record, where ".local/" and ".local/opt/" were noted
    // together with the files and so come before the shorter "share/". The test's root folder is
    // in the system's list because the first installation had to create it.
    for (const std::string& folder : made) lines.push_back(line("path", folder));
    for (const std::string& last :
         {std::string(), "  ~<DesktopIcon = " + yes + " >", "  ~<OnlyCurrent = " + yes + " >",
          line("Application", dest + "Quellon-Pictavon"), "  ~<IsPowerUser = " + no + " >", std::string(),
          std::string("~\\\\")})
      lines.push_back(last);
    EXPECT_EQ(record_lines(dest + "iData/"), lines);
    const std::vector<std::string> log = plain_log(*run.log);
    // Two headings, five files and the closing line make 8. An update logs nothing about entries
    // or registration, as it writes none.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], "Checking integrity of update files ...");
    EXPECT_EQ(log[1], "Extracting update files:");
    EXPECT_EQ(log[5], "  " + dest + "iData/Quellon-Pictavon.help") << "listed, though kept";
    EXPECT_EQ(log.back(), "Update successfuly completed.");
  }
}

TEST_F(InstallJob, AnUpdateOfTheOldLayoutFeedsItsDataFolder) {
  ASSERT_TRUE(Install(SETUP_NEW, true, package).done);
  const std::string dest = Destination(true);
  // The older layout: the programs keep their data in "Data/" and the record beside them.
  fs::create_directories(dest + "Data");
  // A record beside the programs in place of the one in "iData/" makes this the older layout. The
  // files the first installation put into "iData/" stay where they are.
  fs::rename(dest + "iData/uninstall.config", dest + "uninstall.config");

  const rRun run = Install(SETUP_UPDATE, true, package);
  ASSERT_TRUE(run.done) << run.error;
  EXPECT_TRUE(run.state->old_layout);
  // In this layout the data folder is the destination itself, so the new record has to go beside
  // the programs and none may appear in "iData/", which the next lines check.
  EXPECT_EQ(run.state->data_folder, dest);
  EXPECT_FALSE(fs::exists(dest + "iData/uninstall.config"));
  const std::vector<std::string> lines = record_lines(dest);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "~\\\\");
  // The new package knows only "iData/" and "iDocs/", so its content must also arrive in "Data/".
  // That folder was empty, so there is no help list of the user's to keep and the packed one goes
  // in.
  EXPECT_EQ(zef_test::read_file(dest + "Data/Tools/Callout.VectorCalloutTool"), "tool");
  EXPECT_EQ(zef_test::read_file(dest + "Data/Quellon-Pictavon.help"), "help list 2");
  EXPECT_TRUE(fs::is_directory(dest + "Data/Captured"));
}

// An update of the old layout copies the new data into "Data/": a link there, or in any
// folder the copy goes into, is refused before anything goes through it.
TEST_F(InstallJob, AnUpdateOfTheOldLayoutCopiesIntoNoLink) {
  const std::string dest = Destination(true);
  const std::string outside = dir / "outside/";
  struct Row {
    const char* name;
    std::string link;  // below the destination, leading outside
  };
  const Row rows[] = {{"Data/ a link", "Data"}, {"a folder below it a link", "Data/Tools"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one disk, so each starts without the destination and the outside folder that
    // the row before left.
    fs::remove_all(dest);
    fs::remove_all(outside);
    ASSERT_TRUE(Install(SETUP_NEW, true, package).done);
    fs::rename(dest + "iData/uninstall.config", dest + "uninstall.config");
    // For a link deeper down, "Data" has to be a real folder first. If "Data" is itself the link,
    // nothing may stand in its place.
    if (row.link != "Data") fs::create_directories(dest + "Data");
    fs::create_directories(outside);
    // The outside files bear the names of packed ones, so a copy that went through the link would
    // overwrite them and change the tree.
    zef_test::write_file(outside + "Callout.VectorCalloutTool", "theirs");
    zef_test::write_file(outside + "Quellon-Pictavon.help", "theirs");
    fs::create_directory_symlink(outside, dest + row.link);
    const std::map<std::string, std::string> before = tree_of(outside);
    const rRun run = Install(SETUP_UPDATE, true, package);
    EXPECT_FALSE(run.done);
    // The message names the link as the folder that could not be made, and being the last line it
    // shows that the job stopped there.
    EXPECT_EQ(run.log->Lines().back().plain,
              "Update Failure: Cannot create directory of \"" + dest + row.link + "/\" ...");
    EXPECT_EQ(tree_of(outside), before) << "nothing copied through the link";
  }
}

TEST_F(InstallJob, LinksInTheDestinationAreNeverFollowed) {
  const std::string dest = Destination(true);
  const std::string outside = dir / "outside/";
  struct Row {
    const char* name;
    std::function<void()> plant;
    std::string failure;  // empty: the installation succeeds
  };
  const Row rows[] = {
      {"a link in a file's place is replaced",
       [&] {
         fs::create_directories(dest);
         fs::create_symlink(outside + "picture", dest + "Quellon-Pictavon.png");
       },
       ""},
      {"a folder below the destination that is a link",
       [&] {
         fs::create_directories(dest);
         fs::create_directory_symlink(outside, dest + "iData");
       },
       "Installation Failure: Cannot create directory of \"" + dest + "iData/\" ..."},
      {"a deeper one", [&] {
         fs::create_directories(dest + "iData");
         fs::create_directory_symlink(outside, dest + "iData/Tools");
       },
       "Installation Failure: Cannot create directory of \"" + dest + "iData/Tools/\" ..."},
      {"the destination itself is the owner's choice",
       [&] {
         fs::create_directories(outside + "real");
         // The link is created under the destination's name without its final slash, as a name
         // ending in "/" means the folder and not the link.
         fs::create_directory_symlink(outside + "real", dest.substr(0, dest.size() - 1));
       },
       ""},
  };
  for (const Row& row : rows) {
    // The slash is cut off here too, so that remove_all deletes a link left in the destination's
    // place rather than looking through it at the folder.
    fs::remove_all(dest.substr(0, dest.size() - 1));
    fs::remove_all(outside);
    fs::create_directories(outside);
    zef_test::write_file(outside + "picture", "theirs");
    row.plant();
    const std::map<std::string, std::string> before = tree_of(outside);
    const rRun run = Install(SETUP_NEW, true, package);
    EXPECT_EQ(run.done, row.failure.empty()) << row.name;
    if (!row.failure.empty()) {
      EXPECT_EQ(run.log->Lines().back().plain, row.failure) << row.name;
      EXPECT_EQ(tree_of(outside), before) << row.name << ": nothing written through the link";
    } else {
      EXPECT_EQ(zef_test::read_file(outside + "picture"), "theirs") << row.name;
      // The picture must be a file of its own now. Had the job opened the existing name and
      // written, the bytes would have gone through the link into the outside file.
      EXPECT_FALSE(fs::is_symlink(dest + "Quellon-Pictavon.png")) << row.name;
      EXPECT_EQ(zef_test::read_file(dest + "Quellon-Pictavon.png"), "\x89PNG picture") << row.name;
    }
  }
  // Looks at what the last row left behind: with the destination itself a link, the program was
  // installed into the folder it leads to. A row added behind that one would clear this folder.
  EXPECT_EQ(zef_test::read_file(outside + "real/Quellon-Pictavon"), program);
}

// Root installs for every user only into a folder no other user can change: one who owns
// the destination, or may write it or a folder above it, could plant a link where root
// writes (the seed settings file, through it, into a file of root's) or change what every
// user runs.
TEST_F(InstallJob, RootInstallsOnlyWhereNoOtherUserCanChange) {
  if (geteuid() != 0) GTEST_SKIP() << "only root installs for every user";
  constexpr uid_t kOther = 65534;
  const std::string victim = dir / "victim";
  const std::string places = dir / "places/";
  // Each row makes its destination; a user owning it plants the seed file's link there.
  const auto owned = [&](const std::string& folder, uid_t owner, mode_t mode, gid_t group = 0) {
    fs::create_directories(folder);
    EXPECT_EQ(chown(folder.c_str(), owner, group), 0);
    // The umask takes bits away from a new folder's mode, so 0777 would not be reached by creating
    // it alone; chmod sets the mode exactly.
    EXPECT_EQ(chmod(folder.c_str(), mode), 0);
  };
  struct Row {
    const char* name;
    std::function<std::string()> destination;
    bool refused;
  };
  const Row rows[] = {
      {"owned by another user",
       [&] {
         const std::string dest = places + "theirs/Pictavon-Free/";
         owned(dest, kOther, 0755);
         owned(dest + "iData", kOther, 0755);
         // The link bears the name of the settings file that the finish page writes later. If root
         // wrote it here, the text would land in victim.
         fs::create_symlink(victim, dest + "iData/Quellon-Pictavon.capture-config");
         return dest;
       },
       true},
      {"root's, but writable by all", [&] { owned(places + "all/", 0, 0777); return places + "all/"; }, true},
      {"root's, writable by another group", [&] { owned(places + "group/", 0, 0775, kOther); return places + "group/"; },
       true},
      {"root's, sticky and writable by all", [&] { owned(places + "sticky/", 0, 01777); return places + "sticky/"; },
       true},
      {"in a folder another user owns",
       [&] {
         owned(places + "above/", kOther, 0755);
         // The destination is root's own, but the owner of the folder above can rename it and put
         // another in its place, so the folders above count as well.
         owned(places + "above/Pictavon-Free/", 0, 0755);
         return places + "above/Pictavon-Free/";
       },
       true},
      {"a link to a folder another user owns",
       [&] {
         owned(places + "target/", kOther, 0755);
         // The link stands in a folder of root's, yet the files would go where it leads. What
         // counts is the owner of the target.
         fs::create_directory_symlink(places + "target", places + "link");
         return places + "link/";
       },
       true},
      {"root's own", [&] { owned(places + "own/", 0, 0755); return places + "own/"; }, false},
      {"root's own below a sticky folder all may write",
       [&] {
         owned(places + "tmp/", 0, 01777);
         // The sticky bit above keeps other users from renaming or deleting root's folder, so this
         // one is accepted. A destination that is itself sticky and open to all is refused, since
         // anyone could still create names in it.
         owned(places + "tmp/Pictavon-Free/", 0, 0755);
         return places + "tmp/Pictavon-Free/";
       },
       false},
      {"made by root in a folder of root's", [&] { owned(places, 0, 0755); return places + "new/"; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(places);
    // Sets the common parent back to root's with 0755, so that a refusal comes from the row's own
    // folders. For the row whose destination does not exist yet, this parent is what there is to
    // judge.
    owned(places, 0, 0755);
    zef_test::write_file(victim, "root:x:0:0");
    chmod(victim.c_str(), 0600);
    const std::string dest = row.destination();
    const rRun run = Install(SETUP_NEW, false, package, {}, dest);
    EXPECT_EQ(run.done, !row.refused) << run.error;
    if (row.refused) {
      EXPECT_EQ(run.log->Lines().back().plain,
                "Installation Failure: The destination \"" + dest + "\" can be changed by users other than root ...");
      EXPECT_FALSE(fs::exists(dest + "Quellon-Pictavon")) << "nothing written";
    } else {
      // The finish page writes the seed settings file too.
      update_autostart(*run.state, {.box_shown = true, .ticked = false});
      EXPECT_EQ(zef_test::read_file(dest + "iData/Quellon-Pictavon.capture-config").substr(0, 2), "~\\");
    }
    EXPECT_EQ(zef_test::read_file(victim), "root:x:0:0");
    // The entry of an accepted row would stay in the system root and be found by the next
    // installation, so it is removed.
    fs::remove(uninstall_entry_file(false, "uninstall/Pictavon Free"));
  }
}

TEST_F(InstallJob, NothingChangesWithoutARecordOrWithADamagedPackage) {
  // A damaged stream in the last file: the integrity pass stops before anything is written.
  std::string damaged = package;
  const size_t name = damaged.find("Callout.VectorCalloutTool");
  ASSERT_NE(name, std::string::npos);
  // From the start of the name: 25 for the name, 2 for the path's length, 12 for "iData/Tools/"
  // and 21 for the numbers lead to the first byte of the stream.
  const size_t stream = name + 25 + 2 + 12 + 21;
  damaged[stream + 3] = char(damaged[stream + 3] ^ 0x55);

  // A small package holding a path no installation can hold: 2,000 levels, each of which a
  // record would list by its full path.
  std::vector<rPackageItem> items = items_with(program);
  std::string levels;
  // 2,000 levels are 4,000 characters. That fits the path's length field, so package_write takes
  // it, but it is far above the 32 levels the check allows.
  for (int level = 0; level < 2000; ++level) levels += "d\\";
  items.push_back({.kind = INST_FILE, .name = "x", .path = levels, .data = "deep"});
  std::string deep;
  ASSERT_TRUE(package_write(items, 6, deep));

  struct Row {
    const char* name;
    bool installed_first;
    bool record_removed;
    eSetupMode mode;
    std::string_view package;
    std::string failure;
  };
  const Row rows[] = {
      {"an update without its record", true, true, SETUP_UPDATE, package,
       "Update Failure: Cannot update or upgrade (G2). Reinstallation is required."},
      {"an update of nothing", false, false, SETUP_UPDATE, package,
       "Update Failure: Cannot update or upgrade (G2). Reinstallation is required."},
      {"a new installation, damaged", false, false, SETUP_NEW, damaged,
       "Installation Failure: Installation file is corrupted (E) ..."},
      {"an update, damaged", true, false, SETUP_UPDATE, damaged,
       "Update Failure: Installation file is corrupted (E) ..."},
      {"no package at all", false, false, SETUP_NEW, std::string_view(),
       "Installation Failure: Installation file is corrupted (C) ..."},
      {"a path 2,000 levels deep", false, false, SETUP_NEW, deep,
       "Installation Failure: Installation file is corrupted (D) ..."},
  };
  for (const Row& row : rows) {
    // Each row begins with an account as good as new, so the outcome does not depend on the order
    // of the rows.
    fs::remove_all(dir / "home");
    fs::remove_all(dir / "share");
    fs::remove_all(dir / "state");
    fs::remove_all(dir / "config");
    // The user's data folder and program files, which every account has once the setup
    // asks for them.
    fs::create_directories(dir / "share");
    const std::string dest = Destination(true);
    if (row.installed_first) ASSERT_TRUE(Install(SETUP_NEW, true, package).done) << row.name;
    if (row.record_removed) fs::remove(dest + "iData/uninstall.config");
    // Taken after the row's preparation and over the whole temporary folder, so a single folder
    // created before the refusal would already make a difference.
    const std::map<std::string, std::string> before = tree_of(dir.path());
    // The row without a package passes an empty view. That is a package of no bytes and not an
    // absent one, so the message has the C of a wrong magic and not the A of a missing package.
    const rRun run = Install(row.mode, true, row.package);
    EXPECT_FALSE(run.done) << row.name;
    EXPECT_FALSE(run.state->success) << row.name;
    EXPECT_EQ(tree_of(dir.path()), before) << row.name;
    const std::vector<rInstallLine> lines = run.log->Lines();
    ASSERT_FALSE(lines.empty()) << row.name;
    EXPECT_EQ(lines.back().kind, LINE_FAILED) << row.name;
    EXPECT_EQ(lines.back().plain, row.failure) << row.name;
    // The failure has to stand out on the page, so its markup, unlike the plain text, must make it
    // bold and red.
    EXPECT_NE(lines.back().markup.find("~<b;ct=red>"), std::string::npos) << row.name;
  }
}

TEST_F(InstallJob, AFailureHalfwayStillLeavesARecord) {
  const std::string dest = Destination(true);
  // This is the last file of the package, so the four before it are already written when the job
  // fails.
  const std::string blocked = dest + "iData/Tools/Callout.VectorCalloutTool";
  struct Row {
    const char* name;
    bool update;
    std::vector<std::string> kept_links;  // entries carried over from the first installation
  };
  const std::string group = dir / "share/applications/Pictavon-Free/";
  const Row rows[] = {
      {"a new installation", false, {}},
      {"an update", true, {group + "Pictavon-Free.desktop", group + "Uninstall.desktop"}},
  };
  for (const Row& row : rows) {
    fs::remove_all(dest);
    fs::remove_all(dir / "share");
    if (row.update) ASSERT_TRUE(Install(SETUP_NEW, true, package).done);
    // A folder stands where a file of the package goes.
    fs::remove(blocked);
    // An update finds a file of this name, which has to go first. A folder cannot be overwritten
    // by a file, so creating it fails at this point and nowhere earlier.
    fs::create_directories(blocked);
    const rRun run = Install(row.update ? SETUP_UPDATE : SETUP_NEW, true, package);
    EXPECT_FALSE(run.done) << row.name;
    const std::string message = "Error creating \"" + blocked + "\" ...";
    // The job's error text is the bare message; the log line puts the kind of the run in front of
    // it.
    EXPECT_EQ(run.error, message) << row.name;
    EXPECT_EQ(run.log->Lines().back().plain, std::string(row.update ? "Update" : "Installation") + " Failure: " + message);
    // The files before it are there and the record, which the uninstaller reads, lists them.
    EXPECT_EQ(zef_test::read_file(dest + "Quellon-Pictavon"), program) << row.name;
    cLocalFiles items;
    rUninstallOptions options;
    // The record is read with the loader the uninstaller uses, so the test shows that it is
    // complete enough to be loaded and not merely present.
    ASSERT_EQ(load_uninstall_config(items, dest + "iData/", options), RECORD_LOADED) << row.name;
    std::vector<std::string> files, links;
    bool registry = false;
    // The list counts from 1, so the last entry is at Count() itself.
    for (int32_t i = 1; i <= items.Count(); ++i) {
      const rLocalFile& item = *items.At(i);
      if (item.kind == LOCAL_FILE) files.push_back(item.name);
      // The record names each link twice; searching the list first keeps one of each and the order
      // in which they came.
      if (item.kind == LOCAL_SHORTCUT && std::find(links.begin(), links.end(), item.name) == links.end())
        links.push_back(item.name);
      registry = registry || item.kind == LOCAL_REGISTRY;
    }
    // The blocked file is in the list too, though it could not be created: the record names the
    // file at which the job stopped as well as those before it.
    const std::vector<std::string> expected_files = {"uninstall", "Quellon-Pictavon", "Quellon-Pictavon.png",
                                                     "iData/Quellon-Pictavon.help",
                                                     "iData/Tools/Callout.VectorCalloutTool"};
    EXPECT_EQ(files, expected_files) << row.name;
    std::vector<std::string> expected_links = row.kept_links;
    // The icon's link comes behind those of the group, in the order in which the first
    // installation recorded them.
    if (row.update) expected_links.push_back(home + "/Desktop/Pictavon-Free.desktop");
    EXPECT_EQ(links, expected_links) << row.name;
    // A new installation fails before it registers anything, so its record has no such entry. An
    // update carries over the one from the old record.
    EXPECT_EQ(registry, row.update) << row.name;
    EXPECT_EQ(options.application, dest + "Quellon-Pictavon") << row.name;
  }
}

TEST_F(InstallJob, ARunningProgramsFileIsReplaced) {
  const std::string dest = Destination(true);
  fs::create_directories(dest);
  // A real program is needed, as the kernel has to run the file under the application's name.
  fs::copy_file("/bin/sleep", dest + "Quellon-Pictavon");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl((dest + "Quellon-Pictavon").c_str(), "Quellon-Pictavon", "30", static_cast<char*>(nullptr));
    // Reached only if the program could not be started. _exit leaves at once, so the child does
    // not go on with the test run or its clean-up.
    _exit(127);
  }
  // Once it runs, its file cannot be opened for writing. A loaded machine may take seconds
  // to start it.
  bool busy = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!busy && std::chrono::steady_clock::now() < give_up) {
    const int fd = open((dest + "Quellon-Pictavon").c_str(), O_WRONLY);
    // ETXTBSY means that the file is being executed, which is the state the installation has to
    // cope with. If the open succeeds, the child has not got that far, so the handle is closed and
    // the loop tries again after a millisecond.
    busy = fd < 0 && errno == ETXTBSY;
    if (fd >= 0) close(fd);
    if (!busy) usleep(1000);
  }
  EXPECT_TRUE(busy);

  const rRun run = Install(SETUP_NEW, true, package);
  EXPECT_TRUE(run.done) << run.error;
  // The new bytes are there under the old name although that file could not be opened for writing,
  // so it was replaced and not written into.
  EXPECT_EQ(zef_test::read_file(dest + "Quellon-Pictavon"), program);
  // Signal 0 is not delivered; the call only tells whether the process is still there.
  EXPECT_EQ(kill(child, 0), 0) << "it runs on from its old file";
  kill(child, SIGKILL);
  // Collects the killed child, so that it does not stay behind as a finished process.
  waitpid(child, nullptr, 0);
}

TEST_F(InstallJob, TheBuildsPackageInstalls) {
  // The package made by the build in place of the small one of the fixture. The string stays alive
  // through the whole test, as Install gets only a view of it.
  const std::string bytes = zef_test::read_file(ZEF_INSTALL_PACKAGE);
  ASSERT_FALSE(bytes.empty());
  const rRun run = Install(SETUP_NEW, true, bytes);
  ASSERT_TRUE(run.done) << run.error;
  const std::string dest = Destination(true);
  EXPECT_EQ(run.state->application, dest + ZEF_APPLICATION_NAME);
  EXPECT_EQ(zef_test::file_mode(run.state->application), 0755u);
  // The hook library must be executable like the programs, while the picture stays at 0644.
  EXPECT_EQ(zef_test::file_mode(dest + ZEF_HOOK_LIBRARY_NAME), 0755u);
  EXPECT_EQ(zef_test::file_mode(dest + "Quellon-Pictavon.png"), 0644u);
  EXPECT_TRUE(fs::is_directory(dest + "iData/VectorLib"));
  cLocalFiles items;
  rUninstallOptions options;
  // The record written for the full package must load again too, as the uninstaller depends on it.
  EXPECT_EQ(load_uninstall_config(items, dest + "iData/", options), RECORD_LOADED);
}

}  // namespace
