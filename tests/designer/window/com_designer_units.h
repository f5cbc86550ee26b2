// The base fixture of the designer window's offscreen tests: a user's folders, the data
// folder and the designer's settings of the test's own, ended again after the test. With
// heading pictures, the pictures of the window's headings and tree are registered too, so
// that the heading tools exist.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "designer/model/com_app_commons.h"
#include "designer/window/com_designer_startup.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"

class DesignerUnits : public ::testing::Test {
protected:
  void SetUp() override {
    env.SetUserFolders(dir.path().string());
    std::filesystem::create_directories(dir / "inst/Free");
    installs_settle(dir / "inst/Free/Pictavon-Tools-Designer");
    data_folder();
    app_commons_unit_start();
  }
  void TearDown() override {
    app_commons_unit_end();
    installs_settle("");
  }
  static void RegisterHeadingPictures() {
    embedded_names_register(cnDesignerEmbeddedNames);
    embedded_names_register(cnDesignerTreeImageNames);
  }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
};
