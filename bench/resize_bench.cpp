// The output resize editors against their budgets, Qt offscreen:
// - change/window: one change in the resize window as the user makes it (the scale spin
//   set, the value held and stored, the output size computed again, the scene-profile sync
//   over 200 composition profiles); peer change/bare_steps: the same steps called bare (the
//   field set, compute_output_size, cProfiles::FindEqual), what a change costs at least.
//   Budget 2 ms.
// - presets/list: the predefined-size list built (41 sizes) and shown in a list box as the
//   page does; peer presets/qt_items: QComboBox::addItems of the same 41 texts made before.
//   Budget 1 ms.
// - window/load: the window loading all its controls (the 41 lines, the alignment and
//   filter lists, the filter sample asked to draw again); peer window/qt_items: the lists filled
//   with QComboBox::addItems alone. Budget a 16 ms frame.
// - sample/<filter>: the 76 x 76 filter sample drawn with each of the ten filters; peer
//   sample/qt_smooth: QImage::scaled (Qt::SmoothTransformation) of a 4 x 4 picture to
//   74 x 74, what a Qt program would reach for. Budget a 16 ms frame each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_offscreen.h"
#include "bench/bench_scene_profiles.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_resize_preview.h"
#include "composer/canvas/com_scene_layout.h"
#include "composer/model/com_capture.h"
#include "composer/options/com_resize_filter_view.h"
#include "composer/options/com_scene_panel_rules.h"
#include "composer/options/com_scene_resize.h"
#include "composer/options/form_resize.h"
#include "platform/zef_platform_spin_gauge.h"

namespace {

constexpr int cnProfiles = zef_bench::cnSceneProfiles;
constexpr double cnChangeMs = 2, cnListMs = 1, cnFrameMs = 16;

using zef_bench::scene_profiles;

// The composer's side: the output size of a 1000 x 700 scene, the sync as FindEqual.
class cBenchComposer : public zef_bench::cBenchSceneRequests, public iOutputSizeCalls {
public:
  cBenchComposer(rCaptureCommons& commons, cProfiles& profiles) : cBenchSceneRequests(commons, profiles) {
    capture.scene_dx = 1000, capture.scene_dy = 700;
  }
  void RequestRefit(bool, int32_t) override {}
  void UpdateOutputSize() override { compute_output_size(capture, *mCommons.composition); }
  bool OutputView() const override { return false; }
  cCapture capture;
};

void BM_change_window(benchmark::State& state) {
  rCaptureCommons commons;
  commons.composition->df_resize = true;
  commons.composition->rs_preuse = false, commons.composition->rs_scluse = true;
  auto profiles = scene_profiles();
  cBenchComposer composer(commons, *profiles);
  TFormResize window(100, 100, {commons, composer}, &composer);
  window.show();
  QApplication::processEvents();
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    window.reszScale->SetValue(odd ? 40 : 60);
    QApplication::processEvents();
  }
  window.close();
}

void BM_change_bare(benchmark::State& state) {
  rCaptureCommons commons;
  commons.composition->df_resize = true;
  commons.composition->rs_preuse = false, commons.composition->rs_scluse = true;
  auto profiles = scene_profiles();
  cCapture capture;
  capture.scene_dx = 1000, capture.scene_dy = 700;
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    commons.composition->rs_rscale = odd ? 40 : 60;
    compute_output_size(capture, *commons.composition);
    benchmark::DoNotOptimize(profiles->FindEqual(commons.composition.get()));
  }
}

void BM_presets_list(benchmark::State& state) {
  QComboBox list;
  for (auto _ : state) {
    cPredSz sizes;
    resize_fill_presets(sizes);
    list.clear();
    for (const rPredSz* s = sizes.FirstSize(); s; s = s->next)
      list.addItem(QString::fromStdString(scene_preset_entry(s->width, s->height, s->caption.data ? s->caption.data : "")));
    list.setCurrentIndex(scene_preset_index(sizes, 640, 480));
  }
}

QStringList preset_texts() {
  cPredSz sizes;
  resize_fill_presets(sizes);
  QStringList texts;
  for (const rPredSz* s = sizes.FirstSize(); s; s = s->next)
    texts << QString::fromStdString(scene_preset_entry(s->width, s->height, s->caption.data ? s->caption.data : ""));
  return texts;
}

void BM_presets_qt(benchmark::State& state) {
  QComboBox list;
  const QStringList texts = preset_texts();
  for (auto _ : state) {
    list.clear();
    list.addItems(texts);
    list.setCurrentIndex(3);
  }
}

void BM_window_load(benchmark::State& state) {
  capture_commons_unit_start();
  rCaptureCommons& commons = *gCaptureCommons;
  auto profiles = scene_profiles();
  cBenchComposer composer(commons, *profiles);
  TFormResize window(100, 100, {commons, composer}, &composer);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) window.UpdateControls();
  window.close();
  capture_commons_unit_end();
}

void BM_window_qt(benchmark::State& state) {
  QComboBox sizes, vertical, horizontal, filters;
  const QStringList texts = preset_texts();
  QStringList filter_names;
  for (int32_t i = 0; i < cnResizeFilters; ++i) filter_names << QString::fromStdString(resize_filter_caption(i));
  for (auto _ : state) {
    sizes.clear(), vertical.clear(), horizontal.clear(), filters.clear();
    sizes.addItems(texts);
    vertical.addItems({"Top", "Middle", "Bottom"});
    horizontal.addItems({"Left", "Center", "Right"});
    filters.addItems(filter_names);
  }
}

void BM_sample(benchmark::State& state, int32_t line) {
  capture_commons_unit_start();
  gCaptureCommons->composition->rs_method = true;
  gCaptureCommons->composition->rs_filter = resize_filter_code(line);
  TResizeFilterView view(nullptr);
  for (auto _ : state) {
    view.Refresh();
    benchmark::DoNotOptimize(view.Scene()->GetBitmap());
  }
  capture_commons_unit_end();
}

void BM_sample_qt(benchmark::State& state) {
  QImage pattern(4, 4, QImage::Format_ARGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pattern.setPixel(x, y, cnResizePattern[y][x]);
  for (auto _ : state) benchmark::DoNotOptimize(pattern.scaled(74, 74, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("change/window", BM_change_window)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("change/bare_steps", BM_change_bare)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("presets/list", BM_presets_list)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("presets/qt_items", BM_presets_qt)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("window/load", BM_window_load)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("window/qt_items", BM_window_qt)->Unit(benchmark::kMillisecond);
  for (int32_t line = 0; line < cnResizeFilters; ++line)
    benchmark::RegisterBenchmark(("sample/" + resize_filter_caption(line)).c_str(), BM_sample, line)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sample/qt_smooth", BM_sample_qt)->Unit(benchmark::kMillisecond);
  return zef_bench::run_offscreen(argc, argv, {.summary = [](const zef_bench::MeanReporter& reporter) {
    const double change = reporter.MeanTime("change/window");
    const double list = reporter.MeanTime("presets/list");
    const double load = reporter.MeanTime("window/load");
    double slowest = 0;
    for (int32_t line = 0; line < cnResizeFilters; ++line)
      slowest = std::max(slowest, reporter.MeanTime("sample/" + resize_filter_caption(line)));
    std::printf("one change (store, output size, sync over %d profiles): %.3f ms, bare steps %.3f ms; %s %.0f ms\n"
                "predefined-size list built: %.3f ms, Qt items alone %.3f ms; %s %.0f ms\n"
                "window loaded (41 lines, lists): %.3f ms, Qt items alone %.3f ms; %s a %.0f ms frame\n"
                "slowest filter sample at 76 x 76: %.3f ms, Qt smooth scaling %.3f ms; %s a %.0f ms frame\n",
                cnProfiles, change, reporter.MeanTime("change/bare_steps"), change <= cnChangeMs ? "within" : "over",
                cnChangeMs, list, reporter.MeanTime("presets/qt_items"), list <= cnListMs ? "within" : "over",
                cnListMs, load, reporter.MeanTime("window/qt_items"), load <= cnFrameMs ? "within" : "over",
                cnFrameMs, slowest, reporter.MeanTime("sample/qt_smooth"), slowest <= cnFrameMs ? "within" : "over",
                cnFrameMs);
  }});
}
