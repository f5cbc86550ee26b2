// The tools' previews as a settings dialog redraws them after every change: the annotation
// sample (a gradient text, the number badge, shadows on the text and body, a speech-bubble
// pointer merged with the body) and the text sample (gradient text, badge, shadows, a star)
// at 300 x 250, and the profile box's selection rule over a list of 200 profiles. No peer:
// the figures are held against a budget, a quarter of a 16 ms frame for each preview, which
// the last lines report.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "capture/records/com_annot_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "elements/model/com_gradient.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_tool_preview.h"

namespace {

constexpr int32_t cnWidth = 300, cnHeight = 250;
constexpr double cnFrameMs = 16;
constexpr double cnBudgetMs = cnFrameMs / 4;
constexpr int cnProfiles = 200;

std::unique_ptr<rShadowAttr> used_shadow(bool from_outline) {
  auto shadow = rShadowAttr::Create();
  shadow->shd_using = true;
  shadow->shd_sfout = from_outline;
  return shadow;
}

std::unique_ptr<rGradient> used_gradient() {
  auto gradient = rGradient::Create();
  gradient->used = 1;
  return gradient;
}

template <class R>
void dress(R& record) {
  record.loc_lang = "en";
  record.loc_cntr = "US";
  record.txt_grad = used_gradient();
  record.txt_singl = true;
  record.text_shadow = used_shadow(false);
  record.shape_shadow = used_shadow(true);
  record.numbering.num_using = true;
  record.numbering.shape.shadow = used_shadow(false);
}

struct rSurface {
  rSurface() : bitmap(cnWidth, cnHeight, bmf_32BGRA) {
    if (!bitmap.Allocate(cnWidth, cnHeight) || !target.Bind(&bitmap, true) || !rs.Attach(&target)) std::abort();
  }
  cBitmap bitmap;
  cSurfaceBitmap target;
  cRendererSurface rs;
  cFontWinTT font;
};

void BM_annotation(benchmark::State& state) {
  rSurface s;
  auto a = rTAnnotAttr::Create();
  dress(*a);
  a->cll_kind = CALLOUT_TALK;
  a->cll_lcomb = true;
  a->cll_curve = 10;
  a->arrow_shadow = used_shadow(false);
  for (auto _ : state) draw_annotation_preview(s.rs, s.font, cnWidth, cnHeight, *a, 1, "", "1");
}

void BM_text(benchmark::State& state) {
  rSurface s;
  auto t = rTTextAttr::Create();
  dress(*t);
  t->shp_kind = SHAPE_KIND_STAR;
  for (auto _ : state) draw_text_preview(s.rs, s.font, cnWidth, cnHeight, *t, 1, "", "1");
}

// The rule finds no equal profile among 200 (each differs in its padding only, the last
// field the comparison reaches) and stores the settings into "<Last>".
void BM_rule(benchmark::State& state) {
  cProfiles list;
  list.Append("<Default>", rTAnnotAttr::Create());
  list.Append("<Last>", rTAnnotAttr::Create());
  for (int i = 0; i < cnProfiles - 2; ++i) {
    auto record = rTAnnotAttr::Create();
    dress(*record);
    record->txt_padng = 20 + i;
    list.Append("Profile " + std::to_string(i), std::move(record));
  }
  cProfileBox box = cProfileBox::Of<rTAnnotAttr>(&list, nullptr);
  auto working = rTAnnotAttr::Create();
  dress(*working);
  working->txt_padng = 1;
  for (auto _ : state) benchmark::DoNotOptimize(box.Sync(*working));
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
    framework_startup();
    benchmark::RegisterBenchmark("preview/annotation", BM_annotation)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("preview/text", BM_text)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("profiles/rule_200", BM_rule)->Unit(benchmark::kMicrosecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    for (const char* name : {"preview/annotation", "preview/text"}) {
      const double ms = reporter.MeanTime(name);
      std::printf("%s at %d x %d: %.2f ms, budget %.0f ms of a %.0f ms frame (%s)\n", name, cnWidth, cnHeight, ms,
                  cnBudgetMs, cnFrameMs, ms <= cnBudgetMs ? "within" : "over");
    }
    std::printf("selection rule over %d profiles: %.1f us\n", cnProfiles, reporter.MeanTime("profiles/rule_200"));
  };
  return zef_bench::run_main(argc, argv, run);
}
