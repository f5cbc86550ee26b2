#include "framework/render/geometry/zef_cell_store.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr int cnSubShift = agg::poly_subpixel_shift;
constexpr int cnSubScale = agg::poly_subpixel_scale;
constexpr int cnSubMask = agg::poly_subpixel_mask;

// AGG's division of a cell step: the quotient rounded down, and the remainder in [0, d).
// AGG divides in 64 bits; the box bounds every product the steps divide below 2^29 (see
// rWalk), and the quotient and remainder of a division in 32 bits are the same.
[[gnu::always_inline]] inline void floor_divide(int p, int d, int& quotient, int& remainder) {
  quotient = p / d;
  remainder = p % d;
  if (remainder < 0) {
    --quotient;
    remainder += d;
  }
}

}  // namespace

void cCellRasterizer::reset() {
  Empty();
  mEdges.clear();
  mRows.clear();
  mStatus = eStatus::initial;
  mSorted = mDense = mRanged = mRendered = false;
  mMinX = mMinY = INT_MAX;
  mMaxX = mMaxY = INT_MIN;
}

void cCellRasterizer::move_to_d(double x, double y) {
  if (mSorted) reset();
  if (mAutoClose) close_polygon();
  mClipper.move_to(mStartX = x, mStartY = y);
  mStatus = eStatus::move_to;
}

void cCellRasterizer::line_to_d(double x, double y) {
  mClipper.line_to(*this, x, y);
  mStatus = eStatus::line_to;
}

void cCellRasterizer::close_polygon() {
  if (mStatus != eStatus::line_to) return;
  mClipper.line_to(*this, mStartX, mStartY);
  mStatus = eStatus::closed;
}

void cCellRasterizer::add_vertex(double x, double y, unsigned cmd) {
  if (agg::is_move_to(cmd)) {
    move_to_d(x, y);
  } else if (agg::is_vertex(cmd)) {
    line_to_d(x, y);
  } else if (agg::is_close(cmd)) {
    close_polygon();
  }
}

void cCellRasterizer::Reopen() {
  Empty();
  mRendered = mSorted = false;
}

bool cCellRasterizer::edges_moved_from(const cCellRasterizer& from, int dx, int dy) const {
  if (mEdges.size() != from.mEdges.size()) return false;
  const int64_t mx = int64_t(dx) * cnSubScale, my = int64_t(dy) * cnSubScale;
  for (size_t i = 0; i < mEdges.size(); ++i) {
    const rEdge& a = mEdges[i];
    const rEdge& b = from.mEdges[i];
    if (a.x1 != b.x1 - mx || a.y1 != b.y1 - my || a.x2 != b.x2 - mx || a.y2 != b.y2 - my) return false;
  }
  return true;
}

void cCellRasterizer::sort() {
  if (mAutoClose) close_polygon();
  if (mSorted) {
    // Corrections made for the other fill rule are made again.
    if (!mOnce || mCorrectedRule == mRule) return;
    Empty();
    mRendered = false;
  }
  Render();
  mSorted = mDense ? mAnyCell : mCells.total_cells() > 0;
}

bool cCellRasterizer::rewind_scanlines() {
  sort();
  if (!mSorted) return false;
  // A sweep again (or after a hit test) finds the store emptied where it went: the edges
  // are summed anew.
  if (mDense && (mNavigated || mSweptTo > mMinY)) RenderStore();
  mScanY = mMinY;
  return true;
}

bool cCellRasterizer::navigate_scanline(int y) {
  sort();
  if (!mSorted || y < mMinY || y > mMaxY) return false;
  if (mDense && (mNavigated || mSweptTo > mMinY)) RenderStore();
  mNavigated = true;
  mScanY = y;
  return true;
}

void cCellRasterizer::Render() {
  if (mRendered) return;
  mRows.clear();
  if (mOnce) {
    mCorrectedRule = mRule;
    mSweep.Run(mEdges, mRule == agg::fill_even_odd, mRows);
  }
  const int64_t width = int64_t(mMaxX) - mMinX + 1, height = int64_t(mMaxY) - mMinY + 1;
  const bool store = !mCellsOnly && !mEdges.empty() && width <= cnCellStoreWidth;
  mDense = store && width * height <= cnCellStorePixels;
  mRanged = !mDense && store && height <= cnCellStoreHeight && LayOutRanges();
  if (mRanged) {
    mDense = true;
    RenderRanged();
  } else if (mDense) {
    RenderDense();
  } else {
    // AGG's cells, given every edge again: a sort that found none leaves them to be added to.
    mCells.reset();
    if (mRows.empty()) {
      for (const rEdge& e : mEdges) mCells.line(e.x1, e.y1, e.x2, e.y2);
    } else {
      // AGG's cells take whole edges: the edges the rows touch cut into pieces instead (a field
      // that runs negative turned over, as the walk turns it).
      cOverlapSweep::Pieces(mEdges, mRows, mPieces, mDropped);
      const bool turn = mSweep.Sigma() < 0;
      const auto line = [&](const rEdge& e) {
        turn ? mCells.line(e.x2, e.y2, e.x1, e.y1) : mCells.line(e.x1, e.y1, e.x2, e.y2);
      };
      size_t next = 0;
      for (size_t i = 0; i < mEdges.size(); ++i) {
        if (next < mDropped.size() && size_t(mDropped[next]) == i) {
          ++next;
          continue;
        }
        line(mEdges[i]);
      }
      for (const rEdge& e : mPieces) line(e);
    }
    mCells.sort_cells();
    mRendered = true;
  }
}

// AGG's rasterizer_cells_aa::line and render_hline, step for step, with its current cell
// summed into the store where AGG would write it into a block. The current cell (x, y, cover,
// area) lives in this walk, a local of RenderDense over all of a path's edges, where the
// compiler keeps it in registers: as members of the rasteriser it was written back and read
// again around every sum into the store (ints both, so they might have been the same).
//
// The bound that lets the steps divide in 32 bits: every edge lies within the box (the box
// is the pixels of the edges' ends), a dense box is at most cnCellStoreWidth = 2^13 pixels
// wide and cnCellStorePixels = 2^19 in all (a box of the rows' ranges at most
// cnCellStoreHeight = 2^13 tall), so |dx| < 2^21 and |dy| < 2^27 in subpixels. A
// step divides a fraction of a subpixel scale (at most 2^8) times dx (below 2^29), or times
// the rise within one row (at most 2^8), by dy or dx; the remainders it sums stay below
// 2 dy < 2^28.
struct cCellRasterizer::rWalk {
  static_assert(int64_t(cnCellStoreWidth) * cnSubScale * cnSubScale <= int64_t(1) << 29);
  static_assert(cnCellStorePixels * cnSubScale <= int64_t(1) << 27);
  static_assert(int64_t(cnCellStoreHeight) * cnSubScale <= int64_t(1) << 27);

  const rRowStart* const rows;
  // AGG's current cell (its column and row in the box).
  int x = INT_MAX, y = INT_MAX, cover = 0, area = 0;

  [[gnu::always_inline]] static void Sum(const rRowStart& row, size_t at, int sumCover, int sumArea) {
    rEntry& entry = row.entries[at * cnBandRows];
    entry.cover = Plus(entry.cover, sumCover);
    entry.area = Plus(entry.area, sumArea);
  }
  [[gnu::always_inline]] static void Put(const rRowStart& row, size_t at, int sumCover, int sumArea) {
    Sum(row, at, sumCover, sumArea);
    row.bits[at / 64] |= uint64_t(1) << (at % 64);
  }
  [[gnu::always_inline]] void Add() {
    if (!(area | cover)) return;
    Put(rows[y], size_t(x), cover, area);
  }
  // To another cell (a step's next row or column, which AGG compares all the same).
  [[gnu::always_inline]] void Move(int cellX, int cellY) {
    Add();
    x = cellX, y = cellY;
    cover = area = 0;
  }
  [[gnu::always_inline]] void Set(int cellX, int cellY) {
    if (cellX != x || cellY != y) Move(cellX, cellY);
  }

  // M multiplies what the edge adds (1 for AGG's own; -1 to turn the path's field over).
  template <int M = 1>
  [[gnu::always_inline]] void Line(int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1;
    int dy = y2 - y1;
    int ey1 = y1 >> cnSubShift;
    const int ey2 = y2 >> cnSubShift;
    const int fy1 = y1 & cnSubMask;
    const int fy2 = y2 & cnSubMask;

    Set(x1 >> cnSubShift, ey1);
    // The edge's part in its last row starts here (all of it, within one row).
    int x_from = x1, fy_from = fy1;
    if (ey1 != ey2) {
      int incr = 1, first = cnSubScale;
      if (dy < 0) {
        first = 0;
        incr = -1;
      }
      if (dx == 0) {
        // Upright: a whole row's cover in every cell between the ends' rows.
        const int ex = x1 >> cnSubShift;
        const int two_fx = (x1 - (ex << cnSubShift)) << 1;
        int delta = first - fy1;
        cover += M * delta;
        area += M * two_fx * delta;
        ey1 += incr;
        Move(ex, ey1);
        delta = first + first - cnSubScale;
        const int rowArea = two_fx * delta;
        const size_t at = size_t(ex);
        for (; ey1 != ey2; ey1 += incr) Put(rows[ey1], at, M * delta, M * rowArea);
        y = ey2;
        delta = fy2 - cnSubScale + first;
        cover += M * delta;
        area += M * two_fx * delta;
        return;
      }
      int p = (cnSubScale - fy1) * dx;
      if (dy < 0) {
        p = fy1 * dx;
        dy = -dy;
      }
      int delta, mod, lift = 0, rem = 0;
      floor_divide(p, dy, delta, mod);
      if (ey1 + incr != ey2) {
        floor_divide(cnSubScale * dx, dy, lift, rem);
        mod -= dy;
      }
      int x_to = x1 + delta;
      for (;;) {
        Hline<M>(ey1, x_from, fy_from, x_to, first);
        x_from = x_to;
        fy_from = cnSubScale - first;
        ey1 += incr;
        Move(x_from >> cnSubShift, ey1);
        if (ey1 == ey2) break;
        delta = lift;
        mod += rem;
        if (mod >= 0) {
          mod -= dy;
          delta++;
        }
        x_to = x_from + delta;
      }
    }
    Hline<M>(ey1, x_from, fy_from, x2, fy2);
  }

  template <int M = 1>
  [[gnu::always_inline]] void Hline(int ey, int x1, int y1, int x2, int y2) {
    int ex1 = x1 >> cnSubShift;
    const int ex2 = x2 >> cnSubShift;
    const int fx1 = x1 & cnSubMask;
    const int fx2 = x2 & cnSubMask;

    if (y1 == y2) {
      Set(ex2, ey);
      return;
    }
    if (ex1 == ex2) {
      const int delta = y2 - y1;
      cover += M * delta;
      area += M * (fx1 + fx2) * delta;
      return;
    }

    const int rise = y2 - y1;
    int p = (cnSubScale - fx1) * rise;
    int first = cnSubScale, incr = 1;
    int dx = x2 - x1;
    if (dx < 0) {
      p = fx1 * rise;
      first = 0;
      incr = -1;
      dx = -dx;
    }
    int delta, mod;
    floor_divide(p, dx, delta, mod);
    cover += M * delta;
    area += M * (fx1 + first) * delta;
    ex1 += incr;
    Move(ex1, ey);
    y1 += delta;
    if (ex1 != ex2) {
      // The cells between the ends take a whole cell's width each, each a cell of its own:
      // summed straight into the row, the current cell left empty at each.
      int lift, rem;
      floor_divide(cnSubScale * rise, dx, lift, rem);
      mod -= dx;
      // Their marks go into the row's bits a word at a time: marked one by one, each cell read
      // and wrote the same word again, every step waiting for the step before's write.
      const rRowStart row = rows[ey];
      size_t word = size_t(ex1) / 64;
      uint64_t marks = 0;
      do {
        delta = lift;
        mod += rem;
        if (mod >= 0) {
          mod -= dx;
          delta++;
        }
        if (delta) {
          const size_t at = size_t(ex1);
          Sum(row, at, M * delta, M * cnSubScale * delta);
          if (at / 64 != word) {
            row.bits[word] |= marks;
            marks = 0;
            word = at / 64;
          }
          marks |= uint64_t(1) << (at % 64);
        }
        y1 += delta;
        ex1 += incr;
      } while (ex1 != ex2);
      row.bits[word] |= marks;
      x = ex2;
    }
    delta = y2 - y1;
    cover += M * delta;
    area += M * (fx2 + cnSubScale - first) * delta;
  }

  // An edge whose rows rows (sorted, within it) count their multiplier times: its rows stepped
  // as Line steps them (the same crossings of the pixel rows), each row's part cut where a
  // multiplier starts or ends within it (x there rounded from the part's ends), so that every
  // row it passes whole is AGG's own.
  template <int M>
  [[gnu::always_inline]] void LineRows(int x1, int y1, int x2, int y2, const rEdgeRows* rows, const rEdgeRows* end,
                                       int origin) {
    const int dx = x2 - x1;
    int dy = y2 - y1;
    int ey1 = y1 >> cnSubShift;
    const int ey2 = y2 >> cnSubShift;
    const int fy1 = y1 & cnSubMask;
    const int fy2 = y2 & cnSubMask;

    Set(x1 >> cnSubShift, ey1);
    int x_from = x1, fy_from = fy1;
    if (ey1 != ey2) {
      int incr = 1, first = cnSubScale;
      int p = (cnSubScale - fy1) * dx;
      if (dy < 0) {
        first = 0;
        incr = -1;
        p = fy1 * dx;
        dy = -dy;
      }
      int delta, mod, lift = 0, rem = 0;
      floor_divide(p, dy, delta, mod);
      if (ey1 + incr != ey2) {
        floor_divide(cnSubScale * dx, dy, lift, rem);
        mod -= dy;
      }
      int x_to = x1 + delta;
      for (;;) {
        HlineRows<M>(ey1, x_from, fy_from, x_to, first, rows, end, origin);
        x_from = x_to;
        fy_from = cnSubScale - first;
        ey1 += incr;
        Move(x_from >> cnSubShift, ey1);
        if (ey1 == ey2) break;
        delta = lift;
        mod += rem;
        if (mod >= 0) {
          mod -= dy;
          delta++;
        }
        x_to = x_from + delta;
      }
    }
    HlineRows<M>(ey1, x_from, fy_from, x2, fy2, rows, end, origin);
  }

  // Row ey's part of an edge, from (x1, y1) to (x2, y2) (y within the row), cut at the ends of
  // the rows (in subpixels less origin; apart, in order) that lie within it, each piece times
  // its multiplier.
  template <int M>
  void HlineRows(int ey, int x1, int y1, int x2, int y2, const rEdgeRows* rows, const rEdgeRows* end, int origin) {
    const int base = (ey << cnSubShift) + origin;
    const int lo = base + std::min(y1, y2), hi = base + std::max(y1, y2);
    const rEdgeRows* first = rows;
    while (first != end && first->to <= lo) ++first;
    const rEdgeRows* last = first;
    while (last != end && last->from < hi) ++last;
    if (first == last) {
      Hline<M>(ey, x1, y1, x2, y2);
      return;
    }
    const auto x_at = [&](int y) {
      if (y == y1) return x1;
      if (y == y2) return x2;
      // Rounded to the nearest subpixel (halves up), from the part's first end.
      const int64_t p = int64_t(y - y1) * (x2 - x1) * 2 + (y2 - y1), q = int64_t(y2 - y1) * 2;
      int64_t n = p / q;
      if (p % q != 0 && ((p < 0) != (q < 0))) --n;
      return int(x1 + n);
    };
    // From ya to yb (within the row), times mul.
    const auto piece = [&](int ya, int yb, int mul) {
      if (ya == yb) return;
      const int xa = x_at(ya), xb = x_at(yb);
      if (mul == 1) {
        Hline<M>(ey, xa, ya, xb, yb);
      } else if (mul == -1) {
        Hline<-M>(ey, xa, ya, xb, yb);
      } else {
        Set(xb >> cnSubShift, ey);
      }
    };
    if (y2 > y1) {
      int at = y1;
      for (const rEdgeRows* r = first; r != last; ++r) {
        const int from = std::max(r->from - base, y1), to = std::min(r->to - base, y2);
        piece(at, from, 1);
        piece(from, to, r->mul);
        at = to;
      }
      piece(at, y2, 1);
    } else {
      int at = y1;
      for (const rEdgeRows* r = last; r != first;) {
        --r;
        const int from = std::min(r->to - base, y1), to = std::max(r->from - base, y2);
        piece(at, from, 1);
        piece(from, to, r->mul);
        at = to;
      }
      piece(at, y2, 1);
    }
  }
};

template <class Walk>
void cCellRasterizer::WalkEdges(Walk& walk) const {
  if (mRows.empty()) {
    WalkEdges<1>(walk);
  } else if (mSweep.Sigma() < 0) {
    // A field that runs negative is turned over: AGG's cover of a negative sum is its
    // magnitude rounded up, of a positive one rounded down, and a path whose rows the sweep
    // changed is swept as a positive path is, alike on every row.
    WalkEdges<-1>(walk);
  } else {
    WalkEdges<1>(walk);
  }
}

template <int M, class Walk>
void cCellRasterizer::WalkEdges(Walk& walk) const {
  const int originX = mMinX * cnSubScale, originY = mMinY * cnSubScale;
  const rEdgeRows* rows = mRows.data();
  const rEdgeRows* const end = rows + mRows.size();
  for (size_t i = 0; i < mEdges.size(); ++i) {
    const rEdge& e = mEdges[i];
    if (rows == end || size_t(rows->edge) != i) {
      walk.template Line<M>(e.x1 - originX, e.y1 - originY, e.x2 - originX, e.y2 - originY);
      continue;
    }
    const rEdgeRows* last = rows;
    while (last != end && size_t(last->edge) == i) ++last;
    walk.template LineRows<M>(e.x1 - originX, e.y1 - originY, e.x2 - originX, e.y2 - originY, rows, last, originY);
    rows = last;
  }
}

void cCellRasterizer::RenderDense() {
  Empty();
  mWidth = mMaxX - mMinX + 1;
  mWords = (size_t(mWidth) + 63) / 64;
  const size_t rows = size_t(mMaxY - mMinY + 1);
  // The bound rWalk divides in 32 bits by (Render takes no other box here).
  assert(mWidth <= cnCellStoreWidth && int64_t(rows) * mWidth <= cnCellStorePixels);
  // Entries and bits past the ones in use are empty: growing keeps them so.
  const size_t entries = (rows + cnBandRows - 1) / cnBandRows * cnBandRows * size_t(mWidth);
  if (mStore.size() < entries) mStore.resize(entries);
  if (mBits.size() < rows * mWords) mBits.resize(rows * mWords);
  mRowStarts.resize(rows);
  for (size_t row = 0; row < rows; ++row) mRowStarts[row] = {Band(row), mBits.data() + row * mWords};
  // The walk takes the edges from the box's corner (a move by whole cells, which leaves every
  // step's arithmetic as it was): its cells are the store's columns and rows.
  rWalk walk{mRowStarts.data()};
  WalkEdges(walk);
  walk.Add();
  // Every cell the walk summed marked its pixel (and only those are marked): whether there are
  // cells is whether a bit is set, found in the first rows mostly, which counting every sum
  // (a counter the steps kept on the stack) cost more than.
  const uint64_t* const bits = mBits.data();
  mAnyCell = std::any_of(bits, bits + rows * mWords, [](uint64_t word) { return word != 0; });
  mSweptTo = mMinY;
  mNavigated = false;
  mRendered = true;
}

void cCellRasterizer::Empty() {
  if (!mDense || !mRendered) return;
  const int from = mNavigated ? mMinY : std::max(mSweptTo, mMinY);
  for (int y = from; y <= mMaxY; ++y) {
    const size_t row = size_t(y - mMinY);
    const rRowStart start = mRowStarts[row];
    const rWords words = Words(row);
    for (size_t w = words.first; w < words.end; ++w) {
      for (uint64_t word = start.bits[w]; word; word &= word - 1) {
        start.entries[(w * 64 + size_t(std::countr_zero(word))) * cnBandRows] = {0, 0};
      }
      start.bits[w] = 0;
    }
  }
  mRendered = false;
}

bool cCellRasterizer::LayOutRanges() {
  const size_t rows = size_t(mMaxY - mMinY + 1);
  const size_t bands = (rows + cnBandRows - 1) / cnBandRows;
  mBandColumns.assign(bands, {INT_MAX, INT_MIN, 0, 0});
  const auto widen = [this](size_t band, int left, int right) {
    rColumns& columns = mBandColumns[band];
    columns.left = std::min(columns.left, left);
    columns.right = std::max(columns.right, right);
  };
  // Each edge's columns per band, from the box's corner as the walk takes them. The steps'
  // cells of an edge in a row lie between its crossings of the row's top and bottom (or its
  // ends), AGG's crossings being the exact ones rounded down to a subpixel: between the
  // crossings of the band's top and bottom worked out in doubles, a subpixel wider on either
  // side, and never past the edge's ends. The crossings lie between the ends, at 0 or right
  // of it but for the doubles' rounding: a cut to an integer is within a subpixel of the
  // rounded-down crossing there too (and cheaper than a floor).
  const int originX = mMinX * cnSubScale, originY = mMinY * cnSubScale;
  constexpr int cnBandSub = int(cnBandRows) * cnSubScale;
  for (const rEdge& e : mEdges) {
    int x1 = e.x1 - originX, y1 = e.y1 - originY, x2 = e.x2 - originX, y2 = e.y2 - originY;
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const int left = std::min(x1, x2) >> cnSubShift, right = std::max(x1, x2) >> cnSubShift;
    size_t band = size_t(y1 >> cnSubShift) / cnBandRows;
    const size_t last = size_t(y2 >> cnSubShift) / cnBandRows;
    if (band == last) {
      widen(band, left, right);
      continue;
    }
    const double slope = double(x2 - x1) / double(y2 - y1);
    double from = x1;
    for (; band <= last; ++band) {
      const double to = band == last ? double(x2) : x1 + (double((band + 1) * cnBandSub) - y1) * slope;
      const int low = (int(std::min(from, to)) - 1) >> cnSubShift;
      const int high = (int(std::max(from, to)) + 1) >> cnSubShift;
      widen(band, std::max(low, left), std::min(high, right));
      from = to;
    }
  }
  // The cells the bands hold, within the store's bound, and their places. A band's entries
  // start at column left of a place no lower than left itself, and its rows' bit words at its
  // first word of a place no lower than that word, so a row's start (the place of its column
  // 0) lies within the store: what that costs is at most one row's width of entries and words
  // over all bands.
  int64_t cells = 0;
  size_t entryEnd = 0, bitEnd = 0;
  for (size_t band = 0; band < bands; ++band) {
    rColumns& c = mBandColumns[band];
    if (c.left > c.right) continue;
    cells += int64_t(c.right - c.left + 1) * int64_t(std::min(cnBandRows, rows - band * cnBandRows));
    if (cells > cnCellStorePixels) return false;
    c.entries = std::max(entryEnd, size_t(c.left) * cnBandRows);
    entryEnd = c.entries + size_t(c.right - c.left + 1) * cnBandRows;
    const size_t first = size_t(c.left) / 64, words = size_t(c.right) / 64 - first + 1;
    c.bits = std::max(bitEnd, first);
    bitEnd = c.bits + cnBandRows * words;
  }
  // Entries and bits past the ones in use are empty: growing keeps them so.
  if (mStore.size() < entryEnd) mStore.resize(entryEnd);
  if (mBits.size() < bitEnd) mBits.resize(bitEnd);
  mRowStarts.resize(rows);
  mRowWords.resize(rows);
  for (size_t row = 0; row < rows; ++row) {
    const rColumns& c = mBandColumns[row / cnBandRows];
    if (c.left > c.right) {
      mRowStarts[row] = {mStore.data(), mBits.data()};
      mRowWords[row] = {0, 0};
      continue;
    }
    const size_t first = size_t(c.left) / 64, words = size_t(c.right) / 64 - first + 1, inBand = row % cnBandRows;
    mRowStarts[row] = {mStore.data() + (c.entries - size_t(c.left) * cnBandRows) + inBand,
                       mBits.data() + (c.bits + inBand * words - first)};
    mRowWords[row] = {uint32_t(first), uint32_t(first + words)};
  }
  mRangedBits = bitEnd;
  return true;
}

void cCellRasterizer::RenderRanged() {
  Empty();
  rWalk walk{mRowStarts.data()};
  WalkEdges(walk);
  walk.Add();
  const uint64_t* const bits = mBits.data();
  mAnyCell = std::any_of(bits, bits + mRangedBits, [](uint64_t word) { return word != 0; });
  mSweptTo = mMinY;
  mNavigated = false;
  mRendered = true;
}
