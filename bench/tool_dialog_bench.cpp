// One change of a control in the annotation tool settings dialog, as the user makes it: a
// spin's new value stored in the working record, the profile selection rule over 200
// profiles (none equal, so "<Last>" takes the settings) and the preview redrawn at the size
// of the dialog's preview panel. Peer: the same three steps called bare (the record's field
// set, cProfileBox::Sync, draw_annotation_preview into a bitmap of the panel's size), which
// is what the dialog costs at least; the difference is what its widgets and guard add. The
// last line holds the change with the repaint it causes against a 16 ms frame. Qt runs
// offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_offscreen.h"
#include "capture/records/com_annot_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "elements/model/com_gradient.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "platform/zef_platform_print.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_tool_preview.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/form_tool_arr_cloud.h"

namespace {

constexpr double cnFrameMs = 16;
constexpr int cnProfiles = 200;
// The preview panel's size in the dialog.
constexpr int32_t cnPanelWidth = 180, cnPanelHeight = 270;

std::unique_ptr<rShadowAttr> used_shadow() {
  auto shadow = rShadowAttr::Create();
  shadow->shd_using = true;
  return shadow;
}

// A callout as users dress theirs: a gradient text, shadows on text and body, the badge.
void dress(rTAnnotAttr& record) {
  record.loc_lang = "en";
  record.loc_cntr = "US";
  record.txt_grad = rGradient::Create();
  record.txt_grad->used = 1;
  record.text_shadow = used_shadow();
  record.shape_shadow = used_shadow();
  record.numbering.num_using = true;
  record.cll_kind = CALLOUT_TALK;
}

// 200 profiles differing in their padding only, the last field the comparison reaches.
std::unique_ptr<cProfiles> profiles() {
  auto list = std::make_unique<cProfiles>();
  list->Append("<Default>", rTAnnotAttr::Create());
  list->Append("<Last>", rTAnnotAttr::Create());
  for (int i = 0; i < cnProfiles - 2; ++i) {
    auto record = rTAnnotAttr::Create();
    dress(*record);
    record->txt_padng = 100 + i;
    list->Append("Profile " + std::to_string(i), std::move(record));
  }
  return list;
}

void BM_dialog(benchmark::State& state) {
  gAnnotationProfiles = profiles();
  rCaptureCommons settings;
  auto object = rTAnnotAttr::Create();
  dress(*object);
  {
    TFormToolArrCloud dialog({.record = object.get(), .sample_number = "1", .settings = &settings});
    dialog.show();
    QApplication::processEvents();
    bool odd = false;
    for (auto _ : state) {
      odd = !odd;
      dialog.TextPadding()->SetValue(odd ? 11 : 12);
      // The frame: the spin and the preview repaint, the preview rendering anew.
      QApplication::processEvents();
    }
    dialog.Cancel();
  }
  gAnnotationProfiles.reset();
}

void BM_bare(benchmark::State& state) {
  auto list = profiles();
  cProfileBox box = cProfileBox::Of<rTAnnotAttr>(list.get(), nullptr);
  auto working = rTAnnotAttr::Create();
  dress(*working);
  working->numbering.text_shadow = rShadowAttr::Create();
  working->numbering.shape.shadow = rShadowAttr::Create();
  working->arrow_shadow = rShadowAttr::Create();
  cBitmap bitmap(cnPanelWidth, cnPanelHeight, bmf_32BGRA);
  cSurfaceBitmap target;
  cRendererSurface rs;
  cFontWinTT font;
  if (!bitmap.Allocate(cnPanelWidth, cnPanelHeight) || !target.Bind(&bitmap, true) || !rs.Attach(&target)) std::abort();
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    working->txt_padng = odd ? 11 : 12;
    benchmark::DoNotOptimize(box.Sync(*working));
    draw_annotation_preview(rs, font, cnPanelWidth, cnPanelHeight, *working, 1, "", "1");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("change/dialog", BM_dialog)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("change/bare_steps", BM_bare)->Unit(benchmark::kMillisecond);
  return zef_bench::run_offscreen(argc, argv, {.summary = [](const zef_bench::MeanReporter& reporter) {
    const double ms = reporter.MeanTime("change/dialog");
    std::printf(
        "one control change (store, rule over %d profiles, preview): %.2f ms, bare steps %.2f ms; %s a %.0f ms "
        "frame\n",
        cnProfiles, ms, reporter.MeanTime("change/bare_steps"), ms <= cnFrameMs ? "within" : "over", cnFrameMs);
  }});
}
