// One value field of a property page applied as the user's Enter applies it: the gradient
// page over a callout tool of 40 elements, its box on, the box's width typed anew each time
// (two numbers in turn, so every apply is a change); the apply takes the root's lock, sets
// the expression, shows and colours the field, and notifies a host that re-renders the
// page's 145 x 145 preview (the radial gradient on the checker) the way the designer's
// element-changed routine asks for a picture. Against a 16 ms frame: no peer does this
// work. field/bare is the same apply without the preview, to tell the two parts apart.
// Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QLineEdit>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_offscreen.h"
#include "controls/scenes/qln_scene.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_gradient.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_flow.h"

namespace {

constexpr double cnFrameMs = 16;

class cBenchHost : public iPageHost {
public:
  void InsertElement(cDrawEntries*, uint8_t, uint8_t) override {}
  QWidget* DialogOwner() override { return nullptr; }
  rAppCommons& Settings() override { return settings; }
  rAppCommons settings;
};

struct rPagesModel {
  std::unique_ptr<rSkinToolText> tool;
  std::unique_ptr<cBenchHost> host;
  std::unique_ptr<TEditObjGradient> page;
  bool render = true;

  void Start() {
    std::string entries;
    for (int32_t i = 0; i < 18; ++i)
      entries += "~<#v" + std::to_string(i) + "=\"scdx/" + std::to_string(i + 2) + "\">" +
                 "~{draw_rectangle <entry;x=\"v" + std::to_string(i) + "\";y=10;dx=40;dy=30>}";
    entries += "~<#w=120>~[gradient <name=sky;kind=RADIAL;gbox=yes;x=10;y=10;dx=\"w\";dy=80>]~]";
    entries += "~{draw_rectangle <entry;x=1;y=1;dx=2;dy=2>}";
    const std::string text = "~}\r\n~\\tool@text\\\r\n~<scdx = 250 >~<scdy = 350 >~{initialize}~[tooltext<group>]" +
                             entries + "~]\r\n~\\\\\r\n";
    tool = std::make_unique<rSkinToolText>();
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
    if (!flow.Open() || !tool->LoadFromFlow(&flow)) std::abort();
    rDrawEntry* entry = nullptr;
    for (rDrawEntry* e = tool->List()->FirstEntry(); e; e = e->Next())
      if (e->name == "sky") entry = e;
    rGradient* gradient = gradient_of_entry(entry)->Gradient();
    gradient->c1 = 0xFFFFEB3Bu;
    gradient->c2 = 0xFF1A237Eu;
    host = std::make_unique<cBenchHost>();
    page = std::make_unique<TEditObjGradient>(*host);
    page->Attach(entry, tool.get(), tool->List(), entry,
                 [this](rSkinObject*, cDrawEntries*, rDrawEntry*) {
                   if (!render) return;
                   TPageViewScene& scene = page->PreviewScene();
                   scene.Invalidate(true, 0, 0);
                   tScenePicture picture(&scene);
                   benchmark::DoNotOptimize(picture.Bitmap());
                 },
                 nullptr);
    page->show();
    benchmark::RegisterBenchmark("field/applied", [this](benchmark::State& state) { Apply(state, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("field/bare", [this](benchmark::State& state) { Apply(state, false); })
        ->Unit(benchmark::kMillisecond);
  }

  void Apply(benchmark::State& state, bool with_preview) {
    render = with_preview;
    TPageValueField* width = page->ValueField("valX2");
    int32_t turn = 0;
    for (auto _ : state) {
      width->Edit()->setText(++turn % 2 ? "w+20" : "w-20");
      width->MarkPending();
      page->FlushPending();
    }
  }

  void End() {
    page.reset();
    host.reset();
    tool.reset();
  }
};

}  // namespace

int main(int argc, char** argv) {
  rPagesModel model;
  return zef_bench::run_offscreen_with(model, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    const double applied = reporter.MeanTime("field/applied"), bare = reporter.MeanTime("field/bare");
    std::printf("one field applied, the preview re-rendered: %.3f ms of a %.0f ms frame (%s); without the "
                "preview %.3f ms\n",
                applied, cnFrameMs, applied <= cnFrameMs ? "within" : "over", bare);
    std::printf("ratio frame/field_applied %.1f\n", applied > 0 ? cnFrameMs / applied : 0.0);
  });
}
