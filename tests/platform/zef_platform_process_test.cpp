/*
 * Starts small shell scripts as detached programs and checks what reaches them and what the
 * starter reports. The first test reads the script's output file back; the second goes through
 * refused programs, one good start and a replaced starter. A started program runs on its own, so
 * the test must poll for its result. The replaced starter is shared state and is put back before
 * the test ends.
 */
#include "platform/zef_platform_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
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
    // A file without its closing newline counts as not ready, so a half-written line is never
    // returned.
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
  // The script fills out.tmp and then renames it, so the awaited name appears with its text
  // complete.
  EXPECT_EQ(wait_for_line(out), "-update|a b|$(touch x)|;|\n");
  EXPECT_FALSE(file_exists(dir / "x"));
}

TEST(ProcessStart, RefusesWhatCannotRunAndTheStarterCanBeReplaced) {
  zef_test::TempDir dir;
  const std::string plain = dir / "plain";
  ASSERT_TRUE(file_write_whole(plain, "#!/bin/sh\n"));
  const struct {
    std::string program;
    int32_t error;
  } rows[] = {{std::string(), ENOENT}, {dir / "missing", ENOENT}, {plain, EACCES}, {dir.path().string(), EACCES}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.program);
    // Starting at -1 shows that the call itself set the error, to the row's code or, further down,
    // to 0.
    int32_t error = -1;
    EXPECT_FALSE(process_start_detached(row.program, {}, &error));
    EXPECT_EQ(error, row.error);
    EXPECT_EQ(system_error_text(error), std::strerror(row.error));
  }
  // A start answers no error.
  const std::string runs = dir / "runs";
  ASSERT_TRUE(file_write_whole(runs, "#!/bin/sh\nexit 0\n"));
  ASSERT_EQ(chmod(runs.c_str(), 0700), 0);
  int32_t error = -1;
  EXPECT_TRUE(process_start_detached(runs, {}, &error));
  EXPECT_EQ(error, 0);
  std::vector<std::string> seen;
  tProcessStarter previous = process_starter_set([&](const std::string& program, const std::vector<std::string>& args) {
    seen.push_back(program);
    seen.insert(seen.end(), args.begin(), args.end());
    return true;
  });
  EXPECT_FALSE(previous);
  // This file was refused with EACCES above; success now shows that the replacement answered and
  // nothing was started.
  EXPECT_TRUE(process_start_detached(plain, {"-update"}));
  // The lambda refers to the local vector, so it must not stay installed after this test.
  process_starter_set(std::move(previous));
  EXPECT_EQ(seen, (std::vector<std::string>{plain, "-update"}));
}

}  // namespace
