// The tests of the real programs of the build (OnX11.*, which ctest runs under Xvfb): the
// fixture they share, a fresh user on a display with a window manager; a program started
// as a user starts it, with the test's environment, and ended by its process id when it
// still runs as the object goes; and waiting for a condition with a time limit, as such
// tests wait for windows, files and processes. The process and the wait are the journeys'
// (tests/journeys/support/).
//
//   TEST_F(OnX11, TheDesignerRunsOnce) {
//     zef_test::cProgram program(ZEF_DESIGNER_PROGRAM);
//     ASSERT_TRUE(zef_test::wait_for([&] { return window_up(); }, 10000));
//     EXPECT_TRUE(program.Wait(10000));
//     EXPECT_EQ(program.ExitCode(), 0);
//   }
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/capture/screen/zef_test_desktop.h"
#include "tests/journeys/support/zef_journey_desktop.h"
#include "tests/journeys/support/zef_journey_wait.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"

namespace zef_test {

// True once done() answers true, asked every 20 ms; false when ms pass first (the journeys'
// quiet wait).
inline bool wait_for(const std::function<bool()>& done, int32_t ms) { return zef_journey::holds_within(done, ms); }

// A program file of the build started without arguments, its name as the first word, with
// the test's environment: the journeys' process.
class cProgram : public zef_journey::cJourneyProcess {
public:
  explicit cProgram(const std::string& path) : cJourneyProcess(path, {}) {}
};

}  // namespace zef_test

// The fixture of every test of a real program: skipped without a display or openbox; a user
// of the test's own (home and XDG roots under dir, a private runtime folder) and the xcb
// platform for the programs it starts. Programs of build/bin, a shared "bin" folder, take
// the product's "Pictavon-Free" for the name of their data folder, data, made before the
// test starts.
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
    data = dir / "share/Pictavon-Free/";
    std::filesystem::create_directories(data);
  }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  std::string runtime;  // without "/"
  std::string data;     // with "/"
};
