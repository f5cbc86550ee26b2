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
// One sweep can also give the rows of the same path moved by whole pixels into another target
// (share_moved: the hit mask a drawing records beside its paint): AGG's cells of the moved
// path are the path's own moved, so they are swept once; the overlap measure is kept for each
// place apart (cRegionMeasure), since its arithmetic in doubles is not exact under a move.
// Where a clip box cuts the path, the clipper's cut points are worked out in doubles in each
// place and may round differently: the moved path is then added to a probe (check_moved), and
// its rows are given only when the probe's clipped edges are the path's own moved.
//
// It is a drop-in for agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> wherever
// the caller holds this type (the add_path, sweep and clip calls are hidden, not virtual).
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include "framework/render/geometry/zef_cell_store.h"

#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <memory>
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
// A path of at most this many edges is tried by cRegionMeasure::Untangled, whose work grows
// with the edges times those side by side on a line.
inline constexpr size_t cnUntangledEdges = 128;

// The overlap measure of one path in one place: its edges, the rows where its winding number
// leaves {0, s}, and the coverage of such a row. A rasteriser keeps one for the path it is given
// and, while it shares its sweep, one more for the path moved by whole pixels.
class cRegionMeasure {
 public:
  struct rEdge {
    double x0, y0, x1, y1;  // y0 < y1
    int dir;                // +1 downwards, -1 upwards
    double slope;           // dx / dy (worked out by Prepare, for paths it measures)
    bool turn0 = true, turn1 = true;  // whether the outline turns back at y0, at y1
    int32_t at = 0;     // this edge's place in edges (kept by Sort)
    int32_t next = -1;  // where !turn1: the edge the outline goes on in from y1, the same way
  };

  // The path as it is added (the rasteriser fills these).
  std::vector<rEdge> edges;
  double cells = 0;               // AGG's cells, about: the pixels the edges pass
  int outlines = 0, turns = 0;    // closed outlines, vertices where one turns back in y
  // Of the first closed outline: where its edges end, and its turns.
  size_t firstEdges = 0;
  int firstTurns = 0;
  bool wild = false;              // a coordinate not finite or out of all measure
  bool evenOdd = false;
  bool clipping = false;
  // Whether Prepare takes a row where nothing starts or ends and every edge is upright (the
  // sides of a box's border) as the probe above answered, without probing it again.
  bool steadyRows = true;
  // Whether the probes leave out what cannot have changed since the probe before: the filter
  // of ended edges while none ends, the winding number along crossings that kept their order,
  // the sort of a row's bands where nothing starts or ends; and whether slopes are worked out
  // only for a path that is measured, once for the path and its moved copy. Off, every probe
  // does all of it, as a reference for the quick one.
  bool quickProbes = true;
  // Whether a path of two nested outlines (Nested) or of few edges kept apart (Untangled) is
  // swept from AGG's cells without the probe. Off, it is probed, as a reference.
  bool spareNested = true;
  // Whether Apart's answers are kept for the last paths it checked and given again to a path of
  // the same edges (a drawing's borders come again every frame, and the check costs some 200
  // instructions an edge, the look-up some 20). Off, every path is checked, as a reference.
  bool keepApart = true;
  double clipX1 = 0, clipX2 = 0, clipY1 = 0, clipY2 = 0;

  void Clear() {
    edges.clear();
    outlines = turns = 0;
    cells = 0;
    wild = false;
    mOrdered = false;
    firstEdges = 0;
    firstTurns = 0;
    mSpared = -1;
    mInOrder = true;
  }
  // This measure as the same path's moved by (-dx, -dy) would be, with the clip box (0, 0,
  // width, height): the coordinates, their differences and so every edge are exact as long
  // as they and the move lie within [0, 2^20) and the box holds the moved path.
  void Moved(const cRegionMeasure& from, int dx, int dy, double width, double height);
  // Whether the path as added so far is swept from AGG's cells alone (Prepare measures nothing):
  // one outline that turns back in y at most twice, three edges or fewer, or a coordinate out
  // of all measure (the edges kept before it are not the whole path).
  bool CellsAlone() const { return wild || edges.size() <= 3 || (outlines == 1 && turns <= 2); }

  // Whether the path is two outlines, one within the other, of which no crossings can change
  // places on the lines the measure samples: each turns back in y only at its top and bottom,
  // they wind against each other, and the inner's sides keep within the outer's, and each
  // outline's sides apart, by more than the rounding of a crossing, on every line (checked on
  // the edges, where the sides are straight between vertices). The winding number then stays
  // in {0, s} on those lines, and the measure, probing, would leave every pixel to AGG's
  // cells: the border of a box or an ellipse whose pen leaves a hole.
  bool Nested();
  // Whether the path, of cnUntangledEdges edges or fewer, keeps its crossings on every line the
  // measure samples in the order they take between the vertices' heights, and winds in {0, s}
  // along them: between two heights where a vertex lies, no edge starts or ends and each is
  // straight, so the edges side by side there, each more than the rounding of a crossing from
  // the next at both heights (or meeting at a vertex of both, drawing away fast enough), keep
  // their order on every line between. A star, filled or bordered, whose outlines turn in y
  // at every point; the measure, probing, would leave every pixel to AGG's cells.
  bool Untangled();
  // Whether the path is swept from AGG's cells without a probe for what it is: CellsAlone, or
  // Nested or Untangled where those are spared. The same holds for the path moved, whose copy
  // then needs no edges: Unmeasured leaves it no rows instead.
  bool Spared() { return CellsAlone() || (spareNested && Apart()); }
  void Unmeasured() { mOverlapRows.clear(); }

  // Sorts the edges by their tops and works out their slopes, when Prepare will measure the
  // path: a copy made by Moved before Prepare takes them as they are, instead of sorting again.
  void Order();
  // Finds the rows from first_row to last_row whose winding number leaves {0, s} (none: AGG's
  // sweep stays as it is).
  void Prepare(int first_row, int last_row);
  // Whether row y is measured; drops the rows when the measure outgrew its bound.
  bool Measuring() {
    // Prepare's estimate missed by far (edges that change places on every line): the rows
    // left are swept from the cells alone.
    if (!mOverlapRows.empty() && mWork > 2 * mBudget) mOverlapRows.clear();
    return !mOverlapRows.empty();
  }
  // The work counted against the bound so far (crossings visited, edges sorted).
  double Work() const { return mWork; }
  bool OverlapRow(int y) const {
    const int at = y - mFirstRow;
    return at >= 0 && at < int(mOverlapRows.size()) && mOverlapRows[size_t(at)] != 0;
  }
  // The coverage of row y of width pixels from row_x: AGG's (line, its x at row_x) where the
  // winding number stays in {0, s}, the sub-rows' elsewhere; Runs then passes it on.
  template <class Line>
  void Measure(int y, const Line& line, int line_x, int row_x, int width, const int* gamma) {
    mRowX = row_x;
    mCover.assign(size_t(width), 0);
    auto span = line.begin();
    for (unsigned count = line.num_spans(); count > 0; --count, ++span) {
      const int len = span->len < 0 ? -span->len : span->len;
      for (int i = 0; i < len; ++i) {
        const int at = span->x - line_x + i;
        if (at >= 0 && at < width) mCover[size_t(at)] = span->covers[span->len < 0 ? 0 : i];
      }
    }
    MeasureRow(y, width, gamma);
  }
  // The measured row as runs of one cover (none of 0): to(x, length, cover).
  template <class To>
  void Runs(To&& to) const {
    const int count = int(mCover.size());
    for (int i = 0; i < count;) {
      const unsigned cover = mCover[size_t(i)];
      int run = 1;
      while (i + run < count && mCover[size_t(i + run)] == cover) ++run;
      if (cover != 0) to(mRowX + i, run, cover);
      i += run;
    }
  }

 private:
  // The sub-rows' coverage of row y, through gamma, into mCover where they decide it.
  void MeasureRow(int y, int width, const int* gamma);
  // The crossings of the edges with the line at yc, sorted by x; yc only grows between calls
  // of Restart. mSwapped tells whether two edges changed places since the line before.
  // Within answers false when the winding number along the last line leaves {0, s}.
  void Restart();
  void Crossings(double yc);
  bool Within();
  // Whether Prepare measures anything (it sets the bound and counts the sort of the edges).
  bool Measured();
  void Sort();
  // The bands of row y: rows sub-rows, split again where an edge starts or ends (only
  // where the outline turns back, with turns_only). mRowStops counts every start and end
  // within the row, turning or not.
  void Bands(int y, int rows, bool turns_only);
  // Whether, after the probes so far, nothing starts or ends above bottom and every edge
  // crossed is upright: the row ending at bottom then probes as the last probe did.
  bool Steady(double bottom) const;
  // How many rows from top, at most most, are quiet: nothing starts or ends above the last
  // one's bottom, and each pair of neighbouring crossings keeps apart from the last probe to
  // that row's middle. The probes at every such row's top and middle then keep the order and
  // the answer of the last probe; Quiet moves the crossings to the last row's middle. It tries
  // a run of rows at once (each row's span lies within the run's), shorter after a run that
  // failed, and a single row last, as every row was tried before.
  int Quiet(double top, int most);
  // Whether the row from top is one where every edge that starts or ends since the last probe
  // and above its bottom does so where its outline goes on the same way (the vertices of a
  // flattened curve), and the crossings keep their order at its top and middle: each ended
  // edge's place passes to the edge that goes on from it. Continued then leaves the crossings
  // as the probes at the top and middle would (the same dirs in the same order: the winding
  // answers as before) and counts their work as they would: the crossings, the moves of the
  // sort for the edges that came, and the band's edges.
  bool Continued(double top);
  // Whether each crossing's span from the last probe to the line at yc lies wholly left of its
  // right neighbour's (places and slopes finite); the places at yc go to mAhead.
  bool Apart(double yc);

  struct rCrossing {
    double x;
    int dir;
    const rEdge* edge;
  };
  std::vector<rCrossing> mCrossings;
  std::vector<double> mAhead;  // the crossings' places at a quiet row's middle
  int mQuietRun = 1;           // the run of quiet rows Quiet tries first
  std::vector<const rEdge*> mAt;  // Continued: each crossing's edge at a line
  std::vector<uint8_t> mCame;     // Continued: whether that edge came at the line
  std::vector<int32_t> mPlaces;   // Sort: each edge's place after the sort, by its place before
  struct rKey {
    double y0;
    int32_t at;
  };
  std::vector<rKey> mKeys;      // Sort: the edges' tops and places, sorted
  std::vector<rEdge> mSorted;   // Sort: the edges in order, swapped in
  size_t mNext = 0, mRowStops = 0;
  // Of the crossings at the last line: the highest end of their edges, whether one slants,
  // and the winding answer along them (-1: not known since their order or number changed).
  double mEnds = 0;
  bool mSlanted = false;
  int mWithin = -1;
  bool mOrdered = false;  // Order sorted the edges for the next Prepare
  // Whether the probe is left out (Nested or Untangled), worked out once for the path and
  // handed to its moved copy.
  bool Apart();
  // Apart's answer (-1: not known) for the first mSparedEdges edges, and whether the edges
  // are still in the order they were added in (Nested needs the outlines apart).
  int mSpared = -1;
  size_t mSparedEdges = 0;
  bool mInOrder = true;
  // Apart's kept answers: of each path, all Nested and Untangled read (the edges in order,
  // their ends to the bit and ways, the outlines and turns), and the answer. Paths of more
  // edges are checked every time; the oldest answer gives way to a new one. A frame of the
  // composer's fifty objects checks nineteen paths: fewer places than a frame's paths would
  // let each push out the next before it comes again.
  static constexpr size_t cnKeptApart = 64, cnKeptApartEdges = 256;
  struct rKeptEdge {
    double x0, y0, x1, y1;
    int dir;
  };
  struct rKeptApart {
    std::vector<rKeptEdge> edges;
    size_t firstEdges = 0;
    int outlines = 0, turns = 0, firstTurns = 0;
    bool answer = false;
  };
  std::vector<rKeptApart> mKeptApart;
  size_t mKeptNext = 0;
  int KeptApart() const;  // the kept answer's place, or -1
  bool KeptMatches(const rKeptApart& kept) const;
  std::vector<const rEdge*> mSides[4];  // Nested: the outlines' sides, each from the top
  // Untangled: the vertices' heights, the edges by their tops, and the edges between two
  // heights with their places at both.
  struct rSlabEdge {
    const rEdge* edge;
    double top, bottom;
  };
  std::vector<double> mLevels;
  std::vector<const rEdge*> mByTop;
  std::vector<rSlabEdge> mSlab;
  double mWork = 0, mBudget = 0;   // crossings visited, and how many the path may take
  std::vector<uint8_t> mOverlapRows;  // from mFirstRow
  int mFirstRow = 0;
  std::vector<unsigned> mCover;
  std::vector<double> mArea, mAreaSteps;
  std::vector<double> mBands;
  std::vector<int> mDeep, mPositive, mNegative;
  int mRowX = 0;
  bool mSwapped = false;
};

// Scan lines that carry covers (not AGG's binary one).
template <class Scanline>
concept tCoveredScanline = requires(const Scanline& sl) { sl.begin()->covers; };

class cRegionRasterizer : public cCellRasterizer {
  using tBase = cCellRasterizer;

 public:
  // Takes the rows of a path moved by whole pixels, as its own sweep would give them: a span
  // of len covers from (x, y), or of -len pixels of covers[0] when len < 0.
  class cMovedRows {
   public:
    virtual void Span(int x, int y, int len, const agg::int8u* covers) = 0;
    // A row of AGG's sweep, its spans (in order of x and apart) each moved by (-dx, 0) onto
    // row y: one call for the row, which a target may write at once; by default each span
    // goes to Span.
    virtual void Spans(int y, int dx, const agg::scanline_p8::span* spans, unsigned count) {
      Each(y, dx, spans, count);
    }
    virtual void Spans(int y, int dx, const agg::scanline_u8::span* spans, unsigned count) {
      Each(y, dx, spans, count);
    }

   protected:
    ~cMovedRows() = default;
    template <class RowSpan>
    void Each(int y, int dx, const RowSpan* spans, unsigned count) {
      for (unsigned i = 0; i < count; ++i) Span(spans[i].x - dx, y, spans[i].len, spans[i].covers);
    }
  };

  void reset() {
    tBase::reset();
    mOwn.Clear();
    mFirstEdge = 0;
    mHas = false;
    mSwept = false;
    mMovedRows = nullptr;
    mChecked = mMovedGiven = false;
  }
  void filling_rule(agg::filling_rule_e rule) {
    tBase::filling_rule(rule);
    mOwn.evenOdd = rule == agg::fill_even_odd;
  }
  bool even_odd() const { return mOwn.evenOdd; }
  void clip_box(double x1, double y1, double x2, double y2) {
    tBase::clip_box(x1, y1, x2, y2);
    mOwn.clipX1 = x1 < x2 ? x1 : x2;
    mOwn.clipX2 = x1 < x2 ? x2 : x1;
    mOwn.clipY1 = y1 < y2 ? y1 : y2;
    mOwn.clipY2 = y1 < y2 ? y2 : y1;
    mOwn.clipping = true;
  }
  // Whether the box (x1 <= x2, y1 <= y2) lies within the clip box, where clipping changes
  // none of its outlines.
  bool clip_holds(double x1, double y1, double x2, double y2) const {
    return !mOwn.clipping || (x1 >= mOwn.clipX1 && x2 <= mOwn.clipX2 && y1 >= mOwn.clipY1 && y2 <= mOwn.clipY2);
  }
  // The clip box as clip_box was given it, corners in order; false while there is none.
  bool clip_box_given(double& x1, double& y1, double& x2, double& y2) const {
    x1 = mOwn.clipX1, y1 = mOwn.clipY1, x2 = mOwn.clipX2, y2 = mOwn.clipY2;
    return mOwn.clipping;
  }
  void reset_clipping() {
    tBase::reset_clipping();
    mOwn.clipping = false;
  }
  // Whether the overlap probes take steady rows as the row above (cRegionMeasure::steadyRows).
  void steady_rows(bool on) { mOwn.steadyRows = mMoved.steadyRows = on; }
  // Whether the overlap probes leave out what cannot have changed (cRegionMeasure::quickProbes).
  void quick_probes(bool on) { mOwn.quickProbes = mMoved.quickProbes = on; }
  // Whether two nested outlines are swept without the probe (cRegionMeasure::spareNested).
  void spare_nested(bool on) { mOwn.spareNested = mMoved.spareNested = on; }
  // Whether that check's answers are kept for paths that come again (cRegionMeasure::keepApart).
  void keep_apart(bool on) { mOwn.keepApart = mMoved.keepApart = on; }
  // Whether the last sweep measured row y of the path, and row y of its moved copy.
  bool overlap_row(int y) const { return mOwn.OverlapRow(y); }
  bool moved_overlap_row(int y) const { return mMoved.OverlapRow(y); }
  // The overlap measures' work so far, of the path and of its moved copy: the quick probes
  // count what the full probes they stand for would, so that the bound falls alike.
  double overlap_work() const { return mOwn.Work(); }
  double moved_overlap_work() const { return mMoved.Work(); }
  // The next sweep also gives to rows the rows that a rasteriser given the path added here
  // moved by (-dx, -dy), with the clip box (0, 0, width, height) and the same rule and gamma,
  // would sweep, byte for byte: AGG's cells of the one are the other's moved, and each
  // overlap measure is made from its own (exact) coordinates. The caller sees to it that the
  // path's box lies within this clip box and, moved, within that one, and that every
  // coordinate and the move lie within [0, 2^20) (then rounding to subpixels moves with them),
  // or else calls check_moved. Only a sweep into a scan line of covers (anti-aliased) gives
  // them; rows null ends it.
  void share_moved(int dx, int dy, int width, int height, cMovedRows* rows) {
    Close();
    mMovedRows = rows;
    mChecked = mMovedGiven = false;
    mMoveX = dx, mMoveY = dy;
    mMoveWidth = width, mMoveHeight = height;
  }
  // After share_moved, for a path whose move is not known to be exact (a clip box cuts it,
  // or a coordinate lies outside [0, 2^20)): moved is the path as the caller would add it to
  // this rasteriser with the clip box (0, 0, width, height), and it is added so to a probe.
  // The sweep then gives the rows only when the probe's clipped edges in subpixels are this
  // path's moved (so are AGG's cells), and the moved path's overlap measure is the probe's,
  // made from the moved coordinates themselves; moved_shared tells whether it gave them.
  template <class VertexSource>
  void check_moved(VertexSource& moved, unsigned path_id = 0) {
    if (!mProbe) mProbe = std::make_unique<cRegionRasterizer>();
    cRegionRasterizer& probe = *mProbe;
    probe.clip_box(0, 0, mMoveWidth, mMoveHeight);
    probe.reset();
    probe.mOwn.steadyRows = mOwn.steadyRows;
    probe.mOwn.quickProbes = mOwn.quickProbes;
    probe.mOwn.spareNested = mOwn.spareNested;
    probe.mOwn.keepApart = mOwn.keepApart;
    probe.add_path(moved, path_id);
    probe.Close();
    probe.close_polygon();
    mChecked = true;
  }
  // Whether the last sweep with share_moved gave the moved rows (a sweep that found no cells
  // gives none, and the moved path, its edges the same, has none either).
  bool moved_shared() const { return mMovedGiven; }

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
      if (!(std::fabs(x) < cnRegionLimit && std::fabs(y) < cnRegionLimit)) mOwn.wild = true;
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
    if (mMovedRows && mChecked) {
      if (mProbe->edges_moved_from(*this, mMoveX, mMoveY)) {
        std::swap(mMoved, mProbe->mOwn);
        mMoved.evenOdd = mOwn.evenOdd;
      } else {
        mMovedRows = nullptr;
      }
    }
    mMovedGiven = mMovedRows != nullptr;
    // The moved path's own sweep would sort its edges from the order they were added in into
    // the same order as the path's (every comparison sees the same, exact differences), and
    // work out the same slopes: the copy is made after the path's edges were put in order.
    if (any && mMovedRows && !mChecked && mOwn.quickProbes) mOwn.Order();
    if (any && mMovedRows && !mChecked && mOwn.Spared()) {
      mMoved.Unmeasured();
    } else if (any && mMovedRows) {
      if (!mChecked) mMoved.Moved(mOwn, mMoveX, mMoveY, mMoveWidth, mMoveHeight);
      mMoved.Prepare(min_y() - mMoveY, max_y() - mMoveY);
    }
    if (any) mOwn.Prepare(min_y(), max_y());
    if (mOwn.Measuring() || (mMovedRows && mMoved.Measuring())) {
      for (unsigned i = 0; i < unsigned(aa_scale); ++i) mGamma[i] = int(apply_gamma(i));
    }
    return any;
  }

  // A row that neither measure takes (most paths measure none) is AGG's row, and the moved
  // one its spans moved. That way is inlined into the caller's loop and the measured rows'
  // loop kept out of it: its frame and a call of MoveRow were set up for every row, some
  // eighty instructions a row that did no work.
  template <class Scanline>
  [[gnu::always_inline]] bool sweep_scanline(Scanline& sl) {
    if (mOwn.Measuring() || (mMovedRows && mMoved.Measuring())) return SweepMeasured(sl);
    if (!tBase::sweep_scanline(sl)) return Ended();
    if constexpr (tCoveredScanline<Scanline>) {
      if (mMovedRows) mMovedRows->Spans(sl.y() - mMoveY, mMoveX, sl.begin(), sl.num_spans());
    }
    return true;
  }

 private:
  template <class Scanline>
  [[gnu::noinline]] bool SweepMeasured(Scanline& sl) {
    for (;;) {
      const bool moved = mMovedRows && mMoved.Measuring();
      if (!mOwn.Measuring()) {
        if (!tBase::sweep_scanline(sl)) return Ended();
        if constexpr (tCoveredScanline<Scanline>) {
          if (mMovedRows) MoveRow(sl, moved);
        }
        return true;
      }
      mRowLine.reset(min_x(), max_x());
      if (!tBase::sweep_scanline(mRowLine)) return Ended();
      if constexpr (tCoveredScanline<Scanline>) {
        if (mMovedRows) MoveRow(mRowLine, moved);
      }
      const int y = mRowLine.y();
      if (!mOwn.OverlapRow(y)) {
        Copy(mRowLine, sl);
        return true;
      }
      mOwn.Measure(y, mRowLine, min_x(), min_x(), max_x() - min_x() + 1, mGamma);
      sl.reset_spans();
      mOwn.Runs([&](int x, int run, unsigned cover) {
        if (run == 1) {
          sl.add_cell(x, cover);
        } else {
          sl.add_span(x, unsigned(run), cover);
        }
      });
      if (sl.num_spans() == 0) continue;
      sl.finalize(y);
      return true;
    }
  }

  void Edge(double x, double y) {
    if (!mHas) return;
    // A path with a coordinate that is not finite or out of all measure is left to AGG's
    // cells alone (whose clipping holds it): sorting and measuring need ordered numbers.
    if (!(std::fabs(x) < cnRegionLimit && std::fabs(y) < cnRegionLimit)) mOwn.wild = true;
    if (!mOwn.wild) {
      mOwn.cells += Reach(x, mLastX, mOwn.clipX1, mOwn.clipX2) + Reach(y, mLastY, mOwn.clipY1, mOwn.clipY2) + 1;
    }
    auto& edges = mOwn.edges;
    if (!mOwn.wild && y != mLastY) {
      const double slope = mOwn.quickProbes ? 0 : (x - mLastX) / (y - mLastY);
      edges.push_back(y > mLastY ? cRegionMeasure::rEdge{mLastX, mLastY, x, y, 1, slope}
                                 : cRegionMeasure::rEdge{x, y, mLastX, mLastY, -1, slope});
      edges.back().at = int32_t(edges.size() - 1);
      if (edges.size() > mFirstEdge + 1) Continue(edges[edges.size() - 2], edges.back());
    }
    mLastX = x, mLastY = y;
  }
  // How far a to b reaches within lo to hi (within the clip box when there is one).
  double Reach(double a, double b, double lo, double hi) const {
    if (mOwn.clipping) a = std::clamp(a, lo, hi), b = std::clamp(b, lo, hi);
    return std::fabs(a - b);
  }
  void Close() {
    if (!mHas) return;
    Edge(mStartX, mStartY);
    auto& edges = mOwn.edges;
    if (edges.size() > mFirstEdge + 1) Continue(edges.back(), edges[mFirstEdge]);
    if (edges.size() > mFirstEdge && ++mOwn.outlines == 1) {
      mOwn.firstEdges = edges.size();
      mOwn.firstTurns = mOwn.turns;
    }
    mFirstEdge = edges.size();
    mHas = false;
  }
  // Where the outline goes on in the same direction (flattened curves, mostly), the
  // crossings keep their order and winding: no probe is needed at that vertex.
  void Continue(cRegionMeasure::rEdge& before, cRegionMeasure::rEdge& after) {
    if (before.dir != after.dir) {
      ++mOwn.turns;
      return;
    }
    (before.dir > 0 ? before.turn1 : before.turn0) = false;
    (after.dir > 0 ? after.turn0 : after.turn1) = false;
    if (before.dir > 0) {
      before.next = after.at;
    } else {
      after.next = before.at;
    }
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
  // The moved path's row of AGG's row line: measured where its own measure says so.
  template <class Line>
  void MoveRow(const Line& line, bool measuring) {
    const int y = line.y() - mMoveY;
    if (measuring && mMoved.OverlapRow(y)) {
      const int x = min_x() - mMoveX;
      mMoved.Measure(y, line, min_x(), x, max_x() - min_x() + 1, mGamma);
      mMoved.Runs([&](int at, int run, unsigned cover) {
        const agg::int8u c = agg::int8u(cover);
        mMovedRows->Span(at, y, run == 1 ? 1 : -run, &c);
      });
      return;
    }
    mMovedRows->Spans(y, mMoveX, line.begin(), line.num_spans());
  }
  bool Ended() {
    mMovedRows = nullptr;
    return false;
  }

  cRegionMeasure mOwn, mMoved;
  // check_moved's rasteriser of the moved path, whose sweep is never run, and whether the
  // moved rows wait for its check; whether the last sweep gave them.
  std::unique_ptr<cRegionRasterizer> mProbe;
  bool mChecked = false, mMovedGiven = false;
  int mGamma[aa_scale] = {};
  size_t mFirstEdge = 0;  // the current outline's first edge
  agg::scanline_u8 mRowLine;
  cMovedRows* mMovedRows = nullptr;
  int mMoveX = 0, mMoveY = 0, mMoveWidth = 0, mMoveHeight = 0;
  double mStartX = 0, mStartY = 0, mLastX = 0, mLastY = 0;
  bool mHas = false, mSwept = false;
};
