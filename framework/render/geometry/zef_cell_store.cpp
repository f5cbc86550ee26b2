#include "framework/render/geometry/zef_cell_store.h"

#include <algorithm>

namespace {

constexpr int cnSubShift = agg::poly_subpixel_shift;
constexpr int cnSubScale = agg::poly_subpixel_scale;
constexpr int cnSubMask = agg::poly_subpixel_mask;

// AGG's division of a cell step: the quotient rounded down, and the remainder in [0, d).
[[gnu::always_inline]] inline void floor_divide(long long p, long long d, int& quotient, int& remainder) {
  quotient = int(p / d);
  remainder = int(p % d);
  if (remainder < 0) {
    --quotient;
    remainder += int(d);
  }
}

}  // namespace

void cCellRasterizer::reset() {
  Empty();
  mEdges.clear();
  mStatus = eStatus::initial;
  mSorted = mDense = mRendered = false;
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

void cCellRasterizer::line(int x1, int y1, int x2, int y2) {
  // An edge after a sort (a line without a move first) joins the path: swept anew.
  if (mRendered) {
    Empty();
    mRendered = mSorted = false;
  }
  // The box is AGG's: the pixels of the edges' ends.
  const int ex1 = x1 >> cnSubShift, ex2 = x2 >> cnSubShift, ey1 = y1 >> cnSubShift, ey2 = y2 >> cnSubShift;
  mMinX = std::min({mMinX, ex1, ex2});
  mMaxX = std::max({mMaxX, ex1, ex2});
  mMinY = std::min({mMinY, ey1, ey2});
  mMaxY = std::max({mMaxY, ey1, ey2});
  mEdges.push_back({x1, y1, x2, y2});
}

void cCellRasterizer::sort() {
  if (mAutoClose) close_polygon();
  if (mSorted) return;
  Render();
  mSorted = mDense ? mCellCount > 0 : mCells.total_cells() > 0;
}

bool cCellRasterizer::rewind_scanlines() {
  sort();
  if (!mSorted) return false;
  // A sweep again (or after a hit test) finds the store emptied where it went: the edges
  // are summed anew.
  if (mDense && (mNavigated || mSweptTo > mMinY)) RenderDense();
  mScanY = mMinY;
  return true;
}

bool cCellRasterizer::navigate_scanline(int y) {
  sort();
  if (!mSorted || y < mMinY || y > mMaxY) return false;
  if (mDense && (mNavigated || mSweptTo > mMinY)) RenderDense();
  mNavigated = true;
  mScanY = y;
  return true;
}

void cCellRasterizer::Render() {
  if (mRendered) return;
  const int64_t width = int64_t(mMaxX) - mMinX + 1, height = int64_t(mMaxY) - mMinY + 1;
  mDense = !mCellsOnly && !mEdges.empty() && width <= cnCellStoreWidth && width * height <= cnCellStorePixels;
  if (mDense) {
    RenderDense();
  } else {
    // AGG's cells, given every edge again: a sort that found none leaves them to be added to.
    mCells.reset();
    for (const rEdge& e : mEdges) mCells.line(e.x1, e.y1, e.x2, e.y2);
    mCells.sort_cells();
    mRendered = true;
  }
}

void cCellRasterizer::RenderDense() {
  Empty();
  mWidth = mMaxX - mMinX + 1;
  mWords = (size_t(mWidth) + 63) / 64;
  const size_t rows = size_t(mMaxY - mMinY + 1);
  // Entries and bits past the ones in use are empty: growing keeps them so.
  const size_t entries = (rows + cnBandRows - 1) / cnBandRows * cnBandRows * size_t(mWidth);
  if (mStore.size() < entries) mStore.resize(entries);
  if (mBits.size() < rows * mWords) mBits.resize(rows * mWords);
  mCellX = mCellY = INT_MAX;
  mCellCover = mCellArea = 0;
  mCellCount = 0;
  for (const rEdge& e : mEdges) DenseLine(e.x1, e.y1, e.x2, e.y2);
  AddCell();
  mCellX = mCellY = INT_MAX;
  mCellCover = mCellArea = 0;
  mSweptTo = mMinY;
  mNavigated = false;
  mRendered = true;
}

void cCellRasterizer::Empty() {
  if (!mDense || !mRendered) return;
  const int from = mNavigated ? mMinY : std::max(mSweptTo, mMinY);
  for (int y = from; y <= mMaxY; ++y) {
    const size_t row = size_t(y - mMinY);
    uint64_t* bits = mBits.data() + row * mWords;
    rEntry* entries = Band(row);
    for (size_t w = 0; w < mWords; ++w) {
      for (uint64_t word = bits[w]; word; word &= word - 1) {
        entries[(w * 64 + size_t(std::countr_zero(word))) * cnBandRows] = {0, 0};
      }
      bits[w] = 0;
    }
  }
  mRendered = false;
}

// AGG's rasterizer_cells_aa::line and render_hline, step for step, with its current cell
// summed into the store where AGG would write it into a block.
void cCellRasterizer::DenseLine(int x1, int y1, int x2, int y2) {
  long long dx = (long long)x2 - (long long)x1;
  long long dy = (long long)y2 - (long long)y1;
  const int ex1 = x1 >> cnSubShift;
  int ey1 = y1 >> cnSubShift;
  const int ey2 = y2 >> cnSubShift;
  const int fy1 = y1 & cnSubMask;
  const int fy2 = y2 & cnSubMask;

  SetCell(ex1, ey1);
  if (ey1 == ey2) {
    DenseHline(ey1, x1, fy1, x2, fy2);
    return;
  }

  int incr = 1, first, delta;
  if (dx == 0) {
    const int ex = x1 >> cnSubShift;
    const int two_fx = (x1 - (ex << cnSubShift)) << 1;
    first = cnSubScale;
    if (dy < 0) {
      first = 0;
      incr = -1;
    }
    delta = first - fy1;
    mCellCover += delta;
    mCellArea += two_fx * delta;
    ey1 += incr;
    SetCell(ex, ey1);
    delta = first + first - cnSubScale;
    const int area = two_fx * delta;
    while (ey1 != ey2) {
      mCellCover = delta;
      mCellArea = area;
      ey1 += incr;
      SetCell(ex, ey1);
    }
    delta = fy2 - cnSubScale + first;
    mCellCover += delta;
    mCellArea += two_fx * delta;
    return;
  }

  long long p = (cnSubScale - fy1) * dx;
  first = cnSubScale;
  if (dy < 0) {
    p = fy1 * dx;
    first = 0;
    incr = -1;
    dy = -dy;
  }
  int mod;
  floor_divide(p, dy, delta, mod);
  int x_from = x1 + delta;
  DenseHline(ey1, x1, fy1, x_from, first);
  ey1 += incr;
  SetCell(x_from >> cnSubShift, ey1);
  if (ey1 != ey2) {
    int lift, rem;
    floor_divide(cnSubScale * dx, dy, lift, rem);
    mod -= int(dy);
    while (ey1 != ey2) {
      delta = lift;
      mod += rem;
      if (mod >= 0) {
        mod -= int(dy);
        delta++;
      }
      const int x_to = x_from + delta;
      DenseHline(ey1, x_from, cnSubScale - first, x_to, first);
      x_from = x_to;
      ey1 += incr;
      SetCell(x_from >> cnSubShift, ey1);
    }
  }
  DenseHline(ey1, x_from, cnSubScale - first, x2, fy2);
}

void cCellRasterizer::DenseHline(int ey, int x1, int y1, int x2, int y2) {
  int ex1 = x1 >> cnSubShift;
  const int ex2 = x2 >> cnSubShift;
  const int fx1 = x1 & cnSubMask;
  const int fx2 = x2 & cnSubMask;

  if (y1 == y2) {
    SetCell(ex2, ey);
    return;
  }
  if (ex1 == ex2) {
    const int delta = y2 - y1;
    mCellCover += delta;
    mCellArea += (fx1 + fx2) * delta;
    return;
  }

  int p = (cnSubScale - fx1) * (y2 - y1);
  int first = cnSubScale, incr = 1;
  long long dx = (long long)x2 - (long long)x1;
  if (dx < 0) {
    p = fx1 * (y2 - y1);
    first = 0;
    incr = -1;
    dx = -dx;
  }
  int delta, mod;
  floor_divide(p, dx, delta, mod);
  mCellCover += delta;
  mCellArea += (fx1 + first) * delta;
  ex1 += incr;
  SetCell(ex1, ey);
  y1 += delta;
  if (ex1 != ex2) {
    int lift, rem;
    floor_divide(cnSubScale * (y2 - y1 + delta), dx, lift, rem);
    mod -= int(dx);
    while (ex1 != ex2) {
      delta = lift;
      mod += rem;
      if (mod >= 0) {
        mod -= int(dx);
        delta++;
      }
      mCellCover += delta;
      mCellArea += cnSubScale * delta;
      y1 += delta;
      ex1 += incr;
      SetCell(ex1, ey);
    }
  }
  delta = y2 - y1;
  mCellCover += delta;
  mCellArea += (fx2 + cnSubScale - first) * delta;
}
