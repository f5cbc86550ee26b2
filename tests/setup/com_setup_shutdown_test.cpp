/*
 * Checks two steps around an installation: getting a running copy of the program to close, and
 * turning the finish page's choice into an autostart entry and a seed settings file. The closing
 * tests play the program with a tray on its own thread and replace the setup's sleep with a hook,
 * so each wait becomes a point where the test can look or act. The autostart tests build a bare
 * installation on disk, apply one or more choices and read the resulting files back. All of it
 * happens in a temporary folder that stands for the user's folders, the runtime folder and the
 * system root.
 */
#include "setup/com_setup_shutdown.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/settings/com_capture_config.h"
#include "capture/settings/com_installs.h"
#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_keyfile.h"
#include "platform/zef_platform_instance.h"
#include "setup/com_setup_state.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_system.h"
#include "tests/setup/com_setup_test_tray.h"

namespace {

namespace fs = std::filesystem;

using setup_test::cRecordingView;

// A user of the test's own, with a runtime folder of its own for the lock and socket.
class SetupShutdown : public ::testing::Test {
protected:
  // The root is built from dir, so dir must stay declared before it; members are created in
  // declaration order and destroyed in reverse, which removes the folder last.
  SetupShutdown() : root(dir / "root") {
    env.SetUserFolders(dir.path().string());
    fs::create_directories(dir / "home");
    setup_test::own_runtime_folder(env, dir / "runtime");
  }
  // The sleep hook outlives a test body while its lambda refers to that body's locals, so it is
  // emptied before the next test can call it.
  ~SetupShutdown() override { setup_sleep_set({}); }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  zef_test::ScopedSystemRoot root;
};

TEST_F(SetupShutdown, TheLockAloneDecidesAndOneRequestIsSent) {
  struct Row {
    const char* name;
    bool running;  // a tray stands in
    setup_test::cTestTray::rBehaviour tray;
    // Compared with the number of sleeps so far, which is at least 1 inside the hook, so 0 never
    // matches.
    size_t ends_in_wait;  // the tray ends (its lock goes) in this wait, 1 for the first; 0: never
    bool still_runs;
    std::vector<std::string> events;
    std::vector<int32_t> sleeps;
    int32_t received;
  };
  const std::string wait = "wait:" + std::string(cnExitingMessage);
  // The parentheses matter: this is cnCloseWaitRounds entries of cnCloseWaitMs each, while braces
  // would make a list of just those two numbers.
  const std::vector<int32_t> all_waits(cnCloseWaitRounds, cnCloseWaitMs);
  // A tray that quits lets its lock go during the first wait, so one sleep of 2000 ms is recorded
  // and no "exit first" follows. One that ignores the request uses up every round and then gets
  // "hide" before "exit first". A lock without a socket leaves nobody to ask, so the user is told
  // at once, with no wait shown.
  const Row rows[] = {
      {"no lock: false at once", false, {}, 0, false, {}, {}, 0},
      {"a socket without the lock: no request", true, {.lock = false}, 0, false, {}, {}, 0},
      {"the program quits on the request", true, {}, 0, false, {wait, "hide"}, {2000}, 1},
      {"the program ends in the third wait", true, {.quits = false}, 3, false, {wait, "hide"}, {2000, 2000, 2000}, 1},
      {"the program ignores it", true, {.quits = false}, 0, true, {wait, "hide", "exit first:update"}, all_waits, 1},
      {"the lock without a socket", true, {.listen = false}, 0, true, {"exit first:update"}, {}, 0},
  };
  for (const Row& row : rows) {
    // Held by pointer so that the hook can end the tray while ensure_application_closed is still
    // waiting.
    std::unique_ptr<setup_test::cTestTray> tray;
    if (row.running) tray = std::make_unique<setup_test::cTestTray>(row.tray);
    std::vector<int32_t> sleeps;
    int32_t received = 0;
    // No real time is slept. AwaitRequest blocks until the tray's thread has handled the message,
    // which keeps the number of waits the same on a slow machine; the row without a tray expects
    // no sleep at all.
    setup_sleep_set([&](int32_t ms) {
      sleeps.push_back(ms);
      tray->AwaitRequest();
      if (sleeps.size() != row.ends_in_wait) return;
      // The count lives in the tray, so it is read before the tray is destroyed.
      received = tray->Received();
      tray.reset();  // its lock goes with it
    });
    cRecordingView view;
    EXPECT_EQ(ensure_application_closed(view, "update"), row.still_runs) << row.name;
    EXPECT_EQ(view.events, row.events) << row.name;
    EXPECT_EQ(sleeps, row.sleeps) << row.name;
    // A tray that outlived the call is counted now; for one ended in the hook the number saved
    // there stands.
    if (tray) received = tray->Received();
    if (row.running) EXPECT_EQ(received, row.received) << row.name;
  }
}

TEST_F(SetupShutdown, ThePathWithoutAWindowPrintsWhatAWindowShows) {
  EXPECT_EQ(exit_first_text("upgrade"),
            "Application You are going to ~<b>upgrade ~)is running now~>.~(p) ~<ct=Green>Please exit the running "
            "application to continue with upgrade.~> ");
  // A temporary stream takes the printer's output, so the exact bytes can be compared.
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  cShutdownPrinter printed(out);
  // The expected text has one line for the wait and one for the request to exit; hiding the wait
  // leaves no trace in it.
  printed.WaitShow(cnExitingMessage);
  printed.WaitHide();
  printed.ExitFirst("update");
  // C requires a repositioning between writing and reading the same stream; this one also goes
  // back to the start.
  std::rewind(out);
  std::string text(4096, '\0');
  // Cut to the bytes read, or the rest of the 4096 zero characters would make the comparison fail.
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  EXPECT_EQ(text,
            "Exiting Running Application ...\n"
            "Exit Application First: Application You are going to update is running now. Please exit the running "
            "application to continue with update.\n");
}

// ---- autostart ----

class SetupAutostart : public SetupShutdown {
protected:
  // The state after a new installation of the main program into the hive's program files.
  std::shared_ptr<rSetupState> Installed(bool current_user) {
    // Only what the autostart step needs is made: the folder with its iData subfolder and a file
    // in the program's place. The destination keeps its closing slash because file names are
    // appended to it directly.
    auto state = std::make_shared<rSetupState>();
    state->current_user = current_user;
    state->destination =
        (current_user ? dir / "home/.local/opt/Pictavon-Free/" : dir / "root/opt/Pictavon-Free/");
    state->application = state->destination + "Quellon-Pictavon";
    fs::create_directories(state->destination + "iData");
    zef_test::write_file(state->application, "program");
    return state;
  }
  std::string Entry(bool current_user) {
    return autostart_folder(current_user) + "Pictavon-FreeQuellon-Pictavon.desktop";
  }
  // The seed file's two keys, "" when it is missing.
  static std::string Seed(const rSetupState& state) {
    // A "-" means that the text with "true" was not found, whether the key is absent or has
    // another value. A file with only OnlyCurr set gives "- OnlyCurr", which differs from the
    // empty result for no file.
    const std::string text = zef_test::read_file(state.destination + "iData/Quellon-Pictavon.capture-config");
    if (text.empty()) return {};
    const bool start = text.find("~<start_ww = true>") != std::string::npos;
    const bool only = text.find("~<OnlyCurr = true>") != std::string::npos;
    return std::string(start ? "start_ww" : "-") + " " + (only ? "OnlyCurr" : "-");
  }
};

TEST_F(SetupAutostart, TheFinishPageDecidesTheEntryAndTheSeed) {
  struct Row {
    const char* name;
    bool current_user;
    bool other_program;  // an entry of the name starts another program first
    bool skip_settings;
    std::vector<rAutostartChoice> choices;  // in turn
    bool registered;
    std::string seed;
  };
  // The pairs are box_shown and ticked. With the box hidden, a tick has no effect. With
  // skip_settings the entry is still registered but no seed is written, and OnlyCurr appears only
  // in the seeds of a current-user installation.
  const Row rows[] = {
      {"ticked", true, false, false, {{true, true}}, true, "start_ww OnlyCurr"},
      {"left clear", true, false, false, {{true, false}}, false, "- OnlyCurr"},
      {"another path counts as absent and is replaced", true, true, false, {{true, true}}, true, "start_ww OnlyCurr"},
      {"unticked a moment later", true, false, false, {{true, true}, {true, false}}, false, "- OnlyCurr"},
      {"an update: no box, nothing touched", true, false, true, {{false, true}}, false, ""},
      {"no settings asked", true, false, true, {{true, true}}, true, ""},
      {"every user", false, false, false, {{true, true}}, true, "start_ww -"},
  };
  for (const Row& row : rows) {
    // Each row starts without the installation, the system root and the user's autostart folder of
    // the row before, so a leftover entry can't pass for a new one.
    fs::remove_all(dir / "home/.local/opt");
    fs::remove_all(dir / "root");
    fs::remove_all(dir / "config/autostart");
    fs::create_directories(dir / "root/etc/xdg/autostart");
    std::shared_ptr<rSetupState> state = Installed(row.current_user);
    state->skip_settings = row.skip_settings;
    if (row.other_program) {
      installs_settle(state->application);
      ASSERT_TRUE(register_autostart("/usr/bin/other", row.current_user));
    }
    bool registered = false;
    // The result of the last choice counts: ticked and then unticked must end in false with the
    // entry gone.
    for (const rAutostartChoice& choice : row.choices) registered = update_autostart(*state, choice);
    EXPECT_EQ(registered, row.registered) << row.name;
    // A planted entry would satisfy this as well, so the Exec comparison below is what proves that
    // it was replaced.
    EXPECT_EQ(fs::exists(Entry(row.current_user)), row.registered || row.other_program) << row.name;
    if (row.registered) {
      std::string exec;
      EXPECT_TRUE(autostart_entry_read("Pictavon-FreeQuellon-Pictavon", row.current_user, exec));
      EXPECT_EQ(exec, autostart_exec_of(state->application)) << row.name;
      std::string name;
      EXPECT_TRUE(key_file_read(Entry(row.current_user), "Desktop Entry", "Name", name));
      EXPECT_EQ(name, "Pictavon Free") << row.name << ": named as the menu names it";
    }
    EXPECT_EQ(Seed(*state), row.seed) << row.name;
    EXPECT_FALSE(fs::exists(Entry(!row.current_user))) << row.name << ": the other hive stays untouched";
  }
}

// The seed settings file goes where a user may have planted a link: the link is replaced,
// and the file it led to stays as it was.
TEST_F(SetupAutostart, TheSeedReplacesALinkInItsPlace) {
  // Both hives run the same steps, since their seeds lie in different folders and differ in
  // OnlyCurr.
  for (const bool current_user : {true, false}) {
    SCOPED_TRACE(current_user ? "for this user" : "for every user");
    fs::remove_all(dir / "home/.local/opt");
    fs::remove_all(dir / "root");
    fs::create_directories(dir / "root/etc/xdg/autostart");
    const std::shared_ptr<rSetupState> state = Installed(current_user);
    const std::string victim = dir / "victim";
    zef_test::write_file(victim, "root:x:0:0");
    // The mode differs from the 0644 expected of the seed, so a write or a chmod that followed the
    // link would show in the victim's text or mode.
    chmod(victim.c_str(), 0600);
    const std::string seed = state->destination + "iData/Quellon-Pictavon.capture-config";
    fs::create_symlink(victim, seed);

    update_autostart(*state, {.box_shown = true, .ticked = true});
    EXPECT_EQ(zef_test::read_file(victim), "root:x:0:0");
    EXPECT_EQ(zef_test::file_mode(victim), 0600u);
    // is_symlink looks at the name itself, whereas reading the file would follow a link and could
    // not tell the two apart.
    EXPECT_FALSE(fs::is_symlink(seed));
    EXPECT_EQ(Seed(*state), current_user ? "start_ww OnlyCurr" : "start_ww -");
    EXPECT_EQ(zef_test::file_mode(seed), 0644u) << "every user's first start copies it";
  }
}

}  // namespace
