// Linked into every test program: starts the framework once before the first test, as
// each program of the product does, and shuts it down after the last.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/zef_base_startup.h"
#include "support/zef_test.h"

namespace {

class FrameworkEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Text is drawn with the pinned fonts of the tests' own fontconfig configuration, so
    // that faces and metrics do not depend on what else the machine has installed.
    setenv("FONTCONFIG_FILE", zef_test::fixture("fonts/fonts.conf").c_str(), 1);
    framework_startup();
  }
  void TearDown() override { framework_shutdown(); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

}  // namespace
