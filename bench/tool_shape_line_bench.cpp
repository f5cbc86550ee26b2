// The line and shape previews as their settings dialogs redraw them after every change: the
// line dialog's 222 x 217 view (a width-2 line with both arrow heads) and the shape dialog's
// 280 x 280 view (a bordered five-point star, a bordered hexagon), each on the checker
// pattern with the one-pixel frame, against a 16 ms frame; and once more with a blurred
// shadow, which only the previews draw. Beside each the peer a Qt program would reach for:
// QPainter on a QImage of the same size, anti-aliased, filling the same 16-pixel checker,
// drawing the same outline with the same pen and brush, and the frame.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

#include "bench/bench_support.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"
#include "tools/common/com_figure_preview.h"

namespace {

constexpr int32_t cnLineViewW = 222, cnLineViewH = 217, cnShapeView = 280;
constexpr double cnFrameMs = 16;

// Member order matters: the surface is bound to the bitmap's address and the renderer to the
// surface's. Destruction runs in reverse, so the renderer goes first and the pixels last.
struct rView {
  rView(int32_t w, int32_t h) : bitmap(w, h, bmf_32BGRA), width(w), height(h) {
    // The chain stops at the first failure and ends the process, so no benchmark runs on a
    // half-built view.
    if (!bitmap.Allocate(w, h) || !target.Bind(&bitmap, true) || !rs.Attach(&target)) std::abort();
  }
  cBitmap bitmap;
  cSurfaceBitmap target;
  cRendererSurface rs;
  cFontWinTT font;
  int32_t width, height;
};

// Colour and width stay as Create() sets them, while BM_qt_line writes red and width 2 out by
// hand. A change to those defaults has to be repeated there to keep the pair comparable.
std::unique_ptr<rTLineAttr> bench_line(bool shadow) {
  auto l = rTLineAttr::Create();
  l->pen_frarr = l->pen_toarr = true;
  if (shadow) {
    l->shadow = rShadowAttr::Create();
    l->shadow->shd_using = true;
  }
  return l;
}

std::unique_ptr<rTShapeAttr> bench_shape(uint8_t kind, bool shadow) {
  auto s = rTShapeAttr::Create();
  s->shp_kind = kind;
  s->shp_usebo = true;
  // Must agree with the pen width in BM_qt_shape.
  s->shp_borsz = 2;
  // Alpha first: C0 is 192, then FF, C0, 00, which is the QColor(255, 192, 0, 192) brush of the
  // peer.
  s->shp_bgclr = 0xC0FFC000;
  if (shadow) {
    s->shadow = rShadowAttr::Create();
    s->shadow->shd_using = true;
  }
  return s;
}

void BM_line_preview(benchmark::State& state, bool shadow) {
  rView v(cnLineViewW, cnLineViewH);
  auto l = bench_line(shadow);
  // View and attributes are built before the loop, so only the drawing is timed.
  for (auto _ : state) draw_line_preview(v.rs, v.font, v.width, v.height, *l, CANVAS_PATTERN_CHECKER);
}

void BM_shape_preview(benchmark::State& state, uint8_t kind, bool shadow) {
  rView v(cnShapeView, cnShapeView);
  auto s = bench_shape(kind, shadow);
  for (auto _ : state) draw_shape_preview(v.rs, v.font, v.width, v.height, *s, CANVAS_PATTERN_CHECKER);
}

// ---- the QPainter peer ----

QBrush checker_brush() {
  QImage tile(16, 16, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::white);
  QPainter p(&tile);
  // Slightly translucent over the white tile: red and green come out near 230 * 230 / 255 + 25 =
  // 232, blue stays 255.
  const QColor square(230, 230, 255, 230);
  // Two 8-pixel squares on the diagonal are enough, since the brush repeats the tile in both
  // directions.
  p.fillRect(0, 0, 8, 8, square);
  p.fillRect(8, 8, 8, 8, square);
  return QBrush(tile);
}

// Goes last in each picture, because it leaves the painter without anti-aliasing and brush.
// Clearing the brush keeps the rectangle from being filled with the figure's colour over the
// finished drawing.
void frame(QPainter& p, int32_t w, int32_t h) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel beyond the given size, so w - 1 puts the right edge of a
  // 222-wide view on column 221.
  p.drawRect(0, 0, w - 1, h - 1);
}

// The arrow head of the previews at the end (ex, ey) of a line from (fx, fy), size 300 %.
QPolygonF head(double ex, double ey, double fx, double fy) {
  // (ux, uy) is the unit vector from the tip back along the line. The two points must differ, or
  // the division by len has no usable result.
  const double len = std::hypot(fx - ex, fy - ey), ux = (fx - ex) / len, uy = (fy - ey) / len, s = 3;
  const auto at = [&](double along, double across) { return QPointF(ex + along * ux - across * uy, ey + along * uy + across * ux); };
  // With s = 3 the barbs lie 24 back and 9 to either side, and the notch 18 back. BM_qt_line
  // relies on the notch being index 2.
  return QPolygonF({at(0, 0), at(8 * s, -3 * s), at(6 * s, 0), at(8 * s, 3 * s)});
}

void BM_qt_line(benchmark::State& state) {
  QImage image(cnLineViewW, cnLineViewH, QImage::Format_ARGB32_Premultiplied);
  const QBrush checker = checker_brush();
  const double sx = 20, sy = cnLineViewH - 20, ex = cnLineViewW - 20, ey = 20;
  for (auto _ : state) {
    QPainter p(&image);
    p.fillRect(image.rect(), checker);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor red(255, 0, 0);
    const QPolygonF start = head(sx, sy, ex, ey), end = head(ex, ey, sx, sy);
    p.setPen(QPen(red, 2));
    // Joins the notches, not the tips, so the square end of the stroke does not blunt the points.
    p.drawLine(start[2], end[2]);
    // Without this the 2-wide pen would also outline the heads and make them larger.
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawPolygon(start);
    p.drawPolygon(end);
    frame(p, cnLineViewW, cnLineViewH);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

// The outline the preview draws: a regular polygon or a star around the box's centre.
QPolygonF figure(uint8_t kind) {
  // Sides, corners, angle and inner radius come from a fresh attribute object, the same defaults
  // bench_shape leaves untouched.
  const auto s = rTShapeAttr::Create();
  const double c = cnShapeView / 2.0, r = 95;
  QPolygonF points;
  if (kind == SHAPE_KIND_POLYGON) {
    for (int32_t i = 0; i < s->shp_sides; ++i) {
      const double a = (s->shp_angle + 360.0 * i / s->shp_sides) * std::numbers::pi / 180;
      points << QPointF(c + r * std::cos(a), c + r * std::sin(a));
    }
  } else {
    // Each corner adds an inner point and, half a step later, an outer one. Five corners give a
    // step of 72 degrees, outer points 36 degrees after the inner ones, and ten points in all.
    const double step = 2 * std::numbers::pi / s->shp_corns;
    for (int32_t i = 0; i < s->shp_corns; ++i) {
      const double a = s->shp_angle * std::numbers::pi / 180 + step * i;
      // shp_rshrt is a percentage of the outer radius: 40 would put the inner points at 95 * 40 /
      // 100 = 38.
      points << QPointF(c + r * s->shp_rshrt / 100 * std::cos(a), c + r * s->shp_rshrt / 100 * std::sin(a));
      points << QPointF(c + r * std::cos(a + step / 2), c + r * std::sin(a + step / 2));
    }
  }
  return points;
}

void BM_qt_shape(benchmark::State& state, uint8_t kind) {
  QImage image(cnShapeView, cnShapeView, QImage::Format_ARGB32_Premultiplied);
  const QBrush checker = checker_brush();
  const QPolygonF outline = figure(kind);
  for (auto _ : state) {
    QPainter p(&image);
    p.fillRect(image.rect(), checker);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(255, 192, 0, 192));
    p.drawPolygon(outline);
    frame(p, cnShapeView, cnShapeView);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

struct rPair {
  const char* preview;
  const char* qt;
};
// These strings are the lookup keys for the means, so they must match the names registered in main
// exactly.
const rPair cnPairs[] = {
    {"preview/line", "qt/line"}, {"preview/star", "qt/star"}, {"preview/polygon", "qt/polygon"}};

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    // Set ahead of the startup call, since fontconfig reads the variable when it loads its
    // configuration.
    setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
    framework_startup();
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("preview/line", BM_line_preview, false)->Unit(ms);
    benchmark::RegisterBenchmark("qt/line", BM_qt_line)->Unit(ms);
    benchmark::RegisterBenchmark("preview/star", BM_shape_preview, SHAPE_KIND_STAR, false)->Unit(ms);
    benchmark::RegisterBenchmark("qt/star", BM_qt_shape, SHAPE_KIND_STAR)->Unit(ms);
    benchmark::RegisterBenchmark("preview/polygon", BM_shape_preview, SHAPE_KIND_POLYGON, false)->Unit(ms);
    benchmark::RegisterBenchmark("qt/polygon", BM_qt_shape, SHAPE_KIND_POLYGON)->Unit(ms);
    benchmark::RegisterBenchmark("preview/line_shadow", BM_line_preview, true)->Unit(ms);
    benchmark::RegisterBenchmark("preview/star_shadow", BM_shape_preview, SHAPE_KIND_STAR, true)->Unit(ms);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    for (const rPair& pair : cnPairs) {
      // The means are printed as ms and compared with cnFrameMs unconverted, which is why each
      // registration sets the millisecond unit.
      const double ours = reporter.MeanTime(pair.preview), theirs = reporter.MeanTime(pair.qt);
      std::printf("%-20s %6.3f ms of a %.0f ms frame (%s); %-12s %6.3f ms\n", pair.preview, ours, cnFrameMs,
                  ours <= cnFrameMs ? "within" : "over", pair.qt, theirs);
    }
    // Listed apart from cnPairs because the shadowed previews have no Qt counterpart.
    for (const char* name : {"preview/line_shadow", "preview/star_shadow"}) {
      const double ours = reporter.MeanTime(name);
      std::printf("%-20s %6.3f ms of a %.0f ms frame (%s)\n", name, ours, cnFrameMs, ours <= cnFrameMs ? "within" : "over");
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
