// AGG's scan-line rasteriser, with a path's coverage taken once under its fill rule.
//
// AGG accumulates, per cell, the signed area of every edge that passes through it and
// turns |area| into coverage (clamped for non-zero, folded for even-odd). That is exact
// while the winding number within a cell stays in {0, 1} or in {0, -1}; where outlines of
// one path lie on or cross each other (a line drawn twice, two overlapping sub-paths, a
// self-crossing star, the outline polygons of a stroke) the areas add up and a 0.4-pixel
// line drawn twice comes out solid. cRegionRasterizer keeps AGG's cells for every pixel
// where that cannot happen, so simple paths draw exactly as before, and finds the rest:
// the path's edges are kept beside AGG's cells; rows where the winding number leaves
// {0, s} are sampled in cnRegionRows sub-rows (split again where an edge starts or ends),
// each measured exactly along x, and the pixels where it did take the sampled coverage of
// the fill rule's region.
//
// It is a drop-in for agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> wherever
// the caller holds this type (the add_path, sweep and clip calls are hidden, not virtual).
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_u.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <vector>

// Sub-rows of a pixel row whose winding number leaves {0, s}.
inline constexpr int cnRegionRows = 16;
// Coordinates beyond this many pixels (or not finite) leave a path to AGG's cells alone.
inline constexpr double cnRegionLimit = 1e9;
// The measure's work (crossings visited, edges sorted) is held within this many times AGG's
// own cells (about one per pixel an edge passes within the clip box) plus cnRegionWorkBase: a
// path past that (thousands of tiny outlines piled on a few rows, a stroke of sub-pixel
// dashes) is left to AGG's cells alone, where it would otherwise take a time of the square of
// its edges on every row. The drawings of the composer and the designer stay far inside it.
inline constexpr double cnRegionWorkPerCell = 4;
inline constexpr double cnRegionWorkBase = 1 << 18;

class cRegionRasterizer : public agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> {
  using tBase = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

 public:
  void reset() {
    tBase::reset();
    mEdges.clear();
    mFirstEdge = 0;
    mOutlines = mTurns = 0;
    mCells = 0;
    mWild = false;
    mHas = false;
    mSwept = false;
  }
  void filling_rule(agg::filling_rule_e rule) {
    tBase::filling_rule(rule);
    mEvenOdd = rule == agg::fill_even_odd;
  }
  void clip_box(double x1, double y1, double x2, double y2) {
    tBase::clip_box(x1, y1, x2, y2);
    mClipX1 = x1 < x2 ? x1 : x2;
    mClipX2 = x1 < x2 ? x2 : x1;
    mClipY1 = y1 < y2 ? y1 : y2;
    mClipY2 = y1 < y2 ? y2 : y1;
    mClipping = true;
  }
  // Whether the box (x1 <= x2, y1 <= y2) lies within the clip box, where clipping changes
  // none of its outlines.
  bool clip_holds(double x1, double y1, double x2, double y2) const {
    return !mClipping || (x1 >= mClipX1 && x2 <= mClipX2 && y1 >= mClipY1 && y2 <= mClipY2);
  }
  // Whether the path added so far is swept from AGG's cells alone, for reasons that hold
  // wherever the path is moved by whole pixels: one outline that turns back in y at most
  // twice, or three edges or fewer (Prepare measures nothing for them).
  bool cells_alone() {
    Close();
    return !mWild && (mEdges.size() <= 3 || (mOutlines == 1 && mTurns <= 2));
  }
  void reset_clipping() {
    tBase::reset_clipping();
    mClipping = false;
  }

  template <class VertexSource>
  void add_path(VertexSource& vs, unsigned path_id = 0) {
    double x, y;
    unsigned cmd;
    vs.rewind(path_id);
    if (mSwept) reset();
    while (!agg::is_stop(cmd = vs.vertex(&x, &y))) add_vertex(x, y, cmd);
  }
  void add_vertex(double x, double y, unsigned cmd) {
    if (agg::is_move_to(cmd)) {
      Close();
      if (!(std::fabs(x) < cnRegionLimit && std::fabs(y) < cnRegionLimit)) mWild = true;
      mStartX = mLastX = x, mStartY = mLastY = y;
      mHas = true;
    } else if (agg::is_vertex(cmd)) {
      Edge(x, y);
    } else if (agg::is_close(cmd)) {
      Close();
    }
    tBase::add_vertex(x, y, cmd);
  }

  bool rewind_scanlines() {
    Close();
    mSwept = true;
    const bool any = tBase::rewind_scanlines();
    if (any) Prepare();
    return any;
  }

  template <class Scanline>
  bool sweep_scanline(Scanline& sl) {
    // Prepare's estimate of the measure missed by far (edges that change places on every
    // line): the rows left are swept from the cells alone.
    if (!mOverlapRows.empty() && mWork > 2 * mBudget) mOverlapRows.clear();
    if (mOverlapRows.empty()) return tBase::sweep_scanline(sl);
    mRowLine.reset(min_x(), max_x());
    if (!tBase::sweep_scanline(mRowLine)) return false;
    const int y = mRowLine.y();
    if (!OverlapRow(y)) {
      Copy(mRowLine, sl);
      return true;
    }
    Measure(y);
    sl.reset_spans();
    const int count = int(mCover.size());
    for (int i = 0; i < count;) {
      const unsigned cover = mCover[size_t(i)];
      int run = 1;
      while (i + run < count && mCover[size_t(i + run)] == cover) ++run;
      if (cover != 0) {
        if (run == 1) {
          sl.add_cell(mRowX + i, cover);
        } else {
          sl.add_span(mRowX + i, unsigned(run), cover);
        }
      }
      i += run;
    }
    if (sl.num_spans() == 0) return sweep_scanline(sl);
    sl.finalize(y);
    return true;
  }

 private:
  struct rEdge {
    double x0, y0, x1, y1;  // y0 < y1
    int dir;                // +1 downwards, -1 upwards
    double slope;           // dx / dy
    bool turn0 = true, turn1 = true;  // whether the outline turns back at y0, at y1
  };

  void Edge(double x, double y) {
    if (!mHas) return;
    // A path with a coordinate that is not finite or out of all measure is left to AGG's
    // cells alone (whose clipping holds it): sorting and measuring need ordered numbers.
    if (!(std::fabs(x) < cnRegionLimit && std::fabs(y) < cnRegionLimit)) mWild = true;
    if (!mWild) mCells += Reach(x, mLastX, mClipX1, mClipX2) + Reach(y, mLastY, mClipY1, mClipY2) + 1;
    if (!mWild && y != mLastY) {
      const double slope = (x - mLastX) / (y - mLastY);
      mEdges.push_back(y > mLastY ? rEdge{mLastX, mLastY, x, y, 1, slope} : rEdge{x, y, mLastX, mLastY, -1, slope});
      if (mEdges.size() > mFirstEdge + 1) Continue(mEdges[mEdges.size() - 2], mEdges.back());
    }
    mLastX = x, mLastY = y;
  }
  // How far a to b reaches within lo to hi (within the clip box when there is one).
  double Reach(double a, double b, double lo, double hi) const {
    if (mClipping) a = std::clamp(a, lo, hi), b = std::clamp(b, lo, hi);
    return std::fabs(a - b);
  }
  void Close() {
    if (!mHas) return;
    Edge(mStartX, mStartY);
    if (mEdges.size() > mFirstEdge + 1) Continue(mEdges.back(), mEdges[mFirstEdge]);
    if (mEdges.size() > mFirstEdge) ++mOutlines;
    mFirstEdge = mEdges.size();
    mHas = false;
  }
  // Where the outline goes on in the same direction (flattened curves, mostly), the
  // crossings keep their order and winding: no probe is needed at that vertex.
  void Continue(rEdge& before, rEdge& after) {
    if (before.dir != after.dir) {
      ++mTurns;
      return;
    }
    (before.dir > 0 ? before.turn1 : before.turn0) = false;
    (after.dir > 0 ? after.turn0 : after.turn1) = false;
  }
  template <class From, class To>
  static void Copy(From& from, To& to) {
    to.reset_spans();
    auto span = from.begin();
    for (unsigned n = from.num_spans(); n > 0; --n, ++span) {
      to.add_cells(span->x, unsigned(span->len), span->covers);
    }
    to.finalize(from.y());
  }

  // Finds the rows whose winding number leaves {0, s} (none: AGG's sweep stays as it is).
  void Prepare();
  bool OverlapRow(int y) const;
  // The coverage of row y, from mRowLine (AGG's, where the winding number stays in
  // {0, s}) and from the sub-rows elsewhere, into mCover from mRowX.
  void Measure(int y);
  // The crossings of the edges with the line at yc, sorted by x; answers false when the
  // winding number along it leaves {0, s}. yc only grows between calls of Restart.
  // mSwapped tells whether two edges changed places since the line before.
  void Restart();
  bool Crossings(double yc);
  // The bands of row y: rows sub-rows, split again where an edge starts or ends (only
  // where the outline turns back, with turns_only). mRowStops counts every start and end
  // within the row, turning or not.
  void Bands(int y, int rows, bool turns_only);

  struct rCrossing {
    double x;
    int dir;
    const rEdge* edge;
  };
  std::vector<rEdge> mEdges;
  std::vector<rCrossing> mCrossings;
  size_t mNext = 0, mRowStops = 0;
  double mCells = 0;               // AGG's cells, about: the pixels the edges pass
  double mWork = 0, mBudget = 0;   // crossings visited, and how many the path may take
  size_t mFirstEdge = 0;  // the current outline's first edge
  int mOutlines = 0, mTurns = 0;  // closed outlines, vertices where one turns back in y
  std::vector<uint8_t> mOverlapRows;  // from mFirstRow
  int mFirstRow = 0;
  std::vector<unsigned> mCover;
  std::vector<double> mArea, mAreaSteps;
  std::vector<double> mBands;
  std::vector<int> mDeep, mPositive, mNegative;
  int mRowX = 0;
  agg::scanline_u8 mRowLine;
  double mStartX = 0, mStartY = 0, mLastX = 0, mLastY = 0;
  double mClipX1 = 0, mClipX2 = 0, mClipY1 = 0, mClipY2 = 0;
  bool mHas = false, mSwept = false, mSwapped = false, mWild = false, mEvenOdd = false, mClipping = false;
};
