// The designer's main window from its making to its first picture: TFormDesigner made
// (menus, tool bars, panes, settings read from a data folder of the run's own, skins),
// shown and painted whole (QWidget::grab); its destruction (which writes the settings and
// the layout) is left out of the time. No peer does this work: the time is set against the
// 100 ms in which a window should answer a user. Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_offscreen.h"
#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_commons_ui.h"
#include "designer/model/com_app_commons.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/form_designer.h"

namespace {

constexpr double cnAnswerMs = 100;

void BM_window_first_paint(benchmark::State& state) {
  for (auto _ : state) {
    auto form = std::make_unique<TFormDesigner>();
    form->show();
    const QImage picture = form->grab().toImage();
    benchmark::DoNotOptimize(picture.constBits());
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}

// A user's folders of the run's own, so that no real settings are read or written.
struct rWindowModel {
  std::string root;

  void Start() {
    char pattern[] = "/tmp/designer-window-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
      setenv(name, (root + "/" + name).c_str(), 1);
    std::filesystem::create_directories(root + "/inst/Free");
    installs_settle(root + "/inst/Free/Pictavon-Tools-Designer");
    commons_ui_start();
    app_commons_unit_start();
    designer_startup_prepare();
    benchmark::RegisterBenchmark("window/first_paint", BM_window_first_paint)->Unit(benchmark::kMillisecond);
  }
  void End() {
    designer_startup_release();
    app_commons_unit_end();
    commons_ui_end();
    installs_settle("");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

}  // namespace

int main(int argc, char** argv) {
  rWindowModel model;
  return zef_bench::run_offscreen_with(model, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    const double made = reporter.MeanTime("window/first_paint");
    std::printf("designer window made, shown and painted %.1f ms, %s the %.0f ms a window should answer in\n", made,
                made <= cnAnswerMs ? "within" : "over", cnAnswerMs);
  });
}
