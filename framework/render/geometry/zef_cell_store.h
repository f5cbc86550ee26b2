// AGG's scan-line rasteriser, with the cells of a moderate box summed into a dense store.
//
// AGG's rasteriser turns each edge into cells (a pixel's signed cover and area), writes them
// into blocks, and before the sweep counts them per row, gathers pointers and sorts every
// row's cells by x; the sweep then sums the cells of one x and hands the renderers a cell or
// a span of one cover between them. For the boxes the composer mostly draws (a shape, a
// callout, a text box: a few hundred pixels on a side) that bookkeeping costs more than the
// cells' own arithmetic. cCellRasterizer keeps the edges as the clipper hands them over and,
// when the path's box holds at most cnCellStorePixels pixels, sums every cell into the
// pixel's entry of a store of the box, marking the pixel in a bit row; the sweep reads the
// marked pixels of a row in order of x (the bits are the sort) and empties them as it goes.
// A larger box whose rows hold few cells (a thin line across the window at high zoom, an
// arrow's two heads at its ends) is summed into a store of the rows' ranges instead: each band
// of cnBandRows rows keeps the columns its edges cross, worked out from the edges before the
// steps, and the sweep reads a row's bits over its band's columns only. A larger box of more
// cells (a shape zoomed far beyond the window) goes to AGG's cells, fed the same edges.
//
// Both ways hand the renderers the same calls: the sums are AGG's (the same edges, split
// into the same cells by the same integer steps), a marked pixel is a cell group of AGG's,
// and the sweep is AGG's, coverage arithmetic, fill rule and gamma included. The store is the rasteriser's own and grows to the largest box it
// met (cnCellStorePixels bounds it); it is empty between sweeps, so a path touches only the
// entries of its cells.
//
// It is a drop-in for agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> (the same
// calls, the same results), and cRegionRasterizer is built on it. Switched to cover once
// (once), it sums the rows cOverlapSweep gives of some edges times their multipliers (the
// walk cuts such an edge's row where its multiplier changes), so that outlines of the path
// that overlap cover a pixel once under its fill rule; AGG's cells, which take whole edges,
// take the edges cut into pieces instead.
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_basics.h>
#include <agg_rasterizer_cells_aa.h>
#include <agg_rasterizer_scanline_aa_nogamma.h>
#include <agg_rasterizer_sl_clip.h>

#include "framework/render/geometry/zef_overlap_sweep.h"
#include "framework/render/geometry/zef_packed_scanline.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <vector>

// The largest box (in pixels) whose cells are summed into the store: 4 MiB of entries and
// 64 KiB of bits (up to 4 MiB for a box narrower than 64 pixels: a row takes a word), a box
// of 724 x 724 pixels or the whole of a 1024 x 512 view, where the composer's objects and
// its clipped drawing at high zoom fit. Past it the store's memory (kept for the
// rasteriser's life) would outgrow what AGG's cells of an outline take.
inline constexpr int64_t cnCellStorePixels = int64_t(1) << 19;
// The widest box the store takes. AGG splits an edge 16384 pixels wide or more in a way of
// its own; no edge within this width comes near it.
inline constexpr int cnCellStoreWidth = 8192;
// The tallest box the store of the rows' ranges takes (its cells bounded by cnCellStorePixels
// as the box store's are): the steps' divisions stay within 32 bits below it (see rWalk).
inline constexpr int cnCellStoreHeight = 8192;

class cCellRasterizer {
 public:
  enum aa_scale_e {
    aa_shift = 8,
    aa_scale = 1 << aa_shift,
    aa_mask = aa_scale - 1,
    aa_scale2 = aa_scale * 2,
    aa_mask2 = aa_scale2 - 1
  };

  cCellRasterizer() {
    for (int i = 0; i < aa_scale; ++i) mGamma[i] = i;
  }
  cCellRasterizer(const cCellRasterizer&) = delete;
  cCellRasterizer& operator=(const cCellRasterizer&) = delete;

  void reset();
  void reset_clipping() {
    reset();
    mClipper.reset_clipping();
    mClipping = false;
  }
  void clip_box(double x1, double y1, double x2, double y2) {
    reset();
    using tConv = agg::rasterizer_sl_clip_dbl::conv_type;
    mClipper.clip_box(tConv::upscale(x1), tConv::upscale(y1), tConv::upscale(x2), tConv::upscale(y2));
    mClipping = true;
  }
  void filling_rule(agg::filling_rule_e rule) { mRule = rule; }
  void auto_close(bool flag) { mAutoClose = flag; }
  template <class GammaF>
  void gamma(const GammaF& gamma_function) {
    mLinear = true;
    for (int i = 0; i < aa_scale; ++i) {
      mGamma[i] = int(agg::uround(gamma_function(double(i) / double(aa_mask)) * double(aa_mask)));
      mLinear = mLinear && mGamma[i] == i;
    }
  }
  // The table gamma(agg::gamma_none()) makes, each cover itself, without its 256 divisions
  // and roundings (a context's master alpha going back to opaque sets it on every change).
  void gamma_plain() {
    for (int i = 0; i < aa_scale; ++i) mGamma[i] = i;
    mLinear = true;
  }
  unsigned apply_gamma(unsigned cover) const { return unsigned(mGamma[cover]); }
  // The table gamma() made, and such a table given back (of aa_scale entries), so that a
  // caller may keep one instead of computing it again.
  const int* gamma_table() const { return mGamma; }
  void gamma_table(const int* table) {
    mLinear = true;
    for (int i = 0; i < aa_scale; ++i) {
      mGamma[i] = table[i];
      mLinear = mLinear && mGamma[i] == i;
    }
  }

  void move_to_d(double x, double y);
  void line_to_d(double x, double y);
  void close_polygon();
  void add_vertex(double x, double y, unsigned cmd);
  template <class VertexSource>
  void add_path(VertexSource& vs, unsigned path_id = 0) {
    double x, y;
    unsigned cmd;
    vs.rewind(path_id);
    if (mSorted) reset();
    if (!mClipping) {
      AddUnclipped(vs);
      return;
    }
    while (!agg::is_stop(cmd = vs.vertex(&x, &y))) add_vertex(x, y, cmd);
  }

  int min_x() const { return mMinX; }
  int min_y() const { return mMinY; }
  int max_x() const { return mMaxX; }
  int max_y() const { return mMaxY; }

  void sort();
  bool rewind_scanlines();
  bool navigate_scanline(int y);
  bool hit_test(int tx, int ty) {
    if (!navigate_scanline(ty)) return false;
    agg::scanline_hit_test sl(tx);
    sweep_scanline(sl);
    return sl.hit();
  }

  unsigned calculate_alpha(int area) const {
    return mRule == agg::fill_even_odd ? Alpha<true, false>(area, mGamma) : Alpha<false, false>(area, mGamma);
  }

  template <class Scanline>
  bool sweep_scanline(Scanline& sl) {
    if (mLinear) return mRule == agg::fill_even_odd ? Sweep<true, true>(sl) : Sweep<false, true>(sl);
    return mRule == agg::fill_even_odd ? Sweep<true, false>(sl) : Sweep<false, false>(sl);
  }

  // Whether the last sort summed the cells into the store of the box, or into the store of
  // the rows' ranges (tests compare each way with AGG's cells).
  bool dense() const { return mDense && !mRanged; }
  bool ranged() const { return mDense && mRanged; }
  // Makes the next sorts take AGG's cells whatever the box (the old way, for comparison).
  void cells_only(bool on) { mCellsOnly = on; }
  // Whether the sorts sum the edges as the overlap sweep gives them (each pixel covered once
  // under the fill rule), and what the last one gave (tests compare the ways).
  void once(bool on) { mOnce = on; }
  bool once() const { return mOnce; }
  cOverlapSweep& overlap_sweep() { return mSweep; }
  const cOverlapSweep& overlap_sweep() const { return mSweep; }
  size_t corrections() const { return mRows.size(); }
  // The edges as the clipper handed them over, and the sweep's rows of them.
  const std::vector<rCellEdge>& edges() const { return mEdges; }
  const std::vector<rEdgeRows>& edge_rows() const { return mRows; }

  // What the clipper hands over: an edge in subpixels (its name is the clipper's).
  void line(int x1, int y1, int x2, int y2) { Edge(x1, y1, x2, y2); }
  // Whether the edges the clipper handed over, in order, are from's moved by (-dx, -dy)
  // pixels: AGG's cells of the two are then the same, moved, and so is every row they sweep.
  bool edges_moved_from(const cCellRasterizer& from, int dx, int dy) const;

 private:
  using rEdge = rCellEdge;
  struct rEntry {
    int cover, area;
  };
  // Sums of cells wrap around as the machine's adds do: tens of thousands of outlines piled on
  // one pixel take a cell's area past 2^31, where a signed add would be undefined (the pixel's
  // cover is then as good as any; nothing a drawing makes comes near).
  [[gnu::always_inline]] static int Wrap(int64_t sum) { return int(uint32_t(uint64_t(sum))); }
  [[gnu::always_inline]] static int Plus(int a, int b) { return Wrap(int64_t(a) + b); }

  // AGG's coverage of a cell's area under the fill rule, through the gamma table. The rule and
  // whether the table is the identity (no gamma, the common case) are template arguments of
  // the sweep: read from the rasteriser, the rule was read again after every cover the scan
  // line wrote (a char, which might have been any byte) and tested per cell, and the table's
  // look-up lay on the way from each cell's sums to its cover.
  template <bool EvenOdd, bool Linear>
  [[gnu::always_inline]] static unsigned Alpha(int area, const int* gamma) {
    int cover = area >> (agg::poly_subpixel_shift * 2 + 1 - aa_shift);
    if (cover < 0) cover = -cover;
    if constexpr (EvenOdd) {
      cover &= aa_mask2;
      if (cover > aa_scale) cover = aa_scale2 - cover;
    }
    if (cover > aa_mask) cover = aa_mask;
    if constexpr (Linear) return unsigned(cover);
    return unsigned(gamma[cover]);
  }

  // Inline in sweep_scanline: with a third kind of row clang kept it out of line, a call more
  // for every row the renderers are handed.
  template <bool EvenOdd, bool Linear, class Scanline>
  [[gnu::always_inline]] bool Sweep(Scanline& sl) {
    for (;;) {
      if (mScanY > mMaxY) return false;
      if constexpr (requires { typename Scanline::cRow::rFresh; }) {
        // Through a cursor: the scan line's place stays in registers for the row.
        typename Scanline::cRow row(sl, typename Scanline::cRow::rFresh());
        Row<EvenOdd, Linear>(row);
        row.Close();
      } else {
        sl.reset_spans();
        Row<EvenOdd, Linear>(sl);
      }
      ++mScanY;
      if (sl.num_spans()) {
        sl.finalize(mScanY - 1);
        return true;
      }
    }
  }

  // The row's sweep lies inline in Sweep, beside a packed scan line's cursor, which stays in
  // registers only while no call takes its address.
  template <bool EvenOdd, bool Linear, class Line>
  [[gnu::always_inline]] void Row(Line& line) {
    if (mDense) {
      // The store of the box sweeps all of a row's words, the store of the rows' ranges its
      // band's: one loop inline serves both.
      const rWords words = Words(size_t(mScanY - mMinY));
      WordsRow<EvenOdd, Linear>(line, mScanY, words.first, words.end);
    } else {
      CellsRow<EvenOdd, Linear>(line, mScanY);
    }
  }
  // AGG's sweep of a row, given its cell groups (the summed cells of one x) in order of x.
  struct rRowSweep {
    int cover = 0;
    int next = INT_MAX;  // the first pixel after the last group's cell (none yet: no span before)
  };
  template <bool EvenOdd, bool Linear, class Scanline>
  [[gnu::always_inline]] void Group(Scanline& sl, rRowSweep& row, int x, int cover, int area) const {
    if (x > row.next) {
      const unsigned alpha = Alpha<EvenOdd, Linear>(Wrap(int64_t(row.cover) * (1 << (agg::poly_subpixel_shift + 1))), mGamma);
      if (alpha) sl.add_span(row.next, unsigned(x - row.next), alpha);
    }
    row.cover = Plus(row.cover, cover);
    row.next = x;
    if (area) {
      const unsigned alpha =
          Alpha<EvenOdd, Linear>(Wrap(int64_t(row.cover) * (1 << (agg::poly_subpixel_shift + 1)) - area), mGamma);
      if (alpha) sl.add_cell(x, alpha);
      ++row.next;
    }
  }
  // The marked pixels of row y over its words [first, end), each emptied as it is read.
  template <bool EvenOdd, bool Linear, class Scanline>
  [[gnu::always_inline]] void WordsRow(Scanline& sl, int y, size_t first, size_t end) {
    const rRowStart start = mRowStarts[size_t(y - mMinY)];
    uint64_t* const bits = start.bits;
    rRowSweep row;
    for (size_t w = first;; ++w) {
      // A thin line leaves most words of its box's rows empty: they are passed by a loop of
      // their own, the row's sweep working out where a word's entries and x are only for
      // the words it reads.
      while (w < end && !bits[w]) ++w;
      // Met exactly (w starts at or before it): with a test for passing it, clang's loop cost
      // a quarter more a row.
      if (w == end) break;
      uint64_t word = bits[w];
      bits[w] = 0;
      rEntry* const entries = start.entries + w * 64 * cnBandRows;
      const int wordX = mMinX + int(w) * 64;
      do {
        // The word is not 0 here: the count needs no case for it.
        const int bit = __builtin_ctzll(word);
        word &= word - 1;
        rEntry& cell = entries[size_t(bit) * cnBandRows];
        const rEntry entry = cell;
        cell = {0, 0};
        Group<EvenOdd, Linear>(sl, row, wordX + bit, entry.cover, entry.area);
      } while (word);
    }
    mSweptTo = y + 1;
  }
  // AGG's sorted cells of row y, summed per x.
  template <bool EvenOdd, bool Linear, class Scanline>
  [[gnu::always_inline]] void CellsRow(Scanline& sl, int y) const {
    unsigned count = mCells.scanline_num_cells(unsigned(y));
    const agg::cell_aa* const* cells = mCells.scanline_cells(unsigned(y));
    rRowSweep row;
    while (count) {
      const agg::cell_aa* cell = *cells;
      const int x = cell->x;
      int area = cell->area, cover = cell->cover;
      while (--count) {
        cell = *++cells;
        if (cell->x != x) break;
        area = Plus(area, cell->area);
        cover = Plus(cover, cell->cover);
      }
      Group<EvenOdd, Linear>(sl, row, x, cover, area);
    }
  }

  // The store keeps the entries of cnBandRows rows of one pixel column together: an edge
  // that crosses rows (the sides of a shape) touches one cache line in cnBandRows rows
  // instead of one in every row. Band(row)[x * cnBandRows] is the entry of (x, row).
  static constexpr size_t cnBandRows = 8;
  static rEntry* Band(rEntry* store, size_t width, size_t row) {
    return store + (row / cnBandRows) * cnBandRows * width + row % cnBandRows;
  }
  rEntry* Band(size_t row) { return Band(mStore.data(), size_t(mWidth), row); }
  // Where a row of the box starts in the store and in the bits: the steps look a row up here
  // instead of working out its band and its bit row at every cell they sum, the sweep at
  // every row.
  struct rRowStart {
    rEntry* entries;
    uint64_t* bits;
  };

  // An edge of the path (line's work, inline where a path's vertices are added).
  [[gnu::always_inline]] void Edge(int x1, int y1, int x2, int y2) {
    // An edge after a sort (a line without a move first) joins the path: swept anew.
    if (mRendered) Reopen();
    // The box is AGG's: the pixels of the edges' ends.
    Widen(mMinX, mMinY, mMaxX, mMaxY, x1, y1);
    Widen(mMinX, mMinY, mMaxX, mMaxY, x2, y2);
    mEdges.push_back({x1, y1, x2, y2});
  }
  // The box widened to the pixel of a point in subpixels.
  [[gnu::always_inline]] static void Widen(int& minX, int& minY, int& maxX, int& maxY, int x, int y) {
    x >>= agg::poly_subpixel_shift;
    y >>= agg::poly_subpixel_shift;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // A path's vertices without a clip box. The clipper then hands each edge over as it comes,
  // its ends rounded to subpixels; here each vertex is rounded once and its edge kept inline,
  // and the clipper is told the last point the path went to. Through the clipper's calls a
  // glyph's vertices took as long as its curves took to flatten.
  template <class VertexSource>
  void AddUnclipped(VertexSource& vs) {
    double x, y;
    unsigned cmd;
    // Up to its first move the path goes on from the clipper's current point.
    while (!agg::is_move_to(cmd = vs.vertex(&x, &y))) {
      if (agg::is_stop(cmd)) return;
      add_vertex(x, y, cmd);
    }
    move_to_d(x, y);
    // The box and the status are held here for the path and stored once after it: an edge's
    // ints stored into the edges might have been the members' (GCC read the box again and
    // wrote it back around every edge). The box is the edges' ends: a subpath's first edge
    // brings its start in and every edge its end; a closing edge's ends are in already.
    int minX = mMinX, minY = mMinY, maxX = mMaxX, maxY = mMaxY;
    eStatus status = mStatus;
    double lastX = x, lastY = y;
    int startX = Subpixel(x), startY = Subpixel(y);
    int atX = startX, atY = startY;
    while (!agg::is_stop(cmd = vs.vertex(&x, &y))) {
      if (agg::is_move_to(cmd)) {
        if (mAutoClose && status == eStatus::line_to) mEdges.push_back({atX, atY, startX, startY});
        mStartX = lastX = x, mStartY = lastY = y;
        atX = startX = Subpixel(x), atY = startY = Subpixel(y);
        status = eStatus::move_to;
      } else if (agg::is_vertex(cmd)) {
        const int toX = Subpixel(x), toY = Subpixel(y);
        if (status == eStatus::move_to) {
          // A subpath's first edge; the path's first is one, so Edge's test is made here
          // only (after a sort an edge joins the path, swept anew).
          if (mRendered) Reopen();
          Widen(minX, minY, maxX, maxY, atX, atY);
        }
        Widen(minX, minY, maxX, maxY, toX, toY);
        mEdges.push_back({atX, atY, toX, toY});
        atX = toX, atY = toY;
        lastX = x, lastY = y;
        status = eStatus::line_to;
      } else if (agg::is_close(cmd) && status == eStatus::line_to) {
        mEdges.push_back({atX, atY, startX, startY});
        atX = startX, atY = startY;
        lastX = mStartX, lastY = mStartY;
        status = eStatus::closed;
      }
    }
    mMinX = minX, mMinY = minY, mMaxX = maxX, mMaxY = maxY;
    mStatus = status;
    mClipper.move_to(lastX, lastY);
  }
  static int Subpixel(double v) { return agg::rasterizer_sl_clip_dbl::conv_type::xi(v); }
  // Empties the store for edges that join a path already sorted.
  void Reopen();

  // Every edge through the walk, each with the overlap sweep's rows of it (from the box's
  // corner, as the walk takes the edges).
  template <class Walk>
  [[gnu::always_inline]] void WalkEdges(Walk& walk) const;
  template <int M, class Walk>
  [[gnu::always_inline]] void WalkEdges(Walk& walk) const;
  // Sums the edges into the store (dense) or gives them to AGG's cells.
  void Render();
  void RenderDense();
  // The store of the rows' ranges: lays out each band's columns from the edges (false when
  // they would hold more than cnCellStorePixels cells), then sums the edges into it.
  bool LayOutRanges();
  void RenderRanged();
  void RenderStore() { mRanged ? RenderRanged() : RenderDense(); }
  // AGG's steps of an edge into cells, summed into the store (defined with RenderDense).
  struct rWalk;
  // Empties what the store still holds (rows not swept).
  void Empty();

  agg::rasterizer_sl_clip_dbl mClipper;
  agg::rasterizer_cells_aa<agg::cell_aa> mCells;
  std::vector<rEdge> mEdges;
  // The overlap sweep's rows of edges, made for the rule mCorrectedRule, and for AGG's cells
  // the edges they touch (left out) and the pieces instead.
  cOverlapSweep mSweep;
  std::vector<rEdgeRows> mRows;
  std::vector<rEdge> mPieces;
  std::vector<int32_t> mDropped;
  agg::filling_rule_e mCorrectedRule = agg::fill_non_zero;
  bool mOnce = false;
  std::vector<rEntry> mStore;
  std::vector<uint64_t> mBits;
  std::vector<rRowStart> mRowStarts;
  // A row's bit words in the store of the rows' ranges, [first, end) from its bits' start.
  struct rWords {
    uint32_t first, end;
  };
  std::vector<rWords> mRowWords;
  // A row's bit words in either store: the band's in the store of the rows' ranges, all of
  // them in the store of the box.
  rWords Words(size_t row) const { return mRanged ? mRowWords[row] : rWords{0, uint32_t(mWords)}; }
  // A band's columns while they are laid out, [left, right] in the box, and the places of its
  // entries and its rows' bit words in the store.
  struct rColumns {
    int left, right;
    size_t entries, bits;
  };
  std::vector<rColumns> mBandColumns;
  size_t mRangedBits = 0;  // the bit words the store of the rows' ranges spans
  size_t mWords = 0;  // bit words per row
  int mWidth = 0;
  int mGamma[aa_scale];
  bool mLinear = true;  // mGamma[i] == i for every i
  agg::filling_rule_e mRule = agg::fill_non_zero;
  bool mAutoClose = true;
  bool mCellsOnly = false;
  bool mClipping = false;  // a clip box is set
  double mStartX = 0, mStartY = 0;
  enum class eStatus { initial, move_to, line_to, closed } mStatus = eStatus::initial;
  int mMinX = INT_MAX, mMinY = INT_MAX, mMaxX = INT_MIN, mMaxY = INT_MIN;
  // Whether the last sum put cells into the store.
  bool mAnyCell = false;
  bool mSorted = false;
  bool mDense = false;     // the sorted cells are in the store
  bool mRanged = false;    // the store is laid out by the rows' ranges, not the box
  bool mRendered = false;  // the edges are in the store or in AGG's cells
  int mSweptTo = INT_MIN;  // rows of the store above it are emptied
  bool mNavigated = false; // a row was swept out of turn (a hit test): any row may be emptied
  int mScanY = 0;
};
