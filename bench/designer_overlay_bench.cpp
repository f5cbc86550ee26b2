// The design canvas's edit overlay during a drag, redrawn at every mouse move on the UI
// thread: a selected path of 200 points dragged by its bottom-right corner, its point marks
// shown, at 1000 x 700 with the design fitted and turned 30 degrees.
//
// Ours: the overlay's pass (cDesignMarks::Pass) clears the layer, replays the state, builds
// and stretches the path, draws its translucent preview, the dashed guides and stems, the
// side, corner, rotation and skew handles and the selected point's marks, each handle into
// its hit test. The peer is QPainter antialiased on a QImage of the same size
// (ARGB32_Premultiplied) drawing the same picture: the same clear, view, stretched path,
// widths, dashes, colours and handle shapes; QPainter records no hit areas. The ratio is
// QPainter's time over ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/bench_designer_path.h"
#include "bench/bench_support.h"
#include "designer/canvas/com_design_marks.h"
#include "designer/model/com_design_view.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_path.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"

namespace {

constexpr int32_t cnWidth = 1000, cnHeight = 700;
constexpr int32_t cnPoints = 200;
constexpr double cnDesignW = 390, cnDesignH = 300;
// The drag: the bottom-right corner by (30, 20) design units.
const rDesignDrag cnDrag{.code = HANDLE_CORNER_BR, .dx = 30, .dy = 20, .preview = true};

void point_at(int32_t i, double& x, double& y) { zef_bench::wave_point(i, cnPoints, x, y); }
std::string tool_text() { return zef_bench::wave_path_tool(cnPoints); }

rDesignView the_view() {
  rDesignView view = design_layout(cnDesignW, cnDesignH, true, cnWidth, cnHeight).view;
  view.angle = 30;
  return view;
}

struct rOurs {
  rOurs() : bitmap(new cBitmap(cnWidth, cnHeight, bmf_32BGRA)) {
    const std::string text = tool_text();
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
    ok = flow.Open() && root.LoadFromFlow(&flow) && bitmap->Allocate(cnWidth, cnHeight) &&
         surface.Bind(bitmap.get(), true) && rs.Attach(&surface);
    font.Select("Arial", TEXT_BOLD, 20);
    for (int32_t code = 1; code <= cnHandleCount; ++code) hits.at[size_t(code)] = &tests[size_t(code)];
    rDrawEntry* entry = root.List() ? root.List()->FirstEntry() : nullptr;
    rObjPath* path = path_of_entry(entry);
    ok = ok && path;
    const rDesignView view = the_view();
    rRectD rect;
    matrix = design_view_matrix(view, view.extent_width, view.extent_height, rect);
    in = {.root = &root, .font = &font, .drag = cnDrag, .entry = entry};
    if (path) in.path_point = path->Entries().EntryAt(cnPoints / 2);
  }
  void Pass() {
    rs.SetWorldMatrix(matrix, true);
    marks.Pass(rs, in, hits);
  }
  rSkinToolText root;
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  cFontWinTT font;
  cHitTest tests[cnHandleCount + 1];
  rDesignHandleHits hits;
  rDesignMarksInput in;
  cDesignMarks marks;
  rAffineMatrix matrix{};
  bool ok = false;
};

// The same picture through QPainter: the lengths turned into design units by the view's
// scale, as the overlay turns its pixel lengths.
struct rTheirs {
  rTheirs() : image(cnWidth, cnHeight, QImage::Format_ARGB32_Premultiplied) {
    const rDesignView view = the_view();
    rRectD rect;
    const rAffineMatrix m = design_view_matrix(view, view.extent_width, view.extent_height, rect);
    transform = QTransform(m.sx, m.shy, m.shx, m.sy, m.tx, m.ty);
    px = 1 / std::sqrt(std::fabs(m.sx * m.sy - m.shx * m.shy));
    // The path's box and the drag's map, as the overlay builds them.
    double x = 0, y = 0;
    rMarkBox box{1e9, 1e9, -1e9, -1e9};
    for (int32_t i = 0; i < cnPoints; ++i) {
      point_at(i, x, y);
      box = {std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
    }
    const rAffineMatrix map = design_path_box_map(box, cnDrag);
    b = design_path_box_after(box, cnDrag);
    for (int32_t i = 0; i < cnPoints; ++i) {
      point_at(i, x, y);
      matrix_transform_point(map, x, y);
      if (i == 0) path.moveTo(x, y); else path.lineTo(x, y);
      if (i == cnPoints / 2 - 2) previous = {x, y};
      if (i == cnPoints / 2 - 1) point = {x, y};
      if (i == cnPoints / 2) next = {x, y};
    }
  }
  void Square(QPainter& p, QPointF c, double half, const QColor& outline, const QColor& fill) {
    p.setPen(QPen(outline, px));
    p.setBrush(fill);
    p.drawRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half));
  }
  void Pass() {
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(transform);
    const double m = 7 * px, s = 4 * px, c = 6 * px;
    const QColor red(255, 0, 0), white(255, 255, 255), hidden(255, 255, 255, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(hidden);
    p.drawRect(QRectF(b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1));
    p.setPen(QPen(QColor(255, 0, 0, 200), px));
    p.setBrush(QColor(255, 0, 0, 80));
    p.drawPath(path);
    QPen dashed(red, 1.5 * px);
    dashed.setDashPattern({5 / 1.5, 5 / 1.5});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    const double cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2;
    p.drawRect(QRectF(b.x1 - m, b.y1 - m, b.x2 - b.x1 + 2 * m, b.y2 - b.y1 + 2 * m));
    p.drawLine(QPointF(cx, b.y1 - m), QPointF(cx, b.y1 - 4 * m));
    p.drawLine(QPointF(b.x1 - 4 * m, cy), QPointF(b.x1 - m, cy));
    p.drawLine(QPointF(cx, b.y2 + m), QPointF(cx, b.y2 + 4 * m));
    for (QPointF side : {QPointF(cx, b.y1 - m), QPointF(b.x1 - m, cy), QPointF(b.x2 + m, cy), QPointF(cx, b.y2 + m)})
      Square(p, side, s, red, white);
    for (QPointF corner : {QPointF(b.x1 - m, b.y1 - m), QPointF(b.x2 + m, b.y1 - m), QPointF(b.x1 - m, b.y2 + m)})
      Square(p, corner, c, red, white);
    Square(p, QPointF(b.x2 + m, b.y2 + m), c, red, QColor(255, 255, 255, 100));
    p.setPen(QPen(red, px));
    p.setBrush(white);
    p.drawEllipse(QPointF(cx, b.y1 - 4 * m), 2 * s, 2 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QPointF(cx, b.y1 - 4 * m), 3 * px, 3 * px);
    p.setPen(QPen(red, px));
    p.setBrush(white);
    for (QPointF d : {QPointF(b.x1 - 4 * m, cy), QPointF(cx, b.y2 + 4 * m)}) {
      const QPointF diamond[4] = {{d.x(), d.y() - c}, {d.x() - c, d.y()}, {d.x(), d.y() + c}, {d.x() + c, d.y()}};
      p.drawPolygon(diamond, 4);
    }
    const QColor blue(0, 0, 255, 200), grey(128, 128, 128, 200);
    Square(p, previous, s, grey, hidden);
    p.setPen(QPen(blue, px));
    p.setBrush(Qt::NoBrush);
    p.drawLine(previous, point);
    Square(p, point, s, blue, hidden);
    Square(p, next, s, grey, hidden);
  }
  QImage image;
  QTransform transform;
  QPainterPath path;
  rMarkBox b;
  QPointF previous, point, next;
  double px = 1;
};

void BM_overlay_path_drag(benchmark::State& state) {
  rOurs ours;
  if (!ours.ok) state.SkipWithError("the tool did not load");
  for (auto _ : state) ours.Pass();
}

void BM_qpainter_path_drag(benchmark::State& state) {
  rTheirs theirs;
  for (auto _ : state) theirs.Pass();
}

BENCHMARK(BM_overlay_path_drag)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_qpainter_path_drag)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  framework_startup();
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, "a 200-point path's marks during a drag at 1000 x 700",
                                "BM_overlay_path_drag", "BM_qpainter_path_drag", "qpainter", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
