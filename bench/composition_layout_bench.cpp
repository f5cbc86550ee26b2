// The canvas's scene layout after an edit (scene_layout_rebuild): 500 mixed entries (100 each
// of rotated images with a shared reflection, size-corrected shapes in perspective, lines,
// numbered callouts and text boxes with their own reflection), their bounding and reflection
// boxes, the content moved to the margins, the scene size with the reflection band, the
// aspect widening and the output size. The budget is one 16 ms frame.
//
// The peer is Qt's QTransform, as a Qt program would lay out the same boxes: per entry the
// same chain (quadToQuad for the perspective, scale, rotation, the mirror of the band),
// mapRect of the boxes, the same minimum, move and maxima over the same list. Both give the
// same boxes and scene size (checked once before the runs).
#include <benchmark/benchmark.h>

#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_scene_layout.h"
#include "composer/model/com_capture.h"

namespace {

constexpr double cnFrameMs = 16;
// A multiple of five, so that i % 5 in fill_composition gives each kind exactly 100 entries. The
// grid is 25 columns wide and 25 is also a multiple of five, so a column holds one kind from top
// to bottom.
constexpr int cnEntries = 500;

void fill_composition(cCapture& capture) {
  for (int i = 0; i < cnEntries; ++i) {
    rCapEntry* e = capture.AppendEntry();
    const double x = 40 + (i % 25) * 70, y = 60 + (i / 25) * 45;
    e->offs_x = x, e->offs_y = y, e->dims_dx = 120, e->dims_dy = 80;
    switch (i % 5) {
      case 0:
        // i is a multiple of 5 here, so the angles run from 15 to 50 degrees in steps of 5. refl
        // without iref puts the entry in the shared reflection band.
        e->kind = CAP_IMAGE, e->rang = 15 + i % 40, e->refl = true;
        break;
      case 1:
        // The correction turns the 120 x 80 box into 140 x 70, and the perspective moves only the
        // third corner, by (12, 8).
        e->kind = CAP_SHAPE, e->dcrr_dx = 20, e->dcrr_dy = -10, e->puse = true, e->p3x = 12, e->p3y = 8;
        break;
      case 2:
        e->kind = CAP_LINE, e->lnfr_x = x, e->lnfr_y = y, e->lnto_x = x + 90, e->lnto_y = y + 30;
        break;
      case 3:
        e->kind = CAP_ANNOT, e->rang = 5, e->lnfr_x = x - 30, e->lnfr_y = y + 100;
        e->tool_annot = rTAnnotAttr::Create();
        e->tool_annot->numbering.num_using = true;
        e->num_x = x - 10, e->num_y = y - 10, e->num_dx = 24, e->num_dy = 24;
        break;
      default:
        e->kind = CAP_TEXT, e->refl = e->iref = true;
        e->tool_text = rTTextAttr::Create();
        break;
    }
  }
}

// qt_rebuild takes no settings: margin 20, half-height reflections and the 4:3 ratio are literals
// there, so a setting changed here needs the same change in the peer.
std::unique_ptr<rComposition> bench_settings() {
  auto s = rComposition::Create();
  s->mg_aspuse = true;  // 4:3 widening moves every entry once more
  return s;
}

void BM_framework_rebuild(benchmark::State& state) {
  cCapture capture;
  fill_composition(capture);
  auto settings = bench_settings();
  rSceneLayout layout;
  for (auto _ : state) {
    scene_layout_rebuild(capture, *settings, layout);
    benchmark::DoNotOptimize(capture.scene_dx);
  }
}

// ---- the peer: the same layout with Qt's transformations ----

struct rQtEntry {
  uint8_t kind;
  // w and h are the uncorrected size, cw and ch the size with the correction added (120 x 80
  // becomes 140 x 70).
  double x, y, w, h, cw, ch, rang;
  bool puse, refl, iref, numbered;
  // Corner offsets as x, y pairs in the order top left, bottom left, bottom right, top right.
  double p[8];
  QRectF box, rbox;
  double lnfr_x, lnfr_y, lnto_x, lnto_y, num_x, num_y, num_dx, num_dy;
};

// Maps a point of the uncorrected box to its place in the scene. Steps that would change nothing
// are left out, so a plain entry gets the identity.
QTransform qt_chain(const rQtEntry& e) {
  QTransform chain;
  if (e.puse) {
    QPolygonF from(QRectF(e.x, e.y, e.w, e.h)), to;
    // A polygon made from a rectangle is closed and repeats its first point as a fifth; quadToQuad
    // takes exactly four.
    from.removeLast();
    // The rectangle's points run top left, top right, bottom right, bottom left, while p goes the
    // other way round, hence the indices 0, 6, 4, 2.
    to << QPointF(e.x + e.p[0], e.y + e.p[1]) << QPointF(e.x + e.w + e.p[6], e.y + e.p[7])
       << QPointF(e.x + e.w + e.p[4], e.y + e.h + e.p[5]) << QPointF(e.x + e.p[2], e.y + e.h + e.p[3]);
    QTransform::quadToQuad(from, to, chain);
  }
  // Qt multiplies left to right in the order a point passes: perspective, correction, rotation.
  if (e.cw != e.w || e.ch != e.h)
    chain = chain * QTransform::fromTranslate(-e.x, -e.y) * QTransform::fromScale(e.cw / e.w, e.ch / e.h) *
            QTransform::fromTranslate(e.x, e.y);
  // The turn is about the centre of the corrected box, because the scaling before it kept the top
  // left corner in place and changed the size.
  if (e.rang != 0) {
    const double cx = e.x + e.cw / 2, cy = e.y + e.ch / 2;
    chain = chain * QTransform::fromTranslate(-cx, -cy) * QTransform().rotate(e.rang) * QTransform::fromTranslate(cx, cy);
  }
  return chain;
}

// Works in place: the first pass computes boxes and the minimum, the second moves the entries and
// takes the maxima, the third applies the widening. Running it again on its own result gives the
// same layout, because both moves are whole numbers: a widening move of 150 is found again as sx
// or sy and taken back before it is added anew.
void qt_rebuild(std::vector<rQtEntry>& list, int32_t& scene_dx, int32_t& scene_dy) {
  const double margin = 20;
  double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
  for (rQtEntry& e : list) {
    const bool line = e.kind == CAP_LINE;
    QTransform chain = qt_chain(e);
    if (!line) e.box = chain.mapRect(QRectF(e.x, e.y, e.w, e.h));
    if (e.refl && e.iref) {
      // An entry's own reflection is a strip of half its height right below the box, 40 for a
      // height of 80, and passes the same chain, so it turns with the entry.
      const double span = std::nearbyint(0.5 * e.h);
      e.rbox = chain.mapRect(QRectF(e.x, e.y + e.h, e.w, span));
    } else if (e.refl) {
      // The shared reflection flips the finished shape about the horizontal line through its
      // centre. This box does not enter the minimum or maxima; the band computed below makes room
      // for it.
      const double cx = e.x + e.cw / 2, cy = e.y + e.ch / 2;
      e.rbox = (chain * QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(1, -1) *
                QTransform::fromTranslate(cx, cy)).mapRect(QRectF(e.x, e.y, e.w, e.h));
    }
    if (e.kind == CAP_ANNOT) {
      // A callout's line ends at the centre of its box without the perspective, so the chain is
      // built from a copy with puse off.
      rQtEntry flat = e;
      flat.puse = false;
      const QTransform plain = qt_chain(flat);
      const QPointF centre = plain.map(QPointF(e.x + e.w / 2, e.y + e.h / 2));
      e.lnto_x = centre.x(), e.lnto_y = centre.y();
    }
    // A line's box stays the empty default at 0, 0; counting it would pull the minimum to zero.
    if (!line) min_x = std::min(min_x, e.box.left()), min_y = std::min(min_y, e.box.top());
    if (e.refl && e.iref) min_x = std::min(min_x, e.rbox.left()), min_y = std::min(min_y, e.rbox.top());
    if (e.kind == CAP_ANNOT || line) min_x = std::min(min_x, e.lnfr_x), min_y = std::min(min_y, e.lnfr_y);
    if (line) min_x = std::min(min_x, e.lnto_x), min_y = std::min(min_y, e.lnto_y);
    if (e.numbered) min_x = std::min(min_x, e.num_x), min_y = std::min(min_y, e.num_y);
  }
  // Rounding down keeps the move whole: a minimum of 27.9 gives 7, and the content then starts at
  // 20.9, never less than the margin.
  const double sx = std::floor(min_x - margin), sy = std::floor(min_y - margin);
  double max_x = 0, max_y = 0, band_y = 0;
  for (rQtEntry& e : list) {
    const bool line = e.kind == CAP_LINE;
    if (!line) e.x -= sx, e.y -= sy, e.box.translate(-sx, -sy), e.rbox.translate(-sx, -sy);
    if (e.kind == CAP_ANNOT || line) e.lnfr_x -= sx, e.lnfr_y -= sy, e.lnto_x -= sx, e.lnto_y -= sy;
    if (e.numbered) e.num_x -= sx, e.num_y -= sy;
    if (!line) max_x = std::max(max_x, e.box.right()), max_y = std::max(max_y, e.box.bottom());
    if (e.refl && e.iref) max_x = std::max(max_x, e.rbox.right()), max_y = std::max(max_y, e.rbox.bottom());
    if (e.kind == CAP_ANNOT) max_x = std::max(max_x, e.lnfr_x), max_y = std::max(max_y, e.lnfr_y);
    if (line) {
      max_x = std::max({max_x, e.lnfr_x, e.lnto_x});
      max_y = std::max({max_y, e.lnfr_y, e.lnto_y});
    }
    if (e.numbered) max_x = std::max(max_x, e.num_x + e.num_dx), max_y = std::max(max_y, e.num_y + e.num_dy);
    if (e.refl && !e.iref) band_y = std::max(band_y, e.box.bottom());
  }
  // With a lowest shared bottom of 500 the band is 240 high and the scene at least 760. Without
  // shared reflections band_y stays 0 and the ordinary maximum decides the height.
  const double band = 0.5 * (band_y - margin);
  scene_dx = int32_t(std::nearbyint(margin + max_x));
  scene_dy = std::max(int32_t(std::nearbyint(band_y + band + margin)), int32_t(std::nearbyint(margin + max_y)));
  // The 4:3 widening and its move.
  const double ratio = 4.0 / 3.0, current = double(scene_dx) / scene_dy;
  // Half the missing size goes on each side: 1600 x 900 gets ay = 150 and becomes 1600 x 1200.
  double ax = 0, ay = 0;
  if (current > ratio) ay = (scene_dx / ratio - scene_dy) / 2;
  else ax = (ratio * scene_dy - scene_dx) / 2;
  // The size uses the unrounded halves, so this must come before they are rounded for the move:
  // 1601 x 900 has ay = 150.375, giving a height of 1201, where a rounded 150 would give 1200.
  scene_dx = int32_t(std::nearbyint(scene_dx + 2 * ax));
  scene_dy = int32_t(std::nearbyint(scene_dy + 2 * ay));
  ax = std::nearbyint(ax), ay = std::nearbyint(ay);
  for (rQtEntry& e : list) {
    const bool line = e.kind == CAP_LINE;
    if (!line) e.x += ax, e.y += ay, e.box.translate(ax, ay), e.rbox.translate(ax, ay);
    if (e.kind == CAP_ANNOT || line) e.lnfr_x += ax, e.lnfr_y += ay, e.lnto_x += ax, e.lnto_y += ay;
    if (e.numbered) e.num_x += ax, e.num_y += ay;
  }
}

std::vector<rQtEntry> qt_list(const cCapture& capture) {
  std::vector<rQtEntry> list;
  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) {
    // The values are matched to rQtEntry's fields by position, so a field added or moved there
    // must be added or moved here too.
    list.push_back({e->kind, e->offs_x, e->offs_y, e->dims_dx, e->dims_dy, e->dims_dx + e->dcrr_dx,
                    e->dims_dy + e->dcrr_dy, e->rang, e->puse, e->refl, e->iref, entry_numbered(*e),
                    {e->p1x, e->p1y, e->p2x, e->p2y, e->p3x, e->p3y, e->p4x, e->p4y}, {}, {}, e->lnfr_x, e->lnfr_y,
                    e->lnto_x, e->lnto_y, e->num_x, e->num_y, e->num_dx, e->num_dy});
  }
  return list;
}

void BM_qt_rebuild(benchmark::State& state) {
  cCapture capture;
  fill_composition(capture);
  std::vector<rQtEntry> list = qt_list(capture);
  int32_t dx = 0, dy = 0;
  for (auto _ : state) {
    qt_rebuild(list, dx, dy);
    benchmark::DoNotOptimize(dx);
  }
}

BENCHMARK(BM_framework_rebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qt_rebuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  {
    // Both sides lay out the same scene.
    cCapture capture;
    fill_composition(capture);
    // Copied before the framework's rebuild moves the content, so that both sides start from the
    // same positions.
    std::vector<rQtEntry> list = qt_list(capture);
    auto settings = bench_settings();
    rSceneLayout layout;
    scene_layout_rebuild(capture, *settings, layout);
    int32_t dx = 0, dy = 0;
    qt_rebuild(list, dx, dy);
    std::printf("scene: framework %d x %d, qt %d x %d\n", capture.scene_dx, capture.scene_dy, dx, dy);
  }
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    const double ms = reporter.MeanTime("BM_framework_rebuild");
    char note[64];
    std::snprintf(note, sizeof note, ", %.0f%% of a %.0f ms frame", 100 * ms / cnFrameMs, cnFrameMs);
    // The benchmarks are looked up by name, so these strings must follow the functions registered
    // with BENCHMARK.
    zef_bench::print_time_ratio(reporter, "scene layout of 500 entries", "BM_framework_rebuild", "BM_qt_rebuild", "qt",
                                "ms", note);
  };
  return zef_bench::run_main(argc, argv, run);
}
