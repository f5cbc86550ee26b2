// The tool views, measured against a frame budget rather than against another library: no
// other program lays out and draws these tools, so the peer a user would hold them to is
// the screen's refresh. A composition canvas redraws every placed tool within one frame of
// 16 ms; the aim is a quarter of it for fifty tools, leaving the rest to the picture below
// them, the selection and the window.
//
// Per call, Layout and Draw of: a callout with a numbering badge and a router (resized
// around its text, placed, drawn with its three hit tests), a text tool of three lines, a
// magnifier over a 1920 x 1080 picture, a shape tool with an SVG picture, and a line tool;
// each laid out afresh on every call (its texts built anew) and drawn at its place on a
// surface of 1920 x 1080. Then a frame: fifty mixed tools, each placed at its own spot,
// drawn onto a cleared 1920 x 1080 surface, as the canvas draws them; the summary gives the
// frame's share of the 16 ms. Nothing timed is a stored result: every call does its work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_svg.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/vector/zef_svg.h"
#include "framework/zef_base_startup.h"
#include "views/com_tool_attrs.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

constexpr int32_t cnWidth = 1920;
constexpr int32_t cnHeight = 1080;
constexpr double cnFrameMs = 16;

// The tool documents, as the library's tools are made.
const std::string cnCallout = R"(~}
~\tool@text\
  ~<scdx = 250.0000 >
  ~<scdy = 200.0000 >
  ~{initialize}
  ~[tooltext<group>]
    ~<pencolor=[40,40,120,255]>
    ~<penwidth=2.5>
    ~<fillcolor=[255,250,205,255]>
    ~{shadow <drop=3;effect=SOLID;blur=0;track=SE;fromfill=no>}
    ~<shadowcolor=[0,0,0,96]>
    ~{shapemerge <kind=TEXTTOOL;parts=[TEXTSHAPE,NUMBERING,ROUTER]>}
    ~[foreach<group;type=TEXTSHAPE>]
      ~{draw_rectangle <entry;type=SHAPE;x=10;y=10;dx=150;dy=80;cr=8>}
      ~{object <entry;type=SHAPEBOX;x=10;y=10;dx=150;dy=80>}
      ~{font <face="Arial";size=14.00;attr=[BOLD]>}
      ~<textcolor=[10,20,30,255]>
      ~{object <entry;type=TEXTBOX;x=20;y=20;mask="A callout|with two lines";lang="en";cntr="US";vrnt="";dx=130;dy=60;align=CENTER>}
    ~]
    ~[foreach<group;type=NUMBERING>]
      ~{draw_circle <entry;type=SHAPE;x=160;y=12;r=16>}
      ~{object <entry;type=SHAPEBOX;x=144;y=-4;dx=32;dy=32;solid=yes>}
      ~{object <entry;type=NUMBBOX;x=146;y=-2;mask="#[number]";lang="en";cntr="US";vrnt="";dx=28;dy=28>}
    ~]
    ~[foreach<group;type=ROUTER>]
      ~{object <entry;type=ROUTER;x=40;y=180;dx=60;dy=90;length=12;space=12>}
    ~]
  ~]
~\\
)";

const std::string cnText = R"(~}
~\tool@type\
  ~<scdx = 300.0000 >
  ~<scdy = 100.0000 >
  ~{initialize}
  ~[tooltype<group>]
    ~{font <face="Arial";size=20.00>}
    ~<textcolor=[20,60,160,255]>
    ~{draw_string <entry;x=150;y=50;text="Three lines|of annotation|in a text tool";lang="en";cntr="GB";vrnt="">}
  ~]
~\\
)";

const std::string cnMagnifier = R"(~}
~\tool@magnifier\
  ~<scdx = 350.0000 >
  ~<scdy = 350.0000 >
  ~{initialize}
  ~[toolmagnifier<group>]
    ~{shapemerge <kind=MAGNLENS;dzoom=200;onlyp=no;fzoom=yes;parts=[LENS]>}
    ~<pencolor=[90,90,90,255]>
    ~{draw_circle <entry;type=LENS;x=175;y=175;r=120>}
    ~<filloff>
    ~<penwidth=4>
    ~{draw_circle <entry;x=175;y=175;r=120>}
  ~]
~\\
)";

const std::string cnShape = R"(~}
~\tool@type\
  ~<scdx = 200.0000 >
  ~<scdy = 200.0000 >
  ~{initialize}
  ~[tooltype<group>]
    ~{object <entry;type=SHAPEBOX;x=20;y=20;dx=160;dy=160;onpath=no>}
    ~[draw_svg <entry;x=0;y=0;width=40;height=40;angle=0>]~]
  ~]
~\\
)";

const std::string cnLine = R"(~}
~\tool@type\
  ~<scdx = 200.0000 >
  ~<scdy = 100.0000 >
  ~{initialize}
  ~[tooltype<group>]
    ~<pencolor=[200,0,0,255]>
    ~<penwidth=4>
    ~{shadow <drop=3;effect=SOLID;blur=0;track=SE;fromfill=no>}
    ~<shadowon>
    ~{draw_line <entry;x1=10;y1=90;x2=190;y2=10>}
  ~]
~\\
)";

const std::string cnPicture =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" viewBox=\"0 0 40 40\">"
    "<path d=\"M20 2 L38 38 L2 38 Z\" fill=\"#e04020\" stroke=\"#602010\" stroke-width=\"2\"/>"
    "<circle cx=\"20\" cy=\"26\" r=\"7\" fill=\"#ffd040\"/></svg>";

std::unique_ptr<rSkinSingleRoot> read_tool(const std::string& text, uint8_t kind, uint8_t subtype) {
  std::unique_ptr<rSkinSingleRoot> root = tool_root_create(kind, subtype);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open() || !root->LoadFromFlow(&flow)) {
    std::fprintf(stderr, "a tool of the benchmark does not read: %s\n", root->LogText(0).c_str());
    std::exit(1);
  }
  if (subtype == TYPE_TOOL_SHAPE) {
    rObjSVG* svg = svg_of_entry(find_tool_entry(root.get(), DK_SVG, ROLE_NONE, false));
    auto image = std::make_unique<cImageSVG>();
    cMemoryFlow picture = cMemoryFlow::CreateOnMemory(cnPicture.data(), int64_t(cnPicture.size()));
    void* block = nullptr;
    if (!svg || !picture.Open() || !image->Open(&picture) || !mem_alloc(block, int64_t(cnPicture.size()))) std::exit(1);
    std::memcpy(block, cnPicture.data(), cnPicture.size());
    if (!svg->SetImage(std::move(image), block, true, int32_t(cnPicture.size()))) std::exit(1);
  }
  return root;
}

// The surface of the composition, with its font.
struct rScreen {
  rScreen() : bitmap(cnWidth, cnHeight, bmf_32BGRA) {
    if (!bitmap.Allocate(cnWidth, cnHeight) || !target.Bind(&bitmap, true) || !rs.Attach(&target)) std::exit(1);
    rs.Clear(0xFFFFFFFFu);
  }
  cBitmap bitmap;
  cSurfaceBitmap target;
  cRendererSurface rs;
  cFontWinTT font;
};

rScreen& screen() {
  static rScreen* made = new rScreen;
  return *made;
}

// The composition's picture the magnifiers show: a gradient of the full size.
cBitmap& picture() {
  static cBitmap* made = [] {
    auto* bitmap = new cBitmap(cnWidth, cnHeight, bmf_32BGRA);
    if (!bitmap->Allocate(cnWidth, cnHeight)) std::exit(1);
    for (int32_t y = 0; y < cnHeight; ++y) {
      uint8_t* row = bitmap->ScanLine(y);
      for (int32_t x = 0; x < cnWidth; ++x) {
        row[4 * x] = uint8_t(x * 255 / cnWidth);
        row[4 * x + 1] = uint8_t(y * 255 / cnHeight);
        row[4 * x + 2] = uint8_t((x ^ y) & 0xFF);
        row[4 * x + 3] = 255;
      }
    }
    return bitmap;
  }();
  return *made;
}

// Draws a magnifier at a place of the composition: the canvas moves the surface there.
void draw_magnifier(cViewMagnifier& view, rScreen& s, double x, double y) {
  rAffineMatrix at = affine_identity();
  matrix_translate(at, x, y);
  s.rs.SetWorldMatrix(at, true);
  view.Draw(&s.rs, &s.font, {.image = &picture(), .x = x + 115, .y = y + 115, .width = 120, .height = 120}, {});
  s.rs.ResetWorldMatrix(true);
}

// ---- per call ----

void BM_callout_layout(benchmark::State& state) {
  std::unique_ptr<rSkinSingleRoot> root = read_tool(cnCallout, TOOL_TEXT, 0);
  cViewCallout view(root.get());
  view.mAutoResizeText = view.mAutoResizeNumber = true;
  rScreen& s = screen();
  int32_t number = 0;
  for (auto _ : state) {
    view.Prepare();
    if (!view.Layout(&s.rs, &s.font, ++number % 100)) state.SkipWithError("callout layout failed");
  }
}

void BM_callout_draw(benchmark::State& state) {
  std::unique_ptr<rSkinSingleRoot> root = read_tool(cnCallout, TOOL_TEXT, 0);
  cViewCallout view(root.get());
  view.mAutoResizeText = view.mAutoResizeNumber = true;
  rScreen& s = screen();
  if (!view.Layout(&s.rs, &s.font, 7)) state.SkipWithError("callout layout failed");
  view.SetPlacement(900, 500, 700, 700);
  cHitTest text, router, number;
  for (auto _ : state) {
    text.Clear();
    router.Clear();
    number.Clear();
    view.Draw(&s.rs, &s.font, {.text_shape_hit = &text, .router_hit = &router, .numbering_hit = &number});
  }
}

void BM_text_layout(benchmark::State& state) {
  std::unique_ptr<rSkinSingleRoot> root = read_tool(cnText, TOOL_TYPE, TYPE_TOOL_TEXT);
  cViewText view(root.get());
  rScreen& s = screen();
  for (auto _ : state) {
    view.Prepare();
    if (!view.Layout(&s.rs, &s.font) || !view.mRichText) state.SkipWithError("text layout failed");
  }
}

void BM_text_draw(benchmark::State& state) {
  std::unique_ptr<rSkinSingleRoot> root = read_tool(cnText, TOOL_TYPE, TYPE_TOOL_TEXT);
  cViewText view(root.get());
  rScreen& s = screen();
  if (!view.Layout(&s.rs, &s.font)) state.SkipWithError("text layout failed");
  view.SetPlacement(800, 300);
  for (auto _ : state) view.Draw(&s.rs, &s.font, {});
}

void BM_magnifier_layout(benchmark::State& state) {
  std::unique_ptr<rSkinSingleRoot> root = read_tool(cnMagnifier, TOOL_MAGNIFIER, 0);
  for (auto _ : state) {
    // Prepared once per root: a view of its own each time.
    cViewMagnifier view(root.get());
    if (!view.Prepare() || !view.BuildSourcePath()) state.SkipWithError("magnifier layout failed");
  }
}

void BM_magnifier_draw(benchmark::State& state) {
  std::unique_ptr<rSkinSingleRoot> root = read_tool(cnMagnifier, TOOL_MAGNIFIER, 0);
  cViewMagnifier view(root.get());
  if (!view.Prepare()) state.SkipWithError("magnifier not prepared");
  rScreen& s = screen();
  picture();
  for (auto _ : state) draw_magnifier(view, s, 700, 300);
}

void BM_shape_layout(benchmark::State& state) {
  std::unique_ptr<rSkinSingleRoot> root = read_tool(cnShape, TOOL_TYPE, TYPE_TOOL_SHAPE);
  cViewShape view(root.get());
  for (auto _ : state)
    if (!view.Layout()) state.SkipWithError("shape layout failed");
}

void BM_shape_draw(benchmark::State& state) {
  std::unique_ptr<rSkinSingleRoot> root = read_tool(cnShape, TOOL_TYPE, TYPE_TOOL_SHAPE);
  cViewShape view(root.get());
  rScreen& s = screen();
  for (auto _ : state) view.Draw(&s.rs, &s.font, 600, 300, 760, 460, {});
}

void BM_line_layout(benchmark::State& state) {
  std::unique_ptr<rSkinSingleRoot> root = read_tool(cnLine, TOOL_TYPE, TYPE_TOOL_LINE);
  cViewSingle view(root.get());
  for (auto _ : state)
    if (!view.Layout()) state.SkipWithError("line layout failed");
}

void BM_line_draw(benchmark::State& state) {
  std::unique_ptr<rSkinSingleRoot> root = read_tool(cnLine, TOOL_TYPE, TYPE_TOOL_LINE);
  cViewSingle view(root.get());
  rScreen& s = screen();
  for (auto _ : state) view.Draw(&s.rs, &s.font, 300, 700, 900, 400, {});
}

// ---- a frame ----

// Fifty tools of the five kinds, each with its root, view and place, laid out once as the
// canvas lays out after a change.
struct rFrame {
  std::vector<std::unique_ptr<rSkinSingleRoot>> roots;
  std::vector<std::unique_ptr<cViewCallout>> callouts;
  std::vector<std::unique_ptr<cViewText>> texts;
  std::vector<std::unique_ptr<cViewMagnifier>> magnifiers;
  std::vector<std::unique_ptr<cViewShape>> shapes;
  std::vector<std::unique_ptr<cViewSingle>> lines;

  rFrame() {
    rScreen& s = screen();
    for (int i = 0; i < 10; ++i) {
      roots.push_back(read_tool(cnCallout, TOOL_TEXT, 0));
      auto& callout = callouts.emplace_back(std::make_unique<cViewCallout>(roots.back().get()));
      callout->mAutoResizeText = callout->mAutoResizeNumber = true;
      callout->SetPlacement(100 + i * 180, 150 + (i % 3) * 60, 60 + i * 170, 420);
      if (!callout->Layout(&s.rs, &s.font, i + 1)) std::exit(1);
      roots.push_back(read_tool(cnText, TOOL_TYPE, TYPE_TOOL_TEXT));
      auto& text = texts.emplace_back(std::make_unique<cViewText>(roots.back().get()));
      text->SetPlacement(40 + i * 185, 480);
      if (!text->Layout(&s.rs, &s.font)) std::exit(1);
      roots.push_back(read_tool(cnMagnifier, TOOL_MAGNIFIER, 0));
      auto& magnifier = magnifiers.emplace_back(std::make_unique<cViewMagnifier>(roots.back().get()));
      if (!magnifier->Prepare()) std::exit(1);
      roots.push_back(read_tool(cnShape, TOOL_TYPE, TYPE_TOOL_SHAPE));
      shapes.emplace_back(std::make_unique<cViewShape>(roots.back().get()));
      roots.push_back(read_tool(cnLine, TOOL_TYPE, TYPE_TOOL_LINE));
      lines.emplace_back(std::make_unique<cViewSingle>(roots.back().get()));
    }
  }

  void Draw(rScreen& s) {
    s.rs.Clear(0xFFFFFFFFu);
    for (int i = 0; i < 10; ++i) {
      const double x = i * 190;
      draw_magnifier(*magnifiers[size_t(i)], s, x - 60, 700);
      shapes[size_t(i)]->Draw(&s.rs, &s.font, x + 20, 560, x + 140, 680, {});
      lines[size_t(i)]->Draw(&s.rs, &s.font, x + 10, 1060, x + 170, 980, {});
      texts[size_t(i)]->Draw(&s.rs, &s.font, {});
      callouts[size_t(i)]->Draw(&s.rs, &s.font, {});
    }
  }
};

void BM_frame_fifty_tools(benchmark::State& state) {
  rFrame frame;
  rScreen& s = screen();
  picture();
  for (auto _ : state) frame.Draw(s);
}

BENCHMARK(BM_callout_layout)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_callout_draw)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_text_layout)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_text_draw)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_magnifier_layout)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_magnifier_draw)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_shape_layout)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_shape_draw)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_line_layout)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_line_draw)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_frame_fifty_tools)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // The pinned fonts of the tests, so that texts measure the same everywhere.
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  framework_startup();
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\nper call (layout / draw, us):");
    for (const char* kind : {"callout", "text", "magnifier", "shape", "line"}) {
      const std::string name(kind);
      std::printf(" %s %.1f / %.1f;", kind, reporter.MeanTime("BM_" + name + "_layout"),
                  reporter.MeanTime("BM_" + name + "_draw"));
    }
    const double frame = reporter.MeanTime("BM_frame_fifty_tools");
    if (frame > 0)
      std::printf("\nfifty placed tools at %d x %d: %.2f ms of a %.0f ms frame (%.0f %%; the aim is 25 %%)\n", cnWidth,
                  cnHeight, frame, cnFrameMs, 100 * frame / cnFrameMs);
  };
  return zef_bench::run_main(argc, argv, run);
}
