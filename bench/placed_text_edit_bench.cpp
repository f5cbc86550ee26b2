// One keystroke in the text editors of placed tools: the memo's text put in its stored form
// (the text's code page with character references, as the editors store it) and into the copy,
// the copy laid out and its preview drawn at 400 x 300 (the canvas pattern, the tool scaled
// into the area, the frame), for the program's built-in callout and for a text tool, with
// texts of 30 lines and of 10,000 lines. Held against a 16 ms frame, and beside Pango (with
// Cairo), the peer a user would pick to lay out and draw the same lines: the same text
// centred on a 400 x 300 ARGB32 image surface, cleared first, in the pinned test fonts.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_pango.h"
#include "bench_support.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/text/zef_stored_text.h"
#include "framework/zef_base_startup.h"
#include "tools/editors/com_placed_text_edit.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

constexpr int32_t cnWidth = 400, cnHeight = 300;
constexpr double cnFrameMs = 16;

constexpr const char* cnTextTool = R"(~}
~\tool@type\
  ~<scdx = 300.0000 >
  ~<scdy = 100.0000 >
  ~{initialize}
  ~<IsElements = no>
  ~[tooltype<group>]
    ~{font <face="Arial";size=14.00>}
    ~<textcolor=[208,48,48,255]>
    ~<textspacing=2>
    ~{draw_string <entry;x=150;y=50;text="Text";lang="en";cntr="US";vrnt="">}
  ~]
~\\
)";

std::string read_whole(const std::string& name) {
  std::string text;
  if (FILE* file = std::fopen(name.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

std::unique_ptr<rSkinSingleRoot> tool_of(const std::string& document, uint8_t kind, uint8_t subtype) {
  std::unique_ptr<rSkinSingleRoot> root = tool_root_create(kind, subtype);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(document.data(), int64_t(document.size()));
  if (!root || !flow.Open() || !root->LoadFromFlow(&flow)) {
    std::fprintf(stderr, "the tool does not read\n");
    std::abort();
  }
  return root;
}

std::string lines_of(int32_t count) {
  std::string text;
  for (int32_t i = 1; i <= count; ++i) text += (i > 1 ? "|" : "") + std::string("Line ") + std::to_string(i) + " of the annotation";
  return text;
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

// Each keystroke adds a letter to the last line or takes it away again.
void keystrokes(benchmark::State& state, cPlacedToolEdit& edit, const std::string& text) {
  rSurface s;
  const std::u32string shown(text.begin(), text.end()), typed = shown + U"x";
  const cStoredTextPage& page = cStoredTextPage::System();
  bool odd = false;
  for (auto _ : state) {
    edit.StoreText(page.Write(odd ? typed : shown));
    odd = !odd;
    if (!edit.RenderPreview(s.rs, s.font, cnWidth, cnHeight)) state.SkipWithError("layout failed");
  }
}

void BM_callout(benchmark::State& state) {
  auto root = tool_of(read_whole(ZEF_SOURCE_DIR "/resources/tools/embed_callout1.txt"), TOOL_TEXT, 0);
  cViewCallout placed(root.get());
  cPlacedCalloutEdit edit(&placed, PLACED_EDIT_ANNOTATION);
  keystrokes(state, edit, lines_of(int32_t(state.range(0))));
}

void BM_text_tool(benchmark::State& state) {
  auto root = tool_of(cnTextTool, TOOL_TYPE, TYPE_TOOL_TEXT);
  cViewText placed(root.get());
  cPlacedTextToolEdit edit(&placed);
  keystrokes(state, edit, lines_of(int32_t(state.range(0))));
}

// Pango: the same lines, centred, laid out and drawn anew for each keystroke.
void BM_pango(benchmark::State& state) {
  std::string text = lines_of(int32_t(state.range(0)));
  for (char& c : text)
    if (c == '|') c = '\n';
  const std::string typed = text + "x";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnWidth, cnHeight);
  cairo_t* cr = cairo_create(surface);
  bool odd = false;
  for (auto _ : state) {
    const std::string& shown = odd ? typed : text;
    odd = !odd;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    PangoLayout* layout = pango_layout_new(bench_pango_context(19));
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, shown.data(), int(shown.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    cairo_save(cr);
    const double scale = std::min({1.0, double(cnWidth) / (width + 20), double(cnHeight) / (height + 20)});
    cairo_translate(cr, (cnWidth - width * scale) / 2, (cnHeight - height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    cairo_surface_flush(surface);
    g_object_unref(layout);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
    framework_startup();
    for (int64_t lines : {30, 10000}) {
      benchmark::RegisterBenchmark("keystroke/callout", BM_callout)->Arg(lines)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("keystroke/text_tool", BM_text_tool)->Arg(lines)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("keystroke/pango", BM_pango)->Arg(lines)->Unit(benchmark::kMillisecond);
    }
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    for (const char* lines : {"30", "10000"}) {
      const double pango = reporter.MeanTime(std::string("keystroke/pango/") + lines);
      for (const char* kind : {"callout", "text_tool"}) {
        const double ms = reporter.MeanTime(std::string("keystroke/") + kind + "/" + lines);
        // The ratio table reads "<measure>: framework X, <peer> Y, ratio framework/<peer> R".
        std::printf(
            "one keystroke, %s of %s lines at %d x %d: framework %.2f ms, pango %.2f ms, ratio framework/pango %.2f\n",
            kind, lines, cnWidth, cnHeight, ms, pango, ms > 0 ? pango / ms : 0.0);
        std::printf("  %s a %.0f ms frame\n", ms <= cnFrameMs ? "within" : "over", cnFrameMs);
      }
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
