/*
 * Runs the uninstaller against installations made in temporary folders and checks what is left on
 * disk, what the user is told and in which order. The fixture makes an installation with the
 * install job and imitates the main program's first start. A test then alters files or the record,
 * and drives the plan and its execution directly, the whole sequence with a recording view, or the
 * real window. Snapshots of folder trees taken before and after show that nothing else was
 * touched. Two tests at the planning level use a made-up disk listing, so they need no
 * installation. The user's folders come from the environment, so they have to be set before an
 * installation is made.
 */
#include "setup/com_uninstall.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/jobs/qln_worker.h"
#include "platform/zef_platform_cipher.h"
#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_instance.h"
#include "platform/zef_platform_setup.h"
#include "setup/com_install_thread.h"
#include "setup/com_package_contents.h"
#include "setup/com_setup_shutdown.h"
#include "setup/com_setup_state.h"
#include "setup/form_uninstall.h"
#include "tests/setup/com_setup_package_test.h"
#include "tests/setup/com_setup_test_tray.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_system.h"

namespace uninstall_test {

namespace fs = std::filesystem;

// The build's file types and the tests' small set of files.
std::string package_of_build_types() {
  std::vector<rPackageItem> items;
  // The build's own types go in first, because the types an installation registers decide which
  // files in its folders the uninstaller may delete.
  for (std::string_view type : cnPackageTypes) items.push_back({.kind = INST_EXTENSION, .name = std::string(type)});
  // The items refer to the program's bytes: they must outlive the items.
  static const std::string program = setup_test::kElf + "program";
  // The small set brings file types of its own; they are dropped here so that the package holds
  // just the build's list.
  for (const rPackageItem& item : setup_test::items_with(program))
    if (item.kind != INST_EXTENSION) items.push_back(item);
  std::string package;
  EXPECT_TRUE(package_write(items, 6, package));
  return package;
}

// Everything below the folders, links not followed: kind and content.
std::map<std::string, std::string> tree_of(const std::vector<std::string>& folders) {
  // The result maps a full path to a text: "top" or "link" for a folder given by the caller, and
  // "folder", "link <target>" or "file <bytes>" below it. Comparing two such maps finds added,
  // removed and changed entries at once. Modes, owners and times are not part of it.
  std::map<std::string, std::string> tree;
  for (const std::string& folder : folders) {
    // A folder that does not exist adds no entry, so one created or deleted between two snapshots
    // shows up as a difference. The status of the link itself is asked, so a dangling link still
    // counts as present.
    if (!fs::exists(fs::symlink_status(folder))) continue;
    tree[folder] = fs::is_symlink(fs::symlink_status(folder)) ? "link" : "top";
    if (fs::is_symlink(fs::symlink_status(folder)) || !fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      const std::string path = entry.path().string();
      // The link test has to come first: is_directory follows links, so a link to a folder would
      // otherwise be noted as a plain folder and its target lost. The iterator by default does not
      // descend into linked folders either.
      if (entry.is_symlink()) {
        tree[path] = "link " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_directory()) {
        tree[path] = "folder";
      } else {
        tree[path] = "file " + zef_test::read_file(path);
      }
    }
  }
  return tree;
}

// Makes the parent folders first, so a test can plant a file at any depth without preparing the
// way.
void put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  zef_test::write_file(path, bytes);
}

// Looks at the entry itself and not at what it leads to, so a link whose target is gone still
// exists here. A check for removal would otherwise pass with the link left behind.
bool exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

// Records the calls of the uninstall sequence in one list, texts included, so a test can compare
// the calls and their order in a single step. The survey is answered with false.
class cView : public iUninstallView {
public:
  void WaitShow() override { events.push_back("wait"); }
  void WaitHide() override { events.push_back("hide"); }
  void Failure(std::string_view text) override { events.push_back("failure:" + std::string(text)); }
  void Notice(std::string_view text) override { events.push_back("notice:" + std::string(text)); }
  bool Survey() override {
    events.push_back("survey");
    return false;
  }
  std::vector<std::string> events;
};

// A user of the test's own, an installation made by the install job, the main program's
// first start (its data folder and ".path" record), and its autostart entry.
class Uninstall : public ::testing::Test {
public:
  // The system root is built from the temporary folder, which is therefore declared before it. The
  // other members, home among them, already have their values when this body runs.
  Uninstall() : root(dir / "root") {
    env.SetUserFolders(dir.path().string());
    setup_test::own_runtime_folder(env, dir / "runtime");
    fs::create_directories(home + "/Documents");
    // The wait is recorded, not slept; a program asked to close gets up to half a second of it
    // to let its lock go, as the real wait gives it time (its receipt comes before it quits).
    previous_sleep = setup_sleep_set([this](int32_t ms) {
      // The length asked for is recorded in full, while the time really spent is capped: a request
      // of 2000 ms notes 2000 but ends after 500 ms at the latest, and at once if no program holds
      // the lock.
      waits.push_back(ms);
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min(ms, 500));
      while (instance_running(instance_folder(), cnApplicationProgramName) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  // The replacement captures this fixture, so it has to be taken out before the fixture is gone; a
  // later wait would otherwise call into a destroyed object.
  ~Uninstall() override { setup_sleep_set(previous_sleep); }

  // Fills dest, application and places, and for a single user also data and documents. An empty
  // destination means the default folder. The assertions inside end only this method, not the test
  // that called it.
  void Install(bool current_user = true, const std::string& destination = {}) {
    auto state = std::make_shared<rSetupState>();
    state->current_user = current_user;
    state->destination =
        destination.empty() ? program_files_folder(current_user) + std::string(cnDefaultFolderName) + "/" : destination;
    auto log = std::make_shared<cInstallLogList>();
    auto job = make_worker<cInstallJob>(state, log,
                                        rInstallJobOptions{.package = package, .setup_program = dir / "dl/Installer"});
    // The state is read right after this call, so the job has to be finished when Start returns.
    ASSERT_TRUE(job->Start(false));
    dest = state->destination;
    application = state->application;
    update_autostart(*state, {.box_shown = true, .ticked = true});
    if (current_user) {
      // The main program's first start.
      installs_settle(application);
      data = data_folder();
      documents = documents_folder();
      // The tests plant and delete files below this path, so it is pinned to the test user's
      // folder before any of them goes on.
      ASSERT_EQ(data, local_app_data_folder() + "Pictavon-Free/");
    }
    // Worked out again for each installation; a test that needs the places of an earlier one has
    // to copy them first.
    places = uninstall_places(dest + "uninstall");
  }

  // Another user of the test's own, in the folder, and an installation of theirs.
  void InstallFor(const zef_test::TempDir& folder) {
    // The variables are switched before Install, which asks for the user's folders. Afterwards
    // dest, application, data, documents and places belong to the new user, while dir and home go
    // on naming the fixture's first one.
    env.SetUserFolders(folder.path().string());
    fs::create_directories(folder / "home/Documents");
    Install();
  }

  // Plans with the real disk and executes; the box's text.
  std::string Run(const rUninstallRights& rights = {.administrator = false}) {
    // Plans and executes without a view, so there is no close request to a running program and no
    // self deletion: the uninstaller's own file is still there afterwards. An empty result means
    // that nothing was refused or left over.
    rUninstallPlan plan;
    cUninstallDisk disk;
    uninstall_plan(plan, places, disk, rights);
    // A plan that was stopped must hold no steps at all, which is what guarantees that a refusal
    // comes before the first deletion.
    if (!plan.stop.empty()) {
      EXPECT_TRUE(plan.steps.empty());
      return plan.stop;
    }
    return uninstall_execute(plan).message;
  }

  // The record's text deciphered, edited and written again.
  void EditRecord(const std::function<void(std::string&)>& edit, std::string_view phrase = cnRecordPassPhrase) {
    const std::string file = dest + "iData/uninstall.config";
    std::string text = zef_test::read_file(file);
    // The record is deciphered in place, always with the real pass phrase. Only the writing uses
    // the phrase passed in, so a different one yields a record with good contents that cannot be
    // read.
    ASSERT_TRUE(decrypt_block(text.data(), int64_t(text.size()), cnRecordPassPhrase));
    edit(text);
    // The size is taken anew, since the edit may have made the text longer or shorter.
    ASSERT_TRUE(encrypt_block(text.data(), int64_t(text.size()), phrase));
    put(file, text);
    // The mode is set explicitly because a record writable by the group or by others is refused;
    // with a loose umask a case would otherwise stop for the wrong reason.
    chmod(file.c_str(), 0644);
  }
  void AddRecordLine(const std::string& key, const std::string& value, const std::string& tail = {}) {
    EditRecord([&](std::string& text) {
      // The new line goes in front of the DesktopIcon line, which keeps it inside the record's
      // section. For example the key reg, the value uninstall/../x and the tail ;hk=CURRENT give
      // the line ~<reg = "uninstall/../x";hk=CURRENT >, indented by two spaces and ended by CR LF.
      const size_t at = text.find("  ~<DesktopIcon");
      ASSERT_NE(at, std::string::npos);
      text.insert(at, "  ~<" + key + " = \"" + value + "\"" + tail + " >\r\n");
    });
  }

  // Declared first and so destroyed last: the environment and the system root are put back before
  // the folder they point into is deleted.
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  zef_test::ScopedSystemRoot root;
  tSetupSleep previous_sleep;
  std::vector<int32_t> waits;
  // Has no slash at its end, whereas dest, data and documents end with one; paths are joined
  // accordingly.
  std::string home = dir / "home";
  std::string package = package_of_build_types();
  std::string dest, application, data, documents;
  rUninstallPlaces places;
};

// Everything the installation and the program made goes, the documents stay; so do the
// user's standard folders that were there before, and those the setup made go again: the
// user's folders end as they began but for the documents.
TEST_F(Uninstall, RemovesEverythingTheInstallationAndTheProgramMadeAndKeepsTheDocuments) {
  // Both starts are needed: a standard folder that was there before must survive even when it ends
  // up empty, and one that the setup had to make must not be left behind.
  for (const bool there_before : {true, false}) {
    SCOPED_TRACE(there_before ? "standard folders there before" : "standard folders made by the setup");
    zef_test::TempDir fresh;
    const std::string user = fresh.path().string();
    const std::vector<std::string> standard = {"share/applications", "home/Desktop", "config/autostart", "state",
                                               "home/.local/opt"};
    if (there_before)
      for (const std::string& folder : standard) fs::create_directories(fresh / folder);
    fs::create_directories(fresh / "home/Documents");
    // Taken once Documents exists and before the installation, so it is the exact state the user's
    // folders have to return to.
    const auto before = tree_of({user});
    // The list grows over the life of the fixture; without this the second round would see two
    // waits.
    waits.clear();
    InstallFor(fresh);
    put(documents + "Captured/shot.png", "a user's picture");
    put(data + "Quellon-Pictavon.capture-config", "settings");
    const std::string path_record = fresh / ("state/Quellon-Pictavon/Pictavon-Free/" + user_login_name() + ".path");
    struct rRow {
      std::string path;
      bool kept;
    };
    std::vector<rRow> rows = {
        {dest + "Quellon-Pictavon", false},
        {dest + "iData/uninstall.config", false},
        {dest + "iDocs/Captured", false},
        {fresh / "share/applications/Pictavon-Free", false},
        {fresh / "home/Desktop/Pictavon-Free.desktop", false},
        {fresh / "config/Quellon-Pictavon/uninstall/Pictavon Free", false},
        {fresh / "config/Quellon-Pictavon", false},
        {fresh / "config/autostart/Pictavon-FreeQuellon-Pictavon.desktop", false},
        {data, false},
        {path_record, false},
        {fresh / "state/Quellon-Pictavon", false},
        {documents + "Captured/shot.png", true},
    };
    // The same folders are expected to stay or to go depending on who made them.
    for (const std::string& folder : standard) rows.push_back({fresh / folder, there_before});
    // Each path must exist at this point, or its absence after the run would prove nothing.
    for (const rRow& row : rows) ASSERT_TRUE(exists(row.path)) << row.path << " before";

    cView view;
    std::vector<std::string> above;
    // The installation folder still holds the uninstaller when the run ends, so the folders above
    // it cannot go yet. The run hands them over in this list, and the self deletion below finishes
    // the work.
    EXPECT_EQ(uninstall_run(places, view, {}, &above), UNINSTALL_DONE);
    EXPECT_EQ(view.events, (std::vector<std::string>{"wait", "hide", "survey"}));
    EXPECT_EQ(waits, std::vector<int32_t>{2000}) << "one wait without a running program";
    EXPECT_TRUE(exists(dest + "uninstall")) << "the uninstaller is never listed";
    EXPECT_TRUE(uninstall_self_delete(places, above));
    for (const rRow& row : rows) EXPECT_EQ(exists(row.path), row.kept) << row.path;
    EXPECT_FALSE(exists(dest));
    auto after = tree_of({user});
    // The last character, a slash, is cut off so that the entry of the documents folder itself is
    // dropped along with its contents; with the slash only the contents would match and the folder
    // would appear as a difference.
    std::erase_if(after, [&](const auto& entry) { return entry.first.starts_with(documents.substr(0, documents.size() - 1)); });
    EXPECT_EQ(after, before);
  }
}

// The Part's edge cases, each on a fresh installation: what the box says and what is left.
TEST_F(Uninstall, EdgeCasesOfTheSequence) {
  struct rCase {
    const char* name;
    std::function<void(Uninstall&)> prepare;
    // A function and not a text, because the messages name the installation folder, which is known
    // only once the case has been installed.
    std::function<std::string(const Uninstall&)> message;
    std::vector<std::string> kept;  // relative to the test folder
  };
  // The number passed to the text functions is the count of items left, here one planted file. The
  // two texts differ: a leftover in a recorded folder counts as a failed removal, a stray file in
  // the installation folder as an unrecognized one.
  const std::vector<rCase> cases = {
      {"a composition in the data folder goes with its type",
       [](Uninstall& t) { put(t.data + "mine.Screenshot", "x"); },
       [](const Uninstall&) { return std::string(); },
       {}},
      {"a foreign type in a recorded folder stops its removal",
       [](Uninstall& t) { put(t.data + "notes.txt", "x"); },
       [](const Uninstall& t) { return uninstall_failed_text(1, t.dest); },
       {"share/Pictavon-Free/notes.txt"}},
      {"a stray file in the installation folder",
       [](Uninstall& t) { put(t.dest + "readme.txt", "x"); },
       [](const Uninstall& t) { return uninstall_unrecognized_text(1, t.dest); },
       {"home/.local/opt/Pictavon-Free/readme.txt"}},
      {"a file of the record already gone", [](Uninstall& t) { fs::remove(t.dest + "Quellon-Pictavon.png"); },
       [](const Uninstall&) { return std::string(); },
       {}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    zef_test::TempDir fresh;
    InstallFor(fresh);
    c.prepare(*this);
    EXPECT_EQ(Run(), c.message(*this));
    EXPECT_TRUE(exists(dest + "uninstall")) << "the uninstaller's own file is never listed";
    for (const std::string& kept : c.kept) EXPECT_TRUE(exists(fresh / kept)) << kept;
    // Only a case without leftovers can demand that the folders are gone; a kept file keeps its
    // folder too.
    if (c.kept.empty()) {
      EXPECT_FALSE(exists(dest + "iData"));
      EXPECT_FALSE(exists(data));
    }
  }
}

TEST_F(Uninstall, TheCloseRequestAndTheOneWait) {
  Install();
  {
    setup_test::cTestTray tray({.lock = true, .listen = true, .quits = true});
    cView view;
    EXPECT_EQ(uninstall_run(places, view), UNINSTALL_DONE);
    // The program is asked once; the request is not repeated after it has let go of its lock.
    EXPECT_EQ(tray.Received(), 1);
  }
  EXPECT_EQ(waits, std::vector<int32_t>{2000}) << "the program closed on request: one wait";

  // A program that stays: the box, the window stays, nothing is deleted.
  waits.clear();
  zef_test::TempDir fresh;
  InstallFor(fresh);
  const auto before = tree_of({dest, data});
  setup_test::cTestTray tray({.lock = true, .listen = true, .quits = false});
  cView view;
  EXPECT_EQ(uninstall_run(places, view), UNINSTALL_RUNNING);
  // The waiting notice is taken down before the box appears, and no survey is asked because the
  // run did not finish.
  EXPECT_EQ(view.events, (std::vector<std::string>{"wait", "hide", "failure:" + uninstall_running_text()}));
  EXPECT_EQ(tree_of({dest, data}), before);
}

TEST_F(Uninstall, AnAllUsersRecordWithoutTheRightsStopsBeforeAnyDeletion) {
  // No first start is imitated for all users, so data and documents stay empty here and the test
  // looks only at the installation and the system's folders.
  Install(false);
  ASSERT_EQ(dest, dir / "root/opt/Pictavon-Free/");
  // The system's folders are redirected below the test's root, so this snapshot also covers the
  // menu entries and the entry store.
  const auto before = tree_of({dest, dir / "root"});
  EXPECT_EQ(Run({.administrator = false}), uninstall_rights_text());
  EXPECT_EQ(tree_of({dest, dir / "root"}), before);
  // With them, it all goes: the group and the entry store of the system's folders too.
  EXPECT_EQ(Run({.administrator = true}), "");
  EXPECT_FALSE(exists(dir / "root/usr/local/share/applications/Pictavon-Free"));
  EXPECT_FALSE(exists(dir / "root/etc/xdg/Quellon-Pictavon"));
  EXPECT_FALSE(exists(dir / "root/etc/xdg/autostart/Pictavon-FreeQuellon-Pictavon.desktop"));
}

// Bad input: nothing outside what the installation owns is deleted.
TEST_F(Uninstall, BadEntriesDeleteNothingOutside) {
  struct rCase {
    const char* name;
    std::function<void(Uninstall&, const std::string& victims)> prepare;
    bool victims_kept_whole = true;
  };
  const std::vector<rCase> cases = {
      {"file entries: empty, ..-holding, absolute",
       [](Uninstall& t, const std::string& v) {
         put(t.home + "/.local/opt/x", "a user's file beside the folder");
         put(t.data + "keep.txt", "outside the installation folder");
         // Every file outside the installation folder has the empty relative name.
         for (int i = 0; i < 40; ++i) t.AddRecordLine("file", "");
         t.AddRecordLine("file", "../x");
         t.AddRecordLine("file", v + "passwd");
       }},
      {"a link outside the folders",
       [](Uninstall& t, const std::string& v) {
         t.AddRecordLine("link", v + "app.desktop");
         t.AddRecordLine("link", t.home + "/.local/opt/Pictavon-Free/../x.desktop");
       }},
      {"a group still holding a file",
       [](Uninstall& t, const std::string&) {
         put(t.dir / "share/applications/Pictavon-Free/user.desktop", "mine");
       }},
      {"a reg entry leaving the store",
       [](Uninstall& t, const std::string&) {
         put(t.dir / "config/Quellon-Pictavon/x", "mine");
         t.AddRecordLine("reg", "uninstall/../x", ";hk=CURRENT");
         t.AddRecordLine("reg", "../../config/autostart", ";hk=CURRENT");
       }},
      {".path naming the home",
       [](Uninstall& t, const std::string&) {
         put(t.home + "/.profiles", "mine");
         put(t.dir / ("state/Quellon-Pictavon/Pictavon-Free/" + user_login_name() + ".path"),
                              t.home + "/\r\n");
       }},
      {".path naming another user's folder",
       [](Uninstall& t, const std::string& v) {
         fs::create_directories(v + "other");
         put(v + "other/Quellon-Pictavon.capture-config", "theirs");
         put(t.dir / "state/Quellon-Pictavon/Pictavon-Free/other.path", v + "other/\r\n");
       }},
      {"the data folder a link",
       [](Uninstall& t, const std::string& v) {
         // The path ends with a slash, so parent_path only takes that off: it turns
         // ".../Pictavon-Free/" into ".../Pictavon-Free", the folder itself. Renaming needs that
         // form, and so does the link put in its place.
         fs::rename(fs::path(t.data).parent_path(), v + "moved");
         fs::create_directory_symlink(v + "moved", fs::path(t.data).parent_path());
       }},
      {".path a link to a record naming a victim",
       [](Uninstall& t, const std::string& v) {
         put(v + "line", v + "\r\n");
         fs::create_symlink(v + "line", t.dir / "state/Quellon-Pictavon/Pictavon-Free/planted.path");
       }},
      {"the group folder a link to another program's",
       [](Uninstall&, const std::string& v) {
         // The planted launchers carry the very names the setup writes, so the name alone would
         // allow their deletion; what sets them apart is that the group folder is a link.
         const std::string group = applications_folder(true) + "Pictavon-Free";
         fs::remove_all(group);
         put(v + "other/Uninstall.desktop", "[Desktop Entry]");
         put(v + "other/Pictavon-Free.desktop", "[Desktop Entry]");
         fs::create_directory_symlink(v + "other", group);
       }},
      {"another program's launcher named in the group",
       [](Uninstall& t, const std::string&) {
         // Here the record itself asks for the deletion and the folder is the right one, but the
         // setup writes no launcher of this name.
         const std::string launcher = applications_folder(true) + "Pictavon-Free/other.desktop";
         put(launcher, "[Desktop Entry]");
         t.AddRecordLine("link", launcher);
       }},
      {"a link in the data folder to a folder of settings",
       [](Uninstall& t, const std::string& v) {
         // Both the link and the file behind it end in .config, a type that is deleted inside the
         // data folder. A walk that followed the link would take the user's file.
         fs::create_directory_symlink(v, t.data + "old.config");
         put(v + "a.config", "mine");
       }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    zef_test::TempDir fresh;
    InstallFor(fresh);
    const std::string victims = fresh / "victims/";
    put(victims + "passwd", "root:x:0:0");
    put(victims + "app.desktop", "[Desktop Entry]");
    put(victims + "Quellon-Pictavon.capture-config", "mine");
    c.prepare(*this, victims);
    const std::vector<std::string> outside = {victims, home + "/.profiles", home + "/.local/opt/x", data + "keep.txt",
                                              dir / "share/applications/Pictavon-Free/user.desktop",
                                              applications_folder(true) + "Pictavon-Free/other.desktop",
                                              dir / "config/Quellon-Pictavon/x", dir / "config/autostart"};
    // Taken after the case was prepared, so the planted files and links belong to the expected
    // state.
    const auto before = tree_of(outside);
    // The returned text is not looked at, since it differs from case to case; what counts here is
    // the disk.
    Run();
    auto after = tree_of(outside);
    after.erase(dir / "config/autostart/Pictavon-FreeQuellon-Pictavon.desktop");
    auto expected = before;
    expected.erase(dir / "config/autostart/Pictavon-FreeQuellon-Pictavon.desktop");
    EXPECT_EQ(after, expected);
    EXPECT_FALSE(exists(dest + "Quellon-Pictavon")) << "the installation's own files still go";
  }
}

// A tree deeper than the descriptors the uninstaller may hold goes whole: its walk holds one
// folder open at a time.
TEST_F(Uninstall, ATreeDeeperThanTheDescriptorsItMayHoldGoesWhole) {
  Install();
  std::string deep = data;
  // 300 nested folders against a limit of 64 descriptors: a walk that kept one open per level
  // would run out long before the bottom. The path grows by only 600 characters, so its length is
  // not what is tested.
  for (int level = 0; level < 300; ++level) deep += "d/";
  put(deep + "deep.config", "x");
  // The limit is set in a child process because a lowered hard limit cannot be raised again
  // without special rights and would hamper the tests that follow. Both processes share the disk,
  // so the parent can check the result.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit few{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(2);
    // Leaves with _exit so that no destructor runs in the child: the temporary folder still
    // belongs to the parent. The code is 0 for a full removal, 1 for a message or a leftover, and
    // 2 if the limit could not be set.
    _exit(Run().empty() && !exists(data) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code, so this is settled before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(exists(data));
}

// Two installations of one user, as an older setup made them side by side: the second's
// entries point at its folder and its program shares the first's data folder by name.
// Uninstalling the first takes only what is its own and says what it left.
TEST_F(Uninstall, AnotherInstallationsEntriesAndDataFolderStay) {
  Install();
  // Copied because the second Install overwrites places and dest.
  const rUninstallPlaces first = places;
  const std::string first_dest = dest;
  // Same user, different folder: the launchers and the store entry have the same names, so they
  // now lead to the second installation.
  Install(true, home + "/apps/Pictavon-Free/");
  const std::string second = dest;
  const std::string group = applications_folder(true) + "Pictavon-Free/";
  const std::vector<std::string> theirs = {group + "Pictavon-Free.desktop", group + "Uninstall.desktop",
                                           home + "/Desktop/Pictavon-Free.desktop",
                                           dir / "config/Quellon-Pictavon/uninstall/Pictavon Free"};
  cView view;
  // Uninstalls the first one with its saved places, while the entries it recorded under those
  // names are now owned by the second.
  EXPECT_EQ(uninstall_run(first, view), UNINSTALL_DONE);
  EXPECT_FALSE(exists(first_dest + "Quellon-Pictavon"));
  for (const std::string& entry : theirs) EXPECT_TRUE(exists(entry)) << entry;
  EXPECT_TRUE(exists(data + "Quellon-Pictavon.help")) << "the data folder the second one uses";
  EXPECT_TRUE(exists(dir / ("state/Quellon-Pictavon/Pictavon-Free/" + user_login_name() + ".path")));
  EXPECT_TRUE(exists(dir / "config/autostart/Pictavon-FreeQuellon-Pictavon.desktop")) << "the second one's";
  // The lookup goes by what the uninstalled copy left in place, so it would come back empty or
  // wrong if the shared entry had been taken.
  EXPECT_EQ(existing_installation(true), second) << "an update still finds it";
  // What stayed, told once everything else went.
  ASSERT_EQ(view.events.size(), 4u);
  // The events are wait, hide, notice and survey, so the notice is at index 2. A rfind limited to
  // position 0 tests for a prefix.
  EXPECT_EQ(view.events[2].rfind("notice:Uninstallation completed. These were left in place:", 0), 0u);
  for (const std::string& entry : theirs)
    EXPECT_NE(view.events[2].find("\"" + entry + "\" (it belongs to another installation)"), std::string::npos)
        << entry;
  EXPECT_NE(view.events[2].find("\"" + data + "\" (the installation in \"" + second + "\" uses it too)"),
            std::string::npos);
}

// A ".path" record that names another folder leaves the data folder, and says so.
TEST_F(Uninstall, ADataFolderNoRecordNamesIsLeftAndTold) {
  Install();
  put(dir / ("state/Quellon-Pictavon/Pictavon-Free/" + user_login_name() + ".path"), home + "/elsewhere/\r\n");
  cView view;
  EXPECT_EQ(uninstall_run(places, view), UNINSTALL_DONE);
  EXPECT_TRUE(exists(data));
  // The folder left behind is no failure: the run still ends as done, and the notice comes between
  // the end of the wait and the survey.
  EXPECT_EQ(view.events, (std::vector<std::string>{"wait", "hide",
                                                   "notice:" + uninstall_left_text({{data, "no record of this "
                                                                                           "installation names it"}}),
                                                   "survey"}));
}

TEST_F(Uninstall, ALinkInTheDataFolderGoesAndWhatItLeadsToStays) {
  Install();
  const std::string settings = dir / "settings/";
  put(settings + "a.config", "mine");
  fs::create_directory_symlink(settings, data + "old.config");
  // The empty text shows that the link was removed as an ordinary entry and not reported as
  // something unrecognized.
  EXPECT_EQ(Run(), "");
  EXPECT_FALSE(exists(data + "old.config"));
  EXPECT_EQ(zef_test::read_file(settings + "a.config"), "mine");
}

// A record that is not to be trusted stops the sequence with nothing deleted.
TEST_F(Uninstall, AnUntrustedRecordDeletesNothing) {
  struct rCase {
    const char* name;
    std::function<void(Uninstall&)> spoil;
  };
  const std::vector<rCase> cases = {
      {"another pass phrase", [](Uninstall& t) { t.EditRecord([](std::string&) {}, "another phrase"); }},
      {"without its section",
       [](Uninstall& t) {
         t.EditRecord([](std::string& text) {
           const size_t at = text.find("~\\application@uninstall\\");
           // The section's name is 24 characters long and so is its replacement, so the rest of
           // the record keeps its position and the name is the only difference.
           text.replace(at, 24, "~\\application@unrelated\\");
         });
       }},
      {"owned by another user",
       [](Uninstall& t) { ASSERT_EQ(chown((t.dest + "iData/uninstall.config").c_str(), 4321, 4321), 0); }},
      {"writable by others", [](Uninstall& t) { chmod((t.dest + "iData/uninstall.config").c_str(), 0666); }},
      {"writable by the group", [](Uninstall& t) { chmod((t.dest + "iData/uninstall.config").c_str(), 0664); }},
      {"a link to a record",
       [](Uninstall& t) {
         // The contents, owner and mode remain those of a good record, so the link is the only
         // ground for refusing it.
         const std::string record = t.dest + "iData/uninstall.config";
         fs::rename(record, t.dir / "record");
         fs::create_symlink(t.dir / "record", record);
       }},
      {"its Application elsewhere",
       [](Uninstall& t) {
         t.EditRecord([&](std::string& text) {
           const size_t at = text.find(t.application);
           // The file name stays right and only the folder changes, so checking the name alone
           // would not be enough.
           text.replace(at, t.application.size(), t.home + "/Quellon-Pictavon");
         });
       }},
      {"its Application reached by ..",
       [](Uninstall& t) {
         t.EditRecord([&](std::string& text) {
           const size_t at = text.find(t.application);
           // The text still begins with the installation folder, but the path resolves to a file
           // beside it; a plain prefix comparison would accept it.
           text.replace(at, t.application.size(), t.dest + "../Quellon-Pictavon");
         });
       }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    zef_test::TempDir fresh;
    InstallFor(fresh);
    c.spoil(*this);
    const auto before = tree_of({fresh.path().string()});
    // All the cases end in the same text: the user is not told which check refused the record.
    EXPECT_EQ(Run(), uninstall_database_text(dest));
    EXPECT_EQ(tree_of({fresh.path().string()}), before);
  }
}

TEST_F(Uninstall, SelfDeletion) {
  Install();
  // The folder can only go once everything but the uninstaller is out of it, so the run has to
  // come first and finish without leftovers.
  ASSERT_EQ(Run(), "");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(uninstall_self_delete(places));
  EXPECT_FALSE(exists(dest));

  // A folder that still holds a file stays with it; nothing waits for it.
  zef_test::TempDir fresh;
  InstallFor(fresh);
  ASSERT_EQ(Run(), "");
  put(dest + "later.txt", "x");
  // False says that the folder stayed. The uninstaller's own file is deleted all the same, and the
  // file that came later is not touched.
  EXPECT_FALSE(uninstall_self_delete(places));
  EXPECT_FALSE(exists(dest + "uninstall"));
  EXPECT_TRUE(exists(dest + "later.txt"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "nothing loops";
}

// The plan alone, over a listing of the test's own: the places of an uninstaller, and
// what a record's links, groups and entries may name.
class cFixedListing : public iUninstallDisk {
public:
  // Returns the entries below the folder but not the folder itself. The match is by text, so the
  // folder has to come with its closing slash to keep out neighbours whose names begin alike.
  std::vector<rEntry> Walk(const std::string& folder) override {
    std::vector<rEntry> out;
    for (const rEntry& entry : entries)
      if (entry.name.starts_with(folder) && entry.name != folder) out.push_back(entry);
    return out;
  }
  std::vector<rPathRecord> PathRecords(const std::string&) override { return path_records; }
  bool OwnFolder(const std::string&) override { return true; }
  // The test keeps the record as plain text; it is enciphered here because the plan deciphers what
  // it reads. It is reported as trusted, so the checks of owner and mode play no part.
  bool Record(const std::string&, std::string& bytes, bool& trusted) override {
    bytes = record;
    EXPECT_TRUE(encrypt_block(bytes.data(), int64_t(bytes.size()), cnRecordPassPhrase));
    trusted = true;
    return true;
  }
  rEntryFolders Entries(bool) override {
    return {.applications = "/h/apps/", .desktop = "/h/Desktop/", .entry_store = "/h/config/Q/"};
  }
  // Every entry file there is, as the setup wrote it for the installation in /h/opt/P/.
  bool Exists(const std::string&) override { return true; }
  // Any launcher or store entry asked for claims to belong to the installation in /h/opt/P/.
  // Together with Exists this removes every other ground for refusal, so a line turned down in the
  // test below was turned down for its path, name or hive.
  bool EntryValue(const std::string& file, std::string_view, std::string_view key, std::string& value) override {
    if (key == "UninstallString") value = "/h/opt/P/uninstall";
    if (key == "Exec") value = "\"/h/opt/P/Quellon-Pictavon\"";
    if (key == "Path") value = "/h/opt/P/";
    return file.ends_with(".desktop") || file.ends_with("Pictavon Free");
  }
  // Compares as text after adding the closing slash, so /h/a and /h/a/ are the same folder. Links
  // are not resolved, as there is no disk behind this listing.
  bool SameFolder(const std::string& a, const std::string& b) override { return path_add_slash(a) == path_add_slash(b); }
  std::vector<rEntry> entries;
  std::vector<rPathRecord> path_records;
  std::string record;
};

TEST(UninstallPlan, ThePlacesOfAnUninstaller) {
  const rUninstallPlaces p =
      uninstall_places_of("/h/opt/Pictavon-Free/uninstall", false, "Pictavon-Free/", "/h/state/Q/", "/h/share/");
  EXPECT_EQ(p.installation_folder, "/h/opt/Pictavon-Free/");
  EXPECT_EQ(p.data_folder, "/h/opt/Pictavon-Free/iData/");
  EXPECT_EQ(p.record_file, "/h/opt/Pictavon-Free/iData/uninstall.config");
  EXPECT_EQ(p.common_folder, "/h/state/Q/Pictavon-Free/");
  EXPECT_EQ(p.user_data_folder, "/h/share/Pictavon-Free/");
  // In the old layout the record lies in the installation folder itself, without iData. The empty
  // folder name is filled from the uninstaller's path: /h/opt/P/uninstall gives P/.
  const rUninstallPlaces old = uninstall_places_of("/h/opt/P/uninstall", true, "", "/h/state/Q/", "/h/share/");
  EXPECT_EQ(old.data_folder, "/h/opt/P/");
  EXPECT_EQ(old.folder_name, "P/");
  EXPECT_EQ(old.common_folder, "") << "the old layout has no records of data folders";
}

TEST(UninstallPlan, LinksGroupsAndEntriesItMayName) {
  cFixedListing listing;
  // One program file, the one the record names as its Application.
  listing.entries = {{"/h/opt/P/Quellon-Pictavon", false}};
  struct rCase {
    std::string line;
    bool planned;
  };
  const rCase cases[] = {
      {"  ~<link = \"/h/apps/Pictavon-Free/Pictavon-Free.desktop\" >", true},
      {"  ~<link = \"/h/apps/Pictavon-Free/Uninstall.desktop\" >", true},
      {"  ~<link = \"/h/Desktop/Pictavon-Free.desktop\" >", true},
      {"  ~<link = \"/h/apps/Pictavon-Free/Other.desktop\" >", false},  // a name the setup never writes
      {"  ~<link = \"/h/Desktop/Uninstall.desktop\" >", false},         // nor on the desktop
      {"  ~<link = \"/h/Desktop/other-program.desktop\" >", false},
      {"  ~<link = \"/h/apps/Pictavon-Free.desktop\" >", false},        // not in a group folder
      {"  ~<link = \"/h/apps/Other/Pictavon-Free.desktop\" >", false},  // another program's group
      {"  ~<link = \"/h/apps/Pictavon-Free/Pictavon-Free.txt\" >", false},
      {"  ~<link = \"/h/apps/Pictavon-Free/../../Pictavon-Free.desktop\" >", false},
      {"  ~<link = \"/h/Desktop/sub/Pictavon-Free.desktop\" >", false},
      {"  ~<group = \"/h/apps/Pictavon-Free/\" >", true},
      {"  ~<group = \"/h/apps/Other/\" >", false},
      {"  ~<group = \"/h/apps/\" >", false},
      {"  ~<group = \"/h/apps/..\" >", false},
      {"  ~<group = \"/h/apps/Pictavon-Free/b/\" >", false},
      {"  ~<group = \"/h/other/Pictavon-Free/\" >", false},
      {"  ~<reg = \"uninstall/Pictavon Free\";hk=CURRENT >", true},
      {"  ~<reg = \"uninstall/Pictavon Free\";hk=LOCAL >", false},  // the other hive
      {"  ~<reg = \"uninstall/../x\";hk=CURRENT >", false},
      {"  ~<reg = \"uninstall/a/b\";hk=CURRENT >", false},
      {"  ~<reg = \"other/x\";hk=CURRENT >", false},
  };
  std::string lines;
  for (const rCase& c : cases) lines += c.line + "\r\n";
  cUninstallRecord record;
  // The group line stands here and again among the cases, yet the plan below holds the group once:
  // a repeated line must not lead to a second removal.
  std::string text = record.Text() + "  ~<group = \"/h/apps/Pictavon-Free/\" >\r\n" + lines;
  cUninstallRecord end;
  end.Finish({.only_current = true, .application = "/h/opt/P/Quellon-Pictavon"});
  const std::string finish = end.Text();
  // The closing part is cut from a second record that was finished in the regular way. The search
  // includes the CR LF before DesktopIcon and the 2 skips it, because the case lines already end
  // with their own.
  text += finish.substr(finish.find("\r\n  ~<DesktopIcon") + 2);
  listing.record = text;
  rUninstallPlan plan;
  uninstall_plan(plan, uninstall_places_of("/h/opt/P/uninstall", false, "", "/h/state/Q/", "/h/share/"), listing,
                 {.administrator = false});
  ASSERT_EQ(plan.stop, "");
  std::vector<std::string> planned;
  // Other steps, such as those for files and folders, are left out, so the comparison covers just
  // what the tested lines can cause.
  for (const rUninstallStep& step : plan.steps)
    if (step.op == OP_DELETE_LINK || step.op == OP_REMOVE_GROUP || step.op == OP_DELETE_ENTRY)
      planned.push_back(step.path);
  // The order counts as well: the links come before their group although the record names the
  // group first, since a folder can only be removed once it is empty.
  EXPECT_EQ(planned, (std::vector<std::string>{"/h/apps/Pictavon-Free/Pictavon-Free.desktop",
                                               "/h/apps/Pictavon-Free/Uninstall.desktop",
                                               "/h/Desktop/Pictavon-Free.desktop", "/h/apps/Pictavon-Free/",
                                               "/h/config/Q/uninstall/Pictavon Free"}));
}

}  // namespace uninstall_test

namespace uninstall_test {

// The window, offscreen: its keys, and the sequence's ends as the user meets them.
TEST_F(Uninstall, TheWindow) {
  Install();
  std::vector<std::string> shown;
  int surveys = 0;
  uninstaller::TForm1 window(places, {.survey =
                                          [&] {
                                            ++surveys;
                                            return false;
                                          },
                                      .failure = [&](std::string_view text) { shown.emplace_back(text); }});
  window.show();
  // Focus and visibility are settled by events, which have to be handled before the checks below
  // read them.
  QApplication::processEvents();
  EXPECT_EQ(window_tab_stops(&window),
            (std::vector<QWidget*>{window.UninstallButton(), window.CancelButton()}));
  EXPECT_EQ(QApplication::focusWidget(), window.UninstallButton());

  // A program that stays: the box, and the window stays for another try.
  {
    setup_test::cTestTray tray({.lock = true, .listen = true, .quits = false});
    // click runs the whole sequence before it returns, so the results can be read on the next
    // lines. The inner scope keeps the program alive just for this first try.
    window.UninstallButton()->click();
  }
  EXPECT_EQ(window.LastEnd(), UNINSTALL_RUNNING);
  EXPECT_EQ(shown, std::vector<std::string>{uninstall_running_text()});
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(exists(application));

  // Then it all goes, the survey is asked, the uninstaller deletes itself and the window closes.
  window.UninstallButton()->click();
  EXPECT_EQ(window.LastEnd(), UNINSTALL_DONE);
  // One survey after two tries: the one that found the program running did not ask.
  EXPECT_EQ(surveys, 1);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(exists(dest));
}

// A box names the installation's folder: in any script (its bytes UTF-8) it shows its
// characters; the lines break at CR LF, never before a question mark.
TEST(UninstallWindowTexts, TheFolderOfABoxShowsItsCharacters) {
  // The escaped bytes are the UTF-8 form of the folder name in the next line. Reading them one
  // byte per character would give twice as many wrong ones.
  const QString shown = uninstaller::box_text(uninstall_database_text("/home/a/\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB8/"));
  EXPECT_TRUE(shown.endsWith(QString::fromUtf8("/home/a/Заметки/\""))) << shown.toStdString();
  EXPECT_FALSE(shown.contains('\r'));
  // The blank before the question mark becomes a no-break space, which is what keeps the mark from
  // starting a line of its own.
  EXPECT_EQ(uninstaller::box_text("Why ?"), QString::fromUtf8("Why\u00A0?"));
}

// What stays on purpose is told in a box of its own before the survey; the uninstaller
// still deletes itself.
TEST_F(Uninstall, TheWindowTellsWhatStayed) {
  Install();
  put(dir / ("state/Quellon-Pictavon/Pictavon-Free/" + user_login_name() + ".path"), home + "/elsewhere/\r\n");
  std::vector<std::string> order;
  uninstaller::TForm1 window(places, {.survey =
                                          [&] {
                                            order.push_back("survey");
                                            return false;
                                          },
                                      .failure = [&](std::string_view text) { order.push_back("failure:" + std::string(text)); },
                                      .notice = [&](std::string_view text) { order.push_back("notice:" + std::string(text)); }});
  window.show();
  window.UninstallButton()->click();
  EXPECT_EQ(window.LastEnd(), UNINSTALL_DONE);
  // The survey handler is not reached before the notice has been given, and no failure is shown,
  // although the data folder stays.
  EXPECT_EQ(order, (std::vector<std::string>{
                       "notice:" + uninstall_left_text({{data, "no record of this installation names it"}}), "survey"}));
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(exists(dest));
}

TEST_F(Uninstall, TheWindowClosesAfterAFailureAndOnEscape) {
  Install();
  // A record that is gone gives the same box as one that is refused: without it there is no list
  // to go by, so nothing is deleted.
  fs::remove(dest + "iData/uninstall.config");
  std::vector<std::string> shown;
  uninstaller::TForm1 window(places, {.survey = [] { return true; },
                                      .failure = [&](std::string_view text) { shown.emplace_back(text); }});
  window.show();
  window.UninstallButton()->click();
  EXPECT_EQ(shown, std::vector<std::string>{uninstall_database_text(dest)});
  // Unlike the case of a running program, another try could not help here, so the window closes.
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(exists(application)) << "nothing deleted";

  // Opened without any handlers, as only the key is tried and the sequence never starts.
  uninstaller::TForm1 again(places);
  again.show();
  QApplication::processEvents();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the window's state can be checked at once.
  QApplication::sendEvent(&again, &escape);
  EXPECT_FALSE(again.isVisible());
}

}  // namespace uninstall_test
