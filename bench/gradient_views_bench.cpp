// The gradient editor's views as its animation timer and its drags redraw them: the preview
// and the transformation view at 202 x 202 and the colour ramp at 410 x 40, with a gradient
// of five stops (both ends and three inner stops) and a wave distortion. The preview is held
// against the default animation tick of 10 ms, aiming for a quarter of it; the two other
// views are reported beside it.
// The preview's linear fill is measured side by side with the peer a Qt program would use:
// Qt 6's raster QPainter (qt6-base-dev) with a QLinearGradient of the same five stops,
// antialiased, on a QImage::Format_ARGB32_Premultiplied of the same 202 x 202 square, which
// the framework fills with its renderer gradient (same stops, 256 colours, no distortion,
// since Qt has none). The last lines report "ratio framework/qpainter R" (above 1: the
// framework is faster) and each view against its budget.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/bench_support.h"
#include "elements/model/com_gradient.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/zef_base_startup.h"
#include "tools/gradients/com_gradient_views.h"

namespace {

constexpr int32_t cnSide = 202;
constexpr int32_t cnRampWidth = 410, cnRampHeight = 40;
constexpr double cnTickMs = 10;
constexpr double cnBudgetMs = cnTickMs / 4;

struct rStop {
  double offs;
  uint32_t color;
};
constexpr rStop cnInner[] = {{0.25, 0xFFE53935u}, {0.5, 0xFFFDD835u}, {0.75, 0xFF43A047u}};
constexpr uint32_t cnFirst = 0xFFFFFFFFu, cnLast = 0xFF1A237Eu;

std::unique_ptr<rGradient> five_stops(bool distorted) {
  auto g = rGradient::Create();
  g->c1 = cnFirst;
  g->c2 = cnLast;
  g->stops = std::make_unique<cColorEntries>();
  for (const rStop& s : cnInner) g->stops->AddStop(s.offs, s.color);
  g->rang = 15;
  g->duse = distorted;
  g->dsam = 20;
  g->dspe = 2;
  return g;
}

// A view drawn into a bitmap of its own, as its control would have it drawn.
template <class tScene>
struct rDrawn : tScene {
  rDrawn(rGradient* g, int32_t width, int32_t height)
      : tScene(g), bitmap(width, height, bmf_32BGRA), w(width), h(height) {
    if (!bitmap.Allocate(width, height)) std::abort();
  }
  void Draw() { this->RenderInto(&bitmap, w, h); }
  cBitmap bitmap;
  int32_t w, h;
};

template <class tScene>
void BM_view(benchmark::State& state, int32_t width, int32_t height) {
  auto g = five_stops(true);
  rDrawn<tScene> view(g.get(), width, height);
  for (auto _ : state) {
    // Every animation tick or drag step changes a value the renderer gradient depends on.
    g->DropRenderer();
    view.Draw();
    benchmark::DoNotOptimize(view.bitmap.ScanLine(0));
  }
}

void BM_framework_fill(benchmark::State& state) {
  auto g = five_stops(false);
  g->rang = 0;
  cBitmap bitmap(cnSide, cnSide, bmf_32BGRA);
  if (!bitmap.Allocate(cnSide, cnSide)) std::abort();
  cSurfaceBitmap surface;
  cRendererSurface rs;
  // The colour table is built once and kept in the record, as Qt keeps the table of a
  // gradient it has met in its own cache.
  for (auto _ : state) {
    // As a scene draws each picture: the surface bound and attached anew.
    if (!surface.Bind(&bitmap, true) || !rs.Attach(&surface)) std::abort();
    rs.NoPen();
    g->SetFill(rs);
    rs.Rectangle(nullptr, 0, 0, cnSide, cnSide);
    g->Unset(rs);
    rs.Detach();
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
}

void BM_qpainter_fill(benchmark::State& state) {
  QImage image(cnSide, cnSide, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QLinearGradient ramp(0, 0, cnSide, 0);
    ramp.setColorAt(0, QColor::fromRgba(cnFirst));
    for (const rStop& s : cnInner) ramp.setColorAt(s.offs, QColor::fromRgba(s.color));
    ramp.setColorAt(1, QColor::fromRgba(cnLast));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ramp);
    painter.drawRect(QRectF(0, 0, cnSide, cnSide));
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    benchmark::RegisterBenchmark("views/preview", BM_view<TGradViewScene>, cnSide, cnSide)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("views/transformation", BM_view<TGradTranScene>, cnSide, cnSide)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("views/ramp", BM_view<TGradRampScene>, cnRampWidth, cnRampHeight)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("fill/framework", BM_framework_fill)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("fill/qpainter", BM_qpainter_fill)->Unit(benchmark::kMicrosecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    zef_bench::print_time_ratio(reporter, "linear fill of 202 x 202, five stops", "fill/framework", "fill/qpainter",
                                "qpainter", "us");
    for (const char* name : {"views/preview", "views/transformation", "views/ramp"}) {
      const double ms = reporter.MeanTime(name);
      std::printf("%s: %.3f ms, budget %.1f ms of the %.0f ms animation tick (%s)\n", name, ms, cnBudgetMs, cnTickMs,
                  ms <= cnBudgetMs ? "within" : "over");
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
