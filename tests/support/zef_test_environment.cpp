// Linked into every test program: starts the framework once before the first test, as
// each program of the product does, and shuts it down after the last.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "framework/zef_base_startup.h"
#include "support/zef_test.h"

namespace {

class FrameworkEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Text is drawn with the pinned fonts of the tests' own fontconfig configuration, so
    // that faces and metrics do not depend on what else the machine has installed.
    setenv("FONTCONFIG_FILE", zef_test::fixture("fonts/fonts.conf").c_str(), 1);
    // Settings saved by tests must never reach the Secret Service of the desktop the tests
    // run on: the stored-password tests start a bus of their own (zef_test_secrets.h).
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    framework_startup();
  }
  void TearDown() override { framework_shutdown(); }
};

// Each skipped test is appended as a line to the file ZEF_SKIPPED_LOG names (scripts/test
// sets it): ctest shows nothing of a program that passed, and a test that starts skipping
// must still be seen. Shards run side by side; one short append each keeps lines whole.
class SkipRecorder : public ::testing::EmptyTestEventListener {
public:
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const ::testing::TestResult* result = info.result();
    const char* path = std::getenv("ZEF_SKIPPED_LOG");
    if (!result->Skipped() || !path || !*path) return;
    std::string line = std::string(info.test_suite_name()) + "." + info.name();
    for (int i = 0; i < result->total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result->GetTestPartResult(i);
      if (part.skipped() && part.message() && *part.message()) {
        line += std::string(": ") + part.message();
        break;
      }
    }
    for (char& c : line)
      if (c == '\n') c = ' ';
    line += '\n';
    const int file = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file < 0) return;
    [[maybe_unused]] const ssize_t written = write(file, line.data(), line.size());
    close(file);
  }
};

const auto* const gFrameworkEnvironment = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipRecorder);
  return ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);
}();

}  // namespace
