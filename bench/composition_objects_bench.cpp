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

constexpr int32_t cnWidth = 1920;
constexpr int32_t cnHeight = 1080;
constexpr double cnFrameMs = 16;
constexpr int cnPerKind = 10;
constexpr int32_t cnPictureWidth = 300, cnPictureHeight = 180;
constexpr int32_t cnSampleWidth = 600, cnSampleHeight = 340;
const char* const cnFace = "DejaVu Sans";
constexpr int32_t cnTextSize = 16;

// Kinds of the per-kind runs: 0 all of them.
enum eBenchKind { KIND_ALL = 0, KIND_IMAGE, KIND_SHAPE, KIND_LINE, KIND_CALLOUT, KIND_TEXT, KIND_COUNT };
const char* const cnKindNames[KIND_COUNT] = {"all 50", "images", "shapes", "lines", "callouts", "text boxes"};

using tBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// The shapes in turn.
const uint8_t cnShapeKinds[3] = {SHAPE_KIND_RECTANGLE, SHAPE_KIND_ELLIPSE, SHAPE_KIND_STAR};

// A screen-like picture: bands of colour, opaque.
tBitmap picture(int32_t width, int32_t height, int seed, bool premultiplied_margin) {
  const int32_t m = premultiplied_margin ? 2 : 0;
  tBitmap bitmap(new cBitmap(width + 2 * m, height + 2 * m, bmf_32BGRA));
  bitmap->Allocate(0, 0);
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap->ScanLine(y));
    for (int32_t x = 0; x < bitmap->Width(); ++x)
      row[x] = 0xFF000000u | uint32_t((x * 3 + seed * 40) & 255) << 16 | uint32_t((y / 8 * 20) & 255) << 8 |
               uint32_t(seed * 25 & 255);
  }
  return bitmap;
}

// Where object i of a kind goes: a grid of 10 columns, one row band per kind.
void place(int kind, int i, double& x, double& y) {
  x = 20 + (i % 5) * 380 + (i / 5) * 40;
  y = 20 + (kind - 1) * 210 + (i / 5) * 20;
}

std::unique_ptr<cComplexText> layout_text(cRendererSurface& rs, cFont& font, const std::string& text) {
  font.Select(cnFace, 0, cnTextSize);
  font.AddScriptFace("Xxxx", cnFace);
  rs.SetFont(&font);
  auto rich = std::make_unique<cComplexText>();
  if (!rich->OpenText(text) || !rich->Format(&rs, &font, ALIGN_LEFT, ALIGN_BOTTOM, 0, false) || !rich->Layout(0))
    std::abort();
  return rich;
}

// ---- the framework's side ----

struct rObjects {
  std::vector<std::unique_ptr<rCapEntry>> entries[KIND_COUNT];

  rObjects(cRendererSurface& rs, cFont& font, bool shadows) {
    for (int kind = KIND_IMAGE; kind < KIND_COUNT; ++kind) {
      for (int i = 0; i < cnPerKind; ++i) {
        auto e = std::make_unique<rCapEntry>();
        double x, y;
        place(kind, i, x, y);
        e->offs_x = x, e->offs_y = y;
        std::unique_ptr<rShadowAttr> shadow;
        if (shadows) {
          shadow = rShadowAttr::Create();
          shadow->shd_using = true;
        }
        switch (kind) {
          case KIND_IMAGE:
            e->kind = CAP_IMAGE;
            e->dims_dx = 300, e->dims_dy = 180;
            e->img_display = picture(cnPictureWidth, cnPictureHeight, i, true);
            e->shadow = std::move(shadow);
            break;
          case KIND_SHAPE:
            e->kind = CAP_SHAPE;
            e->dims_dx = 300, e->dims_dy = 160;
            e->tool_shape = rTShapeAttr::Create();
            e->tool_shape->shp_kind = cnShapeKinds[i % 3];
            e->tool_shape->shp_usebo = true;
            e->tool_shape->shadow = std::move(shadow);
            break;
          case KIND_LINE:
            e->kind = CAP_LINE;
            e->lnfr_x = x, e->lnfr_y = y + 20;
            e->lnto_x = x + 320, e->lnto_y = y + 160;
            e->tool_line = rTLineAttr::Create();
            e->tool_line->pen_width = 3;
            e->tool_line->pen_toarr = true;
            e->tool_line->shadow = std::move(shadow);
            break;
          case KIND_CALLOUT: {
            e->kind = CAP_ANNOT;
            e->dims_dx = 200, e->dims_dy = 50;
            e->lnto_x = x + 100, e->lnto_y = y + 50;
            e->lnfr_x = x + 300, e->lnfr_y = y + 170;
            e->tool_annot = rTAnnotAttr::Create();
            rTAnnotAttr& a = *e->tool_annot;
            a.txt_fface = cnFace;
            a.txt_fsize = cnTextSize;
            a.shape_shadow = std::move(shadow);
            e->text_layout = layout_text(rs, font, "Callout " + std::to_string(i + 1));
            break;
          }
          case KIND_TEXT: {
            e->kind = CAP_TEXT;
            e->dims_dx = 220, e->dims_dy = 50;
            e->tool_text = rTTextAttr::Create();
            rTTextAttr& a = *e->tool_text;
            a.txt_fface = cnFace;
            a.txt_fsize = cnTextSize;
            a.shape_shadow = std::move(shadow);
            e->text_layout = layout_text(rs, font, "Text box number " + std::to_string(i + 1));
            break;
          }
        }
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

void run_framework(benchmark::State& state, bool shadows) {
  const auto kind = int(state.range(0));
  rFrameworkCanvas c;
  rObjects objects(c.rs, c.font, shadows);
  const rObjectDrawing d{.rs = &c.rs, .canvas = true, .zoom = 100, .font = &c.font};
  for (auto _ : state) {
    c.rs.Clear(0xFFFFFFFFu);
    for (int k = KIND_IMAGE; k < KIND_COUNT; ++k) {
      if (kind != KIND_ALL && k != kind) continue;
      for (auto& e : objects.entries[k]) capture_draw_entry(d, *e);
    }
    benchmark::DoNotOptimize(c.bitmap.ScanLine(0));
  }
}

void BM_framework_objects(benchmark::State& state) { run_framework(state, false); }
void BM_framework_objects_shadowed(benchmark::State& state) { run_framework(state, true); }

// ---- Cairo's side: the same geometry, colours and text ----

void cairo_argb(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                        (argb >> 24) / 255.0);
}

void cairo_fill_stroke(cairo_t* cr, uint32_t fill, uint32_t pen, double width) {
  cairo_argb(cr, fill);
  cairo_fill_preserve(cr);
  cairo_argb(cr, pen);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void cairo_rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The same picture on an image surface (opaque, so pre-multiplied alike).
cairo_surface_t* cairo_picture(int32_t width, int32_t height, int seed) {
  tBitmap p = picture(width, height, seed, false);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(s);
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s), p->ScanLine(y),
                size_t(width) * 4);
  cairo_surface_mark_dirty(s);
  return s;
}

// A line from (fx, fy) to (tx, ty) with heads of size factor s at the chosen ends, as the
// arrow-head rule makes them: the line shortened by 6 s, a notched head 8 s long.
void cairo_arrow_line(cairo_t* cr, double fx, double fy, double tx, double ty, double s, bool at_from, bool at_to,
                      double width, uint32_t color) {
  const double len = std::hypot(tx - fx, ty - fy), ux = (tx - fx) / len, uy = (ty - fy) / len;
  const auto head = [&](double ex, double ey, double bx, double by) {
    // (bx, by) points back along the line.
    const double ax = -by, ay = bx;
    const double pts[4][2] = {{0, -6}, {-3, 2}, {0, 0}, {3, 2}};
    const double ox = ex + 6 * s * bx, oy = ey + 6 * s * by;
    for (int i = 0; i < 4; ++i) {
      const double px = ox + pts[i][0] * s * ax + pts[i][1] * s * bx, py = oy + pts[i][0] * s * ay + pts[i][1] * s * by;
      if (i == 0)
        cairo_move_to(cr, px, py);
      else
        cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
  };
  const double sfx = at_from ? fx + 6 * s * ux : fx, sfy = at_from ? fy + 6 * s * uy : fy;
  const double stx = at_to ? tx - 6 * s * ux : tx, sty = at_to ? ty - 6 * s * uy : ty;
  cairo_argb(cr, color);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, stx, sty);
  cairo_line_to(cr, sfx, sfy);
  cairo_stroke(cr);
  if (at_from) head(fx, fy, ux, uy);
  if (at_to) head(tx, ty, -ux, -uy);
  cairo_fill(cr);
}

struct rCairoObjects {
  std::vector<cairo_surface_t*> pictures;
  std::vector<PangoLayout*> callout_texts, box_texts;

  explicit rCairoObjects(PangoContext* context) {
    for (int i = 0; i < cnPerKind; ++i) {
      pictures.push_back(cairo_picture(cnPictureWidth, cnPictureHeight, i));
      for (auto* list : {&callout_texts, &box_texts}) {
        PangoLayout* layout = pango_layout_new(context);
        const std::string text = (list == &callout_texts ? "Callout " : "Text box number ") + std::to_string(i + 1);
        pango_layout_set_text(layout, text.c_str(), -1);
        pango_layout_get_pixel_extents(layout, nullptr, nullptr);
        list->push_back(layout);
      }
    }
  }
  ~rCairoObjects() {
    for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
    for (PangoLayout* l : callout_texts) g_object_unref(l);
    for (PangoLayout* l : box_texts) g_object_unref(l);
  }
};

void cairo_draw_kind(cairo_t* cr, const rCairoObjects& o, int kind) {
  for (int i = 0; i < cnPerKind; ++i) {
    double x, y;
    place(kind, i, x, y);
    switch (kind) {
      case KIND_IMAGE:
        cairo_set_source_surface(cr, o.pictures[size_t(i)], x, y);
        cairo_paint(cr);
        break;
      case KIND_SHAPE: {
        const rTShapeAttr defaults;
        const int shape = i % 3;
        if (shape == 0) {
          cairo_rectangle(cr, x, y, 300, 160);
        } else if (shape == 1) {
          cairo_save(cr);
          cairo_translate(cr, x + 150, y + 80);
          cairo_scale(cr, 150, 80);
          cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
          cairo_restore(cr);
        } else {
          for (int v = 0; v < 10; ++v) {
            const double r = v % 2 ? 150 : 60, a = (18 + v * 36) * M_PI / 180;
            if (v == 0)
              cairo_move_to(cr, x + 150 + r * std::cos(a), y + 80 + r * std::sin(a));
            else
              cairo_line_to(cr, x + 150 + r * std::cos(a), y + 80 + r * std::sin(a));
          }
          cairo_close_path(cr);
        }
        cairo_fill_stroke(cr, defaults.shp_bgclr, defaults.shp_boclr, defaults.shp_borsz);
        break;
      }
      case KIND_LINE:
        cairo_arrow_line(cr, x, y + 20, x + 320, y + 160, 3, true, true, 3, 0xFFFF0000u);
        break;
      case KIND_CALLOUT:
        cairo_arrow_line(cr, x + 300, y + 170, x + 100, y + 50, 3, true, false, 2, 0xFFFF0000u);
        cairo_rounded(cr, x, y, 200, 50, 10);
        cairo_fill_stroke(cr, 0xFFFFFFFFu, 0xFFFF0000u, 2);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x + 10, y + 10);
        pango_cairo_show_layout(cr, o.callout_texts[i]);
        break;
      case KIND_TEXT:
        cairo_rectangle(cr, x, y, 220, 50);
        cairo_fill_stroke(cr, 0xFFFFFFFFu, 0xFFFF0000u, 2);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x + 10, y + 10);
        pango_cairo_show_layout(cr, o.box_texts[i]);
        break;
    }
  }
}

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
BENCHMARK(BM_framework_sampling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_sampling)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The pinned test fonts, so that both sides draw DejaVu Sans from the same files.
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zef_bench::MeanReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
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
  return 0;
}
