#include "platform/zef_platform_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/system/zef_platform_file.h"
#include "support/zef_test.h"

namespace {

// Waits up to 10 s for the file to hold a whole line.
std::string wait_for_line(const std::string& name) {
  for (int i = 0; i < 1000; ++i) {
    std::string bytes;
    if (file_read_whole(name, bytes, 4096) && !bytes.empty() && bytes.back() == '\n') return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

TEST(ProcessStart, ArgumentsReachTheProgramAsTheyAre) {
  zef_test::TempDir dir;
  const std::string program = dir / "echo args";
  const std::string out = dir / "out";
  // The script writes its arguments one per line; a shell between would split or run them.
  std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"" << out << ".tmp\"\n"
                         << "echo >> \"" << out << ".tmp\"; mv \"" << out << ".tmp\" \"" << out << "\"\n";
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);
  ASSERT_TRUE(process_start_detached(program, {"-update", "a b", "$(touch x)", ";"}));
  EXPECT_EQ(wait_for_line(out), "-update|a b|$(touch x)|;|\n");
  EXPECT_FALSE(file_exists(dir / "x"));
}

TEST(ProcessStart, RefusesWhatCannotRunAndTheStarterCanBeReplaced) {
  zef_test::TempDir dir;
  const std::string plain = dir / "plain";
  ASSERT_TRUE(file_write_whole(plain, "#!/bin/sh\n"));
  for (const std::string& program : {std::string(), dir / "missing", plain}) {
    SCOPED_TRACE(program);
    EXPECT_FALSE(process_start_detached(program, {}));
  }
  std::vector<std::string> seen;
  tProcessStarter previous = process_starter_set([&](const std::string& program, const std::vector<std::string>& args) {
    seen.push_back(program);
    seen.insert(seen.end(), args.begin(), args.end());
    return true;
  });
  EXPECT_FALSE(previous);
  EXPECT_TRUE(process_start_detached(plain, {"-update"}));
  process_starter_set(std::move(previous));
  EXPECT_EQ(seen, (std::vector<std::string>{plain, "-update"}));
}

}  // namespace
