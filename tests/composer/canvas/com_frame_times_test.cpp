// The canvas's frame times: off unless the environment names a file; each paint appends its
// own time and the pointer work since the paint before, and the next frame's starts at 0.
#include "composer/canvas/com_frame_times.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"

namespace {

using namespace std::chrono_literals;

TEST(FrameTimes, OffUnlessTheEnvironmentNamesAFileThatOpens) {
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  env.Set(cFrameTimes::cnVariable, nullptr);
  EXPECT_EQ(cFrameTimes::FromEnvironment(), nullptr);
  env.Set(cFrameTimes::cnVariable, "");
  EXPECT_EQ(cFrameTimes::FromEnvironment(), nullptr);
  env.Set(cFrameTimes::cnVariable, dir / "missing-folder/frames.txt");
  EXPECT_EQ(cFrameTimes::FromEnvironment(), nullptr);
  env.Set(cFrameTimes::cnVariable, dir / "frames.txt");
  EXPECT_NE(cFrameTimes::FromEnvironment(), nullptr);
}

TEST(FrameTimes, EachPaintAppendsItsTimeAndTheInputSinceTheLast) {
  zef_test::TempDir dir;
  const std::string file = dir / "frames.txt";
  zef_test::write_file(file, "1 2\n");
  {
    auto log = cFrameTimes::Open(file);
    ASSERT_NE(log, nullptr);
    log->AddInput(300us);
    log->AddInput(1200us);
    log->Painted(7500us);
    // Read while the program still runs: every line is out at once.
    EXPECT_EQ(zef_test::read_file(file), "1 2\n7500 1500\n");
    log->Painted(std::chrono::milliseconds(16));
  }
  EXPECT_EQ(zef_test::read_file(file), "1 2\n7500 1500\n16000 0\n");
}

TEST(FrameTimes, ANewFileIsTheUsersAlone) {
  zef_test::TempDir dir;
  const std::string file = dir / "frames.txt";
  ASSERT_NE(cFrameTimes::Open(file), nullptr);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
