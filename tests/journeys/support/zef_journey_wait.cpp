/*
 * Polls conditions against a steady-clock deadline, stretched by a factor from the environment.
 * Both waits ask the condition before looking at the clock, so it is asked at least once even with
 * a limit of 0. A missed deadline makes holds_within just return false, while wait_for also saves
 * the screen and records a failure. That failure does not end the test, so callers must act on the
 * false result.
 */
#include "tests/journeys/support/zef_journey_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/journeys/support/zef_journey_files.h"
#include "tests/journeys/support/zef_journey_screen.h"

namespace zef_journey {

int32_t scaled(int32_t ms) {
  // Read once per process; text that is not a positive number counts as 1.
  static const int32_t scale = [] {
    const char* text = std::getenv("ZEF_JOURNEY_TIME_SCALE");
    const int32_t value = text ? std::atoi(text) : 1;
    return value > 0 ? value : 1;
  }();
  return ms * scale;
}

std::string screenshot_path(const std::string& name) {
  const char* folder = std::getenv("ZEF_SCREENSHOT_DIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/" + name;
}

void fail_with_screenshot(const std::string& what) {
  // Runs on across tests, so repeated failures in one test get separate files.
  static int32_t count = 0;
  // Null when no test is running.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test ? test->test_suite_name() : "journey") + "." +
                           (test ? test->name() : "setup") + "-failed-" + std::to_string(++count) + ".png";
  const std::string path = screenshot_path(name);
  const bool saved = write_png(path, grab_screen());
  ADD_FAILURE() << what << (saved ? "; the screen then: " + path : std::string("; no screenshot"));
}

bool holds_within(const std::function<bool()>& condition, int32_t ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaled(ms));
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool wait_for(const std::string& what, const std::function<bool()>& condition, int32_t ms) {
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::milliseconds(scaled(ms));
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) {
      fail_with_screenshot("waited " + std::to_string(scaled(ms)) + " ms in vain for: " + what);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace zef_journey
