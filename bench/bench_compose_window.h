// The surroundings of a benchmark of the composer window: a temporary user folder (home,
// XDG folders, installation and data folder), Qt offscreen, the framework, the settings
// record, the composition and the embedded files; everything undone in reverse order and
// the folder removed when the scope ends.
//
//   int main(int argc, char** argv) {
//     benchmark::Initialize(&argc, argv);
//     zef_bench::cComposeWindowRun run("my_bench");
//     if (!run.Ready()) return 1;
//     ... new TFormCompose, register and run the benchmarks ...
//   }
#pragma once

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "composer/model/com_capture.h"
#include "framework/zef_base_startup.h"
#include "platform/zef_platform_print.h"

namespace zef_bench {

class cComposeWindowRun {
public:
  explicit cComposeWindowRun(const char* name) : mName(name) {
    std::string mask = "/tmp/" + mName + "XXXXXX";
    if (!mkdtemp(mask.data())) return;
    mRoot = mask;
    setenv("HOME", (mRoot + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (mRoot + "/share").c_str(), 1);
    setenv("XDG_STATE_HOME", (mRoot + "/state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (mRoot + "/config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    framework_startup();
    mArgv[0] = mName.data();
    mApplication = std::make_unique<QApplication>(mArgc, mArgv);
    platform_ui_startup();
    std::filesystem::create_directories(mRoot + "/inst");
    installs_settle(mRoot + "/inst/prog");
    std::filesystem::create_directories(data_folder());
    capture_commons_unit_start();
    composer_model_start();
    embedded_files_register();
  }
  ~cComposeWindowRun() {
    if (mRoot.empty()) return;
    {
      std::lock_guard hold(gCaptureLock);
      while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
    }
    composer_model_end();
    capture_commons_unit_end();
    installs_settle("");
    platform_ui_shutdown();
    mApplication.reset();
    std::filesystem::remove_all(mRoot);
  }
  cComposeWindowRun(const cComposeWindowRun&) = delete;
  cComposeWindowRun& operator=(const cComposeWindowRun&) = delete;

  bool Ready() const { return !mRoot.empty(); }

private:
  std::string mName, mRoot;
  // Qt sees the program's name only: the benchmark library has taken its own arguments.
  int mArgc = 1;
  char* mArgv[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> mApplication;
};

}  // namespace zef_bench
