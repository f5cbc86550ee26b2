// The design canvas's pass over a 500-element tool (the tool-walk measures' shapes, texts
// and gradients on a 1000 x 1000 design) onto a 1000 x 700 canvas, fitted (630 x 630 in the
// middle, with the tool's dashed bounds), against librsvg (librsvg2 2.54 with Cairo's ARGB32
// image surface) drawing the SVG twin into the same rectangle of a surface of the same size.
// Both clear to transparent before each pass; both are given their document already read;
// the design pass is timed as the render thread runs it (the view, the slot's copy of the
// document, its lock).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/bench_tool_documents.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_design_view.h"
#include "designer/model/com_document_slot.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/zef_base_startup.h"

namespace {

constexpr int32_t cnWidth = 1000, cnHeight = 700;

// The fitted view of the 1000 x 1000 design in the canvas, and its rectangle.
rDesignView fitted_view(rRectD& rect) {
  const rDesignLayout layout = design_layout(1000, 1000, true, cnWidth, cnHeight);
  rDesignView view = layout.view;
  view.extent_width = cnWidth;
  view.extent_height = cnHeight;
  design_view_matrix(view, cnWidth, cnHeight, rect);
  return view;
}

struct rOurs {
  rOurs() : scene(&slot), bitmap(cnWidth, cnHeight, bmf_32BGRA) {
    auto tool = std::make_shared<rSkinToolShape>(TYPE_TOOL_SHAPE);
    const std::string& text = zef_bench::documents().tool;
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
    ok = flow.Open() && tool->LoadFromFlow(&flow) && bitmap.Allocate(0, 0) && surface.Bind(&bitmap, true) &&
         rs.Attach(&surface);
    slot.Replace(tool);
    view = fitted_view(rect);
  }
  ~rOurs() { rs.Detach(); }
  void Pass() { scene.Draw(rs, view); }

  cDocumentSlot slot;
  TDrawScene scene;
  cBitmap bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  rDesignView view;
  rRectD rect{};
  bool ok = false;
};

struct rTheirs {
  rTheirs() : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnWidth, cnHeight)) {
    const std::string& text = zef_bench::documents().svg;
    handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), nullptr);
    fitted_view(rect);
  }
  ~rTheirs() {
    if (handle) g_object_unref(handle);
    cairo_surface_destroy(surface);
  }
  bool Pass() {
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const RsvgRectangle viewport{rect.x1, rect.y1, rect.x2 - rect.x1, rect.y2 - rect.y1};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return drawn;
  }

  cairo_surface_t* surface;
  RsvgHandle* handle = nullptr;
  rRectD rect{};
};

void BM_design_pass(benchmark::State& state) {
  rOurs ours;
  if (!ours.ok) state.SkipWithError("the tool did not load");
  for (auto _ : state) ours.Pass();
}

void BM_librsvg_fitted(benchmark::State& state) {
  rTheirs theirs;
  if (!theirs.handle) state.SkipWithError("the SVG did not load");
  for (auto _ : state)
    if (!theirs.Pass()) state.SkipWithError("librsvg failed");
}

BENCHMARK(BM_design_pass)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_librsvg_fitted)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  framework_startup();
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, "a 500-element tool fitted in 1000 x 700", "BM_design_pass",
                                "BM_librsvg_fitted", "librsvg", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
