// Rich text against Pango mark-up on the same fonts: a document of 10,000 words in which
// every third word changes the style (bold, italic, a larger size, a colour; the others in
// the plain text), a line break every 80 words. Both sides read the mark-up, lay it out in
// lines of 600 pixels and measure it (ours: cComplexText Open, Format and Layout; Pango:
// pango_layout_set_markup, the width, pango_layout_get_extents), then draw the laid-out text
// into a 32-bit bitmap (ours: Render on a bitmap surface; Pango: pango_cairo_show_layout on
// a Cairo ARGB32 image surface of the same size). Both find their faces through the pinned
// test fonts (tests/fixtures/fonts/fonts.conf): DejaVu Sans and its bold and oblique files at
// 16 pixels, without hinting.
//
// The same layout of documents of 10 KB, 100 KB and 1 MB of mark-up shows the time per byte,
// which must stay flat (Pango's is printed beside it).
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench_pango.h"
#include "bench_support.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"

namespace {

constexpr int cnWords = 10000;
constexpr double cnWidth = 600;
constexpr double cnPixels = 16;
constexpr int cnLineBreakEvery = 80;

const char* const cnWordList[] = {"the",     "quick",   "brown",  "fox",    "jumps",  "over", "lazy", "dog",
                                  "capture", "window",  "picture", "layout", "of",     "and",  "text", "callout",
                                  "arrow",   "shadow",  "border", "printed", "page",   "info", "tool", "style"};

struct rStyle {
  const char* ours_open;
  const char* pango_open;
  const char* pango_close;
};
// 14 points at 96 dpi on both sides.
const rStyle cnStyles[] = {
    {"~<b>", "<b>", "</b>"},
    {"~<i>", "<i>", "</i>"},
    {"~<fs=14>", "<span size=\"14pt\">", "</span>"},
    {"~<ct=Red>", "<span foreground=\"#FF0000\">", "</span>"},
};

struct rDocument {
  std::string ours;
  std::string pango;
  int words = 0;
};

// The same words and styles on both sides, until ours holds at least bytes (or words reach
// max_words).
rDocument make_document(size_t bytes, int max_words) {
  rDocument d;
  uint32_t state = 54321;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return (state >> 8) & 0xFFFF;
  };
  for (int i = 0; d.ours.size() < bytes && i < max_words; ++i) {
    if (i > 0) {
      const bool line_break = i % cnLineBreakEvery == 0;
      d.ours += line_break ? "~)" : " ";
      d.pango += line_break ? "\n" : " ";
    }
    const char* word = cnWordList[next() % std::size(cnWordList)];
    if (i % 3 == 2) {
      const rStyle& style = cnStyles[next() % std::size(cnStyles)];
      d.ours += std::string(style.ours_open) + word + "~>";
      d.pango += std::string(style.pango_open) + word + style.pango_close;
    } else {
      d.ours += word;
      d.pango += word;
    }
    d.words = i + 1;
  }
  return d;
}

const rDocument& document_of(size_t bytes, int max_words) {
  static std::map<std::pair<size_t, int>, rDocument> made;
  auto found = made.find({bytes, max_words});
  if (found == made.end()) found = made.emplace(std::make_pair(bytes, max_words), make_document(bytes, max_words)).first;
  return found->second;
}

const rDocument& the_document() { return document_of(size_t(-1), cnWords); }

cFontWinTT& our_font() {
  static cFontWinTT* font = [] {
    auto* made = new cFontWinTT();
    made->Select("DejaVu Sans", 0, cnPixels);
    made->AddScriptFace("Latn", "DejaVu Sans");
    made->AddScriptFace("Xxxx", "DejaVu Sans");
    return made;
  }();
  return *font;
}

cRendererSurface& measuring_surface() {
  static cRendererSurface* surface = [] {
    auto* made = new cRendererSurface();
    made->SetFont(&our_font());
    return made;
  }();
  return *surface;
}

PangoContext* pango_context() { return bench_pango_context(cnPixels); }

// Ours laid out: false (with the benchmark skipped) when a step fails.
bool lay_out(benchmark::State& state, const std::string& markup, cComplexText& text) {
  if (!text.OpenText(markup) ||
      !text.Format(&measuring_surface(), &our_font(), ALIGN_LEFT, ALIGN_BOTTOM, 0, false) || !text.Layout(cnWidth)) {
    state.SkipWithError("layout failed");
    return false;
  }
  return true;
}

PangoLayout* pango_lay_out(const std::string& markup) {
  PangoLayout* layout = pango_layout_new(pango_context());
  pango_layout_set_width(layout, int(cnWidth * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_markup(layout, markup.data(), int(markup.size()));
  return layout;
}

void BM_layout_framework(benchmark::State& state, size_t bytes, int max_words) {
  const rDocument& d = document_of(bytes, max_words);
  double height = 0;
  for (auto _ : state) {
    cComplexText text;
    if (!lay_out(state, d.ours, text)) return;
    height = text.Height();
    benchmark::DoNotOptimize(height);
  }
  state.counters["height"] = height;
  state.counters["words"] = d.words;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.ours.size()));
}

void BM_layout_pango(benchmark::State& state, size_t bytes, int max_words) {
  const rDocument& d = document_of(bytes, max_words);
  int height = 0;
  for (auto _ : state) {
    PangoLayout* layout = pango_lay_out(d.pango);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    height = logical.height / PANGO_SCALE;
    benchmark::DoNotOptimize(height);
    g_object_unref(layout);
  }
  state.counters["height"] = height;
  state.counters["words"] = d.words;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.pango.size()));
}

// As high as the taller of the two layouts of the 10,000 words.
int32_t draw_height() {
  static const int32_t height = [] {
    cComplexText text;
    double ours = 0;
    if (text.OpenText(the_document().ours) &&
        text.Format(&measuring_surface(), &our_font(), ALIGN_LEFT, ALIGN_BOTTOM, 0, false) && text.Layout(cnWidth)) {
      ours = text.Height();
    }
    PangoLayout* layout = pango_lay_out(the_document().pango);
    int theirs = 0;
    pango_layout_get_pixel_size(layout, nullptr, &theirs);
    g_object_unref(layout);
    return int32_t(std::max(ours, double(theirs))) + 4;
  }();
  return height;
}

void BM_draw_framework(benchmark::State& state) {
  cComplexText text;
  if (!lay_out(state, the_document().ours, text)) return;
  cBitmap bitmap(int32_t(cnWidth), draw_height(), bmf_32BGRA);
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!bitmap.Allocate(0, 0) || !surface.Bind(&bitmap, true) || !rs.Attach(&surface)) {
    state.SkipWithError("no surface");
    return;
  }
  rs.SetFont(&our_font());
  // Glyph caches filled before timing, as on Pango's side.
  text.Render(&rs, DRAW_ALL, 0, 0, nullptr);
  for (auto _ : state) {
    if (!text.Render(&rs, DRAW_ALL, 0, 0, nullptr)) {
      state.SkipWithError("render failed");
      break;
    }
  }
  rs.Detach();
}

void BM_draw_pango(benchmark::State& state) {
  PangoLayout* layout = pango_lay_out(the_document().pango);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(cnWidth), draw_height());
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // The first drawing makes Cairo's scaled fonts and renders every glyph into its cache.
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_layout(cr, layout);
  for (auto _ : state) {
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(layout);
}

constexpr size_t cnSizes[] = {10 << 10, 100 << 10, 1 << 20};

std::string size_name(size_t bytes) { return bytes >= (1 << 20) ? "1MB" : std::to_string(bytes >> 10) + "KB"; }

}  // namespace

int main(int argc, char** argv) {
  // Both sides draw with the pinned test fonts, whatever else the machine has.
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  zef_bench::rMainRun run;
  run.prepare = [&] {
    benchmark::RegisterBenchmark("layout/framework", BM_layout_framework, size_t(-1), cnWords)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("layout/pango", BM_layout_pango, size_t(-1), cnWords)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("draw/framework", BM_draw_framework)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("draw/pango", BM_draw_pango)->Unit(benchmark::kMillisecond);
    for (size_t bytes : cnSizes) {
      // Enough runs that the first one (memory the process takes from the system for the
      // first time, faces found) does not count for the size.
      benchmark::RegisterBenchmark(("scale/framework/" + size_name(bytes)).c_str(), BM_layout_framework, bytes,
                                   1 << 30)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(1.0);
      benchmark::RegisterBenchmark(("scale/pango/" + size_name(bytes)).c_str(), BM_layout_pango, bytes, 1 << 30)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(1.0);
    }
    // Fonts, faces and caches are made before timing starts, on both sides.
    {
      cComplexText warm;
      cRendererSurface& surface = measuring_surface();
      if (warm.OpenText("warm ~<b>warm~> ~<i>warm~> ~<fs=14>warm~>"))
        warm.Format(&surface, &our_font(), ALIGN_LEFT, ALIGN_BOTTOM, 0, false);
      g_object_unref(pango_lay_out("warm <b>warm</b> <i>warm</i> <span size=\"14pt\">warm</span>"));
    }
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    const rDocument& d = the_document();
    std::printf("\n%d words, %zu bytes of our mark-up, %zu of Pango's, lines of %.0f px: heights framework %.0f, "
                "pango %.0f px\n",
                d.words, d.ours.size(), d.pango.size(), cnWidth, reporter.Counter("layout/framework", "height"),
                reporter.Counter("layout/pango", "height"));
    zef_bench::print_time_ratio(reporter, "layout", "layout/framework", "layout/pango", "pango", "ms");
    zef_bench::print_time_ratio(reporter, "draw", "draw/framework", "draw/pango", "pango", "ms");
    const double ours = reporter.MeanTime("layout/framework") + reporter.MeanTime("draw/framework");
    const double theirs = reporter.MeanTime("layout/pango") + reporter.MeanTime("draw/pango");
    if (ours > 0 && theirs > 0) {
      std::printf("layout and draw: framework %.2f ms, pango %.2f ms\n", ours, theirs);
      std::printf("ratio framework/pango %.2f\n", theirs / ours);
    }
    // Time per byte of mark-up at each size: flat when the work grows with the text alone.
    for (const char* side : {"framework", "pango"}) {
      std::string line;
      for (size_t bytes : cnSizes) {
        const std::string name = std::string("scale/") + side + "/" + size_name(bytes);
        const double rate = reporter.MeanRate(name);
        if (rate <= 0) continue;
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.1f ns", line.empty() ? "" : ", ", size_name(bytes).c_str(),
                      1e9 / rate);
        line += part;
      }
      if (!line.empty()) std::printf("time per byte, %s: %s\n", side, line.c_str());
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
