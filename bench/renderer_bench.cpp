// The drawing context against Cairo's image surface, on the same 1920 x 1080 32-bit pixels:
// - a drawing pass's bracket: binding the bitmap, Attach (which resets the whole state)
//   and Detach, against an image surface made over the same pixels
//   (cairo_image_surface_create_for_data), cairo_create and both destroyed, and a QImage
//   over the pixels with QPainter::begin and end: each side binds the pixels anew;
// - one ellipse clip period: ClipToEllipse, the whole surface filled through the clip and
//   EndClip, against cairo_clip of the same ellipse and cairo_paint, with an opaque and
//   with a half-transparent colour.
// - 1,000 anti-aliased paths (polygons and closed cubic Bezier shapes from a fixed seed, in
//   translucent colours) filled, and stroked at widths 1 and 3 (miter joins with limit 4,
//   butt caps, the non-zero rule, curves flattened to about a quarter pixel on both sides),
//   through the shape operations against cairo_fill and cairo_stroke;
// - 1,000 paths (polygons and closed Bezier shapes from a fixed seed) filled with a linear
//   and with a radial gradient of three stops laid on each path's box, against Cairo's
//   linear and radial patterns with the same stops on the same boxes.
// Before timing, both clip periods and the solid fills are drawn once and compared: they
// must agree within 2 in every channel away from the ellipse's edge, and the fills within 3
// on most pixels. Prints one ratio line per measure (above 1: the framework is faster).
//
// The peers: Cairo 1.16 (libcairo2-dev) on a CAIRO_FORMAT_ARGB32 image surface, tolerance
// 0.25; and Qt 6's raster QPainter (qt6-base-dev) on a QImage::Format_ARGB32_Premultiplied
// with QPainter::Antialiasing, the same fills, strokes (a QPen with flat caps and miter
// joins; Qt counts its miter limit from the join point, so 2 there is Cairo's 4), linear and
// radial QGradient brushes (the radial one a unit circle under the brush's transform) and
// the ellipse as a clip path; its paths kept as QPainterPath objects as the framework keeps
// its cPath objects, its gradient paths built in each pass as the framework's are. Qt's
// pictures are checked as Cairo's are.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"

namespace {

constexpr int32_t cnWidth = 1920;
constexpr int32_t cnHeight = 1080;
// The ellipse: most of the surface, as a round picture frame or a spotlight would be.
constexpr double cnCx = 960, cnCy = 540, cnRx = 900, cnRy = 500;

cBitmap* white_bitmap() {
  auto* bitmap = new cBitmap(cnWidth, cnHeight, bmf_32BGRA);
  if (!bitmap->Allocate(0, 0)) return nullptr;
  std::memset(bitmap->Data(), 255, size_t(bitmap->DataSize()));
  return bitmap;
}

// The framework's side: a context kept across passes, as a scene keeps one.
struct rFramework {
  rFramework() : bitmap(white_bitmap()) {}
  ~rFramework() {
    if (bitmap) bitmap->Release();
  }
  bool Attach() { return surface.Bind(bitmap, true) && rs.Attach(&surface); }
  void ClipPeriod(const rPaintColor& color) {
    rs.ClipToEllipse(cnCx, cnCy, cnRx, cnRy);
    cPath& path = rs.ScratchPath();
    path.Clear();
    path.MoveTo(0, 0);
    path.LineTo(cnWidth, 0);
    path.LineTo(cnWidth, cnHeight);
    path.LineTo(0, cnHeight);
    path.ClosePolygon();
    rs.SetCurrentPath(&path.Vertices(), 0, 0);
    rs.PaintSolid(rs.FillSource(), true, 0, color);
    rs.ResetClip(true);
  }

  cBitmap* bitmap;
  cSurfaceBitmap surface;
  cRendererSurface rs;
};

// Cairo's side over pixels of its own.
struct rCairo {
  rCairo() : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cnWidth, cnHeight)) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  ~rCairo() { cairo_surface_destroy(surface); }
  void ClipPeriod(cairo_t* cr, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cnCx, cnCy);
    cairo_scale(cr, cnRx, cnRy);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 0, 0, alpha);
    cairo_paint(cr);
    cairo_reset_clip(cr);
  }
  // The pixel's bytes B, G, R, A (pre-multiplied; the surface is opaque).
  const uint8_t* Pixel(int32_t x, int32_t y) {
    cairo_surface_flush(surface);
    return cairo_image_surface_get_data(surface) + size_t(y) * cairo_image_surface_get_stride(surface) + 4 * x;
  }

  cairo_surface_t* surface;
};

// Qt's side over pixels of its own; its painters are made antialiased.
struct rQt {
  rQt() : image(cnWidth, cnHeight, QImage::Format_ARGB32_Premultiplied) { image.fill(Qt::white); }
  static void Prepare(QPainter& painter) { painter.setRenderHint(QPainter::Antialiasing); }
  void ClipPeriod(QPainter& painter, double alpha) {
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(cnCx, cnCy), cnRx, cnRy);
    painter.setClipPath(ellipse);
    painter.fillRect(QRectF(0, 0, cnWidth, cnHeight), QColor(255, 0, 0, int(std::lround(alpha * 255))));
    painter.setClipping(false);
  }
  // The pixel's bytes B, G, R, A (pre-multiplied).
  const uint8_t* Pixel(int32_t x, int32_t y) const { return image.constScanLine(y) + 4 * x; }

  QImage image;
};

rPaintColor red(double alpha) { return paint_color(255, 0, 0, uint8_t(std::lround(alpha * 255))); }

void BM_framework_attach(benchmark::State& state) {
  rFramework f;
  for (auto _ : state) {
    if (!f.Attach()) state.SkipWithError("Attach failed");
    f.rs.Detach();
  }
}

void BM_cairo_create(benchmark::State& state) {
  rCairo c;
  unsigned char* pixels = cairo_image_surface_get_data(c.surface);
  const int stride = cairo_image_surface_get_stride(c.surface);
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, cnWidth, cnHeight, stride);
    cairo_t* cr = cairo_create(surface);
    benchmark::DoNotOptimize(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
}

void BM_qt_begin(benchmark::State& state) {
  rQt q;
  uchar* pixels = q.image.bits();
  const qsizetype stride = q.image.bytesPerLine();
  for (auto _ : state) {
    QImage image(pixels, cnWidth, cnHeight, stride, QImage::Format_ARGB32_Premultiplied);
    QPainter painter;
    if (!painter.begin(&image)) state.SkipWithError("QPainter::begin failed");
    rQt::Prepare(painter);
    painter.end();
  }
}

void BM_framework_clip(benchmark::State& state, double alpha) {
  rFramework f;
  if (!f.Attach()) state.SkipWithError("Attach failed");
  const rPaintColor color = red(alpha);
  for (auto _ : state) f.ClipPeriod(color);
  state.SetItemsProcessed(int64_t(state.iterations()) * cnWidth * cnHeight);
}

void BM_cairo_clip(benchmark::State& state, double alpha) {
  rCairo c;
  cairo_t* cr = cairo_create(c.surface);
  for (auto _ : state) {
    c.ClipPeriod(cr, alpha);
    cairo_surface_flush(c.surface);
  }
  cairo_destroy(cr);
  state.SetItemsProcessed(int64_t(state.iterations()) * cnWidth * cnHeight);
}

void BM_qt_clip(benchmark::State& state, double alpha) {
  rQt q;
  QPainter painter(&q.image);
  rQt::Prepare(painter);
  for (auto _ : state) q.ClipPeriod(painter, alpha);
  state.SetItemsProcessed(int64_t(state.iterations()) * cnWidth * cnHeight);
}

void BM_framework_clip_opaque(benchmark::State& state) { BM_framework_clip(state, 1.0); }
void BM_cairo_clip_opaque(benchmark::State& state) { BM_cairo_clip(state, 1.0); }
void BM_framework_clip_half(benchmark::State& state) { BM_framework_clip(state, 0.5); }
void BM_cairo_clip_half(benchmark::State& state) { BM_cairo_clip(state, 0.5); }
void BM_qt_clip_opaque(benchmark::State& state) { BM_qt_clip(state, 1.0); }
void BM_qt_clip_half(benchmark::State& state) { BM_qt_clip(state, 0.5); }

BENCHMARK(BM_framework_attach);
BENCHMARK(BM_cairo_create);
BENCHMARK(BM_qt_begin);
BENCHMARK(BM_framework_clip_opaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_clip_opaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_clip_opaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_clip_half)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_clip_half)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_clip_half)->Unit(benchmark::kMillisecond);


// ---- paths ----

constexpr int cnPaths = 1000;

// One path of the scene: its points (cubic shapes: start, then three points a segment) and
// its colour.
struct rScenePath {
  bool curved = false;
  std::vector<double> points;  // x, y pairs
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

const std::vector<rScenePath>& scene() {
  static const std::vector<rScenePath> paths = [] {
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<rScenePath> all(cnPaths);
    for (rScenePath& p : all) {
      p.curved = unit(random) < 0.5;
      const double cx = unit(random) * cnWidth, cy = unit(random) * cnHeight;
      const double radius = 10 + unit(random) * 90;
      const int corners = p.curved ? 4 : 3 + int(unit(random) * 6);
      const int points = p.curved ? 1 + 3 * corners : corners;
      for (int i = 0; i < points; ++i) {
        const double angle = 2 * M_PI * (i + unit(random) * 0.8) / points;
        const double r = radius * (0.4 + 0.6 * unit(random));
        p.points.push_back(cx + r * std::cos(angle));
        p.points.push_back(cy + r * std::sin(angle));
      }
      if (p.curved) {  // closed on its start point
        p.points[p.points.size() - 2] = p.points[0];
        p.points[p.points.size() - 1] = p.points[1];
      }
      p.r = uint8_t(unit(random) * 255);
      p.g = uint8_t(unit(random) * 255);
      p.b = uint8_t(unit(random) * 255);
      p.a = uint8_t(64 + unit(random) * 160);
    }
    return all;
  }();
  return paths;
}

struct rFrameworkPaths : rFramework {
  rFrameworkPaths() {
    for (const rScenePath& s : scene()) {
      auto path = std::make_unique<cPath>();
      path->MoveTo(s.points[0], s.points[1]);
      if (s.curved) {
        for (size_t i = 2; i + 5 < s.points.size(); i += 6) {
          path->Curve4To(s.points[i], s.points[i + 1], s.points[i + 2], s.points[i + 3], s.points[i + 4],
                         s.points[i + 5]);
        }
      } else {
        for (size_t i = 2; i < s.points.size(); i += 2) path->LineTo(s.points[i], s.points[i + 1]);
      }
      path->ClosePolygon();
      paths.push_back(std::move(path));
    }
  }
  // width 0: filled.
  void Draw(double width) {
    if (width > 0) {
      rs.NoFill();
      rs.SetLineWidth(width);
    } else {
      rs.NoPen();
    }
    const std::vector<rScenePath>& all = scene();
    for (size_t i = 0; i < all.size(); ++i) {
      const rScenePath& s = all[i];
      const uint32_t rgba = uint32_t(s.r) | uint32_t(s.g) << 8 | uint32_t(s.b) << 16 | uint32_t(s.a) << 24;
      if (width > 0) {
        rs.StoreLineColor(rgba);
      } else {
        rs.StoreFillColor(rgba);
      }
      rs.DrawPathAt(paths[i].get(), nullptr, 0, 0);
    }
  }
  std::vector<std::unique_ptr<cPath>> paths;
};

void cairo_draw(cairo_t* cr, double width) {
  cairo_set_tolerance(cr, 0.25);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, width);
  for (const rScenePath& s : scene()) {
    cairo_move_to(cr, s.points[0], s.points[1]);
    if (s.curved) {
      for (size_t i = 2; i + 5 < s.points.size(); i += 6) {
        cairo_curve_to(cr, s.points[i], s.points[i + 1], s.points[i + 2], s.points[i + 3], s.points[i + 4],
                       s.points[i + 5]);
      }
    } else {
      for (size_t i = 2; i < s.points.size(); i += 2) cairo_line_to(cr, s.points[i], s.points[i + 1]);
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, s.r / 255.0, s.g / 255.0, s.b / 255.0, s.a / 255.0);
    if (width > 0) {
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
}

struct rQtPaths : rQt {
  rQtPaths() {
    for (const rScenePath& s : scene()) {
      QPainterPath path;
      path.setFillRule(Qt::WindingFill);
      path.moveTo(s.points[0], s.points[1]);
      if (s.curved) {
        for (size_t i = 2; i + 5 < s.points.size(); i += 6) {
          path.cubicTo(s.points[i], s.points[i + 1], s.points[i + 2], s.points[i + 3], s.points[i + 4], s.points[i + 5]);
        }
      } else {
        for (size_t i = 2; i < s.points.size(); i += 2) path.lineTo(s.points[i], s.points[i + 1]);
      }
      path.closeSubpath();
      paths.push_back(path);
    }
  }
  // width 0: filled.
  void Draw(QPainter& painter, double width) {
    const std::vector<rScenePath>& all = scene();
    for (size_t i = 0; i < all.size(); ++i) {
      const rScenePath& s = all[i];
      const QColor color(s.r, s.g, s.b, s.a);
      if (width > 0) {
        QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(2);
        painter.strokePath(paths[i], pen);
      } else {
        painter.fillPath(paths[i], color);
      }
    }
  }
  std::vector<QPainterPath> paths;
};

void BM_framework_paths(benchmark::State& state, double width) {
  rFrameworkPaths f;
  if (!f.Attach()) state.SkipWithError("Attach failed");
  for (auto _ : state) f.Draw(width);
  state.SetItemsProcessed(int64_t(state.iterations()) * cnPaths);
}

void BM_cairo_paths(benchmark::State& state, double width) {
  rCairo c;
  cairo_t* cr = cairo_create(c.surface);
  for (auto _ : state) {
    cairo_draw(cr, width);
    cairo_surface_flush(c.surface);
  }
  cairo_destroy(cr);
  state.SetItemsProcessed(int64_t(state.iterations()) * cnPaths);
}

void BM_qt_paths(benchmark::State& state, double width) {
  rQtPaths q;
  QPainter painter(&q.image);
  rQt::Prepare(painter);
  for (auto _ : state) q.Draw(painter, width);
  state.SetItemsProcessed(int64_t(state.iterations()) * cnPaths);
}

void BM_framework_fill(benchmark::State& state) { BM_framework_paths(state, 0); }
void BM_cairo_fill(benchmark::State& state) { BM_cairo_paths(state, 0); }
void BM_framework_stroke1(benchmark::State& state) { BM_framework_paths(state, 1); }
void BM_cairo_stroke1(benchmark::State& state) { BM_cairo_paths(state, 1); }
void BM_framework_stroke3(benchmark::State& state) { BM_framework_paths(state, 3); }
void BM_cairo_stroke3(benchmark::State& state) { BM_cairo_paths(state, 3); }
void BM_qt_fill(benchmark::State& state) { BM_qt_paths(state, 0); }
void BM_qt_stroke1(benchmark::State& state) { BM_qt_paths(state, 1); }
void BM_qt_stroke3(benchmark::State& state) { BM_qt_paths(state, 3); }

BENCHMARK(BM_framework_fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_stroke1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_stroke1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_stroke3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_stroke3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_stroke1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_stroke3)->Unit(benchmark::kMillisecond);

// The 1,000 fills once each on white: the two pictures must be the same but for rounding
// and the flattening of curves, on all but a few pixels (edges).
// Compares the framework's picture with a peer's, given as its pixel at (x, y).
template <class Pixel>
bool fills_agree(const rFramework& f, const char* peer, const Pixel& theirs_at) {
  int64_t compared = 0, differ = 0;
  for (int32_t y = 0; y < cnHeight; y += 3) {
    for (int32_t x = 0; x < cnWidth; x += 3) {
      const uint8_t* ours = f.bitmap->ScanLine(y) + 4 * x;
      const uint8_t* theirs = theirs_at(x, y);
      bool same = true;
      for (int i = 0; i < 3; ++i) same = same && std::abs(int(ours[i]) - int(theirs[i])) <= 3;
      differ += same ? 0 : 1;
      ++compared;
    }
  }
  std::printf("fills compared with %s: %lld of %lld pixels differ by more than 3\n", peer, (long long)differ,
              (long long)compared);
  return differ * 50 < compared;
}

bool same_fills() {
  rFrameworkPaths f;
  rCairo c;
  rQtPaths q;
  if (!f.Attach()) return false;
  f.Draw(0);
  cairo_t* cr = cairo_create(c.surface);
  cairo_draw(cr, 0);
  cairo_destroy(cr);
  {
    QPainter painter(&q.image);
    rQt::Prepare(painter);
    q.Draw(painter, 0);
  }
  return fills_agree(f, "cairo", [&](int32_t x, int32_t y) { return c.Pixel(x, y); }) &&
         fills_agree(f, "qt", [&](int32_t x, int32_t y) { return q.Pixel(x, y); });
}

// ---- gradient fills ----

// A path as points: a polygon, or a closed shape of cubic curves (every third point an
// on-curve point), with its box.
struct rBenchPath {
  bool curved = false;
  std::vector<double> points;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

const std::vector<rBenchPath>& bench_paths() {
  static const std::vector<rBenchPath> paths = [] {
    std::vector<rBenchPath> all;
    uint32_t seed = 20261213;
    auto next = [&] { return double((seed = seed * 1664525u + 1013904223u) >> 8) / double(1 << 24); };
    for (int i = 0; i < 1000; ++i) {
      rBenchPath path;
      path.curved = (i % 2) != 0;
      const double cx = 60 + next() * (cnWidth - 120), cy = 60 + next() * (cnHeight - 120);
      const double r = 15 + next() * 45;
      const int n = path.curved ? 3 * (3 + int(next() * 3)) : 3 + int(next() * 6);
      for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        const double d = r * (0.5 + next() * 0.5);
        path.points.push_back(cx + d * std::cos(a));
        path.points.push_back(cy + d * std::sin(a));
      }
      path.x1 = path.x2 = path.points[0];
      path.y1 = path.y2 = path.points[1];
      for (size_t k = 0; k < path.points.size(); k += 2) {
        path.x1 = std::min(path.x1, path.points[k]), path.x2 = std::max(path.x2, path.points[k]);
        path.y1 = std::min(path.y1, path.points[k + 1]), path.y2 = std::max(path.y2, path.points[k + 1]);
      }
      all.push_back(std::move(path));
    }
    return all;
  }();
  return paths;
}

// The stops: offset and R, G, B, A (translucent in the middle).
constexpr double cnStops[3][5] = {{0.0, 0.9, 0.2, 0.1, 1.0}, {0.5, 0.2, 0.6, 0.9, 0.6}, {1.0, 0.1, 0.1, 0.3, 1.0}};

void add_stops(cGradientColorRamp& gradient) {
  for (const auto& s : cnStops) {
    gradient.AddStopRGBA(s[0], uint8_t(std::lround(s[1] * 255)), uint8_t(std::lround(s[2] * 255)),
                         uint8_t(std::lround(s[3] * 255)), uint8_t(std::lround(s[4] * 255)));
  }
}

void build_path(cPath& path, const rBenchPath& p) {
  path.Clear();
  path.MoveTo(p.points[0], p.points[1]);
  if (p.curved) {
    const size_t n = p.points.size() / 2;
    for (size_t k = 1; k <= n; k += 3) {
      const size_t a = k % n, b = (k + 1) % n, c = (k + 2) % n;
      path.Curve4To(p.points[2 * a], p.points[2 * a + 1], p.points[2 * b], p.points[2 * b + 1], p.points[2 * c],
                    p.points[2 * c + 1]);
    }
  } else {
    for (size_t k = 2; k < p.points.size(); k += 2) path.LineTo(p.points[k], p.points[k + 1]);
  }
  path.ClosePolygon();
}

void cairo_path_of(cairo_t* cr, const rBenchPath& p) {
  cairo_new_path(cr);
  cairo_move_to(cr, p.points[0], p.points[1]);
  if (p.curved) {
    const size_t n = p.points.size() / 2;
    for (size_t k = 1; k <= n; k += 3) {
      const size_t a = k % n, b = (k + 1) % n, c = (k + 2) % n;
      cairo_curve_to(cr, p.points[2 * a], p.points[2 * a + 1], p.points[2 * b], p.points[2 * b + 1],
                     p.points[2 * c], p.points[2 * c + 1]);
    }
  } else {
    for (size_t k = 2; k < p.points.size(); k += 2) cairo_line_to(cr, p.points[k], p.points[k + 1]);
  }
  cairo_close_path(cr);
}

// The framework: each path filled with a gradient tied and fitted to its box (linear: d2 at
// the box's right side; radial: an ellipse touching the box's sides).
void BM_framework_gradient(benchmark::State& state, bool radial) {
  rFramework f;
  if (!f.Attach()) state.SkipWithError("Attach failed");
  cGradientLinearX linear(0, 100);
  cGradientRadial circle(0, 100);
  add_stops(linear);
  add_stops(circle);
  cGradient& gradient = radial ? static_cast<cGradient&>(circle) : linear;
  f.rs.SetFillGradient(&gradient);
  f.rs.NoPen();
  cPath path;
  for (auto _ : state) {
    for (const rBenchPath& p : bench_paths()) {
      build_path(path, p);
      f.rs.SetCurrentPath(&path.Vertices(), 0, 0);
      f.rs.RenderShape(SHAPE_FILL, nullptr, true, false, nullptr);
    }
  }
}

void BM_cairo_gradient(benchmark::State& state, bool radial) {
  rCairo c;
  cairo_t* cr = cairo_create(c.surface);
  cairo_set_tolerance(cr, 0.25);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (auto _ : state) {
    for (const rBenchPath& p : bench_paths()) {
      cairo_pattern_t* pattern;
      if (radial) {
        // The unit circle scaled onto the box's half sizes.
        pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, (p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2);
        cairo_matrix_scale(&m, std::max((p.x2 - p.x1) / 2, 1e-3), std::max((p.y2 - p.y1) / 2, 1e-3));
        cairo_matrix_invert(&m);
        cairo_pattern_set_matrix(pattern, &m);
      } else {
        pattern = cairo_pattern_create_linear(p.x1, 0, p.x2, 0);
      }
      for (const auto& s : cnStops) cairo_pattern_add_color_stop_rgba(pattern, s[0], s[1], s[2], s[3], s[4]);
      cairo_set_source(cr, pattern);
      cairo_path_of(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(pattern);
    }
    cairo_surface_flush(c.surface);
  }
  cairo_destroy(cr);
}

void qt_path_of(QPainterPath& path, const rBenchPath& p) {
  path.clear();
  path.setFillRule(Qt::WindingFill);
  path.moveTo(p.points[0], p.points[1]);
  if (p.curved) {
    const size_t n = p.points.size() / 2;
    for (size_t k = 1; k <= n; k += 3) {
      const size_t a = k % n, b = (k + 1) % n, c = (k + 2) % n;
      path.cubicTo(p.points[2 * a], p.points[2 * a + 1], p.points[2 * b], p.points[2 * b + 1], p.points[2 * c],
                   p.points[2 * c + 1]);
    }
  } else {
    for (size_t k = 2; k < p.points.size(); k += 2) path.lineTo(p.points[k], p.points[k + 1]);
  }
  path.closeSubpath();
}

void BM_qt_gradient(benchmark::State& state, bool radial) {
  rQt q;
  QPainter painter(&q.image);
  rQt::Prepare(painter);
  QPainterPath path;
  for (auto _ : state) {
    for (const rBenchPath& p : bench_paths()) {
      qt_path_of(path, p);
      QGradientStops stops;
      for (const auto& s : cnStops)
        stops.append({s[0], QColor::fromRgbF(float(s[1]), float(s[2]), float(s[3]), float(s[4]))});
      if (radial) {
        // The unit circle scaled onto the box's half sizes.
        QRadialGradient gradient(0, 0, 1);
        gradient.setStops(stops);
        QBrush brush(gradient);
        QTransform matrix;
        matrix.translate((p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2);
        matrix.scale(std::max((p.x2 - p.x1) / 2, 1e-3), std::max((p.y2 - p.y1) / 2, 1e-3));
        brush.setTransform(matrix);
        painter.fillPath(path, brush);
      } else {
        QLinearGradient gradient(p.x1, 0, p.x2, 0);
        gradient.setStops(stops);
        painter.fillPath(path, QBrush(gradient));
      }
    }
  }
}

void BM_framework_linear(benchmark::State& state) { BM_framework_gradient(state, false); }
void BM_cairo_linear(benchmark::State& state) { BM_cairo_gradient(state, false); }
void BM_framework_radial(benchmark::State& state) { BM_framework_gradient(state, true); }
void BM_cairo_radial(benchmark::State& state) { BM_cairo_gradient(state, true); }
void BM_qt_linear(benchmark::State& state) { BM_qt_gradient(state, false); }
void BM_qt_radial(benchmark::State& state) { BM_qt_gradient(state, true); }

BENCHMARK(BM_framework_linear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_linear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_framework_radial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_radial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_linear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_radial)->Unit(benchmark::kMillisecond);

// One clip period each, half transparent: the same picture away from the edge (where the
// peers flatten the ellipse a little differently).
template <class Pixel>
bool clips_agree(const rFramework& f, const char* peer, const Pixel& theirs_at) {
  int32_t compared = 0;
  for (int32_t y = 0; y < cnHeight; y += 7) {
    for (int32_t x = 0; x < cnWidth; x += 7) {
      const double d = std::hypot((x + 0.5 - cnCx) / cnRx, (y + 0.5 - cnCy) / cnRy);
      if (std::fabs(d - 1) < 0.01) continue;
      const uint8_t* ours = f.bitmap->ScanLine(y) + 4 * x;
      const uint8_t* theirs = theirs_at(x, y);
      for (int i = 0; i < 4; ++i) {
        if (std::abs(int(ours[i]) - int(theirs[i])) > 2) {
          std::fprintf(stderr, "pixel %d, %d: framework %d, %s %d in byte %d\n", x, y, ours[i], peer, theirs[i], i);
          return false;
        }
      }
      ++compared;
    }
  }
  return compared > 0;
}

bool same_picture() {
  rFramework f;
  rCairo c;
  rQt q;
  if (!f.Attach()) return false;
  f.ClipPeriod(red(0.5));
  cairo_t* cr = cairo_create(c.surface);
  c.ClipPeriod(cr, 0.5);
  cairo_destroy(cr);
  {
    QPainter painter(&q.image);
    rQt::Prepare(painter);
    q.ClipPeriod(painter, 0.5);
  }
  return clips_agree(f, "cairo", [&](int32_t x, int32_t y) { return c.Pixel(x, y); }) &&
         clips_agree(f, "qt", [&](int32_t x, int32_t y) { return q.Pixel(x, y); });
}

// One pass of radial fills each: both must change about the same pixels (their colours
// differ a little: Cairo interpolates pre-multiplied).
bool gradients_cover_alike() {
  rFramework f;
  rCairo c;
  if (!f.Attach()) return false;
  cGradientRadial circle(0, 100);
  add_stops(circle);
  f.rs.SetFillGradient(&circle);
  f.rs.NoPen();
  cPath path;
  cairo_t* cr = cairo_create(c.surface);
  for (const rBenchPath& p : bench_paths()) {
    build_path(path, p);
    f.rs.SetCurrentPath(&path.Vertices(), 0, 0);
    f.rs.RenderShape(SHAPE_FILL, nullptr, true, false, nullptr);
    cairo_pattern_t* pattern = cairo_pattern_create_rgba(0, 0, 0, 1);
    cairo_set_source(cr, pattern);
    cairo_path_of(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
  }
  cairo_destroy(cr);
  rQt q;
  {
    QPainter painter(&q.image);
    rQt::Prepare(painter);
    QPainterPath qt_path;
    for (const rBenchPath& p : bench_paths()) {
      qt_path_of(qt_path, p);
      painter.fillPath(qt_path, Qt::black);
    }
  }
  int64_t ours = 0, by_cairo = 0, by_qt = 0;
  for (int32_t y = 0; y < cnHeight; ++y) {
    for (int32_t x = 0; x < cnWidth; ++x) {
      const uint8_t* a = f.bitmap->ScanLine(y) + 4 * x;
      ours += (a[0] & a[1] & a[2]) != 255 ? 1 : 0;
      by_cairo += c.Pixel(x, y)[0] != 255 ? 1 : 0;
      by_qt += q.Pixel(x, y)[0] != 255 ? 1 : 0;
    }
  }
  for (const auto& [peer, theirs] : {std::pair{"cairo", by_cairo}, std::pair{"qt", by_qt}}) {
    if (theirs == 0 || std::llabs(ours - theirs) > theirs / 50) {
      std::fprintf(stderr, "gradient fills: framework changed %lld pixels, %s %lld\n", (long long)ours, peer,
                   (long long)theirs);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    if (!same_picture()) {
      std::fprintf(stderr, "the framework and cairo clip differently\n");
      return false;
    }
    if (!gradients_cover_alike()) return false;
    if (!same_fills()) {
      std::fprintf(stderr, "the framework and cairo fill differently\n");
      return false;
    }
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    struct rMeasure {
      const char* what;
      const char* ours;
      const char* cairo;
      const char* qt;
      const char* unit;
    } measures[] = {
        {"attach, reset and detach", "BM_framework_attach", "BM_cairo_create", "BM_qt_begin", "ns"},
        {"ellipse clip period, opaque", "BM_framework_clip_opaque", "BM_cairo_clip_opaque", "BM_qt_clip_opaque", "ms"},
        {"ellipse clip period, half transparent", "BM_framework_clip_half", "BM_cairo_clip_half", "BM_qt_clip_half",
         "ms"},
        {"1,000 paths filled", "BM_framework_fill", "BM_cairo_fill", "BM_qt_fill", "ms"},
        {"1,000 paths stroked, width 1", "BM_framework_stroke1", "BM_cairo_stroke1", "BM_qt_stroke1", "ms"},
        {"1,000 paths stroked, width 3", "BM_framework_stroke3", "BM_cairo_stroke3", "BM_qt_stroke3", "ms"},
        {"1,000 paths, linear gradient fills", "BM_framework_linear", "BM_cairo_linear", "BM_qt_linear", "ms"},
        {"1,000 paths, radial gradient fills", "BM_framework_radial", "BM_cairo_radial", "BM_qt_radial", "ms"},
    };
    for (const rMeasure& m : measures) zef_bench::print_time_ratio(reporter, m.what, m.ours, m.cairo, "cairo", m.unit);
    for (const rMeasure& m : measures) zef_bench::print_time_ratio(reporter, m.what, m.ours, m.qt, "qt", m.unit);
  };
  return zef_bench::run_main(argc, argv, run);
}
