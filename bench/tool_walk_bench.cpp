// A tool of 500 elements (paths of lines and cubic curves, circles, ellipses and rectangles
// with rounded corners, each with its own fill and pen colour and width, a fifth of them
// filled with a linear gradient of their own, a tenth of them short texts, and a third of
// them inside groups) drawn at 1000 x 1000 by the tool's Draw, against librsvg drawing the
// equivalent SVG document onto a Cairo image surface of the same size. Both clear their
// pixels before each pass. librsvg is given the SVG already parsed, as the tool is given
// its root already read: both measure drawing only. librsvg (librsvg2 2.54, with Cairo's
// image surface in ARGB32) builds its paths and lays out its texts on every pass; the tool
// keeps them in its entries once drawn. So two lines: a repeated walk (the tool's
// steady state), and a first walk of a tool just read (its paths, text layouts and the
// font's glyphs made anew; the reading itself is not timed).
//
// Before timing, both pictures are drawn once and compared: outside the texts' boxes most
// pixels must agree within a few levels. Texts are rasterised by two different font
// engines (hinting and anti-aliasing differ), so inside their boxes a looser bound holds.
// After the run the number of allocations of one repeated walk is printed: once its entries
// are drawn, a walk allocates nothing, texts and gradients included.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_tool_documents.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"

namespace {

std::atomic<int64_t> gAllocations{0};

}  // namespace

void* operator new(size_t size) {
  ++gAllocations;
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace {

using zef_bench::cnElements;
using zef_bench::documents;
using zef_bench::rBox;

constexpr int32_t cnSide = 1000;

struct rOurs {
  rOurs() : tool(TYPE_TOOL_SHAPE), bitmap(cnSide, cnSide, bmf_32BGRA) {
    const std::string& text = documents().tool;
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
    ok = flow.Open() && tool.LoadFromFlow(&flow) && bitmap.Allocate(0, 0) && surface.Bind(&bitmap, true) &&
         rs.Attach(&surface);
  }
  void Pass() {
    rs.Clear(0xFFFFFFFFu);
    tool.PrepareToolDrawing(&rs, &font, nullptr, nullptr, 100, 200, false, 0);
    tool.Draw(false, false);
  }

  rSkinToolShape tool;
  cFontWinTT font;
  cBitmap bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  bool ok = false;
};

struct rTheirs {
  rTheirs() : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnSide, cnSide)) {
    const std::string& text = documents().svg;
    handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), nullptr);
  }
  ~rTheirs() {
    if (handle) g_object_unref(handle);
    cairo_surface_destroy(surface);
  }
  bool Pass() {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const RsvgRectangle viewport{0, 0, double(cnSide), double(cnSide)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return drawn;
  }

  cairo_surface_t* surface;
  RsvgHandle* handle = nullptr;
};

void BM_framework_tool(benchmark::State& state) {
  rOurs ours;
  if (!ours.ok) state.SkipWithError("the tool did not load");
  for (auto _ : state) ours.Pass();
}

void BM_framework_tool_first(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto ours = std::make_unique<rOurs>();
    if (!ours->ok) {
      state.SkipWithError("the tool did not load");
      break;
    }
    state.ResumeTiming();
    ours->Pass();
    state.PauseTiming();
    ours.reset();
    state.ResumeTiming();
  }
}

void BM_librsvg_tool(benchmark::State& state) {
  rTheirs theirs;
  if (!theirs.handle) state.SkipWithError("the SVG did not load");
  for (auto _ : state)
    if (!theirs.Pass()) state.SkipWithError("librsvg failed");
}

BENCHMARK(BM_framework_tool)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_framework_tool_first)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_librsvg_tool)->Unit(benchmark::kMillisecond)->Repetitions(3);

// Outside the texts' boxes most pixels of the two pictures agree within a few levels (edges
// differ in coverage). Inside them the two font engines differ in hinting and anti-aliasing,
// so inside them a looser bound holds: under 5 % of their pixels may differ (about 2 % do;
// a text left out by either side makes it several times that).
bool same_pictures() {
  rOurs ours;
  rTheirs theirs;
  if (!ours.ok || !theirs.handle) return false;
  ours.Pass();
  if (!theirs.Pass()) return false;
  const uint8_t* cairo = cairo_image_surface_get_data(theirs.surface);
  const int stride = cairo_image_surface_get_stride(theirs.surface);
  const std::vector<rBox>& texts = documents().texts;
  std::vector<uint8_t> in_text(size_t(cnSide) * cnSide, 0);
  for (const rBox& box : texts)
    for (int32_t y = std::max(box.y1, 0); y < std::min(box.y2, cnSide); ++y)
      for (int32_t x = std::max(box.x1, 0); x < std::min(box.x2, cnSide); ++x) in_text[size_t(y) * cnSide + x] = 1;
  int64_t shapes = 0, shapes_off = 0, text = 0, text_off = 0;
  for (int32_t y = 0; y < cnSide; ++y) {
    const uint8_t* a = ours.bitmap.ScanLine(y);
    const uint8_t* b = cairo + int64_t(y) * stride;
    for (int32_t x = 0; x < cnSide; ++x) {
      bool off = false;
      for (int c = 0; c < 3; ++c) off = off || std::abs(int(a[4 * x + c]) - int(b[4 * x + c])) > 8;
      if (in_text[size_t(y) * cnSide + x]) {
        ++text;
        text_off += off;
      } else {
        ++shapes;
        shapes_off += off;
      }
    }
  }
  const double part = double(shapes_off) / double(shapes > 0 ? shapes : 1);
  const double text_part = double(text_off) / double(text > 0 ? text : 1);
  std::printf("outside the %zu text boxes, pixels differing by more than 8 levels: %.2f %%\n", texts.size(), part * 100);
  std::printf("inside them (two font engines): %.2f %%\n", text_part * 100);
  return part < 0.03 && text_part < 0.05;
}

// Allocations of one more walk of a tool already drawn once.
int64_t allocations_per_walk() {
  rOurs ours;
  if (!ours.ok) return -1;
  ours.Pass();
  const int64_t before = gAllocations.load();
  ours.Pass();
  return gAllocations.load() - before;
}

}  // namespace

int main(int argc, char** argv) {
  framework_startup();
  zef_bench::rMainRun run;
  run.prepare = [&] {
    if (!same_pictures()) {
      std::fprintf(stderr, "the tool and librsvg draw different pictures\n");
      return false;
    }
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("allocations of a repeated walk of %d elements: %lld\n", cnElements,
                (long long)allocations_per_walk());
    zef_bench::print_time_ratio(reporter, "a 500-element tool at 1000 x 1000, first walk", "BM_framework_tool_first",
                                "BM_librsvg_tool", "librsvg", "ms");
    zef_bench::print_time_ratio(reporter, "a 500-element tool at 1000 x 1000, repeated walk", "BM_framework_tool",
                                "BM_librsvg_tool", "librsvg", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
