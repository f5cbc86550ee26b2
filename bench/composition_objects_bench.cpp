// The composition's object drawing at 1920 x 1080, as the canvas builds its picture every
// frame (capture_draw_entry, canvas build: hit areas recorded), against the same picture
// drawn with Cairo on an image surface of the same 32-bit pixels, text by Pango on that
// surface (pango_cairo_show_layout of layouts made once, as the entries keep theirs).
// 50 objects, 10 of each kind: pictures of 300 x 180 drawn 1:1 (the canvas draws the copies
// prepared at the size shown, pre-multiplied; Cairo's image surfaces are too),
// shapes (rectangles, ellipses and stars, translucent fill and a 2-pixel border), lines of
// 3 pixels with an arrow head at each end, arrow callouts (a rounded body with a border, a
// line with a head, one line of text) and text boxes (a bordered box, one line of text).
// Text in DejaVu Sans at 16 pixels on both sides. No shadows here: Cairo has no blur; the
// last benchmark draws the same objects with a blurred drop shadow on every body, without
// a peer. Reports each kind and the whole as a share of a 16 ms frame, and the ratio to
// Cairo (above 1: the framework is faster).
//
// The sampling surface of 10 captures: TCaptureScene::RenderSamplingSurface on a 1920 x
// 1080 scene (a colour background, each capture's prepared 600 x 340 picture drawn 1:1)
// against Cairo filling the background and painting the same pre-multiplied pictures.
//
// The surface clear alone, which every frame above begins with: the canvas's Clear to white
// of the 1920 x 1080 surface against Cairo's paint of white on its surface (the same start of
// its frame), and against a memset of the same 8,294,400 bytes to 0xFF, the speed of the
// memory (the clear is not faster than that). A memset of that size is one string store, which
// wins on its own, run again and again, but not in a frame, after drawing: the last line
// draws the callouts with memset for the clear.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_composition.h"
#include "bench/bench_pango.h"
#include "bench/bench_support.h"
#include "capture/records/com_annot_attr.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/scenes/com_object_drawing.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"

namespace {

using namespace zef_bench_composition;

// ---- the framework's side ----

struct rObjects {
  std::vector<std::unique_ptr<rCapEntry>> entries[KIND_COUNT];

  rObjects(cRendererSurface& rs, cFont& font, bool shadows) {
    for (int kind = KIND_IMAGE; kind < KIND_COUNT; ++kind) {
      for (int i = 0; i < cnPerKind; ++i) {
        auto e = std::make_unique<rCapEntry>();
        fill_entry(*e, kind, i, rs, font, shadows);
        entries[kind].push_back(std::move(e));
      }
    }
  }
};

struct rFrameworkCanvas {
  cBitmap bitmap{cnWidth, cnHeight, bmf_32BGRA};
  cSurfaceBitmap surface;
  cRendererSurface rs;
  cFontWinTT font;

  rFrameworkCanvas() {
    bitmap.Allocate(0, 0);
    surface.Bind(&bitmap, true);
    rs.Attach(&surface);
  }
  ~rFrameworkCanvas() { rs.Detach(); }
};

// eClear::memset clears the white surface by memset of its bytes instead, the string store
// the memset line below wins with on its own.
enum class eClear { surface, memset };

void run_framework(benchmark::State& state, bool shadows, eClear clear = eClear::surface) {
  const auto kind = int(state.range(0));
  rFrameworkCanvas c;
  rObjects objects(c.rs, c.font, shadows);
  const rObjectDrawing d{.rs = &c.rs, .canvas = true, .zoom = 100, .font = &c.font};
  for (auto _ : state) {
    if (clear == eClear::memset) {
      std::memset(c.bitmap.Data(), 0xFF, size_t(c.bitmap.DataSize()));
    } else {
      c.rs.Clear(0xFFFFFFFFu);
    }
    for (int k = KIND_IMAGE; k < KIND_COUNT; ++k) {
      if (kind != KIND_ALL && k != kind) continue;
      for (auto& e : objects.entries[k]) capture_draw_entry(d, *e);
    }
    benchmark::DoNotOptimize(c.bitmap.ScanLine(0));
  }
}

void BM_framework_objects(benchmark::State& state) { run_framework(state, false); }
void BM_framework_objects_shadowed(benchmark::State& state) { run_framework(state, true); }
void BM_memset_objects(benchmark::State& state) { run_framework(state, false, eClear::memset); }

void BM_cairo_objects(benchmark::State& state) {
  const auto kind = int(state.range(0));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnWidth, cnHeight);
  rCairoObjects objects(bench_pango_context(cnTextSize));
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int k = KIND_IMAGE; k < KIND_COUNT; ++k) {
      if (kind == KIND_ALL || k == kind) cairo_draw_kind(cr, objects, k);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}

// ---- the surface clear ----

void BM_framework_clear(benchmark::State& state) {
  rFrameworkCanvas c;
  for (auto _ : state) {
    c.rs.Clear(0xFFFFFFFFu);
    benchmark::DoNotOptimize(c.bitmap.ScanLine(0));
  }
}

void BM_cairo_clear(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnWidth, cnHeight);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}

void BM_memset_clear(benchmark::State& state) {
  std::vector<uint8_t> bytes(size_t(cnWidth) * cnHeight * 4);
  for (auto _ : state) {
    std::memset(bytes.data(), 0xFF, bytes.size());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
}

// ---- the sampling surface of 10 captures ----

void sampling_place(int i, double& x, double& y) {
  x = 10 + (i % 3) * 630;
  y = 10 + (i / 3) * 265;
}

void BM_framework_sampling(benchmark::State& state) {
  gCaptureCommons = rCaptureCommons::Create().release();
  rComposition& c = *gCaptureCommons->composition;
  c.df_backgr = true;
  c.bc_useclr = true;
  c.bc_ibonly = false;
  c.df_bckclr = 0xFF3A6EA5u;
  composer_model_start();
  gCapture->scene_dx = cnWidth;
  gCapture->scene_dy = cnHeight;
  for (int i = 0; i < 10; ++i) {
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = CAP_IMAGE;
    sampling_place(i, e->offs_x, e->offs_y);
    e->dims_dx = cnSampleWidth, e->dims_dy = cnSampleHeight;
    e->img_display = picture(cnSampleWidth, cnSampleHeight, i, true);
  }
  {
    TCaptureScene scene(nullptr, nullptr);
    for (auto _ : state) {
      if (!scene.RenderSamplingSurface(true)) state.SkipWithError("no sampling surface");
      benchmark::DoNotOptimize(scene.SamplingSurface());
    }
  }
  composer_model_end();
  delete gCaptureCommons;
  gCaptureCommons = nullptr;
}

void BM_cairo_sampling(benchmark::State& state) {
  std::vector<cairo_surface_t*> pictures;
  for (int i = 0; i < 10; ++i) {
    pictures.push_back(cairo_picture(cnSampleWidth, cnSampleHeight, i));
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnWidth, cnHeight);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_argb(cr, 0xFF3A6EA5u);
    cairo_rectangle(cr, 0, 0, cnWidth, cnHeight);
    cairo_fill(cr);
    for (int i = 0; i < 10; ++i) {
      double x, y;
      sampling_place(i, x, y);
      cairo_set_source_surface(cr, pictures[size_t(i)], x, y);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
  for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
}

BENCHMARK(BM_framework_objects)->DenseRange(KIND_ALL, KIND_COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_objects)->DenseRange(KIND_ALL, KIND_COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_objects_shadowed)->Arg(KIND_ALL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memset_objects)->Arg(KIND_CALLOUT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_sampling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_sampling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_clear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_clear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memset_clear)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The pinned test fonts, so that both sides draw DejaVu Sans from the same files.
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    for (int k = KIND_ALL; k < KIND_COUNT; ++k) {
      const std::string arg = "/" + std::to_string(k);
      const double ms = reporter.MeanTime("BM_framework_objects" + arg);
      char note[64];
      std::snprintf(note, sizeof note, ", %.0f%% of a %.0f ms frame", 100 * ms / cnFrameMs, cnFrameMs);
      zef_bench::print_time_ratio(reporter, cnKindNames[k], "BM_framework_objects" + arg, "BM_cairo_objects" + arg,
                                  "cairo", "ms", note);
    }
    const double shadowed = reporter.MeanTime("BM_framework_objects_shadowed/0");
    if (shadowed > 0)
      std::printf("all 50 with shadows: framework %.2f ms, %.0f%% of a %.0f ms frame\n", shadowed,
                  100 * shadowed / cnFrameMs, cnFrameMs);
    zef_bench::print_time_ratio(reporter, "sampling surface of 10 captures", "BM_framework_sampling",
                                "BM_cairo_sampling", "cairo", "ms");
    zef_bench::print_time_ratio(reporter, "surface clear 1920 x 1080", "BM_framework_clear", "BM_cairo_clear", "cairo",
                                "ms");
    zef_bench::print_time_ratio(reporter, "surface clear 1920 x 1080", "BM_framework_clear", "BM_memset_clear",
                                "memset", "ms");
    zef_bench::print_time_ratio(reporter, "callouts, the clear against memset in the frame",
                                "BM_framework_objects/" + std::to_string(KIND_CALLOUT),
                                "BM_memset_objects/" + std::to_string(KIND_CALLOUT), "memset", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
