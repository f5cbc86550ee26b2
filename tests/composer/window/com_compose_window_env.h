// What a test of the composer window needs around it: the user's folders in a temporary
// folder (the data folder made), the settings record, the composition and the embedded
// files; End empties the composition and undoes the rest.
#pragma once

#include <filesystem>
#include <mutex>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "composer/model/com_capture.h"
#include "support/zef_test.h"
#include "support/zef_test_env.h"

class cComposeWindowEnv {
public:
  void Start() {
    env.SetUserFolders(dir.path().string());
    std::filesystem::create_directories(dir.path() / "inst");
    installs_settle((dir.path() / "inst/prog").string());
    std::filesystem::create_directories(data_folder());
    capture_commons_unit_start();
    composer_model_start();
    embedded_files_register();
  }
  void End() {
    {
      std::lock_guard hold(gCaptureLock);
      while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
    }
    composer_model_end();
    capture_commons_unit_end();
    installs_settle("");
  }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
};
