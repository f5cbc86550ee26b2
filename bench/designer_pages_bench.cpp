// One value field of a property page applied as the user's Enter applies it, against a
// 16 ms frame: no peer does this work. Qt runs offscreen.
//  - field/applied: the gradient page over a callout tool of 40 elements, its box on, the
//    box's width typed anew each time (two numbers in turn, so every apply is a change);
//    the apply takes the root's lock, sets the expression, shows and colours the field, and
//    notifies a host that re-renders the page's 145 x 145 preview (the radial gradient on
//    the checker) the way the designer's element-changed routine asks for a picture.
//    field/bare is the same apply without the preview, to tell the two parts apart.
//  - circle/applied: the circle page over the numbering circle of the program's built-in
//    callout tool, its radius typed anew each time; the host re-renders the whole design
//    (250 x 200, the tool's own drawing under its lock) as the designer's canvas does after
//    a change. circle/bare is the apply alone.
//  - arrows/1000_moves: the pen arrows page, its starting head's slider dragged through 1,000
//    positions; at each the spin edit follows and the 145 x 145 preview (checker, line and
//    heads as the element draws them) is rendered before the next move, then the pause's five
//    ticks write the last size once. Held per move against the frame.
//  - preview/*: the style commands' pages, one change as a user makes it (a palette colour,
//    an option, a gradient picked from the list, a dash pattern entered, a composition mode
//    stepped to) and the 145 x 145 preview rendered again as its control paints it (the
//    composition's is 145 x 242). No peer draws these previews; the drawing is the
//    renderer's, whose own benches hold it against cairo.
//  - alarm/shown: the positioned-object page of a circular alarm text made, attached, shown
//    (its locale list of the table's entries filled and selected) and closed, as a user's
//    selection of the element does. No peer builds this page.
//  - embed/load_256MiB against embed/fread_256MiB: the embedded file page's read of a 256 MiB
//    file (embed_file_read: opened read-only, sized, one block of mem_alloc, read in pieces
//    with a look at the stop flag between) beside std::fread of the same file into one
//    malloc'd buffer, the plain C library's fast whole-file read; both from the page cache,
//    each taking and freeing its buffer every time. Target ratio 0.9 or more.
//  - embed/cipher_1MiB: the element's Encipher then Decipher of a 1 MiB block, each with its
//    pass-phrase check (PBKDF2, 100,000 rounds); embed/encrypt_1MiB and embed/decrypt_1MiB
//    the block cipher alone (encrypt_block, decrypt_block) per MiB. No peer: these are the
//    system's own file format.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QRadioButton>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_offscreen.h"
#include "controls/scenes/qln_scene.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_arrows.h"
#include "designer/pages/edit_obj_circle.h"
#include "designer/pages/edit_obj_color.h"
#include "designer/pages/edit_obj_dash.h"
#include "designer/pages/edit_obj_embedd.h"
#include "elements/kinds/com_skins_embedded.h"
#include "framework/core/zef_base_memory.h"
#include "platform/zef_platform_cipher.h"
#include "designer/pages/edit_obj_gradient.h"
#include "designer/pages/edit_obj_number.h"
#include "designer/pages/edit_obj_gref.h"
#include "designer/pages/edit_obj_maco.h"
#include "designer/pages/edit_obj_rule.h"
#include "designer/pages/edit_object_xymask.h"
#include "designer/pages/property_pages.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_composition.h"
#include "framework/system/zef_platform_file.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"

namespace {

constexpr double cnFrameMs = 16;

class cBenchHost : public iPageHost {
public:
  void InsertElement(cDrawEntries*, uint8_t, uint8_t) override {}
  QWidget* DialogOwner() override { return nullptr; }
  rAppCommons& Settings() override { return settings; }
  rAppCommons settings;
};

// The design of a tool as the canvas draws it, at the tool's own size.
struct rDesignCanvas {
  explicit rDesignCanvas(rSkinSingleRoot& tool)
      : root(tool), bitmap(int32_t(tool.Width()), int32_t(tool.Height()), bmf_32BGRA) {
    if (!bitmap.Allocate(int32_t(tool.Width()), int32_t(tool.Height())) || !target.Bind(&bitmap, true) ||
        !rs.Attach(&target))
      std::abort();
  }
  void Render() {
    rs.Clear(0xFFFFFFFFu);
    root.PrepareToolDrawing(&rs, &font, nullptr, nullptr, 0, 0, true, 0);
    root.Draw(true, false);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  bool Drawn() {
    for (int32_t y = 0; y < bitmap.Height(); ++y)
      for (int32_t x = 0; x < bitmap.Width(); ++x)
        if (get_le32(bitmap.ScanLine(y) + size_t(x) * 4) != 0xFFFFFFFFu) return true;
    return false;
  }
  rSkinSingleRoot& root;
  cBitmap bitmap;
  cSurfaceBitmap target;
  cRendererSurface rs;
  cFontWinTT font;
};

// A callout tool of 250 x 350 whose list is the entries.
std::unique_ptr<rSkinToolText> callout_tool(const std::string& entries) {
  const std::string text = "~}\r\n~\\tool@text\\\r\n~<scdx = 250 >~<scdy = 350 >~{initialize}~[tooltext<group>]" +
                           entries + "~]\r\n~\\\\\r\n";
  auto tool = std::make_unique<rSkinToolText>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open() || !tool->LoadFromFlow(&flow)) std::abort();
  return tool;
}

// The style commands' pages over one tool, each with the change a step of the bench makes.
struct rStylePreviews {
  struct rOne {
    const char* name;
    std::unique_ptr<TEditObjBase> page;
    TPagePreview* preview;
    std::function<void(int32_t turn)> change;
  };
  std::unique_ptr<rSkinToolText> tool;
  std::vector<rOne> pages;

  rDrawEntry* Entry(uint8_t kind) const {
    for (rDrawEntry* e = tool->List()->FirstEntry(); e; e = e->Next())
      if (e->kind == kind) return e;
    std::abort();
  }
  template <class T>
  T& Open(iPageHost& host, uint8_t kind) {
    rDrawEntry* entry = Entry(kind);
    std::unique_ptr<TEditObjBase> page = property_page_create(entry, tool->List(), host);
    auto* typed = dynamic_cast<T*>(page.get());
    if (!typed) std::abort();
    page->Attach(entry, tool.get(), tool->List(), entry, [](rSkinObject*, cDrawEntries*, rDrawEntry*) {}, nullptr);
    page->show();
    pages.push_back({nullptr, std::move(page), &typed->Preview(), nullptr});
    return *typed;
  }
  template <class T>
  void Rule(iPageHost& host, uint8_t kind, const char* name) {
    T& page = Open<T>(host, kind);
    pages.back().name = name;
    pages.back().change = [&page](int32_t turn) { page.Option(turn % 2)->click(); };
  }

  void Start(iPageHost& host) {
    const std::string entries =
        "~[gradient <name=sky;kind=RADIAL>]~]~[gradient <name=sea>]~]~<fillgradient=\"sky\">"
        "~<fillcolor=[0,0,255,128]>~<penjoin=MITER>~<pencap=BUTT>~<fillrule=NONZERO>~<textmode=[FULL,GROUP]>"
        "~{pendash <name=d;dash=\"6-3\">}~<mastercomposition=XOR>";
    tool = callout_tool(entries);
    TEditObjColor& color = Open<TEditObjColor>(host, DK_FILL_COLOR);
    pages.back().name = "preview/colour";
    pages.back().change = [&color](int32_t turn) { color.PaletteClick(turn % 2 ? 0xFFFF0000u : 0xFF0000FFu); };
    Rule<TEditObjRule>(host, DK_PEN_JOIN, "preview/join");
    Rule<TEditObjRule>(host, DK_PEN_CAP, "preview/cap");
    Rule<TEditObjRule>(host, DK_FILL_RULE, "preview/fill_rule");
    Rule<TEditObjRule>(host, DK_TEXT_MODE, "preview/text_mode");
    TEditObjGRef& reference = Open<TEditObjGRef>(host, DK_FILL_GRADIENT);
    pages.back().name = "preview/gradient";
    pages.back().change = [&reference](int32_t turn) { reference.EditRef().Pick(turn % 2); };
    TEditObjDash& dash = Open<TEditObjDash>(host, DK_PEN_DASH);
    pages.back().name = "preview/dash";
    pages.back().change = [&dash](int32_t turn) {
      dash.ValX1().Edit()->setText(turn % 2 ? "8-4-2-4" : "6-3");
      dash.ValX1().MarkPending();
      dash.FlushPending();
    };
    TEditObjMaCo& composition = Open<TEditObjMaCo>(host, DK_MASTER_COMPOSITION);
    pages.back().name = "preview/composition";
    pages.back().change = [&composition](int32_t turn) {
      composition.BlendMode()->setCurrentIndex(turn % 2 ? COMPOSITION_MULTIPLY : COMPOSITION_XOR);
    };
    for (rOne& one : pages)
      benchmark::RegisterBenchmark(one.name, [&one](benchmark::State& state) {
        int32_t turn = 0;
        for (auto _ : state) {
          one.change(++turn);
          one.preview->Invalidate();
          tScenePicture picture(&one.preview->Scene());
          benchmark::DoNotOptimize(picture.Bitmap());
        }
      })->Unit(benchmark::kMillisecond);
  }

  void End() {
    for (rOne& one : pages) property_page_close(one.page);
    pages.clear();
    tool.reset();
  }
};

struct rPagesModel {
  std::unique_ptr<rSkinToolText> tool;
  std::unique_ptr<cBenchHost> host;
  std::unique_ptr<TEditObjGradient> page;
  bool render = true;
  std::unique_ptr<rSkinToolText> callout;
  std::unique_ptr<rDesignCanvas> design;
  std::unique_ptr<TEditObjCircle> circle;
  std::unique_ptr<rSkinToolText> arrows_tool;
  std::unique_ptr<TEditObjArrows> arrows;
  int32_t arrows_writes = 0;
  int32_t arrows_turn = 0;
  rStylePreviews styles;
  std::unique_ptr<rSkinToolText> alarm;
  std::string embed_file;  // the 256 MiB file, removed at the end

  void Start() {
    std::string entries;
    for (int32_t i = 0; i < 18; ++i)
      entries += "~<#v" + std::to_string(i) + "=\"scdx/" + std::to_string(i + 2) + "\">" +
                 "~{draw_rectangle <entry;x=\"v" + std::to_string(i) + "\";y=10;dx=40;dy=30>}";
    entries += "~<#w=120>~[gradient <name=sky;kind=RADIAL;gbox=yes;x=10;y=10;dx=\"w\";dy=80>]~]";
    entries += "~{draw_rectangle <entry;x=1;y=1;dx=2;dy=2>}";
    tool = callout_tool(entries);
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
    StartCircle();
    styles.Start(*host);
    StartArrows();
    alarm = callout_tool("~{object <entry;name=alarm;type=ALARM;x=100;y=100;mask=\"Wake up\";lang=\"de\";"
                         "cntr=\"DE\";space=40>}");
    benchmark::RegisterBenchmark("alarm/shown", [this](benchmark::State& state) { ShowAlarm(state); })
        ->Unit(benchmark::kMillisecond);
    StartEmbed();
  }

  // ---- the embedded file ----

  static constexpr int64_t cnEmbedFileBytes = int64_t(256) << 20;
  static constexpr int32_t cnCipherBytes = 1 << 20;

  void StartEmbed() {
    std::string pattern = (std::filesystem::temp_directory_path() / "designer_pages_bench_XXXXXX").string();
    const int handle = mkstemp(pattern.data());
    if (handle < 0) std::abort();
    embed_file = pattern;
    std::vector<char> piece(1 << 20);
    for (size_t i = 0; i < piece.size(); ++i) piece[i] = char(i * 31 + 7);
    for (int64_t done = 0; done < cnEmbedFileBytes; done += int64_t(piece.size()))
      if (write(handle, piece.data(), piece.size()) != ssize_t(piece.size())) std::abort();
    close(handle);
    benchmark::RegisterBenchmark("embed/load_256MiB", [this](benchmark::State& state) { LoadEmbed(state); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("embed/fread_256MiB", [this](benchmark::State& state) { FreadEmbed(state); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("embed/cipher_1MiB", [](benchmark::State& state) { CipherElement(state); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("embed/encrypt_1MiB", [](benchmark::State& state) { CipherBlock(state, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("embed/decrypt_1MiB", [](benchmark::State& state) { CipherBlock(state, false); })
        ->Unit(benchmark::kMillisecond);
  }

  void LoadEmbed(benchmark::State& state) {
    for (auto _ : state) {
      void* block = nullptr;
      int32_t size = 0;
      if (!embed_file_read(embed_file, block, size)) std::abort();
      benchmark::DoNotOptimize(static_cast<char*>(block)[size - 1]);
      mem_free(block);
    }
    state.SetBytesProcessed(state.iterations() * cnEmbedFileBytes);
  }

  void FreadEmbed(benchmark::State& state) {
    for (auto _ : state) {
      std::FILE* file = std::fopen(embed_file.c_str(), "rb");
      if (!file) std::abort();
      std::fseek(file, 0, SEEK_END);
      const long size = std::ftell(file);
      std::fseek(file, 0, SEEK_SET);
      char* buffer = static_cast<char*>(std::malloc(size_t(size)));
      if (!buffer || std::fread(buffer, 1, size_t(size), file) != size_t(size)) std::abort();
      std::fclose(file);
      benchmark::DoNotOptimize(buffer[size - 1]);
      std::free(buffer);
    }
    state.SetBytesProcessed(state.iterations() * cnEmbedFileBytes);
  }

  static void CipherElement(benchmark::State& state) {
    rObjEmbedded element;
    void* block = nullptr;
    if (!mem_alloc(block, cnCipherBytes)) std::abort();
    std::memset(block, 0x5A, cnCipherBytes);
    element.SetPlainData(block, cnCipherBytes);
    for (auto _ : state)
      if (!element.Encipher("a pass phrase") || !element.Decipher("a pass phrase")) std::abort();
    state.SetBytesProcessed(state.iterations() * cnCipherBytes);
  }

  static void CipherBlock(benchmark::State& state, bool encrypt) {
    std::vector<uint8_t> block(cnCipherBytes, 0x5A);
    for (auto _ : state) {
      const bool done = encrypt ? encrypt_block(block.data(), cnCipherBytes, "a pass phrase")
                                : decrypt_block(block.data(), cnCipherBytes, "a pass phrase");
      if (!done) std::abort();
      benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(state.iterations() * cnCipherBytes);
  }

  void StartArrows() {
    const std::string text = "~}\r\n~\\tool@text\\\r\n~<scdx = 250 >~<scdy = 350 >~{initialize}~[tooltext<group>]"
                             "~{penarrows <usebeg=yes;usefin=yes;begin=100;final=200>}~]\r\n~\\\\\r\n";
    arrows_tool = std::make_unique<rSkinToolText>();
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
    if (!flow.Open() || !arrows_tool->LoadFromFlow(&flow)) std::abort();
    rDrawEntry* entry = arrows_tool->List()->FirstEntry();
    arrows = std::make_unique<TEditObjArrows>(*host);
    arrows->Attach(entry, arrows_tool.get(), arrows_tool->List(), entry,
                   [this](rSkinObject*, cDrawEntries*, rDrawEntry*) { ++arrows_writes; }, nullptr);
    arrows->show();
    benchmark::RegisterBenchmark("arrows/1000_moves", [this](benchmark::State& state) { DragArrows(state); })
        ->Unit(benchmark::kMillisecond);
  }

  void DragArrows(benchmark::State& state) {
    QSlider* slider = arrows->Begin().Slider();
    TPageViewScene& scene = arrows->PreviewScene();
    for (auto _ : state) {
      arrows_writes = 0;
      // Each turn ends on another size than the one before: every turn writes once.
      const int32_t turn = ++arrows_turn;
      for (int32_t move = 0; move < 1000; ++move) {
        slider->setValue(10 + (move * 7 + turn) % 900);
        // The preview in step: rendered before the next move.
        scene.Invalidate(true, 0, 0);
        tScenePicture picture(&scene);
        benchmark::DoNotOptimize(picture.Bitmap());
      }
      for (int32_t tick = 0; tick < cDelayedApply::cnTicksToApply; ++tick) arrows->Delayed().Tick();
      if (arrows_writes != 1 || arrows->Begin().Spin()->value() != slider->value()) std::abort();
    }
  }

  void ShowAlarm(benchmark::State& state) {
    rDrawEntry* entry = alarm->List()->FirstEntry();
    int32_t rows = 0;
    for (auto _ : state) {
      std::unique_ptr<TEditObjBase> shown = property_page_create(entry, alarm->List(), *host);
      shown->Attach(entry, alarm.get(), alarm->List(), entry, [](rSkinObject*, cDrawEntries*, rDrawEntry*) {}, nullptr);
      shown->show();
      rows = static_cast<TEditObjectXYMask&>(*shown).TextLocale()->count();
      property_page_close(shown);
    }
    state.counters["locale_rows"] = rows;
  }

  void StartCircle() {
    std::string text;
    if (!file_read_whole(ZEF_SOURCE_DIR "/resources/tools/embed_callout1.txt", text, 1 << 20)) std::abort();
    callout = std::make_unique<rSkinToolText>();
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
    if (!flow.Open() || !callout->LoadFromFlow(&flow)) std::abort();
    // The numbering circle stands in a group of the tool's list.
    cDrawEntries* list = nullptr;
    rDrawEntry* entry = nullptr;
    for (rDrawEntry* e = callout->List()->FirstEntry(); e && !entry; e = e->Next())
      for (rDrawEntry* inner = e->Group() ? e->Group()->FirstEntry() : nullptr; inner; inner = inner->Next())
        if (inner->kind == DK_CIRCLE) {
          list = e->Group();
          entry = inner;
          break;
        }
    if (!entry) std::abort();
    design = std::make_unique<rDesignCanvas>(*callout);
    // The design draws: a bench of a blank picture would measure nothing.
    design->Render();
    if (!design->Drawn()) std::abort();
    circle = std::make_unique<TEditObjCircle>(*host);
    circle->Attach(entry, callout.get(), list, entry,
                   [this](rSkinObject*, cDrawEntries*, rDrawEntry*) {
                     if (render) design->Render();
                   },
                   nullptr);
    circle->show();
    benchmark::RegisterBenchmark("circle/applied", [this](benchmark::State& state) { ApplyRadius(state, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("circle/bare", [this](benchmark::State& state) { ApplyRadius(state, false); })
        ->Unit(benchmark::kMillisecond);
  }

  void ApplyRadius(benchmark::State& state, bool with_design) {
    render = with_design;
    TPageValueField* radius = circle->ValueField("valR");
    int32_t turn = 0;
    for (auto _ : state) {
      radius->Edit()->setText(++turn % 2 ? "20" : "18");
      radius->MarkPending();
      circle->FlushPending();
    }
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
    if (!embed_file.empty()) std::filesystem::remove(embed_file);
    alarm.reset();
    arrows.reset();
    arrows_tool.reset();
    styles.End();
    circle.reset();
    design.reset();
    callout.reset();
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
    const double circle = reporter.MeanTime("circle/applied"), circle_bare = reporter.MeanTime("circle/bare");
    std::printf("the circle's radius applied, the built-in callout's design re-rendered: %.3f ms of a %.0f ms "
                "frame (%s); the apply alone %.3f ms\n",
                circle, cnFrameMs, circle <= cnFrameMs ? "within" : "over", circle_bare);
    const double moves = reporter.MeanTime("arrows/1000_moves") / 1000;
    std::printf("one slider move of the arrows page, spin edit and preview in step: %.3f ms of a %.0f ms frame "
                "(%s)\n",
                moves, cnFrameMs, moves <= cnFrameMs ? "within" : "over");
    std::printf("ratio frame/arrows_move %.1f\n", moves > 0 ? cnFrameMs / moves : 0.0);
    const std::vector<std::string> previews = {"colour",    "join",     "cap",  "fill_rule",
                                               "text_mode", "gradient", "dash", "composition"};
    for (const std::string& name : previews) {
      const double took = reporter.MeanTime("preview/" + name);
      std::printf("preview/%s: a change and the preview rendered %.3f ms of a %.0f ms frame (%s)\n", name.c_str(),
                  took, cnFrameMs, took <= cnFrameMs ? "within" : "over");
    }
    const double alarm = reporter.MeanTime("alarm/shown");
    std::printf("the alarm's page made, shown with its locale list and closed: %.3f ms of a %.0f ms frame (%s)\n",
                alarm, cnFrameMs, alarm <= cnFrameMs ? "within" : "over");
    std::printf("ratio frame/field_applied %.1f\n", applied > 0 ? cnFrameMs / applied : 0.0);
    std::printf("ratio frame/circle_applied %.1f\n", circle > 0 ? cnFrameMs / circle : 0.0);
    for (const std::string& name : previews) {
      const double took = reporter.MeanTime("preview/" + name);
      std::printf("ratio frame/preview_%s %.1f\n", name.c_str(), took > 0 ? cnFrameMs / took : 0.0);
    }
    std::printf("ratio frame/alarm_shown %.1f\n", alarm > 0 ? cnFrameMs / alarm : 0.0);
    zef_bench::print_rate_ratio(reporter, "a 256 MiB file read whole", "embed/load_256MiB", "embed/fread_256MiB",
                                "fread", double(1 << 20), "MiB/s", 0);
    for (const char* name : {"embed/cipher_1MiB", "embed/encrypt_1MiB", "embed/decrypt_1MiB"})
      std::printf("%s: %.2f ms per MiB\n", name, reporter.MeanTime(name));
  });
}
