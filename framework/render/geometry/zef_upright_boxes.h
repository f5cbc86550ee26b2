// Outlines that are upright boxes, apart from each other or one about the other as a box's
// border, swept as AGG's rasteriser sweeps them, without cells. A dashed line along an axis
// is stroked into one box per dash, a few hundred in a long line; the rasteriser turns each
// into cells, sorts them, and (for a path of many outlines) probes every row for overlaps
// first. The covers of a box follow from its
// corners in subpixels alone: each row meets its left side in one cell and its right side in
// another (or both in one), with a run between them. cUprightBoxes reads such a path and
// hands a scan line the calls the rasteriser's sweep would make, cover for cover.
//
//   cUprightBoxes boxes;
//   if (boxes.Read(source, 0, rasterizer, false)) {   // the path is boxes apart, in the clip
//     agg::render_scanlines(boxes, scanline, renderer);  // as render_scanlines(rasterizer, ...)
//   }
//
// Read takes a path only when every outline closes four corners on an upright box of some
// width and height (in subpixels, as the rasteriser rounds them), inside the rasteriser's clip
// box, and the boxes are either wound the same way and in order along one axis with no pixel
// of one box's cells in a row or column of the next (a dashed line's boxes), or two: one
// within the other's sides and wound against it (a box's border). Then no two sides meet in a
// pixel, the winding number stays within {0, s}, the overlap probe finds nothing, and the
// sweep is AGG's: the same cells summed the same way, under the rasteriser's fill rule and
// gamma (a gamma that lifts a cover of 0 is left to the rasteriser, whose sweep then paints
// between the boxes).
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_basics.h>
#include <agg_rasterizer_sl_clip.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/render/geometry/zef_region_rasterizer.h"

class cUprightBoxes {
 public:
  // Reads the path as the rasteriser would take it (a move or the end closes the outline
  // open, a close goes back to its start); false when it is not boxes as the header says,
  // having read no more of it than up to the first outline that is not. The sweep takes the
  // rasteriser's gamma and clip box, and the fill rule given.
  template <class tSource>
  bool Read(tSource& source, unsigned path_id, const cRegionRasterizer& rasterizer, bool even_odd) {
    mBoxes.clear();
    mRasterizer = &rasterizer;
    if (rasterizer.apply_gamma(0) != 0) return false;
    mEvenOdd = even_odd;
    double x1 = HUGE_VAL, y1 = HUGE_VAL, x2 = -HUGE_VAL, y2 = -HUGE_VAL;
    int corners = 0;
    source.rewind(path_id);
    for (;;) {
      double x = 0, y = 0;
      const unsigned command = source.vertex(&x, &y);
      if (agg::is_stop(command)) break;
      if (agg::is_move_to(command)) {
        if (corners > 0 && !Close(corners)) return false;
        corners = 0;
      } else if (agg::is_end_poly(command)) {
        if (agg::is_close(command) && corners > 0) {
          if (!Close(corners)) return false;
          corners = 0;
        }
        continue;
      } else if (!agg::is_line_to(command) || corners == 0) {
        return false;
      }
      if (!(std::fabs(x) < cnLimit && std::fabs(y) < cnLimit)) return false;
      // The point after the fourth can only be the start again, which adds no side.
      if (corners == 4) {
        if (agg::ras_conv_dbl::xi(x) != mCorners[0][0] || agg::ras_conv_dbl::yi(y) != mCorners[0][1]) return false;
        continue;
      }
      mCorners[corners][0] = agg::ras_conv_dbl::xi(x);
      mCorners[corners][1] = agg::ras_conv_dbl::yi(y);
      ++corners;
      x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
    if (corners > 0 && !Close(corners)) return false;
    if (mWay == 2 || mWay == 4) std::reverse(mBoxes.begin(), mBoxes.end());
    // One box (a solid line) is swept as boxes along y are: a row it crosses whole after
    // another keeps the spans of the row before, down an upright line's length.
    if (mBoxes.size() == 1) mAlongX = false;
    return !mBoxes.empty() && rasterizer.clip_holds(x1, y1, x2, y2);
  }

  // The rasteriser's calls, for agg::render_scanlines.
  bool rewind_scanlines() {
    mRow = mBoxes.empty() ? INT_MAX : mFirstRow;
    mNext = 0;
    mWholeRow = INT_MIN;
    return !mBoxes.empty();
  }
  int min_x() const { return mMinX; }
  int max_x() const { return mMaxX; }
  // The scan line is left as it was given back between calls: a row that a box crosses
  // whole, after another such row of the same box, keeps the spans of the row before.
  template <class tScanline>
  bool sweep_scanline(tScanline& sl) {
    for (; mRow <= mLastRow; ++mRow) {
      if (mRing) {
        // A row that the outer box crosses whole, the inner one crossing it whole too or
        // not at all, is the row before when that was such a row.
        const rBox& outer = mBoxes[0];
        const rBox& inner = mBoxes[1];
        const bool in = inner.rowTop <= mRow && mRow <= inner.rowBottom;
        const int kind = !Whole(outer, mRow) ? 0 : !in ? 1 : Whole(inner, mRow) ? 2 : 0;
        if (kind != 0 && kind == mWholeKind && mWholeRow == mRow - 1 && sl.num_spans()) {
          mWholeRow = mRow;
          sl.finalize(mRow++);
          return true;
        }
        sl.reset_spans();
        rRowSweep row;
        BorderCells(sl, row, outer, in ? &inner : nullptr, mRow);
        mWholeRow = kind != 0 ? mRow : INT_MIN;
        mWholeKind = kind;
      } else if (mAlongX) {
        // Every box may reach into a row: their rows overlap, their columns do not.
        sl.reset_spans();
        rRowSweep row;
        for (const rBox& b : mBoxes)
          if (b.rowTop <= mRow && mRow <= b.rowBottom) Cells(sl, row, b, mRow);
      } else {
        // One box at most to a row, in order.
        while (mNext < mBoxes.size() && mBoxes[mNext].rowBottom < mRow) ++mNext;
        if (mNext == mBoxes.size()) {
          mRow = mLastRow;
          continue;
        }
        const rBox& b = mBoxes[mNext];
        if (b.rowTop > mRow) {
          mRow = b.rowTop - 1;
          continue;
        }
        const bool whole = Whole(b, mRow);
        if (whole && mWholeRow == mRow - 1 && mWholeBox == mNext && sl.num_spans()) {
          mWholeRow = mRow;
          sl.finalize(mRow++);
          return true;
        }
        sl.reset_spans();
        rRowSweep row;
        Cells(sl, row, b, mRow);
        mWholeRow = whole ? mRow : INT_MIN;
        mWholeBox = mNext;
      }
      if (sl.num_spans()) {
        sl.finalize(mRow++);
        return true;
      }
    }
    return false;
  }
  // After a row of the sweep: how many rows after it the sweep would give as that row, one
  // box crossing each whole as it crossed this one; SkipAlike(n) passes over n of them,
  // the scan line left as it is. A caller may so write such a band of rows at once.
  int RowsAlike() const {
    if (mRing || mAlongX || mWholeRow != mRow - 1) return 0;
    const int last = std::min((mBoxes[mWholeBox].y2 >> agg::poly_subpixel_shift) - 1, mLastRow);
    return std::max(0, last - mWholeRow);
  }
  void SkipAlike(int rows) {
    if (rows <= 0) return;
    mRow += rows;
    mWholeRow = mRow - 1;
  }

 private:
  // Far within the rasteriser's subpixel integers and its overlap measure's bounds.
  static constexpr double cnLimit = 1 << 20;

  struct rBox {
    int x1, y1, x2, y2;  // subpixels, x1 < x2 and y1 < y2
    int rowTop, rowBottom;
    int sign;  // the rasteriser's cover of the left side: 1 where it runs down, else -1
  };

  // Four corners of an upright box of some size, its sides in turn across and down (or
  // down and across); the box added in order along the axis the others go.
  bool Close(int corners) {
    if (corners != 4) return false;
    const int(&c)[4][2] = mCorners;
    const bool down_first = c[0][0] == c[1][0] && c[1][1] == c[2][1] && c[2][0] == c[3][0] && c[3][1] == c[0][1];
    const bool across_first = c[0][1] == c[1][1] && c[1][0] == c[2][0] && c[2][1] == c[3][1] && c[3][0] == c[0][0];
    if (!down_first && !across_first) return false;
    rBox b{std::min(c[0][0], c[2][0]), std::min(c[0][1], c[2][1]), std::max(c[0][0], c[2][0]),
           std::max(c[0][1], c[2][1]), 0, 0, 0};
    if (b.x1 == b.x2 || b.y1 == b.y2) return false;
    b.rowTop = b.y1 >> agg::poly_subpixel_shift;
    b.rowBottom = (b.y2 - 1) >> agg::poly_subpixel_shift;
    for (int i = 0; i < 4; ++i) {
      const int* from = c[i];
      const int* to = c[(i + 1) % 4];
      if (from[0] == b.x1 && to[0] == b.x1) b.sign = to[1] > from[1] ? 1 : -1;
    }
    if (mBoxes.empty()) {
      mSign = b.sign;
      mWay = 0;
      mAlongX = true;
      mRing = false;
      mFirstRow = b.rowTop, mLastRow = b.rowBottom;
      mMinX = b.x1 >> agg::poly_subpixel_shift, mMaxX = b.x2 >> agg::poly_subpixel_shift;
    } else if (mBoxes.size() == 1 && b.sign != mSign) {
      // A box's border: the second outline inside the first or around it, wound against it.
      if (Inside(b, mBoxes[0])) {
        mBoxes.push_back(b);
      } else if (Inside(mBoxes[0], b)) {
        mBoxes.insert(mBoxes.begin(), b);
        mFirstRow = b.rowTop, mLastRow = b.rowBottom;
        mMinX = b.x1 >> agg::poly_subpixel_shift, mMaxX = b.x2 >> agg::poly_subpixel_shift;
      } else {
        return false;
      }
      mRing = true;
      return true;
    } else {
      if (mRing || b.sign != mSign || !Apart(mBoxes.back(), b)) return false;
      mFirstRow = std::min(mFirstRow, b.rowTop), mLastRow = std::max(mLastRow, b.rowBottom);
      mMinX = std::min(mMinX, b.x1 >> agg::poly_subpixel_shift);
      mMaxX = std::max(mMaxX, b.x2 >> agg::poly_subpixel_shift);
    }
    mBoxes.push_back(b);
    return true;
  }

  // Whether box a lies within box b, its sides' cells in columns strictly between b's. The
  // winding number is then b's inside b and 0 inside a, as the rasteriser's cells take it.
  static bool Inside(const rBox& a, const rBox& b) {
    return (b.x1 >> agg::poly_subpixel_shift) < (a.x1 >> agg::poly_subpixel_shift) &&
           (a.x2 >> agg::poly_subpixel_shift) < (b.x2 >> agg::poly_subpixel_shift) && b.y1 <= a.y1 && a.y2 <= b.y2;
  }

  // Whether the next box lies past the last along the axis of the boxes so far, no cell of
  // it in a column (along x) or row (along y) of the last one's cells. The first two settle
  // the axis and the direction (boxes read leftwards or upwards are turned round at the end,
  // for the sweep).
  bool Apart(const rBox& last, const rBox& next) {
    const int lastLeft = last.x1 >> agg::poly_subpixel_shift, lastRight = last.x2 >> agg::poly_subpixel_shift;
    const int nextLeft = next.x1 >> agg::poly_subpixel_shift, nextRight = next.x2 >> agg::poly_subpixel_shift;
    const int way = nextLeft > lastRight ? 1 : nextRight < lastLeft ? 2 : next.rowTop > last.rowBottom ? 3
                    : next.rowBottom < last.rowTop                   ? 4
                                                                     : 0;
    if (way == 0) return false;
    if (mBoxes.size() == 1) {
      mWay = way;
      mAlongX = way <= 2;
    }
    return way == mWay;
  }

  // AGG's sweep state along a row: its cover so far and the pixel after the last cell.
  struct rRowSweep {
    int cover = 0;
    int next = INT_MAX;
  };
  [[gnu::always_inline]] unsigned Alpha(int area) const {
    int cover = area >> (agg::poly_subpixel_shift * 2 + 1 - 8);
    if (cover < 0) cover = -cover;
    if (mEvenOdd) {
      cover &= 511;
      if (cover > 256) cover = 512 - cover;
    }
    if (cover > 255) cover = 255;
    return mRasterizer->apply_gamma(unsigned(cover));
  }
  // A group of the row's cells at x, summed, as the rasteriser's sweep takes it.
  template <class tScanline>
  [[gnu::always_inline]] void Group(tScanline& sl, rRowSweep& row, int x, int cover, int area) const {
    if (x > row.next) {
      const unsigned alpha = Alpha(row.cover << (agg::poly_subpixel_shift + 1));
      if (alpha) sl.add_span(row.next, unsigned(x - row.next), alpha);
    }
    row.cover += cover;
    row.next = x;
    if (area) {
      const unsigned alpha = Alpha((row.cover << (agg::poly_subpixel_shift + 1)) - area);
      if (alpha) sl.add_cell(x, alpha);
      ++row.next;
    }
  }
  // The cells the box's upright sides leave in row y: their cover is the height of the side
  // within the row, their area twice that times the side's place within its pixel. The
  // inner box of a border lies between the outer box's sides.
  static int Cover(const rBox& b, int y) {
    const int top = std::max(b.y1, y << agg::poly_subpixel_shift);
    const int bottom = std::min(b.y2, (y + 1) << agg::poly_subpixel_shift);
    return b.sign * (bottom - top);
  }
  template <class tScanline>
  [[gnu::always_inline]] void Cells(tScanline& sl, rRowSweep& row, const rBox& b, int y) const {
    const int cover = Cover(b, y);
    const int left = b.x1 >> agg::poly_subpixel_shift, right = b.x2 >> agg::poly_subpixel_shift;
    const int fx1 = b.x1 & agg::poly_subpixel_mask, fx2 = b.x2 & agg::poly_subpixel_mask;
    if (left == right) {
      Group(sl, row, left, 0, 2 * cover * (fx1 - fx2));
      return;
    }
    Group(sl, row, left, cover, 2 * fx1 * cover);
    Group(sl, row, right, -cover, -2 * fx2 * cover);
  }
  // A border's row: the outer box's sides (columns apart, the inner box between them) about
  // the inner box's cells where it reaches into the row.
  template <class tScanline>
  void BorderCells(tScanline& sl, rRowSweep& row, const rBox& outer, const rBox* inner, int y) const {
    const int cover = Cover(outer, y);
    Group(sl, row, outer.x1 >> agg::poly_subpixel_shift, cover, 2 * (outer.x1 & agg::poly_subpixel_mask) * cover);
    if (inner) Cells(sl, row, *inner, y);
    Group(sl, row, outer.x2 >> agg::poly_subpixel_shift, -cover, -2 * (outer.x2 & agg::poly_subpixel_mask) * cover);
  }
  static bool Whole(const rBox& b, int y) {
    return b.y1 <= y << agg::poly_subpixel_shift && (y + 1) << agg::poly_subpixel_shift <= b.y2;
  }

  std::vector<rBox> mBoxes;
  const cRegionRasterizer* mRasterizer = nullptr;
  int mCorners[4][2] = {};
  bool mEvenOdd = false;
  int mSign = 1;
  int mWay = 0;
  bool mAlongX = true;
  bool mRing = false;  // the first box holds the second, wound against it
  int mFirstRow = 0, mLastRow = 0, mMinX = 0, mMaxX = 0;
  int mRow = 0;
  size_t mNext = 0;
  // The last row swept that its box crossed whole, and that box.
  int mWholeRow = INT_MIN;
  size_t mWholeBox = 0;
  int mWholeKind = 0;  // of a border: crossed whole by the outer box alone (1) or by both (2)
};
