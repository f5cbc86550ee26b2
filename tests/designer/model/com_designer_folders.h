// The user's folders of a designer test's own, with the designer installed below them, and
// the installs settled back when the object goes. A fixture derives from it (or holds it)
// before anything that may read the settings, so that the folders stand first and go last.
#pragma once

#include <filesystem>

#include "capture/settings/com_installs.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"

struct cDesignerFolders {
  cDesignerFolders() {
    env.SetUserFolders(dir.path().string());
    std::filesystem::create_directories(dir / "inst/Free");
    installs_settle(dir / "inst/Free/Pictavon-Tools-Designer");
  }
  ~cDesignerFolders() { installs_settle(""); }
  cDesignerFolders(const cDesignerFolders&) = delete;
  cDesignerFolders& operator=(const cDesignerFolders&) = delete;

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
};
