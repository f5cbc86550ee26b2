// Script text against Pango on the same fonts: a paragraph of 10,000 words of mixed Latin,
// Arabic and CJK, laid out into lines of one width (text set, shaped, broken into lines,
// line extents measured), and the laid-out paragraph drawn into a 32-bit bitmap (ours:
// DrawParagraph on a bitmap surface; Pango: pango_cairo_show_layout on a Cairo ARGB32
// image surface of the same size). Both find their faces through the pinned test fonts
// (tests/fixtures/fonts/fonts.conf): DejaVu Sans for Latin and Arabic, Droid Sans Fallback
// for Han, at 16 pixels, without hinting.
//
// Two more layouts with a font of one face, DejaVu Sans, for every script, as Pango is given
// one: the same mixed text, whose Han our layout then finds in an installed face through
// fontconfig as Pango does (layout-fallback), and a Latin text of as many words, which the
// face holds whole, so no fallback is looked for (layout-latin, against Pango on that text).
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_pango.h"
#include "bench_support.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/text/zef_encoding.h"

namespace {

constexpr int cnWords = 10000;
constexpr double cnWidth = 600;
constexpr double cnPixels = 16;

const char32_t* const cnLatin[] = {U"the", U"quick", U"brown", U"fox", U"jumps", U"over", U"lazy", U"dog",
                                   U"annotation", U"capture", U"window", U"picture", U"layout", U"of", U"and"};
const char32_t* const cnArabic[] = {U"\u0633\u0644\u0627\u0645",
                                    U"\u0643\u062A\u0627\u0628",
                                    U"\u0645\u0631\u062D\u0628\u0627",
                                    U"\u0644\u0627",
                                    U"\u0627\u0644\u0639\u0631\u0628\u064A\u0629",
                                    U"\u0646\u0635"};
const char32_t* const cnHan[] = {U"\u6F22\u5B57", U"\u6587\u5B57\u5217", U"\u65E5\u672C\u8A9E", U"\u4E2D\u6587",
                                 U"\u753B\u50CF", U"\u7DE8\u96C6\u3002"};

// The same text every run: 60 % Latin, 25 % Arabic, 15 % Han words (or only Latin ones),
// blank-separated, a comma or full stop now and then.
std::u32string make_text(bool latin_only = false) {
  std::u32string text;
  uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return (state >> 8) & 0xFFFF;
  };
  for (int i = 0; i < cnWords; ++i) {
    if (i > 0) text += U' ';
    const uint32_t pick = latin_only ? 0 : next() % 100;
    if (pick < 60) {
      text += cnLatin[next() % std::size(cnLatin)];
    } else if (pick < 85) {
      text += cnArabic[next() % std::size(cnArabic)];
    } else {
      text += cnHan[next() % std::size(cnHan)];
    }
    if (next() % 12 == 0) text += next() % 2 ? U',' : U'.';
  }
  return text;
}

std::string utf8_of(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct rText {
  std::vector<int32_t> points;  // zero-terminated
  std::string utf8;
};

rText text_of(const std::u32string& points) {
  rText made;
  made.points.assign(points.begin(), points.end());
  made.points.push_back(0);
  made.utf8 = utf8_of(points);
  return made;
}

const rText& the_text() {
  static const rText text = text_of(make_text());
  return text;
}

const rText& latin_text() {
  static const rText text = text_of(make_text(true));
  return text;
}

cFontWinTT& our_font() {
  static cFontWinTT* font = [] {
    auto* made = new cFontWinTT();
    made->Select("DejaVu Sans", 0, cnPixels);
    made->AddScriptFace("Latn", "DejaVu Sans");
    made->AddScriptFace("Arab", "DejaVu Sans");
    made->AddScriptFace("Hani", "Droid Sans Fallback");
    made->AddScriptFace("Xxxx", "DejaVu Sans");
    return made;
  }();
  return *font;
}

// DejaVu Sans for every script, nothing else.
cFontWinTT& one_face_font() {
  static cFontWinTT* font = [] {
    auto* made = new cFontWinTT();
    made->Select("DejaVu Sans", 0, cnPixels);
    made->AddScriptFace("Xxxx", "DejaVu Sans");
    return made;
  }();
  return *font;
}

PangoContext* pango_context() { return bench_pango_context(cnPixels); }

void layout_framework(benchmark::State& state, const rText& text, cFontWinTT& font) {
  int32_t lines = 0;
  for (auto _ : state) {
    cEncoding encoding;
    encoding.AttachBuffer(text.points.data(), 4, int32_t((text.points.size() - 1) * 4), 0);
    cScriptParagraph paragraph;
    if (!paragraph.SetText(&encoding) || !paragraph.Layout(&font, cnWidth)) {
      state.SkipWithError("layout failed");
      return;
    }
    lines = paragraph.LineCount();
    benchmark::DoNotOptimize(paragraph.Line(lines)->bottom);
  }
  state.counters["lines"] = lines;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.utf8.size()));
}

void BM_layout_framework(benchmark::State& state) { layout_framework(state, the_text(), our_font()); }
void BM_layout_fallback_framework(benchmark::State& state) { layout_framework(state, the_text(), one_face_font()); }
void BM_layout_latin_framework(benchmark::State& state) { layout_framework(state, latin_text(), one_face_font()); }

void layout_pango(benchmark::State& state, const rText& text) {
  PangoContext* context = pango_context();
  int lines = 0;
  for (auto _ : state) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_width(layout, int(cnWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, text.utf8.data(), int(text.utf8.size()));
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    lines = pango_layout_get_line_count(layout);
    benchmark::DoNotOptimize(ink.height);
    g_object_unref(layout);
  }
  state.counters["lines"] = lines;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.utf8.size()));
}

void BM_layout_pango(benchmark::State& state) { layout_pango(state, the_text()); }
void BM_layout_latin_pango(benchmark::State& state) { layout_pango(state, latin_text()); }

// The drawing surface: as wide as the lines, as high as the paragraph (both sides the same).
constexpr int32_t cnDrawHeight = 16000;

void BM_draw_framework(benchmark::State& state) {
  const rText& text = the_text();
  cFontWinTT& font = our_font();
  cEncoding encoding;
  encoding.AttachBuffer(text.points.data(), 4, int32_t((text.points.size() - 1) * 4), 0);
  cScriptParagraph paragraph;
  if (!paragraph.SetText(&encoding) || !paragraph.Layout(&font, cnWidth)) {
    state.SkipWithError("layout failed");
    return;
  }
  cBitmap bitmap(int32_t(cnWidth), cnDrawHeight, bmf_32BGRA);
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!bitmap.Allocate(0, 0) || !surface.Bind(&bitmap, true) || !rs.Attach(&surface)) {
    state.SkipWithError("no surface");
    return;
  }
  rs.SetFont(&font);
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  // Glyph caches filled before timing, as on Pango's side.
  rs.DrawParagraph(&paragraph, 0, nullptr, 0, false, ALIGN_LEFT, 0, 0, 0);
  for (auto _ : state) {
    rs.DrawParagraph(&paragraph, 0, nullptr, 0, false, ALIGN_LEFT, 0, 0, 0);
  }
  rs.Detach();
  state.counters["lines"] = paragraph.LineCount();
}

void BM_draw_pango(benchmark::State& state) {
  const rText& text = the_text();
  PangoContext* context = pango_context();
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_width(layout, int(cnWidth * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout, text.utf8.data(), int(text.utf8.size()));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(cnWidth), cnDrawHeight);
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
  state.counters["lines"] = pango_layout_get_line_count(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(layout);
}

}  // namespace

int main(int argc, char** argv) {
  // Both sides draw with the pinned test fonts, whatever else the machine has.
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  zef_bench::rMainRun run;
  run.prepare = [&] {
    benchmark::RegisterBenchmark("layout/framework", BM_layout_framework)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("layout/pango", BM_layout_pango)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("layout-fallback/framework", BM_layout_fallback_framework)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("layout-latin/framework", BM_layout_latin_framework)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("layout-latin/pango", BM_layout_latin_pango)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("draw/framework", BM_draw_framework)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("draw/pango", BM_draw_pango)->Unit(benchmark::kMillisecond);
    // Fonts, faces and caches are made before timing starts, on both sides.
    the_text();
    latin_text();
    for (cFontWinTT* font : {&our_font(), &one_face_font()}) {
      cScriptParagraph warm;
      warm.SetTextString("warm");
      warm.Layout(font, cnWidth);
    }
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n%d words, %zu bytes of UTF-8, lines of %.0f px: framework %.0f lines, pango %.0f lines\n", cnWords,
                the_text().utf8.size(), cnWidth, reporter.Counter("layout/framework", "lines"),
                reporter.Counter("layout/pango", "lines"));
    zef_bench::print_time_ratio(reporter, "layout", "layout/framework", "layout/pango", "pango", "ms");
    zef_bench::print_time_ratio(reporter, "layout, one face and fallback", "layout-fallback/framework", "layout/pango",
                                "pango", "ms");
    zef_bench::print_time_ratio(reporter, "layout, Latin in one face, no fallback", "layout-latin/framework",
                                "layout-latin/pango", "pango", "ms");
    zef_bench::print_time_ratio(reporter, "draw", "draw/framework", "draw/pango", "pango", "ms");
    const double ours = reporter.MeanTime("layout/framework") + reporter.MeanTime("draw/framework");
    const double theirs = reporter.MeanTime("layout/pango") + reporter.MeanTime("draw/pango");
    if (ours > 0 && theirs > 0) {
      std::printf("layout and draw: framework %.2f ms, pango %.2f ms\n", ours, theirs);
      std::printf("ratio framework/pango %.2f\n", theirs / ours);
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
