// Linked into every test program: starts the framework once before the first test, as
// each program of the product does, and shuts it down after the last.
#include <gtest/gtest.h>

#include "framework/zef_base_startup.h"

namespace {

class FrameworkEnvironment : public ::testing::Environment {
public:
  void SetUp() override { framework_startup(); }
  void TearDown() override { framework_shutdown(); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

}  // namespace
