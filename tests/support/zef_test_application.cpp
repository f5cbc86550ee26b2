// Linked into every test program of a folder that calls Qt: one application object for the
// whole program (Qt allows one per process), made before the first test and destroyed
// after the last, with the platform's start-up steps run on it as a program runs them.
// ctest runs the programs under the offscreen platform, so no display is needed.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include "platform/zef_platform_print.h"

namespace {

class ApplicationEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    mApplication = std::make_unique<QApplication>(mArgc, mArgv);
    platform_ui_startup();
  }
  void TearDown() override {
    platform_ui_shutdown();
    mApplication.reset();
  }

private:
  // QApplication keeps references to both for its whole life.
  int mArgc = 1;
  char mName[16] = "test_program";
  char* mArgv[2] = {mName, nullptr};
  std::unique_ptr<QApplication> mApplication;
};

const auto* const gApplicationEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace
