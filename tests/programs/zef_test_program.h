// The tests of the real programs of the build (OnX11.*, which ctest runs under Xvfb): the
// fixture they share, a fresh user on a display with a window manager; a program started
// as a user starts it, with the test's environment, and ended by its process id when it
// still runs as the object goes; and waiting for a condition with a time limit, as such
// tests wait for windows, files and processes.
//
//   TEST_F(OnX11, TheDesignerRunsOnce) {
//     zef_test::cProgram program(ZEF_DESIGNER_PROGRAM);
//     ASSERT_TRUE(zef_test::wait_for([&] { return window_up(); }, 10000));
//     EXPECT_TRUE(program.Wait(10000));
//     EXPECT_EQ(program.ExitCode(), 0);
//   }
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/capture/screen/zef_test_desktop.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"

namespace zef_test {

// True once done() answers true, asked every 20 ms; false when ms pass first.
inline bool wait_for(const std::function<bool()>& done, int32_t ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class cProgram {
public:
  // Starts the program file without arguments, its name as the first word.
  explicit cProgram(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    char* argv[] = {name.data(), nullptr};
    if (posix_spawn(&mPid, path.c_str(), nullptr, nullptr, argv, environ) != 0) mPid = -1;
  }
  ~cProgram() {
    if (Running()) kill(mPid, SIGTERM);
    Wait(5000);
  }
  cProgram(const cProgram&) = delete;
  cProgram& operator=(const cProgram&) = delete;

  bool Running() {
    if (mPid <= 0 || mEnded) return false;
    int status = 0;
    if (waitpid(mPid, &status, WNOHANG) == mPid) {
      mEnded = true;
      mStatus = status;
      return false;
    }
    return true;
  }
  // Waits for the end; false when it still runs.
  bool Wait(int32_t ms) { return wait_for([this] { return !Running(); }, ms); }
  // The exit status; -1 while it runs or when a signal ended it.
  int ExitCode() const { return mEnded && WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : -1; }

private:
  pid_t mPid = -1;
  bool mEnded = false;
  int mStatus = 0;
};

}  // namespace zef_test

// The fixture of every test of a real program: skipped without a display or openbox; a user
// of the test's own (home and XDG roots under dir, a private runtime folder) and the xcb
// platform for the programs it starts. Programs of build/bin take "bin" for the name of
// their data folder, data, made before the test starts.
class OnX11 : public ::testing::Test {
protected:
  void SetUp() override {
    if (!zef_test::desktop_display_usable()) GTEST_SKIP() << "no X display";
    if (!zef_test::desktop_openbox()->Usable()) GTEST_SKIP() << "openbox is not installed";
    env.SetUserFolders(dir.path().string());
    runtime = dir / "run";
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    env.Set("XDG_RUNTIME_DIR", runtime);
    env.Set("QT_QPA_PLATFORM", "xcb");
    data = dir / "share/bin/";
    std::filesystem::create_directories(data);
  }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  std::string runtime;  // without "/"
  std::string data;     // with "/"
};
