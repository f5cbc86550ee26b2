// The composer window offscreen for a benchmark, stood up as its tests stand it up: a
// temporary user folder (data folder made), the settings record, the composition and the
// embedded files, then the window at 1280 x 900. Open in a model's Start and Close in its End,
// inside zef_bench::run_offscreen_with:
//
//   struct rModel {
//     zef_bench::cComposeWindowBench bench;
//     void Start() { bench.Open([] { ... what the window should find ... }); ... register ... }
//     void End() { bench.Close(); }
//   };
#pragma once

#include <QApplication>

#include <functional>
#include <memory>

#include "composer/window/form_compose.h"
#include "tests/composer/window/com_compose_window_env.h"

namespace zef_bench {

class cComposeWindowBench {
public:
  // before_window runs once the folders and records stand, before the window is made.
  TFormCompose& Open(const std::function<void()>& before_window = {}) {
    mEnv.Start();
    if (before_window) before_window();
    mWindow = std::make_unique<TFormCompose>();
    mWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    mWindow->resize(1280, 900);
    mWindow->show();
    QApplication::processEvents();
    return *mWindow;
  }
  void Close() {
    if (mWindow) mWindow->close();
    mWindow.reset();
    mEnv.End();
  }
  TFormCompose* Window() const { return mWindow.get(); }

private:
  cComposeWindowEnv mEnv;
  std::unique_ptr<TFormCompose> mWindow;
};

}  // namespace zef_bench
