// The fixture of test_designer's tests on a real X display (the suite OnX11, which ctest runs
// under Xvfb as designer.x11): openbox serving, XTest to type and point with, and a user's
// folders of the test's own. Each test skips under the offscreen platform.
//
// Include it last: its X11 headers define macros (None, KeyPress ...) that other headers use
// as names.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "capture/settings/com_installs.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/capture/screen/zef_test_desktop.h"

struct OnX11 : ::testing::Test {
  void SetUp() override {
    if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
    if (!zef_test::desktop_openbox()->Usable()) GTEST_SKIP() << "openbox is not installed";
    if (!input.Usable()) GTEST_SKIP() << "no XTest";
    env.SetUserFolders(dir.path().string());
    std::filesystem::create_directories(dir / "inst/Free");
    installs_settle(dir / "inst/Free/Pictavon-Tools-Designer");
  }
  void TearDown() override { installs_settle(""); }
  void Type(const char* keys) {
    for (const char* key = keys; *key; ++key) input.Key(std::string(1, *key).c_str());
    input.Sync();
    qln_test::pump(150);
  }
  void Press(const char* key) {
    input.Key(key);
    input.Sync();
    qln_test::pump(150);
  }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  qln_test::cX11Input input;
  // The pages' host, for the tests of property pages.
  page_test::cRecordingPageHost host;
};
